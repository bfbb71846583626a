// Source time functions: values at hand-worked times for every waveform and
// the breakpoint chains that pulse and piecewise-linear corners schedule.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simutil.h"
#include "testfe.h"
#include "vsrcdefs.h"

using namespace testfe;

namespace {

struct Case {
    double t;
    double want;
};

// Value of a function with the given coefficients, step 0.1, final time 10.
double at(int type, const std::vector<double> &c, double t, double twoPi = VSRC_SFFM_TWO_PI)
{
    return SRCwaveValue(type, c.data(), static_cast<int>(c.size()), t, 0.1, 10.0, twoPi);
}

void expectTable(int type, const std::vector<double> &c, const std::vector<Case> &cases)
{
    for (const Case &k : cases)
        EXPECT_NEAR(at(type, c, k.t), k.want, 1e-12) << "type " << type << " t " << k.t;
}

TEST(Wave, PulseEdgesAndPeriods)
{
    // V1 0, V2 1, TD 1, TR 1, TF 1, PW 2, PER 6: rise 1..2, high 2..4, fall 4..5.
    expectTable(WAVE_PULSE, {0, 1, 1, 1, 1, 2, 6},
                {{0.0, 0},
                 {1.0, 0},
                 {1.5, 0.5},
                 {2.0, 1},
                 {3.5, 1},
                 {4.0, 1},
                 {4.25, 0.75},
                 {5.0, 0},
                 {6.0, 0},
                 {7.0, 0},   // tau = PER exactly: not wrapped, low
                 {7.5, 0.5}, // second period, rising
                 {10.0, 1}});
    // Only V1 and V2: rises over one step (0.1), then high to the end of the run.
    expectTable(WAVE_PULSE, {-1, 3}, {{0.0, -1}, {0.05, 1}, {0.1, 3}, {5.0, 3}, {10.0, 3}});
    // Width 0 with a period: rise 0..0.5 to 2, held to each period's end,
    // which keeps the value before the jump back to 0 (also a rounding off
    // it, as a breakpoint may land); just after it the next rise begins.
    expectTable(WAVE_PULSE, {0, 2, 0, 0.5, 0.5, 0, 1},
                {{0.0, 0},
                 {0.25, 1},
                 {0.75, 2},
                 {1.0, 2},
                 {1.25, 1},
                 {2.0, 2},
                 {std::nextafter(3.0, 0.0), 2},
                 {3.0, 2},
                 {std::nextafter(3.0, 4.0), 2},
                 {3.0 + 1e-9, 4e-9},
                 {9.5, 2},
                 {10.0, 2}});
}

// A period shorter than the rise, width and fall together cuts off what is
// left of them at its end, which keeps the value before the jump back to
// V1; the next period starts its rise just after. Delay 1 in each.
TEST(Wave, PulseCutOffByItsPeriod)
{
    // Rise 1..2, high to the period's end at 5 (the width would last to 5.5).
    expectTable(WAVE_PULSE, {0, 1, 1, 1, 1, 3.5, 4},
                {{0.5, 0}, {1.5, 0.5}, {3.0, 1}, {5.0, 1}, {5.5, 0.5}, {9.0, 1}, {9.25, 0.25}});
    EXPECT_NEAR(at(WAVE_PULSE, {0, 1, 1, 1, 1, 3.5, 4}, 5.0 + 1e-9), 1e-9, 1e-15);
    // Rise 1..2, high 2..3, falling from 3 (to reach 0 at 5), cut at 4 at 0.5.
    expectTable(WAVE_PULSE, {0, 1, 1, 1, 2, 1, 3},
                {{2.5, 1}, {3.5, 0.75}, {4.0, 0.5}, {4.5, 0.5}, {7.0, 0.5}, {7.5, 0.5}});
    // Rising 1..3 over 2, cut at 2.5 at 0.75: a sawtooth.
    expectTable(WAVE_PULSE, {0, 1, 1, 2, 1, 1, 1.5},
                {{2.0, 0.5}, {2.5, 0.75}, {3.0, 0.25}, {3.5, 0.5}, {4.0, 0.75}});
}

TEST(Wave, SineWithDelayAndDamping)
{
    // VO 1, VA 2, 1 kHz, TD 1 ms, THETA 100: a quarter period after the delay
    // the value is 1 + 2 exp(-0.025).
    expectTable(WAVE_SINE, {1, 2, 1e3, 1e-3, 100},
                {{0.0, 1}, {1e-3, 1}, {1.25e-3, 2.9506198240566652}, {1.5e-3, 1}});
    // Frequency defaults to 1 / final time (0.1 Hz): a quarter period at 2.5 s.
    expectTable(WAVE_SINE, {0, 1}, {{2.5, 1}, {5.0, 0}});
}

TEST(Wave, ExponentialRiseAndFall)
{
    // V1 0, V2 1, TD1 1, TAU1 1, TD2 3, TAU2 2.
    expectTable(WAVE_EXP, {0, 1, 1, 1, 3, 2},
                {{0.5, 0}, {1.0, 0}, {2.0, 0.6321205588285577}, {4.0, 0.5567435913447695}});
    // TD1 given as 0 rises from 0; TD2 given as 0 means TD1 + step = 0.1;
    // missing time constants are the step.
    expectTable(
        WAVE_EXP, {0, 1, 0, 0.2, 0},
        {{0.0, 0}, {0.1, 1 - std::exp(-0.5)}, {0.2, (1 - std::exp(-1.0)) - (1 - std::exp(-1.0))}});
    // TD1 missing: the step.
    expectTable(WAVE_EXP, {0, 1}, {{0.1, 0}, {0.2, 1 - std::exp(-1.0)}});
}

TEST(Wave, SingleFrequencyFm)
{
    // VO 0, VA 1, FC 1 kHz, MDI 2, FS 100 Hz at 0.1 ms:
    // sin(0.2 pi + 2 sin(0.02 pi)) = sin(0.7538996) = 0.6844868.
    EXPECT_NEAR(at(WAVE_SFFM, {0, 1, 1e3, 2, 100}, 1e-4), 0.684486841950001, 1e-9);
    EXPECT_EQ(at(WAVE_SFFM, {0.5, 1, 1e3, 2, 100}, 0.0), 0.5);
    // The two sources' values of 2 pi part after a million periods.
    double v = at(WAVE_SFFM, {0, 1, 1e6}, 1.0, VSRC_SFFM_TWO_PI);
    double i = at(WAVE_SFFM, {0, 1, 1e6}, 1.0, ISRC_SFFM_TWO_PI);
    EXPECT_NEAR(v, 8.204136e-4, 1e-8);
    EXPECT_NEAR(i, 0.0, 1e-8);
}

TEST(Wave, TimeZeroWithoutTransientIsTheOffset)
{
    // An operating point alone has no step and no final time: the value at
    // time 0 must still be the offset, not a division by zero.
    std::vector<double> c = {0.5, 1};
    EXPECT_EQ(SRCwaveValue(WAVE_SFFM, c.data(), 2, 0.0, 0.0, 0.0, VSRC_SFFM_TWO_PI), 0.5);
    EXPECT_EQ(SRCwaveValue(WAVE_SINE, c.data(), 2, 0.0, 0.0, 0.0, VSRC_SFFM_TWO_PI), 0.5);
    EXPECT_EQ(SRCwaveValue(WAVE_PULSE, c.data(), 2, 0.0, 0.0, 0.0, VSRC_SFFM_TWO_PI), 0.5);
    EXPECT_EQ(SRCwaveValue(WAVE_EXP, c.data(), 2, 0.0, 0.0, 0.0, VSRC_SFFM_TWO_PI), 0.5);
    std::vector<double> late = {0.5, 1, 0, 0, 0, 0, 0};
    late[2] = -1.0; // a pulse with a negative delay, no period to wrap with
    EXPECT_FALSE(std::isnan(SRCwaveValue(WAVE_PULSE, late.data(), 7, 0.0, 0.0, 0.0, 1.0)));
}

TEST(Wave, PiecewiseLinear)
{
    expectTable(WAVE_PWL, {0, 0, 1, 1, 2, 1, 3, 0},
                {{-1, 0}, {0, 0}, {0.5, 0.5}, {1, 1}, {1.5, 1}, {2.5, 0.5}, {3, 0}, {5, 0}});
    // Starting later than 0: its first value before it.
    expectTable(WAVE_PWL, {1, 4, 2, 6}, {{0, 4}, {1.5, 5}, {2, 6}, {9, 6}});
    // One pair holds its value for every time.
    expectTable(WAVE_PWL, {1, 5}, {{0, 5}, {1, 5}, {7, 5}});
    // An odd count: the lone last number holds after the last complete pair.
    expectTable(WAVE_PWL, {0, 0, 1, 2, 9}, {{0.5, 1}, {1, 9}, {3, 9}});
    // Equal times make a step: on it the first of them, after it the second.
    expectTable(WAVE_PWL, {0, 0, 1, 1, 1, 3, 2, 3}, {{0.5, 0.5}, {1, 1}, {1.5, 3}, {2, 3}});
    expectTable(WAVE_PWL, {0, 0, 1, 1, 1, 3}, {{1, 1}, {2, 3}});
}

// The points of a long pwl: at t = k the value k * k mod 17, for k = 0 to
// count - 1; an odd count adds a lone last number.
std::vector<double> longPwl(int count, bool lone)
{
    std::vector<double> c;
    for (int k = 0; k < count; k++) {
        c.push_back(k);
        c.push_back((k * k) % 17);
    }
    if (lone) c.push_back(99);
    return c;
}

TEST(Wave, LongPiecewiseLinearOnEveryPointAndBetween)
{
    constexpr int count = 2001;
    for (bool lone : {false, true}) {
        std::vector<double> c = longPwl(count, lone);
        double last = lone ? 99 : c[2 * count - 1];
        std::vector<Case> cases = {{-0.5, 0}, {count - 1, last}, {count + 5.0, last}};
        for (int k = 0; k + 1 < count; k++) {
            cases.push_back({double(k), c[2 * k + 1]});
            cases.push_back({k + 0.25, 0.75 * c[2 * k + 1] + 0.25 * c[2 * k + 3]});
        }
        expectTable(WAVE_PWL, c, cases);
    }
}

// ---------------------------------------------------------------------------
// Breakpoints: the corners each accepted corner schedules
// ---------------------------------------------------------------------------

struct Chain : ::testing::Test {
    CKTcircuit *ckt = nullptr;
    VSRCinstance here{};
    SRCview src = SRCviewOf(VSRC, &here);
    std::vector<double> coeffs;

    void SetUp() override
    {
        install();
        ASSERT_EQ(CKTinit(&ckt), 0);
        ckt->CKTfinalTime = 20.0;
        ckt->CKTstep = 0.1;
        ckt->CKTopt.minBreak = 1e-9;
        freshTable();
        ckt->CKTmode = MODE_TRANSIENT | INIT_TRANSIENT;
    }
    // The table of a run's start: {0, 20}.
    void freshTable()
    {
        CKTfreeBreaks(ckt);
        ckt->CKTbreaks = TMALLOC<double>(2);
        ckt->CKTbreaks[0] = 0.0;
        ckt->CKTbreaks[1] = 20.0;
        ckt->CKTbreakSize = 2;
    }
    void TearDown() override { CKTdestroy(ckt); }

    void wave(int type, std::vector<double> c)
    {
        coeffs = std::move(c);
        src.functionType = type;
        src.coeffs = coeffs.data();
        src.functionOrder = static_cast<int>(coeffs.size());
    }
    // Accepts a point on every breakpoint from time 0 to the final time, as
    // the transient does, and lists the breakpoints visited.
    std::vector<double> visit()
    {
        std::vector<double> seen;
        double t = 0.0;
        for (int guard = 0; guard < 100 && t < ckt->CKTfinalTime; guard++) {
            ckt->CKTtime = t;
            ckt->CKTbreak = 1;
            EXPECT_EQ(SRCaccept(ckt, src), 0);
            while (ckt->CKTbreaks[0] <= t && ckt->CKTbreakSize > 2)
                CKTclrBreak(ckt);
            if (ckt->CKTbreaks[0] <= t) CKTclrBreak(ckt);
            t = ckt->CKTbreaks[0];
            seen.push_back(t);
        }
        return seen;
    }
};

TEST_F(Chain, PulseCornersPeriodAfterPeriod)
{
    wave(WAVE_PULSE, {0, 1, 1, 1, 1, 2, 6});
    EXPECT_EQ(visit(), (std::vector<double>{1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20}));
}

TEST_F(Chain, PulseWithoutDelayStartsAtTheRise)
{
    wave(WAVE_PULSE, {0, 1, 0, 2, 2, 4, 10});
    EXPECT_EQ(visit(), (std::vector<double>{2, 6, 8, 10, 12, 16, 18, 20}));
}

TEST_F(Chain, PwlPointsFromBeforeTheFirst)
{
    wave(WAVE_PWL, {1, 0, 2, 1, 4, 1});
    EXPECT_EQ(visit(), (std::vector<double>{1, 2, 4, 20}));
}

TEST_F(Chain, LongPwlSchedulesTheNextPointFromEachPoint)
{
    constexpr int count = 2001;
    wave(WAVE_PWL, longPwl(count, false));
    ckt->CKTfinalTime = 5000.0;
    for (int k = 0; k < count; k++) {
        for (double t : {double(k), k + 0.5}) {
            ckt->CKTbreaks[0] = t;
            ckt->CKTbreaks[1] = 5000.0;
            ckt->CKTbreakSize = 2;
            ckt->CKTtime = t;
            ckt->CKTbreak = 1;
            ASSERT_EQ(SRCaccept(ckt, src), 0);
            // From a point or between points the next one; from the last, none.
            std::vector<double> want = {t, 5000.0};
            if (k + 1 < count) want = {t, k + 1.0, 5000.0};
            EXPECT_EQ(std::vector<double>(ckt->CKTbreaks, ckt->CKTbreaks + ckt->CKTbreakSize), want)
                << t;
            CKTfreeBreaks(ckt);
            ckt->CKTbreaks = TMALLOC<double>(2);
        }
    }
}

// An edge no longer than the smallest step is a jump: its end, which the
// table would merge into the corner reached, gives way to the point two
// smallest steps on, and from there the chain goes on to the next corner.
// The pulse starts at 1, is 2 wide with a period of 6; a pwl has a ramp at
// 1 and a repeated time at 3. Times are binary fractions, exact in sums.
TEST_F(Chain, EdgeNoLongerThanTheSmallestStepRestartsTwoSmallestStepsOn)
{
    using V = std::vector<double>;
    const double dm = 1.0 / 1024;
    ckt->CKTopt.delmin = dm;
    // The breakpoints of a period from `at` with edges e: its start, the
    // rise's end, the fall's start and end; for a jump the restart in place
    // of each edge's end.
    auto period = [&](double at, double e, bool jump) {
        double end = jump ? 2 * dm : e;
        return V{at, at + end, at + 2 + e, at + 2 + e + end};
    };
    const struct {
        const char *name;
        double edge;
        bool jump;
    } cases[] = {{"quarter", dm / 4, true}, {"equal", dm, true}, {"longer", 1.5 * dm, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freshTable();
        wave(WAVE_PULSE, {0, 1, 1, c.edge, c.edge, 2, 6});
        V want;
        for (double at : {1.0, 7.0, 13.0, 19.0}) {
            V p = period(at, c.edge, c.jump);
            want.insert(want.end(), p.begin(), at == 19.0 ? p.begin() + 2 : p.end());
        }
        want.push_back(20);
        EXPECT_EQ(visit(), want);
    }

    freshTable();
    wave(WAVE_PWL, {0, 0, 1, 0, 1 + dm / 4, 1, 3, 1, 3, 0, 5, 0});
    EXPECT_EQ(visit(), (V{1, 1 + 2 * dm, 3, 3 + 2 * dm, 5, 20}));
}

// A pulse of width 0 holds to its period's end and jumps back there: the
// end of the rise leads to the period's end (not to the width's, past the
// stop), and the period's end, a jump, to the restart two smallest steps
// on, from which the next rise's end follows. Rise 0.5, period 2.
TEST_F(Chain, PulseOfWidthZeroJumpsAtEachPeriodsEnd)
{
    const double dm = 1.0 / 1024;
    ckt->CKTopt.delmin = dm;
    wave(WAVE_PULSE, {0, 2, 0, 0.5, 0.5, 0, 2});
    std::vector<double> want = {0.5};
    for (double end = 2; end < 20; end += 2)
        want.insert(want.end(), {end, end + 2 * dm, end + 0.5});
    want.push_back(20);
    EXPECT_EQ(visit(), want);
}

// A period shorter than the rise, width and fall: the corner after the
// last one inside a period is the period's end, a jump (the point on it
// keeps the value before), then the restart two smallest steps on and the
// corners of the next period. Delay 1 in each.
TEST_F(Chain, PulseCutOffByItsPeriodJumpsAtEachPeriodsEnd)
{
    using V = std::vector<double>;
    const double dm = 1.0 / 1024;
    ckt->CKTopt.delmin = dm;
    const struct {
        const char *name;
        V coeffs;
        V firstPeriod; // from the delay's end to the period's end
    } cases[] = {
        // Rise 1..2, the width to 5.5 cut at 5; period 4.
        {"width", {0, 1, 1, 1, 1, 3.5, 4}, {1, 2, 5}},
        // Rise 1..2, high 2..3, the fall to 5 cut at 4; period 3.
        {"fall", {0, 1, 1, 1, 2, 1, 3}, {1, 2, 3, 4}},
        // The rise to 3 cut at 2.5; period 1.5.
        {"rise", {0, 1, 1, 2, 1, 1, 1.5}, {1, 2.5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freshTable();
        wave(WAVE_PULSE, c.coeffs);
        const double per = c.coeffs[6];
        V want;
        for (double base = 0; 1 + base < 20; base += per) {
            for (double t : c.firstPeriod) {
                // The delay's end after a jump is its restart.
                double at = base > 0 && t == 1 ? 1 + base + 2 * dm : t + base;
                if (at < 20) want.push_back(at);
            }
        }
        want.push_back(20);
        EXPECT_EQ(visit(), want);
    }
}

// Off a breakpoint a source only makes sure that its next corner is in the
// table (a corner merged into another's breakpoint must not end its chain);
// outside a transient and for functions without corners nothing is set.
TEST_F(Chain, OffBreakpointsOnlyTheNextCornerAndNothingOutsideTransient)
{
    using V = std::vector<double>;
    auto table = [&] { return V(ckt->CKTbreaks, ckt->CKTbreaks + ckt->CKTbreakSize); };
    wave(WAVE_PULSE, {0, 1, 1, 1, 1, 2, 6});
    ckt->CKTmode = MODE_DC_OP | INIT_JUNCTION;
    ckt->CKTbreak = 1;
    ASSERT_EQ(SRCaccept(ckt, src), 0);
    wave(WAVE_SINE, {0, 1, 1});
    ckt->CKTmode = MODE_TRANSIENT;
    ASSERT_EQ(SRCaccept(ckt, src), 0);
    EXPECT_EQ(table(), (V{0, 20}));

    // The pulse's corners: 1, 2, 4, 5, then 7, 8, ... (period 6).
    wave(WAVE_PULSE, {0, 1, 1, 1, 1, 2, 6});
    ckt->CKTbreak = 0;
    for (double t : {0.0, 1.5, 4.5, 5.5, 6.9, 13.0}) {
        ckt->CKTtime = t;
        ASSERT_EQ(SRCaccept(ckt, src), 0);
    }
    EXPECT_EQ(table(), (V{0, 1, 2, 5, 7, 14, 20}));
}

} // namespace
