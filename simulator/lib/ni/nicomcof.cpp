// Integration coefficients: the weights of the trapezoidal and Gear methods
// for the present order and step history, which turn charges into currents.
#include "ckt.h"

// Gear coefficients of order n: the derivative at the new point as a
// combination of the charges at the last n + 1 points. Solves the small
// Vandermonde system of the step history without pivoting.
static void gearCoefficients(CKTcircuit *ckt, int n)
{
    double mat[7][7];
    double *ag = ckt->CKTag;
    for (int i = 0; i < 7; i++)
        ag[i] = 0.0;
    ag[1] = -1.0 / ckt->CKTdelta;
    for (int i = 0; i <= n; i++)
        mat[0][i] = 1.0;
    for (int j = 1; j <= n; j++)
        mat[j][0] = 0.0;
    double arg = 0.0;
    for (int i = 1; i <= n; i++) {
        arg += ckt->CKTdeltaOld[i - 1];
        double ratio = arg / ckt->CKTdelta;
        double power = 1.0;
        for (int j = 1; j <= n; j++) {
            power *= ratio;
            mat[j][i] = power;
        }
    }
    // LU decomposition; column 0 below the first row is already zero.
    for (int i = 1; i <= n; i++)
        for (int j = i + 1; j <= n; j++) {
            mat[j][i] /= mat[i][i];
            for (int k = i + 1; k <= n; k++)
                mat[j][k] -= mat[j][i] * mat[i][k];
        }
    for (int i = 1; i <= n; i++)
        for (int j = i + 1; j <= n; j++)
            ag[j] -= mat[j][i] * ag[i];
    ag[n] /= mat[n][n];
    for (int i = n - 1; i >= 0; i--) {
        for (int j = i + 1; j <= n; j++)
            ag[i] -= mat[i][j] * ag[j];
        ag[i] /= mat[i][i];
    }
}

int NIcomCof(CKTcircuit *ckt)
{
    switch (ckt->CKTopt.integrateMethod) {
    case METHOD_TRAPEZOIDAL:
        switch (ckt->CKTorder) {
        case 1:
            ckt->CKTag[0] = 1.0 / ckt->CKTdelta;
            ckt->CKTag[1] = -1.0 / ckt->CKTdelta;
            return 0;
        case 2:
            ckt->CKTag[0] = 1.0 / ckt->CKTdelta / 0.5;
            ckt->CKTag[1] = 1.0;
            return 0;
        default: return ERR_BAD_ORDER;
        }
    case METHOD_GEAR:
        if (ckt->CKTorder < 1 || ckt->CKTorder > 6) return ERR_BAD_ORDER;
        gearCoefficients(ckt, ckt->CKTorder);
        return 0;
    default: return ERR_BAD_METHOD;
    }
}
