// Sparse matrix utilities: the preorder for modified nodal matrices, products
// with a vector, the determinant and the status message.
#include "spdefs.h"

#define SP_MODULE "sputils"

void spMNA_Preorder(SpMatrix *matrix) { SP_CHECK(matrix); }
void spMultiply(SpMatrix *matrix, double *, double *, double *, double *) { SP_CHECK(matrix); }
void spMultTransposed(SpMatrix *matrix, double *, double *, double *, double *) { SP_CHECK(matrix); }
void spDeterminant(SpMatrix *matrix, int *exponent, double *mantissa, double *imag)
{
    SP_CHECK(matrix);
    *exponent = 0;
    *mantissa = 0.0;
    if (imag) *imag = 0.0;
}
void spErrorMessage(SpMatrix *, FILE *, const char *) {}
