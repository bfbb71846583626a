// GaAs MESFET: descriptor, parameter tables, parameters and queries, set-up
// and the model values the load precomputes.
#include "mesdefs.h"

#include <cmath>

#include "devshare.h"
#include "frontend.h"
#include "smpdefs.h"

namespace {

// Settable and askable real values use this mask. The two masks below leave out PARM_SET, so their
// rows describe results that can be read but not given.
constexpr int REAL_IO = PARM_REAL | PARM_ASK | PARM_SET;
constexpr int QUERY = PARM_REAL | PARM_ASK;
constexpr int NODE_QUERY = PARM_INTEGER | PARM_ASK | PARM_SECONDARY;

IFparm MESpTable[] = {
    // "off" carries no set bit in its row; the instance routine sets it
    // like every other parameter.
    {"off", DEVFET_OFF, PARM_FLAG | PARM_ASK | PARM_SECONDARY, nullptr},
    {"area", DEVFET_AREA, REAL_IO | PARM_SECONDARY, nullptr},
    {"icvds", DEVFET_IC_VDS, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"icvgs", DEVFET_IC_VGS, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"dnode", MES_DRAINNODE, NODE_QUERY, nullptr},
    {"gnode", MES_GATENODE, NODE_QUERY, nullptr},
    {"snode", MES_SOURCENODE, NODE_QUERY, nullptr},
    {"dprimenode", MES_DRAINPRIMENODE, NODE_QUERY, nullptr},
    {"sprimenode", MES_SOURCEPRIMENODE, NODE_QUERY, nullptr},
    {"vgs", MES_VGS, QUERY, nullptr},
    {"vgd", MES_VGD, QUERY, nullptr},
    {"cg", MES_CG, QUERY, nullptr},
    {"cd", MES_CD, QUERY, nullptr},
    {"cgd", MES_CGD, QUERY, nullptr},
    {"gm", MES_GM, QUERY, nullptr},
    {"gds", MES_GDS, QUERY, nullptr},
    {"ggs", MES_GGS, QUERY, nullptr},
    {"ggd", MES_GGD, QUERY, nullptr},
    {"cqgs", MES_CQGS, QUERY, nullptr},
    {"cqgd", MES_CQGD, QUERY, nullptr},
    {"qgs", MES_QGS, QUERY | PARM_SECONDARY, nullptr},
    {"qgd", MES_QGD, QUERY | PARM_SECONDARY, nullptr},
    {"is", MES_CS, QUERY, nullptr},
    {"p", MES_POWER, QUERY, nullptr},
};

// The model parameters, one row each in the order of the keyword table; a
// REAL row holds a plain real value with its field and set-up default.
#define REAL(...) DEV_REAL_ROW(MES, __VA_ARGS__)
// The same rows feed the keyword table, the setter, the defaults and the query. A row without a
// field has to be served elsewhere: nmf and pmf by MESmParam, type and the derived values by
// explicit cases in MESmAsk. The vto row needs no field because it shares its id with vt0, so both
// spellings reach the same threshold.
constexpr DEVmodelRow<MESmodel> modelRows[] = {
    {{"type", MES_MOD_TYPE, PARM_STRING | PARM_ASK, nullptr}},
    {{"nmf", MES_MOD_NMF, PARM_FLAG | PARM_SET, nullptr}},
    {{"pmf", MES_MOD_PMF, PARM_FLAG | PARM_SET, nullptr}},
    REAL("vt0", MES_MOD_VTO, REAL_IO, threshold, -2),
    {{"vto", MES_MOD_VTO, REAL_IO | PARM_REDUNDANT, nullptr}},
    REAL("alpha", MES_MOD_ALPHA, REAL_IO, alpha, 2),
    REAL("beta", MES_MOD_BETA, REAL_IO, beta, 2.5e-3),
    REAL("lambda", MES_MOD_LAMBDA, REAL_IO, lModulation, 0),
    REAL("b", MES_MOD_B, REAL_IO, b, 0.3),
    REAL("rd", MES_MOD_RD, REAL_IO, drainResist, 0),
    {{"gd", MES_MOD_DRAINCONDUCT, QUERY | PARM_SECONDARY, nullptr}},
    REAL("rs", MES_MOD_RS, REAL_IO, sourceResist, 0),
    {{"gs", MES_MOD_SOURCECONDUCT, QUERY | PARM_SECONDARY, nullptr}},
    REAL("cgs", MES_MOD_CGS, REAL_IO | PARM_AC, capGS, 0),
    REAL("cgd", MES_MOD_CGD, REAL_IO | PARM_AC, capGD, 0),
    REAL("pb", MES_MOD_PB, REAL_IO, gatePotential, 1),
    REAL("is", MES_MOD_IS, REAL_IO, gateSatCurrent, 1e-14),
    REAL("fc", MES_MOD_FC, REAL_IO, depletionCapCoeff, 0.5),
    {{"depl_cap", MES_MOD_DEPLETIONCAP, QUERY, nullptr}},
    {{"vcrit", MES_MOD_VCRIT, QUERY, nullptr}},
    REAL("kf", MES_MOD_KF, REAL_IO, fNcoef, 0),
    REAL("af", MES_MOD_AF, REAL_IO, fNexp, 1),
};
#undef REAL

// Built from modelRows, so a new model parameter is added there and both this table and MESmPTSize
// follow.
auto MESmPTable = DEVkeywordTable<modelRows>();

const char *MESnames[] = {"Drain", "Gate", "Source"};
// MESinfo passes this one count twice, so it has to stay equal to the number of entries in
// MESnames.
int MESnSize = 3;
int MESpTSize = static_cast<int>(sizeof MESpTable / sizeof MESpTable[0]);
int MESmPTSize = static_cast<int>(MESmPTable.size());
int MESiSize = sizeof(MESinstance);
int MESmSize = sizeof(MESmodel);

// The cast checks nothing: the caller must pass a model of this device, and MESmodel must begin
// with the same layout as GENmodel.
MESmodel *asModel(GENmodel *m)
{
    return reinterpret_cast<MESmodel *>(m);
}
MESinstance *asInst(GENinstance *i)
{
    return reinterpret_cast<MESinstance *>(i);
}

} // namespace

GENcheckHeads(MES, MESmodel, MESinstance, MESdrainNode);

// MESsetup serves both the ordinary and the pole-zero set-up, so a change to it affects both
// analyses. Members not named here are left at their default, a null pointer for a routine.
static ZIROVdev MESinfo = {
    .DEVpublic = {"MES", "GaAs MESFET model", &MESnSize, &MESnSize, MESnames, &MESpTSize, MESpTable,
                  &MESmPTSize, MESmPTable.data(), 1},
    .DEVparam = MESparam,
    .DEVmodParam = MESmParam,
    .DEVload = MESload,
    .DEVsetup = MESsetup,
    .DEVunsetup = DEVunsetupNothing,
    .DEVpzSetup = MESsetup,
    .DEVtemperature = MEStemp,
    .DEVtrunc = MESslots::trunc,
    .DEVacLoad = MESslots::acLoad,
    .DEVdestroy = DEVdestroyList,
    .DEVsetic = MESslots::getic,
    .DEVask = MESask,
    .DEVmodAsk = MESmAsk,
    .DEVpzLoad = MESslots::pzLoad,
    .DEVnoise = MESslots::noise,
    .DEVinstSize = &MESiSize,
    .DEVmodSize = &MESmSize,
};

// A const object at namespace scope has internal linkage by default; extern makes this one visible
// to other source files, while MESinfo stays static and is reached through the dev pointer.
extern const DEVdescriptor MESdesc = {
    .slot = 13,
    .dev = &MESinfo,
    .card = {'z', DEV_CARD_MODEL, "area"},
    .modelTypes = {{"nmf"}, {"pmf"}},
    .modelCheck = MESmCheck,
};

// ---------------------------------------------------------------------------
// Parameters and queries
// ---------------------------------------------------------------------------

int MESparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    return DEVfetParam(id, value, &asInst(inst)->MESin);
}

int MESmParam(int id, IFvalue *value, GENmodel *inModel)
{
    MESmodel *model = asModel(inModel);
    // The polarity is kept as a sign, 1 for nmf and -1 for pmf. A flag given as 0 leaves the sign
    // alone, and when both are set the later one wins: nmf followed by pmf ends at -1.
    if (id == MES_MOD_NMF || id == MES_MOD_PMF) {
        if (value->iValue) model->MEStype = id == MES_MOD_NMF ? 1 : -1;
        return 0;
    }
    return DEVsetRow(modelRows, model, id, value);
}

int MESask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    MESinstance *here = asInst(inst);
    // Operating-point values come from state vector 0, starting at the offset that MESsetup gave
    // this instance.
    const double *s0 = ckt->CKTstates[0] + here->MESstate;
    switch (id) {
    case MES_DRAINNODE: value->iValue = here->MESdrainNode; return 0;
    case MES_GATENODE: value->iValue = here->MESgateNode; return 0;
    case MES_SOURCENODE: value->iValue = here->MESsourceNode; return 0;
    case MES_DRAINPRIMENODE: value->iValue = here->MESdrainPrimeNode; return 0;
    case MES_SOURCEPRIMENODE: value->iValue = here->MESsourcePrimeNode; return 0;
    case MES_CS:
    case MES_POWER: {
        // Source current and power are refused during an AC analysis, each with its own error
        // code; errRtn names the routine that refused.
        if (ckt->CKTcurrentAnalysis & RUNNING_AC) {
            errRtn = "MESask";
            return id == MES_CS ? ERR_ASK_CURRENT : ERR_ASK_POWER;
        }
        double cd = s0[DEVFETcd], cg = s0[DEVFETcg];
        const double *v = ckt->CKTrhsOld;
        // The source current is whatever balances drain and gate, -(cd + cg). Power sums current
        // times voltage over the three outer nodes, so it takes in the drop between outer and
        // prime nodes. With cd = 2 mA, cg = 0, drain at 3 V and source at 1 V, the current is -2
        // mA and the power 6 - 2 = 4 mW.
        value->rValue = id == MES_CS ? -cd - cg
                                     : cd * v[here->MESdrainNode] + cg * v[here->MESgateNode] -
                                           (cd + cg) * v[here->MESsourceNode];
        return 0;
    }
    default: break;
    }
    // The id's distance from MES_VGS is used directly as the state index, so MES_VGS reads s0[0]
    // and the id two above it s0[2]. The ids up to MES_CQGD must therefore keep the same order as
    // the states.
    if (id >= MES_VGS && id <= MES_CQGD) {
        value->rValue = s0[id - MES_VGS];
        return 0;
    }
    return DEVfetAsk(id, here->MESin, value);
}

int MESmAsk(CKTcircuit *, GENmodel *inModel, int id, IFvalue *value)
{
    MESmodel *model = asModel(inModel);
    switch (id) {
    // This and the next three cases return what MEStemp computed, so they follow a changed
    // parameter only after it has run again.
    case MES_MOD_DRAINCONDUCT: value->rValue = model->MESdrainConduct; return 0;
    case MES_MOD_SOURCECONDUCT: value->rValue = model->MESsourceConduct; return 0;
    case MES_MOD_DEPLETIONCAP: value->rValue = model->MESdepletionCap; return 0;
    case MES_MOD_VCRIT: value->rValue = model->MESvcrit; return 0;
    case MES_MOD_TYPE:
        // The result points to a string literal, so the caller must neither write to it nor free
        // it; the cast is there just to fit the type of sValue.
        value->sValue = const_cast<char *>(model->MEStype == 1 ? "nmf" : "pmf");
        return 0;
    case MES_MOD_KF:
    case MES_MOD_AF: return ERR_BAD_PARAMETER;
    default: return DEVaskRow(modelRows, model, id, value);
    }
}

// ---------------------------------------------------------------------------
// Set-up and the model values
// ---------------------------------------------------------------------------

DEVrefusal MESmCheck(GENmodel *inModel)
{
    MESmodel *m = asModel(inModel);
    // A type that neither flag has set becomes n-channel.
    if (m->MEStype != 1 && m->MEStype != -1) m->MEStype = 1;
    // The defaults go in before the limits are tested, so the checks see the values the model will
    // use. The table's own defaults pass: pb 1, alpha 2, is 1e-14, b 0.3.
    DEVdefaults(modelRows, m);
    // The gate charge takes sqrt(1 - 0.5 / pb); the knee 3 / alpha and the
    // charge smoothing 1 / alpha; the vcrit ln(vt / is); the doping tail
    // 1 / (1 + b vgst).
    return DEVcheckModel(
        inModel, {
                     {"pb", m->MESgatePotential, m->MESgatePotential > 0.5, "lie above", 0.5},
                     {"alpha", m->MESalpha, m->MESalpha > 0, "be positive"},
                     {"is", m->MESgateSatCurrent, m->MESgateSatCurrent > 0, "be positive"},
                     {"b", m->MESb, m->MESb >= 0, "not be negative"},
                 });
}

// Checks each model, then gives each instance its states, internal nodes and matrix elements. The
// first error ends the whole pass, leaving earlier instances set up and *states advanced.
int MESsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states)
{
    for (MESmodel *model = asModel(models); model; model = model->MESnextModel) {
        // Must precede the instance loop, which reads the source and drain resistances that the
        // check may fill with defaults.
        int error = DEVsetupCheck(reinterpret_cast<GENmodel *>(model), MESmCheck);
        if (error) return error;
        for (MESinstance *here = model->MESinstances; here; here = here->MESnextInstance) {
            // Only a missing area becomes 1; an explicit 0 is kept here and refused later by
            // MEStemp.
            if (!here->MESin.areaGiven) here->MESin.area = 1;
            // Each instance owns a block of DEVFETnumStates consecutive states. If *states is 10
            // on entry, the first instance starts at 10 and the next at 10 + DEVFETnumStates.
            here->MESstate = *states;
            *states += DEVFETnumStates;
            error = DEVinternalNode(ckt, here->MESname, model->MESsourceResist, here->MESsourceNode,
                                    &here->MESsourcePrimeNode, "source");
            if (!error)
                error = DEVinternalNode(ckt, here->MESname, model->MESdrainResist,
                                        here->MESdrainNode, &here->MESdrainPrimeNode, "drain");
            // The matrix elements come last because they depend on the prime node numbers found
            // just above.
            if (!error)
                error = DEVfetMakeElts(matrix, MESview(reinterpret_cast<GENinstance *>(here)));
            if (error) return error;
        }
    }
    return 0;
}

// Derives the model values from the parameters, so it needs the defaults and limits MESsetup has
// applied. The circuit argument is unused: nothing here depends on a circuit temperature.
int MEStemp(GENmodel *models, CKTcircuit *)
{
    for (MESmodel *model = asModel(models); model; model = model->MESnextModel) {
        model->MESdrainConduct = DEVconductance(model->MESdrainResist);
        model->MESsourceConduct = DEVconductance(model->MESsourceResist);
        // The product is a voltage, the fraction fc of the gate potential: 1 * 0.5 = 0.5 V with
        // the defaults.
        model->MESdepletionCap = model->MESgatePotential * model->MESdepletionCapCoeff;
        // The logarithm needs a positive saturation current, which MESmCheck enforces. For a
        // CONSTvt0 of about 0.0259 V and is = 1e-14 the result is about 0.73 V.
        model->MESvcrit = CONSTvt0 * std::log(CONSTvt0 / (CONSTroot2 * model->MESgateSatCurrent));
        for (MESinstance *here = model->MESinstances; here; here = here->MESnextInstance) {
            // The area is tested here, after MESsetup has supplied the default; zero and negative
            // values stop the routine with an error.
            int error = DEVrefuseModel(DEVcheckInstance(
                reinterpret_cast<GENinstance *>(here),
                {{"area", here->MESin.area, here->MESin.area > 0, "be positive"}}));
            if (error) return error;
        }
    }
    return 0;
}
