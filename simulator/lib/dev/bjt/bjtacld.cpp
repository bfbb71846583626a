// Bipolar transistor: the small-signal and pole-zero loads with excess
// phase, noise, the convergence test and the truncation error of the charges.
#include "bjtdefs.h"

#include <algorithm>
#include <cmath>

#include "devnoise.h"
#include "devshare.h"
#include "devsup.h"
#include "noisedef.h"

namespace {

BJTmodel *asModel(GENmodel *m)
{
    // The cast relies on BJTmodel opening with its GENmodelHead fields, so nothing may be declared
    // ahead of that macro.
    return reinterpret_cast<BJTmodel *>(m);
}

// Adds a conductance g and an admittance s*c, s = (sr, si), to an element.
void add(double *elt, double g, double c, double sr, double si)
{
    *elt += g + sr * c;
    *SMPimagOf(elt) += si * c;
}

// The linearised transistor at s = (sr, si), gm taking the excess phase's
// rotation (gmr real part, xgm its susceptance, already scaled).
void loadLinear(CKTcircuit *ckt, const BJTmodel *m, BJTinstance *here, double sr, double si,
                double gm, double xgm)
{
    const double *s0 = ckt->CKTstates[0] + here->BJTstate;
    // The two ohmic conductances come from the model per unit area and are scaled here, while gx
    // and the junction values are used exactly as the state slots hold them.
    const double gcpr = m->BJTcollectorConduct * here->BJTarea;
    const double gepr = m->BJTemitterConduct * here->BJTarea;
    const double gpi = s0[BJTgpi], gmu = s0[BJTgmu], go = s0[BJTgo], gx = s0[BJTgx];
    // These slots are used here as capacitances, not as currents: add multiplies each by s, so
    // whatever fills them before this load must leave farads there.
    const double cpi = s0[BJTcqbe], cmu = s0[BJTcqbc], cbx = s0[BJTcqbx], ccs = s0[BJTcqcs];
    const double cmcb = s0[BJTcexbc];

    // The terms of each row and of each column of this stamp cancel to zero, because every branch
    // current leaves one node and enters another. A term added to a diagonal entry therefore needs
    // its negative in the matching off-diagonal entries.
    add(here->BJTcolColPtr, gcpr, 0, sr, si);
    add(here->BJTbaseBasePtr, gx, cbx, sr, si);
    add(here->BJTemitEmitPtr, gepr, 0, sr, si);
    add(here->BJTcolPrimeColPrimePtr, gmu + go + gcpr, cmu + ccs + cbx, sr, si);
    add(here->BJTbasePrimeBasePrimePtr, gx + gpi + gmu, cpi + cmu + cmcb, sr, si);
    add(here->BJTemitPrimeEmitPrimePtr, gpi + gepr + gm + go, cpi, sr, si);
    *SMPimagOf(here->BJTemitPrimeEmitPrimePtr) += xgm;
    add(here->BJTcolColPrimePtr, -gcpr, 0, sr, si);
    add(here->BJTbaseBasePrimePtr, -gx, 0, sr, si);
    add(here->BJTemitEmitPrimePtr, -gepr, 0, sr, si);
    add(here->BJTcolPrimeColPtr, -gcpr, 0, sr, si);
    // The transconductance is a current from internal collector to internal emitter controlled by
    // the base-emitter voltage, so gm lands in four entries with alternating signs. xgm follows
    // the same pattern, but goes straight into the imaginary parts because it is already a
    // susceptance and must not be multiplied by s.
    add(here->BJTcolPrimeBasePrimePtr, -gmu + gm, -cmu, sr, si);
    *SMPimagOf(here->BJTcolPrimeBasePrimePtr) += xgm;
    add(here->BJTcolPrimeEmitPrimePtr, -gm - go, 0, sr, si);
    *SMPimagOf(here->BJTcolPrimeEmitPrimePtr) -= xgm;
    add(here->BJTbasePrimeBasePtr, -gx, 0, sr, si);
    add(here->BJTbasePrimeColPrimePtr, -gmu, -cmu - cmcb, sr, si);
    add(here->BJTbasePrimeEmitPrimePtr, -gpi, -cpi, sr, si);
    add(here->BJTemitPrimeEmitPtr, -gepr, 0, sr, si);
    // cmcb is a transcapacitance: the base-collector voltage drives a current between internal
    // base and internal emitter. It therefore appears in those two rows only, and makes the matrix
    // unsymmetric.
    add(here->BJTemitPrimeColPrimePtr, -go, cmcb, sr, si);
    add(here->BJTemitPrimeBasePrimePtr, -gpi - gm, -cpi - cmcb, sr, si);
    *SMPimagOf(here->BJTemitPrimeBasePrimePtr) -= xgm;
    add(here->BJTsubstSubstPtr, 0, ccs, sr, si);
    add(here->BJTcolPrimeSubstPtr, 0, -ccs, sr, si);
    add(here->BJTsubstColPrimePtr, 0, -ccs, sr, si);
    // cbx joins the external base directly to the internal collector, bypassing gx.
    add(here->BJTbaseColPrimePtr, 0, -cbx, sr, si);
    add(here->BJTcolPrimeBasePtr, 0, -cbx, sr, si);
}

} // namespace

int BJTacLoad(GENmodel *models, CKTcircuit *ckt)
{
    const double omega = ckt->CKTomega;
    for (BJTmodel *model = asModel(models); model; model = model->BJTnextModel) {
        for (BJTinstance *here = model->BJTinstances; here; here = here->BJTnextInstance) {
            const double *s0 = ckt->CKTstates[0] + here->BJTstate;
            // gm is a local copy, so the rotation below starts from the stored value at every
            // frequency instead of accumulating.
            double gm = s0[BJTgm], go = s0[BJTgo], xgm = 0;
            const double td = model->BJTexcessPhaseFactor;
            if (td != 0) {
                // gm + go turned by the phase td w; its delayed part is a
                // susceptance.
                double arg = td * omega;
                gm += go;
                // The sine must be taken before the next line overwrites gm, which still holds the
                // sum here. With gm 0.99, go 0.01 and arg 0.1, xgm becomes -0.0998 and gm becomes
                // 0.995 - 0.01 = 0.985. The stamp's -gm - go then gives -0.995, so the whole sum
                // is rotated while go alone stays real.
                xgm = -gm * std::sin(arg);
                gm = gm * std::cos(arg) - go;
            }
            loadLinear(ckt, model, here, 0.0, omega, gm, xgm);
        }
    }
    return 0;
}

int BJTpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s)
{
    // A complex s also puts its real part times each capacitance into the real half of the
    // element. gm enters unrotated with no susceptance, since the excess phase is applied in
    // BJTacLoad alone.
    for (BJTmodel *model = asModel(models); model; model = model->BJTnextModel)
        for (BJTinstance *here = model->BJTinstances; here; here = here->BJTnextInstance)
            loadLinear(ckt, model, here, s->real, s->imag,
                       ckt->CKTstates[0][here->BJTstate + BJTgm], 0.0);
    return 0;
}

// The collector and base currents the transistor's linearisation gives at
// the new solution (CKTrhs) against those it was loaded with, as the diode
// tests its own.
int BJTconvTest(GENmodel *models, CKTcircuit *ckt)
{
    const double *v = ckt->CKTrhs;
    for (BJTmodel *model = asModel(models); model; model = model->BJTnextModel) {
        for (BJTinstance *here = model->BJTinstances; here; here = here->BJTnextInstance) {
            if (DEVheldOff(ckt, here->BJToff)) continue;
            const double *s0 = ckt->CKTstates[0] + here->BJTstate;
            const double type = model->BJTtype;
            const double vb = v[here->BJTbasePrimeNode], ve = v[here->BJTemitPrimeNode];
            const double vc = v[here->BJTcolPrimeNode];
            // The type factor turns pnp voltages into the npn sense in which the slots are kept: a
            // pnp with vb -0.7 and ve 0 gives vbe 0.7.
            const double vbe = type * (vb - ve), vbc = type * (vb - vc);
            const double delvbe = vbe - s0[BJTvbe], delvbc = vbc - s0[BJTvbc];
            const double cc = s0[BJTcc], cb = s0[BJTcb];
            const double gm = s0[BJTgm], go = s0[BJTgo], gmu = s0[BJTgmu], gpi = s0[BJTgpi];
            // go acts on the collector-emitter voltage, which is vbe - vbc, so it counts with gm
            // for delvbe and with gmu, negated, for delvbc. With gm 0.04, go 0.001, delvbe 1 mV
            // and delvbc 0, the prediction lies 41 uA above cc.
            const double cchat = cc + (gm + go) * delvbe - (go + gmu) * delvbc;
            const double cbhat = cb + gpi * delvbe + gmu * delvbc;
            // This is the largest internal node voltage, not a junction voltage: nodes at 10, 9.3
            // and 10 V give 10.
            const double volts = std::max({std::fabs(vb), std::fabs(ve), std::fabs(vc)});
            if (DEVcurrentMoved(ckt, cchat, cc, std::fabs(gm) + std::fabs(go) + std::fabs(gmu),
                                volts) ||
                DEVcurrentMoved(ckt, cbhat, cb, std::fabs(gpi) + std::fabs(gmu), volts)) {
                // One failing transistor settles the result, so the remaining instances and models
                // are not tested. The return value stays 0 because non-convergence is not an
                // error.
                DEVnonconverged(ckt, here);
                return 0;
            }
        }
    }
    return 0;
}

int BJTtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal)
{
    CKTterrBatch batch;
    // One batch serves all models and instances: it is begun before the first charge is added and
    // flushed only after the last.
    CKTterrBegin(&batch, ckt, proposal);
    for (BJTmodel *model = asModel(models); model; model = model->BJTnextModel) {
        for (BJTinstance *here = model->BJTinstances; here; here = here->BJTnextInstance) {
            // The external base-collector charge does not limit the step.
            CKTterrAdd(&batch, here->BJTstate + BJTqbe);
            CKTterrAdd(&batch, here->BJTstate + BJTqbc);
            CKTterrAdd(&batch, here->BJTstate + BJTqcs);
        }
    }
    CKTterrFlush(&batch);
    return 0;
}

int BJTnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
             double *outNoise)
{
    // The names run parallel to the src table below, with one extra entry at the end for the
    // total, so both must be reordered together.
    static const char *const names[BJTNSRCS + 1] = {"_rc", "_rb",     "_re", "_ic",
                                                    "_ib", "_1overf", ""};
    for (BJTmodel *model = asModel(models); model; model = model->BJTnextModel) {
        for (BJTinstance *here = model->BJTinstances; here; here = here->BJTnextInstance) {
            const double *s0 = ckt->CKTstates[0] + here->BJTstate;
            const int c = here->BJTcolNode, b = here->BJTbaseNode, e = here->BJTemitNode;
            const int cp = here->BJTcolPrimeNode, bp = here->BJTbasePrimeNode;
            const int ep = here->BJTemitPrimeNode;
            const double area = here->BJTarea;
            // Thermal sources sit across the ohmic resistances and carry a conductance, while shot
            // sources carry the stored junction current. Flicker noise shares the base-emitter
            // branch with the base shot noise, and its coefficient is computed from the same base
            // current.
            const DEVnoiseSrc src[BJTNSRCS] = {
                {NOISE_THERMAL, cp, c, model->BJTcollectorConduct * area},
                {NOISE_THERMAL, bp, b, s0[BJTgx]},
                {NOISE_THERMAL, ep, e, model->BJTemitterConduct * area},
                {NOISE_SHOT, cp, ep, s0[BJTcc]},
                {NOISE_SHOT, bp, ep, s0[BJTcb]},
                {DEV_NOISE_FLICKER, bp, ep,
                 DEVflickerCoeff(model->BJTfNcoef, model->BJTfNexp, s0[BJTcb])},
            };
            int error = DEVnoiseInstance(mode, operation, ckt, data, outNoise, here->BJTname, names,
                                         src, BJTNSRCS, here->BJTtemp, &here->BJTnVar[0][0]);
            // The first nonzero code ends the walk, leaving later instances unprocessed.
            if (error) return error;
        }
    }
    return 0;
}
