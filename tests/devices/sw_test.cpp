// Voltage- and current-controlled switches: hysteresis in sweeps up and
// down and in a transient, the initial state, AC and noise of the stored
// state, the model defaults and the refused zero resistances.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "devrun.h"
#include "simbench.h"

using devrun::re;
using simrun::RawPlot;
using simrun::SimRun;

namespace {

SimRun simana(const std::string &caseName, const std::string &netlist)
{
    return devrun::run("sw_" + caseName, netlist);
}

// 1 V through 1 kOhm into the switch from 2 to ground: V(2) is about 1 mV
// when the switch (1 Ohm on, 1 MOhm off) is on and about 1 V when it is off.
const char *switchedLoad = "vs 3 0 dc 1\n"
                           "r1 3 2 1k\n";

bool isOn(const RawPlot &p, size_t i)
{
    return re(p, i, "V(2)") < 0.01;
}

TEST(Switch, HysteresisInSweepsUpAndDown)
{
    const std::string deck = std::string(switchedLoad) +
                             "vc 1 0 dc 0\n"
                             "s1 2 0 1 0 smod\n"
                             ".model smod sw vt=2.5 vh=-0.5 ron=1 roff=1meg\n";
    // Up from off: the control must pass 3 V; exactly 3 V keeps the state.
    SimRun up = simana("up", "sweep up\n" + deck + ".dc vc 0 5 0.25\n.end\n");
    ASSERT_EQ(up.exitCode, 0) << up.messages;
    const RawPlot *p = up.plot("DC transfer characteristic");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->points.size(), 21u);
    for (size_t i = 0; i < p->points.size(); i++)
        EXPECT_EQ(isOn(*p, i), re(*p, i, "V(1)") > 3.0) << re(*p, i, "V(1)");
    EXPECT_NEAR(re(*p, 20, "V(2)"), 1.0 / 1001.0, 1e-9);
    EXPECT_NEAR(re(*p, 0, "V(2)"), 1e6 / (1e6 + 1e3), 1e-9);

    // Down from 5 V: the switch starts off, turns on at the first ordinary
    // iteration and stays on until the control falls below 2 V.
    SimRun down = simana("down", "sweep down\n" + deck + ".dc vc 5 0 -0.25\n.end\n");
    ASSERT_EQ(down.exitCode, 0) << down.messages;
    p = down.plot("DC transfer characteristic");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->points.size(), 21u);
    for (size_t i = 0; i < p->points.size(); i++)
        EXPECT_EQ(isOn(*p, i), re(*p, i, "V(1)") >= 2.0) << re(*p, i, "V(1)");
}

TEST(Switch, HysteresisInATransientTriangle)
{
    SimRun r = simana("triangle", std::string("triangle\n") + switchedLoad +
                                      "vc 1 0 pwl(0 0 1m 5 2m 0)\n"
                                      "s1 2 0 1 0 smod\n"
                                      ".model smod sw vt=2.5 vh=0.5 ron=1 roff=1meg\n"
                                      ".tran 10u 2m\n"
                                      ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    int toggles = 0;
    for (size_t i = 1; i < p->points.size(); i++) {
        double v = re(*p, i, "V(1)");
        bool expect = v > 3.0 ? true : v < 2.0 ? false : isOn(*p, i - 1);
        EXPECT_EQ(isOn(*p, i), expect) << re(*p, i, "time");
        toggles += isOn(*p, i) != isOn(*p, i - 1);
    }
    EXPECT_EQ(toggles, 2);
}

TEST(Switch, InitialStateHoldsOnTheThreshold)
{
    // The control sits exactly on the threshold (no hysteresis): the state
    // given on the card stays; "on" then "off" starts off.
    SimRun r = simana("initial", std::string("initial\n") + switchedLoad +
                                     "vs4 4 0 dc 1\n"
                                     "r4 4 5 1k\n"
                                     "vc 1 0 dc 1\n"
                                     "s1 2 0 1 0 smod on\n"
                                     "s2 5 0 1 0 smod on off\n"
                                     ".model smod sw vt=1 ron=1 roff=1meg\n"
                                     ".op\n"
                                     ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    EXPECT_NEAR(re(*op, 0, "V(2)"), 1.0 / 1001.0, 1e-9);
    EXPECT_NEAR(re(*op, 0, "V(5)"), 1e6 / (1e6 + 1e3), 1e-9);
}

TEST(Switch, CurrentControlledSwitchFollowsItsSource)
{
    // The control current flows through vsense; 'on' starts the switch on,
    // and it stays on inside the band (1 A +- 0.5 A).
    const std::string deck = std::string(switchedLoad) +
                             "ic 0 6 dc 0\n"
                             "vsense 6 0 dc 0\n"
                             "w1 2 0 vsense cmod on\n"
                             ".model cmod csw it=1 ih=0.5 ron=1 roff=1meg\n";
    SimRun r = simana("csw", "current switch\n" + deck + ".dc ic 0.5 1.5 0.25\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("DC transfer characteristic");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->points.size(), 5u);
    for (size_t i = 0; i < p->points.size(); i++)
        EXPECT_TRUE(isOn(*p, i)) << i;

    // Swept up from 0 without "on": on above 1.5 A.
    SimRun up = simana("csw_up", "current switch\n" + deck.substr(0, deck.find(" on\n")) +
                                     "\n.model cmod csw it=1 ih=0.5 ron=1 roff=1meg\n"
                                     ".dc ic 0 3 0.25\n.end\n");
    ASSERT_EQ(up.exitCode, 0) << up.messages;
    p = up.plot("DC transfer characteristic");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->points.size(), 13u);
    for (size_t i = 0; i < p->points.size(); i++)
        EXPECT_EQ(isOn(*p, i), i > 6) << i; // 1.5 A itself keeps the state
}

TEST(Switch, AcAndNoiseUseTheOperatingPointState)
{
    // An on switch of 1 kOhm behaves as a 1 kOhm resistor in AC and noise.
    const char *tail = "v1 1 0 dc 0 ac 1\n"
                       "r1 1 2 1k\n"
                       ".ac lin 1 1k 1k\n"
                       ".noise v(2) v1 lin 1 1k 1k\n"
                       ".end\n";
    SimRun s = simana("ac_switch", std::string("switch\n") +
                                       "vc 3 0 dc 5\n"
                                       "s1 2 0 3 0 smod\n"
                                       ".model smod sw vt=1 ron=1k roff=1meg\n" +
                                       tail);
    SimRun r = simana("ac_resistor", std::string("resistor\n") + "r2 2 0 1k\n" + tail);
    ASSERT_EQ(s.exitCode, 0) << s.messages;
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *acS = s.plot("AC Analysis"), *acR = r.plot("AC Analysis");
    ASSERT_NE(acS, nullptr);
    ASSERT_NE(acR, nullptr);
    EXPECT_NEAR(std::abs(acS->at(0, "V(2)") - 0.5), 0.0, 1e-12);
    ASSERT_EQ(s.plots.size(), 2u);
    ASSERT_EQ(r.plots.size(), 2u);
    double density = re(r.plots[1], 0, "onoise_spectrum");
    EXPECT_GT(density, 0.0);
    EXPECT_NEAR(re(s.plots[1], 0, "onoise_spectrum"), density, 1e-9 * density);
}

TEST(Switch, ZeroResistancesAreRefusedOnTheModelCard)
{
    for (const char *parm : {"ron=0", "roff=0"}) {
        SimRun r = simana("zero", std::string("zero\n") + switchedLoad +
                                      "vc 1 0 dc 5\n"
                                      "s1 2 0 1 0 smod\n"
                                      ".model smod sw vt=1 " +
                                      parm +
                                      "\n"
                                      ".op\n.end\n");
        EXPECT_NE(r.messages.find("parameter value out of range or the wrong type"),
                  std::string::npos)
            << parm << "\n"
            << r.messages;
        const RawPlot *op = r.plot("Operating Point");
        ASSERT_NE(op, nullptr) << parm;
        EXPECT_TRUE(std::isfinite(re(*op, 0, "V(2)"))) << parm;
    }
}

TEST(Switch, ModelDefaultsAndQueries)
{
    simtest::Bench b;
    GENmodel *m = b.model("Switch", "smod", {{"vh", testfe::real(-0.25)}});
    GENinstance *s = b.add("Switch", "s1", {"2", "0", "1", "0"}, {}, "smod");
    b.add("Vsource", "vc", {"1", "0"}, {{"dc", testfe::real(5.0)}});
    b.add("Vsource", "vs", {"3", "0"}, {{"dc", testfe::real(2.0)}});
    b.R("r1", "3", "2", 1.0);
    b.job("OP");
    ASSERT_EQ(b.run(), 0);
    auto modelValue = [&](int id) {
        IFvalue v{};
        EXPECT_EQ(b.sim->askModelQuest(b.ckt, m, id, &v, nullptr), 0) << id;
        return v.rValue;
    };
    EXPECT_EQ(modelValue(102), 1.0);                  // ron
    EXPECT_EQ(modelValue(106), 1.0);                  // gon
    EXPECT_EQ(modelValue(107), b.ckt->CKTgmin);       // goff
    EXPECT_EQ(modelValue(103), 1.0 / b.ckt->CKTgmin); // roff
    EXPECT_EQ(modelValue(104), 0.0);                  // vt
    EXPECT_EQ(modelValue(105), 0.25);                 // vh as its magnitude
    IFvalue v{};
    EXPECT_EQ(b.sim->askModelQuest(b.ckt, m, 101, &v, nullptr), ERR_BAD_PARAMETER);
    // On at 1 Ohm in series with 1 Ohm from 2 V: 1 A, 1 W.
    EXPECT_NEAR(b.ask(s, "i"), 1.0, 1e-9);
    EXPECT_NEAR(b.ask(s, "p"), 1.0, 1e-9);
    EXPECT_EQ(b.set(s, "pos_node", testfe::integer(3)), ERR_BAD_PARAMETER);
}

} // namespace
