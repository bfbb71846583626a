// Truncation error and step proposal: the divided-difference estimate of one
// charge against hand-worked steps, and the collection over device types.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "handckt.h"

using namespace testfe;

namespace {

struct Terr : HandCircuit {
    double step(int method, int order, double proposed)
    {
        ckt->CKTintegrateMethod = method;
        ckt->CKTorder = order;
        CKTterr(0, ckt, &proposed);
        return proposed;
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
        {METHOD_TRAPEZOIDAL, 1, 7e-3 / (0.5 / 2)},                       // 0.028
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
    states[1][1] = 10.0;   // volttol 1e-12 + 1e-3 * 10 outweighs the charge's 1e-3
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
    EXPECT_EQ(step(METHOD_TRAPEZOIDAL, 3, 0.5), 0.5);   // no such order either
}

// ---------------------------------------------------------------------------
// Collection over device types, through stand-in types put into two table
// slots for the test.
// ---------------------------------------------------------------------------

std::vector<int> calls;
int truncError = 0;

int truncA(GENmodel *, CKTcircuit *, double *timeStep)
{
    calls.push_back(1);
    *timeStep = std::min(*timeStep, 0.3);
    return 0;
}

int truncB(GENmodel *, CKTcircuit *, double *timeStep)
{
    calls.push_back(2);
    *timeStep = std::min(*timeStep, 0.7);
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
    EXPECT_TRUE(calls.empty());   // types without models are skipped
}

TEST_F(Trunc, SmallestProposalWinsInTableOrder)
{
    ckt->CKThead[slotA] = &modelA;
    ckt->CKThead[slotB] = &modelB;
    double ts = 1.0;
    ASSERT_EQ(CKTtrunc(ckt, &ts), 0);
    EXPECT_EQ(ts, 0.3);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    ts = 0.1;
    ASSERT_EQ(CKTtrunc(ckt, &ts), 0);
    EXPECT_EQ(ts, 0.2);   // at most double the present step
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
