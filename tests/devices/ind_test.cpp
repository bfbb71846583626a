// Inductor and mutual inductance: the DC short, queries, initial flux, the
// coupling factor and a coupling that names an inductor that is not there.
#include <gtest/gtest.h>

#include <cmath>

#include "inddefs.h"
#include "simbench.h"

using simtest::Bench;
using simtest::points;
using simtest::re;

namespace {

TEST(Inductor, ShortInTheOperatingPointCarryingTheCurrent)
{
    for (double henries : {1e-3, 0.0}) { // no inductance is a short as well
        Bench b;
        b.add("Isource", "i1", {"0", "a"}, {{"dc", testfe::real(1e-3)}});
        GENinstance *l = b.L("l1", "a", "b", henries);
        b.R("r1", "b", "0", 1e3);
        b.job("OP");
        ASSERT_EQ(b.run(), 0);
        const simtest::Run *op = b.find("OP");
        ASSERT_NE(op, nullptr);
        EXPECT_NEAR(re(*op, 0, "a") - re(*op, 0, "b"), 0.0, 1e-12);
        EXPECT_NEAR(re(*op, 0, "l1#branch"), 1e-3, 1e-12);
        EXPECT_NEAR(b.ask(l, "i"), 1e-3, 1e-12);
        EXPECT_NEAR(b.ask(l, "current"), 1e-3, 1e-12);
    }
}

TEST(Inductor, InitialCurrentSetsTheStartingFlux)
{
    Bench b;
    GENinstance *l = b.L("l1", "a", "0", 1e-3);
    b.set(l, "ic", 2.0);
    b.R("r1", "a", "0", 1.0);
    JOB *tran = b.job("TRAN");
    b.setA(tran, "tstep", 1e-7);
    b.setA(tran, "tstop", 1e-6);
    b.setA(tran, "uic", 1);
    ASSERT_EQ(b.run(), 0);
    // L/R = 1 ms, so after 1 us the flux is still 2e-3 x exp(-1e-3).
    EXPECT_NEAR(b.ask(l, "flux"), 2e-3 * std::exp(-1e-3), 1e-8);
    EXPECT_NEAR(b.ask(l, "i"), 2.0 * std::exp(-1e-3), 1e-5);
    // The voltage across it drives the current through the resistor.
    EXPECT_NEAR(b.ask(l, "v"), -b.ask(l, "i") * 1.0, 1e-5);
    EXPECT_EQ(b.ask(l, "ic"), 2.0);
}

TEST(Mutual, FactorIsKTimesRootOfTheProduct)
{
    Bench b;
    b.L("l1", "a", "0", 1e-3);
    b.L("l2", "b", "0", 4e-3);
    b.R("r1", "a", "0", 1.0);
    b.R("r2", "b", "0", 1.0);
    GENinstance *k = b.add("mutual", "k1", {},
                           {{"k", testfe::real(0.5)},
                            {"inductor1", testfe::name("l1")},
                            {"inductor2", testfe::name("l2")}});
    EXPECT_EQ(b.ask(k, "k"), 0.0); // not set up yet
    b.job("OP");
    ASSERT_EQ(b.run(), 0);
    EXPECT_NEAR(b.ask(k, "k"), 1e-3, 1e-18);
    EXPECT_NEAR(b.ask(k, "coefficient"), 1e-3, 1e-18);
    IFvalue v;
    ASSERT_EQ(MUTask(b.ckt, k, MUT_IND2, &v, nullptr), 0);
    EXPECT_STREQ(v.uValue, "l2");
    EXPECT_EQ(MUTask(b.ckt, k, 999, &v, nullptr), ERR_BAD_PARAMETER);
}

// An operating point after a transient: the inductors are shorts again, and
// no coupling term left from the transient's integration enters it.
TEST(Mutual, OperatingPointAfterATransientKeepsInductorsShorted)
{
    Bench b;
    b.add("Isource", "i1", {"0", "a"}, {{"dc", testfe::real(1e-3)}});
    b.L("l1", "a", "0", 1e-3);
    b.L("l2", "b", "0", 4e-3);
    b.R("r2", "b", "0", 1e3);
    b.add("mutual", "k1", {},
          {{"k", testfe::real(0.5)},
           {"inductor1", testfe::name("l1")},
           {"inductor2", testfe::name("l2")}});
    b.R("rin", "in", "0", 1.0);
    JOB *tran = b.job("TRAN");
    b.setA(tran, "tstep", 1e-6);
    b.setA(tran, "tstop", 1e-5);
    JOB *pz = b.job("PZ"); // runs after the transient, with its own operating point
    b.setAnode(pz, "nodei", "in");
    b.setAnode(pz, "nodeg", "0");
    b.setAnode(pz, "nodej", "b");
    b.setAnode(pz, "nodek", "0");
    b.setA(pz, "cur", 1);
    b.setA(pz, "pol", 1);
    IFvalue keep = testfe::integer(1);
    ASSERT_EQ(b.option("keepopinfo", keep), 0);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *op = b.find("Distortion Operating Point");
    ASSERT_NE(op, nullptr);
    EXPECT_NEAR(re(*op, 0, "a"), 0.0, 1e-12);
    EXPECT_NEAR(re(*op, 0, "b"), 0.0, 1e-12);
    EXPECT_NEAR(re(*op, 0, "l1#branch"), 1e-3, 1e-12);
}

TEST(Mutual, CouplingToAMissingInductorIsAnErrorNotACrash)
{
    for (const char *analysis : {"OP", "TRAN", "AC"}) {
        Bench b;
        b.L("l1", "a", "0", 1e-3);
        b.R("r1", "a", "0", 1.0);
        b.add("mutual", "k1", {},
              {{"k", testfe::real(0.9)},
               {"inductor1", testfe::name("l1")},
               {"inductor2", testfe::name("lx")}});
        JOB *job = b.job(analysis);
        b.setA(job, "tstep", 1e-6);
        b.setA(job, "tstop", 1e-5);
        b.setA(job, "dec", 1);
        b.setA(job, "start", 1.0);
        b.setA(job, "stop", 10.0);
        EXPECT_EQ(b.run(), ERR_BAD_PARAMETER) << analysis;
        EXPECT_EQ(testfe::countMessages("k1: coupling to non-existant inductor lx."), 1)
            << analysis;
        EXPECT_TRUE(b.runs().empty());
    }
}

} // namespace
