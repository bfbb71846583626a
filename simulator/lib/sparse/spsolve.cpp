// Sparse matrix solving: forward and back substitution with the LU factors,
// plain and transposed, in real and complex mode.
#include "spdefs.h"

#define SP_MODULE "spsolve"

void spSolve(SpMatrix *matrix, double *, double *, double *, double *) { SP_CHECK(matrix); }
void spSolveTransposed(SpMatrix *matrix, double *, double *, double *, double *) { SP_CHECK(matrix); }
