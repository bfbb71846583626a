// Local truncation error of integrated charges: the largest next step that
// keeps the error of each one's divided-difference estimate within the
// tolerances.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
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
    // For the test that a run cannot lower the step (orders 1 and 2, and
    // tolerances and steps of ordinary size only): the factor times the
    // last divided difference is at most the sum of weights[k] times the
    // magnitude of charge difference k; and 1 / delta.
    bool bounded;
    double weights[8];
    double rdelta;
};

// Whether x lies within 2^-e and 2^e, so that the sums and products of the
// bound below neither overflow nor lose their relative accuracy.
inline bool ordinary(double x, int e)
{
    return x >= std::ldexp(1.0, -e) && x <= std::ldexp(1.0, e);
}

// The bound's weights: a pass's difference i is at most the sum of the
// magnitudes of the last pass's i and i + 1 times 1 / divisor, so the last
// difference is at most a sum over the first differences, whose weights
// are worked out here once (their roundings, a few in 2^53, are covered by
// the margin of the test in runIsQuiet).
void boundTerms(const CKTcircuit *ckt, StepTerms &t)
{
    const int n = t.n;
    t.bounded = n <= 2 && ckt->CKTopt.trtol > 0 && ckt->CKTopt.reltol >= 0 &&
                ordinary(ckt->CKTopt.abstol, 500) && ordinary(ckt->CKTdelta, 150);
    for (int j = 0; j <= n && t.bounded; j++)
        for (int i = 0; i <= j; i++)
            t.bounded = t.bounded && ordinary(t.divisors[j][i], 150);
    if (!t.bounded) return;
    double coef[3][3] = {}; // coef[i][k]: weight of first difference k in difference i
    for (int i = 0; i <= n; i++)
        coef[i][i] = 1 / t.divisors[n][i];
    for (int j = n - 1; j >= 0; j--)
        for (int i = 0; i <= j; i++)
            for (int k = 0; k <= n; k++)
                coef[i][k] = (coef[i][k] + coef[i + 1][k]) / t.divisors[j][i];
    for (int k = 0; k <= n; k++)
        t.weights[k] = t.factor * coef[0][k];
    t.rdelta = 1 / ckt->CKTdelta;
}

// False when there is no estimate: the order is outside the method's, or
// the divided differences would reach past the kept history.
bool stepTerms(const CKTcircuit *ckt, StepTerms &t)
{
    t.n = ckt->CKTorder;
    const double *factors = trapCoeff;
    int orders = 2;
    if (ckt->CKTopt.integrateMethod == METHOD_GEAR) {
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
    boundTerms(ckt, t);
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

// Two doubles in one vector register, worked lane by lane exactly as the
// scalar expressions; a comparison gives all ones or zero a lane.
typedef double Pair __attribute__((vector_size(16)));
typedef long long Mask __attribute__((vector_size(16)));

inline Pair both(double x)
{
    return Pair{x, x};
}

// The quiet test of a run below, with what is the same for every run of
// one step and limit taken out once, each value in both lanes: the newest
// states, the options, and the bound of the divisor's reach (limit, or its
// square at order 2).
struct QuietTerms {
    const double *st[4];
    Pair weights[3], abstol, reltol, chgtol, trtol, rdelta, reach, least;
};

// The factor by which the test lowers the charge's part of the tolerance,
// far more than its roundings.
constexpr double LOWERED = 1 - 0x1p-40;

// False when no run can be shown quiet below limit (the weights are not
// bounded, or the limit is of no ordinary size).
template <int N>
bool quietTerms(const CKTcircuit *ckt, const StepTerms &t, double limit, QuietTerms &c)
{
    if (!t.bounded || !ordinary(limit, 150)) return false;
    const double raised = 1 + std::ldexp(1.0, -36);
    for (int k = 0; k <= N + 1; k++)
        c.st[k] = ckt->CKTstates[k];
    for (int k = 0; k <= N; k++)
        c.weights[k] = both(t.weights[k]);
    c.abstol = both(ckt->CKTopt.abstol);
    c.reltol = both(ckt->CKTopt.reltol);
    c.chgtol = both(ckt->CKTopt.chgtol);
    c.trtol = both(ckt->CKTopt.trtol);
    c.rdelta = both(t.rdelta);
    c.reach = both((N == 2 ? limit * limit : limit) * raised);
    // The test's trtol times tolerance of a charge that is not NaN is at
    // least this: the charge's part at chgtol, by the same operations in
    // the same order (each rounding is monotonic), and the currents only
    // raising the tolerance. Not finite, it shows nothing quiet.
    const double least =
        ckt->CKTopt.trtol * (ckt->CKTopt.reltol * ckt->CKTopt.chgtol * t.rdelta * LOWERED);
    c.least = both(least <= DBL_MAX ? least : -1.0);
    return true;
}

inline Pair fabs2(Pair x)
{
    const Mask magnitude = {INT64_MAX, INT64_MAX};
    return std::bit_cast<Pair>(std::bit_cast<Mask>(x) & magnitude);
}

// std::max's rule, lane by lane: the first unless it is below the second
// (so a NaN second gives the first, a NaN first itself).
inline Pair max2(Pair a, Pair b)
{
    return a < b ? b : a;
}

// The bound of the factor times the last divided difference of two
// charges, from their states q[0..N+1]. The sum starts at the first term:
// no term is negative, so adding the first to zero would change no bit.
template <int N> Pair boundOf(const QuietTerms &c, const Pair *q)
{
    Pair bound = c.weights[0] * fabs2(q[0] - q[1]);
    for (int k = 1; k <= N; k++)
        bound += c.weights[k] * fabs2(q[k] - q[k + 1]);
    return bound;
}

// The states q[0..N+1] of charges a and b, side by side.
template <int N> void chargesOf(const QuietTerms &c, int a, int b, Pair *q)
{
    for (int k = 0; k <= N + 1; k++)
        q[k] = Pair{c.st[k][a], c.st[k][b]};
}

// Whether no charge of the run can lower the step below limit: shown
// without dividing, from bounds that are never on the wrong side of the
// values the estimate works out. A lane's estimate is del = trtol * tol /
// max(abstol, factor * |difference|), and it lowers the step only if del is
// below limit (order 1) or its root is (order 2; the root is correctly
// rounded, so not if del is at least limit squared). Here trtol times a
// tolerance no larger than tol (the charge's part multiplied by 1 / delta
// and lowered by far more than its roundings) is compared with the bound
// of the divisor times the limit (or its square) raised likewise. A NaN
// difference makes the divisor abstol here as in the estimate; a NaN or
// infinite tolerance fails the comparison, and the run is worked out.
// Each charge reads only the states the test needs, straight into
// registers, and two charges go side by side through the test: the
// estimate's own gathering is left to the few loud runs. Few runs come
// here (most are shown quiet by the cheaper test below): kept out of line,
// it leaves the registers to that test.
template <int N> [[gnu::noinline]] bool runIsQuiet(const QuietTerms &c, const int *qcaps)
{
    const Pair lowered = both(LOWERED), largest = both(DBL_MAX);
    Mask quiet = {-1, -1};
    for (int l = 0; l < LANES; l += 2) {
        const int a = qcaps[l], b = qcaps[l + 1];
        Pair q[N + 2];
        chargesOf<N>(c, a, b, q);
        const Pair i0 = {c.st[0][a + 1], c.st[0][b + 1]}, i1 = {c.st[1][a + 1], c.st[1][b + 1]};
        Pair bound = boundOf<N>(c, q);
        Pair currentTol = c.abstol + c.reltol * max2(fabs2(i0), fabs2(i1));
        Pair chargeNum = c.reltol * max2(max2(fabs2(q[0]), fabs2(q[1])), c.chgtol);
        Pair most = c.trtol * max2(currentTol, chargeNum * c.rdelta * lowered);
        // most must be finite as well: 1 / delta may overflow where / delta not.
        quiet &= (most >= max2(c.abstol, bound) * c.reach) & (most <= largest);
    }
    return quiet[0] && quiet[1];
}

// A first, cheaper test of the run, enough for most: whether each charge
// is quiet with its tolerance at the least the test above can give it
// (c.least), so that neither the currents nor the tolerance need be read.
// The divisor takes the bound's NaN here (max2's first argument), so that
// a charge with a NaN or infinite state, whose tolerance may then be the
// currents' alone, is left to the full test. When this holds, each
// charge's estimate has a tolerance at least that least (or a NaN one,
// whose estimate lowers no step) and cannot lower the step.
template <int N> bool runIsQuietAtLeast(const QuietTerms &c, const int *qcaps)
{
    Mask quiet = {-1, -1};
    for (int l = 0; l < LANES; l += 2) {
        const int a = qcaps[l], b = qcaps[l + 1];
        Pair q[N + 2];
        chargesOf<N>(c, a, b, q);
        quiet &= c.least >= max2(boundOf<N>(c, q), c.abstol) * c.reach;
    }
    return quiet[0] && quiet[1];
}

// The step that the error estimates of LANES charges allow, each lane
// worked exactly as one charge alone would be. N is the order t holds, or 0
// for any: the common orders 1 and 2 get their passes laid out whole.
template <int N>
double lanesStep(const CKTcircuit *ckt, const StepTerms &t, const int *qcaps, int *least)
{
    constexpr int lanes = LANES;
    double *const *st = ckt->CKTstates;
    const int n = N ? N : t.n;
    // The charges and currents are gathered first, so that every pass
    // below goes along the lanes in step.
    double diff[8][LANES], cur[2][LANES], currentTol[LANES], chargeNum[LANES], del[LANES];
    for (int k = 0; k <= n + 1; k++)
        for (int l = 0; l < lanes; l++)
            diff[k][l] = st[k][qcaps[l]];
    for (int k = 0; k < 2; k++)
        for (int l = 0; l < lanes; l++)
            cur[k][l] = st[k][qcaps[l] + 1];
    for (int l = 0; l < lanes; l++) {
        currentTol[l] = ckt->CKTopt.abstol +
                        ckt->CKTopt.reltol * std::max(std::fabs(cur[0][l]), std::fabs(cur[1][l]));
        double chargetol = std::max(std::fabs(diff[0][l]), std::fabs(diff[1][l]));
        chargeNum[l] = ckt->CKTopt.reltol * std::max(chargetol, ckt->CKTopt.chgtol);
    }
    if constexpr (N > 0)
        passesFrom<N>(diff, t);
    else
        for (int j = n; j >= 0; j--)
            lanesPass(diff, t.divisors[j], j);
    for (int l = 0; l < lanes; l++) {
        double tol = std::max(currentTol[l], chargeNum[l] / ckt->CKTdelta);
        del[l] = ckt->CKTopt.trtol * tol /
                 std::max(ckt->CKTopt.abstol, t.factor * std::fabs(diff[0][l]));
    }
    if (n > 2) {
        for (int l = 0; l < lanes; l++)
            del[l] = std::exp(std::log(del[l]) / n);
    }
    double step = HUGE_VAL;
    *least = 0;
    for (int l = 0; l < lanes; l++) {
        if (del[l] < step) *least = l;
        step = std::min(step, del[l]);
    }
    // The square root is correctly rounded, so it keeps the order of its
    // arguments: the root of the smallest is the smallest root.
    if (n == 2) step = std::sqrt(step);
    return step;
}

// The step that runs of LANES charges allow below step: a run shown quiet
// is passed over, the others are worked out. *culprit becomes the state
// slot of the charge that lowered the step last.
template <int N>
double runsStep(const CKTcircuit *ckt, const StepTerms &t, const int *qcaps, int runs, double step,
                int *culprit)
{
    QuietTerms c;
    bool testable = false;
    if constexpr (N > 0) testable = quietTerms<N>(ckt, t, step, c);
    for (int r = 0; r < runs; r++, qcaps += LANES) {
        if constexpr (N > 0)
            if (testable && (runIsQuietAtLeast<N>(c, qcaps) || runIsQuiet<N>(c, qcaps))) continue;
        int least;
        double run = lanesStep<N>(ckt, t, qcaps, &least);
        if (run < step) {
            step = run;
            *culprit = qcaps[least];
            if constexpr (N > 0) testable = quietTerms<N>(ckt, t, step, c);
        }
    }
    return step;
}

} // namespace

void CKTterrMany(CKTcircuit *ckt, const int *qcaps, int count, CKTstepProposal *proposal)
{
    StepTerms t;
    if (count <= 0 || !stepTerms(ckt, t)) return;
    double (*const runsStepOf)(const CKTcircuit *, const StepTerms &, const int *, int, double,
                               int *) = t.n == 1   ? runsStep<1>
                                        : t.n == 2 ? runsStep<2>
                                                   : runsStep<0>;
    const int runs = count / LANES, first = runs * LANES;
    int culprit = -1;
    double step = runsStepOf(ckt, t, qcaps, runs, proposal->step, &culprit);
    if (first < count) {
        // A last run of fewer charges repeats its last one: the minimum is
        // the same, and every run has the same shape.
        int lanes[LANES];
        for (int l = 0; l < LANES; l++)
            lanes[l] = qcaps[std::min(first + l, count - 1)];
        step = runsStepOf(ckt, t, lanes, 1, step, &culprit);
    }
    if (step < proposal->step) {
        proposal->state = culprit;
        proposal->elt = nullptr;
    }
    proposal->step = step;
}

void CKTterr(int qcap, CKTcircuit *ckt, CKTstepProposal *proposal)
{
    CKTterrMany(ckt, &qcap, 1, proposal);
}

void CKTterrBegin(CKTterrBatch *batch, CKTcircuit *ckt, CKTstepProposal *proposal)
{
    batch->ckt = ckt;
    batch->proposal = proposal;
    batch->count = 0;
}

void CKTterrFlush(CKTterrBatch *batch)
{
    CKTterrMany(batch->ckt, batch->qcaps, batch->count, batch->proposal);
    batch->count = 0;
}
