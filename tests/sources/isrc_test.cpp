// Independent current source: direction of its current, the values it drives
// in each mode, its queries and messages, and its AC contribution.
#include <gtest/gtest.h>

#include <vector>

#include "isrcdefs.h"
#include "srcfix.h"

using namespace testfe;
using srcfix::ask;
using srcfix::loadIn;
using srcfix::vec;

namespace {

struct Isrc : ::testing::Test {
    void SetUp() override { install(); }
};

// First node 1, second ground, 1 mA: the current leaves node 1 through the
// source, so node 1 receives -1 mA and its 1 kOhm load sits at -1 V.
TEST_F(Isrc, CurrentFlowsFromTheFirstNodeThroughTheSource)
{
    TestCircuit c;
    GENinstance *i1 = c.add("Isource", "i1", {"1", "0"}, {{"dc", real(1e-3)}});
    c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1000)}});
    loadIn(c.ckt, MODE_DC_OP | INIT_JUNCTION);
    EXPECT_DOUBLE_EQ(c.ckt->CKTrhs[1], -1e-3);

    c.analysis("OP", "op");
    ASSERT_EQ(c.run(), 0);
    ASSERT_EQ(rec.plots.size(), 1u);
    EXPECT_NEAR(rec.plots[0].at(0, "1"), -1.0, 1e-12);
    // "v" is V(I-) - V(I+); "p" takes the DC value: -(1 V)(1 mA).
    EXPECT_NEAR(ask(c, i1, ISRC_VOLTS), 1.0, 1e-12);
    EXPECT_NEAR(ask(c, i1, ISRC_POWER), -1e-3, 1e-15);
}

// The value pushed into I- in each mode: DC value 2, pulse 0 -> 1 (TD 1,
// TR 1), source stepping 0.5. Unlike the voltage source, a DC-only current
// source follows source stepping in the operating point ahead of a transient.
TEST_F(Isrc, DrivenValueByMode)
{
    const srcfix::ModeCase cases[] = {
        {"op scales the dc value", true, true, MODE_DC_OP | INIT_FLOAT, 0, 1.0},
        {"op without dc: function at 0", false, true, MODE_DC_OP | INIT_FLOAT, 0, 0.0},
        {"op ahead of a transient: function at 0", true, true, MODE_TRANSIENT_OP | INIT_FLOAT, 0,
         0.0},
        {"op ahead of a transient, dc only: scaled", true, false, MODE_TRANSIENT_OP | INIT_FLOAT, 0,
         1.0},
        {"transient: function at the time", true, true, MODE_TRANSIENT | INIT_PREDICT, 1.5, 0.5},
    };
    for (const srcfix::ModeCase &k : cases) {
        install();
        TestCircuit c;
        srcfix::loadCase(c, "Isource", k, "c"); // "c" sets the DC value too
        EXPECT_DOUBLE_EQ(c.ckt->CKTrhs[2], k.want) << k.what;
        EXPECT_DOUBLE_EQ(c.ckt->CKTrhs[1], -k.want) << k.what;
    }
}

TEST_F(Isrc, PowerUsesTheDcValueNotThePulse)
{
    TestCircuit c;
    GENinstance *i1 = c.add("Isource", "i1", {"0", "1"}, {{"pulse", vec({3, 3})}});
    c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1)}});
    c.analysis("OP", "op");
    ASSERT_EQ(c.run(), 0);
    EXPECT_NEAR(rec.plots[0].at(0, "1"), 3.0, 1e-12);
    EXPECT_EQ(ask(c, i1, ISRC_POWER), 0.0);
    EXPECT_EQ(countMessages("Source i1 has no DC value, transient time 0 value used"), 1);
}

TEST_F(Isrc, ParametersQueriesAndMessages)
{
    TestCircuit c;
    GENinstance *i1 = c.add("Isource", "i1", {"1", "0"});
    c.add("Isource", "i2", {"1", "0"}, {{"acmag", real(2)}, {"acphase", real(180)}});
    auto set = [&](int id, IFvalue v) {
        return c.sim->setInstanceParm(c.ckt, i1, id, &v, nullptr);
    };
    IFvalue v{};
    EXPECT_EQ(set(ISRC_AC, vec({1, 2, 3})), ERR_BAD_PARAMETER);
    EXPECT_EQ(set(ISRC_EXP, vec({1})), ERR_BAD_PARAMETER);
    EXPECT_EQ(set(ISRC_AC, vec({4})), 0);
    EXPECT_EQ(c.sim->askInstanceQuest(c.ckt, i1, ISRC_AC, &v, nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(set(ISRC_VOLTS, real(1)), ERR_BAD_PARAMETER);
    EXPECT_EQ(set(ISRC_PWL, vec({0, 1})), 0);
    ASSERT_EQ(c.sim->askInstanceQuest(c.ckt, i1, ISRC_FCN_TYPE, &v, nullptr), 0);
    EXPECT_EQ(v.iValue, WAVE_PWL);

    ASSERT_EQ(CKTtemp(c.ckt), 0);
    EXPECT_EQ(ask(c, i1, ISRC_AC_MAG), 4.0);
    EXPECT_EQ(ask(c, i1, ISRC_AC_PHASE), 0.0);
    GENinstance *i2 = nullptr;
    int type = -1;
    ASSERT_EQ(c.sim->findInstance(c.ckt, &type, &i2, uid("i2"), nullptr, nullptr), 0);
    EXPECT_NEAR(ask(c, i2, ISRC_AC_REAL), -2.0, 1e-15);
    EXPECT_NEAR(ask(c, i2, ISRC_AC_IMAG), 0.0, 1e-15);
    EXPECT_EQ(countMessages("Source i1 has no DC value, transient time 0 value used"), 1);
    EXPECT_EQ(countMessages("Source i2 has no value, DC 0 assumed\n"), 1);
}

TEST_F(Isrc, AcAnalysisDrivesThePhasor)
{
    TestCircuit c;
    c.add("Isource", "i1", {"0", "1"}, {{"dc", real(0)}, {"ac", vec({1e-3, 90})}});
    c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1000)}});
    IFcomplex v1 = srcfix::acAt(c, 10, "1");
    EXPECT_NEAR(v1.real, 0.0, 1e-12);
    EXPECT_NEAR(v1.imag, 1.0, 1e-12);
}

TEST_F(Isrc, DcSweepOfTheCurrent)
{
    TestCircuit c;
    GENinstance *i1 = c.add("Isource", "i1", {"0", "1"}, {{"dc", real(7e-3)}});
    c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1000)}});
    const Plot &p = srcfix::sweep(c, "i1", 1e-3, 3e-3, 1e-3);
    ASSERT_EQ(p.rows.size(), 3u);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(p.at(i, "1"), i + 1.0, 1e-9);
    EXPECT_EQ(ask(c, i1, ISRC_DC), 7e-3);
}

// The transfer function excites the source as its own load does: from
// ground into node 1 over 1 kOhm gives +1000 V/A and an input resistance of
// +1000 Ohm.
TEST_F(Isrc, TransferFunctionFromTheSource)
{
    TestCircuit c;
    c.add("Isource", "i1", {"0", "1"}, {{"dc", real(1e-3)}});
    c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1000)}});
    IFvalue out{};
    out.nValue = c.node("1");
    c.analysis("TF", "tf", {{"outpos", out}, {"insrc", name("i1")}});
    ASSERT_EQ(c.run(), 0);
    const std::vector<double> &r = rec.plots.at(0).rows.at(0);
    EXPECT_NEAR(r[0], 1000, 1e-9);
    EXPECT_NEAR(r[1], 1000, 1e-9);
}

} // namespace
