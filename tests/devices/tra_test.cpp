// Lossless transmission line: a matched line delays a pulse, an open end
// doubles it, the DC through connection, the phase of the delay in AC, the
// delay's defaults and the refused impedance; the delay table over a long run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "devrun.h"
#include "simbench.h"
#include "simutil.h"
#include "testfe.h"
#include "tradefs.h"

using devrun::re;
using simrun::RawPlot;
using simrun::SimRun;

namespace {

SimRun simana(const std::string &caseName, const std::string &netlist)
{
    return devrun::run("tra_" + caseName, netlist);
}

// The value of a variable at time t, linear between the points of a run.
double at(const RawPlot &p, const std::string &v, double t)
{
    for (size_t i = 1; i < p.points.size(); i++) {
        double t0 = re(p, i - 1, "time"), t1 = re(p, i, "time");
        if (t <= t1) {
            double f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
            return re(p, i - 1, v) + f * (re(p, i, v) - re(p, i - 1, v));
        }
    }
    return re(p, p.points.size() - 1, v);
}

// A 1 V pulse behind 50 Ohm into a 50 Ohm line of 1 ns: the wave entering
// the line is half the source.
const char *pulseSource = "vs 1 0 pulse(0 1 1n 0.2n 0.2n 2n 20n)\n"
                          "rs 1 2 50\n";

TEST(LosslessLine, MatchedLineDelaysThePulse)
{
    SimRun r = simana("matched", std::string("matched\n") + pulseSource +
                                     "t1 2 0 3 0 z0=50 td=1n\n"
                                     "rl 3 0 50\n"
                                     ".tran 0.05n 8n\n"
                                     ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    double peak = 0;
    for (size_t i = 0; i < p->points.size(); i++) {
        double t = re(*p, i, "time");
        double out = re(*p, i, "V(3)");
        peak = std::max(peak, out);
        EXPECT_NEAR(out, t < 1e-9 ? 0.0 : at(*p, "V(2)", t - 1e-9), 2e-3) << t;
        EXPECT_NEAR(re(*p, i, "V(2)"), 0.5 * re(*p, i, "V(1)"), 1e-6) << t; // no reflection
    }
    EXPECT_NEAR(peak, 0.5, 1e-6);
}

TEST(LosslessLine, CornersBecomeBreakpointsOneDelayLater)
{
    // With tolerances that see a ramp start, each corner of the pulse at the
    // near end sets a breakpoint one delay later: the far end has time points
    // at 2, 2.2, 4.2 and 4.4 ns and follows the pulse exactly there.
    SimRun r = simana("corners", std::string("corners\n") + pulseSource +
                                     "t1 2 0 3 0 z0=50 td=1n rel=0.1 abs=0.1\n"
                                     "rl 3 0 50\n"
                                     ".tran 0.05n 6n\n"
                                     ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    for (double corner : {2.0e-9, 2.2e-9, 4.2e-9, 4.4e-9}) {
        size_t i = 0;
        while (i + 1 < p->points.size() && re(*p, i, "time") < corner - 1e-15)
            i++;
        EXPECT_NEAR(re(*p, i, "time"), corner, 1e-15);
        double want = corner == 2.2e-9 || corner == 4.2e-9 ? 0.5 : 0.0;
        EXPECT_NEAR(re(*p, i, "V(3)"), want, 1e-6) << corner;
    }
}

TEST(LosslessLine, OpenEndDoublesThePulse)
{
    SimRun r = simana("open", std::string("open\n") + pulseSource +
                                  "t1 2 0 3 0 z0=50 td=1n\n"
                                  "rl 3 0 1g\n"
                                  ".tran 0.05n 8n\n"
                                  ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    // The far end sees twice the incident 0.5 V one delay later; the
    // reflection comes back to the matched source end after two delays and
    // adds to what the source still sends.
    EXPECT_NEAR(at(*p, "V(3)", 0.9e-9), 0.0, 1e-6);
    EXPECT_NEAR(at(*p, "V(3)", 2.6e-9), 1.0, 1e-3);
    EXPECT_NEAR(at(*p, "V(3)", 3.6e-9), 1.0, 1e-3);
    EXPECT_NEAR(at(*p, "V(2)", 2.6e-9), 0.5, 1e-3);
    EXPECT_NEAR(at(*p, "V(2)", 3.1e-9), 0.75, 2e-2);
    EXPECT_NEAR(at(*p, "V(2)", 4.6e-9), 0.5, 1e-3);
    EXPECT_NEAR(at(*p, "V(2)", 6.0e-9), 0.0, 1e-3);
    EXPECT_NEAR(at(*p, "V(3)", 7.0e-9), 0.0, 1e-3);
}

TEST(LosslessLine, DcThroughConnectionAndAcPhase)
{
    SimRun r = simana("dc_ac", "dc and ac\n"
                               "vs 1 0 dc 2 ac 1\n"
                               "rs 1 2 50\n"
                               "t1 2 0 3 0 z0=50 td=1n\n"
                               "rl 3 0 50\n"
                               ".op\n"
                               ".ac lin 1 250meg 250meg\n"
                               ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    EXPECT_NEAR(re(*op, 0, "V(2)"), 1.0, 1e-9);
    EXPECT_NEAR(re(*op, 0, "V(3)"), re(*op, 0, "V(2)"), 1e-9);
    EXPECT_NEAR(re(*op, 0, "t1#i1"), -re(*op, 0, "t1#i2"), 1e-15);
    // Matched at a quarter wavelength: the far end lags by 90 degrees.
    const RawPlot *ac = r.plot("AC Analysis");
    ASSERT_NE(ac, nullptr);
    std::complex<double> gain = ac->at(0, "V(3)") / ac->at(0, "V(2)");
    EXPECT_NEAR(std::abs(gain - std::complex<double>(0.0, -1.0)), 0.0, 1e-9);
    EXPECT_NEAR(std::abs(ac->at(0, "V(2)")), 0.5, 1e-9);
}

TEST(LosslessLine, InitialConditionsWithUic)
{
    // "ic" of three values: v1, i1, v2; i2 stays 0. Port 1's source starts
    // at v2, so the open far end sees nothing new before the delay.
    SimRun r = simana("uic", "uic\n"
                             "rs 1 0 50\n"
                             "t1 1 0 2 0 z0=50 td=1n ic=1 0 2\n"
                             "rl 2 0 50\n"
                             ".tran 0.05n 0.5n uic\n"
                             ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    // Port 1: 50 Ohm to ground in series with z0 and the source v2 = 2 V.
    EXPECT_NEAR(at(*p, "V(1)", 0.3e-9), 1.0, 1e-6);
    // Port 2's source starts at v1 + z0 i1 = 1 V, into 50 Ohm.
    EXPECT_NEAR(at(*p, "V(2)", 0.3e-9), 0.5, 1e-6);
}

TEST(LosslessLine, DelayDefaultsAndRefusedValues)
{
    simtest::Bench b;
    GENinstance *t1 = b.add("Tranline", "t1", {"1", "0", "2", "0"}, {{"z0", testfe::real(50)}});
    GENinstance *t2 = b.add("Tranline", "t2", {"1", "0", "3", "0"},
                            {{"z0", testfe::real(50)}, {"nl", testfe::real(0.5)}});
    b.add("Vsource", "vs", {"1", "0"}, {{"dc", testfe::real(1.0)}});
    b.R("r2", "2", "0", 50);
    b.R("r3", "3", "0", 50);
    EXPECT_EQ(b.set(t1, "z0", 0.0), ERR_PARAMETER_VALUE);
    EXPECT_EQ(b.set(t1, "f", 0.0), ERR_PARAMETER_VALUE);
    IFvalue four{};
    double ics[5] = {1, 2, 3, 4, 5};
    four.v.numValue = 5;
    four.v.vec.rVec = ics;
    EXPECT_EQ(b.set(t1, "ic", four), ERR_BAD_PARAMETER);
    b.job("OP");
    ASSERT_EQ(b.run(), 0);
    EXPECT_DOUBLE_EQ(b.ask(t1, "td"), 2.5e-10);
    EXPECT_DOUBLE_EQ(b.ask(t2, "td"), 0.5e-9);
    EXPECT_EQ(b.ask(t1, "rel"), 1.0);
}

TEST(LosslessLine, MissingImpedanceStopsTheRun)
{
    SimRun r = simana("no_z0", "no z0\n"
                               "vs 1 0 dc 1\n"
                               "t1 1 0 2 0 td=1n\n"
                               "rl 2 0 50\n"
                               ".op\n"
                               ".end\n");
    EXPECT_NE(r.messages.find("t1: transmission line z0 must be given"), std::string::npos)
        << r.messages;
    SimRun z = simana("zero_z0", "zero z0\n"
                                 "vs 1 0 dc 1\n"
                                 "t1 1 0 2 0 z0=0 td=1n\n"
                                 "rl 2 0 50\n"
                                 ".op\n"
                                 ".end\n");
    EXPECT_NE(z.messages.find("parameter value out of range or the wrong type"), std::string::npos)
        << z.messages;
}

// The delay table after each accepted point, against a table kept by the
// rule itself (drop all but two entries before the first one within one
// delay by moving the rest down; append a point more than minBreak after
// the newest), over thousands of points of uneven steps, some closer than
// minBreak: the same entries, and room for at most three times the most
// entries the delay held (so the table does not grow with the run).
TEST(LosslessLine, DelayTableKeepsWhatTheDelayNeeds)
{
    testfe::install();
    CKTcircuit *ckt = nullptr;
    ASSERT_EQ(CKTinit(&ckt), 0);
    ckt->CKTfinalTime = 1.0;
    ckt->CKTopt.minBreak = 1e-6;
    CKTfreeBreaks(ckt);
    ckt->CKTbreaks = TMALLOC<double>(2);
    ckt->CKTbreaks[0] = 0.0;
    ckt->CKTbreaks[1] = 1.0;
    ckt->CKTbreakSize = 2;
    double rhs[5] = {};
    ckt->CKTrhsOld = rhs;

    TRAmodel model{};
    TRAinstance line{};
    line.TRAmodPtr = &model;
    model.TRAinstances = &line;
    line.TRAposNode1 = 1;
    line.TRAposNode2 = 2;
    line.TRAbranch1 = 3;
    line.TRAbranch2 = 4;
    line.TRAz0 = 50.0;
    line.TRAtd = 1e-2;
    line.TRArel = line.TRAabs = 1.0;
    line.TRAdelays = TMALLOC<double>(15);
    line.TRAmaxDelay = 4;
    line.TRAlastDelay = 2;
    using Entry = std::array<double, 3>;
    std::vector<Entry> want;
    for (int k = 0; k < 3; k++) {
        want.push_back({(k - 2) * line.TRAtd, 0.0, 0.0});
        for (int j = 0; j < 3; j++)
            line.TRAdelays[3 * k + j] = want.back()[j];
    }

    GENmodel *models = reinterpret_cast<GENmodel *>(&model);
    double t = 0.0, step = 0.0;
    size_t most = 0;
    unsigned seed = 12345;
    for (int point = 0; point < 5000; point++) {
        seed = seed * 1103515245u + 12345u;
        // Steps of 0.5 us (under minBreak) or of 10 us to 0.2 ms: 50 to 1,000
        // entries in a delay of 10 ms.
        double next = (seed >> 16) % 8 == 0 ? 0.5e-6 : 1e-5 + 1.9e-4 * ((seed >> 8) % 256) / 255.0;
        ckt->CKTdeltaOld[1] = step;
        step = ckt->CKTdeltaOld[0] = next;
        t += next;
        ckt->CKTtime = t;
        rhs[1] = std::sin(3000 * t);
        rhs[2] = std::cos(2000 * t);
        rhs[3] = 1e-3 * std::sin(700 * t);
        rhs[4] = -1e-3 * std::cos(500 * t);
        ASSERT_EQ(TRAaccept(ckt, models), 0) << t;

        if (t - line.TRAtd > want[2][0]) {
            size_t i = 2;
            while (i + 1 < want.size() && t > line.TRAtd + want[i][0])
                i++;
            want.erase(want.begin(), want.begin() + static_cast<long>(i - 2));
        }
        if (t - want.back()[0] > ckt->CKTopt.minBreak)
            want.push_back({t, rhs[2] + 50.0 * rhs[4], rhs[1] + 50.0 * rhs[3]});
        most = std::max(most, want.size());

        ASSERT_EQ(line.TRAlastDelay + 1, static_cast<int>(want.size())) << t;
        IFvalue delays{};
        ASSERT_EQ(TRAask(ckt, reinterpret_cast<GENinstance *>(&line), TRA_DELAY, &delays, nullptr),
                  0);
        ASSERT_EQ(delays.v.numValue, line.TRAlastDelay);
        for (int n = 0; n < delays.v.numValue; n++)
            ASSERT_EQ(delays.v.vec.rVec[n], want[static_cast<size_t>(n / 3)][n % 3]) << t;
        txfree(delays.v.vec.rVec);
        // The newest entries, which the ask does not reach.
        const double *newest = line.TRAdelays + 3 * (line.TRAfirstDelay + line.TRAlastDelay);
        for (int j = 0; j < 3; j++)
            ASSERT_EQ(newest[j], want.back()[static_cast<size_t>(j)]) << t;
    }
    EXPECT_GT(most, 50u);
    EXPECT_LE(line.TRAmaxDelay + 1, static_cast<int>(3 * most + 5));
    txfree(line.TRAdelays);
    ckt->CKTrhsOld = nullptr;
    CKTdestroy(ckt);
}

} // namespace
