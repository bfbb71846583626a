// GaAs MESFET: its drain current with the knee and the gate charge of both
// gate voltages, in the load frame the FETs share.
#include "mesdefs.h"

#include <cmath>

#include "frontend.h"

namespace {

MESinstance *asInst(GENinstance *i)
{
    return reinterpret_cast<MESinstance *>(i);
}

// Drain current and its derivatives for either sign of vds: a quadratic
// law over the doping-tail term, with a cubic knee below 3 / alpha.
void drainCurrent(const DEVfetView &v, DEVfetOp *op)
{
    const MESinstance *here = asInst(v.inst);
    const MESmodel *model = here->MESmodPtr;
    const double beta = model->MESbeta * here->MESin.area;
    const double vds = op->vgs - op->vgd;
    const double alpha = model->MESalpha, lambda = model->MESlModulation;
    const bool normal = vds >= 0;
    // In inverse operation the drain and the source change places.
    const double vgt = (normal ? op->vgs : op->vgd) - v.vto;
    const double vd = normal ? vds : -vds;
    op->cd = op->gm = op->gds = 0;
    if (vgt <= 0) return;
    double prod = 1 + lambda * vd;
    double betap = beta * prod;
    double denom = 1 + model->MESb * vgt;
    double invdenom = 1 / denom;
    double lfact = 1, gknee = 0;
    if (vd < 3 / alpha) {
        double afact = 1 - alpha * vd / 3;
        lfact = 1 - afact * afact * afact;
        gknee = alpha * afact * afact * prod;
    }
    double c = betap * vgt * vgt * invdenom * lfact;
    double g = betap * vgt * (1 + denom) * invdenom * invdenom * lfact;
    double o = beta * vgt * vgt * invdenom * (gknee + lambda * lfact);
    op->cd = normal ? c : -c;
    op->gm = normal ? g : -g;
    op->gds = normal ? o : o + g;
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

// The gate charge split between the two gate voltages by its changes from
// the last time point, with the capacitances at the present voltages.
void charges(CKTcircuit *ckt, const DEVfetView &v, const DEVfetOp &op, double *capgs, double *capgd)
{
    const MESinstance *here = asInst(v.inst);
    const MESmodel *model = here->MESmodPtr;
    double *s0 = ckt->CKTstates[0] + v.state;
    double *s1 = ckt->CKTstates[1] + v.state;
    const double czgs = model->MEScapGS * here->MESin.area;
    const double czgd = model->MEScapGD * here->MESin.area;
    const double phib = model->MESgatePotential, vcap = 1 / model->MESalpha;
    const double vgs1 = s1[DEVFETvgs], vgd1 = s1[DEVFETvgd];
    double unused1, unused2;
    auto q = [&](double vgs, double vgd, double *cgs, double *cgd) {
        return gateCharge(vgs, vgd, phib, vcap, v.vto, czgs, czgd, cgs, cgd);
    };
    double qgga = q(op.vgs, op.vgd, capgs, capgd);
    double qggb = q(vgs1, op.vgd, &unused1, &unused2);
    double qggc = q(op.vgs, vgd1, &unused1, &unused2);
    double qggd = q(vgs1, vgd1, &unused1, &unused2);
    // At the first load of a transient the charge of time 0: at the voltages
    // of time 0, those of this load but where a start from initial
    // conditions took the junctions' start.
    if (ckt->CKTmode & INIT_TRANSIENT) s1[DEVFETqgs] = s1[DEVFETqgd] = qggd;
    s0[DEVFETqgs] = s1[DEVFETqgs] + 0.5 * (qgga - qggb + qggc - qggd);
    s0[DEVFETqgd] = s1[DEVFETqgd] + 0.5 * (qgga - qggc + qggb - qggd);
}

// The gate charges are formed in a transient, but not in an AC load.
const DEVfetLaw law = {MESview, drainCurrent, charges, MODE_TRANSIENT | INIT_SMALL_SIGNAL};

} // namespace

DEVfetView MESview(GENinstance *inst)
{
    MESinstance *here = asInst(inst);
    const MESmodel *model = here->MESmodPtr;
    const double area = here->MESin.area;
    // No value of the device depends on temperature: the thermal voltage is
    // the one of the nominal temperature, and the thermal noise is at the
    // circuit's temperature (no instance temperature).
    return {inst,
            here->MESstate,
            here->MESdrainNode,
            here->MESgateNode,
            here->MESsourceNode,
            here->MESdrainPrimeNode,
            here->MESsourcePrimeNode,
            &here->MESelts,
            &here->MESin,
            model->MEStype,
            model->MESdrainConduct * area,
            model->MESsourceConduct * area,
            model->MESgateSatCurrent * area,
            CONSTvt0,
            model->MESvcrit,
            model->MESthreshold,
            model->MESfNcoef,
            model->MESfNexp,
            0.0,
            &here->MESnVar[0][0]};
}

int MESload(GENmodel *models, CKTcircuit *ckt)
{
    return DEVfetLoad(models, ckt, law);
}
