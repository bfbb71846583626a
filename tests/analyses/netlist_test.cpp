// Transient, AC, noise and pole-zero analyses through the simana program:
// netlists in, raw data and messages out, checked against worked values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "scratch.h"
#include "simrun.h"

using simrun::RawPlot;
using simrun::SimRun;

namespace {

// The text with its line ends as line feeds.
std::string lines(std::string text)
{
    std::erase(text, '\r');
    return text;
}

SimRun simana(const std::string &caseName, const std::string &netlist)
{
    return simrun::runProgram(SIMANA_EXE, WorkFolder(caseName), netlist);
}

TEST(Netlist, RcStepWithUic)
{
    SimRun r = simana("rc_step", "rc step\n"
                                 "v1 1 0 dc 1\n"
                                 "r1 1 2 1k\n"
                                 "c1 2 0 1u\n"
                                 ".tran 10u 2m uic\n"
                                 ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr) << r.messages;
    ASSERT_GT(p->points.size(), 10u);
    EXPECT_EQ(p->at(p->points.size() - 1, "time").real(), 2e-3);
    for (size_t i = 1; i < p->points.size(); i++) {
        double t = p->at(i, "time").real();
        EXPECT_NEAR(p->at(i, "V(2)").real(), 1.0 - std::exp(-t / 1e-3), 2e-3) << t;
    }
}

TEST(Netlist, RcLowPassDecadeSweep)
{
    SimRun r = simana("rc_ac", "rc low pass\n"
                               "v1 1 0 dc 0 ac 1\n"
                               "r1 1 2 1k\n"
                               "c1 2 0 1u\n"
                               ".ac dec 10 1 1k\n"
                               ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("AC Analysis");
    ASSERT_NE(p, nullptr) << r.messages;
    EXPECT_TRUE(p->complex);
    ASSERT_EQ(p->points.size(), 31u);
    EXPECT_NEAR(p->at(20, "frequency").real(), 100.0, 1e-9);
    EXPECT_NEAR(std::abs(p->at(20, "V(2)")), 0.846733, 1e-6);
    EXPECT_NEAR(std::arg(p->at(20, "V(2)")) * 180.0 / M_PI, -32.142, 1e-3);
}

TEST(Netlist, DividerNoiseHasBothPlots)
{
    SimRun r = simana("divider_noise", "divider noise\n"
                                       "v1 1 0 dc 0 ac 1\n"
                                       "r1 1 2 1k\n"
                                       "r2 2 0 1k\n"
                                       ".noise v(2) v1 dec 5 10 10k\n"
                                       ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    ASSERT_EQ(r.plots.size(), 2u) << r.messages;
    const RawPlot &dens = r.plots[0];
    ASSERT_EQ(dens.points.size(), 16u);
    for (size_t i = 0; i < dens.points.size(); i++)
        EXPECT_NEAR(dens.at(i, "onoise_spectrum").real(), 8.28788e-18, 1e-22);
    const RawPlot &total = r.plots[1];
    ASSERT_EQ(total.points.size(), 1u);
    EXPECT_NEAR(total.at(0, "onoise_total").real(), 8.28788e-18 * 9990.0,
                1e-5 * 8.28788e-18 * 9990.0);
}

// The two runs of a noise analysis.
const char *const kNoiseDensity = "Noise Spectral Density Curves - (V^2 or A^2)/Hz";
const char *const kNoiseTotal = "Integrated Noise - V^2 or A^2";

// Seen from the input of an RC low-pass, the resistor's noise is 4kTR at
// every frequency (the gain falls as the output noise does), so the input
// total from 1 Hz to 100 kHz is 4kTR (1e5 - 1), however few the points.
TEST(Netlist, InputNoiseTotalOfAnRcLowPass)
{
    const double density = 4 * 1.3806226e-23 * 300.15 * 1e3;
    EXPECT_NEAR(density, 1.65758e-17, 1e-22);
    const double total = density * (1e5 - 1);
    EXPECT_NEAR(total, 1.65756e-12, 1e-17);
    for (const char *sweep : {"dec 2 1 100k", "dec 5 1 100k 1", "dec 20 1 100k"}) {
        SimRun r = simana("rc_inoise", std::string("rc low pass\n"
                                                   "vin in 0 dc 0 ac 1\n"
                                                   "r1 in out 1k\n"
                                                   "c1 out 0 1u\n"
                                                   ".noise v(out) vin ") +
                                           sweep + "\n.end\n");
        ASSERT_EQ(r.exitCode, 0) << r.messages;
        const RawPlot *dens = r.plot(kNoiseDensity);
        const RawPlot *sum = r.plot(kNoiseTotal);
        ASSERT_NE(dens, nullptr) << sweep;
        ASSERT_NE(sum, nullptr) << sweep;
        for (size_t i = 0; i < dens->points.size(); i++)
            EXPECT_NEAR(dens->at(i, "inoise_spectrum").real(), density, 1e-9 * density) << sweep;
        EXPECT_NEAR(sum->at(0, "inoise_total").real(), total, 1e-9 * total) << sweep;
        // With a summary the resistor's own input total is the whole.
        if (sum->var("inoise_total_r1") >= 0) {
            EXPECT_NEAR(sum->at(0, "inoise_total_r1").real(), total, 1e-9 * total) << sweep;
        }
    }
}

// The same with a diode's shot noise at the output: a current into the
// output node is referred to the input by the resistor alone, so every
// source's input density is flat and its total is the density times the band.
// By hand the diode (is 1e-14) sits at 0.629424 V and carries 1 mA less
// the resistor's share, 0.370576 mA: 2q 0.370576m (1k)^2 + 4kT 1k.
TEST(Netlist, InputNoiseTotalOfASemiconductorSource)
{
    SimRun r = simana("diode_inoise", "diode at an rc low pass\n"
                                      "vin in 0 dc 0 ac 1\n"
                                      "r1 in out 1k\n"
                                      "c1 out 0 1u\n"
                                      "i1 0 out 1m\n"
                                      "d1 out 0 dm\n"
                                      ".model dm d\n"
                                      ".noise v(out) vin dec 5 1 100k 1\n"
                                      ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *dens = r.plot(kNoiseDensity);
    const RawPlot *sum = r.plot(kNoiseTotal);
    ASSERT_NE(dens, nullptr);
    ASSERT_NE(sum, nullptr);
    const double hand = 2 * 1.6021918e-19 * 0.370576e-3 * 1e6 + 4 * 1.3806226e-23 * 300.15 * 1e3;
    EXPECT_NEAR(hand, 1.35322e-16, 1e-21);
    const double input = dens->at(0, "inoise_spectrum").real();
    EXPECT_NEAR(input, hand, 1e-5 * hand);
    for (size_t i = 0; i < dens->points.size(); i++)
        EXPECT_NEAR(dens->at(i, "inoise_spectrum").real(), input, 1e-9 * input);
    const double total = input * (1e5 - 1);
    EXPECT_NEAR(sum->at(0, "inoise_total").real(), total, 1e-9 * total);
    EXPECT_NEAR(sum->at(0, "inoise_total_d1").real() + sum->at(0, "inoise_total_r1").real(), total,
                1e-9 * total);
}

// A resistor at 100 C in a circuit at 27 C: 1k with tc1 1e-3 is 1073 Ohm
// there, and its thermal noise is that of 373.15 K, 4k 373.15 1073 at the
// output (the 1e12 Ohm to ground adds 1e-26).
TEST(Netlist, ResistorNoiseAtItsOwnTemperature)
{
    const double density = 4 * 1.3806226e-23 * 373.15 * 1073.0;
    EXPECT_NEAR(density, 2.21115e-17, 1e-22);
    SimRun r = simana("res_temp_noise", "resistor at 100 C\n"
                                        "vin in 0 dc 0 ac 1\n"
                                        "r1 in out 1k rm temp=100\n"
                                        "r2 out 0 1e12\n"
                                        ".model rm r tc1=1e-3\n"
                                        ".noise v(out) vin lin 1 1k 1k\n"
                                        ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *dens = r.plot(kNoiseDensity);
    ASSERT_NE(dens, nullptr) << r.messages;
    ASSERT_EQ(dens->points.size(), 1u);
    EXPECT_NEAR(dens->at(0, "onoise_spectrum").real(), density, 1e-6 * density);
}

// A semiconductor device given temp=100 in a circuit at 27 C is the same
// device as in a circuit at 100 C: each of its noise sources, its thermal
// ones among them, gives the same density either way.
TEST(Netlist, SemiconductorNoiseAtTheInstanceTemperature)
{
    struct Case {
        const char *name;
        const char *circuit; // the device card ends the first line, "temp=100" follows
        const char *device;
        std::vector<const char *> sources;
    };
    const Case cases[] = {
        {"diode",
         "d1 a 0 dm\n"
         "i1 0 a dc 1m ac 1\n"
         ".model dm d rs=10 kf=1e-14\n"
         ".noise v(a) i1 lin 1 1k 1k 1\n",
         "d1",
         {"_rs", "_id", "_1overf", ""}},
        {"bjt",
         "q1 c b 0 qm\n"
         "vcc vcc 0 5\n"
         "rl vcc c 1k\n"
         "ib 0 b dc 10u ac 1\n"
         ".model qm npn bf=100 rb=100 rc=10 re=1\n"
         ".noise v(c) ib lin 1 1k 1k 1\n",
         "q1",
         {"_rc", "_rb", "_re", "_ic", "_ib", "_1overf", ""}},
        {"jfet",
         "j1 d g 0 jm\n"
         "vg g 0 dc -1 ac 1\n"
         "vdd vdd 0 10\n"
         "rl vdd d 10k\n"
         ".model jm njf rd=10 rs=20\n"
         ".noise v(d) vg lin 1 1k 1k 1\n",
         "j1",
         {"_rd", "_rs", "_id", "_1overf", ""}},
        {"mos",
         "m1 d g 0 0 mm\n"
         "vg g 0 dc 2 ac 1\n"
         "vdd vdd 0 10\n"
         "rl vdd d 10k\n"
         ".model mm nmos level=1 vto=1 kp=2e-5 rd=10 rs=20\n"
         ".noise v(d) vg lin 1 1k 1k 1\n",
         "m1",
         {"_rd", "_rs", "_id", "_1overf", ""}},
    };
    for (const Case &c : cases) {
        std::string body = c.circuit;
        std::string card = body.substr(0, body.find('\n'));
        std::string rest = body.substr(body.find('\n') + 1);
        SimRun own =
            simana(std::string("temp_own_") + c.name,
                   std::string("instance at 100 C\n") + card + " temp=100\n" + rest + ".end\n");
        SimRun hot = simana(std::string("temp_hot_") + c.name, std::string("circuit at 100 C\n") +
                                                                   card + "\n" + rest +
                                                                   ".options temp=100\n.end\n");
        ASSERT_EQ(own.exitCode, 0) << own.messages;
        ASSERT_EQ(hot.exitCode, 0) << hot.messages;
        const RawPlot *a = own.plot(kNoiseDensity);
        const RawPlot *b = hot.plot(kNoiseDensity);
        ASSERT_NE(a, nullptr) << own.messages;
        ASSERT_NE(b, nullptr) << hot.messages;
        for (const char *suffix : c.sources) {
            std::string col = std::string("onoise_") + c.device + suffix;
            ASSERT_GE(a->var(col), 0) << col;
            double want = b->at(0, col).real();
            EXPECT_NEAR(a->at(0, col).real(), want, 1e-9 * std::fabs(want)) << col;
        }
    }
}

TEST(Netlist, SeriesRlcPoles)
{
    SimRun r = simana("rlc_pz", "series rlc\n"
                                "v1 1 0 dc 0 ac 1\n"
                                "r1 1 2 10\n"
                                "l1 2 3 1m\n"
                                "c1 3 0 1u\n"
                                ".pz 1 0 3 0 vol pol\n"
                                ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    ASSERT_EQ(r.plots.size(), 1u) << r.messages;
    const RawPlot &p = r.plots[0];
    ASSERT_EQ(p.vars.size(), 2u);
    std::complex<double> pole = p.at(0, p.vars[0]);
    EXPECT_NEAR(pole.real(), -5000.0, 0.05);
    EXPECT_NEAR(std::fabs(pole.imag()), 31224.99, 0.05);
    EXPECT_EQ(p.at(0, p.vars[1]), std::conj(pole));
}

TEST(Netlist, CoupledInductorsAndControlledSources)
{
    SimRun r = simana("coupled", "coupled and controlled\n"
                                 "v1 1 0 dc 0 ac 1\n"
                                 "r1 1 2 1\n"
                                 "l1 2 0 1m\n"
                                 "l2 3 0 4m\n"
                                 "r2 3 0 1meg\n"
                                 "k1 l1 l2 1\n"
                                 "e1 4 0 3 0 0.5\n"
                                 "r4 4 0 1k\n"
                                 "h1 5 0 v1 1k\n"
                                 "r5 5 0 1k\n"
                                 ".ac lin 1 10k 10k\n"
                                 ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("AC Analysis");
    ASSERT_NE(p, nullptr) << r.messages;
    std::complex<double> v2 = p->at(0, "V(2)"), v3 = p->at(0, "V(3)");
    EXPECT_NEAR(std::abs(v3 / v2), 2.0, 1e-4); // sqrt(L2 / L1)
    EXPECT_NEAR(std::abs(p->at(0, "V(4)") - 0.5 * v3), 0.0, 1e-9);
    EXPECT_NEAR(std::abs(p->at(0, "V(5)") - 1e3 * p->at(0, "v1#branch")), 0.0, 1e-9);
}

TEST(Netlist, CouplingToAMissingInductorIsReportedNotACrash)
{
    SimRun r = simana("missing_inductor", "missing inductor\n"
                                          "v1 1 0 dc 1\n"
                                          "r1 1 2 1k\n"
                                          "l1 2 0 1m\n"
                                          "k1 l1 lx 0.5\n"
                                          ".tran 1u 10u\n"
                                          ".end\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(lines(r.messages), "Warning: k1: coupling to non-existant inductor lx.\n"
                                 "doAnalyses: No such parameter on this device\n"
                                 "run simulation(s) aborted\n");
}

// What the user reads for two bad inputs: a highest order the transient
// cannot use is refused where it is set and the run goes on with order 2; a
// pwl source whose times go back is named, and no transient runs.
TEST(Netlist, BadOrderAndBackwardPwlGetClearMessages)
{
    SimRun order = simana("maxord_one", "maxord one\n"
                                        ".options maxord=1\n"
                                        "v1 1 0 pwl 0 0 1m 1\n"
                                        "r1 1 0 1k\n"
                                        ".tran 0.1m 1m\n"
                                        ".end\n");
    EXPECT_NE(order.messages.find("option maxord must lie between 2 and 6"), std::string::npos)
        << order.messages;
    ASSERT_NE(order.plot("Transient Analysis"), nullptr) << order.messages;

    SimRun pwl = simana("pwl_back", "pwl back\n"
                                    "v1 1 0 pwl 0 0 2m 1 1m 2\n"
                                    "r1 1 0 1k\n"
                                    ".tran 0.1m 3m\n"
                                    ".end\n");
    EXPECT_NE(pwl.messages.find("v1: pwl time points must not decrease"), std::string::npos)
        << pwl.messages;
    EXPECT_EQ(pwl.messages.find("breakpoint in the past"), std::string::npos) << pwl.messages;
    EXPECT_EQ(pwl.plot("Transient Analysis"), nullptr);
}

// The input of 1 kOhm and 1 nF (RC = 1 us) jumps to `level` at `time`.
struct Jump {
    double time, level;
};

// v(out) of a run whose input starts at `start` and jumps as listed, each
// jump long after the one before: by hand it settles from the level before
// each jump to the one after as exp(-(t - jump) / 1 us), never beyond 0 and
// 1 V, and a point lies on each jump holding the level before it.
void expectRcFollowsJumps(const SimRun &r, double start, const std::vector<Jump> &jumps)
{
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr) << r.messages;
    std::vector<bool> onJump(jumps.size());
    double worst = 0, low = 1, high = 0;
    for (size_t i = 0; i < p->points.size(); i++) {
        double t = p->at(i, "time").real(), v = p->at(i, "out").real();
        double level = start, hand = start;
        for (size_t j = 0; j < jumps.size() && jumps[j].time <= t; j++) {
            if (jumps[j].time == t) {
                onJump[j] = true;
                // After an earlier jump the run keeps a residue of its
                // settling (1.5e-5 V 4 ms after a rise).
                EXPECT_NEAR(v, level, j == 0 ? 1e-9 : 1e-4) << "on the jump at " << t;
                break;
            }
            hand =
                jumps[j].level + (level - jumps[j].level) * std::exp(-(t - jumps[j].time) / 1e-6);
            level = jumps[j].level;
        }
        worst = std::max(worst, std::fabs(v - hand));
        low = std::min(low, v);
        high = std::max(high, v);
    }
    for (size_t j = 0; j < jumps.size(); j++)
        EXPECT_TRUE(onJump[j]) << "no point on the jump at " << jumps[j].time;
    EXPECT_LT(worst, 0.02);
    EXPECT_GT(low, -1e-3);
    EXPECT_LT(high, 1 + 1e-3);
}

std::string fastRc(const char *title, const char *source)
{
    return std::string(title) + "\n" + source + "c1 out 0 1n\n.tran 1m 10m\n.end\n";
}

// A pwl that repeats a time jumps there: into 1 kOhm and 1 nF (RC = 1 us),
// the print step 1 ms, a jump at 1 ms up from 0 to 1 V, down from 1 to 0 V,
// and the same rise of a current source (1 mA into 1 kOhm || 1 nF). By hand
// v(out) = 1 - exp(-(t - 1 ms) / 1 us) after the rise and its mirror after
// the fall. Taken as a steep edge, the jump gives what a 1 ps ramp does
// (within 0.011 V); the step after it as long as after any breakpoint
// overshot to 1.113 V.
TEST(Netlist, PwlJumpIntoAFastRcFollowsTheExponential)
{
    const struct {
        const char *name, *source;
        bool rise;
    } cases[] = {
        {"pwl_rise", "v1 in 0 pwl(0 0 1m 0 1m 1 100 1)\nr1 in out 1k\n", true},
        {"pwl_fall", "v1 in 0 pwl(0 1 1m 1 1m 0 100 0)\nr1 in out 1k\n", false},
        {"pwl_current", "i1 0 out pwl(0 0 1m 0 1m 1m 100 1m)\nr1 out 0 1k\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectRcFollowsJumps(simana(c.name, fastRc("pwl jump", c.source)), c.rise ? 0 : 1,
                             {{1e-3, c.rise ? 1.0 : 0.0}});
    }
}

// An edge no longer than the smallest step (here 1e-9 of the 0.2 ms largest
// step, 0.2 ps) is a jump too: the pulse 0 to 1 V at 1 ms, 4 ms wide, with
// rise and fall of 0.1 ps down to 1 fs, the same from time 0 and from a
// current source, and a pwl ramp of 10 fs up and down. Into 1 kOhm and 1 nF
// each follows the exponential as a repeated pwl time does. With the edge's
// end merged into the corner before it, the step after that corner
// overshot to 1.113 V and undershot the fall to -0.11 V, 0.199 V off at
// worst (0.672 V where 1 - exp(-2.048) = 0.871 V at 1.002048 ms).
TEST(Netlist, EdgeShorterThanTheSmallestStepIsAJump)
{
    const struct {
        const char *name, *source;
        std::vector<Jump> jumps;
    } cases[] = {
        // The fall begins where the width ends, at TD + TR + PW.
        {"pulse_100fs",
         "v1 in 0 pulse(0 1 1m 1e-13 1e-13 4m 10m)\nr1 in out 1k\n",
         {{1e-3, 1}, {1e-3 + 1e-13 + 4e-3, 0}}},
        {"pulse_10fs",
         "v1 in 0 pulse(0 1 1m 1e-14 1e-14 4m 10m)\nr1 in out 1k\n",
         {{1e-3, 1}, {1e-3 + 1e-14 + 4e-3, 0}}},
        {"pulse_1fs",
         "v1 in 0 pulse(0 1 1m 1e-15 1e-15 4m 10m)\nr1 in out 1k\n",
         {{1e-3, 1}, {1e-3 + 1e-15 + 4e-3, 0}}},
        {"pulse_at_0",
         "v1 in 0 pulse(0 1 0 1e-14 1e-14 4m 10m)\nr1 in out 1k\n",
         {{0, 1}, {1e-14 + 4e-3, 0}}},
        {"pulse_current",
         "i1 0 out pulse(0 1m 1m 1e-14 1e-14 4m 10m)\nr1 out 0 1k\n",
         {{1e-3, 1}, {1e-3 + 1e-14 + 4e-3, 0}}},
        {"pwl_ramp",
         "v1 in 0 pwl(0 0 1m 0 1.00000000001m 1 5m 1 5.00000000001m 0 10m 0)\n"
         "r1 in out 1k\n",
         {{1e-3, 1}, {5e-3, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectRcFollowsJumps(simana(c.name, fastRc("short edge", c.source)), 0, c.jumps);
    }
}

// Analysis cards with values that cannot make a run: each ends with its own
// message and exit code, never a hang or a crash. A job refused while the
// deck is read leaves the card's error and a run of nothing (exit code 0);
// one refused when it is run aborts the run (exit code 1); an option out of
// range keeps its value and the run goes on.
TEST(Netlist, UnusableAnalysisCardsEndWithAMessage)
{
    const std::string outOfRange = "doAnalyses: parameter value out of range or the wrong type\n"
                                   "run simulation(s) aborted\n";
    auto tranRefused = [&](const std::string &reason) {
        return "Fatal error: Transient Analysis: " + reason + "; analysis not run\n" + outOfRange;
    };
    const std::string maxord = "Warning: option maxord must lie between 2 and 6; it keeps its "
                               "value\nsetAnalysisParm(options): parameter value out of range or "
                               "the wrong type\n";
    const struct {
        const char *card;
        int exitCode;
        std::string messages;
    } cases[] = {
        {".tran 0 1m\n", 1, tranRefused("tstep 0 s is not positive")},
        {".tran 1u 0\n", 1, tranRefused("tstop 0 s is not after time 0")},
        {".tran 1u 1m 2m\n", 1, tranRefused("tstart 0.002 s is not before tstop 0.001 s")},
        {".tran -1u 1m\n", 1, tranRefused("tstep -1e-06 s is not positive")},
        {".ac dec 0 0 0\n", 0,
         "Error on line 5 : .ac dec 0 0 0\n\tparameter value out of range or the wrong type\n"},
        {".noise v(2) v1 dec 0 1 1k\n", 1, outOfRange},
        {".noise v(2) v1 oct 0 1 1k\n", 1, outOfRange},
        {".noise v(2) r1 dec 1 1 1k\n", 1,
         "Fatal error: Noise Analysis: input source r1 is no independent source; analysis not run\n"
         "doAnalyses: Not found\nrun simulation(s) aborted\n"},
        {".pz 1 1 2 0 vol pz\n", 1,
         "doAnalyses: input or output shorted\nrun simulation(s) aborted\n"},
        {".pz 1 0 1 0 vol pol\n", 1,
         "doAnalyses: transfer function is 1\nrun simulation(s) aborted\n"},
        // A word naming a node or a number where a flag stands is unknown.
        {".pz 1 0 2 0 nodeg pz\n", 0,
         "Error on line 5 : .pz 1 0 2 0 nodeg pz\n\tNo such parameter on this device\n"},
        {".ac start 10 1 1k\n", 1,
         "Error on line 5 : .ac start 10 1 1k\n\tNo such parameter on this device\n"
         "doAnalyses: No such parameter on this device\nrun simulation(s) aborted\n"},
        {".options maxord=1\n.tran 1u 10u\n", 0, maxord},
        {".options maxord=9\n.tran 1u 10u\n", 0, maxord},
    };
    int k = 0;
    for (const auto &c : cases) {
        std::string deck = std::string("unusable card\n"
                                       "v1 1 0 dc 1 ac 1\n"
                                       "r1 1 2 1k\n"
                                       "c1 2 0 1u\n") +
                           c.card + ".end\n";
        SimRun r = simana(std::string("unusable_").append(std::to_string(k++)), deck);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.card;
        EXPECT_EQ(lines(r.messages), c.messages) << c.card;
    }
}

// A transient from initial conditions starts every node left out of .ic at
// 0 V, supplies included, and the devices' initial voltages and charges
// follow: a supply switched on at time 0 into an uncharged capacitor, the
// power-up that uic runs are made for. By hand: 5 V through 1 nF into 1 kOhm
// gives v(x) = 5 exp(-t / 1 us) from the first point on; with .ic v(x)=2 the
// capacitor holds -2 V, so v(x) starts at 7 V and decays as 7 exp(-t / 1 us).
TEST(Netlist, UicStartsTheNodesLeftOutOfIcAt0V)
{
    const struct {
        const char *name;
        const char *ic;
        double x0; // v(x) at time 0
        double x1; // v(x) just after: the supply's step across the capacitor
    } cases[] = {
        {"uic_power_up", "", 0.0, 5.0},
        {"uic_power_up_ic", ".ic v(x)=2\n", 2.0, 7.0},
    };
    for (const auto &c : cases) {
        std::string deck = std::string("uic power-up\nvdd 1 0 5\nc1 1 x 1n\nr1 x 0 1k\n") + c.ic +
                           ".tran 0.01u 5u uic\n.end\n";
        SimRun r = simana(c.name, deck);
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.messages;
        const RawPlot *p = r.plot("Transient Analysis");
        ASSERT_NE(p, nullptr) << c.name;
        ASSERT_GT(p->points.size(), 100u) << c.name;
        EXPECT_EQ(p->at(0, "time").real(), 0.0) << c.name;
        EXPECT_EQ(p->at(0, "V(1)").real(), 0.0) << c.name;
        EXPECT_EQ(p->at(0, "x").real(), c.x0) << c.name;
        EXPECT_EQ(p->at(p->points.size() - 1, "time").real(), 5e-6) << c.name;
        for (size_t i = 1; i < p->points.size(); i++) {
            double t = p->at(i, "time").real();
            EXPECT_EQ(p->at(i, "V(1)").real(), 5.0) << c.name << " at " << t;
            EXPECT_NEAR(p->at(i, "x").real(), c.x1 * std::exp(-t / 1e-6), 1e-3)
                << c.name << " at " << t;
        }
    }
}

// The same start with a junction between a supply and a node held at 5 V by
// .ic (a diode, a PMOS's drain): at time 0 the supply is at 0 V and the
// junction 5 V forward, and from there the first time point's Newton
// iteration creeps down the exponential by a thermal voltage an iteration,
// so that no step was short enough for it ("Timestep too small" at time 0).
// Its retries start from the supplies at their values (a pulse's, a chain of
// sources' sum, a source hung below ground, a supply with an .ic of 0 V)
// and the held node at its own.
// By hand the supply is at 0 V at time 0 and at 5 V after; the held node
// stays at 5 V at every point (the junction has no voltage across it from
// the first point on), but where the PMOS with its gate on the supply has
// gate capacitances (levels 2 and 3, tox 1e-7 by default): at time 0 its
// gate is 5 V below the held node, its source there, and it is on and
// saturated, Cgs = 2/3 Cox by Meyer; at the first point all is at 5 V and it
// is off, Cgs = 0. The step integrates the mean of the two halves, Cox / 3,
// under the gate's rise of 5 V, and the held node shares that charge with
// cb: it rises by 5 (Cox / 3) / (cb + Cox / 3), with Cox = 3.9 eps0 / tox *
// 10u * 1u = 3.4531 fF, to 5.2721 V, and then sinks by the drain junction's
// current at 0.27 V forward (0.37 nA, 0.2 mV in 10 ns).
TEST(Netlist, UicStartConvergesAcrossAJunctionHeldForward)
{
    auto models = [](int level) {
        std::string law = level == 3 ? " nsub=1e15 kappa=0.2" : " lambda=0.02";
        std::string lv = " level=" + std::to_string(level);
        return ".model n nmos" + lv + law + " vto=1 kp=2e-5\n.model p pmos" + lv + law +
               " vto=-1 kp=2e-5\n";
    };
    const std::string diode = ".model dd d is=1e-14\nd1 b 1 dd\n";
    const std::string gateOnSupply = "mp b 1 1 1 p w=10u l=1u\n";
    // Input low, output held high: the PMOS conducts with no voltage across.
    const std::string inverter = "vin in 0 0\nmn b in 0 0 n w=10u l=1u\nmp b in 1 1 p w=10u l=1u\n";
    const std::string supply = "vdd 1 0 5\n";
    const double cb = 20e-15, cgs = 3.9 * 8.854214871e-12 / 1e-7 * 10e-6 * 1e-6 / 3;
    const double coupled = 5.0 + 5.0 * cgs / (cb + cgs);
    const struct {
        const char *name;
        std::string body;
        double b;   // v(b) after time 0
        double tol; // of v(b)
    } cases[] = {
        {"diode", supply + diode, 5.0, 1e-6},
        {"diode_gear", supply + diode + ".options method=gear\n", 5.0, 1e-6},
        {"diode_pulse", "vdd 1 0 pulse(5 0 20n 1n 1n 10n 40n)\n" + diode, 5.0, 1e-6},
        {"diode_chain", "v1 2 0 3\nv2 1 2 2\n" + diode, 5.0, 1e-6},
        {"diode_below", "vdd 0 1 -5\n" + diode, 5.0, 1e-6},
        // The supply's own .ic at 0 V says what uic says of it anyway.
        {"diode_supply_ic", supply + diode + ".ic v(1)=0\n", 5.0, 1e-6},
        {"pmos1", supply + models(1) + gateOnSupply, 5.0, 1e-6},
        {"pmos2", supply + models(2) + gateOnSupply, coupled, 3e-4},
        {"pmos3", supply + models(3) + gateOnSupply, coupled, 3e-4},
        {"inverter1", supply + models(1) + inverter, 5.0, 1e-6},
        {"inverter2", supply + models(2) + inverter, 5.0, 1e-6},
        {"inverter3", supply + models(3) + inverter, 5.0, 1e-6},
    };
    for (const auto &c : cases) {
        std::string deck = std::string("uic start\n") + c.body +
                           "cb b 0 20f\n.ic v(b)=5\n.tran 0.1n 10n uic\n.end\n";
        SimRun r = simana(std::string("uic_supply_") + c.name, deck);
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.messages;
        const RawPlot *p = r.plot("Transient Analysis");
        ASSERT_NE(p, nullptr) << c.name;
        ASSERT_GT(p->points.size(), 10u) << c.name;
        EXPECT_EQ(p->at(p->points.size() - 1, "time").real(), 10e-9) << c.name;
        EXPECT_EQ(p->at(0, "V(1)").real(), 0.0) << c.name;
        EXPECT_EQ(p->at(0, "b").real(), 5.0) << c.name;
        for (size_t i = 1; i < p->points.size(); i++) {
            EXPECT_NEAR(p->at(i, "V(1)").real(), 5.0, 1e-9) << c.name << " point " << i;
            EXPECT_NEAR(p->at(i, "b").real(), c.b, c.tol) << c.name << " point " << i;
        }
    }
}

// Values past those a time function takes are ignored, and the message file
// says so once per source while the run goes on: a sixth value on a sine
// (meant as a phase) leaves the sine unshifted. A pwl takes any number of
// values; a function with no more than its count says nothing.
TEST(Netlist, ValuesPastAWaveformsLastAreIgnoredWithAMessage)
{
    SimRun r = simana("wave_extra", "extra values\n"
                                    "v1 1 0 sin(0 1.25 990k 0 0 90)\n"
                                    "r1 1 0 1k\n"
                                    "v2 2 0 pulse(0 1 0 1n 1n 5n 10n 9)\n"
                                    "r2 2 0 1k\n"
                                    "v3 3 0 exp(0 1 1n 1n 5n 1n 7 8)\n"
                                    "r3 3 0 1k\n"
                                    "v4 4 0 sffm(0 1 1meg 0 1meg 3)\n"
                                    "r4 4 0 1k\n"
                                    "i5 0 5 sin(0 1m 1meg 0 0 90 7)\n"
                                    "r5 5 0 1k\n"
                                    "v6 6 0 pwl(0 0 1u 1 2)\n"
                                    "r6 6 0 1k\n"
                                    "v7 7 0 sin(0 1 1meg 0 0)\n"
                                    "r7 7 0 1k\n"
                                    ".tran 10n 1u\n"
                                    ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const struct {
        const char *text;
        bool present;
    } expected[] = {
        {"v1: sin takes 5 values, 1 more ignored\n", true},
        {"v2: pulse takes 7 values, 1 more ignored\n", true},
        {"v3: exp takes 6 values, 2 more ignored\n", true},
        {"v4: sffm takes 5 values, 1 more ignored\n", true},
        {"i5: sin takes 5 values, 2 more ignored\n", true},
        {"v6: pwl", false},
        {"v7: sin", false},
    };
    std::string messages = lines(r.messages);
    for (const auto &e : expected) {
        size_t at = messages.find(e.text);
        EXPECT_EQ(at != std::string::npos, e.present) << e.text << messages;
        if (at != std::string::npos) {
            EXPECT_EQ(messages.find(e.text, at + 1), std::string::npos) << e.text << messages;
        }
    }
    const RawPlot *p = r.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < p->points.size(); i++) {
        double t = p->at(i, "time").real();
        EXPECT_NEAR(p->at(i, "V(1)").real(), 1.25 * std::sin(2 * M_PI * 990e3 * t), 1e-9) << t;
    }
}

// A divider inside a subcircuit: its middle node is 1:m. Named from outside
// as x1.m, or by a name no card has, it is a node no element uses, which an
// analysis has nothing to measure at: .tf, .noise and .pz refuse it by name
// and its part, and the run fails, while the operating point is still
// written. Named right, it gives the values by hand: gain 1/2, 2 kOhm in,
// 500 Ohm out, and 4kT 500 Ohm of output noise.
TEST(Netlist, AnalysisNodesNoElementUsesAreRefusedByName)
{
    const std::string notRun = "doAnalyses: Not found\nrun simulation(s) aborted\n";
    const struct {
        const char *card;
        std::string messages;
    } refused[] = {
        {".tf v(x1.m) vin",
         "Fatal error: Transfer Function: output node x1.m is not in the circuit; analysis not "
         "run\n"},
        {".tf v(1:m,zz) vin", "Fatal error: Transfer Function: output reference node zz is not in "
                              "the circuit; analysis not run\n"},
        {".noise v(x1.m) vin lin 1 1k 1k", "Fatal error: Noise Analysis: output node x1.m is not "
                                           "in the circuit; analysis not run\n"},
        {".noise v(1:m,zz) vin lin 1 1k 1k", "Fatal error: Noise Analysis: output reference node "
                                             "zz is not in the circuit; analysis not run\n"},
        {".pz zz 0 1:m 0 cur pol", "Fatal error: Pole-Zero Analysis: input node zz is not in the "
                                   "circuit; analysis not run\n"},
        {".pz in zz 1:m 0 vol pol", "Fatal error: Pole-Zero Analysis: input reference node zz is "
                                    "not in the circuit; analysis not run\n"},
        {".pz in 0 x1.m 0 vol pz", "Fatal error: Pole-Zero Analysis: output node x1.m is not in "
                                   "the circuit; analysis not run\n"},
        {".pz in 0 1:m zz vol pz", "Fatal error: Pole-Zero Analysis: output reference node zz is "
                                   "not in the circuit; analysis not run\n"},
    };
    auto deck = [](const std::string &cards) {
        return "divider in a subcircuit\n"
               "vin in 0 dc 1 ac 1\n"
               "x1 in 0 div\n"
               ".subckt div a b\n"
               "r1 a m 1k\n"
               "r2 m b 1k\n"
               ".ends\n"
               ".op\n" +
               cards + "\n.end\n";
    };
    int k = 0;
    for (const auto &c : refused) {
        SimRun r = simana("unused_node_" + std::to_string(k++), deck(c.card));
        EXPECT_EQ(r.exitCode, 1) << c.card;
        EXPECT_EQ(lines(r.messages), c.messages + notRun) << c.card;
        ASSERT_EQ(r.plots.size(), 1u) << c.card;
        EXPECT_EQ(r.plots[0].name, "Operating Point") << c.card;
    }

    SimRun r = simana("used_node", deck(".tf v(1:m) vin\n.noise v(1:m) vin lin 1 1k 1k"));
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_EQ(r.messages, "");
    const RawPlot *tf = r.plot("Transfer Function");
    ASSERT_NE(tf, nullptr);
    EXPECT_NEAR(tf->at(0, "Transfer_function").real(), 0.5, 1e-12);
    EXPECT_NEAR(tf->at(0, "vin#Input_impedance").real(), 2000, 1e-9);
    EXPECT_NEAR(tf->at(0, "output_impedance_at_V(1:m)").real(), 500, 1e-9);
    const RawPlot *noise = r.plot(kNoiseDensity);
    ASSERT_NE(noise, nullptr);
    const double density = 4 * 1.3806226e-23 * 300.15 * 500;
    EXPECT_NEAR(noise->at(0, "onoise_spectrum").real(), density, 1e-9 * density);
}

// A device's internal node is made when the circuit is set up, after the
// cards are read: named on an analysis card, it is the device's node and
// in the circuit. By hand, with the diode's small-signal resistance rd =
// Vt / I at its operating current, the 1 kOhm and the diode's 100 Ohm rs
// before it: gain rd / (1100 + rd), rd + 1100 in, rd || 1100 out.
TEST(Netlist, AnInternalNodeNamedOnAnAnalysisCardIsTheDevices)
{
    SimRun r = simana("internal_node", "internal node of a diode\n"
                                       "vin a 0 dc 1 ac 1\n"
                                       "r1 a b 1k\n"
                                       "d1 b 0 dmod\n"
                                       ".model dmod d rs=100\n"
                                       ".tf v(d1#internal) vin\n"
                                       ".op\n"
                                       ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const RawPlot *op = r.plot("Operating Point");
    const RawPlot *tf = r.plot("Transfer Function");
    ASSERT_NE(op, nullptr);
    ASSERT_NE(tf, nullptr);
    const double current = -op->at(0, "vin#branch").real();
    EXPECT_NEAR(current, 0.339e-3, 1e-6);
    const double rd = 1.3806226e-23 * 300.15 / 1.6021918e-19 / current;
    EXPECT_NEAR(tf->at(0, "Transfer_function").real(), rd / (1100 + rd), 1e-5);
    EXPECT_NEAR(tf->at(0, "vin#Input_impedance").real(), 1100 + rd, 1e-2);
    EXPECT_NEAR(tf->at(0, "output_impedance_at_V(d1#internal)").real(), rd * 1100 / (1100 + rd),
                1e-2);
}

// A .save request of a node's voltage or a branch's current that the
// circuit lacks is left out of every plot, and the message file says so
// once a plot for each name; a name as it stands may be another plot's
// column (onoise_spectrum is the noise plot's) and is left out unsaid.
TEST(Netlist, SaveRequestsOfNamesTheCircuitLacksAreTold)
{
    SimRun r = simana("save_missing", "save requests\n"
                                      "vin in 0 dc 1 ac 1\n"
                                      "r1 in out 1k\n"
                                      "r2 out 0 1k\n"
                                      ".save v(out) v(zz) i(vzz) onoise_spectrum onoise_total\n"
                                      ".save v(zz) i(vin) i(r1) v(in,yy)\n"
                                      ".op\n"
                                      ".noise v(out) vin dec 1 1k 10k\n"
                                      ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    std::string told;
    for (const char *plot : {"Operating Point", kNoiseDensity, kNoiseTotal}) {
        for (const char *request : {"v(zz) names no node", "i(vzz) names no branch current",
                                    "i(r1) names no branch current", "v(yy) names no node"}) {
            told += std::string("Warning: the plot ") + plot + ": " + request +
                    " of the circuit; its column is left out\n";
        }
    }
    EXPECT_EQ(lines(r.messages), told);
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->vars, (std::vector<std::string>{"out", "vin#branch", "in"}));
    EXPECT_NEAR(op->at(0, "out").real(), 0.5, 1e-12);
    const RawPlot *noise = r.plot(kNoiseDensity);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->vars, (std::vector<std::string>{"frequency", "onoise_spectrum"}));
}

// A linear noise sweep of N steps solves N + 2 frequencies, both ends
// included, and integrates the density as a power of the frequency between
// them, so its total follows the grid. By hand, an R-C low-pass of 1 kOhm
// and 1 nF (corner fc = 159 kHz) has 4kTR fc (atan(1 MHz/fc) - atan(1 kHz/fc))
// = 3.711e-12 V^2 of output noise from 1 kHz to 1 MHz: lin 2 finds 42 %
// less, dec 100 within 0.003 %.
TEST(Netlist, LinearNoiseSweepRunsBothEndsAndItsTotalFollowsTheGrid)
{
    const double fc = 1 / (2 * M_PI * 1e3 * 1e-9);
    const double exact =
        4 * 1.3806226e-23 * 300.15 * 1e3 * fc * (std::atan(1e6 / fc) - std::atan(1e3 / fc));
    EXPECT_NEAR(exact, 3.711e-12, 1e-15);
    const struct {
        const char *sweep;
        size_t points;
        double low; // how much the total falls short, as a fraction
        double within;
    } cases[] = {
        {"lin 2 1k 1meg", 4, 0.4157, 1e-4},
        {"dec 100 1k 1meg", 301, 0.000025, 5e-6},
    };
    for (const auto &c : cases) {
        SimRun r = simana("noise_grid", std::string("rc low pass\n"
                                                    "vin in 0 dc 0 ac 1\n"
                                                    "r1 in out 1k\n"
                                                    "c1 out 0 1n\n"
                                                    ".noise v(out) vin ") +
                                            c.sweep + "\n.end\n");
        ASSERT_EQ(r.exitCode, 0) << r.messages;
        const RawPlot *dens = r.plot(kNoiseDensity);
        const RawPlot *sum = r.plot(kNoiseTotal);
        ASSERT_NE(dens, nullptr) << c.sweep;
        ASSERT_NE(sum, nullptr) << c.sweep;
        ASSERT_EQ(dens->points.size(), c.points) << c.sweep;
        EXPECT_NEAR(dens->at(c.points - 1, "frequency").real(), 1e6, 1e-3) << c.sweep;
        if (c.points == 4) { // 1 kHz, 334 kHz, 667 kHz, 1 MHz
            for (size_t k = 0; k < 4; k++)
                EXPECT_NEAR(dens->at(k, "frequency").real(), 1e3 + k * 333e3, 1e-6) << k;
        }
        EXPECT_NEAR(1 - sum->at(0, "onoise_total").real() / exact, c.low, c.within) << c.sweep;
    }
}

// An option given twice, on one card or on two, keeps its first value; a
// name the simulator does not know is taken without a word. Seen in the
// voltage of a diode, which falls as it warms.
TEST(Netlist, OptionsKeepTheirFirstValueAndUnknownNamesPassUnsaid)
{
    auto diode = [](const std::string &name, const std::string &options) {
        SimRun r = simana(name, "diode temperature\n"
                                "v1 1 0 1\n"
                                "r1 1 2 1k\n"
                                "d1 2 0 dm\n"
                                ".model dm d\n" +
                                    options + ".op\n.end\n");
        EXPECT_EQ(r.exitCode, 0) << options;
        EXPECT_EQ(r.messages, "") << options;
        const RawPlot *op = r.plot("Operating Point");
        return op ? op->at(0, "V(2)").real() : NAN;
    };
    const double at27 = diode("temp_27", "");
    const double at50 = diode("temp_50", ".options temp=50\n");
    const double at100 = diode("temp_100", ".options temp=100\n");
    EXPECT_GT(at27 - at50, 0.03);
    EXPECT_GT(at50 - at100, 0.07);
    EXPECT_EQ(diode("temp_one_card", ".options temp=50 temp=100\n"), at50);
    EXPECT_EQ(diode("temp_two_cards", ".options temp=50\n.options temp=100\n"), at50);
    EXPECT_EQ(diode("temp_misspelt", ".options tmep=100\n"), at27);
}

// A MOSFET whose drain or source resistance is given as 0 has none there,
// whatever its sheet resistance and squares: no internal node, at every
// level. By hand, level 1 with kp 2e-4, W = L, vto 1, lambda 0 at vgs 5 and
// vds 1 is in its linear region: id = kp ((vgs - vto) vds - vds^2 / 2) =
// 0.7 mA. A series resistance R left on the other terminal (rsh 100 times
// the default 1 square) makes x = R id the root of a quadratic: in the
// source x = 0.02 (1 - x)(3.5 - x/2), 0.6486 mA; in the drain x = 0.02
// (4 (1 - x) - (1 - x)^2 / 2), 0.6600 mA. The levels agree on this plain
// model. The resistance given as 0 once left an internal node with no
// conductance to its terminal, and a drain current of 0.
TEST(Netlist, SeriesResistanceGivenAsZeroIsNone)
{
    const double kp = 2e-4, r = 100;
    // The root of a x^2 + b x + c = 0 between 0 and 1.
    auto root = [](double a, double b, double c) {
        double d = std::sqrt(b * b - 4 * a * c);
        double x = (-b - d) / (2 * a);
        return x > 0 && x < 1 ? x : (-b + d) / (2 * a);
    };
    // Source: x = 0.07 - 0.08 x + 0.01 x^2; drain: x = 0.07 - 0.06 x - 0.01 x^2.
    const double k = kp * r;
    const double inSource = root(k / 2, -(1 + 4 * k), 3.5 * k) / r;
    const double inDrain = root(k / 2, 1 + 3 * k, -3.5 * k) / r;
    EXPECT_NEAR(inSource, 0.6486e-3, 1e-7);
    EXPECT_NEAR(inDrain, 0.6600e-3, 1e-7);
    const struct {
        const char *model, *instance;
        double id;
        const char *internal; // the internal node's suffix, or none
    } cases[] = {
        {"rd=0 rs=0 rsh=100", "nrd=10 nrs=10", 0.7e-3, nullptr},
        {"rd=0 rs=0 rsh=100", "", 0.7e-3, nullptr},
        {"rd=0 rsh=100", "nrd=10", inSource, "source"},
        {"rd=0 rsh=100", "", inSource, "source"},
        {"rs=0 rsh=100", "nrs=10", inDrain, "drain"},
        {"rs=0 rsh=100", "", inDrain, "drain"},
        {"", "nrd=10 nrs=10", 0.7e-3, nullptr},
    };
    for (int level = 1; level <= 3; level++) {
        for (const auto &c : cases) {
            std::string what =
                "level " + std::to_string(level) + " " + c.model + " | " + c.instance;
            SimRun run = simana("mos_zero_r",
                                std::string("mosfet series resistance\n"
                                            "vd1 d1 0 dc 1\n"
                                            "vg g 0 dc 5\n"
                                            "m1 d1 g 0 0 na w=10u l=10u ") +
                                    c.instance + "\n.model na nmos level=" + std::to_string(level) +
                                    " kp=2e-4 vto=1 " + c.model + "\n.op\n.end\n");
            ASSERT_EQ(run.exitCode, 0) << what << run.messages;
            EXPECT_EQ(run.messages, "") << what;
            const RawPlot *op = run.plot("Operating Point");
            ASSERT_NE(op, nullptr) << what;
            // gmin (1e-12) across the junctions and the channel adds ~1e-12 A.
            EXPECT_NEAR(-op->at(0, "vd1#branch").real(), c.id, 1e-9) << what;
            std::vector<std::string> internal;
            for (const std::string &v : op->vars)
                if (v.rfind("m1#", 0) == 0) internal.push_back(v);
            std::string expected =
                c.internal ? std::string(level == 1 ? "m1#" : "m1#internal#") + c.internal : "";
            EXPECT_EQ(internal.size(), c.internal ? 1u : 0u) << what;
            if (c.internal && internal.size() == 1) {
                EXPECT_EQ(internal[0], expected) << what;
            }
        }
    }
}

// Analysis cards that name what the circuit does not have, and a nominal
// temperature below absolute zero, are refused by name as errors: the
// message file says so, standard error gives the same line, the other
// analyses still run and the exit code is 1. A .pz card names every node
// the circuit lacks (before taking one named twice as a short).
TEST(Netlist, MissingSourcesNodesAndTemperaturesAreNamedAsErrors)
{
    const std::string circuit = "named\n"
                                "v1 1 0 dc 1 ac 1\n"
                                "r1 1 o 1k\n"
                                "r2 o 0 1k\n";
    const struct {
        std::string cards;
        const char *reason;
    } cases[] = {
        {".tf v(o) vq\n", "Transfer Function: input source vq is not in the circuit"},
        {".noise v(o) vq dec 10 1k 1meg\n",
         "Noise Analysis: input source vq is not in the circuit"},
        {".tf i(vq) v1\n", "Transfer Function: output source vq is not in the circuit"},
        {".noise v(o) r1 dec 10 1k 1meg\n", "Noise Analysis: input source r1 is no independent "
                                            "source"},
        {".pz 1 0 zz zz vol pz\n",
         "Pole-Zero Analysis: output node zz and output reference node zz are not in the circuit"},
        {".pz yy 0 zz 0 cur pol\n",
         "Pole-Zero Analysis: input node yy and output node zz are not in the circuit"},
        {".pz yy xx zz ww vol zer\n", "Pole-Zero Analysis: input node yy, input reference node xx, "
                                      "output node zz and output reference node ww are not in the "
                                      "circuit"},
        {"d1 o 0 dm\n.model dm d\n.options tnom=-1e308\n",
         "model dm: tnom = -1e+308 must lie above -273.15; model refused"},
        {"q1 o o 0 qm\n.model qm npn\n.options tnom=-1e308\n",
         "model qm: tnom = -1e+308 must lie above -273.15; model refused"},
        {"j1 0 o 0 jm\n.model jm njf\n.options tnom=-1e308\n",
         "model jm: tnom = -1e+308 must lie above -273.15; model refused"},
        {"m1 o o 0 0 mm\n.model mm nmos\n.options tnom=-1e308\n",
         "model mm: tnom = -1e+308 must lie above -273.15; model refused"},
        // Alike at six digits: both numbers show the digits that differ.
        {"d1 o 0 dm\n.model dm d\n.options tnom=-273.1500001\n",
         "model dm: tnom = -273.1500001 must lie above -273.15; model refused"},
        // Absolute zero typed: told in degrees Celsius as typed, the last
        // bits of the number's reading (-273.15000000000003) aside.
        {"d1 o 0 dm\n.model dm d\n.options tnom=-273.15\n",
         "model dm: tnom = -273.15 must lie above -273.15; model refused"},
        {"m1 o o 0 0 mm\n.model mm nmos\n.options tnom=-273.15\n",
         "model mm: tnom = -273.15 must lie above -273.15; model refused"},
        {"d1 o 0 dm temp=-273.15\n.model dm d\n",
         "instance d1: temp = -273.15 must lie above -273.15; instance refused"},
        {".tf i(r1) v1\n", "Transfer Function: output source r1 is no voltage source"},
        {"m1 o o 0 0 mm\n.model mm nmos level=2\n.options tnom=-272\n",
         "instance m1: temp = 27 must leave phi and pb positive at tnom = -272; instance refused"},
    };
    int k = 0;
    for (const auto &c : cases) {
        std::string errors;
        SimRun r = simrun::runProgram(SIMANA_EXE, WorkFolder("named_" + std::to_string(k++)),
                                      circuit + c.cards + ".op\n.end\n", &errors);
        std::string why = std::string("Fatal error: ") + c.reason;
        EXPECT_EQ(r.exitCode, 1) << c.cards;
        EXPECT_EQ(lines(r.messages).rfind(why, 0), 0u) << c.cards << r.messages;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << c.cards << errors;
        bool refusedOp = c.reason[0] == 'm' || c.reason[0] == 'i';
        EXPECT_EQ(r.plot("Operating Point") != nullptr, !refusedOp) << c.cards;
    }
}

// A node a card names as a subcircuit's node is named outside it (x1's node
// m is 1:m) is that node: the message file says so, once. By hand 2 V over
// 1 kOhm into 1 kOhm || 1 kOhm gives 2/3 V there. Two calls whose nodes take
// one name (x1's m:z and x1:m's z are both 1:m:z) are told the same way.
TEST(Netlist, NodesJoinedByTheirSubcircuitNamesAreTold)
{
    const std::string div = ".subckt div a b\nr1 a m 1k\nr2 m b 1k\n.ends\n";
    SimRun r = simana("joined_node", "joined\nvin in 0 dc 2\nx1 in 0 div\nr9 1:m 0 1k\n"
                                     "r8 1:m 0 1meg\n" +
                                         div + ".op\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_EQ(lines(r.messages),
              "Warning: node 1:m named on a card is also x1's node m; they are one node\n");
    const RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    const double parallel = 1 / (1 / 1e3 + 1 / 1e3 + 1 / 1e6);
    EXPECT_NEAR(op->at(0, "V(1:m)").real(), 2 * parallel / (1e3 + parallel), 1e-12);

    r = simana("joined_calls", "joined calls\nvin in 0 dc 2\nx1 in 0 dmz\nx1:m in 0 dz\n"
                               ".subckt dmz a b\nr1 a m:z 1k\nr2 m:z b 1k\n.ends\n"
                               ".subckt dz a b\nr1 a z 1k\nr2 z b 1k\n.ends\n.op\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_EQ(lines(r.messages), "Warning: node 1:m:z is both x1's node m:z and x1:m's node z; "
                                 "they are one node\n");

    // Nodes that take their own names say nothing.
    r = simana("apart_nodes",
               "apart\nvin in 0 dc 2\nx1 in 0 div\nx2 in 0 div\nr9 m 0 1k\n" + div + ".op\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_EQ(r.messages, "");
}

// Each level of a nested DC sweep whose step leads away from its stop is
// told by its source, and the sweep has no points, whichever level it is;
// a source both levels sweep is told too (its inner values are the ones
// used). Exit code 0: the runs are what the cards ask for.
TEST(Netlist, NestedDcSweepsTellWhatTheyLeaveOut)
{
    const std::string circuit = "sweeps\nv1 1 0 1\nv2 2 0 1\nr1 1 0 1k\nr2 2 0 1k\n";
    const struct {
        const char *card;
        const char *messages;
        size_t points;
    } cases[] = {
        {".dc v1 0 2 1 v2 0 10 -5",
         "Warning: DCtrCurv: step -5 of source v2 leads away from its stop value 10; the sweep "
         "has no points\nWarning: the plot DC transfer characteristic has no points\n",
         0},
        {".dc v1 0 2 -1 v2 0 10 5",
         "Warning: DCtrCurv: step -1 of source v1 leads away from its stop value 2; the sweep "
         "has no points\nWarning: the plot DC transfer characteristic has no points\n",
         0},
        {".dc v1 0 2 1 v1 0 10 5",
         "Warning: DCtrCurv: source v1 is swept at both levels; the inner sweep sets its value "
         "at every point, and the outer values are not used\n",
         9},
        {".dc v1 0 2 1 v2 0 10 5", "", 9},
    };
    int k = 0;
    for (const auto &c : cases) {
        SimRun r = simana("nested_dc_" + std::to_string(k++), circuit + c.card + "\n.end\n");
        EXPECT_EQ(r.exitCode, 0) << c.card;
        EXPECT_EQ(lines(r.messages), c.messages) << c.card;
        const RawPlot *p = r.plot("DC transfer characteristic");
        ASSERT_NE(p, nullptr) << c.card;
        ASSERT_EQ(p->points.size(), c.points) << c.card;
        // Both levels on: v2 steps 0, 5, 10 outside v1's 0, 1, 2.
        if (c.points == 9 && c.messages[0] == 0) {
            for (size_t i = 0; i < 9; i++) {
                EXPECT_EQ(p->at(i, "V(1)").real(), double(i % 3)) << i;
                EXPECT_EQ(p->at(i, "V(2)").real(), 5.0 * double(i / 3)) << i;
            }
        }
        if (c.points == 9 && c.messages[0] != 0) {
            for (size_t i = 0; i < 9; i++)
                EXPECT_EQ(p->at(i, "V(1)").real(), double(i % 3)) << i;
        }
    }
}

} // namespace
