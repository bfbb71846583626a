// Tests of the adapter the engine uses: value pairs and the ground sink, the
// diagonal conductance, modes, sizes, singular reports, the determinant in
// powers of two, the column and row surgery, the visit of every element, and
// large equation numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "smpdefs.h"
#include "spdefs.h"
#include "sptest.h"
#include "spmatrix.h"

namespace {

struct Matrix {
    SMPmatrix *m = nullptr;
    Matrix() { EXPECT_EQ(SMPnewMatrix(&m), 0); }
    ~Matrix() { SMPdestroy(m); }
    void set(int r, int c, double v) { *SMPmakeElt(m, r, c) = v; }
};

TEST(SparseAdapter, NewMatrixIsEmptyAndComplex)
{
    Matrix a;
    ASSERT_NE(a.m, nullptr);
    EXPECT_EQ(SMPmatSize(a.m), 0);
    EXPECT_EQ(a.m->isComplex, 1);
}

// A matrix used only in real mode holds no imaginary parts; the first
// complex clear makes them, zero, for every element, fill-ins to come included.
TEST(SparseAdapter, ImaginaryPartsAreMadeByTheFirstComplexClear)
{
    Matrix a;
    constexpr int n = 50; // a ladder over several blocks of cells
    std::vector<double *> elts, diag;
    for (int i = 1; i <= n; i++) {
        diag.push_back(SMPmakeElt(a.m, i, i));
        elts.push_back(diag.back());
        if (i > 1) elts.push_back(SMPmakeElt(a.m, i, i - 1));
        if (i < n) elts.push_back(SMPmakeElt(a.m, i, i + 1));
    }
    SMPeltRef ref;
    ASSERT_EQ(SMPmakeEltRef(a.m, n, 1, &ref), 0);
    auto load = [&](double im) {
        for (double *p : elts)
            *p = 1.0;
        for (int i = 0; i < n; i++)
            *diag[i] = 3.0; // diagonally dominant
        for (double *p : elts)
            *SMPimagOf(p) = im;
    };
    SMPclear(a.m);
    load(0.0);
    ASSERT_EQ(SMPreorder(a.m, 1e-13, 1e-3, 0.0), 0);
    EXPECT_EQ(a.m->hasImag, 0);
    for (int i = 0; i < a.m->blockCount; i++)
        EXPECT_EQ(spImagTable[a.m->blocks[i]], nullptr);
    EXPECT_EQ(SMPimagOf(elts[0]), SMPimagOf(elts[1])); // both the sink

    SMPcClear(a.m);
    EXPECT_EQ(a.m->hasImag, 1);
    EXPECT_EQ(*SMPimagOf(elts[0]), 0.0);
    EXPECT_NE(SMPimagOf(elts[0]), SMPimagOf(elts[1]));
    EXPECT_EQ(SMPimagOf(SMPeltOf(ref)), SMPeltImag(ref));
    load(0.5);
    int swaps;
    ASSERT_EQ(SMPcReorder(a.m, 1e-13, 1e-3, &swaps), 0);
    for (int i = 0; i < a.m->blockCount; i++)
        EXPECT_NE(spImagTable[a.m->blocks[i]], nullptr);
    // The solve sees the imaginary parts: x = 1 + j solves A x = A (1 + j).
    std::vector<double> re(n + 1, 0.0), im(n + 1, 0.0);
    for (int i = 1; i <= n; i++) {
        // Row i times (1 + j): (sum of re - sum of im) + j (sum of re + sum of im);
        // the element made by reference holds zero.
        double off = (i > 1) + (i < n);
        double sumRe = 3.0 + off, sumIm = 0.5 * (1 + off);
        re[i] = sumRe - sumIm;
        im[i] = sumRe + sumIm;
    }
    SMPcSolve(a.m, re.data(), im.data(), nullptr, nullptr);
    for (int i = 1; i <= n; i++) {
        EXPECT_NEAR(re[i], 1.0, 1e-9) << i;
        EXPECT_NEAR(im[i], 1.0, 1e-9) << i;
    }
}

// A full matrix has more than four cells a column: the factor layout keeps
// a table of its cells, and complex refactorisation reaches the imaginary
// parts through the table of links beside it.
TEST(SparseAdapter, ComplexRefactorOfLongColumns)
{
    Matrix a;
    constexpr int n = 8;
    auto load = [&](double scale) {
        SMPcClear(a.m);
        for (int r = 1; r <= n; r++)
            for (int c = 1; c <= n; c++) {
                double *p = SMPmakeElt(a.m, r, c);
                *p = r == c ? 20.0 * scale : 1.0;
                *SMPimagOf(p) = r == c ? scale : 0.5 * (r - c);
            }
    };
    int swaps;
    load(1.0);
    ASSERT_EQ(SMPcReorder(a.m, 1e-13, 1e-3, &swaps), 0);
    ASSERT_NE(a.m->compiled.cells, nullptr);
    for (double scale : {2.0, 3.0}) {
        load(scale);
        ASSERT_EQ(SMPcLUfac(a.m, 1e-13), 0);
        EXPECT_NE(a.m->compiled.links, nullptr);
        // Row r times x = 1: (20 s + n - 1) + j (s + 0.5 * sum over c of (r - c)).
        std::vector<double> re(n + 1), im(n + 1);
        for (int r = 1; r <= n; r++) {
            re[r] = 20.0 * scale + (n - 1);
            im[r] = scale + 0.5 * (n * r - n * (n + 1) / 2.0);
        }
        SMPcSolve(a.m, re.data(), im.data(), nullptr, nullptr);
        for (int r = 1; r <= n; r++) {
            EXPECT_NEAR(re[r], 1.0, 1e-12) << scale << " " << r;
            EXPECT_NEAR(im[r], 0.0, 1e-12) << scale << " " << r;
        }
    }
}

TEST(SparseAdapter, MatrixOfGroundAloneFactorsAndSolves)
{
    // A circuit of ground alone: every stamp lands in the sink.
    Matrix a;
    *SMPmakeElt(a.m, 0, 0) = 1.0;
    EXPECT_EQ(SMPpreOrder(a.m), 0);
    EXPECT_EQ(SMPreorder(a.m, 1e-13, 1e-3, 1e-12), 0);
    double rhs[1] = {5.0};
    SMPsolve(a.m, rhs, nullptr);
    EXPECT_EQ(rhs[0], 5.0);
    SMPclear(a.m);
    EXPECT_EQ(SMPluFac(a.m, 1e-13, 0.0), 0);
    SMPclear(a.m);
    int swaps;
    EXPECT_EQ(SMPcReorder(a.m, 1e-13, 1e-3, &swaps), 0);
    SPcomplex mant;
    int exponent;
    EXPECT_EQ(SMPcDProd(a.m, &mant, &exponent), 0);
    EXPECT_EQ(mant.real, 1.0);
    EXPECT_EQ(exponent, 0);
}

TEST(SparseAdapter, ElementReferencesNameTheElementsOfSMPmakeElt)
{
    // References made before and after the elements, on the diagonal, off it,
    // in a column long enough to get an index, and across an ordering.
    Matrix a;
    constexpr int n = 60;
    std::vector<SMPeltRef> refs;
    std::vector<double *> elts;
    auto both = [&](int r, int c) {
        SMPeltRef ref = 1234;
        ASSERT_EQ(SMPmakeEltRef(a.m, r, c, &ref), 0);
        ASSERT_NE(ref, 0u);
        refs.push_back(ref);
        elts.push_back(SMPmakeElt(a.m, r, c));
        EXPECT_EQ(SMPeltOf(ref), elts.back()) << r << " " << c;
    };
    for (int i = 1; i <= n; i++) {
        both(i, i);
        both(1, i); // row 1 crosses every column
        both(i, 1); // column 1 grows long
    }
    for (std::size_t k = 0; k < refs.size(); k++)
        EXPECT_EQ(SMPeltOf(refs[k]), elts[k]);
    // Ground's row and column give reference 0, which names no element.
    for (auto [r, c] : {std::pair{0, 0}, {0, 5}, {5, 0}}) {
        SMPeltRef ref = 99;
        EXPECT_EQ(SMPmakeEltRef(a.m, r, c, &ref), 0);
        EXPECT_EQ(ref, 0u);
    }
    EXPECT_EQ(SMPeltOf(0), nullptr);
    // After an ordering the references still name the same value pairs.
    for (int i = 1; i <= n; i++)
        *SMPeltOf(refs[3 * (i - 1)]) = 4.0 + i;
    ASSERT_EQ(SMPreorder(a.m, 1e-13, 1e-3, 0.0), 0);
    SMPeltRef late;
    ASSERT_EQ(SMPmakeEltRef(a.m, n, n, &late), 0);
    EXPECT_EQ(SMPeltOf(late), elts[3 * (n - 1)]);
}

TEST(SparseAdapter, ElementReferenceWithoutMemoryIsNoMemory)
{
    Matrix a;
    SMPeltRef ref = 7;
    SparseFailAfter(1);
    EXPECT_EQ(SMPmakeEltRef(a.m, 2, 3, &ref), 8);
    SparseFailAfter(0);
    EXPECT_EQ(ref, 0u);
}

TEST(SparseAdapter, GroundPairIsSharedAndNeverReachesASolution)
{
    Matrix a;
    double *g = SMPmakeElt(a.m, 0, 3);
    EXPECT_EQ(SMPmakeElt(a.m, 3, 0), g);
    EXPECT_EQ(SMPmakeElt(a.m, 0, 0), g);
    double *d = SMPmakeElt(a.m, 3, 3);
    SMPclear(a.m);
    *g += 100.0;
    *d += 2.0;
    ASSERT_EQ(SMPreorder(a.m, 1e-13, 1e-3, 0.0), 0);
    double rhs[4] = {0, 0, 0, 4.0};
    SMPsolve(a.m, rhs, nullptr);
    EXPECT_EQ(rhs[3], 2.0);
    SMPclear(a.m);
    EXPECT_EQ(*g, 0.0);
    EXPECT_EQ(SMPfindElt(a.m, 0, 3, 0), nullptr);
}

TEST(SparseAdapter, SamePairTwiceAndAddEltReplaces)
{
    Matrix a;
    double *p = SMPmakeElt(a.m, 2, 1);
    EXPECT_EQ(SMPmakeElt(a.m, 2, 1), p);
    EXPECT_EQ(spElementCount(a.m), 1);
    EXPECT_EQ(SMPaddElt(a.m, 2, 1, 1.0), 0);
    EXPECT_EQ(SMPaddElt(a.m, 2, 1, 2.0), 0);
    EXPECT_EQ(*p, 2.0);
    EXPECT_EQ(spElementCount(a.m), 1);
}

TEST(SparseAdapter, PairsStayValidAsTheMatrixGrowsAndReorders)
{
    Matrix a;
    double *first = SMPmakeElt(a.m, 1, 1);
    for (int i = 2; i <= 500; i++) {
        SMPmakeElt(a.m, i, i);
        SMPmakeElt(a.m, i, i - 1);
        SMPmakeElt(a.m, i - 1, i);
    }
    EXPECT_EQ(SMPmakeElt(a.m, 1, 1), first);
    EXPECT_EQ(SMPfindElt(a.m, 1, 1, 0), first);
}

TEST(SparseAdapter, DiagonalGminGoesOnlyWhereCellsExist)
{
    // [[1 + gmin, 1], [1, 0]] with no cell at (2, 2); x = A^-1 (1, 1).
    struct {
        double gmin, x1, x2;
    } table[] = {{0.0, 1.0, 0.0}, {0.5, 1.0, -0.5}};
    for (const auto &t : table) {
        Matrix a;
        a.set(1, 1, 1.0);
        a.set(1, 2, 1.0);
        a.set(2, 1, 1.0);
        ASSERT_EQ(SMPreorder(a.m, 1e-13, 1e-3, t.gmin), 0);
        EXPECT_EQ(spElementCount(a.m), 3);
        EXPECT_EQ(SMPfindElt(a.m, 2, 2, 0), nullptr);
        double rhs[3] = {0, 1.0, 1.0};
        SMPsolve(a.m, rhs, nullptr);
        EXPECT_NEAR(rhs[1], t.x1, 1e-15) << t.gmin;
        EXPECT_NEAR(rhs[2], t.x2, 1e-15) << t.gmin;
    }
}

// The largest diagonal term of a loaded matrix, |a_ii x_i| over the
// equations it holds: a diagonal cell, none where a branch row has none, and
// x read by equation number. Once factored the cells hold factors: 0.
TEST(SparseAdapter, LargestDiagonalTermOfTheLoadedMatrix)
{
    Matrix a;
    a.set(1, 1, 2.0);
    a.set(1, 3, 1.0); // a branch: no diagonal in row 3
    a.set(3, 1, 1.0);
    a.set(2, 2, -1e4);
    a.set(2, 1, 0.5);
    const double x[] = {99.0, -3.0, 1e-3, 7.0};
    EXPECT_DOUBLE_EQ(SMPlargestDiagTerm(a.m, x, 3), 10.0);
    const double y[] = {99.0, -3.0, 1e-4, 7.0};
    EXPECT_DOUBLE_EQ(SMPlargestDiagTerm(a.m, y, 3), 6.0);
    EXPECT_DOUBLE_EQ(SMPlargestDiagTerm(a.m, y, 1), 6.0); // equation 2 beyond the count
    ASSERT_EQ(SMPreorder(a.m, 1e-13, 1e-3, 0.0), 0);
    EXPECT_EQ(SMPlargestDiagTerm(a.m, x, 3), 0.0);
}

TEST(SparseAdapter, RealRoutinesFactorInRealMode)
{
    Matrix a;
    a.set(1, 1, 2.0);
    ASSERT_EQ(SMPreorder(a.m, 1e-13, 1e-3, 0.0), 0);
    EXPECT_EQ(a.m->isComplex, 0);
    SMPclear(a.m);
    a.set(1, 1, 2.0);
    int swaps = 0;
    ASSERT_EQ(SMPcReorder(a.m, 1e-13, 1e-3, &swaps), 0);
    EXPECT_EQ(a.m->isComplex, 1);
    EXPECT_EQ(swaps, 1);
}

TEST(SparseAdapter, MatSizeIsTheHighestEquationUsed)
{
    Matrix a;
    a.set(1, 2, 1.0);
    a.set(7, 7, 1.0);
    EXPECT_EQ(SMPmatSize(a.m), 7);
    // Looking up a number beyond does not change it.
    EXPECT_EQ(SMPfindElt(a.m, 9, 9, 0), nullptr);
    EXPECT_EQ(SMPfindElt(a.m, 5, 5, 0), nullptr);
    EXPECT_EQ(SMPmatSize(a.m), 7);
}

TEST(SparseAdapter, SingularFloatingPairReportsItsPosition)
{
    Matrix a;
    // Two resistors in series with no path to ground.
    double g = 1e-3;
    auto load = [&] {
        a.set(1, 1, g);
        a.set(1, 2, -g);
        a.set(2, 1, -g);
        a.set(2, 2, 2 * g);
        a.set(2, 3, -g);
        a.set(3, 2, -g);
        a.set(3, 3, g);
    };
    load();
    int row = -1, col = -1;
    EXPECT_EQ(SMPreorder(a.m, 1e-13, 1e-3, 0.0), 102);
    SMPgetError(a.m, &row, &col);
    EXPECT_GE(row, 1);
    EXPECT_LE(row, 3);
    EXPECT_GE(col, 1);
    // A refactorisation after the failure orders afresh; with gmin the
    // matrix is regular.
    SMPclear(a.m);
    SMPgetError(a.m, &row, &col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    load();
    EXPECT_EQ(SMPluFac(a.m, 1e-13, 1e-12), 0);
    SMPgetError(a.m, &row, &col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
}

TEST(SparseAdapter, DeterminantInPowersOfTwo)
{
    struct {
        double re, im, wantRe, wantIm;
        int wantExp;
    } table[] = {
        {8.0, 0.0, 1.0, 0.0, 3},
        {0.0, 3.0, 0.0, 1.5, 1},
        {-0.375, 0.0, -1.5, 0.0, -2},
        {1e30, 1e29, 1e30 / std::ldexp(1.0, 99), 1e29 / std::ldexp(1.0, 99), 99},
    };
    for (const auto &t : table) {
        Matrix a;
        double *p = SMPmakeElt(a.m, 1, 1);
        SMPcClear(a.m);
        p[0] = t.re;
        *SMPimagOf(p) = t.im;
        int swaps;
        ASSERT_EQ(SMPcReorder(a.m, 1e-13, 1e-3, &swaps), 0);
        SPcomplex mant;
        int exponent;
        EXPECT_EQ(SMPcDProd(a.m, &mant, &exponent), 0);
        EXPECT_NEAR(mant.real, t.wantRe, 1e-12) << t.re;
        EXPECT_NEAR(mant.imag, t.wantIm, 1e-12) << t.re;
        EXPECT_EQ(exponent, t.wantExp) << t.re;
        EXPECT_EQ(SMPcProdDiag(a.m, &mant, &exponent), 0);
        double value = std::hypot(mant.real, mant.imag) * std::pow(10.0, exponent);
        EXPECT_NEAR(value / std::hypot(t.re, t.im), 1.0, 1e-12);
    }
}

TEST(SparseAdapter, ColumnSurgery)
{
    Matrix a;
    SMPcClear(a.m); // as the pole-zero load: the imaginary parts are made
    a.set(1, 1, 1.0);
    a.set(3, 1, 3.0);
    a.set(2, 2, 5.0);
    *SMPmakeElt(a.m, 4, 4) = 1.0;
    *SMPimagOf(SMPmakeElt(a.m, 3, 1)) = 0.5;
    // Column 1 into column 4, which has no cell in rows 1 and 3.
    EXPECT_EQ(SMPcAddCol(a.m, 4, 1), 0);
    double *p14 = SMPfindElt(a.m, 1, 4, 0), *p34 = SMPfindElt(a.m, 3, 4, 0);
    ASSERT_NE(p14, nullptr);
    ASSERT_NE(p34, nullptr);
    EXPECT_EQ(p14[0], 1.0);
    EXPECT_EQ(p34[0], 3.0);
    EXPECT_EQ(*SMPimagOf(p34), 0.5);
    EXPECT_EQ(SMPfindElt(a.m, 4, 4, 0)[0], 1.0);
    EXPECT_EQ(SMPfindElt(a.m, 3, 1, 0)[0], 3.0); // addend unchanged
    EXPECT_EQ(SMPcZeroCol(a.m, 4), 0);
    EXPECT_EQ(p14[0], 0.0);
    EXPECT_EQ(*SMPimagOf(p34), 0.0);
    EXPECT_EQ(SMPfindElt(a.m, 4, 4, 0)[0], 0.0);
    // Unknown columns are left alone.
    EXPECT_EQ(SMPcZeroCol(a.m, 40), 0);
    EXPECT_EQ(SMPcAddCol(a.m, 1, 40), 0);
}

TEST(SparseAdapter, ZeroRowByMode)
{
    Matrix a;
    double *p = SMPmakeElt(a.m, 2, 1), *q = SMPmakeElt(a.m, 2, 2), *r = SMPmakeElt(a.m, 1, 1);
    SMPcClear(a.m);
    p[0] = q[0] = r[0] = 1.0;
    *SMPimagOf(p) = *SMPimagOf(q) = *SMPimagOf(r) = 1.0;
    EXPECT_EQ(SMPzeroRow(a.m, 2), 0); // complex mode: both parts
    EXPECT_EQ(p[0] + *SMPimagOf(p) + q[0] + *SMPimagOf(q), 0.0);
    EXPECT_EQ(r[0], 1.0);
    spSetReal(a.m);
    SMPclear(a.m); // was complex at this clear
    spSetReal(a.m);
    SMPclear(a.m); // real now and before
    p[0] = *SMPimagOf(p) = 1.0;
    EXPECT_EQ(SMPzeroRow(a.m, 2), 0); // real mode: the real part only
    EXPECT_EQ(p[0], 0.0);
    EXPECT_EQ(*SMPimagOf(p), 1.0);
}

// Every element is visited once, fill-ins included, by its equation numbers,
// however the numbers were first met and the ordering then exchanged the
// rows; the visit hands the elements out as SMPfindElt does, so that the
// fill-ins stay where one of them may be held.
TEST(SparseAdapter, EachElementOnceByItsEquationNumbers)
{
    // A 4 x 4 grid of nodes numbered in a scrambled order (5 k mod 16, plus
    // 1), and a source branch at one corner: its zero diagonal makes the
    // ordering exchange rows, and the grid makes fill-ins.
    const int k = 4, branch = k * k + 1;
    auto node = [&](int i, int j) { return 1 + (5 * (i * k + j)) % (k * k); };
    std::set<std::pair<int, int>> made;
    for (bool visit : {false, true}) {
        Matrix a;
        auto link = [&](int p, int q, double v) {
            a.set(p, q, v);
            made.insert({p, q});
        };
        for (int i = 0; i < k; i++)
            for (int j = 0; j < k; j++) {
                link(node(i, j), node(i, j), 4.1);
                if (j + 1 < k) link(node(i, j), node(i, j + 1), -1.0);
                if (j + 1 < k) link(node(i, j + 1), node(i, j), -1.0);
                if (i + 1 < k) link(node(i, j), node(i + 1, j), -1.0);
                if (i + 1 < k) link(node(i + 1, j), node(i, j), -1.0);
            }
        link(node(0, 0), branch, 1.0);
        link(branch, node(0, 0), 1.0);
        ASSERT_EQ(SMPpreOrder(a.m), 0);
        ASSERT_EQ(SMPreorder(a.m, 1e-13, 1e-3, 0.0), 0);
        ASSERT_GT(spFillinCount(a.m), 0);
        if (!visit) {
            EXPECT_TRUE(SMPstripFills(a.m)); // nothing handed out: the fill-ins go
            continue;
        }
        std::map<std::pair<int, int>, std::vector<double *>> seen;
        SMPeachElt(
            a.m,
            [](void *data, int row, int col, double *element) {
                (*static_cast<decltype(seen) *>(data))[{row, col}].push_back(element);
            },
            &seen);
        EXPECT_FALSE(SMPstripFills(a.m));
        EXPECT_EQ(static_cast<int>(seen.size()), spElementCount(a.m));
        int fills = 0;
        for (const auto &[at, elements] : seen) {
            ASSERT_EQ(elements.size(), 1u) << at.first << " " << at.second;
            EXPECT_EQ(elements[0], SMPfindElt(a.m, at.first, at.second, 0));
            fills += made.count(at) == 0;
        }
        EXPECT_EQ(fills, spFillinCount(a.m));
        for (const auto &at : made)
            EXPECT_EQ(seen.count(at), 1u) << at.first << " " << at.second;
    }
}

TEST(SparseAdapter, StaleHandleIsAPanic)
{
    SMPmatrix *m = nullptr;
    ASSERT_EQ(SMPnewMatrix(&m), 0);
    SMPdestroy(m);
    EXPECT_DEATH(SMPmakeElt(m, 1, 1), "sparse: panic in file `spbuild'");
    EXPECT_DEATH(SMPclear(m), "sparse: panic in file");
}

TEST(SparseAdapter, LargeEquationNumbers)
{
    // A ladder of 150,000 equations numbered beyond the 16-bit range, driven
    // by a source branch (zero diagonal) at one end.
    const int n = 150000;
    Matrix a;
    const int branch = n + 1;
    for (int i = 1; i <= n; i++) {
        a.set(i, i, i == 1 ? 1.0 : 2.0); // 1 S links, and 1 S from node n to ground
        if (i < n) {
            a.set(i, i + 1, -1.0);
            a.set(i + 1, i, -1.0);
        }
    }
    a.set(1, branch, 1.0);
    a.set(branch, 1, 1.0);
    EXPECT_EQ(SMPmatSize(a.m), branch);
    ASSERT_EQ(SMPpreOrder(a.m), 0);
    ASSERT_EQ(SMPreorder(a.m, 1e-13, 1e-3, 0.0), 0);
    std::vector<double> rhs(branch + 1, 0.0);
    rhs[branch] = 1.0; // 1 V at node 1
    SMPsolve(a.m, rhs.data(), nullptr);
    // n equal resistors in series from 1 V to ground: node i = (n - i + 1) / n.
    for (int i : {1, 2, n / 2, n})
        EXPECT_NEAR(rhs[i], double(n - i + 1) / n * 1.0, 1e-9) << i;
    EXPECT_EQ(spFillinCount(a.m), 0);
}

} // namespace
