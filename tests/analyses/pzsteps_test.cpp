// Pole-zero step formulas: the parabola step on the real axis and Muller's
// step through complex trials, checked against hand-worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "pzsearch.h"

namespace {

// A real trial with the value v (as a scaled value).
strial realTrial(double x, double v)
{
    strial t{};
    t.s.real = x;
    t.f_def.real = v;
    t.mag_def = 0;
    PZnormReal(&t.f_def.real, &t.mag_def);
    return t;
}

struct SymCase {
    double x[3];
    double f[3];
    int trapped;
    double expect;
    bool complexRoots;
};

TEST(PzSteps, ParabolaStepTable)
{
    const SymCase cases[] = {
        // x^2 - 2 through 0, 1, 2: root1 = sqrt(2), root2 = -sqrt(2) is outside.
        {{0, 1, 2}, {-2, -1, 2}, 1, std::sqrt(2.0), false},
        // A straight line 3x - 3 through 0, 1, 2 crosses zero at 1.
        {{0, 1, 2}, {-3, 0.0, 3}, 2, 1.0, false},
        // Straight line 2x + 1 through 1, 2, 3: zero at -0.5, from b with the left slope.
        {{1, 2, 3}, {3, 5, 7}, 0, -0.5, false},
        // x^2 + 1 has complex roots: the candidates b - q = 0 and b - r/q = -1
        // lie outside [0.5, 2]; a minimum bracket takes the midpoint of b and
        // the nearer candidate.
        {{0.5, 1, 2}, {1.25, 2, 5}, 3, 0.5, true},
        // The same parabola through -1, 1, 2: both candidates are inside and
        // q > 0 picks b - r/q.
        {{-1, 1, 2}, {2, 2, 5}, 3, -1.0, true},
    };
    for (const SymCase &c : cases) {
        strial a = realTrial(c.x[0], c.f[0]);
        strial b = realTrial(c.x[1], c.f[1]);
        strial d = realTrial(c.x[2], c.f[2]);
        strial *set[3] = {&a, &b, &d};
        strial out{};
        out.s.imag = 5.0;
        CKTpzTrapped = c.trapped;
        NIpzK = 0.0;
        NIpzK_mag = 0;
        ASSERT_EQ(NIpzSym(set, &out), 0);
        EXPECT_NEAR(out.s.real, c.expect, 1e-12) << c.x[0] << " " << c.f[0];
        EXPECT_EQ(out.s.imag, 0.0);
        EXPECT_EQ(NIpzK != 0.0, c.complexRoots);
    }
}

TEST(PzSteps, ComplexParabolaKeepsImaginaryPartOfRoots)
{
    // x^2 + 4 through -1, 0, 1: roots +-2j, so the pending imaginary part is 2.
    strial a = realTrial(-1, 5), b = realTrial(0, 4), c = realTrial(1, 5);
    strial *set[3] = {&a, &b, &c};
    strial out{};
    CKTpzTrapped = 3;
    NIpzK = 0.0;
    NIpzK_mag = 0;
    ASSERT_EQ(NIpzSym(set, &out), 0);
    EXPECT_NEAR(std::ldexp(NIpzK, NIpzK_mag), 2.0, 1e-12);
    // A value already pending is kept.
    NIpzK = 0.75;
    NIpzK_mag = 3;
    ASSERT_EQ(NIpzSym(set, &out), 0);
    EXPECT_EQ(NIpzK, 0.75);
    EXPECT_EQ(NIpzK_mag, 3);
}

TEST(PzSteps, ParabolaWithoutBracketLosesStability)
{
    // x^2 + 1: no real root in range and no bracket to fall back on.
    strial a = realTrial(0.5, 1.25), b = realTrial(1, 2), c = realTrial(2, 5);
    strial *set[3] = {&a, &b, &c};
    strial out{};
    CKTpzTrapped = 0;
    NIpzK = 0.0;
    EXPECT_EQ(NIpzSym(set, &out), ERR_INTERNAL);
}

TEST(PzSteps, MullerFindsRootOfQuadraticInOneStep)
{
    using cplx = std::complex<double>;
    // p(s) = (s - (-2 + 3j)) (s - 5): a root in the upper half plane.
    auto p = [](cplx s) { return (s - cplx(-2, 3)) * (s - cplx(5, 0)); };
    const cplx pts[3] = {cplx(-1, 2), cplx(0, 1), cplx(1, 0.5)};
    strial t[3]{};
    strial *set[3];
    for (int i = 0; i < 3; i++) {
        cplx f = p(pts[i]);
        t[i].s.real = pts[i].real();
        t[i].s.imag = pts[i].imag();
        t[i].f_def.real = f.real();
        t[i].f_def.imag = f.imag();
        t[i].mag_def = 0;
        PZnormComplex(&t[i].f_def, &t[i].mag_def);
        set[i] = &t[i];
    }
    strial out{};
    ASSERT_EQ(NIpzMuller(set, &out), 0);
    EXPECT_NEAR(out.s.real, -2.0, 1e-9);
    EXPECT_NEAR(out.s.imag, 3.0, 1e-9);
}

TEST(PzSteps, ScaledSumsAndNormalisation)
{
    double m;
    int e;
    // 0.75 x 2^4 + 0.5 x 2^2 = 12 + 2 = 14 = 0.875 x 2^4
    zaddeq(&m, &e, 0.75, 4, 0.5, 2);
    EXPECT_DOUBLE_EQ(std::ldexp(m, e), 14.0);
    EXPECT_GE(std::fabs(m), 0.5);
    EXPECT_LE(std::fabs(m), 1.0);
    // A term more than 50 binary places smaller is dropped; a zero sum has exponent 0.
    zaddeq(&m, &e, 0.5, 60, 0.5, 2);
    EXPECT_EQ(m, 0.5);
    EXPECT_EQ(e, 60);
    zaddeq(&m, &e, 0.5, 3, -0.5, 3);
    EXPECT_EQ(m, 0.0);
    EXPECT_EQ(e, 0);

    SPcomplex z{0.0, 3.0};
    int ze = 0;
    PZnormComplex(&z, &ze);
    EXPECT_DOUBLE_EQ(z.imag, 0.75);
    EXPECT_EQ(ze, 2);
    SPcomplex half{0.5, -0.25};
    int he = 0;
    PZnormComplex(&half, &he); // the larger part lies in (0.5, 1]
    EXPECT_DOUBLE_EQ(half.real, 1.0);
    EXPECT_EQ(he, -1);
}

} // namespace
