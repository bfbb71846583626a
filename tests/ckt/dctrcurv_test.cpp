// DC transfer curve: sweep points in both directions, nested sweeps, restored
// sources on every way out, bad steps, missing sources, pause and resume.
#include <gtest/gtest.h>

#include <cmath>

#include "testfe.h"

using namespace testfe;

namespace {

// i1 of 5 mA into node 1, r1 1 kOhm to ground, and a sweep of i1.
void buildSwept(TestCircuit &t, double start, double stop, double step)
{
    // The node order 0 then 1 makes a positive value flow into node 1. The source's own 5 mA is no
    // start or stop value of any case, so a source left at a swept value shows in the later check.
    t.add("Isource", "i1", {"0", "1"}, {{"dc", real(5e-3)}});
    t.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1000)}});
    t.analysis("DC", "dc",
               {{"name1", name("i1")},
                {"start1", real(start)},
                {"stop1", real(stop)},
                {"step1", real(step)}});
}

GENinstance *findInst(TestCircuit &t, const char *n)
{
    // The lookup goes by name alone. Callers use the result without a null check, so the name must
    // be in the circuit.
    int type = -1;
    GENinstance *i = nullptr;
    CKTfndDev(t.ckt, &type, &i, uid(n), nullptr, nullptr);
    return i;
}

class SweepTest : public ::testing::Test {
protected:
    void SetUp() override { install(); }

    // i1 (and i2) drive node 1, which has 1 kOhm to ground: V(1) = 1000 * (I1 + I2).
    void build(double i1 = 5e-3)
    {
        c.add("Isource", "i1", {"0", "1"}, {{"dc", real(i1)}});
        c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1000)}});
    }

    JOB *sweep(double start, double stop, double step, const char *src = "i1")
    {
        return c.analysis("DC", "dc",
                          {{"name1", name(src)},
                           {"start1", real(start)},
                           {"stop1", real(stop)},
                           {"step1", real(step)}});
    }

    // Reads through the access table of the device's own type, so it serves current and voltage
    // sources alike. The second half of the pair is the "given" flag, which a restore must bring
    // back along with the value.
    static std::pair<double, int> dcOf(GENinstance *src)
    {
        double v;
        int given;
        DEVsrcAccess[src->GENmodPtr->GENmodType]->getDc(src, &v, &given);
        return {v, given};
    }

    GENinstance *inst(const char *n) { return findInst(c, n); }

    TestCircuit c;
};

// Both ends of the range count as points, and V(1) follows at 1 V per mA. A step that points away
// from the stop is no error: the run returns 0 and still opens and ends one plot, without points.
TEST_F(SweepTest, PointsInBothDirections)
{
    struct {
        double start, stop, step;
        std::vector<double> refs;
    } cases[] = {
        {0, 1e-3, 0.25e-3, {0, 0.25e-3, 0.5e-3, 0.75e-3, 1e-3}},
        {1e-3, 0, -0.5e-3, {1e-3, 0.5e-3, 0}},
        {0, 1e-3, -1e-3, {}}, // the step points away from the stop value
    };
    for (auto &k : cases) {
        // Each case expects exactly one recorded plot, so the recorder is set up again for every
        // case and not just once in SetUp.
        install();
        TestCircuit t;
        buildSwept(t, k.start, k.stop, k.step);
        ASSERT_EQ(t.run(), 0);
        ASSERT_EQ(rec.plots.size(), 1u);
        const Plot &p = rec.plots[0];
        EXPECT_EQ(p.refName, "sweep");
        ASSERT_EQ(p.refs.size(), k.refs.size()) << k.step;
        for (std::size_t i = 0; i < k.refs.size(); i++) {
            EXPECT_NEAR(p.refs[i], k.refs[i], 1e-15);
            EXPECT_NEAR(p.at(i, "1"), 1000 * k.refs[i], 1e-9);
        }
        EXPECT_TRUE(p.ended);
        EXPECT_EQ(dcOf(findInst(t, "i1")), std::make_pair(5e-3, 1));
    }
}

// The first source is the inner one and supplies the reference: three values of i1 for each of two
// values of i2 make 6 points. At i = 4 the reference is back at 1 mA, i2 is at 1 mA, and V(1) is 2
// V.
TEST_F(SweepTest, NestedSweepRestartsTheInnerSourceAndRestoresBoth)
{
    build();
    c.add("Isource", "i2", {"0", "1"}); // no DC value given
    c.analysis("DC", "dc",
               {{"name1", name("i1")},
                {"start1", real(0)},
                {"stop1", real(2e-3)},
                {"step1", real(1e-3)},
                {"name2", name("i2")},
                {"start2", real(0)},
                {"stop2", real(1e-3)},
                {"step2", real(1e-3)}});
    ASSERT_EQ(c.run(), 0);
    const Plot &p = rec.plots.at(0);
    ASSERT_EQ(p.refs.size(), 6u);
    double outer[] = {0, 0, 0, 1e-3, 1e-3, 1e-3};
    for (std::size_t i = 0; i < 6; i++) {
        EXPECT_NEAR(p.refs[i], (i % 3) * 1e-3, 1e-15);
        EXPECT_NEAR(p.at(i, "1"), 1000 * (p.refs[i] + outer[i]), 1e-9);
    }
    EXPECT_EQ(dcOf(inst("i1")), std::make_pair(5e-3, 1));
    // i2 never had a DC value, so its flag must return to 0; restoring the number alone would
    // leave it marked as given.
    EXPECT_EQ(dcOf(inst("i2")), std::make_pair(0.0, 0));

    // The failure text of a two-level sweep lists both sources in order.
    c.ckt->CKTtroubleNode = 0;
    // The run is over, so the text shows the restored 5 mA and 0, not the last swept values. The
    // caller owns the returned string.
    char *t = CKTtrouble(c.ckt, nullptr);
    EXPECT_STREQ(t, "DC:   i1 = 0.005:  i2 = 0: cause unrecorded.\n");
    txfree(t);
}

// Nodes 3 and 4 connect only to each other, so the equations have no unique solution whatever i1
// is. The solver's error must come back from the run, with i1 at 5 mA again and the plot closed.
TEST_F(SweepTest, FailedPointRestoresSourcesAndEndsTheRun)
{
    build();
    c.add("Resistor", "r3", {"3", "4"}, {{"resistance", real(1)}}); // floating
    c.option("gminsteps", integer(1));
    c.option("srcsteps", integer(1));
    sweep(0, 1e-3, 0.5e-3);
    EXPECT_EQ(c.run(), ERR_SINGULAR);
    EXPECT_EQ(dcOf(inst("i1")), std::make_pair(5e-3, 1));
    EXPECT_TRUE(allPlotsEnded());
}

TEST_F(SweepTest, StepsThatCannotReachTheStopAreParameterErrors)
{
    // Zero and NaN steps never advance, and NaN is refused even when start equals stop. Near 1e20
    // neighbouring doubles lie 16384 apart, so adding 1 changes nothing. An infinite stop is never
    // reached. The last two steps do advance, but would take about 1e12 and 2e12 points.
    struct {
        double start, stop, step;
    } cases[] = {{0, 1, 0},        {1, 1, std::nan("")}, {1e20, 2e20, 1},  {0, 1, std::nan("")},
                 {0, HUGE_VAL, 1}, {0, 1, 1e-12},        {-1e9, 1e9, 1e-3}};
    for (auto k : cases) {
        install();
        TestCircuit t;
        buildSwept(t, k.start, k.stop, k.step);
        EXPECT_EQ(t.run(), ERR_PARAMETER_VALUE) << k.start << " " << k.step;
        EXPECT_TRUE(allPlotsEnded());
        EXPECT_EQ(dcOf(findInst(t, "i1")), std::make_pair(5e-3, 1));
    }
}

TEST_F(SweepTest, MissingSecondSourceRestoresTheFirst)
{
    build();
    // r1 exists but is a resistor, so it cannot serve as a source and the second lookup fails. No
    // plot may have been opened by then.
    c.analysis("DC", "dc",
               {{"name1", name("i1")},
                {"start1", real(0)},
                {"stop1", real(1)},
                {"step1", real(1)},
                {"name2", name("r1")},
                {"start2", real(0)},
                {"stop2", real(1)},
                {"step2", real(1)}});
    EXPECT_EQ(c.run(), ERR_NO_DEVICE);
    EXPECT_EQ(countMessages("DCtrCurv: source r1 not in circuit"), 1);
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages.back().severity, SEVERITY_FATAL);
    EXPECT_EQ(dcOf(inst("i1")), std::make_pair(5e-3, 1));
    EXPECT_TRUE(rec.plots.empty());
}

TEST_F(SweepTest, PausedSweepResumesWhereItStopped)
{
    build();
    sweep(0, 1e-3, 0.25e-3);
    rec.pauseCountdown = 2; // pause after the third point
    EXPECT_EQ(c.run(1), ERR_PAUSE);
    ASSERT_EQ(rec.plots.size(), 1u);
    EXPECT_EQ(rec.plots[0].refs.size(), 3u);
    EXPECT_FALSE(rec.plots[0].ended);
    // An argument of 0 resumes: the two remaining points join the three in the same plot. An
    // argument of 1 starts afresh.
    EXPECT_EQ(c.run(0), 0);
    ASSERT_EQ(rec.plots.size(), 1u);
    EXPECT_EQ(rec.plots[0].refs.size(), 5u);
    EXPECT_NEAR(rec.plots[0].refs.back(), 1e-3, 1e-15);
    EXPECT_TRUE(rec.plots[0].ended);
    EXPECT_EQ(dcOf(inst("i1")), std::make_pair(5e-3, 1));

    // Paused again, then run afresh instead of resumed: the paused run ends.
    rec.pauseCountdown = 0;
    EXPECT_EQ(c.run(1), ERR_PAUSE);
    // The fresh run must first put back i1's own value. If it took the paused sweep's value for
    // the original, the last check would not read 5 mA.
    EXPECT_EQ(c.run(1), 0);
    ASSERT_EQ(rec.plots.size(), 3u);
    EXPECT_EQ(rec.plots[1].refs.size(), 1u);
    EXPECT_EQ(rec.plots[2].refs.size(), 5u);
    EXPECT_TRUE(allPlotsEnded());
    EXPECT_EQ(dcOf(inst("i1")), std::make_pair(5e-3, 1));
}

TEST_F(SweepTest, VoltageSourceSweepOfADivider)
{
    c.add("Vsource", "v1", {"1", "0"}, {{"dc", real(10)}});
    c.add("Resistor", "r1", {"1", "2"}, {{"resistance", real(1000)}});
    c.add("Resistor", "r2", {"2", "0"}, {{"resistance", real(1000)}});
    sweep(0, 10, 5, "v1");
    ASSERT_EQ(c.run(), 0);
    const Plot &p = rec.plots.at(0);
    ASSERT_EQ(p.refs, (std::vector<double>{0, 5, 10}));
    for (std::size_t i = 0; i < 3; i++) {
        EXPECT_NEAR(p.at(i, "2"), p.refs[i] / 2, 1e-12);
        // The branch current counts as positive when it enters the source at its first node, so a
        // source that delivers current reads negative: -5 mA at 10 V across 2 kOhm.
        EXPECT_NEAR(p.at(i, "v1#branch"), -p.refs[i] / 2000, 1e-15);
    }
    EXPECT_EQ(dcOf(inst("v1")), std::make_pair(10.0, 1));
}

// More points than a 16-bit count holds.
TEST_F(SweepTest, LongSweep)
{
    build();
    sweep(0, 39999, 1); // whole numbers add up exactly
    ASSERT_EQ(c.run(), 0);
    const Plot &p = rec.plots.at(0);
    ASSERT_EQ(p.refs.size(), 40000u);
    EXPECT_EQ(p.refs.back(), 39999);
    EXPECT_NEAR(p.rows.back()[0], 39999e3, 1e-3);
}

TEST_F(SweepTest, ParameterIdsAndLevels)
{
    // The job is never run, so it does not matter that the circuit has no i1.
    JOB *job = sweep(0, 1, 1);
    IFvalue v = real(1);
    EXPECT_EQ(CKTsetAnalPm(c.ckt, job, 11, &v, nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(CKTaskAnalQ(c.ckt, job, 1, &v, nullptr), ERR_BAD_PARAMETER);
}

} // namespace
