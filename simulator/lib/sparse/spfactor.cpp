// Sparse matrix factorisation: elimination in place (while ordering and in
// a fixed order), the factor layout, refactorisation and the addressing
// partition. The pivot order comes from the ordering (sporder.cpp).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "spdefs.h"

#define SP_MODULE "spfactor"

namespace {

// ---------------------------------------------------------------------------
// Elimination
// ---------------------------------------------------------------------------

// Creates the fill-in at (row, col) where link points and counts it. During
// an ordering it goes to the front of its row (and into the active arrays);
// otherwise to its place in index order.
SpLink makeFillin(SpMatrix *m, int row, int col, SpLink *link)
{
    SpLink *rowLink = m->orderStep ? &m->rowHead[row] : nullptr;
    SpCell *cell = spcCreateElementFrom(m, row, col, link, 1, rowLink);
    if (!cell || !spcNoteFillin(m, *link)) { // the new cell is where link points
        m->errorCode = SP_NO_MEMORY;
        return nullptr;
    }
    return *link;
}

// The cell at row in the column below start (start's row < row, lists in
// index order), made as a fill-in when absent; null when memory ran out.
SpLink targetBelow(SpMatrix *m, SpLink start, int row)
{
    SpLink *link = &start->down;
    while (*link && (*link)->row < row)
        link = &(*link)->down;
    if (*link && (*link)->row == row) return *link;
    return makeFillin(m, row, start->col, link);
}

// The arithmetic of one elimination step: the pivot becomes its reciprocal,
// each cell u right of it is multiplied by that, and each target at (row of
// l, column of u) loses u × l. The complex parts exist in complex mode.
struct RealArith {
    static bool isZero(SpLink p) { return p->real == 0.0; }
    static void invert(SpLink p) { p->real = 1.0 / p->real; }
    static void scale(SpLink u, SpLink p) { u->real *= p->real; }
    static void update(SpLink target, SpLink u, SpLink l) { target->real -= u->real * l->real; }
};

struct ComplexArith {
    static SpComplexValue get(SpLink c) { return {c->real, spcImag(c)}; }
    static void put(SpLink c, SpComplexValue v)
    {
        c->real = v.re;
        spcImag(c) = v.im;
    }
    static bool isZero(SpLink p) { return std::fabs(p->real) + std::fabs(spcImag(p)) == 0.0; }
    static void invert(SpLink p) { put(p, spcRecip(get(p))); }
    static void scale(SpLink u, SpLink p) { put(u, spcMul(get(u), get(p))); }
    static void update(SpLink target, SpLink u, SpLink l)
    {
        SpComplexValue prod = spcMul(get(u), get(l));
        target->real -= prod.re;
        spcImag(target) -= prod.im;
    }
};

// Elimination in a fixed order (lists in index order): each target is found
// by walking u's column down from u in step with the pivot's column.
template <typename Arith> void eliminateInOrder(SpMatrix *m, SpLink pivot)
{
    for (SpLink u = pivot->right; SpCell *uc = u; u = uc->right) {
        Arith::scale(u, pivot);
        SpLink target = u;
        for (SpLink l = pivot->down; SpCell *lc = l; l = lc->down) {
            target = targetBelow(m, target, lc->row);
            if (!target) return;
            Arith::update(target, u, l);
        }
    }
}

// Elimination while ordering (active parts in no order): the rows of u's
// active column are mapped to their cells through rowCell, u leaves the
// array, and each target is looked up in the map (a stale entry is
// recognised by its position) or made as a fill-in.
template <typename Arith> void eliminateOrdering(SpMatrix *m, SpLink pivot, int step)
{
    SpActiveLines &cols = m->activeCols;
    const SpLink *pivotColumn = cols.cells[step];
    int pivotCount = cols.count[step];
    const SpLink *pivotRow = m->activeRows.cells[step];
    int pivotRowCount = m->activeRows.count[step];
    for (int k = 0; k < pivotRowCount; k++) {
        SpLink u = pivotRow[k];
        int col = u->col;
        if (col <= step) continue;
        Arith::scale(u, pivot);
        SpLink *cells = cols.cells[col];
        int count = cols.count[col], at = 0;
        for (int p = 0; p < count; p++) {
            SpCell *c = cells[p];
            m->rowCell[c->row] = cells[p];
            if (cells[p].reference() == u.reference()) at = p;
        }
        cells[at] = cells[count - 1];
        cols.count[col] = count - 1;
        for (int q = 0; q < pivotCount; q++) {
            SpLink l = pivotColumn[q];
            if (l.reference() == pivot.reference()) continue;
            int row = l->row;
            SpLink target = m->rowCell[row];
            if (!target || target->row != row || target->col != col) {
                target = makeFillin(m, row, col, &m->colHead[col]);
                if (!target) return;
            }
            Arith::update(target, u, l);
        }
    }
}

template <typename Arith> void eliminateWith(SpMatrix *m, SpLink pivot, int step)
{
    if (Arith::isZero(pivot)) {
        spcMarkSingular(m, step);
        return;
    }
    Arith::invert(pivot);
    if (m->orderStep)
        eliminateOrdering<Arith>(m, pivot, step);
    else
        eliminateInOrder<Arith>(m, pivot);
}

void eliminate(SpMatrix *m, SpLink pivot, int step)
{
    if (m->isComplex)
        eliminateWith<ComplexArith>(m, pivot, step);
    else
        eliminateWith<RealArith>(m, pivot, step);
}

// Ends an ordering that failed part-way: the exchanges and fill-ins of the
// completed steps stay, but the structure is not closed for a refactorisation
// in this order, so the next factorisation must order afresh.
int orderingFailed(SpMatrix *m)
{
    m->orderNeeded = 1;
    spcEndOrdering(m);
    return m->errorCode;
}

// Tries the previous pivot order; returns the first step whose pivot fails
// the relative threshold (size + 1 when every step passed).
int reuseOrder(SpMatrix *m)
{
    int step;
    for (step = 1; step <= m->size; step++) {
        SpLink pivot = m->diagCells[step];
        if (!pivot) break;
        double largest = spcColMaxMag(m, pivot->down);
        if (!(largest * m->relThreshold < spcMag(m, pivot))) break;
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

// Calls fn(cell, position) for the positions from begin up to end (end the
// first position of a column), in position order, while it returns true;
// gives the position where it returned false, else end. The cells come from
// the table of cells where the layout keeps one, else from the column
// lists: the layout is made from the lists in index order, and any change
// of structure afterwards orders and lays out again.
template <typename Fn> int eachCellWhile(SpMatrix *m, int begin, int end, Fn fn)
{
    const SpCompiled &cp = m->compiled;
    if (begin >= end) return end;
    if (cp.cells) {
        SpCell *const *cells = cp.cells;
#pragma GCC unroll 4
        for (int p = begin; p < end; p++)
            if (!fn(cells[p], p)) return p;
        return end;
    }
    int k = 1;
    while (cp.colStart[k + 1] <= begin) // the column of begin
        k++;
    for (int p = cp.colStart[k]; p < end; k++)
        for (SpCell *c = m->colHead[k]; c; c = c->down, p++)
            if (p >= begin && !fn(c, p)) return p;
    return end;
}

template <typename Fn> void eachCell(SpMatrix *m, Fn fn)
{
    eachCellWhile(m, 0, m->compiled.colStart[m->size + 1], [&fn](SpCell *c, int p) {
        fn(c, p);
        return true;
    });
}

// The same with the cells' links, which give their imaginary parts: from the
// table of links beside the table of cells (linksReady), else the lists.
template <typename Fn> void eachLinkOfColumn(SpMatrix *m, int k, Fn fn)
{
    const SpCompiled &cp = m->compiled;
    int p = cp.colStart[k];
    if (cp.cells) {
        for (int end = cp.colStart[k + 1]; p < end; p++)
            fn(cp.links[p], cp.cells[p], p);
        return;
    }
    for (SpLink c = m->colHead[k]; SpCell *cell = c; c = cell->down)
        fn(c, cell, p++);
}

// Makes the table of links of a layout that keeps a table of cells; false
// (errorCode SP_NO_MEMORY) when memory ran out.
bool linksReady(SpMatrix *m)
{
    SpCompiled &cp = m->compiled;
    if (!cp.cells || cp.links) return true;
    if (!reserve(cp.links, cp.cellCapacity)) {
        m->errorCode = SP_NO_MEMORY;
        return false;
    }
    int pos = 0;
    for (int k = 1; k <= m->size; k++)
        for (SpLink c = m->colHead[k]; SpCell *cell = c; c = cell->down)
            cp.links[pos++] = c;
    return true;
}

// The positions the real refactorisation updates, in the order it updates
// them: in each column, each entry above the diagonal (row i) updates the
// entries of the column in the rows of column i's entries below its
// diagonal. Found here once, they spare each refactorisation mapping the
// rows of every column it updates. Kept only while there are no more
// updates than positions (circuits with little fill-in), at most an int a
// position; else the refactorisation maps the rows. False when memory ran
// out.
bool layTargets(SpMatrix *m)
{
    SpCompiled &cp = m->compiled;
    const int *colStart = cp.colStart, *diagPos = cp.diagPos, *rows = cp.rows;
    int n = m->size;
    std::int64_t count = 0;
    for (int k = 1; k <= n; k++)
        for (int p = colStart[k]; p < diagPos[k]; p++)
            count += colStart[rows[p] + 1] - diagPos[rows[p]] - 1;
    if (count > colStart[n + 1]) {
        spcFree(cp.targets);
        cp.targets = nullptr;
        cp.targetRoom = 0;
        return true;
    }
    if (count >= cp.targetRoom) {
        if (!reserve(cp.targets, static_cast<int>(count) + 1)) return false;
        cp.targetRoom = static_cast<int>(count) + 1;
    }
    int *ref = m->workPos, *target = cp.targets;
    for (int k = 1; k <= n; k++) {
        int begin = colStart[k], diag = diagPos[k], end = colStart[k + 1];
        if (begin == diag) continue;
        for (int p = begin + 1; p < end; p++)
            ref[rows[p]] = p;
        for (int p = begin; p < diag; p++)
            for (int q = diagPos[rows[p]] + 1, last = colStart[rows[p] + 1]; q < last; q++)
                *target++ = ref[rows[q]];
    }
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
    bool grew = cells > cp.cellCapacity;
    if (grew) {
        if (!reserve(cp.rows, cells) || !reserve(cp.values, 2 * cells) ||
            !reserve(cp.loaded, cells) || !reserve(cp.upperPos, cells) ||
            !reserve(cp.upperCol, cells))
            return false;
        cp.cellCapacity = cells;
    }
    // Short columns are walked through their lists; long ones (fill-ins)
    // through a table, as a walk waits on each cell in turn.
    bool table = cells > SP_CELL_TABLE_FROM * n;
    spcFree(cp.links); // made again by the first complex use (linksReady)
    cp.links = nullptr;
    if (!table) {
        spcFree(cp.cells);
        cp.cells = nullptr;
    } else if ((grew || !cp.cells) && !reserve(cp.cells, cp.cellCapacity)) {
        return false;
    }
    cp.loadedValid = 0;
    int pos = 0;
    for (int k = 1; k <= n; k++) {
        cp.colStart[k] = pos;
        for (SpCell *c = m->colHead[k]; c; c = c->down) {
            if (c == m->diagCells[k]) cp.diagPos[k] = pos;
            if (table) cp.cells[pos] = c;
            cp.rows[pos++] = c->row;
        }
    }
    cp.colStart[n + 1] = pos;
    // Entries right of the diagonal, row by row: count, then place by column.
    for (int i = 0; i <= n + 1; i++)
        cp.upperStart[i] = 0;
    for (int k = 1; k <= n; k++)
        for (int p = cp.colStart[k]; p < cp.diagPos[k]; p++)
            cp.upperStart[cp.rows[p] + 1]++;
    for (int i = 1; i <= n; i++)
        cp.upperStart[i + 1] += cp.upperStart[i];
    int *fill = m->workPos; // free after the ordering
    for (int i = 1; i <= n; i++)
        fill[i] = cp.upperStart[i];
    for (int k = 1; k <= n; k++)
        for (int p = cp.colStart[k]; p < cp.diagPos[k]; p++) {
            int at = fill[cp.rows[p]]++;
            cp.upperPos[at] = p;
            cp.upperCol[at] = k;
        }
    if (!layTargets(m)) return false;
    cp.valid = 1;
    return true;
}

// Copies the cells' values into the contiguous values: the factors after an
// ordering, the loaded matrix for a refactorisation that keeps no copy.
void copyValues(SpMatrix *m)
{
    const SpCompiled &cp = m->compiled;
    if (!m->isComplex) {
        eachCell(m, [&](const SpCell *c, int p) { cp.values[p] = c->real; });
        return;
    }
    for (int k = 1; k <= m->size; k++)
        eachLinkOfColumn(m, k, [&](SpLink c, SpCell *cell, int p) {
            cp.values[2 * p] = cell->real;
            cp.values[2 * p + 1] = spcImag(c);
        });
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
    if (m->isComplex && !spcMakeImag(m)) return m->errorCode;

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
        if (!spcBeginOrdering(m, rhs, step)) return orderingFailed(m);
        for (; step <= m->size; step++) {
            SpLink pivot = spcPickPivot(m, step, diagPivoting);
            if (!pivot) {
                spcMarkSingular(m, step);
                return orderingFailed(m);
            }
            spcBringPivotToStep(m, pivot, step);
            eliminate(m, pivot, step);
            if (m->errorCode != SP_OK) return orderingFailed(m);
            spcUpdateCosts(m, pivot, step);
            m->orderStep = step + 1;
        }
        spcEndOrdering(m);
    }
    // A new order: lay the structure out (it needs memory like the ordering).
    if (!m->workReady) spcCreateInternalVectors(m);
    if ((reordered || !m->compiled.valid) && (!m->workReady || !compileStructure(m))) {
        m->errorCode = SP_NO_MEMORY;
        return orderingFailed(m);
    }
    if (m->isComplex && !linksReady(m)) return orderingFailed(m);
    copyValues(m);
    m->compiled.loadedValid = 0;
    m->compiled.loadedKept = 0;
    m->factorsReused = 0;
    m->orderNeeded = 0;
    m->wasOrdered = 1;
    m->isFactored = 1;
    return m->errorCode;
}

// ---------------------------------------------------------------------------
// Refactorisation in the existing order
// ---------------------------------------------------------------------------

static int markZeroPivot(SpMatrix *m, int step)
{
    return spcMarkSingular(m, step);
}

// The bits of a cell's value, to compare values bit for bit (-0.0 is not
// 0.0, and a NaN is itself).
static std::uint64_t bitsOf(const SpCell *c)
{
    std::uint64_t bits;
    std::memcpy(&bits, &c->real, sizeof bits);
    return bits;
}

// Takes the cells' values into `loaded` and into the contiguous values to be
// factored; true, leaving the contiguous values (the present factors) as
// they are, when the cells hold bit for bit the values those factors were
// made from. A Newton iteration of a linear circuit loads the same matrix
// again, whose factors would come out the same. The cells are compared up
// to the first that differs and copied from there on; the positions before
// it take their values from `loaded`.
static bool takeLoaded(SpMatrix *m)
{
    SpCompiled &cp = m->compiled;
    auto *loaded = reinterpret_cast<std::uint64_t *>(cp.loaded);
    auto *val = reinterpret_cast<std::uint64_t *>(cp.values);
    int end = cp.colStart[m->size + 1], changed = 0;
    if (cp.loadedValid) {
        changed =
            eachCellWhile(m, 0, end, [loaded](SpCell *c, int p) { return bitsOf(c) == loaded[p]; });
        if (changed == end) return true;
    }
    for (int p = 0; p < changed; p++)
        val[p] = loaded[p];
    eachCellWhile(m, changed, end, [loaded, val](SpCell *c, int p) {
        val[p] = loaded[p] = bitsOf(c);
        return true;
    });
    return false;
}

// Puts the factors of the positions before end into their cells.
static void storeFactorsReal(SpMatrix *m, int end)
{
    const double *val = m->compiled.values;
    eachCellWhile(m, 0, end, [val](SpCell *c, int p) {
        c->real = val[p];
        return true;
    });
}

// Updates and inverts the columns in turn on the contiguous values, which
// hold the loaded matrix; the step whose pivot is zero, or 0. Direct
// addressing scatters a column into the dense scratch vector, updates it by
// row and gathers it back; indirect addressing updates the positions of the
// table of targets where the layout has one, else maps each row to the
// position of the column's entry and updates through those references,
// keeping the pivot's value as it is updated, and takes the reciprocal
// pivot of the column just before from a register: each column waits on
// the one before, and reading back what was just stored would lengthen that
// chain. A column whose pivot is zero is left as its update made it, with
// the pivot not inverted. Kept out of line: inlined into spFactor its loops
// had fewer registers and spilled.
template <bool Table> [[gnu::noinline]] static int eliminateColumnsReal(SpMatrix *m)
{
    const SpCompiled &cp = m->compiled;
    const int *colStart = cp.colStart, *diagPos = cp.diagPos, *rows = cp.rows;
    const bool *direct = m->realDirect;
    double *val = cp.values, *slot = m->workVector;
    int *ref = m->workPos;
    const int *target = cp.targets; // the table's next target
    double recipBefore = 0.0;
    for (int k = 1, n = m->size; k <= n; k++) {
        int begin = colStart[k], diag = diagPos[k], end = colStart[k + 1];
        double pivot;
        if (direct[k]) {
            for (int p = begin; p < end; p++)
                slot[rows[p]] = val[p];
            for (int p = begin; p < diag; p++) {
                int i = rows[p];
                double mult = slot[i] * val[diagPos[i]];
                val[p] = mult;
                int first = diagPos[i] + 1, last = colStart[i + 1];
                for (int q = first; q < last; q++)
                    slot[rows[q]] -= mult * val[q];
                if (Table) target += last - first;
            }
            for (int q = diag + 1; q < end; q++)
                val[q] = slot[rows[q]];
            pivot = slot[k];
        } else {
            // The rows updated lie below the first entry's row.
            if (!Table && begin < diag)
                for (int p = begin + 1; p < end; p++)
                    ref[rows[p]] = p;
            pivot = val[diag];
            for (int p = begin; p < diag; p++) {
                int i = rows[p], first = diagPos[i] + 1, last = colStart[i + 1];
                double recip = i == k - 1 ? recipBefore : val[first - 1];
                double mult = val[p] *= recip;
                for (int q = first; q < last; q++) {
                    int t = Table ? *target++ : ref[rows[q]];
                    double v = val[t] - mult * val[q];
                    val[t] = v;
                    if (t == diag) pivot = v;
                }
            }
        }
        if (pivot == 0.0) return k;
        recipBefore = val[diag] = 1.0 / pivot;
    }
    return 0;
}

// Real refactorisation: the loaded values are taken into the contiguous
// copy (and into `loaded` when keep), factored there and stored into the
// cells in one pass. At a zero pivot the cells of the steps before it and
// of its column get what the factorisation made of them. The first
// refactorisation after an ordering has nothing to compare with, and a
// linear circuit's operating point ends with it: it keeps no copy of its
// values (keep is false), so that copy is not touched for nothing (19 MB for
// a million resistors). The ones after it keep and compare.
static int refactorReal(SpMatrix *m, bool keep)
{
    SpCompiled &cp = m->compiled;
    int end = cp.colStart[m->size + 1];
    if (!keep) {
        cp.loadedValid = 0;
        copyValues(m);
    } else if (takeLoaded(m)) {
        storeFactorsReal(m, end);
        m->factorsReused = 1;
        return SP_OK;
    }
    int failed = cp.targets ? eliminateColumnsReal<true>(m) : eliminateColumnsReal<false>(m);
    storeFactorsReal(m, failed ? cp.colStart[failed + 1] : end);
    if (failed) {
        cp.loadedValid = 0;
        return markZeroPivot(m, failed);
    }
    cp.loadedValid = keep;
    cp.loadedKept = 1;
    return SP_OK;
}

static void storeColumnComplex(SpMatrix *m, int k, bool withDiag)
{
    const double *val = m->compiled.values;
    int diag = m->compiled.diagPos[k];
    eachLinkOfColumn(m, k, [&](SpLink c, SpCell *cell, int p) {
        if (withDiag || p != diag) {
            cell->real = val[2 * p];
            spcImag(c) = val[2 * p + 1];
        }
    });
}

// Puts the reciprocal of the complex pivot (re, im) at at[0], at[1]; false,
// leaving them, when the pivot is zero.
static bool reciprocalPivot(double re, double im, double *at)
{
    if (std::fabs(re) + std::fabs(im) == 0.0) return false;
    SpComplexValue r = spcRecip({re, im});
    at[0] = r.re;
    at[1] = r.im;
    return true;
}

static bool refactorColumnDirectComplex(SpMatrix *m, int k)
{
    const SpCompiled &cp = m->compiled;
    double *slot = m->workVector, *val = cp.values;
    int begin = cp.colStart[k], diag = cp.diagPos[k], end = cp.colStart[k + 1];
    eachLinkOfColumn(m, k, [&](SpLink c, SpCell *cell, int p) {
        slot[2 * cp.rows[p]] = cell->real;
        slot[2 * cp.rows[p] + 1] = spcImag(c);
    });
    for (int p = begin; p < diag; p++) {
        int i = cp.rows[p], d = cp.diagPos[i];
        SpComplexValue mult = spcMul({slot[2 * i], slot[2 * i + 1]}, {val[2 * d], val[2 * d + 1]});
        val[2 * p] = mult.re;
        val[2 * p + 1] = mult.im;
        for (int q = d + 1, last = cp.colStart[i + 1]; q < last; q++) {
            SpComplexValue prod = spcMul(mult, {val[2 * q], val[2 * q + 1]});
            slot[2 * cp.rows[q]] -= prod.re;
            slot[2 * cp.rows[q] + 1] -= prod.im;
        }
    }
    for (int q = diag + 1; q < end; q++) {
        val[2 * q] = slot[2 * cp.rows[q]];
        val[2 * q + 1] = slot[2 * cp.rows[q] + 1];
    }
    bool ok = reciprocalPivot(slot[2 * k], slot[2 * k + 1], &val[2 * diag]);
    storeColumnComplex(m, k, ok);
    return ok;
}

static bool refactorColumnIndirectComplex(SpMatrix *m, int k)
{
    const SpCompiled &cp = m->compiled;
    double *val = cp.values;
    int *ref = m->workPos;
    int begin = cp.colStart[k], diag = cp.diagPos[k];
    eachLinkOfColumn(m, k, [&](SpLink c, SpCell *cell, int p) {
        val[2 * p] = cell->real;
        val[2 * p + 1] = spcImag(c);
        ref[cp.rows[p]] = p;
    });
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
    bool ok = reciprocalPivot(val[2 * diag], val[2 * diag + 1], &val[2 * diag]);
    storeColumnComplex(m, k, true);
    return ok;
}

// Complex refactorisation, column by column from the cells into the
// contiguous copy and back.
static int refactorComplex(SpMatrix *m)
{
    if (!spcMakeImag(m) || !linksReady(m)) return m->errorCode;
    m->compiled.loadedValid = 0;
    const bool *direct = m->cplxDirect;
    for (int k = 1; k <= m->size; k++) {
        bool ok =
            direct[k] ? refactorColumnDirectComplex(m, k) : refactorColumnIndirectComplex(m, k);
        if (!ok) return markZeroPivot(m, k);
    }
    return SP_OK;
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
    SP_ASSERT(m->compiled.valid); // every ordering lays the structure out
    m->factorsReused = 0;
    int status = m->isComplex ? refactorComplex(m) : refactorReal(m, m->compiled.loadedKept);
    if (status != SP_OK) return status;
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
    int *below = m->workPos; // cells below the diagonal of each column; free before refactoring
    for (int k = 1; k <= n; k++) {
        int count = 0;
        if (m->diagCells[k])
            for (SpCell *c = m->diagCells[k]->down; c; c = c->down)
                count++;
        below[k] = count;
    }
    for (int k = 1; k <= n; k++) {
        std::int64_t nc = 0, nm = 0, no = 0;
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
    bool flag = mode == SP_PARTITION_DIRECT;
    for (int k = 1; k <= m->size; k++)
        m->realDirect[k] = m->cplxDirect[k] = flag;
}
