// Semiconductor device support: the Meyer gate capacitances averaged over two
// bias points, set-up and temperature helpers and the state predictor.
#include "devsup.h"

#include <cmath>

#include "frontend.h"

// ---------------------------------------------------------------------------
// Meyer gate capacitances
// ---------------------------------------------------------------------------

namespace {

// Adds the full Meyer capacitances of one bias point.
void meyerPoint(double vgs, double vgd, double vgb, double von, double vdsat, double phi,
                double cox, double *cgs, double *cgd, double *cgb)
{
    double vgbt = vgs - von;
    // The pieces meet without a jump: with phi = 0.6, at vgbt = -0.3 cgb gets cox / 2 and the cgs
    // terms cancel to 0; at vgbt = 0 cgb is 0 and cgs has reached cox / 1.5.
    if (vgbt <= -phi) {
        *cgb += cox;
    } else if (vgbt <= -phi / 2) {
        *cgb += -vgbt * cox / phi;
    } else if (vgbt <= 0) {
        *cgb += -vgbt * cox / phi;
        *cgs += vgbt * cox / (0.75 * phi) + cox / 1.5;
    } else {
        double vdbsat = vdsat - (vgs - vgb);
        double vdb = vgb - vgd;
        // vgb cancels in this comparison, which amounts to vdsat <= vgs - vgd: in saturation the
        // drain gets no share.
        if (vdbsat <= vdb) {
            *cgs += cox / 1.5;
        } else {
            double vddif = 2.0 * vdbsat - vdb;
            double vddif1 = vdbsat - vdb - 1.0e-12;
            double vddif2 = vddif * vddif;
            *cgd += cox * (1.0 - vdbsat * vdbsat / vddif2) / 1.5;
            *cgs += cox * (1.0 - vddif1 * vddif1 / vddif2) / 1.5;
        }
    }
}

} // namespace

void DEVcmeyer(double vgs0, double vgd0, double vgb0, double von0, double vdsat0, double vgs1,
               double vgd1, double vgb1, double covlgs, double covlgd, double covlgb, double *cgs,
               double *cgd, double *cgb, double phi, double cox, double von, double vdsat)
{
    *cgs = *cgd = *cgb = 0;
    // meyerPoint adds to its outputs, hence the zeroing above. The sum of both points is halved
    // before the overlaps go in, so these count in full.
    meyerPoint(vgs1, vgd1, vgb1, von, vdsat, phi, cox, cgs, cgd, cgb);
    meyerPoint(vgs0, vgd0, vgb0, von0, vdsat0, phi, cox, cgs, cgd, cgb);
    *cgs = *cgs * 0.5 + covlgs;
    *cgd = *cgd * 0.5 + covlgd;
    *cgb = *cgb * 0.5 + covlgb;
}

// ---------------------------------------------------------------------------
// Set-up and temperature helpers
// ---------------------------------------------------------------------------

int DEVinternalNode(CKTcircuit *ckt, IFuid name, double resist, int terminal, int *prime,
                    const char *suffix)
{
    if (resist == 0) {
        *prime = terminal;
        return 0;
    }
    // A node from an earlier set-up is reused; if its creation fails, *prime stays 0 and a later
    // call tries again.
    if (*prime != 0) return 0;
    CKTnode *node = nullptr;
    int error = CKTmkVolt(ckt, &node, name, suffix);
    if (error) return error;
    *prime = node->number;
    return 0;
}

namespace {

constexpr double REFTEMP = 300.15;

} // namespace

double DEVpbfact(double t)
{
    double vt = CONSTKoverQ * t;
    double egfet = 1.16 - (7.02e-4 * t * t) / (t + 1108);
    // At t = 300.15 the gap is about 1.1151 and these two terms cancel; the logarithm is 0 too, so
    // the result is practically 0 there.
    double arg = -egfet / (2.7612452e-23 * t) + 1.345444239894147e20;
    return -2 * vt * (1.5 * std::log(t / REFTEMP) + 1.6021918e-19 * arg);
}

double DEVjunctionTemp(double pot, double m, double tn, double t, double pbfactRef, double *tPot)
{
    double pbo = (pot - pbfactRef) / (tn / REFTEMP);
    double gmaold = (pot - pbo) / pbo;
    *tPot = DEVpbfact(t) + t / REFTEMP * pbo;
    double gmanew = (*tPot - pbo) / pbo;
    // The denominator undoes the change from 300.15 K to tn, the numerator applies that to t; with
    // t = tn both are equal and the factor is 1.
    return (1 + m * (4e-4 * (t - REFTEMP) - gmanew)) / (1 + m * (4e-4 * (tn - REFTEMP) - gmaold));
}

// ---------------------------------------------------------------------------
// Predictor
// ---------------------------------------------------------------------------

double DEVpred(CKTcircuit *ckt, int loct)
{
    // A straight line through both points: for values 2 then 3 and a step half the previous one,
    // xfact is 0.5 and the result 1.5 * 3 - 0.5 * 2 = 3.5.
    double xfact = ckt->CKTdelta / ckt->CKTdeltaOld[1];
    return (1.0 + xfact) * ckt->CKTstates[1][loct] - xfact * ckt->CKTstates[2][loct];
}
