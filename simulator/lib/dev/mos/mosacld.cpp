// MOSFET family: the small-signal and pole-zero loads, noise, the convergence
// test and the time-step limit, the same at every level.
#include "mosdefs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "devnoise.h"
#include "devshare.h"
#include "devsup.h"

namespace {

// The five capacitances of the linearised device at its operating point.
struct Caps {
    double gs, gd, gb, bd, bs;
};

Caps smallSignalCaps(const CKTcircuit *ckt, const MOSmodel *m, const MOSinstance *h,
                     const MOSloadRec *r)
{
    const double *s0 = ckt->CKTstates[0] + h->MOSstate;
    double L = h->MOSl - 2 * m->MOSld;
    return {2 * s0[MOScapgs] + m->MOScgso * h->MOSw, 2 * s0[MOScapgd] + m->MOScgdo * h->MOSw,
            2 * s0[MOScapgb] + m->MOScgbo * L, r->capbd, r->capbs};
}

// The conductances of the operating point: the load's stamps without the
// gate charge companions.
void conductances(const MOSinstance *h, const MOSloadRec *r)
{
    double xnrm = r->mode >= 0 ? 1 : 0;
    double xrev = 1 - xnrm;
    double dc = h->MOSdrainConductance, sc = h->MOSsourceConductance;
    double gm = r->gm, gds = r->gds, gmbs = r->gmbs;
    double gbd = r->gbd, gbs = r->gbs;
    MOSaddTo(h->MOSdDptr, dc);
    MOSaddTo(h->MOSsSptr, sc);
    MOSaddTo(h->MOSbBptr, gbd + gbs);
    MOSaddTo(h->MOSdPdPptr, dc + gds + gbd + xrev * (gm + gmbs));
    MOSaddTo(h->MOSsPsPptr, sc + gds + gbs + xnrm * (gm + gmbs));
    MOSsubtractFrom(h->MOSdDPptr, dc);
    MOSsubtractFrom(h->MOSdPdptr, dc);
    MOSsubtractFrom(h->MOSsSPptr, sc);
    MOSsubtractFrom(h->MOSsPsptr, sc);
    MOSsubtractFrom(h->MOSbDPptr, gbd);
    MOSsubtractFrom(h->MOSbSPptr, gbs);
    MOSaddTo(h->MOSdPgptr, (xnrm - xrev) * gm);
    MOSaddTo(h->MOSdPbptr, -gbd + (xnrm - xrev) * gmbs);
    MOSsubtractFrom(h->MOSdPsPptr, gds + xnrm * (gm + gmbs));
    MOSsubtractFrom(h->MOSsPgptr, (xnrm - xrev) * gm);
    MOSsubtractFrom(h->MOSsPbptr, gbs + (xnrm - xrev) * gmbs);
    MOSsubtractFrom(h->MOSsPdPptr, gds + xrev * (gm + gmbs));
}

// Adds the capacitances times s = (sr, si) at the elements, real and
// imaginary parts.
void admittances(const MOSinstance *h, const Caps &c, double sr, double si)
{
    auto add = [sr, si](double *e, double x) {
        if (!e) return;
        *e += x * sr;
        *SMPimagOf(e) += x * si;
    };
    add(h->MOSgGptr, c.gd + c.gs + c.gb);
    add(h->MOSbBptr, c.gb + c.bd + c.bs);
    add(h->MOSdPdPptr, c.gd + c.bd);
    add(h->MOSsPsPptr, c.gs + c.bs);
    add(h->MOSgBptr, -c.gb);
    add(h->MOSbGptr, -c.gb);
    add(h->MOSgDPptr, -c.gd);
    add(h->MOSdPgptr, -c.gd);
    add(h->MOSgSPptr, -c.gs);
    add(h->MOSsPgptr, -c.gs);
    add(h->MOSbDPptr, -c.bd);
    add(h->MOSdPbptr, -c.bd);
    add(h->MOSbSPptr, -c.bs);
    add(h->MOSsPbptr, -c.bs);
}

int linearLoad(GENmodel *models, CKTcircuit *ckt, double sr, double si)
{
    for (MOSmodel *m = MOSasModel(models); m; m = m->MOSnextModel) {
        for (int k = 0; k < m->MOSinstCount; k++) {
            const MOSinstance *h = m->MOSinstTable[k];
            const MOSloadRec *r = &m->MOSloadRecs[k];
            admittances(h, smallSignalCaps(ckt, m, h, r), sr, si);
            conductances(h, r);
        }
    }
    return 0;
}

} // namespace

int MOSacLoad(GENmodel *models, CKTcircuit *ckt)
{
    return linearLoad(models, ckt, 0.0, ckt->CKTomega);
}

int MOSpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s)
{
    return linearLoad(models, ckt, s->real, s->imag);
}

// ---------------------------------------------------------------------------
// Noise: thermal noise of the drain and source resistances and of the
// channel, and the flicker noise of the drain current.
// ---------------------------------------------------------------------------

int MOSnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
             double *outNoise)
{
    static const char *const suffixes[] = {"_rd", "_rs", "_id", "_1overf", ""};
    for (MOSmodel *m = MOSasModel(models); m; m = m->MOSnextModel) {
        // Without an oxide thickness level 1 has no oxide capacitance; its
        // flicker noise takes that of 1e-7 m.
        double cox = m->MOScoxPerArea != 0 ? m->MOScoxPerArea : 3.45314379969e-4;
        for (int k = 0; k < m->MOSinstCount; k++) {
            const MOSinstance *h = m->MOSinstTable[k];
            const MOSloadRec *r = &m->MOSloadRecs[k];
            double L = h->MOSl - 2 * m->MOSld;
            double flicker = DEVflickerCoeff(m->MOSkf, m->MOSaf, r->id) / (L * h->MOSw * cox * cox);
            const DEVnoiseSrc src[4] = {
                {NOISE_THERMAL, h->MOSdNodePrime, h->MOSdNode, h->MOSdrainConductance},
                {NOISE_THERMAL, h->MOSsNodePrime, h->MOSsNode, h->MOSsourceConductance},
                {NOISE_THERMAL, h->MOSdNodePrime, h->MOSsNodePrime, 2.0 / 3.0 * std::fabs(r->gm)},
                {DEV_NOISE_FLICKER, h->MOSdNodePrime, h->MOSsNodePrime, flicker},
            };
            int error = DEVnoiseInstance(mode, operation, ckt, data, outNoise, h->MOSname, suffixes,
                                         src, 4, h->MOStemp, &m->MOSnoiseVars[k][0][0]);
            if (error) return error;
            if (operation == NOISE_OP_CLOSE) return 0;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Convergence: the currents predicted from the last evaluation's
// conductances against those it computed.
// ---------------------------------------------------------------------------

namespace {

// Two instances side by side in one vector register, worked lane by lane
// exactly as the scalar expressions; a comparison gives all ones or zero a
// lane.
typedef double Pair __attribute__((vector_size(16)));
typedef long long Mask __attribute__((vector_size(16)));

inline double magnitude(double v)
{
    return std::fabs(v);
}

inline Pair magnitude(Pair v)
{
    const Mask bits = {INT64_MAX, INT64_MAX};
    return std::bit_cast<Pair>(std::bit_cast<Mask>(v) & bits);
}

// The two currents' moves against their tolerances: the drain current's
// (predicted from the last evaluation's conductances) and the bulk's.
template <typename T> struct Moves {
    T drain, drainTol, bulk, bulkTol;
};

// One instance (T double) or two (T Pair), in the drain and source order
// the records name (reversed: with them interchanged); field(p) reads a
// record's field p, node(p) the solution at a record's node p and state(i)
// the record's state slot i of the newest state vector.
template <typename T> T larger(T a, T b)
{
    return a < b ? b : a;
}

template <typename T, bool reversed, typename Field, typename Node, typename State>
Moves<T> movesOf(const CKTcircuit *ckt, Field field, Node node, State state, T type)
{
    T vs = node(&MOSloadRec::sNodePrime);
    T vb = node(&MOSloadRec::bNode), vg = node(&MOSloadRec::gNode);
    T vd = node(&MOSloadRec::dNodePrime);
    T vbs = type * (vb - vs);
    T vgs = type * (vg - vs);
    T vds = type * (vd - vs);
    T vbd = vbs - vds;
    T delvbs = vbs - state(MOSvbs);
    T delvbd = vbd - state(MOSvbd);
    T delvds = vds - state(MOSvds);
    T id = field(&MOSloadRec::id), gbd = field(&MOSloadRec::gbd);
    T gmbs = field(&MOSloadRec::gmbs), gm = field(&MOSloadRec::gm);
    T gds = field(&MOSloadRec::gds);
    T cdhat;
    if constexpr (!reversed) {
        T delvgs = vgs - state(MOSvgs);
        cdhat = id - gbd * delvbd + gmbs * delvbs + gm * delvgs + gds * delvds;
    } else {
        T delvgd = (vgs - vds) - (state(MOSvgs) - state(MOSvds));
        cdhat = id - (gbd - gmbs) * delvbd - gm * delvgd + gds * delvds;
    }
    T ib = field(&MOSloadRec::ibs) + field(&MOSloadRec::ibd);
    T cbhat = ib + gbd * delvbd + field(&MOSloadRec::gbs) * delvbs;
    // The drain current counts as moved at its tolerance too, and when NaN
    // (where the difference is NaN, whichever magnitude the tolerance
    // takes); the bulk current's tolerance takes std::max's rule.
    T acd = magnitude(cdhat), aid = magnitude(id);
    T acb = magnitude(cbhat), aib = magnitude(ib);
    // The largest of the four terminal voltages, whose rounding the
    // conductances carry into the currents.
    T volts = larger(larger(magnitude(vd), magnitude(vg)), larger(magnitude(vs), magnitude(vb)));
    T gbs = field(&MOSloadRec::gbs);
    T drainG = magnitude(gbd) + magnitude(gmbs) + magnitude(gm) + magnitude(gds);
    T bulkG = magnitude(gbd) + magnitude(gbs);
    return {magnitude(cdhat - id), DEVcurrentTol(ckt, acd > aid ? acd : aid, drainG, volts),
            magnitude(cbhat - ib), DEVcurrentTol(ckt, acb < aib ? aib : acb, bulkG, volts)};
}

// Whether one instance's currents moved beyond their tolerances.
bool instanceMoved(const CKTcircuit *ckt, const MOSloadRec *r, const double *x, const double *s0,
                   double type)
{
    auto field = [r](double MOSloadRec::*p) { return r->*p; };
    auto node = [r, x](int MOSloadRec::*p) { return x[r->*p]; };
    const double *st = s0 + r->state;
    auto state = [st](int i) { return st[i]; };
    Moves<double> m = r->mode >= 0 ? movesOf<double, false>(ckt, field, node, state, type)
                                   : movesOf<double, true>(ckt, field, node, state, type);
    return !(m.drain < m.drainTol) || m.bulk > m.bulkTol;
}

} // namespace

// Instances are tested two at a time, side by side, where both have drain
// and source as named (nearly all); the first that moved is reported.
int MOSconvTest(GENmodel *models, CKTcircuit *ckt)
{
    const double *x = ckt->CKTrhs, *s0 = ckt->CKTstates[0];
    for (MOSmodel *m = MOSasModel(models); m; m = m->MOSnextModel) {
        const double type = m->MOStype;
        const Pair type2 = {type, type};
        const MOSloadRec *recs = m->MOSloadRecs;
        const int count = m->MOSinstCount;
        int k = 0;
        for (; k + 1 < count; k += 2) {
            const MOSloadRec *r = recs + k, *u = r + 1;
            bool moved0, moved1;
            const bool held0 = DEVheldOff(ckt, r->off), held1 = DEVheldOff(ckt, u->off);
            if ((r->mode | u->mode) >= 0) {
                auto field = [r, u](double MOSloadRec::*p) { return Pair{r->*p, u->*p}; };
                auto node = [r, u, x](int MOSloadRec::*p) { return Pair{x[r->*p], x[u->*p]}; };
                const double *sr = s0 + r->state, *su = s0 + u->state;
                auto state = [sr, su](int i) { return Pair{sr[i], su[i]}; };
                Moves<Pair> mv = movesOf<Pair, false>(ckt, field, node, state, type2);
                Mask moved = ~(mv.drain < mv.drainTol) | (mv.bulk > mv.bulkTol);
                if (!(moved[0] | moved[1])) continue;
                moved0 = moved[0] != 0 && !held0;
                moved1 = moved[1] != 0 && !held1;
            } else {
                moved0 = !held0 && instanceMoved(ckt, r, x, s0, type);
                moved1 = !moved0 && !held1 && instanceMoved(ckt, u, x, s0, type);
            }
            if (moved0 || moved1) {
                DEVnonconverged(ckt, m->MOSinstTable[moved0 ? k : k + 1]);
                return 0;
            }
        }
        if (k < count && !DEVheldOff(ckt, recs[k].off) &&
            instanceMoved(ckt, recs + k, x, s0, type)) {
            DEVnonconverged(ckt, m->MOSinstTable[k]);
            return 0;
        }
    }
    return 0;
}

// The truncation error of the three gate charges.
int MOStrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal)
{
    CKTterrBatch batch;
    CKTterrBegin(&batch, ckt, proposal);
    for (MOSmodel *m = MOSasModel(models); m; m = m->MOSnextModel) {
        const MOSloadRec *r = m->MOSloadRecs, *end = r + m->MOSinstCount;
        for (; r != end; r++) {
            CKTterrAdd(&batch, r->state + MOSqgs);
            CKTterrAdd(&batch, r->state + MOSqgd);
            CKTterrAdd(&batch, r->state + MOSqgb);
        }
    }
    CKTterrFlush(&batch);
    return 0;
}
