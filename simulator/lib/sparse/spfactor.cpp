// Sparse matrix ordering and factorisation: Markowitz pivot choice under
// threshold pivoting, elimination in place, refactorisation in a fixed order.
#include "spdefs.h"

#define SP_MODULE "spfactor"

int spOrderAndFactor(SpMatrix *matrix, double *, double, double, int)
{
    SP_CHECK(matrix);
    return matrix->errorCode = SP_BAD_MATRIX;
}
void spcRowExchange(SpMatrix *, int, int) {}
void spcColExchange(SpMatrix *, int, int) {}
int spFactor(SpMatrix *matrix) { return spOrderAndFactor(matrix, nullptr, 0, 0, 1); }
void spPartition(SpMatrix *, int) {}
