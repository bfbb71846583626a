// Set-up, load and initial conditions: state vectors by integration order,
// their rotation, and the forcing of nodesets and initial conditions.
#include <gtest/gtest.h>

#include "testfe.h"

using namespace testfe;

namespace {

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override { install(); }
    TestCircuit c;
};

TEST_F(SetupTest, StateVectorsFollowTheHighestOrder)
{
    for (int order : {2, 6}) {
        install();
        TestCircuit t;
        t.add("Capacitor", "c1", {"1", "0"}, {{"capacitance", real(1e-6)}});
        t.option("maxord", integer(order));
        ASSERT_EQ(t.run(), 0);
        EXPECT_GT(t.ckt->CKTnumStates, 0);
        for (int i = 0; i < CKT_MAX_STATES; i++)
            EXPECT_EQ(t.ckt->CKTstates[i] != nullptr, i <= order + 1) << order << " " << i;

        double *before[CKT_MAX_STATES];
        std::copy(t.ckt->CKTstates, t.ckt->CKTstates + CKT_MAX_STATES, before);
        CKTrotateStates(t.ckt);
        EXPECT_EQ(t.ckt->CKTstates[0], before[order + 1]);
        for (int i = 1; i <= order + 1; i++)
            EXPECT_EQ(t.ckt->CKTstates[i], before[i - 1]);
    }
}

TEST_F(SetupTest, InitialConditionPassLoadsNodesetsAndIcs)
{
    c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1)}});
    c.add("Resistor", "r2", {"2", "0"}, {{"resistance", real(1)}});
    c.setNodeset("1", 3);
    c.setNodeset("2", 4);
    c.setIc("2", 7);
    ASSERT_EQ(c.run(), 0);
    ASSERT_EQ(CKTic(c.ckt), 0);
    EXPECT_TRUE(c.ckt->CKThadNodeset);
    EXPECT_EQ(c.ckt->CKTrhs[1], 3);
    EXPECT_EQ(c.ckt->CKTrhs[2], 7); // the ic replaces the nodeset
    EXPECT_NE(c.node("1")->init->ptr, nullptr);
}

// Forcing a nodeset: a plain row becomes the identity row with the value on
// the right; a row that holds a branch current gets a 1e10 conductance to a
// source of the value. Only the junction and fix stages force.
TEST_F(SetupTest, NodesetForcingByRowKind)
{
    c.add("Vsource", "v1", {"1", "0"}, {{"dc", real(10)}});
    c.add("Resistor", "r1", {"1", "2"}, {{"resistance", real(1000)}});
    c.add("Resistor", "r2", {"2", "0"}, {{"resistance", real(1000)}});
    c.setNodeset("1", 3);
    c.setNodeset("2", 4);
    ASSERT_EQ(c.run(), 0);
    ASSERT_EQ(CKTic(c.ckt), 0);
    CKTnode *n1 = c.node("1"), *n2 = c.node("2");

    c.ckt->CKTmode = MODE_DC_OP | INIT_JUNCTION;
    ASSERT_EQ(CKTload(c.ckt), 0);
    EXPECT_EQ(*n2->init->ptr, 1.0);
    EXPECT_EQ(c.ckt->CKTrhs[2], 4.0);
    EXPECT_EQ(*SMPfindElt(c.ckt->CKTmatrix, 2, 1, 0), 0.0); // the row is cleared
    EXPECT_EQ(*n1->init->ptr, 1e10);
    EXPECT_EQ(c.ckt->CKTrhs[1], 3e10);

    c.ckt->CKTmode = MODE_DC_OP | INIT_FLOAT;
    ASSERT_EQ(CKTload(c.ckt), 0);
    EXPECT_EQ(*n2->init->ptr, 2e-3);
    EXPECT_EQ(c.ckt->CKTrhs[2], 0.0);
}

} // namespace
