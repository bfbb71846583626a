// Bipolar transistor: descriptor, parameter tables, parameters and queries,
// set-up with its internal nodes, and the initial conditions.
#include "bjtdefs.h"

#include <cmath>
#include <iterator>

#include "devshare.h"
#include "devsup.h"
#include "frontend.h"
#include "smpdefs.h"

namespace {

// Describes the bipolar transistor to the simulator and handles everything about it that comes
// before or after the numerical work: keywords, parameter values, checks, set-up and queries. The
// descriptor hands the tables and routines to the device framework. Parameter routines store
// values with flags that mark them as given, BJTmCheck then fills the gaps, and BJTsetup reserves
// nodes, state slots and matrix elements. Queries read these records, the state slots and the last
// solution. Temperatures are kept in kelvin and converted from and to Celsius when set and asked.
constexpr int REAL_IO = PARM_REAL | PARM_ASK | PARM_SET;
constexpr int QUERY = PARM_REAL | PARM_ASK;
constexpr int QUERY2 = PARM_REAL | PARM_ASK | PARM_SECONDARY;
constexpr int NODE_QUERY = PARM_INTEGER | PARM_ASK | PARM_SECONDARY;
constexpr int AC_IO = REAL_IO | PARM_AC;

// The keyword "ic" appears twice on purpose: the PARM_SET row takes the vector of initial
// voltages, the PARM_ASK row returns the collector current. Only the flags tell them apart, so
// neither row may gain the other's flag.
IFparm BJTpTable[] = {
    {"off", BJT_OFF, PARM_FLAG | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr},
    {"icvbe", BJT_IC_VBE, AC_IO | PARM_SECONDARY, nullptr},
    {"icvce", BJT_IC_VCE, AC_IO | PARM_SECONDARY, nullptr},
    {"area", BJT_AREA, REAL_IO | PARM_SECONDARY, nullptr},
    {"ic", BJT_IC, PARM_REAL | PARM_VECTOR | PARM_SET, nullptr},
    {"sens_area", BJT_AREA_SENS, PARM_FLAG | PARM_SET, nullptr},
    {"colnode", BJT_QUEST_COLNODE, NODE_QUERY, nullptr},
    {"basenode", BJT_QUEST_BASENODE, NODE_QUERY, nullptr},
    {"emitnode", BJT_QUEST_EMITNODE, NODE_QUERY, nullptr},
    {"substnode", BJT_QUEST_SUBSTNODE, NODE_QUERY, nullptr},
    {"colprimenode", BJT_QUEST_COLPRIMENODE, NODE_QUERY, nullptr},
    {"baseprimenode", BJT_QUEST_BASEPRIMENODE, NODE_QUERY, nullptr},
    {"emitprimenode", BJT_QUEST_EMITPRIMENODE, NODE_QUERY, nullptr},
    {"ic", BJT_QUEST_CC, QUERY, nullptr},
    {"ib", BJT_QUEST_CB, QUERY, nullptr},
    {"ie", BJT_QUEST_CE, QUERY, nullptr},
    {"is", BJT_QUEST_CS, QUERY2, nullptr},
    {"vbe", BJT_QUEST_VBE, QUERY, nullptr},
    {"vbc", BJT_QUEST_VBC, QUERY, nullptr},
    {"gm", BJT_QUEST_GM, QUERY, nullptr},
    {"gpi", BJT_QUEST_GPI, QUERY, nullptr},
    {"gmu", BJT_QUEST_GMU, QUERY, nullptr},
    {"gx", BJT_QUEST_GX, QUERY, nullptr},
    {"go", BJT_QUEST_GO, QUERY, nullptr},
    {"geqcb", BJT_QUEST_GEQCB, QUERY2, nullptr},
    {"gccs", BJT_QUEST_GCCS, QUERY2, nullptr},
    {"geqbx", BJT_QUEST_GEQBX, QUERY2, nullptr},
    {"cpi", BJT_QUEST_CPI, QUERY, nullptr},
    {"cmu", BJT_QUEST_CMU, QUERY, nullptr},
    {"cbx", BJT_QUEST_CBX, QUERY, nullptr},
    {"ccs", BJT_QUEST_CCS, QUERY, nullptr},
    {"cqbe", BJT_QUEST_CQBE, QUERY2, nullptr},
    {"cqbc", BJT_QUEST_CQBC, QUERY2, nullptr},
    {"cqcs", BJT_QUEST_CQCS, QUERY2, nullptr},
    {"cqbx", BJT_QUEST_CQBX, QUERY2, nullptr},
    {"cexbc", BJT_QUEST_CEXBC, QUERY2, nullptr},
    {"qbe", BJT_QUEST_QBE, QUERY2, nullptr},
    {"qbc", BJT_QUEST_QBC, QUERY2, nullptr},
    {"qcs", BJT_QUEST_QCS, QUERY2, nullptr},
    {"qbx", BJT_QUEST_QBX, QUERY2, nullptr},
    {"p", BJT_QUEST_POWER, QUERY2, nullptr},
    {"sens_dc", BJT_QUEST_SENS_DC, QUERY2, nullptr},
    {"sens_real", BJT_QUEST_SENS_REAL, QUERY2, nullptr},
    {"sens_imag", BJT_QUEST_SENS_IMAG, QUERY2, nullptr},
    {"sens_mag", BJT_QUEST_SENS_MAG, QUERY2, nullptr},
    {"sens_ph", BJT_QUEST_SENS_PH, QUERY2, nullptr},
    {"sens_cplx", BJT_QUEST_SENS_CPLX, PARM_COMPLEX | PARM_ASK | PARM_SECONDARY, nullptr},
    {"temp", BJT_TEMP, REAL_IO | PARM_SECONDARY, nullptr},
};

// The model parameters, one row each in the order of the keyword table; a
// REAL row holds a plain real value with its field and set-up default (the
// temperature routine fills some of those without one). ise and isc as
// multiples of is have ids but no keywords.
#define REAL(...) DEV_REAL_ROW(BJT, __VA_ARGS__)
// Rows such as va, pe and ms repeat the id of another row and hold no field, so either keyword
// leads to the same stored value. The last entry of a REAL row is the default that BJTmCheck
// relies on; DEV_NO_DEFAULT marks a parameter for which being absent has a meaning of its own or
// is settled later.
constexpr DEVmodelRow<BJTmodel> modelRows[] = {
    {{"type", BJT_MOD_TYPE, PARM_STRING | PARM_ASK, nullptr}},
    {{"npn", BJT_MOD_NPN, PARM_FLAG | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr}},
    {{"pnp", BJT_MOD_PNP, PARM_FLAG | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr}},
    REAL("is", BJT_MOD_IS, REAL_IO, satCur, 1e-16),
    REAL("bf", BJT_MOD_BF, REAL_IO, betaF, 100),
    REAL("nf", BJT_MOD_NF, REAL_IO, emissionCoeffF, 1),
    REAL("vaf", BJT_MOD_VAF, REAL_IO, earlyVoltF, DEV_NO_DEFAULT),
    {{"va", BJT_MOD_VAF, REAL_IO | PARM_REDUNDANT, nullptr}},
    REAL("ikf", BJT_MOD_IKF, REAL_IO, rollOffF, DEV_NO_DEFAULT),
    {{"ik", BJT_MOD_IKF, REAL_IO | PARM_REDUNDANT, nullptr}},
    REAL("ise", BJT_MOD_ISE, REAL_IO, leakBEcurrent, DEV_NO_DEFAULT),
    REAL(nullptr, BJT_MOD_C2, 0, c2, DEV_NO_DEFAULT),
    REAL("ne", BJT_MOD_NE, REAL_IO, leakBEemissionCoeff, 1.5),
    REAL("br", BJT_MOD_BR, REAL_IO, betaR, 1),
    REAL("nr", BJT_MOD_NR, REAL_IO, emissionCoeffR, 1),
    REAL("var", BJT_MOD_VAR, REAL_IO, earlyVoltR, DEV_NO_DEFAULT),
    {{"vb", BJT_MOD_VAR, REAL_IO | PARM_REDUNDANT, nullptr}},
    REAL("ikr", BJT_MOD_IKR, REAL_IO, rollOffR, DEV_NO_DEFAULT),
    REAL("isc", BJT_MOD_ISC, REAL_IO, leakBCcurrent, DEV_NO_DEFAULT),
    REAL(nullptr, BJT_MOD_C4, 0, c4, DEV_NO_DEFAULT),
    REAL("nc", BJT_MOD_NC, REAL_IO, leakBCemissionCoeff, 2),
    REAL("rb", BJT_MOD_RB, REAL_IO, baseResist, 0),
    REAL("irb", BJT_MOD_IRB, REAL_IO, baseCurrentHalfResist, DEV_NO_DEFAULT),
    REAL("rbm", BJT_MOD_RBM, REAL_IO, minBaseResist, DEV_NO_DEFAULT),
    REAL("re", BJT_MOD_RE, REAL_IO, emitterResist, 0),
    REAL("rc", BJT_MOD_RC, REAL_IO, collectorResist, 0),
    REAL("cje", BJT_MOD_CJE, AC_IO, depletionCapBE, 0),
    REAL("vje", BJT_MOD_VJE, AC_IO, potentialBE, 0.75),
    {{"pe", BJT_MOD_VJE, REAL_IO | PARM_REDUNDANT, nullptr}},
    REAL("mje", BJT_MOD_MJE, AC_IO, junctionExpBE, 0.33),
    {{"me", BJT_MOD_MJE, REAL_IO | PARM_REDUNDANT, nullptr}},
    REAL("tf", BJT_MOD_TF, AC_IO, transitTimeF, 0),
    REAL("xtf", BJT_MOD_XTF, AC_IO, transitTimeBiasCoeffF, 0),
    REAL("vtf", BJT_MOD_VTF, AC_IO, transitTimeFVBC, DEV_NO_DEFAULT),
    REAL("itf", BJT_MOD_ITF, AC_IO, transitTimeHighCurrentF, 0),
    REAL("ptf", BJT_MOD_PTF, AC_IO, excessPhase, 0),
    REAL("cjc", BJT_MOD_CJC, AC_IO, depletionCapBC, 0),
    REAL("vjc", BJT_MOD_VJC, AC_IO, potentialBC, 0.75),
    {{"pc", BJT_MOD_VJC, REAL_IO | PARM_REDUNDANT, nullptr}},
    REAL("mjc", BJT_MOD_MJC, AC_IO, junctionExpBC, 0.33),
    {{"mc", BJT_MOD_MJC, REAL_IO | PARM_REDUNDANT, nullptr}},
    REAL("xcjc", BJT_MOD_XCJC, AC_IO, baseFractionBCcap, 1),
    REAL("tr", BJT_MOD_TR, AC_IO, transitTimeR, 0),
    REAL("cjs", BJT_MOD_CJS, AC_IO, capCS, 0),
    {{"ccs", BJT_MOD_CJS, AC_IO, nullptr}},
    REAL("vjs", BJT_MOD_VJS, AC_IO, potentialSubstrate, 0.75),
    {{"ps", BJT_MOD_VJS, REAL_IO | PARM_REDUNDANT, nullptr}},
    REAL("mjs", BJT_MOD_MJS, AC_IO, exponentialSubstrate, 0),
    {{"ms", BJT_MOD_MJS, REAL_IO | PARM_REDUNDANT, nullptr}},
    REAL("xtb", BJT_MOD_XTB, REAL_IO, betaExp, 0),
    REAL("eg", BJT_MOD_EG, REAL_IO, energyGap, 1.11),
    REAL("xti", BJT_MOD_XTI, REAL_IO, tempExpIS, 3),
    REAL("fc", BJT_MOD_FC, REAL_IO, depletionCapCoeff, DEV_NO_DEFAULT),
    {{"invearlyvoltf", BJT_MOD_INVEARLYF, QUERY2, nullptr}},
    {{"invearlyvoltr", BJT_MOD_INVEARLYR, QUERY2, nullptr}},
    {{"invrollofff", BJT_MOD_INVROLLOFFF, QUERY2, nullptr}},
    {{"invrolloffr", BJT_MOD_INVROLLOFFR, QUERY2, nullptr}},
    {{"collectorconduct", BJT_MOD_COLLECTORCONDUCT, QUERY2, nullptr}},
    {{"emitterconduct", BJT_MOD_EMITTERCONDUCT, QUERY2, nullptr}},
    {{"transtimevbcfact", BJT_MOD_TRANSITTIMEVBCFACT, QUERY2, nullptr}},
    {{"excessphasefactor", BJT_MOD_EXCESSPHASEFACTOR, QUERY2, nullptr}},
    {{"tnom", BJT_MOD_TNOM, REAL_IO, nullptr}},
    REAL("kf", BJT_MOD_KF, REAL_IO, fNcoef, 0),
    REAL("af", BJT_MOD_AF, REAL_IO, fNexp, 1),
};
#undef REAL

// Derived from modelRows, so a new model keyword is added there and both this table and its count
// below follow.
auto BJTmPTable = DEVkeywordTable<modelRows>();

// The names stand in terminal order, and BJTnSize must equal their number, because the descriptor
// passes it both as the terminal count and as the name count.
const char *BJTnames[] = {"collector", "base", "emitter", "substrate"};
int BJTnSize = 4;
int BJTpTSize = static_cast<int>(sizeof BJTpTable / sizeof BJTpTable[0]);
int BJTmPTSize = static_cast<int>(BJTmPTable.size());
int BJTiSize = sizeof(BJTinstance);
int BJTmSize = sizeof(BJTmodel);

// This cast and the one in asInst hold only while the transistor's records begin with the same
// fields as the generic ones.
BJTmodel *asModel(GENmodel *m)
{
    return reinterpret_cast<BJTmodel *>(m);
}
BJTinstance *asInst(GENinstance *i)
{
    return reinterpret_cast<BJTinstance *>(i);
}

} // namespace

GENcheckHeads(BJT, BJTmodel, BJTinstance, BJTcolNode);

// BJTsetup serves the ordinary and the pole-zero set-up alike, so a change to it affects both. The
// entries of DEVpublic are given by position and must keep the order of that structure's members.
// Hooks that are not named here are zero-initialised.
static ZIROVdev BJTinfo = {
    .DEVpublic = {"BJT", "Bipolar Junction Transistor", &BJTnSize, &BJTnSize, BJTnames, &BJTpTSize,
                  BJTpTable, &BJTmPTSize, BJTmPTable.data(), 1},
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

// The extern gives this const object external linkage, which a const at namespace scope lacks by
// default. The check named here is the same one that BJTsetup runs, so a model is judged by one
// set of rules in both places.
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
    // Each value that has a fallback is stored together with its Given flag. BJTsetup and BJTgetic
    // look at these flags and overwrite only what was not given, so a new case that forgets its
    // flag would lose the user's value there.
    BJTinstance *here = asInst(inst);
    switch (id) {
    case BJT_AREA:
        here->BJTarea = value->rValue;
        here->BJTareaGiven = 1;
        return 0;
    // Only the lowest bit is kept, so 1 and 3 switch the flag on while 0 and 2 switch it off.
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
        // The vector holds vbe first and vce second. Two values set both, through the
        // fall-through; one value sets vbe alone and leaves vce to BJTgetic. For example, "0.6 5"
        // stores 0.6 V for vbe and 5 V for vce. An empty vector or one with more than two values
        // is refused before anything is stored.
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
        // Given in Celsius and stored in kelvin: 27 becomes 300.15. BJTask subtracts the same
        // offset.
        here->BJTtemp = value->rValue + 273.15;
        here->BJTtempGiven = 1;
        return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int BJTmParam(int id, IFvalue *value, GENmodel *inModel)
{
    BJTmodel *model = asModel(inModel);
    // Handles the ids that need more than a plain copy into a field; the rest go to DEVsetRow,
    // which works from the table.
    switch (id) {
    case BJT_MOD_NPN:
    case BJT_MOD_PNP:
        // The type is held as a sign, 1 for npn and -1 for pnp. A flag of zero changes nothing, so
        // switching one type off does not select the other.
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
    // Refused before any state is read. Power has an error code of its own, so the caller can tell
    // the user which kind of quantity was not available.
    if (ckt->CKTcurrentAnalysis & RUNNING_AC) {
        errRtn = "BJTask";
        return id == BJT_QUEST_POWER ? ERR_ASK_POWER : ERR_ASK_CURRENT;
    }
    // BJTstate is the start of this instance's block, assigned in BJTsetup, so a query for
    // currents makes sense only after set-up.
    const double *s0 = ckt->CKTstates[0] + here->BJTstate;
    const double cc = s0[BJTcc], cb = s0[BJTcb], cqcs = s0[BJTcqcs];
    // True only for the time points of a transient run; the operating point computed at its start
    // does not count. The substrate terms below all depend on this one flag, which keeps the three
    // answers consistent with each other.
    const bool transient =
        (ckt->CKTcurrentAnalysis & RUNNING_TRANSIENT) && !(ckt->CKTmode & MODE_TRANSIENT_OP);
    // The emitter current follows from the rule that the currents into all terminals add up to
    // zero, the substrate current being -cqcs. With cc at 1 mA, cb at 10 uA and no substrate term,
    // ie is -1.01 mA: the current leaves through the emitter.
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
        // The sum over the terminals of voltage times the current flowing in. With the collector
        // at 5 V and 1 mA, the base at 0.7 V and 10 uA, and the emitter and substrate at 0 V, that
        // is 5 mW plus 7 uW, or 5.007 mW. The voltages are those of the outer nodes, so power lost
        // in the series resistances is included.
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
    // Values held in the instance are answered directly, derived currents and power go to
    // askCurrents, and whatever remains is tried against the id ranges below the switch.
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
    // The four capacitances come from fields of the instance, not from its state slots, unlike the
    // charges and conductances further down.
    case BJT_QUEST_CPI: value->rValue = here->BJTcapbe; return 0;
    case BJT_QUEST_CMU: value->rValue = here->BJTcapbc; return 0;
    case BJT_QUEST_CBX: value->rValue = here->BJTcapbx; return 0;
    case BJT_QUEST_CCS: value->rValue = here->BJTcapcs; return 0;
    case BJT_QUEST_CE:
    case BJT_QUEST_CS:
    case BJT_QUEST_POWER: return askCurrents(ckt, here, id, value);
    default: break;
    }
    // The ids from BJT_QUEST_VBE to BJT_QUEST_GEQBX run parallel to the state slots, and the id's
    // distance from the first one is the slot number, with BJTvbe taken as slot 0. The assertion
    // compares only the lengths of the two ranges, so swapping two ids or two slots would still
    // compile and return the wrong quantity.
    static_assert(BJT_QUEST_GEQBX - BJT_QUEST_VBE == BJTgeqbx - BJTvbe);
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
    // Must stay in the order of the ids from BJT_MOD_INVEARLYF to BJT_MOD_EXCESSPHASEFACTOR,
    // because the id's distance from the first one picks the entry. The assertion further down
    // catches a wrong count but not a wrong order.
    const double computed[] = {model->BJTinvEarlyVoltF,        model->BJTinvEarlyVoltR,
                               model->BJTinvRollOffF,          model->BJTinvRollOffR,
                               model->BJTcollectorConduct,     model->BJTemitterConduct,
                               model->BJTtransitTimeVBCFactor, model->BJTexcessPhaseFactor};
    switch (id) {
    case BJT_MOD_TNOM: value->rValue = model->BJTtnom - 273.15; return 0;
    // af and kf are answered here, not from the table, so that one not marked as given reads as 0.
    // For af this differs from its default in the table, which is 1.
    case BJT_MOD_AF: value->rValue = model->BJTfNexpGiven ? model->BJTfNexp : 0.0; return 0;
    case BJT_MOD_KF: value->rValue = model->BJTfNcoefGiven ? model->BJTfNcoef : 0.0; return 0;
    case BJT_MOD_TYPE:
        // The text is a string literal whose const is cast away only to fit the field; the caller
        // must neither change nor free it.
        value->sValue = const_cast<char *>(model->BJTtype == 1 ? "npn" : "pnp");
        return 0;
    default: break;
    }
    static_assert(std::size(computed) == BJT_MOD_EXCESSPHASEFACTOR - BJT_MOD_INVEARLYF + 1);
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
    // A model that names neither type counts as npn. A valid sign is kept, so running the check
    // again changes nothing here.
    if (m->BJTtype != 1 && m->BJTtype != -1) m->BJTtype = 1;
    // Has to come before the tests, which also look at parameters the user left out: without a
    // given bf, the test below sees the default of 100.
    DEVdefaults(modelRows, m);
    const char *positive = "be positive";
    const char *below = "lie below";
    // Each row gives the keyword, the value, the condition it must meet and the words for the
    // message. The betas are only kept from being 0. The junction exponents must be less than 1,
    // since integrating a depletion capacitance of the form (1 - v/vj)^-m into a charge divides by
    // 1 - m; an mje of exactly 1 is therefore refused, while the default 0.33 passes.
    return DEVcheckModel(
        inModel, {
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
                     {"mje", m->BJTjunctionExpBE, m->BJTjunctionExpBE < 1, below, 1},
                     {"mjc", m->BJTjunctionExpBC, m->BJTjunctionExpBC < 1, below, 1},
                     {"mjs", m->BJTexponentialSubstrate, m->BJTexponentialSubstrate < 1, below, 1},
                     DEVtemperatureRule("tnom", m->BJTtnom, m->BJTtnomGiven),
                 });
}

int BJTsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states)
{
    for (BJTmodel *model = asModel(models); model; model = model->BJTnextModel) {
        // Runs once for each model, before its instances, because the calls below already use the
        // model's resistances and need the defaults in place.
        int error = DEVsetupCheck(reinterpret_cast<GENmodel *>(model), BJTmCheck);
        if (error) return error;
        for (BJTinstance *here = model->BJTinstances; here; here = here->BJTnextInstance) {
            if (!here->BJTareaGiven) here->BJTarea = 1;
            // Settles the inner collector, base and emitter nodes from the model resistance and
            // the outer node. Each later call runs only if the one before succeeded, so the first
            // error is the one returned.
            error = DEVinternalNode(ckt, here->BJTname, model->BJTcollectorResist, here->BJTcolNode,
                                    &here->BJTcolPrimeNode, "collector");
            if (!error)
                error = DEVinternalNode(ckt, here->BJTname, model->BJTbaseResist, here->BJTbaseNode,
                                        &here->BJTbasePrimeNode, "base");
            if (!error)
                error = DEVinternalNode(ckt, here->BJTname, model->BJTemitterResist,
                                        here->BJTemitNode, &here->BJTemitPrimeNode, "emitter");
            if (error) return error;
            // The caller's counter runs through all instances, each taking the next BJTnumStates
            // slots. If it stands at 40, this instance's slots start at 40 and the next instance's
            // at 40 + BJTnumStates. The queries find their slots from this start.
            here->BJTstate = *states;
            *states += BJTnumStates;
            // These copies may be taken only now, after the inner nodes have been settled above;
            // earlier, cp, bp and ep would hold stale numbers.
            const int c = here->BJTcolNode, b = here->BJTbaseNode, e = here->BJTemitNode;
            const int s = here->BJTsubstNode, cp = here->BJTcolPrimeNode;
            const int bp = here->BJTbasePrimeNode, ep = here->BJTemitPrimeNode;
            // Each row names the pointer to fill, then the matrix row and column. Every node has
            // its diagonal element, and each coupling appears in both directions. Outer nodes
            // couple to their own inner nodes, the inner nodes to one another, and the substrate
            // to the inner collector. The outer base also couples directly to the inner collector.
            // A new coupling in the device equations needs its pair of elements here first.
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
            // An initial voltage that was not given is taken from the solution in CKTrhs, between
            // the outer nodes: with the base at 0.7 V, the collector at 5 V and the emitter at 0
            // V, vbe becomes 0.7 and vce 5. The Given flags stay clear, so a later call takes the
            // values afresh, while voltages set by the user are never replaced.
            if (!here->BJTicVBEGiven) here->BJTicVBE = v[here->BJTbaseNode] - v[here->BJTemitNode];
            if (!here->BJTicVCEGiven) here->BJTicVCE = v[here->BJTcolNode] - v[here->BJTemitNode];
        }
    }
    return 0;
}
