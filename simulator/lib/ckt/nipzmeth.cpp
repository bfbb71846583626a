// Pole-zero step formulas: the parabola through three real trials and
// Muller's method through three complex trials, on scaled values.
#include <cmath>
#include <complex>

#include "pzsearch.h"
#include "devframe.h"
#include "frontend.h"
#include "smpdefs.h"
#include "simutil.h"

namespace {

// A real scaled value: m x 2^e.
struct Scaled {
    double m;
    int e;
};

// PZnormReal rewrites the value and its exponent in place, so the plain number enters with
// exponent 0 and leaves normalised.
Scaled mkScaled(double v)
{
    Scaled s{v, 0};
    PZnormReal(&s.m, &s.e);
    return s;
}

Scaled sAdd(Scaled x, Scaled y)
{
    Scaled r;
    zaddeq(&r.m, &r.e, x.m, x.e, y.m, y.e);
    return r;
}

// Only the mantissa carries the sign; subtraction is written as sAdd with a negated operand.
Scaled sNeg(Scaled x)
{
    return Scaled{-x.m, x.e};
}

// Quotient of two scaled values; the divisor is normalised first.
Scaled sDiv(Scaled x, Scaled y)
{
    PZnormReal(&y.m, &y.e);
    Scaled r{x.m / y.m, x.e - y.e};
    PZnormReal(&r.m, &r.e);
    return r;
}

double sValue(Scaled x)
{
    return std::ldexp(x.m, x.e);
}

// b + x as a plain double, b entering with exponent 0.
double plusScaled(double b, Scaled x)
{
    double m;
    int e;
    zaddeq(&m, &e, b, 0, x.m, x.e);
    return std::ldexp(m, e);
}

// Uses the real part only, so the parabola applies to trials on the real axis.
Scaled trialValue(const strial *t)
{
    return Scaled{t->f_def.real, t->mag_def};
}

} // namespace

// ------------------------------------------------------------ parabola

int NIpzSym(strial **set, strial *newTrial)
{
    const double a = set[0]->s.real, b = set[1]->s.real, c = set[2]->s.real;
    const Scaled fa = trialValue(set[0]), fb = trialValue(set[1]), fc = trialValue(set[2]);

    // Slopes left and right of b, and the curvature.
    Scaled s0 = sDiv(sAdd(fb, sNeg(fa)), mkScaled(b - a));
    Scaled s1 = sDiv(sAdd(fc, sNeg(fb)), mkScaled(c - b));
    // This is the second derivative: for x^2 at 0, 1 and 3 the slopes are 1 and 4, and 3 / 1.5
    // gives 2.
    Scaled k = sDiv(sAdd(s1, sNeg(s0)), mkScaled((c - a) / 2.0));

    double result;
    // The curvature counts as nothing when its exponent is more than 40 binary places below that
    // of both slopes; a zero left slope is left out of the comparison.
    if (k.m == 0.0 || ((s0.m == 0.0 || k.e < s0.e - 40) && k.e < s1.e - 40)) {
        // Practically straight: follow the line from b.
        Scaled slope = s0.m == 0.0 ? s1 : s0;
        if (slope.m != 0.0)
            result = b - sValue(sDiv(fb, slope));
        else
            result = b;
        newTrial->s.real = result;
        newTrial->s.imag = 0.0;
        return 0;
    }

    // With d the distance from b, the parabola becomes d^2 + 2qd + r = 0, where q is the
    // derivative at b over k. For x^2 at 0, 1 and 3, q = 0.5 + 0.5 = 1 and r = 2 * 1 / 2 = 1, so d
    // = -1 and the root is 0.
    Scaled q = sAdd(sDiv(s0, k), mkScaled((b - a) / 2.0));
    Scaled r = sDiv(Scaled{fb.m, fb.e + 1}, k);
    Scaled q2{q.m * q.m, 2 * q.e};
    PZnormReal(&q2.m, &q2.e);
    Scaled disc = sAdd(q2, sNeg(r));

    bool isComplex = false;
    if (disc.m < 0.0) {
        disc.m = -disc.m;
        isComplex = true;
    }
    Scaled w = disc;
    if (w.m != 0.0) {
        // Halving the exponent needs it even: 0.5 x 2^3 becomes 1 x 2^2, whose root is 1 x 2^1.
        if (w.e % 2 != 0) {
            w.m *= 2.0;
            w.e -= 1;
        }
        w.m = std::sqrt(w.m);
        w.e /= 2;
        PZnormReal(&w.m, &w.e);
    }
    // The roots are a complex pair. The size of their imaginary part is kept in NIpzK unless a
    // value is already there, and with w at zero root2 becomes b - q, the vertex of the parabola.
    if (isComplex) {
        if (NIpzK == 0.0) {
            NIpzK = w.m;
            NIpzK_mag = w.e;
        }
        w = Scaled{0.0, 0};
    }

    // Adding w with the sign of q avoids cancellation. The other root follows from the product r:
    // q = 3 and r = 5 give w = 2, t = 5 and the distances -5 and -1.
    Scaled t = (q.m * w.m >= 0.0) ? sAdd(q, w) : sAdd(q, sNeg(w));

    double root1 = t.m == 0.0 ? b : plusScaled(b, sNeg(sDiv(r, t)));
    double root2 = plusScaled(b, sNeg(t));

    // The interval test needs the trials in ascending order, a first and c last.
    bool in1 = root1 >= a && root1 <= c;
    bool in2 = root2 >= a && root2 <= c;
    if (in1 && in2)
        result = q.m > 0.0 ? root1 : root2;
    else if (in1)
        result = root1;
    else if (in2)
        result = root2;
    else {
        // Neither root lies within the trials, so CKTpzTrapped picks the left half, the right half
        // or a step halfway to the nearer root.
        switch (CKTpzTrapped) {
        case 1: result = (a + b) / 2.0; break;
        case 2: result = (b + c) / 2.0; break;
        case 3: {
            double nearer = std::fabs(root2 - b) < std::fabs(root1 - b) ? root2 : root1;
            result = (b + nearer) / 2.0;
            break;
        }
        default: return ERR_INTERNAL; // no bracket to fall back on: stability lost
        }
    }
    newTrial->s.real = result;
    newTrial->s.imag = 0.0;
    return 0;
}

// -------------------------------------------------------------- Muller

int NIpzMuller(strial **set, strial *newTrial)
{
    using cplx = std::complex<double>;

    // Bring the three values to one common power of two.
    int lo = -999999, sum = 0, count = 0;
    for (int i = 0; i < 3; i++) {
        const strial *t = set[i];
        if (t->f_def.real != 0.0 || t->f_def.imag != 0.0) {
            // The common exponent is the average of the nonzero values, but at most 50 below the
            // largest. Exponents 0, -200 and -400 average -200, so -50 is used and the two small
            // values become zero below.
            if (t->mag_def - 50 > lo) lo = t->mag_def - 50;
            sum += t->mag_def;
            count++;
        }
    }
    int magx = count ? sum / count : 0;
    if (magx < lo) magx = lo;
    cplx f[3];
    for (int i = 0; i < 3; i++) {
        const strial *t = set[i];
        int shift = t->mag_def - magx;
        if (shift < -90)
            f[i] = 0.0;
        else
            f[i] = cplx(std::ldexp(t->f_def.real, shift), std::ldexp(t->f_def.imag, shift));
    }

    cplx p0(set[0]->s.real, set[0]->s.imag);
    cplx p1(set[1]->s.real, set[1]->s.imag);
    cplx p2(set[2]->s.real, set[2]->s.imag);
    cplx h0 = p0 - p1, h1 = p1 - p2;
    // The two older trials must differ, since their distance is the divisor here.
    cplx lambda = h0 / h1;
    cplx delta = 1.0 + lambda;

    // The next step is a multiple x of h0 with A x^2 + B x + C = 0. For z^2 - 4 at 3, 1 and 0,
    // lambda is 2 and A, B, C are 12, 36, 15; the result is 3 - 2 * 30 / 60 = 2.
    cplx A = lambda * (f[0] - delta * f[1] + lambda * f[2]);
    cplx B = lambda * lambda * f[2] - delta * delta * f[1] + (lambda + delta) * f[0];
    cplx C = delta * f[0];

    auto big = [](cplx z) { return std::fabs(z.real()) > 1.0 || std::fabs(z.imag()) > 1.0; };
    // Halving all three together leaves the roots unchanged and keeps the products in D small.
    while (big(A) || big(B) || big(C)) {
        A *= 0.5;
        B *= 0.5;
        C *= 0.5;
    }

    cplx D = B * B - 4.0 * A * C;
    cplx E;
    if (D.imag() == 0.0) {
        E = D.real() >= 0.0 ? cplx(std::sqrt(D.real()), 0.0) : cplx(0.0, std::sqrt(-D.real()));
    } else {
        // Complex square root by parts: D = 3 + 4i has rho 5 and m 1, which gives 2 + i. When m
        // rounds to zero, the real part is found first instead, to avoid dividing by zero.
        double rho = std::abs(D);
        double m = (rho - D.real()) / 2.0;
        if (m > 0.0) {
            double ei = std::sqrt(m);
            E = cplx(D.imag() / (2.0 * ei), ei);
        } else {
            double er = std::sqrt(rho);
            E = cplx(er, D.imag() / (2.0 * er));
        }
    }
    // The sign that makes B and E point the same way gives the larger divisor, and so the shorter
    // step.
    cplx denom = (B.real() * E.real() + B.imag() * E.imag() > 0.0) ? B + E : B - E;

    cplx s;
    if (denom == cplx(0.0, 0.0))
        s = p0 + h0; // no usable parabola: keep stepping the same way
    else
        s = p0 - h0 * 2.0 * C / denom;
    newTrial->s.real = s.real();
    newTrial->s.imag = s.imag();
    newTrial->next = nullptr;
    return 0;
}
