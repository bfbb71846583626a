// Junction FET against its closed form: regions and polarities, the doping
// tail with pb = vto, temperature, AC, noise, transient (the drain sweep and
// the gate pole are checked with the MESFET's in fet_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fetlaws.h"
#include "jfetdefs.h"
#include "semibench.h"

using simtest::Bench;
using simtest::points;
using simtest::re;
using testfe::real;

namespace {

// Gate ("in") and drain ("out") driven against the grounded source.
struct Fet : semitest::Biased {
    Fet(double vgs, double vds, semitest::Params model = {}, const char *type = "njf")
        : Biased("JFET", type, {"out", "in", "0"}, vgs, vds, model)
    {
    }
};

TEST(Jfet, HandWorkedDrainCurrents)
{
    // vto -2 and beta 1e-4 are the defaults: saturation beta vgst^2, linear
    // beta vds (2 vgst - vds).
    Fet sat(0.0, 5.0);
    ASSERT_EQ(sat.b.run(), 0);
    EXPECT_NEAR(sat.ask("id"), 4.0e-4, 1e-11); // the gate-drain leakage gmin vgd
    EXPECT_NEAR(sat.ask("gm"), 2 * 1e-4 * 2, 1e-12);
    Fet lin(0.0, 1.0);
    ASSERT_EQ(lin.b.run(), 0);
    EXPECT_NEAR(lin.ask("id"), 3.0e-4, 1e-11);
    EXPECT_NEAR(lin.ask("gds"), 1e-4 * 2 * (2 - 1), 1e-12);
}

// Cut-off, linear and saturated, normal and inverse, for n and p channels
// (the p-channel device with every voltage negated carries the negated
// current; its queries answer in the n-channel sense), with a doping tail
// and channel-length modulation.
TEST(Jfet, DrainCurrentLawAcrossTheRegions)
{
    const double beta = 2e-4, vto = -1.5, lambda = 0.02, b = 0.6, pb = 0.8;
    const double bfac = (1 - b) / (pb - vto);
    struct Bias {
        double vgs, vds;
    };
    const Bias biases[] = {{-2.0, 3.0},  {-0.5, 0.3},  {-0.5, 4.0}, {0.0, 1.5},
                           {-0.5, -0.3}, {-4.5, -4.0}, {-3.0, -1.0}};
    for (const Bias &bias : biases) {
        for (int p = 0; p < 2; p++) {
            double sign = p ? -1 : 1;
            Fet f(sign * bias.vgs, sign * bias.vds,
                  {{"beta", real(beta)},
                   {"vto", real(vto)},
                   {"lambda", real(lambda)},
                   {"b", real(b)},
                   {"pb", real(pb)}},
                  p ? "pjf" : "njf");
            ASSERT_EQ(f.b.run(), 0);
            double expect = fetlaw::jfet(bias.vgs, bias.vds, beta, vto, lambda, b, bfac);
            // The gate junctions add their leakage (is and gmin) to the drain.
            double leak = 1e-14 + 1e-12 * std::fabs(bias.vgs - bias.vds) + 1e-13;
            if (bias.vds < 0) // the gate-source junction then feeds the drain too
                leak += 1e-12 * std::fabs(bias.vgs);
            EXPECT_NEAR(f.ask("id"), expect, 1e-9 * std::fabs(expect) + leak)
                << bias.vgs << " " << bias.vds << " p " << p;
            // The drain supply delivers the drain current.
            EXPECT_NEAR(f.outCurrent(), sign * expect, 1e-9 * std::fabs(expect) + leak);
        }
    }
}

TEST(Jfet, PbEqualToVto)
{
    // b = 1: no doping tail, the plain quadratic law.
    Fet plain(0.5, 5.0, {{"vto", real(0.3)}, {"pb", real(0.3)}, {"beta", real(1e-3)}});
    ASSERT_EQ(plain.b.run(), 0);
    JFETmodel *m = reinterpret_cast<JFETmodel *>(plain.m);
    EXPECT_EQ(m->JFETbFac, 0.0);
    EXPECT_NEAR(plain.ask("id"), 1e-3 * 0.2 * 0.2, 1e-11);
    // Any other b has no finite tail there: the model is refused.
    Fet tail(0.5, 5.0, {{"vto", real(0.3)}, {"pb", real(0.3)}, {"b", real(2.0)}});
    EXPECT_TRUE(semitest::refused(tail.b, "model m1: pb equal to vto needs b = 1; model refused"));
}

// The gate saturation current follows is exp((T/Tn - 1) 1.11 / vt), at the
// circuit's temperature or the instance's own.
TEST(Jfet, GateCurrentAtTemperature)
{
    auto gate = [](double tc) {
        double t = tc + 273.15, vt = 8.617086918058125e-05 * t;
        double is = 1e-14 * std::exp((t / 300.15 - 1) * 1.11 / vt);
        return 2 * (is * (std::exp(0.4 / vt) - 1) + 1e-12 * 0.4); // both junctions at 0.4 V
    };
    Fet circuit(0.4, 0.0);
    circuit.b.option("temp", real(60.0));
    ASSERT_EQ(circuit.b.run(), 0);
    EXPECT_NEAR(circuit.ask("ig"), gate(60), 1e-9 * gate(60));
    Fet own(0.4, 0.0);
    own.b.set(own.dev, "temp", 0.0);
    ASSERT_EQ(own.b.run(), 0);
    EXPECT_NEAR(own.ask("ig"), gate(0), 1e-9 * gate(0));
    EXPECT_NEAR(own.ask("temp"), 0.0, 1e-12);
}

TEST(Jfet, ParametersAndQueries)
{
    Fet f(-1.0, 2.0, {{"rd", real(100)}, {"rs", real(50)}, {"fc", real(0.96)}});
    double ic[] = {1.5, -0.5};
    IFvalue v;
    v.v.numValue = 2;
    v.v.vec.rVec = ic;
    EXPECT_EQ(f.b.set(f.dev, "ic", v), 0);
    EXPECT_EQ(f.ask("ic-vds"), 1.5);
    EXPECT_EQ(f.ask("ic-vgs"), -0.5);
    v.v.numValue = 3;
    EXPECT_EQ(f.b.set(f.dev, "ic", v), ERR_BAD_PARAMETER);
    ASSERT_EQ(f.b.run(), 0);
    EXPECT_EQ(testfe::countMessages("m1: Depletion cap. coefficient too large, limited to .95"), 1);
    IFvalue q;
    EXPECT_EQ(JFETmAsk(f.b.ckt, f.m, JFET_MOD_TYPE, &q), 0);
    EXPECT_STREQ(q.sValue, "njf");
    EXPECT_EQ(JFETmAsk(f.b.ckt, f.m, JFET_MOD_KF, &q), ERR_BAD_PARAMETER);
    EXPECT_EQ(JFETmAsk(f.b.ckt, f.m, JFET_MOD_DRAINCONDUCT, &q), 0);
    EXPECT_DOUBLE_EQ(q.rValue, 0.01);
    // The internal nodes exist and carry the drain current's drops.
    const JFETinstance *here = reinterpret_cast<JFETinstance *>(f.dev);
    EXPECT_NE(here->JFETdrainPrimeNode, here->JFETdrainNode);
    EXPECT_NE(here->JFETsourcePrimeNode, here->JFETsourceNode);
    double id = f.ask("id");
    EXPECT_NEAR(f.ask("is"), -id - f.ask("ig"), 1e-15);
    const simtest::Run *op = f.b.find("OP");
    EXPECT_NEAR(f.ask("p"), id * 2.0 + f.ask("ig") * -1.0, 1e-12);
    EXPECT_NEAR(re(*op, 0, "x1#drain"), 2.0 - 100 * id, 1e-7);
}

// The small-signal drain current of a common-source stage: -gm Rl / (1 + gds Rl),
// and the gate capacitances at the small-signal point.
TEST(Jfet, AcGainAndGateCapacitance)
{
    Bench b;
    b.model("JFET", "jm", {{"cgs", real(2e-12)}, {"cgd", real(1e-12)}});
    b.add("Vsource", "vg", {"g", "0"}, {{"dc", real(-1.0)}, {"acmag", real(1.0)}});
    b.add("Vsource", "vdd", {"vdd", "0"}, {{"dc", real(10.0)}});
    b.R("rl", "vdd", "d", 10e3);
    GENinstance *j = b.add("JFET", "j1", {"d", "g", "0"}, {}, "jm");
    JOB *ac = b.job("AC");
    b.setA(ac, "lin", 1);
    b.setA(ac, "numsteps", 1);
    b.setA(ac, "start", 1.0);
    b.setA(ac, "stop", 1.0);
    ASSERT_EQ(b.run(), 0);
    double gm = b.ask(j, "gm"), gds = b.ask(j, "gds");
    EXPECT_NEAR(gm, 2 * 1e-4 * 1.0, 1e-12);
    std::complex<double> gain = simtest::value(*b.find("AC"), 0, "d");
    EXPECT_NEAR(gain.real(), -gm * 10e3 / (1 + gds * 10e3), 1e-6);
    // The small-signal load left the capacitances in the charge slots:
    // 2 pF / sqrt(1 + 1 V) at vgs = -1 V, 1 pF / sqrt(1 + vgd).
    double vgd = b.ask(j, "vgd");
    EXPECT_NEAR(b.ask(j, "qgs"), 2e-12 / std::sqrt(2.0), 1e-18);
    EXPECT_NEAR(b.ask(j, "qgd"), 1e-12 / std::sqrt(1 - vgd), 1e-18);
}

// Channel noise 4kT (2/3) gm at the drain of a current-fed JFET, each
// source under its name.
TEST(Jfet, NoiseSources)
{
    Bench b;
    b.model("JFET", "jm", {{"rd", real(10)}, {"rs", real(20)}});
    b.add("Vsource", "vg", {"g", "0"}, {{"dc", real(-1.0)}, {"acmag", real(1.0)}});
    b.add("Vsource", "vdd", {"vdd", "0"}, {{"dc", real(10.0)}});
    b.R("rl", "vdd", "d", 10e3);
    b.add("JFET", "j1", {"d", "g", "0"}, {}, "jm");
    semitest::noiseJob(b, "d", "vg", 100.0, 1000.0);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *dens = semitest::noiseDensity(b);
    ASSERT_NE(dens, nullptr);
    for (const char *col :
         {"onoise_j1_rd", "onoise_j1_rs", "onoise_j1_id", "onoise_j1_1overf", "onoise_j1"})
        EXPECT_GE(dens->column(col), 0) << col;
    EXPECT_EQ(re(*dens, 0, "onoise_j1_1overf"), 0.0); // kf 0
    double total =
        re(*dens, 0, "onoise_j1_rd") + re(*dens, 0, "onoise_j1_rs") + re(*dens, 0, "onoise_j1_id");
    EXPECT_NEAR(re(*dens, 0, "onoise_j1"), total, 1e-9 * total);
}

// A source follower driven by a pulse: the gate charges integrate, and the
// output follows the gate a fixed step below.
TEST(Jfet, TransientWithGateCharges)
{
    Bench b;
    b.model("JFET", "jm", {{"cgs", real(5e-12)}, {"cgd", real(2e-12)}});
    double pulse[] = {-1.0, 0.0, 1e-7, 1e-8, 1e-8, 5e-7, 1e-6};
    IFvalue pv;
    pv.v.numValue = 7;
    pv.v.vec.rVec = pulse;
    b.add("Vsource", "vin", {"in", "0"}, {{"pulse", pv}});
    b.R("rg", "in", "g", 1e3);
    b.add("Vsource", "vdd", {"vdd", "0"}, {{"dc", real(10.0)}});
    b.add("JFET", "j1", {"vdd", "g", "s"}, {}, "jm");
    b.R("rs", "s", "0", 10e3);
    JOB *tran = b.job("TRAN");
    b.setA(tran, "tstep", 1e-8);
    b.setA(tran, "tstop", 5e-7);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    size_t last = points(*run) - 1;
    // Settled at vgs with beta (vgs + 2)^2 = vs / 10k, vs = vg - vgs.
    double vs = re(*run, last, "s");
    double vgs = 0.0 - vs;
    EXPECT_NEAR(1e-4 * (vgs + 2) * (vgs + 2), vs / 10e3, 1e-7);
    EXPECT_LT(re(*run, 0, "s"), vs);
}

} // namespace
