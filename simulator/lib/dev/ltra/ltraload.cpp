// Lossy transmission line: the matrix load in DC and transient analysis
// (convolution with the stored port quantities) and the exact AC two-port.
#include "ltradefs.h"

#include <algorithm>
#include <cmath>

namespace {

LTRAmodel *firstModel(GENmodel *models)
{
    return reinterpret_cast<LTRAmodel *>(models);
}

// The current incidence: i1 into P1+ and out of P1-, i2 likewise at port 2.
void stampCurrents(LTRAinstance *here)
{
    double **e = here->LTRAelts;
    *e[LTRA_P1P_I1] += 1.0;
    *e[LTRA_P1N_I1] -= 1.0;
    *e[LTRA_P2P_I2] += 1.0;
    *e[LTRA_P2N_I2] -= 1.0;
}

// The RG line's constants of its exact distributed DC two-port.
void rgConstants(LTRAmodel *model)
{
    double r = model->LTRAresistance, g = model->LTRAconductance;
    double x = model->LTRAlength * std::sqrt(g * r);
    double ex = std::exp(x), emx = std::exp(-x);
    model->LTRAcoshGL = 0.5 * (ex + emx);
    model->LTRAseriesGL = g > 1e-10 ? std::sqrt(r / g) * 0.5 * (ex - emx) : r * model->LTRAlength;
    model->LTRAshuntGL = r > 1e-10 ? std::sqrt(g / r) * 0.5 * (ex - emx) : g * model->LTRAlength;
}

// The DC equations: the RG line's two-port, or for the other kinds the
// series resistance R len between P1+ and P2+.
void stampDc(LTRAmodel *model, LTRAinstance *here, double gmin)
{
    double **e = here->LTRAelts;
    stampCurrents(here);
    if (model->LTRAkind == LTRA_LINE_RG) {
        double c = model->LTRAcoshGL;
        *e[LTRA_I1_P1P] += 1.0;
        *e[LTRA_I1_P1N] -= 1.0;
        *e[LTRA_I1_P2P] -= c;
        *e[LTRA_I1_P2N] += c;
        *e[LTRA_I1_I2] += (1.0 + gmin) * model->LTRAseriesGL;
        *e[LTRA_I2_I2] += c;
        *e[LTRA_I2_P2P] -= (1.0 + gmin) * model->LTRAshuntGL;
        *e[LTRA_I2_P2N] += (1.0 + gmin) * model->LTRAshuntGL;
        *e[LTRA_I2_I1] += 1.0;
        return;
    }
    *e[LTRA_I1_I1] += 1.0;
    *e[LTRA_I1_I2] += 1.0;
    *e[LTRA_I2_P1P] += 1.0;
    *e[LTRA_I2_P2P] -= 1.0;
    *e[LTRA_I2_I1] -= model->LTRAresistance * model->LTRAlength;
}

// The transient stamps of the RLC, RC and LC lines.
void stampTransient(LTRAmodel *model, LTRAinstance *here)
{
    double **e = here->LTRAelts;
    stampCurrents(here);
    *e[LTRA_I1_I1] -= 1.0;
    *e[LTRA_I2_I2] -= 1.0;
    double y = 0.0; // the admittance from each port voltage into its own current
    if (model->LTRAkind == LTRA_LINE_LC)
        y = model->LTRAy0;
    else if (model->LTRAkind == LTRA_LINE_RLC)
        y = model->LTRAy0 * (1.0 + model->LTRAh1dashFirst);
    else
        y = model->LTRAh1dashFirst;
    *e[LTRA_I1_P1P] += y;
    *e[LTRA_I1_P1N] -= y;
    *e[LTRA_I2_P2P] += y;
    *e[LTRA_I2_P2N] -= y;
    if (model->LTRAkind == LTRA_LINE_RC) {
        double c2 = model->LTRAh2First, c3 = model->LTRAh3dashFirst;
        *e[LTRA_I1_I2] -= c2;
        *e[LTRA_I2_I1] -= c2;
        *e[LTRA_I1_P2P] -= c3;
        *e[LTRA_I1_P2N] += c3;
        *e[LTRA_I2_P1P] -= c3;
        *e[LTRA_I2_P1N] += c3;
    }
}

// How the value of a port quantity at t - td is found this time point.
struct Delayed {
    bool on = false;        // the delay lies inside the run
    int j = 0;              // the stored point before t - td
    bool quadratic = false; // quadratic weights are set
    double q[3] = {0, 0, 0};
    double w[2] = {0, 0};
    int interp = LTRA_INTERP_QUADRATIC;

    // The value of history x at t - td.
    double of(const double *x) const
    {
        double lin = w[0] * x[j] + w[1] * x[j + 1];
        if (interp == LTRA_INTERP_LINEAR || j == 0 || !quadratic) return lin;
        double quad = q[0] * x[j - 1] + q[1] * x[j] + q[2] * x[j + 1];
        if (interp == LTRA_INTERP_QUADRATIC) return quad;
        double hi = std::max({x[j - 1], x[j], x[j + 1]});
        double lo = std::min({x[j - 1], x[j], x[j + 1]});
        return quad > hi || quad < lo ? lin : quad;
    }
};

// The stored point before t - td and its interpolation weights; 0 or
// ERR_INTERNAL when no stored point lies before it.
int findDelayed(const LTRAmodel *model, const CKTcircuit *ckt, Delayed *d)
{
    double t = ckt->CKTtime, td = model->LTRAtd;
    const double *tp = ckt->CKTtimePoints;
    int n = ckt->CKTtimeIndex;
    d->interp = model->LTRAinterp;
    d->on = td < t;
    if (!d->on) return 0;
    int j = n;
    while (j >= 0 && !(tp[j] < t - td))
        j--;
    if (j == n) j = n - 1;
    if (j < 0) return ERR_INTERNAL;
    d->j = j;
    bool quad = d->interp == LTRA_INTERP_QUADRATIC || d->interp == LTRA_INTERP_MIXED;
    if (j != 0 && quad)
        d->quadratic =
            LTRAquadInterp(t - td, tp[j - 1], tp[j], tp[j + 1], &d->q[0], &d->q[1], &d->q[2]) == 0;
    // The linear weights also stand in where the quadratic ones cannot be
    // had (two coinciding time points).
    LTRAlinInterp(t - td, tp[j], tp[j + 1], &d->w[0], &d->w[1]);
    return 0;
}

// The coefficients of the present time point; 0 or ERR_BAD_PARAMETER.
int coefficients(LTRAmodel *model, CKTcircuit *ckt)
{
    switch (model->LTRAkind) {
    case LTRA_LINE_RLC:
        LTRArlcCoeffsSetup(&model->LTRAh1dashFirst, &model->LTRAh2First, &model->LTRAh3dashFirst,
                           model->LTRAh1dashCoeffs, model->LTRAh2Coeffs, model->LTRAh3dashCoeffs,
                           model->LTRAtd, model->LTRAalpha, model->LTRAbeta, ckt->CKTtime,
                           ckt->CKTtimePoints, ckt->CKTtimeIndex, 0.0, &model->LTRAdelayIndex);
        return 0;
    case LTRA_LINE_RC:
        LTRArcCoeffsSetup(&model->LTRAh1dashFirst, &model->LTRAh2First, &model->LTRAh3dashFirst,
                          model->LTRAh1dashCoeffs, model->LTRAh2Coeffs, model->LTRAh3dashCoeffs,
                          model->LTRAcOverR, model->LTRArcLenSq, ckt->CKTtime, ckt->CKTtimePoints,
                          ckt->CKTtimeIndex, 0.0);
        return 0;
    case LTRA_LINE_LC:
    case LTRA_LINE_RG: return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

// Sum over k = last .. 1 of c_k (x_k - x0), skipping coefficients of 0.
double convolve(const double *c, const double *x, double x0, int last)
{
    double sum = 0.0;
    for (int k = last; k >= 1; k--)
        if (c[k] != 0.0) sum += c[k] * (x[k] - x0);
    return sum;
}

// One port's right-hand side: the current equation of the port whose own
// history is (v, i) and whose far port's history is (vf, if_), with the
// initial values of each.
struct PortHistory {
    const double *v, *i, *vf, *iF;
    double v0, i0, vf0, if0;
};

double portInput(const LTRAmodel *m, const PortHistory &h, const Delayed &d, int n)
{
    double vfd = d.on ? d.of(h.vf) : h.vf0, ifd = d.on ? d.of(h.iF) : h.if0;
    double wave = m->LTRAattenuation * (m->LTRAy0 * vfd + ifd);
    if (m->LTRAkind == LTRA_LINE_LC) return wave;
    double own = convolve(m->LTRAh1dashCoeffs, h.v, h.v0, n) +
                 (m->LTRAh1dashIntegral - m->LTRAh1dashFirst) * h.v0;
    if (m->LTRAkind == LTRA_LINE_RC) {
        double fromI = convolve(m->LTRAh2Coeffs, h.iF, h.if0, n) +
                       (m->LTRAh2Integral - m->LTRAh2First) * h.if0;
        double fromV = convolve(m->LTRAh3dashCoeffs, h.vf, h.vf0, n) +
                       (m->LTRAh3dashIntegral - m->LTRAh3dashFirst) * h.vf0;
        return -own + fromI + fromV;
    }
    // RLC: the responses h2 and h3' weigh the far port's values up to t - td.
    int a = m->LTRAdelayIndex;
    double fromI = m->LTRAh2Integral * h.if0;
    double fromV = m->LTRAh3dashIntegral * h.vf0;
    if (d.on) {
        fromI += m->LTRAh2First * (ifd - h.if0) + convolve(m->LTRAh2Coeffs, h.iF, h.if0, a);
        fromV += m->LTRAh3dashFirst * (vfd - h.vf0) + convolve(m->LTRAh3dashCoeffs, h.vf, h.vf0, a);
    }
    return -m->LTRAy0 * own + fromI + m->LTRAy0 * fromV + wave;
}

// The first iteration of a transient time point: the right-hand sides of
// both current equations.
void inputs(const LTRAmodel *model, LTRAinstance *here, const Delayed &d, int n)
{
    double v1 = here->LTRAv1, i1 = here->LTRAi1, v2 = here->LTRAv2, i2 = here->LTRAi2;
    here->LTRAinput1 = portInput(
        model,
        {here->LTRAv1Hist, here->LTRAi1Hist, here->LTRAv2Hist, here->LTRAi2Hist, v1, i1, v2, i2}, d,
        n);
    here->LTRAinput2 = portInput(
        model,
        {here->LTRAv2Hist, here->LTRAi2Hist, here->LTRAv1Hist, here->LTRAi1Hist, v2, i2, v1, i1}, d,
        n);
}

void initialValues(LTRAinstance *here, const double *v)
{
    here->LTRAv1 = v[here->LTRAposNode1] - v[here->LTRAnegNode1];
    here->LTRAv2 = v[here->LTRAposNode2] - v[here->LTRAnegNode2];
    here->LTRAi1 = v[here->LTRAbranch1];
    here->LTRAi2 = v[here->LTRAbranch2];
}

int loadModel(LTRAmodel *model, CKTcircuit *ckt)
{
    const int mode = ckt->CKTmode;
    const bool dc = (mode & MODE_DC_ANY) != 0;
    const bool first = (mode & (INIT_TRANSIENT | INIT_PREDICT)) != 0;
    const int kind = model->LTRAkind;
    if (kind != LTRA_LINE_RLC && kind != LTRA_LINE_RC && kind != LTRA_LINE_RG &&
        kind != LTRA_LINE_LC)
        return ERR_BAD_PARAMETER;
    if (dc && kind == LTRA_LINE_RG) rgConstants(model);
    Delayed d;
    if (!dc && first) {
        int error = coefficients(model, ckt);
        if (!error && (kind == LTRA_LINE_RLC || kind == LTRA_LINE_LC))
            error = findDelayed(model, ckt, &d);
        if (error) return error;
    }
    for (LTRAinstance *here = model->LTRAinstances; here; here = here->LTRAnextInstance) {
        if (dc || kind == LTRA_LINE_RG) {
            stampDc(model, here, ckt->CKTopt.gmin);
            here->LTRAinput1 = here->LTRAinput2 = 0.0;
            continue;
        }
        if ((mode & INIT_TRANSIENT) && !(mode & MODE_USE_IC)) initialValues(here, ckt->CKTrhsOld);
        stampTransient(model, here);
        if (first) inputs(model, here, d, ckt->CKTtimeIndex);
        ckt->CKTrhs[here->LTRAbranch1] += here->LTRAinput1;
        ckt->CKTrhs[here->LTRAbranch2] += here->LTRAinput2;
    }
    return 0;
}

} // namespace

int LTRAload(GENmodel *models, CKTcircuit *ckt)
{
    for (LTRAmodel *model = firstModel(models); model; model = model->LTRAnextModel) {
        int error = loadModel(model, ckt);
        if (error) return error;
    }
    return 0;
}

// ------------------------------------------------------------------- AC

namespace {

void addComplex(double *elt, double re, double im)
{
    elt[0] += re;
    *SMPimagOf(elt) += im;
}

} // namespace

int LTRAacLoad(GENmodel *models, CKTcircuit *ckt)
{
    const double w = ckt->CKTomega;
    for (LTRAmodel *model = firstModel(models); model; model = model->LTRAnextModel) {
        double r = model->LTRAresistance, l = model->LTRAinductance, c = model->LTRAcapacitance;
        double len = model->LTRAlength;
        double yRe = 0.0, yIm = 0.0, alpha = 0.0, beta = 0.0;
        switch (model->LTRAkind) {
        case LTRA_LINE_RLC: {
            double zMag = std::sqrt(r * r + w * w * l * l);
            double m = std::sqrt(w * c / zMag);
            double theta = 0.5 * std::atan(r / (w * l));
            yRe = m * std::cos(theta);
            yIm = m * std::sin(theta);
            double gamma = m * zMag;
            alpha = gamma * std::cos(M_PI / 2 - theta);
            beta = gamma * std::sin(M_PI / 2 - theta);
            break;
        }
        case LTRA_LINE_RC:
            yRe = yIm = std::sqrt(0.5 * w * c / r);
            alpha = beta = std::sqrt(0.5 * w * r * c);
            break;
        case LTRA_LINE_LC: yRe = model->LTRAy0; break;
        case LTRA_LINE_RG:
            rgConstants(model);
            for (LTRAinstance *h = model->LTRAinstances; h; h = h->LTRAnextInstance)
                stampDc(model, h, ckt->CKTopt.gmin);
            continue;
        default: return ERR_BAD_PARAMETER;
        }
        // e = exp(-len (alpha + j beta)) and p = y e.
        double mag = model->LTRAkind == LTRA_LINE_LC ? 1.0 : std::exp(-len * alpha);
        double psi = model->LTRAkind == LTRA_LINE_LC ? -w * model->LTRAtd : -len * beta;
        double eRe = mag * std::cos(psi), eIm = mag * std::sin(psi);
        double pRe = yRe * eRe - yIm * eIm, pIm = yRe * eIm + yIm * eRe;
        for (LTRAinstance *here = model->LTRAinstances; here; here = here->LTRAnextInstance) {
            double **e = here->LTRAelts;
            addComplex(e[LTRA_I1_P1P], yRe, yIm);
            addComplex(e[LTRA_I1_P1N], -yRe, -yIm);
            addComplex(e[LTRA_I1_I1], -1.0, 0.0);
            addComplex(e[LTRA_I1_P2P], -pRe, -pIm);
            addComplex(e[LTRA_I1_P2N], pRe, pIm);
            addComplex(e[LTRA_I1_I2], -eRe, -eIm);
            addComplex(e[LTRA_I2_P2P], yRe, yIm);
            addComplex(e[LTRA_I2_P2N], -yRe, -yIm);
            addComplex(e[LTRA_I2_I2], -1.0, 0.0);
            addComplex(e[LTRA_I2_P1P], -pRe, -pIm);
            addComplex(e[LTRA_I2_P1N], pRe, pIm);
            addComplex(e[LTRA_I2_I1], -eRe, -eIm);
            stampCurrents(here);
        }
    }
    return 0;
}
