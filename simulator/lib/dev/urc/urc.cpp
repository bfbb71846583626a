// Uniform RC line: at set-up each line becomes a ladder of resistors and
// capacitors (or diodes) whose values grow geometrically toward its middle.
#include "urcdefs.h"
#include "devshare.h"
#include "frontend.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Turns each URC line into ordinary circuit elements, so the line itself adds nothing to the
// equations. The parameter routines store values in the model or instance record and mark them in
// its given bits. URCsetup uses those bits to fill in model defaults and hands each line to
// expand, which works out the lump count and the first lump's values, then creates models, nodes
// and elements through the circuit interface. The first error code ends the whole set-up and is
// returned to the caller.
constexpr int REAL_IO = PARM_REAL | PARM_ASK | PARM_SET;

// Rows without PARM_SET can only be read: URCparam has no case for the node numbers and refuses
// them.
IFparm URCpTable[] = {
    {"l", URC_LEN, REAL_IO | PARM_SECONDARY, nullptr},
    {"n", URC_LUMPS, REAL_IO | PARM_SECONDARY, nullptr},
    {"pos_node", URC_POS_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"neg_node", URC_NEG_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"gnd", URC_GND_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
};

// The "urc" row can be set but not read: URCmParam accepts the flag without storing it, and
// URCmAsk refuses it because modelValue has no place for it.
IFparm URCmPTable[] = {
    {"k", URC_MOD_K, REAL_IO, nullptr},
    {"fmax", URC_MOD_FMAX, REAL_IO | PARM_AC, nullptr},
    {"rperl", URC_MOD_RPERL, REAL_IO, nullptr},
    {"cperl", URC_MOD_CPERL, REAL_IO | PARM_AC, nullptr},
    {"isperl", URC_MOD_ISPERL, REAL_IO, nullptr},
    {"rsperl", URC_MOD_RSPERL, REAL_IO, nullptr},
    {"urc", URC_MOD_URC, PARM_FLAG | PARM_SET, nullptr},
};

const char *URCnames[] = {"P1", "P2", "Ref"};
int URCnSize = 3;
int URCpTSize = static_cast<int>(sizeof(URCpTable) / sizeof(IFparm));
int URCmPTSize = static_cast<int>(sizeof(URCmPTable) / sizeof(IFparm));
int URCiSize = sizeof(URCinstance);
int URCmSize = sizeof(URCmodel);

URCmodel *firstModel(GENmodel *models)
{
    // The cast relies on URCmodel beginning with the generic model head, so no field may be put
    // before GENmodelHead.
    return reinterpret_cast<URCmodel *>(models);
}

// The model's doubles by parameter id, with their given bits.
double *modelValue(URCmodel *model, int id)
{
    // URCmParam and URCmAsk both go through this switch, and both take a null result as an unknown
    // id. A new model double therefore needs a case here as well as its row in URCmPTable.
    switch (id) {
    case URC_MOD_K: return &model->URCratio;
    case URC_MOD_FMAX: return &model->URCfmax;
    case URC_MOD_RPERL: return &model->URCresPerLen;
    case URC_MOD_CPERL: return &model->URCcapPerLen;
    case URC_MOD_ISPERL: return &model->URCsatCurPerLen;
    case URC_MOD_RSPERL: return &model->URCserResPerLen;
    default: return nullptr;
    }
}

} // namespace

GENcheckHeads(URC, URCmodel, URCinstance, URCposNode);

// There are no load entries because the ladder's resistors, capacitors or diodes stamp the matrix
// through their own types. The pole-zero set-up is the same routine as the normal one, which is
// why URCsetup must cope with being called again.
static ZIROVdev URCinfo = {
    .DEVpublic = {.name = "URC",
                  .description = "Uniform R.C. line",
                  .terms = &URCnSize,
                  .numNames = &URCnSize,
                  .termNames = URCnames,
                  .numInstanceParms = &URCpTSize,
                  .instanceParms = URCpTable,
                  .numModelParms = &URCmPTSize,
                  .modelParms = URCmPTable},
    .DEVparam = URCparam,
    .DEVmodParam = URCmParam,
    .DEVsetup = URCsetup,
    .DEVunsetup = DEVunsetupNothing,
    .DEVpzSetup = URCsetup,
    .DEVdestroy = DEVdestroyList,
    .DEVask = URCask,
    .DEVmodAsk = URCmAsk,
    .DEVinstSize = &URCiSize,
    .DEVmodSize = &URCmSize,
};

extern const DEVdescriptor URCdesc = {
    .slot = 0,
    .dev = &URCinfo,
    .card = {'u', DEV_CARD_MODEL, nullptr},
    .modelTypes = {{"urc"}},
};

// ------------------------------------------------------------ parameters

int URCparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    URCinstance *here = reinterpret_cast<URCinstance *>(inst);
    switch (id) {
    case URC_LEN:
        // A line of no length would make resistors of 0 Ohm.
        if (!(value->rValue > 0.0)) return ERR_PARAMETER_VALUE;
        here->URClength = value->rValue;
        here->URCgiven |= URC_LEN_GIVEN;
        return 0;
    case URC_LUMPS: {
        // Fewer than one lump would leave the ends unconnected.
        double n = std::trunc(value->rValue);
        // Written as a negated comparison so that NaN is refused too. The upper bound also keeps
        // the conversion to int in range. Fractions are cut off first: 2.9 gives 2 lumps, while
        // 0.9 becomes 0 and is refused.
        if (!(n >= 1.0) || n > 1e6) return ERR_PARAMETER_VALUE;
        here->URClumps = static_cast<int>(n);
        here->URCgiven |= URC_LUMPS_GIVEN;
        return 0;
    }
    default: return ERR_BAD_PARAMETER;
    }
}

int URCmParam(int id, IFvalue *value, GENmodel *inModel)
{
    URCmodel *model = reinterpret_cast<URCmodel *>(inModel);
    if (id == URC_MOD_URC) return 0;
    double *x = modelValue(model, id);
    if (!x) return ERR_BAD_PARAMETER;
    // The lump formulas divide by k - 1 and take its logarithm.
    if (id == URC_MOD_K && !(value->rValue > 0.0 && value->rValue != 1.0))
        return ERR_PARAMETER_VALUE;
    *x = value->rValue;
    // The bit follows from the id, so the ids from URC_MOD_K on and the URC_MOD_*_GIVEN bits must
    // keep the same order: cperl is 104, and 1 << 3 is 0x8.
    model->URCmodGiven |= 1 << (id - URC_MOD_K);
    return 0;
}

int URCask(CKTcircuit *, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    URCinstance *here = reinterpret_cast<URCinstance *>(inst);
    switch (id) {
    case URC_LEN: value->rValue = here->URClength; return 0;
    // An integer count returned as a real, as the table declares it. Unless n was given, set-up
    // replaces it with the computed count.
    case URC_LUMPS: value->rValue = here->URClumps; return 0;
    case URC_POS_NODE: value->iValue = here->URCposNode; return 0;
    case URC_NEG_NODE: value->iValue = here->URCnegNode; return 0;
    case URC_GND_NODE: value->iValue = here->URCgndNode; return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int URCmAsk(CKTcircuit *, GENmodel *inModel, int id, IFvalue *value)
{
    double *x = modelValue(reinterpret_cast<URCmodel *>(inModel), id);
    if (!x) return ERR_BAD_PARAMETER;
    value->rValue = *x;
    return 0;
}

// ------------------------------------------------------------------ set-up

namespace {

// The types whose elements a ladder is made of.
struct LadderTypes {
    int resistor, capacitor, diode;
};

// One element of the ladder: the instance "<line>#<prefix><i>" of the model,
// between nodes a and b, with one parameter set by keyword.
int element(CKTcircuit *ckt, URCinstance *line, const char *prefix, int i, GENmodel *model,
            int type, CKTnode *a, CKTnode *b, const char *keyword, double value)
{
    // The steps form a chain in which each runs only if those before it succeeded, so the first
    // error is the one returned. The number i keeps the names of one prefix distinct within a
    // line.
    std::string suffix = prefix + std::to_string(i);
    IFuid uid = nullptr;
    int error =
        SPfrontEnd->IFnewUid(ckt, &uid, line->URCname, suffix.c_str(), UIDKIND_INSTANCE, nullptr);
    GENinstance *inst = nullptr;
    if (!error) error = CKTcrtElt(ckt, model, &inst, uid);
    if (!error) error = CKTbindNode(ckt, inst, 1, a);
    if (!error) error = CKTbindNode(ckt, inst, 2, b);
    IFvalue v;
    v.rValue = value;
    if (!error) error = CKTpName(keyword, &v, ckt, type, uid, &inst);
    return error;
}

int makeModel(CKTcircuit *ckt, URCinstance *line, const char *suffix, int type, GENmodel **model)
{
    IFuid uid = nullptr;
    int error = SPfrontEnd->IFnewUid(ckt, &uid, line->URCname, suffix, UIDKIND_MODEL, nullptr);
    return error ? error : CKTmodCrt(ckt, type, model, uid);
}

int makeNode(CKTcircuit *ckt, URCinstance *line, const char *prefix, int i, CKTnode **node)
{
    std::string suffix = prefix + std::to_string(i);
    return CKTmkVolt(ckt, node, line->URCname, suffix.c_str());
}

// The lump count for a line of total R and C: three below the frequency's
// reach, else as many as the ratio p needs to cover it.
int lumpCount(const URCmodel *model, double r, double c)
{
    double p = model->URCratio;
    double w = 6.283185307179586 * model->URCfmax * r * c;
    if (w < 35.0) return 3;
    double q = (p - 1.0) / p;
    // Truncated to a whole number, never below 3. With p = 1.5, fmax = 1e9, r = 1e4 and c = 1e-11,
    // w is about 628 and q is 1/3; log(69.8) / log(1.5) is about 10.5, giving 10 lumps.
    return static_cast<int>(std::max(3.0, std::log(w * q * q) / std::log(p)));
}

// Replaces the line by its ladder of lumps.
int expand(CKTcircuit *ckt, URCmodel *model, URCinstance *here, const LadderTypes &types)
{
    double p = model->URCratio, len = here->URClength;
    double r = len * model->URCresPerLen, c = len * model->URCcapPerLen;
    double is = len * model->URCsatCurPerLen;
    // The computed count is stored without setting the given bit, so it is not mistaken for a
    // user's choice.
    if (!(here->URCgiven & URC_LUMPS_GIVEN)) here->URClumps = lumpCount(model, r, c);
    int n = here->URClumps;
    // All 2n resistors lie in series from P1 to P2, two of each size, so r0 is chosen to make 2 r0
    // (1 + p + ... + p^(n-1)) equal r. For p = 2, n = 3 and r = 1400, r0 is 100, and twice 100 +
    // 200 + 400 gives 1400.
    double r0 = r * (p - 1.0) / (2.0 * (std::pow(p, n) - 1.0));
    // The share of the total that the first shunt gets. Every size occurs twice except the
    // largest, which sits alone in the middle: for p = 2 and n = 3 the weights 1, 1, 2, 2, 4 add
    // up to 10, so the share is 1/10.
    double shunt = (p - 1.0) / ((p + 1.0) * std::pow(p, n - 1) - 2.0);
    double c0 = c * shunt, is0 = is * shunt;
    double rs0 = len * n * model->URCserResPerLen;

    // Whether isperl was given decides, not its value: an isperl of 0 still makes diodes. The
    // model's rsperl is used only in that case.
    bool diodes = (model->URCmodGiven & URC_MOD_ISPERL_GIVEN) != 0;
    GENmodel *shuntModel = nullptr, *resModel = nullptr;
    int error = diodes ? makeModel(ckt, here, "diodemod", types.diode, &shuntModel)
                       : makeModel(ckt, here, "capmod", types.capacitor, &shuntModel);
    if (!error && diodes) {
        // The diode model holds the values of the first lump, and each diode scales them by its
        // area. Capacitors instead get their full value one by one, so their model needs no
        // parameters.
        const struct {
            const char *keyword;
            double value;
        } parms[] = {{"cjo", c0}, {"rs", rs0}, {"is", is0}};
        for (auto &parm : parms) {
            IFvalue v;
            v.rValue = parm.value;
            if (!error)
                error = CKTpModName(parm.keyword, &v, ckt, types.diode, shuntModel->GENmodName,
                                    &shuntModel);
        }
    }
    if (!error) error = makeModel(ckt, here, "resmod", types.resistor, &resModel);
    if (error) return error;

    CKTnode *left = CKTnum2nod(ckt, here->URCposNode);
    CKTnode *right = CKTnum2nod(ckt, here->URCnegNode);
    CKTnode *ref = CKTnum2nod(ckt, here->URCgndNode);
    int shuntType = diodes ? types.diode : types.capacitor;
    const char *shuntKeyword = diodes ? "area" : "capacitance";
    double s = 1.0;
    // Works inward from both ends at once: the lo chain starts at P1, the hi chain at P2. In the
    // last lump lo and hi are the same node, which joins the chains. For n = 3 this makes 5 inner
    // nodes, 6 resistors and 5 shunts.
    for (int i = 1; i <= n && !error; i++) {
        CKTnode *hi = nullptr, *lo = nullptr;
        error = makeNode(ckt, here, "hi", i, &hi);
        lo = hi;
        if (!error && i < n) error = makeNode(ckt, here, "lo", i, &lo);
        if (error) return error;
        double shuntValue = diodes ? s : s * c0;
        error =
            element(ckt, here, "rlo", i, resModel, types.resistor, left, lo, "resistance", s * r0);
        if (!error)
            error = element(ckt, here, "rhi", i, resModel, types.resistor, hi, right, "resistance",
                            s * r0);
        if (!error)
            error = element(ckt, here, diodes ? "dlo" : "clo", i, shuntModel, shuntType, lo, ref,
                            shuntKeyword, shuntValue);
        // Left out in the last lump, where hi is lo and already has its shunt; a second one would
        // count the middle twice.
        if (!error && i < n)
            error = element(ckt, here, diodes ? "dhi" : "chi", i, shuntModel, shuntType, hi, ref,
                            shuntKeyword, shuntValue);
        s *= p;
        left = lo;
        right = hi;
    }
    return error;
}

// Leaves the given bits alone, so a default stays distinguishable from a set value and is simply
// written again at the next set-up. It must run before expand, which reads these fields.
void defaults(URCmodel *model)
{
    if (!(model->URCmodGiven & URC_MOD_K_GIVEN)) model->URCratio = 1.5;
    if (!(model->URCmodGiven & URC_MOD_FMAX_GIVEN)) model->URCfmax = 1e9;
    if (!(model->URCmodGiven & URC_MOD_RPERL_GIVEN)) model->URCresPerLen = 1000.0;
    if (!(model->URCmodGiven & URC_MOD_CPERL_GIVEN)) model->URCcapPerLen = 1e-12;
}

} // namespace

int URCsetup(SMPmatrix *, GENmodel *models, CKTcircuit *ckt, int *)
{
    LadderTypes types{CKTtypelook("Resistor"), CKTtypelook("Capacitor"), CKTtypelook("Diode")};
    for (URCmodel *model = firstModel(models); model; model = model->URCnextModel) {
        defaults(model);
        for (URCinstance *here = model->URCinstances; here; here = here->URCnextInstance) {
            if (!(here->URCgiven & URC_LEN_GIVEN)) {
                IFuid name = here->URCname;
                SPfrontEnd->IFerror(SEVERITY_FATAL, "%s: RC line length must be given", &name);
                return ERR_BAD_PARAMETER;
            }
            // A later set-up of the circuit (the pole-zero analysis makes one)
            // finds the ladder in place, set up by its own types.
            if (here->URCexpanded) continue;
            int error = expand(ckt, model, here, types);
            if (error) return error;
            // Set only after the complete ladder has been built without error.
            here->URCexpanded = true;
        }
    }
    return 0;
}
