// Weak stand-ins for the integration, truncation and breakpoint services,
// so the analysis tests link until the engine library carries its own.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "devframe.h"
#include "frontend.h"

// Computes integration weights from the step history, turns stored charges into currents with
// them, and estimates how long the next step may be. Two further routines drop a passed breakpoint
// and tell the devices that a time point was accepted. NIcomCof must run first after a change of
// step, order or method, because NIintegrate reads the weights it leaves in CKTag. State row 0 is
// the present point and higher rows are older ones; a charge at qcap has its current at qcap + 1.
#define WEAK __attribute__((weak))

WEAK int NIcomCof(CKTcircuit *ckt)
{
    double *ag = ckt->CKTag;
    if (ckt->CKTintegrateMethod == METHOD_TRAPEZOIDAL) {
        if (ckt->CKTorder == 1) {
            ag[0] = 1.0 / ckt->CKTdelta;
            ag[1] = -1.0 / ckt->CKTdelta;
        } else if (ckt->CKTorder == 2) {
            // The second-order rule gives i0 = 2/delta * (q0 - q1) - i1, so ag[1] weighs the old
            // current here, not the old charge.
            ag[0] = 1.0 / ckt->CKTdelta / 0.5;
            ag[1] = 1.0;
        } else {
            return ERR_BAD_ORDER;
        }
        return 0;
    }
    if (ckt->CKTintegrateMethod != METHOD_GEAR)
        return ERR_BAD_METHOD;
    int n = ckt->CKTorder;
    if (n < 1 || n > 6)
        return ERR_BAD_ORDER;
    double m[7][7] = {};
    for (int i = 0; i < 7; i++)
        ag[i] = 0.0;
    // Asks for weights exact on polynomials up to degree n: row j of m holds the j-th powers of
    // each point's age in units of delta. With n = 2 and equal steps they come out as 1.5, -2 and
    // 0.5, each over delta.
    ag[1] = -1.0 / ckt->CKTdelta;
    for (int i = 0; i <= n; i++)
        m[0][i] = 1.0;
    double arg = 0.0;
    for (int i = 1; i <= n; i++) {
        arg += ckt->CKTdeltaOld[i - 1];
        double p = 1.0;
        for (int j = 1; j <= n; j++) {
            p *= arg / ckt->CKTdelta;
            m[j][i] = p;
        }
    }
    // Elimination starts at 1 because column 0 is already zero below its first row. The
    // multipliers stay in the lower triangle for the forward substitution.
    for (int i = 1; i <= n; i++)
        for (int j = i + 1; j <= n; j++) {
            m[j][i] /= m[i][i];
            for (int k = i + 1; k <= n; k++)
                m[j][k] -= m[j][i] * m[i][k];
        }
    for (int i = 1; i <= n; i++)
        for (int j = i + 1; j <= n; j++)
            ag[j] -= m[j][i] * ag[i];
    ag[n] /= m[n][n];
    for (int i = n - 1; i >= 0; i--) {
        for (int j = i + 1; j <= n; j++)
            ag[i] -= m[i][j] * ag[j];
        ag[i] /= m[i][i];
    }
    return 0;
}

// Linearises the charge at the present iterate: geq is di/dv, and ceq is the current left once
// ag[0] times the charge is taken away.
WEAK int NIintegrate(CKTcircuit *ckt, double *geq, double *ceq, double cap, int qcap)
{
    double **s = ckt->CKTstates;
    double *ag = ckt->CKTag;
    if (ckt->CKTintegrateMethod == METHOD_TRAPEZOIDAL) {
        if (ckt->CKTorder == 1)
            s[0][qcap + 1] = ag[0] * s[0][qcap] + ag[1] * s[1][qcap];
        else if (ckt->CKTorder == 2)
            s[0][qcap + 1] = -s[1][qcap + 1] * ag[1] + ag[0] * (s[0][qcap] - s[1][qcap]);
        else
            return ERR_BAD_ORDER;
    } else if (ckt->CKTintegrateMethod == METHOD_GEAR) {
        double c = 0.0;
        for (int k = ckt->CKTorder; k >= 0; k--)
            c += ag[k] * s[k][qcap];
        s[0][qcap + 1] = c;
    } else {
        return ERR_BAD_METHOD;
    }
    *ceq = s[0][qcap + 1] - ag[0] * s[0][qcap];
    *geq = ag[0] * cap;
    return 0;
}

WEAK void CKTterr(int qcap, CKTcircuit *ckt, double *timeStep)
{
    static const double trapCoeff[] = {0.5, 0.08333333333};
    static const double gearCoeff[] = {0.5, 0.2222222222, 0.1363636364, 0.096, 0.07299270073, 0.0583090379};
    double **s = ckt->CKTstates;
    int n = ckt->CKTorder;
    double volttol = ckt->CKTabstol + ckt->CKTreltol * std::max(std::fabs(s[0][qcap + 1]), std::fabs(s[1][qcap + 1]));
    // Dividing by the step turns a charge tolerance into a current, comparable with volttol.
    double chargetol = ckt->CKTreltol * std::max(std::max(std::fabs(s[0][qcap]), std::fabs(s[1][qcap])), ckt->CKTchgtol) / ckt->CKTdelta;
    double tol = std::max(volttol, chargetol);
    double diff[8], deltmp[8];
    for (int k = 0; k <= n + 1; k++)
        diff[k] = s[k][qcap];
    for (int k = 0; k <= n; k++)
        deltmp[k] = ckt->CKTdeltaOld[k];
    int j = n;
    // Builds divided differences in place until diff[0] holds the one of order n + 1; deltmp
    // widens each round to the time its points span.
    for (;;) {
        for (int i = 0; i <= j; i++)
            diff[i] = (diff[i] - diff[i + 1]) / deltmp[i];
        if (--j < 0)
            break;
        for (int i = 0; i <= j; i++)
            deltmp[i] = deltmp[i + 1] + ckt->CKTdeltaOld[i];
    }
    double factor = ckt->CKTintegrateMethod == METHOD_GEAR ? gearCoeff[n - 1] : trapCoeff[n - 1];
    // CKTabstol keeps the divisor from vanishing when the charge history is smooth.
    double del = ckt->CKTtrtol * tol / std::max(ckt->CKTabstol, factor * std::fabs(diff[0]));
    if (n == 2)
        del = std::sqrt(del);
    else if (n > 2)
        del = std::exp(std::log(del) / n);
    *timeStep = std::min(*timeStep, del);
}

// Lets the step at most double; a device error returns with the step unchanged.
WEAK int CKTtrunc(CKTcircuit *ckt, double *timeStep)
{
    double timetemp = DBL_MAX;
    for (int i = 0; i < DEVmaxnum; i++)
        if (DEVices[i] && DEVices[i]->DEVtrunc && ckt->CKThead[i]) {
            int error = DEVices[i]->DEVtrunc(ckt->CKThead[i], ckt, &timetemp);
            if (error)
                return error;
        }
    *timeStep = std::min(2.0 * *timeStep, timetemp);
    return 0;
}

WEAK int CKTclrBreak(CKTcircuit *ckt)
{
    if (ckt->CKTbreakSize > 2) {
        for (int i = 1; i < ckt->CKTbreakSize; i++)
            ckt->CKTbreaks[i - 1] = ckt->CKTbreaks[i];
        ckt->CKTbreakSize--;
    } else {
        // Two entries must remain, so the final time refills the second: {1m, 5m} with final time
        // 5m becomes {5m, 5m}.
        ckt->CKTbreaks[0] = ckt->CKTbreaks[1];
        ckt->CKTbreaks[1] = ckt->CKTfinalTime;
    }
    return 0;
}

WEAK int CKTaccept(CKTcircuit *ckt)
{
    for (int i = 0; i < DEVmaxnum; i++)
        if (DEVices[i] && DEVices[i]->DEVaccept && ckt->CKThead[i]) {
            int error = DEVices[i]->DEVaccept(ckt, ckt->CKThead[i]);
            if (error)
                return error;
        }
    return 0;
}
