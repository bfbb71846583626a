// Sparse matrix solving: forward and back substitution with the LU factors,
// plain and transposed, in real and complex mode.
#include "spdefs.h"

#define SP_MODULE "spsolve"

// The factors: the diagonal of step k holds the reciprocal of the pivot, the
// entries below it the column of L, those right of it the row of U divided by
// the pivot. The solves read them from the contiguous copy that every
// factorisation leaves (SpCompiled): columns in order, and the entries right
// of the diagonal indexed by row. Vectors are indexed by external number.

static void checkSolvable(SpMatrix *m)
{
    SP_CHECK(m);
    SP_ASSERT(m->errorCode >= 0 && m->errorCode <= 100 && m->isFactored && !m->orderNeeded &&
              m->compiled.valid);
}

// ---------------------------------------------------------------------------
// Real mode
// ---------------------------------------------------------------------------

static void solveReal(SpMatrix *m, const double *rhs, double *solution)
{
    const SpCompiled &cp = m->compiled;
    const double *val = cp.values;
    const int *rows = cp.rows, *colStart = cp.colStart, *diagPos = cp.diagPos;
    const int *upperStart = cp.upperStart, *upperPos = cp.upperPos, *upperCol = cp.upperCol;
    double *w = m->workVector;
    int n = m->size;
    const int *toExtRow = m->intToExtRow, *toExtCol = m->intToExtCol;
    for (int i = n; i >= 1; i--)
        w[i] = rhs[toExtRow[i]];
    // Forward substitution with L; steps whose value is zero are skipped.
    // When a step's first entry below the diagonal is in the next row, that
    // row's value, final now, is carried to the next step in a register.
    double carry = 0.0;
    bool carried = false;
    for (int i = 1; i <= n; i++) {
        double t = carried ? carry : w[i];
        carried = false;
        if (t == 0.0) continue;
        int d = diagPos[i];
        t *= val[d];
        w[i] = t;
        int q = d + 1, end = colStart[i + 1];
        if (q < end && rows[q] == i + 1) {
            carry = w[i + 1] - t * val[q++];
            w[i + 1] = carry;
            carried = true;
        }
        for (; q < end; q++)
            w[rows[q]] -= t * val[q];
    }
    // Back substitution with U, row by row in increasing column; each
    // unknown is final when its row is done (rhs is not read any more). A
    // row's first entry is often in the next column, whose unknown was just
    // found: it is taken from a register rather than read back from memory,
    // which would wait for its store.
    double next = 0.0;
    for (int i = n; i >= 1; i--) {
        double t = w[i];
        int j = upperStart[i], end = upperStart[i + 1];
        if (j < end && upperCol[j] == i + 1) t -= val[upperPos[j++]] * next;
        for (; j < end; j++)
            t -= val[upperPos[j]] * w[upperCol[j]];
        w[i] = t;
        solution[toExtCol[i]] = t;
        next = t;
    }
}

static void solveRealTransposed(SpMatrix *m, const double *rhs, double *solution)
{
    const SpCompiled &cp = m->compiled;
    const double *val = cp.values;
    double *w = m->workVector;
    int n = m->size;
    for (int i = n; i >= 1; i--)
        w[i] = rhs[m->intToExtCol[i]];
    // Forward substitution with the transpose of U.
    for (int i = 1; i <= n; i++) {
        double t = w[i];
        if (t == 0.0) continue;
        for (int j = cp.upperStart[i], end = cp.upperStart[i + 1]; j < end; j++)
            w[cp.upperCol[j]] -= t * val[cp.upperPos[j]];
    }
    // Back substitution with the transpose of L.
    for (int i = n; i >= 1; i--) {
        double t = w[i];
        int d = cp.diagPos[i];
        for (int q = d + 1, end = cp.colStart[i + 1]; q < end; q++)
            t -= val[q] * w[cp.rows[q]];
        w[i] = t * val[d];
    }
    for (int i = n; i >= 1; i--)
        solution[m->intToExtRow[i]] = w[i];
}

// ---------------------------------------------------------------------------
// Complex mode
// ---------------------------------------------------------------------------

static SpComplexValue at(const double *v, int i)
{
    return {v[2 * i], v[2 * i + 1]};
}

static void put(double *v, int i, SpComplexValue x)
{
    v[2 * i] = x.re;
    v[2 * i + 1] = x.im;
}

static void subtractProduct(double *v, int i, SpComplexValue a, SpComplexValue b)
{
    SpComplexValue p = spcMul(a, b);
    v[2 * i] -= p.re;
    v[2 * i + 1] -= p.im;
}

static void gatherComplex(SpMatrix *m, const int *map, const double *re, const double *im)
{
    for (int i = m->size; i >= 1; i--)
        put(m->workVector, i, {re[map[i]], im[map[i]]});
}

static void scatterComplex(SpMatrix *m, const int *map, double *re, double *im)
{
    for (int i = m->size; i >= 1; i--) {
        re[map[i]] = m->workVector[2 * i];
        im[map[i]] = m->workVector[2 * i + 1];
    }
}

static void substituteComplex(SpMatrix *m, const double *rhs, double *solution, const double *irhs,
                              double *isolution)
{
    const SpCompiled &cp = m->compiled;
    const double *val = cp.values;
    double *w = m->workVector;
    int n = m->size;
    gatherComplex(m, m->intToExtRow, rhs, irhs);
    for (int i = 1; i <= n; i++) {
        if (w[2 * i] == 0.0 && w[2 * i + 1] == 0.0) continue;
        int d = cp.diagPos[i];
        SpComplexValue t = spcMul(at(w, i), at(val, d));
        put(w, i, t);
        for (int q = d + 1, end = cp.colStart[i + 1]; q < end; q++)
            subtractProduct(w, cp.rows[q], t, at(val, q));
    }
    for (int i = n; i >= 1; i--) {
        double t[2] = {w[2 * i], w[2 * i + 1]};
        for (int j = cp.upperStart[i], end = cp.upperStart[i + 1]; j < end; j++)
            subtractProduct(t, 0, at(val, cp.upperPos[j]), at(w, cp.upperCol[j]));
        w[2 * i] = t[0];
        w[2 * i + 1] = t[1];
    }
    scatterComplex(m, m->intToExtCol, solution, isolution);
}

static void substituteComplexTransposed(SpMatrix *m, const double *rhs, double *solution,
                                        const double *irhs, double *isolution)
{
    const SpCompiled &cp = m->compiled;
    const double *val = cp.values;
    double *w = m->workVector;
    int n = m->size;
    gatherComplex(m, m->intToExtCol, rhs, irhs);
    for (int i = 1; i <= n; i++) {
        if (w[2 * i] == 0.0 && w[2 * i + 1] == 0.0) continue;
        SpComplexValue t = at(w, i);
        for (int j = cp.upperStart[i], end = cp.upperStart[i + 1]; j < end; j++)
            subtractProduct(w, cp.upperCol[j], t, at(val, cp.upperPos[j]));
    }
    for (int i = n; i >= 1; i--) {
        double t[2] = {w[2 * i], w[2 * i + 1]};
        int d = cp.diagPos[i];
        for (int q = d + 1, end = cp.colStart[i + 1]; q < end; q++)
            subtractProduct(t, 0, at(val, q), at(w, cp.rows[q]));
        put(w, i, spcMul({t[0], t[1]}, at(val, d)));
    }
    scatterComplex(m, m->intToExtRow, solution, isolution);
}

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

void spSolve(SpMatrix *matrix, double *rhs, double *solution, double *irhs, double *isolution)
{
    checkSolvable(matrix);
    if (matrix->isComplex)
        substituteComplex(matrix, rhs, solution, irhs, isolution);
    else
        solveReal(matrix, rhs, solution);
}

void spSolveTransposed(SpMatrix *matrix, double *rhs, double *solution, double *irhs,
                       double *isolution)
{
    checkSolvable(matrix);
    if (matrix->isComplex)
        substituteComplexTransposed(matrix, rhs, solution, irhs, isolution);
    else
        solveRealTransposed(matrix, rhs, solution);
}
