// Arbitrary expression source through netlists: voltage and current
// expressions in every analysis, control by branch currents, and the
// sources that must end with a clear error.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "devrun.h"

using devrun::re;
using simrun::RawPlot;
using simrun::SimRun;

namespace {

SimRun simana(const std::string &caseName, const std::string &netlist)
{
    return devrun::run("asrc_" + caseName, netlist);
}

TEST(ArbitrarySource, LinearExpressionInOpDcAndAc)
{
    SimRun r = simana("linear", "b source\n"
                                "v1 1 0 dc 1.5 ac 1\n"
                                "r1 1 0 1k\n"
                                "b1 2 0 v=2*v(1)+1\n"
                                "r2 2 0 1k\n"
                                ".op\n"
                                ".dc v1 -1 2 0.5\n"
                                ".ac lin 3 1 1meg\n"
                                ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_EQ(r.messages, "");
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    EXPECT_NEAR(op->at(0, "V(2)").real(), 4.0, 1e-12);
    // The source supplies the load: 4 mA out of src+.
    EXPECT_NEAR(re(*op, 0, "b1#branch"), -4e-3, 1e-15);

    const RawPlot *dc = r.plot("DC transfer characteristic");
    ASSERT_NE(dc, nullptr);
    ASSERT_EQ(dc->points.size(), 7u);
    for (size_t i = 0; i < dc->points.size(); i++)
        EXPECT_NEAR(re(*dc, i, "V(2)"), 2 * re(*dc, i, "V(1)") + 1, 1e-12) << i;

    const RawPlot *ac = r.plot("AC Analysis");
    ASSERT_NE(ac, nullptr);
    for (size_t i = 0; i < ac->points.size(); i++)
        EXPECT_NEAR(std::abs(ac->at(i, "V(2)") - std::complex<double>(2.0, 0.0)), 0.0, 1e-12);
}

TEST(ArbitrarySource, CurrentExpressionGivesTheSquareLaw)
{
    // 'v(1)*v(1)/1k' into 1 kOhm: V(2) = V(1)^2; the current flows from
    // src+ through the source into src-.
    SimRun r = simana("square", "square law\n"
                                "v1 1 0 dc 0\n"
                                "b1 0 2 i=v(1)*v(1)/1k\n"
                                "r2 2 0 1k\n"
                                ".dc v1 -3 3 0.25\n"
                                ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_EQ(r.messages, "");
    const RawPlot *dc = r.plot("DC transfer characteristic");
    ASSERT_NE(dc, nullptr);
    ASSERT_EQ(dc->points.size(), 25u);
    for (size_t i = 0; i < dc->points.size(); i++) {
        double v = re(*dc, i, "V(1)");
        EXPECT_NEAR(re(*dc, i, "V(2)"), v * v, 1e-9) << v;
    }
}

TEST(ArbitrarySource, NonlinearLoadConvergesToItsJunction)
{
    // A junction law in a B source against 1 kOhm from 5 V: KCL holds at
    // the solution and the voltage is where the law says.
    SimRun r = simana("junction", "junction\n"
                                  "v1 1 0 dc 5\n"
                                  "r1 1 2 1k\n"
                                  "b1 2 0 i=1e-14*(exp(v(2)/0.025)-1)\n"
                                  ".op\n"
                                  ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    double v2 = re(*op, 0, "V(2)");
    double i = (5.0 - v2) / 1e3;
    EXPECT_NEAR(i, 1e-14 * (std::exp(v2 / 0.025) - 1), 1e-3 * i);
    EXPECT_NEAR(v2, 0.025 * std::log(i / 1e-14 + 1), 1e-6);
}

TEST(ArbitrarySource, ConstantSourcesKeepTheMatrixRegular)
{
    SimRun r = simana("constant", "constants\n"
                                  "b1 1 0 v=5\n"
                                  "r1 1 0 1k\n"
                                  "b2 0 2 i=1m\n"
                                  "r2 2 0 1k\n"
                                  "b3 3 0 v=2*pi\n"
                                  "r3 3 0 1k\n"
                                  ".op\n"
                                  ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr) << r.messages;
    EXPECT_NEAR(re(*op, 0, "V(1)"), 5.0, 1e-12);
    EXPECT_NEAR(re(*op, 0, "V(2)"), 1.0, 1e-12);
    EXPECT_NEAR(re(*op, 0, "V(3)"), 2 * M_PI, 1e-12);
}

TEST(ArbitrarySource, BranchCurrentsAsVariablesAndAsControl)
{
    // b1 reads the current of a source defined after it; f1 is controlled
    // by b2, a voltage-type source with a branch of its own.
    SimRun r = simana("control", "branch currents\n"
                                 "b1 3 0 v=i(v1)*1k+i(b2)*1k\n"
                                 "r3 3 0 1k\n"
                                 "v1 1 0 dc 2\n"
                                 "r1 1 0 1k\n"
                                 "b2 2 0 v=v(1)/2\n"
                                 "r2 2 0 500\n"
                                 "f1 0 4 b2 3\n"
                                 "r4 4 0 1\n"
                                 ".op\n"
                                 ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr) << r.messages;
    double iv1 = re(*op, 0, "v1#branch"), ib2 = re(*op, 0, "b2#branch");
    EXPECT_NEAR(iv1, -2e-3, 1e-14);
    EXPECT_NEAR(ib2, -2e-3, 1e-14);
    EXPECT_NEAR(re(*op, 0, "V(3)"), (iv1 + ib2) * 1e3, 1e-12);
    EXPECT_NEAR(re(*op, 0, "V(4)"), 3 * ib2, 1e-12);
}

TEST(ArbitrarySource, BadControlsEndWithAClearError)
{
    struct {
        const char *name;
        const char *cards;
        const char *message;
    } cases[] = {
        // A current-type source has no branch of its own to control with.
        {"cccs_by_current_b", "b2 0 2 i=1m\nr2 2 0 1k\nf1 0 4 b2 3\nr4 4 0 1\n",
         "f1: unknown controlling source b2"},
        {"b_by_current_b", "b2 0 2 i=1m\nr2 2 0 1k\nb1 4 0 v=i(b2)\nr4 4 0 1\n",
         "b1: unknown controlling source b2"},
        {"b_by_resistor", "r2 2 0 1k\nb1 4 0 v=i(r2)\nr4 4 0 1\n",
         "b1: unknown controlling source r2"},
    };
    for (auto c : cases) {
        SimRun r = simana(c.name, std::string("bad control\nv1 1 0 dc 1\nr1 1 0 1k\n") + c.cards +
                                      ".op\n.end\n");
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.messages, std::string("Fatal error: ") + c.message +
                                  "\r\ndoAnalyses: No such parameter on this device\r\n"
                                  "run simulation(s) aborted\r\n")
            << c.name;
        EXPECT_EQ(r.plot("Operating Point"), nullptr) << c.name;
    }
}

// The source takes no time variable: every analysis fails at its first load.
TEST(ArbitrarySource, TimeIsRefusedAtTheFirstLoad)
{
    SimRun r = simana("time", "time\n"
                              "b1 1 0 v=time*1k\n"
                              "r1 1 0 1k\n"
                              ".op\n"
                              ".end\n");
    EXPECT_EQ(r.exitCode, 1);
    // The message file says why where the run stops.
    EXPECT_EQ(r.messages, "Note: starting Gmin stepping\r\nWarning: Gmin step failed\r\n"
                          "Warning: Gmin stepping failed\r\nNote: starting source stepping\r\n"
                          "Warning: source stepping failed\r\n"
                          "Error: operating point not found: b1: \"time\" cannot be used in an "
                          "expression\r\n"
                          "run simulation(s) aborted\r\n");
    const RawPlot *op = r.plot("Operating Point");
    EXPECT_TRUE(!op || op->points.empty());
}

// tanh of a large argument is +-1 with slope 0 (its slope's formula goes
// through cosh^2, which overflows): the operating point is found, and a
// comparator that saturates follows its input through a transient.
TEST(ArbitrarySource, SaturatedTanhRuns)
{
    SimRun op = simana("tanh_op", "tanh of a large argument\n"
                                  "v2 2 0 1\n"
                                  "b1 1 0 v = tanh(1000*v(2))\n"
                                  "r1 1 0 1k\n"
                                  ".op\n"
                                  ".end\n");
    ASSERT_EQ(op.exitCode, 0) << op.messages;
    EXPECT_EQ(op.messages, "");
    const RawPlot *p = op.plot("Operating Point");
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(re(*p, 0, "V(1)"), 1.0, 1e-12);

    SimRun tran = simana("tanh_cmp", "comparator\n"
                                     "vp p 0 dc 0 sin(0 1 1k)\n"
                                     "vn n 0 0\n"
                                     "b1 1 0 v = 5*tanh(1e4*(v(p)-v(n)))\n"
                                     "r1 1 0 1k\n"
                                     ".tran 10u 2m\n"
                                     ".end\n");
    ASSERT_EQ(tran.exitCode, 0) << tran.messages;
    const RawPlot *t = tran.plot("Transient Analysis");
    ASSERT_NE(t, nullptr);
    ASSERT_GE(t->points.size(), 200u);
    EXPECT_NEAR(re(*t, t->points.size() - 1, "time"), 2e-3, 1e-12);
    int high = 0, low = 0;
    for (size_t i = 0; i < t->points.size(); i++) {
        // Within the Newton tolerance of the solution it stopped at.
        double vp = re(*t, i, "p"), v1 = re(*t, i, "V(1)");
        EXPECT_NEAR(v1, 5 * std::tanh(1e4 * vp), 1e-3 * 5 + 1e-6) << i;
        high += v1 > 4.99;
        low += v1 < -4.99;
    }
    EXPECT_GT(high, 50);
    EXPECT_GT(low, 50);
}

// An expression without a finite value or slope at a guess of the
// iteration (ln 0, 0^-0.5 and exp(1/0) at the first guess of 0 V) lets the
// iteration move on to the solution, where it has one.
TEST(ArbitrarySource, NoFiniteValueAtAGuessIsPassedOver)
{
    struct {
        const char *expr;
        double value;
    } cases[] = {
        {"ln(v(2))", std::log(2.0)},
        {"v(2)^0.5", std::sqrt(2.0)},
        {"exp(1/v(2))", std::exp(0.5)},
        {"v(2)^v(3)", 8},
    };
    for (auto c : cases) {
        SimRun r = simana("guess", std::string("guess\nv2 2 0 2\nv3 3 0 3\nb1 1 0 v = ") + c.expr +
                                       "\nr1 1 0 1k\n.op\n.end\n");
        ASSERT_EQ(r.exitCode, 0) << c.expr << "\n" << r.messages;
        EXPECT_EQ(r.messages, "") << c.expr; // the guesses passed over say nothing
        const RawPlot *p = r.plot("Operating Point");
        ASSERT_NE(p, nullptr) << c.expr;
        EXPECT_NEAR(re(*p, 0, "V(1)"), c.value, 1e-9 * c.value) << c.expr;
    }
}

// exp(1000) has no finite value: the run fails, and the message file says
// why.
TEST(ArbitrarySource, AnOverflowingExpressionFailsWithItsReason)
{
    SimRun r = simana("exp_op", "exp of a large argument\n"
                                "v2 2 0 1\n"
                                "b1 1 0 v = exp(1000*v(2))\n"
                                "r1 1 0 1k\n"
                                ".op\n"
                                ".end\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.messages.find("Error: Iteration limit reached: operating point not found: b1: "
                              "1000 out of range for exp\r\n"),
              std::string::npos)
        << r.messages;
    EXPECT_EQ(r.messages.find("No such parameter"), std::string::npos) << r.messages;
}

// A diode's law as a current expression from a rail V into a node that
// 1 uA pulls down: v(a) = V - vt ln(1e-6 / 1e-14 + 1) = V - 0.476436 V by
// hand (5.523564 V from 6 V). From the first guess of 0 V the expression
// is nearly flat and the iteration sends the node megavolts down, where
// the exponential has no finite value; the operating point stopped there
// ("Matrix is singular" from 6 V, "Iteration limit reached" at 8 and 15
// V). Within reltol of the current: vt times 1e-3 of the voltage.
TEST(ArbitrarySource, AnExponentialFromAHighRailReachesItsPoint)
{
    const double vt = 0.025864186;
    const double drop = vt * std::log(1e-6 / 1e-14 + 1);
    EXPECT_NEAR(6 - drop, 5.523564, 1e-6);
    for (double rail : {5.0, 6.0, 8.0, 10.0, 15.0}) {
        SCOPED_TRACE(rail);
        SimRun r = simana("rail", "diode law\nvhv hv 0 " + std::to_string(rail) +
                                      "\nb1 hv a i=1e-14*(exp(v(hv,a)/0.025864186)-1)\n"
                                      "i1 a 0 1u\n.op\n.end\n");
        ASSERT_EQ(r.exitCode, 0) << r.messages;
        const RawPlot *p = r.plot("Operating Point");
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(re(*p, 0, "a"), rail - drop, 1e-3 * vt);
        EXPECT_NEAR(re(*p, 0, "vhv#branch"), -1e-6, 1e-12);
    }
}

// exp(1000) as a factor has no finite value at any guess: the source
// stamps no slope, the node it alone holds has no other path, and the run
// stops naming the source and the reason, not a singular matrix.
TEST(ArbitrarySource, AnExpressionWithoutSlopeFailsWithItsReason)
{
    SimRun r = simana("no_slope", "overflowing factor\n"
                                  "i1 0 a 1\n"
                                  "b1 a 0 i=v(a)*exp(1000)\n"
                                  ".op\n"
                                  ".end\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(
        r.messages.find("Error: operating point not found: b1: 1000 out of range for exp\r\n"),
        std::string::npos)
        << r.messages;
    EXPECT_EQ(r.messages.find("singular"), std::string::npos) << r.messages;
}

TEST(ArbitrarySource, ExpressionErrorsAreReportedOnTheCard)
{
    SimRun r = simana("syntax", "syntax\n"
                                "v1 1 0 dc 1\n"
                                "r1 1 0 1k\n"
                                "b1 2 0 v=foo(v(1))\n"
                                "r2 2 0 1k\n"
                                ".op\n"
                                ".end\n");
    EXPECT_NE(r.messages.find("Error: no such function 'foo'"), std::string::npos) << r.messages;
    EXPECT_NE(r.messages.find("parameter value out of range or the wrong type"), std::string::npos)
        << r.messages;
}

TEST(ArbitrarySource, TransientFollowsItsInputAndPoleZeroSeesTheGain)
{
    SimRun t = simana("tran", "tran\n"
                              "v1 1 0 sin(0 1 1k)\n"
                              "r1 1 0 1k\n"
                              "b1 2 0 v=v(1)*v(1)+sin(v(1))\n"
                              "r2 2 0 1k\n"
                              ".tran 10u 2m\n"
                              ".end\n");
    ASSERT_EQ(t.exitCode, 0) << t.messages;
    const RawPlot *p = t.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    ASSERT_GT(p->points.size(), 100u);
    for (size_t i = 0; i < p->points.size(); i++) {
        double v = re(*p, i, "V(1)");
        // Within the Newton iteration's tolerance of the expression's value.
        double f = v * v + std::sin(v);
        EXPECT_NEAR(re(*p, i, "V(2)"), f, 1e-3 * std::fabs(f) + 1e-6) << i;
    }

    // A buffer of gain 2 after an RC keeps the pole at -1/RC.
    SimRun z = simana("pz", "pz\n"
                            "rb 1 0 1\n"
                            "r1 1 2 1k\n"
                            "c1 2 0 1u\n"
                            "b1 3 0 v=2*v(2)\n"
                            "r3 3 0 1k\n"
                            ".pz 1 0 3 0 vol pol\n"
                            ".end\n");
    ASSERT_EQ(z.exitCode, 0) << z.messages;
    ASSERT_EQ(z.plots.size(), 1u) << z.messages;
    EXPECT_NEAR(z.plots[0].at(0, z.plots[0].vars[0]).real(), -1000.0, 1e-3);
}

} // namespace
