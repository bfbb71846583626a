// AC small-signal analysis: sweep point counts, parameter checks, the
// operating-point run and the small-signal solution of passive circuits.
#include <gtest/gtest.h>

#include <cmath>

#include "acdefs.h"
#include "simbench.h"
#include "smpdefs.h"

using simtest::Bench;

using simtest::points;
using simtest::re;

namespace {

JOB *acJob(Bench &b, const char *type, int steps, double start, double stop)
{
    JOB *job = b.job("AC");
    b.setA(job, type, 1);
    b.setA(job, "numsteps", steps);
    b.setA(job, "start", start);
    b.setA(job, "stop", stop);
    return job;
}

struct SweepCase {
    const char *type;
    int steps;
    double start, stop;
    std::vector<double> expect; // empty: only the count is checked
    size_t count;
};

TEST(Ac, SweepPointsByType)
{
    const SweepCase cases[] = {
        {"dec", 10, 1.0, 1000.0, {}, 31},
        {"oct", 1, 1.0, 8.0, {1, 2, 4, 8}, 4},
        {"lin", 3, 10.0, 110.0, {10, 60, 110}, 3},
        {"lin", 2, 10.0, 110.0, {10, 110}, 2}, // two points are the two ends
        {"lin", 1, 10.0, 110.0, {10}, 1},
        {"lin", 5, 20.0, 20.0, {20}, 1},
        // An increment below the rounding of the frequency ends the sweep.
        {"lin", 1000, 1e20, std::nextafter(1e20, 2e20), {1e20}, 1},
        {"dec", 10, 50.0, 50.0, {50}, 1},
        {"oct", 10, 50.0, 50.0, {50}, 1},
        {"dec", 0, 1.0, 100.0, {1, 10, 100}, 3}, // numsteps below 1 counts as 1
    };
    for (const SweepCase &c : cases) {
        Bench b;
        b.R("r1", "n1", "0", 1e3);
        acJob(b, c.type, c.steps, c.start, c.stop);
        ASSERT_EQ(b.run(), 0) << c.type << " " << c.steps;
        const simtest::Run *run = b.find("AC");
        ASSERT_NE(run, nullptr);
        EXPECT_TRUE(run->ended);
        EXPECT_EQ(run->refName, "frequency");
        EXPECT_EQ(run->dataType, PARM_COMPLEX);
        ASSERT_EQ(points(*run), c.count) << c.type << " " << c.steps << " " << c.start;
        for (size_t i = 0; i < c.expect.size(); i++)
            EXPECT_NEAR(run->refs[i], c.expect[i], 1e-9 * c.expect[i]);
        if (c.count == 31) {
            EXPECT_NEAR(run->refs.back(), 1000.0, 1e-9);
        }
        bool logScale = simtest::refScale(*run) == SCALE_LOG;
        EXPECT_EQ(logScale, std::string(c.type) != "lin");
    }
}

TEST(Ac, FrequenciesMustBeAboveZero)
{
    Bench b;
    JOB *job = b.job("AC");
    EXPECT_EQ(b.setA(job, "start", 0.0), ERR_PARAMETER_VALUE);
    EXPECT_EQ(b.setA(job, "stop", -5.0), ERR_PARAMETER_VALUE);
    IFvalue v;
    ASSERT_EQ(ACaskQuest(b.ckt, job, AC_START, &v), 0);
    EXPECT_EQ(v.rValue, 1.0);
    ASSERT_EQ(ACaskQuest(b.ckt, job, AC_STOP, &v), 0);
    EXPECT_EQ(v.rValue, 1.0);
}

TEST(Ac, SweepTypeFlags)
{
    Bench b;
    JOB *job = b.job("AC");
    IFvalue v;
    b.setA(job, "oct", 1);
    ASSERT_EQ(ACaskQuest(b.ckt, job, AC_OCT, &v), 0);
    EXPECT_EQ(v.iValue, 1);
    b.setA(job, "dec", 0); // clearing another type leaves oct
    ASSERT_EQ(ACaskQuest(b.ckt, job, AC_OCT, &v), 0);
    EXPECT_EQ(v.iValue, 1);
    b.setA(job, "oct", 0);
    ASSERT_EQ(ACaskQuest(b.ckt, job, AC_OCT, &v), 0);
    EXPECT_EQ(v.iValue, 0);
    EXPECT_EQ(ACsetParm(b.ckt, job, 42, &v), ERR_BAD_PARAMETER);
}

TEST(Ac, RunsWithoutSweepTypeOrFrequenciesAreRefused)
{
    {
        Bench b;
        b.R("r1", "n1", "0", 1e3);
        JOB *job = b.job("AC");
        b.setA(job, "start", 1.0);
        b.setA(job, "stop", 10.0);
        EXPECT_EQ(b.run(), ERR_BAD_PARAMETER);
        EXPECT_EQ(b.find("AC"), nullptr);
    }
    {
        // A job whose frequencies were never set would never leave 0 Hz.
        Bench b;
        b.R("r1", "n1", "0", 1e3);
        JOB *job = b.job("AC");
        b.setA(job, "dec", 1);
        EXPECT_EQ(b.run(), ERR_PARAMETER_VALUE);
    }
}

// Sweeps that could not end, or would write more points than a plot holds,
// are refused with a message naming the job before anything is solved.
TEST(Ac, EndlessOrHugeSweepsAreRefused)
{
    struct {
        const char *type;
        int steps;
        double start, stop;
        const char *why;
    } cases[] = {
        {"dec", 10, 1.0, HUGE_VAL, "a frequency is not a finite number"},
        {"lin", 10, HUGE_VAL, HUGE_VAL, "a frequency is not a finite number"},
        {"lin", 2000000000, 1.0, 10.0, "2000000000 points, more than the 99999999"},
        {"dec", 100000000, 1.0, 100.0, "200000001 points, more than the 99999999"},
        {"oct", 2147483647, 1.0, 2.0, "2147483648 points, more than the 99999999"},
    };
    for (auto c : cases) {
        Bench b;
        b.R("r1", "n1", "0", 1e3);
        acJob(b, c.type, c.steps, c.start, c.stop);
        EXPECT_EQ(b.run(), ERR_PARAMETER_VALUE) << c.type << " " << c.steps;
        EXPECT_EQ(testfe::countMessages(c.why), 1) << c.why;
        EXPECT_TRUE(b.runs().empty());
    }
}

TEST(Ac, KeepOpInfoWritesTheOperatingPointFirst)
{
    Bench b;
    b.R("r1", "n1", "0", 1e3);
    IFvalue v;
    v.iValue = 1;
    ASSERT_EQ(b.option("keepopinfo", v), 0);
    acJob(b, "dec", 1, 1.0, 10.0);
    ASSERT_EQ(b.run(), 0);
    ASSERT_EQ(b.runs().size(), 2u);
    EXPECT_EQ(b.runs()[0].name, "AC Operating Point");
    EXPECT_EQ(points(b.runs()[0]), 1u);
    EXPECT_EQ(b.runs()[1].name, "AC");
}

// A sweep paused by the front end continues at the frequency it stopped at.
TEST(Ac, PausedSweepResumesWhereItStopped)
{
    std::vector<double> whole, paused;
    for (int pauseAt : {-1, 4}) {
        Bench b;
        b.R("r1", "n1", "0", 1e3);
        acJob(b, "dec", 5, 1.0, 1000.0);
        testfe::rec.pauseCountdown = pauseAt;
        int code = b.run();
        if (pauseAt >= 0) {
            ASSERT_EQ(code, ERR_PAUSE);
            code = b.run(0);
        }
        ASSERT_EQ(code, 0);
        const simtest::Run *run = b.find("AC");
        ASSERT_NE(run, nullptr);
        EXPECT_TRUE(run->ended);
        (pauseAt < 0 ? whole : paused) = run->refs;
    }
    EXPECT_EQ(whole.size(), 16u);
    EXPECT_EQ(paused, whole);
}

// RC low-pass (1 kOhm, 1 uF) at 100 Hz: |V| = 1 / sqrt(1 + (w R C)^2).
TEST(Ac, RcLowPassMagnitudeAndPhase)
{
    Bench b;
    b.add("Vsource", "v1", {"in", "0"}, {{"dc", testfe::real(0.0)}, {"acmag", testfe::real(1.0)}});
    b.R("r1", "in", "out", 1e3);
    b.C("c1", "out", "0", 1e-6);
    acJob(b, "lin", 1, 100.0, 100.0);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("AC");
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(points(*run), 1u);
    std::complex<double> v = simtest::value(*run, 0, "out");
    EXPECT_NEAR(std::abs(v), 0.846733, 1e-6);
    EXPECT_NEAR(std::arg(v) * 180.0 / M_PI, -32.142, 1e-3);
    EXPECT_EQ(run->refs[0], 100.0);
}

// A VCVS makes the same entries in AC as in DC: gain 10 on control inputs
// of 0.5 and 0.2 (AC magnitudes) gives 3.
TEST(Ac, ControlledSourceKeepsItsGain)
{
    Bench b;
    b.add("Vsource", "vp", {"cp", "0"}, {{"dc", testfe::real(0.5)}, {"acmag", testfe::real(0.5)}});
    b.add("Vsource", "vn", {"cn", "0"}, {{"dc", testfe::real(0.2)}, {"acmag", testfe::real(0.2)}});
    b.add("VCVS", "e1", {"out", "0", "cp", "cn"}, {{"gain", testfe::real(10.0)}});
    b.R("ro", "out", "0", 1e3);
    acJob(b, "dec", 1, 10.0, 100.0);
    b.job("OP");
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *ac = b.find("AC");
    ASSERT_NE(ac, nullptr);
    for (size_t i = 0; i < points(*ac); i++)
        EXPECT_NEAR(std::abs(simtest::value(*ac, i, "out") - 3.0), 0.0, 1e-9);
    EXPECT_NEAR(re(*b.find("OP"), 0, "out"), 3.0, 1e-9);
}

// The small-signal matrix at one frequency: a capacitor adds j*omega*C on
// its diagonal, an inductor -j*omega*L on its branch row.
TEST(Ac, DevicesStampTheirAdmittances)
{
    Bench b;
    b.C("c1", "a", "0", 1e-6);
    b.L("l1", "a", "b", 1e-3);
    b.R("r1", "b", "0", 10.0);
    acJob(b, "lin", 1, 1000.0, 1000.0);
    ASSERT_EQ(b.run(), 0);
    const double w = 2 * M_PI * 1000.0;
    ASSERT_EQ(CKTacLoad(b.ckt), 0);
    double *caa = SMPfindElt(b.ckt->CKTmatrix, b.eq("a"), b.eq("a"), 0);
    ASSERT_NE(caa, nullptr);
    EXPECT_NEAR(*SMPimagOf(caa), w * 1e-6, 1e-12);
    CKTnode *brNode = nullptr;
    CKTfndNode(b.ckt, &brNode, b.uid("l1#branch"));
    ASSERT_NE(brNode, nullptr);
    double *lbb = SMPfindElt(b.ckt->CKTmatrix, brNode->number, brNode->number, 0);
    ASSERT_NE(lbb, nullptr);
    EXPECT_NEAR(*SMPimagOf(lbb), -w * 1e-3, 1e-9);
}

} // namespace
