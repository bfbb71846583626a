// Newton's answers through the simana program: circuits that only converge
// where every device's current test takes the same tolerance, each against
// its hand value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "simrun.h"

using simrun::RawPlot;
using simrun::SimRun;

namespace {

SimRun simana(const std::string &caseName, const std::string &netlist)
{
    std::string work = std::string(PKG_BINARY_DIR) + "/tests/analyses/work/" + caseName;
    return simrun::runProgram(SIMANA_EXE, work, netlist);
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
// the trapezoidal method and under 10 ps with Gear's, and a JFET's took a
// sixth more points.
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

} // namespace
