// Tests of the sparse solves: random circuit matrices against a dense LU, real
// and complex, plain and transposed, fresh orderings and reused orders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "smpdefs.h"
#include "spdefs.h"
#include "spmatrix.h"
#include "sptest.h"

using namespace sptest;

namespace {

constexpr double TOLERANCE = 1e-10;

// A matrix loaded as the devices load it: value pairs made once, then every
// load clears and adds through them.
struct Loaded {
    SMPmatrix *m = nullptr;
    std::vector<double *> pairs;

    explicit Loaded(const Circuit &c)
    {
        EXPECT_EQ(SMPnewMatrix(&m), 0);
        for (const Stamp &s : c.stamps)
            pairs.push_back(SMPmakeElt(m, s.row, s.col));
    }
    ~Loaded() { SMPdestroy(m); }

    void load(const std::vector<Stamp> &stamps, bool complex = false)
    {
        (complex ? SMPcClear : SMPclear)(m);
        for (size_t i = 0; i < stamps.size(); i++) {
            *pairs[i] += stamps[i].value.real();
            *SMPimagOf(pairs[i]) += stamps[i].value.imag();
        }
    }
};

std::vector<double> realPart(const std::vector<cplx> &v)
{
    std::vector<double> r(v.size());
    for (size_t i = 0; i < v.size(); i++)
        r[i] = v[i].real();
    return r;
}

std::vector<double> imagPart(const std::vector<cplx> &v)
{
    std::vector<double> r(v.size());
    for (size_t i = 0; i < v.size(); i++)
        r[i] = v[i].imag();
    return r;
}

std::vector<cplx> combine(const std::vector<double> &re, const std::vector<double> *im)
{
    std::vector<cplx> v(re.size());
    for (size_t i = 0; i < re.size(); i++)
        v[i] = cplx(re[i], im ? (*im)[i] : 0.0);
    return v;
}

// Scales every value and nudges a few, keeping the structure.
std::vector<Stamp> perturbed(const std::vector<Stamp> &stamps, std::mt19937 &rng)
{
    std::uniform_real_distribution<double> u(0.5, 2.0);
    std::vector<Stamp> out = stamps;
    for (Stamp &s : out)
        if (std::abs(std::abs(s.value) - 1.0) > 1e-15) s.value *= u(rng);
    return out;
}

struct Case {
    const char *name;
    int nodes;
    int sources;
    unsigned seed;
};

// Shown by its name in test names and messages: the default would dump the
// bytes of the pointer it holds, which differ from build to build.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

const Case cases[] = {
    {"small", 12, 3, 1},
    {"medium", 150, 20, 2},
    {"large", 320, 40, 3},
    {"many_sources", 200, 90, 4},
};

class RandomCircuit : public ::testing::TestWithParam<Case> {};

TEST_P(RandomCircuit, RealSolvesMatchDenseLUThroughReorderAndRefactor)
{
    const Case &tc = GetParam();
    std::mt19937 rng(tc.seed);
    Circuit c = randomCircuit(rng, tc.nodes, tc.sources, false);
    int n = c.size();
    Loaded mat(c);
    ASSERT_EQ(SMPmatSize(mat.m), n);

    mat.load(c.stamps);
    ASSERT_EQ(SMPpreOrder(mat.m), 0);
    ASSERT_EQ(SMPreorder(mat.m, 1e-13, 1e-3, 0.0), 0);
    std::vector<cplx> b = randomVector(rng, n, false);
    std::vector<double> x = realPart(b);
    SMPsolve(mat.m, x.data(), nullptr);
    DenseResult ref = denseSolve(toDense(n, c.stamps), b);
    ASSERT_TRUE(ref.ok);
    EXPECT_LT(relError(combine(x, nullptr), ref.x, n), TOLERANCE);

    // Transposed solve with the same factors.
    std::vector<double> xt = realPart(b);
    spSolveTransposed(mat.m, xt.data(), xt.data(), nullptr, nullptr);
    DenseResult reft = denseSolve(transpose(toDense(n, c.stamps)), b);
    EXPECT_LT(relError(combine(xt, nullptr), reft.x, n), TOLERANCE);

    // New values in the same structure: refactor in the old order, with no
    // new cells and no allocation.
    int cells = spElementCount(mat.m);
    for (int round = 0; round < 3; round++) {
        std::vector<Stamp> values = perturbed(c.stamps, rng);
        mat.load(values);
        long allocations = spAllocationCount();
        ASSERT_EQ(SMPluFac(mat.m, 1e-13, 0.0), 0);
        std::vector<double> y = realPart(b);
        SMPsolve(mat.m, y.data(), nullptr);
        EXPECT_EQ(spAllocationCount(), allocations);
        EXPECT_EQ(spElementCount(mat.m), cells);
        DenseResult r = denseSolve(toDense(n, values), b);
        EXPECT_LT(relError(combine(y, nullptr), r.x, n), TOLERANCE) << "round " << round;
    }
}

TEST_P(RandomCircuit, ComplexSolvesMatchDenseLUPlainAndTransposed)
{
    const Case &tc = GetParam();
    std::mt19937 rng(tc.seed + 100);
    Circuit c = randomCircuit(rng, tc.nodes, tc.sources, true);
    int n = c.size();
    Loaded mat(c);
    std::vector<cplx> b = randomVector(rng, n, true);
    int swaps = 0;

    for (int round = 0; round < 3; round++) {
        std::vector<Stamp> values = round ? perturbed(c.stamps, rng) : c.stamps;
        mat.load(values, true);
        if (round == 0) {
            ASSERT_EQ(SMPpreOrder(mat.m), 0);
            ASSERT_EQ(SMPcReorder(mat.m, 1e-13, 1e-3, &swaps), 0);
            EXPECT_EQ(swaps, 1);
        } else {
            ASSERT_EQ(SMPcLUfac(mat.m, 1e-13), 0);
        }
        std::vector<double> re = realPart(b), im = imagPart(b);
        SMPcSolve(mat.m, re.data(), im.data(), nullptr, nullptr);
        DenseResult ref = denseSolve(toDense(n, values), b);
        ASSERT_TRUE(ref.ok);
        EXPECT_LT(relError(combine(re, &im), ref.x, n), TOLERANCE) << "round " << round;

        std::vector<double> tre = realPart(b), tim = imagPart(b);
        SMPcaSolve(mat.m, tre.data(), tim.data(), nullptr, nullptr);
        DenseResult reft = denseSolve(transpose(toDense(n, values)), b);
        EXPECT_LT(relError(combine(tre, &tim), reft.x, n), TOLERANCE) << "round " << round;
    }
}

TEST_P(RandomCircuit, RealAndComplexLoadsAlternateOnOneMatrix)
{
    // The engine runs an operating point (real) and then an AC sweep (complex)
    // on the same matrix; a later real load must not see stale imaginary parts.
    const Case &tc = GetParam();
    std::mt19937 rng(tc.seed + 200);
    Circuit c = randomCircuit(rng, tc.nodes, tc.sources, true);
    int n = c.size();
    Loaded mat(c);
    std::vector<Stamp> realValues = c.stamps;
    for (Stamp &s : realValues)
        s.value = s.value.real();
    std::vector<cplx> b = randomVector(rng, n, false);

    mat.load(realValues);
    ASSERT_EQ(SMPpreOrder(mat.m), 0);
    ASSERT_EQ(SMPreorder(mat.m, 1e-13, 1e-3, 0.0), 0);
    mat.load(c.stamps, true);
    ASSERT_EQ(SMPcLUfac(mat.m, 1e-13), 0);
    // A real load that writes real parts only.
    SMPclear(mat.m);
    for (size_t i = 0; i < realValues.size(); i++)
        mat.pairs[i][0] += realValues[i].value.real();
    ASSERT_EQ(SMPluFac(mat.m, 1e-13, 0.0), 0);
    std::vector<double> x = realPart(b);
    SMPsolve(mat.m, x.data(), nullptr);
    DenseResult ref = denseSolve(toDense(n, realValues), b);
    EXPECT_LT(relError(combine(x, nullptr), ref.x, n), TOLERANCE);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RandomCircuit, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Small cases worked by hand
// ---------------------------------------------------------------------------

// Builds a matrix from (row, col, value) stamps, orders and factors it.
SpMatrix *factored(const std::vector<Stamp> &stamps, int complex = 0)
{
    SpMatrix *m = buildMatrix(stamps, complex);
    EXPECT_EQ(spOrderAndFactor(m, nullptr, 1e-3, 0.0, 1), 0);
    return m;
}

TEST(SparseSolve, OneByOne)
{
    SpMatrix *m = factored({{1, 1, 2.0}});
    double v[2] = {99.0, 6.0};
    spSolve(m, v, v, nullptr, nullptr);
    EXPECT_EQ(v[1], 3.0);
    EXPECT_EQ(v[0], 99.0); // ground slot untouched
    spDestroy(m);
}

TEST(SparseSolve, ExternalNumbersWithGapsLeaveUnusedEntriesAlone)
{
    // External 5 and 2 become internal 1 and 2.
    SpMatrix *m = factored({{5, 5, 2.0}, {5, 2, 1.0}, {2, 5, 1.0}, {2, 2, 3.0}});
    double rhs[6] = {-1, -2, 4.0, -3, -4, 7.0};
    double sol[6] = {-1, -2, 0, -3, -4, 0};
    spSolve(m, rhs, sol, nullptr, nullptr);
    // 2 x5 + x2 = 7, x5 + 3 x2 = 4 -> x5 = 3.4, x2 = 0.2
    EXPECT_NEAR(sol[5], 3.4, 1e-15);
    EXPECT_NEAR(sol[2], 0.2, 1e-15);
    EXPECT_EQ(sol[0], -1);
    EXPECT_EQ(sol[1], -2);
    EXPECT_EQ(sol[3], -3);
    EXPECT_EQ(sol[4], -4);
    // In place gives the same.
    spSolve(m, rhs, rhs, nullptr, nullptr);
    EXPECT_EQ(rhs[5], sol[5]);
    EXPECT_EQ(rhs[2], sol[2]);
    spDestroy(m);
}

TEST(SparseSolve, TransposedUnsymmetricTwoByTwo)
{
    // A = [[1, 2], [3, 4]]; A^T x = (5, 6) -> x = (-1, 2)... check: [[1,3],[2,4]] x
    SpMatrix *m = factored({{1, 1, 1.0}, {1, 2, 2.0}, {2, 1, 3.0}, {2, 2, 4.0}});
    double v[3] = {0, 5.0, 6.0};
    spSolveTransposed(m, v, v, nullptr, nullptr);
    EXPECT_NEAR(1.0 * v[1] + 3.0 * v[2], 5.0, 1e-14);
    EXPECT_NEAR(2.0 * v[1] + 4.0 * v[2], 6.0, 1e-14);
    double w[3] = {0, 5.0, 6.0};
    spSolve(m, w, w, nullptr, nullptr);
    EXPECT_NEAR(1.0 * w[1] + 2.0 * w[2], 5.0, 1e-14);
    EXPECT_NEAR(3.0 * w[1] + 4.0 * w[2], 6.0, 1e-14);
    spDestroy(m);
}

// The substitutions written plainly on the factors in the cells (the
// lists, not the layout the solve reads): forward with the columns of L,
// skipping a zero, then back with the rows of U in increasing column.
std::vector<double> plainSolve(SpMatrix *m, const std::vector<double> &rhs)
{
    int n = m->size;
    std::vector<double> w(n + 1), x(rhs.size());
    for (int i = 1; i <= n; i++)
        w[i] = rhs[m->intToExtRow[i]];
    for (int i = 1; i <= n; i++) {
        if (w[i] == 0.0) continue;
        w[i] *= m->diagCells[i]->real;
        for (SpCell *c = m->diagCells[i]->down; c; c = c->down)
            w[c->row] -= w[i] * c->real;
    }
    for (int i = n; i >= 1; i--) {
        for (SpCell *c = m->diagCells[i]->right; c; c = c->right)
            w[i] -= c->real * w[c->col];
        x[m->intToExtCol[i]] = w[i];
    }
    return x;
}

// The real solve against the plain substitutions, bit for bit: on a chain
// (each step's first entries in the next row and column), on a random
// circuit, with unit right-hand sides (many steps skipped), and on a
// triangle whose second step comes out exactly zero, so that the step
// after it must read its own value again.
TEST(SparseSolve, RealSolveIsThePlainSubstitutionBitForBit)
{
    std::mt19937 rng(21);
    const struct {
        const char *name;
        std::vector<Stamp> stamps;
    } cases[] = {
        {"chain", chainCircuit(30).stamps},
        {"random", randomCircuit(rng, 40, 6, false).stamps},
        {"triangle", {{1, 1, 1.0}, {2, 1, 1.0}, {2, 2, 1.0}, {3, 2, 1.0}, {3, 3, 2.0}}},
    };
    for (const auto &t : cases) {
        SpMatrix *m = factored(t.stamps);
        int n = spGetSize(m, 1);
        std::vector<std::vector<double>> rhss;
        std::vector<double> dense(n + 1), cancel(n + 1);
        for (int i = 1; i <= n; i++)
            dense[i] = std::cos(3.0 * i);
        rhss.push_back(dense);
        for (int j = 1; j <= n; j++) {
            std::vector<double> unit(n + 1);
            unit[j] = 1.0;
            rhss.push_back(unit);
        }
        cancel[1] = cancel[2] = 1.0;
        cancel[n] = 5.0;
        rhss.push_back(cancel);
        for (const std::vector<double> &rhs : rhss) {
            std::vector<double> want = plainSolve(m, rhs), got = rhs;
            spSolve(m, got.data(), got.data(), nullptr, nullptr);
            for (int i = 1; i <= n; i++)
                EXPECT_EQ(std::memcmp(&got[i], &want[i], sizeof(double)), 0)
                    << t.name << " x" << i << ": " << got[i] << " against " << want[i];
        }
        spDestroy(m);
    }
}

TEST(SparseSolve, SolveBeforeFactorisationIsAPanic)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    *spGetElement(m, 1, 1) = 1.0;
    double v[2] = {0, 1};
    EXPECT_DEATH(spSolve(m, v, v, nullptr, nullptr), "sparse: panic in file `spsolve' at line");
    spDestroy(m);
}

} // namespace
