// Sparse matrix package: doubly linked sparse matrices with Markowitz ordering,
// threshold pivoting, LU factorisation in place and real and complex solves.
#ifndef SPMATRIX_H
#define SPMATRIX_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Status codes of the package (the engine's result codes of the same meaning).
enum {
    SP_OK = 0,
    SP_NO_MEMORY = 8,    // an allocation failed
    SP_BAD_MATRIX = 101, // invalid request
    SP_SINGULAR = 102    // zero pivot: the matrix is singular
};

// Partition modes of spPartition.
enum {
    SP_PARTITION_DEFAULT = 0,
    SP_PARTITION_DIRECT = 1,
    SP_PARTITION_INDIRECT = 2,
    SP_PARTITION_AUTO = 3
};

constexpr std::uint32_t SP_IDENTITY = 0x772773;

struct SpCell;

// Cells are cut from blocks of SP_BLOCK_CELLS cells, taken from the
// allocator one at a time (small blocks fill the holes that the reading of a
// large deck leaves in the heap); the blocks of every matrix are numbered in
// one table of the process. A link between cells is a 32-bit reference, the
// block's number and the cell's place in it, half the size of a pointer: the
// linked cells of a large circuit are most of its matrix. Block 0 is never
// used, so reference 0 names no cell.
constexpr int SP_BLOCK_SHIFT = 5;
constexpr std::uint32_t SP_BLOCK_CELLS = 1u << SP_BLOCK_SHIFT;
extern SpCell **spBlockTable; // the block of each number, or null

// The imaginary parts of the cells, kept apart so that a matrix used only in
// real analyses holds none: per block number, the imaginary parts of its
// cells in the same places, or null. A matrix makes them when it is first
// used in complex mode. Entry 0 is a sink of SP_BLOCK_CELLS values, so that
// reference 0 (an element in ground's row or column) has one too.
extern double **spImagTable;
inline double *spImagOf(std::uint32_t reference)
{
    return spImagTable[reference >> SP_BLOCK_SHIFT] + (reference & (SP_BLOCK_CELLS - 1));
}

// The imaginary part of the cell whose real part is at `element`, found by
// the address (spImagLookup); a sink for an address that is no cell's with
// imaginary parts. The block of the last lookup is kept, as a device's
// elements were mostly made one after another and often share a block.
extern std::uintptr_t spImagLastBlock; // address of that block's cells, or 0
extern double *spImagLastParts;        // its imaginary parts
double *spImagLookup(const double *element);

// A link to a cell: a reference used like a pointer to the cell. A link is
// made from another link or from a reference, never from a pointer.
class SpLink {
public:
    SpLink() = default;
    SpLink(std::nullptr_t) : ref(0) {}
    static SpLink of(std::uint32_t reference)
    {
        SpLink link;
        link.ref = reference;
        return link;
    }
    std::uint32_t reference() const { return ref; }
    inline operator SpCell *() const;
    SpCell *operator->() const { return *this; }

private:
    std::uint32_t ref; // zero-filled memory holds null links
};

// One stored entry. Its real part is the value handed to devices; its
// imaginary part lies in spImagTable. A cell never moves once made, only its
// links and indices change.
struct SpCell {
    double real;
    int row;      // internal row, exact at all times
    int col;      // internal column, exact once the row lists are built
    SpLink right; // next cell of the same row (larger column)
    SpLink down;  // next cell of the same column (larger row)
};

// The cell of a reference other than 0, by the given block table.
inline SpCell *spCellIn(SpCell *const *blocks, std::uint32_t reference)
{
    return blocks[reference >> SP_BLOCK_SHIFT] + (reference & (SP_BLOCK_CELLS - 1));
}

inline SpLink::operator SpCell *() const
{
    return ref ? spCellIn(spBlockTable, ref) : nullptr;
}

// One record of the allocation ledger; records come in blocks of 32, the
// first of each block recording the block itself.
struct SpAllocRecord {
    void *block;
    SpAllocRecord *next;
};

// The cells of one long column in increasing row order, kept while the
// matrix is being built so that a lookup in it is a binary search.
struct SpColumnIndex {
    SpCell **cells;
    int count;
    int capacity;
};

// The factor structure laid out column by column in contiguous arrays, made
// after each ordering, so that refactorisation and solving stream through
// memory instead of chasing links. The cells stay the home of every value;
// the positions of a column are its cells in the order of its list. A
// matrix of short columns (at most SP_CELL_TABLE_FROM positions a column on
// average, as circuits without much fill-in have) walks the lists to gather
// and store the values; one of longer columns keeps a table of the cells,
// a pointer a position, as walking a long list waits on each cell in turn
// (and, for the imaginary parts in complex mode, a table of their links).
// `values` holds a copy of the factors (diagonal: reciprocal pivot), one
// double per position in real mode, a (real, imaginary) pair in complex.
constexpr int SP_CELL_TABLE_FROM = 4;
struct SpCompiled {
    int valid;        // 1 while the arrays describe the current structure
    int sizeCapacity; // entries allocated in the per-index arrays
    int cellCapacity; // entries allocated in the per-position arrays
    int *colStart;    // per column k: position of its first cell; [n+1] = end
    int *diagPos;     // per column k: position of its diagonal cell
    int *rows;        // per position: internal row of the cell
    SpCell **cells;   // per position: the cell, or null (short columns: walk the lists)
    SpLink *links;    // per position: the cell's link, with `cells` in complex mode, or null
    double *values;   // per position: copy of the factor value
    double *loaded;   // per position: the cell's value when those factors were made (real mode)
    int loadedValid;  // 1 while `loaded` holds the values the factors in `values` came from
    int loadedKept;   // 0 from an ordering to the refactorisation after it, which keeps no copy
    int *upperStart;  // per row i: start of its entries right of the diagonal
    int *upperPos;    // those entries by row, in increasing column: positions
    int *upperCol;    // ... and their internal columns
    int *targets;     // per update of the real refactorisation, in its order: the position it
                      // updates; null where the updates outnumber the positions (then mapped)
    int targetRoom;   // entries allocated in targets
};

// The active part of each column or each row while an ordering runs: per
// line an array of links to its cells in no order, their number, and the
// array's capacity (negative while the array lies in the shared first block).
struct SpActiveLines {
    SpLink **cells;
    int *count;
    int *capacity;
    SpLink *block;
};

// The matrix record. Indices, sizes and counts are 32-bit so that circuits of
// hundreds of thousands of equations fit; Markowitz products are 64-bit.
struct SpMatrix {
    double absThreshold;      // absolute pivot threshold
    int allocSize;            // capacity of the internal arrays (0..allocSize)
    int allocExtSize;         // capacity of the external maps (0..allocExtSize)
    int isComplex;            // 1 in complex mode
    int hasImag;              // the imaginary parts of the cells exist (spImagTable)
    int lastInternal;         // highest internal number handed out
    SpLink *diagCells;        // diagonal cell of each internal index, or null
    bool *cplxDirect;         // per column: complex refactor uses direct addressing
    bool *realDirect;         // per column: real refactor uses direct addressing
    int cellCount;            // cells created, fill-ins included
    int errorCode;            // status of the last operation
    int extSize;              // highest external number seen
    int *extToIntCol;         // internal column of each external number, -1 unassigned
    int *extToIntRow;         // internal row of each external number, -1 unassigned
    int isFactored;           // 1 while the stored values are LU factors
    int factorsReused;        // the last refactorisation found the values it had factored
    int fillinCount;          // fill-in cells created by eliminations
    SpLink *colHead;          // first cell of each internal column
    SpColumnIndex **colIndex; // per column its index, or null; none once the row lists exist
    SpLink *rowHead;          // first cell of each internal row (once built)
    std::uint32_t identity;   // SP_IDENTITY in every live matrix
    double *workVector;       // scratch vector: size+1 doubles, or pairs in complex mode
    int *workPos;             // scratch of indirect refactorisation (a position per row), of
                              // the ordering, the layout and the partition
    int workReady;            // the working vectors exist for the current size
    int *intToExtCol;         // external number of each internal column
    int *intToExtRow;         // external number of each internal row
    int *rowCount;            // Markowitz row counts, while ordering
    int *colCount;            // Markowitz column counts, while ordering
    std::int64_t *cost;       // Markowitz products, size+2 slots, while ordering
    int orderNeeded;          // the next factorisation must choose pivots afresh
    int oddExchanges;         // odd number of row and column exchanges so far
    int partitionChosen;      // direct/indirect flags have been set
    int wasComplex;           // the mode at the previous clear
    double relThreshold;      // relative pivot threshold
    int wasOrdered;           // pivots have been chosen once
    int rowListsBuilt;        // the row lists exist
    int singularCol;          // external column of the failed step, else 0
    int singularRow;          // external row of the failed step, else 0
    int singletonCount;       // active diagonal positions with product 0
    int size;                 // number of internal rows and columns
    SpCell groundSink;        // the cell handed out for row or column 0
    SpAllocRecord *ledgerTop; // top record of the allocation ledger
    int ledgerFree;           // records still free in the ledger's block
    std::uint32_t nextCell;   // reference of the next free cell of the current block
    int cellsLeft;            // free cells left in the current block
    std::uint32_t *blocks;    // numbers of the matrix's blocks of cells
    int blockCount;           // entries used in blocks
    int blockRoom;            // entries allocated in blocks
    // Ordering scratch, present while orderStep is nonzero: the active parts
    // of the columns and rows; per row a cell of the column being updated,
    // the map of the elimination.
    SpActiveLines activeCols;
    SpActiveLines activeRows;
    SpLink *rowCell;
    int orderStep;       // step of the ordering in progress, else 0
    SpCompiled compiled; // contiguous layout of the factors
    // Fill-ins are made after every other cell, so the cells from the first
    // fill-in on (its block's place in `blocks` and its reference) are
    // fill-ins, until a cell is made or handed out otherwise (fillsMixed).
    // Fill-ins dropped by spStripFills wait in freeFills (linked by down)
    // for the next ones.
    int fillMarked;
    int fillMarkBlock;
    std::uint32_t fillMarkRef;
    int fillsMixed;
    SpLink freeFills;
};

// Width in characters of the printed matrix table.
extern int Printer_Width;

// ---- structure, elements and building ----
SpMatrix *spCreate(int size, int complex, int *status);
void spDestroy(SpMatrix *matrix);
double *spGetElement(SpMatrix *matrix, int row, int col);
SpCell *spcFindElementInCol(SpMatrix *matrix, SpLink *link, int row, int col, int create);
SpCell *spcCreateElement(SpMatrix *matrix, int row, int col, SpLink *link, int fillin);
void spcLinkRows(SpMatrix *matrix);
void spcDropColumnIndexes(SpMatrix *matrix);
SpLink spcGetElement(SpMatrix *matrix);
SpLink spcGetFillin(SpMatrix *matrix);
void spClear(SpMatrix *matrix);
void spSetReal(SpMatrix *matrix);
void spSetComplex(SpMatrix *matrix);
int spGetSize(SpMatrix *matrix, int external);
int spElementCount(SpMatrix *matrix);
int spFillinCount(SpMatrix *matrix);
// Drops every fill-in, so that the next factorisation searches a new order
// on the matrix's own cells alone; the order of rows and columns stays. Only
// a matrix none of whose fill-ins was ever handed out (as an element) can
// drop them: false, and nothing done, otherwise or when it has none.
bool spStripFills(SpMatrix *matrix);
int SP_Error(SpMatrix *matrix);
void spWhereSingular(SpMatrix *matrix, int *row, int *col);

// ---- ordering and factorisation ----
int spOrderAndFactor(SpMatrix *matrix, double *rhs, double relThreshold, double absThreshold,
                     int diagPivoting);
void spcCreateInternalVectors(SpMatrix *matrix);

// ---- refactorisation and addressing partition ----
int spFactor(SpMatrix *matrix);
void spPartition(SpMatrix *matrix, int mode);

// ---- solving and utilities ----
void spSolve(SpMatrix *matrix, double *rhs, double *solution, double *irhs, double *isolution);
void spSolveTransposed(SpMatrix *matrix, double *rhs, double *solution, double *irhs,
                       double *isolution);
void spMNA_Preorder(SpMatrix *matrix);
void spMultiply(SpMatrix *matrix, double *rhs, double *solution, double *irhs, double *isolution);
void spMultTransposed(SpMatrix *matrix, double *rhs, double *solution, double *irhs,
                      double *isolution);
void spDeterminant(SpMatrix *matrix, int *exponent, double *mantissa, double *imagMantissa);
void spErrorMessage(SpMatrix *matrix, FILE *stream, const char *originator);

// ---- printing and file output ----
void spPrint(SpMatrix *matrix, int printReordered, int data, int header);
int spFileMatrix(SpMatrix *matrix, const char *file, const char *label, int reordered, int data,
                 int header);
int spFileVector(SpMatrix *matrix, const char *file, double *rhs, double *irhs);
int spFileStats(SpMatrix *matrix, const char *file, const char *label);

#endif
