// The frame the junction and GaAs FETs share: gate voltages with bypass and
// limiting, gate junctions, convergence, state store, stamps and noise.
#include "devfet.h"

#include <algorithm>
#include <cmath>

#include "devshare.h"
#include "noisedef.h"

int DEVfetMakeElts(SMPmatrix *matrix, const DEVfetView &v)
{
    const int d = v.drain, g = v.gate, s = v.source, dp = v.drainPrime, sp = v.sourcePrime;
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

DEVfetOp stored(const double *s)
{
    return {s[DEVFETvgs], s[DEVFETvgd], s[DEVFETcg],  s[DEVFETcd], s[DEVFETcgd],
            s[DEVFETgm],  s[DEVFETgds], s[DEVFETggs], s[DEVFETggd]};
}

bool within(double a, double b, double reltol, double tol)
{
    return std::fabs(a - b) < reltol * std::max(std::fabs(a), std::fabs(b)) + tol;
}

} // namespace

bool DEVfetVoltages(CKTcircuit *ckt, const DEVfetView &v, double vt, double vcrit, double vto,
                    DEVfetOp *op, DEVfetHat *hat, int *icheck)
{
    const int mode = ckt->CKTmode;
    double *s0 = ckt->CKTstates[0] + v.state;
    const double *s1 = ckt->CKTstates[1] + v.state;
    *icheck = 1;
    hat->valid = false;
    if (mode & INIT_SMALL_SIGNAL) {
        op->vgs = s0[DEVFETvgs];
        op->vgd = s0[DEVFETvgd];
        return false;
    }
    if (mode & INIT_TRANSIENT) {
        op->vgs = s1[DEVFETvgs];
        op->vgd = s1[DEVFETvgd];
        return false;
    }
    if ((mode & INIT_JUNCTION) && (mode & MODE_TRANSIENT_OP) && (mode & MODE_USE_IC)) {
        double vds = v.type * v.icVDS;
        op->vgs = v.type * v.icVGS;
        op->vgd = op->vgs - vds;
        return false;
    }
    if ((mode & INIT_JUNCTION) && !v.off) {
        op->vgs = op->vgd = -1;
        return false;
    }
    if ((mode & INIT_JUNCTION) || ((mode & INIT_FIX) && v.off)) {
        op->vgs = op->vgd = 0;
        return false;
    }

    double vgs, vgd;
    if (mode & INIT_PREDICT) {
        const double *s2 = ckt->CKTstates[2] + v.state;
        double xfact = ckt->CKTdelta / ckt->CKTdeltaOld[1];
        for (int i = DEVFETvgs; i <= DEVFETggd; i++)
            s0[i] = s1[i];
        vgs = (1 + xfact) * s1[DEVFETvgs] - xfact * s2[DEVFETvgs];
        vgd = (1 + xfact) * s1[DEVFETvgd] - xfact * s2[DEVFETvgd];
    } else {
        const double *rhs = ckt->CKTrhsOld;
        vgs = v.type * (rhs[v.gate] - rhs[v.sourcePrime]);
        vgd = v.type * (rhs[v.gate] - rhs[v.drainPrime]);
    }
    double delvgs = vgs - s0[DEVFETvgs];
    double delvgd = vgd - s0[DEVFETvgd];
    double delvds = delvgs - delvgd;
    hat->cg = s0[DEVFETcg] + s0[DEVFETggd] * delvgd + s0[DEVFETggs] * delvgs;
    hat->cd = s0[DEVFETcd] + s0[DEVFETgm] * delvgs + s0[DEVFETgds] * delvds -
              s0[DEVFETggd] * delvgd;
    hat->valid = true;

    const double reltol = ckt->CKTreltol;
    if (ckt->CKTbypass && !(mode & INIT_PREDICT) &&
        within(vgs, s0[DEVFETvgs], reltol, ckt->CKTvoltTol) &&
        within(vgd, s0[DEVFETvgd], reltol, ckt->CKTvoltTol) &&
        within(hat->cg, s0[DEVFETcg], reltol, ckt->CKTabstol) &&
        within(hat->cd, s0[DEVFETcd], reltol, ckt->CKTabstol)) {
        *op = stored(s0);
        return true;
    }

    int ichk1 = 0;
    vgs = DEVpnjlim(vgs, s0[DEVFETvgs], vt, vcrit, icheck);
    vgd = DEVpnjlim(vgd, s0[DEVFETvgd], vt, vcrit, &ichk1);
    if (ichk1 == 1)
        *icheck = 1;
    op->vgs = DEVfetlim(vgs, s0[DEVFETvgs], vto);
    op->vgd = DEVfetlim(vgd, s0[DEVFETvgd], vto);
    return false;
}

void DEVfetJunction(double v, double csat, double vt, double gmin, double *g, double *c)
{
    if (v <= -5 * vt) {
        *g = -csat / v + gmin;
        *c = *g * v;
    } else {
        double ev = std::exp(v / vt);
        *g = csat * ev / vt + gmin;
        *c = csat * (ev - 1) + gmin * v;
    }
}

void DEVfetFinish(CKTcircuit *ckt, const DEVfetView &v, const DEVfetOp &op, const DEVfetHat &hat,
                  int icheck)
{
    const int mode = ckt->CKTmode;
    if (!((mode & INIT_FIX) && (mode & MODE_USE_IC))) {
        const double reltol = ckt->CKTreltol, abstol = ckt->CKTabstol;
        bool moved = icheck == 1;
        if (!moved && hat.valid) {
            moved = std::fabs(hat.cg - op.cg) >=
                        reltol * std::max(std::fabs(hat.cg), std::fabs(op.cg)) + abstol ||
                    std::fabs(hat.cd - op.cd) >
                        reltol * std::max(std::fabs(hat.cd), std::fabs(op.cd)) + abstol;
        }
        if (moved) {
            ckt->CKTnoncon++;
            ckt->CKTtroubleElt = v.inst;
        }
    }
    double *s0 = ckt->CKTstates[0] + v.state;
    s0[DEVFETvgs] = op.vgs;
    s0[DEVFETvgd] = op.vgd;
    s0[DEVFETcg] = op.cg;
    s0[DEVFETcd] = op.cd;
    s0[DEVFETcgd] = op.cgd;
    s0[DEVFETgm] = op.gm;
    s0[DEVFETgds] = op.gds;
    s0[DEVFETggs] = op.ggs;
    s0[DEVFETggd] = op.ggd;
    DEVfetStamp(ckt, v, op);
}

namespace {

// The real parts the load, the AC and the pole-zero loads share.
void stampConductances(const DEVfetView &v, double gm, double gds, double ggs, double ggd)
{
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

} // namespace

void DEVfetStamp(CKTcircuit *ckt, const DEVfetView &v, const DEVfetOp &op)
{
    const double vds = op.vgs - op.vgd;
    const double ceqgd = v.type * (op.cgd - op.ggd * op.vgd);
    const double ceqgs = v.type * ((op.cg - op.cgd) - op.ggs * op.vgs);
    const double cdreq = v.type * ((op.cd + op.cgd) - op.gds * vds - op.gm * op.vgs);
    double *rhs = ckt->CKTrhs;
    rhs[v.gate] += -ceqgs - ceqgd;
    rhs[v.drainPrime] += -cdreq + ceqgd;
    rhs[v.sourcePrime] += cdreq + ceqgs;
    stampConductances(v, op.gm, op.gds, op.ggs, op.ggd);
}

void DEVfetLinear(CKTcircuit *ckt, const DEVfetView &v, double sr, double si)
{
    const double *s0 = ckt->CKTstates[0] + v.state;
    stampConductances(v, s0[DEVFETgm], s0[DEVFETgds], s0[DEVFETggs], s0[DEVFETggd]);
    const double cgs = s0[DEVFETqgs], cgd = s0[DEVFETqgd];
    const DEVfetElts &e = *v.elt;
    auto add = [&](double *elt, double c) {
        elt[0] += sr * c;
        elt[1] += si * c;
    };
    add(e.gg, cgd + cgs);
    add(e.DpDp, cgd);
    add(e.SpSp, cgs);
    add(e.gDp, -cgd);
    add(e.gSp, -cgs);
    add(e.DpG, -cgd);
    add(e.SpG, -cgs);
}

void DEVfetTrunc(CKTcircuit *ckt, const DEVfetView &v, double *timeStep)
{
    CKTterr(v.state + DEVFETqgs, ckt, timeStep);
    CKTterr(v.state + DEVFETqgd, ckt, timeStep);
}

int DEVfetNoise(int mode, int operation, CKTcircuit *ckt, Ndata *data, double *outNoise,
                const DEVfetView &v, double kf, double af, double *nVar)
{
    static const char *const names[5] = {"_rd", "_rs", "_id", "_1overf", ""};
    const double *s0 = ckt->CKTstates[0] + v.state;
    const DEVnoiseSrc src[4] = {
        {NOISE_THERMAL, v.drainPrime, v.drain, v.gdpr},
        {NOISE_THERMAL, v.sourcePrime, v.source, v.gspr},
        {NOISE_THERMAL, v.drainPrime, v.sourcePrime, 2.0 / 3.0 * std::fabs(s0[DEVFETgm])},
        {DEV_NOISE_FLICKER, v.drainPrime, v.sourcePrime, DEVflickerCoeff(kf, af, s0[DEVFETcd])},
    };
    return DEVnoiseInstance(mode, operation, ckt, data, outNoise, v.inst->GENname, names, src, 4,
                            nVar);
}
