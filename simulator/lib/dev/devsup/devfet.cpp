// The frame the junction and GaAs FETs share: common instance parameters,
// load, small-signal loads, truncation, noise and initial conditions.
#include "devfet.h"

#include <algorithm>
#include <cmath>

#include "devnoise.h"
#include "devshare.h"
#include "noisedef.h"

// ---------------------------------------------------------------------------
// Parameters and set-up
// ---------------------------------------------------------------------------

int DEVfetParam(int id, const IFvalue *value, DEVfetInput *in)
{
    switch (id) {
    case DEVFET_AREA:
        in->area = value->rValue;
        in->areaGiven = true;
        return 0;
    case DEVFET_IC_VDS:
        in->icVDS = value->rValue;
        in->icVDSGiven = true;
        return 0;
    case DEVFET_IC_VGS:
        in->icVGS = value->rValue;
        in->icVGSGiven = true;
        return 0;
    case DEVFET_IC:
        switch (value->v.numValue) {
        // The list is ordered vds, vgs. A list of two such as (5, -1) stores vgs = -1 from element
        // 1 here, then falls through to store vds = 5 from element 0. Any other count is refused
        // before a field is touched.
        case 2:
            in->icVGS = value->v.vec.rVec[1];
            in->icVGSGiven = true;
            [[fallthrough]];
        case 1:
            in->icVDS = value->v.vec.rVec[0];
            in->icVDSGiven = true;
            return 0;
        default: return ERR_BAD_PARAMETER;
        }
    // Only the lowest bit is kept, so off is 0 or 1 whatever integer is given.
    case DEVFET_OFF: in->off = value->iValue & 1; return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int DEVfetAsk(int id, const DEVfetInput &in, IFvalue *value)
{
    // Values go out as stored, whether or not they were given. The list DEVFET_IC can be set but
    // not asked for, so it ends in the default case.
    switch (id) {
    case DEVFET_AREA: value->rValue = in.area; return 0;
    case DEVFET_IC_VDS: value->rValue = in.icVDS; return 0;
    case DEVFET_IC_VGS: value->rValue = in.icVGS; return 0;
    case DEVFET_OFF: value->iValue = in.off; return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int DEVfetMakeElts(SMPmatrix *matrix, const DEVfetView &v)
{
    const int d = v.drain, g = v.gate, s = v.source, dp = v.drainPrime, sp = v.sourcePrime;
    // The view is a temporary copy, but elt points at the instance's own elements, so the pointers
    // made here outlast the view.
    DEVfetElts &e = *v.elt;
    return DEVmakeElts(matrix, {{&e.dDp, d, dp},
                                {&e.gDp, g, dp},
                                {&e.gSp, g, sp},
                                {&e.sSp, s, sp},
                                {&e.DpD, dp, d},
                                {&e.DpG, dp, g},
                                {&e.DpSp, dp, sp},
                                {&e.SpG, sp, g},
                                {&e.SpS, sp, s},
                                {&e.SpDp, sp, dp},
                                {&e.dd, d, d},
                                {&e.gg, g, g},
                                {&e.ss, s, s},
                                {&e.DpDp, dp, dp},
                                {&e.SpSp, sp, sp}});
}

namespace {

// Calls fn with the view of every instance of every model.
template <typename Fn> int eachInstance(GENmodel *models, DEVfetViewFn view, Fn fn)
{
    for (GENmodel *model = models; model; model = model->GENnextModel) {
        for (GENinstance *inst = model->GENinstances; inst; inst = inst->GENnextInstance) {
            // The view is built afresh for each instance and dropped after fn, so a change lasts
            // only if it goes through one of the view's pointers. The first nonzero answer ends
            // both loops, and later instances are not visited.
            int error = fn(view(inst));
            if (error) return error;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The load
// ---------------------------------------------------------------------------

// The currents predicted from the last evaluation, for the convergence test:
// with the conductances that carry each and the largest terminal voltage,
// whose rounding they carry into the currents.
struct Hat {
    double cg, cd;
    double gGate, gDrain, volts;
    bool valid;
};

DEVfetOp stored(const double *s)
{
    return {s[DEVFETvgs], s[DEVFETvgd], s[DEVFETcg],  s[DEVFETcd], s[DEVFETcgd],
            s[DEVFETgm],  s[DEVFETgds], s[DEVFETggs], s[DEVFETggd]};
}

bool within(double a, double b, double reltol, double tol)
{
    // The larger magnitude sets the relative part. With reltol 1e-3 and tol 1e-6, 0.7 and 0.7005
    // agree, since 0.0005 < 0.0007015.
    return std::fabs(a - b) < reltol * std::max(std::fabs(a), std::fabs(b)) + tol;
}

// The gate voltages of this iteration, by the circuit mode: the start
// values, the stored ones, or the predicted or solved ones limited around
// vcrit and the threshold. Answers true when the instance may be bypassed
// (op then holds its stored values). *icheck is 1 unless the limiters left
// both voltages alone.
bool voltages(CKTcircuit *ckt, const DEVfetView &v, DEVfetOp *op, Hat *hat, int *icheck)
{
    const int mode = ckt->CKTmode;
    double *s0 = ckt->CKTstates[0] + v.state;
    const double *s1 = ckt->CKTstates[1] + v.state;
    *icheck = 1;
    hat->valid = false;
    // The order of these tests matters, as several mode bits can be set together. Each early
    // return leaves hat invalid and *icheck at 1, so settle reports the instance as not converged
    // unless one of its exemptions holds.
    if (mode & INIT_SMALL_SIGNAL) {
        op->vgs = s0[DEVFETvgs];
        op->vgd = s0[DEVFETvgd];
        return false;
    }
    if (mode & INIT_TRANSIENT) {
        op->vgs = s1[DEVFETvgs];
        op->vgd = s1[DEVFETvgd];
        if (mode & MODE_USE_IC) {
            op->vgs = DEVuicJunctionStart(op->vgs, v.vt, v.vcrit);
            op->vgd = DEVuicJunctionStart(op->vgd, v.vt, v.vcrit);
        }
        return false;
    }
    // This must precede the two INIT_JUNCTION cases below, which would otherwise take the
    // instance; here even one marked off gets its initial conditions. With vgs = -1 and vds = 5 an
    // n-channel device starts at vgs = -1, vgd = -6, and for a p-channel one type flips both
    // signs.
    if ((mode & INIT_JUNCTION) && (mode & MODE_TRANSIENT_OP) && (mode & MODE_USE_IC)) {
        op->vgs = v.type * v.in->icVGS;
        op->vgd = op->vgs - v.type * v.in->icVDS;
        return false;
    }
    if ((mode & INIT_JUNCTION) && !v.in->off) {
        op->vgs = op->vgd = -1;
        return false;
    }
    if ((mode & INIT_JUNCTION) || ((mode & INIT_FIX) && v.in->off)) {
        op->vgs = op->vgd = 0;
        return false;
    }

    double vgs, vgd;
    const double *rhs = ckt->CKTrhsOld;
    if (mode & INIT_PREDICT) {
        const double *s2 = ckt->CKTstates[2] + v.state;
        // The voltages are extended along the line through the last two accepted points. With a
        // step twice the previous one xfact is 2, and 0.4 then 0.5 gives 3 * 0.5 - 2 * 0.4 = 0.7.
        double xfact = ckt->CKTdelta / ckt->CKTdeltaOld[1];
        // State 0 takes the accepted operating point, so that the differences, the predicted
        // currents and the limiters below all start from it. The charge slots, 9 and up, are left
        // out.
        for (int i = DEVFETvgs; i <= DEVFETggd; i++)
            s0[i] = s1[i];
        vgs = (1 + xfact) * s1[DEVFETvgs] - xfact * s2[DEVFETvgs];
        vgd = (1 + xfact) * s1[DEVFETvgd] - xfact * s2[DEVFETvgd];
    } else {
        vgs = v.type * (rhs[v.gate] - rhs[v.sourcePrime]);
        vgd = v.type * (rhs[v.gate] - rhs[v.drainPrime]);
    }
    double delvgs = vgs - s0[DEVFETvgs];
    double delvgd = vgd - s0[DEVFETvgd];
    double delvds = delvgs - delvgd;
    // First-order estimates from the stored conductances at the voltages before limiting. The
    // gate-drain junction current enters at the gate and leaves at the drain, hence ggd adds to cg
    // and is subtracted from cd.
    hat->cg = s0[DEVFETcg] + s0[DEVFETggd] * delvgd + s0[DEVFETggs] * delvgs;
    hat->cd =
        s0[DEVFETcd] + s0[DEVFETgm] * delvgs + s0[DEVFETgds] * delvds - s0[DEVFETggd] * delvgd;
    hat->gGate = std::fabs(s0[DEVFETggs]) + std::fabs(s0[DEVFETggd]);
    hat->gDrain = std::fabs(s0[DEVFETgm]) + std::fabs(s0[DEVFETgds]) + std::fabs(s0[DEVFETggd]);
    hat->volts = std::max(
        {std::fabs(rhs[v.gate]), std::fabs(rhs[v.sourcePrime]), std::fabs(rhs[v.drainPrime])});
    hat->valid = true;

    const double reltol = ckt->CKTopt.reltol;
    // A bypass needs both voltages and both predicted currents to agree with the stored ones. op
    // then takes the stored voltages, not the new ones, so that its currents and conductances
    // still belong to the voltages they were computed at.
    if (ckt->CKTopt.bypass && !(mode & INIT_PREDICT) &&
        within(vgs, s0[DEVFETvgs], reltol, ckt->CKTopt.voltTol) &&
        within(vgd, s0[DEVFETvgd], reltol, ckt->CKTopt.voltTol) &&
        DEVcurrentWithin(ckt, hat->cg, s0[DEVFETcg], hat->gGate, hat->volts) &&
        DEVcurrentWithin(ckt, hat->cd, s0[DEVFETcd], hat->gDrain, hat->volts)) {
        *op = stored(s0);
        return true;
    }

    int ichk1 = 0;
    vgs = DEVpnjlim(vgs, s0[DEVFETvgs], v.vt, v.vcrit, icheck);
    // The second junction reports into its own flag, so that an untouched vgd cannot clear a limit
    // already noted for vgs.
    vgd = DEVpnjlim(vgd, s0[DEVFETvgd], v.vt, v.vcrit, &ichk1);
    if (ichk1 == 1) *icheck = 1;
    op->vgs = DEVfetlim(vgs, s0[DEVFETvgs], v.vto);
    op->vgd = DEVfetlim(vgd, s0[DEVFETvgd], v.vto);
    return false;
}

// The current and conductance of a gate junction at voltage vj.
void junction(double vj, const DEVfetView &v, double gmin, double *g, double *c)
{
    // Deep in reverse the conductance is the chord from the origin, so the current comes out as
    // -csat + gmin * vj; vj is well below zero here, which keeps the division finite. At vj = -5
    // vt the exponential branch would give about -0.993 csat, so the two nearly meet.
    if (vj <= -5 * v.vt) {
        *g = -v.csat / vj + gmin;
        *c = *g * vj;
    } else {
        double ev = DEVjunctionExp(vj / v.vt);
        *g = v.csat * ev / v.vt + gmin;
        *c = v.csat * (ev - 1) + gmin * vj;
    }
}

// The real parts the load, the AC and the pole-zero loads share.
void stampConductances(const DEVfetView &v, double gm, double gds, double ggs, double ggd)
{
    // Each row and each column of these additions sums to zero, so no current is lost to ground; a
    // changed term needs its counterparts changed too. The type does not appear, because it flips
    // voltages and currents alike and leaves conductances as they are.
    const DEVfetElts &e = *v.elt;
    const double gdpr = v.gdpr, gspr = v.gspr;
    *e.dDp -= gdpr;
    *e.gDp -= ggd;
    *e.gSp -= ggs;
    *e.sSp -= gspr;
    *e.DpD -= gdpr;
    *e.DpG += gm - ggd;
    *e.DpSp += -gds - gm;
    *e.SpG += -ggs - gm;
    *e.SpS -= gspr;
    *e.SpDp -= gds;
    *e.dd += gdpr;
    *e.gg += ggd + ggs;
    *e.ss += gspr;
    *e.DpDp += gdpr + gds + ggd;
    *e.SpSp += gspr + gds + gm + ggs;
}

// The companion model of op.
void stamp(CKTcircuit *ckt, const DEVfetView &v, const DEVfetOp &op)
{
    const double vds = op.vgs - op.vgd;
    // Each source is the current at op less what the conductances carry at op's voltages. For an
    // n-channel device with a channel current of 2 mA, gds = 0.1 mS, vds = 5, gm = 2 mS and vgs =
    // -1, cdreq is 2 - 0.5 + 2 = 3.5 mA.
    const double ceqgd = v.type * (op.cgd - op.ggd * op.vgd);
    const double ceqgs = v.type * ((op.cg - op.cgd) - op.ggs * op.vgs);
    const double cdreq = v.type * ((op.cd + op.cgd) - op.gds * vds - op.gm * op.vgs);
    double *rhs = ckt->CKTrhs;
    // The three entries sum to zero: what is drawn from one node is put into another.
    rhs[v.gate] += -ceqgs - ceqgd;
    rhs[v.drainPrime] += -cdreq + ceqgd;
    rhs[v.sourcePrime] += cdreq + ceqgs;
    stampConductances(v, op.gm, op.gds, op.ggs, op.ggd);
}

// Convergence bookkeeping and the state store of an evaluated instance.
void settle(CKTcircuit *ckt, const DEVfetView &v, const DEVfetOp &op, const Hat &hat, int icheck)
{
    const int mode = ckt->CKTmode;
    // An instance held off in the fix stage counts as converged, as the
    // other devices marked off do.
    if (!((mode & INIT_FIX) && (mode & MODE_USE_IC)) && !DEVheldOff(ckt, v.in->off)) {
        bool moved = icheck == 1;
        if (!moved && hat.valid) {
            moved = DEVcurrentMoved(ckt, hat.cg, op.cg, hat.gGate, hat.volts) ||
                    DEVcurrentMoved(ckt, hat.cd, op.cd, hat.gDrain, hat.volts);
        }
        if (moved) DEVnonconverged(ckt, v.inst);
    }
    double *s0 = ckt->CKTstates[0] + v.state;
    // The limited voltages are stored even without convergence, since the next iteration measures
    // its changes and limits from them.
    s0[DEVFETvgs] = op.vgs;
    s0[DEVFETvgd] = op.vgd;
    s0[DEVFETcg] = op.cg;
    s0[DEVFETcd] = op.cd;
    s0[DEVFETcgd] = op.cgd;
    s0[DEVFETgm] = op.gm;
    s0[DEVFETgds] = op.gds;
    s0[DEVFETggs] = op.ggs;
    s0[DEVFETggd] = op.ggd;
}

// After the charges: with MODE_TRANSIENT_OP and MODE_USE_IC nothing more
// (0); the small-signal initialisation leaves the capacitances in the
// charge slots (1: the instance is done); else the two charges are
// integrated into op (0 or the integration's error).
int integrateCharges(CKTcircuit *ckt, const DEVfetView &v, double capgs, double capgd, DEVfetOp *op)
{
    const int mode = ckt->CKTmode;
    double *s0 = ckt->CKTstates[0] + v.state;
    double *s1 = ckt->CKTstates[1] + v.state;
    if ((mode & MODE_TRANSIENT_OP) && (mode & MODE_USE_IC)) return 0;
    if (mode & INIT_SMALL_SIGNAL) {
        // The capacitances replace the charges in these slots, where DEVfetLinear reads them. The
        // answer 1 makes loadInstance skip settle and stamp, so slots 0 to 8 keep the values of an
        // earlier load.
        s0[DEVFETqgs] = capgs;
        s0[DEVFETqgd] = capgd;
        return 1;
    }
    // The first load of a transient takes the charges of time 0 at its
    // voltages; from initial conditions, whose load left those charges, the
    // voltages may be the junctions' start.
    if ((mode & INIT_TRANSIENT) && !(mode & MODE_USE_IC)) {
        // With equal charges in both states the first integration sees no change of charge.
        s1[DEVFETqgs] = s0[DEVFETqgs];
        s1[DEVFETqgd] = s0[DEVFETqgd];
    }
    double geq, ceq;
    // The capacitor current is read from the slot after the charge. ceq is not used, because stamp
    // forms its own sources from op once these currents are included.
    int error = NIintegrate(ckt, &geq, &ceq, capgs, v.state + DEVFETqgs);
    if (error) return error;
    op->ggs += geq;
    op->cg += s0[DEVFETcqgs];
    error = NIintegrate(ckt, &geq, &ceq, capgd, v.state + DEVFETqgd);
    if (error) return error;
    op->ggd += geq;
    op->cg += s0[DEVFETcqgd];
    // The gate-drain capacitor current leaves cd and joins cgd, so cd + cgd, from which stamp
    // takes the channel current, is unchanged.
    op->cd -= s0[DEVFETcqgd];
    op->cgd += s0[DEVFETcqgd];
    if (mode & INIT_TRANSIENT) {
        s1[DEVFETcqgs] = s0[DEVFETcqgs];
        s1[DEVFETcqgd] = s0[DEVFETcqgd];
    }
    return 0;
}

// One instance's evaluation and stamps: 0 or an integration's error.
int loadInstance(CKTcircuit *ckt, const DEVfetLaw &law, const DEVfetView &v)
{
    const int mode = ckt->CKTmode;
    DEVfetOp op;
    Hat hat{};
    int icheck;
    if (voltages(ckt, v, &op, &hat, &icheck)) {
        stamp(ckt, v, op);
        return 0;
    }
    junction(op.vgs, v, ckt->CKTopt.gmin, &op.ggs, &op.cg);
    junction(op.vgd, v, ckt->CKTopt.gmin, &op.ggd, &op.cgd);
    // Until here cg holds the gate-source current alone. The law then writes the channel current
    // into cd, and only after that can the gate-drain current be taken off.
    op.cg += op.cgd;
    law.drain(v, &op);
    op.cd -= op.cgd;
    if ((mode & law.chargeModes) || ((mode & MODE_TRANSIENT_OP) && (mode & MODE_USE_IC))) {
        double capgs, capgd;
        law.charges(ckt, v, op, &capgs, &capgd);
        int done = integrateCharges(ckt, v, capgs, capgd, &op);
        if (done == 1) return 0;
        if (done) return done;
    }
    settle(ckt, v, op, hat, icheck);
    stamp(ckt, v, op);
    return 0;
}

} // namespace

int DEVfetLoad(GENmodel *models, CKTcircuit *ckt, const DEVfetLaw &law)
{
    return eachInstance(models, law.view,
                        [&](const DEVfetView &v) { return loadInstance(ckt, law, v); });
}

// ---------------------------------------------------------------------------
// Small-signal loads, truncation, noise, initial conditions
// ---------------------------------------------------------------------------

int DEVfetLinear(GENmodel *models, CKTcircuit *ckt, DEVfetViewFn view, double sr, double si)
{
    return eachInstance(models, view, [&](const DEVfetView &v) {
        const double *s0 = ckt->CKTstates[0] + v.state;
        // The conductances and capacitances come from state 0, so a load with INIT_SMALL_SIGNAL
        // must have run before; otherwise slots 9 and 11 still hold charges.
        stampConductances(v, s0[DEVFETgm], s0[DEVFETgds], s0[DEVFETggs], s0[DEVFETggd]);
        const double cgs = s0[DEVFETqgs], cgd = s0[DEVFETqgd];
        const DEVfetElts &e = *v.elt;
        auto add = [&](double *elt, double c) {
            *elt += sr * c;
            *SMPimagOf(elt) += si * c;
        };
        // With cgs = 2 pF, cgd = 1 pF, sr = 0 and si = 1e6, the gate diagonal gains 3e-6 in its
        // imaginary part and nothing in its real part.
        add(e.gg, cgd + cgs);
        add(e.DpDp, cgd);
        add(e.SpSp, cgs);
        add(e.gDp, -cgd);
        add(e.gSp, -cgs);
        add(e.DpG, -cgd);
        add(e.SpG, -cgs);
        return 0;
    });
}

int DEVfetTrunc(GENmodel *models, CKTcircuit *ckt, DEVfetViewFn view, CKTstepProposal *proposal)
{
    // The two gate charges limit the step.
    CKTterrBatch batch;
    CKTterrBegin(&batch, ckt, proposal);
    eachInstance(models, view, [&](const DEVfetView &v) {
        CKTterrAdd(&batch, v.state + DEVFETqgs);
        CKTterrAdd(&batch, v.state + DEVFETqgd);
        return 0;
    });
    // The flush comes after the loop, when the charges of all instances have been added to the
    // batch.
    CKTterrFlush(&batch);
    return 0;
}

int DEVfetNoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
                double *outNoise, DEVfetViewFn view)
{
    // The names follow the order of src below; the empty fifth one is for the total that
    // DEVnoiseInstance adds as a last column.
    static const char *const names[5] = {"_rd", "_rs", "_id", "_1overf", ""};
    return eachInstance(models, view, [&](const DEVfetView &v) {
        const double *s0 = ckt->CKTstates[0] + v.state;
        const DEVnoiseSrc src[4] = {
            {NOISE_THERMAL, v.drainPrime, v.drain, v.gdpr},
            {NOISE_THERMAL, v.sourcePrime, v.source, v.gspr},
            {NOISE_THERMAL, v.drainPrime, v.sourcePrime, 2.0 / 3.0 * std::fabs(s0[DEVFETgm])},
            {DEV_NOISE_FLICKER, v.drainPrime, v.sourcePrime,
             DEVflickerCoeff(v.kf, v.af, s0[DEVFETcd])},
        };
        double temp = v.temp > 0 ? v.temp : ckt->CKTopt.temp;
        return DEVnoiseInstance(mode, operation, ckt, data, outNoise, v.inst->GENname, names, src,
                                4, temp, v.nVar);
    });
}

int DEVfetGetic(GENmodel *models, CKTcircuit *ckt, DEVfetViewFn view)
{
    return eachInstance(models, view, [&](const DEVfetView &v) {
        const double *rhs = ckt->CKTrhs;
        // The voltages are taken between the outer terminals and without the type, which the load
        // applies itself when it uses them. The given flags stay unset, so a later call replaces
        // these values again.
        if (!v.in->icVDSGiven) v.in->icVDS = rhs[v.drain] - rhs[v.source];
        if (!v.in->icVGSGiven) v.in->icVGS = rhs[v.gate] - rhs[v.source];
        return 0;
    });
}
