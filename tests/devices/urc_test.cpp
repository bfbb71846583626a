// Uniform RC line: the lump count and values of its ladder, diodes in place
// of capacitors, the step response approaching the distributed line, a
// second set-up, and the refused lengths and ratios.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "devrun.h"
#include "simbench.h"

using devrun::rcOpenStep;
using devrun::re;
using simrun::RawPlot;
using simrun::SimRun;
using testfe::real;

namespace {

// A line u1 from 1 to 2 over ground on the model umod.
GENinstance *line(simtest::Bench &b, double length,
                  const std::vector<std::pair<std::string, IFvalue>> &model = {},
                  const std::vector<std::pair<std::string, IFvalue>> &extra = {})
{
    // The model goes in before the instance that names it. The job is only set up here, so a test
    // must call b.run() before it reads the lump count or looks for an element of the ladder.
    b.model("URC", "umod", model);
    std::vector<std::pair<std::string, IFvalue>> parms = {{"l", real(length)}};
    parms.insert(parms.end(), extra.begin(), extra.end());
    GENinstance *u = b.add("URC", "u1", {"1", "2", "0"}, parms, "umod");
    b.add("Vsource", "vs", {"1", "0"}, {{"dc", real(1.0)}});
    b.R("rl", "2", "0", 1e6);
    b.job("OP");
    return u;
}

// The element made for the line under the suffix, or NULL.
GENinstance *made(simtest::Bench &b, const std::string &suffix)
{
    // The lookup's return code is dropped on purpose of the null result: inst stays null when no
    // element carries the name, and the tests rely on that to show that an element was not made.
    // Call it after the run, since the ladder is made when the circuit is set up.
    int type = -1;
    GENinstance *inst = nullptr;
    CKTfndDev(b.ckt, &type, &inst, b.uid("u1#" + suffix), nullptr, nullptr);
    return inst;
}

TEST(RcLine, LumpCountFollowsTheFrequencyOfInterest)
{
    // The 1e-3 line shows the floor of three lumps. Above it the count follows the logarithm of R
    // times C, which grows with the square of the length: from 10 to 30 the product rises
    // ninefold, and ln 9 / ln 1.5 = 5.4 lumps fits the step from 10 to 15.
    struct {
        double length;
        int lumps;
    } cases[] = {{3, 4}, {1e-3, 3}, {10, 10}, {30, 15}};
    for (auto c : cases) {
        simtest::Bench b;
        GENinstance *u = line(b, c.length);
        ASSERT_EQ(b.run(), 0) << c.length;
        EXPECT_EQ(b.ask(u, "n"), c.lumps) << c.length;
        // The reported count is checked against the ladder itself: for length 3 the element rhi4
        // must exist and rlo5 must not.
        EXPECT_NE(made(b, std::string("rhi").append(std::to_string(c.lumps))), nullptr) << c.length;
        EXPECT_EQ(made(b, std::string("rlo").append(std::to_string(c.lumps + 1))), nullptr)
            << c.length;
    }
    // A given count is truncated.
    simtest::Bench b;
    // Without n this length gives 4 as well, so the value that matters is 4.7 not being rounded up
    // to 5.
    GENinstance *u = line(b, 3, {}, {{"n", real(4.7)}});
    ASSERT_EQ(b.run(), 0);
    EXPECT_EQ(b.ask(u, "n"), 4);
}

TEST(RcLine, LumpValuesGrowTowardTheMiddle)
{
    // Three lumps, p = 1.5: series resistors R/9.5 x (1, 1, 1.5, 1.5, 2.25,
    // 2.25) and capacitors C/7.25 x (1, 1, 1.5, 1.5, 2.25), the last at the
    // middle node.
    simtest::Bench b;
    line(b, 1e-3, {{"rperl", real(1e6)}, {"cperl", real(1e-9)}});
    ASSERT_EQ(b.run(), 0);
    // Totals of the line: 1e6 x 1e-3 = 1 k and 1e-9 x 1e-3 = 1 pF. The divisors are the sums of
    // the weights: 2 x (1 + 1.5 + 2.25) = 9.5 for the resistors, and 2 x (1 + 1.5) + 2.25 = 7.25
    // for the capacitors, whose last one stands only once.
    double R = 1e3, C = 1e-12;
    const struct {
        const char *suffix;
        const char *keyword;
        double value;
    } want[] = {
        {"rlo1", "resistance", R / 9.5},          {"rhi1", "resistance", R / 9.5},
        {"rlo2", "resistance", 1.5 * R / 9.5},    {"rhi2", "resistance", 1.5 * R / 9.5},
        {"rlo3", "resistance", 2.25 * R / 9.5},   {"rhi3", "resistance", 2.25 * R / 9.5},
        {"clo1", "capacitance", C / 7.25},        {"chi1", "capacitance", C / 7.25},
        {"clo2", "capacitance", 1.5 * C / 7.25},  {"chi2", "capacitance", 1.5 * C / 7.25},
        {"clo3", "capacitance", 2.25 * C / 7.25},
    };
    double sumR = 0, sumC = 0;
    // The tolerance is relative, because the values run from about 1e-13 F to a few hundred ohms.
    // The first letter of the suffix picks the sum, so the parts are also shown to add up to the
    // whole line.
    for (auto &w : want) {
        GENinstance *inst = made(b, w.suffix);
        ASSERT_NE(inst, nullptr) << w.suffix;
        double v = b.ask(inst, w.keyword);
        EXPECT_NEAR(v, w.value, 1e-12 * w.value) << w.suffix;
        (w.suffix[0] == 'r' ? sumR : sumC) += v;
    }
    EXPECT_NEAR(sumR, R, 1e-9 * R);
    EXPECT_NEAR(sumC, C, 1e-9 * C);
    // Both halves of the ladder meet at the middle node, which clo3 already loads; a chi3 would
    // count that capacitance twice.
    EXPECT_EQ(made(b, "chi3"), nullptr);
    EXPECT_EQ(made(b, "lo3"), nullptr);
}

TEST(RcLine, DiodesReplaceTheCapacitors)
{
    simtest::Bench b;
    // Giving isperl is what turns the capacitors into diodes. The length is again 1e-3, so the
    // ladder has three lumps and the same weights as above.
    line(b, 1e-3, {{"isperl", real(1e-12)}, {"rsperl", real(10)}});
    ASSERT_EQ(b.run(), 0);
    EXPECT_NE(made(b, "dlo1"), nullptr);
    EXPECT_NE(made(b, "dhi2"), nullptr);
    EXPECT_EQ(made(b, "clo1"), nullptr);
    // The diodes share one model, and the growth toward the middle is carried by the area: 1.5 for
    // the second lump.
    EXPECT_NEAR(b.ask(made(b, "dlo2"), "area"), 1.5, 1e-12);
    int type = -1;
    GENmodel *m = nullptr;
    // The lookup fills in type, which then indexes DEVices to reach the parameter table of the
    // diode model.
    ASSERT_EQ(CKTfndMod(b.ckt, &type, &m, b.uid("u1#diodemod")), 0);
    // cjo, is and rs of the first lump: C/7.25, IS/7.25 and len n rsperl.
    const IFdevice &dev = DEVices[type]->DEVpublic;
    // Finds the parameter's id by its keyword and asks the simulator for the value. An unknown
    // keyword gives NAN, which fails every EXPECT_NEAR instead of passing as zero.
    auto modelValue = [&](const char *keyword) -> double {
        for (int i = 0; i < *dev.numModelParms; i++) {
            if (std::string(dev.modelParms[i].keyword) != keyword) continue;
            IFvalue v{};
            EXPECT_EQ(b.sim->askModelQuest(b.ckt, m, dev.modelParms[i].id, &v, nullptr), 0);
            return v.rValue;
        }
        return NAN;
    };
    // Both values are near 1.4e-16, so the tolerance has to be as small as 1e-27; a usual 1e-12
    // would accept zero.
    EXPECT_NEAR(modelValue("cjo"), 1e-15 / 7.25, 1e-27);
    EXPECT_NEAR(modelValue("is"), 1e-15 / 7.25, 1e-27);
    // 1e-3 x 3 lumps x 10 = 0.03 ohms.
    EXPECT_NEAR(modelValue("rs"), 1e-3 * 3 * 10, 1e-12);
}

// The largest distance of the far end from the distributed response.
double stepError(int lumps)
{
    // The lump count is part of the case name, so the three runs are kept apart. The pulse stays
    // high for 1 s, which makes it a plain step within the 10 ns looked at, and the 1t load leaves
    // the far end practically open, as rcOpenStep expects.
    SimRun r = devrun::run(std::string("urc_step_").append(std::to_string(lumps)),
                           "rc line step\n"
                           "vs 1 0 pulse(0 1 0 1p 1p 1 2)\n"
                           "u1 1 2 0 umod l=1 n=" +
                               std::to_string(lumps) +
                               "\n"
                               "rl 2 0 1t\n"
                               ".model umod urc rperl=100 cperl=20p k=1.2\n"
                               ".tran 0.02n 10n\n"
                               ".end\n");
    EXPECT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    // Infinity cannot pass for a good match: it fails the limit of 0.01 on the finest ladder.
    if (!p) return INFINITY;
    double worst = 0;
    for (size_t i = 0; i < p->points.size(); i++) {
        // The time constant is 100 ohms x 20 pF = 2 ns. Points before 0.1 ns, a twentieth of it,
        // are left out of the comparison.
        double t = re(*p, i, "time");
        if (t >= 0.1e-9)
            worst = std::max(worst, std::fabs(re(*p, i, "V(2)") - rcOpenStep(t, 2e-9)));
    }
    return worst;
}

TEST(RcLine, StepResponseApproachesTheDistributedLine)
{
    // Refining the ladder must bring the error down each time, and 40 lumps must come within 10 mV
    // of the 1 V step.
    double e3 = stepError(3), e10 = stepError(10), e40 = stepError(40);
    EXPECT_LT(e10, e3);
    EXPECT_LT(e40, e10);
    EXPECT_LT(e40, 0.01);
}

TEST(RcLine, PoleZeroSetsTheLineUpOnce)
{
    // The pole-zero analysis sets the circuit up again: the ladder stays.
    SimRun r = devrun::run("urc_pz", "rc line pz\n"
                                     "rs 1 0 1\n"
                                     "i1 0 1 dc 0 ac 1\n"
                                     "u1 1 2 0 umod l=1 n=3\n"
                                     "rl 2 0 1meg\n"
                                     ".model umod urc rperl=1k cperl=1n\n"
                                     ".pz 1 0 2 0 vol pol\n"
                                     ".ac dec 2 1k 1meg\n"
                                     ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *ac = r.plot("AC Analysis");
    ASSERT_NE(ac, nullptr);
    // The 1 A source across 1 ohm drives the line with about 1 V. At 1 kHz the line's RC of 1 us
    // hardly counts (2 pi x 1e3 x 1e-6 = 0.006), and 1k into 1 Meg loses 0.1 percent, so the far
    // end stays within 1 percent of 1 V.
    EXPECT_NEAR(std::abs(ac->at(0, "V(2)")), 1.0, 1e-2);
    // The plot is found by part of its name, and the last match is taken.
    const RawPlot *pz = nullptr;
    for (const RawPlot &p : r.plots)
        if (p.name.find("Pole") != std::string::npos || p.name.find("PZ") != std::string::npos)
            pz = &p;
    ASSERT_NE(pz, nullptr) << r.messages;
    ASSERT_FALSE(pz->vars.empty());
    // The pole of an RC ladder decays, so its real part is negative.
    EXPECT_LT(pz->at(0, pz->vars[0]).real(), 0.0);
}

TEST(RcLine, LengthCountAndRatioAreChecked)
{
    SimRun missing = devrun::run("urc_no_len", "no length\nvs 1 0 dc 1\nu1 1 2 0 umod\n"
                                               "rl 2 0 1k\n.model umod urc\n.op\n.end\n");
    EXPECT_NE(missing.messages.find("u1: RC line length must be given"), std::string::npos)
        << missing.messages;
    // These are refused as parameter values: a length of zero, and a count below one, which
    // truncation would turn into no lumps at all.
    for (const char *card : {"u1 1 2 0 umod l=0", "u1 1 2 0 umod l=1 n=0.5"}) {
        SimRun r = devrun::run("urc_bad", std::string("bad\nvs 1 0 dc 1\n") + card +
                                              "\nrl 2 0 1k\n.model umod urc\n.op\n.end\n");
        EXPECT_NE(r.messages.find("parameter value out of range or the wrong type"),
                  std::string::npos)
            << card << "\n"
            << r.messages;
    }
    // A ratio of 1 would make all lumps equal and ln k zero, so k must lie above it; stepError
    // runs with 1.2.
    SimRun k = devrun::run("urc_k1", "k of 1\nvs 1 0 dc 1\nu1 1 2 0 umod l=1\n"
                                     "rl 2 0 1k\n.model umod urc k=1\n.op\n.end\n");
    EXPECT_NE(k.messages.find("parameter value out of range or the wrong type"), std::string::npos)
        << k.messages;
}

} // namespace
