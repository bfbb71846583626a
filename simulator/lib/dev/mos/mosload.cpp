// MOSFET family: the load sequence of the three levels. Voltages, limiting,
// bulk junctions, Meyer gate charges, integration and the stamps are shared;
// each level brings its own drain-current block.
#include "mosdefs.h"

#include <cmath>

#include "devshare.h"
#include "devsup.h"
#include "frontend.h"

namespace {

// arg to the power -mj, a reciprocal root for mj = 0.5.
inline double grading(double mj, double arg)
{
    return mj == 0.5 ? 1 / std::sqrt(arg) : std::exp(-mj * std::log(arg));
}

// x / (1 - mj), by the exact reciprocal where there is one.
inline double overOneLess(double x, double mj, double recip)
{
    return recip != 0 ? x * recip : x / (1 - mj);
}

} // namespace

// Step 9: the charge and capacitance of one bulk junction.
void MOSjunctionCharge(const MOSmodel *m, const MOSinstance *h, double v, double c0, double csw0,
                       double intercept, double slope, double offset, double *q, double *cap)
{
    if (c0 == 0 && csw0 == 0) {
        *q = 0;
        *cap = 0;
    } else if (v < h->MOSfcpbAtTemp) {
        double arg = 1 - v / h->MOSpbAtTemp;
        double sarg = grading(m->MOSmj, arg);
        // Equal gradings (as by default) have the same factor.
        double sargsw = m->MOSmjsw == m->MOSmj ? sarg : grading(m->MOSmjsw, arg);
        *q = h->MOSpbAtTemp * (overOneLess(c0 * (1 - arg * sarg), m->MOSmj, m->MOSmjRecip) +
                               overOneLess(csw0 * (1 - arg * sargsw), m->MOSmjsw, m->MOSmjswRecip));
        *cap = c0 * sarg + csw0 * sargsw;
    } else {
        *q = offset + v * (intercept + v * slope / 2);
        *cap = intercept + slope * v;
    }
}

namespace {

// One instance's voltages in the n-channel sense; source and drain are the
// internal nodes.
struct Volts {
    double vbs, vgs, vds, vbd, vgd, vgb;
};

// The gate charge companions.
struct GateCompanion {
    double gcgs = 0, ceqgs = 0, gcgd = 0, ceqgd = 0, gcgb = 0, ceqgb = 0;
};

// Step 2.1 of the sequence: the start voltages of a Newton run (initial
// conditions or the junction start), or zero for an instance that is off.
void startVoltages(const CKTcircuit *ckt, const MOSmodel *m, const MOSinstance *h, Volts &v)
{
    int mode = ckt->CKTmode;
    int type = m->MOStype;
    bool off = h->MOSgiven & MOS_OFF_GIVEN;
    if ((mode & INIT_JUNCTION) && !off) {
        v.vds = type * h->MOSicVDS;
        v.vgs = type * h->MOSicVGS;
        v.vbs = type * h->MOSicVBS;
        if (v.vds == 0 && v.vgs == 0 && v.vbs == 0 &&
            ((mode & (MODE_TRANSIENT | MODE_DC_OP | MODE_DC_SWEEP)) || !(mode & MODE_USE_IC))) {
            v.vbs = -1;
            v.vgs = type * h->MOSvtoAtTemp;
            v.vds = 0;
        }
    } else {
        v.vbs = v.vgs = v.vds = 0;
    }
}

// Step 2.2: the voltages extrapolated from the last two time points.
void predictVoltages(CKTcircuit *ckt, const MOSinstance *h, Volts &v)
{
    double xfact = ckt->CKTdelta / ckt->CKTdeltaOld[1];
    double *s0 = ckt->CKTstates[0] + h->MOSstate;
    const double *s1 = ckt->CKTstates[1] + h->MOSstate;
    const double *s2 = ckt->CKTstates[2] + h->MOSstate;
    double *out[3] = {&v.vbs, &v.vgs, &v.vds};
    const int slot[3] = {MOSvbs, MOSvgs, MOSvds};
    for (int i = 0; i < 3; i++) {
        s0[slot[i]] = s1[slot[i]];
        *out[i] = (1 + xfact) * s1[slot[i]] - xfact * s2[slot[i]];
    }
    s0[MOSvbd] = s0[MOSvbs] - s0[MOSvds];
}

// Step 3: the new voltages limited against those of the last evaluation.
// Sets *check to whether the junction limiter acted.
void limitVoltages(const CKTcircuit *ckt, const MOSmodel *m, const MOSinstance *h, double vt,
                   Volts &v, int *check)
{
    const double *s0 = ckt->CKTstates[0] + h->MOSstate;
    double vgd = v.vgs - v.vds;
    double oldVgs = s0[MOSvgs], oldVds = s0[MOSvds];
    double oldVgd = oldVgs - oldVds;
    double von = m->MOStype * h->MOSvon;
    if (oldVds >= 0) {
        v.vgs = DEVfetlim(v.vgs, oldVgs, von);
        v.vds = v.vgs - vgd;
        v.vds = DEVlimvds(v.vds, oldVds);
    } else {
        vgd = DEVfetlim(vgd, oldVgd, von);
        v.vds = v.vgs - vgd;
        if (!ckt->CKTfixLimit) v.vds = -DEVlimvds(-v.vds, -oldVds);
        v.vgs = vgd + v.vds;
    }
    if (v.vds >= 0) {
        v.vbs = DEVpnjlim(v.vbs, s0[MOSvbs], vt, h->MOSsourceVcrit, check);
    } else {
        double vbd = DEVpnjlim(v.vbs - v.vds, s0[MOSvbd], vt, h->MOSdrainVcrit, check);
        v.vbs = vbd + v.vds;
    }
}

// Steps 2 to 4: the voltages of this evaluation. Answers the Check flag
// (1: not converged) and the predictor's xfact.
int voltages(CKTcircuit *ckt, const MOSmodel *m, MOSinstance *h, double vt, Volts &v, double *xfact)
{
    int mode = ckt->CKTmode;
    bool off = h->MOSgiven & MOS_OFF_GIVEN;
    int check = 1;
    *xfact = 0;
    if (!(mode & (INIT_FLOAT | INIT_SMALL_SIGNAL | INIT_TRANSIENT | INIT_PREDICT)) &&
        !((mode & INIT_FIX) && !off)) {
        startVoltages(ckt, m, h, v);
    } else {
        if (mode & (INIT_TRANSIENT | INIT_PREDICT)) {
            predictVoltages(ckt, h, v);
            *xfact = ckt->CKTdelta / ckt->CKTdeltaOld[1];
        } else {
            const double *x = ckt->CKTrhsOld;
            int type = m->MOStype;
            double vs = x[h->MOSsNodePrime];
            v.vbs = type * (x[h->MOSbNode] - vs);
            v.vgs = type * (x[h->MOSgNode] - vs);
            v.vds = type * (x[h->MOSdNodePrime] - vs);
        }
        limitVoltages(ckt, m, h, vt, v, &check);
    }
    v.vbd = v.vbs - v.vds;
    v.vgd = v.vgs - v.vds;
    v.vgb = v.vgs - v.vbs;
    return check;
}

// Step 5: a bulk junction's current and conductance, the exponent capped so
// that a large forward step stays finite.
void junction(double v, double isat, double vt, double gmin, double *g, double *i)
{
    if (v <= 0) {
        *g = isat / vt;
        *i = *g * v;
        *g += gmin;
    } else {
        double e = std::exp(std::fmin(v / vt, 709.0));
        *g = isat * e / vt + gmin;
        *i = isat * (e - 1);
    }
}

// Step 9: the junction charges and capacitances.
void junctionCharges(CKTcircuit *ckt, const MOSmodel *m, MOSinstance *h, const Volts &v)
{
    double *s0 = ckt->CKTstates[0] + h->MOSstate;
    MOSjunctionCharge(m, h, v.vbd, h->MOScbd0, h->MOScbdsw0, h->MOSbdCapIntercept, h->MOSbdCapSlope,
                      h->MOSbdChargeOffset, &s0[MOSqbd], &h->MOScapbd);
    MOSjunctionCharge(m, h, v.vbs, h->MOScbs0, h->MOScbssw0, h->MOSbsCapIntercept, h->MOSbsCapSlope,
                      h->MOSbsChargeOffset, &s0[MOSqbs], &h->MOScapbs);
}

// The capacitances the gate charges are integrated with.
struct GateCaps {
    double gs, gd, gb;
};

// Steps 13 and 14: Meyer capacitances and gate charges.
GateCaps gateCharges(CKTcircuit *ckt, const MOSinstance *h, const MOSlevel &lev, const Volts &v,
                     const MOSchannel &ch, double xfact)
{
    double *s0 = ckt->CKTstates[0] + h->MOSstate;
    const double *s1 = ckt->CKTstates[1] + h->MOSstate;
    const double *s2 = ckt->CKTstates[2] + h->MOSstate;
    int mode = ckt->CKTmode;
    if (h->MOSmode > 0)
        DEVqmeyer(v.vgs, v.vgd, v.vgb, ch.von, ch.vdsat, &s0[MOScapgs], &s0[MOScapgd],
                  &s0[MOScapgb], h->MOSphiAtTemp, h->MOSoxideCap);
    else
        DEVqmeyer(v.vgd, v.vgs, v.vgb, ch.von, ch.vdsat, &s0[MOScapgd], &s0[MOScapgs],
                  &s0[MOScapgb], h->MOSphiAtTemp, h->MOSoxideCap);
    double vgs1 = s1[MOSvgs];
    double vgd1 = vgs1 - s1[MOSvds];
    double vgb1 = vgs1 - s1[MOSvbs];

    bool doubled =
        (mode & MODE_TRANSIENT_OP) || (lev.doubledSmallSignalCaps && (mode & INIT_SMALL_SIGNAL));
    GateCaps c;
    if (doubled) {
        c.gs = 2 * s0[MOScapgs] + h->MOSovlgs;
        c.gd = 2 * s0[MOScapgd] + h->MOSovlgd;
        c.gb = 2 * s0[MOScapgb] + h->MOSovlgb;
    } else {
        c.gs = s0[MOScapgs] + s1[MOScapgs] + h->MOSovlgs;
        c.gd = s0[MOScapgd] + s1[MOScapgd] + h->MOSovlgd;
        c.gb = s0[MOScapgb] + s1[MOScapgb] + h->MOSovlgb;
    }

    if (mode & (INIT_TRANSIENT | INIT_PREDICT)) {
        for (int slot : {MOSqgs, MOSqgd, MOSqgb})
            s0[slot] = (1 + xfact) * s1[slot] - xfact * s2[slot];
    } else if (mode & MODE_TRANSIENT) {
        s0[MOSqgs] = s1[MOSqgs] + (v.vgs - vgs1) * c.gs;
        s0[MOSqgd] = s1[MOSqgd] + (v.vgd - vgd1) * c.gd;
        s0[MOSqgb] = s1[MOSqgb] + (v.vgb - vgb1) * c.gb;
    } else {
        s0[MOSqgs] = c.gs * v.vgs;
        s0[MOSqgd] = c.gd * v.vgd;
        s0[MOSqgb] = c.gb * v.vgb;
    }
    return c;
}

// Steps 10 and 15: in a transient, the junction charges (and, past its
// first point, the gate charges) integrated together, and their companions.
int integrateCharges(CKTcircuit *ckt, MOSinstance *h, const Volts &v, const GateCaps &c,
                     GateCompanion &gc)
{
    int mode = ckt->CKTmode;
    if (!((mode & MODE_TRANSIENT) || ((mode & INIT_TRANSIENT) && !(mode & MODE_USE_IC)))) return 0;
    double *s0 = ckt->CKTstates[0] + h->MOSstate;
    const int st = h->MOSstate;
    const int slots[5] = {st + MOSqbd, st + MOSqbs, st + MOSqgs, st + MOSqgd, st + MOSqgb};
    const double caps[5] = {h->MOScapbd, h->MOScapbs, c.gs, c.gd, c.gb};
    const bool gates = (mode & MODE_TRANSIENT) && !(mode & INIT_TRANSIENT);
    if (gates) {
        if (c.gs == 0) s0[MOScqgs] = 0;
        if (c.gd == 0) s0[MOScqgd] = 0;
        if (c.gb == 0) s0[MOScqgb] = 0;
    }
    double geq[5], ceq[5];
    int error = NIintegrateMany(ckt, slots, caps, gates ? 5 : 2, geq, ceq);
    if (error) return error;
    h->MOSgbd += geq[0];
    h->MOSibd += s0[MOScqbd];
    h->MOSid -= s0[MOScqbd];
    h->MOSgbs += geq[1];
    h->MOSibs += s0[MOScqbs];
    if (!gates) return 0;
    double ag0 = ckt->CKTag[0];
    gc.gcgs = geq[2];
    gc.gcgd = geq[3];
    gc.gcgb = geq[4];
    gc.ceqgs = ceq[2] - gc.gcgs * v.vgs + ag0 * s0[MOSqgs];
    gc.ceqgd = ceq[3] - gc.gcgd * v.vgd + ag0 * s0[MOSqgd];
    gc.ceqgb = ceq[4] - gc.gcgb * v.vgb + ag0 * s0[MOSqgb];
    return 0;
}

// Steps 16 and 17: the right-hand side and the matrix. Ground's entry of
// the right-hand side is no equation: nothing is added to it.
void stamp(CKTcircuit *ckt, const MOSmodel *m, MOSinstance *h, const Volts &v, double cdrain,
           const GateCompanion &gc)
{
    double type = m->MOStype;
    double gmin = ckt->CKTgmin;
    double ceqbs = type * (h->MOSibs - (h->MOSgbs - gmin) * v.vbs);
    double ceqbd = type * (h->MOSibd - (h->MOSgbd - gmin) * v.vbd);
    double xnrm, xrev, cdreq;
    if (h->MOSmode > 0) {
        xnrm = 1;
        xrev = 0;
        cdreq = type * (cdrain - h->MOSgds * v.vds - h->MOSgm * v.vgs - h->MOSgmbs * v.vbs);
    } else {
        xnrm = 0;
        xrev = 1;
        cdreq = -type * (cdrain + h->MOSgds * v.vds - h->MOSgm * v.vgd - h->MOSgmbs * v.vbd);
    }
    double *rhs = ckt->CKTrhs;
    if (h->MOSgNode) rhs[h->MOSgNode] -= type * (gc.ceqgs + gc.ceqgd + gc.ceqgb);
    if (h->MOSbNode) rhs[h->MOSbNode] -= ceqbs + ceqbd - type * gc.ceqgb;
    if (h->MOSdNodePrime) rhs[h->MOSdNodePrime] += ceqbd - cdreq + type * gc.ceqgd;
    if (h->MOSsNodePrime) rhs[h->MOSsNodePrime] += cdreq + ceqbs + type * gc.ceqgs;

    double dc = h->MOSdrainConductance, sc = h->MOSsourceConductance;
    double gm = h->MOSgm, gds = h->MOSgds, gmbs = h->MOSgmbs;
    double gbd = h->MOSgbd, gbs = h->MOSgbs;
    MOSaddTo(h->MOSdDptr, dc);
    MOSaddTo(h->MOSgGptr, gc.gcgd + gc.gcgs + gc.gcgb);
    MOSaddTo(h->MOSsSptr, sc);
    MOSaddTo(h->MOSbBptr, gbd + gbs + gc.gcgb);
    MOSaddTo(h->MOSdPdPptr, dc + gds + gbd + xrev * (gm + gmbs) + gc.gcgd);
    MOSaddTo(h->MOSsPsPptr, sc + gds + gbs + xnrm * (gm + gmbs) + gc.gcgs);
    MOSsubtractFrom(h->MOSdDPptr, dc);
    MOSsubtractFrom(h->MOSgBptr, gc.gcgb);
    MOSsubtractFrom(h->MOSgDPptr, gc.gcgd);
    MOSsubtractFrom(h->MOSgSPptr, gc.gcgs);
    MOSsubtractFrom(h->MOSsSPptr, sc);
    MOSsubtractFrom(h->MOSbGptr, gc.gcgb);
    MOSsubtractFrom(h->MOSbDPptr, gbd);
    MOSsubtractFrom(h->MOSbSPptr, gbs);
    MOSsubtractFrom(h->MOSdPdptr, dc);
    MOSaddTo(h->MOSdPgptr, (xnrm - xrev) * gm - gc.gcgd);
    MOSaddTo(h->MOSdPbptr, -gbd + (xnrm - xrev) * gmbs);
    MOSsubtractFrom(h->MOSdPsPptr, gds + xnrm * (gm + gmbs));
    MOSsubtractFrom(h->MOSsPgptr, (xnrm - xrev) * gm + gc.gcgs);
    MOSsubtractFrom(h->MOSsPsptr, sc);
    MOSsubtractFrom(h->MOSsPbptr, gbs + (xnrm - xrev) * gmbs);
    MOSsubtractFrom(h->MOSsPdPptr, gds + xrev * (gm + gmbs));
}

// The whole sequence for one instance.
int loadInstance(CKTcircuit *ckt, const MOSmodel *m, MOSinstance *h, const MOSlevel &lev)
{
    double vt = h->MOSvt;
    Volts v;
    double xfact;
    int check = voltages(ckt, m, h, vt, v, &xfact);

    double gmin = ckt->CKTgmin;
    junction(v.vbs, h->MOSsourceSat, vt, gmin, &h->MOSgbs, &h->MOSibs);
    junction(v.vbd, h->MOSdrainSat, vt, gmin, &h->MOSgbd, &h->MOSibd);

    h->MOSmode = v.vds >= 0 ? 1 : -1;
    MOSbias b;
    if (h->MOSmode > 0) {
        b.vbs = v.vbs;
        b.vgs = v.vgs;
        b.vds = v.vds;
    } else {
        b.vbs = v.vbd;
        b.vgs = v.vgd;
        b.vds = -v.vds;
    }
    b.vt = vt;
    b.L = h->MOSleff;
    b.beta = h->MOSbeta;
    b.oxideCap = h->MOSoxideCap;
    b.badMos3 = ckt->CKTbadMos3;
    MOSchannel ch;
    lev.drain(m, h, b, ch);
    h->MOSgm = ch.gm;
    h->MOSgds = ch.gds;
    h->MOSgmbs = ch.gmbs;

    h->MOSvon = m->MOStype * ch.von;
    h->MOSvdsat = m->MOStype * ch.vdsat;
    h->MOSid = h->MOSmode * ch.cdrain - h->MOSibd;

    int mode = ckt->CKTmode;
    bool charges = mode & (MODE_TRANSIENT | MODE_TRANSIENT_OP | INIT_SMALL_SIGNAL);
    if (charges) junctionCharges(ckt, m, h, v);

    bool off = h->MOSgiven & MOS_OFF_GIVEN;
    if ((!off || !(mode & (INIT_FIX | INIT_SMALL_SIGNAL))) && check == 1) {
        DEVnonconverged(ckt, h);
    }

    double *s0 = ckt->CKTstates[0] + h->MOSstate;
    s0[MOSvbs] = v.vbs;
    s0[MOSvbd] = v.vbd;
    s0[MOSvgs] = v.vgs;
    s0[MOSvds] = v.vds;

    GateCompanion gc;
    if (charges) {
        GateCaps c = gateCharges(ckt, h, lev, v, ch, xfact);
        int error = integrateCharges(ckt, h, v, c, gc);
        if (error) return error;
    }
    stamp(ckt, m, h, v, ch.cdrain, gc);
    return 0;
}

} // namespace

int MOSload(GENmodel *models, CKTcircuit *ckt, const MOSlevel &lev)
{
    for (MOSmodel *m = MOSasModel(models); m; m = m->MOSnextModel) {
        for (MOSinstance *h = m->MOSinstances; h; h = h->MOSnextInstance) {
            int error = loadInstance(ckt, m, h, lev);
            if (error) return error;
        }
    }
    return 0;
}
