// Junction FET: its drain current in normal and inverse operation and the
// charges of its two gate junctions, in the load frame the FETs share.
#include "jfetdefs.h"

#include <cmath>

#include "frontend.h"

namespace {

// Supplies what is particular to the junction FET, its drain current and gate charges, to a load
// routine shared between FETs. JFETload hands over a law made of JFETview, drainCurrent and
// charges; the view carries an instance's nodes, area-scaled values and model constants, and the
// two other routines fill in the operating point and the charge slots. The temperature pass must
// have run first, since the junction constants read here come from it.
JFETinstance *asInst(GENinstance *i)
{
    return reinterpret_cast<JFETinstance *>(i);
}

// Drain current and its derivatives of the quadratic law with the doping
// tail, for either sign of vds.
void drainCurrent(const DEVfetView &v, DEVfetOp *op)
{
    const JFETinstance *here = asInst(v.inst);
    const JFETmodel *model = here->JFETmodPtr;
    const double beta = model->JFETbeta * here->JFETin.area;
    const double vds = op->vgs - op->vgd;
    const double b = model->JFETb, bfac = model->JFETbFac, lambda = model->JFETlModulation;
    // Cleared first because both cut-off returns below leave the results as they stand.
    op->cd = op->gm = op->gds = 0;
    if (vds >= 0) {
        double vgst = op->vgs - v.vto;
        if (vgst <= 0) return;
        double betap = beta * (1 + lambda * vds);
        // Linear region. With b = 1, bfac = 0, vgst = 2 and vds = 1, cpart is 3, so beta = 1e-4
        // and lambda = 0 give 0.3 mA. At vds = vgst it equals the saturation formula, so the
        // current is continuous.
        if (vgst >= vds) {
            double apart = 2 * b + 3 * bfac * (vgst - vds);
            double cpart = vds * (vds * (bfac * vds - b) + vgst * apart);
            op->cd = betap * cpart;
            op->gm = betap * vds * (apart + 3 * bfac * vgst);
            op->gds = betap * (vgst - vds) * apart + beta * lambda * cpart;
        } else {
            double bb = vgst * bfac;
            op->gm = betap * vgst * (2 * b + 3 * bb);
            double cpart = vgst * vgst * (b + bb);
            op->cd = betap * cpart;
            op->gds = lambda * beta * cpart;
        }
    } else {
        // Inverse operation mirrors the law about the gate-drain voltage. vds is negative here, so
        // 1 - lambda * vds still exceeds 1 for a positive lambda, and the current comes out
        // negative.
        double vgdt = op->vgd - v.vto;
        if (vgdt <= 0) return;
        double betap = beta * (1 - lambda * vds);
        if (vgdt + vds >= 0) {
            double apart = 2 * b + 3 * bfac * (vgdt + vds);
            double cpart = vds * (vds * (bfac * vds + b) + vgdt * apart);
            op->cd = betap * cpart;
            op->gm = betap * vds * (apart + 3 * bfac * vgdt);
            // gds is taken at constant vgs, where vgd falls as vds rises; that dependence adds the
            // -gm term here and in the saturated case.
            op->gds = betap * (vgdt + vds) * apart - beta * lambda * cpart - op->gm;
        } else {
            double bb = vgdt * bfac;
            op->gm = -betap * vgdt * (2 * b + 3 * bb);
            double cpart = vgdt * vgdt * (b + bb);
            op->cd = -betap * cpart;
            op->gds = lambda * beta * cpart - op->gm;
        }
    }
}

// Charge and capacitance of one gate junction (grading 0.5).
void gateCharge(const JFETmodel *model, const JFETinstance *here, double v, double czero,
                double *charge, double *cap)
{
    const double pot = here->JFETtGatePot, dep = here->JFETcorDepCap;
    if (v < dep) {
        // The root would reach zero at v = pot, so this form is used only below the depletion
        // limit.
        double sarg = std::sqrt(1 - v / pot);
        *charge = 2 * pot * czero * (1 - sarg);
        *cap = czero / sarg;
    } else {
        // Above the limit the capacitance continues as a straight line in v and the charge as its
        // integral, starting from f1.
        double czf2 = czero / model->JFETf2;
        double twop = pot + pot;
        *charge = czero * here->JFETf1 +
                  czf2 * (model->JFETf3 * (v - dep) + (v * v - dep * dep) / (twop + twop));
        *cap = czf2 * (model->JFETf3 + v / twop);
    }
}

// The two gate junctions' charges and capacitances.
void charges(CKTcircuit *ckt, const DEVfetView &v, const DEVfetOp &op, double *capgs, double *capgd)
{
    const JFETinstance *here = asInst(v.inst);
    const JFETmodel *model = here->JFETmodPtr;
    double *s0 = ckt->CKTstates[0] + v.state;
    const double area = here->JFETin.area;
    // Charges go straight into state vector 0, while the capacitances are returned to the caller.
    gateCharge(model, here, op.vgs, here->JFETtCGS * area, &s0[DEVFETqgs], capgs);
    gateCharge(model, here, op.vgd, here->JFETtCGD * area, &s0[DEVFETqgd], capgd);
}

const DEVfetLaw law = {JFETview, drainCurrent, charges,
                       MODE_TRANSIENT | MODE_AC | INIT_SMALL_SIGNAL};

} // namespace

DEVfetView JFETview(GENinstance *inst)
{
    JFETinstance *here = asInst(inst);
    const JFETmodel *model = here->JFETmodPtr;
    const double area = here->JFETin.area;
    // The values are positional and must follow the member order of DEVfetView. Elements, inputs
    // and noise storage are passed as pointers into the instance, so writes through the view reach
    // it.
    return {inst,
            here->JFETstate,
            here->JFETdrainNode,
            here->JFETgateNode,
            here->JFETsourceNode,
            here->JFETdrainPrimeNode,
            here->JFETsourcePrimeNode,
            &here->JFETelts,
            &here->JFETin,
            model->JFETtype,
            model->JFETdrainConduct * area,
            model->JFETsourceConduct * area,
            here->JFETtSatCur * area,
            CONSTKoverQ * here->JFETtemp,
            here->JFETvcrit,
            model->JFETthreshold,
            model->JFETfNcoef,
            model->JFETfNexp,
            here->JFETtemp,
            &here->JFETnVar[0][0]};
}

int JFETload(GENmodel *models, CKTcircuit *ckt)
{
    return DEVfetLoad(models, ckt, law);
}
