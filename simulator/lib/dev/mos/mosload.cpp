// MOSFET family: the load sequence of the three levels. Voltages, limiting,
// bulk junctions, Meyer gate charges, integration and the stamps are shared;
// each level brings its own drain-current block.
#include "mosdefs.h"

#include <algorithm>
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
// that a large forward step stays finite; gsat is isat / vt.
void junction(double v, double isat, double gsat, double vt, double gmin, double *g, double *i)
{
    if (v <= 0) {
        *g = gsat;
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

// The instances a load evaluates together: each step runs over the whole
// run before the next, so that the long chains of divisions, roots and
// exponentials of one instance overlap with those of the others, and the
// charges are integrated many at a time. Every instance is still worked out
// exactly as alone, and the stamps are added in the order of the instances.
constexpr int MOS_RUN = 64;

// How many instances ahead of the one evaluated its states are fetched;
// its record is asked for twice as far ahead, so that the state's place in
// it is there when the states are asked for.
constexpr int MOS_AHEAD = 4;

// Asks for the lines of an instance's record the load reads, up to its
// matrix elements.
void prefetchRecord(const MOSinstance *h)
{
    const char *p = reinterpret_cast<const char *>(h);
    const char *end = reinterpret_cast<const char *>(&h->MOSsPdPptr + 1);
    for (; p < end; p += 64)
        __builtin_prefetch(p);
}

// Asks for an instance's last three states.
void prefetchStates(const CKTcircuit *ckt, const MOSinstance *h)
{
    for (int k = 0; k < 3; k++) {
        const double *s = ckt->CKTstates[k] + h->MOSstate;
        __builtin_prefetch(s);
        __builtin_prefetch(s + 8);
        __builtin_prefetch(s + MOSnumStates - 1);
    }
}

// Asks for the matrix elements and right-hand side entries an instance's
// stamp adds to (its record is at hand).
void prefetchStamp(const CKTcircuit *ckt, const MOSinstance *h)
{
    for (const double *e :
         {h->MOSdDptr,  h->MOSgGptr,   h->MOSsSptr,  h->MOSbBptr,  h->MOSdPdPptr, h->MOSsPsPptr,
          h->MOSdDPptr, h->MOSgBptr,   h->MOSgDPptr, h->MOSgSPptr, h->MOSsSPptr,  h->MOSbDPptr,
          h->MOSbSPptr, h->MOSdPsPptr, h->MOSdPdptr, h->MOSbGptr,  h->MOSdPgptr,  h->MOSsPgptr,
          h->MOSsPsptr, h->MOSdPbptr,  h->MOSsPbptr, h->MOSsPdPptr})
        if (e) __builtin_prefetch(e, 1);
    __builtin_prefetch(ckt->CKTrhs + h->MOSgNode, 1);
    __builtin_prefetch(ckt->CKTrhs + h->MOSdNodePrime, 1);
}

// One instance's evaluation within a run.
struct Eval {
    MOSinstance *h;
    Volts v;
    double xfact;
    MOSchannel ch;
    GateCaps c;
    GateCompanion gc;
};

// Steps 2 to 8, 11 and 12: voltages, junction currents, drain current, the
// convergence flag and the voltages kept.
void evaluate(CKTcircuit *ckt, const MOSmodel *m, const MOSlevel &lev, Eval &e)
{
    MOSinstance *h = e.h;
    Volts &v = e.v;
    double vt = h->MOSvt;
    int check = voltages(ckt, m, h, vt, v, &e.xfact);

    double gmin = ckt->CKTgmin;
    junction(v.vbs, h->MOSsourceSat, h->MOSsourceSatOverVt, vt, gmin, &h->MOSgbs, &h->MOSibs);
    junction(v.vbd, h->MOSdrainSat, h->MOSdrainSatOverVt, vt, gmin, &h->MOSgbd, &h->MOSibd);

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
    MOSchannel &ch = e.ch;
    lev.drain(m, h, b, ch);
    h->MOSgm = ch.gm;
    h->MOSgds = ch.gds;
    h->MOSgmbs = ch.gmbs;

    h->MOSvon = m->MOStype * ch.von;
    h->MOSvdsat = m->MOStype * ch.vdsat;
    h->MOSid = h->MOSmode * ch.cdrain - h->MOSibd;

    int mode = ckt->CKTmode;
    bool off = h->MOSgiven & MOS_OFF_GIVEN;
    if ((!off || !(mode & (INIT_FIX | INIT_SMALL_SIGNAL))) && check == 1) {
        DEVnonconverged(ckt, h);
    }

    double *s0 = ckt->CKTstates[0] + h->MOSstate;
    s0[MOSvbs] = v.vbs;
    s0[MOSvbd] = v.vbd;
    s0[MOSvgs] = v.vgs;
    s0[MOSvds] = v.vds;
}

// Steps 10 and 15: in a transient, the junction charges (and, past its
// first point, the gate charges) of a run integrated together, and their
// companions.
int integrateRun(CKTcircuit *ckt, Eval *run, int count)
{
    int mode = ckt->CKTmode;
    if (!((mode & MODE_TRANSIENT) || ((mode & INIT_TRANSIENT) && !(mode & MODE_USE_IC)))) return 0;
    const bool gates = (mode & MODE_TRANSIENT) && !(mode & INIT_TRANSIENT);
    const int per = gates ? 5 : 2;
    int slots[5 * MOS_RUN];
    double caps[5 * MOS_RUN], geq[5 * MOS_RUN], ceq[5 * MOS_RUN];
    double *states0 = ckt->CKTstates[0];
    for (int i = 0; i < count; i++) {
        const Eval &e = run[i];
        const int st = e.h->MOSstate;
        int *slot = slots + per * i;
        double *cap = caps + per * i;
        slot[0] = st + MOSqbd;
        slot[1] = st + MOSqbs;
        cap[0] = e.h->MOScapbd;
        cap[1] = e.h->MOScapbs;
        if (!gates) continue;
        slot[2] = st + MOSqgs;
        slot[3] = st + MOSqgd;
        slot[4] = st + MOSqgb;
        cap[2] = e.c.gs;
        cap[3] = e.c.gd;
        cap[4] = e.c.gb;
        if (e.c.gs == 0) states0[st + MOScqgs] = 0;
        if (e.c.gd == 0) states0[st + MOScqgd] = 0;
        if (e.c.gb == 0) states0[st + MOScqgb] = 0;
    }
    int error = NIintegrateMany(ckt, slots, caps, per * count, geq, ceq);
    if (error) return error;
    double ag0 = ckt->CKTag[0];
    for (int i = 0; i < count; i++) {
        Eval &e = run[i];
        MOSinstance *h = e.h;
        const double *s0 = states0 + h->MOSstate;
        const double *g = geq + per * i;
        const double *c = ceq + per * i;
        h->MOSgbd += g[0];
        h->MOSibd += s0[MOScqbd];
        h->MOSid -= s0[MOScqbd];
        h->MOSgbs += g[1];
        h->MOSibs += s0[MOScqbs];
        if (!gates) continue;
        GateCompanion &gc = e.gc;
        gc.gcgs = g[2];
        gc.gcgd = g[3];
        gc.gcgb = g[4];
        gc.ceqgs = c[2] - gc.gcgs * e.v.vgs + ag0 * s0[MOSqgs];
        gc.ceqgd = c[3] - gc.gcgd * e.v.vgd + ag0 * s0[MOSqgd];
        gc.ceqgb = c[4] - gc.gcgb * e.v.vgb + ag0 * s0[MOSqgb];
    }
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

// The whole sequence for a run of instances, step by step; the run starts
// at instance first of the model's table.
int loadRun(CKTcircuit *ckt, const MOSmodel *m, const MOSlevel &lev, Eval *run, int first,
            int count)
{
    MOSinstance *const *table = m->MOSinstTable;
    const int total = m->MOSinstCount;
    for (int i = 0; i < count; i++) {
        int k = first + i;
        if (k + 2 * MOS_AHEAD < total) prefetchRecord(table[k + 2 * MOS_AHEAD]);
        if (k + MOS_AHEAD < total) prefetchStates(ckt, table[k + MOS_AHEAD]);
        evaluate(ckt, m, lev, run[i]);
    }
    int mode = ckt->CKTmode;
    if (mode & (MODE_TRANSIENT | MODE_TRANSIENT_OP | INIT_SMALL_SIGNAL)) {
        for (int i = 0; i < count; i++) {
            junctionCharges(ckt, m, run[i].h, run[i].v);
            run[i].c = gateCharges(ckt, run[i].h, lev, run[i].v, run[i].ch, run[i].xfact);
        }
        int error = integrateRun(ckt, run, count);
        if (error) return error;
    }
    for (int i = 0; i < count; i++) {
        if (i + MOS_AHEAD < count) prefetchStamp(ckt, run[i + MOS_AHEAD].h);
        stamp(ckt, m, run[i].h, run[i].v, run[i].ch.cdrain, run[i].gc);
    }
    return 0;
}

} // namespace

int MOSload(GENmodel *models, CKTcircuit *ckt, const MOSlevel &lev)
{
    Eval run[MOS_RUN];
    for (MOSmodel *m = MOSasModel(models); m; m = m->MOSnextModel) {
        for (int first = 0; first < m->MOSinstCount; first += MOS_RUN) {
            int count = std::min(MOS_RUN, m->MOSinstCount - first);
            for (int i = 0; i < count; i++) {
                run[i].h = m->MOSinstTable[first + i];
                run[i].gc = GateCompanion{};
            }
            int error = loadRun(ckt, m, lev, run, first, count);
            if (error) return error;
        }
    }
    return 0;
}
