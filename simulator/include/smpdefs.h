// Sparse matrix adapter: the one door through which the engine, the analyses
// and the device models reach the sparse matrix package, in external numbers.
#ifndef SMPDEFS_H
#define SMPDEFS_H

#include "spmatrix.h"

// The matrix handle. Behind it lies the package's record (spmatrix.h); no
// caller outside the sparse package reads its fields.
struct SpMatrix;
typedef struct SpMatrix SMPmatrix;

// A complex value: the pole-zero trial point and the determinant mantissa.
struct SPcomplex {
    double real;
    double imag;
};

// Status values of every routine below: 0, ERR_NO_MEMORY (8), ERR_BAD_MATRIX
// (101) or ERR_SINGULAR (102); the numbers are the engine's result codes.
// Equation numbers are external numbers, 0 being ground.

// ---- creation and elements ----
int SMPnewMatrix(SMPmatrix **matrix);
void SMPdestroy(SMPmatrix *matrix);
// SMPmakeElt gives the element's real part. Its imaginary part, which only
// complex analyses use, is kept apart: SMPimagOf gives it from the real
// part's address, valid after SMPcClear until the matrix changes mode or
// structure (for an element in ground's row or column, a sink).
double *SMPmakeElt(SMPmatrix *matrix, int row, int col);
inline double *SMPimagOf(double *element)
{
    std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(element) - spImagLastBlock;
    if (offset < SP_BLOCK_CELLS * sizeof(SpCell) && offset % sizeof(SpCell) == 0)
        return spImagLastParts + offset / sizeof(SpCell);
    return spImagLookup(element);
}
int SMPaddElt(SMPmatrix *matrix, int row, int col, double value);

// A 32-bit reference to an element, half the size of its pointer, for
// devices that keep very many: 0 names none, and an element in ground's row
// or column (the sink, which nothing reads) is given as 0. SMPmakeEltRef
// makes the element as SMPmakeElt does and returns 0 or ERR_NO_MEMORY;
// SMPeltOf gives the element's real part, or null for reference 0;
// SMPeltImag its imaginary part once SMPcClear has made them (for reference
// 0, a sink).
typedef std::uint32_t SMPeltRef;
int SMPmakeEltRef(SMPmatrix *matrix, int row, int col, SMPeltRef *ref);
inline double *SMPeltOf(SMPeltRef ref)
{
    SpCell *cell = SpLink::of(ref);
    return cell ? &cell->real : nullptr;
}
inline double *SMPeltImag(SMPeltRef ref)
{
    return spImagOf(ref);
}
double *SMPfindElt(SMPmatrix *matrix, int row, int col, int create);
// Calls visit with data, the external row and column and the real part of
// every element of the matrix, fill-ins included, in no particular order.
// Each is handed out as SMPfindElt hands out an element: a fill-in among them
// keeps SMPstripFills from dropping the fill-ins.
typedef void (*SMPeltVisit)(void *data, int row, int col, double *element);
void SMPeachElt(SMPmatrix *matrix, SMPeltVisit visit, void *data);
void SMPclear(SMPmatrix *matrix);
void SMPcClear(SMPmatrix *matrix);

// ---- ordering, factorisation and solving ----
int SMPpreOrder(SMPmatrix *matrix);
int SMPreorder(SMPmatrix *matrix, double pivTol, double pivRel, double gmin);
// Drops the fill-ins of the orders before (when none of them was handed out
// as an element, nor another cell made after them), so that the next
// SMPreorder searches on the circuit's own cells, as the first one did; true
// when they were dropped, false when the matrix keeps them.
bool SMPstripFills(SMPmatrix *matrix);
int SMPluFac(SMPmatrix *matrix, double pivTol, double gmin);
// 1 when the last SMPluFac found the matrix loaded with exactly the values
// of its previous factorisation and kept those factors.
int SMPsameFactors(SMPmatrix *matrix);
int SMPcReorder(SMPmatrix *matrix, double pivTol, double pivRel, int *numSwaps);
int SMPcLUfac(SMPmatrix *matrix, double pivTol);
void SMPsolve(SMPmatrix *matrix, double *rhs, double *spare);
void SMPcSolve(SMPmatrix *matrix, double *rhs, double *irhs, double *spare, double *ispare);
void SMPcaSolve(SMPmatrix *matrix, double *rhs, double *irhs, double *spare, double *ispare);

// ---- queries ----
int SMPmatSize(SMPmatrix *matrix);
// True when an element of the matrix lies in the row or the column of
// equation ext: some device's equations reach it.
bool SMPhasEquation(SMPmatrix *matrix, int ext);
void SMPgetError(SMPmatrix *matrix, int *row, int *col);
// The largest magnitude of a diagonal value times the entry of x (in
// equation numbers, 1 .. count) it multiplies, in a matrix loaded and not
// yet factored (0 once factored): the largest term of any row's sum, whose
// rounding bounds how closely a solve can meet that row.
double SMPlargestDiagTerm(SMPmatrix *matrix, const double *x, int count);
void SMPprint(SMPmatrix *matrix);
int SMPcProdDiag(SMPmatrix *matrix, SPcomplex *mantissa, int *exponent);
int SMPcDProd(SMPmatrix *matrix, SPcomplex *mantissa, int *exponent);

// ---- column and row surgery of the pole-zero load ----
int SMPcZeroCol(SMPmatrix *matrix, int col);
int SMPcAddCol(SMPmatrix *matrix, int accumCol, int addendCol);
int SMPzeroRow(SMPmatrix *matrix, int row);

#endif
