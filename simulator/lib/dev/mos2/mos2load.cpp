// MOSFET level 2: the drain current of the charge-sheet model, with the body
// charge integrated over the channel, short-channel and narrow-width
// corrections, mobility degradation, velocity saturation and weak inversion.
#include "mos2defs.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr double CHARGE_1E4 = 1.6021918000000002e-15; // electron charge times 1e4

// The square root of the body potential at one end of the channel and its
// first two derivatives by the bulk voltage.
struct Root {
    double r, dVb, dVb2;
};

Root bodyRoot(double phi, double sqrtPhi, double phi32, double vb)
{
    if (vb <= 0) {
        double r = std::sqrt(phi - vb);
        double d = -0.5 / r;
        return {r, d, 0.5 * d / (phi - vb)};
    }
    double r = sqrtPhi / (1 + 0.5 * vb / phi);
    double ratio = r / phi32;
    double d = -0.5 * r * ratio;
    return {r, d, -d * ratio};
}

// The body factor with the bulk charge the source and drain share, its
// slopes by the bulk and drain voltages, its second slope by the bulk
// voltage and the slope of dVb by the drain voltage.
struct Body {
    double gammaEff, dVb, dVd, dVb2, dVbdVd;
};

Body bodyFactor(const MOSmodel *m, double L, const Root &s, const Root &d)
{
    double gamma = m->MOSgamma;
    if (!(gamma > 0 || m->MOSnsub > 0)) return {gamma, 0, 0, 0, 0};
    double xd = m->MOSxd, xj = m->MOSxj;
    double depS = xd * s.r, depD = xd * d.r;
    double depSdVb = xd * s.dVb, depDdVb = xd * d.dVb;
    if (!(xj > 0)) return {gamma, 0, 0, 0, 0};
    double spreadS = 1 + 2 * depS / xj, spreadD = 1 + 2 * depD / xj;
    double rtS = std::sqrt(spreadS), rtD = std::sqrt(spreadD);
    double shareS = 0.5 * xj / L * (rtS - 1);
    double shareD = 0.5 * xj / L * (rtD - 1);
    double shareSdVb = 0.5 / L * depSdVb / rtS;
    double shareDdVb = 0.5 / L * depDdVb / rtD;
    double shareSdVb2 = 0.5 * xd * (s.dVb2 - s.dVb * s.dVb * xd / (xj * spreadS)) / (L * rtS);
    double shareDdVb2 = 0.5 * xd * (d.dVb2 - d.dVb * d.dVb * xd / (xj * spreadD)) / (L * rtD);
    return {gamma * (1 - shareS - shareD), -gamma * (shareSdVb + shareDdVb), gamma * shareDdVb,
            -gamma * (shareSdVb2 + shareDdVb2), gamma * shareDdVb2};
}

// The smallest positive root of x^4 + c3 x^3 + c2 x^2 + c1 x + c0 whose
// residual is within 1e-6, or 0 when there is none. Roots found through
// square roots of negative numbers are not a number and fail the test.
double quarticRoot(double c3, double c2, double c1, double c0)
{
    double ra = -c2;
    double rb = c3 * c1 - 4 * c0;
    double rc = -c0 * (c3 * c3 - 4 * c2) - c1 * c1;
    double p = rb - ra * ra / 3;
    double q = ra * (ra * ra * 0.07407407407407407 - rb / 3) + rc;
    double disc = p * p * p * 0.037037037037037035 + q * q / 4;
    double y3;
    if (disc < 0) {
        double ro = std::exp(std::log(std::sqrt(std::fabs(disc) + q * q / 4)) / 3);
        double fi = std::atan(-2 * std::sqrt(std::fabs(disc)) / q);
        y3 = 2 * ro * std::cos(fi / 3) - ra / 3;
    } else {
        double sq = std::sqrt(disc);
        y3 = std::exp(std::log(std::fabs(-q / 2 + sq)) / 3) +
             std::exp(std::log(std::fabs(-q / 2 - sq)) / 3) - ra / 3;
    }
    double a3 = std::sqrt(c3 * c3 / 4 - c2 + y3);
    double b3 = std::sqrt(y3 * y3 / 4 - c0);
    const double s1[4] = {1, -1, 1, -1};
    const double s2[4] = {1, 1, -1, -1};
    double best = 0;
    for (int i = 0; i < 4; i++) {
        double a4 = c3 / 2 + s1[i] * a3;
        double b4 = y3 / 2 + s2[i] * b3;
        double d4 = a4 * a4 / 4 - b4;
        if (!(d4 >= 0)) continue;
        for (double sign : {1.0, -1.0}) {
            double x = -a4 / 2 + sign * std::sqrt(d4);
            if (!(x > 0)) continue;
            double poly = (((x + c3) * x + c2) * x + c1) * x + c0;
            if (std::fabs(poly) <= 1e-6 && (best == 0 || x <= best)) best = x;
        }
    }
    return best;
}

} // namespace

void MOS2drain(const MOSmodel *m, const MOSloadConsts *p, const MOSbias &b, MOSchannel &out)
{
    const double vbs = b.vbs, vgs = b.vgs, vds = b.vds, vt = b.vt, L = b.L;
    const double phi = p->phiAtTemp;
    const double xd = m->MOSxd;
    const bool weak = m->MOSnfs != 0 && b.oxideCap != 0;

    // Start values and the body roots at the source and drain ends.
    double lambda = m->MOSlambda;
    double phiMinusVbs = phi - vbs;
    double sqrtPhi = std::sqrt(phi);
    double phi32 = phi * sqrtPhi;
    Root rs = bodyRoot(phi, sqrtPhi, phi32, vbs);
    Root rd = bodyRoot(phi, sqrtPhi, phi32, vbs - vds);

    // Narrow width, short channel and the threshold.
    double narrowTerm = m->MOSdelta * 8.136278394671435e-11 / b.oxideCap * L;
    double slope = 1 + narrowTerm;
    double vflat = m->MOStype * p->vbiAtTemp + narrowTerm * phiMinusVbs;
    Body body = bodyFactor(m, L, rs, rd);
    double gammaEff = body.gammaEff;
    double vth = vflat + gammaEff * rs.r;
    double von = vth;

    double weakArg = 0, ssSlope = 1;
    if (weak) {
        double depTerm = narrowTerm - (gammaEff * rs.dVb + body.dVb * rs.r);
        ssSlope = 1 + m->MOSnfs * CHARGE_1E4 * p->w * L / b.oxideCap + depTerm;
        von = vth + vt * ssSlope;
        weakArg = 1 / (vt * ssSlope);
    } else if (vgs <= von) {
        out = {0, 0, 0, 0, von, 0};
        return;
    }
    double overdrive = vgs - von;

    // The saturation voltage is worked from the square of the source end's
    // body root, phi - vbs while the bulk is reverse-biased. Forward-biased,
    // the root continues along its own curve, and without weak inversion
    // its square stands in for phi - vbs: the saturation voltage at von is
    // then 0, as it is reverse-biased, and the current rises from 0 there
    // instead of jumping. rootS2Slope is minus its slope by vbs.
    double rootS2 = phiMinusVbs, rootS2Slope = 1;
    if (!weak && vbs > 0) {
        rootS2 = rs.r * rs.r;
        rootS2Slope = -2 * rs.r * rs.dVb;
    }

    // Bulk charge terms.
    double rootS3 = rs.r * rs.r * rs.r;
    double bodyCharge = rd.r * rd.r * rd.r - rootS3;
    double bodyChargedVb = 2 * gammaEff * (rd.r * rd.r * rd.dVb - rs.r * rs.r * rs.dVb);
    double vondVb = gammaEff * rs.dVb + body.dVb * rs.r - narrowTerm;
    double ssSlopedVb = 0, ssSlopedVd = 0, vondVd = 0;
    if (weak) {
        // ssSlope holds minus the threshold's slope by vbs
        ssSlopedVb = -(2 * body.dVb * rs.dVb + gammaEff * rs.dVb2 + body.dVb2 * rs.r);
        vondVb += vt * ssSlopedVb;
        ssSlopedVd = -(body.dVd * rs.dVb + body.dVbdVd * rs.r);
        vondVd = body.dVd * rs.r + vt * ssSlopedVd;
    }

    // Mobility degradation by the critical field.
    double criticalV = m->MOSucrit * 1.035943139907e-08 / m->MOScoxPerArea;
    double mobFactor = 1, mobFactordVg = 0, mobFactordVb = 0;
    const double mobFactordVd = 0;
    if (b.oxideCap > 0 && criticalV < overdrive) {
        mobFactor = std::exp(m->MOSuexp * std::log(criticalV / overdrive));
        mobFactordVg = -mobFactor * m->MOSuexp / overdrive;
        mobFactordVb = m->MOSuexp * mobFactor * vondVb / overdrive;
    }
    double mobility = m->MOSu0 * mobFactor * 1e-4;

    // Saturation voltage without velocity saturation.
    double vgsEff = weak ? std::fmax(vgs, von) : vgs;
    double gammaSat = gammaEff / slope;
    double drive = (vgsEff - vflat) / slope;
    double vdsat, vdsatdVg, vdsatdVb;
    if (gammaSat > 0) {
        double satArg = drive + rootS2;
        if (satArg <= 0) {
            vdsat = vdsatdVg = vdsatdVb = 0;
        } else {
            double satRoot = std::sqrt(1 + 4 * satArg / (gammaSat * gammaSat));
            vdsat = std::fmax(drive + gammaSat * gammaSat * (1 - satRoot) / 2, 0.0);
            vdsatdVg = (1 - 1 / satRoot) / slope;
            vdsatdVb =
                (gammaSat * (1 - satRoot) + 2 * satArg / (gammaSat * satRoot)) / slope * body.dVb +
                rootS2Slope / satRoot + narrowTerm * vdsatdVg;
        }
    } else {
        vdsat = std::fmax(drive, 0.0);
        vdsatdVg = 1;
        vdsatdVb = 0;
    }

    // Velocity saturation: the saturation voltage from the quartic.
    if (m->MOSvmax > 0) {
        double satArg = drive + rootS2;
        double velTerm = m->MOSvmax * L / mobility;
        double c3 = 1.3333333333333333 * gammaSat;
        double c2 = -2 * (satArg + velTerm);
        double c1 = -2 * gammaSat * velTerm;
        double c0 = 2 * satArg * (rootS2 + velTerm) - rootS2 * rootS2 -
                    1.3333333333333333 * gammaSat * rootS3;
        double x = quarticRoot(c3, c2, c1, c0);
        if (x > 0) vdsat = x * x - rootS2;
    }

    // Channel-length modulation. The lambda derived from the doping grows
    // as 1 / vds while the channel's shortening, lambda vds, stays finite:
    // at a vds so small that the quotient overflows (a few 1e-300 V, between
    // nodes held only by leakage while they settle to 0 V) none is derived,
    // as at vds = 0, where it would otherwise turn every conductance into
    // NaN and the Newton run with it.
    double lambdadVg = 0, lambdadVd = 0, lambdadVb = 0;
    double rootSat = 0, rootSatdVb = 0, bodyChargeSat = 0, bodyChargeSatdVb = 0;
    if (vds != 0) {
        if (vbs - vdsat <= 0) {
            rootSat = std::sqrt(phiMinusVbs + vdsat);
            rootSatdVb = -0.5 / rootSat;
        } else {
            rootSat = sqrtPhi / (1 + 0.5 * (vbs - vdsat) / phi);
            rootSatdVb = -0.5 * rootSat * rootSat / phi32;
        }
        bodyChargeSat = rootSat * rootSat * rootSat - rootS3;
        bodyChargeSatdVb = 2 * gammaEff * (rootSat * rootSat * rootSatdVb - rs.r * rs.r * rs.dVb);
        // The model's lambda, or none without a doping, stands as given.
        bool derive = !(m->MOSnsub == 0 || m->MOSlambda > 0);
        double lambdadSat = 0;
        if (!(m->MOSvmax > 0)) {
            if (derive) {
                double clmArg = (vds - vdsat) / 4;
                double clmRoot = std::sqrt(1 + clmArg * clmArg);
                double derived = xd / (L * vds) * std::sqrt(clmArg + clmRoot);
                if (std::isfinite(derived)) {
                    lambda = derived;
                    lambdadSat = lambda * vds / (8 * clmRoot);
                }
            }
        } else {
            double satDiff = drive - vdsat;
            double depVel = xd / std::sqrt(m->MOSneff);
            double velLen = m->MOSvmax * depVel / (2 * mobility);
            double chanV = satDiff - gammaEff * rootSat;
            double chanVdSat = gammaEff * rootSatdVb - 1;
            double vL = m->MOSvmax * L;
            double funcdSat = vL * chanVdSat - mobility * chanV;
            double funcdVg = (vL - mobility * vdsat) / slope;
            double funcdVb =
                mobility * (bodyChargeSatdVb - 2.0 / 3.0 * body.dVb * bodyChargeSat) / slope -
                vL * (1 + chanVdSat - narrowTerm / slope);
            vdsatdVg = -funcdVg / funcdSat;
            vdsatdVb = -funcdVb / funcdSat;
            if (derive) {
                double excess = std::fmax(vds - vdsat, 0.0);
                double clmRootV = std::sqrt(velLen * velLen + excess);
                double derived = depVel / (L * vds) * (clmRootV - velLen);
                if (std::isfinite(derived)) {
                    lambda = derived;
                    lambdadSat = depVel / (2 * clmRootV * L);
                }
            }
        }
        if (derive) {
            lambdadVg = lambdadSat * vdsatdVg;
            lambdadVd = lambdadSat - lambda;
            lambdadVb = lambdadSat * vdsatdVb;
        }
    }

    // Effective channel length, never shorter than the depletion allows.
    double depPb = xd * std::sqrt(p->pbAtTemp);
    double lengthLessDep = L - depPb;
    double lengthFactor = 1 - lambda * vds;
    lambdadVd = -(lambda + lambdadVd);
    double lengthEff = L * lengthFactor;
    double lengthCut = lambda * vds * L;
    if (m->MOSnsub == 0) depPb = 2.5e-7;
    if (depPb > lengthEff) {
        lengthEff = depPb / (1 + (lengthCut - lengthLessDep) / depPb);
        lengthFactor = lengthEff / L;
        double f = lengthEff * lengthEff / (depPb * depPb);
        lambdadVg *= f;
        lambdadVd *= f;
        lambdadVb *= f;
    }
    double betaEff = b.beta * mobFactor / lengthFactor;

    // The slopes of the body charge's share of the current, 2/3 gammaEff
    // times a root cubed, by vds at the drain end and by vdsat: gammaEff
    // times these. They are the roots themselves while the bulk is reverse
    // biased there; above, the roots continue along their own curves.
    double drainRootSlope = -2 * rd.r * rd.r * rd.dVb;
    double satRootSlope = -2 * rootSat * rootSat * rootSatdVb;

    // Current and conductances by region.
    double idrain = 0, gm = 0, gds = 0, gmbs = 0;
    double twoThirds = 2.0 / 3.0;
    double mobG = mobFactordVg / mobFactor - lambdadVg / lengthFactor;
    double mobD = mobFactordVd / mobFactor - lambdadVd / lengthFactor;
    double mobB = mobFactordVb / mobFactor - lambdadVb / lengthFactor;
    if (vds <= 1e-10) {
        if (vgs > von)
            gds = betaEff * (vgs - vflat - gammaEff * drainRootSlope);
        else if (weak)
            gds = betaEff * (von - vflat - gammaEff * drainRootSlope) *
                  std::exp(weakArg * (vgs - von));
    } else if (vgs > von && vds <= vdsat) {
        idrain =
            betaEff * ((vgs - vflat - slope * vds / 2) * vds - twoThirds * gammaEff * bodyCharge);
        gm = idrain * mobG + betaEff * vds;
        gds = idrain * mobD + betaEff * (vgs - vflat - slope * vds - gammaEff * drainRootSlope -
                                         twoThirds * bodyCharge * body.dVd);
        gmbs = idrain * mobB -
               betaEff * (bodyChargedVb + twoThirds * bodyCharge * body.dVb - narrowTerm * vds);
    } else if (vgs > von) {
        double satDrive = vgs - vflat - slope * vdsat - gammaEff * satRootSlope;
        idrain = betaEff *
                 ((vgs - vflat - slope * vdsat / 2) * vdsat - twoThirds * gammaEff * bodyChargeSat);
        gm = idrain * mobG + betaEff * (vdsat + satDrive * vdsatdVg);
        gds = -idrain * lambdadVd / lengthFactor - betaEff * twoThirds * bodyChargeSat * body.dVd;
        gmbs =
            idrain * mobB + betaEff * (satDrive * vdsatdVb - bodyChargeSatdVb -
                                       twoThirds * bodyChargeSat * body.dVb + narrowTerm * vdsat);
    } else if (vdsat > 0) {
        // Weak inversion: the current at the turn-on voltage, falling off
        // exponentially below it. Without a saturation voltage no current
        // flows (all four stay 0, as below the threshold).
        bool sat = vds > vdsat;
        double vdsOn = std::fmin(vds, vdsat);
        double rootOnSlope = sat ? satRootSlope : drainRootSlope;
        double chargeOn = sat ? bodyChargeSat : bodyCharge;
        double chargeOndVb = sat ? bodyChargeSatdVb : bodyChargedVb;
        double idOn =
            betaEff * ((von - vflat - slope * vdsOn / 2) * vdsOn - twoThirds * gammaEff * chargeOn);
        double idOndVd = betaEff * (von - vflat - slope * vdsOn - gammaEff * rootOnSlope);
        double gdsOn = -idOn * lambdadVd / lengthFactor - betaEff * twoThirds * chargeOn * body.dVd;
        if (vds < vdsat) gdsOn += idOndVd;
        double gmbsOn = betaEff * ((vondVb + narrowTerm) * vdsOn - twoThirds * chargeOn * body.dVb -
                                   chargeOndVb) -
                        idOn * lambdadVb / lengthFactor;
        if (sat) gmbsOn += idOndVd * vdsatdVb;
        // Here the saturation voltage and lambda were taken at the turn-on
        // voltage, not at vgs: the gate voltage enters through the
        // exponential alone, and the turn-on voltage's slopes by the drain
        // and bulk voltages reach the current at it through these.
        double idOndVon = -idOn * lambdadVg / lengthFactor;
        if (sat) idOndVon += idOndVd * vdsatdVg;
        gdsOn += (idOndVon + betaEff * vdsOn) * vondVd;
        gmbsOn += idOndVon * vondVb;
        double weakFactor = std::exp(weakArg * (vgs - von));
        idrain = idOn * weakFactor;
        gm = idrain * weakArg;
        double weakTerm = gm * (vgs - von) / ssSlope;
        gds = gdsOn * weakFactor - gm * vondVd - weakTerm * ssSlopedVd;
        gmbs = gmbsOn * weakFactor - gm * vondVb - weakTerm * ssSlopedVb;
    }
    out = {idrain, gm, gds, gmbs, von, vdsat};
}
