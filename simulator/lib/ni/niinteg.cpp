// Charge integration: the companion model of one integrated charge or flux,
// its present current and the conductance and current source that stand for it.
#include "ckt.h"

static const char *const msgBadOrder = "Illegal integration order";
static const char *const msgBadMethod = "Unknown integration method";

// Calls one(i) for i from 0 to count - 1, four a turn: the loop's own
// count and test cost a fifth of the work of one charge, and four share them.
template <class One> static inline void inFours(int count, One one)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        one(i);
        one(i + 1);
        one(i + 2);
        one(i + 3);
    }
    for (; i < count; i++)
        one(i);
}

int NIintegrateMany(CKTcircuit *ckt, const int *qcaps, const double *caps, int count, double *geq,
                    double *ceq)
{
    // The state vectors and coefficients are read once: the stores below
    // go to states only, never to the tables that point at them.
    double *const s0 = ckt->CKTstates[0];
    const double *const s1 = ckt->CKTstates[1];
    const double ag0 = ckt->CKTag[0];
    const int n = ckt->CKTorder;
    // The method and order are those of the whole step: chosen once, then
    // each charge's current (and its companion's current, from it) is
    // formed exactly as alone.
    // The trapezoidal rule forms each companion's conductance in the same
    // turn; the other method after its loop.
    switch (ckt->CKTintegrateMethod) {
    case METHOD_TRAPEZOIDAL:
        if (n == 1) {
            const double ag1 = ckt->CKTag[1];
            inFours(count, [&](int i) {
                int q = qcaps[i];
                double q0 = s0[q];
                double i0 = ag0 * q0 + ag1 * s1[q];
                s0[q + 1] = i0;
                ceq[i] = i0 - ag0 * q0;
                geq[i] = ag0 * caps[i];
            });
        } else if (n == 2) {
            const double ag1 = ckt->CKTag[1];
            inFours(count, [&](int i) {
                int q = qcaps[i];
                double q0 = s0[q];
                double i0 = -s1[q + 1] * ag1 + ag0 * (q0 - s1[q]);
                s0[q + 1] = i0;
                ceq[i] = i0 - ag0 * q0;
                geq[i] = ag0 * caps[i];
            });
        } else {
            errMsg = msgBadOrder;
            return ERR_BAD_ORDER;
        }
        return 0;
    case METHOD_GEAR: {
        if (n < 1 || n > 6) return ERR_BAD_ORDER;
        const double *const *st = ckt->CKTstates;
        double ag[7];
        for (int k = 0; k <= n; k++)
            ag[k] = ckt->CKTag[k];
        for (int i = 0; i < count; i++) {
            int q = qcaps[i];
            double sum = 0.0;
            for (int k = n; k >= 0; k--)
                sum += ag[k] * st[k][q];
            s0[q + 1] = sum;
            ceq[i] = sum - ag0 * s0[q];
        }
        break;
    }
    default: errMsg = msgBadMethod; return ERR_BAD_METHOD;
    }
    for (int i = 0; i < count; i++)
        geq[i] = ag0 * caps[i];
    return 0;
}

int NIintegrate(CKTcircuit *ckt, double *geq, double *ceq, double cap, int qcap)
{
    return NIintegrateMany(ckt, &qcap, &cap, 1, geq, ceq);
}
