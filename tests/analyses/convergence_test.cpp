// Newton's answers through the simana program: an operating point, a sweep's
// points and a transient's points stand only where the devices' currents
// agree with the solution, and a first time point from initial conditions
// converges across a junction held forward; each against its hand value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "scratch.h"
#include "simrun.h"

using simrun::RawPlot;
using simrun::SimRun;

namespace {

// The thermal voltage at the default 27 C (k / q times 300.15 K).
const double kVt = 8.617086918058125e-05 * 300.15;

SimRun simana(const std::string &caseName, const std::string &netlist)
{
    return simrun::runProgram(SIMANA_EXE, WorkFolder(caseName), netlist);
}

double re(const RawPlot &p, size_t point, const std::string &v)
{
    return p.at(point, v).real();
}

// A variable of a transient at time t, interpolated between its points.
double valueAt(const RawPlot &p, double t, const std::string &v)
{
    for (size_t i = 1; i < p.points.size(); i++) {
        double t0 = re(p, i - 1, "time"), t1 = re(p, i, "time");
        if (t <= t1)
            return re(p, i - 1, v) + (re(p, i, v) - re(p, i - 1, v)) * (t - t0) / (t1 - t0);
    }
    return NAN;
}

// The junction drop that carries i through a saturation current is.
double drop(double i, double is)
{
    return kVt * std::log(i / is + 1);
}

// ---------------------------------------------------------------------------
// Operating points at high node voltages
// ---------------------------------------------------------------------------

// A junction between a high rail and a node that a current source pulls
// down with a small current. Newton comes down from the junction's start by
// about a thermal voltage an iteration, less than a node's voltage test
// allows at 30 V (reltol of 30 V: 30 mV): the point stood where the test
// first passed, 0.2 V short of the answer (a diode from 30 V into 1 uA at
// 29.32146 V, carrying 2.4 mA at its drop), for every device whose own
// current test read the solution it was loaded from. Each case: the node's
// voltage by hand, and the current the device carries at the printed
// voltages against the source's (the node's currents sum to zero within
// the tolerances).
struct RailCase {
    const char *name;
    std::string deck;
    const char *node;
    double hand;                                    // v(node) by hand
    double forced;                                  // the source's current
    std::function<double(const RawPlot &)> carried; // the devices' current there
};

std::vector<RailCase> railCases()
{
    const double uA = 1e-6, mA = 1e-3, rl = 1e3;
    auto diode = [](double rail, double is) {
        return [rail, is](const RawPlot &p) {
            return is * (std::exp((rail - re(p, 0, "a")) / kVt) - 1);
        };
    };
    // The mirror's input carries the collector and the two base currents:
    // ic (1 + 2 / bf) at the same vbe.
    const double isQ = 1e-16, bf = 100, mirror = mA / (1 + 2 / bf);
    auto mirrorInput = [=](const RawPlot &p) {
        return isQ * (std::exp((48 - re(p, 0, "b")) / kVt) - 1) * (1 + 2 / bf);
    };
    const std::string source = "i1 a 0 1u\n.op\n.end\n";
    const std::string pnpMirror =
        ".model qp pnp is=1e-16 bf=100\nvcc vcc 0 48\nq1 b b vcc qp\nq2 out b vcc qp\n"
        "i1 b 0 1m\nrl out 0 1k\n.op\n.end\n";
    char vt[32];
    std::snprintf(vt, sizeof vt, "%.15g", kVt);
    return {
        {"diode_5V", ".model dd d is=1e-14\nvhv hv 0 5\nd1 hv a dd\n" + source, "a",
         5 - drop(uA, 1e-14), uA, diode(5, 1e-14)},
        {"diode_30V", ".model dd d is=1e-14\nvhv hv 0 30\nd1 hv a dd\n" + source, "a",
         30 - drop(uA, 1e-14), uA, diode(30, 1e-14)},
        {"diode_100V", ".model dd d is=1e-14\nvhv hv 0 100\nd1 hv a dd\n" + source, "a",
         100 - drop(uA, 1e-14), uA, diode(100, 1e-14)},
        // An exponential expression started near its answer (it has no
        // limiter, and from 0 V it would overflow).
        {"expression_30V",
         "vhv hv 0 30\nb1 hv a i=1e-14*(exp(v(hv,a)/" + std::string(vt) +
             ")-1)\n.nodeset v(a)=29.2\n" + source,
         "a", 30 - drop(uA, 1e-14), uA, diode(30, 1e-14)},
        // The gate junctions of a FET whose drain and source are the node:
        // two junctions side by side.
        {"jfet_30V", ".model jm njf is=1e-14\nvhv hv 0 30\nj1 a hv a jm\n" + source, "a",
         30 - drop(uA, 2e-14), uA, diode(30, 2e-14)},
        {"mesfet_30V", ".model mm nmf is=1e-14\nvhv hv 0 30\nz1 a hv a mm\n" + source, "a",
         30 - drop(uA, 2e-14), uA, diode(30, 2e-14)},
        {"pnp_mirror_48V", pnpMirror, "b", 48 - drop(mirror, isQ), mA, mirrorInput},
        // The output's collector carries the input's, into 1k.
        {"pnp_mirror_48V_out", pnpMirror, "out", mirror * rl, mirror,
         [=](const RawPlot &p) { return re(p, 0, "out") / rl; }},
    };
}

TEST(Convergence, OperatingPointsAtHighNodeVoltagesAreTheHandOnes)
{
    for (const RailCase &c : railCases()) {
        SCOPED_TRACE(c.name);
        SimRun r = simana(std::string("rail_") + c.name, std::string("rail\n") + c.deck);
        ASSERT_EQ(r.exitCode, 0) << r.messages;
        const RawPlot *p = r.plot("Operating Point");
        ASSERT_NE(p, nullptr) << r.messages;
        // A current within reltol (1e-3) of the source's moves a junction's
        // drop by a thousandth of a thermal voltage: 26 uV.
        EXPECT_NEAR(re(*p, 0, c.node), c.hand, 30e-6);
        EXPECT_NEAR(c.carried(*p), c.forced, 1e-3 * c.forced);
    }
}

// The same diode under a sweep, a small-signal analysis and a transient, each
// from its own operating point:
// - swept from 1 uA to 10 uA, each point by hand, so the curve falls at
//   every step (it stood 0.2 V off and rose and fell);
// - linearised at 1 uA, the diode's resistance vt / 1 uA = 25.86 kOhm
//   (10.45 Ohm at the point 0.2 V off): the AC current of 1 A out of the
//   node gives -vt / I (the 1 nF beside it is 159 MOhm at 1 Hz);
// - the transient tests its time points the same way, and the capacitor
//   keeps the point it starts from (it relaxed from 0.2 V off over 0.1 ms):
//   every point is the hand one.
TEST(Convergence, SweepSmallSignalAndTransientAtHighNodeVoltageAreTheHandOnes)
{
    SimRun r = simana("rail_analyses", "rail analyses\n.model dd d is=1e-14\nvhv hv 0 30\n"
                                       "d1 hv a dd\ni1 a 0 dc 1u ac 1\nc1 a 0 1n\n"
                                       ".dc i1 1u 10u 1u\n.ac lin 1 1 1\n.tran 1u 50u\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *sweep = r.plot("DC transfer characteristic");
    const RawPlot *ac = r.plot("AC Analysis");
    const RawPlot *tran = r.plot("Transient Analysis");
    ASSERT_TRUE(sweep && ac && tran) << r.messages;

    ASSERT_EQ(sweep->points.size(), 10u);
    for (size_t i = 0; i < sweep->points.size(); i++) {
        double i1 = 1e-6 * static_cast<double>(i + 1);
        EXPECT_NEAR(re(*sweep, i, "a"), 30 - drop(i1, 1e-14), 30e-6) << i1;
        if (i > 0) {
            EXPECT_LT(re(*sweep, i, "a"), re(*sweep, i - 1, "a")) << i1;
        }
    }

    EXPECT_NEAR(ac->at(0, "a").real(), -kVt / 1e-6, 1e-3 * kVt / 1e-6);

    ASSERT_GT(tran->points.size(), 10u);
    for (size_t i = 0; i < tran->points.size(); i++)
        EXPECT_NEAR(re(*tran, i, "a"), 30 - drop(1e-6, 1e-14), 30e-6) << re(*tran, i, "time");
}

// ---------------------------------------------------------------------------
// The one current tolerance of the devices
// ---------------------------------------------------------------------------

// Every device's current test takes one tolerance. A junction's 2C/h (1e5 S
// for 54 nF at 1 ps) carries the rounding of its node's voltage into a
// current far above abstol, which abstol alone never passed: an island (a
// junction between two nodes held to the rest by a 1 pF capacitor and 1
// TOhm) follows its drive's fall of 10 V by hand (0 V, -5 V half way, -10 V
// after) under a largest step of 10 ps and 1 ps, with either method. A
// MESFET's gate island stopped "Timestep too small" under either step with
// the trapezoidal method and under 10 ps with Gear's, a JFET's took a sixth
// more points; a diode's test, reading the solution it is tested at, stops
// with abstol alone.
TEST(Convergence, JunctionIslandsFollowTheirDriveUnderASmallLargestStep)
{
    const struct {
        const char *name;
        const char *device;
        std::vector<std::pair<const char *, const char *>> runs; // method, largest step
    } cases[] = {
        {"diode",
         ".model dd d cjo=5.43e-8\nd1 s d dd\n",
         {{"trap", "10p"}, {"trap", "1p"}, {"gear", "10p"}, {"gear", "1p"}}},
        {"npn",
         ".model qn npn cje=5.43e-8\nq1 d s d qn\n",
         {{"trap", "10p"}, {"trap", "1p"}, {"gear", "10p"}, {"gear", "1p"}}},
        {"jfet",
         ".model jm njf cgs=5.43e-8\nj1 d s d jm\n",
         {{"trap", "10p"}, {"trap", "1p"}, {"gear", "10p"}, {"gear", "1p"}}},
        // Under 1 ps with Gear's method the MESFET's island stops at its
        // second point before and after, for a reason of its own.
        {"mesfet",
         ".model mm nmf cgs=5.43e-8\nz1 d s d mm\n",
         {{"trap", "10p"}, {"trap", "1p"}, {"gear", "10p"}}},
    };
    for (const auto &c : cases) {
        for (const auto &[method, tmax] : c.runs) {
            std::string net = std::string("island\n") + c.device + ".options method=" + method +
                              "\nvg g 0 pulse(10 0 10n 10n 10n 1u 2u)\nrg g 10 2k\nc1 10 s 1p\n"
                              "rd d 0 1e12\n.tran 2n 30n 0 " +
                              tmax + "\n.end\n";
            SCOPED_TRACE(net);
            SimRun r = simana(std::string("island_") + c.name + "_" + method + "_" + tmax, net);
            ASSERT_EQ(r.exitCode, 0) << r.messages;
            const RawPlot *p = r.plot("Transient Analysis");
            ASSERT_NE(p, nullptr);
            EXPECT_DOUBLE_EQ(re(*p, p->points.size() - 1, "time"), 30e-9);
            // By hand: the island holds its charge and follows the drive.
            for (double t : {5e-9, 15e-9, 20e-9, 30e-9}) {
                double drive = t < 10e-9 ? 0 : -10 * std::fmin((t - 10e-9) / 10e-9, 1.0);
                EXPECT_NEAR(valueAt(*p, t, "s"), drive, 0.01) << t;
                EXPECT_NEAR(valueAt(*p, t, "d"), drive, 0.01) << t;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// A first time point from initial conditions across a forward junction
// ---------------------------------------------------------------------------

// A diode from a 1 V source into 1k. By uic's rule the source is at 0 V at
// time 0 and so is every node; from the first point on the diode carries
// v(k) / 1k at its drop 1 - v(k), v(k) = 0.37058 V by hand. From the
// junction's 0 V Newton climbs by the limiter's logarithmic steps and
// needs a few more iterations than a time point's limit (10) allows, and so
// did the retries from the source's value: the run stopped at time 0,
// "Timestep too small", for sources of 0.75 to 1.1 V. The retries now have
// the operating point's limit.
TEST(Convergence, UicFirstPointClimbsAJunctionFromZero)
{
    double vk = 0.37;
    for (int i = 0; i < 60; i++)
        vk = 1 - drop(vk / 1e3, 1e-14);
    SimRun r = simana("uic_diode_1V", "uic diode\nv1 c 0 1\nd1 c k dd\nr1 k 0 1k\n.model dd d\n"
                                      ".tran 1u 1m uic\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr) << r.messages;
    ASSERT_GT(p->points.size(), 100u);
    EXPECT_EQ(re(*p, 0, "c"), 0.0);
    EXPECT_EQ(re(*p, 0, "k"), 0.0);
    EXPECT_DOUBLE_EQ(re(*p, p->points.size() - 1, "time"), 1e-3);
    for (size_t i = 1; i < p->points.size(); i++) {
        EXPECT_EQ(re(*p, i, "c"), 1.0) << i;
        EXPECT_NEAR(re(*p, i, "k"), vk, 1e-4) << re(*p, i, "time");
    }
}

// v(c) of a capacitor C discharging into a junction (saturation current
// is, thermal voltage vt times its emission coefficient) in series with R,
// from v0 at time 0: C dv/dt = -i, v = vj + i R, i = is (exp(vj / vt) - 1),
// by fourth-order Runge-Kutta in steps of 1 us (the decay takes
// milliseconds) with each i solved by Newton.
double discharged(double v0, double c, double r, double is, double t, double vt = kVt)
{
    auto current = [=](double v) {
        double vj = std::fmin(v, vt * std::log(v / r / is + 1));
        for (int k = 0; k < 60; k++) {
            double e = std::exp(vj / vt);
            double step = (vj + r * is * (e - 1) - v) / (1 + r * is * e / vt);
            vj -= step;
            if (std::fabs(step) < 1e-15) break;
        }
        return (v - vj) / r;
    };
    auto dvdt = [&](double v) { return -current(v) / c; };
    const double h = 1e-6;
    double v = v0;
    for (int n = static_cast<int>(std::lround(t / h)); n > 0; n--) {
        double k1 = dvdt(v), k2 = dvdt(v + h / 2 * k1), k3 = dvdt(v + h / 2 * k2);
        double k4 = dvdt(v + h * k3);
        v += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    }
    return v;
}

// Runs 1 uF held at v0 by .ic discharging through the junctions of body
// into 1k, uic, for 3 ms, and compares v(c) with hand(t) at 0.1, 1 and 3
// ms, within tol; at time 0 v(c) is v0 and v(k) 0.
void expectDischarge(const std::string &caseName, const std::string &body, double v0,
                     const std::function<double(double)> &hand, double tol)
{
    std::ostringstream ic;
    ic << v0;
    SimRun r = simana(caseName, "uic discharge\nc1 c 0 1u\nr1 k 0 1k\n" + body +
                                    ".ic v(c)=" + ic.str() + "\n.tran 10u 3m uic\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr) << r.messages;
    EXPECT_EQ(re(*p, 0, "c"), v0);
    EXPECT_EQ(re(*p, 0, "k"), 0.0);
    EXPECT_DOUBLE_EQ(re(*p, p->points.size() - 1, "time"), 3e-3);
    for (double t : {1e-4, 1e-3, 3e-3})
        EXPECT_NEAR(valueAt(*p, t, "c"), hand(t), tol) << t;
}

// 1 uF held at 5 V by .ic discharging through a junction into 1k, uic: at
// time 0 the junction is 5 V forward. Linearised there (e^193) Newton came
// down by a thermal voltage an iteration, and the run stopped at time 0 at
// any step ("Timestep too small", or a singular matrix first). The junction
// now starts its first point from the junction start, its time-0 state
// kept: v(c) = 5 V and v(k) = 0 at time 0, and then the hand decay, 4.5900
// V at 0.1 ms, 2.2679 V at 1 ms, 0.8556 V at 3 ms for a diode; the same
// through a diode-connected transistor (is (1 + 1/bf)) and through the two
// gate or bulk junctions of FETs whose other terminals are the node (2 is).
TEST(Convergence, UicFirstPointLeavesAJunctionHeldForward)
{
    const struct {
        const char *name;
        std::string body;
        double is; // of the junctions together
    } cases[] = {
        {"diode", ".model dd d is=1e-14\nd1 c k dd\n", 1e-14},
        {"npn", ".model qn npn is=1e-14 bf=100\nq1 c c k qn\n", 1e-14 * 1.01},
        {"jfet", ".model jm njf is=1e-14\nj1 k c k jm\n", 2e-14},
        {"mesfet", ".model mm nmf is=1e-14\nz1 k c k mm\n", 2e-14},
        {"nmos1", ".model mn nmos level=1 is=1e-14\nm1 k k k c mn\n", 2e-14},
        {"nmos2", ".model mn nmos level=2 is=1e-14\nm1 k k k c mn\n", 2e-14},
        {"nmos3", ".model mn nmos level=3 is=1e-14\nm1 k k k c mn\n", 2e-14},
    };
    // The integration above against the values worked for the diode apart.
    EXPECT_NEAR(discharged(5, 1e-6, 1e3, 1e-14, 1e-4), 4.5900, 1e-4);
    EXPECT_NEAR(discharged(5, 1e-6, 1e3, 1e-14, 1e-3), 2.2679, 1e-4);
    EXPECT_NEAR(discharged(5, 1e-6, 1e3, 1e-14, 3e-3), 0.8556, 1e-4);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectDischarge(
            std::string("uic_held_") + c.name, c.body, 5,
            [&](double t) { return discharged(5, 1e-6, 1e3, c.is, t); }, 2e-4);
    }
}

// The same discharge from 20 V (40 V for an emission coefficient of 2): at
// time 0 the junction is 773 thermal voltages forward, beyond the largest
// exponent of a double (709.78), and the run stopped at time 0 ("Timestep
// too small") from 18.36 V on; so did a diode held 35 V into its breakdown
// (bv = 5) and a transistor whose base junction the capacitor holds
// forward. By hand the diode's v(c) is 18.166 V at 0.1 ms, 7.811 V at
// 1 ms and 1.638 V at 3 ms; in breakdown the junction's drop is its knee
// more, bv less the drop that carries ibv (1 mA) at the knee: 4.345 V.
TEST(Convergence, UicFirstPointFromAJunctionBeyondTheExponentsRange)
{
    double knee = 5;
    for (int i = 0; i < 30; i++)
        knee = 5 - kVt * std::log(1e-3 / 1e-14 + 1 - knee / kVt);
    EXPECT_NEAR(knee, 4.345, 1e-3);
    const struct {
        const char *name;
        std::string body;
        double v0, is, vt, knee; // knee: the drop the junction adds (breakdown)
    } cases[] = {
        {"diode", ".model dd d is=1e-14\nd1 c k dd\n", 20, 1e-14, kVt, 0},
        {"diode_n2", ".model dd d is=1e-14 n=2\nd1 c k dd\n", 40, 1e-14, 2 * kVt, 0},
        {"breakdown", ".model dd d is=1e-14 bv=5\nd1 c k dd\n", -40, 1e-14, kVt, knee},
        {"npn", ".model qn npn is=1e-14 bf=100\nq1 c c k qn\n", 20, 1e-14 * 1.01, kVt, 0},
    };
    EXPECT_NEAR(discharged(20, 1e-6, 1e3, 1e-14, 1e-4), 18.166, 1e-3);
    EXPECT_NEAR(discharged(20, 1e-6, 1e3, 1e-14, 1e-3), 7.811, 1e-3);
    EXPECT_NEAR(discharged(20, 1e-6, 1e3, 1e-14, 3e-3), 1.638, 1e-3);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const double sign = c.v0 < 0 ? -1 : 1;
        expectDischarge(
            std::string("uic_beyond_") + c.name, c.body, c.v0,
            [&](double t) {
                return sign *
                       (c.knee + discharged(std::fabs(c.v0) - c.knee, 1e-6, 1e3, c.is, t, c.vt));
            },
            2e-4 + 1e-5 * std::fabs(c.v0));
    }
}

} // namespace
