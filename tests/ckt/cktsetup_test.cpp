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

// A phase boundary shares out the clock time since the last one among the
// stages as their ticks add up, and never more than that time: stage ticks
// that add up to more than the phase's own (as where the counter, read on
// processors that disagree, gives intervals too long, or short of 0) take
// the phase's one second between them in proportion, and a stage whose
// count came out short of 0 takes none. A phase in which no stage ran adds
// nothing.
TEST_F(SetupTest, StagesShareNoMoreThanTheirPhaseTook)
{
    ASSERT_EQ(c.run(), 0);
    STATistics *s = c.ckt->CKTstat;
    rec.stepClock = true; // the clock moves 1 s at each read
    CKTstatPhase(c.ckt);
    const double load = s->STATloadTime, decomp = s->STATdecompTime;
    const double solve = s->STATsolveTime, reorder = s->STATreorderTime;
    // Far more ticks than pass between two boundaries here.
    s->STATticks[STAT_LOAD] = 3'000'000'000'000'000;
    s->STATticks[STAT_DECOMP] = 1'000'000'000'000'000;
    s->STATticks[STAT_SOLVE] = static_cast<std::uint64_t>(-5000);
    CKTstatPhase(c.ckt);
    EXPECT_NEAR(s->STATloadTime - load, 0.75, 1e-9);
    EXPECT_NEAR(s->STATdecompTime - decomp, 0.25, 1e-9);
    EXPECT_EQ(s->STATsolveTime, solve);
    EXPECT_EQ(s->STATreorderTime, reorder);
    for (std::uint64_t ticks : s->STATticks)
        EXPECT_EQ(ticks, 0u);
    CKTstatPhase(c.ckt);
    EXPECT_NEAR(s->STATloadTime - load, 0.75, 1e-9);
    EXPECT_NEAR(s->STATdecompTime - decomp, 0.25, 1e-9);
}

} // namespace
