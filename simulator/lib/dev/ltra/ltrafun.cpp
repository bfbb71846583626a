// Lossy line impulse responses and convolution coefficients: Bessel
// functions, response samples, interpolation and the coefficient walks.
#include "ltradefs.h"
#include "simutil.h"

#include <cmath>

// ------------------------------------------------------- Bessel functions

namespace {

// The polynomials of the small-argument forms, in y = (x / 3.75)^2.
double smallI0(double y)
{
    return 1.0 + y * (3.5156229 +
                      y * (3.0899424 +
                           y * (1.2067492 + y * (0.2659732 + y * (0.0360768 + y * 0.0045813)))));
}

double smallI1(double y)
{
    return 0.5 +
           y * (0.87890594 +
                y * (0.51498869 +
                     y * (0.15084934 + y * (0.02658733 + y * (0.00301532 + y * 0.00032411)))));
}

// The polynomials of the large-argument forms, in y = 3.75 / |x|.
double largeI0(double y)
{
    return 0.39894228 +
           y * (0.01328592 +
                y * (0.00225319 +
                     y * (-0.00157565 +
                          y * (0.00916281 +
                               y * (-0.02057706 +
                                    y * (0.02635537 + y * (-0.01647633 + y * 0.00392377)))))));
}

double largeI1(double y)
{
    return 0.39894228 +
           y * (-0.03988024 +
                y * (-0.00362018 +
                     y * (0.00163801 +
                          y * (-0.01031555 +
                               y * (0.02282967 +
                                    y * (-0.02895312 + y * (0.01787654 - y * 0.00420059)))))));
}

double smallArg(double x)
{
    double y = x * 0.26666666666666666;
    return y * y;
}

} // namespace

namespace {

// The Bessel functions times a damping factor e^(-d), with ed = e^(-d).
// The small-argument forms multiply by ed; the large-argument forms take
// e^|x| and e^(-d) as the one exponential e^(|x| - d), which stays in range
// where e^|x| alone overflows (|x| above about 709). The line's responses
// are damped by e^(-beta u) with |x| <= beta u, so their products never
// overflow however long after the delay they are sampled.
double i0Damped(double x, double d, double ed)
{
    double ax = std::fabs(x);
    if (ax < 3.75) return smallI0(smallArg(x)) * ed;
    return std::exp(ax - d) / std::sqrt(ax) * largeI0(3.75 / ax);
}

double i1Damped(double x, double d, double ed)
{
    double ax = std::fabs(x);
    double r = ax < 3.75 ? ax * smallI1(smallArg(x)) * ed
                         : std::exp(ax - d) / std::sqrt(ax) * largeI1(3.75 / ax);
    return x < 0.0 ? -r : r;
}

double i1xOverXDamped(double x, double d, double ed)
{
    double ax = std::fabs(x);
    if (ax < 3.75) return smallI1(smallArg(x)) * ed;
    return std::exp(ax - d) / (ax * std::sqrt(ax)) * largeI1(3.75 / ax);
}

} // namespace

double LTRAbessI0(double x)
{
    return i0Damped(x, 0.0, 1.0);
}

double LTRAbessI1(double x)
{
    return i1Damped(x, 0.0, 1.0);
}

double LTRAbessI1xOverX(double x)
{
    return i1xOverXDamped(x, 0.0, 1.0);
}

// ------------------------------------------------- RLC response samples

namespace {

double besselArg(double time, double T, double alpha)
{
    return time == T ? 0.0 : alpha * std::sqrt(time * time - T * T);
}

} // namespace

double LTRArlcH2Func(double time, double T, double alpha, double beta)
{
    if (alpha == 0.0 || time < T) return 0.0;
    double x = besselArg(time, T, alpha), d = beta * time;
    return alpha * alpha * T * i1xOverXDamped(x, d, std::exp(-d));
}

double LTRArlcH3dashFunc(double time, double T, double alpha, double beta)
{
    if (alpha == 0.0 || time < T) return 0.0;
    double x = besselArg(time, T, alpha), d = beta * time, ed = std::exp(-d);
    return alpha * (alpha * time * i1xOverXDamped(x, d, ed) - i0Damped(x, d, ed));
}

// ------------------------------------------------------- interpolation

int LTRAlinInterp(double t, double t1, double t2, double *c1, double *c2)
{
    if (t1 == t2) return 1;
    if (t == t1) {
        *c1 = 1.0;
        *c2 = 0.0;
    } else if (t == t2) {
        *c1 = 0.0;
        *c2 = 1.0;
    } else {
        *c2 = (t - t1) / (t2 - t1);
        *c1 = 1.0 - *c2;
    }
    return 0;
}

int LTRAquadInterp(double t, double t1, double t2, double t3, double *c1, double *c2, double *c3)
{
    double w[3] = {0.0, 0.0, 0.0};
    if (t == t1 || t == t2 || t == t3) {
        w[t == t1 ? 0 : t == t2 ? 1 : 2] = 1.0;
    } else {
        if (t2 == t1 || t3 == t2 || t1 == t3) return 1;
        w[0] = (t - t2) * (t - t3) / ((t1 - t2) * (t1 - t3));
        w[1] = (t - t1) * (t - t3) / ((t2 - t1) * (t2 - t3));
        w[2] = (t - t1) * (t - t2) / ((t3 - t1) * (t3 - t2));
    }
    *c1 = w[0];
    *c2 = w[1];
    *c3 = w[2];
    return 0;
}

// ------------------------------------------ integrals of a linear function

double LTRAintLinFunc(double lo, double hi, double loValue, double hiValue, double loTime,
                      double hiTime)
{
    double width = hiTime - loTime;
    if (width == 0.0) return 0.0;
    double a = hi - loTime, b = lo - loTime;
    return (hi - lo) * loValue + 0.5 * (hiValue - loValue) * (a * a - b * b) / width;
}

double LTRAtwiceIntLinFunc(double lo, double hi, double otherLo, double loValue, double hiValue,
                           double loTime, double hiTime)
{
    double width = hiTime - loTime;
    if (width == 0.0) return 0.0;
    double ho = hi - otherLo, lo2 = lo - otherLo;
    double a = hi - loTime, b = lo - loTime, c = otherLo - loTime;
    double cubic = (a * a * a - b * b * b) / 3.0 - (hi - lo) * c * c;
    return 0.5 * ((ho * ho - lo2 * lo2) * loValue + (hiValue - loValue) * cubic / width);
}

int LTRAstraightLineCheck(double x1, double y1, double x2, double y2, double x3, double y3,
                          double reltol, double abstol)
{
    double a12 = 0.5 * std::fabs(x2 - x1) * (std::fabs(y1) + std::fabs(y2));
    double a23 = 0.5 * std::fabs(x3 - x2) * (std::fabs(y2) + std::fabs(y3));
    double a13 = 0.5 * std::fabs(x3 - x1) * (std::fabs(y1) + std::fabs(y3));
    return std::fabs(a13 - a12 - a23) - reltol * (a12 + a23) < abstol ? 1 : 0;
}

// ------------------------------------------------------- RC coefficients

namespace {

// One response of a coefficient walk: whether it is still computed, its
// threshold, and its previous slope and value.
struct Walk {
    bool on = true;
    double tol = 0.0;
    double slope = 0.0;
    double value = 0.0;
};

// The three double integrals of the RC line's responses at u.
struct RcIntegrals {
    double cr, rcl;

    double f1(double u) const { return std::sqrt(1.2732395447351628 * cr * u); }
    // erfc(sqrt(rcl / 4u)) and exp(-rcl / 4u).
    void ex(double u, double &e, double &x) const
    {
        double q = rcl / (4.0 * u);
        e = q < 100.0 ? sim::erfc(std::sqrt(q)) : 0.0;
        x = std::exp(-q);
    }
    double f2(double u, double e, double x) const
    {
        return u == 0.0 ? 0.0 : (rcl / 2.0 + u) * e - std::sqrt(u * rcl / M_PI) * x;
    }
    double f3(double u, double e, double x) const
    {
        return u == 0.0 ? 0.0
                        : std::sqrt(cr) * (2.0 * std::sqrt(u / M_PI) * x - std::sqrt(rcl) * e);
    }
};

// The next interval's coefficient of one response, from its integral v at
// the far end of an interval of width delta.
void step(Walk &w, double v, double delta, double *coeff)
{
    if (!w.on) {
        *coeff = 0.0;
        return;
    }
    double s = (v - w.value) / delta;
    *coeff = s - w.slope;
    w.value = v;
    w.slope = s;
    if (std::fabs(*coeff) < w.tol) w.on = false;
}

void start(Walk &w, double v, double width, double reltol, double *first)
{
    *first = v / width;
    w.slope = *first;
    w.value = v;
    w.tol = std::fabs(*first * reltol);
}

} // namespace

void LTRArcCoeffsSetup(double *h1First, double *h2First, double *h3First, double *h1Coeffs,
                       double *h2Coeffs, double *h3Coeffs, double cr, double rcl, double t,
                       const double *timePoints, int n, double reltol)
{
    RcIntegrals f{cr, rcl};
    double hi = t - timePoints[n];
    double e, x;
    f.ex(hi, e, x);
    Walk w1, w2, w3;
    start(w1, f.f1(hi), hi, reltol, h1First);
    start(w2, f.f2(hi, e, x), hi, reltol, h2First);
    start(w3, f.f3(hi, e, x), hi, reltol, h3First);
    for (int i = n; i >= 1; i--) {
        double delta = timePoints[i] - timePoints[i - 1];
        hi = t - timePoints[i - 1];
        step(w1, w1.on ? f.f1(hi) : 0.0, delta, &h1Coeffs[i]);
        if (w2.on || w3.on) f.ex(hi, e, x);
        step(w2, w2.on ? f.f2(hi, e, x) : 0.0, delta, &h2Coeffs[i]);
        step(w3, w3.on ? f.f3(hi, e, x) : 0.0, delta, &h3Coeffs[i]);
    }
}

// ------------------------------------------------------ RLC coefficients

namespace {

// The RLC line's responses for one walk.
struct RlcResponses {
    double T, alpha, beta;

    // The double integral of h1' at u, with e = exp(-beta u).
    double f1(double u, double e) const
    {
        if (beta == 0.0) return u;
        double bu = beta * u;
        if (bu == 0.0) return 0.0;
        return u * (i0Damped(bu, bu, e) + i1Damped(bu, bu, e) - 1.0);
    }
    double arg(double u) const { return u > T ? alpha * std::sqrt(u * u - T * T) : 0.0; }
    // A sample of h2 at u (x its Bessel argument, e = exp(-beta u)).
    double h2(double u, double x, double e) const
    {
        return alpha == 0.0 || u < T ? 0.0 : alpha * alpha * T * i1xOverXDamped(x, beta * u, e);
    }
    // The single integral of h3' at u.
    double g3(double u, double x, double e) const
    {
        if (u <= T || beta == 0.0) return 0.0;
        return i0Damped(x, beta * u, e) - std::exp(-beta * T);
    }
};

// The delayed index: the newest stored point at least T before t (the one
// before it when exactly T before).
int delayedIndex(double T, double t, const double *timePoints, int n)
{
    if (T == 0.0) return n;
    if (t <= T) return 0;
    for (int i = n; i >= 0; i--) {
        double d = t - timePoints[i];
        if (d >= T) return d == T ? i - 1 : i;
    }
    return 0;
}

} // namespace

void LTRArlcCoeffsSetup(double *h1First, double *h2First, double *h3First, double *h1Coeffs,
                        double *h2Coeffs, double *h3Coeffs, double T, double alpha, double beta,
                        double t, const double *timePoints, int n, double reltol, int *delayIndex)
{
    RlcResponses r{T, alpha, beta};
    int a = delayedIndex(T, t, timePoints, n);

    // h2 and h3' begin at the delay: their first coefficients weigh the
    // value at t - T, over [T, t - t_a].
    Walk w2, w3;
    double h2lo = 0.0, h2hi = 0.0, g3hi = 0.0;
    if (a == 0) {
        *h2First = *h3First = 0.0;
    } else {
        double hi2 = t - timePoints[a];
        double width = hi2 - T;
        double x = r.arg(hi2), e = std::exp(-beta * hi2);
        h2lo = LTRArlcH2Func(T, T, alpha, beta);
        h2hi = r.h2(hi2, x, e);
        *h2First = LTRAtwiceIntLinFunc(T, hi2, T, h2lo, h2hi, T, hi2) / width;
        w2.slope = *h2First;
        w2.tol = std::fabs(*h2First * reltol);
        g3hi = r.g3(hi2, x, e);
        *h3First = LTRAintLinFunc(T, hi2, 0.0, g3hi, T, hi2) / width;
        w3.slope = *h3First;
        w3.tol = std::fabs(*h3First * reltol);
    }

    double lo = 0.0, hi = t - timePoints[n];
    Walk w1;
    w1.value = r.f1(hi, std::exp(-beta * hi));
    *h1First = w1.value / hi;
    w1.slope = *h1First;
    w1.tol = std::fabs(*h1First * reltol);

    for (int i = n; i >= 1; i--) {
        double pLo = lo, pHi = hi, delta = 0.0, e = 0.0;
        if (w1.on || w2.on || w3.on) {
            lo = hi;
            hi = t - timePoints[i - 1];
            delta = timePoints[i] - timePoints[i - 1];
            e = std::exp(-beta * hi);
        }
        if (w1.on) {
            double v = r.f1(hi, e);
            double s = (v - w1.value) / delta;
            h1Coeffs[i] = s - w1.slope;
            w1.value = v;
            w1.slope = s;
            if (std::fabs(h1Coeffs[i]) <= w1.tol) w1.on = false;
        } else {
            h1Coeffs[i] = 0.0;
        }
        if (i > a) continue; // the load reads h2 and h3' only up to the delayed index
        double x = w2.on || w3.on ? r.arg(hi) : 0.0;
        if (w2.on) {
            double oldLo = h2lo, oldHi = h2hi, oldSlope = w2.slope;
            h2lo = oldHi;
            h2hi = r.h2(hi, x, e);
            w2.slope = LTRAtwiceIntLinFunc(lo, hi, lo, h2lo, h2hi, lo, hi) / delta;
            // The area of h2 over its previous interval; at the delayed
            // index that interval is the first one, [T, t - t_a], not the
            // wider one of the h1' walk.
            double areaLo = i == a ? T : pLo;
            h2Coeffs[i] =
                LTRAintLinFunc(areaLo, pHi, oldLo, oldHi, areaLo, pHi) - oldSlope + w2.slope;
            if (std::fabs(h2Coeffs[i]) <= w2.tol) w2.on = false;
        } else {
            h2Coeffs[i] = 0.0;
        }
        if (w3.on) {
            double oldG = g3hi, oldSlope = w3.slope;
            g3hi = r.g3(hi, x, e);
            w3.slope = LTRAintLinFunc(lo, hi, oldG, g3hi, lo, hi) / delta;
            h3Coeffs[i] = w3.slope - oldSlope;
            if (std::fabs(h3Coeffs[i]) <= w3.tol) w3.on = false;
        } else {
            h3Coeffs[i] = 0.0;
        }
    }
    *delayIndex = a;
}
