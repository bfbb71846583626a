// Bipolar transistor: descriptor, parameter tables, parameters and queries,
// set-up with its internal nodes, and the initial conditions.
#include "bjtdefs.h"

#include <cmath>

#include "devshare.h"
#include "devsup.h"
#include "frontend.h"
#include "smpdefs.h"

namespace {

constexpr int REAL_IO = PARM_REAL | PARM_ASK | PARM_SET;
constexpr int QUERY = PARM_REAL | PARM_ASK;
constexpr int QUERY2 = PARM_REAL | PARM_ASK | PARM_SECONDARY;
constexpr int NODE_QUERY = PARM_INTEGER | PARM_ASK | PARM_SECONDARY;
constexpr int AC_IO = REAL_IO | PARM_AC;

IFparm BJTpTable[] = {
    {"off", BJT_OFF, PARM_FLAG | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr},
    {"icvbe", BJT_IC_VBE, AC_IO | PARM_SECONDARY, nullptr},
    {"icvce", BJT_IC_VCE, AC_IO | PARM_SECONDARY, nullptr},
    {"area", BJT_AREA, REAL_IO | PARM_SECONDARY, nullptr},
    {"ic", BJT_IC, PARM_REAL | PARM_VECTOR | PARM_SET, nullptr},
    {"sens_area", BJT_AREA_SENS, PARM_FLAG | PARM_SET, nullptr},
    {"colnode", 202, NODE_QUERY, nullptr},
    {"basenode", 203, NODE_QUERY, nullptr},
    {"emitnode", 204, NODE_QUERY, nullptr},
    {"substnode", 205, NODE_QUERY, nullptr},
    {"colprimenode", 206, NODE_QUERY, nullptr},
    {"baseprimenode", 207, NODE_QUERY, nullptr},
    {"emitprimenode", 208, NODE_QUERY, nullptr},
    {"ic", 211, QUERY, nullptr},
    {"ib", 212, QUERY, nullptr},
    {"ie", BJT_QUEST_CE, QUERY, nullptr},
    {"is", BJT_QUEST_CS, QUERY2, nullptr},
    {"vbe", 209, QUERY, nullptr},
    {"vbc", 210, QUERY, nullptr},
    {"gm", 215, QUERY, nullptr},
    {"gpi", 213, QUERY, nullptr},
    {"gmu", 214, QUERY, nullptr},
    {"gx", 225, QUERY, nullptr},
    {"go", 216, QUERY, nullptr},
    {"geqcb", 227, QUERY2, nullptr},
    {"gccs", 228, QUERY2, nullptr},
    {"geqbx", 229, QUERY2, nullptr},
    {"cpi", BJT_QUEST_CPI, QUERY, nullptr},
    {"cmu", BJT_QUEST_CMU, QUERY, nullptr},
    {"cbx", BJT_QUEST_CBX, QUERY, nullptr},
    {"ccs", BJT_QUEST_CCS, QUERY, nullptr},
    {"cqbe", 218, QUERY2, nullptr},
    {"cqbc", 220, QUERY2, nullptr},
    {"cqcs", 222, QUERY2, nullptr},
    {"cqbx", 224, QUERY2, nullptr},
    {"cexbc", 226, QUERY2, nullptr},
    {"qbe", 217, QUERY2, nullptr},
    {"qbc", 219, QUERY2, nullptr},
    {"qcs", 221, QUERY2, nullptr},
    {"qbx", 223, QUERY2, nullptr},
    {"p", BJT_QUEST_POWER, QUERY2, nullptr},
    {"sens_dc", 235, QUERY2, nullptr},
    {"sens_real", 230, QUERY2, nullptr},
    {"sens_imag", 231, QUERY2, nullptr},
    {"sens_mag", 232, QUERY2, nullptr},
    {"sens_ph", 233, QUERY2, nullptr},
    {"sens_cplx", 234, PARM_COMPLEX | PARM_ASK | PARM_SECONDARY, nullptr},
    {"temp", BJT_TEMP, REAL_IO | PARM_SECONDARY, nullptr},
};

IFparm BJTmPTable[] = {
    {"type", BJT_MOD_TYPE, PARM_STRING | PARM_ASK, nullptr},
    {"npn", BJT_MOD_NPN, PARM_FLAG | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr},
    {"pnp", BJT_MOD_PNP, PARM_FLAG | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr},
    {"is", 103, REAL_IO, nullptr},
    {"bf", 104, REAL_IO, nullptr},
    {"nf", 105, REAL_IO, nullptr},
    {"vaf", 106, REAL_IO, nullptr},
    {"va", 106, REAL_IO | PARM_REDUNDANT, nullptr},
    {"ikf", 107, REAL_IO, nullptr},
    {"ik", 107, REAL_IO | PARM_REDUNDANT, nullptr},
    {"ise", 108, REAL_IO, nullptr},
    {"ne", 110, REAL_IO, nullptr},
    {"br", 111, REAL_IO, nullptr},
    {"nr", 112, REAL_IO, nullptr},
    {"var", 113, REAL_IO, nullptr},
    {"vb", 113, REAL_IO | PARM_REDUNDANT, nullptr},
    {"ikr", 114, REAL_IO, nullptr},
    {"isc", 115, REAL_IO, nullptr},
    {"nc", 117, REAL_IO, nullptr},
    {"rb", 118, REAL_IO, nullptr},
    {"irb", 119, REAL_IO, nullptr},
    {"rbm", 120, REAL_IO, nullptr},
    {"re", 121, REAL_IO, nullptr},
    {"rc", 122, REAL_IO, nullptr},
    {"cje", 123, AC_IO, nullptr},
    {"vje", 124, AC_IO, nullptr},
    {"pe", 124, REAL_IO | PARM_REDUNDANT, nullptr},
    {"mje", 125, AC_IO, nullptr},
    {"me", 125, REAL_IO | PARM_REDUNDANT, nullptr},
    {"tf", 126, AC_IO, nullptr},
    {"xtf", 127, AC_IO, nullptr},
    {"vtf", 128, AC_IO, nullptr},
    {"itf", 129, AC_IO, nullptr},
    {"ptf", 130, AC_IO, nullptr},
    {"cjc", 131, AC_IO, nullptr},
    {"vjc", 132, AC_IO, nullptr},
    {"pc", 132, REAL_IO | PARM_REDUNDANT, nullptr},
    {"mjc", 133, AC_IO, nullptr},
    {"mc", 133, REAL_IO | PARM_REDUNDANT, nullptr},
    {"xcjc", 134, AC_IO, nullptr},
    {"tr", 135, AC_IO, nullptr},
    {"cjs", 136, AC_IO, nullptr},
    {"ccs", 136, AC_IO, nullptr},
    {"vjs", 137, AC_IO, nullptr},
    {"ps", 137, REAL_IO | PARM_REDUNDANT, nullptr},
    {"mjs", 138, AC_IO, nullptr},
    {"ms", 138, REAL_IO | PARM_REDUNDANT, nullptr},
    {"xtb", 139, REAL_IO, nullptr},
    {"eg", 140, REAL_IO, nullptr},
    {"xti", 141, REAL_IO, nullptr},
    {"fc", BJT_MOD_FC, REAL_IO, nullptr},
    {"invearlyvoltf", 301, QUERY2, nullptr},
    {"invearlyvoltr", 302, QUERY2, nullptr},
    {"invrollofff", 303, QUERY2, nullptr},
    {"invrolloffr", 304, QUERY2, nullptr},
    {"collectorconduct", 305, QUERY2, nullptr},
    {"emitterconduct", 306, QUERY2, nullptr},
    {"transtimevbcfact", 307, QUERY2, nullptr},
    {"excessphasefactor", 308, QUERY2, nullptr},
    {"tnom", BJT_MOD_TNOM, REAL_IO, nullptr},
    {"kf", BJT_MOD_KF, REAL_IO, nullptr},
    {"af", BJT_MOD_AF, REAL_IO, nullptr},
};

const char *BJTnames[] = {"collector", "base", "emitter", "substrate"};
int BJTnSize = 4;
int BJTpTSize = static_cast<int>(sizeof BJTpTable / sizeof BJTpTable[0]);
int BJTmPTSize = static_cast<int>(sizeof BJTmPTable / sizeof BJTmPTable[0]);
int BJTiSize = sizeof(BJTinstance);
int BJTmSize = sizeof(BJTmodel);

BJTmodel *asModel(GENmodel *m)
{
    return reinterpret_cast<BJTmodel *>(m);
}
BJTinstance *asInst(GENinstance *i)
{
    return reinterpret_cast<BJTinstance *>(i);
}

// The real model parameters with the defaults the set-up gives them; the
// temperature routine fills some of those without one.
#define ROW(id, name, def)                                                                         \
    {                                                                                              \
        id, &BJTmodel::BJT##name, &BJTmodel::BJT##name##Given, def                                 \
    }
const DEVmodelRow<BJTmodel> modelRows[] = {
    ROW(103, satCur, 1e-16),
    ROW(104, betaF, 100),
    ROW(105, emissionCoeffF, 1),
    ROW(106, earlyVoltF, DEV_NO_DEFAULT),
    ROW(107, rollOffF, DEV_NO_DEFAULT),
    ROW(108, leakBEcurrent, DEV_NO_DEFAULT),
    ROW(109, c2, DEV_NO_DEFAULT),
    ROW(110, leakBEemissionCoeff, 1.5),
    ROW(111, betaR, 1),
    ROW(112, emissionCoeffR, 1),
    ROW(113, earlyVoltR, DEV_NO_DEFAULT),
    ROW(114, rollOffR, DEV_NO_DEFAULT),
    ROW(115, leakBCcurrent, DEV_NO_DEFAULT),
    ROW(116, c4, DEV_NO_DEFAULT),
    ROW(117, leakBCemissionCoeff, 2),
    ROW(118, baseResist, 0),
    ROW(119, baseCurrentHalfResist, DEV_NO_DEFAULT),
    ROW(120, minBaseResist, DEV_NO_DEFAULT),
    ROW(121, emitterResist, 0),
    ROW(122, collectorResist, 0),
    ROW(123, depletionCapBE, 0),
    ROW(124, potentialBE, 0.75),
    ROW(125, junctionExpBE, 0.33),
    ROW(126, transitTimeF, 0),
    ROW(127, transitTimeBiasCoeffF, 0),
    ROW(128, transitTimeFVBC, DEV_NO_DEFAULT),
    ROW(129, transitTimeHighCurrentF, 0),
    ROW(130, excessPhase, 0),
    ROW(131, depletionCapBC, 0),
    ROW(132, potentialBC, 0.75),
    ROW(133, junctionExpBC, 0.33),
    ROW(134, baseFractionBCcap, 1),
    ROW(135, transitTimeR, 0),
    ROW(136, capCS, 0),
    ROW(137, potentialSubstrate, 0.75),
    ROW(138, exponentialSubstrate, 0),
    ROW(139, betaExp, 0),
    ROW(140, energyGap, 1.11),
    ROW(141, tempExpIS, 3),
    ROW(142, depletionCapCoeff, DEV_NO_DEFAULT),
    ROW(144, fNexp, 1),
    ROW(145, fNcoef, 0),
};
#undef ROW

} // namespace

GENcheckHeads(BJT, BJTmodel, BJTinstance, BJTcolNode);

static ZIROVdev BJTinfo = {
    .DEVpublic = {"BJT", "Bipolar Junction Transistor", &BJTnSize, &BJTnSize, BJTnames, &BJTpTSize,
                  BJTpTable, &BJTmPTSize, BJTmPTable, 1},
    .DEVparam = BJTparam,
    .DEVmodParam = BJTmParam,
    .DEVload = BJTload,
    .DEVsetup = BJTsetup,
    .DEVunsetup = DEVunsetupNothing,
    .DEVpzSetup = BJTsetup,
    .DEVtemperature = BJTtemp,
    .DEVtrunc = BJTtrunc,
    .DEVacLoad = BJTacLoad,
    .DEVdestroy = DEVdestroyList,
    .DEVsetic = BJTgetic,
    .DEVask = BJTask,
    .DEVmodAsk = BJTmAsk,
    .DEVpzLoad = BJTpzLoad,
    .DEVconvTest = BJTconvTest,
    .DEVnoise = BJTnoise,
    .DEVinstSize = &BJTiSize,
    .DEVmodSize = &BJTmSize,
};

extern const DEVdescriptor BJTdesc = {
    .slot = 2,
    .dev = &BJTinfo,
    .card = {'q', DEV_CARD_SUBSTRATE, "area"},
    .modelTypes = {{"npn"}, {"pnp"}},
    .modelCheck = BJTmCheck,
};

// ---------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------

int BJTparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    BJTinstance *here = asInst(inst);
    switch (id) {
    case BJT_AREA:
        here->BJTarea = value->rValue;
        here->BJTareaGiven = 1;
        return 0;
    case BJT_OFF: here->BJToff = value->iValue & 1; return 0;
    case BJT_IC_VBE:
        here->BJTicVBE = value->rValue;
        here->BJTicVBEGiven = 1;
        return 0;
    case BJT_IC_VCE:
        here->BJTicVCE = value->rValue;
        here->BJTicVCEGiven = 1;
        return 0;
    case BJT_IC:
        switch (value->v.numValue) {
        case 2:
            here->BJTicVCE = value->v.vec.rVec[1];
            here->BJTicVCEGiven = 1;
            [[fallthrough]];
        case 1:
            here->BJTicVBE = value->v.vec.rVec[0];
            here->BJTicVBEGiven = 1;
            return 0;
        default: return ERR_BAD_PARAMETER;
        }
    case BJT_AREA_SENS: here->BJTsenParmNo = value->iValue; return 0;
    case BJT_TEMP:
        here->BJTtemp = value->rValue + 273.15;
        here->BJTtempGiven = 1;
        return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int BJTmParam(int id, IFvalue *value, GENmodel *inModel)
{
    BJTmodel *model = asModel(inModel);
    switch (id) {
    case BJT_MOD_NPN:
    case BJT_MOD_PNP:
        if (value->iValue) model->BJTtype = id == BJT_MOD_NPN ? 1 : -1;
        return 0;
    case BJT_MOD_TNOM:
        model->BJTtnom = value->rValue + 273.15;
        model->BJTtnomGiven = true;
        return 0;
    default: break;
    }
    return DEVsetRow(modelRows, model, id, value);
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

namespace {

// Emitter current, substrate current and power, which an AC analysis does
// not have.
int askCurrents(CKTcircuit *ckt, BJTinstance *here, int id, IFvalue *value)
{
    if (ckt->CKTcurrentAnalysis & RUNNING_AC) {
        errRtn = "BJTask";
        return id == BJT_QUEST_POWER ? ERR_ASK_POWER : ERR_ASK_CURRENT;
    }
    const double *s0 = ckt->CKTstates[0] + here->BJTstate;
    const double cc = s0[BJTcc], cb = s0[BJTcb], cqcs = s0[BJTcqcs];
    const bool transient =
        (ckt->CKTcurrentAnalysis & RUNNING_TRANSIENT) && !(ckt->CKTmode & MODE_TRANSIENT_OP);
    const double ie = -cc - cb + (transient ? cqcs : 0.0);
    const double *v = ckt->CKTrhsOld;
    switch (id) {
    case BJT_QUEST_CE: value->rValue = ie; break;
    case BJT_QUEST_CS:
        // Only a transient has a substrate current; after an operating
        // point the slot holds the small-signal capacitance instead.
        value->rValue = transient ? -cqcs : 0.0;
        break;
    default:
        value->rValue = cc * v[here->BJTcolNode] + cb * v[here->BJTbaseNode] -
                        (transient ? cqcs * v[here->BJTsubstNode] : 0.0) +
                        ie * v[here->BJTemitNode];
        break;
    }
    return 0;
}

} // namespace

int BJTask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    BJTinstance *here = asInst(inst);
    switch (id) {
    case BJT_AREA: value->rValue = here->BJTarea; return 0;
    case BJT_OFF: value->iValue = here->BJToff; return 0;
    case BJT_IC_VBE: value->rValue = here->BJTicVBE; return 0;
    case BJT_IC_VCE: value->rValue = here->BJTicVCE; return 0;
    case BJT_TEMP: value->rValue = here->BJTtemp - 273.15; return 0;
    case BJT_QUEST_COLNODE: value->iValue = here->BJTcolNode; return 0;
    case BJT_QUEST_BASENODE: value->iValue = here->BJTbaseNode; return 0;
    case BJT_QUEST_EMITNODE: value->iValue = here->BJTemitNode; return 0;
    case BJT_QUEST_SUBSTNODE: value->iValue = here->BJTsubstNode; return 0;
    case BJT_QUEST_COLPRIMENODE: value->iValue = here->BJTcolPrimeNode; return 0;
    case BJT_QUEST_BASEPRIMENODE: value->iValue = here->BJTbasePrimeNode; return 0;
    case BJT_QUEST_EMITPRIMENODE: value->iValue = here->BJTemitPrimeNode; return 0;
    case BJT_QUEST_CPI: value->rValue = here->BJTcapbe; return 0;
    case BJT_QUEST_CMU: value->rValue = here->BJTcapbc; return 0;
    case BJT_QUEST_CBX: value->rValue = here->BJTcapbx; return 0;
    case BJT_QUEST_CCS: value->rValue = here->BJTcapcs; return 0;
    case BJT_QUEST_CE:
    case BJT_QUEST_CS:
    case BJT_QUEST_POWER: return askCurrents(ckt, here, id, value);
    default: break;
    }
    if (id >= BJT_QUEST_VBE && id <= BJT_QUEST_GEQBX) {
        value->rValue = ckt->CKTstates[0][here->BJTstate + id - BJT_QUEST_VBE];
        return 0;
    }
    // No sensitivity analysis exists: success without a value.
    if (id >= BJT_QUEST_SENS_REAL && id <= BJT_QUEST_SENS_DC) return 0;
    return ERR_BAD_PARAMETER;
}

int BJTmAsk(CKTcircuit *, GENmodel *inModel, int id, IFvalue *value)
{
    BJTmodel *model = asModel(inModel);
    const double computed[] = {model->BJTinvEarlyVoltF,        model->BJTinvEarlyVoltR,
                               model->BJTinvRollOffF,          model->BJTinvRollOffR,
                               model->BJTcollectorConduct,     model->BJTemitterConduct,
                               model->BJTtransitTimeVBCFactor, model->BJTexcessPhaseFactor};
    switch (id) {
    case BJT_MOD_TNOM: value->rValue = model->BJTtnom - 273.15; return 0;
    case BJT_MOD_AF: value->rValue = model->BJTfNexpGiven ? model->BJTfNexp : 0.0; return 0;
    case BJT_MOD_KF: value->rValue = model->BJTfNcoefGiven ? model->BJTfNcoef : 0.0; return 0;
    case BJT_MOD_TYPE:
        value->sValue = const_cast<char *>(model->BJTtype == 1 ? "npn" : "pnp");
        return 0;
    default: break;
    }
    if (id >= BJT_MOD_INVEARLYF && id <= BJT_MOD_EXCESSPHASEFACTOR) {
        value->rValue = computed[id - BJT_MOD_INVEARLYF];
        return 0;
    }
    return DEVaskRow(modelRows, model, id, value);
}

// ---------------------------------------------------------------------------
// Set-up and initial conditions
// ---------------------------------------------------------------------------

DEVrefusal BJTmCheck(GENmodel *inModel)
{
    BJTmodel *m = asModel(inModel);
    if (m->BJTtype != 1 && m->BJTtype != -1) m->BJTtype = 1;
    DEVdefaults(modelRows, m);
    const char *positive = "be positive";
    const char *below1 = "lie below 1";
    return DEVcheckModel(
        inModel,
        {
            {"is", m->BJTsatCur, m->BJTsatCur > 0, positive},
            {"bf", m->BJTbetaF, m->BJTbetaF != 0, "not be 0"},
            {"br", m->BJTbetaR, m->BJTbetaR != 0, "not be 0"},
            {"nf", m->BJTemissionCoeffF, m->BJTemissionCoeffF > 0, positive},
            {"nr", m->BJTemissionCoeffR, m->BJTemissionCoeffR > 0, positive},
            {"ne", m->BJTleakBEemissionCoeff, m->BJTleakBEemissionCoeff > 0, positive},
            {"nc", m->BJTleakBCemissionCoeff, m->BJTleakBCemissionCoeff > 0, positive},
            {"vje", m->BJTpotentialBE, m->BJTpotentialBE > 0, positive},
            {"vjc", m->BJTpotentialBC, m->BJTpotentialBC > 0, positive},
            {"vjs", m->BJTpotentialSubstrate, m->BJTpotentialSubstrate > 0, positive},
            {"mje", m->BJTjunctionExpBE, m->BJTjunctionExpBE < 1, below1},
            {"mjc", m->BJTjunctionExpBC, m->BJTjunctionExpBC < 1, below1},
            {"mjs", m->BJTexponentialSubstrate, m->BJTexponentialSubstrate < 1, below1},
            {"tnom", m->BJTtnom - 273.15, !m->BJTtnomGiven || m->BJTtnom > 0, "lie above -273.15"},
        });
}

int BJTsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states)
{
    for (BJTmodel *model = asModel(models); model; model = model->BJTnextModel) {
        int error = DEVsetupCheck(reinterpret_cast<GENmodel *>(model), BJTmCheck);
        if (error) return error;
        for (BJTinstance *here = model->BJTinstances; here; here = here->BJTnextInstance) {
            if (!here->BJTareaGiven) here->BJTarea = 1;
            error = DEVinternalNode(ckt, here->BJTname, model->BJTcollectorResist, here->BJTcolNode,
                                    &here->BJTcolPrimeNode, "collector");
            if (!error)
                error = DEVinternalNode(ckt, here->BJTname, model->BJTbaseResist, here->BJTbaseNode,
                                        &here->BJTbasePrimeNode, "base");
            if (!error)
                error = DEVinternalNode(ckt, here->BJTname, model->BJTemitterResist,
                                        here->BJTemitNode, &here->BJTemitPrimeNode, "emitter");
            if (error) return error;
            here->BJTstate = *states;
            *states += BJTnumStates;
            const int c = here->BJTcolNode, b = here->BJTbaseNode, e = here->BJTemitNode;
            const int s = here->BJTsubstNode, cp = here->BJTcolPrimeNode;
            const int bp = here->BJTbasePrimeNode, ep = here->BJTemitPrimeNode;
            error = DEVmakeElts(matrix, {{&here->BJTcolColPrimePtr, c, cp},
                                         {&here->BJTbaseBasePrimePtr, b, bp},
                                         {&here->BJTemitEmitPrimePtr, e, ep},
                                         {&here->BJTcolPrimeColPtr, cp, c},
                                         {&here->BJTcolPrimeBasePrimePtr, cp, bp},
                                         {&here->BJTcolPrimeEmitPrimePtr, cp, ep},
                                         {&here->BJTbasePrimeBasePtr, bp, b},
                                         {&here->BJTbasePrimeColPrimePtr, bp, cp},
                                         {&here->BJTbasePrimeEmitPrimePtr, bp, ep},
                                         {&here->BJTemitPrimeEmitPtr, ep, e},
                                         {&here->BJTemitPrimeColPrimePtr, ep, cp},
                                         {&here->BJTemitPrimeBasePrimePtr, ep, bp},
                                         {&here->BJTcolColPtr, c, c},
                                         {&here->BJTbaseBasePtr, b, b},
                                         {&here->BJTemitEmitPtr, e, e},
                                         {&here->BJTcolPrimeColPrimePtr, cp, cp},
                                         {&here->BJTbasePrimeBasePrimePtr, bp, bp},
                                         {&here->BJTemitPrimeEmitPrimePtr, ep, ep},
                                         {&here->BJTsubstSubstPtr, s, s},
                                         {&here->BJTcolPrimeSubstPtr, cp, s},
                                         {&here->BJTsubstColPrimePtr, s, cp},
                                         {&here->BJTbaseColPrimePtr, b, cp},
                                         {&here->BJTcolPrimeBasePtr, cp, b}});
            if (error) return error;
        }
    }
    return 0;
}

int BJTgetic(GENmodel *models, CKTcircuit *ckt)
{
    for (BJTmodel *model = asModel(models); model; model = model->BJTnextModel) {
        for (BJTinstance *here = model->BJTinstances; here; here = here->BJTnextInstance) {
            const double *v = ckt->CKTrhs;
            if (!here->BJTicVBEGiven) here->BJTicVBE = v[here->BJTbaseNode] - v[here->BJTemitNode];
            if (!here->BJTicVCEGiven) here->BJTicVCE = v[here->BJTcolNode] - v[here->BJTemitNode];
        }
    }
    return 0;
}
