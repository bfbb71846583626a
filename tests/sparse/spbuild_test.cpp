// Tests of building: external to internal numbers, finding and creating
// cells, the ground sink, row linking and clearing.
#include <gtest/gtest.h>

#include "spdefs.h"

namespace {

struct Fresh {
    SpMatrix *m;
    Fresh(int complex = 0)
    {
        int status;
        m = spCreate(0, complex, &status);
    }
    ~Fresh() { spDestroy(m); }
};

TEST(SparseBuild, FirstUseAssignsInternalNumbersAndGrowsTheExternalMaps)
{
    Fresh f;
    ASSERT_NE(spGetElement(f.m, 10, 3), nullptr);
    EXPECT_EQ(f.m->allocExtSize, 10);  // 1.5 x 6 = 9 is too small
    EXPECT_EQ(f.m->extSize, 10);
    EXPECT_EQ(f.m->size, 2);
    EXPECT_EQ(f.m->extToIntRow[10], 1);
    EXPECT_EQ(f.m->extToIntCol[10], 1);
    EXPECT_EQ(f.m->extToIntRow[3], 2);
    EXPECT_EQ(f.m->intToExtCol[2], 3);
    EXPECT_EQ(f.m->extToIntRow[5], -1);
    EXPECT_EQ(spGetSize(f.m, 1), 10);
    EXPECT_EQ(spGetSize(f.m, 0), 2);
}

TEST(SparseBuild, SameCellTwiceAndNewOffDiagonal)
{
    Fresh f;
    double *d = spGetElement(f.m, 5, 5);
    EXPECT_EQ(spGetElement(f.m, 5, 5), d);
    EXPECT_EQ(spElementCount(f.m), 1);
    double *o = spGetElement(f.m, 5, 3);
    EXPECT_NE(o, d);
    EXPECT_EQ(spElementCount(f.m), 2);
    EXPECT_EQ(spGetElement(f.m, 5, 3), o);
    EXPECT_EQ(spElementCount(f.m), 2);
}

TEST(SparseBuild, GroundSinkIsSharedAndCleared)
{
    Fresh f(1);
    double *g = spGetElement(f.m, 0, 4);
    EXPECT_EQ(spGetElement(f.m, 4, 0), g);
    EXPECT_EQ(spGetElement(f.m, 0, 0), g);
    EXPECT_EQ(spElementCount(f.m), 0);
    EXPECT_EQ(f.m->size, 0);
    g[0] = 5.0;
    g[1] = 6.0;
    spClear(f.m);
    EXPECT_EQ(g[0], 0.0);
    EXPECT_EQ(g[1], 0.0);
}

TEST(SparseBuild, NegativeIndexIsAPanic)
{
    Fresh f;
    EXPECT_DEATH(spGetElement(f.m, -1, 2), "sparse: panic in file `spbuild' at line");
    EXPECT_DEATH(spGetElement(f.m, 2, -3), "sparse: panic in file `spbuild' at line");
}

TEST(SparseBuild, ColumnsStayInRowOrderAndRowsLinkInColumnOrder)
{
    Fresh f;
    // Stamps in scattered order.
    int stamps[][2] = {{3, 1}, {1, 1}, {2, 3}, {3, 3}, {1, 3}, {2, 2}, {2, 1}, {3, 2}};
    for (auto &s : stamps) *spGetElement(f.m, s[0], s[1]) = 10 * s[0] + s[1];
    for (int c = 1; c <= 3; c++) {
        int last = 0;
        for (SpCell *e = f.m->colHead[c]; e; e = e->down) {
            EXPECT_GT(e->row, last);
            last = e->row;
        }
    }
    spcLinkRows(f.m);
    EXPECT_EQ(f.m->rowListsBuilt, 1);
    for (int r = 1; r <= 3; r++) {
        int last = 0, count = 0;
        for (SpCell *e = f.m->rowHead[r]; e; e = e->right) {
            EXPECT_GT(e->col, last);
            EXPECT_EQ(e->row, r);
            EXPECT_EQ(e->real, 10 * f.m->intToExtRow[r] + f.m->intToExtCol[e->col]);
            last = e->col;
            count++;
        }
        EXPECT_EQ(count, f.m->intToExtRow[r] == 1 ? 2 : 3);
    }
    // A new ordinary cell once the rows exist: linked into its row in order
    // and the pivot order is invalidated.
    f.m->orderNeeded = 0;
    *spGetElement(f.m, 1, 2) = 12;
    EXPECT_EQ(f.m->orderNeeded, 1);
    int cols[3], n = 0;
    for (SpCell *e = f.m->rowHead[1]; e; e = e->right) cols[n++] = e->col;
    ASSERT_EQ(n, 3);
    EXPECT_TRUE(cols[0] < cols[1] && cols[1] < cols[2]);
}

TEST(SparseBuild, ClearZeroesImaginaryPartsWhileEitherModeWasComplex)
{
    Fresh f(1);
    double *p = spGetElement(f.m, 1, 1);
    p[0] = 1.0;
    p[1] = 2.0;
    spSetReal(f.m);
    spClear(f.m);  // complex at the previous clear: both parts zeroed
    EXPECT_EQ(p[0], 0.0);
    EXPECT_EQ(p[1], 0.0);
    EXPECT_EQ(f.m->wasComplex, 0);
    p[1] = 3.0;
    spClear(f.m);  // real now and before: the imaginary part is left alone
    EXPECT_EQ(p[1], 3.0);
}

TEST(SparseBuild, ClearReachesCellsMadeAfterTheLastOrdering)
{
    Fresh f;
    *spGetElement(f.m, 1, 1) = 2.0;
    *spGetElement(f.m, 2, 2) = 3.0;
    ASSERT_EQ(spOrderAndFactor(f.m, nullptr, 0.001, 0.0, 1), 0);
    spClear(f.m);
    double *late = spGetElement(f.m, 1, 2);
    double *grown = spGetElement(f.m, 3, 3);
    *late = 5.0;
    *grown = 6.0;
    *spGetElement(f.m, 1, 1) = 7.0;
    spClear(f.m);
    EXPECT_EQ(*late, 0.0);
    EXPECT_EQ(*grown, 0.0);
    EXPECT_EQ(*spGetElement(f.m, 1, 1), 0.0);
}

TEST(SparseBuild, ClearResetsStatusAndFactoredState)
{
    Fresh f;
    *spGetElement(f.m, 1, 2) = 1.0;
    *spGetElement(f.m, 2, 1) = 1.0;
    *spGetElement(f.m, 2, 2) = 1.0;
    *spGetElement(f.m, 1, 1) = 1.0;
    EXPECT_EQ(spOrderAndFactor(f.m, nullptr, 0.001, 0.0, 1), SP_SINGULAR);
    int row, col;
    spWhereSingular(f.m, &row, &col);
    EXPECT_NE(row, 0);
    spClear(f.m);
    EXPECT_EQ(SP_Error(f.m), 0);
    spWhereSingular(f.m, &row, &col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(f.m->isFactored, 0);
}

} // namespace
