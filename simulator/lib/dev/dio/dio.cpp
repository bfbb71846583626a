// Junction diode: descriptor, parameter tables, parameters and queries, set-up
// and the temperature laws of the saturation current, potential and breakdown.
#include "diodefs.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "devshare.h"
#include "devsup.h"
#include "frontend.h"
#include "smpdefs.h"

namespace {

// REAL_IO marks a value a netlist may set and a query may read back; QUERY leaves out PARM_SET, so
// those rows can only be read.
constexpr int REAL_IO = PARM_REAL | PARM_ASK | PARM_SET;
constexpr int QUERY = PARM_REAL | PARM_ASK;

// "id" and "c" lead to the same id, DIO_CURRENT, so DIOask needs one case for both keywords.
IFparm DIOpTable[] = {
    {"off", DIO_OFF, PARM_FLAG | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr},
    {"temp", DIO_TEMP, REAL_IO | PARM_SECONDARY, nullptr},
    {"ic", DIO_IC, REAL_IO | PARM_AC | PARM_SECONDARY, nullptr},
    {"area", DIO_AREA, REAL_IO | PARM_SECONDARY, nullptr},
    {"sens_area", DIO_AREA_SENS, PARM_FLAG | PARM_SET, nullptr},
    {"vd", DIO_VOLTAGE, QUERY, nullptr},
    {"id", DIO_CURRENT, QUERY, nullptr},
    {"c", DIO_CURRENT, QUERY | PARM_REDUNDANT, nullptr},
    {"gd", DIO_CONDUCT, QUERY, nullptr},
    {"cd", DIO_CAP, QUERY, nullptr},
    {"charge", DIO_CHARGE, QUERY | PARM_SECONDARY, nullptr},
    {"capcur", DIO_CAPCUR, QUERY | PARM_SECONDARY, nullptr},
    {"p", DIO_POWER, QUERY | PARM_SECONDARY, nullptr},
    {"sens_dc", DIO_QUEST_SENS_DC, QUERY | PARM_SECONDARY, nullptr},
    {"sens_real", DIO_QUEST_SENS_REAL, QUERY | PARM_SECONDARY, nullptr},
    {"sens_imag", DIO_QUEST_SENS_IMAG, QUERY | PARM_SECONDARY, nullptr},
    {"sens_mag", DIO_QUEST_SENS_MAG, QUERY | PARM_SECONDARY, nullptr},
    {"sens_ph", DIO_QUEST_SENS_PH, QUERY | PARM_SECONDARY, nullptr},
    {"sens_cplx", DIO_QUEST_SENS_CPLX, PARM_COMPLEX | PARM_ASK | PARM_SECONDARY, nullptr},
};

// The model parameters, one row each in the order of the keyword table; a
// REAL row holds a plain real value with its field and set-up default.
#define REAL(...) DEV_REAL_ROW(DIO, __VA_ARGS__)
// The rows without REAL have no field for the row helpers to fill: "tnom", "cond" and "d" are
// handled by id in DIOmParam or DIOmAsk, and "cj0" is a second keyword for the id of "cjo". "rs"
// and "bv" carry no default because the later passes treat their absence as a case of its own,
// told by the given flags.
constexpr DEVmodelRow<DIOmodel> modelRows[] = {
    REAL("is", DIO_MOD_IS, REAL_IO, satCur, 1e-14),
    {{"tnom", DIO_MOD_TNOM, REAL_IO | PARM_SECONDARY, nullptr}},
    REAL("rs", DIO_MOD_RS, REAL_IO, resist, DEV_NO_DEFAULT),
    REAL("n", DIO_MOD_N, REAL_IO, emissionCoeff, 1),
    REAL("tt", DIO_MOD_TT, REAL_IO | PARM_AC, transitTime, 0),
    REAL("cjo", DIO_MOD_CJO, REAL_IO | PARM_AC, junctionCap, 0),
    {{"cj0", DIO_MOD_CJO, REAL_IO | PARM_REDUNDANT, nullptr}},
    REAL("vj", DIO_MOD_VJ, REAL_IO, junctionPot, 1),
    REAL("m", DIO_MOD_M, REAL_IO, gradingCoeff, 0.5),
    REAL("eg", DIO_MOD_EG, REAL_IO, activationEnergy, 1.11),
    REAL("xti", DIO_MOD_XTI, REAL_IO, satCurExp, 3),
    REAL("kf", DIO_MOD_KF, REAL_IO, fNcoef, 0),
    REAL("af", DIO_MOD_AF, REAL_IO, fNexp, 1),
    REAL("fc", DIO_MOD_FC, REAL_IO, depletionCapCoeff, 0.5),
    REAL("bv", DIO_MOD_BV, REAL_IO, breakdownVoltage, DEV_NO_DEFAULT),
    REAL("ibv", DIO_MOD_IBV, REAL_IO, breakdownCurrent, 1e-3),
    {{"cond", DIO_MOD_COND, QUERY | PARM_SECONDARY, nullptr}},
    {{"d", DIO_MOD_D, PARM_FLAG | PARM_SET, nullptr}},
};
#undef REAL

// Derived from modelRows, so keywords, ids and fields are kept in one place; a new parameter is
// added there.
auto DIOmPTable = DEVkeywordTable<modelRows>();

const char *DIOnames[] = {"D+", "D-"};
int DIOnSize = 2;
int DIOpTSize = static_cast<int>(sizeof DIOpTable / sizeof DIOpTable[0]);
int DIOmPTSize = static_cast<int>(DIOmPTable.size());
int DIOiSize = sizeof(DIOinstance);
int DIOmSize = sizeof(DIOmodel);

// The casts here and in asInst hold only while both records begin with the generic heads, so no
// member may be placed before GENmodelHead or GENinstanceHead.
DIOmodel *asModel(GENmodel *m)
{
    return reinterpret_cast<DIOmodel *>(m);
}
DIOinstance *asInst(GENinstance *i)
{
    return reinterpret_cast<DIOinstance *>(i);
}

} // namespace

GENcheckHeads(DIO, DIOmodel, DIOinstance, DIOposNode);

// Pole-zero analysis uses the ordinary set-up routine, so DIOpzLoad finds the same nodes and
// matrix pointers as the other loads.
static ZIROVdev DIOinfo = {
    .DEVpublic = {"Diode", "Junction Diode model", &DIOnSize, &DIOnSize, DIOnames, &DIOpTSize,
                  DIOpTable, &DIOmPTSize, DIOmPTable.data(), 1},
    .DEVparam = DIOparam,
    .DEVmodParam = DIOmParam,
    .DEVload = DIOload,
    .DEVsetup = DIOsetup,
    .DEVunsetup = DEVunsetupNothing,
    .DEVpzSetup = DIOsetup,
    .DEVtemperature = DIOtemp,
    .DEVtrunc = DIOtrunc,
    .DEVacLoad = DIOacLoad,
    .DEVdestroy = DEVdestroyList,
    .DEVsetic = DIOgetic,
    .DEVask = DIOask,
    .DEVmodAsk = DIOmAsk,
    .DEVpzLoad = DIOpzLoad,
    .DEVconvTest = DIOconvTest,
    .DEVnoise = DIOnoise,
    .DEVinstSize = &DIOiSize,
    .DEVmodSize = &DIOmSize,
};

// The slot has to equal the index of &DIOdesc in DEVregistry. The extern gives the const object
// external linkage, which the registry in another source file needs.
extern const DEVdescriptor DIOdesc = {
    .slot = 7,
    .dev = &DIOinfo,
    .card = {'d', DEV_CARD_MODEL, "area"},
    .modelTypes = {{"d"}},
    .modelCheck = DIOmCheck,
};

// ---------------------------------------------------------------------------
// Parameters and queries
// ---------------------------------------------------------------------------

int DIOparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    DIOinstance *here = asInst(inst);
    // Each value with a default elsewhere also sets its given flag; without it DIOsetup, DIOgetic
    // or DIOtemp would overwrite the value.
    switch (id) {
    case DIO_AREA:
        here->DIOarea = value->rValue;
        here->DIOareaGiven = 1;
        return 0;
    case DIO_IC:
        here->DIOinitCond = value->rValue;
        here->DIOinitCondGiven = 1;
        return 0;
    // DIOoff is a one-bit field, so only the low bit of the flag is kept.
    case DIO_OFF: here->DIOoff = value->iValue & 1; return 0;
    case DIO_AREA_SENS: here->DIOsenParmNo = value->iValue; return 0;
    case DIO_TEMP:
        // Temperatures are entered in degrees Celsius and held in kelvin: 27 is stored as 300.15,
        // and DIOask takes the 273.15 off again.
        here->DIOtemp = value->rValue + 273.15;
        here->DIOtempGiven = 1;
        return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int DIOmParam(int id, IFvalue *value, GENmodel *inModel)
{
    DIOmodel *model = asModel(inModel);
    // tnom bypasses the row table because it needs the shift to kelvin.
    if (id == DIO_MOD_TNOM) {
        model->DIOnomTemp = value->rValue + 273.15;
        model->DIOnomTempGiven = true;
        return 0;
    }
    // "d" names the model type itself, so it is accepted and nothing is stored.
    if (id == DIO_MOD_D) return 0;
    return DEVsetRow(modelRows, model, id, value);
}

int DIOask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    DIOinstance *here = asInst(inst);
    // The instance's block of DIOnumStates values starts at DIOstate, which DIOsetup assigns; the
    // answers read from s0 have no meaning before that pass.
    const double *s0 = ckt->CKTstates[0] + here->DIOstate;
    switch (id) {
    case DIO_AREA: value->rValue = here->DIOarea; return 0;
    case DIO_IC: value->rValue = here->DIOinitCond; return 0;
    case DIO_OFF: value->iValue = here->DIOoff; return 0;
    case DIO_TEMP: value->rValue = here->DIOtemp - 273.15; return 0;
    case DIO_CAP: value->rValue = here->DIOcap; return 0;
    case DIO_CURRENT: value->rValue = s0[DIOcurrent]; return 0;
    case DIO_VOLTAGE: value->rValue = s0[DIOvoltage]; return 0;
    case DIO_CHARGE: value->rValue = s0[DIOcapCharge]; return 0;
    case DIO_CAPCUR: value->rValue = s0[DIOcapCurrent]; return 0;
    case DIO_CONDUCT: value->rValue = s0[DIOconduct]; return 0;
    case DIO_POWER:
        // The product of the stored current and voltage is no AC power, so the query is refused
        // during an AC analysis and errRtn names the routine that refused.
        if (ckt->CKTcurrentAnalysis & RUNNING_AC) {
            errRtn = "DIOask";
            return ERR_ASK_POWER;
        }
        value->rValue = s0[DIOcurrent] * s0[DIOvoltage];
        return 0;
    case DIO_QUEST_SENS_REAL:
    case DIO_QUEST_SENS_IMAG:
    case DIO_QUEST_SENS_MAG:
    case DIO_QUEST_SENS_PH:
    case DIO_QUEST_SENS_CPLX:
    case DIO_QUEST_SENS_DC:
        // No sensitivity analysis exists: success without a value.
        return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int DIOmAsk(CKTcircuit *, GENmodel *inModel, int id, IFvalue *value)
{
    DIOmodel *model = asModel(inModel);
    if (id == DIO_MOD_TNOM) {
        value->rValue = model->DIOnomTemp - 273.15;
        return 0;
    }
    if (id == DIO_MOD_COND) {
        value->rValue = model->DIOconductance;
        return 0;
    }
    return DEVaskRow(modelRows, model, id, value);
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

DEVrefusal DIOmCheck(GENmodel *inModel)
{
    DIOmodel *m = asModel(inModel);
    // Defaults go in first so that the rules below judge the values the model will really use.
    DEVdefaults(modelRows, m);
    // is and n end up as divisors and inside a logarithm in instanceTemp, so zero or less cannot
    // be let through. bv has no default and is judged only when given.
    return DEVcheckModel(
        inModel, {
                     {"is", m->DIOsatCur, m->DIOsatCur > 0, "be positive"},
                     {"n", m->DIOemissionCoeff, m->DIOemissionCoeff > 0, "be positive"},
                     {"vj", m->DIOjunctionPot, m->DIOjunctionPot > 0, "be positive"},
                     {"bv", m->DIObreakdownVoltage,
                      !m->DIObreakdownVoltageGiven || m->DIObreakdownVoltage > 0, "be positive"},
                     DEVtemperatureRule("tnom", m->DIOnomTemp, m->DIOnomTempGiven),
                 });
}

int DIOsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states)
{
    for (DIOmodel *model = asModel(models); model; model = model->DIOnextModel) {
        // The model is checked before any of its instances gets nodes, states or matrix elements.
        int error = DEVsetupCheck(reinterpret_cast<GENmodel *>(model), DIOmCheck);
        if (error) return error;
        for (DIOinstance *here = model->DIOinstances; here; here = here->DIOnextInstance) {
            // The given flag stays clear, so a repeated set-up simply assigns 1 again.
            if (!here->DIOareaGiven) here->DIOarea = 1;
            // The node must be settled before the matrix elements are made, since five of the
            // seven lie in its row or column.
            error = DEVinternalNode(ckt, here->DIOname, model->DIOresist, here->DIOposNode,
                                    &here->DIOposPrimeNode, "internal");
            if (error) return error;
            // The counter is shared by all devices: a diode that finds it at 12 owns slots 12 to
            // 16 and leaves it at 17.
            here->DIOstate = *states;
            *states += DIOnumStates;
            int p = here->DIOposNode, n = here->DIOnegNode, pp = here->DIOposPrimeNode;
            // There is no element joining p and n directly: rs lies between p and pp, the junction
            // between pp and n.
            error = DEVmakeElts(matrix, {{&here->DIOposPosPrimePtr, p, pp},
                                         {&here->DIOnegPosPrimePtr, n, pp},
                                         {&here->DIOposPrimePosPtr, pp, p},
                                         {&here->DIOposPrimeNegPtr, pp, n},
                                         {&here->DIOposPosPtr, p, p},
                                         {&here->DIOnegNegPtr, n, n},
                                         {&here->DIOposPrimePosPrimePtr, pp, pp}});
            if (error) return error;
        }
    }
    return 0;
}

int DIOgetic(GENmodel *models, CKTcircuit *ckt)
{
    // The start voltage is taken across the outer terminals, so it includes any drop over rs. The
    // given flag stays clear, and a later call therefore reads the solution afresh.
    for (DIOmodel *model = asModel(models); model; model = model->DIOnextModel)
        for (DIOinstance *here = model->DIOinstances; here; here = here->DIOnextInstance)
            if (!here->DIOinitCondGiven)
                here->DIOinitCond = ckt->CKTrhs[here->DIOposNode] - ckt->CKTrhs[here->DIOnegNode];
    return 0;
}

// ---------------------------------------------------------------------------
// Temperature
// ---------------------------------------------------------------------------

namespace {

void warnModel(DIOmodel *model, const char *text)
{
    IFuid names[1] = {model->DIOmodName};
    SPfrontEnd->IFerror(SEVERITY_WARNING, text, names);
}

// The breakdown voltage met at the breakdown current ibv.
void matchBreakdown(DIOmodel *model, DIOinstance *here, double vt, CKTcircuit *ckt)
{
    const double bv = model->DIObreakdownVoltage;
    const double isat = here->DIOtSatCur;
    double cbv = model->DIObreakdownCurrent;
    double xbv;
    char text[200];
    IFuid names[1] = {here->DIOname};
    // The matching equation below gives isat * bv / vt when xbv equals bv, and more as xbv falls.
    // A smaller ibv thus has no solution at or below bv, and bv itself is used. With isat 1e-14,
    // bv 100 and vt 0.025 the limit is 4e-11 A. The model's ibv field is not changed.
    if (cbv < isat * bv / vt) {
        // The doubled percent sign leaves a "%s" in the text, which IFerror fills with the
        // instance name.
        std::snprintf(text, sizeof text,
                      "%%s: breakdown current increased to %g to resolve incompatability",
                      isat * bv / vt);
        SPfrontEnd->IFerror(SEVERITY_WARNING, text, names);
        SPfrontEnd->IFerror(SEVERITY_WARNING, "with specified saturation current", nullptr);
        xbv = bv;
    } else {
        double tol = ckt->CKTopt.reltol * cbv;
        // The starting guess leaves out the small xbv / vt term.
        xbv = bv - vt * std::log(1 + cbv / isat);
        double xcbv = 0;
        int iter;
        for (iter = 0; iter < 25; iter++) {
            // Fixed-point step for cbv = isat * (exp((bv - xbv) / vt) - 1 + xbv / vt). The branch
            // test guarantees cbv / isat >= bv / vt, so the logarithm's argument stays at least 1
            // and xbv never exceeds bv. With bv 100, cbv 1e-3, isat 1e-14 and vt 0.025, xbv is
            // about 99.367 on the first pass.
            xbv = bv - vt * std::log(cbv / isat + 1 - xbv / vt);
            xcbv = isat * (std::exp((bv - xbv) / vt) - 1 + xbv / vt);
            if (std::fabs(xcbv - cbv) <= tol) break;
        }
        // The count reaches 25 only when no pass met the tolerance; the last estimate is still
        // stored after the warning.
        if (iter >= 25) {
            std::snprintf(text, sizeof text,
                          "%%s: unable to match forward and reverse diode regions: bv = %g, "
                          "ibv = %g",
                          xbv, xcbv);
            SPfrontEnd->IFerror(SEVERITY_WARNING, text, names);
        }
    }
    here->DIOtBrkdwnV = xbv;
}

// The clamps of the model values that the formulas cannot take.
void clampModel(DIOmodel *model)
{
    // The limited value replaces the model's own, so queries return it and a repeated pass does
    // not warn again. The limit keeps the divisor 1 - m in instanceTemp at 0.1 or more.
    if (model->DIOgradingCoeff > 0.9) {
        warnModel(model, "%s: grading coefficient too large, limited to 0.9");
        model->DIOgradingCoeff = 0.9;
    }
    if (model->DIOactivationEnergy < 0.1) {
        warnModel(model, "%s: activation energy too small, limited to 0.1");
        model->DIOactivationEnergy = 0.1;
    }
    // Keeps 1 - fc at 0.05 or more, so the logarithm DIOtemp takes of it stays finite.
    if (model->DIOdepletionCapCoeff > 0.95) {
        warnModel(model, "%s: coefficient Fc too large, limited to 0.95");
        model->DIOdepletionCapCoeff = 0.95;
    }
}

void instanceTemp(DIOmodel *model, DIOinstance *here, double xfc, CKTcircuit *ckt)
{
    const double m = model->DIOgradingCoeff;
    const double tn = model->DIOnomTemp;
    const double t = here->DIOtemp;
    const double vt = CONSTKoverQ * t;
    // This call also writes DIOtJctPot, which DIOtF1 and DIOtDepCap read below, so it has to come
    // first.
    here->DIOtJctCap = model->DIOjunctionCap * DEVjunctionTemp(model->DIOjunctionPot, m, tn, t,
                                                               DEVpbfact(tn), &here->DIOtJctPot);
    const double n = model->DIOemissionCoeff;
    // At t equal to tn the exponent is 0 and the result is the model's is. With the defaults and
    // tn 300.15, a rise of 10 K multiplies it by about 4.4.
    here->DIOtSatCur =
        model->DIOsatCur * std::exp((t / tn - 1) * model->DIOactivationEnergy / (n * vt) +
                                    model->DIOsatCurExp / n * std::log(t / tn));
    // xfc is ln(1 - fc), so the exponential is (1 - fc)^(1 - m). The result is the depletion
    // charge per unit of capacitance from 0 V up to fc times the potential: with m 0.5, fc 0.5 and
    // potential 1 it is 0.586.
    here->DIOtF1 = here->DIOtJctPot * (1 - std::exp((1 - m) * xfc)) / (1 - m);
    // Despite the name this is a voltage, the one where the depletion law ends: 0.5 V for fc 0.5
    // and potential 1.
    here->DIOtDepCap = model->DIOdepletionCapCoeff * here->DIOtJctPot;
    double vte = n * vt;
    // Where the exponential's curve bends most sharply: about 0.73 V for vte 0.02586 and a
    // saturation current of 1e-14.
    here->DIOtVcrit = vte * std::log(vte / (CONSTroot2 * here->DIOtSatCur));
    // Needs DIOtSatCur from above, so it stays last.
    if (model->DIObreakdownVoltageGiven) matchBreakdown(model, here, vt, ckt);
}

} // namespace

int DIOtemp(GENmodel *models, CKTcircuit *ckt)
{
    for (DIOmodel *model = asModel(models); model; model = model->DIOnextModel) {
        // The given flag stays clear, so the next pass picks up a changed circuit option.
        if (!model->DIOnomTempGiven) model->DIOnomTemp = ckt->CKTopt.nomTemp;
        // Checked here as well as in DIOmCheck, because the value may only now have come from the
        // circuit options.
        if (int error = DEVrefuseTnom(reinterpret_cast<GENmodel *>(model), model->DIOnomTemp))
            return error;
        // Must precede the logarithm of 1 - fc below and every use of m and eg.
        clampModel(model);
        // An absent or zero rs gives 0, not a division by zero; rs 10 gives 0.1.
        model->DIOconductance =
            model->DIOresistGiven && model->DIOresist != 0 ? 1 / model->DIOresist : 0;
        double xfc = std::log(1 - model->DIOdepletionCapCoeff);
        for (DIOinstance *here = model->DIOinstances; here; here = here->DIOnextInstance) {
            if (!here->DIOtempGiven) here->DIOtemp = ckt->CKTopt.temp;
            // Temperature and area are judged before instanceTemp divides by the temperature and
            // takes its logarithm.
            int error = DEVrefuseModel(DEVcheckTempArea(reinterpret_cast<GENinstance *>(here),
                                                        here->DIOtemp, here->DIOarea));
            if (error) return error;
            instanceTemp(model, here, xfc, ckt);
        }
        double m = model->DIOgradingCoeff;
        // These depend on model values only, so they are computed once per model: (1 - fc)^(1 + m)
        // and 1 - fc * (1 + m), which are 0.354 and 0.25 for fc 0.5 and m 0.5.
        model->DIOf2 = std::exp((1 + m) * xfc);
        model->DIOf3 = 1 - model->DIOdepletionCapCoeff * (1 + m);
    }
    return 0;
}
