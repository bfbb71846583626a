// Charge integration: the companion model of one integrated charge or flux,
// its present current and the conductance and current source that stand for it.
#include "ckt.h"
#include "niinteg.h"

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

int NIstepOf(CKTcircuit *ckt, NIstep *step)
{
    const int n = ckt->CKTorder;
    switch (ckt->CKTopt.integrateMethod) {
    case METHOD_TRAPEZOIDAL:
        if (n != 1 && n != 2) return ERR_BAD_ORDER;
        step->kind = n == 1 ? NI_TRAP1 : NI_TRAP2;
        break;
    case METHOD_GEAR:
        if (n < 1 || n > 6) return ERR_BAD_ORDER;
        step->kind = NI_GEAR;
        break;
    default: return ERR_BAD_METHOD;
    }
    step->order = n;
    step->s0 = ckt->CKTstates[0];
    step->states = ckt->CKTstates;
    for (int k = 0; k <= n; k++)
        step->ag[k] = ckt->CKTag[k];
    return 0;
}

int NIintegrateMany(CKTcircuit *ckt, const int *qcaps, const double *caps, int count, double *geq,
                    double *ceq)
{
    // The method and order are those of the whole step: chosen once, then
    // each charge's current (and its companion's current, from it) is
    // formed exactly as alone.
    NIstep filled;
    int error = NIstepOf(ckt, &filled);
    if (error) return error;
    // A copy whose address is never taken: the stores to the states cannot
    // reach it, and its fields stay in registers.
    const NIstep s = filled;
    const double ag0 = s.ag[0];
    // The trapezoidal rule forms each companion's conductance in the same
    // turn; the other method after its loop.
    switch (s.kind) {
    case NI_TRAP1:
        inFours(count, [&](int i) {
            ceq[i] = NIstepCharge<NI_TRAP1>(s, qcaps[i]);
            geq[i] = ag0 * caps[i];
        });
        return 0;
    case NI_TRAP2:
        inFours(count, [&](int i) {
            ceq[i] = NIstepCharge<NI_TRAP2>(s, qcaps[i]);
            geq[i] = ag0 * caps[i];
        });
        return 0;
    case NI_GEAR:
        for (int i = 0; i < count; i++)
            ceq[i] = NIstepCharge<NI_GEAR>(s, qcaps[i]);
        break;
    }
    for (int i = 0; i < count; i++)
        geq[i] = ag0 * caps[i];
    return 0;
}

int NIintegrate(CKTcircuit *ckt, double *geq, double *ceq, double cap, int qcap)
{
    return NIintegrateMany(ckt, &qcap, &cap, 1, geq, ceq);
}
