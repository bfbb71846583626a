// Bipolar transistor: the defaults that depend on other parameters, the
// derived model values and the temperature laws of every instance.
#include "bjtdefs.h"

#include <cmath>

#include "devsup.h"
#include "frontend.h"

namespace {

BJTmodel *asModel(GENmodel *m)
{
    return reinterpret_cast<BJTmodel *>(m);
}

// 1/x of a given, non-zero parameter, else 0.
double inverse(bool given, double x)
{
    return given && x != 0 ? 1 / x : 0;
}

void modelValues(BJTmodel *m, CKTcircuit *ckt)
{
    if (!m->BJTtnomGiven) m->BJTtnom = ckt->CKTopt.nomTemp;
    if (!m->BJTleakBEcurrentGiven)
        m->BJTleakBEcurrent = m->BJTc2Given ? m->BJTc2 * m->BJTsatCur : 0;
    if (!m->BJTleakBCcurrentGiven)
        m->BJTleakBCcurrent = m->BJTc4Given ? m->BJTc4 * m->BJTsatCur : 0;
    if (!m->BJTminBaseResistGiven) m->BJTminBaseResist = m->BJTbaseResist;
    m->BJTinvEarlyVoltF = inverse(m->BJTearlyVoltFGiven, m->BJTearlyVoltF);
    m->BJTinvRollOffF = inverse(m->BJTrollOffFGiven, m->BJTrollOffF);
    m->BJTinvEarlyVoltR = inverse(m->BJTearlyVoltRGiven, m->BJTearlyVoltR);
    m->BJTinvRollOffR = inverse(m->BJTrollOffRGiven, m->BJTrollOffR);
    m->BJTcollectorConduct = inverse(m->BJTcollectorResistGiven, m->BJTcollectorResist);
    m->BJTemitterConduct = inverse(m->BJTemitterResistGiven, m->BJTemitterResist);
    m->BJTtransitTimeVBCFactor = inverse(m->BJTtransitTimeFVBCGiven, 1.44 * m->BJTtransitTimeFVBC);
    m->BJTexcessPhaseFactor = (m->BJTexcessPhase / 57.29577951308232) * m->BJTtransitTimeF;
    if (!m->BJTdepletionCapCoeffGiven) {
        m->BJTdepletionCapCoeff = 0.5;
    } else if (m->BJTdepletionCapCoeff > 0.9999) {
        m->BJTdepletionCapCoeff = 0.9999;
        IFuid names[1] = {m->BJTmodName};
        SPfrontEnd->IFerror(SEVERITY_WARNING, "BJT model %s, parameter fc limited to 0.9999",
                            names);
    }
    double xfc = std::log(1 - m->BJTdepletionCapCoeff);
    double fc = m->BJTdepletionCapCoeff;
    m->BJTf2 = std::exp((1 + m->BJTjunctionExpBE) * xfc);
    m->BJTf3 = 1 - fc * (1 + m->BJTjunctionExpBE);
    m->BJTf6 = std::exp((1 + m->BJTjunctionExpBC) * xfc);
    m->BJTf7 = 1 - fc * (1 + m->BJTjunctionExpBC);
}

void instanceTemp(const BJTmodel *m, BJTinstance *here)
{
    const double t = here->BJTtemp, tn = m->BJTtnom;
    const double vt = t * CONSTKoverQ;
    const double ratlog = std::log(t / tn);
    const double ratio1 = t / tn - 1;
    const double factlog = ratio1 * m->BJTenergyGap / vt + m->BJTtempExpIS * ratlog;
    here->BJTtSatCur = m->BJTsatCur * std::exp(factlog);
    const double bfactor = std::exp(ratlog * m->BJTbetaExp);
    here->BJTtBetaF = m->BJTbetaF * bfactor;
    here->BJTtBetaR = m->BJTbetaR * bfactor;
    here->BJTtBEleakCur =
        m->BJTleakBEcurrent * std::exp(factlog / m->BJTleakBEemissionCoeff) / bfactor;
    here->BJTtBCleakCur =
        m->BJTleakBCcurrent * std::exp(factlog / m->BJTleakBCemissionCoeff) / bfactor;

    // Both junction potentials start from the gap term of the instance's
    // own temperature.
    const double pbfact = DEVpbfact(t);
    here->BJTtBEcap = m->BJTdepletionCapBE * DEVjunctionTemp(m->BJTpotentialBE, m->BJTjunctionExpBE,
                                                             tn, t, pbfact, &here->BJTtBEpot);
    here->BJTtBCcap = m->BJTdepletionCapBC * DEVjunctionTemp(m->BJTpotentialBC, m->BJTjunctionExpBC,
                                                             tn, t, pbfact, &here->BJTtBCpot);

    const double fc = m->BJTdepletionCapCoeff, xfc = std::log(1 - fc);
    const double mje = m->BJTjunctionExpBE, mjc = m->BJTjunctionExpBC;
    here->BJTtDepCap = fc * here->BJTtBEpot;
    here->BJTtf1 = here->BJTtBEpot * (1 - std::exp((1 - mje) * xfc)) / (1 - mje);
    here->BJTtf4 = fc * here->BJTtBCpot;
    here->BJTtf5 = here->BJTtBCpot * (1 - std::exp((1 - mjc) * xfc)) / (1 - mjc);
    here->BJTtVcrit = vt * std::log(vt / (CONSTroot2 * m->BJTsatCur));
    // The critical voltage of the junction as it is: its saturation current
    // at its own temperature and area. Far from the model's temperature the
    // one above can lie below the operating voltage, and a Newton step of a
    // high-gain loop then throws the junction back to it again and again.
    here->BJTtVcritOwn = vt * std::log(vt / (CONSTroot2 * here->BJTtSatCur * here->BJTarea));
}

} // namespace

int BJTtemp(GENmodel *models, CKTcircuit *ckt)
{
    for (BJTmodel *model = asModel(models); model; model = model->BJTnextModel) {
        modelValues(model, ckt);
        if (int error = DEVrefuseTnom(reinterpret_cast<GENmodel *>(model), model->BJTtnom))
            return error;
        for (BJTinstance *here = model->BJTinstances; here; here = here->BJTnextInstance) {
            if (!here->BJTtempGiven) here->BJTtemp = ckt->CKTopt.temp;
            int error = DEVrefuseModel(DEVcheckTempArea(reinterpret_cast<GENinstance *>(here),
                                                        here->BJTtemp, here->BJTarea));
            if (error) return error;
            instanceTemp(model, here);
        }
    }
    return 0;
}
