// Lossy transmission line: parameters, set-up with the choice of the line
// kind, and the line constants and RLC cut-off the temperature pass derives.
#include "ltradefs.h"
#include "devshare.h"
#include "frontend.h"
#include "simutil.h"

#include <cmath>

namespace {

// Handles the parameters of a lossy transmission line, decides which kind of line its constants
// describe, and derives the values its analyses work from. LTRAsetup fills defaults, picks the
// kind from the nonzero R, L, G and C, and gives each instance two current equations and its
// matrix elements. LTRAtemp then switches on that kind, so it must follow set-up; it computes
// delay, impedance and response integrals and drops arrays left from an earlier run. Constants and
// coefficient arrays sit in the model and are shared by its instances, while each instance has its
// own voltage and current histories.
constexpr int REAL_IO = PARM_REAL | PARM_ASK | PARM_SET;
constexpr int FLAG_IO = PARM_FLAG | PARM_ASK | PARM_SET | PARM_SECONDARY;

IFparm LTRApTable[] = {
    {"v1", LTRA_V1, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"v2", LTRA_V2, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"i1", LTRA_I1, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"i2", LTRA_I2, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"ic", LTRA_IC, PARM_REAL | PARM_VECTOR | PARM_SET, nullptr},
    {"pos_node1", LTRA_POS_NODE1, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"neg_node1", LTRA_NEG_NODE1, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"pos_node2", LTRA_POS_NODE2, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"neg_node2", LTRA_NEG_NODE2, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
};

IFparm LTRAmPTable[] = {
    {"ltra", LTRA_MOD_LTRA, PARM_FLAG | PARM_ASK | PARM_SET, nullptr},
    {"r", LTRA_MOD_R, REAL_IO | PARM_SECONDARY, nullptr},
    {"l", LTRA_MOD_L, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"g", LTRA_MOD_G, REAL_IO | PARM_REDUNDANT, nullptr},
    {"c", LTRA_MOD_C, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"len", LTRA_MOD_LEN, REAL_IO | PARM_SECONDARY, nullptr},
    {"rel", LTRA_MOD_RELTOL, PARM_REAL | PARM_ASK, nullptr},
    {"abs", LTRA_MOD_ABSTOL, PARM_REAL | PARM_ASK, nullptr},
    {"nocontrol", LTRA_NO_CONTROL, FLAG_IO, nullptr},
    {"steplimit", LTRA_STEP_LIMIT, FLAG_IO, nullptr},
    {"nosteplimit", LTRA_NO_STEP_LIMIT, FLAG_IO, nullptr},
    {"lininterp", LTRA_INTERP_LINEAR, FLAG_IO, nullptr},
    {"quadinterp", LTRA_INTERP_QUADRATIC, FLAG_IO, nullptr},
    {"mixedinterp", LTRA_INTERP_MIXED, FLAG_IO, nullptr},
    {"truncnr", LTRA_MOD_TRUNCNR, FLAG_IO, nullptr},
    {"truncdontcut", LTRA_MOD_TRUNCDONTCUT, FLAG_IO, nullptr},
    {"compactrel", LTRA_MOD_COMPACTREL, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"compactabs", LTRA_MOD_COMPACTABS, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
};

const char *LTRAnames[] = {"P1+", "P1-", "P2+", "P2-"};
int LTRAnSize = 4;
int LTRApTSize = static_cast<int>(sizeof(LTRApTable) / sizeof(IFparm));
int LTRAmPTSize = static_cast<int>(sizeof(LTRAmPTable) / sizeof(IFparm));
int LTRAiSize = sizeof(LTRAinstance);
int LTRAmSize = sizeof(LTRAmodel);

LTRAmodel *firstModel(GENmodel *models)
{
    return reinterpret_cast<LTRAmodel *>(models);
}

// A message about a model, its name in place of the "%s".
void report(int severity, const char *format, LTRAmodel *model)
{
    // IFerror takes an array of names for the format, so the address of this single one serves as
    // an array of length one.
    IFuid name = model->LTRAmodName;
    SPfrontEnd->IFerror(severity, format, &name);
}

} // namespace

GENcheckHeads(LTRA, LTRAmodel, LTRAinstance, LTRAposNode1);

static void LTRAdestroy(GENmodel **head);

// Pole-zero set-up is the ordinary LTRAsetup and unset-up does nothing, so the current equations
// persist and set-up has to cope with instances that already have them.
static ZIROVdev LTRAinfo = {
    .DEVpublic = {.name = "LTRA",
                  .description = "Lossy transmission line",
                  .terms = &LTRAnSize,
                  .numNames = &LTRAnSize,
                  .termNames = LTRAnames,
                  .numInstanceParms = &LTRApTSize,
                  .instanceParms = LTRApTable,
                  .numModelParms = &LTRAmPTSize,
                  .modelParms = LTRAmPTable},
    .DEVparam = LTRAparam,
    .DEVmodParam = LTRAmParam,
    .DEVload = LTRAload,
    .DEVsetup = LTRAsetup,
    .DEVunsetup = DEVunsetupNothing,
    .DEVpzSetup = LTRAsetup,
    .DEVtemperature = LTRAtemp,
    .DEVtrunc = LTRAtrunc,
    .DEVacLoad = LTRAacLoad,
    .DEVaccept = LTRAaccept,
    .DEVdestroy = LTRAdestroy,
    .DEVask = LTRAask,
    .DEVmodAsk = LTRAmAsk,
    .DEVinstSize = &LTRAiSize,
    .DEVmodSize = &LTRAmSize,
};

extern const DEVdescriptor LTRAdesc = {
    .slot = 12,
    .dev = &LTRAinfo,
    .card = {'o', DEV_CARD_MODEL, nullptr},
    .modelTypes = {{"ltra"}},
    .traits = DEV_TRANSMISSION_LINE | DEV_TIME_POINTS,
};

// ------------------------------------------------------------ parameters

int LTRAparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    LTRAinstance *here = reinterpret_cast<LTRAinstance *>(inst);
    // The order v1, i1, v2, i2 serves two purposes: it is the order of values in an ic vector, and
    // the single ids index it by their distance from LTRA_V1. The four ids must therefore stay
    // consecutive in this order.
    double *ic[4] = {&here->LTRAv1, &here->LTRAi1, &here->LTRAv2, &here->LTRAi2};
    switch (id) {
    case LTRA_V1:
    case LTRA_I1:
    case LTRA_V2:
    case LTRA_I2: *ic[id - LTRA_V1] = value->rValue; return 0;
    case LTRA_IC: {
        int n = value->v.numValue;
        // The count is checked before anything is written, so a refused vector changes nothing. A
        // shorter one is accepted: two values set v1 and i1 and leave port 2 as it was.
        if (n < 1 || n > 4) return ERR_BAD_PARAMETER;
        for (int i = 0; i < n; i++)
            *ic[i] = value->v.vec.rVec[i];
        return 0;
    }
    default: return ERR_BAD_PARAMETER;
    }
}

int LTRAask(CKTcircuit *, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    LTRAinstance *here = reinterpret_cast<LTRAinstance *>(inst);
    switch (id) {
    case LTRA_V1: value->rValue = here->LTRAv1; return 0;
    case LTRA_I1: value->rValue = here->LTRAi1; return 0;
    case LTRA_V2: value->rValue = here->LTRAv2; return 0;
    case LTRA_I2: value->rValue = here->LTRAi2; return 0;
    case LTRA_POS_NODE1: value->iValue = here->LTRAposNode1; return 0;
    case LTRA_NEG_NODE1: value->iValue = here->LTRAnegNode1; return 0;
    case LTRA_POS_NODE2: value->iValue = here->LTRAposNode2; return 0;
    case LTRA_NEG_NODE2: value->iValue = here->LTRAnegNode2; return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

namespace {

// The real parameters of the model with their given bits (0: none).
double *realOf(LTRAmodel *model, int id, int *givenBit)
{
    *givenBit = 0;
    // A null result tells LTRAmParam and LTRAmAsk to try the next group of ids. The last four have
    // no given bit: rel and abs are marked in the flags word instead, and the compaction
    // tolerances count as not given while they are zero.
    switch (id) {
    case LTRA_MOD_R: *givenBit = LTRA_MOD_R_GIVEN; return &model->LTRAresistance;
    case LTRA_MOD_L: *givenBit = LTRA_MOD_L_GIVEN; return &model->LTRAinductance;
    case LTRA_MOD_G: *givenBit = LTRA_MOD_G_GIVEN; return &model->LTRAconductance;
    case LTRA_MOD_C: *givenBit = LTRA_MOD_C_GIVEN; return &model->LTRAcapacitance;
    case LTRA_MOD_LEN: *givenBit = LTRA_MOD_LEN_GIVEN; return &model->LTRAlength;
    case LTRA_MOD_RELTOL: return &model->LTRArel;
    case LTRA_MOD_ABSTOL: return &model->LTRAabs;
    case LTRA_MOD_COMPACTREL: return &model->LTRAcompactRel;
    case LTRA_MOD_COMPACTABS: return &model->LTRAcompactAbs;
    default: return nullptr;
    }
}

// The word that holds the code of a choice, or NULL.
int *codeOf(LTRAmodel *model, int id)
{
    // The keywords of one group share a word that holds the id of the chosen one, so steplimit
    // followed by nosteplimit leaves the latter in force.
    switch (id) {
    case LTRA_NO_CONTROL: return &model->LTRAcontrol;
    case LTRA_STEP_LIMIT:
    case LTRA_NO_STEP_LIMIT: return &model->LTRAstepLimit;
    case LTRA_INTERP_LINEAR:
    case LTRA_INTERP_QUADRATIC:
    case LTRA_INTERP_MIXED: return &model->LTRAinterp;
    default: return nullptr;
    }
}

int flagOf(int id)
{
    // Zero means that the id is not one of these flags, which both callers use as their test.
    return id == LTRA_MOD_TRUNCNR        ? LTRA_FLAG_TRUNC_NR
           : id == LTRA_MOD_TRUNCDONTCUT ? LTRA_FLAG_TRUNC_DONT_CUT
                                         : 0;
}

} // namespace

int LTRAmParam(int id, IFvalue *value, GENmodel *inModel)
{
    LTRAmodel *model = reinterpret_cast<LTRAmodel *>(inModel);
    int given;
    // The id is tried as a real value, then as a choice, then as a flag. The groups do not
    // overlap, so a new parameter has to be added to just one of the three helpers to be both set
    // and queried.
    if (double *x = realOf(model, id, &given)) {
        *x = value->rValue;
        model->LTRAmodGiven |= given;
        // These marks keep the defaults pass from resetting rel or abs to 1.
        if (id == LTRA_MOD_RELTOL) model->LTRAflags |= LTRA_FLAG_REL_GIVEN;
        if (id == LTRA_MOD_ABSTOL) model->LTRAflags |= LTRA_FLAG_ABS_GIVEN;
        return 0;
    }
    if (int *code = codeOf(model, id)) {
        *code = id;
        return 0;
    }
    if (int flag = flagOf(id)) {
        model->LTRAflags |= flag;
        return 0;
    }
    // The type keyword itself is accepted but stores nothing.
    return id == LTRA_MOD_LTRA ? 0 : ERR_BAD_PARAMETER;
}

int LTRAmAsk(CKTcircuit *, GENmodel *inModel, int id, IFvalue *value)
{
    LTRAmodel *model = reinterpret_cast<LTRAmodel *>(inModel);
    int given;
    if (double *x = realOf(model, id, &given)) {
        value->rValue = *x;
        return 0;
    }
    if (int *code = codeOf(model, id)) {
        // The answer is the id held in the group's word, not 0 or 1, so asking for either
        // step-limit keyword gives the same number.
        value->iValue = *code;
        return 0;
    }
    if (int flag = flagOf(id)) {
        value->iValue = (model->LTRAflags & flag) ? 1 : 0;
        return 0;
    }
    if (id == LTRA_MOD_LTRA) {
        value->iValue = 1;
        return 0;
    }
    return ERR_BAD_PARAMETER;
}

// ------------------------------------------------------------------ set-up

namespace {

// The defaults and messages of a model's values not given.
void defaults(LTRAmodel *model, CKTcircuit *ckt)
{
    int given = model->LTRAmodGiven;
    // Both tolerances fall back to 1 by their marks rather than by value, so a zero that was given
    // is kept.
    if (!(model->LTRAflags & LTRA_FLAG_REL_GIVEN)) model->LTRArel = 1.0;
    if (!(model->LTRAflags & LTRA_FLAG_ABS_GIVEN)) model->LTRAabs = 1.0;
    if (!(given & LTRA_MOD_R_GIVEN)) {
        report(SEVERITY_WARNING, "%s: lossy line series resistance not given, assumed zero", model);
        model->LTRAresistance = 0.0;
    }
    // Here zero itself means not given: a model without its own compaction tolerances takes the
    // circuit's reltol and abstol. The RLC cut-off search uses the result, which is one reason
    // set-up must come before the temperature pass.
    if (model->LTRAcompactRel == 0.0) model->LTRAcompactRel = ckt->CKTopt.reltol;
    if (model->LTRAcompactAbs == 0.0) model->LTRAcompactAbs = ckt->CKTopt.abstol;
    int interp = model->LTRAinterp;
    // A word that holds none of the three ids counts as no choice. The choice made here is stored,
    // so a repeated set-up finds it and does not issue the message again.
    if (interp != LTRA_INTERP_LINEAR && interp != LTRA_INTERP_QUADRATIC &&
        interp != LTRA_INTERP_MIXED) {
        if (ckt->CKTopt.tryToCompact) {
            model->LTRAinterp = LTRA_INTERP_LINEAR;
            report(SEVERITY_WARNING,
                   "%s: using linear interpolation because trytocompact option specified", model);
        } else {
            model->LTRAinterp = LTRA_INTERP_QUADRATIC;
        }
    }
    // Step limiting is on unless it was turned off by its keyword.
    if (model->LTRAstepLimit != LTRA_NO_STEP_LIMIT) model->LTRAstepLimit = LTRA_STEP_LIMIT;
    model->LTRAcontrol = LTRA_NO_CONTROL;
    // Unlike R, L and C, a missing G is set to zero without a message.
    if (!(given & LTRA_MOD_G_GIVEN)) model->LTRAconductance = 0.0;
    if (!(given & LTRA_MOD_L_GIVEN)) {
        report(SEVERITY_WARNING, "%s: lossy line series inductance not given, assumed zero", model);
        model->LTRAinductance = 0.0;
    }
    if (!(given & LTRA_MOD_C_GIVEN)) {
        // The run goes on with no capacitance (an RG line needs none): a
        // warning, as for the other values not given.
        report(SEVERITY_WARNING, "%s: lossy line parallel capacitance not given, assumed zero",
               model);
        model->LTRAcapacitance = 0.0;
    }
}

// The line kind from which constants are nonzero; 0 after a message.
int lineKind(LTRAmodel *model)
{
    // The tests look at values, not at given bits, so a parameter given as 0 counts as absent. The
    // defaults pass must have run, because it sets the values not given to zero.
    bool r = model->LTRAresistance != 0.0, g = model->LTRAconductance != 0.0;
    bool l = model->LTRAinductance != 0.0, c = model->LTRAcapacitance != 0.0;
    if (!r && !g && l && c) return LTRA_LINE_LC;
    if (r && !g && l && c) return LTRA_LINE_RLC;
    if (r && !g && !l && c) return LTRA_LINE_RC;
    if (r && !g && l && !c) {
        report(SEVERITY_FATAL, "%s: RL line not supported yet", model);
        return 0;
    }
    // This has to come before the general test of G, since RG is the one kind in which a nonzero G
    // is accepted.
    if (r && g && !l && !c) return LTRA_LINE_RG;
    if (g && (l || c)) {
        report(SEVERITY_FATAL, "%s: Nonzero G (except RG) line not supported yet", model);
        return 0;
    }
    // What arrives here has at most one nonzero constant; every pair has been sorted out above.
    report(SEVERITY_FATAL, "%s: At least two of R,L,G,C must be specified and nonzero", model);
    return 0;
}

int currentEquation(CKTcircuit *ckt, LTRAinstance *here, int *eq, const char *suffix)
{
    // An equation made by an earlier set-up is kept. Without this test a second set-up, such as
    // the one for pole-zero analysis, would add another unknown for the same current.
    if (*eq != 0) return 0;
    CKTnode *node = nullptr;
    int error = CKTmkVolt(ckt, &node, here->LTRAname, suffix);
    if (!error) *eq = node->number;
    return error;
}

int setupInstance(SMPmatrix *matrix, CKTcircuit *ckt, LTRAinstance *here)
{
    // Both current equations must exist before the elements are made, because their numbers serve
    // as rows and columns below.
    int error = currentEquation(ckt, here, &here->LTRAbranch1, "i1");
    if (!error) error = currentEquation(ckt, here, &here->LTRAbranch2, "i2");
    if (error) return error;
    int i1 = here->LTRAbranch1, i2 = here->LTRAbranch2;
    int p1 = here->LTRAposNode1, n1 = here->LTRAnegNode1;
    int p2 = here->LTRAposNode2, n2 = here->LTRAnegNode2;
    double **e = here->LTRAelts;
    // Twenty elements: each current equation reaches both currents and all four terminals
    // (twelve), each terminal row takes the current of its own port (four), and each terminal has
    // a diagonal entry (four). Pointers land in LTRAelts under the LTRA_* indices.
    return DEVmakeElts(
        matrix, {{&e[LTRA_I1_I1], i1, i1},   {&e[LTRA_I1_I2], i1, i2},   {&e[LTRA_I1_P1P], i1, p1},
                 {&e[LTRA_I1_P1N], i1, n1},  {&e[LTRA_I1_P2P], i1, p2},  {&e[LTRA_I1_P2N], i1, n2},
                 {&e[LTRA_I2_I1], i2, i1},   {&e[LTRA_I2_I2], i2, i2},   {&e[LTRA_I2_P1P], i2, p1},
                 {&e[LTRA_I2_P1N], i2, n1},  {&e[LTRA_I2_P2P], i2, p2},  {&e[LTRA_I2_P2N], i2, n2},
                 {&e[LTRA_P1N_I1], n1, i1},  {&e[LTRA_P2N_I2], n2, i2},  {&e[LTRA_P1P_I1], p1, i1},
                 {&e[LTRA_P2P_I2], p2, i2},  {&e[LTRA_P1P_P1P], p1, p1}, {&e[LTRA_P1N_P1N], n1, n1},
                 {&e[LTRA_P2P_P2P], p2, p2}, {&e[LTRA_P2N_P2N], n2, n2}});
}

} // namespace

int LTRAsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *)
{
    for (LTRAmodel *model = firstModel(models); model; model = model->LTRAnextModel) {
        defaults(model, ckt);
        // Length has no default, as the delay and the RC constant both scale with it, so the
        // set-up stops here.
        if (!(model->LTRAmodGiven & LTRA_MOD_LEN_GIVEN)) {
            report(SEVERITY_FATAL, "%s: lossy line length must be given", model);
            return ERR_BAD_PARAMETER;
        }
        // The kind is kept in the model and steers the temperature pass. A zero means the reason
        // has already been reported, so only the error code is returned.
        model->LTRAkind = lineKind(model);
        if (!model->LTRAkind) return ERR_BAD_PARAMETER;
        for (LTRAinstance *here = model->LTRAinstances; here; here = here->LTRAnextInstance) {
            int error = setupInstance(matrix, ckt, here);
            if (error) return error;
        }
    }
    return 0;
}

// ------------------------------------------------------------- temperature

namespace {

// The cut-off time of the RLC responses: the interval after the delay over
// which both h2 and h3' still bend, halved from 9 td until the samples at
// its ends and middle lie on straight lines (at most 51 halvings).
double rlcCutoff(const LTRAmodel *model)
{
    // Set-up provides the tolerances and rlcConstants the delay, alpha and beta, so this runs last
    // among the RLC constants.
    double td = model->LTRAtd, a = model->LTRAalpha, b = model->LTRAbeta;
    double rel = model->LTRAcompactRel, abs = model->LTRAcompactAbs;
    // The search starts with samples at td, 5.5 td and 10 td. If these do not lie on straight
    // lines, the next round takes td, 3.25 td and 5.5 td.
    double xBig = 10.0 * td, xSmall = td, xMid = 0.5 * (xBig + xSmall);
    // The lower end stays at the delay throughout, so its two values are computed only once.
    double ySmall = LTRArlcH2Func(xSmall, td, a, b);
    double zSmall = LTRArlcH3dashFunc(xSmall, td, a, b);
    for (int count = 1;; count++) {
        double yBig = LTRArlcH2Func(xBig, td, a, b), yMid = LTRArlcH2Func(xMid, td, a, b);
        double zBig = LTRArlcH3dashFunc(xBig, td, a, b), zMid = LTRArlcH3dashFunc(xMid, td, a, b);
        bool straight = LTRAstraightLineCheck(xBig, yBig, xMid, yMid, xSmall, ySmall, rel, abs) &&
                        LTRAstraightLineCheck(xBig, zBig, xMid, zMid, xSmall, zSmall, rel, abs);
        // Both responses must pass in the same round. The count ends the search at the 51st check,
        // after 50 halvings, when the interval is down to about 8e-15 td; the current upper end is
        // then used as it is.
        if (straight || count > 50) break;
        xBig = xMid;
        xMid = 0.5 * (xMid + xSmall);
    }
    // The result is measured from the delay, not from time zero: curves that are straight at the
    // first check give 9 td.
    return xBig - td;
}

// The coefficient arrays of an earlier run; the first accepted point of a
// transient makes them anew.
void freeCoeffs(LTRAmodel *model)
{
    FREE(model->LTRAh1dashCoeffs);
    FREE(model->LTRAh2Coeffs);
    FREE(model->LTRAh3dashCoeffs);
}

void freeHistories(LTRAinstance *here)
{
    FREE(here->LTRAv1Hist);
    FREE(here->LTRAi1Hist);
    FREE(here->LTRAv2Hist);
    FREE(here->LTRAi2Hist);
}

void lcConstants(LTRAmodel *model)
{
    // Neither L nor C can be zero for the kinds that come here, as lineKind requires both. With
    // 250 nH and 100 pF per unit length the impedance is 50 ohm and y0 is 0.02; a length of 2
    // gives a delay of 10 ns.
    model->LTRAz0 = std::sqrt(model->LTRAinductance / model->LTRAcapacitance);
    model->LTRAy0 = 1.0 / model->LTRAz0;
    model->LTRAtd = std::sqrt(model->LTRAinductance * model->LTRAcapacitance) * model->LTRAlength;
}

void rlcConstants(LTRAmodel *model)
{
    // The delay is needed by the attenuation and the cut-off below, so the lossless constants come
    // first.
    lcConstants(model);
    model->LTRAalpha = 0.5 * model->LTRAresistance / model->LTRAinductance;
    // Alpha and beta coincide because an RLC line has no G. For R = 10 and L = 250 nH both are 2e7
    // per second.
    model->LTRAbeta = model->LTRAalpha;
    // With beta = 2e7 and a 10 ns delay this is exp(-0.2), about 0.819, so the integral of h2
    // becomes 0.181 and that of h3' -0.819.
    model->LTRAattenuation = std::exp(-model->LTRAbeta * model->LTRAtd);
    if (model->LTRAalpha > 0.0) {
        model->LTRAh1dashIntegral = -1.0;
        model->LTRAh2Integral = 1.0 - model->LTRAattenuation;
        model->LTRAh3dashIntegral = -model->LTRAattenuation;
    } else if (model->LTRAalpha == 0.0) {
        model->LTRAh1dashIntegral = model->LTRAh2Integral = model->LTRAh3dashIntegral = 0.0;
    }
    // Old coefficients were made from the former constants and must not be used with the new ones.
    freeCoeffs(model);
    // With truncdontcut the search is skipped and the cut-off field is left untouched.
    if (!(model->LTRAflags & LTRA_FLAG_TRUNC_DONT_CUT)) model->LTRAh2Cutoff = rlcCutoff(model);
}

void rcConstants(LTRAmodel *model)
{
    double r = model->LTRAresistance, c = model->LTRAcapacitance, len = model->LTRAlength;
    // R is nonzero for this kind, so the division is defined. With R = 1000, C = 1 nF and length
    // 2, c / r is 1e-12 and the squared-length constant is 4e-6 s.
    model->LTRAcOverR = c / r;
    model->LTRArcLenSq = len * len * r * c;
    model->LTRAh1dashIntegral = 0.0;
    model->LTRAh2Integral = 1.0;
    model->LTRAh3dashIntegral = 0.0;
    freeCoeffs(model);
}

} // namespace

int LTRAtemp(GENmodel *models, CKTcircuit *)
{
    for (LTRAmodel *model = firstModel(models); model; model = model->LTRAnextModel) {
        // The circuit argument is unused: these constants depend on the model's line values and
        // not on temperature. A kind that set-up never assigned ends in the default case and is
        // refused.
        switch (model->LTRAkind) {
        case LTRA_LINE_RLC: rlcConstants(model); break;
        case LTRA_LINE_RC: rcConstants(model); break;
        case LTRA_LINE_RG: break; // the DC load computes its constants
        case LTRA_LINE_LC:
            lcConstants(model);
            // A line without loss passes its waves on undiminished, hence a factor of 1.
            model->LTRAattenuation = 1.0;
            break;
        default: return ERR_BAD_PARAMETER;
        }
        // Histories belong to the run that recorded them, so every instance starts the next one
        // without them, whatever the kind of line.
        for (LTRAinstance *here = model->LTRAinstances; here; here = here->LTRAnextInstance)
            freeHistories(here);
    }
    return 0;
}

static void LTRAdestroy(GENmodel **head)
{
    // The arrays can be reached only through the model and instance records, so they are freed
    // before DEVdestroyList takes the records away.
    for (LTRAmodel *model = firstModel(*head); model; model = model->LTRAnextModel) {
        freeCoeffs(model);
        for (LTRAinstance *here = model->LTRAinstances; here; here = here->LTRAnextInstance)
            freeHistories(here);
    }
    DEVdestroyList(head);
}
