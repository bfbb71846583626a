// MOSFET level 3: the drain current of the semi-empirical short-channel
// model, with static feedback on the threshold, gate-field mobility
// reduction, velocity saturation, channel-length modulation and weak inversion.
#include "mos3defs.h"

#include <cmath>

namespace {

constexpr double COEFF0 = 0.0631353;
constexpr double COEFF1 = 0.8013292;
constexpr double COEFF2 = -0.01110777;

// The square root of the body potential at the source and its derivative.
struct BodyRoot {
    double phibs, sqphbs, dsqdvb;
};

BodyRoot bodyRoot(double phi, double vbs)
{
    if (vbs <= 0) {
        double phibs = phi - vbs;
        double sq = std::sqrt(phibs);
        return {phibs, sq, -0.5 / sq};
    }
    double sqphis = std::sqrt(phi);
    double sqphs3 = phi * sqphis;
    double sq = sqphis / (1 + vbs / (2 * phi));
    double phibs = sq * sq;
    return {phibs, sq, -phibs / (2 * sqphs3)};
}

// The short-channel factor of the body charge and its derivative.
void shortChannel(const MOSmodel *m, double L, const BodyRoot &r, double *fshort, double *dfsdvb)
{
    double xj = m->MOSxj, xd = m->MOSxd;
    if (xj == 0 || xd == 0) {
        *fshort = 1;
        *dfsdvb = 0;
        return;
    }
    double wps = xd * r.sqphbs;
    double oneoverxj = 1 / xj;
    double xjonxl = xj / L;
    double djonxj = m->MOSld * oneoverxj;
    double wponxj = wps * oneoverxj;
    double wconxj = COEFF0 + COEFF1 * wponxj + COEFF2 * wponxj * wponxj;
    double arga = wconxj + djonxj;
    double argc = wponxj / (1 + wponxj);
    double argb = std::sqrt(1 - argc * argc);
    *fshort = 1 - xjonxl * (arga * argb - djonxj);
    double dwpdvb = xd * r.dsqdvb;
    double dadvb = (COEFF1 + 2 * COEFF2 * wponxj) * dwpdvb * oneoverxj;
    double dbdvb = -argc * argc * (1 - argc) * dwpdvb / (argb * wps);
    *dfsdvb = -xjonxl * (dadvb * argb + arga * dbdvb);
}

// The shortening of the channel in saturation and its derivatives.
struct Shortening {
    double delxl, dldvd, ddldvg, ddldvd, ddldvb;
};

} // namespace

void MOS3drain(const MOSmodel *m, const MOSloadConsts *p, const MOSbias &b, MOSchannel &out)
{
    const double vbs = b.vbs, vgs = b.vgs, vds = b.vds, vt = b.vt, L = b.L;
    const double oneoverxl = 1 / L;
    const double eta = m->MOSeta * 8.15e-22 / (m->MOScoxPerArea * L * L * L);

    // Body effect with the short-channel and narrow-width corrections.
    BodyRoot r = bodyRoot(p->phiAtTemp, vbs);
    double fshort, dfsdvb;
    shortChannel(m, L, r, &fshort, &dfsdvb);
    double gammas = m->MOSgamma * fshort;
    double fbodys = 0.5 * gammas / (2 * r.sqphbs);
    double fnarrw = m->MOSnarrowFactor / p->w;
    double fbody = fbodys + fnarrw;
    double onfbdy = 1 / (1 + fbody);
    double dfbdvb = fbodys * (dfsdvb / fshort - r.dsqdvb / r.sqphbs);
    double qbonco = gammas * r.sqphbs + fnarrw * r.phibs;
    // phibs is the root squared on both branches, so its slope is
    // 2 sqphbs dsqdvb: -1 with a reverse-biased bulk, less above.
    double dqbdvb =
        gammas * r.dsqdvb + m->MOSgamma * dfsdvb * r.sqphbs + fnarrw * 2 * r.sqphbs * r.dsqdvb;

    // Threshold with static feedback, and weak inversion.
    double vth = m->MOStype * p->vbiAtTemp - eta * vds + qbonco;
    double dvtdvd = -eta;
    double dvtdvb = dqbdvb;
    double von = vth;
    double xn = 1, dxndvb = 0, dvodvd = 0, dvodvb = 0;
    bool weak = m->MOSnfs != 0;
    if (weak) {
        double csonco = 1.6021918000000002e-15 * m->MOSnfs * L * p->w / b.oxideCap;
        double cdonco = qbonco / (2 * r.phibs);
        xn = 1 + csonco + cdonco;
        von = vth + vt * xn;
        dxndvb = dqbdvb / (2 * r.phibs) - qbonco * r.dsqdvb / (r.phibs * r.sqphbs);
        dvodvd = dvtdvd;
        dvodvb = dvtdvb + vt * dxndvb;
    } else if (vgs <= von) {
        out = {0, 0, 0, 0, von, 0};
        return;
    }

    // Below the current is a function of vgst = vgsx - vth, of vdsx and of
    // the bulk voltage. The drain voltage enters through vth only by the
    // static feedback: gm and gmbs below are the slopes at a fixed vth, and
    // the feedback's share of gds, -dvtdvd times the slope by vgsx, is
    // added once the current is complete.

    // Mobility reduction by the gate field.
    double vgsx = std::fmax(vgs, von);
    double vgst = vgsx - vth;
    double onfg = 1 + m->MOStheta * vgst;
    double fgate = 1 / onfg;
    double us = p->u0AtTemp * fgate * 1e-4;
    double dfgdvg = -m->MOStheta * fgate * fgate;
    double dfgdvb = -dfgdvg * dvtdvb;

    // Saturation voltage.
    double vdsat = vgst * onfbdy;
    double vdsc = 0, onvdsc = 0, dvsdvg, dvsdvb;
    const bool velocity = m->MOSvmax > 0;
    if (!velocity) {
        dvsdvg = onfbdy;
        dvsdvb = -onfbdy * (dvtdvb + vdsat * dfbdvb);
    } else {
        vdsc = L * m->MOSvmax / us;
        onvdsc = 1 / vdsc;
        double arga = vgst * onfbdy;
        double argb = std::sqrt(arga * arga + vdsc * vdsc);
        vdsat = arga + vdsc - argb;
        double dvsdga = (1 - arga / argb) * onfbdy;
        dvsdvg = dvsdga - (1 - vdsc / argb) * vdsc * dfgdvg * onfg;
        dvsdvb = -dvsdvg * dvtdvb - arga * dvsdga * dfbdvb;
    }

    // Linear-region current.
    double vdsx = std::fmin(vds, vdsat);
    double beta = b.beta * fgate;
    if (vdsx == 0) {
        double gds = beta * vgst;
        if (weak && vgs < von) gds *= std::exp((vgs - von) / (vt * xn));
        out = {0, 0, gds, 0, von, vdsat};
        return;
    }
    double cdnorm = vdsx * (vgst - 0.5 * (1 + fbody) * vdsx);
    double cd1 = b.beta * cdnorm;
    double cdrain = beta * cdnorm;
    double gm = beta * vdsx + dfgdvg * cd1;
    double gds = beta * (vgst - (1 + fbody) * vdsx); // the slope by vdsx
    double gmbs = beta * (-0.5 * dfbdvb * vdsx - dvtdvb) * vdsx + dfgdvb * cd1;

    // Velocity saturation.
    double fdrain = 1, dfddvg = 0, dfddvd = 0, dfddvb = 0;
    if (velocity) {
        fdrain = 1 / (1 + vdsx * onvdsc);
        double fd2 = fdrain * fdrain;
        double arga = fd2 * vdsx * onvdsc * onfg;
        dfddvg = -dfgdvg * arga;
        dfddvd = -fd2 * onvdsc;
        dfddvb = -dfgdvb * arga;
        gm = fdrain * gm + dfddvg * cdrain;
        gds = fdrain * gds + dfddvd * cdrain;
        gmbs = fdrain * gmbs + dfddvb * cdrain;
        cdrain = fdrain * cdrain;
    }

    // Channel-length modulation. In saturation vdsx is vdsat, so the slopes
    // by vdsx reach gm and gmbs through the saturation voltage's slopes.
    if (vds > vdsat) {
        bool shortens = true;
        Shortening s{};
        double alpha = m->MOSalpha, kappa = m->MOSkappa;
        if (!velocity) {
            s.delxl = std::sqrt(kappa * alpha * (vds - vdsat));
            s.dldvd = 0.5 * s.delxl / (vds - vdsat);
            s.ddldvd = -s.dldvd;
        } else if (alpha == 0) {
            shortens = false;
        } else {
            double cdsat = cdrain;
            double gdsat = std::fmax(1e-12, cdsat * (1 - fdrain) * onvdsc);
            double gdoncd = gdsat / cdsat;
            double gdonfd = gdsat / (1 - fdrain);
            double gdonfg = gdsat * onfg;
            double dgdvg = gdoncd * gm - gdonfd * dfddvg + gdonfg * dfgdvg;
            double dgdvd = gdoncd * gds - gdonfd * dfddvd;
            double dgdvb = gdoncd * gmbs - gdonfd * dfddvb + gdonfg * dfgdvb;
            double emax = (b.badMos3 ? 1.0 : kappa) * cdsat * oneoverxl / gdsat;
            double emoncd = emax / cdsat;
            double emongd = emax / gdsat;
            double demdvg = emoncd * gm - emongd * dgdvg;
            double demdvd = emoncd * gds - emongd * dgdvd;
            double demdvb = emoncd * gmbs - emongd * dgdvb;
            double arga = 0.5 * emax * alpha;
            double argc = kappa * alpha;
            double argb = std::sqrt(arga * arga + argc * (vds - vdsat));
            // With kappa 0 there is no saturation field and no shortening.
            shortens = argb > 0;
            if (shortens) {
                s.delxl = argb - arga;
                s.dldvd = argc / (2 * argb);
                double dldem = 0.5 * (arga / argb - 1) * alpha;
                s.ddldvg = dldem * demdvg;
                s.ddldvd = dldem * demdvd - s.dldvd;
                s.ddldvb = dldem * demdvb;
            }
        }
        if (shortens) {
            // Punch-through: the shortening stays below the channel length.
            if (s.delxl > 0.5 * L) {
                s.delxl = L - L * L / (4 * s.delxl);
                double arga = 4 * (L - s.delxl) * (L - s.delxl) / (L * L);
                s.ddldvg *= arga;
                s.ddldvd *= arga;
                s.ddldvb *= arga;
                s.dldvd *= arga;
            }
            double xlfact = 1 / (1 - s.delxl * oneoverxl);
            cdrain *= xlfact;
            double diddl = cdrain / (L - s.delxl);
            gm = gm * xlfact + diddl * s.ddldvg;
            double gds0 = gds * xlfact + diddl * s.ddldvd;
            gmbs = gmbs * xlfact + diddl * s.ddldvb;
            gm += gds0 * dvsdvg;
            gmbs += gds0 * dvsdvb;
            gds = diddl * s.dldvd;
        } else {
            gm += gds * dvsdvg;
            gmbs += gds * dvsdvb;
            gds = 0;
        }
    }
    gds -= dvtdvd * gm; // static feedback

    // Weak inversion below the turn-on voltage.
    if (vgs < von) {
        double onxn = 1 / xn;
        double ondvt = onxn / vt;
        double wfact = std::exp((vgs - von) * ondvt);
        cdrain *= wfact;
        // Above, vgsx is von: the gate voltage enters through the
        // exponential alone, and gm was the slope by von.
        double gms = gm * wfact;
        double gmw = cdrain * ondvt;
        gm = gmw;
        gds = gds * wfact + (gms - gmw) * dvodvd;
        gmbs = gmbs * wfact + (gms - gmw) * dvodvb - gmw * (vgs - von) * onxn * dxndvb;
    }
    out = {cdrain, gm, gds, gmbs, von, vdsat};
}
