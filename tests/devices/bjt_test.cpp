// Bipolar transistor against hand-worked values: bias points, the four
// regions in both polarities, temperature, AC, noise, transient, refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "bjtdefs.h"
#include "semibench.h"

using simtest::Bench;
using simtest::points;
using simtest::re;
using testfe::real;

namespace {

const double kVt = 8.617086918058125e-05 * 300.15;
const double kGmin = 1e-12;

double collectorCurrent(Bench &b, GENinstance *q)
{
    IFvalue v;
    return BJTask(b.ckt, q, 211, &v, nullptr) == 0 ? v.rValue : NAN;
}

// Base ("in") and collector ("out") driven against the grounded emitter and
// substrate.
struct Driven : semitest::Biased {
    Driven(double vbe, double vce, semitest::Params model = {}, const char *type = "npn")
        : Biased("BJT", type, {"out", "in", "0", "0"}, vbe, vce, model)
    {
    }
    // The collector current: "ic" is also the keyword of the initial
    // conditions, which the keyword lookup finds first.
    double ic() { return collectorCurrent(b, dev); }
};

TEST(Bjt, ActiveBiasPoint)
{
    Driven d(0.7, 5.0, {{"is", real(1e-16)}, {"bf", real(100)}});
    ASSERT_EQ(d.b.run(), 0);
    // Ic = is (exp(0.7 / vt) - 1), gm = Ic / vt; the reverse junction
    // (gmin times -4.3 V) and gmin at the base add parts in 1e-7.
    EXPECT_NEAR(d.ic(), 5.674683e-5, 2e-11);
    EXPECT_NEAR(d.ask("gm"), 2.194031e-3, 5e-10);
    EXPECT_NEAR(d.ask("ib"), 5.674683e-7 - 4.3e-12, 1e-12);
    EXPECT_NEAR(d.ask("gpi"), 2.194031e-5, 1e-11);
    EXPECT_NEAR(d.outCurrent(), 5.674683e-5, 2e-11);
    EXPECT_NEAR(d.ask("ie"), -5.674683e-5 * 1.01, 1e-11);
    EXPECT_NEAR(d.ask("p"), 5.674683e-5 * 5 + 5.674683e-7 * 0.7, 1e-10);
}

// A DC sweep of the base voltage follows the exponential law of Ic.
TEST(Bjt, DcSweepOfTheBaseVoltage)
{
    Driven d(0.5, 5.0);
    const simtest::Run *run = semitest::sweep(d.b, "vin", 0.5, 0.75, 0.0625);
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(points(*run), 5u);
    for (size_t i = 0; i < points(*run); i++) {
        double vbe = run->refs[i], vbc = vbe - 5.0;
        double ibc = 1e-16 * (std::exp(vbc / kVt) - 1) + kGmin * vbc;
        double ic = 1e-16 * (std::exp(vbe / kVt) - 1) + kGmin * vbe - 2 * ibc;
        EXPECT_NEAR(-re(*run, i, "vout#branch"), ic, 1e-9 * ic) << vbe;
    }
}

// The input pole of a transistor driven at its base, the collector held:
// -(1/Rb + gpi + gmu) / (cpi + cmu), with the capacitances of the bias.
TEST(Bjt, InputPole)
{
    simtest::Bench b;
    b.model("BJT", "qm", {{"cje", real(2e-12)}, {"cjc", real(1e-12)}});
    b.add("Isource", "ib", {"0", "b"}, {{"dc", real(5e-6)}});
    b.R("rb", "b", "0", 100e3);
    b.add("Vsource", "vc", {"c", "0"}, {{"dc", real(5.0)}});
    GENinstance *q = b.add("BJT", "q1", {"c", "b", "0", "0"}, {}, "qm");
    double pole = semitest::firstPole(b, "b");
    double expect =
        -(1e-5 + b.ask(q, "gpi") + b.ask(q, "gmu")) / (b.ask(q, "cpi") + b.ask(q, "cmu"));
    EXPECT_NEAR(pole, expect, 1e-6 * std::fabs(expect));
}

// Ebers-Moll with Early voltages: Ic = (ibe - ibc) / qb - ibc / br,
// Ib = ibe / bf + ibc / br, qb = 1 / (1 - vbc / vaf - vbe / var).
TEST(Bjt, CurrentsAcrossTheFourRegions)
{
    const double is = 1e-15, bf = 80, br = 2, vaf = 50, var = 10;
    struct Bias {
        const char *region;
        double vbe, vce;
    };
    const Bias biases[] = {{"cut-off", -0.5, 5.0},
                           {"active", 0.65, 5.0},
                           {"saturation", 0.72, 0.1},
                           {"reverse-active", -2.0, -2.65}};
    for (const Bias &bias : biases) {
        for (int p = 0; p < 2; p++) {
            const double sign = p ? -1 : 1;
            Driven d(sign * bias.vbe, sign * bias.vce,
                     {{"is", real(is)},
                      {"bf", real(bf)},
                      {"br", real(br)},
                      {"vaf", real(vaf)},
                      {"var", real(var)}},
                     p ? "pnp" : "npn");
            ASSERT_EQ(d.b.run(), 0) << bias.region;
            double vbc = bias.vbe - bias.vce;
            double ibe = is * (std::exp(bias.vbe / kVt) - 1) + kGmin * bias.vbe;
            double ibc = is * (std::exp(vbc / kVt) - 1) + kGmin * vbc;
            double qb = 1 / (1 - vbc / vaf - bias.vbe / var);
            double ic = (ibe - ibc) / qb - ibc / br;
            double ib = ibe / bf + ibc / br;
            // The queries answer in the npn sense; the supplies carry the
            // currents with the transistor's own sign.
            EXPECT_NEAR(d.ic(), ic, 1e-9 * std::fabs(ic) + 1e-18) << bias.region << p;
            EXPECT_NEAR(d.ask("ib"), ib, 1e-9 * std::fabs(ib) + 1e-18) << bias.region << p;
            EXPECT_NEAR(d.outCurrent(), sign * ic, 1e-9 * std::fabs(ic) + 1e-18);
            EXPECT_NEAR(d.inCurrent(), sign * ib, 1e-9 * std::fabs(ib) + 1e-18);
        }
    }
}

// The base-resistor bias of a common-emitter stage: Ib = (Vcc - Vbe) / Rb,
// Ic = bf Ib, Vbe = vt ln(Ic / is + 1), Vc = Vcc - Rc Ic; the pnp stage fed
// from -Vcc has the negated node voltages.
TEST(Bjt, BaseResistorBiasAndItsPnpMirror)
{
    const double vcc = 10, rb = 1e6, rc = 4.7e3, is = 1e-16, bf = 100;
    double vbe = 0.7, ic = 0;
    for (int i = 0; i < 50; i++) {
        ic = bf * (vcc - vbe) / rb;
        vbe = kVt * std::log(ic / is + 1);
    }
    const double vc = vcc - rc * ic;
    for (int p = 0; p < 2; p++) {
        const double sign = p ? -1 : 1;
        Bench b;
        b.model("BJT", "qm",
                {{"is", real(is)}, {"bf", real(bf)}, {p ? "pnp" : "npn", testfe::integer(1)}});
        b.add("Vsource", "vcc", {"vcc", "0"}, {{"dc", real(sign * vcc)}});
        b.R("rb", "vcc", "b", rb);
        b.R("rc", "vcc", "c", rc);
        b.add("BJT", "q1", {"c", "b", "0", "0"}, {}, "qm");
        b.option("reltol", real(1e-6));
        b.job("OP");
        ASSERT_EQ(b.run(), 0);
        const simtest::Run *op = b.find("OP");
        EXPECT_NEAR(re(*op, 0, "b"), sign * vbe, 1e-5) << p;
        EXPECT_NEAR(re(*op, 0, "c"), sign * vc, 1e-4) << p;
    }
}

// rb, rbm and irb: the base resistance falls from rb towards rbm as the
// base current crowds: rbm + 3 (rb - rbm) (tan z - z) / (z tan^2 z).
TEST(Bjt, CurrentDependentBaseResistance)
{
    const double rb = 500, rbm = 50, irb = 1e-5;
    Driven d(0.75, 5.0, {{"rb", real(rb)}, {"rbm", real(rbm)}, {"irb", real(irb)}});
    ASSERT_EQ(d.b.run(), 0);
    double cb = d.ask("ib");
    double y = cb / irb;
    double z = (-1 + std::sqrt(1 + 144 / (M_PI * M_PI) * y)) / (24 / (M_PI * M_PI)) / std::sqrt(y);
    double w = std::tan(z);
    double r = rbm + 3 * (rb - rbm) * (w - z) / z / w / w;
    EXPECT_NEAR(d.ask("gx"), 1 / r, 1e-5 / r);
    EXPECT_LT(1 / d.ask("gx"), rb);
    // Without irb and rbm the base resistance is rb.
    Driven plain(0.75, 5.0, {{"rb", real(rb)}});
    ASSERT_EQ(plain.b.run(), 0);
    EXPECT_DOUBLE_EQ(plain.ask("gx"), 1 / rb);
}

// The saturation current follows is (T/Tn)^xti exp((T/Tn - 1) eg / vt) and
// the betas (T/Tn)^xtb, at the circuit's or the instance's temperature.
TEST(Bjt, TemperatureLaws)
{
    auto expect = [](double tc, double vbe) {
        double t = tc + 273.15, tn = 300.15, vt = 8.617086918058125e-05 * t;
        double isT = 1e-16 * std::pow(t / tn, 3) * std::exp((t / tn - 1) * 1.11 / vt);
        return isT * (std::exp(vbe / vt) - 1);
    };
    Driven d(0.6, 5.0, {{"xtb", real(1.5)}});
    d.b.option("temp", real(85.0));
    ASSERT_EQ(d.b.run(), 0);
    // The reverse junction adds gmin times 4.4 V twice.
    EXPECT_NEAR(d.ic(), expect(85, 0.6), 1e-6 * expect(85, 0.6) + 1e-11);
    double beta = 100 * std::pow(358.15 / 300.15, 1.5);
    EXPECT_NEAR(d.ic() / d.ask("ib"), beta, 1e-3 * beta);
    Driven own(0.6, 5.0);
    own.b.set(own.dev, "temp", -40.0);
    ASSERT_EQ(own.b.run(), 0);
    EXPECT_NEAR(own.ic(), expect(-40, 0.6), 1e-6 * expect(-40, 0.6) + 1e-11);
    EXPECT_NEAR(own.ask("temp"), -40.0, 1e-12);
}

// A common-emitter stage: the small-signal collector current of a base
// drive is gm (with go), and with excess phase (gm + go) exp(-j w td) - go.
TEST(Bjt, AcTransconductanceAndExcessPhase)
{
    const double tf = 1e-9, ptf = 30, f = 1e8;
    Bench b;
    b.model("BJT", "qm", {{"tf", real(tf)}, {"ptf", real(ptf)}, {"vaf", real(60)}});
    b.add("Vsource", "vb", {"b", "0"}, {{"dc", real(0.7)}, {"acmag", real(1.0)}});
    b.add("Vsource", "vc", {"c", "0"}, {{"dc", real(5.0)}});
    GENinstance *q = b.add("BJT", "q1", {"c", "b", "0", "0"}, {}, "qm");
    JOB *ac = b.job("AC");
    b.setA(ac, "lin", 1);
    b.setA(ac, "numsteps", 1);
    b.setA(ac, "start", f);
    b.setA(ac, "stop", f);
    ASSERT_EQ(b.run(), 0);
    double gm = b.ask(q, "gm"), go = b.ask(q, "go"), gmu = b.ask(q, "gmu");
    double td = ptf / 57.29577951308232 * tf;
    std::complex<double> y21 =
        (gm + go) * std::exp(std::complex<double>(0, -2 * M_PI * f * td)) - go - gmu;
    std::complex<double> ic = -simtest::value(*b.find("AC"), 0, "vc#branch");
    EXPECT_NEAR(std::abs(ic - y21), 0.0, 1e-6 * std::abs(y21));
    // The small-signal point left the diffusion capacitance tf gm in cpi.
    EXPECT_NEAR(b.ask(q, "cpi"), tf * (gm + go), 1e-3 * tf * gm);
}

// Shot noise of the collector current into the collector load, every source
// under its name.
TEST(Bjt, NoiseSourcesAndTheirNames)
{
    Bench b;
    b.model("BJT", "qm",
            {{"rb", real(100)}, {"rc", real(10)}, {"re", real(1)}, {"kf", real(1e-15)}});
    b.add("Vsource", "vb", {"b", "0"}, {{"dc", real(0.7)}, {"acmag", real(1.0)}});
    b.add("Vsource", "vcc", {"vcc", "0"}, {{"dc", real(10.0)}});
    b.R("rl", "vcc", "c", 1e3);
    GENinstance *q = b.add("BJT", "q1", {"c", "b", "0", "0"}, {}, "qm");
    semitest::noiseJob(b, "c", "vb", 1e3, 1e4);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *dens = semitest::noiseDensity(b);
    ASSERT_NE(dens, nullptr);
    const char *cols[] = {"onoise_q1_rc", "onoise_q1_rb",     "onoise_q1_re", "onoise_q1_ic",
                          "onoise_q1_ib", "onoise_q1_1overf", "onoise_q1"};
    double sum = 0;
    for (int i = 0; i < 6; i++) {
        ASSERT_GE(dens->column(cols[i]), 0) << cols[i];
        sum += re(*dens, 0, cols[i]);
    }
    EXPECT_NEAR(re(*dens, 0, "onoise_q1"), sum, 1e-9 * sum);
    // The collector's shot noise 2 q Ic flows into about rl || 1/go.
    double ic = collectorCurrent(b, q);
    double rout = 1 / (1e-3 + b.ask(q, "go"));
    double shot = 2 * 1.6021918e-19 * ic * rout * rout;
    EXPECT_NEAR(re(*dens, 0, "onoise_q1_ic"), shot, 0.02 * shot);
    const simtest::Run *total = b.find("Integrated Noise - V^2 or A^2");
    ASSERT_NE(total, nullptr);
    EXPECT_GE(total->column("onoise_total_q1_rb"), 0);
    EXPECT_GE(total->column("inoise_total_q1"), 0);
}

// A common-emitter stage switched by a pulse: the charges integrate and the
// stage ends at its DC point again.
TEST(Bjt, TransientOfASwitchedStage)
{
    Bench b;
    b.model("BJT", "qm",
            {{"cje", real(2e-12)},
             {"cjc", real(1e-12)},
             {"tf", real(3e-10)},
             {"cjs", real(1e-12)},
             {"rb", real(50)}});
    double pulse[] = {0.0, 2.0, 1e-8, 1e-9, 1e-9, 5e-8, 2e-7};
    IFvalue pv;
    pv.v.numValue = 7;
    pv.v.vec.rVec = pulse;
    b.add("Vsource", "vin", {"in", "0"}, {{"pulse", pv}});
    b.R("rb", "in", "b", 1e3);
    b.add("Vsource", "vcc", {"vcc", "0"}, {{"dc", real(5.0)}});
    b.R("rc", "vcc", "c", 1e3);
    b.add("BJT", "q1", {"c", "b", "0", "0"}, {}, "qm");
    JOB *tran = b.job("TRAN");
    b.setA(tran, "tstep", 1e-9);
    b.setA(tran, "tstop", 1.5e-7);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    double low = 5, atEnd = re(*run, points(*run) - 1, "c");
    for (size_t i = 0; i < points(*run); i++)
        low = std::min(low, re(*run, i, "c"));
    EXPECT_LT(low, 0.3);           // saturated while the pulse is high
    EXPECT_NEAR(atEnd, 5.0, 1e-3); // off again
}

// The capacitor currents of a DC load are 0: an operating point after a
// transient (the pole-zero analysis's, written with keepopinfo) does not
// take the substrate capacitor's last transient current as a source.
TEST(Bjt, DcLoadsHaveNoCapacitorCurrents)
{
    Bench b;
    b.model("BJT", "qm", {{"cjs", real(1e-12)}, {"cjc", real(1e-12)}, {"xcjc", real(0.5)}});
    double pulse[] = {0.0, 5.0, 0.0, 1e-6, 1e-6, 1e-6, 4e-6};
    IFvalue pv;
    pv.v.numValue = 7;
    pv.v.vec.rVec = pulse;
    b.add("Vsource", "vcc", {"vcc", "0"}, {{"pulse", pv}});
    b.R("rc", "vcc", "c", 1e3);
    b.add("Vsource", "vb", {"vbb", "0"}, {{"dc", real(0.6)}});
    b.R("rb", "vbb", "b", 1e3);
    b.R("rsub", "sub", "0", 1e6);
    b.add("BJT", "q1", {"c", "b", "0", "sub"}, {}, "qm");
    b.option("keepopinfo", testfe::integer(1));
    JOB *tran = b.job("TRAN");
    b.setA(tran, "tstep", 1e-8);
    b.setA(tran, "tstop", 5e-7); // half way up the ramp: the capacitors carry current
    JOB *pz = b.job("PZ");
    b.setAnode(pz, "nodei", "b");
    b.setAnode(pz, "nodeg", "0");
    b.setAnode(pz, "nodej", "c");
    b.setAnode(pz, "nodek", "0");
    b.setA(pz, "cur", 1);
    b.setA(pz, "pol", 1);
    b.run();
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    // During the ramp 1 pF carries about 5 V/us: 5 uA into 1 MOhm.
    EXPECT_GT(re(*run, points(*run) - 1, "sub"), 1.0);
    const simtest::Run *op = b.find("Distortion Operating Point");
    ASSERT_NE(op, nullptr);
    EXPECT_NEAR(re(*op, 0, "sub"), 0.0, 1e-9);
}

TEST(Bjt, ParametersAndQueries)
{
    Driven d(0.65, 3.0,
             {{"va", real(40)}, {"ccs", real(1e-13)}, {"rb", real(100)}, {"fc", real(1.5)}});
    double ic[] = {0.7, 5.0};
    IFvalue v;
    v.v.numValue = 2;
    v.v.vec.rVec = ic;
    EXPECT_EQ(d.b.set(d.dev, "ic", v), 0);
    EXPECT_EQ(d.ask("icvbe"), 0.7);
    EXPECT_EQ(d.ask("icvce"), 5.0);
    v.v.numValue = 3;
    EXPECT_EQ(d.b.set(d.dev, "ic", v), ERR_BAD_PARAMETER);
    ASSERT_EQ(d.b.run(), 0);
    IFvalue q;
    EXPECT_EQ(BJTmAsk(d.b.ckt, d.m, 106, &q), 0); // vaf, set as "va"
    EXPECT_EQ(q.rValue, 40.0);
    EXPECT_EQ(BJTmAsk(d.b.ckt, d.m, 136, &q), 0); // cjs, set as "ccs"
    EXPECT_EQ(q.rValue, 1e-13);
    EXPECT_EQ(BJTmAsk(d.b.ckt, d.m, 120, &q), 0); // rbm follows rb
    EXPECT_EQ(q.rValue, 100.0);
    EXPECT_EQ(BJTmAsk(d.b.ckt, d.m, BJT_MOD_AF, &q), 0); // not given: answered as 0
    EXPECT_EQ(q.rValue, 0.0);
    EXPECT_EQ(BJTmAsk(d.b.ckt, d.m, BJT_MOD_FC, &q), 0);
    EXPECT_EQ(q.rValue, 0.9999);
    EXPECT_EQ(testfe::countMessages("BJT model m1, parameter fc limited to 0.9999"), 1);
    EXPECT_EQ(BJTmAsk(d.b.ckt, d.m, BJT_MOD_TYPE, &q), 0);
    EXPECT_STREQ(q.sValue, "npn");
    EXPECT_EQ(BJTmAsk(d.b.ckt, d.m, BJT_MOD_NPN, &q), ERR_BAD_PARAMETER);
    EXPECT_EQ(BJTmAsk(d.b.ckt, d.m, 301, &q), 0);
    EXPECT_DOUBLE_EQ(q.rValue, 1 / 40.0);
    // The base resistance made the internal base node.
    const BJTinstance *here = reinterpret_cast<BJTinstance *>(d.dev);
    EXPECT_NE(here->BJTbasePrimeNode, here->BJTbaseNode);
    EXPECT_EQ(here->BJTcolPrimeNode, here->BJTcolNode);
    // An operating point has no substrate current (the slot of its current
    // holds the small-signal capacitance).
    EXPECT_EQ(d.ask("is"), 0.0);
}

TEST(Bjt, DegenerateModelsAreRefused)
{
    struct Case {
        const char *keyword;
        double value;
        const char *text;
    };
    const Case cases[] = {
        {"nf", 0.0, "model m1: nf = 0 must be positive; model refused"},
        {"ne", 0.0, "model m1: ne = 0 must be positive"},
        {"mje", 1.0, "model m1: mje = 1 must lie below 1"},
        {"mjc", 1.0, "model m1: mjc = 1 must lie below 1"},
        {"vje", 0.0, "model m1: vje = 0 must be positive"},
        {"bf", 0.0, "model m1: bf = 0 must not be 0"},
        {"is", 0.0, "model m1: is = 0 must be positive"},
    };
    for (const Case &c : cases) {
        Driven d(0.7, 5.0, {{c.keyword, real(c.value)}});
        EXPECT_EQ(d.b.run(), ERR_PARAMETER_VALUE) << c.keyword;
        EXPECT_EQ(testfe::countMessages(c.text), 1) << c.keyword;
    }
    Driven zero(0.7, 5.0);
    zero.b.set(zero.dev, "area", 0.0);
    EXPECT_TRUE(
        semitest::refused(zero.b, "instance x1: area = 0 must be positive; instance refused"));
}

} // namespace
