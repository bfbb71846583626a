// Lossy transmission line: the numerical routines at known values, the line
// kinds and their constants, and the four kinds in DC, AC and transient runs
// checked against the lossless line and closed forms; compaction, step
// limits and long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "devrun.h"
#include "ltradefs.h"
#include "simbench.h"

using devrun::rcOpenStep;
using devrun::re;
using simrun::RawPlot;
using simrun::SimRun;

namespace {

SimRun simana(const std::string &caseName, const std::string &netlist)
{
    return devrun::run("ltra_" + caseName, netlist);
}

// ---------------------------------------------------------------- routines

TEST(LossyLineMath, BesselFunctionsAtKnownValues)
{
    struct {
        double x, i0, i1;
    } cases[] = {
        {0.0, 1.0, 0.0},
        {1.0, 1.2660658778, 0.5651591040},
        {3.0, 4.8807925859, 3.9533702174},
        {3.75, 9.1189458608, 7.7800152298},
        {5.0, 27.239871823, 24.335642142},
        {20.0, 4.355828256e7, 4.245497338e7},
    };
    for (auto c : cases) {
        EXPECT_NEAR(LTRAbessI0(c.x), c.i0, 2e-7 * c.i0) << c.x;
        EXPECT_NEAR(LTRAbessI0(-c.x), c.i0, 2e-7 * c.i0) << c.x;
        EXPECT_NEAR(LTRAbessI1(c.x), c.i1, 2e-7 * std::max(c.i1, 1.0)) << c.x;
        EXPECT_EQ(LTRAbessI1(-c.x), -LTRAbessI1(c.x)) << c.x;
        if (c.x > 0) {
            EXPECT_NEAR(LTRAbessI1xOverX(c.x), c.i1 / c.x, 2e-7 * c.i1 / c.x) << c.x;
        }
    }
    EXPECT_EQ(LTRAbessI1xOverX(0.0), 0.5);
}

TEST(LossyLineMath, ResponseSamples)
{
    EXPECT_EQ(LTRArlcH2Func(2.0, 1.0, 0.0, 0.0), 0.0);
    EXPECT_EQ(LTRArlcH2Func(0.5, 1.0, 2.0, 2.0), 0.0); // before the delay
    EXPECT_DOUBLE_EQ(LTRArlcH2Func(1.0, 1.0, 2.0, 3.0), 0.5 * 4.0 * 1.0 * std::exp(-3.0));
    double x = 2.0 * std::sqrt(4.0 - 1.0);
    EXPECT_DOUBLE_EQ(LTRArlcH3dashFunc(2.0, 1.0, 2.0, 2.0),
                     2.0 * std::exp(-4.0) * (2.0 * 2.0 * LTRAbessI1xOverX(x) - LTRAbessI0(x)));
}

TEST(LossyLineMath, InterpolationIntegralsAndStraightLines)
{
    double c1 = -1, c2 = -1, c3 = -1;
    EXPECT_EQ(LTRAquadInterp(2.0, 1.0, 2.0, 1.0, &c1, &c2, &c3), 0);
    EXPECT_EQ(c1, 0.0);
    EXPECT_EQ(c2, 1.0);
    EXPECT_EQ(c3, 0.0);
    c1 = c2 = c3 = -1;
    EXPECT_EQ(LTRAquadInterp(1.5, 1.0, 2.0, 1.0, &c1, &c2, &c3), 1);
    EXPECT_EQ(c1, -1.0); // nothing written
    // Quadratic weights reproduce a parabola; linear ones a line.
    ASSERT_EQ(LTRAquadInterp(1.5, 0.0, 1.0, 3.0, &c1, &c2, &c3), 0);
    EXPECT_NEAR(c1 * 0.0 + c2 * 1.0 + c3 * 9.0, 2.25, 1e-12);
    ASSERT_EQ(LTRAlinInterp(1.5, 1.0, 3.0, &c1, &c2), 0);
    EXPECT_EQ(c1, 0.75);
    EXPECT_EQ(c2, 0.25);
    EXPECT_EQ(LTRAlinInterp(1.5, 3.0, 3.0, &c1, &c2), 1);

    EXPECT_DOUBLE_EQ(LTRAintLinFunc(0, 1, 2, 2, 0, 1), 2.0);
    EXPECT_DOUBLE_EQ(LTRAtwiceIntLinFunc(0, 1, 0, 2, 2, 0, 1), 1.0);
    EXPECT_EQ(LTRAintLinFunc(0, 1, 2, 3, 1, 1), 0.0);
    // The integral of 2t from 1 to 3 is 8; the double integral of 2t with the
    // inner one from 0 is the integral of t^2 from 1 to 3, 26/3.
    EXPECT_DOUBLE_EQ(LTRAintLinFunc(1, 3, 0, 2, 0, 1), 8.0);
    EXPECT_DOUBLE_EQ(LTRAtwiceIntLinFunc(1, 3, 0, 0, 2, 0, 1), 26.0 / 3.0);

    EXPECT_EQ(LTRAstraightLineCheck(0, 0, 1, 1, 2, 2, 0.1, 0.0), 1);
    EXPECT_EQ(LTRAstraightLineCheck(0, 0, 1, 1, 2, 2, 0.0, 0.1), 1);
    EXPECT_EQ(LTRAstraightLineCheck(0, 0, 1, 1, 2, 2, 0.0, 0.0), 0);
    EXPECT_EQ(LTRAstraightLineCheck(0, 0, 1, 5, 2, 0, 0.1, 0.1), 0);
}

TEST(LossyLineMath, CoefficientWalks)
{
    // With no stored point before the present one only the first
    // coefficients are made.
    double t[3] = {0.0, 1e-9, 2e-9};
    double h1 = 0, h2 = 0, h3 = 0;
    std::vector<double> c1(3, -7), c2(3, -7), c3(3, -7);
    LTRArcCoeffsSetup(&h1, &h2, &h3, c1.data(), c2.data(), c3.data(), 0.2, 2e-9, 0.5e-9, t, 0, 0.0);
    EXPECT_NEAR(h1, std::sqrt(1.2732395447351628 * 0.2 * 0.5e-9) / 0.5e-9, 1e-6 * h1);
    EXPECT_EQ(c1[1], -7.0);
    // Every coefficient of a walk over two points is written; entry 0 never.
    LTRArcCoeffsSetup(&h1, &h2, &h3, c1.data(), c2.data(), c3.data(), 0.2, 2e-9, 2.5e-9, t, 2, 0.0);
    EXPECT_EQ(c1[0], -7.0);
    EXPECT_NE(c1[1], -7.0);
    EXPECT_NE(c3[2], -7.0);
    // The RLC walk before the delay: delayed index 0, no h2 or h3' weight.
    int a = -1;
    LTRArlcCoeffsSetup(&h1, &h2, &h3, c1.data(), c2.data(), c3.data(), 5e-9, 1e7, 1e7, 2.5e-9, t, 2,
                       0.0, &a);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(h2, 0.0);
    EXPECT_EQ(h3, 0.0);
    // After it: the newest point at least T back.
    LTRArlcCoeffsSetup(&h1, &h2, &h3, c1.data(), c2.data(), c3.data(), 1e-9, 1e7, 1e7, 2.5e-9, t, 2,
                       0.0, &a);
    EXPECT_EQ(a, 1);
    LTRArlcCoeffsSetup(&h1, &h2, &h3, c1.data(), c2.data(), c3.data(), 1e-9, 1e7, 1e7, 3e-9, t, 2,
                       0.0, &a);
    EXPECT_EQ(a, 1); // t - t2 equals T exactly
}

// The sums of the RLC walk's weights for a history that is 0 at t0 and 1 at
// every later point: the areas of h1' from 0 and of h2 and h3' from T up to
// u1 = t - t1 (the ramp from t0 to t1 is kept too short to count).
struct RlcAreas {
    double h1, h2, h3;
};

RlcAreas rlcWalkAreas(double T, double alpha, double t, const std::vector<double> &tp)
{
    int n = static_cast<int>(tp.size()) - 1, a = -1;
    std::vector<double> c1(tp.size()), c2(tp.size()), c3(tp.size());
    RlcAreas w{};
    LTRArlcCoeffsSetup(&w.h1, &w.h2, &w.h3, c1.data(), c2.data(), c3.data(), T, alpha, alpha, t,
                       tp.data(), n, 0.0, &a);
    for (int k = 1; k <= n; k++)
        w.h1 += c1[k];
    for (int k = 1; k <= a; k++) {
        w.h2 += c2[k];
        w.h3 += c3[k];
    }
    return w;
}

// The area of h2 from T to u by Simpson's rule on a fine grid.
double h2Area(double T, double alpha, double u)
{
    const int steps = 4000;
    double h = (u - T) / steps, sum = 0.0;
    for (int k = 0; k <= steps; k++) {
        double w = k == 0 || k == steps ? 1.0 : (k % 2 ? 4.0 : 2.0);
        sum += w * LTRArlcH2Func(T + k * h, T, alpha, alpha);
    }
    return sum * h / 3.0;
}

TEST(LossyLineMath, RlcWalkKeepsTheAreasOfTheResponses)
{
    // T = 1 and alpha = 0.1 (alpha T as in a 10 Ohm, 250 nH/m, 100 pF/m line
    // of 1 m): points every 0.25 after a ramp of 2^-16 at the start. The
    // area of h1' up to u is exp(-alpha u) I0(alpha u) - 1; that of h3' is
    // exp(-alpha u) I0(alpha sqrt(u^2 - T^2)) - exp(-alpha T).
    const double T = 1.0, alpha = 0.1;
    std::vector<double> tp{-1.0 / 65536};
    for (int k = 0; k < 40; k++)
        tp.push_back(0.25 * k);
    struct {
        const char *where;
        double t;
    } cases[] = {
        {"t - T on a stored point", tp.back() + 0.25},
        {"t - T just past a stored point", tp.back() + 0.25 + 1.0 / (1 << 20)},
        {"t - T in the middle of an interval", tp.back() + 0.125},
    };
    for (auto c : cases) {
        RlcAreas w = rlcWalkAreas(T, alpha, c.t, tp);
        double u = c.t - tp[1];
        double e = std::exp(-alpha * u);
        EXPECT_NEAR(w.h1, e * LTRAbessI0(alpha * u) - 1.0, 2e-5) << c.where;
        EXPECT_NEAR(w.h2, h2Area(T, alpha, u), 2e-5) << c.where;
        EXPECT_NEAR(w.h3, e * LTRAbessI0(alpha * std::sqrt(u * u - T * T)) - std::exp(-alpha * T),
                    2e-5)
            << c.where;
    }
}

TEST(LossyLineMath, ResponsesFarPastTheDelay)
{
    // alpha = beta = 1, T = 1, a thousand delays on: e^x of the Bessel
    // functions alone would overflow (x near 1000), the damped responses are
    // small. Their values from the large-argument series of I0 and I1.
    const double t = 1000.0, x = std::sqrt(t * t - 1.0);
    double g = std::exp(x - t) / std::sqrt(2 * M_PI * x);
    double i0 = g * (1 + 1 / (8 * x) + 9 / (128 * x * x));
    double i1 = g * (1 - 3 / (8 * x) - 15 / (128 * x * x));
    EXPECT_NEAR(LTRArlcH2Func(t, 1.0, 1.0, 1.0), i1 / x, 1e-6 * i1 / x);
    double h3 = t * i1 / x - i0;
    EXPECT_NEAR(LTRArlcH3dashFunc(t, 1.0, 1.0, 1.0), h3, 2e-3 * std::fabs(h3));

    // The walk over a history as long: its areas stay finite and right.
    std::vector<double> tp{0.0, 1.0 / 1024, 999.0};
    RlcAreas w = rlcWalkAreas(1.0, 1.0, t, tp);
    double u = t - tp[1], xu = std::sqrt(u * u - 1.0);
    EXPECT_NEAR(w.h1, 1 / std::sqrt(2 * M_PI * u) * (1 + 1 / (8 * u)) - 1.0, 1e-6);
    EXPECT_NEAR(w.h3,
                std::exp(xu - u) / std::sqrt(2 * M_PI * xu) * (1 + 1 / (8 * xu)) - std::exp(-1.0),
                1e-6);
    EXPECT_TRUE(std::isfinite(w.h2));
}

// ------------------------------------------------------ kinds and set-up

class LossyLineSetup : public ::testing::Test {
protected:
    simtest::Bench b;

    LTRAmodel *line(const std::vector<std::pair<std::string, IFvalue>> &params)
    {
        GENmodel *m = b.model("LTRA", "lmod", params);
        b.add("LTRA", "o1", {"1", "0", "2", "0"}, {}, "lmod");
        b.add("Vsource", "vs", {"1", "0"}, {{"dc", testfe::real(1.0)}});
        b.R("rl", "2", "0", 50);
        return reinterpret_cast<LTRAmodel *>(m);
    }
    int runOp()
    {
        b.job("OP");
        return b.run();
    }
    int askCode(LTRAmodel *m, int id)
    {
        IFvalue v{};
        EXPECT_EQ(b.sim->askModelQuest(b.ckt, reinterpret_cast<GENmodel *>(m), id, &v, nullptr), 0);
        return v.iValue;
    }
};

using testfe::real;

TEST_F(LossyLineSetup, RlcConstants)
{
    LTRAmodel *m =
        line({{"r", real(0.1)}, {"l", real(1e-7)}, {"c", real(1e-10)}, {"len", real(2)}});
    ASSERT_EQ(runOp(), 0);
    EXPECT_EQ(m->LTRAkind, LTRA_LINE_RLC);
    EXPECT_NEAR(m->LTRAz0, std::sqrt(1000.0), 1e-12);
    EXPECT_NEAR(m->LTRAtd, 2 * std::sqrt(1e-17), 1e-20);
    EXPECT_DOUBLE_EQ(m->LTRAalpha, 5e5);
    EXPECT_DOUBLE_EQ(m->LTRAbeta, 5e5);
    EXPECT_DOUBLE_EQ(m->LTRAattenuation, std::exp(-5e5 * m->LTRAtd));
    EXPECT_GT(m->LTRAh2Cutoff, 0.0);
    EXPECT_LE(m->LTRAh2Cutoff, 9 * m->LTRAtd * (1 + 1e-12));
    EXPECT_EQ(askCode(m, LTRA_STEP_LIMIT), LTRA_STEP_LIMIT);
    EXPECT_EQ(askCode(m, LTRA_INTERP_LINEAR), LTRA_INTERP_QUADRATIC);
}

TEST_F(LossyLineSetup, OtherKinds)
{
    struct {
        std::vector<std::pair<std::string, IFvalue>> params;
        int kind;
    } cases[] = {
        {{{"r", real(2)}, {"c", real(4e-12)}, {"len", real(1)}}, LTRA_LINE_RC},
        {{{"r", real(2)}, {"g", real(1e-3)}, {"c", real(0)}, {"len", real(1)}}, LTRA_LINE_RG},
        {{{"l", real(1e-7)}, {"c", real(4e-11)}, {"len", real(1)}}, LTRA_LINE_LC},
    };
    for (auto &c : cases) {
        simtest::Bench fresh;
        GENmodel *g = fresh.model("LTRA", "lmod", c.params);
        fresh.add("LTRA", "o1", {"1", "0", "2", "0"}, {}, "lmod");
        fresh.add("Vsource", "vs", {"1", "0"}, {{"dc", real(1.0)}});
        fresh.R("rl", "2", "0", 50);
        fresh.job("OP");
        ASSERT_EQ(fresh.run(), 0) << c.kind;
        LTRAmodel *m = reinterpret_cast<LTRAmodel *>(g);
        EXPECT_EQ(m->LTRAkind, c.kind);
        if (c.kind == LTRA_LINE_RC) {
            EXPECT_DOUBLE_EQ(m->LTRAcOverR, 2e-12);
        }
        if (c.kind == LTRA_LINE_LC) {
            EXPECT_EQ(m->LTRAattenuation, 1.0);
            EXPECT_NEAR(m->LTRAz0, 50.0, 1e-9);
        }
    }
}

TEST_F(LossyLineSetup, RefusedKindsStopTheSetUp)
{
    struct {
        std::vector<std::pair<std::string, IFvalue>> params;
        const char *message;
    } cases[] = {
        {{{"r", real(1)}, {"l", real(1e-7)}, {"len", real(1)}}, "lmod: RL line not supported yet"},
        {{{"g", real(1e-3)}, {"c", real(1e-12)}, {"len", real(1)}},
         "lmod: Nonzero G (except RG) line not supported yet"},
        {{{"c", real(1e-12)}, {"len", real(1)}},
         "lmod: At least two of R,L,G,C must be specified and nonzero"},
        {{{"r", real(1)}, {"c", real(1e-12)}}, "lmod: lossy line length must be given"},
    };
    for (auto &c : cases) {
        simtest::Bench fresh;
        fresh.model("LTRA", "lmod", c.params);
        fresh.add("LTRA", "o1", {"1", "0", "2", "0"}, {}, "lmod");
        fresh.R("rl", "2", "0", 50);
        fresh.job("OP");
        EXPECT_EQ(fresh.run(), ERR_BAD_PARAMETER) << c.message;
        EXPECT_EQ(testfe::countMessages(c.message), 1) << c.message;
    }
}

TEST_F(LossyLineSetup, CompactionOptionAndToleranceDefaults)
{
    b.option("trytocompact", testfe::integer(1));
    LTRAmodel *m =
        line({{"r", real(1)}, {"c", real(1e-12)}, {"len", real(1)}, {"compactrel", real(0)}});
    ASSERT_EQ(runOp(), 0);
    EXPECT_EQ(m->LTRAinterp, LTRA_INTERP_LINEAR);
    EXPECT_EQ(testfe::countMessages("lmod: using linear interpolation because trytocompact"), 1);
    EXPECT_EQ(m->LTRAcompactRel, b.ckt->CKTopt.reltol);
    EXPECT_EQ(testfe::countMessages("lmod: lossy line series inductance not given"), 1);

    simtest::Bench q;
    q.option("trytocompact", testfe::integer(1));
    GENmodel *g = q.model("LTRA", "qmod",
                          {{"r", real(1)},
                           {"c", real(1e-12)},
                           {"len", real(1)},
                           {"quadinterp", testfe::integer(1)},
                           {"mixedinterp", testfe::integer(1)}});
    q.add("LTRA", "o1", {"1", "0", "2", "0"}, {}, "qmod");
    q.R("rl", "2", "0", 50);
    q.job("OP");
    ASSERT_EQ(q.run(), 0);
    EXPECT_EQ(reinterpret_cast<LTRAmodel *>(g)->LTRAinterp, LTRA_INTERP_MIXED);
    EXPECT_EQ(testfe::countMessages("qmod: using linear interpolation"), 0);
}

TEST_F(LossyLineSetup, InitialConditionList)
{
    LTRAmodel *m = line({{"r", real(1)}, {"c", real(1e-12)}, {"len", real(1)}});
    (void)m;
    GENinstance *o = b.add("LTRA", "o2", {"1", "0", "3", "0"}, {}, "lmod");
    double values[5] = {1, 2, 3, 4, 5};
    IFvalue list{};
    list.v.vec.rVec = values;
    list.v.numValue = 2;
    EXPECT_EQ(b.set(o, "ic", list), 0);
    EXPECT_EQ(b.ask(o, "v1"), 1.0);
    EXPECT_EQ(b.ask(o, "i1"), 2.0);
    EXPECT_EQ(b.ask(o, "v2"), 0.0);
    list.v.numValue = 5;
    EXPECT_EQ(b.set(o, "ic", list), ERR_BAD_PARAMETER);
}

// ------------------------------------------------------------------- runs

const char *pulse = "pulse(0 1 1n 0.2n 0.2n 2n 20n)";

TEST(LossyLine, LcLineMatchesTheLosslessLine)
{
    // R = 0 and G = 0: L and C give 50 Ohm and 1 ns, as the lossless line.
    SimRun r = simana("lc", std::string("lc\n") + "vs 1 0 " + pulse + "\n" +
                                "rs 1 2 50\n"
                                "o1 2 0 3 0 lline\n"
                                "rl 3 0 50\n"
                                "vs2 11 0 " +
                                pulse + "\n" +
                                "rs2 11 12 50\n"
                                "t1 12 0 13 0 z0=50 td=1n\n"
                                "rl2 13 0 50\n"
                                "rs3 1 22 50\n"
                                "o2 22 0 23 0 lline\n"
                                "rl3 23 0 1g\n"
                                ".model lline ltra r=0 g=0 l=50n c=20p len=1\n"
                                ".tran 0.05n 8n\n"
                                ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    double peak = 0, peakOpen = 0, dt = 0;
    for (size_t i = 0; i < p->points.size(); i++) {
        EXPECT_NEAR(re(*p, i, "V(3)"), re(*p, i, "V(13)"), 1e-3) << re(*p, i, "time");
        EXPECT_NEAR(re(*p, i, "V(2)"), re(*p, i, "V(12)"), 1e-3) << re(*p, i, "time");
        peak = std::max(peak, re(*p, i, "V(3)"));
        peakOpen = std::max(peakOpen, re(*p, i, "V(23)"));
        if (i > 0) dt = std::max(dt, re(*p, i, "time") - re(*p, i - 1, "time"));
    }
    EXPECT_NEAR(peak, 0.5, 1e-3);
    EXPECT_NEAR(peakOpen, 1.0, 1e-3);  // an open end doubles the pulse
    EXPECT_LE(dt, 1e-9 * (1 + 1e-12)); // the step never exceeds the delay
}

TEST(LossyLine, RcLineFollowsTheDistributedStepResponse)
{
    SimRun r = simana("rc", "rc\n"
                            "vs 1 0 pulse(0 1 0 1p 1p 1 2)\n"
                            "o1 1 0 2 0 rcline\n"
                            "rl 2 0 1t\n"
                            ".model rcline ltra r=100 c=20p len=1\n"
                            ".tran 0.02n 10n\n"
                            ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < p->points.size(); i++) {
        double t = re(*p, i, "time");
        if (t < 0.2e-9) continue;
        EXPECT_NEAR(re(*p, i, "V(2)"), rcOpenStep(t, 2e-9), 5e-3) << t;
    }
}

TEST(LossyLine, RlcLineLosesAlongItsLength)
{
    // R = 5 Ohm: the wave arrives attenuated by exp(-alpha td) and settles
    // to the DC divider of 50 + 5 + 50 Ohm.
    SimRun r = simana("rlc", std::string("rlc\n") + "vs 1 0 pulse(0 1 1n 0.2n 0.2n 5n 40n)\n"
                                                    "rs 1 2 50\n"
                                                    "o1 2 0 3 0 rlc\n"
                                                    "rl 3 0 50\n"
                                                    ".model rlc ltra r=5 l=50n c=20p len=1\n"
                                                    ".tran 0.05n 7n\n"
                                                    ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    double firstArrival = NAN;
    for (size_t i = 0; i < p->points.size(); i++) {
        double t = re(*p, i, "time");
        if (t < 2.0e-9) {
            EXPECT_NEAR(re(*p, i, "V(3)"), 0.0, 1e-6) << t;
        }
        if (std::isnan(firstArrival) && t >= 2.25e-9) firstArrival = re(*p, i, "V(3)");
    }
    double atten = std::exp(-0.5 * 5 / 50e-9 * 1e-9);
    EXPECT_NEAR(firstArrival, 0.5 * atten, 0.02);
    EXPECT_NEAR(re(*p, p->points.size() - 1, "V(3)"), 50.0 / 105.0, 1e-3);
}

// The value of a variable at time t, interpolated between the points.
double valueAt(const RawPlot &p, const std::string &v, double t)
{
    for (size_t i = 1; i < p.points.size(); i++) {
        double t1 = re(p, i, "time");
        if (t1 < t) continue;
        double t0 = re(p, i - 1, "time"), v0 = re(p, i - 1, v), v1 = re(p, i, v);
        return t1 == t0 ? v1 : v0 + (v1 - v0) * (t - t0) / (t1 - t0);
    }
    return NAN;
}

// The largest distance of a variable from a value at the points from time
// `from` on.
double worstFrom(const RawPlot &p, const std::string &v, double from, double value)
{
    double worst = 0.0;
    for (size_t i = 0; i < p.points.size(); i++)
        if (re(p, i, "time") >= from) worst = std::max(worst, std::fabs(re(p, i, v) - value));
    return worst;
}

TEST(LossyLine, RlcLineSettlesAtItsDcAnswer)
{
    // A 1 V step into a line of R len = 10 Ohm, z0 = 50 Ohm and td = 5 ns
    // with a 10 Ohm load. The wave arrives at td attenuated by
    // exp(-R td / 2L) = exp(-0.1) and meets the load with 2 * 10 / 60 = 1/3;
    // once the reflections have died down (a few 10 ns round trips) the
    // line is its 10 Ohm in series with the load: 0.5 V, and stays there.
    SimRun r = simana("settle", "settle\n"
                                "vs in 0 dc 0 pulse(0 1 0 10p 10p 1 2)\n"
                                "o1 in 0 b 0 lm\n"
                                "rl b 0 10\n"
                                ".model lm ltra r=10 l=250n c=100p len=1\n"
                                ".tran 1n 2u 0 1n\n"
                                ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    double arrival = NAN;
    for (size_t i = 0; i < p->points.size() && std::isnan(arrival); i++) {
        double t = re(*p, i, "time"), v = re(*p, i, "b");
        if (t < 4.9e-9) {
            EXPECT_NEAR(v, 0.0, 1e-9) << t;
        }
        if (t >= 5.01e-9) arrival = v;
    }
    EXPECT_NEAR(arrival, std::exp(-0.1) / 3.0, 1e-3);
    EXPECT_LT(worstFrom(*p, "b", 0.2e-6, 0.5), 2e-3);
    // No drift: the line is closer to its DC answer at the end than early on.
    double early = std::fabs(valueAt(*p, "b", 0.5e-6) - 0.5);
    double late = std::fabs(valueAt(*p, "b", 2e-6) - 0.5);
    EXPECT_LT(late, 1e-3);
    EXPECT_LE(late, early);
}

TEST(LossyLine, LinesWithoutInductanceOrResistanceSettleAlike)
{
    // The same step into an RC line (R len = 10 Ohm, no delay) and into an
    // LC line (no loss; the reflections between the source and the 10 Ohm
    // load shrink by 2/3 per 10 ns round trip, to 2e-9 in 0.5 us): 0.5 V and
    // 1 V at the load. The RC line's small error of the steps at the start
    // fades; it never grows.
    SimRun r = simana("settle_kinds", "settle kinds\n"
                                      "vs in 0 dc 0 pulse(0 1 0 10p 10p 1 2)\n"
                                      "o1 in 0 b 0 rcl\n"
                                      "rl b 0 10\n"
                                      "o2 in 0 c 0 lcl\n"
                                      "rl2 c 0 10\n"
                                      ".model rcl ltra r=10 c=100p len=1\n"
                                      ".model lcl ltra l=250n c=100p len=1\n"
                                      ".tran 1n 2u 0 1n\n"
                                      ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    EXPECT_LT(worstFrom(*p, "b", 0.5e-6, 0.5), 5e-4);
    EXPECT_LT(worstFrom(*p, "c", 0.5e-6, 1.0), 1e-6);
    EXPECT_LE(std::fabs(valueAt(*p, "b", 2e-6) - 0.5), std::fabs(valueAt(*p, "b", 0.5e-6) - 0.5));
}

TEST(LossyLine, ARestingLineOutlastsTheRangeOfItsBesselFunctions)
{
    // alpha = R / 2L = 2e8 /s: 3.55 us after the start the responses' Bessel
    // arguments pass 709, where e^x alone overflows. A line at rest from its
    // operating point (0.5 V across the 100 Ohm load) holds it to the end;
    // compaction keeps the run short.
    SimRun r = simana("rest", "rest\n"
                              "vs in 0 dc 1\n"
                              "o1 in 0 b 0 lm\n"
                              "rl b 0 100\n"
                              ".model lm ltra r=100 l=250n c=100p len=1\n"
                              ".options trytocompact\n"
                              ".tran 5n 4u\n"
                              ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    size_t last = p->points.size() - 1;
    EXPECT_NEAR(re(*p, last, "time"), 4e-6, 1e-15);
    EXPECT_LT(worstFrom(*p, "b", 0.0, 0.5), 1e-9);
}

TEST(LossyLine, DcAndAcOfTheKinds)
{
    SimRun r = simana("dc_ac", "dc ac\n"
                               "vs 1 0 dc 1 ac 1\n"
                               "rs 1 2 50\n"
                               "o1 2 0 3 0 rlc\n"
                               "rl 3 0 50\n"
                               "v3 21 0 dc 1 ac 1\n"
                               "o3 21 0 23 0 rgl\n"
                               "rl3 23 0 100\n"
                               "v4 31 0 dc 1 ac 1\n"
                               "o4 31 0 33 0 rcl\n"
                               "rl4 33 0 1t\n"
                               "v5 41 0 dc 0 ac 1\n"
                               "rs5 41 42 50\n"
                               "o5 42 0 43 0 lcl\n"
                               "rl5 43 0 50\n"
                               ".model rlc ltra r=5 l=50n c=20p len=1\n"
                               ".model rgl ltra r=10 g=1m c=0 len=1\n"
                               ".model rcl ltra r=100 c=20p len=1\n"
                               ".model lcl ltra l=50n c=20p len=1\n"
                               ".op\n"
                               ".ac lin 1 250meg 250meg\n"
                               ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    EXPECT_NEAR(re(*op, 0, "V(3)"), 50.0 / 105.0, 1e-9);
    EXPECT_NEAR(re(*op, 0, "V(2)") - re(*op, 0, "V(3)"), 5.0 / 105.0, 1e-9);
    // The RG line's exact two-port: V2 = V1 / (cosh x + sinh(x) sqrt(R/G) / 100).
    double x = std::sqrt(10 * 1e-3);
    EXPECT_NEAR(re(*op, 0, "V(23)"), 1.0 / (std::cosh(x) + 100 * std::sinh(x) / 100), 1e-9);

    const RawPlot *ac = r.plot("AC Analysis");
    ASSERT_NE(ac, nullptr);
    // LC line of 1 ns, matched, at 250 MHz: a quarter wave, -j.
    std::complex<double> g = ac->at(0, "V(43)") / ac->at(0, "V(42)");
    EXPECT_NEAR(std::abs(g - std::complex<double>(0, -1)), 0.0, 1e-9);
    // Open RC line: V2 / V1 = 1 / cosh(sqrt(j w R C)).
    double w = 2 * M_PI * 250e6;
    std::complex<double> gamma = std::sqrt(std::complex<double>(0, w * 100 * 20e-12));
    std::complex<double> rc = ac->at(0, "V(33)") / ac->at(0, "V(31)");
    EXPECT_NEAR(std::abs(rc - 1.0 / std::cosh(gamma)), 0.0, 1e-6);
}

// An RG line needs no capacitance: the one not given is a warning, and the
// run goes on to the line's exact DC answer (matched: V2 = V1 e^-sqrt(RG)).
TEST(LossyLine, CapacitanceNotGivenIsAWarning)
{
    SimRun r = simana("rg_no_c", "rg line\n"
                                 "vs 1 0 dc 1\n"
                                 "o1 1 0 2 0 rgl\n"
                                 "rl 2 0 100\n"
                                 ".model rgl ltra r=10 g=1m len=1\n"
                                 ".op\n"
                                 ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_NE(r.messages.find("Warning: rgl: lossy line parallel capacitance not given, "
                              "assumed zero"),
              std::string::npos)
        << r.messages;
    EXPECT_EQ(r.messages.find("Fatal"), std::string::npos) << r.messages;
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    EXPECT_NEAR(re(*op, 0, "V(2)"), std::exp(-0.1), 1e-9);
}

TEST(LossyLine, CompactionKeepsARestingCircuitShort)
{
    simtest::Bench b;
    b.option("trytocompact", testfe::integer(1));
    b.model("LTRA", "lmod", {{"l", real(50e-9)}, {"c", real(20e-12)}, {"len", real(1)}});
    b.add("LTRA", "o1", {"1", "0", "2", "0"}, {}, "lmod");
    b.add("Vsource", "vs", {"1", "0"}, {{"dc", real(1.0)}});
    b.R("rl", "2", "0", 50);
    JOB *tran = b.job("TRAN");
    b.setA(tran, "tstep", 0.1e-9);
    b.setA(tran, "tstop", 20e-9);
    ASSERT_EQ(b.run(), 0);
    EXPECT_LE(b.ckt->CKTtimeIndex, 2);
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    EXPECT_GT(simtest::points(*run), 20u);
}

TEST(LossyLine, LongRunsOutgrowTheFirstLists)
{
    // Far more accepted points than the lists start with.
    SimRun r = simana("long", "long\n"
                              "vs 1 0 sin(0 1 100meg)\n"
                              "rs 1 2 50\n"
                              "o1 2 0 3 0 lline\n"
                              "rl 3 0 50\n"
                              ".model lline ltra l=50n c=20p len=0.1\n"
                              ".tran 0.1n 1u\n"
                              ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    ASSERT_GT(p->points.size(), 9000u);
    size_t last = p->points.size() - 1;
    double t = re(*p, last, "time");
    EXPECT_NEAR(re(*p, last, "V(3)"), 0.5 * std::sin(2 * M_PI * 100e6 * (t - 1e-10)), 2e-3);
}

TEST(LossyLine, AnEndlessRunStartsWithABoundedTimeList)
{
    // 1e20 print steps promised (a largest step of 0.1 us keeps the run
    // within the points a plot holds): the first list is sized within
    // bounds instead of from a count that overflows.
    simtest::Bench b;
    b.model("LTRA", "lmod", {{"l", real(50e-9)}, {"c", real(20e-12)}, {"len", real(1)}});
    b.add("LTRA", "o1", {"1", "0", "2", "0"}, {}, "lmod");
    b.add("Vsource", "vs", {"1", "0"}, {{"dc", real(1.0)}});
    b.R("rl", "2", "0", 50);
    JOB *tran = b.job("TRAN");
    b.setA(tran, "tstep", 1e-20);
    b.setA(tran, "tstop", 1.0);
    b.setA(tran, "tmax", 1e-7);
    testfe::rec.pauseCountdown = 50;
    EXPECT_EQ(b.run(), ERR_PAUSE);
    EXPECT_GE(b.ckt->CKTtimeListSize, 1);
    EXPECT_LE(b.ckt->CKTtimeListSize, 1 << 20);
    EXPECT_GE(b.ckt->CKTtimeIndex, 10); // the histories outgrew their first ten entries
}

} // namespace
