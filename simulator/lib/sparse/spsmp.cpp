// Sparse matrix adapter: the engine's view of the sparse package, in external
// equation numbers, bundling the package's operations as the engine uses them.
#include <cmath>

#include "smpdefs.h"
#include "spdefs.h"

#define SP_MODULE "spsmp"

// ---------------------------------------------------------------------------
// Creation and elements
// ---------------------------------------------------------------------------

// The engine's matrix starts in complex mode but without imaginary parts:
// the first SMPcClear or complex factorisation makes them, so a circuit that
// runs no complex analysis never holds any.
int SMPnewMatrix(SMPmatrix **matrix)
{
    int status;
    *matrix = spCreate(0, 1, &status);
    if (*matrix) (*matrix)->hasImag = 0; // no cells yet, so none to make
    return status;
}

void SMPdestroy(SMPmatrix *matrix)
{
    spDestroy(matrix);
}

double *SMPmakeElt(SMPmatrix *matrix, int row, int col)
{
    return spGetElement(matrix, row, col);
}

int SMPmakeEltRef(SMPmatrix *matrix, int row, int col, SMPeltRef *ref)
{
    SP_CHECK(matrix);
    SP_ASSERT(row >= 0 && col >= 0);
    *ref = 0;
    if (row == 0 || col == 0) return 0;
    SpLink link = spcGetElementLink(matrix, row, col);
    if (!link.reference()) return SP_NO_MEMORY;
    *ref = link.reference();
    return 0;
}

int SMPaddElt(SMPmatrix *matrix, int row, int col, double value)
{
    double *pair = spGetElement(matrix, row, col);
    if (pair) *pair = value;
    return matrix->errorCode;
}

// Internal number of external number ext in map, or 0 when ext has none.
static int internalOf(const SpMatrix *m, int ext, const int *map)
{
    if (ext <= 0 || ext > m->allocExtSize) return 0;
    return map[ext] > 0 ? map[ext] : 0;
}

double *SMPfindElt(SMPmatrix *matrix, int row, int col, int create)
{
    SP_CHECK(matrix);
    if (row <= 0 || col <= 0) return nullptr;
    if (create) return spGetElement(matrix, row, col);
    int r = internalOf(matrix, row, matrix->extToIntRow);
    int c = internalOf(matrix, col, matrix->extToIntCol);
    if (!r || !c) return nullptr;
    SpCell *cell = spcFindElementInCol(matrix, &matrix->colHead[c], r, c, 0);
    return cell ? &cell->real : nullptr;
}

// One pass down the columns: every cell once, however many rows the caller
// looks at, where a search per row and column would take the matrix's size
// for each row.
void SMPeachElt(SMPmatrix *matrix, SMPeltVisit visit, void *data)
{
    SP_CHECK(matrix);
    SpMatrix *m = matrix;
    for (int c = 1; c <= m->size; c++) {
        int col = m->intToExtCol[c];
        for (SpLink link = m->colHead[c]; SpCell *cell = link; link = cell->down) {
            m->fillsMixed |= m->fillMarked; // handed out, as by SMPfindElt
            visit(data, m->intToExtRow[cell->row], col, &cell->real);
        }
    }
}

void SMPclear(SMPmatrix *matrix)
{
    spClear(matrix);
}

// The devices' complex loads that follow write imaginary parts: they are made
// here when missing (without memory for them, the complex factorisation
// reports ERR_NO_MEMORY).
void SMPcClear(SMPmatrix *matrix)
{
    spClear(matrix);
    spcMakeImag(matrix);
}

// ---------------------------------------------------------------------------
// Ordering, factorisation and solving
// ---------------------------------------------------------------------------

// Adds gmin to every diagonal cell that exists; none is created.
static void addDiagGmin(SpMatrix *m, double gmin)
{
    if (gmin == 0.0) return;
    for (int i = m->size; i >= 1; i--)
        if (m->diagCells[i]) m->diagCells[i]->real += gmin;
}

int SMPpreOrder(SMPmatrix *matrix)
{
    spMNA_Preorder(matrix);
    return matrix->errorCode;
}

int SMPreorder(SMPmatrix *matrix, double pivTol, double pivRel, double gmin)
{
    spSetReal(matrix);
    addDiagGmin(matrix, gmin);
    return spOrderAndFactor(matrix, nullptr, pivRel, pivTol, 1);
}

bool SMPstripFills(SMPmatrix *matrix)
{
    return spStripFills(matrix);
}

int SMPluFac(SMPmatrix *matrix, double pivTol, double gmin)
{
    spSetReal(matrix);
    addDiagGmin(matrix, gmin);
    return spFactor(matrix);
}

int SMPsameFactors(SMPmatrix *matrix)
{
    return matrix->factorsReused;
}

int SMPcReorder(SMPmatrix *matrix, double pivTol, double pivRel, int *numSwaps)
{
    *numSwaps = 1;
    spSetComplex(matrix);
    if (!matrix->isComplex) return SP_NO_MEMORY;
    return spOrderAndFactor(matrix, nullptr, pivRel, pivTol, 1);
}

int SMPcLUfac(SMPmatrix *matrix, double pivTol)
{
    spSetComplex(matrix);
    if (!matrix->isComplex) return SP_NO_MEMORY;
    return spFactor(matrix);
}

void SMPsolve(SMPmatrix *matrix, double *rhs, double *spare)
{
    spSolve(matrix, rhs, rhs, nullptr, nullptr);
}

void SMPcSolve(SMPmatrix *matrix, double *rhs, double *irhs, double *spare, double *ispare)
{
    spSolve(matrix, rhs, rhs, irhs, irhs);
}

void SMPcaSolve(SMPmatrix *matrix, double *rhs, double *irhs, double *spare, double *ispare)
{
    spSolveTransposed(matrix, rhs, rhs, irhs, irhs);
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

int SMPmatSize(SMPmatrix *matrix)
{
    return spGetSize(matrix, 1);
}

bool SMPhasEquation(SMPmatrix *matrix, int ext)
{
    SP_CHECK(matrix);
    // An element made in the row or the column of ext gave it its internal
    // number; nothing takes one away.
    return internalOf(matrix, ext, matrix->extToIntRow) != 0;
}

void SMPgetError(SMPmatrix *matrix, int *row, int *col)
{
    spWhereSingular(matrix, row, col);
}

double SMPlargestDiagTerm(SMPmatrix *matrix, const double *x, int count)
{
    SP_CHECK(matrix);
    if (matrix->isFactored) return 0.0;
    double most = 0.0;
    for (int i = 1; i <= matrix->size; i++) {
        SpLink d = matrix->diagCells[i];
        int ext = matrix->intToExtCol[i];
        if (!d || ext <= 0 || ext > count) continue;
        double term = std::fabs(d->real * x[ext]);
        // A term that is no finite number leaves the largest as it is: the
        // convergence test fails on such a solution anyway.
        if (term > most && std::isfinite(term)) most = term;
    }
    return most;
}

int SMPcProdDiag(SMPmatrix *matrix, SPcomplex *mantissa, int *exponent)
{
    mantissa->imag = 0.0;
    spDeterminant(matrix, exponent, &mantissa->real, &mantissa->imag);
    return matrix->errorCode;
}

// The determinant as a mantissa whose larger part lies in [1, 2) and a power
// of two, so that the pole-zero search can compare magnitudes without overflow.
int SMPcDProd(SMPmatrix *matrix, SPcomplex *mantissa, int *exponent)
{
    double re, im = 0.0;
    int p10;
    spDeterminant(matrix, &p10, &re, &im);
    double y = p10 * 2.302585092994046 / 0.6931471805599453;
    double x = std::trunc(y);
    y -= x;
    double z = std::pow(2.0, y);
    re *= z;
    im *= z;
    if (re != 0.0) {
        y = std::logb(re);
        z = im != 0.0 ? std::logb(im) : 0.0;
    } else if (im != 0.0) {
        z = std::logb(im);
        y = 0.0;
    } else {
        y = z = 0.0;
    }
    if (y < z) y = z;
    *exponent = static_cast<int>(x + y);
    mantissa->real = std::scalbn(re, static_cast<int>(-y));
    mantissa->imag = std::scalbn(im, static_cast<int>(-y));
    return matrix->errorCode;
}

// ---------------------------------------------------------------------------
// Column and row surgery
// ---------------------------------------------------------------------------

int SMPcZeroCol(SMPmatrix *matrix, int col)
{
    SP_CHECK(matrix);
    int c = internalOf(matrix, col, matrix->extToIntCol);
    for (SpLink link = c ? matrix->colHead[c] : nullptr; SpCell *cell = link; link = cell->down) {
        cell->real = 0.0;
        if (matrix->hasImag) spcImag(link) = 0.0;
    }
    return matrix->errorCode;
}

int SMPcAddCol(SMPmatrix *matrix, int accumCol, int addendCol)
{
    SP_CHECK(matrix);
    SpMatrix *m = matrix;
    int add = internalOf(m, addendCol, m->extToIntCol);
    if (!add || accumCol <= 0) return m->errorCode;
    int accRow = accumCol, acc = accumCol;
    if (!spcMapToInternal(m, &accRow, &acc)) return m->errorCode;
    SpLink *link = &m->colHead[acc];
    for (SpLink addend = m->colHead[add]; SpCell *a = addend; addend = a->down) {
        while (*link && (*link)->row < a->row)
            link = &(*link)->down;
        if (!*link || (*link)->row != a->row) {
            if (!spcCreateElement(m, a->row, acc, link, 0)) return m->errorCode;
        }
        SpLink target = *link;
        target->real += a->real;
        if (m->hasImag) spcImag(target) += spcImag(addend);
    }
    return m->errorCode;
}

int SMPzeroRow(SMPmatrix *matrix, int row)
{
    SP_CHECK(matrix);
    SpMatrix *m = matrix;
    int r = internalOf(m, row, m->extToIntRow);
    if (!r) return m->errorCode;
    if (!m->rowListsBuilt) spcLinkRows(m);
    bool complex = (m->isComplex || m->wasComplex) && m->hasImag;
    for (SpLink link = m->rowHead[r]; SpCell *cell = link; link = cell->right) {
        cell->real = 0.0;
        if (complex) spcImag(link) = 0.0;
    }
    return m->errorCode;
}
