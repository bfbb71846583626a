// Truncation error and step proposal: one charge's estimate against hand-worked
// steps, many charges at once against one at a time, collection over types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "handckt.h"

using namespace testfe;

namespace {

// The step CKTterrMany allows the charges below limit.
double terrMany(CKTcircuit *ckt, const int *qcaps, int count, double limit)
{
    CKTstepProposal p;
    p.step = limit;
    CKTterrMany(ckt, qcaps, count, &p);
    return p.step;
}

struct Terr : HandCircuit {
    double step(int method, int order, double proposed)
    {
        ckt->CKTopt.integrateMethod = method;
        ckt->CKTorder = order;
        CKTstepProposal p;
        p.step = proposed;
        CKTterr(0, ckt, &p);
        return p.step;
    }
};

// A unit charge jump at the newest point with unit steps: the (n+1)-th
// divided difference is 1/(n+1)!, the tolerance reltol * 1 / delta = 1e-3.
TEST_F(Terr, StepFromDividedDifferences)
{
    states[0][0] = 1.0;
    struct Case {
        int method, order;
        double want;
    } cases[] = {
        {METHOD_TRAPEZOIDAL, 1, 7e-3 / (0.5 / 2)}, // 0.028
        {METHOD_TRAPEZOIDAL, 2, std::sqrt(7e-3 / (0.08333333333 / 6))},
        {METHOD_GEAR, 1, 7e-3 / (0.5 / 2)},
        {METHOD_GEAR, 2, std::sqrt(7e-3 / (0.2222222222 / 6))},
        {METHOD_GEAR, 3, std::cbrt(7e-3 / (0.1363636364 / 24))},
        {METHOD_GEAR, 6, std::pow(7e-3 / (0.0583090379 / 5040), 1.0 / 6)},
    };
    for (const Case &k : cases)
        EXPECT_NEAR(step(k.method, k.order, 100.0), k.want, 1e-9 * k.want)
            << k.method << " " << k.order;
}

TEST_F(Terr, CurrentToleranceAndTheStepOnlyFalls)
{
    states[0][0] = 1.0;
    states[1][1] = 10.0; // volttol 1e-12 + 1e-3 * 10 outweighs the charge's 1e-3
    EXPECT_NEAR(step(METHOD_TRAPEZOIDAL, 1, 100.0), 7 * (1e-12 + 0.01) / 0.25, 1e-12);
    // A smaller proposal stands.
    EXPECT_EQ(step(METHOD_TRAPEZOIDAL, 1, 0.01), 0.01);
}

TEST_F(Terr, FlatChargeUsesAbstolInTheDenominator)
{
    // No change at all: denominator abstol, tolerance abstol, del = trtol = 7.
    EXPECT_DOUBLE_EQ(step(METHOD_TRAPEZOIDAL, 1, 100.0), 7.0);
    EXPECT_EQ(step(METHOD_TRAPEZOIDAL, 1, 1.0), 1.0);
}

TEST_F(Terr, MissingHistoryLeavesTheStep)
{
    // A highest order of 1 keeps three state vectors; order 2 would read a
    // fourth.
    ckt->CKTstates[3] = nullptr;
    states[0][0] = 1.0;
    EXPECT_EQ(step(METHOD_TRAPEZOIDAL, 2, 0.5), 0.5);
    EXPECT_EQ(step(METHOD_TRAPEZOIDAL, 3, 0.5), 0.5); // no such order either
}

// ---------------------------------------------------------------------------
// Many charges at once against the estimate worked one charge at a time.
// ---------------------------------------------------------------------------

// The plain estimate of one charge at state slot q (its current at q + 1).
double plainStep(const CKTcircuit *ckt, int q, double factor)
{
    double *const *st = ckt->CKTstates;
    const int n = ckt->CKTorder;
    double volttol = ckt->CKTopt.abstol + ckt->CKTopt.reltol * std::max(std::fabs(st[0][q + 1]),
                                                                        std::fabs(st[1][q + 1]));
    double chargetol = std::max(std::fabs(st[0][q]), std::fabs(st[1][q]));
    chargetol = ckt->CKTopt.reltol * std::max(chargetol, ckt->CKTopt.chgtol) / ckt->CKTdelta;
    double tol = std::max(volttol, chargetol);
    double diff[8], deltmp[8];
    for (int k = 0; k <= n + 1; k++)
        diff[k] = st[k][q];
    for (int k = 0; k <= n; k++)
        deltmp[k] = ckt->CKTdeltaOld[k];
    for (int j = n; j >= 0; j--) {
        for (int i = 0; i <= j; i++)
            diff[i] = (diff[i] - diff[i + 1]) / deltmp[i];
        for (int i = 0; i < j; i++)
            deltmp[i] = deltmp[i + 1] + ckt->CKTdeltaOld[i];
    }
    double del =
        ckt->CKTopt.trtol * tol / std::max(ckt->CKTopt.abstol, factor * std::fabs(diff[0]));
    if (n == 2) return std::sqrt(del);
    return n > 2 ? std::exp(std::log(del) / n) : del;
}

struct TerrMany : Terr {
    static constexpr int charges = 601; // past two batches and a ragged run of lanes
    std::vector<double> slots[8];
    std::vector<int> qcaps;

    void SetUp() override
    {
        Terr::SetUp();
        // Uneven steps and charges of every size, from a fixed sequence.
        const double steps[] = {1.3e-10, 0.7e-10, 2.1e-10, 0.9e-10,
                                1.6e-10, 1.1e-10, 0.5e-10, 1e-10};
        ckt->CKTdelta = steps[0];
        for (int k = 0; k < 7; k++)
            ckt->CKTdeltaOld[k] = steps[k];
        unsigned seed = 12345;
        for (int k = 0; k < 8; k++) {
            slots[k].resize(2 * charges);
            for (double &x : slots[k]) {
                seed = seed * 1103515245u + 12345u;
                x = (double(seed >> 8) / 16777216.0 - 0.5) * std::pow(10.0, -12.0 - (seed % 5));
            }
            ckt->CKTstates[k] = slots[k].data();
        }
        for (int i = 0; i < charges; i++)
            qcaps.push_back(2 * ((i * 97) % charges)); // not in slot order
    }
    double plain(int method, int order, double factor, double proposed)
    {
        ckt->CKTopt.integrateMethod = method;
        ckt->CKTorder = order;
        for (int q : qcaps)
            proposed = std::min(proposed, plainStep(ckt, q, factor));
        return proposed;
    }

    // The orders with a quiet test, and sweeps of the limit against the
    // plain estimate for the tests of that test.
    struct Case {
        int method, order;
        double factor;
    };
    static constexpr Case quietCases[] = {
        {METHOD_TRAPEZOIDAL, 1, 0.5},
        {METHOD_TRAPEZOIDAL, 2, 0.08333333333},
        {METHOD_GEAR, 2, 0.2222222222},
    };
    unsigned seed = 777; // of noise()
    double noise()
    {
        seed = seed * 1103515245u + 12345u;
        return double(seed >> 8) / 16777216.0 - 0.5;
    }
    void use(const Case &k)
    {
        ckt->CKTopt.integrateMethod = k.method;
        ckt->CKTorder = k.order;
    }
    // The limit at, just above and just below the own step of every
    // stride-th charge: the same step as the plain estimate, and at least
    // one limit lowered.
    void sweepOwnSteps(int stride)
    {
        for (const Case &k : quietCases) {
            use(k);
            int lowered = 0;
            for (int i = 0; i < charges; i += stride) {
                double own = plainStep(ckt, qcaps[i], k.factor);
                if (!std::isfinite(own)) continue;
                for (double limit : {own, std::nextafter(own, 0.0), std::nextafter(own, HUGE_VAL),
                                     own * (1 + 1e-12), own * 100}) {
                    double want = plain(k.method, k.order, k.factor, limit);
                    double many = terrMany(ckt, qcaps.data(), charges, limit);
                    EXPECT_EQ(many, want) << k.method << " " << k.order << " charge " << i;
                    lowered += want < limit;
                }
            }
            EXPECT_GT(lowered, 0) << k.method << " " << k.order; // not all passed over
        }
    }
    // The limit at, just above and just below the smallest step, which it
    // must fall to when above.
    void sweepLeast()
    {
        for (const Case &k : quietCases) {
            use(k);
            double least = plain(k.method, k.order, k.factor, HUGE_VAL);
            for (double limit : {least, std::nextafter(least, 0.0), std::nextafter(least, HUGE_VAL),
                                 least * (1 + 1e-15), least * 2}) {
                double many = terrMany(ckt, qcaps.data(), charges, limit);
                EXPECT_EQ(many, std::min(limit, least)) << k.method << " " << k.order;
            }
        }
    }
};

TEST_F(TerrMany, SameStepAsOneChargeAtATime)
{
    struct Case {
        int method, order;
        double factor;
    } cases[] = {
        {METHOD_TRAPEZOIDAL, 1, 0.5},   {METHOD_TRAPEZOIDAL, 2, 0.08333333333},
        {METHOD_GEAR, 2, 0.2222222222}, {METHOD_GEAR, 3, 0.1363636364},
        {METHOD_GEAR, 6, 0.0583090379},
    };
    // The smallest step can sit in any lane, in the last ragged run too,
    // and a charge that is NaN proposes nothing.
    for (int where : {0, 5, 300, 600}) {
        slots[0][qcaps[where]] = 3e-9;
        slots[2][qcaps[7]] = NAN;
        for (const Case &k : cases) {
            double want = plain(k.method, k.order, k.factor, 1.0);
            ASSERT_LT(want, 1.0);
            // Each way names a charge that alone allows that step.
            auto alone = [&](int qcap) {
                double limit = 1.0;
                return terrMany(ckt, &qcap, 1, limit);
            };
            CKTstepProposal many;
            many.step = 1.0;
            CKTterrMany(ckt, qcaps.data(), charges, &many);
            EXPECT_EQ(many.step, want) << k.method << " " << k.order << " at " << where;
            ASSERT_GE(many.state, 0);
            EXPECT_EQ(alone(many.state), want) << k.method << " " << k.order << " at " << where;
            CKTstepProposal gathered;
            gathered.step = 1.0;
            CKTterrBatch batch;
            CKTterrBegin(&batch, ckt, &gathered);
            for (int q : qcaps)
                CKTterrAdd(&batch, q);
            CKTterrFlush(&batch);
            EXPECT_EQ(gathered.step, want) << k.method << " " << k.order << " at " << where;
            EXPECT_EQ(gathered.state, many.state);
            CKTstepProposal single;
            single.step = 1.0;
            for (int q : qcaps)
                CKTterr(q, ckt, &single);
            EXPECT_EQ(single.step, want) << k.method << " " << k.order << " at " << where;
            EXPECT_EQ(single.state, many.state);
        }
        slots[0][qcaps[where]] = 0.0;
    }
}

// Quiet charges (the same history but for a little noise) among a few that
// move, with the step to lower set at, just above and just below the step
// each charge allows alone: runs that cannot lower it are passed over
// without their divided differences, and the step must come out as the
// plain estimate's all the same, a NaN and an infinite charge included.
TEST_F(TerrMany, PassingOverQuietRunsKeepsTheStep)
{
    for (int i = 0; i < charges; i++) {
        int q = qcaps[i];
        double level = 1e-14 * (1 + (i % 7)), size = i % 50 == 3 ? 1e-16 : 1e-27;
        for (int k = 0; k < 8; k++) {
            slots[k][q] = level + size * noise();
            slots[k][q + 1] = 1e-6 * noise();
        }
    }
    slots[3][qcaps[100]] = NAN;
    slots[2][qcaps[200]] = INFINITY;
    sweepOwnSteps(3);
    // Charges without any change (so their divided differences are 0, and
    // the divisor abstol): the test is then as tight as it can be, and the
    // limit just above the smallest step must fall to it.
    for (int i = 0; i < charges; i++)
        for (int k = 0; k < 8; k++)
            slots[k][qcaps[i]] = 1e-14 * (2 + (i * 37) % 101);
    sweepLeast();
}

// Charges below chgtol, whose tolerance is then the same for all of them
// when the currents are small: most runs are shown quiet by that least
// tolerance alone, without reading the currents. Among them a charge that
// is NaN at the newest point (its tolerance then the currents' alone), an
// infinite one, one with a NaN current, charges above chgtol and one with
// a large current.
TEST_F(TerrMany, QuietBelowTheChargeToleranceKeepsTheStep)
{
    seed = 4242;
    for (int i = 0; i < charges; i++) {
        int q = qcaps[i];
        double level = (i % 40 == 9 ? 1e-13 : 1e-15) * (1 + (i % 7));
        double size = i % 50 == 3 ? 1e-16 : i % 5 == 1 ? 0.0 : 1e-27;
        for (int k = 0; k < 8; k++) {
            slots[k][q] = level + size * noise();
            slots[k][q + 1] = i == 77 ? 1e-2 : 1e-9 * noise();
        }
    }
    slots[0][qcaps[100]] = NAN;
    slots[1][qcaps[200]] = INFINITY;
    slots[0][qcaps[300] + 1] = NAN;
    sweepOwnSteps(2);
    // Flat charges without currents: each has the least tolerance and the
    // divisor abstol, so the test is at its tightest. Then one of them NaN,
    // which alone lowers a limit of 1000: to trtol (its tolerance and
    // divisor abstol), or its root at order 2.
    for (int i = 0; i < charges; i++)
        for (int k = 0; k < 8; k++) {
            slots[k][qcaps[i]] = 1e-15 * (1 + i % 7);
            slots[k][qcaps[i] + 1] = 0.0;
        }
    sweepLeast();
    slots[0][qcaps[100]] = NAN;
    for (const Case &k : quietCases) {
        use(k);
        double want = plain(k.method, k.order, k.factor, 1000.0);
        EXPECT_DOUBLE_EQ(want, k.order == 1 ? 7.0 : std::sqrt(7.0));
        double many = terrMany(ckt, qcaps.data(), charges, 1000.0);
        EXPECT_EQ(many, want) << k.method << " " << k.order;
    }
}

// ---------------------------------------------------------------------------
// Collection over device types, through stand-in types put into two table
// slots for the test.
// ---------------------------------------------------------------------------

std::vector<int> calls;
int truncError = 0;

GENinstance instA{};

// Type A lowers the step by other means than a charge and names its
// instance; type B by its charge in slot 4.
int truncA(GENmodel *, CKTcircuit *, CKTstepProposal *proposal)
{
    calls.push_back(1);
    if (0.3 < proposal->step) {
        proposal->step = 0.3;
        proposal->elt = &instA;
    }
    return 0;
}

int truncB(GENmodel *, CKTcircuit *, CKTstepProposal *proposal)
{
    calls.push_back(2);
    if (0.7 < proposal->step) {
        proposal->step = 0.7;
        proposal->state = 4;
    }
    return truncError;
}

struct Trunc : Terr {
    static constexpr int slotA = 5, slotB = 9;
    ZIROVdev devA{}, devB{};
    ZIROVdev *savedA = nullptr, *savedB = nullptr;
    GENmodel modelA{}, modelB{};

    void SetUp() override
    {
        Terr::SetUp();
        devA.DEVtrunc = truncA;
        devB.DEVtrunc = truncB;
        savedA = DEVices[slotA];
        savedB = DEVices[slotB];
        DEVices[slotA] = &devA;
        DEVices[slotB] = &devB;
        calls.clear();
        truncError = 0;
    }
    void TearDown() override
    {
        DEVices[slotA] = savedA;
        DEVices[slotB] = savedB;
        ckt->CKThead[slotA] = ckt->CKThead[slotB] = nullptr;
        Terr::TearDown();
    }
};

TEST_F(Trunc, NoTypeWithModelsDoublesTheStep)
{
    double ts = 0.25;
    ASSERT_EQ(CKTtrunc(ckt, &ts), 0);
    EXPECT_EQ(ts, 0.5);
    EXPECT_TRUE(calls.empty()); // types without models are skipped
}

TEST_F(Trunc, SmallestProposalWinsInTableOrder)
{
    ckt->CKThead[slotA] = &modelA;
    ckt->CKThead[slotB] = &modelB;
    double ts = 1.0;
    CKTstepProposal limit;
    ASSERT_EQ(CKTtrunc(ckt, &ts, &limit), 0);
    EXPECT_EQ(ts, 0.3);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    // A names what lowered the step: its instance, not B's charge, which
    // lowered nothing after it.
    EXPECT_EQ(limit.type, slotA);
    EXPECT_EQ(CKTtruncCulprit(ckt, limit), &instA);
    ts = 0.1;
    ASSERT_EQ(CKTtrunc(ckt, &ts, &limit), 0);
    EXPECT_EQ(ts, 0.2); // at most double the present step
    EXPECT_EQ(limit.type, -1);
    EXPECT_EQ(CKTtruncCulprit(ckt, limit), nullptr);
    // With A gone, B's charge names the instance of B whose slots hold it.
    ckt->CKThead[slotA] = nullptr;
    GENinstance first{}, second{};
    first.GENstate = 0;
    second.GENstate = 3;
    first.GENnextInstance = &second;
    modelB.GENinstances = &first;
    ts = 1.0;
    ASSERT_EQ(CKTtrunc(ckt, &ts, &limit), 0);
    EXPECT_EQ(ts, 0.7);
    EXPECT_EQ(limit.type, slotB);
    EXPECT_EQ(limit.state, 4);
    EXPECT_EQ(CKTtruncCulprit(ckt, limit), &second);
    modelB.GENinstances = nullptr;
}

TEST_F(Trunc, DeviceErrorStopsAndLeavesTheStep)
{
    ckt->CKThead[slotB] = &modelB;
    truncError = ERR_NO_MEMORY;
    double ts = 1.0;
    EXPECT_EQ(CKTtrunc(ckt, &ts), ERR_NO_MEMORY);
    EXPECT_EQ(ts, 1.0);
}

} // namespace
