// Voltage- and current-controlled switches: hysteresis in sweeps up and
// down and in a transient, the initial state, AC and noise of the stored
// state, the model defaults and the refused zero resistances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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
    // A point's state is the one its step starts with: that of the point
    // before, changed when that point's control lay beyond a threshold.
    // The steps end on the crossings of 3 V (at 0.6 ms) and of 2 V (at
    // 1.6 ms) within a thousandth of a step (10 us) after them.
    std::vector<double> toggles;
    for (size_t i = 1; i < p->points.size(); i++) {
        double v = re(*p, i - 1, "V(1)");
        bool expect = v > 3.0 ? true : v < 2.0 ? false : isOn(*p, i - 1);
        EXPECT_EQ(isOn(*p, i), expect) << re(*p, i, "time");
        if (isOn(*p, i) != isOn(*p, i - 1)) toggles.push_back(re(*p, i - 1, "time"));
    }
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_NEAR(toggles[0], 0.6e-3, 10e-9);
    EXPECT_NEAR(toggles[1], 1.6e-3, 10e-9);
}

// Rising crossings of the level by the variable, interpolated between points.
std::vector<double> risingCrossings(const RawPlot &p, const std::string &v, double level)
{
    std::vector<double> at;
    for (size_t i = 1; i < p.points.size(); i++) {
        double a = re(p, i - 1, v), b = re(p, i, v);
        if (a < level && b >= level) {
            double t0 = re(p, i - 1, "time"), t1 = re(p, i, "time");
            at.push_back(t0 + (level - a) / (b - a) * (t1 - t0));
        }
    }
    return at;
}

// A switch controlled by the capacitor it discharges: 10 V through 100 kOhm
// charge 10 nF up to 6 V, where the switch closes and discharges it to 4 V,
// where it opens. The state must change where the control crosses a
// threshold, not at the end of the step that crossed it (which discharged
// the capacitor through a whole step, to 2 V, and gave 690 us). By hand,
// with roff = 1 GOhm beside the capacitor: 405.508 us of charge from 4 to 6
// V (time constant 99.99 us times ln(5.999 / 3.999)) and 0.410 us of
// discharge through 101 Ohm, 405.918 us a period. The current-controlled
// switch senses 1 uA a volt through 1 MOhm, which the charge also feeds:
// 453.683 + 0.410 = 454.093 us. v(c) stays between 4 and 6 V: a step ends
// within a thousandth of itself past a crossing, where v(c) moves by less
// than 1 mV.
TEST(Switch, RelaxationOscillatorChangesStateOnItsThresholds)
{
    const std::string tail = "vs 1 0 10\n"
                             "r1 1 c 100k\n"
                             "c1 c 0 10n\n"
                             ".ic v(c)=0\n";
    const struct {
        const char *name;
        std::string deck;
        double period;
    } cases[] = {
        {"osc", "s1 c 0 c 0 swm\n.model swm sw vt=5 vh=1 ron=101 roff=1e9\n.tran 1u 4m\n",
         405.918e-6},
        {"osc_tmax", "s1 c 0 c 0 swm\n.model swm sw vt=5 vh=1 ron=101 roff=1e9\n.tran 1u 4m 0 1u\n",
         405.918e-6},
        {"osc_series",
         "s1 c x c 0 swm\nr2 x 0 100\n.model swm sw vt=5 vh=1 ron=1 roff=1e9\n.tran 1u 4m\n",
         405.918e-6},
        {"osc_csw",
         "w1 c 0 vsense cm\nvsense c s 0\nrs s 0 1meg\n"
         ".model cm csw it=5u ih=1u ron=101 roff=1e9\n.tran 1u 4m\n",
         454.093e-6},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        SimRun r = simana(k.name, "relaxation oscillator\n" + tail + k.deck + ".end\n");
        ASSERT_EQ(r.exitCode, 0) << r.messages;
        const RawPlot *p = r.plot("Transient Analysis");
        ASSERT_NE(p, nullptr);
        std::vector<double> at = risingCrossings(*p, "c", 5.0);
        ASSERT_GE(at.size(), 5u);
        for (size_t i = 1; i < at.size(); i++)
            EXPECT_NEAR(at[i] - at[i - 1], k.period, 1e-3 * k.period) << at[i];
        double low = 10.0, high = 0.0;
        for (size_t i = 0; i < p->points.size(); i++) {
            if (re(*p, i, "time") <= at[0]) continue;
            low = std::min(low, re(*p, i, "c"));
            high = std::max(high, re(*p, i, "c"));
        }
        EXPECT_NEAR(low, 4.0, 1e-3);
        EXPECT_NEAR(high, 6.0, 1e-3);
    }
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
    EXPECT_EQ(modelValue(102), 1.0);                      // ron
    EXPECT_EQ(modelValue(106), 1.0);                      // gon
    EXPECT_EQ(modelValue(107), b.ckt->CKTopt.gmin);       // goff
    EXPECT_EQ(modelValue(103), 1.0 / b.ckt->CKTopt.gmin); // roff
    EXPECT_EQ(modelValue(104), 0.0);                      // vt
    EXPECT_EQ(modelValue(105), 0.25);                     // vh as its magnitude
    IFvalue v{};
    EXPECT_EQ(b.sim->askModelQuest(b.ckt, m, 101, &v, nullptr), ERR_BAD_PARAMETER);
    // On at 1 Ohm in series with 1 Ohm from 2 V: 1 A, 1 W.
    EXPECT_NEAR(b.ask(s, "i"), 1.0, 1e-9);
    EXPECT_NEAR(b.ask(s, "p"), 1.0, 1e-9);
    EXPECT_EQ(b.set(s, "pos_node", testfe::integer(3)), ERR_BAD_PARAMETER);
}

} // namespace
