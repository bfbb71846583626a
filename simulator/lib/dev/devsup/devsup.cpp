// Semiconductor device support: the Newton step limiters, the Meyer gate
// capacitances and the linear predictor of a state value.
#include "devsup.h"

#include <cmath>

#include "frontend.h"

// ---------------------------------------------------------------------------
// Step limiters
// ---------------------------------------------------------------------------

double DEVpnjlim(double vnew, double vold, double vt, double vcrit, int *icheck)
{
    if (vnew > vcrit && std::fabs(vnew - vold) > vt + vt) {
        *icheck = 1;
        if (vold > 0) {
            double arg = 1 + (vnew - vold) / vt;
            return arg > 0 ? vold + vt * std::log(arg) : vcrit;
        }
        // A junction with a negative critical voltage may propose a reverse
        // voltage here, where the logarithm has no value: it is left as it is.
        return vnew > 0 ? vt * std::log(vnew / vt) : vnew;
    }
    *icheck = 0;
    return vnew;
}

double DEVfetlim(double vnew, double vold, double vto)
{
    double vtsthi = std::fabs(2 * (vold - vto)) + 2;
    double vtstlo = vtsthi / 2 + 2;
    double vtox = vto + 3.5;
    double delv = vnew - vold;

    if (vold >= vto) {
        if (vold >= vtox) {
            if (delv <= 0) {
                // Going off from deep on.
                if (vnew >= vtox) return -delv > vtstlo ? vold - vtstlo : vnew;
                return vnew > vto + 2 ? vnew : vto + 2;
            }
            return delv >= vtsthi ? vold + vtsthi : vnew;
        }
        // Near the threshold.
        if (delv <= 0) return vnew > vto - 0.5 ? vnew : vto - 0.5;
        return vnew < vto + 4 ? vnew : vto + 4;
    }
    // Off.
    if (delv <= 0) return -delv > vtsthi ? vold - vtsthi : vnew;
    double vtemp = vto + 0.5;
    if (vnew <= vtemp) return delv > vtstlo ? vold + vtstlo : vnew;
    return vtemp;
}

double DEVlimvds(double vnew, double vold)
{
    if (vold >= 3.5) {
        if (vnew > vold) return vnew < 3 * vold + 2 ? vnew : 3 * vold + 2;
        if (vnew < 3.5) return vnew > 2 ? vnew : 2;
        return vnew;
    }
    if (vnew > vold) return vnew < 4 ? vnew : 4;
    return vnew > -0.5 ? vnew : -0.5;
}

// ---------------------------------------------------------------------------
// Meyer gate capacitances
// ---------------------------------------------------------------------------

double DEVmeyerSourceShare(double vds)
{
    if (vds >= DEV_MEYER_SPLIT) return 1;
    double r = 1 - std::fmax(vds, 0.0) / DEV_MEYER_SPLIT;
    return 1 - r * r / 2;
}

void DEVqmeyer(double vgs, double vgd, double /*vgb*/, double von, double vdsat, double *capgs,
               double *capgd, double *capgb, double phi, double cox)
{
    double vgst = vgs - von;
    if (vgst <= -phi) {
        *capgb = cox / 2;
        *capgs = 0;
        *capgd = 0;
    } else if (vgst <= -phi / 2) {
        *capgb = -vgst * cox / (2 * phi);
        *capgs = 0;
        *capgd = 0;
    } else if (vgst <= 0) {
        *capgb = -vgst * cox / (2 * phi);
        double c = vgst * cox / (1.5 * phi) + cox / 3;
        double share = DEVmeyerSourceShare(vgs - vgd);
        *capgs = c * share;
        *capgd = c * (1 - share);
    } else {
        double vds = vgs - vgd;
        *capgb = 0;
        if (vdsat <= vds) {
            *capgs = cox / 3;
            *capgd = 0;
        } else {
            double vddif = 2.0 * vdsat - vds;
            double vddif1 = vdsat - vds;
            double vddif2 = vddif * vddif;
            *capgd = cox * (1.0 - vdsat * vdsat / vddif2) / 3;
            *capgs = cox * (1.0 - vddif1 * vddif1 / vddif2) / 3;
        }
    }
}

namespace {

// Adds the full Meyer capacitances of one bias point.
void meyerPoint(double vgs, double vgd, double vgb, double von, double vdsat, double phi,
                double cox, double *cgs, double *cgd, double *cgb)
{
    double vgbt = vgs - von;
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
    double arg = -egfet / (2.7612452e-23 * t) + 1.345444239894147e20;
    return -2 * vt * (1.5 * std::log(t / REFTEMP) + 1.6021918e-19 * arg);
}

double DEVjunctionTemp(double pot, double m, double tn, double t, double pbfactRef, double *tPot)
{
    double pbo = (pot - pbfactRef) / (tn / REFTEMP);
    double gmaold = (pot - pbo) / pbo;
    *tPot = DEVpbfact(t) + t / REFTEMP * pbo;
    double gmanew = (*tPot - pbo) / pbo;
    return (1 + m * (4e-4 * (t - REFTEMP) - gmanew)) / (1 + m * (4e-4 * (tn - REFTEMP) - gmaold));
}

// ---------------------------------------------------------------------------
// Predictor
// ---------------------------------------------------------------------------

double DEVpred(CKTcircuit *ckt, int loct)
{
    double xfact = ckt->CKTdelta / ckt->CKTdeltaOld[1];
    return (1.0 + xfact) * ckt->CKTstates[1][loct] - xfact * ckt->CKTstates[2][loct];
}
