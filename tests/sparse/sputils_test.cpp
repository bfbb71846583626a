// Tests of the preorder for modified nodal matrices, the products with a
// vector, the determinant and the status message.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "spdefs.h"
#include "sptest.h"

using namespace sptest;

namespace {

SpMatrix *build(const std::vector<Stamp> &stamps, int complex = 0)
{
    return buildMatrix(stamps, complex);
}

// ---------------------------------------------------------------------------
// Preorder
// ---------------------------------------------------------------------------

TEST(SparsePreorder, SymmetricUnitPairAroundAZeroDiagonalIsExchanged)
{
    SpMatrix *m = build({{1, 1, 2.0}, {2, 2, 1.0}, {2, 3, 1.0}, {3, 2, 1.0}, {1, 2, -1.0}});
    spMNA_Preorder(m);
    EXPECT_EQ(m->intToExtCol[2], 3);
    EXPECT_EQ(m->intToExtCol[3], 2);
    EXPECT_EQ(m->extToIntCol[3], 2);
    EXPECT_EQ(m->oddExchanges, 1);
    ASSERT_NE(m->diagCells[2], nullptr);
    ASSERT_NE(m->diagCells[3], nullptr);
    EXPECT_EQ(m->diagCells[3]->real, 1.0);
    EXPECT_EQ(m->wasOrdered, 1);
    // Ordering and solving still give the right answer.
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    double x[4] = {0, 1.0, 2.0, 3.0};
    spSolve(m, x, x, nullptr, nullptr);
    // 2 x1 - x2 = 1, x2 + x3 = 2, x2 = 3
    EXPECT_NEAR(x[2], 3.0, 1e-15);
    EXPECT_NEAR(x[1], 2.0, 1e-15);
    EXPECT_NEAR(x[3], -1.0, 1e-15);
    spDestroy(m);
}

TEST(SparsePreorder, EntriesNotExactlyOneAreNoPair)
{
    SpMatrix *m = build({{1, 1, 2.0}, {2, 2, 1.0}, {2, 3, 0.999}, {3, 2, 0.999}});
    spMNA_Preorder(m);
    EXPECT_EQ(m->intToExtCol[2], 2);
    EXPECT_EQ(m->oddExchanges, 0);
    EXPECT_EQ(m->diagCells[3], nullptr);
    spDestroy(m);
}

TEST(SparsePreorder, ColumnWithTwoPairsWaitsForTheSecondScan)
{
    // Column 1 (zero diagonal) pairs with rows 2 and 3; column 4 (zero
    // diagonal) pairs only with row 5. Column 4 is exchanged in the first
    // scan, column 1 then takes its first pair.
    SpMatrix *m = build({{2, 1, 1.0},
                         {1, 2, 1.0},
                         {3, 1, -1.0},
                         {1, 3, -1.0},
                         {2, 2, 3.0},
                         {3, 3, 3.0},
                         {5, 4, 1.0},
                         {4, 5, 1.0},
                         {5, 5, 2.0}});
    spMNA_Preorder(m);
    for (int i = 1; i <= 5; i++)
        EXPECT_NE(m->diagCells[i], nullptr) << i;
    // Column 5 now sits where row 4 is, and so on.
    EXPECT_EQ(m->extToIntCol[5], m->extToIntRow[4]);
    EXPECT_EQ(m->extToIntCol[4], m->extToIntRow[5]);
    EXPECT_EQ(m->extToIntCol[2], m->extToIntRow[1]);
    EXPECT_EQ(m->extToIntCol[1], m->extToIntRow[2]);
    EXPECT_EQ(m->oddExchanges, 0); // two exchanges
    spDestroy(m);
}

TEST(SparsePreorder, DoesNothingOnceOrdered)
{
    SpMatrix *m = build({{1, 1, 2.0}, {2, 3, 1.0}, {3, 2, 1.0}, {2, 2, 1.0}});
    *spGetElement(m, 3, 3) = 0.0; // a zero value, but a cell: not structurally zero
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    int exchanges = m->oddExchanges;
    spClear(m);
    spMNA_Preorder(m);
    EXPECT_EQ(m->oddExchanges, exchanges);
    spDestroy(m);
}

// ---------------------------------------------------------------------------
// Products
// ---------------------------------------------------------------------------

TEST(SparseProduct, MultiplyAndTransposedMatchDense)
{
    for (int complex : {0, 1}) {
        std::mt19937 rng(21 + complex);
        Circuit c = randomCircuit(rng, 40, 6, complex);
        int n = c.size();
        SpMatrix *m = build(c.stamps, complex);
        Dense d = toDense(n, c.stamps);
        std::vector<cplx> x = randomVector(rng, n, complex);
        std::vector<double> xr(n + 1), xi(n + 1), yr(n + 1), yi(n + 1);
        for (int i = 0; i <= n; i++) {
            xr[i] = x[i].real();
            xi[i] = x[i].imag();
        }
        for (int transposed : {0, 1}) {
            if (transposed)
                spMultTransposed(m, yr.data(), xr.data(), yi.data(), xi.data());
            else
                spMultiply(m, yr.data(), xr.data(), yi.data(), xi.data());
            for (int r = 1; r <= n; r++) {
                cplx want = 0.0;
                for (int k = 1; k <= n; k++)
                    want += (transposed ? d.at(k, r) : d.at(r, k)) * x[k];
                EXPECT_NEAR(yr[r], want.real(), 1e-12) << r;
                if (complex) {
                    EXPECT_NEAR(yi[r], want.imag(), 1e-12) << r;
                }
            }
        }
        spDestroy(m);
    }
}

// ---------------------------------------------------------------------------
// Determinant
// ---------------------------------------------------------------------------

TEST(SparseDeterminant, HandWorkedCases)
{
    struct {
        const char *name;
        std::vector<Stamp> stamps;
        double mantissa;
        int exponent;
    } table[] = {
        {"diagonal", {{1, 1, 2.0}, {2, 2, 5.0}, {3, 3, 20.0}}, 2.0, 2},
        {"one row exchange", {{1, 2, 2.0}, {2, 1, 3.0}}, -6.0, 0},
        {"small", {{1, 1, 0.004}, {2, 2, 0.5}}, 2.0, -3},
    };
    for (const auto &t : table) {
        SpMatrix *m = build(t.stamps);
        ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0) << t.name;
        int exponent;
        double mantissa;
        spDeterminant(m, &exponent, &mantissa, nullptr);
        EXPECT_NEAR(mantissa, t.mantissa, 1e-14) << t.name;
        EXPECT_EQ(exponent, t.exponent) << t.name;
        spDestroy(m);
    }
}

TEST(SparseDeterminant, RandomCircuitsMatchDenseLU)
{
    for (int complex : {0, 1}) {
        std::mt19937 rng(31 + complex);
        Circuit c = randomCircuit(rng, 150, 20, complex);
        SpMatrix *m = build(c.stamps, complex);
        spMNA_Preorder(m);
        ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
        int exponent;
        double re, im = 0.0;
        spDeterminant(m, &exponent, &re, &im);
        cplx mantissa(re, im);
        EXPECT_GE(std::max(std::fabs(re), std::fabs(im)), 1.0);
        EXPECT_LT(std::max(std::fabs(re), std::fabs(im)), 10.0);
        DenseResult ref =
            denseSolve(toDense(c.size(), c.stamps), std::vector<cplx>(c.size() + 1, 0.0));
        ASSERT_TRUE(ref.ok);
        EXPECT_NEAR(std::log10(std::abs(mantissa)) + exponent, ref.log10Det, 1e-10);
        EXPECT_NEAR(std::abs(mantissa / std::abs(mantissa) - ref.detPhase), 0.0, 1e-10);
        spDestroy(m);
    }
}

TEST(SparseDeterminant, UnfactoredMatrixIsAPanic)
{
    SpMatrix *m = build({{1, 1, 2.0}});
    int exponent;
    double mantissa;
    EXPECT_DEATH(spDeterminant(m, &exponent, &mantissa, nullptr),
                 "sparse: panic in file `sputils' at line");
    spDestroy(m);
}

// ---------------------------------------------------------------------------
// Status message
// ---------------------------------------------------------------------------

std::string messageOf(SpMatrix *m, const char *originator)
{
    FILE *f = std::tmpfile();
    spErrorMessage(m, f, originator);
    std::rewind(f);
    char buf[256] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    return std::string(buf, n);
}

TEST(SparseMessage, TextsByStatus)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    *spGetElement(m, 4, 4) = 0.0;
    EXPECT_EQ(messageOf(m, "x"), "");
    EXPECT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), SP_SINGULAR);
    EXPECT_EQ(messageOf(m, nullptr),
              "sparse: fatal error, singular matrix detected at row 4 and column 4.\n");
    EXPECT_EQ(messageOf(m, "solver"),
              "solver: fatal error, singular matrix detected at row 4 and column 4.\n");
    EXPECT_EQ(messageOf(nullptr, ""), "warning, insufficient memory available.\n");
    m->errorCode = SP_BAD_MATRIX;
    EXPECT_EQ(messageOf(m, nullptr), "sparse: fatal error, Sparse called improperly.\n");
    spDestroy(m);
}

} // namespace
