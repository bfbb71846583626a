// Transient analysis: step control, output points, initial conditions and
// refused parameters, on RC, RLC and coupled-inductor circuits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "simbench.h"
#include "devframe.h"
#include "trandefs.h"

using simtest::Bench;

using simtest::points;
using simtest::re;

namespace {

JOB *tran(Bench &b, double tstep, double tstop, bool uic, double tmax = 0.0)
{
    JOB *job = b.job("TRAN");
    b.setA(job, "tstep", tstep);
    b.setA(job, "tstop", tstop);
    if (tmax > 0.0) b.setA(job, "tmax", tmax);
    if (uic) b.setA(job, "uic", 1);
    return job;
}

// A 1 uF capacitor charged to 1 V discharging through 1 kOhm.
void rcDischarge(Bench &b)
{
    b.R("r1", "n1", "0", 1e3);
    GENinstance *c = b.C("c1", "n1", "0", 1e-6);
    b.set(c, "ic", 1.0);
}

// A voltage source of a time function (its coefficients, which the source
// keeps) between `in` and ground, driving 1 kOhm into 100 nF (RC = 100 us)
// from `in` to `out`.
void sourceIntoRc(Bench &b, const char *function, std::vector<double> &c, const std::string &in,
                  const std::string &out)
{
    IFvalue v;
    v.v.numValue = static_cast<int>(c.size());
    v.v.vec.rVec = c.data();
    b.add("Vsource", "v" + in, {in, "0"}, {{function, v}});
    b.R("r" + out, in, out, 1e3);
    b.C("c" + out, out, "0", 100e-9);
}

TEST(Transient, RcDischargeFollowsExponentialAndEndsOnStopTime)
{
    Bench b;
    rcDischarge(b);
    tran(b, 1e-5, 5e-3, true);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->ended);
    EXPECT_EQ(run->refName, "time");
    ASSERT_GT(points(*run), 10u);
    EXPECT_EQ(run->refs.front(), 0.0);
    EXPECT_EQ(run->refs.back(), 5e-3); // the last point lands exactly on tstop
    // With uic the point at time 0 carries no node solution; every solved
    // point follows the exponential.
    for (size_t i = 1; i < points(*run); i++) {
        double t = run->refs[i];
        EXPECT_NEAR(re(*run, i, "n1"), std::exp(-t / 1e-3), 2e-3) << "t = " << t;
        if (i > 0) {
            EXPECT_GT(t, run->refs[i - 1]);
        }
    }
    // Statistics: every point accepted was counted, the operating point too.
    IFvalue v;
    ASSERT_EQ(CKTacct(b.ckt, &b.task->taskOptions, 24, &v), 0);
    EXPECT_EQ(v.iValue, static_cast<int>(points(*run)));
}

// 1 V through 1 kOhm into 1 uF, the capacitor starting empty under uic.
TEST(Transient, RcStepFollowsOneMinusExponential)
{
    Bench b;
    b.add("Vsource", "v1", {"in", "0"}, {{"dc", testfe::real(1.0)}});
    b.R("r1", "in", "out", 1e3);
    b.C("c1", "out", "0", 1e-6);
    tran(b, 1e-5, 2e-3, true);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->refs.back(), 2e-3);
    double atOneMs = std::nan("");
    for (size_t i = 1; i < points(*run); i++) {
        double t = run->refs[i];
        EXPECT_NEAR(re(*run, i, "out"), 1.0 - std::exp(-t / 1e-3), 2e-3) << "t = " << t;
        double t0 = run->refs[i - 1];
        if (t0 <= 1e-3 && t >= 1e-3) {
            double v0 = re(*run, i - 1, "out"), v1 = re(*run, i, "out");
            atOneMs = v0 + (v1 - v0) * (1e-3 - t0) / (t - t0);
        }
    }
    EXPECT_NEAR(atOneMs, 0.632121, 2e-3);
}

TEST(Transient, OutputStartsAtTstartAndHonoursTmax)
{
    Bench b;
    rcDischarge(b);
    JOB *job = tran(b, 1e-5, 2e-3, true, 2e-5);
    b.setA(job, "tstart", 1e-3);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    EXPECT_GE(run->refs.front(), 1e-3);
    for (size_t i = 1; i < run->refs.size(); i++)
        EXPECT_LE(run->refs[i] - run->refs[i - 1], 2e-5 * (1 + 1e-9));
    EXPECT_NEAR(re(*run, points(*run) - 1, "n1"), std::exp(-2.0), 2e-3);
}

TEST(Transient, GearIntegrationFollowsTheSameCurve)
{
    Bench b;
    rcDischarge(b);
    IFvalue method;
    method.sValue = const_cast<char *>("gear");
    ASSERT_EQ(b.option("method", method), 0);
    tran(b, 1e-5, 3e-3, true);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    for (size_t i = 1; i < points(*run); i++)
        EXPECT_NEAR(re(*run, i, "n1"), std::exp(-run->refs[i] / 1e-3), 2e-3);
}

// Series RLC (10 Ohm, 1 mH, 1 uF) with the capacitor at 1 V: the capacitor
// voltage rings at 31224.99 rad/s and decays with alpha = R / 2L = 5000 /s.
TEST(Transient, SeriesRlcRingsWithItsDamping)
{
    Bench b;
    b.R("r1", "a", "b", 10.0);
    b.L("l1", "b", "c", 1e-3);
    GENinstance *c = b.C("c1", "c", "a", 1e-6);
    b.set(c, "ic", 1.0);
    b.R("rg", "a", "0", 1e-3); // reference the loop to ground
    tran(b, 2e-6, 6e-4, true, 1e-6);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    const double alpha = 5000.0, wd = 31224.99;
    double worst = 0.0;
    for (size_t i = 1; i < points(*run); i++) {
        double t = run->refs[i];
        double expect = std::exp(-alpha * t) * (std::cos(wd * t) + alpha / wd * std::sin(wd * t));
        double got = re(*run, i, "c") - re(*run, i, "a");
        worst = std::fmax(worst, std::fabs(got - expect));
    }
    EXPECT_LT(worst, 5e-3);
}

// Two inductors coupled with k = 1: while the primary current decays through
// its resistor (V1 = -10 mV at the start), the open secondary carries
// V1 * sqrt(L2 / L1).
TEST(Transient, PerfectlyCoupledInductorsTransformBySqrtOfRatio)
{
    Bench b;
    GENinstance *l1 = b.L("l1", "p", "0", 1e-3);
    b.set(l1, "ic", 1e-3);
    b.R("r1", "p", "0", 10.0);
    b.L("l2", "s", "0", 4e-3);
    b.R("r2", "s", "0", 1e9);
    GENinstance *k = b.add("mutual", "k1", {});
    b.set(k, "k", 1.0);
    b.set(k, "inductor1", testfe::name("l1"));
    b.set(k, "inductor2", testfe::name("l2"));
    tran(b, 1e-6, 2e-4, true);
    ASSERT_EQ(b.run(), 0);
    EXPECT_NEAR(b.ask(k, "k"), 2e-3, 1e-15); // M = k sqrt(L1 L2), the asked value
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    // The first solved point absorbs the initial currents that perfect
    // coupling cannot hold (1 mA in L1, none in L2); the ratio holds after it.
    int checked = 0;
    for (size_t i = 2; i < points(*run); i++) {
        double vp = re(*run, i, "p"), vs = re(*run, i, "s");
        if (std::fabs(vp) > 1e-3) {
            EXPECT_NEAR(vs / vp, 2.0, 2e-3) << "t = " << run->refs[i];
            EXPECT_NEAR(vp, -0.01 * std::exp(-run->refs[i] / 1e-4), 1e-4);
            checked++;
        }
    }
    EXPECT_GT(checked, 5);
}

// A pulse (0 to 1 V after 1 ms, 10 us edges, 0.5 ms wide): the run lands
// exactly on each corner of the waveform.
TEST(Transient, StepsLandOnTheSourceBreakpoints)
{
    Bench b;
    double pulse[] = {0.0, 1.0, 1e-3, 1e-5, 1e-5, 5e-4, 1.0};
    IFvalue v;
    v.v.numValue = 7;
    v.v.vec.rVec = pulse;
    b.add("Vsource", "v1", {"in", "0"}, {{"pulse", v}});
    b.R("r1", "in", "out", 1e3);
    b.C("c1", "out", "0", 1e-7);
    tran(b, 5e-5, 2e-3, false);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    for (double corner : {1e-3, 1.01e-3, 1.51e-3, 1.52e-3}) {
        bool landed = false;
        for (double t : run->refs)
            landed = landed || std::fabs(t - corner) < 1e-12;
        EXPECT_TRUE(landed) << "corner " << corner;
    }
    // On the corners the source has its exact values.
    for (size_t i = 0; i < points(*run); i++) {
        double t = run->refs[i];
        if (std::fabs(t - 1.01e-3) < 1e-12 || std::fabs(t - 1.51e-3) < 1e-12) {
            EXPECT_NEAR(re(*run, i, "in"), 1.0, 1e-9);
        }
    }
}

// Sources whose corners lie closer together than the smallest breakpoint
// distance (5e-5 of the largest step) are followed all the same: the pulse
// of 100 ns edges with a largest step of 2 ms (distance 100 ns) and a second
// pulse 50 ns behind it, and a pwl of vertical steps (two equal times) whose
// second rectangle lies behind the first step. Each drives 1 kOhm into
// 100 nF (RC = 100 us). Hand values: the periodic solution of the RC under
// the trapezoid 0 -> 5 V (100 ns rise, 300 ns width, 100 ns fall, 1 us
// period; mean 2 V) is 1.99500 V at a period's start and 1.99600 V 950 ns
// into it (where the pulse 50 ns late is at 4 ms); a 100 us rectangle of
// 1 V from rest gives 1 - 1/e = 0.632 at its end.
TEST(Transient, SourcesAreFollowedWhateverTheSmallestBreakpointDistance)
{
    std::vector<double> pulses[2] = {{0.0, 5.0, 0.0, 100e-9, 100e-9, 300e-9, 1e-6},
                                     {0.0, 5.0, 50e-9, 100e-9, 100e-9, 300e-9, 1e-6}};
    for (double tmax : {0.0, 2e-3}) {
        SCOPED_TRACE(tmax);
        Bench b;
        sourceIntoRc(b, "pulse", pulses[0], "in1", "out1");
        sourceIntoRc(b, "pulse", pulses[1], "in2", "out2");
        tran(b, 2e-3, 4e-3, false, tmax);
        ASSERT_EQ(b.run(), 0);
        const simtest::Run *run = b.find("TRAN");
        ASSERT_NE(run, nullptr);
        size_t last = points(*run) - 1;
        EXPECT_EQ(run->refs[last], 4e-3);
        EXPECT_GT(points(*run), 40000u); // some 20 points a period
        EXPECT_NEAR(re(*run, last, "out1"), 1.99500, 1e-4);
        EXPECT_NEAR(re(*run, last, "out2"), 1.99600, 1e-4);
    }

    Bench b;
    // (time, value): rectangles of 1 V from 1 to 1.1 ms and from 5 to 5.1 ms
    const double corners[][2] = {{0, 0},    {1e-3, 0}, {1e-3, 1},   {1.1e-3, 1}, {1.1e-3, 0},
                                 {5e-3, 0}, {5e-3, 1}, {5.1e-3, 1}, {5.1e-3, 0}};
    std::vector<double> pwl;
    for (const auto &c : corners)
        pwl.insert(pwl.end(), c, c + 2);
    sourceIntoRc(b, "pwl", pwl, "in", "out");
    tran(b, 1e-3, 10e-3, false);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    for (double end : {1.1e-3, 5.1e-3}) {
        bool landed = false;
        for (size_t i = 0; i < points(*run); i++) {
            if (run->refs[i] != end) continue;
            landed = true;
            EXPECT_NEAR(re(*run, i, "out"), 1.0 - std::exp(-1.0), 0.01) << end;
        }
        EXPECT_TRUE(landed) << end;
    }
}

// An exponential pulse narrower than the step (rise from 5 V at 1 ms and
// fall at 1.05 ms, both with 10 us) into 1 kOhm and 100 nF: the run lands on
// both corners, with or without a largest step. By hand (the RC response
// to 5 (1 - exp(-t / 10 us)) from rest) v(out) is 1.634 V at 1.05 ms.
TEST(Transient, ExponentialPulseNarrowerThanTheStepIsFollowed)
{
    std::vector<double> e = {0.0, 5.0, 1e-3, 1e-5, 1.05e-3, 1e-5};
    for (double tmax : {0.0, 2e-3}) {
        SCOPED_TRACE(tmax);
        Bench b;
        sourceIntoRc(b, "exp", e, "in", "out");
        tran(b, 2e-3, 4e-3, false, tmax);
        ASSERT_EQ(b.run(), 0);
        const simtest::Run *run = b.find("TRAN");
        ASSERT_NE(run, nullptr);
        const std::vector<double> &t = run->refs;
        EXPECT_TRUE(std::binary_search(t.begin(), t.end(), 1e-3));
        auto at = std::lower_bound(t.begin(), t.end(), 1.05e-3);
        ASSERT_TRUE(at != t.end() && *at == 1.05e-3);
        EXPECT_NEAR(re(*run, static_cast<size_t>(at - t.begin()), "out"), 1.634, 0.02 * 1.634);
    }
}

// A run paused by the front end continues where it stopped and gives the
// same points as a run without pauses.
TEST(Transient, PausedRunResumesWithTheSamePoints)
{
    std::vector<double> whole, paused;
    for (int pauseAt : {-1, 5}) {
        Bench b;
        rcDischarge(b);
        tran(b, 1e-5, 1e-3, true);
        testfe::rec.pauseCountdown = pauseAt;
        int code = b.run();
        if (pauseAt >= 0) {
            ASSERT_EQ(code, ERR_PAUSE);
            EXPECT_EQ(b.ckt->CKTcurrentAnalysis, RUNNING_TRANSIENT);
            code = b.run(0);
        }
        ASSERT_EQ(code, 0);
        const simtest::Run *run = b.find("TRAN");
        ASSERT_NE(run, nullptr);
        EXPECT_TRUE(run->ended);
        (pauseAt < 0 ? whole : paused) = run->refs;
    }
    EXPECT_EQ(paused, whole);
}

// Values that make the solution non-finite end the run with an error
// instead of stepping forever.
TEST(Transient, NonFiniteCircuitEndsTheRun)
{
    for (double c : {std::nan(""), HUGE_VAL}) {
        Bench b;
        b.add("Vsource", "v1", {"in", "0"}, {{"dc", testfe::real(1.0)}});
        b.R("r1", "in", "out", 1e3);
        b.C("c1", "out", "0", c);
        tran(b, 1e-5, 1e-3, true);
        int code = b.run();
        EXPECT_NE(code, 0) << c;
    }
}

// An operating point that fails (two sources of different voltages across
// one node: a singular matrix) ends the transient before its first point:
// the run it began is ended, empty, as the operating point analysis ends its
// own, and a later run starts a run of its own.
TEST(Transient, FailedOperatingPointEndsTheBegunRun)
{
    Bench b;
    b.add("Vsource", "v1", {"in", "0"}, {{"dc", testfe::real(1.0)}});
    b.add("Vsource", "v2", {"in", "0"}, {{"dc", testfe::real(2.0)}});
    b.R("r1", "in", "0", 1e3);
    b.option("gminsteps", testfe::integer(1));
    b.option("srcsteps", testfe::integer(1));
    tran(b, 1e-5, 1e-3, false);
    EXPECT_EQ(b.run(), ERR_SINGULAR);
    EXPECT_GE(testfe::countMessages("singular matrix"), 1);
    ASSERT_EQ(b.runs().size(), 1u);
    EXPECT_EQ(points(b.runs()[0]), 0u);
    EXPECT_TRUE(testfe::allPlotsEnded());
    EXPECT_EQ(b.run(), ERR_SINGULAR);
    EXPECT_EQ(b.runs().size(), 2u);
    EXPECT_TRUE(testfe::allPlotsEnded());
}

struct BadTimes {
    double tstep, tstop, tstart, tmax;
};

TEST(Transient, UnusableTimesAreRefusedBeforeAnySolve)
{
    const BadTimes cases[] = {
        {0.0, 1e-3, 0.0, 0.0},           // no print step
        {-1e-6, 1e-3, 0.0, 0.0},         // negative print step
        {1e-6, 1e-3, 1e-3, 0.0},         // stop equal to start
        {1e-6, 1e-3, 2e-3, 0.0},         // stop before start
        {1e-6, 0.0, -1.0, 0.0},          // stop at 0
        {1e-6, 1e-3, 0.0, -1e-6},        // negative largest step
        {1e-6, HUGE_VAL, 0.0, 0.0},      // no finite stop
        {HUGE_VAL, 1e-3, 0.0, 0.0},      // no finite print step
        {1e-6, 1e-3, -HUGE_VAL, 0.0},    // no finite start
        {1e-6, 1e-3, 0.0, std::nan("")}, // no largest step
        {1e-300, 1.0, 0.0, 0.0},         // 1e300 points at the largest step
        {1e-8, 1.0, 0.0, 0.0},           // 1e8 points: one more than a plot holds
        {1e-6, 1.0, 0.0, 1e-9},          // the largest step given sets the count
    };
    for (const BadTimes &c : cases) {
        Bench b;
        rcDischarge(b);
        JOB *job = b.job("TRAN");
        b.setA(job, "tstep", c.tstep);
        b.setA(job, "tstop", c.tstop);
        b.setA(job, "tstart", c.tstart);
        b.setA(job, "tmax", c.tmax);
        EXPECT_EQ(b.run(), ERR_PARAMETER_VALUE) << c.tstep << " " << c.tstop << " " << c.tstart;
        EXPECT_EQ(b.find("TRAN"), nullptr);
    }
}

// A print step 1e15 times below the stop time starts, when a largest step
// keeps the points within a plot, without converting the ratio into an
// integer that cannot hold it.
TEST(Transient, TinyStepAgainstTheStopTimeStarts)
{
    Bench b;
    rcDischarge(b);
    tran(b, 1e-15, 1.0, true, 1e-7);
    testfe::rec.pauseCountdown = 3;
    EXPECT_EQ(b.run(), ERR_PAUSE);
    EXPECT_EQ(b.ckt->CKTtimeListSize, 1 << 20);
    testfe::rec.pauseCountdown = -1;
}

// A lossless tank of 1 pH and 0.02 fF rings with a period of 28 fs. With
// tmax 1 us the smallest step is 1 fs, and following the ringing takes
// steps of about 6 fs: some 1.8e5 points a simulated nanosecond.
void terahertzTank(Bench &b, double stop)
{
    b.L("l1", "1", "0", 1e-12);
    GENinstance *c = b.C("c1", "1", "0", 0.02e-15);
    b.set(c, "ic", 1.0);
    tran(b, 1e-15, stop, true, 1e-6);
}

// Rung for 1 ms the tank would need some 1.8e11 points, far more than a plot
// holds: the run stops after its first window of 10,000 points, whose pace
// is below ten smallest steps a point, as a run whose step fell to the
// smallest does. Rung for 0.3 ns the same pace reaches the stop within a
// plot's points: the run is sound and goes on through several windows.
TEST(Transient, PointsThatBarelyAdvanceTimeStopTheRun)
{
    {
        Bench b;
        terahertzTank(b, 1e-3);
        // Bounds the test should the run not stop: three windows, then a pause.
        testfe::rec.pauseCountdown = 30000;
        EXPECT_EQ(b.run(), ERR_TIMESTEP_TOO_SMALL);
        testfe::rec.pauseCountdown = -1;
        const simtest::Run *run = b.find("TRAN");
        ASSERT_NE(run, nullptr);
        ASSERT_EQ(points(*run), 10000u); // the point at time 0 and 9,999 more
        EXPECT_LT(run->refs.back(), 10000 * 10 * 1e-15);
        EXPECT_GT(run->refs.back(), 10000 * 1e-15); // every step at least the smallest
        double time = -1, step = -1;
        const CKTstopNote stop = CKTtakeStopNote(b.ckt);
        const char *note = stop.text;
        ASSERT_EQ(std::sscanf(note, "transient analysis stopped at time %lg, last step %lg", &time,
                              &step),
                  2)
            << note;
        // The note gives ten digits.
        EXPECT_NEAR(time, run->refs.back(), 1e-9 * time);
        EXPECT_NEAR(step, run->refs[9999] - run->refs[9998], 1e-9 * step);
    }
    {
        Bench b;
        terahertzTank(b, 3e-10);
        ASSERT_EQ(b.run(), 0);
        const simtest::Run *run = b.find("TRAN");
        ASSERT_NE(run, nullptr);
        EXPECT_TRUE(run->ended);
        EXPECT_GT(points(*run), 20000u);
        // The run ends within the least breakpoint distance (5e-5 tmax) of
        // its stop.
        EXPECT_GT(run->refs.back(), 3e-10 - 5e-11);
    }
}

// A highest order outside 2 to 6 is refused where it is set, with a message
// naming the option, and the transient runs with the order the task kept.
TEST(Transient, MaxordOutsideTwoToSixIsRefusedByTheOption)
{
    for (int order : {0, 1, 7, 100}) {
        Bench b;
        rcDischarge(b);
        IFvalue v;
        v.iValue = order;
        EXPECT_EQ(b.option("maxord", v), ERR_PARAMETER_VALUE) << "maxord " << order;
        EXPECT_EQ(testfe::countMessages("option maxord must lie between 2 and 6"), 1);
        tran(b, 1e-5, 1e-3, true);
        ASSERT_EQ(b.run(), 0) << "maxord " << order;
        EXPECT_EQ(b.ckt->CKTopt.maxOrder, 2);
        const simtest::Run *run = b.find("TRAN");
        ASSERT_NE(run, nullptr);
        EXPECT_NEAR(re(*run, points(*run) - 1, "n1"), std::exp(-1.0), 2e-3);
    }
    for (int order : {2, 6}) {
        Bench b;
        rcDischarge(b);
        IFvalue v;
        v.iValue = order;
        ASSERT_EQ(b.option("maxord", v), 0);
        tran(b, 1e-5, 1e-3, true);
        EXPECT_EQ(b.run(), 0) << "maxord " << order;
    }
}

// A square wave of 0 and 1 V (1 us edges, 100 us high, 200 us period) into
// 1 kOhm and 100 nF (RC = 100 us), run for 1 ms at a 10 us step. By hand,
// taking each edge as a step at its middle (high from 0.5 to 101.5 us of
// each period), the periodic solution is (1 - e^-1.01) / (1 - e^-2) =
// 0.7353 V at a fall and e^-0.985 of that, 0.2746 V, 98.5 us later at a
// period's end; after five periods from rest the run is within e^-10 of it.
JOB *squareIntoRc(Bench &b, double tstart)
{
    // The source keeps the coefficients.
    static std::vector<double> square = {0.0, 1.0, 0.0, 1e-6, 1e-6, 100e-6, 200e-6};
    sourceIntoRc(b, "pulse", square, "in", "out");
    JOB *job = tran(b, 1e-5, 1e-3, false);
    if (tstart > 0.0) b.setA(job, "tstart", tstart);
    return job;
}
constexpr double SQUARE_LOW_AT_STOP = 0.2746;

// The run ends at its first point within minbreak of its stop: a minbreak
// of the whole span the run writes, or more, would end it at its first
// point. The run refuses it with a warning and goes, point for point, as
// with minbreak 0 (its own distance, 5e-5 of the largest step) to its
// stop; a value below the span is taken. A tstart makes the span shorter.
TEST(Transient, MinbreakOfTheWholeSpanIsRefusedByTheRun)
{
    const std::string refusal = "option minbreak must lie below the transient's span of ";
    const std::string derives = " s; the transient derives its own";
    const struct {
        double minbreak, tstart;
        const char *span; // the span the refusal names; nullptr: taken
    } cases[] = {
        {0, 0, nullptr},     {1e-9, 0, nullptr},     {1e-3, 0, "0.001"},    {1, 0, "0.001"},
        {1e300, 0, "0.001"}, {6e-4, 5e-4, "0.0005"}, {4e-4, 5e-4, nullptr},
    };
    std::vector<double> whole; // the points of minbreak 0
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "minbreak " << k.minbreak << ", tstart " << k.tstart);
        Bench b;
        squareIntoRc(b, k.tstart);
        ASSERT_EQ(b.option("minbreak", testfe::real(k.minbreak)), 0);
        ASSERT_EQ(b.run(), 0);
        const simtest::Run *run = b.find("TRAN");
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(testfe::countMessages(refusal), k.span ? 1 : 0);
        if (!k.span) {
            // Taken: a minbreak of 4e-4 ends the run within it of the stop.
            EXPECT_GE(run->refs.back(), 1e-3 - std::max(k.minbreak, 1e-12));
            if (k.minbreak == 0) whole = run->refs;
            continue;
        }
        EXPECT_EQ(testfe::countMessages(refusal + k.span + derives), 1);
        EXPECT_EQ(b.ckt->CKTopt.minBreak, 5e-5 * 1e-5);
        std::vector<double> written;
        for (double t : whole)
            if (t >= k.tstart) written.push_back(t);
        EXPECT_EQ(run->refs, written);
        EXPECT_NEAR(re(*run, points(*run) - 1, "out"), SQUARE_LOW_AT_STOP, 1e-3);
    }
    EXPECT_EQ(whole.back(), 1e-3);
    EXPECT_GT(whole.size(), 100u); // at least a point a largest step
}

// A largest step beyond the span gives a derived minbreak of 5e-5 of the
// span, not of the step: 5e-5 of 0.099 s is 99 % of the span and ended the
// run at its tenth point, 51 us in; 5e-5 of 100 s reaches across the span.
// The run ends on its stop, where the 1 uF discharging through 1 kOhm from
// 1 V is at e^-1, to the truncation error of steps that no largest step
// bounds.
TEST(Transient, DerivedMinbreakStaysWithinTheSpan)
{
    for (double maxStep : {0.099, 100.0}) {
        SCOPED_TRACE(testing::Message() << "largest step " << maxStep);
        Bench b;
        rcDischarge(b);
        tran(b, 1e-5, 1e-3, true, maxStep);
        ASSERT_EQ(b.run(), 0);
        EXPECT_EQ(b.ckt->CKTopt.minBreak, 5e-5 * 1e-3);
        const simtest::Run *run = b.find("TRAN");
        ASSERT_NE(run, nullptr);
        ASSERT_GT(points(*run), 10u);
        EXPECT_EQ(run->refs.back(), 1e-3);
        EXPECT_NEAR(re(*run, points(*run) - 1, "n1"), std::exp(-1.0), 1e-2 * std::exp(-1.0));
        EXPECT_TRUE(testfe::rec.messages.empty());
    }
}

// Whatever smallest breakpoint distance the circuit holds (a negative one,
// which the option refuses, given to the task directly), the run ends on
// its stop time and not past it.
TEST(Transient, RunEndsOnItsStopWhateverTheBreakpointDistance)
{
    Bench b;
    squareIntoRc(b, 0.0);
    b.task->TSKopt.minBreak = -1;
    // Bounds the test should the run not end. (No two breakpoints merge, and
    // the run takes some 7000 points.)
    testfe::rec.pauseCountdown = 20000;
    EXPECT_EQ(b.run(), 0);
    testfe::rec.pauseCountdown = -1;
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->ended);
    EXPECT_EQ(run->refs.back(), 1e-3);
    EXPECT_NEAR(re(*run, points(*run) - 1, "out"), SQUARE_LOW_AT_STOP, 1e-3);
}

TEST(Transient, ParametersAnswerWhatWasSet)
{
    Bench b;
    JOB *job = tran(b, 1e-5, 2e-3, true, 4e-6);
    IFvalue v;
    ASSERT_EQ(TRANaskQuest(b.ckt, job, TRAN_TSTOP, &v), 0);
    EXPECT_EQ(v.rValue, 2e-3);
    ASSERT_EQ(TRANaskQuest(b.ckt, job, TRAN_TMAX, &v), 0);
    EXPECT_EQ(v.rValue, 4e-6);
    ASSERT_EQ(TRANaskQuest(b.ckt, job, TRAN_UIC, &v), 0);
    EXPECT_EQ(v.iValue, 1);
    EXPECT_EQ(TRANaskQuest(b.ckt, job, 99, &v), ERR_BAD_PARAMETER);
    EXPECT_EQ(TRANsetParm(b.ckt, job, 99, &v), ERR_BAD_PARAMETER);
}

TEST(Transient, InitialStepsFollowThePrintStep)
{
    // tstop 1e-3, tstep 1e-5, tmax not given: maxStep 1e-5, delmin 1e-14,
    // and the first solved point lies at 1e-7.
    Bench b;
    rcDischarge(b);
    tran(b, 1e-5, 1e-3, true);
    ASSERT_EQ(b.run(), 0);
    EXPECT_DOUBLE_EQ(b.ckt->CKTmaxStep, 1e-5);
    EXPECT_DOUBLE_EQ(b.ckt->CKTopt.delmin, 1e-14);
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    ASSERT_GT(run->refs.size(), 2u);
    EXPECT_NEAR(run->refs[1], 1e-7, 1e-20);
}

// A pwl of thousands of points: every point is a breakpoint the run lands on
// exactly, with the pwl's value there. Behind a line whose delay is half the
// run, every corner also comes back one delay later, so that the breakpoint
// table holds about half the points at once while its front is inserted into
// and cleared at every corner.
TEST(Transient, LongPwlLandsOnEveryPointWithItsValue)
{
    constexpr int count = 3000;
    std::vector<double> pwl;
    unsigned seed = 12345;
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
    long grid = 0; // times on a grid of 0.1 us, 1 to 7 steps apart
    for (int k = 0; k < count; k++) {
        grid += 1 + static_cast<long>(next() % 7);
        pwl.push_back(static_cast<double>(grid) * 1e-7);
        // Values of alternating sign, so that every corner bends enough for the line.
        double size = 1.0 + static_cast<double>(next() % 1000) / 250.0;
        pwl.push_back(k % 2 ? size : -size);
    }
    double stop = pwl[2 * count - 2];
    double td = 0.5 * stop + 0.5e-7; // off the grid: no echo falls on a corner
    for (bool line : {false, true}) {
        SCOPED_TRACE(line ? "behind a line" : "into a resistor");
        Bench b;
        IFvalue v;
        v.v.numValue = static_cast<int>(pwl.size());
        v.v.vec.rVec = pwl.data();
        b.add("Vsource", "v1", {"in", "0"}, {{"pwl", v}});
        if (line) {
            b.add("Tranline", "t1", {"in", "0", "out", "0"},
                  {{"z0", testfe::real(50)},
                   {"td", testfe::real(td)},
                   {"rel", testfe::real(0.1)},
                   {"abs", testfe::real(0.1)}});
            b.R("rl", "out", "0", 50);
        } else {
            b.R("r1", "in", "0", 1e3);
        }
        tran(b, 1e-6, stop, false);
        ASSERT_EQ(b.run(), 0);
        const simtest::Run *run = b.find("TRAN");
        ASSERT_NE(run, nullptr);
        const std::vector<double> &t = run->refs;
        ASSERT_TRUE(std::is_sorted(t.begin(), t.end()));
        int missed = 0;
        for (int k = 0; k < count; k++) {
            auto at = std::lower_bound(t.begin(), t.end(), pwl[2 * k]);
            if (at == t.end() || *at != pwl[2 * k]) {
                missed++;
                continue;
            }
            EXPECT_NEAR(re(*run, static_cast<size_t>(at - t.begin()), "in"), pwl[2 * k + 1], 1e-12)
                << pwl[2 * k];
        }
        EXPECT_EQ(missed, 0);
        if (!line) continue;
        // The far end has a point one delay after each corner of the first half.
        int echoes = 0, missedEchoes = 0;
        for (int k = 0; k < count && pwl[2 * k] + td < stop; k++, echoes++) {
            if (!std::binary_search(t.begin(), t.end(), pwl[2 * k] + td)) missedEchoes++;
        }
        EXPECT_GT(echoes, count / 3);
        EXPECT_EQ(missedEchoes, 0);
    }
}

// Stand-ins over the real capacitor type, for a collapse whose cause is
// known by construction: after 2 ns every truncation test of the type
// asks, for the instance `cutter`, a tenth of the step, and once the step is below 1e-16 s
// its load pushes the node `noiseNode` by +-1 V in turn, so that no
// iteration converges there (as a floating node that only follows its
// neighbours' roundings at such steps).
ZIROVdev *realCapacitor = nullptr;
GENinstance *cutter = nullptr;
int noiseNode = 0;
bool noiseUp = false;

int cuttingTrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal)
{
    if (int error = realCapacitor->DEVtrunc(models, ckt, proposal)) return error;
    double cut = ckt->CKTdelta / 10;
    if (ckt->CKTtime > 2e-9 && cut < proposal->step) {
        proposal->step = cut;
        proposal->state = -1;
        proposal->elt = cutter;
    }
    return 0;
}

int noisyLoad(GENmodel *models, CKTcircuit *ckt)
{
    if (int error = realCapacitor->DEVload(models, ckt)) return error;
    if ((ckt->CKTmode & MODE_TRANSIENT) && ckt->CKTdelta < 1e-16) {
        noiseUp = !noiseUp;
        ckt->CKTrhs[noiseNode] += noiseUp ? 1e-3 : -1e-3;
    }
    return 0;
}

// A step that the truncation error of c1 took down by six decades and the
// failures of a floating node only from 1e-17 s to the smallest step names
// c1, where the step collapsed, not the node that failed last (which the
// stop named before).
TEST(Transient, StopNamesWhatCutTheStepMost)
{
    Bench b;
    b.R("r1", "n1", "0", 1e3);
    cutter = b.C("c1", "n1", "0", 1e-12);
    b.R("rfg", "fg", "0", 1e3);
    b.C("cfg", "fg", "0", 1e-15);
    tran(b, 1e-9, 10e-9, false, 1e-9);
    const int slot = CKTtypelook("Capacitor");
    ASSERT_GE(slot, 0);
    realCapacitor = DEVices[slot];
    ZIROVdev standIn = *realCapacitor;
    standIn.DEVtrunc = cuttingTrunc;
    standIn.DEVload = noisyLoad;
    DEVices[slot] = &standIn;
    noiseNode = b.eq("fg");
    int code = b.run();
    DEVices[slot] = realCapacitor;
    ASSERT_EQ(code, ERR_TIMESTEP_TOO_SMALL);
    const CKTstopNote stop = CKTtakeStopNote(b.ckt);
    double time = 0, step = 0;
    ASSERT_EQ(std::sscanf(stop.text, "transient analysis stopped at time %lg, last step %lg", &time,
                          &step),
              2)
        << stop.text;
    EXPECT_NEAR(time, 2e-9, 1e-15);
    EXPECT_EQ(step, 1e-18 / 8); // the smallest step (1e-9 of tmax) failed once more
    EXPECT_NE(std::strstr(stop.text, "-instance c1"), nullptr) << stop.text;
    // The note was the circuit's, and taking it cleared it.
    EXPECT_STREQ(CKTtakeStopNote(b.ckt).text, "");
}

} // namespace
