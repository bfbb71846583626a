// Sparse matrix utilities: the preorder for modified nodal matrices, products
// with a vector, the determinant and the status message.
#include <algorithm>
#include <cmath>
#include <utility>

#include "spdefs.h"

#define SP_MODULE "sputils"

// ---------------------------------------------------------------------------
// Preorder for modified nodal analysis
// ---------------------------------------------------------------------------

// A branch equation (a voltage source, for example) gives a symmetric pair of
// entries of magnitude exactly 1 around a zero diagonal. Exchanging the two
// columns puts both entries on the diagonal before the first ordering.

namespace {

struct Pair {
    SpLink inJ = nullptr; // cell of column j at row r
    SpLink inR = nullptr; // cell of column r at row j
};

SpLink cellAt(const SpMatrix *m, int row, int col)
{
    for (SpLink link = m->colHead[col]; SpCell *c = link; link = c->down) {
        if (c->row > row) break;
        if (c->row == row) return link;
    }
    return nullptr;
}

// Counts the pairs of column j (0, 1, or 2 meaning two or more); the first
// pair found is the one to exchange.
int countPairs(SpMatrix *m, int j, Pair *pair)
{
    int count = 0;
    for (SpLink link = m->colHead[j]; SpCell *c = link; link = c->down) {
        if (std::fabs(c->real) != 1.0) continue;
        int r = c->row;
        SpLink partnerLink = cellAt(m, j, r);
        SpCell *partner = partnerLink;
        if (!partner || std::fabs(partner->real) != 1.0) continue;
        if (++count == 2) return 2;
        pair->inJ = link;
        pair->inR = partnerLink;
        c->col = j;
        partner->col = r;
    }
    return count;
}

void exchangeColumns(SpMatrix *m, const Pair &pair)
{
    int j = pair.inJ->col, r = pair.inR->col;
    std::swap(m->colHead[j], m->colHead[r]);
    if (m->colIndex) std::swap(m->colIndex[j], m->colIndex[r]);
    std::swap(m->intToExtCol[j], m->intToExtCol[r]);
    m->extToIntCol[m->intToExtCol[j]] = j;
    m->extToIntCol[m->intToExtCol[r]] = r;
    m->diagCells[j] = pair.inR;
    m->diagCells[r] = pair.inJ;
    m->oddExchanges = !m->oddExchanges;
}

} // namespace

void spMNA_Preorder(SpMatrix *matrix)
{
    SP_CHECK(matrix);
    SpMatrix *m = matrix;
    SP_ASSERT(m->errorCode >= 0 && m->errorCode <= 100 && !m->isFactored);
    if (m->rowListsBuilt) return;
    m->wasOrdered = 1;
    int start = 1;
    bool another;
    // Each exchange gives one more column a diagonal, so the passes end.
    do {
        bool swapped = false;
        another = false;
        Pair pair;
        for (int j = start; j <= m->size; j++) {
            if (m->diagCells[j]) continue;
            int pairs = countPairs(m, j, &pair);
            if (pairs == 1) {
                exchangeColumns(m, pair);
                swapped = true;
            } else if (pairs > 1 && !another) {
                another = true;
                start = j;
            }
        }
        // Columns with several pairs: take the first pair of the first one.
        // A column whose pairs went away in this pass is skipped.
        for (int j = start; another && !swapped && j <= m->size; j++) {
            if (m->diagCells[j] || countPairs(m, j, &pair) == 0) continue;
            exchangeColumns(m, pair);
            swapped = true;
        }
    } while (another);
}

// ---------------------------------------------------------------------------
// Products with a vector
// ---------------------------------------------------------------------------

static void prepareProduct(SpMatrix *m, bool needRows)
{
    SP_CHECK(m);
    SP_ASSERT(!m->isFactored);
    if (needRows && !m->rowListsBuilt) spcLinkRows(m);
    if (!m->workReady) spcCreateInternalVectors(m);
}

// rhs = A x (rows walked along right) or rhs = A^T x (columns walked along
// down): the lines' sums of products with the gathered vector.
template <SpLink SpCell::*Along, int SpCell::*AlongIndex>
static void product(SpMatrix *m, SpLink *heads, const int *inMap, const int *outMap, double *rhs,
                    const double *solution, double *irhs, const double *isolution)
{
    if (!m->workReady) return;
    double *w = m->workVector;
    for (int i = m->size; i >= 1; i--) {
        int ext = inMap[i];
        w[2 * i] = solution[ext];
        w[2 * i + 1] = m->isComplex ? isolution[ext] : 0.0;
    }
    for (int i = m->size; i >= 1; i--) {
        SpComplexValue sum = {0.0, 0.0};
        for (SpLink link = heads[i]; SpCell *e = link; link = e->*Along) {
            int x = e->*AlongIndex;
            SpComplexValue p = spcMul(spcValue(m, link), {w[2 * x], w[2 * x + 1]});
            sum.re += p.re;
            sum.im += p.im;
        }
        int ext = outMap[i];
        rhs[ext] = sum.re;
        if (m->isComplex) irhs[ext] = sum.im;
    }
}

void spMultiply(SpMatrix *matrix, double *rhs, double *solution, double *irhs, double *isolution)
{
    prepareProduct(matrix, true);
    SpMatrix *m = matrix;
    product<&SpCell::right, &SpCell::col>(m, m->rowHead, m->intToExtCol, m->intToExtRow, rhs,
                                          solution, irhs, isolution);
}

void spMultTransposed(SpMatrix *matrix, double *rhs, double *solution, double *irhs,
                      double *isolution)
{
    prepareProduct(matrix, false);
    SpMatrix *m = matrix;
    product<&SpCell::down, &SpCell::row>(m, m->colHead, m->intToExtRow, m->intToExtCol, rhs,
                                         solution, irhs, isolution);
}

// ---------------------------------------------------------------------------
// Determinant
// ---------------------------------------------------------------------------

// Scales (re, im) by powers of ten so that max(|re|, |im|) stays within
// [1e-12, 1e12) during the product, or lies in [1, 10) at the end.
static void scaleDecimal(double *re, double *im, int *exponent, double low, double high, int step)
{
    double factor = std::pow(10.0, step);
    double norm = std::max(std::fabs(*re), std::fabs(*im));
    if (norm == 0.0) return;
    while (norm >= high) {
        *re /= factor;
        *im /= factor;
        *exponent += step;
        norm = std::max(std::fabs(*re), std::fabs(*im));
    }
    while (norm < low) {
        *re *= factor;
        *im *= factor;
        *exponent -= step;
        norm = std::max(std::fabs(*re), std::fabs(*im));
    }
}

void spDeterminant(SpMatrix *matrix, int *exponent, double *mantissa, double *imagMantissa)
{
    SP_CHECK(matrix);
    SpMatrix *m = matrix;
    SP_ASSERT(m->isFactored && !m->orderNeeded);
    *exponent = 0;
    bool complex = m->isComplex;
    if (m->errorCode == SP_SINGULAR) {
        *mantissa = 0.0;
        if (complex) *imagMantissa = 0.0;
        return;
    }
    SpComplexValue c = {1.0, 0.0};
    for (int i = 1; i <= m->size; i++) {
        SpLink d = m->diagCells[i];
        if (complex)
            c = spcMul(c, spcRecip(spcValue(m, d)));
        else
            c.re /= d->real;
        scaleDecimal(&c.re, &c.im, exponent, 1.0e-12, 1.0e12, 12);
    }
    scaleDecimal(&c.re, &c.im, exponent, 1.0, 10.0, 1);
    if (m->oddExchanges) c = {-c.re, -c.im};
    *mantissa = c.re;
    if (complex) *imagMantissa = c.im;
}

// ---------------------------------------------------------------------------
// Status message
// ---------------------------------------------------------------------------

void spErrorMessage(SpMatrix *matrix, FILE *stream, const char *originator)
{
    int status = SP_NO_MEMORY;
    if (matrix) {
        SP_CHECK(matrix);
        status = matrix->errorCode;
    }
    if (status == SP_OK) return;
    if (!originator) originator = "sparse";
    if (*originator) std::fprintf(stream, "%s: ", originator);
    std::fputs(status >= SP_BAD_MATRIX ? "fatal error, " : "warning, ", stream);
    switch (status) {
    case SP_BAD_MATRIX: std::fputs("Sparse called improperly.\n", stream); break;
    case SP_NO_MEMORY: std::fputs("insufficient memory available.\n", stream); break;
    case SP_SINGULAR: {
        int row, col;
        spWhereSingular(matrix, &row, &col);
        std::fprintf(stream, "singular matrix detected at row %d and column %d.\n", row, col);
        break;
    }
    default: spcPanic(SP_MODULE, __LINE__);
    }
}
