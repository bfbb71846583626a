// Sparse matrix building: external numbers to internal ones, finding and
// creating cells, linking the rows, clearing values and the mode flags.
#include <algorithm>

#include "spdefs.h"

#define SP_MODULE "spbuild"

// ---------------------------------------------------------------------------
// External to internal numbers
// ---------------------------------------------------------------------------

// Gives external number ext its internal number (the same for its row and its
// column) when it has none yet; false when memory ran out.
static bool assignInternal(SpMatrix *m, int ext, const int *map)
{
    if (map[ext] != -1) return true;
    int next = m->lastInternal + 1;
    if (next > m->size && !spcGrowInternal(m, next)) return false;
    m->lastInternal = next;
    m->extToIntRow[ext] = m->extToIntCol[ext] = next;
    m->intToExtRow[next] = m->intToExtCol[next] = ext;
    return true;
}

// Translates an external (row, col) into internal numbers, assigning new ones
// and growing the matrix as needed; false when memory ran out.
bool spcMapToInternal(SpMatrix *m, int *row, int *col)
{
    int largest = std::max(*row, *col);
    if (largest > m->extSize && !spcGrowExternal(m, largest)) return false;
    if (!assignInternal(m, *row, m->extToIntRow)) return false;
    if (!assignInternal(m, *col, m->extToIntCol)) return false;
    *row = m->extToIntRow[*row];
    *col = m->extToIntCol[*col];
    return true;
}

double *spGetElement(SpMatrix *matrix, int row, int col)
{
    SP_CHECK(matrix);
    SP_ASSERT(row >= 0 && col >= 0);
    if (row == 0 || col == 0) return &matrix->groundSink.real;
    if (!spcMapToInternal(matrix, &row, &col) || matrix->errorCode == SP_NO_MEMORY) return nullptr;
    if (row == col && matrix->diagCells[row]) return &matrix->diagCells[row]->real;
    SpCell *cell = spcFindElementInCol(matrix, &matrix->colHead[col], row, col, 1);
    return cell ? &cell->real : nullptr;
}

// ---------------------------------------------------------------------------
// Finding and creating cells
// ---------------------------------------------------------------------------

SpCell *spcFindElementInCol(SpMatrix *matrix, SpCell **link, int row, int col, int create)
{
    SpCell *cell;
    while ((cell = *link) != nullptr) {
        if (cell->row == row) return cell;
        if (cell->row > row) break;
        link = &cell->down;
    }
    return create ? spcCreateElement(matrix, row, col, link, 0) : nullptr;
}

SpCell *spcCreateElement(SpMatrix *matrix, int row, int col, SpCell **link, int fillin)
{
    return spcCreateElementFrom(matrix, row, col, link, fillin, nullptr);
}

SpCell *spcCreateElementFrom(SpMatrix *matrix, int row, int col, SpCell **link, int fillin,
                             SpCell **rowLink)
{
    SpMatrix *m = matrix;
    SpCell *cell;
    if (!m->rowListsBuilt) {
        cell = spcGetElement(m);
    } else if (fillin) {
        cell = spcGetFillin(m);
        if (cell) m->fillinCount++;
    } else {
        cell = spcGetElement(m);
        m->orderNeeded = 1;  // a structural change invalidates the pivot order
    }
    if (!cell) return nullptr;
    if (row == col) m->diagCells[row] = cell;
    cell->row = row;
    cell->col = col;
    cell->real = cell->imag = 0.0;
    cell->right = nullptr;
    cell->down = *link;
    *link = cell;
    if (m->rowListsBuilt) {
        if (!rowLink) rowLink = &m->rowHead[row];
        while (*rowLink && (*rowLink)->col < col) rowLink = &(*rowLink)->right;
        cell->right = *rowLink;
        *rowLink = cell;
    }
    m->cellCount++;
    return cell;
}

void spcLinkRows(SpMatrix *matrix)
{
    SpMatrix *m = matrix;
    for (int c = m->size; c >= 1; c--) {
        for (SpCell *cell = m->colHead[c]; cell; cell = cell->down) {
            cell->col = c;
            cell->right = m->rowHead[cell->row];
            m->rowHead[cell->row] = cell;
        }
    }
    m->rowListsBuilt = 1;
}

// ---------------------------------------------------------------------------
// Clearing and mode
// ---------------------------------------------------------------------------

void spClear(SpMatrix *matrix)
{
    SP_CHECK(matrix);
    SpMatrix *m = matrix;
    bool complex = m->isComplex || m->wasComplex;
    const SpCompiled &cp = m->compiled;
    if (cp.valid && !m->orderNeeded) {
        // The structure of the last ordering, unchanged: walk the array of
        // cells rather than the lists.
        for (int p = 0, end = cp.colStart[m->size + 1]; p < end; p++) {
            cp.cells[p]->real = 0.0;
            if (complex) cp.cells[p]->imag = 0.0;
        }
    } else {
        for (int c = m->size; c >= 1; c--) {
            for (SpCell *cell = m->colHead[c]; cell; cell = cell->down) {
                cell->real = 0.0;
                if (complex) cell->imag = 0.0;
            }
        }
    }
    m->groundSink.real = m->groundSink.imag = 0.0;
    m->errorCode = SP_OK;
    m->isFactored = 0;
    m->singularCol = m->singularRow = 0;
    m->wasComplex = m->isComplex;
}

void spSetReal(SpMatrix *matrix)
{
    SP_CHECK(matrix);
    matrix->isComplex = 0;
}

void spSetComplex(SpMatrix *matrix)
{
    SP_CHECK(matrix);
    matrix->isComplex = 1;
}
