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

// Step 9: the charge and capacitance of one bulk junction; inlined into the
// load's loop, which calls it twice an instance.
[[gnu::always_inline]] inline void junctionCharge(const MOSmodel *m, const MOSloadConsts *p,
                                                  double v, double c0, double csw0,
                                                  double intercept, double slope, double offset,
                                                  double *q, double *cap)
{
    if (c0 == 0 && csw0 == 0) {
        *q = 0;
        *cap = 0;
    } else if (v < p->fcpbAtTemp) {
        double arg = 1 - v / p->pbAtTemp;
        double sarg = grading(m->MOSmj, arg);
        // Equal gradings (as by default) have the same factor.
        double sargsw = m->MOSmjsw == m->MOSmj ? sarg : grading(m->MOSmjsw, arg);
        *q = p->pbAtTemp * (overOneLess(c0 * (1 - arg * sarg), m->MOSmj, m->MOSmjRecip) +
                            overOneLess(csw0 * (1 - arg * sargsw), m->MOSmjsw, m->MOSmjswRecip));
        *cap = c0 * sarg + csw0 * sargsw;
    } else {
        *q = offset + v * (intercept + v * slope / 2);
        *cap = intercept + slope * v;
    }
}

} // namespace

void MOSjunctionCharge(const MOSmodel *m, const MOSloadConsts *p, double v, double c0, double csw0,
                       double intercept, double slope, double offset, double *q, double *cap)
{
    junctionCharge(m, p, v, c0, csw0, intercept, slope, offset, q, cap);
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
void predictVoltages(CKTcircuit *ckt, int state, Volts &v)
{
    double xfact = ckt->CKTdelta / ckt->CKTdeltaOld[1];
    double *s0 = ckt->CKTstates[0] + state;
    const double *s1 = ckt->CKTstates[1] + state;
    const double *s2 = ckt->CKTstates[2] + state;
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
void limitVoltages(const CKTcircuit *ckt, const MOSmodel *m, const MOSloadRec *r,
                   const MOSloadConsts *p, Volts &v, int *check)
{
    const double vt = p->vt;
    const double *s0 = ckt->CKTstates[0] + r->state;
    double vgd = v.vgs - v.vds;
    double oldVgs = s0[MOSvgs], oldVds = s0[MOSvds];
    double oldVgd = oldVgs - oldVds;
    double von = m->MOStype * r->von;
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
        v.vbs = DEVpnjlim(v.vbs, s0[MOSvbs], vt, p->sourceVcrit, check);
    } else {
        double vbd = DEVpnjlim(v.vbs - v.vds, s0[MOSvbd], vt, p->drainVcrit, check);
        v.vbs = vbd + v.vds;
    }
}

// Steps 2 to 4: the voltages of this evaluation of instance k of the
// model's table. Answers the Check flag (1: not converged) and the
// predictor's xfact.
int voltages(CKTcircuit *ckt, const MOSmodel *m, int k, const MOSloadRec *r, const MOSloadConsts *p,
             Volts &v, double *xfact)
{
    int mode = ckt->CKTmode;
    int check = 1;
    *xfact = 0;
    if (!(mode & (INIT_FLOAT | INIT_SMALL_SIGNAL | INIT_TRANSIENT | INIT_PREDICT)) &&
        !((mode & INIT_FIX) && !r->off)) {
        startVoltages(ckt, m, m->MOSinstTable[k], v);
    } else {
        if (mode & (INIT_TRANSIENT | INIT_PREDICT)) {
            predictVoltages(ckt, r->state, v);
            *xfact = ckt->CKTdelta / ckt->CKTdeltaOld[1];
        } else {
            const double *x = ckt->CKTrhsOld;
            int type = m->MOStype;
            double vs = x[r->sNodePrime];
            v.vbs = type * (x[r->bNode] - vs);
            v.vgs = type * (x[r->gNode] - vs);
            v.vds = type * (x[r->dNodePrime] - vs);
        }
        limitVoltages(ckt, m, r, p, v, &check);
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
void junctionCharges(CKTcircuit *ckt, const MOSmodel *m, MOSloadRec *r, const MOSloadConsts *p,
                     const Volts &v)
{
    double *s0 = ckt->CKTstates[0] + r->state;
    junctionCharge(m, p, v.vbd, p->cbd0, p->cbdsw0, p->bdCapIntercept, p->bdCapSlope,
                   p->bdChargeOffset, &s0[MOSqbd], &r->capbd);
    junctionCharge(m, p, v.vbs, p->cbs0, p->cbssw0, p->bsCapIntercept, p->bsCapSlope,
                   p->bsChargeOffset, &s0[MOSqbs], &r->capbs);
}

// The capacitances the gate charges are integrated with.
struct GateCaps {
    double gs, gd, gb;
};

// Steps 13 and 14: Meyer capacitances and gate charges.
GateCaps gateCharges(CKTcircuit *ckt, const MOSloadRec *r, const MOSloadConsts *p,
                     const MOSlevel &lev, const Volts &v, const MOSchannel &ch, double xfact)
{
    double *s0 = ckt->CKTstates[0] + r->state;
    const double *s1 = ckt->CKTstates[1] + r->state;
    const double *s2 = ckt->CKTstates[2] + r->state;
    int mode = ckt->CKTmode;
    if (r->mode > 0)
        DEVqmeyer(v.vgs, v.vgd, v.vgb, ch.von, ch.vdsat, &s0[MOScapgs], &s0[MOScapgd],
                  &s0[MOScapgb], p->phiAtTemp, p->oxideCap);
    else
        DEVqmeyer(v.vgd, v.vgs, v.vgb, ch.von, ch.vdsat, &s0[MOScapgd], &s0[MOScapgs],
                  &s0[MOScapgb], p->phiAtTemp, p->oxideCap);
    double vgs1 = s1[MOSvgs];
    double vgd1 = vgs1 - s1[MOSvds];
    double vgb1 = vgs1 - s1[MOSvbs];

    bool doubled =
        (mode & MODE_TRANSIENT_OP) || (lev.doubledSmallSignalCaps && (mode & INIT_SMALL_SIGNAL));
    GateCaps c;
    if (doubled) {
        c.gs = 2 * s0[MOScapgs] + p->ovlgs;
        c.gd = 2 * s0[MOScapgd] + p->ovlgd;
        c.gb = 2 * s0[MOScapgb] + p->ovlgb;
    } else {
        c.gs = s0[MOScapgs] + s1[MOScapgs] + p->ovlgs;
        c.gd = s0[MOScapgd] + s1[MOScapgd] + p->ovlgd;
        c.gb = s0[MOScapgb] + s1[MOScapgb] + p->ovlgb;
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

// How many instances ahead of the one evaluated its states are fetched.
constexpr int MOS_AHEAD = 4;

// Asks for an instance's last three states.
void prefetchStates(const CKTcircuit *ckt, int state)
{
    for (int k = 0; k < 3; k++) {
        const double *s = ckt->CKTstates[k] + state;
        __builtin_prefetch(s);
        __builtin_prefetch(s + 8);
        __builtin_prefetch(s + MOSnumStates - 1);
    }
}

// Asks for the load records of a run of instances.
void prefetchRecords(const MOSloadRec *first, int count)
{
    const char *p = reinterpret_cast<const char *>(first);
    const char *end = reinterpret_cast<const char *>(first + count);
    for (; p < end; p += 64)
        __builtin_prefetch(p);
}

// One instance's evaluation within a run.
struct Eval {
    int k; // in the model's table
    MOSloadRec *r;
    const MOSloadConsts *p;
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
    MOSloadRec *r = e.r;
    const MOSloadConsts *p = e.p;
    Volts &v = e.v;
    double vt = p->vt;
    int check = voltages(ckt, m, e.k, r, p, v, &e.xfact);

    double gmin = ckt->CKTgmin;
    junction(v.vbs, p->sourceSat, p->sourceSatOverVt, vt, gmin, &r->gbs, &r->ibs);
    junction(v.vbd, p->drainSat, p->drainSatOverVt, vt, gmin, &r->gbd, &r->ibd);

    r->mode = v.vds >= 0 ? 1 : -1;
    MOSbias b;
    if (r->mode > 0) {
        b.vbs = v.vbs;
        b.vgs = v.vgs;
        b.vds = v.vds;
    } else {
        b.vbs = v.vbd;
        b.vgs = v.vgd;
        b.vds = -v.vds;
    }
    b.vt = vt;
    b.L = p->leff;
    b.beta = p->beta;
    b.oxideCap = p->oxideCap;
    b.badMos3 = ckt->CKTbadMos3;
    MOSchannel &ch = e.ch;
    lev.drain(m, p, b, ch);
    r->gm = ch.gm;
    r->gds = ch.gds;
    r->gmbs = ch.gmbs;

    r->von = m->MOStype * ch.von;
    r->vdsat = m->MOStype * ch.vdsat;
    r->id = r->mode * ch.cdrain - r->ibd;

    int mode = ckt->CKTmode;
    if ((!r->off || !(mode & (INIT_FIX | INIT_SMALL_SIGNAL))) && check == 1) {
        DEVnonconverged(ckt, m->MOSinstTable[e.k]);
    }

    double *s0 = ckt->CKTstates[0] + r->state;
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
        const int st = e.r->state;
        int *slot = slots + per * i;
        double *cap = caps + per * i;
        slot[0] = st + MOSqbd;
        slot[1] = st + MOSqbs;
        cap[0] = e.r->capbd;
        cap[1] = e.r->capbs;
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
        MOSloadRec *r = e.r;
        const double *s0 = states0 + r->state;
        const double *g = geq + per * i;
        const double *c = ceq + per * i;
        r->gbd += g[0];
        r->ibd += s0[MOScqbd];
        r->id -= s0[MOScqbd];
        r->gbs += g[1];
        r->ibs += s0[MOScqbs];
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

// The mask of the stamp positions an instance has when the terminals in
// grounded (bit 0 drain, 1 gate, 2 source, 3 bulk; no series resistances)
// are ground: a position is there unless its row or column is one of them.
constexpr std::uint32_t maskWithout(unsigned grounded)
{
    // Row and column terminal of each position, in the stamp's order.
    constexpr int rows[MOS_ELEMENTS] = {0, 1, 2, 3, 0, 2, 0, 1, 1, 1, 2,
                                        3, 3, 3, 0, 0, 0, 0, 2, 2, 2, 2};
    constexpr int cols[MOS_ELEMENTS] = {0, 1, 2, 3, 0, 2, 0, 3, 0, 2, 2,
                                        1, 0, 2, 0, 1, 3, 2, 1, 2, 3, 0};
    std::uint32_t mask = 0;
    for (int pos = 0; pos < MOS_ELEMENTS; pos++)
        if (!(grounded >> rows[pos] & 1) && !(grounded >> cols[pos] & 1)) mask |= 1u << pos;
    return mask;
}

// The masks the stamp is compiled for: no terminal grounded (a p-channel
// transistor between supply nodes), the bulk grounded, and source and bulk
// grounded (an n-channel inverter's transistor). Other instances take the
// general stamp, which tests each position. A compiled stamp serves only an
// instance whose mask is its own, so it adds exactly what the general one
// would: the terminals above only name the common masks.
constexpr std::uint32_t MOS_MASK_ALL = maskWithout(0);
constexpr std::uint32_t MOS_MASK_BULK0 = maskWithout(1u << 3);
constexpr std::uint32_t MOS_MASK_SOURCE_BULK0 = maskWithout(1u << 2 | 1u << 3);
static_assert(MOS_MASK_ALL == (1u << MOS_ELEMENTS) - 1);

// The matrix elements of one stamp, in the stamp's order: each position
// adds to the next reference where the instance has that element. Known,
// when not 0, is the instance's mask, so that the tests fold away.
template <std::uint32_t Known> struct StampElts {
    SMPeltTable table;
    const SMPeltRef *ref;
    std::uint32_t mask;
    int pos = 0;

    bool has() { return (Known ? Known : mask) >> pos++ & 1; }
    void add(double x)
    {
        if (has()) *SMPeltIn(table, *ref++) += x;
    }
    void subtract(double x)
    {
        if (has()) *SMPeltIn(table, *ref++) -= x;
    }
};

// Step 17: the matrix stamp of one instance, whose mask is Known where
// that is not 0.
template <std::uint32_t Known>
void stampMatrix(const SMPeltRef *refs, std::uint32_t mask, const MOSloadRec *r,
                 const MOSloadConsts *p, double xnrm, double xrev, const GateCompanion &gc)
{
    double dc = p->drainConductance, sc = p->sourceConductance;
    double gm = r->gm, gds = r->gds, gmbs = r->gmbs;
    double gbd = r->gbd, gbs = r->gbs;
    // Copied, as the stores to the elements below might otherwise reach
    // them (the tree is built without strict aliasing).
    double gcgs = gc.gcgs, gcgd = gc.gcgd, gcgb = gc.gcgb;
    StampElts<Known> e{SMPeltTableNow(), refs, mask};
    e.add(dc);                                         // d d
    e.add(gcgd + gcgs + gcgb);                         // g g
    e.add(sc);                                         // s s
    e.add(gbd + gbs + gcgb);                           // b b
    e.add(dc + gds + gbd + xrev * (gm + gmbs) + gcgd); // d' d'
    e.add(sc + gds + gbs + xnrm * (gm + gmbs) + gcgs); // s' s'
    e.subtract(dc);                                    // d d'
    e.subtract(gcgb);                                  // g b
    e.subtract(gcgd);                                  // g d'
    e.subtract(gcgs);                                  // g s'
    e.subtract(sc);                                    // s s'
    e.subtract(gcgb);                                  // b g
    e.subtract(gbd);                                   // b d'
    e.subtract(gbs);                                   // b s'
    e.subtract(dc);                                    // d' d
    e.add((xnrm - xrev) * gm - gcgd);                  // d' g
    e.add(-gbd + (xnrm - xrev) * gmbs);                // d' b
    e.subtract(gds + xnrm * (gm + gmbs));              // d' s'
    e.subtract((xnrm - xrev) * gm + gcgs);             // s' g
    e.subtract(sc);                                    // s' s
    e.subtract(gbs + (xnrm - xrev) * gmbs);            // s' b
    e.subtract(gds + xrev * (gm + gmbs));              // s' d'
}

// Steps 16 and 17: the right-hand side and the matrix. Ground's entry of
// the right-hand side is no equation: nothing is added to it.
void stamp(CKTcircuit *ckt, const MOSmodel *m, const MOSloadRec *r, const MOSloadConsts *p,
           const Volts &v, double cdrain, const GateCompanion &gc)
{
    double type = m->MOStype;
    double gmin = ckt->CKTgmin;
    double ceqbs = type * (r->ibs - (r->gbs - gmin) * v.vbs);
    double ceqbd = type * (r->ibd - (r->gbd - gmin) * v.vbd);
    double xnrm, xrev, cdreq;
    if (r->mode > 0) {
        xnrm = 1;
        xrev = 0;
        cdreq = type * (cdrain - r->gds * v.vds - r->gm * v.vgs - r->gmbs * v.vbs);
    } else {
        xnrm = 0;
        xrev = 1;
        cdreq = -type * (cdrain + r->gds * v.vds - r->gm * v.vgd - r->gmbs * v.vbd);
    }
    double *rhs = ckt->CKTrhs;
    if (r->gNode) rhs[r->gNode] -= type * (gc.ceqgs + gc.ceqgd + gc.ceqgb);
    if (r->bNode) rhs[r->bNode] -= ceqbs + ceqbd - type * gc.ceqgb;
    if (r->dNodePrime) rhs[r->dNodePrime] += ceqbd - cdreq + type * gc.ceqgd;
    if (r->sNodePrime) rhs[r->sNodePrime] += cdreq + ceqbs + type * gc.ceqgs;

    const SMPeltRef *refs = m->MOSeltRefs + r->elts;
    switch (r->eltMask) {
    case MOS_MASK_ALL: stampMatrix<MOS_MASK_ALL>(refs, r->eltMask, r, p, xnrm, xrev, gc); break;
    case MOS_MASK_BULK0: stampMatrix<MOS_MASK_BULK0>(refs, r->eltMask, r, p, xnrm, xrev, gc); break;
    case MOS_MASK_SOURCE_BULK0:
        stampMatrix<MOS_MASK_SOURCE_BULK0>(refs, r->eltMask, r, p, xnrm, xrev, gc);
        break;
    default: stampMatrix<0>(refs, r->eltMask, r, p, xnrm, xrev, gc); break;
    }
}

// The whole sequence for a run of instances, step by step.
int loadRun(CKTcircuit *ckt, const MOSmodel *m, const MOSlevel &lev, Eval *run, int count)
{
    for (int i = 0; i < count; i++) {
        if (i + MOS_AHEAD < count) prefetchStates(ckt, run[i + MOS_AHEAD].r->state);
        evaluate(ckt, m, lev, run[i]);
    }
    int mode = ckt->CKTmode;
    if (mode & (MODE_TRANSIENT | MODE_TRANSIENT_OP | INIT_SMALL_SIGNAL)) {
        for (int i = 0; i < count; i++) {
            Eval &e = run[i];
            junctionCharges(ckt, m, e.r, e.p, e.v);
            e.c = gateCharges(ckt, e.r, e.p, lev, e.v, e.ch, e.xfact);
        }
        int error = integrateRun(ckt, run, count);
        if (error) return error;
    }
    for (int i = 0; i < count; i++) {
        const Eval &e = run[i];
        stamp(ckt, m, e.r, e.p, e.v, e.ch.cdrain, e.gc);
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
            // The next run's records are fetched while this one is loaded.
            int next = first + MOS_RUN;
            if (next < m->MOSinstCount)
                prefetchRecords(m->MOSloadRecs + next, std::min(MOS_RUN, m->MOSinstCount - next));
            for (int i = 0; i < count; i++) {
                Eval &e = run[i];
                e.k = first + i;
                e.r = &m->MOSloadRecs[e.k];
                e.p = &m->MOSconsts[e.r->consts];
                e.gc = GateCompanion{};
            }
            int error = loadRun(ckt, m, lev, run, count);
            if (error) return error;
        }
    }
    return 0;
}
