// Junction diode: the load with junction limiting and charge storage, the
// small-signal and pole-zero loads, convergence, truncation error and noise.
#include "diodefs.h"

#include <algorithm>
#include <cmath>

#include "devnoise.h"
#include "devshare.h"
#include "devsup.h"
#include "frontend.h"
#include "noisedef.h"

namespace {

DIOmodel *asModel(GENmodel *m)
{
    return reinterpret_cast<DIOmodel *>(m);
}

// The junction voltage of this iteration, limited; check tells whether the
// instance counts as unconverged.
double junctionVoltage(CKTcircuit *ckt, DIOmodel *model, DIOinstance *here, double vte, int *check)
{
    const int mode = ckt->CKTmode;
    double *s0 = ckt->CKTstates[0] + here->DIOstate;
    const double bv = here->DIOtBrkdwnV;
    // Whether v lies beyond the breakdown knee, where the junction is
    // limited around the knee, not around 0.
    auto inBreakdown = [&](double v) {
        return model->DIObreakdownVoltageGiven && v < std::min(0.0, 10 * vte - bv);
    };
    *check = 1;
    if (mode & INIT_SMALL_SIGNAL) return s0[DIOvoltage];
    if (mode & INIT_TRANSIENT) {
        const double v0 = ckt->CKTstates[1][here->DIOstate + DIOvoltage];
        if (!(mode & MODE_USE_IC)) return v0;
        if (inBreakdown(v0)) return -(DEVuicJunctionStart(-(v0 + bv), vte, here->DIOtVcrit) + bv);
        return DEVuicJunctionStart(v0, vte, here->DIOtVcrit);
    }
    if (mode & INIT_JUNCTION) {
        if ((mode & MODE_TRANSIENT_OP) && (mode & MODE_USE_IC)) return here->DIOinitCond;
        return here->DIOoff ? 0.0 : here->DIOtVcrit;
    }
    if (DEVheldOff(ckt, here->DIOoff)) return 0.0;

    double vd;
    if (mode & INIT_PREDICT) {
        const double *s1 = ckt->CKTstates[1] + here->DIOstate;
        s0[DIOvoltage] = s1[DIOvoltage];
        s0[DIOcurrent] = s1[DIOcurrent];
        s0[DIOconduct] = s1[DIOconduct];
        vd = DEVpred(ckt, here->DIOstate + DIOvoltage);
    } else {
        vd = ckt->CKTrhsOld[here->DIOposPrimeNode] - ckt->CKTrhsOld[here->DIOnegNode];
    }
    if (inBreakdown(vd)) {
        double vdtemp = DEVpnjlim(-(vd + bv), -(s0[DIOvoltage] + bv), vte, here->DIOtVcrit, check);
        return -(vdtemp + bv);
    }
    return DEVpnjlim(vd, s0[DIOvoltage], vte, here->DIOtVcrit, check);
}

// Junction charge and capacitance at vd.
void junctionCharge(const DIOmodel *model, const DIOinstance *here, double vd, double cd, double gd,
                    double *charge, double *capd)
{
    const double czero = here->DIOtJctCap * here->DIOarea;
    const double m = model->DIOgradingCoeff;
    const double vj = model->DIOjunctionPot;
    const double tt = model->DIOtransitTime;
    const double depCap = here->DIOtDepCap;
    // The depletion law uses the model's vj while the limit follows the
    // potential at the instance temperature; between the two (vd >= vj) the
    // law has no value and the linear form above the limit takes over.
    if (vd < depCap && vd < vj) {
        double arg = 1 - vd / vj;
        double sarg = std::exp(-m * std::log(arg));
        *charge = tt * cd + vj * czero * (1 - arg * sarg) / (1 - m);
        *capd = tt * gd + czero * sarg;
    } else {
        double czof2 = czero / model->DIOf2;
        *charge =
            tt * cd + czero * here->DIOtF1 +
            czof2 * (model->DIOf3 * (vd - depCap) + (m / (vj + vj)) * (vd * vd - depCap * depCap));
        *capd = tt * gd + czof2 * (model->DIOf3 + m * vd / vj);
    }
}

} // namespace

int DIOload(GENmodel *models, CKTcircuit *ckt)
{
    const int mode = ckt->CKTmode;
    const double gmin = ckt->CKTopt.gmin;
    const bool charges = (mode & (MODE_TRANSIENT | MODE_AC | INIT_SMALL_SIGNAL)) ||
                         ((mode & MODE_TRANSIENT_OP) && (mode & MODE_USE_IC));
    for (DIOmodel *model = asModel(models); model; model = model->DIOnextModel) {
        for (DIOinstance *here = model->DIOinstances; here; here = here->DIOnextInstance) {
            double *s0 = ckt->CKTstates[0] + here->DIOstate;
            double *s1 = ckt->CKTstates[1] + here->DIOstate;
            const double csat = here->DIOarea * here->DIOtSatCur;
            const double gspr = model->DIOconductance * here->DIOarea;
            const double vte = model->DIOemissionCoeff * CONSTKoverQ * here->DIOtemp;
            int check;
            const double vd = junctionVoltage(ckt, model, here, vte, &check);
            const double bv = here->DIOtBrkdwnV;

            double cd, gd;
            if (vd >= -3 * vte) {
                double evd = DEVjunctionExp(vd / vte);
                cd = csat * (evd - 1) + gmin * vd;
                gd = csat * evd / vte + gmin;
            } else if (bv == 0 || vd >= -bv) {
                double arg = 3 * vte / (vd * CONSTe);
                arg = arg * arg * arg;
                cd = -csat * (1 + arg) + gmin * vd;
                gd = csat * 3 * arg / vd + gmin;
            } else {
                double evrev = DEVjunctionExp(-(bv + vd) / vte);
                cd = -csat * evrev + gmin * vd;
                gd = csat * evrev / vte + gmin;
            }

            if (charges) {
                double charge, capd;
                junctionCharge(model, here, vd, cd, gd, &charge, &capd);
                s0[DIOcapCharge] = charge;
                here->DIOcap = capd;
                if (!((mode & MODE_TRANSIENT_OP) && (mode & MODE_USE_IC))) {
                    if (mode & INIT_SMALL_SIGNAL) {
                        s0[DIOcapCurrent] = capd;
                        continue;
                    }
                    // The first load of a transient takes the charge of time 0
                    // at its voltage; from initial conditions, whose load left
                    // that charge, the voltage may be the junction's start.
                    if ((mode & INIT_TRANSIENT) && !(mode & MODE_USE_IC))
                        s1[DIOcapCharge] = s0[DIOcapCharge];
                    double geq, ceq;
                    int error = NIintegrate(ckt, &geq, &ceq, capd, here->DIOstate + DIOcapCharge);
                    if (error) return error;
                    gd += geq;
                    cd += s0[DIOcapCurrent];
                    if (mode & INIT_TRANSIENT) s1[DIOcapCurrent] = s0[DIOcapCurrent];
                }
            }

            if (!DEVheldOff(ckt, here->DIOoff) && check == 1) {
                DEVnonconverged(ckt, here);
            }
            s0[DIOvoltage] = vd;
            s0[DIOcurrent] = cd;
            s0[DIOconduct] = gd;

            double cdeq = cd - gd * vd;
            ckt->CKTrhs[here->DIOnegNode] += cdeq;
            ckt->CKTrhs[here->DIOposPrimeNode] -= cdeq;
            *here->DIOposPosPtr += gspr;
            *here->DIOnegNegPtr += gd;
            *here->DIOposPrimePosPrimePtr += gspr + gd;
            *here->DIOposPosPrimePtr -= gspr;
            *here->DIOnegPosPrimePtr -= gd;
            *here->DIOposPrimePosPtr -= gspr;
            *here->DIOposPrimeNegPtr -= gd;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Small-signal and pole-zero loads
// ---------------------------------------------------------------------------

namespace {

// The linearised diode with the junction admittance g + s*c, s = (sr, si).
void stampSmallSignal(DIOinstance *here, double gspr, double g, double c, double sr, double si)
{
    *here->DIOposPosPtr += gspr;
    *here->DIOposPosPrimePtr -= gspr;
    *here->DIOposPrimePosPtr -= gspr;
    double re = g + sr * c, im = si * c;
    *here->DIOnegNegPtr += re;
    *SMPimagOf(here->DIOnegNegPtr) += im;
    *here->DIOposPrimePosPrimePtr += re + gspr;
    *SMPimagOf(here->DIOposPrimePosPrimePtr) += im;
    *here->DIOnegPosPrimePtr -= re;
    *SMPimagOf(here->DIOnegPosPrimePtr) -= im;
    *here->DIOposPrimeNegPtr -= re;
    *SMPimagOf(here->DIOposPrimeNegPtr) -= im;
}

void loadLinear(GENmodel *models, CKTcircuit *ckt, double sr, double si)
{
    for (DIOmodel *model = asModel(models); model; model = model->DIOnextModel) {
        for (DIOinstance *here = model->DIOinstances; here; here = here->DIOnextInstance) {
            const double *s0 = ckt->CKTstates[0] + here->DIOstate;
            stampSmallSignal(here, model->DIOconductance * here->DIOarea, s0[DIOconduct],
                             s0[DIOcapCurrent], sr, si);
        }
    }
}

} // namespace

int DIOacLoad(GENmodel *models, CKTcircuit *ckt)
{
    loadLinear(models, ckt, 0.0, ckt->CKTomega);
    return 0;
}

int DIOpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s)
{
    loadLinear(models, ckt, s->real, s->imag);
    return 0;
}

// ---------------------------------------------------------------------------
// Convergence, truncation error, noise
// ---------------------------------------------------------------------------

// The current the diode's linearisation gives at the new solution (CKTrhs)
// against the one it was loaded with: the solution the diode was loaded
// from differs from its stored voltage only where the limiter acted, and a
// test made there would pass a point whose junction Newton brings down by
// a thermal voltage an iteration, far from the current it carries.
int DIOconvTest(GENmodel *models, CKTcircuit *ckt)
{
    const double *x = ckt->CKTrhs;
    for (DIOmodel *model = asModel(models); model; model = model->DIOnextModel) {
        for (DIOinstance *here = model->DIOinstances; here; here = here->DIOnextInstance) {
            if (DEVheldOff(ckt, here->DIOoff)) continue;
            const double *s0 = ckt->CKTstates[0] + here->DIOstate;
            const double vp = x[here->DIOposPrimeNode], vn = x[here->DIOnegNode];
            double delvd = (vp - vn) - s0[DIOvoltage];
            double cd = s0[DIOcurrent], gd = s0[DIOconduct];
            double cdhat = cd + gd * delvd;
            if (DEVcurrentMoved(ckt, cdhat, cd, std::fabs(gd),
                                std::max(std::fabs(vp), std::fabs(vn)))) {
                DEVnonconverged(ckt, here);
                return 0;
            }
        }
    }
    return 0;
}

int DIOtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal)
{
    for (DIOmodel *model = asModel(models); model; model = model->DIOnextModel)
        for (DIOinstance *here = model->DIOinstances; here; here = here->DIOnextInstance)
            CKTterr(here->DIOstate + DIOcapCharge, ckt, proposal);
    return 0;
}

int DIOnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
             double *outNoise)
{
    static const char *const names[DIONSRCS + 1] = {"_rs", "_id", "_1overf", ""};
    for (DIOmodel *model = asModel(models); model; model = model->DIOnextModel) {
        for (DIOinstance *here = model->DIOinstances; here; here = here->DIOnextInstance) {
            double cd = ckt->CKTstates[0][here->DIOstate + DIOcurrent];
            int pp = here->DIOposPrimeNode;
            const DEVnoiseSrc src[DIONSRCS] = {
                {NOISE_THERMAL, pp, here->DIOposNode, model->DIOconductance * here->DIOarea},
                {NOISE_SHOT, pp, here->DIOnegNode, cd},
                {DEV_NOISE_FLICKER, pp, here->DIOnegNode,
                 DEVflickerCoeff(model->DIOfNcoef, model->DIOfNexp, cd)},
            };
            int error = DEVnoiseInstance(mode, operation, ckt, data, outNoise, here->DIOname, names,
                                         src, DIONSRCS, here->DIOtemp, &here->DIOnVar[0][0]);
            if (error) return error;
        }
    }
    return 0;
}
