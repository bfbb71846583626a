// Tests of building: external to internal numbers, finding and creating
// cells, the column indexes, the ground sink, row linking and clearing.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "smpdefs.h"
#include "spdefs.h"
#include "sptest.h"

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
    EXPECT_EQ(f.m->allocExtSize, 10); // 1.5 x 6 = 9 is too small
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

// ---------------------------------------------------------------------------
// Column indexes: a matrix built with them against the same matrix built by
// walking every column from its head (its indexes dropped after each lookup)
// ---------------------------------------------------------------------------

// The stamps of a chain of stages sharing one supply node, as the inverters
// of a long chain make them: stage k joins nodes k and k + 1 and both to the
// supply, the stages come last first. A voltage source (branch 2n + 3) holds
// the supply, so the supply's column gets exchanged by the preorder. Extra
// stamps into the supply's column come in scrambled order, so that cells are
// also made above others.
std::vector<std::pair<int, int>> chainStamps(int stages)
{
    int supply = stages + 2, branch = stages + 3;
    std::vector<std::pair<int, int>> s;
    for (int k = stages; k >= 1; k--) {
        int in = k, out = k + 1;
        for (auto rc : {std::pair{out, out},
                        {in, in},
                        {supply, supply},
                        {in, supply},
                        {out, supply},
                        {supply, in},
                        {supply, out},
                        {out, in},
                        {in, out}})
            s.push_back(rc);
    }
    std::mt19937 rng(7);
    std::vector<int> rows;
    for (int r = stages + 4; r <= 2 * stages + 2; r++)
        rows.push_back(r);
    std::shuffle(rows.begin(), rows.end(), rng);
    for (int r : rows) {
        s.push_back({r, supply});
        s.push_back({r, r});
    }
    s.push_back({supply, branch});
    s.push_back({branch, supply});
    return s;
}

// Every index holds exactly the cells of its column's list, in order.
void expectIndexesMatchLists(const SpMatrix *m)
{
    if (!m->colIndex) return;
    for (int c = 1; c <= m->size; c++) {
        const SpColumnIndex *index = m->colIndex[c];
        if (!index) continue;
        int k = 0;
        for (const SpCell *e = m->colHead[c]; e; e = e->down, k++) {
            ASSERT_LT(k, index->count) << c;
            EXPECT_EQ(index->cells[k], e) << c;
        }
        EXPECT_EQ(k, index->count) << c;
    }
}

// One matrix, and the cells of its stamps in stamp order.
struct Built {
    SpMatrix *m;
    std::vector<double *> cells;
    bool walk; // drop the indexes after every lookup: the old path

    explicit Built(bool walkOnly) : walk(walkOnly)
    {
        int status;
        m = spCreate(0, 0, &status);
    }
    ~Built() { spDestroy(m); }

    // A lookup that retries, after a clear, when memory ran out.
    double *get(int row, int col)
    {
        double *p = spGetElement(m, row, col);
        if (!p) {
            spClear(m);
            p = spGetElement(m, row, col);
        }
        if (walk) spcDropColumnIndexes(m);
        return p;
    }
    void build(const std::vector<std::pair<int, int>> &stamps)
    {
        for (auto [r, c] : stamps)
            cells.push_back(get(r, c));
    }
    // Clears and loads value i + 1 (source branches 1) through the cells made.
    void load(const std::vector<std::pair<int, int>> &stamps, int branch)
    {
        spClear(m);
        for (size_t i = 0; i < stamps.size(); i++)
            *cells[i] += stamps[i].first == branch || stamps[i].second == branch
                             ? 1.0
                             : (stamps[i].first == stamps[i].second ? 50.0 : -0.1 * (i % 7 + 1));
    }
};

// Same numbering, same cells in the same places with the same values and the
// same cell made for each stamp (by its place among the cells made).
void expectSameMatrix(Built &a, Built &b)
{
    ASSERT_EQ(a.m->size, b.m->size);
    ASSERT_EQ(spElementCount(a.m), spElementCount(b.m));
    EXPECT_EQ(spFillinCount(a.m), spFillinCount(b.m));
    for (int i = 1; i <= a.m->size; i++) {
        EXPECT_EQ(a.m->intToExtRow[i], b.m->intToExtRow[i]);
        EXPECT_EQ(a.m->intToExtCol[i], b.m->intToExtCol[i]);
        const SpCell *x = a.m->colHead[i], *y = b.m->colHead[i];
        for (; x && y; x = x->down, y = y->down) {
            EXPECT_EQ(x->row, y->row);
            EXPECT_EQ(std::memcmp(&x->real, &y->real, 2 * sizeof(double)), 0);
        }
        EXPECT_TRUE(!x && !y) << "column " << i;
    }
    for (size_t i = 0; i < a.cells.size(); i++) {
        auto *x = reinterpret_cast<SpCell *>(a.cells[i]);
        auto *y = reinterpret_cast<SpCell *>(b.cells[i]);
        ASSERT_EQ(x->row, y->row);
        ASSERT_EQ(x->col, y->col);
    }
}

TEST(SparseBuild, ColumnIndexesMakeTheSameMatrixAsWalking)
{
    constexpr int STAGES = 150;
    int branch = STAGES + 3;
    auto stamps = chainStamps(STAGES);
    Built indexed(false), walked(true);
    indexed.build(stamps);
    walked.build(stamps);
    // The supply's column is long enough to have an index; walking left none.
    int supply = indexed.m->extToIntCol[STAGES + 2];
    ASSERT_NE(indexed.m->colIndex, nullptr);
    EXPECT_NE(indexed.m->colIndex[supply], nullptr);
    EXPECT_EQ(walked.m->colIndex, nullptr);
    expectIndexesMatchLists(indexed.m);
    expectSameMatrix(indexed, walked);

    // The preorder exchanges the supply's column with the branch's; a second
    // round of lookups after it finds the same cells, and new ones go to
    // the same places.
    for (Built *b : {&indexed, &walked}) {
        b->load(stamps, branch);
        spMNA_Preorder(b->m);
        EXPECT_EQ(b->m->oddExchanges, 1);
    }
    auto more = chainStamps(STAGES);
    more.push_back({2 * STAGES + 4, STAGES + 2}); // a new row in the supply's column
    more.push_back({2 * STAGES + 4, 2 * STAGES + 4});
    more.push_back({STAGES / 3, 2 * STAGES + 2});
    std::vector<double *> before = indexed.cells;
    indexed.cells.clear();
    walked.cells.clear();
    indexed.build(more);
    walked.build(more);
    for (size_t i = 0; i < before.size(); i++)
        ASSERT_EQ(indexed.cells[i], before[i]) << i;
    expectIndexesMatchLists(indexed.m);
    expectSameMatrix(indexed, walked);

    // Ordered and factored: same pivots, fill-ins and solution to the bit.
    // The ordering links the rows and the indexes go; later cells are made
    // by the lists alone.
    std::vector<double> x(indexed.m->extSize + 1), y;
    for (Built *b : {&indexed, &walked}) {
        b->load(more, branch);
        ASSERT_EQ(spOrderAndFactor(b->m, nullptr, 0.001, 0.0, 1), SP_OK);
        EXPECT_EQ(b->m->colIndex, nullptr);
        std::vector<double> v(b->m->extSize + 1);
        for (size_t i = 1; i < v.size(); i++)
            v[i] = 1.0 / i;
        spSolve(b->m, v.data(), v.data(), nullptr, nullptr);
        (b == &indexed ? x : y) = v;
        b->cells.push_back(b->get(3, STAGES + 2));
        b->cells.push_back(b->get(2 * STAGES + 5, STAGES + 2));
    }
    expectSameMatrix(indexed, walked);
    EXPECT_EQ(std::memcmp(x.data(), y.data(), x.size() * sizeof(double)), 0);
}

TEST(SparseBuild, ColumnIndexesSurviveFailedAllocations)
{
    constexpr int STAGES = 60;
    auto stamps = chainStamps(STAGES);
    Built walked(true);
    walked.build(stamps);
    // Each allocation of the build fails in turn: an index that cannot be
    // made or grown is done without, a cell that cannot be made is made
    // after the clear. The matrix comes out the same every time.
    long before = spAllocationCount();
    {
        Built indexed(false);
        indexed.build(stamps);
    }
    long allocations = spAllocationCount() - before;
    for (long k = 1; k <= allocations; k++) {
        Built indexed(false);
        SparseFailAfter(k);
        indexed.build(stamps);
        SparseFailAfter(0);
        expectIndexesMatchLists(indexed.m);
        expectSameMatrix(indexed, walked);
        if (HasFailure()) FAIL() << "allocation " << k;
    }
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
    *SMPimagOf(g) = 6.0; // its imaginary part: a sink of its own, never read
    spClear(f.m);
    EXPECT_EQ(g[0], 0.0);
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
    for (auto &s : stamps)
        *spGetElement(f.m, s[0], s[1]) = 10 * s[0] + s[1];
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
    for (SpCell *e = f.m->rowHead[1]; e; e = e->right)
        cols[n++] = e->col;
    ASSERT_EQ(n, 3);
    EXPECT_TRUE(cols[0] < cols[1] && cols[1] < cols[2]);
}

TEST(SparseBuild, ClearZeroesImaginaryPartsWhileEitherModeWasComplex)
{
    Fresh f(1);
    double *p = spGetElement(f.m, 1, 1);
    double *im = SMPimagOf(p);
    p[0] = 1.0;
    *im = 2.0;
    spSetReal(f.m);
    spClear(f.m); // complex at the previous clear: both parts zeroed
    EXPECT_EQ(p[0], 0.0);
    EXPECT_EQ(*im, 0.0);
    EXPECT_EQ(f.m->wasComplex, 0);
    *im = 3.0;
    spClear(f.m); // real now and before: the imaginary part is left alone
    EXPECT_EQ(*im, 3.0);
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

// Two matrices built side by side, so that their blocks of cells alternate,
// with fill-ins from their orderings: clearing one zeroes each of its cells
// and no cell of the other.
TEST(SparseBuild, ClearZeroesEveryCellOfItsMatrixAndNoneOfAnother)
{
    Fresh a, b;
    const int n = 60;
    auto ring = [](SpMatrix *m, int i, double scale) {
        int next = i % n + 1, across = (i * 7) % n + 1;
        *spGetElement(m, i, i) += 5.0 * scale;
        *spGetElement(m, i, next) -= scale;
        *spGetElement(m, next, i) -= scale;
        *spGetElement(m, i, across) -= 0.5 * scale;
        *spGetElement(m, across, i) -= 0.5 * scale;
    };
    for (int i = 1; i <= n; i++) {
        ring(a.m, i, 1.0);
        ring(b.m, i, 2.0);
    }
    for (SpMatrix *m : {a.m, b.m}) {
        ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
        ASSERT_GT(m->fillinCount, 0);
        ASSERT_GT(m->blockCount, 4);
    }
    std::vector<double> before;
    for (int k = 1; k <= n; k++)
        for (SpCell *c = b.m->colHead[k]; c; c = c->down)
            before.push_back(c->real);
    spClear(a.m);
    size_t at = 0, zeroed = 0;
    for (int k = 1; k <= n; k++) {
        for (SpCell *c = a.m->colHead[k]; c; c = c->down, zeroed++)
            EXPECT_EQ(c->real, 0.0) << k << " " << c->row;
        for (SpCell *c = b.m->colHead[k]; c; c = c->down)
            EXPECT_EQ(c->real, before[at++]) << k << " " << c->row;
    }
    EXPECT_EQ(zeroed, static_cast<size_t>(a.m->cellCount));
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
