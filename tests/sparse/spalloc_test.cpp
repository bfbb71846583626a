// Tests of matrix creation, growth, the cell pools, the ledger, destruction
// and the small queries, including allocation failures.
#include <gtest/gtest.h>

#include "spdefs.h"

namespace {

TEST(SparseAlloc, CreateSizeZero)
{
    int status = -1;
    SpMatrix *m = spCreate(0, 1, &status);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m->size, 0);
    EXPECT_EQ(m->extSize, 0);
    EXPECT_EQ(m->allocSize, 6);
    EXPECT_EQ(m->allocExtSize, 6);
    EXPECT_EQ(m->identity, SP_IDENTITY);
    EXPECT_EQ(m->isComplex, 1);
    EXPECT_EQ(m->orderNeeded, 1);
    EXPECT_EQ(m->relThreshold, 0.001);
    EXPECT_EQ(m->cellsLeft, 36);
    EXPECT_EQ(m->fillinsLeft, 24);
    EXPECT_EQ(m->extToIntRow[0], 0);
    EXPECT_EQ(m->extToIntRow[3], -1);
    EXPECT_EQ(SP_Error(m), 0);
    spDestroy(m);
}

TEST(SparseAlloc, NegativeSizeIsAnInvalidRequest)
{
    int status = 0;
    EXPECT_EQ(spCreate(-1, 0, &status), nullptr);
    EXPECT_EQ(status, SP_BAD_MATRIX);
}

TEST(SparseAlloc, NullMatrixReportsNoMemory)
{
    EXPECT_EQ(SP_Error(nullptr), SP_NO_MEMORY);
}

TEST(SparseAlloc, EveryFailedAllocationOfCreateIsCleanedUp)
{
    int status;
    long before = spAllocationCount();
    SpMatrix *m = spCreate(4, 0, &status);
    long needed = spAllocationCount() - before;
    spDestroy(m);
    ASSERT_GT(needed, 3);
    // Failing each allocation in turn: no matrix, status 8, nothing leaked
    // (the leak checker of the test build watches the last point).
    for (long k = 1; k <= needed; k++) {
        spcFailAfter = k;
        EXPECT_EQ(spCreate(4, 0, &status), nullptr) << k;
        EXPECT_EQ(status, SP_NO_MEMORY) << k;
        spcFailAfter = 0;
    }
}

TEST(SparseAlloc, InternalCapacityGrowsByHalf)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    struct {
        int newNumbers;
        int capacity;
    } steps[] = {{6, 6}, {7, 9}, {9, 9}, {10, 13}, {13, 13}, {14, 19}};
    for (const auto &s : steps) {
        for (int e = 1; e <= s.newNumbers; e++)
            spGetElement(m, e, e);
        EXPECT_EQ(m->size, s.newNumbers);
        EXPECT_EQ(m->allocSize, s.capacity) << s.newNumbers;
    }
    spDestroy(m);
}

TEST(SparseAlloc, CellReserveThenBlocksOf31)
{
    int status;
    SpMatrix *m = spCreate(6, 0, &status);
    long before = spAllocationCount();
    for (int i = 0; i < 36; i++)
        ASSERT_NE(spcGetElement(m), nullptr);
    EXPECT_EQ(spAllocationCount(), before);
    EXPECT_EQ(m->cellsLeft, 0);
    ASSERT_NE(spcGetElement(m), nullptr);
    EXPECT_EQ(spAllocationCount(), before + 1);
    EXPECT_EQ(m->cellsLeft, 30);
    // Fill-ins come from their own reserve, then from the ordinary blocks.
    for (int i = 0; i < 24; i++)
        ASSERT_NE(spcGetFillin(m), nullptr);
    EXPECT_EQ(m->cellsLeft, 30);
    ASSERT_NE(spcGetFillin(m), nullptr);
    EXPECT_EQ(m->cellsLeft, 29);
    spDestroy(m);
}

TEST(SparseAlloc, LedgerGrowsAndDestroyReleasesEveryBlock)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    // Well over 31 recorded blocks: the ledger needs several record blocks.
    for (int i = 0; i < 36 + 31 * 80; i++)
        ASSERT_NE(spcGetElement(m), nullptr);
    SpAllocRecord *r = m->ledgerTop;
    int records = 0, recordBlocks = 0;
    for (; r; r = r->next) {
        records++;
        if (r->block == r) recordBlocks++;
    }
    EXPECT_EQ(records, 1 + 2 + 80 + recordBlocks); // self, reserves, blocks, record blocks
    EXPECT_EQ(recordBlocks, 3);
    spDestroy(m); // the leak checker sees every block released
}

TEST(SparseAlloc, CellBlockFailureGivesNullAndNoMemory)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    while (m->cellsLeft)
        spcGetElement(m);
    spcFailAfter = 1;
    EXPECT_EQ(spGetElement(m, 1, 1), nullptr);
    spcFailAfter = 0;
    EXPECT_EQ(SP_Error(m), SP_NO_MEMORY);
    int row = -1, col = -1;
    spWhereSingular(m, &row, &col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    // The status stays until the next clear.
    EXPECT_EQ(spGetElement(m, 1, 1), nullptr);
    spClear(m);
    EXPECT_NE(spGetElement(m, 1, 1), nullptr);
    spDestroy(m);
}

TEST(SparseAlloc, GrowthFailureKeepsTheMatrixConsistent)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    for (int e = 1; e <= 6; e++)
        *spGetElement(m, e, e) = e;
    // The external maps cannot grow for the seventh number.
    spcFailAfter = 1;
    EXPECT_EQ(spGetElement(m, 7, 7), nullptr);
    spcFailAfter = 0;
    EXPECT_EQ(m->allocExtSize, 6);
    EXPECT_EQ(m->extSize, 6);
    spClear(m);
    // The external maps grow (two resizes), the internal arrays do not.
    spcFailAfter = 3;
    EXPECT_EQ(spGetElement(m, 7, 7), nullptr);
    spcFailAfter = 0;
    EXPECT_EQ(m->allocExtSize, 9);
    EXPECT_EQ(m->size, 6);
    EXPECT_EQ(m->lastInternal, 6);
    EXPECT_EQ(m->extToIntRow[7], -1);
    spClear(m);
    double *p = spGetElement(m, 7, 7);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(m->size, 7);
    EXPECT_EQ(m->extToIntRow[7], 7);
    spDestroy(m);
}

TEST(SparseAlloc, StaleOrForeignHandlesArePanics)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    spDestroy(m);
    EXPECT_DEATH(spDestroy(m), "sparse: panic in file `spalloc' at line [0-9]+\\.");
    EXPECT_DEATH(spGetSize(nullptr, 0), "sparse: panic in file `spalloc'");
    SpMatrix fake{};
    fake.identity = SP_IDENTITY;
    EXPECT_DEATH(spElementCount(&fake), "sparse: panic in file `spalloc'");
}

} // namespace
