// Sparse matrix ordering and factorisation: Markowitz pivot choice under
// threshold pivoting, elimination in place, refactorisation in a fixed order.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "spdefs.h"

#define SP_MODULE "spfactor"

namespace {

using Cost = std::int64_t;
constexpr Cost NO_COST = INT64_MAX;  // larger than every Markowitz product
constexpr int TIES_PER_COST = 5;      // tie limit of the thorough searches

// ---------------------------------------------------------------------------
// Column measures and first active cells
// ---------------------------------------------------------------------------

// Largest magnitude among cell and the cells below it in its column.
double colMaxMag(const SpCell *cell)
{
    double largest = 0.0;
    for (; cell; cell = cell->down) largest = std::max(largest, spcMag(cell));
    return largest;
}

// Links from which walks into the active part of a column or a row start:
// during an ordering just after the finished part, otherwise the head.
SpCell **colStart(SpMatrix *m, int col)
{
    SpCell *done = m->orderStep ? m->colDone[col] : nullptr;
    return done ? &done->down : &m->colHead[col];
}

SpCell **rowStart(SpMatrix *m, int row)
{
    SpCell *done = m->orderStep ? m->rowDone[row] : nullptr;
    return done ? &done->right : &m->rowHead[row];
}

SpCell *firstActiveInCol(SpMatrix *m, int col, int step)
{
    SpCell *c = *colStart(m, col);
    while (c && c->row < step) c = c->down;
    return c;
}

SpCell *firstActiveInRow(SpMatrix *m, int row, int step)
{
    SpCell *c = *rowStart(m, row);
    while (c && c->col < step) c = c->right;
    return c;
}

// Largest magnitude in cell's column among the rows at or after step, the
// cell's own row excluded.
double colMaxMagExcept(SpMatrix *m, const SpCell *cell, int step)
{
    double largest = 0.0;
    for (const SpCell *c = firstActiveInCol(m, cell->col, step); c; c = c->down)
        if (c != cell) largest = std::max(largest, spcMag(c));
    return largest;
}

// Sets up the finished-part links for an ordering that starts at step.
void beginSteps(SpMatrix *m, int step)
{
    for (int i = 1; i <= m->size; i++) {
        SpCell *done = nullptr;
        for (SpCell *c = m->colHead[i]; c && c->row < step; c = c->down) done = c;
        m->colDone[i] = done;
        done = nullptr;
        for (SpCell *c = m->rowHead[i]; c && c->col < step; c = c->right) done = c;
        m->rowDone[i] = done;
    }
    m->orderStep = step;
}

// Step k is finished: its row and column join the finished part.
void finishStep(SpMatrix *m, int k)
{
    for (SpCell *c = m->rowHead[k]; c; c = c->right) m->colDone[c->col] = c;
    for (SpCell *c = m->colHead[k]; c; c = c->down) m->rowDone[c->row] = c;
    m->orderStep = k + 1;
}

// First active cell of row (or column) index that is not on the diagonal.
SpCell *firstOffDiagInRow(SpMatrix *m, int row, int step)
{
    SpCell *c = firstActiveInRow(m, row, step);
    while (c && c->col == row) c = c->right;
    return c;
}

SpCell *firstOffDiagInCol(SpMatrix *m, int col, int step)
{
    SpCell *c = firstActiveInCol(m, col, step);
    while (c && c->row == col) c = c->down;
    return c;
}

// ---------------------------------------------------------------------------
// Markowitz counts and costs
// ---------------------------------------------------------------------------

void countActive(SpMatrix *m, const double *rhs, int step)
{
    for (int i = step; i <= m->size; i++) {
        int count = -1;
        for (SpCell *c = firstActiveInRow(m, i, step); c; c = c->right) count++;
        if (rhs && rhs[m->intToExtRow[i]] != 0.0) count++;
        m->rowCount[i] = count;
        count = -1;
        for (SpCell *c = firstActiveInCol(m, i, step); c; c = c->down) count++;
        m->colCount[i] = count;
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

Cost costOf(SpMatrix *m, int i) { return static_cast<Cost>(m->rowCount[i]) * m->colCount[i]; }

void updateCosts(SpMatrix *m, const SpCell *pivot)
{
    for (SpCell *l = pivot->down; l; l = l->down) {
        int r = l->row;
        m->rowCount[r]--;
        m->cost[r] = costOf(m, r);
        if (m->rowCount[r] == 0) m->singletonCount++;
    }
    for (SpCell *u = pivot->right; u; u = u->right) {
        int c = u->col;
        m->colCount[c]--;
        m->cost[c] = costOf(m, c);
        if (m->colCount[c] == 0 && m->rowCount[c] != 0) m->singletonCount++;
    }
}

// ---------------------------------------------------------------------------
// Pivot searches
// ---------------------------------------------------------------------------

bool acceptable(SpMatrix *m, const SpCell *cell, int step)
{
    double mag = spcMag(cell);
    return mag > m->absThreshold && mag > m->relThreshold * colMaxMagExcept(m, cell, step);
}

// Looks for an acceptable pivot whose row or column has a single active cell:
// eliminating it makes no fill-in.
SpCell *pickSingleton(SpMatrix *m, int step)
{
    int n = m->size;
    Cost *cost = m->cost;
    cost[n + 1] = cost[step];
    int remaining = m->singletonCount;
    m->singletonCount--;
    cost[step - 1] = 0;
    Cost *scan = &cost[n + 2];
    while (remaining-- > 0) {
        do scan--;
        while (*scan != 0);
        int i = static_cast<int>(scan - cost);
        if (i < step) break;
        if (i > n) i = step;
        SpCell *candidate;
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

// Diagonal cell at i with cost 1 whose single row and column partners lie
// symmetrically and are no larger than it: the ideal pivot.
bool idealDiagonal(SpMatrix *m, const SpCell *diag, int i, int step)
{
    SpCell *rowPartner = diag->right;
    SpCell *colPartner = diag->down;
    if (!rowPartner && !colPartner) {
        rowPartner = firstOffDiagInRow(m, i, step);
        colPartner = firstOffDiagInCol(m, i, step);
    }
    if (!rowPartner || !colPartner || rowPartner->col != colPartner->row) return false;
    return spcMag(diag) >= std::max(spcMag(rowPartner), spcMag(colPartner));
}

// Quick scan of the diagonal for the least cost, visiting only strictly
// smaller costs: the current step first, then the highest index downwards.
SpCell *pickDiagQuick(SpMatrix *m, int step)
{
    int n = m->size;
    Cost *cost = m->cost;
    Cost minCost = NO_COST;
    SpCell *chosen = nullptr;
    cost[n + 1] = cost[step];
    cost[step - 1] = -1;
    Cost *scan = &cost[n + 2];
    for (;;) {
        do scan--;
        while (*scan >= minCost);
        int i = static_cast<int>(scan - cost);
        if (i < step) break;
        if (i > n) i = step;
        SpCell *diag = m->diagCells[i];
        if (!diag || spcMag(diag) <= m->absThreshold) continue;
        if (*scan == 1 && idealDiagonal(m, diag, i, step)) return diag;
        minCost = *scan;
        chosen = diag;
    }
    if (chosen && spcMag(chosen) <= m->relThreshold * colMaxMagExcept(m, chosen, step))
        chosen = nullptr;
    return chosen;
}

// Tracks the best candidate of a thorough search: least cost, then smallest
// ratio of the column's largest magnitude to the candidate's.
struct Candidates {
    SpCell *chosen = nullptr;
    Cost minCost = NO_COST;
    double ratio = 0.0;
    Cost ties = 0;

    // Offers a candidate; true when the tie limit says to stop searching.
    bool offer(SpCell *cell, Cost cost, double largest, double mag)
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
SpCell *pickDiagCareful(SpMatrix *m, int step)
{
    int n = m->size;
    Cost *cost = m->cost;
    Candidates best;
    cost[n + 1] = cost[step];
    for (int j = n + 1; j > step; j--) {
        if (cost[j] > best.minCost) continue;
        int i = j > n ? step : j;
        SpCell *diag = m->diagCells[i];
        if (!diag) continue;
        double mag = spcMag(diag);
        if (mag <= m->absThreshold) continue;
        double largest = colMaxMagExcept(m, diag, step);
        if (mag <= m->relThreshold * largest) continue;
        if (best.offer(diag, cost[j], largest, mag)) return best.chosen;
    }
    return best.chosen;
}

// Every active cell; as a last resort the largest one, however small.
SpCell *pickAnywhere(SpMatrix *m, int step)
{
    Candidates best;
    SpCell *largestCell = nullptr;
    double largestMag = 0.0;
    for (int i = step; i <= m->size; i++) {
        SpCell *cell = firstActiveInCol(m, i, step);
        double largestInCol = colMaxMag(cell);
        if (largestInCol == 0.0) continue;
        for (; cell; cell = cell->down) {
            double mag = spcMag(cell);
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

SpCell *pickPivot(SpMatrix *m, int step, int diagPivoting)
{
    SpCell *pivot = nullptr;
    if (m->singletonCount > 0) pivot = pickSingleton(m, step);
    if (!pivot && diagPivoting) {
        pivot = pickDiagQuick(m, step);
        if (!pivot) pivot = pickDiagCareful(m, step);
    }
    if (!pivot) pivot = pickAnywhere(m, step);
    return pivot;
}

// ---------------------------------------------------------------------------
// Exchanges
// ---------------------------------------------------------------------------

// In one list (a column when Next is down, a row when Next is right), the
// cell at index i1 (if any) takes i2's place and the cell at i2 (if any)
// takes i1's place, keeping the list in increasing order; i1 < i2.
template <SpCell *SpCell::*Next, int SpCell::*Index>
void swapInList(SpCell **head, int i1, int i2, SpCell *e1, SpCell *e2)
{
    SpCell **l1 = head;
    while (*l1 && (*l1)->*Index < i1) l1 = &((*l1)->*Next);
    SpCell **l2 = l1;
    while (*l2 && (*l2)->*Index < i2) l2 = &((*l2)->*Next);
    if (e1 && e2) {
        SpCell *after1 = e1->*Next, *after2 = e2->*Next;
        *l1 = e2;
        if (after1 == e2) {
            e2->*Next = e1;
        } else {
            e2->*Next = after1;
            *l2 = e1;
        }
        e1->*Next = after2;
    } else if (e1) {
        if (l2 != &(e1->*Next)) {  // cells lie between: move past them
            *l1 = e1->*Next;
            e1->*Next = *l2;
            *l2 = e1;
        }
    } else if (e2) {
        if (*l1 != e2) {
            *l2 = e2->*Next;
            e2->*Next = *l1;
            *l1 = e2;
        }
    }
    if (e1) e1->*Index = i2;
    if (e2) e2->*Index = i1;
}

// Exchanges lines l1 and l2 (rows when Along is right, columns when Along is
// down): the two lines are walked together and every crossing list where
// either has a cell is relinked; then heads, counts and maps follow.
template <SpCell *SpCell::*Along, int SpCell::*AlongIndex, SpCell *SpCell::*Across,
          int SpCell::*AcrossIndex, SpCell **(*CrossStart)(SpMatrix *, int)>
void exchangeLines(SpMatrix *m, int l1, int l2, SpCell **heads, SpCell **done, int *count,
                   int *intToExt, int *extToInt)
{
    if (l1 == l2) return;
    if (l1 > l2) std::swap(l1, l2);
    SpCell *a = heads[l1], *b = heads[l2];
    while (a || b) {
        int at = !a ? b->*AlongIndex : !b ? a->*AlongIndex : std::min(a->*AlongIndex, b->*AlongIndex);
        SpCell *e1 = a && a->*AlongIndex == at ? a : nullptr;
        SpCell *e2 = b && b->*AlongIndex == at ? b : nullptr;
        if (e1) a = a->*Along;
        if (e2) b = b->*Along;
        if (at < m->orderStep) {
            // A finished crossing line is no longer walked while ordering:
            // relabel the two cells now and restore its order at the end.
            if (e1) e1->*AcrossIndex = l2;
            if (e2) e2->*AcrossIndex = l1;
            m->finishedUnsorted = 1;
        } else {
            swapInList<Across, AcrossIndex>(CrossStart(m, at), l1, l2, e1, e2);
        }
    }
    if (m->workReady) std::swap(count[l1], count[l2]);
    if (m->orderStep) std::swap(done[l1], done[l2]);
    std::swap(heads[l1], heads[l2]);
    std::swap(intToExt[l1], intToExt[l2]);
    extToInt[intToExt[l1]] = l1;
    extToInt[intToExt[l2]] = l2;
}

SpCell *findInCol(SpMatrix *m, int row, int col)
{
    for (SpCell *c = *colStart(m, col); c && c->row <= row; c = c->down)
        if (c->row == row) return c;
    return nullptr;
}

// Moves the pivot to (step, step) by row and column exchanges.
void bringPivotToStep(SpMatrix *m, SpCell *pivot, int step)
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
// Elimination
// ---------------------------------------------------------------------------

// Creates the fill-in at (row, col) where link points and counts it.
SpCell *makeFillin(SpMatrix *m, int row, int col, SpCell **link)
{
    SpCell *cell = spcCreateElementFrom(m, row, col, link, 1, rowStart(m, row));
    if (!cell) {
        m->errorCode = SP_NO_MEMORY;
        return nullptr;
    }
    if (!m->workReady) return cell;
    m->rowCount[row]++;
    m->cost[row] = costOf(m, row);
    if (m->rowCount[row] == 1 && m->colCount[row] != 0) m->singletonCount--;
    m->colCount[col]++;
    m->cost[col] = costOf(m, col);
    if (m->rowCount[col] != 0 && m->colCount[col] == 1) m->singletonCount--;
    return cell;
}

// The cell at row in the column below start (start's row < row), made as a
// fill-in when absent; null when memory ran out.
SpCell *targetBelow(SpMatrix *m, SpCell *start, int row)
{
    SpCell **link = &start->down;
    while (*link && (*link)->row < row) link = &(*link)->down;
    if (*link && (*link)->row == row) return *link;
    return makeFillin(m, row, start->col, link);
}

void eliminateReal(SpMatrix *m, SpCell *pivot, int step)
{
    if (pivot->real == 0.0) {
        spcMarkSingular(m, step);
        return;
    }
    pivot->real = 1.0 / pivot->real;
    for (SpCell *u = pivot->right; u; u = u->right) {
        u->real *= pivot->real;
        SpCell *target = u;
        for (SpCell *l = pivot->down; l; l = l->down) {
            target = targetBelow(m, target, l->row);
            if (!target) return;
            target->real -= u->real * l->real;
        }
    }
}

void eliminateComplex(SpMatrix *m, SpCell *pivot, int step)
{
    if (spcMag(pivot) == 0.0) {
        spcMarkSingular(m, step);
        return;
    }
    SpComplexValue p = spcRecip({pivot->real, pivot->imag});
    pivot->real = p.re;
    pivot->imag = p.im;
    for (SpCell *u = pivot->right; u; u = u->right) {
        SpComplexValue uv = spcMul({u->real, u->imag}, p);
        u->real = uv.re;
        u->imag = uv.im;
        SpCell *target = u;
        for (SpCell *l = pivot->down; l; l = l->down) {
            target = targetBelow(m, target, l->row);
            if (!target) return;
            SpComplexValue prod = spcMul(uv, {l->real, l->imag});
            target->real -= prod.re;
            target->imag -= prod.im;
        }
    }
}

void eliminate(SpMatrix *m, SpCell *pivot, int step)
{
    if (m->isComplex)
        eliminateComplex(m, pivot, step);
    else
        eliminateReal(m, pivot, step);
}

// Ends an ordering that failed part-way: the exchanges and fill-ins of the
// completed steps stay, but the structure is not closed for a refactorisation
// in this order, so the next factorisation must order afresh.
// Relinks every row and column list in index order after an ordering whose
// exchanges relabelled cells of finished lines.
void endSteps(SpMatrix *m)
{
    m->orderStep = 0;
    if (!m->finishedUnsorted) return;
    m->finishedUnsorted = 0;
    int n = m->size;
    for (int i = 1; i <= n; i++) m->rowHead[i] = nullptr;
    for (int c = n; c >= 1; c--)
        for (SpCell *cell = m->colHead[c]; cell; cell = cell->down) {
            cell->right = m->rowHead[cell->row];
            m->rowHead[cell->row] = cell;
        }
    for (int i = 1; i <= n; i++) m->colHead[i] = nullptr;
    for (int r = n; r >= 1; r--)
        for (SpCell *cell = m->rowHead[r]; cell; cell = cell->right) {
            cell->down = m->colHead[cell->col];
            m->colHead[cell->col] = cell;
        }
}

int orderingFailed(SpMatrix *m)
{
    m->orderNeeded = 1;
    endSteps(m);
    return m->errorCode;
}

// Tries the previous pivot order; returns the first step whose pivot fails
// the relative threshold (size + 1 when every step passed).
int reuseOrder(SpMatrix *m)
{
    int step;
    for (step = 1; step <= m->size; step++) {
        SpCell *pivot = m->diagCells[step];
        if (!pivot) break;
        double largest = colMaxMag(pivot->down);
        if (!(largest * m->relThreshold < spcMag(pivot))) break;
        eliminate(m, pivot, step);
        if (m->errorCode != SP_OK) break;
    }
    return step;
}

template <typename T> bool reserve(T *&array, int count)
{
    auto *grown = static_cast<T *>(spcResize(array, sizeof(T) * count));
    if (!grown) return false;
    array = grown;
    return true;
}

// Lays the factor structure out column by column (see SpCompiled), with an
// index of the entries right of the diagonal by row. False when memory ran out.
bool compileStructure(SpMatrix *m)
{
    SpCompiled &cp = m->compiled;
    int n = m->size, cells = m->cellCount;
    cp.valid = 0;
    if (n + 2 > cp.sizeCapacity) {
        if (!reserve(cp.colStart, n + 2) || !reserve(cp.diagPos, n + 2) ||
            !reserve(cp.upperStart, n + 2))
            return false;
        cp.sizeCapacity = n + 2;
    }
    if (cells > cp.cellCapacity) {
        if (!reserve(cp.rows, cells) || !reserve(cp.cells, cells) ||
            !reserve(cp.values, 2 * cells) || !reserve(cp.upperPos, cells) ||
            !reserve(cp.upperCol, cells))
            return false;
        cp.cellCapacity = cells;
    }
    int pos = 0;
    for (int k = 1; k <= n; k++) {
        cp.colStart[k] = pos;
        for (SpCell *c = m->colHead[k]; c; c = c->down) {
            if (c == m->diagCells[k]) cp.diagPos[k] = pos;
            cp.rows[pos] = c->row;
            cp.cells[pos++] = c;
        }
    }
    cp.colStart[n + 1] = pos;
    // Entries right of the diagonal, row by row: count, then place by column.
    for (int i = 0; i <= n + 1; i++) cp.upperStart[i] = 0;
    for (int k = 1; k <= n; k++)
        for (int p = cp.colStart[k]; p < cp.diagPos[k]; p++) cp.upperStart[cp.rows[p] + 1]++;
    for (int i = 1; i <= n; i++) cp.upperStart[i + 1] += cp.upperStart[i];
    int *fill = m->rowCount;  // free after the ordering
    for (int i = 1; i <= n; i++) fill[i] = cp.upperStart[i];
    for (int k = 1; k <= n; k++)
        for (int p = cp.colStart[k]; p < cp.diagPos[k]; p++) {
            int at = fill[cp.rows[p]]++;
            cp.upperPos[at] = p;
            cp.upperCol[at] = k;
        }
    cp.valid = 1;
    return true;
}

// Copies the factors from the cells into the contiguous values.
void copyValues(SpMatrix *m, int begin, int end)
{
    const SpCompiled &cp = m->compiled;
    if (m->isComplex) {
        for (int p = begin; p < end; p++) {
            cp.values[2 * p] = cp.cells[p]->real;
            cp.values[2 * p + 1] = cp.cells[p]->imag;
        }
    } else {
        for (int p = begin; p < end; p++) cp.values[p] = cp.cells[p]->real;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Ordering and factorisation
// ---------------------------------------------------------------------------

int spOrderAndFactor(SpMatrix *matrix, double *rhs, double relThreshold, double absThreshold,
                     int diagPivoting)
{
    SP_CHECK(matrix);
    SpMatrix *m = matrix;
    SP_ASSERT(m->errorCode >= 0 && m->errorCode <= 100 && !m->isFactored);
    m->errorCode = SP_OK;
    if (relThreshold <= 0.0 || relThreshold > 1.0) relThreshold = m->relThreshold;
    if (absThreshold < 0.0) absThreshold = m->absThreshold;
    m->relThreshold = relThreshold;
    m->absThreshold = absThreshold;

    int step = 1;
    if (!m->orderNeeded) {
        step = reuseOrder(m);
        if (m->errorCode != SP_OK) return orderingFailed(m);
    }
    bool reordered = step <= m->size;
    if (reordered) {
        m->compiled.valid = 0;
        if (!m->rowListsBuilt) spcLinkRows(m);
        if (!m->workReady) spcCreateInternalVectors(m);
        if (m->errorCode != SP_OK) return orderingFailed(m);
        beginSteps(m, step);
        countActive(m, rhs, step);
        formCosts(m, step);
        for (; step <= m->size; step++) {
            SpCell *pivot = pickPivot(m, step, diagPivoting);
            if (!pivot) {
                spcMarkSingular(m, step);
                return orderingFailed(m);
            }
            bringPivotToStep(m, pivot, step);
            eliminate(m, pivot, step);
            if (m->errorCode != SP_OK) return orderingFailed(m);
            updateCosts(m, pivot);
            finishStep(m, step);
        }
        endSteps(m);
    }
    // A new order: lay the structure out (it needs memory like the ordering).
    if ((reordered || !m->compiled.valid) && !compileStructure(m)) {
        m->errorCode = SP_NO_MEMORY;
        return orderingFailed(m);
    }
    copyValues(m, 0, m->compiled.colStart[m->size + 1]);
    m->orderNeeded = 0;
    m->wasOrdered = 1;
    m->isFactored = 1;
    return m->errorCode;
}

// ---------------------------------------------------------------------------
// Row and column exchanges
// ---------------------------------------------------------------------------

void spcRowExchange(SpMatrix *matrix, int row1, int row2)
{
    SpMatrix *m = matrix;
    exchangeLines<&SpCell::right, &SpCell::col, &SpCell::down, &SpCell::row, colStart>(
        m, row1, row2, m->rowHead, m->rowDone, m->rowCount, m->intToExtRow, m->extToIntRow);
}

void spcColExchange(SpMatrix *matrix, int col1, int col2)
{
    SpMatrix *m = matrix;
    exchangeLines<&SpCell::down, &SpCell::row, &SpCell::right, &SpCell::col, rowStart>(
        m, col1, col2, m->colHead, m->colDone, m->colCount, m->intToExtCol, m->extToIntCol);
}

// ---------------------------------------------------------------------------
// Refactorisation in the existing order
// ---------------------------------------------------------------------------

static int markZeroPivot(SpMatrix *m, int step) { return spcMarkSingular(m, step); }

// Column k with direct addressing: the column's values are scattered into the
// dense scratch vector, updated by index from the contiguous copies of the
// earlier columns, and gathered back into the cells and the copies.
static bool refactorColumnDirectReal(SpMatrix *m, int k)
{
    const SpCompiled &cp = m->compiled;
    double *slot = m->workVector, *val = cp.values;
    int begin = cp.colStart[k], diag = cp.diagPos[k], end = cp.colStart[k + 1];
    for (int p = begin; p < end; p++) slot[cp.rows[p]] = cp.cells[p]->real;
    for (int p = begin; p < diag; p++) {
        int i = cp.rows[p];
        double mult = slot[i] * val[cp.diagPos[i]];
        val[p] = cp.cells[p]->real = mult;
        for (int q = cp.diagPos[i] + 1, last = cp.colStart[i + 1]; q < last; q++)
            slot[cp.rows[q]] -= mult * val[q];
    }
    for (int q = diag + 1; q < end; q++) val[q] = cp.cells[q]->real = slot[cp.rows[q]];
    if (slot[k] == 0.0) return false;
    val[diag] = cp.cells[diag]->real = 1.0 / slot[k];
    return true;
}

// Column k with indirect addressing: the column's values are taken into its
// own contiguous copy, each row is mapped to the position of the column's
// entry there, and the update goes through those references.
static bool refactorColumnIndirectReal(SpMatrix *m, int k)
{
    const SpCompiled &cp = m->compiled;
    double *val = cp.values;
    int *ref = m->workPos;
    int begin = cp.colStart[k], diag = cp.diagPos[k], end = cp.colStart[k + 1];
    for (int p = begin; p < end; p++) {
        val[p] = cp.cells[p]->real;
        ref[cp.rows[p]] = p;
    }
    for (int p = begin; p < diag; p++) {
        int d = cp.diagPos[cp.rows[p]];
        double mult = val[p] *= val[d];
        for (int q = d + 1, last = cp.colStart[cp.rows[p] + 1]; q < last; q++)
            val[ref[cp.rows[q]]] -= mult * val[q];
    }
    for (int p = begin; p < end; p++) cp.cells[p]->real = val[p];
    if (val[diag] == 0.0) return false;
    val[diag] = cp.cells[diag]->real = 1.0 / val[diag];
    return true;
}

static bool refactorColumnDirectComplex(SpMatrix *m, int k)
{
    const SpCompiled &cp = m->compiled;
    double *slot = m->workVector, *val = cp.values;
    int begin = cp.colStart[k], diag = cp.diagPos[k], end = cp.colStart[k + 1];
    for (int p = begin; p < end; p++) {
        slot[2 * cp.rows[p]] = cp.cells[p]->real;
        slot[2 * cp.rows[p] + 1] = cp.cells[p]->imag;
    }
    for (int p = begin; p < diag; p++) {
        int i = cp.rows[p], d = cp.diagPos[i];
        SpComplexValue mult = spcMul({slot[2 * i], slot[2 * i + 1]}, {val[2 * d], val[2 * d + 1]});
        val[2 * p] = cp.cells[p]->real = mult.re;
        val[2 * p + 1] = cp.cells[p]->imag = mult.im;
        for (int q = d + 1, last = cp.colStart[i + 1]; q < last; q++) {
            SpComplexValue prod = spcMul(mult, {val[2 * q], val[2 * q + 1]});
            slot[2 * cp.rows[q]] -= prod.re;
            slot[2 * cp.rows[q] + 1] -= prod.im;
        }
    }
    for (int q = diag + 1; q < end; q++) {
        val[2 * q] = cp.cells[q]->real = slot[2 * cp.rows[q]];
        val[2 * q + 1] = cp.cells[q]->imag = slot[2 * cp.rows[q] + 1];
    }
    if (std::fabs(slot[2 * k]) + std::fabs(slot[2 * k + 1]) == 0.0) return false;
    SpComplexValue r = spcRecip({slot[2 * k], slot[2 * k + 1]});
    val[2 * diag] = cp.cells[diag]->real = r.re;
    val[2 * diag + 1] = cp.cells[diag]->imag = r.im;
    return true;
}

static bool refactorColumnIndirectComplex(SpMatrix *m, int k)
{
    const SpCompiled &cp = m->compiled;
    double *val = cp.values;
    int *ref = m->workPos;
    int begin = cp.colStart[k], diag = cp.diagPos[k], end = cp.colStart[k + 1];
    for (int p = begin; p < end; p++) {
        val[2 * p] = cp.cells[p]->real;
        val[2 * p + 1] = cp.cells[p]->imag;
        ref[cp.rows[p]] = p;
    }
    for (int p = begin; p < diag; p++) {
        int d = cp.diagPos[cp.rows[p]];
        SpComplexValue mult = spcMul({val[2 * p], val[2 * p + 1]}, {val[2 * d], val[2 * d + 1]});
        val[2 * p] = mult.re;
        val[2 * p + 1] = mult.im;
        for (int q = d + 1, last = cp.colStart[cp.rows[p] + 1]; q < last; q++) {
            SpComplexValue prod = spcMul(mult, {val[2 * q], val[2 * q + 1]});
            int t = ref[cp.rows[q]];
            val[2 * t] -= prod.re;
            val[2 * t + 1] -= prod.im;
        }
    }
    for (int p = begin; p < end; p++) {
        cp.cells[p]->real = val[2 * p];
        cp.cells[p]->imag = val[2 * p + 1];
    }
    if (std::fabs(val[2 * diag]) + std::fabs(val[2 * diag + 1]) == 0.0) return false;
    SpComplexValue r = spcRecip({val[2 * diag], val[2 * diag + 1]});
    val[2 * diag] = cp.cells[diag]->real = r.re;
    val[2 * diag + 1] = cp.cells[diag]->imag = r.im;
    return true;
}

int spFactor(SpMatrix *matrix)
{
    SP_CHECK(matrix);
    SpMatrix *m = matrix;
    SP_ASSERT(m->errorCode >= 0 && m->errorCode <= 100 && !m->isFactored);
    if (m->orderNeeded) return spOrderAndFactor(m, nullptr, 0.0, 0.0, 1);
    if (!m->partitionChosen) spPartition(m, SP_PARTITION_DEFAULT);
    if (!m->workReady) {
        spcCreateInternalVectors(m);
        if (m->errorCode != SP_OK) return m->errorCode;
    }
    SP_ASSERT(m->compiled.valid);  // every ordering lays the structure out
    bool complex = m->isComplex;
    const int *direct = complex ? m->cplxDirect : m->realDirect;
    for (int k = 1; k <= m->size; k++) {
        bool ok;
        if (direct[k])
            ok = complex ? refactorColumnDirectComplex(m, k) : refactorColumnDirectReal(m, k);
        else
            ok = complex ? refactorColumnIndirectComplex(m, k) : refactorColumnIndirectReal(m, k);
        if (!ok) return markZeroPivot(m, k);
    }
    m->isFactored = 1;
    m->errorCode = SP_OK;
    return SP_OK;
}

// ---------------------------------------------------------------------------
// Addressing partition
// ---------------------------------------------------------------------------

// Chooses direct or indirect addressing per column by counting the operations
// of each: the dense scatter and gather pays off in columns with many updates.
static void partitionAuto(SpMatrix *m)
{
    int n = m->size;
    int *below = m->colCount;  // cells below the diagonal of each column
    for (int k = 1; k <= n; k++) {
        int count = 0;
        if (m->diagCells[k])
            for (SpCell *c = m->diagCells[k]->down; c; c = c->down) count++;
        below[k] = count;
    }
    for (int k = 1; k <= n; k++) {
        Cost nc = 0, nm = 0, no = 0;
        for (SpCell *c = m->colHead[k]; c; c = c->down) {
            nc++;
            if (c->row < k) {
                nm++;
                no += below[c->row];
            }
        }
        m->realDirect[k] = nm + no > 3 * nc - 2 * nm;
        m->cplxDirect[k] = nm + no > 7 * nc - 4 * nm;
    }
}

void spPartition(SpMatrix *matrix, int mode)
{
    SP_CHECK(matrix);
    SpMatrix *m = matrix;
    if (m->partitionChosen) return;
    if (mode == SP_PARTITION_DEFAULT) mode = SP_PARTITION_AUTO;
    SP_ASSERT(mode == SP_PARTITION_DIRECT || mode == SP_PARTITION_INDIRECT ||
              mode == SP_PARTITION_AUTO);
    if (!m->workReady) {
        spcCreateInternalVectors(m);
        if (m->errorCode != SP_OK) return;
    }
    m->partitionChosen = 1;
    if (mode == SP_PARTITION_AUTO) {
        partitionAuto(m);
        return;
    }
    int flag = mode == SP_PARTITION_DIRECT;
    for (int k = 1; k <= m->size; k++) m->realDirect[k] = m->cplxDirect[k] = flag;
}
