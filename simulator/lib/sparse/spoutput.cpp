// Sparse matrix printing and file output: the matrix table for the listing
// and the matrix, vector and statistics files.
#include "smpdefs.h"
#include "spdefs.h"

#define SP_MODULE "spoutput"

int Printer_Width = 80;

void spPrint(SpMatrix *matrix, int, int, int) { SP_CHECK(matrix); }
int spFileMatrix(SpMatrix *, const char *, const char *, int, int, int) { return 0; }
int spFileVector(SpMatrix *, const char *, double *, double *) { return 0; }
int spFileStats(SpMatrix *, const char *, const char *) { return 0; }
void SMPprint(SMPmatrix *matrix) { spPrint(matrix, 0, 1, 1); }
