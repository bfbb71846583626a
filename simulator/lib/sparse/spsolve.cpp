// Sparse matrix solving: forward and back substitution with the LU factors,
// plain and transposed, in real and complex mode.
#include "spdefs.h"

#define SP_MODULE "spsolve"

// The factors: the diagonal cell of step k holds the reciprocal of the pivot,
// the cells below it the column of L, the cells right of it the row of U
// divided by the pivot. Vectors are indexed by external number.

static void checkSolvable(SpMatrix *m)
{
    SP_CHECK(m);
    SP_ASSERT(m->errorCode >= 0 && m->errorCode <= 100 && m->isFactored && !m->orderNeeded);
}

// ---------------------------------------------------------------------------
// Real mode
// ---------------------------------------------------------------------------

static void solveReal(SpMatrix *m, const double *rhs, double *solution)
{
    int n = m->size;
    SpSlot *w = m->workVector;
    SpCell **d = m->diagCells;
    for (int i = n; i >= 1; i--) w[i].re = rhs[m->intToExtRow[i]];
    for (int i = 1; i <= n; i++) {
        double t = w[i].re;
        if (t == 0.0) continue;
        t *= d[i]->real;
        w[i].re = t;
        for (SpCell *e = d[i]->down; e; e = e->down) w[e->row].re -= t * e->real;
    }
    for (int i = n; i >= 1; i--) {
        double t = w[i].re;
        for (SpCell *e = d[i]->right; e; e = e->right) t -= e->real * w[e->col].re;
        w[i].re = t;
    }
    for (int i = n; i >= 1; i--) solution[m->intToExtCol[i]] = w[i].re;
}

static void solveRealTransposed(SpMatrix *m, const double *rhs, double *solution)
{
    int n = m->size;
    SpSlot *w = m->workVector;
    SpCell **d = m->diagCells;
    for (int i = n; i >= 1; i--) w[i].re = rhs[m->intToExtCol[i]];
    for (int i = 1; i <= n; i++) {
        double t = w[i].re;
        if (t == 0.0) continue;
        for (SpCell *e = d[i]->right; e; e = e->right) w[e->col].re -= t * e->real;
    }
    for (int i = n; i >= 1; i--) {
        double t = w[i].re;
        for (SpCell *e = d[i]->down; e; e = e->down) t -= e->real * w[e->row].re;
        w[i].re = t * d[i]->real;
    }
    for (int i = n; i >= 1; i--) solution[m->intToExtRow[i]] = w[i].re;
}

// ---------------------------------------------------------------------------
// Complex mode
// ---------------------------------------------------------------------------

static SpComplexValue valueOf(const SpCell *c) { return {c->real, c->imag}; }

static void subtractProduct(SpSlot &target, SpComplexValue a, SpComplexValue b)
{
    SpComplexValue p = spcMul(a, b);
    target.re -= p.re;
    target.im -= p.im;
}

static void gatherComplex(SpMatrix *m, const int *map, const double *re, const double *im)
{
    for (int i = m->size; i >= 1; i--) {
        m->workVector[i].re = re[map[i]];
        m->workVector[i].im = im[map[i]];
    }
}

static void scatterComplex(SpMatrix *m, const int *map, double *re, double *im)
{
    for (int i = m->size; i >= 1; i--) {
        re[map[i]] = m->workVector[i].re;
        im[map[i]] = m->workVector[i].im;
    }
}

static void substituteComplex(SpMatrix *m, const double *rhs, double *solution, const double *irhs,
                              double *isolution)
{
    int n = m->size;
    SpSlot *w = m->workVector;
    SpCell **d = m->diagCells;
    gatherComplex(m, m->intToExtRow, rhs, irhs);
    for (int i = 1; i <= n; i++) {
        if (w[i].re == 0.0 && w[i].im == 0.0) continue;
        SpComplexValue t = spcMul({w[i].re, w[i].im}, valueOf(d[i]));
        w[i].re = t.re;
        w[i].im = t.im;
        for (SpCell *e = d[i]->down; e; e = e->down) subtractProduct(w[e->row], t, valueOf(e));
    }
    for (int i = n; i >= 1; i--) {
        SpSlot t = w[i];
        for (SpCell *e = d[i]->right; e; e = e->right)
            subtractProduct(t, valueOf(e), {w[e->col].re, w[e->col].im});
        w[i].re = t.re;
        w[i].im = t.im;
    }
    scatterComplex(m, m->intToExtCol, solution, isolution);
}

static void substituteComplexTransposed(SpMatrix *m, const double *rhs, double *solution,
                                        const double *irhs, double *isolution)
{
    int n = m->size;
    SpSlot *w = m->workVector;
    SpCell **d = m->diagCells;
    gatherComplex(m, m->intToExtCol, rhs, irhs);
    for (int i = 1; i <= n; i++) {
        if (w[i].re == 0.0 && w[i].im == 0.0) continue;
        SpComplexValue t = {w[i].re, w[i].im};
        for (SpCell *e = d[i]->right; e; e = e->right) subtractProduct(w[e->col], t, valueOf(e));
    }
    for (int i = n; i >= 1; i--) {
        SpSlot t = w[i];
        for (SpCell *e = d[i]->down; e; e = e->down)
            subtractProduct(t, valueOf(e), {w[e->row].re, w[e->row].im});
        SpComplexValue r = spcMul({t.re, t.im}, valueOf(d[i]));
        w[i].re = r.re;
        w[i].im = r.im;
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
