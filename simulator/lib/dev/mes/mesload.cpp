// GaAs MESFET: the load (drain current with its knee, gate junctions and the
// gate charge of both gate voltages), the small-signal loads, truncation, noise.
#include "mesdefs.h"

#include <cmath>

#include "frontend.h"

namespace {

MESmodel *asModel(GENmodel *m) { return reinterpret_cast<MESmodel *>(m); }

// Drain current and its derivatives for either sign of vds: a quadratic
// law over the doping-tail term, with a cubic knee below 3 / alpha.
void drainCurrent(const MESmodel *model, double beta, const DEVfetOp &in, double *cdrain,
                  double *gm, double *gds)
{
    const double vds = in.vgs - in.vgd;
    const double alpha = model->MESalpha, lambda = model->MESlModulation;
    const bool normal = vds >= 0;
    // In inverse operation the drain and the source change places.
    const double vgt = (normal ? in.vgs : in.vgd) - model->MESthreshold;
    const double v = normal ? vds : -vds;
    *cdrain = *gm = *gds = 0;
    if (vgt <= 0)
        return;
    double prod = 1 + lambda * v;
    double betap = beta * prod;
    double denom = 1 + model->MESb * vgt;
    double invdenom = 1 / denom;
    double lfact = 1, gknee = 0;
    if (v < 3 / alpha) {
        double afact = 1 - alpha * v / 3;
        lfact = 1 - afact * afact * afact;
        gknee = alpha * afact * afact * prod;
    }
    double c = betap * vgt * vgt * invdenom * lfact;
    double g = betap * vgt * (1 + denom) * invdenom * invdenom * lfact;
    double o = beta * vgt * vgt * invdenom * (gknee + lambda * lfact);
    if (normal) {
        *cdrain = c;
        *gm = g;
        *gds = o;
    } else {
        *cdrain = -c;
        *gm = -g;
        *gds = o + g;
    }
}

// The gate charge of both gate voltages, and its two partial capacitances.
double gateCharge(double vgs, double vgd, double phib, double vcap, double vto, double cgs,
                  double cgd, double *cgsnew, double *cgdnew)
{
    const double vmax = 0.5;
    double veroot = std::sqrt((vgs - vgd) * (vgs - vgd) + vcap * vcap);
    double veff1 = 0.5 * (vgs + vgd + veroot);
    double veff2 = veff1 - veroot;
    double vnroot = std::sqrt((veff1 - vto) * (veff1 - vto) + 0.04000000000000001);
    double vnew1 = 0.5 * (veff1 + vto + vnroot);
    double ext = 0;
    if (vnew1 >= vmax) {
        ext = (vnew1 - vmax) / std::sqrt(1 - vmax / phib);
        vnew1 = vmax;
    }
    double qroot = std::sqrt(1 - vnew1 / phib);
    double par1 = 0.5 * (1 + (veff1 - vto) / vnroot);
    double cfact = (vgs - vgd) / veroot;
    double cplus = 0.5 * (1 + cfact);
    double cminus = cplus - cfact;
    *cgsnew = cgs * par1 * cplus / qroot + cgd * cminus;
    *cgdnew = cgs * par1 * cminus / qroot + cgd * cplus;
    return cgs * (2 * phib * (1 - qroot) + ext) + cgd * veff2;
}

// The gate charges split between the two gate voltages and, in a transient,
// their companion model. Answers 1 when the small-signal load has stored the
// capacitances (the instance is then done), else 0 or the integration's error.
int charges(CKTcircuit *ckt, const MESmodel *model, const MESinstance *here, DEVfetOp *op)
{
    const int mode = ckt->CKTmode;
    double *s0 = ckt->CKTstates[0] + here->MESstate;
    double *s1 = ckt->CKTstates[1] + here->MESstate;
    const double czgs = model->MEScapGS * here->MESarea;
    const double czgd = model->MEScapGD * here->MESarea;
    const double phib = model->MESgatePotential, vcap = 1 / model->MESalpha;
    const double vto = model->MESthreshold;
    const double vgs1 = s1[DEVFETvgs], vgd1 = s1[DEVFETvgd];
    double capgs, capgd, unused1, unused2;
    double qgga = gateCharge(op->vgs, op->vgd, phib, vcap, vto, czgs, czgd, &capgs, &capgd);
    double qggb = gateCharge(vgs1, op->vgd, phib, vcap, vto, czgs, czgd, &unused1, &unused2);
    double qggc = gateCharge(op->vgs, vgd1, phib, vcap, vto, czgs, czgd, &unused1, &unused2);
    double qggd = gateCharge(vgs1, vgd1, phib, vcap, vto, czgs, czgd, &unused1, &unused2);
    if (mode & INIT_TRANSIENT)
        s1[DEVFETqgs] = s1[DEVFETqgd] = qgga;
    s0[DEVFETqgs] = s1[DEVFETqgs] + 0.5 * (qgga - qggb + qggc - qggd);
    s0[DEVFETqgd] = s1[DEVFETqgd] + 0.5 * (qgga - qggc + qggb - qggd);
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
    int error = NIintegrate(ckt, &geq, &ceq, capgs, here->MESstate + DEVFETqgs);
    if (error)
        return error;
    op->ggs += geq;
    op->cg += s0[DEVFETcqgs];
    error = NIintegrate(ckt, &geq, &ceq, capgd, here->MESstate + DEVFETqgd);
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

DEVfetView MESview(MESinstance *here)
{
    const MESmodel *model = here->MESmodPtr;
    return {reinterpret_cast<GENinstance *>(here),
            here->MESstate,
            here->MESdrainNode,
            here->MESgateNode,
            here->MESsourceNode,
            here->MESdrainPrimeNode,
            here->MESsourcePrimeNode,
            &here->MESelts,
            model->MEStype,
            here->MESoff != 0,
            here->MESicVDS,
            here->MESicVGS,
            model->MESdrainConduct * here->MESarea,
            model->MESsourceConduct * here->MESarea};
}

int MESload(GENmodel *models, CKTcircuit *ckt)
{
    const int mode = ckt->CKTmode;
    const bool withCharges = (mode & (MODE_TRANSIENT | INIT_SMALL_SIGNAL)) ||
                             ((mode & MODE_TRANSIENT_OP) && (mode & MODE_USE_IC));
    const double vt = CONSTvt0;
    for (MESmodel *model = asModel(models); model; model = model->MESnextModel) {
        for (MESinstance *here = model->MESinstances; here; here = here->MESnextInstance) {
            const DEVfetView v = MESview(here);
            const double csat = model->MESgateSatCurrent * here->MESarea;
            DEVfetOp op;
            DEVfetHat hat;
            int icheck;
            if (DEVfetVoltages(ckt, v, vt, model->MESvcrit, model->MESthreshold, &op, &hat,
                               &icheck)) {
                DEVfetStamp(ckt, v, op);
                continue;
            }
            DEVfetJunction(op.vgs, csat, vt, ckt->CKTgmin, &op.ggs, &op.cg);
            DEVfetJunction(op.vgd, csat, vt, ckt->CKTgmin, &op.ggd, &op.cgd);
            op.cg += op.cgd;
            double cdrain;
            drainCurrent(model, model->MESbeta * here->MESarea, op, &cdrain, &op.gm, &op.gds);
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

int MESacLoad(GENmodel *models, CKTcircuit *ckt)
{
    for (MESmodel *model = asModel(models); model; model = model->MESnextModel)
        for (MESinstance *here = model->MESinstances; here; here = here->MESnextInstance)
            DEVfetLinear(ckt, MESview(here), 0.0, ckt->CKTomega);
    return 0;
}

int MESpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s)
{
    for (MESmodel *model = asModel(models); model; model = model->MESnextModel)
        for (MESinstance *here = model->MESinstances; here; here = here->MESnextInstance)
            DEVfetLinear(ckt, MESview(here), s->real, s->imag);
    return 0;
}

int MEStrunc(GENmodel *models, CKTcircuit *ckt, double *timeStep)
{
    for (MESmodel *model = asModel(models); model; model = model->MESnextModel)
        for (MESinstance *here = model->MESinstances; here; here = here->MESnextInstance)
            DEVfetTrunc(ckt, MESview(here), timeStep);
    return 0;
}

int MESnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
             double *outNoise)
{
    for (MESmodel *model = asModel(models); model; model = model->MESnextModel) {
        for (MESinstance *here = model->MESinstances; here; here = here->MESnextInstance) {
            int error = DEVfetNoise(mode, operation, ckt, data, outNoise, MESview(here),
                                    model->MESfNcoef, model->MESfNexp, &here->MESnVar[0][0]);
            if (error)
                return error;
        }
    }
    return 0;
}
