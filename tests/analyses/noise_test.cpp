// Noise analysis: thermal noise of a resistor pair at the output and referred
// to the input, the integrated run, summaries, and refused sweeps.
#include <gtest/gtest.h>

#include <cmath>

#include "noisedef.h"
#include "simbench.h"

using simtest::Bench;
using simtest::points;
using simtest::re;

namespace {

// Two 1 kOhm resistors from the output node to ground, fed by a current
// source: the output sees 500 Ohm, 4 k T 500 = 8.28788e-18 V^2/Hz at 27 C.
const double kDensity = 4.0 * 1.3806226e-23 * 300.15 * 500.0;

JOB *noiseJob(Bench &b, const char *type, int steps, double start, double stop, int perSum = 0)
{
    b.add("Isource", "i1", {"0", "out"}, {{"dc", testfe::real(0.0)}, {"acmag", testfe::real(1.0)}});
    b.R("r1", "out", "0", 1e3);
    b.R("r2", "out", "0", 1e3);
    JOB *job = b.job("NOISE");
    b.setAnode(job, "output", "out");
    b.setAnode(job, "outputref", "0");
    b.setA(job, "input", testfe::name("i1"));
    b.setA(job, type, 1);
    b.setA(job, "numsteps", steps);
    b.setA(job, "start", start);
    b.setA(job, "stop", stop);
    b.setA(job, "ptspersum", perSum);
    return job;
}

TEST(Noise, ResistorPairDensityIsFlatAndIntegratesOverTheBand)
{
    EXPECT_NEAR(kDensity, 8.28788e-18, 1e-22);
    Bench b;
    noiseJob(b, "dec", 10, 1.0, 1000.0);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *dens = b.find("Noise Spectral Density Curves - (V^2 or A^2)/Hz");
    ASSERT_NE(dens, nullptr);
    EXPECT_TRUE(dens->ended);
    EXPECT_EQ(dens->refName, "frequency");
    ASSERT_EQ(dens->columns.size(), 2u);
    EXPECT_EQ(dens->columns[0], "onoise_spectrum");
    EXPECT_EQ(dens->columns[1], "inoise_spectrum");
    ASSERT_EQ(points(*dens), 31u);
    for (size_t i = 0; i < points(*dens); i++) {
        EXPECT_NEAR(re(*dens, i, "onoise_spectrum"), kDensity, 1e-6 * kDensity);
        // Referred to the input current: divided by the squared 500 Ohm gain.
        EXPECT_NEAR(re(*dens, i, "inoise_spectrum"), kDensity / 250000.0,
                    1e-6 * kDensity / 250000.0);
    }
    EXPECT_EQ(simtest::refScale(*dens), SCALE_LOG);

    const simtest::Run *total = b.find("Integrated Noise - V^2 or A^2");
    ASSERT_NE(total, nullptr);
    EXPECT_FALSE(total->hasRef);
    ASSERT_EQ(points(*total), 1u);
    EXPECT_NEAR(re(*total, 0, "onoise_total"), kDensity * 999.0, 1e-5 * kDensity * 999.0);
    EXPECT_NEAR(re(*total, 0, "inoise_total"), kDensity * 999.0 / 250000.0,
                1e-5 * kDensity * 999.0 / 250000.0);
}

// The 1 kOhm / 1 kOhm divider fed by a voltage source: the same density at
// the output, and a quarter of the gain squared at the input.
TEST(Noise, DividerFedByAVoltageSource)
{
    Bench b;
    b.add("Vsource", "v1", {"in", "0"}, {{"dc", testfe::real(1.0)}, {"acmag", testfe::real(1.0)}});
    b.R("r1", "in", "out", 1e3);
    b.R("r2", "out", "0", 1e3);
    JOB *job = b.job("NOISE");
    b.setAnode(job, "output", "out");
    b.setAnode(job, "outputref", "0");
    b.setA(job, "input", testfe::name("v1"));
    b.setA(job, "oct", 1);
    b.setA(job, "numsteps", 2);
    b.setA(job, "start", 10.0);
    b.setA(job, "stop", 1e4);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *dens = b.find("Noise Spectral Density Curves - (V^2 or A^2)/Hz");
    ASSERT_NE(dens, nullptr);
    ASSERT_GT(points(*dens), 10u);
    for (size_t i = 0; i < points(*dens); i++) {
        EXPECT_NEAR(re(*dens, i, "onoise_spectrum"), 8.28788e-18, 1e-22);
        EXPECT_NEAR(re(*dens, i, "inoise_spectrum"), 4.0 * kDensity, 1e-6 * kDensity);
    }
}

// Either kind of source as the input must carry an AC value.
TEST(Noise, InputWithoutAcValueIsRefused)
{
    for (const char *type : {"Vsource", "Isource"}) {
        Bench b;
        b.add(type, "s1", {"in", "0"}, {{"dc", testfe::real(1.0)}});
        b.R("r1", "in", "out", 1e3);
        b.R("r2", "out", "0", 1e3);
        JOB *job = b.job("NOISE");
        b.setAnode(job, "output", "out");
        b.setA(job, "input", testfe::name("s1"));
        b.setA(job, "dec", 1);
        b.setA(job, "numsteps", 1);
        b.setA(job, "start", 1.0);
        b.setA(job, "stop", 10.0);
        EXPECT_EQ(b.run(), ERR_NO_AC_INPUT) << type;
    }
}

TEST(Noise, SummariesAddEveryResistorEveryFewPoints)
{
    Bench b;
    noiseJob(b, "lin", 3, 100.0, 600.0, 2); // 5 points at 100, 225, ..., 600
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *dens = b.find("Noise Spectral Density Curves - (V^2 or A^2)/Hz");
    ASSERT_NE(dens, nullptr);
    ASSERT_EQ(dens->columns.size(), 4u);
    EXPECT_EQ(dens->columns[0], "onoise_r2");
    EXPECT_EQ(dens->columns[1], "onoise_r1");
    ASSERT_EQ(points(*dens), 3u); // steps 0, 2 and 4
    EXPECT_NEAR(dens->refs[1], 350.0, 1e-9);
    EXPECT_NEAR(re(*dens, 0, "onoise_r1"), kDensity / 2, 1e-6 * kDensity);
    const simtest::Run *total = b.find("Integrated Noise - V^2 or A^2");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->columns.size(), 6u); // two per resistor, then the totals
    EXPECT_NEAR(re(*total, 0, "onoise_total"), kDensity * 500.0, 1e-5 * kDensity * 500.0);
}

// A paused noise sweep continues at its step with the partial integrals.
TEST(Noise, PausedSweepResumesWithItsIntegrals)
{
    double totals[2] = {0, 0};
    size_t counts[2] = {0, 0};
    for (int k = 0; k < 2; k++) {
        Bench b;
        noiseJob(b, "dec", 10, 1.0, 1000.0);
        testfe::rec.pauseCountdown = k == 0 ? -1 : 7;
        int code = b.run();
        if (k == 1) {
            ASSERT_EQ(code, ERR_PAUSE);
            code = b.run(0);
        }
        ASSERT_EQ(code, 0);
        counts[k] = points(*b.find("Noise Spectral Density Curves - (V^2 or A^2)/Hz"));
        totals[k] = re(*b.find("Integrated Noise - V^2 or A^2"), 0, "onoise_total");
    }
    EXPECT_EQ(counts[1], counts[0]);
    EXPECT_NEAR(totals[1], totals[0], 1e-9 * totals[0]);
}

TEST(Noise, SinglePointSweepHasNoIntegratedRun)
{
    Bench b;
    noiseJob(b, "dec", 5, 100.0, 100.0);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *dens = b.find("Noise Spectral Density Curves - (V^2 or A^2)/Hz");
    ASSERT_NE(dens, nullptr);
    EXPECT_EQ(points(*dens), 1u);
    EXPECT_EQ(b.find("Integrated Noise - V^2 or A^2"), nullptr);
}

TEST(Noise, SweepsThatCannotAdvanceAreRefused)
{
    struct Case {
        const char *type;
        int steps;
        double start, stop;
    };
    const Case cases[] = {
        {"dec", 0, 1.0, 100.0},
        {"oct", 0, 1.0, 100.0},
        {"dec", -3, 1.0, 100.0},
        {"lin", -1, 1.0, 100.0},
    };
    for (const Case &c : cases) {
        Bench b;
        noiseJob(b, c.type, c.steps, c.start, c.stop);
        EXPECT_EQ(b.run(), ERR_PARAMETER_VALUE) << c.type << " " << c.steps;
        EXPECT_TRUE(b.runs().empty());
    }
    // Nor do sweeps without a finite stop or with more points than a plot holds.
    const Case endless[] = {
        {"dec", 10, 1.0, HUGE_VAL},
        {"lin", 99999998, 1.0, 100.0},
    };
    for (const Case &c : endless) {
        Bench b;
        noiseJob(b, c.type, c.steps, c.start, c.stop);
        EXPECT_EQ(b.run(), ERR_PARAMETER_VALUE) << c.type << " " << c.steps;
        EXPECT_EQ(testfe::countMessages("analysis not run"), 1);
        EXPECT_TRUE(b.runs().empty());
    }
    // A linear sweep whose stop equals its start, or whose increment is
    // below the rounding of the frequency, gives its one point.
    for (double stop : {50.0, std::nextafter(50.0, 100.0)}) {
        Bench b;
        noiseJob(b, "lin", 4, 50.0, stop);
        ASSERT_EQ(b.run(), 0);
        EXPECT_EQ(points(*b.find("Noise Spectral Density Curves - (V^2 or A^2)/Hz")), 1u);
    }
}

TEST(Noise, InputSourceMustExist)
{
    Bench b;
    JOB *job = noiseJob(b, "dec", 1, 1.0, 10.0);
    b.setA(job, "input", testfe::name("nosuch"));
    EXPECT_EQ(b.run(), ERR_NOT_FOUND);
    EXPECT_EQ(testfe::countMessages("input source nosuch is not in the circuit; analysis not run"),
              1);
    for (const testfe::Message &m : testfe::rec.messages)
        if (m.text.find("nosuch") != std::string::npos) {
            EXPECT_EQ(m.severity, SEVERITY_FATAL);
        }
}

// A probe device that counts the loads made to store small-signal values.
int smallSignalLoads = 0;
int probeLoad(GENmodel *, CKTcircuit *ckt)
{
    if (ckt->CKTmode & INIT_SMALL_SIGNAL) smallSignalLoads++;
    return 0;
}

TEST(Noise, DevicesStoreTheirSmallSignalValuesAtItsOperatingPoint)
{
    static ZIROVdev probe;
    static int instSize = sizeof(GENinstance);
    static int modSize = sizeof(GENmodel);
    probe = ZIROVdev{};
    probe.DEVpublic.name = "SSprobe";
    probe.DEVload = probeLoad;
    probe.DEVinstSize = &instSize;
    probe.DEVmodSize = &modSize;
    const int slot = 6; // a slot no device of this test uses
    Bench b;            // installs the registry: the stand-in goes in after it
    ZIROVdev *saved = DEVices[slot];
    DEVices[slot] = &probe;
    b.model("SSprobe", "p");
    noiseJob(b, "dec", 1, 1.0, 10.0);
    smallSignalLoads = 0;
    EXPECT_EQ(b.run(), 0);
    EXPECT_EQ(smallSignalLoads, 1);
    DEVices[slot] = saved;
}

TEST(Noise, ParametersAnswerWhatWasSet)
{
    Bench b;
    JOB *job = noiseJob(b, "oct", 7, 2.0, 64.0, 3);
    IFvalue v;
    ASSERT_EQ(NaskQuest(b.ckt, job, N_OCT, &v), 0);
    EXPECT_EQ(v.iValue, 1);
    ASSERT_EQ(NaskQuest(b.ckt, job, N_STEPS, &v), 0);
    EXPECT_EQ(v.iValue, 7);
    ASSERT_EQ(NaskQuest(b.ckt, job, N_PTSPERSUM, &v), 0);
    EXPECT_EQ(v.iValue, 3);
    EXPECT_EQ(b.setA(job, "start", 0.0), ERR_PARAMETER_VALUE);
    EXPECT_EQ(NaskQuest(b.ckt, job, 99, &v), ERR_BAD_PARAMETER);
}

} // namespace
