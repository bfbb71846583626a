// Tests of matrix creation, growth, the cell pools, the ledger, destruction
// and the small queries, including allocation failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "smpdefs.h"
#include "spdefs.h"
#include "sptest.h"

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
    EXPECT_EQ(m->cellsLeft, 0); // the first cell takes the first slab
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
        SparseFailAfter(k);
        EXPECT_EQ(spCreate(4, 0, &status), nullptr) << k;
        EXPECT_EQ(status, SP_NO_MEMORY) << k;
        SparseFailAfter(0);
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

TEST(SparseAlloc, CellsComeFromNumberedBlocksAndLinkByReference)
{
    int status;
    SpMatrix *m = spCreate(6, 0, &status);
    long before = spAllocationCount();
    SpLink first = spcGetElement(m);
    ASSERT_NE(first.reference(), 0u);
    EXPECT_EQ(spAllocationCount(), before + 2); // the list of block numbers and the block
    EXPECT_EQ(m->cellsLeft, static_cast<int>(SP_BLOCK_CELLS) - 1);
    // Fill-ins and ordinary cells share the block; its last cell is followed
    // by the first of a new one.
    std::vector<SpLink> links = {first};
    while (m->cellsLeft > 1)
        links.push_back(spcGetElement(m));
    links.push_back(spcGetFillin(m));
    EXPECT_EQ(spAllocationCount(), before + 2);
    links.push_back(spcGetElement(m));
    EXPECT_EQ(spAllocationCount(), before + 3);
    ASSERT_EQ(links.size(), SP_BLOCK_CELLS + 1);
    // Each reference names its own cell, the cells of a block lie side by
    // side, and null is reference 0.
    std::set<std::uint32_t> refs;
    std::set<SpCell *> cells;
    for (std::size_t i = 0; i < links.size(); i++) {
        SpCell *c = links[i];
        ASSERT_NE(c, nullptr);
        refs.insert(links[i].reference());
        cells.insert(c);
        if (i > 0 && i < SP_BLOCK_CELLS) {
            EXPECT_EQ(c, static_cast<SpCell *>(links[i - 1]) + 1);
        }
        c->row = static_cast<int>(i);
    }
    EXPECT_EQ(refs.size(), links.size());
    EXPECT_EQ(cells.size(), links.size());
    for (std::size_t i = 0; i < links.size(); i++)
        EXPECT_EQ(links[i]->row, static_cast<int>(i));
    EXPECT_EQ(static_cast<SpCell *>(SpLink(nullptr)), nullptr);
    EXPECT_EQ(static_cast<SpCell *>(SpLink::of(0)), nullptr);
    spDestroy(m);
}

TEST(SparseAlloc, BlockNumbersOfADestroyedMatrixAreTakenAgain)
{
    int status;
    SpMatrix *a = spCreate(0, 0, &status);
    SpMatrix *b = spCreate(0, 0, &status);
    std::uint32_t blockOfA = spcGetElement(a).reference() >> SP_BLOCK_SHIFT;
    spDestroy(a);
    SpLink inB = spcGetElement(b);
    EXPECT_EQ(inB.reference() >> SP_BLOCK_SHIFT, blockOfA);
    inB->row = 5;
    EXPECT_EQ(spBlockTable[blockOfA][0].row, 5);
    spDestroy(b);
}

// Every element of a matrix (external numbers 1..n, both ways) with the
// imaginary part that the test gave it.
struct Elements {
    SpMatrix *m;
    std::vector<double *> real;
    std::vector<double> imag;
};

// A complex matrix of n x n elements, made in an order that spreads its
// blocks among those of the other matrices made at the same time.
Elements makeElements(int n, double tag)
{
    int status;
    Elements e{spCreate(0, 1, &status), {}, {}};
    for (int r = 1; r <= n; r++)
        for (int c = 1; c <= n; c++) {
            e.real.push_back(spGetElement(e.m, r, c));
            e.imag.push_back(tag + r * 100 + c);
            *SMPimagOf(e.real.back()) = e.imag.back();
        }
    return e;
}

void expectImagParts(const Elements &e, const char *what)
{
    std::set<double *> seen;
    for (std::size_t i = 0; i < e.real.size(); i++) {
        double *im = SMPimagOf(e.real[i]);
        EXPECT_EQ(*im, e.imag[i]) << what << " element " << i;
        seen.insert(im);
    }
    EXPECT_EQ(seen.size(), e.real.size()) << what;
    // The package reaches the same parts through the cells' references.
    for (int k = 1; k <= e.m->size; k++)
        for (SpLink c = e.m->colHead[k]; c; c = c->down)
            EXPECT_EQ(&spcImag(c), SMPimagOf(&c->real)) << what;
}

TEST(SparseAlloc, ImaginaryPartsFollowTheirCellsAcrossMatrices)
{
    // Two matrices of several blocks each, their blocks interleaved in memory.
    Elements a = makeElements(12, 0.25), b = makeElements(9, 0.5);
    expectImagParts(a, "a");
    expectImagParts(b, "b");
    // A destroyed matrix's blocks leave the lookup; a new matrix takes
    // their numbers, and perhaps their memory.
    spDestroy(a.m);
    Elements c = makeElements(10, 0.75);
    expectImagParts(b, "b after a went");
    expectImagParts(c, "c");
    // An address that is no element's, and ground's element, give the sink.
    double *sink = SMPimagOf(spGetElement(b.m, 0, 1));
    double outside = 0.0;
    EXPECT_EQ(SMPimagOf(&outside), sink);
    EXPECT_NE(SMPimagOf(b.real[0]), sink); // the lookup's last block is b.real[0]'s
    EXPECT_EQ(SMPimagOf(reinterpret_cast<double *>(reinterpret_cast<char *>(b.real[0]) + 8)), sink);
    EXPECT_EQ(SMPeltImag(0), sink);
    spDestroy(b.m);
    spDestroy(c.m);
}

TEST(SparseAlloc, ImaginaryPartFailureLeavesTheMatrixReal)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    for (int e = 1; e <= 40; e++)
        *spGetElement(m, e, e) = 2.0; // two blocks
    SparseFailAfter(2);               // the second block's imaginary parts
    spSetComplex(m);
    SparseFailAfter(0);
    EXPECT_EQ(m->isComplex, 0);
    EXPECT_EQ(m->hasImag, 0);
    EXPECT_EQ(SP_Error(m), SP_NO_MEMORY);
    spSetComplex(m); // memory again: the first block keeps its parts
    EXPECT_EQ(m->isComplex, 1);
    EXPECT_EQ(m->hasImag, 1);
    for (int i = 0; i < m->blockCount; i++)
        EXPECT_NE(spImagTable[m->blocks[i]], nullptr);
    spDestroy(m);
}

TEST(SparseAlloc, LedgerGrowsAndDestroyReleasesEveryBlock)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    // Over 31 blocks recorded: the ledger needs several record blocks.
    constexpr int blocks = 80;
    for (int i = 0; i < blocks * static_cast<int>(SP_BLOCK_CELLS); i++)
        ASSERT_NE(spcGetElement(m).reference(), 0u);
    SpAllocRecord *r = m->ledgerTop;
    int records = 0, recordBlocks = 0;
    for (; r; r = r->next) {
        records++;
        if (r->block == r) recordBlocks++;
    }
    EXPECT_EQ(records, 1 + blocks + recordBlocks); // self, cell blocks, record blocks
    EXPECT_EQ(recordBlocks, 3);
    spDestroy(m); // the leak checker sees every block released
}

TEST(SparseAlloc, CellBlockFailureGivesNullAndNoMemory)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    while (m->cellsLeft)
        spcGetElement(m);
    SparseFailAfter(1);
    EXPECT_EQ(spGetElement(m, 1, 1), nullptr);
    SparseFailAfter(0);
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
    SparseFailAfter(1);
    EXPECT_EQ(spGetElement(m, 7, 7), nullptr);
    SparseFailAfter(0);
    EXPECT_EQ(m->allocExtSize, 6);
    EXPECT_EQ(m->extSize, 6);
    spClear(m);
    // The external maps grow (two resizes), the internal arrays do not.
    SparseFailAfter(3);
    EXPECT_EQ(spGetElement(m, 7, 7), nullptr);
    SparseFailAfter(0);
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
