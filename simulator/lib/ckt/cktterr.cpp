// Local truncation error of integrated charges: the largest next step that
// keeps the error of each one's divided-difference estimate within the
// tolerances.
#include <algorithm>
#include <cmath>

#include "ckt.h"

// Error factors of the methods, indexed by order - 1.
static const double trapCoeff[] = {0.5, 0.08333333333};
static const double gearCoeff[] = {0.5,   0.2222222222,  0.1363636364,
                                   0.096, 0.07299270073, 0.0583090379};

namespace {

// Charges taken side by side: their divisions, the slow part, overlap.
constexpr int LANES = 8;

// What is the same for every charge of one step: the order, the method's
// error factor and the step differences by which each pass of the divided
// differences divides (pass j uses divisors[j][0..j]).
struct StepTerms {
    int n;
    double factor;
    double divisors[8][8];
};

// False when there is no estimate: the order is outside the method's, or
// the divided differences would reach past the kept history.
bool stepTerms(const CKTcircuit *ckt, StepTerms &t)
{
    t.n = ckt->CKTorder;
    const double *factors = trapCoeff;
    int orders = 2;
    if (ckt->CKTintegrateMethod == METHOD_GEAR) {
        factors = gearCoeff;
        orders = 6;
    }
    if (t.n < 1 || t.n > orders || !ckt->CKTstates[t.n + 1]) return false;
    t.factor = factors[t.n - 1];
    double deltmp[8];
    for (int k = 0; k <= t.n; k++)
        deltmp[k] = ckt->CKTdeltaOld[k];
    for (int j = t.n;;) {
        for (int i = 0; i <= j; i++)
            t.divisors[j][i] = deltmp[i];
        if (--j < 0) break;
        for (int i = 0; i <= j; i++)
            deltmp[i] = deltmp[i + 1] + ckt->CKTdeltaOld[i];
    }
    return true;
}

// One pass of the divided differences of LANES charges: difference i of
// the pass is over divisors[i], for i up to j.
inline void lanesPass(double (*diff)[LANES], const double *divisors, int j)
{
    for (int i = 0; i <= j; i++)
        for (int l = 0; l < LANES; l++)
            diff[i][l] = (diff[i][l] - diff[i + 1][l]) / divisors[i];
}

// The passes from J down to 0, laid out whole.
template <int J> void passesFrom(double (*diff)[LANES], const StepTerms &t)
{
    lanesPass(diff, t.divisors[J], J);
    if constexpr (J > 0) passesFrom<J - 1>(diff, t);
}

// The step that the error estimates of LANES charges allow, each lane
// worked exactly as one charge alone would be. N is the order t holds, or
// 0 for any: the common orders 1 and 2 get their passes laid out whole.
template <int N> double lanesStep(const CKTcircuit *ckt, const StepTerms &t, const int *qcaps)
{
    constexpr int lanes = LANES;
    double *const *st = ckt->CKTstates;
    const int n = N ? N : t.n;
    // The charges and currents are gathered first, so that every pass
    // below goes along the lanes in step.
    double diff[8][LANES], cur[2][LANES], tol[LANES], del[LANES];
    for (int k = 0; k <= n + 1; k++)
        for (int l = 0; l < lanes; l++)
            diff[k][l] = st[k][qcaps[l]];
    for (int k = 0; k < 2; k++)
        for (int l = 0; l < lanes; l++)
            cur[k][l] = st[k][qcaps[l] + 1];
    for (int l = 0; l < lanes; l++) {
        double volttol =
            ckt->CKTabstol + ckt->CKTreltol * std::max(std::fabs(cur[0][l]), std::fabs(cur[1][l]));
        double chargetol = std::max(std::fabs(diff[0][l]), std::fabs(diff[1][l]));
        chargetol = ckt->CKTreltol * std::max(chargetol, ckt->CKTchgtol) / ckt->CKTdelta;
        tol[l] = std::max(volttol, chargetol);
    }
    if constexpr (N > 0)
        passesFrom<N>(diff, t);
    else
        for (int j = n; j >= 0; j--)
            lanesPass(diff, t.divisors[j], j);
    for (int l = 0; l < lanes; l++)
        del[l] =
            ckt->CKTtrtol * tol[l] / std::max(ckt->CKTabstol, t.factor * std::fabs(diff[0][l]));
    if (n > 2) {
        for (int l = 0; l < lanes; l++)
            del[l] = std::exp(std::log(del[l]) / n);
    }
    double step = HUGE_VAL;
    for (int l = 0; l < lanes; l++)
        step = std::min(step, del[l]);
    // The square root is correctly rounded, so it keeps the order of its
    // arguments: the root of the smallest is the smallest root.
    if (n == 2) step = std::sqrt(step);
    return step;
}

} // namespace

void CKTterrMany(CKTcircuit *ckt, const int *qcaps, int count, double *timeStep)
{
    StepTerms t;
    if (count <= 0 || !stepTerms(ckt, t)) return;
    double (*const lanesStepOf)(const CKTcircuit *, const StepTerms &, const int *) =
        t.n == 1   ? lanesStep<1>
        : t.n == 2 ? lanesStep<2>
                   : lanesStep<0>;
    double step = *timeStep;
    int first = 0;
    for (; first + LANES <= count; first += LANES)
        step = std::min(step, lanesStepOf(ckt, t, qcaps + first));
    if (first < count) {
        // A last run of fewer charges repeats its last one: the minimum is
        // the same, and every run has the same shape.
        int lanes[LANES];
        for (int l = 0; l < LANES; l++)
            lanes[l] = qcaps[std::min(first + l, count - 1)];
        step = std::min(step, lanesStepOf(ckt, t, lanes));
    }
    *timeStep = step;
}

void CKTterr(int qcap, CKTcircuit *ckt, double *timeStep)
{
    CKTterrMany(ckt, &qcap, 1, timeStep);
}

void CKTterrBegin(CKTterrBatch *batch, CKTcircuit *ckt, double *timeStep)
{
    batch->ckt = ckt;
    batch->timeStep = timeStep;
    batch->count = 0;
}

void CKTterrFlush(CKTterrBatch *batch)
{
    CKTterrMany(batch->ckt, batch->qcaps, batch->count, batch->timeStep);
    batch->count = 0;
}
