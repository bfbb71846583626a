// Capacitor: capacitance from the model geometry, parameters and queries,
// the open circuit in DC and the initial voltage of a transient with uic.
#include <gtest/gtest.h>

#include <cmath>

#include "capdefs.h"
#include "simbench.h"

using simtest::Bench;
using simtest::points;
using simtest::re;

namespace {

struct Geometry {
    double cj, cjsw, w, l, narrow;
    bool giveCap;
    double expect;
};

TEST(Capacitor, CapacitanceFromModelGeometry)
{
    const Geometry cases[] = {
        {1e-3, 1e-9, 10e-6, 20e-6, 0.0, false, 2.6e-13},
        {1e-3, 0.0, 10e-6, 20e-6, 1e-6, false, 1e-3 * 9e-6 * 19e-6},
        {0.0, 0.0, 0.0, 0.0, 0.0, false, 0.0},        // default model, no geometry: 0 F
        {1e-3, 1e-9, 10e-6, 20e-6, 0.0, true, 5e-12}, // a given capacitance wins
    };
    for (const Geometry &g : cases) {
        Bench b;
        b.model("Capacitor", "cm",
                {{"cj", testfe::real(g.cj)},
                 {"cjsw", testfe::real(g.cjsw)},
                 {"narrow", testfe::real(g.narrow)}});
        GENinstance *c = b.add("Capacitor", "c1", {"a", "0"}, {}, g.cj || g.cjsw ? "cm" : "");
        if (g.w > 0) {
            b.set(c, "w", g.w);
            b.set(c, "l", g.l);
        }
        if (g.giveCap) b.set(c, "capacitance", 5e-12);
        b.R("r1", "a", "0", 1.0);
        b.job("OP");
        ASSERT_EQ(b.run(), 0);
        EXPECT_NEAR(b.ask(c, "capacitance"), g.expect, 1e-25) << g.cj << " " << g.w;
    }
}

TEST(Capacitor, ParametersAndModelQueries)
{
    Bench b;
    GENmodel *m = b.model("Capacitor", "cm", {{"defw", testfe::real(2e-6)}});
    GENinstance *c = b.add("Capacitor", "c1", {"a", "0"}, {{"ic", testfe::real(2.0)}}, "cm");
    EXPECT_EQ(b.ask(c, "ic"), 2.0);
    EXPECT_EQ(b.set(c, "sens_cap", testfe::integer(1)), 0);
    EXPECT_EQ(b.set(c, "i", 1.0), ERR_BAD_PARAMETER); // a query only
    IFvalue v;
    EXPECT_EQ(CAPmAsk(b.ckt, m, CAP_MOD_DEFWIDTH, &v), 0);
    EXPECT_EQ(v.rValue, 2e-6);
    EXPECT_EQ(CAPmAsk(b.ckt, m, CAP_MOD_C, &v), ERR_BAD_PARAMETER);
    IFvalue flag = testfe::integer(1);
    EXPECT_EQ(CAPmParam(CAP_MOD_C, &flag, m), 0);
    // A sensitivity query succeeds and leaves the value alone.
    v.rValue = 42.0;
    EXPECT_EQ(CAPask(b.ckt, c, 206, &v, nullptr), 0);
    EXPECT_EQ(v.rValue, 42.0);
}

TEST(Capacitor, OpenInTheOperatingPointAndCurrentOnlyInTransient)
{
    Bench b;
    // 1 mA into 1 kOhm with a capacitor across: the capacitor adds nothing.
    b.add("Isource", "i1", {"0", "a"}, {{"dc", testfe::real(1e-3)}});
    b.R("r1", "a", "0", 1e3);
    GENinstance *c = b.C("c1", "a", "0", 1e-6);
    b.job("OP");
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *op = b.find("OP");
    ASSERT_NE(op, nullptr);
    EXPECT_NEAR(re(*op, 0, "a"), 1.0, 1e-9);
    IFvalue v;
    v.rValue = 7.0;
    // No transient: no answer, and the value is left alone.
    EXPECT_EQ(CAPask(b.ckt, c, CAP_CURRENT, &v, nullptr), ERR_ASK_CURRENT);
    EXPECT_EQ(CAPask(b.ckt, c, CAP_POWER, &v, nullptr), ERR_ASK_POWER);
    EXPECT_EQ(v.rValue, 7.0);
}

TEST(Capacitor, InitialVoltageFromNodeConditionsWithUic)
{
    // Without its own ic, the capacitor starts at V(a) - V(b) of the .ic
    // values; with ic given it starts at that.
    for (bool ownIc : {false, true}) {
        Bench b;
        GENinstance *c = b.C("c1", "a", "b", 1e-6);
        if (ownIc) b.set(c, "ic", 2.0);
        b.R("r1", "a", "b", 1e3);
        b.R("r2", "b", "0", 1e-3);
        b.setIc("a", 3.0);
        b.setIc("b", 0.5);
        JOB *tran = b.job("TRAN");
        b.setA(tran, "tstep", 1e-6);
        b.setA(tran, "tstop", 1e-5);
        b.setA(tran, "uic", 1);
        ASSERT_EQ(b.run(), 0);
        const simtest::Run *run = b.find("TRAN");
        ASSERT_NE(run, nullptr);
        double v0 = ownIc ? 2.0 : 2.5;
        EXPECT_NEAR(b.ask(c, "ic"), v0, 1e-12);
        // The first solved point is a few nanoseconds in: still v0.
        EXPECT_NEAR(re(*run, 1, "a") - re(*run, 1, "b"), v0, 1e-3 * v0);
        EXPECT_NEAR(re(*run, points(*run) - 1, "a") - re(*run, points(*run) - 1, "b"),
                    v0 * std::exp(-1e-5 / 1e-3), 2e-3);
    }
}

} // namespace
