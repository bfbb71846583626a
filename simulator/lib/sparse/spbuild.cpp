// Sparse matrix building: internal numbers, finding and creating cells (with
// column indexes while building), linking the rows, clearing, the mode flags.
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

// ---------------------------------------------------------------------------
// Column indexes
// ---------------------------------------------------------------------------

// While the matrix is being built (until the row lists exist) a column that a
// lookup had to walk far along gets an index: its cells in an array in row
// order. The column of a node that every stage of a long chain shares (a
// supply) gains cells with every stage; walking it from its head for each
// stage would make the set-up quadratic. The lists stay as they are: an index
// only says where in its column a cell is or goes, so the cells, their order
// and everything done with them later are the same with or without one.

namespace {

constexpr int INDEX_AFTER = 32; // cells walked past that give a column an index

// Position of the first cell of index whose row is at least row.
int lowerBound(const SpColumnIndex *index, int row)
{
    SpCell *const *at = std::lower_bound(index->cells, index->cells + index->count, row,
                                         [](const SpCell *c, int r) { return c->row < r; });
    return static_cast<int>(at - index->cells);
}

void dropIndex(SpMatrix *m, int col)
{
    if (!m->colIndex[col]) return;
    spcFree(m->colIndex[col]->cells);
    spcFree(m->colIndex[col]);
    m->colIndex[col] = nullptr;
}

// Makes the index of column col from its list. Without memory the column
// simply has none.
void indexColumn(SpMatrix *m, int col)
{
    if (!m->colIndex)
        m->colIndex =
            static_cast<SpColumnIndex **>(spcAlloc(m->allocSize + 1, sizeof(SpColumnIndex *)));
    if (!m->colIndex) return;
    int count = 0;
    for (SpCell *c = m->colHead[col]; c; c = c->down)
        count++;
    auto *index = static_cast<SpColumnIndex *>(spcAlloc(1, sizeof(SpColumnIndex)));
    SpCell **cells = static_cast<SpCell **>(spcAlloc(2 * count, sizeof(SpCell *)));
    if (!index || !cells) {
        spcFree(index);
        spcFree(cells);
        return;
    }
    for (SpCell *c = m->colHead[col]; c; c = c->down)
        cells[index->count++] = c;
    index->cells = cells;
    index->capacity = 2 * count;
    m->colIndex[col] = index;
}

// Enters a new cell into its column's index, if the column has one.
void noteInIndex(SpMatrix *m, SpCell *cell, int col)
{
    SpColumnIndex *index = m->colIndex ? m->colIndex[col] : nullptr;
    if (!index) return;
    if (index->count == index->capacity) {
        int grown = 2 * index->capacity;
        auto *cells = static_cast<SpCell **>(spcResize(index->cells, sizeof(SpCell *) * grown));
        if (!cells) {
            dropIndex(m, col);
            return;
        }
        index->cells = cells;
        index->capacity = grown;
    }
    int p = lowerBound(index, cell->row);
    std::copy_backward(index->cells + p, index->cells + index->count,
                       index->cells + index->count + 1);
    index->cells[p] = cell;
    index->count++;
}

// The cell at internal (row, col), made when missing: the link to it, null
// when memory ran out.
SpLink findOrCreateInCol(SpMatrix *m, int row, int col)
{
    SpColumnIndex *index = m->colIndex ? m->colIndex[col] : nullptr;
    if (index) {
        int p = lowerBound(index, row);
        SpLink *link = p > 0 ? &index->cells[p - 1]->down : &m->colHead[col];
        if (p < index->count && index->cells[p]->row == row) return *link;
        return spcCreateElement(m, row, col, link, 0) ? *link : nullptr;
    }
    SpLink *link = &m->colHead[col];
    int walked = 0;
    for (; *link && (*link)->row < row; walked++)
        link = &(*link)->down;
    SpCell *cell = *link;
    if (!cell || cell->row != row) cell = spcCreateElement(m, row, col, link, 0);
    if (!cell) return nullptr;
    if (walked > INDEX_AFTER && !m->rowListsBuilt) indexColumn(m, col);
    return *link; // the found or new cell is where link points
}

} // namespace

void spcDropColumnIndexes(SpMatrix *matrix)
{
    if (!matrix->colIndex) return;
    for (int c = 0; c <= matrix->allocSize; c++)
        dropIndex(matrix, c);
    spcFree(matrix->colIndex);
    matrix->colIndex = nullptr;
}

double *spGetElement(SpMatrix *matrix, int row, int col)
{
    SP_CHECK(matrix);
    SP_ASSERT(row >= 0 && col >= 0);
    if (row == 0 || col == 0) return &matrix->groundSink.real;
    SpCell *cell = spcGetElementLink(matrix, row, col);
    return cell ? &cell->real : nullptr;
}

SpLink spcGetElementLink(SpMatrix *matrix, int row, int col)
{
    SpMatrix *m = matrix;
    m->fillsMixed |= m->fillMarked; // the cell handed out may be a fill-in
    if (!spcMapToInternal(m, &row, &col) || m->errorCode == SP_NO_MEMORY) return nullptr;
    if (row == col && m->diagCells[row]) return m->diagCells[row];
    return findOrCreateInCol(m, row, col);
}

// ---------------------------------------------------------------------------
// Finding and creating cells
// ---------------------------------------------------------------------------

SpCell *spcFindElementInCol(SpMatrix *matrix, SpLink *link, int row, int col, int create)
{
    matrix->fillsMixed |= matrix->fillMarked; // the cell found is handed out, and may be a fill-in
    SpCell *cell;
    while ((cell = *link) != nullptr) {
        if (cell->row == row) return cell;
        if (cell->row > row) break;
        link = &cell->down;
    }
    return create ? spcCreateElement(matrix, row, col, link, 0) : nullptr;
}

SpCell *spcCreateElement(SpMatrix *matrix, int row, int col, SpLink *link, int fillin)
{
    return spcCreateElementFrom(matrix, row, col, link, fillin, nullptr);
}

SpCell *spcCreateElementFrom(SpMatrix *matrix, int row, int col, SpLink *link, int fillin,
                             SpLink *rowLink)
{
    SpMatrix *m = matrix;
    SpLink made;
    if (!m->rowListsBuilt) {
        made = spcGetElement(m);
    } else if (fillin) {
        made = spcGetFillin(m);
        if (made.reference()) m->fillinCount++;
    } else {
        made = spcGetElement(m);
        m->orderNeeded = 1; // a structural change invalidates the pivot order
    }
    SpCell *cell = made;
    if (!cell) return nullptr;
    if (row == col) m->diagCells[row] = made;
    cell->row = row;
    cell->col = col;
    cell->real = 0.0;
    if (m->hasImag) spcImag(made) = 0.0;
    cell->right = nullptr;
    cell->down = *link;
    *link = made;
    noteInIndex(m, cell, col);
    if (m->rowListsBuilt) {
        if (!rowLink) {
            rowLink = &m->rowHead[row];
            while (*rowLink && (*rowLink)->col < col)
                rowLink = &(*rowLink)->right;
        }
        cell->right = *rowLink;
        *rowLink = made;
    }
    m->cellCount++;
    return cell;
}

void spcLinkRows(SpMatrix *matrix)
{
    SpMatrix *m = matrix;
    for (int c = m->size; c >= 1; c--) {
        for (SpLink link = m->colHead[c]; SpCell *cell = link; link = cell->down) {
            cell->col = c;
            cell->right = m->rowHead[cell->row];
            m->rowHead[cell->row] = link;
        }
    }
    m->rowListsBuilt = 1;
    // From here on exchanges and orderings move cells between the columns;
    // the indexes go rather than follow them.
    spcDropColumnIndexes(m);
}

// ---------------------------------------------------------------------------
// Clearing and mode
// ---------------------------------------------------------------------------

void spClear(SpMatrix *matrix)
{
    SP_CHECK(matrix);
    SpMatrix *m = matrix;
    bool complex = m->isComplex || m->wasComplex;
    // Every cell lies in one of the matrix's blocks: clearing the blocks
    // whole, in the order of memory, clears them without following a link
    // (the cells not handed out yet are filled when they are).
    for (int i = 0; i < m->blockCount; i++) {
        SpCell *block = spBlockTable[m->blocks[i]];
#pragma GCC unroll 8
        for (std::uint32_t j = 0; j < SP_BLOCK_CELLS; j++)
            block[j].real = 0.0;
    }
    if (complex && m->hasImag) spcClearImag(m);
    m->groundSink.real = 0.0;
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

// Complex mode needs the imaginary parts; without memory for them the
// matrix stays real and errorCode is SP_NO_MEMORY.
void spSetComplex(SpMatrix *matrix)
{
    SP_CHECK(matrix);
    if (spcMakeImag(matrix)) matrix->isComplex = 1;
}
