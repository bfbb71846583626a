// Sparse matrix package internals: allocation, the panic stop, the live-matrix
// check and the small arithmetic helpers the package modules share.
#ifndef SPDEFS_H
#define SPDEFS_H

#include <cmath>
#include <cstddef>

#include "spmatrix.h"

// ---- allocation ----
// Zero-filled allocation, resizing and release of package blocks. Every call
// that allocates is counted (spAllocationCount).
void *spcAlloc(std::size_t count, std::size_t size);
void *spcResize(void *block, std::size_t bytes);
void spcFree(void *block);
// Number of blocks the package has allocated or resized since the process
// began: the package's tests and benchmark count the allocations of a step
// with it.
long spAllocationCount(void);

// ---- the panic stop ----
// Writes "sparse: panic in file `MODULE' at line N." to standard error and
// ends the process: a violated precondition is a programming error.
[[noreturn]] void spcPanic(const char *module, int line);
// True when matrix is a live matrix of this package (not null, not destroyed,
// identity intact).
bool spcIsLive(const SpMatrix *matrix);

#define SP_ASSERT(cond)                                                                            \
    do {                                                                                           \
        if (!(cond)) spcPanic(SP_MODULE, __LINE__);                                                \
    } while (0)
#define SP_CHECK(matrix) SP_ASSERT(spcIsLive(matrix))

// ---- shared internals ----
// Records the external row and column of a failed step; returns SP_SINGULAR.
int spcMarkSingular(SpMatrix *matrix, int step);
// Grow the internal arrays to newSize, or the external maps to newSize; false
// (errorCode SP_NO_MEMORY) when memory runs out.
bool spcGrowInternal(SpMatrix *matrix, int newSize);
bool spcGrowExternal(SpMatrix *matrix, int newSize);
// Translates external (row, col) into internal numbers in place, giving new
// numbers their internal ones; false (errorCode SP_NO_MEMORY) on failure.
bool spcMapToInternal(SpMatrix *matrix, int *row, int *col);
// The link to the cell at external (row, col), both nonzero, made when
// missing; null (errorCode SP_NO_MEMORY) when memory ran out.
SpLink spcGetElementLink(SpMatrix *matrix, int row, int col);
// spcCreateElement that puts the new cell into its row exactly where rowLink
// points (null: at its place in column order, found from the row's head).
SpCell *spcCreateElementFrom(SpMatrix *matrix, int row, int col, SpLink *link, int fillin,
                             SpLink *rowLink);
// The vectors only an ordering uses (row and column counts, costs and the row map of
// the elimination): made when one begins and released when it ends, so that
// a large matrix does not keep them between orderings. False (errorCode
// SP_NO_MEMORY) when memory ran out.
bool spcCreateOrderingVectors(SpMatrix *matrix);
void spcFreeOrderingVectors(SpMatrix *matrix);

// ---- imaginary parts (spImagTable) ----
// Gives every block of the matrix, and each it takes from now on, its
// imaginary parts (zero); false (errorCode SP_NO_MEMORY) when memory ran out.
bool spcMakeImag(SpMatrix *matrix);
// Zeroes the imaginary parts of the matrix's cells.
void spcClearImag(SpMatrix *matrix);

// ---- the ordering (sporder.cpp), as the factorisation drives it ----
// Largest magnitude among cell and the cells below it in its column.
double spcColMaxMag(const SpMatrix *matrix, SpLink cell);
// Sets up the active parts, Markowitz counts and costs of an ordering that
// starts at step; false when memory ran out.
bool spcBeginOrdering(SpMatrix *matrix, const double *rhs, int step);
// The pivot of this step by the Markowitz criterion under the thresholds, or
// null when no acceptable pivot is left (the matrix is singular).
SpLink spcPickPivot(SpMatrix *matrix, int step, int diagPivoting);
// Moves the pivot to (step, step) by row and column exchanges.
void spcBringPivotToStep(SpMatrix *matrix, SpLink pivot, int step);
// The pivot at (step, step) was eliminated: its column's other active cells
// leave their rows' counts and its row's other active cells their columns'.
void spcUpdateCosts(SpMatrix *matrix, SpLink pivot, int step);
// Records a new fill-in in the active parts (while ordering) and the counts;
// false when memory ran out.
bool spcNoteFillin(SpMatrix *matrix, SpLink cell);
// Ends an ordering: relinks every row and column list in index order (the
// exchanges and fill-ins left them in none) and frees the active parts.
void spcEndOrdering(SpMatrix *matrix);

// ---- complex arithmetic on (real, imag) pairs ----
struct SpComplexValue {
    double re;
    double im;
};

// The imaginary part of a cell; only where the matrix keeps them.
inline double &spcImag(SpLink cell)
{
    return *spImagOf(cell.reference());
}

// The imaginary part of a cell, 0 where the matrix keeps none.
inline double spcImagValue(const SpMatrix *m, SpLink cell)
{
    return m->hasImag ? spcImag(cell) : 0.0;
}

inline SpComplexValue spcValue(const SpMatrix *m, SpLink cell)
{
    return {cell->real, spcImagValue(m, cell)};
}

inline double spcMag(const SpMatrix *m, SpLink cell)
{
    return std::fabs(cell->real) + std::fabs(spcImagValue(m, cell));
}

inline SpComplexValue spcMul(SpComplexValue a, SpComplexValue b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// Reciprocal by Smith's method, dividing by the larger part.
inline SpComplexValue spcRecip(SpComplexValue v)
{
    double re = v.re, im = v.im;
    if ((re >= im && re > -im) || (re < im && re <= -im)) {
        double r = im / re;
        double real = 1.0 / (re + r * im);
        return {real, -r * real};
    }
    double r = re / im;
    double imag = -1.0 / (im + r * re);
    return {-r * imag, imag};
}

#endif
