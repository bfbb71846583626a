// The expected raw data files of the golden cases against values worked by
// hand: the golden test shows that the program still writes these files, and
// this one that the numbers in them are right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <complex>
#include <string>
#include <vector>

#include "simrun.h"

using simrun::RawPlot;

namespace {

std::vector<RawPlot> expected(const std::string &caseName)
{
    return simrun::parseRaw(
        simrun::slurp(std::string(PKG_TEST_DIR) + "/cases/" + caseName + "/expect/deck.raw"));
}

const RawPlot *find(const std::vector<RawPlot> &plots, const std::string &name)
{
    for (const RawPlot &p : plots)
        if (p.name == name) return &p;
    return nullptr;
}

double re(const RawPlot &p, size_t i, const std::string &v)
{
    return p.at(i, v).real();
}

// A first-order low-pass R-C at frequency f: 1 / (1 + j 2 pi f R C).
std::complex<double> lowPass(double f, double rc)
{
    return 1.0 / std::complex<double>(1.0, 2 * M_PI * f * rc);
}

// rc low-pass, 1 kohm and 10 nF (RC = 10 us): the AC sweep from 1 kHz to
// 1 MHz at five points a decade, and the transient of a pulse rising in 1 us.
TEST(GoldenValues, AcTranIsTheRcLowPass)
{
    std::vector<RawPlot> plots = expected("ac_tran");
    const double rc = 1e3 * 10e-9;
    const RawPlot *ac = find(plots, "AC Analysis");
    ASSERT_NE(ac, nullptr);
    ASSERT_EQ(ac->points.size(), 16u);
    for (size_t k = 0; k < ac->points.size(); k++) {
        double f = 1e3 * std::pow(10.0, k / 5.0);
        EXPECT_NEAR(re(*ac, k, "frequency"), f, 1e-9 * f);
        std::complex<double> out = lowPass(f, rc);
        EXPECT_NEAR(std::abs(ac->at(k, "out") - out), 0.0, 1e-12) << f;
        // the source's branch current: the resistor's current, into V+
        EXPECT_NEAR(std::abs(ac->at(k, "vin#branch") + (1.0 - out) / 1e3), 0.0, 1e-15) << f;
    }

    const RawPlot *tran = find(plots, "Transient Analysis");
    ASSERT_NE(tran, nullptr);
    ASSERT_GT(tran->points.size(), 20u);
    EXPECT_NEAR(re(*tran, tran->points.size() - 1, "time"), 20e-6, 1e-18);
    const double rise = 1e-6;
    for (size_t i = 0; i < tran->points.size(); i++) {
        double t = re(*tran, i, "time");
        // A ramp to 1 V over the rise time, then 1 V.
        double in = std::min(t / rise, 1.0);
        double out = t <= rise ? (t - rc * (1 - std::exp(-t / rc))) / rise
                               : 1 - rc / rise * (std::exp(rise / rc) - 1) * std::exp(-t / rc);
        EXPECT_NEAR(re(*tran, i, "in"), in, 1e-12) << t;
        EXPECT_NEAR(re(*tran, i, "out"), out, 1e-4) << t;
    }
}

// The element cards: 5 V over r1 (the second card's 2 kohm) into r2 (1 kohm
// by default) parallel with r3 (3 kohm); the controlled sources from the
// source's current (1.818 mA) and from V(1); the inductors short; the
// B source fixes 1 V; 1 mA into 2 kohm.
TEST(GoldenValues, ElementsOperatingPointAndTransferFunctions)
{
    std::vector<RawPlot> plots = expected("elements");
    const RawPlot *op = find(plots, "Operating Point");
    ASSERT_NE(op, nullptr);
    const double load = 1e3 * 3e3 / 4e3; // 750 ohm
    const double isrc = -5.0 / (2e3 + load);
    const struct {
        const char *var;
        double value;
    } values[] = {
        {"V(1)", 5.0},
        {"V(2)", 5.0 * load / (2e3 + load)},
        {"V(3)", 0.0},
        {"V(4)", 0.0},
        {"V(9)", 2 * isrc},
        {"V(5)", 10.0},
        {"V(6)", -5.0},
        {"V(7)", 1.0},
        {"V(8)", 2.0},
        {"vs#branch", isrc},
        {"h1#branch", -2 * isrc / 1e3},
        {"l1#branch", -10 * isrc},
        {"l2#branch", 0.0},
        {"e1#branch", -10.0 / 1e3},
        {"b1#branch", 0.0},
    };
    for (const auto &v : values)
        EXPECT_NEAR(re(*op, 0, v.var), v.value, 1e-12) << v.var;

    // Two transfer functions from vs: to V(5,6) (gain 2 - (-1)) and to V(5).
    std::vector<const RawPlot *> tf;
    for (const RawPlot &p : plots)
        if (p.name == "Transfer Function") tf.push_back(&p);
    ASSERT_EQ(tf.size(), 2u);
    EXPECT_NEAR(re(*tf[0], 0, "Transfer_function"), 3.0, 1e-12);
    EXPECT_NEAR(re(*tf[0], 0, "vs#Input_impedance"), 2e3 + load, 1e-9);
    EXPECT_NEAR(re(*tf[0], 0, "output_impedance_at_V(5,6)"), 1e3, 1e-9);
    EXPECT_NEAR(re(*tf[1], 0, "Transfer_function"), 2.0, 1e-12);
    EXPECT_NEAR(re(*tf[1], 0, "vs#Input_impedance"), 2e3 + load, 1e-9);
    EXPECT_NEAR(re(*tf[1], 0, "output_impedance_at_V(5)"), 0.0, 1e-9);
}

// The analyses of the dot cards on 1 kohm and 1 uF (RC = 1 ms), at 27 C.
TEST(GoldenValues, DotCardsAnalysesOfTheRcLowPass)
{
    std::vector<RawPlot> plots = expected("dotcards");
    const double rc = 1e-3;
    const RawPlot *ac = find(plots, "AC Analysis");
    ASSERT_NE(ac, nullptr);
    ASSERT_EQ(ac->points.size(), 5u); // 10 Hz to 1 kHz at two points a decade
    for (size_t k = 0; k < ac->points.size(); k++) {
        double f = 10 * std::pow(10.0, k / 2.0);
        EXPECT_NEAR(std::abs(ac->at(k, "V(2)") - lowPass(f, rc)), 0.0, 1e-12) << f;
    }

    // The DC sweep of v1 and the operating point: the capacitor is open.
    const RawPlot *dc = find(plots, "DC transfer characteristic");
    ASSERT_NE(dc, nullptr);
    ASSERT_EQ(dc->points.size(), 3u);
    for (size_t k = 0; k < 3; k++) {
        EXPECT_EQ(re(*dc, k, "sweep"), 0.5 * k);
        EXPECT_EQ(re(*dc, k, "V(2)"), 0.5 * k);
        EXPECT_EQ(re(*dc, k, "v1#branch"), 0.0);
    }
    const RawPlot *op = find(plots, "Operating Point");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(re(*op, 0, "V(2)"), 1.0);

    // The transient starts from .ic v(2)=0.5 and charges towards 1 V.
    const RawPlot *tran = find(plots, "Transient Analysis");
    ASSERT_NE(tran, nullptr);
    EXPECT_EQ(re(*tran, 0, "V(2)"), 0.5);
    for (size_t i = 1; i < tran->points.size(); i++) {
        double t = re(*tran, i, "time");
        double v2 = 1 - 0.5 * std::exp(-t / rc);
        EXPECT_NEAR(re(*tran, i, "V(2)"), v2, 1e-9) << t;
        EXPECT_NEAR(re(*tran, i, "v1#branch"), -(1 - v2) / 1e3, 1e-12) << t;
    }

    // The one pole, at -1/RC.
    const RawPlot *pz = find(plots, "Pole-Zero Analysis");
    ASSERT_NE(pz, nullptr);
    EXPECT_NEAR(std::abs(pz->at(0, "pole(1)") - std::complex<double>(-1.0 / rc, 0)), 0.0, 1e-9);

    // Thermal noise of 1 kohm at 300.15 K, 4kTR, at the input; at the output
    // shaped by the low-pass.
    const RawPlot *noise = find(plots, "Noise Spectral Density Curves - (V^2 or A^2)/Hz");
    ASSERT_NE(noise, nullptr);
    const double fourKTR = 4 * 1.3806226e-23 * 300.15 * 1e3;
    for (size_t k = 0; k < noise->points.size(); k++) {
        double f = re(*noise, k, "frequency");
        EXPECT_NEAR(re(*noise, k, "inoise_spectrum"), fourKTR, 1e-6 * fourKTR);
        EXPECT_NEAR(re(*noise, k, "onoise_spectrum"), fourKTR * std::norm(lowPass(f, rc)),
                    1e-6 * fourKTR)
            << f;
    }
    // Flat at the input, so its total over 10 Hz to 100 Hz is 90 times it.
    const RawPlot *total = find(plots, "Integrated Noise - V^2 or A^2");
    ASSERT_NE(total, nullptr);
    EXPECT_NEAR(re(*total, 0, "inoise_total"), fourKTR * 90, 1e-9 * fourKTR * 90);
}

// A 10 kHz sine of 1 V into a divider of two 1 kohm resistors; only the
// saved columns are written.
TEST(GoldenValues, SaveTranKeepsTheSavedColumns)
{
    std::vector<RawPlot> plots = expected("save_tran");
    ASSERT_EQ(plots.size(), 1u);
    const RawPlot &tran = plots[0];
    EXPECT_EQ(tran.vars, (std::vector<std::string>{"time", "out", "vin#branch"}));
    ASSERT_GT(tran.points.size(), 20u);
    EXPECT_NEAR(re(tran, tran.points.size() - 1, "time"), 50e-6, 1e-18);
    for (size_t i = 0; i < tran.points.size(); i++) {
        double t = re(tran, i, "time");
        double in = std::sin(2 * M_PI * 1e4 * t);
        EXPECT_NEAR(re(tran, i, "out"), in / 2, 1e-12) << t;
        EXPECT_NEAR(re(tran, i, "vin#branch"), -in / 2e3, 1e-15) << t;
    }
}

// r1 = 1k/3 written with 330 fraction digits; r2 (1e999) and r4 (0) take
// the missing-value rule of 1 kohm: below r1 lie 1k || (1k + 1k) = 2k/3,
// so V(2) = 2/3 and V(3) = 1/3 of the 1 V source, which gives 1 mA.
TEST(GoldenValues, NumberRangeReadsLongFractionsAndReplacesZero)
{
    std::vector<RawPlot> plots = expected("number_range");
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_NEAR(re(plots[0], 0, "V(2)"), 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(re(plots[0], 0, "V(3)"), 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(re(plots[0], 0, "v1#branch"), -1e-3, 1e-18);
}

// What runs of the bad input: node 2 carries r2, r3 and r4 (1 kohm each: a
// keyword after the value names no model), rbad (5 kohm) and rlong with rtie
// (2 kohm), 3.7 mS in all; r1 (the default 1 kohm) and the default diode
// (is 1e-14, with its gmin of 1e-12) feed it from the 5 V source. The
// deck's reltol of 0.01 leaves the diode's law met to a few parts in 1e4.
TEST(GoldenValues, BadInputRunsWhatItCanRead)
{
    std::vector<RawPlot> plots = expected("bad_input");
    const RawPlot *op = find(plots, "Operating Point");
    ASSERT_NE(op, nullptr);
    const double v2 = re(*op, 0, "V(2)");
    const double i = -re(*op, 0, "v1#branch");
    EXPECT_NEAR(i, v2 * 3.7e-3, 1e-9 * i);
    EXPECT_NEAR(re(*op, 0, op->vars[3]), v2 / 2, 1e-12);
    const double vd = 5.0 - v2;
    const double diode = 1e-14 * (std::exp(vd / (8.617086918058125e-05 * 300.15)) - 1) + 1e-12 * vd;
    EXPECT_NEAR(i - vd / 1e3, diode, 1e-3 * diode);
}

// The short card r2 makes no element and no node of an empty name: the
// divider of r1 and r3 halves the 2 V source.
TEST(GoldenValues, ShortCardLeavesTheRestOfTheCircuit)
{
    std::vector<RawPlot> plots = expected("short_card");
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].vars, (std::vector<std::string>{"V(1)", "V(2)", "v1#branch"}));
    EXPECT_NEAR(re(plots[0], 0, "V(2)"), 1.0, 1e-15);
}

// Sweeps that start past their stop give plots of no points, with all
// their columns, before the operating point.
TEST(GoldenValues, EmptySweepsAreWholePlotsOfNoPoints)
{
    std::vector<RawPlot> plots = expected("empty_sweep");
    ASSERT_EQ(plots.size(), 3u);
    for (int k : {0, 1}) {
        EXPECT_EQ(plots[k].vars.size(), 4u);
        EXPECT_TRUE(plots[k].points.empty());
    }
    EXPECT_NEAR(re(plots[2], 0, "V(2)"), 0.5, 1e-15);
}

// tran_stops: .tran 10u 1m, one Newton iteration a time point, so no point
// after the first converges. The largest step is min(10u, 1m / 50) = 10u
// and the least 1e-9 of it, 1e-14. The first step from time 0 is
// min(1m / 50, 10u) / 10 = 1 us, a tenth of it again at the first point:
// 1e-7. Each failure divides the step by 8; eight failures bring it to
// 5.96e-15, under the least, so it becomes 1e-14; one more failure at the
// least step gives 1.25e-15 and the run stops at time 0.
TEST(GoldenValues, TranStopsSaysWhere)
{
    std::string listing =
        simrun::slurp(std::string(PKG_TEST_DIR) + "/cases/tran_stops/expect/deck.SIM");
    const std::string head = "Timestep too small: transient analysis stopped at time ";
    size_t at = listing.find(head);
    ASSERT_NE(at, std::string::npos) << listing;
    double time = -1, step = -1;
    ASSERT_EQ(std::sscanf(listing.c_str() + at + head.size(), "%lg, last step %lg", &time, &step),
              2);
    double least = 1e-9 * std::min(10e-6, 1e-3 / 50);
    double first = std::min(1e-3 / 50, 10e-6) / 10 / 10;
    EXPECT_GT(first / std::pow(8.0, 7), least); // seven cuts stay above the least
    EXPECT_LE(first / std::pow(8.0, 8), least); // the eighth goes under it
    EXPECT_EQ(time, 0.0);
    EXPECT_NEAR(step, least / 8, 1e-24);
    EXPECT_NEAR(step, 1.25e-15, 1e-24);
    // The note also names the device whose convergence failed.
    EXPECT_NE(listing.find("last step 1.25e-15: trouble with dmod-instance d1"), std::string::npos)
        << listing;
    std::vector<RawPlot> plots = expected("tran_stops");
    ASSERT_EQ(plots.size(), 1u);
    ASSERT_EQ(plots[0].points.size(), 1u); // the operating point alone
}

// .ic on a node no element connects: a warning on its card names the node,
// the node is not made (no column, no singular matrix) and the run goes on
// from the other condition: V(2) starts at 0.5 V and decays through 1 kOhm
// and 1 pF (1 ns) while the pulse is still low.
TEST(GoldenValues, IcOnAnUnknownNodeIsLeftOut)
{
    std::string messages =
        simrun::slurp(std::string(PKG_TEST_DIR) + "/cases/ic_unknown_node/expect/deck.ERR");
    EXPECT_NE(messages.find(".ic: node 48 is not in the circuit - ignored"), std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("singular"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("Timestep too small"), std::string::npos) << messages;
    std::vector<RawPlot> plots = expected("ic_unknown_node");
    ASSERT_EQ(plots.size(), 1u);
    const RawPlot &tran = plots[0];
    EXPECT_EQ(tran.var("V(48)"), -1);
    ASSERT_GT(tran.points.size(), 20u);
    EXPECT_DOUBLE_EQ(re(tran, tran.points.size() - 1, "time"), 20e-9);
    EXPECT_EQ(re(tran, 0, "V(2)"), 0.5);
    for (size_t k = 1; k < tran.points.size() && re(tran, k, "time") <= 1e-9; k++)
        EXPECT_NEAR(re(tran, k, "V(2)"), 0.5 * std::exp(-re(tran, k, "time") / 1e-9), 5e-3) << k;
}

} // namespace
