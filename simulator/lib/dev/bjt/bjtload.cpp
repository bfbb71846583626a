// Bipolar transistor: the load, the Gummel-Poon currents with the current
// dependent base resistance, excess phase, transit time and charges.
#include "bjtdefs.h"

#include <algorithm>
#include <cmath>

#include "devshare.h"
#include "devsup.h"
#include "frontend.h"

namespace {

BJTmodel *asModel(GENmodel *m)
{
    return reinterpret_cast<BJTmodel *>(m);
}

// Junction voltages of one evaluation, in the npn sense.
struct Voltages {
    double vbe, vbc, vbx, vcs;
};

// Currents and conductances of one evaluation, in the npn sense.
struct Eval {
    double cbe, gbe, cben, gben, cbc, gbc, cbcn, gbcn;
    double qb, dqbdve, dqbdvc;
    double cc, cb, cex, gex;
    double gpi, gmu, gm, go, gx;
};

// The voltages of this iteration by the circuit mode; *icheck stays 1
// unless junction limiting left both junctions alone.
Voltages voltages(CKTcircuit *ckt, const BJTmodel *model, const BJTinstance *here, double vt,
                  int *icheck)
{
    const int mode = ckt->CKTmode;
    const double type = model->BJTtype;
    const double *v = ckt->CKTrhsOld;
    double *s0 = ckt->CKTstates[0] + here->BJTstate;
    const double *s1 = ckt->CKTstates[1] + here->BJTstate;
    const int cp = here->BJTcolPrimeNode;
    Voltages u{};
    *icheck = 1;
    auto outer = [&] {
        u.vbx = type * (v[here->BJTbaseNode] - v[cp]);
        u.vcs = type * (v[here->BJTsubstNode] - v[cp]);
    };
    if (mode & INIT_SMALL_SIGNAL) {
        u.vbe = s0[BJTvbe];
        u.vbc = s0[BJTvbc];
        outer();
        return u;
    }
    const double vcrit = ckt->CKTownVcrit ? here->BJTtVcritOwn : here->BJTtVcrit;
    if (mode & INIT_TRANSIENT) {
        u.vbe = s1[BJTvbe];
        u.vbc = s1[BJTvbc];
        if (mode & MODE_USE_IC) {
            u.vbe = DEVuicJunctionStart(u.vbe, vt, vcrit);
            u.vbc = DEVuicJunctionStart(u.vbc, vt, vcrit);
        }
        outer();
        if ((mode & MODE_TRANSIENT) && (mode & MODE_USE_IC)) {
            u.vbx = type * (here->BJTicVBE - here->BJTicVCE);
            u.vcs = 0;
        }
        return u;
    }
    if ((mode & INIT_JUNCTION) && (mode & MODE_TRANSIENT_OP) && (mode & MODE_USE_IC)) {
        u.vbe = type * here->BJTicVBE;
        u.vbc = u.vbe - type * here->BJTicVCE;
        u.vbx = u.vbc;
        return u;
    }
    if ((mode & INIT_JUNCTION) && !here->BJToff) {
        u.vbe = vcrit;
        return u;
    }
    if ((mode & INIT_JUNCTION) || DEVheldOff(ckt, here->BJToff)) return u;

    if (mode & INIT_PREDICT) {
        const double *s2 = ckt->CKTstates[2] + here->BJTstate;
        double xfact = ckt->CKTdelta / ckt->CKTdeltaOld[1];
        s0[BJTvbe] = s1[BJTvbe];
        u.vbe = (1 + xfact) * s1[BJTvbe] - xfact * s2[BJTvbe];
        s0[BJTvbc] = s1[BJTvbc];
        u.vbc = (1 + xfact) * s1[BJTvbc] - xfact * s2[BJTvbc];
        for (int i = BJTcc; i <= BJTgo; i++)
            s0[i] = s1[i];
        s0[BJTgx] = s1[BJTgx];
    } else {
        u.vbe = type * (v[here->BJTbasePrimeNode] - v[here->BJTemitPrimeNode]);
        u.vbc = type * (v[here->BJTbasePrimeNode] - v[cp]);
    }
    outer();
    int ichk1 = 0;
    u.vbe = DEVpnjlim(u.vbe, s0[BJTvbe], vt, vcrit, icheck);
    u.vbc = DEVpnjlim(u.vbc, s0[BJTvbc], vt, vcrit, &ichk1);
    if (ichk1 == 1) *icheck = 1;
    return u;
}

// An ideal diode and its leakage diode at voltage v: vtn the ideal one's
// thermal voltage, vtl the leakage's.
void diodes(double v, double csat, double vtn, double cl, double vtl, double gmin, double *c,
            double *g, double *cn, double *gn)
{
    if (v > -5 * vtn) {
        double ev = DEVjunctionExp(v / vtn);
        *c = csat * (ev - 1) + gmin * v;
        *g = csat * ev / vtn + gmin;
        if (cl == 0) {
            *cn = *gn = 0;
        } else {
            double evn = DEVjunctionExp(v / vtl);
            *cn = cl * (evn - 1);
            *gn = cl * evn / vtl;
        }
    } else {
        *g = -csat / v + gmin;
        *c = *g * v;
        *gn = -cl / v;
        *cn = *gn * v;
    }
}

// The base charge factor qb with its derivatives.
void baseCharge(const BJTmodel *m, double oik, double oikr, const Voltages &u, Eval *e)
{
    double q1 = 1 / (1 - m->BJTinvEarlyVoltF * u.vbc - m->BJTinvEarlyVoltR * u.vbe);
    if (oik == 0 && oikr == 0) {
        e->qb = q1;
        e->dqbdve = q1 * e->qb * m->BJTinvEarlyVoltR;
        e->dqbdvc = q1 * e->qb * m->BJTinvEarlyVoltF;
        return;
    }
    double q2 = oik * e->cbe + oikr * e->cbc;
    double arg = std::max(0.0, 1 + 4 * q2);
    double sqarg = arg != 0 ? std::sqrt(arg) : 1;
    e->qb = q1 * (1 + sqarg) / 2;
    e->dqbdve = q1 * (e->qb * m->BJTinvEarlyVoltR + oik * e->gbe / sqarg);
    e->dqbdvc = q1 * (e->qb * m->BJTinvEarlyVoltF + oikr * e->gbc / sqarg);
}

// The excess phase of the collector current: a second-order delay of td.
void excessPhase(CKTcircuit *ckt, int state, double td, Eval *e)
{
    e->cc = 0;
    e->cex = e->cbe;
    e->gex = e->gbe;
    if (!(ckt->CKTmode & (MODE_TRANSIENT | MODE_AC)) || td == 0) return;
    double *s0 = ckt->CKTstates[0] + state;
    double *s1 = ckt->CKTstates[1] + state;
    double *s2 = ckt->CKTstates[2] + state;
    double arg1 = ckt->CKTdelta / td;
    double arg2 = 3 * arg1;
    arg1 = arg2 * arg1;
    double denom = 1 + arg1 + arg2;
    double arg3 = arg1 / denom;
    if (ckt->CKTmode & INIT_TRANSIENT) {
        s1[BJTcexbc] = e->cbe / e->qb;
        s2[BJTcexbc] = s1[BJTcexbc];
    }
    double ratio = ckt->CKTdelta / ckt->CKTdeltaOld[1];
    e->cc = (s1[BJTcexbc] * (1 + ratio + arg2) - s2[BJTcexbc] * ratio) / denom;
    e->cex = e->cbe * arg3;
    e->gex = e->gbe * arg3;
    s0[BJTcexbc] = e->cc + e->cex / e->qb;
}

// The base resistance as a conductance (0 for none).
double baseConductance(double rbpr, double rbpi, double xjrb, double cb, double qb)
{
    double gx = rbpr + rbpi / qb;
    if (xjrb != 0) {
        double y = std::max(cb / xjrb, 1e-9);
        double z = (-1 + std::sqrt(1 + 14.59025 * y)) / 2.4317 / std::sqrt(y);
        double w = std::tan(z);
        gx = rbpr + 3 * rbpi * (w - z) / z / w / w;
    }
    return gx != 0 ? 1 / gx : 0;
}

// The depletion charge and capacitance of a junction: below fcv the graded
// law, above it the linear continuation with the constants f1, f2, f3.
void depletion(double v, double cz, double pot, double m, double fcv, double f1, double f2,
               double f3, double *q, double *c)
{
    if (v < fcv) {
        double arg = 1 - v / pot;
        double sarg = std::exp(-m * std::log(arg));
        *q = pot * cz * (1 - arg * sarg) / (1 - m);
        *c = cz * sarg;
    } else {
        double czf2 = cz / f2;
        *q = cz * f1 + czf2 * (f3 * (v - fcv) + (m / (pot + pot)) * (v * v - fcv * fcv));
        *c = czf2 * (f3 + m * v / pot);
    }
}

// Capacitances of one evaluation, and geqcb before integration.
struct Caps {
    double capbe, capbc, capcs, capbx, geqcb;
};

// The four charges into state vector 0 and their capacitances.
Caps charges(CKTcircuit *ckt, const BJTmodel *m, BJTinstance *here, const Voltages &u,
             const Eval &e)
{
    const double area = here->BJTarea;
    double *s0 = ckt->CKTstates[0] + here->BJTstate;
    const double tf = m->BJTtransitTimeF, tr = m->BJTtransitTimeR;
    const double czbe = here->BJTtBEcap * area;
    const double ctot = here->BJTtBCcap * area;
    const double czbc = ctot * m->BJTbaseFractionBCcap;
    const double czbx = ctot - czbc;
    const double czcs = m->BJTcapCS * area;
    const double xtf = m->BJTtransitTimeBiasCoeffF, ovtf = m->BJTtransitTimeVBCFactor;
    const double xjtf = m->BJTtransitTimeHighCurrentF * area;
    Caps c{};

    // The forward transit time grows with the current and vbc.
    double cbe = e.cbe, gbe = e.gbe;
    if (tf != 0 && u.vbe > 0) {
        double argtf = 0, arg2 = 0, arg3 = 0;
        if (xtf != 0) {
            argtf = xtf;
            if (ovtf != 0) argtf *= DEVjunctionExp(u.vbc * ovtf);
            arg2 = argtf;
            if (xjtf != 0) {
                double temp = cbe / (cbe + xjtf);
                argtf *= temp * temp;
                arg2 = argtf * (3 - temp - temp);
            }
            arg3 = cbe * argtf * ovtf;
        }
        cbe = cbe * (1 + argtf) / e.qb;
        gbe = (gbe * (1 + arg2) - cbe * e.dqbdve) / e.qb;
        c.geqcb = tf * (arg3 - cbe * e.dqbdvc) / e.qb;
    }
    double q, cap;
    depletion(u.vbe, czbe, here->BJTtBEpot, m->BJTjunctionExpBE, here->BJTtDepCap, here->BJTtf1,
              m->BJTf2, m->BJTf3, &q, &cap);
    s0[BJTqbe] = tf * cbe + q;
    c.capbe = tf * gbe + cap;
    depletion(u.vbc, czbc, here->BJTtBCpot, m->BJTjunctionExpBC, here->BJTtf4, here->BJTtf5,
              m->BJTf6, m->BJTf7, &q, &cap);
    s0[BJTqbc] = tr * e.cbc + q;
    c.capbc = tr * e.gbc + cap;
    depletion(u.vbx, czbx, here->BJTtBCpot, m->BJTjunctionExpBC, here->BJTtf4, here->BJTtf5,
              m->BJTf6, m->BJTf7, &s0[BJTqbx], &c.capbx);
    const double ps = m->BJTpotentialSubstrate, xms = m->BJTexponentialSubstrate;
    if (u.vcs < 0) {
        double arg = 1 - u.vcs / ps;
        double sarg = std::exp(-xms * std::log(arg));
        s0[BJTqcs] = ps * czcs * (1 - arg * sarg) / (1 - xms);
        c.capcs = czcs * sarg;
    } else {
        s0[BJTqcs] = u.vcs * czcs * (1 + xms * u.vcs / (2 * ps));
        c.capcs = czcs * (1 + xms * u.vcs / ps);
    }
    here->BJTcapbe = c.capbe;
    here->BJTcapbc = c.capbc;
    here->BJTcapcs = c.capcs;
    here->BJTcapbx = c.capbx;
    return c;
}

// Integrates the charge at slot q of capacitance cap: *geq its companion
// conductance; the current goes to slot q + 1. The integration's error or 0.
int integrate(CKTcircuit *ckt, const BJTinstance *here, int q, double cap, double *geq)
{
    double ceq;
    return NIintegrate(ckt, geq, &ceq, cap, here->BJTstate + q);
}

void copySlots(CKTcircuit *ckt, const BJTinstance *here, std::initializer_list<int> slots)
{
    const double *s0 = ckt->CKTstates[0] + here->BJTstate;
    double *s1 = ckt->CKTstates[1] + here->BJTstate;
    for (int i : slots)
        s1[i] = s0[i];
}

// The linearised device into the right-hand side and the matrix.
void stamp(CKTcircuit *ckt, const BJTmodel *m, BJTinstance *here, const Voltages &u, const Eval &e,
           double geqcb, double gccs, double geqbx)
{
    const double type = m->BJTtype;
    const double *s0 = ckt->CKTstates[0] + here->BJTstate;
    const double gcpr = m->BJTcollectorConduct * here->BJTarea;
    const double gepr = m->BJTemitterConduct * here->BJTarea;
    const double gpi = e.gpi, gmu = e.gmu, gm = e.gm, go = e.go, gx = e.gx;
    const double ceqcs = type * (s0[BJTcqcs] - u.vcs * gccs);
    const double ceqbx = type * (s0[BJTcqbx] - u.vbx * geqbx);
    const double ceqbe = type * (e.cc + e.cb - u.vbe * (gm + go + gpi) + u.vbc * (go - geqcb));
    const double ceqbc = type * (-e.cc + u.vbe * (gm + go) - u.vbc * (gmu + go));
    double *rhs = ckt->CKTrhs;
    rhs[here->BJTbaseNode] += -ceqbx;
    rhs[here->BJTcolPrimeNode] += ceqcs + ceqbx + ceqbc;
    rhs[here->BJTbasePrimeNode] += -ceqbe - ceqbc;
    rhs[here->BJTemitPrimeNode] += ceqbe;
    rhs[here->BJTsubstNode] += -ceqcs;

    *here->BJTcolColPtr += gcpr;
    *here->BJTbaseBasePtr += gx + geqbx;
    *here->BJTemitEmitPtr += gepr;
    *here->BJTcolPrimeColPrimePtr += gmu + go + gcpr + gccs + geqbx;
    *here->BJTbasePrimeBasePrimePtr += gx + gpi + gmu + geqcb;
    *here->BJTemitPrimeEmitPrimePtr += gpi + gepr + gm + go;
    *here->BJTcolColPrimePtr += -gcpr;
    *here->BJTbaseBasePrimePtr += -gx;
    *here->BJTemitEmitPrimePtr += -gepr;
    *here->BJTcolPrimeColPtr += -gcpr;
    *here->BJTcolPrimeBasePrimePtr += -gmu + gm;
    *here->BJTcolPrimeEmitPrimePtr += -gm - go;
    *here->BJTbasePrimeBasePtr += -gx;
    *here->BJTbasePrimeColPrimePtr += -gmu - geqcb;
    *here->BJTbasePrimeEmitPrimePtr += -gpi;
    *here->BJTemitPrimeEmitPtr += -gepr;
    *here->BJTemitPrimeColPrimePtr += -go + geqcb;
    *here->BJTemitPrimeBasePrimePtr += -gpi - gm - geqcb;
    *here->BJTsubstSubstPtr += gccs;
    *here->BJTcolPrimeSubstPtr += -gccs;
    *here->BJTsubstColPrimePtr += -gccs;
    *here->BJTbaseColPrimePtr += -geqbx;
    *here->BJTcolPrimeBasePtr += -geqbx;
}

// Currents and conductances at the voltages u.
Eval evaluate(CKTcircuit *ckt, const BJTmodel *m, BJTinstance *here, const Voltages &u, double vt)
{
    const double area = here->BJTarea, gmin = ckt->CKTopt.gmin;
    const double csat = here->BJTtSatCur * area;
    const double c2 = here->BJTtBEleakCur * area, c4 = here->BJTtBCleakCur * area;
    const double rbpr = m->BJTminBaseResist / area;
    const double rbpi = m->BJTbaseResist / area - rbpr;
    const double oik = m->BJTinvRollOffF / area, oikr = m->BJTinvRollOffR / area;
    const double vte = m->BJTleakBEemissionCoeff * vt, vtc = m->BJTleakBCemissionCoeff * vt;
    Eval e{};
    diodes(u.vbe, csat, vt * m->BJTemissionCoeffF, c2, vte, gmin, &e.cbe, &e.gbe, &e.cben, &e.gben);
    diodes(u.vbc, csat, vt * m->BJTemissionCoeffR, c4, vtc, gmin, &e.cbc, &e.gbc, &e.cbcn, &e.gbcn);
    baseCharge(m, oik, oikr, u, &e);
    excessPhase(ckt, here->BJTstate, m->BJTexcessPhaseFactor, &e);
    const double betaF = here->BJTtBetaF, betaR = here->BJTtBetaR;
    e.cc = e.cc + (e.cex - e.cbc) / e.qb - e.cbc / betaR - e.cbcn;
    e.cb = e.cbe / betaF + e.cben + e.cbc / betaR + e.cbcn;
    e.gx = baseConductance(rbpr, rbpi, m->BJTbaseCurrentHalfResist * area, e.cb, e.qb);
    e.gpi = e.gbe / betaF + e.gben;
    e.gmu = e.gbc / betaR + e.gbcn;
    e.go = (e.gbc + (e.cex - e.cbc) * e.dqbdvc / e.qb) / e.qb;
    e.gm = (e.gex - (e.cex - e.cbc) * e.dqbdve / e.qb) / e.qb - e.go;
    return e;
}

// One instance: 0, or the error of an integration. The small-signal
// initialisation only leaves the capacitances in the state vector.
int loadInstance(CKTcircuit *ckt, const BJTmodel *m, BJTinstance *here)
{
    const int mode = ckt->CKTmode;
    const double vt = here->BJTtemp * CONSTKoverQ;
    double *s0 = ckt->CKTstates[0] + here->BJTstate;
    int icheck;
    const Voltages u = voltages(ckt, m, here, vt, &icheck);
    Eval e = evaluate(ckt, m, here, u, vt);

    const bool dynamic = mode & (MODE_TRANSIENT | MODE_AC);
    const bool useIcOp = (mode & MODE_TRANSIENT_OP) && (mode & MODE_USE_IC);
    double geqcb = 0, gccs = 0, geqbx = 0;
    // In the DC modes no capacitor current is computed: they are 0, not
    // what an earlier analysis left in the state vector.
    if (!dynamic && !(mode & INIT_SMALL_SIGNAL))
        s0[BJTcqbe] = s0[BJTcqbc] = s0[BJTcqcs] = s0[BJTcqbx] = 0;
    if (dynamic || useIcOp || (mode & INIT_SMALL_SIGNAL)) {
        Caps c = charges(ckt, m, here, u, e);
        geqcb = c.geqcb;
        if ((mode & INIT_SMALL_SIGNAL) && !useIcOp) {
            s0[BJTcqbe] = c.capbe;
            s0[BJTcqbc] = c.capbc;
            s0[BJTcqcs] = c.capcs;
            s0[BJTcqbx] = c.capbx;
            s0[BJTcexbc] = geqcb;
            return 0;
        }
        if (!useIcOp) {
            // The first load of a transient takes the charges of time 0 at
            // its voltages; from initial conditions, whose load left those
            // charges, the voltages may be the junctions' start.
            if ((mode & INIT_TRANSIENT) && !(mode & MODE_USE_IC))
                copySlots(ckt, here, {BJTqbe, BJTqbc, BJTqbx, BJTqcs});
            double geq;
            if (int error = integrate(ckt, here, BJTqbe, c.capbe, &geq)) return error;
            geqcb *= ckt->CKTag[0];
            e.gpi += geq;
            e.cb += s0[BJTcqbe];
            if (int error = integrate(ckt, here, BJTqbc, c.capbc, &geq)) return error;
            e.gmu += geq;
            e.cb += s0[BJTcqbc];
            e.cc -= s0[BJTcqbc];
            if (mode & INIT_TRANSIENT) copySlots(ckt, here, {BJTcqbe, BJTcqbc});
        }
        if (dynamic) {
            if (int error = integrate(ckt, here, BJTqcs, c.capcs, &gccs)) return error;
            if (int error = integrate(ckt, here, BJTqbx, c.capbx, &geqbx)) return error;
            if (mode & INIT_TRANSIENT) copySlots(ckt, here, {BJTcqbx, BJTcqcs});
        } else {
            s0[BJTcqcs] = s0[BJTcqbx] = 0;
        }
    }

    if (!DEVheldOff(ckt, here->BJToff) && icheck == 1) {
        DEVnonconverged(ckt, here);
    }
    s0[BJTvbe] = u.vbe;
    s0[BJTvbc] = u.vbc;
    s0[BJTcc] = e.cc;
    s0[BJTcb] = e.cb;
    s0[BJTgpi] = e.gpi;
    s0[BJTgmu] = e.gmu;
    s0[BJTgm] = e.gm;
    s0[BJTgo] = e.go;
    s0[BJTgx] = e.gx;
    s0[BJTgeqcb] = geqcb;
    s0[BJTgccs] = gccs;
    s0[BJTgeqbx] = geqbx;
    stamp(ckt, m, here, u, e, geqcb, gccs, geqbx);
    return 0;
}

} // namespace

int BJTload(GENmodel *models, CKTcircuit *ckt)
{
    for (BJTmodel *model = asModel(models); model; model = model->BJTnextModel) {
        for (BJTinstance *here = model->BJTinstances; here; here = here->BJTnextInstance) {
            int error = loadInstance(ckt, model, here);
            if (error) return error;
        }
    }
    return 0;
}
