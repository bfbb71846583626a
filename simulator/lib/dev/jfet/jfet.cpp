// Junction FET: descriptor, parameter tables, parameters and queries, set-up
// and the temperature laws of the gate junctions.
#include "jfetdefs.h"

#include <cmath>

#include "devshare.h"
#include "frontend.h"
#include "smpdefs.h"

namespace {

// Stores and reports the parameters of a junction FET and its model, and prepares both for the
// load frame the FETs share. The order is fixed: the parameter routines record values and given
// flags, JFETsetup fills defaults, checks the model and reserves state slots, nodes and matrix
// elements, and JFETtemp then derives the constants that depend on temperature. JFETtemp leans on
// the set-up checks, because it takes a logarithm of the saturation current and divides by pb -
// vto. Temperatures enter and leave in Celsius but are held in kelvin.
constexpr int REAL_IO = PARM_REAL | PARM_ASK | PARM_SET;
constexpr int QUERY = PARM_REAL | PARM_ASK;
constexpr int NODE_QUERY = PARM_INTEGER | PARM_ASK | PARM_SECONDARY;

// The DEVFET_* ids are passed on to DEVfetParam and DEVfetAsk. The queries from vgs to cqgd have
// no case of their own: JFETask turns the id into a state slot, so a new id inside that range
// needs a slot at the matching place.
IFparm JFETpTable[] = {
    {"off", DEVFET_OFF, PARM_FLAG | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr},
    {"ic", DEVFET_IC, PARM_REAL | PARM_VECTOR | PARM_ASK | PARM_SET | PARM_AC | PARM_SECONDARY,
     nullptr},
    {"area", DEVFET_AREA, REAL_IO | PARM_SECONDARY, nullptr},
    {"ic-vds", DEVFET_IC_VDS, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"ic-vgs", DEVFET_IC_VGS, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"temp", JFET_TEMP, REAL_IO | PARM_SECONDARY, nullptr},
    {"drain-node", JFET_DRAINNODE, NODE_QUERY, nullptr},
    {"gate-node", JFET_GATENODE, NODE_QUERY, nullptr},
    {"source-node", JFET_SOURCENODE, NODE_QUERY, nullptr},
    {"drain-prime-node", JFET_DRAINPRIMENODE, NODE_QUERY, nullptr},
    {"source-prime-node", JFET_SOURCEPRIMENODE, NODE_QUERY, nullptr},
    {"vgs", JFET_VGS, QUERY, nullptr},
    {"vgd", JFET_VGD, QUERY, nullptr},
    {"ig", JFET_CG, QUERY, nullptr},
    {"id", JFET_CD, QUERY, nullptr},
    {"is", JFET_CS, QUERY, nullptr},
    {"igd", JFET_CGD, QUERY, nullptr},
    {"gm", JFET_GM, QUERY, nullptr},
    {"gds", JFET_GDS, QUERY, nullptr},
    {"ggs", JFET_GGS, QUERY, nullptr},
    {"ggd", JFET_GGD, QUERY, nullptr},
    {"qgs", JFET_QGS, QUERY | PARM_SECONDARY, nullptr},
    {"qgd", JFET_QGD, QUERY | PARM_SECONDARY, nullptr},
    {"cqgs", JFET_CQGS, QUERY | PARM_SECONDARY, nullptr},
    {"cqgd", JFET_CQGD, QUERY | PARM_SECONDARY, nullptr},
    {"p", JFET_POWER, QUERY | PARM_SECONDARY, nullptr},
};

// The model parameters, one row each in the order of the keyword table; a
// REAL row holds a plain real value with its field and set-up default.
#define REAL(...) DEV_REAL_ROW(JFET, __VA_ARGS__)
// vt0 and vto carry the same id, and only the vt0 row names the field and its default of -2. njf,
// pjf and tnom are stored by their own cases in JFETmParam, while type, gd and gs lack PARM_SET
// and are answered by JFETmAsk.
constexpr DEVmodelRow<JFETmodel> modelRows[] = {
    {{"type", JFET_MOD_TYPE, PARM_STRING | PARM_ASK, nullptr}},
    {{"njf", JFET_MOD_NJF, PARM_FLAG | PARM_ASK | PARM_SET, nullptr}},
    {{"pjf", JFET_MOD_PJF, PARM_FLAG | PARM_ASK | PARM_SET, nullptr}},
    REAL("vt0", JFET_MOD_VTO, REAL_IO, threshold, -2),
    {{"vto", JFET_MOD_VTO, REAL_IO | PARM_REDUNDANT, nullptr}},
    REAL("beta", JFET_MOD_BETA, REAL_IO, beta, 1e-4),
    REAL("lambda", JFET_MOD_LAMBDA, REAL_IO, lModulation, 0),
    REAL("rd", JFET_MOD_RD, REAL_IO, drainResist, 0),
    {{"gd", JFET_MOD_DRAINCONDUCT, QUERY | PARM_SECONDARY, nullptr}},
    REAL("rs", JFET_MOD_RS, REAL_IO, sourceResist, 0),
    {{"gs", JFET_MOD_SOURCECONDUCT, QUERY | PARM_SECONDARY, nullptr}},
    REAL("cgs", JFET_MOD_CGS, REAL_IO | PARM_AC, capGS, 0),
    REAL("cgd", JFET_MOD_CGD, REAL_IO | PARM_AC, capGD, 0),
    REAL("pb", JFET_MOD_PB, REAL_IO, gatePotential, 1),
    REAL("is", JFET_MOD_IS, REAL_IO, gateSatCurrent, 1e-14),
    REAL("fc", JFET_MOD_FC, REAL_IO, depletionCapCoeff, 0.5),
    REAL("b", JFET_MOD_B, REAL_IO, b, 1),
    {{"tnom", JFET_MOD_TNOM, REAL_IO | PARM_SECONDARY, nullptr}},
    REAL("kf", JFET_MOD_KF, REAL_IO, fNcoef, 0),
    REAL("af", JFET_MOD_AF, REAL_IO, fNexp, 1),
};
#undef REAL

// The keyword table is generated from the rows above, so a parameter is added in one place and its
// count follows from the size.
auto JFETmPTable = DEVkeywordTable<modelRows>();

const char *JFETnames[] = {"Drain", "Gate", "Source"};
int JFETnSize = 3;
int JFETpTSize = static_cast<int>(sizeof JFETpTable / sizeof JFETpTable[0]);
int JFETmPTSize = static_cast<int>(JFETmPTable.size());
int JFETiSize = sizeof(JFETinstance);
int JFETmSize = sizeof(JFETmodel);

// The cast relies on JFETmodel beginning with the fields of GENmodelHead; nothing may be declared
// ahead of them.
JFETmodel *asModel(GENmodel *m)
{
    return reinterpret_cast<JFETmodel *>(m);
}
JFETinstance *asInst(GENinstance *i)
{
    return reinterpret_cast<JFETinstance *>(i);
}

} // namespace

GENcheckHeads(JFET, JFETmodel, JFETinstance, JFETdrainNode);

static ZIROVdev JFETinfo = {
    .DEVpublic = {"JFET", "Junction Field effect transistor", &JFETnSize, &JFETnSize, JFETnames,
                  &JFETpTSize, JFETpTable, &JFETmPTSize, JFETmPTable.data(), 1},
    .DEVparam = JFETparam,
    .DEVmodParam = JFETmParam,
    .DEVload = JFETload,
    .DEVsetup = JFETsetup,
    .DEVunsetup = DEVunsetupNothing,
    .DEVpzSetup = JFETsetup,
    .DEVtemperature = JFETtemp,
    .DEVtrunc = JFETslots::trunc,
    .DEVacLoad = JFETslots::acLoad,
    .DEVdestroy = DEVdestroyList,
    .DEVsetic = JFETslots::getic,
    .DEVask = JFETask,
    .DEVmodAsk = JFETmAsk,
    .DEVpzLoad = JFETslots::pzLoad,
    .DEVnoise = JFETslots::noise,
    .DEVinstSize = &JFETiSize,
    .DEVmodSize = &JFETmSize,
};

extern const DEVdescriptor JFETdesc = {
    .slot = 11,
    .dev = &JFETinfo,
    .card = {'j', DEV_CARD_MODEL, "area"},
    .modelTypes = {{"njf"}, {"pjf"}},
    .modelCheck = JFETmCheck,
};

// ---------------------------------------------------------------------------
// Parameters and queries
// ---------------------------------------------------------------------------

int JFETparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    JFETinstance *here = asInst(inst);
    // The value arrives in Celsius, so 27 is stored as 300.15. The flag keeps JFETtemp from
    // replacing it with the circuit temperature.
    if (id == JFET_TEMP) {
        here->JFETtemp = value->rValue + 273.15;
        here->JFETtempGiven = 1;
        return 0;
    }
    return DEVfetParam(id, value, &here->JFETin);
}

int JFETmParam(int id, IFvalue *value, GENmodel *inModel)
{
    JFETmodel *model = asModel(inModel);
    switch (id) {
    case JFET_MOD_NJF:
        // A flag given as 0 changes nothing, so njf=0 does not select a p-channel model. If both
        // flags are set, the later one wins.
        if (value->iValue) model->JFETtype = 1;
        return 0;
    case JFET_MOD_PJF:
        if (value->iValue) model->JFETtype = -1;
        return 0;
    case JFET_MOD_TNOM:
        model->JFETtnom = value->rValue + 273.15;
        model->JFETtnomGiven = true;
        return 0;
    default: return DEVsetRow(modelRows, model, id, value);
    }
}

namespace {

// The currents and the power, which an AC analysis does not have.
int askPower(CKTcircuit *ckt, JFETinstance *here, int id, IFvalue *value)
{
    if (ckt->CKTcurrentAnalysis & RUNNING_AC) {
        errRtn = "JFETask";
        return id == JFET_CS ? ERR_ASK_CURRENT : ERR_ASK_POWER;
    }
    const double *s0 = ckt->CKTstates[0] + here->JFETstate;
    double cd = s0[DEVFETcd], cg = s0[DEVFETcg];
    if (id == JFET_CS) {
        // The currents into the three terminals sum to zero, so the source current follows from
        // the other two: cd = 1 mA and cg = 0 give -1 mA.
        value->rValue = -cd - cg;
    } else {
        const double *v = ckt->CKTrhsOld;
        // Sums current times voltage at the external terminals, not the prime nodes, so the loss
        // in rd and rs is included. With 1 mA into a drain at 5 V, no gate current and the source
        // at 0 V the result is 5 mW.
        value->rValue = cd * v[here->JFETdrainNode] + cg * v[here->JFETgateNode] -
                        (cd + cg) * v[here->JFETsourceNode];
    }
    return 0;
}

} // namespace

int JFETask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    JFETinstance *here = asInst(inst);
    switch (id) {
    case JFET_TEMP: value->rValue = here->JFETtemp - 273.15; return 0;
    case JFET_DRAINNODE: value->iValue = here->JFETdrainNode; return 0;
    case JFET_GATENODE: value->iValue = here->JFETgateNode; return 0;
    case JFET_SOURCENODE: value->iValue = here->JFETsourceNode; return 0;
    case JFET_DRAINPRIMENODE: value->iValue = here->JFETdrainPrimeNode; return 0;
    case JFET_SOURCEPRIMENODE: value->iValue = here->JFETsourcePrimeNode; return 0;
    case JFET_CS:
    case JFET_POWER: return askPower(ckt, here, id, value);
    default: break;
    }
    // Ids 306 to 318 map to slots 0 to 12 of the instance's state block, so gm (311) reads slot 5.
    // The id order and the DEVFET slot order must change together. The source current and the
    // power lie above the range and are computed, not stored.
    if (id >= JFET_VGS && id <= JFET_CQGD) {
        value->rValue = ckt->CKTstates[0][here->JFETstate + id - JFET_VGS];
        return 0;
    }
    return DEVfetAsk(id, here->JFETin, value);
}

int JFETmAsk(CKTcircuit *, GENmodel *inModel, int id, IFvalue *value)
{
    JFETmodel *model = asModel(inModel);
    switch (id) {
    case JFET_MOD_TNOM: value->rValue = model->JFETtnom - 273.15; return 0;
    case JFET_MOD_DRAINCONDUCT: value->rValue = model->JFETdrainConduct; return 0;
    case JFET_MOD_SOURCECONDUCT: value->rValue = model->JFETsourceConduct; return 0;
    case JFET_MOD_TYPE:
        value->sValue = const_cast<char *>(model->JFETtype == 1 ? "njf" : "pjf");
        return 0;
    case JFET_MOD_KF:
    case JFET_MOD_AF: return ERR_BAD_PARAMETER;
    default: return DEVaskRow(modelRows, model, id, value);
    }
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

DEVrefusal JFETmCheck(GENmodel *inModel)
{
    JFETmodel *m = asModel(inModel);
    // A model that named neither polarity becomes n-channel. From here on the type is 1 or -1,
    // which JFETview hands to the shared routines.
    if (m->JFETtype != 1 && m->JFETtype != -1) m->JFETtype = 1;
    DEVdefaults(modelRows, m);
    // Defaults are already in place, so an omitted value is checked as its default. The saturation
    // current must be positive because instanceTemp divides by it inside a logarithm, and the
    // potential because gateCharge divides by it.
    DEVrefusal refusal = DEVcheckModel(
        inModel, {
                     {"is", m->JFETgateSatCurrent, m->JFETgateSatCurrent > 0, "be positive"},
                     {"pb", m->JFETgatePotential, m->JFETgatePotential > 0, "be positive"},
                     DEVtemperatureRule("tnom", m->JFETtnom, m->JFETtnomGiven),
                 });
    // The doping tail needs pb - vto unless b is 1, where it vanishes.
    if (!refusal.code && m->JFETb != 1 && m->JFETgatePotential == m->JFETthreshold)
        refusal = DEVrefuse(inModel, "pb equal to vto needs b = 1");
    return refusal;
}

int JFETsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states)
{
    for (JFETmodel *model = asModel(models); model; model = model->JFETnextModel) {
        int error = DEVsetupCheck(reinterpret_cast<GENmodel *>(model), JFETmCheck);
        if (error) return error;
        model->JFETdrainConduct = DEVconductance(model->JFETdrainResist);
        model->JFETsourceConduct = DEVconductance(model->JFETsourceResist);
        for (JFETinstance *here = model->JFETinstances; here; here = here->JFETnextInstance) {
            // The area has to be settled before the view is built below, since JFETview multiplies
            // conductances and saturation current by it.
            if (!here->JFETin.areaGiven) here->JFETin.area = 1;
            // The running count is shared along the whole set-up, so it must grow by exactly the
            // block this instance uses; otherwise neighbouring instances would write into each
            // other's state.
            here->JFETstate = *states;
            *states += DEVFETnumStates;
            error = DEVinternalNode(ckt, here->JFETname, model->JFETsourceResist,
                                    here->JFETsourceNode, &here->JFETsourcePrimeNode, "source");
            if (!error)
                error = DEVinternalNode(ckt, here->JFETname, model->JFETdrainResist,
                                        here->JFETdrainNode, &here->JFETdrainPrimeNode, "drain");
            // Matrix elements come last because JFETview copies the node numbers. A view built
            // earlier would miss the prime nodes that the two calls above settle.
            if (!error)
                error = DEVfetMakeElts(matrix, JFETview(reinterpret_cast<GENinstance *>(here)));
            if (error) return error;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Temperature
// ---------------------------------------------------------------------------

namespace {

void instanceTemp(JFETmodel *model, JFETinstance *here, double xfc)
{
    const double t = here->JFETtemp, tn = model->JFETtnom;
    const double vt = CONSTKoverQ * t;
    // At t equal to tnom the exponent is 0 and the model value is kept. With tnom at 300.15 K and
    // t at 310 K the exponent is about 1.36, so the current grows about 3.9 times.
    here->JFETtSatCur = model->JFETgateSatCurrent * std::exp((t / tn - 1) * 1.11 / vt);
    // Returns the factor for both zero-bias capacitances and also stores the junction potential at
    // this temperature through the last argument. The depletion limit and f1 below read that
    // potential, so this call must precede them.
    double capFactor =
        DEVjunctionTemp(model->JFETgatePotential, 0.5, tn, t, DEVpbfact(tn), &here->JFETtGatePot);
    here->JFETtCGS = model->JFETcapGS * capFactor;
    here->JFETtCGD = model->JFETcapGD * capFactor;
    here->JFETcorDepCap = model->JFETdepletionCapCoeff * here->JFETtGatePot;
    // The charge per unit of zero-bias capacitance at the depletion limit, 2 * pot * (1 - sqrt(1 -
    // fc)). gateCharge starts its upper branch from it, so the charge has no jump there. A
    // potential of 1 V and fc = 0.5 give about 0.586.
    here->JFETf1 = here->JFETtGatePot * (1 - std::exp(0.5 * xfc)) / 0.5;
    // With vt = 0.02587 V and a saturation current of 1e-14 A this gives about 0.73 V.
    here->JFETvcrit = vt * std::log(vt / (CONSTroot2 * here->JFETtSatCur));
}

} // namespace

// Model constants are made first because instanceTemp needs tnom and xfc. Results are overwritten
// rather than accumulated, so the pass can be repeated after a parameter or temperature change.
int JFETtemp(GENmodel *models, CKTcircuit *ckt)
{
    for (JFETmodel *model = asModel(models); model; model = model->JFETnextModel) {
        // The given flag stays false, so a later pass takes the option's value of that time.
        if (!model->JFETtnomGiven) model->JFETtnom = ckt->CKTopt.nomTemp;
        if (int error = DEVrefuseTnom(reinterpret_cast<GENmodel *>(model), model->JFETtnom))
            return error;
        // Set-up has computed these too; doing it again picks up an rd or rs changed since then.
        model->JFETdrainConduct = DEVconductance(model->JFETdrainResist);
        model->JFETsourceConduct = DEVconductance(model->JFETsourceResist);
        // The logarithm below needs fc under 1. The limited value is written back to the model, so
        // a repeated pass does not warn again unless fc is set anew.
        if (model->JFETdepletionCapCoeff > 0.95) {
            IFuid names[1] = {model->JFETmodName};
            SPfrontEnd->IFerror(SEVERITY_WARNING,
                                "%s: Depletion cap. coefficient too large, limited to .95", names);
            model->JFETdepletionCapCoeff = 0.95;
        }
        double xfc = std::log(1 - model->JFETdepletionCapCoeff);
        // These two make the capacitance continuous at the depletion limit. For fc = 0.5, f2 is
        // 0.3536 and f3 is 0.25, and gateCharge gets (0.25 + 0.25) / 0.3536 = 1.414 there, the
        // same as 1 / sqrt(0.5).
        model->JFETf2 = std::exp(1.5 * xfc);
        model->JFETf3 = 1 - 1.5 * model->JFETdepletionCapCoeff;
        // b = 1 has no doping tail, also where pb - vto is 0 (the set-up
        // refuses pb = vto with any other b).
        model->JFETbFac = model->JFETb == 1 ? 0.0
                                            : (1 - model->JFETb) /
                                                  (model->JFETgatePotential - model->JFETthreshold);
        for (JFETinstance *here = model->JFETinstances; here; here = here->JFETnextInstance) {
            if (!here->JFETtempGiven) here->JFETtemp = ckt->CKTopt.temp;
            int error = DEVrefuseModel(DEVcheckTempArea(reinterpret_cast<GENinstance *>(here),
                                                        here->JFETtemp, here->JFETin.area));
            if (error) return error;
            instanceTemp(model, here, xfc);
        }
    }
    return 0;
}
