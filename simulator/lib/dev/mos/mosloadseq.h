// MOSFET family: the load sequence as a template over the level's drain-current
// block, so that a level can compile its own load with its block inlined.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>

#include "devshare.h"
#include "devsup.h"
#include "frontend.h"
#include "mosdefs.h"
#include "niinteg.h"

namespace {

// The grading of a model's junctions and what the charge formula decides by
// it, read once a load rather than per junction.
struct Grading {
    double mj, mjsw;
    double mjRecip, mjswRecip; // 0 where 1 / (1 - mj) is not exact
    bool rootMj, rootMjsw;     // mj (mjsw) is 0.5
    bool same;                 // mjsw == mj: the sidewall shares the factor
    // Both 0.5 (as by default), so both factors are one reciprocal root and
    // both divisions exact multiplications.
    bool square;
};

inline Grading gradingOf(const MOSmodel *m)
{
    Grading g{m->MOSmj,        m->MOSmjsw,        m->MOSmjRecip,         m->MOSmjswRecip,
              m->MOSmj == 0.5, m->MOSmjsw == 0.5, m->MOSmjsw == m->MOSmj};
    g.square = g.rootMj && g.same && g.mjRecip != 0 && g.mjswRecip != 0;
    return g;
}

// arg to the power -mj, a reciprocal root for mj = 0.5.
inline double grading(double mj, bool root, double arg)
{
    return root ? 1 / std::sqrt(arg) : std::exp(-mj * std::log(arg));
}

// x / (1 - mj), by the exact reciprocal where there is one.
inline double overOneLess(double x, double mj, double recip)
{
    return recip != 0 ? x * recip : x / (1 - mj);
}

// Step 9: the charge and capacitance of one bulk junction; inlined into the
// load's loop, which calls it twice an instance. Square says that g.square
// holds: the tests it decides are then made once a run, not per junction.
template <bool Square = false>
[[gnu::always_inline]] inline void
junctionCharge(const Grading &g, const MOSloadConsts *p, double v, double c0, double csw0,
               double intercept, double slope, double offset, double *q, double *cap)
{
    if (c0 == 0 && csw0 == 0) {
        *q = 0;
        *cap = 0;
    } else if (v < p->fcpbAtTemp) {
        double arg = 1 - v / p->pbAtTemp;
        double sarg = Square ? 1 / std::sqrt(arg) : grading(g.mj, g.rootMj, arg);
        double sargsw = Square || g.same ? sarg : grading(g.mjsw, g.rootMjsw, arg);
        double area = c0 * (1 - arg * sarg), side = csw0 * (1 - arg * sargsw);
        *q = p->pbAtTemp *
             (Square ? area * g.mjRecip + side * g.mjswRecip
                     : overOneLess(area, g.mj, g.mjRecip) + overOneLess(side, g.mjsw, g.mjswRecip));
        *cap = c0 * sarg + csw0 * sargsw;
    } else {
        *q = offset + v * (intercept + v * slope / 2);
        *cap = intercept + slope * v;
    }
}

// One instance's voltages in the n-channel sense; source and drain are the
// internal nodes.
struct Volts {
    double vbs, vgs, vds, vbd, vgd, vgb;
};

// The gate charge companions.
struct GateCompanion {
    double gcgs = 0, ceqgs = 0, gcgd = 0, ceqgd = 0, gcgb = 0, ceqgb = 0;
};

// What every instance of one load shares: the circuit's vectors, its mode
// and what the mode decides, read once a load. The circuit record is not
// read again in the loops, where any store through a double might reach it.
struct Load {
    CKTcircuit *ckt;
    int mode;
    double *s0, *s1, *s2; // the state vectors
    const double *rhsOld;
    double *rhs;
    double gmin;
    bool fixLimit, badMos3;
    // The voltages are the start values (zeros for an instance that is off)
    // unless the mode names one of the later steps, or INIT_FIX for an
    // instance that is on.
    bool later, initFix;
    // Extrapolated from the last two time points, with the factor xfact
    // (0 otherwise).
    bool predict;
    double xfact;
    // The first load of a time point from initial conditions: the bulk
    // junctions start as DEVuicJunctionStart places them.
    bool uicStart;
    // An instance that is off counts as converged in these modes.
    bool offConverged;
    // The charges are formed; the Meyer capacitances are doubled halves;
    // the charges are integrated, the gate charges among them.
    bool charges, doubled, integrate, gates;
    // The gate charges' companions are those of the integration (else 0).
    bool gateCompanions;
    // The integration's step where the charges are integrated, or the
    // error of a method or order it does not have.
    NIstep step;
    int stepError;
};

inline Load loadOf(CKTcircuit *ckt, const MOSlevel &lev)
{
    Load l;
    int mode = ckt->CKTmode;
    l.ckt = ckt;
    l.mode = mode;
    l.s0 = ckt->CKTstates[0];
    l.s1 = ckt->CKTstates[1];
    l.s2 = ckt->CKTstates[2];
    l.rhsOld = ckt->CKTrhsOld;
    l.rhs = ckt->CKTrhs;
    l.gmin = ckt->CKTopt.gmin;
    l.fixLimit = ckt->CKTopt.fixLimit;
    l.badMos3 = ckt->CKTopt.badMos3;
    l.later = mode & (INIT_FLOAT | INIT_SMALL_SIGNAL | INIT_TRANSIENT | INIT_PREDICT);
    l.initFix = mode & INIT_FIX;
    l.predict = mode & (INIT_TRANSIENT | INIT_PREDICT);
    l.xfact = l.predict ? ckt->CKTdelta / ckt->CKTdeltaOld[1] : 0;
    l.uicStart = (mode & INIT_TRANSIENT) && (mode & MODE_USE_IC);
    l.offConverged = mode & (INIT_FIX | INIT_SMALL_SIGNAL);
    l.charges = mode & (MODE_TRANSIENT | MODE_TRANSIENT_OP | INIT_SMALL_SIGNAL);
    l.doubled =
        (mode & MODE_TRANSIENT_OP) || (lev.doubledSmallSignalCaps && (mode & INIT_SMALL_SIGNAL));
    l.integrate = (mode & MODE_TRANSIENT) || ((mode & INIT_TRANSIENT) && !(mode & MODE_USE_IC));
    l.gates = (mode & MODE_TRANSIENT) && !(mode & INIT_TRANSIENT);
    l.gateCompanions = l.charges && l.integrate && l.gates;
    l.stepError = l.charges && l.integrate ? NIstepOf(ckt, &l.step) : 0;
    return l;
}

// What the load reads of a model, once a model.
struct ModelView {
    const MOSmodel *m;
    int type;
    Grading grading;
};

// Step 2.1 of the sequence: the start voltages of a Newton run (initial
// conditions or the junction start), or zero for an instance that is off.
inline void startVoltages(const Load &l, const MOSmodel *m, const MOSinstance *h, Volts &v)
{
    int mode = l.mode;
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
inline void predictVoltages(const Load &l, int state, Volts &v)
{
    double xfact = l.xfact;
    double *s0 = l.s0 + state;
    const double *s1 = l.s1 + state;
    const double *s2 = l.s2 + state;
    double *out[3] = {&v.vbs, &v.vgs, &v.vds};
    const int slot[3] = {MOSvbs, MOSvgs, MOSvds};
    for (int i = 0; i < 3; i++) {
        s0[slot[i]] = s1[slot[i]];
        *out[i] = (1 + xfact) * s1[slot[i]] - xfact * s2[slot[i]];
    }
    s0[MOSvbd] = s0[MOSvbs] - s0[MOSvds];
}

// Step 3: the new voltages limited against those of the last evaluation.
// Sets *check to whether a limiter acted. The gate and drain limiters count
// as the junction limiter does: an evaluation at voltages the solution does
// not have is no converged one, however small the currents it changes (an
// off transistor's drain stepped from 0 to 4 V of a 20 V supply would
// otherwise pass, and its junction charge start from the wrong voltage).
[[gnu::always_inline]] inline void limitVoltages(const Load &l, const ModelView &mv,
                                                 const MOSloadRec *r, const MOSloadConsts *p,
                                                 Volts &v, int *check)
{
    const double vt = p->vt;
    const double *s0 = l.s0 + r->state;
    double vgd = v.vgs - v.vds;
    double oldVgs = s0[MOSvgs], oldVds = s0[MOSvds];
    double oldVgd = oldVgs - oldVds;
    double von = mv.type * r->von;
    bool limited;
    if (oldVds >= 0) {
        double vgs = DEVfetlim(v.vgs, oldVgs, von);
        limited = vgs != v.vgs;
        v.vgs = vgs;
        v.vds = v.vgs - vgd;
        double vds = DEVlimvds(v.vds, oldVds);
        limited = limited || vds != v.vds;
        v.vds = vds;
    } else {
        double limitedVgd = DEVfetlim(vgd, oldVgd, von);
        limited = limitedVgd != vgd;
        vgd = limitedVgd;
        v.vds = v.vgs - vgd;
        if (!l.fixLimit) {
            double vds = -DEVlimvds(-v.vds, -oldVds);
            limited = limited || vds != v.vds;
            v.vds = vds;
        }
        v.vgs = vgd + v.vds;
    }
    if (v.vds >= 0) {
        v.vbs = DEVpnjlim(v.vbs, s0[MOSvbs], vt, p->sourceVcrit, check);
    } else {
        double vbd = DEVpnjlim(v.vbs - v.vds, s0[MOSvbd], vt, p->drainVcrit, check);
        v.vbs = vbd + v.vds;
    }
    if (limited) *check = 1;
}

// The bulk junction a step of the voltages is limited on (the source's
// where vds is not negative, else the drain's), started as a junction of a
// first time point from initial conditions starts, vds kept.
inline void uicJunctionStart(const MOSloadConsts *p, Volts &v)
{
    if (v.vds >= 0) {
        v.vbs = DEVuicJunctionStart(v.vbs, p->vt, p->sourceVcrit);
    } else {
        v.vbs = DEVuicJunctionStart(v.vbs - v.vds, p->vt, p->drainVcrit) + v.vds;
    }
}

// Steps 2 to 4: the voltages of this evaluation of instance k of the
// model's table. Answers the Check flag (1: not converged).
[[gnu::always_inline]] inline int voltages(const Load &l, const ModelView &mv, int k,
                                           const MOSloadRec *r, const MOSloadConsts *p, Volts &v)
{
    int check = 1;
    if (!l.later && !(l.initFix && !r->off)) {
        startVoltages(l, mv.m, mv.m->MOSinstTable[k], v);
    } else {
        if (l.predict) {
            predictVoltages(l, r->state, v);
        } else {
            const double *x = l.rhsOld;
            int type = mv.type;
            double vs = x[r->sNodePrime];
            v.vbs = type * (x[r->bNode] - vs);
            v.vgs = type * (x[r->gNode] - vs);
            v.vds = type * (x[r->dNodePrime] - vs);
        }
        limitVoltages(l, mv, r, p, v, &check);
        if (l.uicStart) uicJunctionStart(p, v);
    }
    v.vbd = v.vbs - v.vds;
    v.vgd = v.vgs - v.vds;
    v.vgb = v.vgs - v.vbs;
    return check;
}

// Step 5: a bulk junction's current and conductance, the exponent capped so
// that a large forward step stays finite; gsat is isat / vt.
[[gnu::always_inline]] inline void junction(double v, double isat, double gsat, double vt,
                                            double gmin, double *g, double *i)
{
    if (v <= 0) {
        *g = gsat;
        *i = *g * v;
        *g += gmin;
    } else {
        double e = DEVjunctionExp(v / vt);
        *g = isat * e / vt + gmin;
        *i = isat * (e - 1);
    }
}

// One bulk junction's charge and capacitance, taken from the pair the
// temperature pass kept (q0, cap0) at exactly zero bias, as the source
// junction of a transistor whose bulk is its source always is. At v = +0
// or -0 below fc pb, 1 - v / pb is exactly 1, so the kept pair, worked out
// by the same routine at v = 0, is this one bit for bit.
template <bool Square>
[[gnu::always_inline]] inline void biasedCharge(const Grading &g, const MOSloadConsts *p, double v,
                                                double c0, double csw0, double intercept,
                                                double slope, double offset, double q0, double cap0,
                                                double *q, double *cap)
{
    if (v == 0 && v < p->fcpbAtTemp) {
        *q = q0;
        *cap = cap0;
    } else {
        junctionCharge<Square>(g, p, v, c0, csw0, intercept, slope, offset, q, cap);
    }
}

// Step 9: the junction charges and capacitances.
template <bool Square>
[[gnu::always_inline]] inline void junctionCharges(const Load &l, const Grading &g, MOSloadRec *r,
                                                   const MOSloadConsts *p, const Volts &v)
{
    double *s0 = l.s0 + r->state;
    biasedCharge<Square>(g, p, v.vbd, p->cbd0, p->cbdsw0, p->bdCapIntercept, p->bdCapSlope,
                         p->bdChargeOffset, p->bdZeroBiasCharge, p->bdZeroBiasCap, &s0[MOSqbd],
                         &r->capbd);
    biasedCharge<Square>(g, p, v.vbs, p->cbs0, p->cbssw0, p->bsCapIntercept, p->bsCapSlope,
                         p->bsChargeOffset, p->bsZeroBiasCharge, p->bsZeroBiasCap, &s0[MOSqbs],
                         &r->capbs);
}

// The capacitances the gate charges are integrated with, and those of the
// gate-source and gate-drain companions' conductances.
struct GateCaps {
    double gs, gd, gb;
    double jgs, jgd;
};

// The least gate-source and gate-drain capacitance a transient integrates,
// as a share of the gate's oxide capacitance. The Meyer model leaves both at
// exactly 0 in cut-off (and gate-drain in saturation), so a node reached only
// through such gates and off junctions (the middle of a stack of off
// transistors, without overlap or junction capacitances) keeps no
// capacitance and nothing but its junctions' leakage and gmin: its charge
// equation then has no usable Newton step. Where the gate's capacitance
// switches on, the iteration jumps between the voltage that switches it off
// and the one that would hold its charge, and where it has just switched
// off, the node must jump in one point by tenths of a volt through a
// forward junction, at a thermal voltage an iteration. A smaller step
// changes neither, so the step would shrink until the run stops "Timestep
// too small". Held at this floor, the node keeps a capacitance to its gate
// that a shorter step makes count, as gmin keeps it a conductance. A
// capacitance that falls onto the floor drops the history of the one it had
// (see collapsedHistory), so the node is not driven by it; overlaps above
// the floor leave the capacitances as they are, and a model without tox has
// no floor.
constexpr double MOS_GATE_CAP_FLOOR = 1e-6;

// The gate-source or gate-drain charge is q1 + (v - v1) c, c the sum of the
// capacitance at the last point and the one at v. Its slope along v is c
// plus (v - v1) times the slope of that capacitance; the companion's
// conductance takes that term where it steepens the charge and the
// capacitance is above the floor. With c alone, a node held by such a
// capacitance alone (the lower transistor of a NAND at its threshold, whose
// gate-drain capacitance falls from a quarter of cox to 0 within a few
// millivolts of vds) jumps from iteration to iteration between a voltage
// where the capacitance is there and one where it is not, whatever the
// step. Where the term would flatten the charge (a capacitance falling as
// its voltage moves on: the Meyer charge is not monotonic there), c alone
// is kept: a conductance that vanishes or turns negative sends the
// iteration further off than the chord. The charges themselves take no
// part of the term: only the conductance does.
inline double companionCap(double cap, double floor, double dv, double slope)
{
    return cap > floor ? cap + std::max(dv * slope, 0.0) : cap;
}

// Steps 13 and 14: Meyer capacitances and gate charges.
[[gnu::always_inline]] inline GateCaps gateCharges(const Load &l, const MOSloadRec *r,
                                                   const MOSloadConsts *p, const Volts &v,
                                                   const MOSchannel &ch)
{
    double *s0 = l.s0 + r->state;
    const double *s1 = l.s1 + r->state;
    const double *s2 = l.s2 + r->state;
    if (r->mode > 0)
        DEVqmeyer(v.vgs, v.vgd, v.vgb, ch.von, ch.vdsat, &s0[MOScapgs], &s0[MOScapgd],
                  &s0[MOScapgb], p->phiAtTemp, p->oxideCap);
    else
        DEVqmeyer(v.vgd, v.vgs, v.vgb, ch.von, ch.vdsat, &s0[MOScapgd], &s0[MOScapgs],
                  &s0[MOScapgb], p->phiAtTemp, p->oxideCap);
    double vgs1 = s1[MOSvgs];
    double vgd1 = vgs1 - s1[MOSvds];
    double vgb1 = vgs1 - s1[MOSvbs];

    GateCaps c;
    if (l.doubled) {
        c.gs = 2 * s0[MOScapgs] + p->ovlgs;
        c.gd = 2 * s0[MOScapgd] + p->ovlgd;
        c.gb = 2 * s0[MOScapgb] + p->ovlgb;
    } else {
        c.gs = s0[MOScapgs] + s1[MOScapgs] + p->ovlgs;
        c.gd = s0[MOScapgd] + s1[MOScapgd] + p->ovlgd;
        c.gb = s0[MOScapgb] + s1[MOScapgb] + p->ovlgb;
    }
    const double floor = MOS_GATE_CAP_FLOOR * p->oxideCap;
    c.gs = std::max(c.gs, floor);
    c.gd = std::max(c.gd, floor);
    c.jgs = c.gs;
    c.jgd = c.gd;
    if (l.gateCompanions && p->oxideCap != 0) {
        double dgs, dgd;
        if (r->mode > 0)
            DEVqmeyerSlopes(v.vgs, v.vgd, ch.von, ch.vdsat, p->phiAtTemp, p->oxideCap, &dgs, &dgd);
        else
            DEVqmeyerSlopes(v.vgd, v.vgs, ch.von, ch.vdsat, p->phiAtTemp, p->oxideCap, &dgd, &dgs);
        c.jgs = companionCap(c.gs, floor, v.vgs - vgs1, dgs);
        c.jgd = companionCap(c.gd, floor, v.vgd - vgd1, dgd);
    }

    if (l.predict) {
        double xfact = l.xfact;
        for (int slot : {MOSqgs, MOSqgd, MOSqgb})
            s0[slot] = (1 + xfact) * s1[slot] - xfact * s2[slot];
    } else if (l.mode & MODE_TRANSIENT) {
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

// Asks for an instance's states in one state vector.
inline void prefetchState(const double *s)
{
    __builtin_prefetch(s);
    __builtin_prefetch(s + 8);
    __builtin_prefetch(s + MOSnumStates - 1);
}

// Asks for the states of an instance that this load reads: the last
// evaluation's, those of the last time point where the charges or the
// predictor read them, and those of the one before for the predictor.
inline void prefetchStates(const Load &l, int state)
{
    prefetchState(l.s0 + state);
    if (l.charges || l.predict) prefetchState(l.s1 + state);
    if (l.predict) prefetchState(l.s2 + state);
}

// One instance's evaluation within a run.
struct Eval {
    int k; // in the model's table
    MOSloadRec *r;
    const MOSloadConsts *p;
    Volts v;
    MOSchannel ch;
    GateCaps c;
    GateCompanion gc;
};

// Steps 2 to 8, 11 and 12: voltages, junction currents, drain current, the
// convergence flag and the voltages kept.
template <MOSdrainBlock Drain>
[[gnu::always_inline]] inline void evaluate(const Load &l, const ModelView &mv, const MOSlevel &lev,
                                            Eval &e)
{
    MOSloadRec *r = e.r;
    const MOSloadConsts *p = e.p;
    Volts &v = e.v;
    double vt = p->vt;
    int check = voltages(l, mv, e.k, r, p, v);

    double gmin = l.gmin;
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
    b.badMos3 = l.badMos3;
    MOSchannel &ch = e.ch;
    if constexpr (Drain != nullptr)
        Drain(mv.m, p, b, ch);
    else
        lev.drain(mv.m, p, b, ch);
    r->gm = ch.gm;
    r->gds = ch.gds;
    r->gmbs = ch.gmbs;

    r->von = mv.type * ch.von;
    r->vdsat = mv.type * ch.vdsat;
    r->id = r->mode * ch.cdrain - r->ibd;

    if (check == 1 && (!r->off || !l.offConverged)) {
        DEVnonconverged(l.ckt, mv.m->MOSinstTable[e.k]);
    }

    double *s0 = l.s0 + r->state;
    s0[MOSvbs] = v.vbs;
    s0[MOSvbd] = v.vbd;
    s0[MOSvgs] = v.vgs;
    s0[MOSvds] = v.vds;
}

// A charge's current at a time point is ag0 times its change over the step
// plus a history term made of its earlier changes (Gear's formulas), or of
// its current at the last point (the trapezoidal rule): the current of the
// capacitance the charge had over the earlier steps. Where a gate-source or
// gate-drain capacitance has fallen within one step below
// MOS_GATE_CAP_COLLAPSE of the last step's (the Meyer capacitance reaching
// 0 at cut-off, onto the floor), that current belongs to no capacitance the
// device still has: it flows into the node as a source of its own, which a
// node held by nothing else (the middle of a stack of off transistors) can
// only return through its leakage and gmin, volts away from where its
// devices' currents balance. The charge it moves is far below the
// truncation test's tolerance, so no shorter step corrects it.
//
// Such a charge keeps its history term only in the share of its present
// capacitance to the last step's. The history term is linear in the
// earlier changes of charge, each the capacitance times a change of
// voltage: at that share it is the history current a capacitance of the
// present value would carry over the same voltages, and it vanishes with
// the capacitance, so the node settles where its devices' currents
// balance. Capacitances that fall more slowly, or that overlaps hold up,
// keep a capacitance of their own through which the node answers the
// history current within the step, and keep their whole history term.
//
// For the charge in state slot q, just integrated, whose capacitance over
// this step is cap and over the last was that of slot capSlot at the last
// two points and ovl: where it has collapsed, stores its current again and
// sets *ceq as NIstepCharge answers it, answering true; else answers false
// and changes nothing. The last step's capacitance is at most 2/3 cox (two
// half capacitances of at most cox / 3) and the overlap, so only a
// capacitance below bound, the share of cox and the overlap, can have
// collapsed, and the older states are read only for one below.
inline bool collapsedHistory(const NIstep &s, const double *s1, int q, double cap, double bound,
                             double ovl, int capSlot, double *ceq)
{
    if (!(cap < bound)) return false;
    const double last = s1[capSlot] + s.states[2][capSlot] + ovl;
    if (!(cap < MOS_GATE_CAP_COLLAPSE * last)) return false;
    double *const s0 = s.s0;
    const double ag0 = s.ag[0];
    double step = ag0 * (s0[q] - s1[q]);
    double i0 = step + cap / last * (s0[q + 1] - step);
    s0[q + 1] = i0;
    *ceq = i0 - ag0 * s0[q];
    return true;
}

// Steps 10 and 15: in a transient, the junction charges (and, past its
// first point, the gate charges) of a run integrated, and their companions,
// by a step of kind Kind.
template <NIstepKind Kind>
[[gnu::always_inline]] inline void integrateRunBy(const Load &l, const NIstep &step, Eval *run,
                                                  int count, bool mayCollapse)
{
    // A copy whose address is never taken: the stores to the states cannot
    // reach it, and its fields stay in registers.
    const NIstep s = step;
    const bool gates = l.gates;
    const double ag0 = s.ag[0];
    const double *const s1 = s.states[1];
    for (int i = 0; i < count; i++) {
        Eval &e = run[i];
        MOSloadRec *r = e.r;
        const int st = r->state;
        const double *s0 = l.s0 + st;
        NIstepCharge<Kind>(s, s1, st + MOSqbd);
        NIstepCharge<Kind>(s, s1, st + MOSqbs);
        r->gbd += ag0 * r->capbd;
        r->ibd += s0[MOScqbd];
        r->id -= s0[MOScqbd];
        r->gbs += ag0 * r->capbs;
        r->ibs += s0[MOScqbs];
        if (!gates) continue;
        double cgs = NIstepCharge<Kind>(s, s1, st + MOSqgs);
        double cgd = NIstepCharge<Kind>(s, s1, st + MOSqgd);
        double cgb = NIstepCharge<Kind>(s, s1, st + MOSqgb);
        GateCompanion &gc = e.gc;
        gc.gcgs = ag0 * e.c.jgs;
        gc.gcgd = ag0 * e.c.jgd;
        gc.gcgb = ag0 * e.c.gb;
        gc.ceqgs = cgs - gc.gcgs * e.v.vgs + ag0 * s0[MOSqgs];
        gc.ceqgd = cgd - gc.gcgd * e.v.vgd + ag0 * s0[MOSqgd];
        gc.ceqgb = cgb - gc.gcgb * e.v.vgb + ag0 * s0[MOSqgb];
    }
    // A step of order 1 has no history term, and a model whose overlaps
    // hold its capacitances up has none that collapse. The collapsed
    // capacitances are few, and passed over in a loop of their own.
    if (Kind == NI_TRAP1 || !gates || !mayCollapse) return;
    for (int i = 0; i < count; i++) {
        Eval &e = run[i];
        const MOSloadConsts *p = e.p;
        const int st = e.r->state;
        const double *s0 = l.s0 + st;
        GateCompanion &gc = e.gc;
        double ceq;
        if (collapsedHistory(s, s1, st + MOSqgs, e.c.gs, p->gsCollapse, p->ovlgs, st + MOScapgs,
                             &ceq)) [[unlikely]]
            gc.ceqgs = ceq - gc.gcgs * e.v.vgs + ag0 * s0[MOSqgs];
        if (collapsedHistory(s, s1, st + MOSqgd, e.c.gd, p->gdCollapse, p->ovlgd, st + MOScapgd,
                             &ceq)) [[unlikely]]
            gc.ceqgd = ceq - gc.gcgd * e.v.vgd + ag0 * s0[MOSqgd];
    }
}

[[gnu::always_inline]] inline int integrateRun(const Load &l, Eval *run, int count,
                                               bool mayCollapse)
{
    if (!l.integrate) return 0;
    if (l.stepError) return l.stepError;
    switch (l.step.kind) {
    case NI_TRAP1: integrateRunBy<NI_TRAP1>(l, l.step, run, count, mayCollapse); break;
    case NI_TRAP2: integrateRunBy<NI_TRAP2>(l, l.step, run, count, mayCollapse); break;
    case NI_GEAR: integrateRunBy<NI_GEAR>(l, l.step, run, count, mayCollapse); break;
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
// adds to the next element where the instance has that element. Known,
// when not 0, is the instance's mask, so that the tests fold away.
template <std::uint32_t Known> struct StampElts {
    double *const *elt;
    std::uint32_t mask;
    int pos = 0;

    bool has() { return (Known ? Known : mask) >> pos++ & 1; }
    void add(double x)
    {
        if (has()) **elt++ += x;
    }
    void subtract(double x)
    {
        if (has()) **elt++ -= x;
    }
    // Adds (subtracts) a series conductance, or passes its element where
    // Zero says that the conductances are 0 (+0 or -0): a cell is cleared
    // to +0 before the load and only sums are made in it, so it is never
    // -0, and adding or subtracting a zero leaves it as it is, bit for bit.
    template <bool Zero> void addSeries(double x)
    {
        if (!Zero)
            add(x);
        else if (has())
            elt++;
    }
    template <bool Zero> void subtractSeries(double x)
    {
        if (!Zero)
            subtract(x);
        else if (has())
            elt++;
    }
};

// The conductances are values, read before the stores to the right-hand
// side and the elements, which might otherwise reach them (the tree is
// built without strict aliasing).
struct StampConductances {
    double dc, sc, gm, gds, gmbs, gbd, gbs, gcgs, gcgd, gcgb;
};

// Step 17: the matrix stamp of one instance, whose mask is Known where
// that is not 0.
template <std::uint32_t Known, bool Zero>
[[gnu::always_inline]] inline void stampMatrix(double *const *elts, std::uint32_t mask,
                                               const StampConductances &g, double xnrm, double xrev)
{
    const double dc = g.dc, sc = g.sc, gm = g.gm, gds = g.gds, gmbs = g.gmbs;
    const double gbd = g.gbd, gbs = g.gbs, gcgs = g.gcgs, gcgd = g.gcgd, gcgb = g.gcgb;
    StampElts<Known> e{elts, mask};
    e.template addSeries<Zero>(dc);                    // d d
    e.add(gcgd + gcgs + gcgb);                         // g g
    e.template addSeries<Zero>(sc);                    // s s
    e.add(gbd + gbs + gcgb);                           // b b
    e.add(dc + gds + gbd + xrev * (gm + gmbs) + gcgd); // d' d'
    e.add(sc + gds + gbs + xnrm * (gm + gmbs) + gcgs); // s' s'
    e.template subtractSeries<Zero>(dc);               // d d'
    e.subtract(gcgb);                                  // g b
    e.subtract(gcgd);                                  // g d'
    e.subtract(gcgs);                                  // g s'
    e.template subtractSeries<Zero>(sc);               // s s'
    e.subtract(gcgb);                                  // b g
    e.subtract(gbd);                                   // b d'
    e.subtract(gbs);                                   // b s'
    e.template subtractSeries<Zero>(dc);               // d' d
    e.add((xnrm - xrev) * gm - gcgd);                  // d' g
    e.add(-gbd + (xnrm - xrev) * gmbs);                // d' b
    e.subtract(gds + xnrm * (gm + gmbs));              // d' s'
    e.subtract((xnrm - xrev) * gm + gcgs);             // s' g
    e.template subtractSeries<Zero>(sc);               // s' s
    e.subtract(gbs + (xnrm - xrev) * gmbs);            // s' b
    e.subtract(gds + xrev * (gm + gmbs));              // s' d'
}

// The matrix stamp by the instance's mask. Inlined where xnrm and xrev are
// constants: the products by 1 are the values themselves, exactly, without
// the multiplications.
template <bool Zero>
[[gnu::always_inline]] inline void stampMasked(double *const *elts, std::uint32_t mask,
                                               const StampConductances &g, double xnrm, double xrev)
{
    switch (mask) {
    case MOS_MASK_ALL: stampMatrix<MOS_MASK_ALL, Zero>(elts, mask, g, xnrm, xrev); break;
    case MOS_MASK_BULK0: stampMatrix<MOS_MASK_BULK0, Zero>(elts, mask, g, xnrm, xrev); break;
    case MOS_MASK_SOURCE_BULK0:
        stampMatrix<MOS_MASK_SOURCE_BULK0, Zero>(elts, mask, g, xnrm, xrev);
        break;
    default: stampMatrix<0, Zero>(elts, mask, g, xnrm, xrev); break;
    }
}

// Steps 16 and 17: the right-hand side and the matrix. Ground's entry of
// the right-hand side is no equation: nothing is added to it.
template <int Type>
inline void stamp(double *rhs, double *const *eltBase, double type, double gmin, const Eval &e)
{
    if (Type) type = Type;
    const MOSloadRec *r = e.r;
    const MOSloadConsts *p = e.p;
    const Volts &v = e.v;
    const double cdrain = e.ch.cdrain;
    const GateCompanion &gc = e.gc;
    double *const *elts = eltBase + r->elts;
    const StampConductances g{p->drainConductance,
                              p->sourceConductance,
                              r->gm,
                              r->gds,
                              r->gmbs,
                              r->gbd,
                              r->gbs,
                              gc.gcgs,
                              gc.gcgd,
                              gc.gcgb};
    const int gNode = r->gNode, bNode = r->bNode, dNode = r->dNodePrime, sNode = r->sNodePrime;
    const int mode = r->mode;
    const std::uint32_t mask = r->eltMask;
    const double ceqgs = gc.ceqgs, ceqgd = gc.ceqgd, ceqgb = gc.ceqgb;
    double ceqbs = type * (r->ibs - (g.gbs - gmin) * v.vbs);
    double ceqbd = type * (r->ibd - (g.gbd - gmin) * v.vbd);
    double cdreq;
    if (mode > 0) {
        cdreq = type * (cdrain - g.gds * v.vds - g.gm * v.vgs - g.gmbs * v.vbs);
    } else {
        cdreq = -type * (cdrain + g.gds * v.vds - g.gm * v.vgd - g.gmbs * v.vbd);
    }
    if (gNode) rhs[gNode] -= type * (ceqgs + ceqgd + ceqgb);
    if (bNode) rhs[bNode] -= ceqbs + ceqbd - type * ceqgb;
    if (dNode) rhs[dNode] += ceqbd - cdreq + type * ceqgd;
    if (sNode) rhs[sNode] += cdreq + ceqbs + type * ceqgs;

    // No series resistances (both conductances zero): their elements are
    // passed by.
    // Tested on the bits: both are +0 or -0 when nothing but their signs
    // is set.
    const bool zero =
        ((std::bit_cast<std::uint64_t>(g.dc) | std::bit_cast<std::uint64_t>(g.sc)) << 1) == 0;
    if (mode > 0 && zero)
        stampMasked<true>(elts, mask, g, 1.0, 0.0);
    else if (mode > 0)
        stampMasked<false>(elts, mask, g, 1.0, 0.0);
    else if (zero)
        stampMasked<true>(elts, mask, g, 0.0, 1.0);
    else
        stampMasked<false>(elts, mask, g, 0.0, 1.0);
}

// The stamps of a run, of instances whose type is Type where that is not 0:
// the products by the type (+1 or -1) are then the values themselves or
// their negatives, exactly, without the multiplications.
template <int Type>
void stampRun(double *rhs, double *const *elts, double type, double gmin, const Eval *run,
              int count)
{
    for (int i = 0; i < count; i++) {
        stamp<Type>(rhs, elts, type, gmin, run[i]);
    }
}

// The whole sequence for the run of count instances from first in the
// model's table, step by step.
template <MOSdrainBlock Drain>
int loadRun(const Load &l, const ModelView &mv, const MOSlevel &lev, Eval *run, int first,
            int count)
{
    MOSloadRec *recs = mv.m->MOSloadRecs + first;
    // Locals the stores to doubles below cannot reach.
    const MOSloadConsts *const consts = mv.m->MOSconsts;
    double *const *const elts = mv.m->MOSelts;
    double *const rhs = l.rhs;
    const double type = mv.type, gmin = l.gmin;
    for (int i = 0; i < count; i++) {
        if (i + MOS_AHEAD < count) prefetchStates(l, recs[i + MOS_AHEAD].state);
        Eval &e = run[i];
        e.k = first + i;
        e.r = &recs[i];
        e.p = &consts[e.r->consts];
        if (!l.gateCompanions) e.gc = GateCompanion{};
        evaluate<Drain>(l, mv, lev, e);
    }
    if (l.charges) {
        for (int i = 0; i < count; i++) {
            Eval &e = run[i];
            if (mv.grading.square)
                junctionCharges<true>(l, mv.grading, e.r, e.p, e.v);
            else
                junctionCharges<false>(l, mv.grading, e.r, e.p, e.v);
            e.c = gateCharges(l, e.r, e.p, e.v, e.ch);
        }
        int error = integrateRun(l, run, count, mv.m->MOSgateMayCollapse);
        if (error) return error;
    }
    switch (mv.type) {
    case 1: stampRun<1>(rhs, elts, type, gmin, run, count); break;
    case -1: stampRun<-1>(rhs, elts, type, gmin, run, count); break;
    default: stampRun<0>(rhs, elts, type, gmin, run, count); break;
    }
    return 0;
}

// The load of every model of a level's list. Drain is the level's
// drain-current block, called directly (and inlined where the caller's file
// defines it), or null to call it through the level's description.
template <MOSdrainBlock Drain>
int MOSloadWith(GENmodel *models, CKTcircuit *ckt, const MOSlevel &lev)
{
    const Load l = loadOf(ckt, lev);
    Eval run[MOS_RUN];
    for (MOSmodel *m = MOSasModel(models); m; m = m->MOSnextModel) {
        const ModelView mv{m, m->MOStype, gradingOf(m)};
        for (int first = 0; first < m->MOSinstCount; first += MOS_RUN) {
            int count = std::min(MOS_RUN, m->MOSinstCount - first);
            int error = loadRun<Drain>(l, mv, lev, run, first, count);
            if (error) return error;
        }
    }
    return 0;
}

} // namespace
