// Small MOS circuits of logic, memories and analog design at levels 1, 2
// and 3 in transients: each runs to its end and meets values worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "devrun.h"

using devrun::re;
using simrun::RawPlot;
using simrun::SimRun;

namespace {

// A variable at time t, linear between the points about it.
double at(const RawPlot &p, double t, const std::string &v)
{
    for (size_t i = 1; i < p.points.size(); i++) {
        double t1 = re(p, i, "time");
        if (t1 >= t) {
            double t0 = re(p, i - 1, "time");
            double a = re(p, i - 1, v), b = re(p, i, v);
            return t1 == t0 ? b : a + (b - a) * (t - t0) / (t1 - t0);
        }
    }
    return NAN;
}

// The lowest and highest value of v from time t on.
void range(const RawPlot &p, double t, const std::string &v, double *lo, double *hi)
{
    *lo = HUGE_VAL;
    *hi = -HUGE_VAL;
    for (size_t i = 0; i < p.points.size(); i++) {
        if (re(p, i, "time") < t) continue;
        *lo = std::min(*lo, re(p, i, v));
        *hi = std::max(*hi, re(p, i, v));
    }
}

// Gate oxide, overlaps, junctions, body effect and channel-length
// modulation, at the level asked for.
std::string models(int level)
{
    const std::string caps = " tox=225e-10 cgso=1e-10 cgdo=1e-10 cgbo=2e-10 cj=2e-4 cjsw=5e-10";
    std::string n = " vto=0.7 kp=60u gamma=0.4 phi=0.7", p = " vto=-0.8 kp=25u gamma=0.5 phi=0.7";
    switch (level) {
    case 1:
        n += " lambda=0.02";
        p += " lambda=0.04";
        break;
    case 2:
        n += " lambda=0.02 nsub=1e16 uo=600 nfs=1e11";
        p += " lambda=0.04 nsub=2e16 uo=250 nfs=1e11";
        break;
    default:
        n += " nsub=1e16 uo=600 theta=0.05 eta=0.02 kappa=0.3 vmax=1.5e5 nfs=1e11";
        p += " nsub=2e16 uo=250 theta=0.05 eta=0.02 kappa=0.3 vmax=1e5 nfs=1e11";
    }
    std::string lv = " level=" + std::to_string(level);
    return ".model n nmos" + lv + n + caps + "\n.model p pmos" + lv + p + caps + "\n";
}

// The gate capacitance of a whole device of the models above, w by l:
// oxide (3.9 eps0 / tox) and both overlaps.
double gateCap(double w, double l)
{
    return 3.45314379969e-11 / 225e-10 * w * l + 2e-10 * w;
}

// The level 1 threshold at source-bulk voltage vsb; the voltage a diode-
// connected (or gate-at-top) n-channel device passes from `top`, where the
// threshold with its body effect ends the current.
double vtn(double vsb)
{
    return 0.7 + 0.4 * (std::sqrt(0.7 + vsb) - std::sqrt(0.7));
}
double passes(double top)
{
    double v = top;
    for (int i = 0; i < 200; i++)
        v = top - vtn(v);
    return v;
}

class MosSmallCircuits : public ::testing::TestWithParam<int> {
protected:
    // Runs the circuit on the models of this level; the transient plot.
    const RawPlot &run(const std::string &name, const std::string &circuit)
    {
        result = devrun::run("blocks_" + name + std::to_string(GetParam()),
                             circuit + models(GetParam()) + ".end\n");
        std::erase(result.messages, '\r');
        EXPECT_EQ(result.exitCode, 0) << result.messages;
        const RawPlot *p = result.plot("Transient Analysis");
        if (!p) {
            ADD_FAILURE() << "no transient in " << name << ": " << result.messages;
            return empty;
        }
        return *p;
    }
    // The run reached its stop time in a number of points a smooth
    // waveform needs, not the millions of a step control that collapsed.
    void ranToEnd(const RawPlot &p, double stop)
    {
        ASSERT_FALSE(p.points.empty());
        EXPECT_NEAR(re(p, p.points.size() - 1, "time"), stop, 1e-9 * stop);
        EXPECT_LT(p.points.size(), 20000u);
    }
    SimRun result;
    RawPlot empty;
};

TEST_P(MosSmallCircuits, PassTransistorSharesCharge)
{
    // 10 pF at 3 V and 5 pF at 0 V joined when the gate rises: 2 V on
    // both, but for the gate's coupling through at most its whole
    // capacitance over its 5 V swing.
    const RawPlot &p = run("share", "charge sharing\n"
                                    "vg g 0 pulse(0 5 10n 1n 1n 100n 200n)\n"
                                    "m1 a g b 0 n l=1.25u w=5u\n"
                                    "ca a 0 10p\ncb b 0 5p\n"
                                    ".ic v(a)=3 v(b)=0\n.tran 1n 100n\n");
    ranToEnd(p, 100e-9);
    EXPECT_NEAR(at(p, 5e-9, "a"), 3, 1e-6);
    EXPECT_NEAR(at(p, 5e-9, "b"), 0, 1e-6);
    double coupling = gateCap(5e-6, 1.25e-6) * 5 / 15e-12;
    EXPECT_NEAR(at(p, 100e-9, "a"), 2, coupling);
    EXPECT_NEAR(at(p, 100e-9, "a"), at(p, 100e-9, "b"), 1e-4);
}

TEST_P(MosSmallCircuits, PrechargedBitLineReadsACell)
{
    // A p-channel device precharges 2 pF to 5 V and lets go at 20 ns; the
    // word line, raised above the supply, joins the empty 0.5 pF cell at
    // 30 ns: the two share at 2/2.5 of the line's voltage, within the
    // access device's coupling over its 7 V swing.
    const RawPlot &p = run("bitline", "precharged bit line\nvdd vdd 0 5\n"
                                      "vpre pre 0 pulse(0 5 20n 1n 1n 200n 400n)\n"
                                      "vwl wl 0 pulse(0 7 30n 1n 1n 200n 400n)\n"
                                      "mpre bl pre vdd vdd p l=1.25u w=20u\n"
                                      "macc bl wl cell 0 n l=1.25u w=5u\n"
                                      "cbl bl 0 2p\nccell cell 0 0.5p\n"
                                      ".ic v(cell)=0\n.tran .5n 100n\n");
    ranToEnd(p, 100e-9);
    EXPECT_NEAR(at(p, 15e-9, "bl"), 5, 1e-4);
    double before = at(p, 29.5e-9, "bl");
    EXPECT_NEAR(before, 5, gateCap(20e-6, 1.25e-6) * 5 / 2e-12);
    double coupling = gateCap(5e-6, 1.25e-6) * 7 / 2.5e-12;
    EXPECT_NEAR(at(p, 100e-9, "bl"), before * 2 / 2.5, coupling);
    EXPECT_NEAR(at(p, 100e-9, "cell"), at(p, 100e-9, "bl"), 1e-5);
}

TEST_P(MosSmallCircuits, NandWithSeriesTransistors)
{
    // Inputs 00, 10, 11, 01, 00 in turn: the output is low only for 11.
    // With a high and b low the node between the n-channel pair follows
    // the output to a threshold below it.
    const RawPlot &p = run("nand", "nand\nvdd vdd 0 5\n"
                                   "va a 0 pulse(0 5 10n 1n 1n 19n 40n)\n"
                                   "vb b 0 pulse(0 5 20n 1n 1n 39n 80n)\n"
                                   "mpa y a vdd vdd p l=1.25u w=10u\n"
                                   "mpb y b vdd vdd p l=1.25u w=10u\n"
                                   "mna y a x 0 n l=1.25u w=10u\n"
                                   "mnb x b 0 0 n l=1.25u w=10u\n"
                                   "cy y 0 100f\n.tran .2n 160n\n");
    ranToEnd(p, 160e-9);
    const struct {
        double t, y;
    } table[] = {{8e-9, 5},  {18e-9, 5}, {28e-9, 0}, {38e-9, 5}, {48e-9, 5},
                 {58e-9, 0}, {68e-9, 5}, {78e-9, 5}, {108e-9, 0}};
    for (const auto &row : table)
        EXPECT_NEAR(at(p, row.t, "y"), row.y, 0.01) << row.t;
    double x = at(p, 18e-9, "x");
    EXPECT_GT(x, 3.0);
    EXPECT_LT(x, 5 - 0.7);
}

TEST_P(MosSmallCircuits, DynamicLatchHoldsWhatItSampled)
{
    // A clocked pass device samples d onto a stored node s that drives two
    // inverters; between clocks s holds. A high d reaches s at most the
    // threshold (with its body effect) below the 5 V clock.
    const RawPlot &p = run("latch", "dynamic latch\nvdd vdd 0 5\n"
                                    "vd d 0 pulse(0 5 0 1n 1n 40n 80n)\n"
                                    "vck ck 0 pulse(0 5 10n 1n 1n 10n 40n)\n"
                                    "mp1 s ck d 0 n l=1.25u w=5u\n"
                                    "mi1n q s 0 0 n l=1.25u w=5u\n"
                                    "mi1p q s vdd vdd p l=1.25u w=10u\n"
                                    "mi2n qb q 0 0 n l=1.25u w=5u\n"
                                    "mi2p qb q vdd vdd p l=1.25u w=10u\n"
                                    "cs s 0 20f\ncq q 0 20f\ncqb qb 0 20f\n"
                                    ".tran .2n 160n\n");
    ranToEnd(p, 160e-9);
    double top = passes(5) + 0.15;
    for (double t : {20e-9, 100e-9}) {
        // sampled high, then held through the clock's low half
        EXPECT_GT(at(p, t, "s"), 3.3) << t;
        EXPECT_LT(at(p, t, "s"), top) << t;
        EXPECT_GT(at(p, t + 18e-9, "s"), 3.3) << t;
        EXPECT_LT(at(p, t + 18e-9, "q"), 0.2) << t;
        EXPECT_GT(at(p, t + 18e-9, "qb"), 4.9) << t;
    }
    for (double t : {60e-9, 140e-9}) {
        // sampled low, then held
        EXPECT_NEAR(at(p, t, "s"), 0, 0.01) << t;
        EXPECT_LT(std::fabs(at(p, t + 18e-9, "s")), 0.3) << t;
        EXPECT_GT(at(p, t + 18e-9, "q"), 4.9) << t;
        EXPECT_LT(at(p, t + 18e-9, "qb"), 0.1) << t;
    }
}

TEST_P(MosSmallCircuits, ChargePumpStaysBelowItsHandBound)
{
    // Two Dickson stages from 5 V on two 5 V clock phases. Each
    // diode-connected device passes a threshold (with its body effect) less
    // than what drives it, so the level 1 output approaches, from below,
    // v1 = passes(5), v2 = passes(v1 + 5), out = passes(v2 + 5) = 10.58 V.
    const RawPlot &p = run("pump", "charge pump\nvdd vdd 0 5\n"
                                   "vp1 p1 0 pulse(0 5 0 2n 2n 48n 100n)\n"
                                   "vp2 p2 0 pulse(5 0 0 2n 2n 48n 100n)\n"
                                   "m0 1 vdd vdd 0 n l=1.25u w=10u\n"
                                   "m1 2 1 1 0 n l=1.25u w=10u\n"
                                   "m2 out 2 2 0 n l=1.25u w=10u\n"
                                   "c1 1 p1 1p\nc2 2 p2 1p\ncout out 0 2p\n"
                                   ".tran 1n 3u\n");
    ranToEnd(p, 3e-6);
    double bound = passes(passes(passes(5) + 5) + 5);
    EXPECT_NEAR(bound, 10.58, 0.01);
    double lo, hi;
    range(p, 2.5e-6, "out", &lo, &hi);
    EXPECT_LT(hi, bound);
    EXPECT_GT(lo, 0.95 * bound);
    // and it rose all along
    EXPECT_LT(at(p, 1e-6, "out"), at(p, 2e-6, "out"));
    EXPECT_LT(at(p, 2e-6, "out"), at(p, 3e-6, "out"));
}

TEST_P(MosSmallCircuits, TwoStageOpAmpInClosedLoop)
{
    // An n-channel pair with a mirror load and a common-source second
    // stage, compensated by 2 pF, with 10k / 10k feedback: a non-inverting
    // gain of 1 + r2/r1 = 2 for a 100 kHz input of 0.1 V, less 2/A for
    // an open-loop gain A in the thousands.
    const RawPlot &p = run("opamp", "two-stage op-amp\nvdd vdd 0 5\nvss vss 0 -5\n"
                                    "vin in 0 sin(0 0.1 100k)\n"
                                    "m1 o1 fb t vss n l=5u w=20u\n"
                                    "m2 o2 in t vss n l=5u w=20u\n"
                                    "m3 o1 o1 vdd vdd p l=5u w=40u\n"
                                    "m4 o2 o1 vdd vdd p l=5u w=40u\n"
                                    "m5 t bias vss vss n l=5u w=20u\n"
                                    "m6 out o2 vdd vdd p l=5u w=160u\n"
                                    "m7 out bias vss vss n l=5u w=80u\n"
                                    "ib vdd bias 20u\nm8 bias bias vss vss n l=5u w=20u\n"
                                    "cc o2 out 2p\ncl out 0 5p\n"
                                    "r1 fb 0 10k\nr2 out fb 10k\n.tran .2u 20u\n");
    ranToEnd(p, 20e-6);
    // the operating point: the output within a few offsets of 0
    EXPECT_LT(std::fabs(re(p, 0, "out")), 0.01);
    double lo, hi, ilo, ihi;
    range(p, 10e-6, "out", &lo, &hi);
    range(p, 10e-6, "in", &ilo, &ihi);
    EXPECT_NEAR((hi - lo) / (ihi - ilo), 2, 0.01);
    // the divider, but for the current into m1's gate capacitance
    EXPECT_NEAR(at(p, 12.5e-6, "fb"), at(p, 12.5e-6, "out") / 2, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Level, MosSmallCircuits, ::testing::Values(1, 2, 3));

// The pass transistor between two capacitors that collapsed: the gate
// charge went all to whichever side was lower, which then rose above the
// other and took the source's role, at every step. At every level the run
// ends, both sides move together, and the gate's rise lifts them by the
// charge its Meyer capacitance couples. With cox = 3.9 eps0 / tox W L the
// two sides together see nothing while vgs is below vto - phi/2, a third of
// cox on average over the last phi/2 = 0.3 V below vto, and cox above it:
// 2 C V = 0.1 cox + cox (3 - V - vto), so V = 2.5 cox / (2 C + cox) =
// 0.2188 V.
class MosPassDeck : public ::testing::TestWithParam<int> {};

TEST_P(MosPassDeck, PassTransistorBetweenTwoCapacitorsRunsToItsEnd)
{
    std::string lv = std::to_string(GetParam());
    SimRun r = devrun::run("passdeck" + lv, "pass transistor between two capacitors\n"
                                            ".model n1 nmos level=" +
                                                lv +
                                                " vto=0.6 kp=60u tox=225e-10\n"
                                                "vg 20 0 pulse(0 3 0 1n 1n 25n 50n)\n"
                                                "m1 14 20 15 0 n1 l=1.25u w=5u\n"
                                                "c14 14 0 50f\nc15 15 0 50f\n"
                                                ".tran .1n 100n\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    ASSERT_LT(p->points.size(), 5000u);
    EXPECT_NEAR(re(*p, p->points.size() - 1, "time"), 100e-9, 1e-16);
    double cox = 3.45314379969e-11 / 225e-10 * 5e-6 * 1.25e-6;
    double lifted = 2.5 * cox / (100e-15 + cox);
    EXPECT_NEAR(lifted, 0.2188, 1e-4);
    for (double t : {20e-9, 70e-9}) {
        EXPECT_NEAR(at(*p, t, "V(14)"), lifted, 0.015 * lifted) << t;
        EXPECT_NEAR(at(*p, t, "V(15)"), at(*p, t, "V(14)"), 1e-9) << t;
    }
    // back near 0 when the gate falls
    for (double t : {45e-9, 95e-9})
        EXPECT_LT(std::fabs(at(*p, t, "V(14)")), 0.005) << t;
}

INSTANTIATE_TEST_SUITE_P(Level, MosPassDeck, ::testing::Values(1, 2, 3));

TEST(MosFloatingNode, SingularMatrixNamesTheNode)
{
    // Node 14 reaches ground only through a capacitor and a gate: at DC it
    // has no path, and the message says which node to mend.
    SimRun r = devrun::run("floatgate", "gate on a capacitor alone\n"
                                        ".model n1 nmos level=1 vto=0.6 kp=60u tox=225e-10\n"
                                        "vd 1 0 5\nm1 1 14 0 0 n1 l=1.25u w=5u\n"
                                        "c14 14 0 50f\n.op\n.end\n");
    std::erase(r.messages, '\r');
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.messages.find("singular matrix: check node 14\n"), std::string::npos) << r.messages;
    EXPECT_EQ(r.messages.find("check nodes"), std::string::npos) << r.messages;
}

} // namespace
