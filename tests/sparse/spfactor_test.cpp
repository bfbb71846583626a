// Tests of ordering and factorisation: pivot choice, exchanges and parity,
// thresholds, reuse of the order, refactorisation and its partition, failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "spdefs.h"
#include "sptest.h"

using namespace sptest;

namespace {

SpMatrix *build(const std::vector<Stamp> &stamps, int complex = 0)
{
    return buildMatrix(stamps, complex);
}

void reload(SpMatrix *m, const std::vector<Stamp> &stamps)
{
    spClear(m);
    loadMatrix(m, stamps);
}

double valueAt(SpMatrix *m, int extRow, int extCol)
{
    int r = m->extToIntRow[extRow], c = m->extToIntCol[extCol];
    for (SpCell *e = m->colHead[c]; e; e = e->down)
        if (e->row == r) return e->real;
    return NAN;
}

TEST(SparseOrder, OneByOneStoresTheReciprocal)
{
    SpMatrix *m = build({{1, 1, 2.0}});
    EXPECT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    EXPECT_EQ(m->diagCells[1]->real, 0.5);
    EXPECT_EQ(m->isFactored, 1);
    EXPECT_EQ(m->orderNeeded, 0);
    spDestroy(m);
}

TEST(SparseOrder, DiagonalMatrixNeedsNoExchange)
{
    SpMatrix *m = build({{1, 1, 3.0}, {2, 2, -4.0}, {3, 3, 5.0}, {4, 4, 0.5}});
    EXPECT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    for (int i = 1; i <= 4; i++) {
        EXPECT_EQ(m->intToExtRow[i], i);
        EXPECT_EQ(m->intToExtCol[i], i);
    }
    EXPECT_EQ(m->oddExchanges, 0);
    EXPECT_EQ(m->fillinCount, 0);
    spDestroy(m);
}

TEST(SparseOrder, AntiDiagonalTakesAnOffDiagonalSingletonWithOneRowExchange)
{
    SpMatrix *m = build({{1, 2, 1.0}, {2, 1, 1.0}});
    EXPECT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    EXPECT_EQ(m->oddExchanges, 1);
    EXPECT_EQ(m->intToExtRow[1], 2); // row 2 brought to step 1
    EXPECT_EQ(m->intToExtCol[1], 1);
    int exponent;
    double mantissa;
    spDeterminant(m, &exponent, &mantissa, nullptr);
    EXPECT_EQ(mantissa, -1.0);
    EXPECT_EQ(exponent, 0);
    spDestroy(m);
}

TEST(SparseOrder, ZeroColumnIsSingularAtItsStep)
{
    // External 3 has a row entry but its column is empty.
    SpMatrix *m = build({{1, 1, 2.0}, {2, 2, 3.0}, {3, 1, 1.0}, {3, 2, 1.0}});
    EXPECT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), SP_SINGULAR);
    int row, col;
    spWhereSingular(m, &row, &col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(m->isFactored, 0);
    spDestroy(m);
}

TEST(SparseOrder, ExactCancellationIsSingular)
{
    // A floating conductance: [[G, -G], [-G, G]].
    SpMatrix *m = build({{1, 1, 1e-3}, {1, 2, -1e-3}, {2, 1, -1e-3}, {2, 2, 1e-3}});
    EXPECT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), SP_SINGULAR);
    int row, col;
    spWhereSingular(m, &row, &col);
    EXPECT_NE(row, 0);
    EXPECT_NE(col, 0);
    spDestroy(m);
}

TEST(SparseOrder, OldOrderIsKeptForScaledValuesAndAbandonedForATinyPivot)
{
    std::initializer_list<Stamp> base = {{1, 1, 4.0}, {1, 2, 1.0}, {2, 1, 1.0}, {2, 2, 3.0},
                                         {2, 3, 1.0}, {3, 2, 1.0}, {3, 3, 5.0}};
    SpMatrix *m = build(base);
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    std::vector<int> rows(m->intToExtRow + 1, m->intToExtRow + 4);
    std::vector<int> cols(m->intToExtCol + 1, m->intToExtCol + 4);

    reload(m, {{1, 1, 40.0},
               {1, 2, 10.0},
               {2, 1, 10.0},
               {2, 2, 30.0},
               {2, 3, 10.0},
               {3, 2, 10.0},
               {3, 3, 50.0}});
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    EXPECT_EQ(std::vector<int>(m->intToExtRow + 1, m->intToExtRow + 4), rows);
    EXPECT_EQ(std::vector<int>(m->intToExtCol + 1, m->intToExtCol + 4), cols);

    // The first pivot is now 10000 times smaller than the entry below it.
    // Equation 1 (cost 1, diagonally dominant) is the first pivot.
    int first = m->intToExtRow[1];
    ASSERT_EQ(first, 1);
    spClear(m);
    for (const Stamp &s : base)
        *spGetElement(m, s.row, s.col) = s.value.real();
    *spGetElement(m, 1, 1) = 1e-4 * std::fabs(valueAt(m, 2, 1));
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    EXPECT_NE(m->intToExtRow[1], first);
    spDestroy(m);
}

TEST(SparseOrder, ThresholdsOutOfRangeKeepTheStoredOnes)
{
    struct {
        double rel, abs, wantRel, wantAbs;
    } table[] = {
        {0.0, -1.0, 0.001, 0.0},
        {1.5, 1e-20, 0.001, 1e-20},
        {0.5, 0.0, 0.5, 0.0},
    };
    for (const auto &t : table) {
        SpMatrix *m = build({{1, 1, 2.0}});
        spOrderAndFactor(m, nullptr, t.rel, t.abs, 1);
        EXPECT_EQ(m->relThreshold, t.wantRel);
        EXPECT_EQ(m->absThreshold, t.wantAbs);
        spDestroy(m);
    }
}

TEST(SparseOrder, ComplexPivotReciprocal)
{
    SpMatrix *m = build({{1, 1, cplx(0.0, 3.0)}}, 1);
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    EXPECT_EQ(m->diagCells[1]->real, 0.0);
    EXPECT_DOUBLE_EQ(spcImag(m->diagCells[1]), -1.0 / 3.0);
    spDestroy(m);
}

TEST(SparseOrder, ZeroDiagonalsWithoutPreorderStillSolve)
{
    std::mt19937 rng(11);
    Circuit c = randomCircuit(rng, 60, 15, false);
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    for (const Stamp &s : c.stamps)
        *spGetElement(m, s.row, s.col) += s.value.real();
    for (int diag : {0, 1}) {
        if (diag) {
            spClear(m);
            for (const Stamp &s : c.stamps)
                *spGetElement(m, s.row, s.col) += s.value.real();
        }
        ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, diag), 0);
        std::vector<cplx> b = randomVector(rng, c.size(), false);
        std::vector<double> x(b.size());
        for (size_t i = 0; i < b.size(); i++)
            x[i] = b[i].real();
        spSolve(m, x.data(), x.data(), nullptr, nullptr);
        DenseResult ref = denseSolve(toDense(c.size(), c.stamps), b);
        std::vector<cplx> xc(x.begin(), x.end());
        EXPECT_LT(relError(xc, ref.x, c.size()), 1e-10);
    }
    spDestroy(m);
}

// Every column list in increasing row, every row list in increasing column,
// each cell in both and the diagonal where it belongs.
void expectConsistentLists(SpMatrix *m)
{
    int n = m->size, inColumns = 0, inRows = 0;
    for (int c = 1; c <= n; c++) {
        int last = 0;
        for (SpCell *e = m->colHead[c]; e; e = e->down, inColumns++) {
            ASSERT_GT(e->row, last) << "column " << c;
            EXPECT_EQ(e->col, c);
            if (e->row == c) {
                EXPECT_EQ(m->diagCells[c], e);
            }
            last = e->row;
        }
    }
    for (int r = 1; r <= n; r++) {
        int last = 0;
        for (SpCell *e = m->rowHead[r]; e; e = e->right, inRows++) {
            ASSERT_GT(e->col, last) << "row " << r;
            EXPECT_EQ(e->row, r);
            last = e->col;
        }
    }
    EXPECT_EQ(inColumns, m->cellCount);
    EXPECT_EQ(inRows, m->cellCount);
}

TEST(SparseOrder, ListsStayOrderedThroughExchangesAndReordering)
{
    std::mt19937 rng(17);
    Circuit c = randomCircuit(rng, 120, 15, false);
    SpMatrix *m = build(c.stamps);
    spMNA_Preorder(m);
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    expectConsistentLists(m);
    EXPECT_GT(m->fillinCount, 0);
    // New values whose first pivots fail: reordering starts part-way.
    spClear(m);
    loadMatrix(m, c.stamps);
    int ext = m->intToExtRow[3];
    *spGetElement(m, ext, m->intToExtCol[3]) = 1e-12;
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    expectConsistentLists(m);
    spDestroy(m);
}

TEST(SparseOrder, FactoringAFactoredMatrixIsAPanic)
{
    SpMatrix *m = build({{1, 1, 2.0}});
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    EXPECT_DEATH(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1),
                 "sparse: panic in file `spfactor' at line");
    EXPECT_DEATH(spFactor(m), "sparse: panic in file `spfactor' at line");
    spDestroy(m);
}

// ---------------------------------------------------------------------------
// Failures part-way through an ordering
// ---------------------------------------------------------------------------

void loadFull3(SpMatrix *m, double first, double diag, double off)
{
    spClear(m);
    for (int r = 1; r <= 3; r++)
        for (int c = 1; c <= 3; c++)
            *spGetElement(m, r, c) = r == c ? diag : off;
    *spGetElement(m, 1, 1) = first;
}

TEST(SparseOrder, SingularityPartWayForcesAFreshOrdering)
{
    // Regression: an ordering that stopped part-way left its exchanges in
    // place while the old order still counted as valid, so the next
    // refactorisation used an order whose fill-ins were never made.
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    loadFull3(m, 4.0, 4.0, 1.0);
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    // A tiny first pivot makes the ordering start again at step 1; the rest
    // is of rank one, so it fails at a later step after an exchange.
    loadFull3(m, 1e-9, 1.0, 1.0);
    EXPECT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), SP_SINGULAR);
    EXPECT_EQ(m->orderNeeded, 1);
    int row, col;
    spWhereSingular(m, &row, &col);
    EXPECT_GT(row, 0);
    // Good values again: the refactorisation orders afresh and solves.
    loadFull3(m, 4.0, 4.0, 1.0);
    ASSERT_EQ(spFactor(m), 0);
    double x[4] = {0, 6, 6, 6};
    spSolve(m, x, x, nullptr, nullptr);
    for (int i = 1; i <= 3; i++)
        EXPECT_NEAR(x[i], 1.0, 1e-15);
    spDestroy(m);
}

// A ring of n equations: whichever pivot comes first, its two neighbours
// need a fill-in between them.
void loadRing(SpMatrix *m, int n)
{
    spClear(m);
    for (int i = 1; i <= n; i++) {
        int next = i % n + 1;
        *spGetElement(m, i, i) = 4.0;
        *spGetElement(m, i, next) = -1.0;
        *spGetElement(m, next, i) = -1.0;
    }
}

// The fill-ins of earlier orders are dropped, and a new order makes its
// own, taking the dropped cells again; the solution is that of the matrix.
// A matrix that handed a cell out after its first fill-in (which may be a
// fill-in, and is then an element) keeps them all.
TEST(SparseOrder, StrippedFillinsAreMadeAgainByTheNextOrder)
{
    const int n = 8;
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    std::vector<double *> diag(n + 1), right(n + 1), left(n + 1);
    for (int i = 1; i <= n; i++) {
        int next = i % n + 1;
        diag[i] = spGetElement(m, i, i);
        right[i] = spGetElement(m, i, next);
        left[i] = spGetElement(m, next, i);
    }
    auto load = [&](double d) {
        spClear(m);
        for (int i = 1; i <= n; i++) {
            *diag[i] = d;
            *right[i] = -1.0;
            *left[i] = -1.0;
        }
    };
    const int elements = spElementCount(m);
    EXPECT_FALSE(spStripFills(m)); // none yet
    load(4.0);
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    const int fills = spFillinCount(m);
    ASSERT_GT(fills, 0);
    EXPECT_EQ(spElementCount(m), elements + fills);
    const int blocks = m->blockCount;

    load(3.0);
    ASSERT_TRUE(spStripFills(m));
    EXPECT_EQ(spFillinCount(m), 0);
    EXPECT_EQ(spElementCount(m), elements);
    EXPECT_EQ(m->orderNeeded, 1);
    ASSERT_EQ(spFactor(m), 0); // orders afresh
    EXPECT_EQ(spFillinCount(m), fills);
    EXPECT_EQ(spElementCount(m), elements + fills);
    EXPECT_EQ(m->blockCount, blocks); // the dropped cells taken again
    // Each row sums to 3 - 2 = 1: x = 1 solves b = 1.
    std::vector<double> b(n + 1, 1.0);
    b[0] = 0;
    spSolve(m, b.data(), b.data(), nullptr, nullptr);
    for (int i = 1; i <= n; i++)
        EXPECT_NEAR(b[i], 1.0, 1e-14) << i;

    spGetElement(m, 1, 1); // handed out after the fill-ins
    load(4.0);
    EXPECT_FALSE(spStripFills(m));
    EXPECT_EQ(spFillinCount(m), fills);
    spDestroy(m);
}

// A cell the allocator makes after the first fill-in, by any path (here the
// allocator called alone), is no fill-in: the matrix keeps its fill-ins
// rather than dropping it with them.
TEST(SparseOrder, ACellMadeAfterTheFillinsKeepsThem)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    loadRing(m, 8);
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    const int fills = spFillinCount(m);
    ASSERT_GT(fills, 0);
    ASSERT_NE(spcGetElement(m).reference(), 0u);
    EXPECT_FALSE(spStripFills(m));
    EXPECT_EQ(spFillinCount(m), fills);
    spDestroy(m);
}

TEST(SparseOrder, FillinAllocationFailureStopsWithNoMemoryAndForcesReordering)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    loadRing(m, 8);
    // Use up the slab, so that the first fill-in needs a new one.
    while (m->cellsLeft)
        spcGetElement(m);
    SparseFailAfter(1);
    EXPECT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), SP_NO_MEMORY);
    SparseFailAfter(0);
    EXPECT_EQ(m->orderNeeded, 1);
    EXPECT_EQ(m->isFactored, 0);
    // Memory back: a clear and a factorisation order afresh and solve.
    loadRing(m, 8);
    ASSERT_EQ(spFactor(m), 0);
    EXPECT_GT(m->fillinCount, 0);
    double x[9] = {0, 2, 2, 2, 2, 2, 2, 2, 2};
    spSolve(m, x, x, nullptr, nullptr);
    for (int i = 1; i <= 8; i++)
        EXPECT_NEAR(x[i], 1.0, 1e-15);
    spDestroy(m);
}

TEST(SparseOrder, OrderingSurvivesMemoryRunningOutAtEachOfItsAllocations)
{
    // A ring of 24 makes the last row and column fill in, so the ordering
    // allocates its scratch arrays, grows some of them and takes fill-in
    // blocks; each of these allocations fails in turn.
    constexpr int n = 24;
    bool succeeded = false;
    for (int k = 1; k <= 200 && !succeeded; k++) {
        int status;
        SpMatrix *m = spCreate(0, 0, &status);
        loadRing(m, n);
        while (m->cellsLeft)
            spcGetElement(m);
        SparseFailAfter(k);
        int result = spOrderAndFactor(m, nullptr, 0.001, 0.0, 1);
        SparseFailAfter(0);
        succeeded = result == SP_OK;
        if (!succeeded) {
            EXPECT_EQ(result, SP_NO_MEMORY) << k;
            EXPECT_EQ(m->orderNeeded, 1) << k;
            loadRing(m, n);
            ASSERT_EQ(spFactor(m), SP_OK) << k;
        }
        std::vector<double> x(n + 1, 2.0);
        spSolve(m, x.data(), x.data(), nullptr, nullptr);
        for (int i = 1; i <= n; i++)
            EXPECT_NEAR(x[i], 1.0, 1e-14) << k;
        spDestroy(m);
    }
    EXPECT_TRUE(succeeded);
}

// ---------------------------------------------------------------------------
// Refactorisation
// ---------------------------------------------------------------------------

TEST(SparseRefactor, OneByOne)
{
    SpMatrix *m = build({{1, 1, 2.0}});
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    reload(m, {{1, 1, 4.0}});
    ASSERT_EQ(spFactor(m), 0);
    EXPECT_EQ(m->diagCells[1]->real, 0.25);
    spDestroy(m);
}

TEST(SparseRefactor, NeedingAnOrderOrdersWithAbsoluteThresholdZero)
{
    SpMatrix *m = build({{1, 1, 2.0}});
    m->absThreshold = 5.0;
    ASSERT_EQ(spFactor(m), 0);
    EXPECT_EQ(m->absThreshold, 0.0);
    EXPECT_EQ(m->orderNeeded, 0);
    spDestroy(m);
}

TEST(SparseRefactor, ZeroFirstPivotNamesStepOne)
{
    SpMatrix *m = build({{7, 7, 2.0}, {7, 3, 1.0}, {3, 7, 1.0}, {3, 3, 2.0}});
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    int ext = m->intToExtRow[1];
    reload(m, {{7, 7, 2.0}, {7, 3, 1.0}, {3, 7, 1.0}, {3, 3, 2.0}});
    *spGetElement(m, ext, ext) = 0.0;
    EXPECT_EQ(spFactor(m), SP_SINGULAR);
    int row, col;
    spWhereSingular(m, &row, &col);
    EXPECT_EQ(row, ext);
    EXPECT_EQ(col, m->intToExtCol[1]);
    EXPECT_EQ(m->isFactored, 0);
    spDestroy(m);
}

// Loads the same random circuit into a matrix, orders it, and chooses the
// partition mode; returns the matrix refactored with new values.
SpMatrix *refactoredWithMode(const Circuit &c, int complex, int mode)
{
    int status;
    SpMatrix *m = spCreate(0, complex, &status);
    auto load = [&](double scale) {
        spClear(m);
        for (const Stamp &s : c.stamps) {
            double *p = spGetElement(m, s.row, s.col);
            *p += scale * s.value.real();
            *SMPimagOf(p) += scale * s.value.imag();
        }
    };
    load(1.0);
    spMNA_Preorder(m);
    EXPECT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    spPartition(m, mode);
    load(1.7);
    EXPECT_EQ(spFactor(m), 0);
    return m;
}

TEST(SparseRefactor, DirectAndIndirectAddressingGiveTheSameFactors)
{
    for (int complex : {0, 1}) {
        std::mt19937 rng(5);
        Circuit c = randomCircuit(rng, 80, 10, complex);
        SpMatrix *direct = refactoredWithMode(c, complex, SP_PARTITION_DIRECT);
        SpMatrix *indirect = refactoredWithMode(c, complex, SP_PARTITION_INDIRECT);
        SpMatrix *automatic = refactoredWithMode(c, complex, SP_PARTITION_AUTO);
        ASSERT_EQ(direct->cellCount, indirect->cellCount);
        for (int k = 1; k <= direct->size; k++) {
            EXPECT_TRUE(direct->realDirect[k]);
            EXPECT_FALSE(indirect->realDirect[k]);
            SpLink a = direct->colHead[k], b = indirect->colHead[k], d = automatic->colHead[k];
            for (; a && b && d; a = a->down, b = b->down, d = d->down) {
                ASSERT_EQ(a->row, b->row);
                EXPECT_NEAR(a->real, b->real, 1e-12 * (1 + std::fabs(a->real)));
                double ai = spcImagValue(direct, a), bi = spcImagValue(indirect, b);
                EXPECT_NEAR(ai, bi, 1e-12 * (1 + std::fabs(ai)));
                EXPECT_NEAR(a->real, d->real, 1e-12 * (1 + std::fabs(a->real)));
            }
            EXPECT_TRUE(!a && !b && !d);
        }
        spDestroy(direct);
        spDestroy(indirect);
        spDestroy(automatic);
    }
}

TEST(SparseRefactor, GrownMatrixRefactorsWithIndirectAddressing)
{
    std::mt19937 rng(6);
    Circuit c = randomCircuit(rng, 30, 4, false);
    SpMatrix *m = refactoredWithMode(c, 0, SP_PARTITION_DIRECT);
    int n = c.size();
    // A new equation joins the matrix.
    spClear(m);
    for (const Stamp &s : c.stamps)
        *spGetElement(m, s.row, s.col) += s.value.real();
    *spGetElement(m, n + 1, n + 1) = 1.0;
    *spGetElement(m, n + 1, 1) = 0.5;
    *spGetElement(m, 1, n + 1) = 0.5;
    EXPECT_EQ(m->orderNeeded, 1);
    ASSERT_EQ(spFactor(m), 0); // orders again
    spClear(m);
    for (const Stamp &s : c.stamps)
        *spGetElement(m, s.row, s.col) += s.value.real();
    *spGetElement(m, n + 1, n + 1) = 1.0;
    ASSERT_EQ(spFactor(m), 0);
    for (int k = 1; k <= m->size; k++)
        EXPECT_FALSE(m->realDirect[k]) << k;
    spDestroy(m);
}

// A refactorisation loaded with exactly the values of the one before keeps
// its factors; the first one after an ordering keeps no copy to compare with.
TEST(SparseRefactor, SameValuesAgainKeepTheFactorsFromTheSecondRefactorisation)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    loadRing(m, 8);
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    auto factorOnce = [&](double corner) {
        loadRing(m, 8);
        *spGetElement(m, 1, 1) = corner;
        EXPECT_EQ(spFactor(m), 0);
        double x[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        spSolve(m, x, x, nullptr, nullptr);
        return std::vector<double>(x + 1, x + 9);
    };
    const struct {
        double corner;
        int reused;
    } steps[] = {{4.0, 0}, {4.0, 1}, {4.0, 1}, {5.0, 0}, {5.0, 1}, {4.0, 0}};
    std::vector<double> first = factorOnce(4.0);
    EXPECT_EQ(m->factorsReused, 0);
    for (const auto &step : steps) {
        std::vector<double> x = factorOnce(step.corner);
        EXPECT_EQ(m->factorsReused, step.reused) << step.corner;
        if (step.corner == 4.0) {
            EXPECT_EQ(x, first); // bit for bit
        }
        // A new ordering starts again: its first refactorisation keeps no
        // copy, so the third is the first to keep the factors.
        loadRing(m, 8);
    }
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    for (int reused : {0, 0, 1}) {
        factorOnce(4.0);
        EXPECT_EQ(m->factorsReused, reused);
    }
    spDestroy(m);
}

// Every cell of a and b (the same structure) holds the same bits.
void expectSameCells(SpMatrix *a, SpMatrix *b, const char *what)
{
    ASSERT_EQ(a->size, b->size);
    for (int k = 1; k <= a->size; k++) {
        SpLink x = a->colHead[k], y = b->colHead[k];
        for (; x && y; x = x->down, y = y->down) {
            ASSERT_EQ(x->row, y->row);
            EXPECT_EQ(std::memcmp(&x->real, &y->real, sizeof(double)), 0)
                << what << ": column " << k << " row " << x->row << ": " << x->real << " against "
                << y->real;
        }
        ASSERT_TRUE(!x && !y);
    }
}

// The refactorisation works on its own copy of the values, with its own
// addressing; its factors must be those of the elimination in the kept
// order that the ordering routine runs in place on the cells, bit for bit:
// in every partition mode, with the long columns' table of cells and with
// the lists, for the first refactorisation after the ordering (which keeps
// no copy of its values, so the third is the first that can find the same
// values again and keep its factors), and for values that change at the
// first or only at the last position of the layout.
TEST(SparseRefactor, FactorsAreThoseOfTheEliminationInTheKeptOrder)
{
    std::mt19937 rng(11);
    const struct {
        const char *name;
        Circuit circuit;
        bool table;
    } circuits[] = {{"random", randomCircuit(rng, 80, 10, false), true},
                    {"chain", chainCircuit(40), false}};
    for (const auto &t : circuits) {
        for (int mode : {SP_PARTITION_DIRECT, SP_PARTITION_INDIRECT, SP_PARTITION_AUTO}) {
            SCOPED_TRACE(testing::Message() << t.name << " mode " << mode);
            SpMatrix *ref = buildMatrix(t.circuit.stamps), *m = buildMatrix(t.circuit.stamps);
            for (SpMatrix *x : {ref, m}) {
                spMNA_Preorder(x);
                ASSERT_EQ(spOrderAndFactor(x, nullptr, 0.001, 0.0, 1), 0);
            }
            spPartition(m, mode);
            ASSERT_EQ(m->compiled.cells != nullptr, t.table);
            // The external element at the first and at the last position.
            int n = m->size;
            SpCell *first = m->colHead[1], *last = m->colHead[n];
            while (last->down)
                last = last->down;
            const struct {
                double scale, atFirst, atLast;
                int reused;
            } loads[] = {{1.3, 0, 0, 0},    {1.3, 0, 0, 0},    {1.3, 0, 0, 1},
                         {1.3, 0, 0.25, 0}, {1.3, 0, 0.25, 1}, {1.3, 0.5, 0.25, 0},
                         {1.3, 0.5, 0, 0},  {0.7, 0, 0, 0}};
            for (const auto &load : loads) {
                for (SpMatrix *x : {ref, m}) {
                    spClear(x);
                    for (const Stamp &s : t.circuit.stamps)
                        *spGetElement(x, s.row, s.col) += load.scale * s.value.real();
                    *spGetElement(x, m->intToExtRow[first->row], m->intToExtCol[1]) += load.atFirst;
                    *spGetElement(x, m->intToExtRow[last->row], m->intToExtCol[n]) += load.atLast;
                }
                // The in-place elimination keeps the order at any pivot
                // that is not zero under this threshold.
                ASSERT_EQ(spOrderAndFactor(ref, nullptr, 1e-300, 0.0, 1), 0);
                ASSERT_EQ(spFactor(m), 0);
                EXPECT_EQ(m->factorsReused, load.reused) << load.scale << " " << load.atLast;
                expectSameCells(ref, m, "factors");
                std::vector<double> x(n + 1), y(n + 1);
                for (int i = 1; i <= n; i++)
                    x[i] = y[i] = std::sin(i);
                spSolve(ref, x.data(), x.data(), nullptr, nullptr);
                spSolve(m, y.data(), y.data(), nullptr, nullptr);
                EXPECT_EQ(std::memcmp(x.data(), y.data(), sizeof(double) * (n + 1)), 0);
            }
            spDestroy(ref);
            spDestroy(m);
        }
    }
}

// The refactorisation takes the positions it updates from a table laid out
// with the structure while there are no more updates than positions (a
// chain), and maps each column's rows where there are more (a random
// circuit with its fill-ins, a dense block). A direct column among indirect ones
// passes over its own entries of the table. The factors are those of the
// in-place elimination in the kept order, bit for bit.
TEST(SparseRefactor, TableOfTargetsIsFollowedThroughDirectColumnsAndMappingServesTheRest)
{
    std::mt19937 rng(12);
    Circuit dense;
    dense.nodes = 10;
    for (int a = 1; a <= 10; a++)
        for (int b = 0; b < a; b++)
            stampAdmittance(dense.stamps, a, b, 0.1 * a + 0.01 * b);
    const struct {
        const char *name;
        Circuit circuit;
        bool targets;
    } circuits[] = {{"chain", chainCircuit(40), true},
                    {"random", randomCircuit(rng, 80, 10, false), false},
                    {"dense", dense, false}};
    for (const auto &t : circuits) {
        for (int every : {0, 2, 3}) { // every such column direct, 0: none
            SCOPED_TRACE(testing::Message() << t.name << " direct every " << every);
            SpMatrix *ref = buildMatrix(t.circuit.stamps), *m = buildMatrix(t.circuit.stamps);
            for (SpMatrix *x : {ref, m}) {
                spMNA_Preorder(x);
                ASSERT_EQ(spOrderAndFactor(x, nullptr, 0.001, 0.0, 1), 0);
            }
            EXPECT_EQ(m->compiled.targets != nullptr, t.targets);
            spPartition(m, SP_PARTITION_INDIRECT);
            for (int k = 1; every && k <= m->size; k++)
                m->realDirect[k] = k % every == 0;
            for (double scale : {1.3, 0.7}) {
                for (SpMatrix *x : {ref, m})
                    reload(x, t.circuit.stamps);
                for (SpMatrix *x : {ref, m})
                    for (const Stamp &s : t.circuit.stamps)
                        *spGetElement(x, s.row, s.col) *= scale;
                ASSERT_EQ(spOrderAndFactor(ref, nullptr, 1e-300, 0.0, 1), 0);
                ASSERT_EQ(spFactor(m), 0);
                expectSameCells(ref, m, "factors");
            }
            spDestroy(ref);
            spDestroy(m);
        }
    }
}

// A zero pivot part-way: the steps before it hold their factors, the
// failing column what its update made of it, the pivot itself not
// inverted (direct addressing leaves the loaded value there, indirect the
// updated one); the next refactorisation with good values starts afresh.
TEST(SparseRefactor, ZeroPivotPartWayLeavesTheColumnsUpToItFactored)
{
    const struct {
        int mode;
        double pivotLeft;
    } cases[] = {{SP_PARTITION_DIRECT, 1.0}, {SP_PARTITION_INDIRECT, 0.0}};
    for (const auto &t : cases) {
        SpMatrix *m = build({{1, 1, 2.0}, {1, 2, 1.0}, {2, 1, 1.0}, {2, 2, 1.0}});
        ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
        ASSERT_EQ(m->intToExtRow[1], 1);
        spPartition(m, t.mode);
        reload(m, {{1, 1, 2.0}, {1, 2, 1.0}, {2, 1, 1.0}, {2, 2, 1.0}});
        ASSERT_EQ(spFactor(m), 0);
        // 1 - 1 x 1 / 1 is zero exactly.
        reload(m, {{1, 1, 1.0}, {1, 2, 1.0}, {2, 1, 1.0}, {2, 2, 1.0}});
        EXPECT_EQ(spFactor(m), SP_SINGULAR);
        EXPECT_EQ(m->isFactored, 0);
        int row, col;
        spWhereSingular(m, &row, &col);
        EXPECT_EQ(row, 2);
        EXPECT_EQ(valueAt(m, 1, 1), 1.0);
        EXPECT_EQ(valueAt(m, 2, 1), 1.0);
        EXPECT_EQ(valueAt(m, 1, 2), 1.0);
        EXPECT_EQ(valueAt(m, 2, 2), t.pivotLeft) << t.mode;
        reload(m, {{1, 1, 2.0}, {1, 2, 1.0}, {2, 1, 1.0}, {2, 2, 1.0}});
        ASSERT_EQ(spFactor(m), 0);
        EXPECT_EQ(m->factorsReused, 0);
        EXPECT_EQ(valueAt(m, 1, 1), 0.5);
        EXPECT_EQ(valueAt(m, 1, 2), 0.5);
        EXPECT_EQ(valueAt(m, 2, 2), 2.0);
        spDestroy(m);
    }
}

TEST(SparseRefactor, UnknownPartitionModeIsAPanic)
{
    SpMatrix *m = build({{1, 1, 2.0}});
    EXPECT_DEATH(spPartition(m, 7), "sparse: panic in file `spfactor' at line");
    spDestroy(m);
}

} // namespace
