// Transfer function: gain, input and output resistance of hand-worked
// circuits, the result names, a missing source, and nodesets without the
// initial-condition pass.
#include <gtest/gtest.h>

#include "testfe.h"

using namespace testfe;

namespace {

class TfTest : public ::testing::Test {
protected:
    void SetUp() override { install(); }
    TestCircuit c;

    // I1 into node 1; R1 1k from 1 to 2; R2 1k from 2 to ground.
    void build()
    {
        c.add("Isource", "i1", {"0", "1"}, {{"dc", real(10e-3)}});
        c.add("Resistor", "r1", {"1", "2"}, {{"resistance", real(1000)}});
        c.add("Resistor", "r2", {"2", "0"}, {{"resistance", real(1000)}});
    }

    JOB *tf(const char *out, const char *in)
    {
        return c.analysis("TF", "tf",
                          {{"outpos", IFvalue{.nValue = c.node(out)}},
                           {"outneg", IFvalue{.nValue = c.node("0")}},
                           {"outname", text("V(2)")},
                           {"insrc", name(in)}});
    }
};

TEST_F(TfTest, CurrentSourceInputToNodeOutput)
{
    build();
    tf("2", "i1");
    ASSERT_EQ(c.run(), 0);
    ASSERT_EQ(rec.plots.size(), 1u);
    const Plot &p = rec.plots[0];
    EXPECT_FALSE(p.hasRef);
    EXPECT_EQ(p.columns, (std::vector<std::string>{"Transfer_function", "i1#Input_impedance",
                                                   "output_impedance_at_V(2)"}));
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_NEAR(p.rows[0][0], 1000, 1e-6); // dV(2)/dI1
    EXPECT_NEAR(p.rows[0][1], 2000, 1e-6); // R1 + R2 seen by the source
    EXPECT_NEAR(p.rows[0][2], 1000, 1e-6); // R2; R1 ends at an open source
    EXPECT_TRUE(p.ended);
}

TEST_F(TfTest, VoltageSourceInputToNodeOutput)
{
    c.add("Vsource", "v1", {"1", "0"}, {{"dc", real(10)}});
    c.add("Resistor", "r1", {"1", "2"}, {{"resistance", real(1000)}});
    c.add("Resistor", "r2", {"2", "0"}, {{"resistance", real(1000)}});
    tf("2", "v1");
    ASSERT_EQ(c.run(), 0);
    const Plot &p = rec.plots.at(0);
    EXPECT_EQ(p.columns[1], "v1#Input_impedance");
    EXPECT_NEAR(p.rows.at(0)[0], 0.5, 1e-12);
    EXPECT_NEAR(p.rows.at(0)[1], 2000, 1e-9);
    EXPECT_NEAR(p.rows.at(0)[2], 500, 1e-9);
}

// The output current is that of a 0 V source in series: the resistance it
// sees is R1 + R2 with V1 shorted, found from the sign of its branch current
// exactly as at the input.
TEST_F(TfTest, VoltageSourceOutputResistanceUsesTheBranchCurrentSign)
{
    c.add("Vsource", "v1", {"1", "0"}, {{"dc", real(10)}});
    c.add("Resistor", "r1", {"1", "2"}, {{"resistance", real(1000)}});
    c.add("Vsource", "vm", {"2", "3"}, {{"dc", real(0)}});
    c.add("Resistor", "r2", {"3", "0"}, {{"resistance", real(1000)}});
    c.analysis("TF", "tf", {{"outsrc", name("vm")}, {"insrc", name("v1")}});
    ASSERT_EQ(c.run(), 0);
    const Plot &p = rec.plots.at(0);
    EXPECT_EQ(p.columns[2], "vm#Output_impedance");
    EXPECT_NEAR(p.rows.at(0)[0], 1.0 / 2000, 1e-15);
    EXPECT_NEAR(p.rows.at(0)[1], 2000, 1e-9);
    EXPECT_NEAR(p.rows.at(0)[2], 2000, 1e-9);
}

TEST_F(TfTest, SameSourceInAndOutReusesTheInputResistance)
{
    c.add("Vsource", "v1", {"1", "0"}, {{"dc", real(10)}});
    c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(250)}});
    c.analysis("TF", "tf", {{"outsrc", name("v1")}, {"insrc", name("v1")}});
    ASSERT_EQ(c.run(), 0);
    const Plot &p = rec.plots.at(0);
    EXPECT_NEAR(p.rows.at(0)[0], -1.0 / 250, 1e-15);
    EXPECT_NEAR(p.rows.at(0)[1], 250, 1e-9);
    EXPECT_EQ(p.rows.at(0)[2], p.rows.at(0)[1]);
}

TEST_F(TfTest, MissingInputSourceIsNotFound)
{
    build();
    tf("2", "nosuch");
    EXPECT_EQ(c.run(), ERR_NOT_FOUND);
    EXPECT_EQ(countMessages("input source nosuch is not in the circuit; analysis not run"), 1);
    // An error, and refused before the operating point is solved.
    for (const Message &m : rec.messages)
        if (m.text.find("nosuch") != std::string::npos) {
            EXPECT_EQ(m.severity, SEVERITY_FATAL);
        }
    EXPECT_EQ(c.ckt->CKTstat->STATnumIter, 0);
    EXPECT_TRUE(rec.plots.empty());
}

TEST_F(TfTest, NodesetWithoutInitialConditionPassDoesNotCrash)
{
    build();
    c.setNodeset("2", 3.0);
    tf("2", "i1");
    ASSERT_EQ(c.run(), 0);
    EXPECT_NEAR(rec.plots.at(0).rows.at(0)[0], 1000, 1e-6);
    // The forcing element is made on demand and forgotten with the matrix.
    CKTnode *n2 = c.node("2");
    EXPECT_NE(n2->init->ptr, nullptr);
    ASSERT_EQ(CKTunsetup(c.ckt), 0);
    EXPECT_EQ(n2->init->ptr, nullptr);
}

TEST_F(TfTest, OutputRunFailureIsReturned)
{
    build();
    tf("2", "i1");
    rec.beginPlotError = ERR_NOT_FOUND;
    EXPECT_EQ(c.run(), ERR_NOT_FOUND);
}

} // namespace
