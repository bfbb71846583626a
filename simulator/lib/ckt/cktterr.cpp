// Local truncation error of one integrated charge: the largest next step that
// keeps the error of its divided-difference estimate within the tolerances.
#include <algorithm>
#include <cmath>

#include "ckt.h"

// Error factors of the methods, indexed by order - 1.
static const double trapCoeff[] = {0.5, 0.08333333333};
static const double gearCoeff[] = {0.5, 0.2222222222, 0.1363636364, 0.096,
                                   0.07299270073, 0.0583090379};

void CKTterr(int qcap, CKTcircuit *ckt, double *timeStep)
{
    int n = ckt->CKTorder;
    const double *factors;
    int orders;
    if (ckt->CKTintegrateMethod == METHOD_GEAR) {
        factors = gearCoeff;
        orders = 6;
    } else {
        factors = trapCoeff;
        orders = 2;
    }
    // The divided differences reach n + 1 points back; without that much
    // history there is nothing to estimate and the step stays as proposed.
    if (n < 1 || n > orders || !ckt->CKTstates[n + 1])
        return;

    double **st = ckt->CKTstates;
    int ccap = qcap + 1;
    double volttol = ckt->CKTabstol +
                     ckt->CKTreltol * std::max(std::fabs(st[0][ccap]), std::fabs(st[1][ccap]));
    double chargetol = std::max(std::fabs(st[0][qcap]), std::fabs(st[1][qcap]));
    chargetol = ckt->CKTreltol * std::max(chargetol, ckt->CKTchgtol) / ckt->CKTdelta;
    double tol = std::max(volttol, chargetol);

    double diff[8], deltmp[8];
    for (int k = 0; k <= n + 1; k++)
        diff[k] = st[k][qcap];
    for (int k = 0; k <= n; k++)
        deltmp[k] = ckt->CKTdeltaOld[k];
    for (int j = n;;) {
        for (int i = 0; i <= j; i++)
            diff[i] = (diff[i] - diff[i + 1]) / deltmp[i];
        if (--j < 0)
            break;
        for (int i = 0; i <= j; i++)
            deltmp[i] = deltmp[i + 1] + ckt->CKTdeltaOld[i];
    }

    double factor = factors[n - 1];
    double del = ckt->CKTtrtol * tol / std::max(ckt->CKTabstol, factor * std::fabs(diff[0]));
    if (n == 2)
        del = std::sqrt(del);
    else if (n > 2)
        del = std::exp(std::log(del) / n);
    *timeStep = std::min(*timeStep, del);
}
