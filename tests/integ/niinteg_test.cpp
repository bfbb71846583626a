// Integration coefficients and charge integration: trapezoidal and Gear
// weights against hand-worked values, the companion model, and bad orders.
#include <gtest/gtest.h>

#include <vector>

#include "handckt.h"

using namespace testfe;

namespace {

using Integ = HandCircuit;

TEST_F(Integ, TrapezoidalCoefficients)
{
    ckt->CKTopt.integrateMethod = METHOD_TRAPEZOIDAL;
    constantSteps(0.25);
    ckt->CKTorder = 1;
    ASSERT_EQ(NIcomCof(ckt), 0);
    EXPECT_DOUBLE_EQ(ckt->CKTag[0], 4.0);
    EXPECT_DOUBLE_EQ(ckt->CKTag[1], -4.0);
    ckt->CKTorder = 2;
    ASSERT_EQ(NIcomCof(ckt), 0);
    EXPECT_EQ(ckt->CKTag[0], 8.0); // 2 / delta
    EXPECT_EQ(ckt->CKTag[1], 1.0); // exactly
}

// Backward differentiation weights for a constant step h = 0.5, orders 1 to 6,
// in units of 1/h (the classic table).
TEST_F(Integ, GearCoefficientsForConstantSteps)
{
    const double h = 0.5;
    const std::vector<std::vector<double>> table = {
        {1, -1},
        {3.0 / 2, -2, 1.0 / 2},
        {11.0 / 6, -3, 3.0 / 2, -1.0 / 3},
        {25.0 / 12, -4, 3, -4.0 / 3, 1.0 / 4},
        {137.0 / 60, -5, 5, -10.0 / 3, 5.0 / 4, -1.0 / 5},
        {147.0 / 60, -6, 15.0 / 2, -20.0 / 3, 15.0 / 4, -6.0 / 5, 1.0 / 6},
    };
    ckt->CKTopt.integrateMethod = METHOD_GEAR;
    constantSteps(h);
    for (int order = 1; order <= 6; order++) {
        for (double &a : ckt->CKTag)
            a = 99.0; // every entry is rewritten, unused ones with 0
        ckt->CKTorder = order;
        ASSERT_EQ(NIcomCof(ckt), 0) << order;
        const std::vector<double> &w = table[order - 1];
        for (int k = 0; k < 7; k++) {
            double want = k <= order ? w[k] / h : 0.0;
            EXPECT_NEAR(ckt->CKTag[k], want, 1e-9) << "order " << order << " k " << k;
        }
    }
}

// Order 2 with the steps 1 (present) and 2 (before): the system
// [1 1 1; 0 1 3; 0 1 9] x = [0 -1 0] gives 4/3, -3/2, 1/6.
TEST_F(Integ, GearCoefficientsForVaryingSteps)
{
    ckt->CKTopt.integrateMethod = METHOD_GEAR;
    ckt->CKTorder = 2;
    ckt->CKTdelta = 1.0;
    ckt->CKTdeltaOld[0] = 1.0;
    ckt->CKTdeltaOld[1] = 2.0;
    ASSERT_EQ(NIcomCof(ckt), 0);
    EXPECT_NEAR(ckt->CKTag[0], 4.0 / 3, 1e-12);
    EXPECT_NEAR(ckt->CKTag[1], -3.0 / 2, 1e-12);
    EXPECT_NEAR(ckt->CKTag[2], 1.0 / 6, 1e-12);
}

TEST_F(Integ, CoefficientsRejectOrdersAndMethodsOutsideTheTable)
{
    struct Case {
        int method, order, code;
    } cases[] = {
        {METHOD_TRAPEZOIDAL, 0, ERR_BAD_ORDER},
        {METHOD_TRAPEZOIDAL, 3, ERR_BAD_ORDER},
        {METHOD_GEAR, 0, ERR_BAD_ORDER},
        {METHOD_GEAR, 7, ERR_BAD_ORDER},
        {3, 1, ERR_BAD_METHOD},
        {0, 1, ERR_BAD_METHOD},
    };
    constantSteps(1.0);
    for (const Case &k : cases) {
        ckt->CKTopt.integrateMethod = k.method;
        ckt->CKTorder = k.order;
        EXPECT_EQ(NIcomCof(ckt), k.code) << k.method << " " << k.order;
        double geq = -1, ceq = -1;
        EXPECT_EQ(NIintegrate(ckt, &geq, &ceq, 1.0, 0), k.code) << k.method << " " << k.order;
        EXPECT_EQ(geq, -1); // nothing handed back
        EXPECT_EQ(ceq, -1);
    }
}

// Charge in slot 2, its current in slot 3; history in vectors 1 and 2.
TEST_F(Integ, IntegrateGivesCurrentAndCompanionModel)
{
    struct Case {
        int method, order;
        double current; // written into slot 3 of vector 0
    } cases[] = {
        // trapezoidal 1, h = 0.5: ag = 2, -2; c0 = 2*2 - 2*1 = 2
        {METHOD_TRAPEZOIDAL, 1, 2.0},
        // trapezoidal 2: ag = 4, 1; c0 = -c1 + 4*(2 - 1) = -3 + 4 = 1
        {METHOD_TRAPEZOIDAL, 2, 1.0},
        // Gear 2, h = 0.5: ag = 3, -4, 1; c0 = 3*2 - 4*1 + 1*0.5 = 2.5
        {METHOD_GEAR, 2, 2.5},
    };
    for (const Case &k : cases) {
        constantSteps(0.5);
        ckt->CKTopt.integrateMethod = k.method;
        ckt->CKTorder = k.order;
        ASSERT_EQ(NIcomCof(ckt), 0);
        states[0][2] = 2.0;
        states[1][2] = 1.0;
        states[1][3] = 3.0;
        states[2][2] = 0.5;
        double geq = 0, ceq = 0;
        ASSERT_EQ(NIintegrate(ckt, &geq, &ceq, 1e-6, 2), 0);
        EXPECT_DOUBLE_EQ(states[0][3], k.current) << k.method << k.order;
        EXPECT_DOUBLE_EQ(geq, ckt->CKTag[0] * 1e-6);
        EXPECT_DOUBLE_EQ(ceq, k.current - ckt->CKTag[0] * 2.0);
        EXPECT_EQ(states[1][3], 3.0); // the history is only read
    }
}

// A run of charges, out of slot order and of odd length, against the same
// charges integrated one call each: equal bit for bit.
TEST_F(Integ, ManyChargesAsEachAlone)
{
    const int qcaps[] = {8, 0, 4, 10, 2};
    const double caps[] = {1e-12, 2e-15, 3.5e-13, 0.0, 7e-14};
    const int count = 5;
    std::vector<double> vec[3];
    for (int k = 0; k < 3; k++) {
        vec[k].resize(12);
        for (int i = 0; i < 12; i++)
            vec[k][i] = (i + 1) * 1e-13 / (k + 3) - (i % 3) * 2.7e-14;
        ckt->CKTstates[k] = vec[k].data();
    }
    const std::vector<double> start = vec[0];
    const int cases[][2] = {{METHOD_TRAPEZOIDAL, 1}, {METHOD_TRAPEZOIDAL, 2}, {METHOD_GEAR, 2}};
    for (const auto &k : cases) {
        ckt->CKTopt.integrateMethod = k[0];
        ckt->CKTorder = k[1];
        ckt->CKTdelta = 0.3e-9;
        ckt->CKTdeltaOld[1] = 0.7e-9;
        ASSERT_EQ(NIcomCof(ckt), 0);
        vec[0] = start;
        double geq[count], ceq[count];
        ASSERT_EQ(NIintegrateMany(ckt, qcaps, caps, count, geq, ceq), 0);
        const std::vector<double> many = vec[0];
        vec[0] = start;
        for (int i = 0; i < count; i++) {
            double g, c;
            ASSERT_EQ(NIintegrate(ckt, &g, &c, caps[i], qcaps[i]), 0);
            EXPECT_EQ(g, geq[i]) << k[0] << " " << k[1] << " charge " << i;
            EXPECT_EQ(c, ceq[i]) << k[0] << " " << k[1] << " charge " << i;
        }
        EXPECT_EQ(vec[0], many) << k[0] << " " << k[1];
    }
    for (int k = 0; k < 3; k++)
        ckt->CKTstates[k] = states[k];
}

} // namespace
