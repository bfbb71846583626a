// Linear controlled sources: the four stamps in DC, control through the
// branch equation of a voltage-defined source made on demand, chains, and a
// control name that no source answers.
#include <gtest/gtest.h>

#include <cmath>

#include "simbench.h"

using simtest::Bench;
using simtest::re;

namespace {

// Control nodes: cp at 0.5 V and cn at 0.2 V, each a current into 1 kOhm.
void controlNodes(Bench &b)
{
    b.add("Isource", "ip", {"0", "cp"}, {{"dc", testfe::real(0.5e-3)}});
    b.R("rp", "cp", "0", 1e3);
    b.add("Isource", "in", {"0", "cn"}, {{"dc", testfe::real(0.2e-3)}});
    b.R("rn", "cn", "0", 1e3);
}

const simtest::Run &op(Bench &b)
{
    b.job("OP");
    EXPECT_EQ(b.run(), 0);
    static const simtest::Run none;
    const simtest::Run *run = b.find("OP");
    return run ? *run : none;
}

TEST(ControlledSources, VoltageControlledOutputs)
{
    Bench b;
    controlNodes(b);
    GENinstance *e = b.add("VCVS", "e1", {"out", "0", "cp", "cn"}, {{"gain", testfe::real(10.0)}});
    b.R("ro", "out", "0", 1e3);
    GENinstance *g = b.add("VCCS", "g1", {"o", "0", "cp", "cn"}, {{"gain", testfe::real(1e-3)}});
    b.R("rg", "o", "0", 1e3);
    const simtest::Run &run = op(b);
    EXPECT_NEAR(re(run, 0, "out"), 3.0, 1e-9);
    // The VCCS drives 0.3 mA from o through itself to ground.
    EXPECT_NEAR(re(run, 0, "o"), -0.3, 1e-9);
    EXPECT_NEAR(b.ask(g, "i"), 0.3e-3, 1e-12);
    EXPECT_NEAR(b.ask(e, "v"), 3.0, 1e-9);
    EXPECT_NEAR(b.ask(e, "i"), -3e-3, 1e-12); // it supplies the load
    EXPECT_NEAR(b.ask(e, "p"), -9e-3, 1e-12);
    EXPECT_EQ(b.set(e, "ic", 1.0), ERR_BAD_PARAMETER);
    EXPECT_EQ(b.set(g, "ic", 1.0), ERR_BAD_PARAMETER);
}

TEST(ControlledSources, CurrentControlThroughABranchMadeOnDemand)
{
    Bench b;
    controlNodes(b);
    // The CCCS names e2 before e2 exists; e2's branch is made at lookup.
    GENinstance *f = b.add("CCCS", "f1", {"0", "f"},
                           {{"gain", testfe::real(2.0)}, {"control", testfe::name("e2")}});
    b.R("rf", "f", "0", 1e3);
    b.add("VCVS", "e2", {"x", "0", "cp", "0"}, {{"gain", testfe::real(1.0)}});
    b.R("rx", "x", "0", 1e3);
    // A CCVS controlled by e2, and a CCCS controlled by that CCVS.
    b.add("CCVS", "h1", {"h", "0"}, {{"gain", testfe::real(1e3)}, {"control", testfe::name("e2")}});
    b.R("rh", "h", "0", 1e3);
    b.add("CCCS", "f2", {"0", "k"}, {{"gain", testfe::real(1.0)}, {"control", testfe::name("h1")}});
    b.R("rk", "k", "0", 1e3);
    const simtest::Run &run = op(b);
    double ie2 = re(run, 0, "e2#branch");
    EXPECT_NEAR(ie2, -0.5e-3, 1e-12);
    EXPECT_NEAR(re(run, 0, "f"), 2.0 * ie2 * 1e3, 1e-9);
    EXPECT_NEAR(b.ask(f, "i"), 2.0 * ie2, 1e-12);
    EXPECT_NEAR(re(run, 0, "h"), 1e3 * ie2, 1e-9);
    double ih1 = re(run, 0, "h1#branch");
    EXPECT_NEAR(ih1, -re(run, 0, "h") / 1e3, 1e-12);
    EXPECT_NEAR(re(run, 0, "k"), ih1 * 1e3, 1e-9);
}

TEST(ControlledSources, ControlByANameNoSourceAnswersFailsSetUp)
{
    for (const char *type : {"CCVS", "CCCS"}) {
        Bench b;
        controlNodes(b);
        b.add(type, "h1", {"h", "0"},
              {{"gain", testfe::real(1.0)}, {"control", testfe::name("rp")}});
        b.R("rh", "h", "0", 1e3);
        b.job("OP");
        EXPECT_EQ(b.run(), ERR_BAD_PARAMETER) << type;
        EXPECT_EQ(testfe::countMessages("h1: unknown controlling source rp"), 1) << type;
        EXPECT_EQ(testfe::rec.messages.back().severity & SEVERITY_FATAL, SEVERITY_FATAL);
    }
}

TEST(ControlledSources, PoleZeroUsesTheSameStamps)
{
    // A VCVS buffer (gain 2) after an RC: the pole stays at -1/RC.
    Bench b;
    b.R("rbias", "in", "0", 1.0);
    b.R("r1", "in", "a", 1e3);
    b.C("c1", "a", "0", 1e-6);
    b.add("VCVS", "e1", {"out", "0", "a", "0"}, {{"gain", testfe::real(2.0)}});
    b.R("ro", "out", "0", 1e3);
    JOB *pz = b.job("PZ");
    b.setAnode(pz, "nodei", "in");
    b.setAnode(pz, "nodeg", "0");
    b.setAnode(pz, "nodej", "out");
    b.setAnode(pz, "nodek", "0");
    b.setA(pz, "vol", 1);
    b.setA(pz, "pol", 1);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("PZ");
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->columns.size(), 1u);
    EXPECT_NEAR(simtest::value(*run, 0, "pole(1)").real(), -1000.0, 1e-3);
}

} // namespace
