// Sparse matrix ordering: the active parts of the rows and columns, the
// Markowitz counts and costs, the pivot searches under threshold pivoting and
// the row and column exchanges that bring a pivot to its step.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "spdefs.h"

static void spcRowExchange(SpMatrix *matrix, int row1, int row2);
static void spcColExchange(SpMatrix *matrix, int col1, int col2);

#define SP_MODULE "sporder"

namespace {

using Cost = std::int64_t;
constexpr Cost NO_COST = INT64_MAX; // larger than every Markowitz product
constexpr int TIES_PER_COST = 5;    // tie limit of the thorough searches

} // namespace

// ---------------------------------------------------------------------------
// Column measures and first active cells
// ---------------------------------------------------------------------------

double spcColMaxMag(const SpMatrix *m, SpLink cell)
{
    double largest = 0.0;
    for (SpLink link = cell; SpCell *c = link; link = c->down)
        largest = std::max(largest, spcMag(m, link));
    return largest;
}

namespace {

// While an ordering runs (orderStep nonzero) the active part of each column
// (its cells in the rows at or after the current step) and of each row (its
// cells in the columns at or after the step) is also held in an array of cell
// references in no order: walks over it load independent cells instead of
// chasing links one by one. A row's array may still hold cells that have
// left the active part; walks skip them. The lists are kept in no order
// then: an exchange only relabels the active cells of its two lines (the
// finished cells' indices are put right at the end), a fill-in goes to the
// front of its column and of its row. endSteps puts every list back in index
// order.

// Releases the active arrays of one direction.
void freeLines(SpMatrix *m, SpActiveLines &lines)
{
    if (lines.cells && lines.capacity)
        for (int i = 0; i <= m->size; i++)
            if (lines.capacity[i] > 0) spcFree(lines.cells[i]);
    spcFree(lines.block);
    spcFree(lines.cells);
    spcFree(lines.count);
    spcFree(lines.capacity);
    lines = SpActiveLines{};
}

void freeActive(SpMatrix *m)
{
    freeLines(m, m->activeCols);
    freeLines(m, m->activeRows);
}

// Fills the active arrays of the lines step..size from the lists (in index
// order here, Next walking a line, Index the position along it); false when
// memory ran out. The first arrays share one block, each just as long as its
// line: most lines get no fill-in, and the first fill-in of a line moves it to
// a block of its own (addActive).
template <SpLink SpCell::*Next, int SpCell::*Index>
bool beginLines(SpMatrix *m, SpActiveLines &lines, SpLink *heads, int step)
{
    int n = m->size;
    lines.cells = static_cast<SpLink **>(spcAlloc(n + 1, sizeof(SpLink *)));
    lines.count = static_cast<int *>(spcAlloc(n + 1, sizeof(int)));
    lines.capacity = static_cast<int *>(spcAlloc(n + 1, sizeof(int)));
    if (!lines.cells || !lines.count || !lines.capacity) return false;
    std::size_t total = 0;
    for (int i = step; i <= n; i++) {
        int count = 0;
        for (SpCell *cell = heads[i]; cell; cell = cell->*Next)
            count += cell->*Index >= step;
        lines.capacity[i] = -count;
        total += count;
    }
    lines.block = static_cast<SpLink *>(spcAlloc(total, sizeof(SpLink)));
    if (!lines.block) return false;
    SpLink *next = lines.block;
    for (int i = step; i <= n; i++) {
        lines.cells[i] = next;
        next += -lines.capacity[i];
        for (SpLink link = heads[i]; SpCell *cell = link; link = cell->*Next)
            if (cell->*Index >= step) lines.cells[i][lines.count[i]++] = link;
    }
    return true;
}

// Sets up the active arrays for an ordering that starts at step; false
// (errorCode SP_NO_MEMORY) when memory ran out.
bool beginSteps(SpMatrix *m, int step)
{
    if (!beginLines<&SpCell::down, &SpCell::row>(m, m->activeCols, m->colHead, step) ||
        !beginLines<&SpCell::right, &SpCell::col>(m, m->activeRows, m->rowHead, step)) {
        freeActive(m);
        m->errorCode = SP_NO_MEMORY;
        return false;
    }
    m->orderStep = step;
    return true;
}

// Appends cell to the active array of line i, moving the array to a larger
// block when it is full; false (errorCode SP_NO_MEMORY) when memory ran out.
bool addActive(SpMatrix *m, SpActiveLines &lines, int i, SpLink cell)
{
    int count = lines.count[i], capacity = lines.capacity[i];
    if (count == std::abs(capacity)) {
        int grown = 2 * count + 4;
        SpLink *cells;
        if (capacity > 0) {
            cells = static_cast<SpLink *>(spcResize(lines.cells[i], sizeof(SpLink) * grown));
        } else {
            cells = static_cast<SpLink *>(spcAlloc(grown, sizeof(SpLink)));
            if (cells) std::copy(lines.cells[i], lines.cells[i] + count, cells);
        }
        if (!cells) {
            m->errorCode = SP_NO_MEMORY;
            return false;
        }
        lines.cells[i] = cells;
        lines.capacity[i] = grown;
    }
    lines.cells[i][lines.count[i]++] = cell;
    return true;
}

// Swaps the active arrays of lines i and j.
void swapLines(SpActiveLines &lines, int i, int j)
{
    std::swap(lines.cells[i], lines.cells[j]);
    std::swap(lines.count[i], lines.count[j]);
    std::swap(lines.capacity[i], lines.capacity[j]);
}

// The active cell of the column (or row) with the smallest row (column) at or
// after step, the one on the diagonal left out when skip is its index.
template <int SpCell::*Index>
SpLink firstActive(const SpActiveLines &lines, int line, int step, int skip)
{
    SpLink first = nullptr;
    const SpCell *firstCell = nullptr;
    for (int p = 0; p < lines.count[line]; p++) {
        SpCell *c = lines.cells[line][p];
        if (c->*Index >= step && c->*Index != skip &&
            (!firstCell || c->*Index < firstCell->*Index)) {
            first = lines.cells[line][p];
            firstCell = c;
        }
    }
    return first;
}

SpLink firstActiveInCol(SpMatrix *m, int col, int step, int skip = 0)
{
    return firstActive<&SpCell::row>(m->activeCols, col, step, skip);
}

SpLink firstActiveInRow(SpMatrix *m, int row, int step, int skip = 0)
{
    return firstActive<&SpCell::col>(m->activeRows, row, step, skip);
}

// Largest magnitude in cell's column among the rows at or after step, the
// cell's own row excluded.
double colMaxMagExcept(SpMatrix *m, SpLink cell, int step)
{
    double largest = 0.0;
    const SpActiveLines &cols = m->activeCols;
    for (int p = 0; p < cols.count[cell->col]; p++) {
        SpLink link = cols.cells[cell->col][p];
        if (link.reference() != cell.reference() && link->row >= step)
            largest = std::max(largest, spcMag(m, link));
    }
    return largest;
}

// ---------------------------------------------------------------------------
// Markowitz counts and costs
// ---------------------------------------------------------------------------

void countActive(SpMatrix *m, const double *rhs, int step)
{
    for (int i = step; i <= m->size; i++) {
        int count = m->activeRows.count[i] - 1;
        if (rhs && rhs[m->intToExtRow[i]] != 0.0) count++;
        m->rowCount[i] = count;
        m->colCount[i] = m->activeCols.count[i] - 1;
    }
}

void formCosts(SpMatrix *m, int step)
{
    m->singletonCount = 0;
    for (int i = step; i <= m->size; i++) {
        m->cost[i] = static_cast<Cost>(m->rowCount[i]) * m->colCount[i];
        if (m->cost[i] == 0) m->singletonCount++;
    }
}

// Keeps singletonCount in step with a cost that went from before to after.
void adjustSingletons(SpMatrix *m, Cost before, Cost after)
{
    if ((before == 0) == (after == 0)) return;
    if (before == 0)
        m->singletonCount--;
    else
        m->singletonCount++;
}

Cost costOf(SpMatrix *m, int i)
{
    return static_cast<Cost>(m->rowCount[i]) * m->colCount[i];
}

} // namespace

void spcUpdateCosts(SpMatrix *m, SpLink pivot, int step)
{
    for (int p = 0; p < m->activeCols.count[step]; p++) {
        SpCell *l = m->activeCols.cells[step][p];
        if (l == pivot) continue;
        int r = l->row;
        m->rowCount[r]--;
        m->cost[r] = costOf(m, r);
        if (m->rowCount[r] == 0) m->singletonCount++;
    }
    for (int p = 0; p < m->activeRows.count[step]; p++) {
        SpCell *u = m->activeRows.cells[step][p];
        if (u->col <= step) continue;
        int c = u->col;
        m->colCount[c]--;
        m->cost[c] = costOf(m, c);
        if (m->colCount[c] == 0 && m->rowCount[c] != 0) m->singletonCount++;
    }
}

namespace {

// ---------------------------------------------------------------------------
// Pivot searches
// ---------------------------------------------------------------------------

bool acceptable(SpMatrix *m, SpLink cell, int step)
{
    double mag = spcMag(m, cell);
    return mag > m->absThreshold && mag > m->relThreshold * colMaxMagExcept(m, cell, step);
}

// Looks for an acceptable pivot whose row or column has a single active cell:
// eliminating it makes no fill-in.
SpLink pickSingleton(SpMatrix *m, int step)
{
    int n = m->size;
    Cost *cost = m->cost;
    cost[n + 1] = cost[step];
    int remaining = m->singletonCount;
    m->singletonCount--;
    cost[step - 1] = 0;
    Cost *scan = &cost[n + 2];
    while (remaining-- > 0) {
        do
            scan--;
        while (*scan != 0);
        int i = static_cast<int>(scan - cost);
        if (i < step) break;
        if (i > n) i = step;
        SpLink candidate;
        if (m->diagCells[i]) {
            candidate = m->diagCells[i];
        } else if (m->colCount[i] == 0) {
            candidate = firstActiveInCol(m, i, step);
            if (!candidate) break;
            if (!acceptable(m, candidate, step)) {
                if (m->rowCount[i] != 0) continue;
                candidate = firstActiveInRow(m, i, step);
                if (!candidate) break;
            }
        } else {
            candidate = firstActiveInRow(m, i, step);
            if (!candidate) break;
        }
        if (acceptable(m, candidate, step)) return candidate;
    }
    m->singletonCount++;
    return nullptr;
}

// Diagonal cell at i with cost 1 whose single row and column partners (the
// other active cells of its row and column) lie symmetrically and are no
// larger than it: the ideal pivot.
bool idealDiagonal(SpMatrix *m, SpLink diag, int i, int step)
{
    SpLink rowPartner = firstActiveInRow(m, i, step, i);
    SpLink colPartner = firstActiveInCol(m, i, step, i);
    if (!rowPartner || !colPartner || rowPartner->col != colPartner->row) return false;
    return spcMag(m, diag) >= std::max(spcMag(m, rowPartner), spcMag(m, colPartner));
}

// Quick scan of the diagonal for the least cost, visiting only strictly
// smaller costs: the current step first, then the highest index downwards.
SpLink pickDiagQuick(SpMatrix *m, int step)
{
    int n = m->size;
    Cost *cost = m->cost;
    Cost minCost = NO_COST;
    SpLink chosen = nullptr;
    cost[n + 1] = cost[step];
    cost[step - 1] = -1;
    Cost *scan = &cost[n + 2];
    for (;;) {
        do
            scan--;
        while (*scan >= minCost);
        int i = static_cast<int>(scan - cost);
        if (i < step) break;
        if (i > n) i = step;
        SpLink diag = m->diagCells[i];
        if (!diag || spcMag(m, diag) <= m->absThreshold) continue;
        if (*scan == 1 && idealDiagonal(m, diag, i, step)) return diag;
        minCost = *scan;
        chosen = diag;
    }
    if (chosen && spcMag(m, chosen) <= m->relThreshold * colMaxMagExcept(m, chosen, step))
        chosen = nullptr;
    return chosen;
}

// Tracks the best candidate of a thorough search: least cost, then smallest
// ratio of the column's largest magnitude to the candidate's.
struct Candidates {
    SpLink chosen = nullptr;
    Cost minCost = NO_COST;
    double ratio = 0.0;
    Cost ties = 0;

    // Offers a candidate; true when the tie limit says to stop searching.
    bool offer(SpLink cell, Cost cost, double largest, double mag)
    {
        double r = largest / mag;
        if (cost < minCost) {
            chosen = cell;
            minCost = cost;
            ratio = r;
            ties = 0;
            return false;
        }
        ties++;
        if (r < ratio) {
            chosen = cell;
            ratio = r;
        }
        return ties >= TIES_PER_COST * minCost;
    }
};

// Every diagonal position with its threshold test.
SpLink pickDiagCareful(SpMatrix *m, int step)
{
    int n = m->size;
    Cost *cost = m->cost;
    Candidates best;
    cost[n + 1] = cost[step];
    for (int j = n + 1; j > step; j--) {
        if (cost[j] > best.minCost) continue;
        int i = j > n ? step : j;
        SpLink diag = m->diagCells[i];
        if (!diag) continue;
        double mag = spcMag(m, diag);
        if (mag <= m->absThreshold) continue;
        double largest = colMaxMagExcept(m, diag, step);
        if (mag <= m->relThreshold * largest) continue;
        if (best.offer(diag, cost[j], largest, mag)) return best.chosen;
    }
    return best.chosen;
}

// Puts the active cells of column col in increasing row order: their rows go
// to workPos, sorted, and rowCell maps each row to its cell. Returns their
// number.
int sortedActiveColumn(SpMatrix *m, int col, int step)
{
    int count = 0;
    for (int p = 0; p < m->activeCols.count[col]; p++) {
        SpLink link = m->activeCols.cells[col][p];
        SpCell *c = link;
        m->rowCell[c->row] = link;
        m->workPos[count++] = c->row;
    }
    std::sort(m->workPos, m->workPos + count);
    return count;
}

// Every active cell, column by column and down each column; as a last resort
// the largest one, however small.
SpLink pickAnywhere(SpMatrix *m, int step)
{
    Candidates best;
    SpLink largestCell = nullptr;
    double largestMag = 0.0;
    for (int i = step; i <= m->size; i++) {
        int count = sortedActiveColumn(m, i, step);
        double largestInCol = 0.0;
        for (int k = 0; k < count; k++)
            largestInCol = std::max(largestInCol, spcMag(m, m->rowCell[m->workPos[k]]));
        if (largestInCol == 0.0) continue;
        for (int k = 0; k < count; k++) {
            SpLink cell = m->rowCell[m->workPos[k]];
            double mag = spcMag(m, cell);
            if (mag > largestMag) {
                largestCell = cell;
                largestMag = mag;
            }
            Cost product = static_cast<Cost>(m->rowCount[cell->row]) * m->colCount[i];
            if (product <= best.minCost && mag > m->relThreshold * largestInCol &&
                mag > m->absThreshold && best.offer(cell, product, largestInCol, mag))
                return best.chosen;
        }
    }
    if (best.chosen) return best.chosen;
    if (largestMag == 0.0) {
        m->errorCode = SP_SINGULAR;
        return nullptr;
    }
    m->errorCode = SP_OK;
    return largestCell;
}

} // namespace

SpLink spcPickPivot(SpMatrix *m, int step, int diagPivoting)
{
    SpLink pivot = nullptr;
    if (m->singletonCount > 0) pivot = pickSingleton(m, step);
    if (!pivot && diagPivoting) {
        pivot = pickDiagQuick(m, step);
        if (!pivot) pivot = pickDiagCareful(m, step);
    }
    if (!pivot) pivot = pickAnywhere(m, step);
    return pivot;
}

namespace {

// ---------------------------------------------------------------------------
// Exchanges
// ---------------------------------------------------------------------------

// In one list (a column when Next is down, a row when Next is right), the
// cell at index i1 (if any) takes i2's place and the cell at i2 (if any)
// takes i1's place, keeping the list in increasing order; i1 < i2.
template <SpLink SpCell::*Next, int SpCell::*Index>
void swapInList(SpLink *head, int i1, int i2, SpLink link1, SpLink link2)
{
    SpCell *e1 = link1, *e2 = link2;
    SpLink *l1 = head;
    while (*l1 && (*l1)->*Index < i1)
        l1 = &((*l1)->*Next);
    SpLink *l2 = l1;
    while (*l2 && (*l2)->*Index < i2)
        l2 = &((*l2)->*Next);
    if (e1 && e2) {
        SpLink after1 = e1->*Next, after2 = e2->*Next;
        *l1 = link2;
        if (after1.reference() == link2.reference()) {
            e2->*Next = link1;
        } else {
            e2->*Next = after1;
            *l2 = link1;
        }
        e1->*Next = after2;
    } else if (e1) {
        if (l2 != &(e1->*Next)) { // cells lie between: move past them
            *l1 = e1->*Next;
            e1->*Next = *l2;
            *l2 = link1;
        }
    } else if (e2) {
        if (l1->reference() != link2.reference()) {
            *l2 = e2->*Next;
            e2->*Next = *l1;
            *l1 = link2;
        }
    }
    if (e1) e1->*Index = i2;
    if (e2) e2->*Index = i1;
}

// Exchanges lines l1 and l2 (rows when Along is right, columns when Along is
// down). Outside an ordering the two lines are walked together and every
// crossing list where either has a cell is relinked to stay in order; during
// one the cells are only relabelled (see beginSteps). Then heads, counts and
// maps follow.
template <SpLink SpCell::*Along, int SpCell::*AlongIndex, SpLink SpCell::*Across,
          int SpCell::*AcrossIndex>
void exchangeLines(SpMatrix *m, int l1, int l2, SpLink *heads, SpLink *crossHeads,
                   SpActiveLines &active, int *count, int *intToExt, int *extToInt)
{
    if (l1 == l2) return;
    if (l1 > l2) std::swap(l1, l2);
    if (m->orderStep) {
        for (int p = 0; p < active.count[l1]; p++) {
            SpCell *a = active.cells[l1][p];
            if (a->*AlongIndex >= m->orderStep) a->*AcrossIndex = l2;
        }
        for (int p = 0; p < active.count[l2]; p++) {
            SpCell *b = active.cells[l2][p];
            if (b->*AlongIndex >= m->orderStep) b->*AcrossIndex = l1;
        }
        swapLines(active, l1, l2);
    } else {
        SpLink a = heads[l1], b = heads[l2];
        for (SpCell *ca = a, *cb = b; ca || cb; ca = a, cb = b) {
            int at = !ca   ? cb->*AlongIndex
                     : !cb ? ca->*AlongIndex
                           : std::min(ca->*AlongIndex, cb->*AlongIndex);
            SpLink e1 = ca && ca->*AlongIndex == at ? a : nullptr;
            SpLink e2 = cb && cb->*AlongIndex == at ? b : nullptr;
            if (e1.reference()) a = ca->*Along;
            if (e2.reference()) b = cb->*Along;
            swapInList<Across, AcrossIndex>(&crossHeads[at], l1, l2, e1, e2);
        }
    }
    if (m->workReady && count) std::swap(count[l1], count[l2]);
    std::swap(heads[l1], heads[l2]);
    std::swap(intToExt[l1], intToExt[l2]);
    extToInt[intToExt[l1]] = l1;
    extToInt[intToExt[l2]] = l2;
}

SpLink findInCol(SpMatrix *m, int row, int col)
{
    for (int p = 0; p < m->activeCols.count[col]; p++)
        if (m->activeCols.cells[col][p]->row == row) return m->activeCols.cells[col][p];
    return nullptr;
}

} // namespace

void spcBringPivotToStep(SpMatrix *m, SpLink pivot, int step)
{
    int r = pivot->row, c = pivot->col;
    if (r == step && c == step) return;
    if (r == c) {
        spcRowExchange(m, step, r);
        spcColExchange(m, step, c);
        std::swap(m->cost[step], m->cost[r]);
        std::swap(m->diagCells[r], m->diagCells[step]);
        return;
    }
    Cost oldStep = m->cost[step], oldR = m->cost[r], oldC = m->cost[c];
    if (r != step) {
        spcRowExchange(m, step, r);
        m->oddExchanges = !m->oddExchanges;
        m->cost[r] = costOf(m, r);
        adjustSingletons(m, oldR, m->cost[r]);
    }
    if (c != step) {
        spcColExchange(m, step, c);
        m->oddExchanges = !m->oddExchanges;
        m->cost[c] = costOf(m, c);
        adjustSingletons(m, oldC, m->cost[c]);
        m->diagCells[c] = findInCol(m, c, c);
    }
    if (r != step) m->diagCells[r] = findInCol(m, r, r);
    m->diagCells[step] = findInCol(m, step, step);
    m->cost[step] = costOf(m, step);
    adjustSingletons(m, oldStep, m->cost[step]);
}

// ---------------------------------------------------------------------------
// Beginning an ordering, its fill-ins and its end
// ---------------------------------------------------------------------------

bool spcBeginOrdering(SpMatrix *m, const double *rhs, int step)
{
    if (!spcCreateOrderingVectors(m)) return false;
    if (!beginSteps(m, step)) {
        spcFreeOrderingVectors(m);
        return false;
    }
    countActive(m, rhs, step);
    formCosts(m, step);
    return true;
}

bool spcNoteFillin(SpMatrix *m, SpLink cell)
{
    int row = cell->row, col = cell->col;
    if (m->orderStep &&
        (!addActive(m, m->activeCols, col, cell) || !addActive(m, m->activeRows, row, cell)))
        return false;
    if (!m->workReady || !m->cost) return true; // counts exist while ordering
    m->rowCount[row]++;
    m->cost[row] = costOf(m, row);
    if (m->rowCount[row] == 1 && m->colCount[row] != 0) m->singletonCount--;
    m->colCount[col]++;
    m->cost[col] = costOf(m, col);
    if (m->rowCount[col] != 0 && m->colCount[col] == 1) m->singletonCount--;
    return true;
}

void spcEndOrdering(SpMatrix *m)
{
    freeActive(m);
    spcFreeOrderingVectors(m);
    if (!m->orderStep) return;
    m->orderStep = 0;
    int n = m->size;
    // Each cell is in the row and column lists of its final indices; the
    // exchanges left the indices of finished cells as they were.
    for (int r = 1; r <= n; r++)
        for (SpCell *cell = m->rowHead[r]; cell; cell = cell->right)
            cell->row = r;
    for (int i = 1; i <= n; i++)
        m->rowHead[i] = nullptr;
    for (int c = n; c >= 1; c--)
        for (SpLink link = m->colHead[c]; SpCell *cell = link; link = cell->down) {
            cell->col = c;
            cell->right = m->rowHead[cell->row];
            m->rowHead[cell->row] = link;
        }
    for (int i = 1; i <= n; i++)
        m->colHead[i] = nullptr;
    for (int r = n; r >= 1; r--)
        for (SpLink link = m->rowHead[r]; SpCell *cell = link; link = cell->right) {
            cell->down = m->colHead[cell->col];
            m->colHead[cell->col] = link;
        }
}
// ---------------------------------------------------------------------------
// Row and column exchanges
// ---------------------------------------------------------------------------

static void spcRowExchange(SpMatrix *matrix, int row1, int row2)
{
    SpMatrix *m = matrix;
    exchangeLines<&SpCell::right, &SpCell::col, &SpCell::down, &SpCell::row>(
        m, row1, row2, m->rowHead, m->colHead, m->activeRows, m->rowCount, m->intToExtRow,
        m->extToIntRow);
}

static void spcColExchange(SpMatrix *matrix, int col1, int col2)
{
    SpMatrix *m = matrix;
    exchangeLines<&SpCell::down, &SpCell::row, &SpCell::right, &SpCell::col>(
        m, col1, col2, m->colHead, m->rowHead, m->activeCols, m->colCount, m->intToExtCol,
        m->extToIntCol);
}
