// Charge integration: the companion model of one integrated charge or flux,
// its present current and the conductance and current source that stand for it.
#include "ckt.h"

static const char *const msgBadOrder = "Illegal integration order";
static const char *const msgBadMethod = "Unknown integration method";

int NIintegrateMany(CKTcircuit *ckt, const int *qcaps, const double *caps, int count, double *geq,
                    double *ceq)
{
    double **st = ckt->CKTstates;
    const double *ag = ckt->CKTag;
    const int n = ckt->CKTorder;
    // The method and order are those of the whole step: chosen once, then
    // each charge's current is formed exactly as alone.
    switch (ckt->CKTintegrateMethod) {
    case METHOD_TRAPEZOIDAL:
        if (n == 1) {
            for (int i = 0; i < count; i++) {
                int q = qcaps[i];
                st[0][q + 1] = ag[0] * st[0][q] + ag[1] * st[1][q];
            }
        } else if (n == 2) {
            for (int i = 0; i < count; i++) {
                int q = qcaps[i];
                st[0][q + 1] = -st[1][q + 1] * ag[1] + ag[0] * (st[0][q] - st[1][q]);
            }
        } else {
            errMsg = msgBadOrder;
            return ERR_BAD_ORDER;
        }
        break;
    case METHOD_GEAR:
        if (n < 1 || n > 6) return ERR_BAD_ORDER;
        for (int i = 0; i < count; i++) {
            int q = qcaps[i];
            double sum = 0.0;
            for (int k = n; k >= 0; k--)
                sum += ag[k] * st[k][q];
            st[0][q + 1] = sum;
        }
        break;
    default: errMsg = msgBadMethod; return ERR_BAD_METHOD;
    }
    for (int i = 0; i < count; i++) {
        int q = qcaps[i];
        ceq[i] = st[0][q + 1] - ag[0] * st[0][q];
        geq[i] = ag[0] * caps[i];
    }
    return 0;
}

int NIintegrate(CKTcircuit *ckt, double *geq, double *ceq, double cap, int qcap)
{
    return NIintegrateMany(ckt, &qcap, &cap, 1, geq, ceq);
}
