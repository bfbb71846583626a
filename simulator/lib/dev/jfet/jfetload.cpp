// Junction FET: the load (drain current in normal and inverse operation, gate
// junctions and their charges), the small-signal loads, truncation and noise.
#include "jfetdefs.h"

#include <cmath>

#include "frontend.h"

namespace {

JFETmodel *asModel(GENmodel *m) { return reinterpret_cast<JFETmodel *>(m); }

// Drain current and its derivatives of the quadratic law with the doping
// tail, for either sign of vds.
void drainCurrent(const JFETmodel *model, double beta, const DEVfetOp &in, double *cdrain,
                  double *gm, double *gds)
{
    const double vds = in.vgs - in.vgd;
    const double b = model->JFETb, bfac = model->JFETbFac, lambda = model->JFETlModulation;
    const double vto = model->JFETthreshold;
    *cdrain = *gm = *gds = 0;
    if (vds >= 0) {
        double vgst = in.vgs - vto;
        if (vgst <= 0)
            return;
        double betap = beta * (1 + lambda * vds);
        if (vgst >= vds) {
            double apart = 2 * b + 3 * bfac * (vgst - vds);
            double cpart = vds * (vds * (bfac * vds - b) + vgst * apart);
            *cdrain = betap * cpart;
            *gm = betap * vds * (apart + 3 * bfac * vgst);
            *gds = betap * (vgst - vds) * apart + beta * lambda * cpart;
        } else {
            double bb = vgst * bfac;
            *gm = betap * vgst * (2 * b + 3 * bb);
            double cpart = vgst * vgst * (b + bb);
            *cdrain = betap * cpart;
            *gds = lambda * beta * cpart;
        }
    } else {
        double vgdt = in.vgd - vto;
        if (vgdt <= 0)
            return;
        double betap = beta * (1 - lambda * vds);
        if (vgdt + vds >= 0) {
            double apart = 2 * b + 3 * bfac * (vgdt + vds);
            double cpart = vds * (vds * (bfac * vds + b) + vgdt * apart);
            *cdrain = betap * cpart;
            *gm = betap * vds * (apart + 3 * bfac * vgdt);
            *gds = betap * (vgdt + vds) * apart - beta * lambda * cpart - *gm;
        } else {
            double bb = vgdt * bfac;
            *gm = -betap * vgdt * (2 * b + 3 * bb);
            double cpart = vgdt * vgdt * (b + bb);
            *cdrain = -betap * cpart;
            *gds = lambda * beta * cpart - *gm;
        }
    }
}

// Charge and capacitance of one gate junction (grading 0.5).
void gateCharge(const JFETmodel *model, const JFETinstance *here, double v, double czero,
                double *charge, double *cap)
{
    const double pot = here->JFETtGatePot, dep = here->JFETcorDepCap;
    if (v < dep) {
        double sarg = std::sqrt(1 - v / pot);
        *charge = 2 * pot * czero * (1 - sarg);
        *cap = czero / sarg;
    } else {
        double czf2 = czero / model->JFETf2;
        double twop = pot + pot;
        *charge = czero * here->JFETf1 +
                  czf2 * (model->JFETf3 * (v - dep) + (v * v - dep * dep) / (twop + twop));
        *cap = czf2 * (model->JFETf3 + v / twop);
    }
}

// The gate charges of this evaluation and, in a transient, their companion
// model. Answers 1 when the small-signal load has stored the capacitances
// (the instance is then done), else 0 or the error of the integration.
int charges(CKTcircuit *ckt, const JFETmodel *model, const JFETinstance *here, DEVfetOp *op)
{
    const int mode = ckt->CKTmode;
    double *s0 = ckt->CKTstates[0] + here->JFETstate;
    double *s1 = ckt->CKTstates[1] + here->JFETstate;
    double capgs, capgd;
    gateCharge(model, here, op->vgs, here->JFETtCGS * here->JFETarea, &s0[DEVFETqgs], &capgs);
    gateCharge(model, here, op->vgd, here->JFETtCGD * here->JFETarea, &s0[DEVFETqgd], &capgd);
    if ((mode & MODE_TRANSIENT_OP) && (mode & MODE_USE_IC))
        return 0;
    if (mode & INIT_SMALL_SIGNAL) {
        s0[DEVFETqgs] = capgs;
        s0[DEVFETqgd] = capgd;
        return 1;
    }
    if (mode & INIT_TRANSIENT) {
        s1[DEVFETqgs] = s0[DEVFETqgs];
        s1[DEVFETqgd] = s0[DEVFETqgd];
    }
    double geq, ceq;
    int error = NIintegrate(ckt, &geq, &ceq, capgs, here->JFETstate + DEVFETqgs);
    if (error)
        return error;
    op->ggs += geq;
    op->cg += s0[DEVFETcqgs];
    error = NIintegrate(ckt, &geq, &ceq, capgd, here->JFETstate + DEVFETqgd);
    if (error)
        return error;
    op->ggd += geq;
    op->cg += s0[DEVFETcqgd];
    op->cd -= s0[DEVFETcqgd];
    op->cgd += s0[DEVFETcqgd];
    if (mode & INIT_TRANSIENT) {
        s1[DEVFETcqgs] = s0[DEVFETcqgs];
        s1[DEVFETcqgd] = s0[DEVFETcqgd];
    }
    return 0;
}

} // namespace

DEVfetView JFETview(JFETinstance *here)
{
    const JFETmodel *model = here->JFETmodPtr;
    return {reinterpret_cast<GENinstance *>(here),
            here->JFETstate,
            here->JFETdrainNode,
            here->JFETgateNode,
            here->JFETsourceNode,
            here->JFETdrainPrimeNode,
            here->JFETsourcePrimeNode,
            &here->JFETelts,
            model->JFETtype,
            here->JFEToff != 0,
            here->JFETicVDS,
            here->JFETicVGS,
            model->JFETdrainConduct * here->JFETarea,
            model->JFETsourceConduct * here->JFETarea};
}

int JFETload(GENmodel *models, CKTcircuit *ckt)
{
    const int mode = ckt->CKTmode;
    const bool withCharges = (mode & (MODE_TRANSIENT | MODE_AC | INIT_SMALL_SIGNAL)) ||
                             ((mode & MODE_TRANSIENT_OP) && (mode & MODE_USE_IC));
    for (JFETmodel *model = asModel(models); model; model = model->JFETnextModel) {
        for (JFETinstance *here = model->JFETinstances; here; here = here->JFETnextInstance) {
            const DEVfetView v = JFETview(here);
            const double csat = here->JFETtSatCur * here->JFETarea;
            const double vt = CONSTKoverQ * here->JFETtemp;
            DEVfetOp op;
            DEVfetHat hat;
            int icheck;
            if (DEVfetVoltages(ckt, v, vt, here->JFETvcrit, model->JFETthreshold, &op, &hat,
                               &icheck)) {
                DEVfetStamp(ckt, v, op);
                continue;
            }
            DEVfetJunction(op.vgs, csat, vt, ckt->CKTgmin, &op.ggs, &op.cg);
            DEVfetJunction(op.vgd, csat, vt, ckt->CKTgmin, &op.ggd, &op.cgd);
            op.cg += op.cgd;
            double cdrain;
            drainCurrent(model, model->JFETbeta * here->JFETarea, op, &cdrain, &op.gm, &op.gds);
            op.cd = cdrain - op.cgd;
            if (withCharges) {
                int done = charges(ckt, model, here, &op);
                if (done == 1)
                    continue;
                if (done)
                    return done;
            }
            DEVfetFinish(ckt, v, op, hat, icheck);
        }
    }
    return 0;
}

int JFETacLoad(GENmodel *models, CKTcircuit *ckt)
{
    for (JFETmodel *model = asModel(models); model; model = model->JFETnextModel)
        for (JFETinstance *here = model->JFETinstances; here; here = here->JFETnextInstance)
            DEVfetLinear(ckt, JFETview(here), 0.0, ckt->CKTomega);
    return 0;
}

int JFETpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s)
{
    for (JFETmodel *model = asModel(models); model; model = model->JFETnextModel)
        for (JFETinstance *here = model->JFETinstances; here; here = here->JFETnextInstance)
            DEVfetLinear(ckt, JFETview(here), s->real, s->imag);
    return 0;
}

int JFETtrunc(GENmodel *models, CKTcircuit *ckt, double *timeStep)
{
    for (JFETmodel *model = asModel(models); model; model = model->JFETnextModel)
        for (JFETinstance *here = model->JFETinstances; here; here = here->JFETnextInstance)
            DEVfetTrunc(ckt, JFETview(here), timeStep);
    return 0;
}

int JFETnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
              double *outNoise)
{
    for (JFETmodel *model = asModel(models); model; model = model->JFETnextModel) {
        for (JFETinstance *here = model->JFETinstances; here; here = here->JFETnextInstance) {
            int error = DEVfetNoise(mode, operation, ckt, data, outNoise, JFETview(here),
                                    model->JFETfNcoef, model->JFETfNexp, &here->JFETnVar[0][0]);
            if (error)
                return error;
        }
    }
    return 0;
}
