// Charge integration: the companion model of one integrated charge or flux,
// its present current and the conductance and current source that stand for it.
#include "ckt.h"

static const char *const msgBadOrder = "Illegal integration order";
static const char *const msgBadMethod = "Unknown integration method";

int NIintegrate(CKTcircuit *ckt, double *geq, double *ceq, double cap, int qcap)
{
    double **st = ckt->CKTstates;
    const double *ag = ckt->CKTag;
    int ccap = qcap + 1;
    switch (ckt->CKTintegrateMethod) {
    case METHOD_TRAPEZOIDAL:
        switch (ckt->CKTorder) {
        case 1:
            st[0][ccap] = ag[0] * st[0][qcap] + ag[1] * st[1][qcap];
            break;
        case 2:
            st[0][ccap] = -st[1][ccap] * ag[1] + ag[0] * (st[0][qcap] - st[1][qcap]);
            break;
        default:
            errMsg = msgBadOrder;
            return ERR_BAD_ORDER;
        }
        break;
    case METHOD_GEAR: {
        int n = ckt->CKTorder;
        if (n < 1 || n > 6)
            return ERR_BAD_ORDER;
        double sum = 0.0;
        for (int k = n; k >= 0; k--)
            sum += ag[k] * st[k][qcap];
        st[0][ccap] = sum;
        break;
    }
    default:
        errMsg = msgBadMethod;
        return ERR_BAD_METHOD;
    }
    *ceq = st[0][ccap] - ag[0] * st[0][qcap];
    *geq = ag[0] * cap;
    return 0;
}
