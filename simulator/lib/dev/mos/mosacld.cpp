// MOSFET family: the small-signal and pole-zero loads, noise, the convergence
// test and the time-step limit, the same at every level.
#include "mosdefs.h"

#include <cmath>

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
                                         src, 4, &m->MOSnoiseVars[k][0][0]);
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

int MOSconvTest(GENmodel *models, CKTcircuit *ckt)
{
    const double *x = ckt->CKTrhs;
    for (MOSmodel *m = MOSasModel(models); m; m = m->MOSnextModel) {
        for (int k = 0; k < m->MOSinstCount; k++) {
            const MOSloadRec *r = &m->MOSloadRecs[k];
            // The states a few instances ahead are fetched while this one
            // is tested; the records follow one another.
            if (k + 4 < m->MOSinstCount)
                __builtin_prefetch(ckt->CKTstates[0] + m->MOSloadRecs[k + 4].state);
            int type = m->MOStype;
            double vs = x[r->sNodePrime];
            double vbs = type * (x[r->bNode] - vs);
            double vgs = type * (x[r->gNode] - vs);
            double vds = type * (x[r->dNodePrime] - vs);
            double vbd = vbs - vds;
            double vgd = vgs - vds;
            const double *s0 = ckt->CKTstates[0] + r->state;
            double delvbs = vbs - s0[MOSvbs];
            double delvbd = vbd - s0[MOSvbd];
            double delvgs = vgs - s0[MOSvgs];
            double delvds = vds - s0[MOSvds];
            double delvgd = vgd - (s0[MOSvgs] - s0[MOSvds]);
            double cdhat;
            if (r->mode >= 0)
                cdhat =
                    r->id - r->gbd * delvbd + r->gmbs * delvbs + r->gm * delvgs + r->gds * delvds;
            else
                cdhat = r->id - (r->gbd - r->gmbs) * delvbd - r->gm * delvgd + r->gds * delvds;
            double ib = r->ibs + r->ibd;
            double cbhat = ib + r->gbd * delvbd + r->gbs * delvbs;
            const double reltol = ckt->CKTreltol, abstol = ckt->CKTabstol;
            // The drain current counts as moved at its tolerance too, and when NaN
            // (where the difference is NaN, whichever magnitude the tolerance takes).
            double acd = std::fabs(cdhat), aid = std::fabs(r->id);
            double tol = reltol * (acd > aid ? acd : aid) + abstol;
            if (!(std::fabs(cdhat - r->id) < tol) || DEVbeyondTol(cbhat, ib, reltol, abstol)) {
                DEVnonconverged(ckt, m->MOSinstTable[k]);
                return 0;
            }
        }
    }
    return 0;
}

// The truncation error of the three gate charges, handed over in blocks of
// whole runs of the estimate (a multiple of three charges and of eight).
int MOStrunc(GENmodel *models, CKTcircuit *ckt, double *timeStep)
{
    constexpr int BLOCK = 3 * 80;
    int qcaps[BLOCK];
    int count = 0;
    for (MOSmodel *m = MOSasModel(models); m; m = m->MOSnextModel) {
        const MOSloadRec *r = m->MOSloadRecs, *end = r + m->MOSinstCount;
        for (; r != end; r++) {
            int state = r->state;
            qcaps[count] = state + MOSqgs;
            qcaps[count + 1] = state + MOSqgd;
            qcaps[count + 2] = state + MOSqgb;
            count += 3;
            if (count == BLOCK) {
                CKTterrMany(ckt, qcaps, count, timeStep);
                count = 0;
            }
        }
    }
    CKTterrMany(ckt, qcaps, count, timeStep);
    return 0;
}
