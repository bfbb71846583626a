// Junction diode against hand-worked values: operating points, the law in
// every region, temperature, sweeps, transient, AC, noise, poles, refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "diodefs.h"
#include "semibench.h"

using simtest::Bench;
using simtest::points;
using simtest::re;
using testfe::real;

namespace {

const double kVt = 8.617086918058125e-05 * 300.15; // kT/q at 27 C
const double kGmin = 1e-12;

double ask(Bench &b, GENinstance *d, const char *what)
{
    return b.ask(d, what);
}

// A diode of the model "dm" (parameters given) straight across a voltage source.
GENinstance *biased(Bench &b, double v, std::vector<std::pair<std::string, IFvalue>> model = {})
{
    b.model("Diode", "dm", model);
    b.add("Vsource", "v1", {"a", "0"}, {{"dc", real(v)}});
    return b.add("Diode", "d1", {"a", "0"}, {}, "dm");
}

TEST(Diode, SeriesResistorOperatingPoint)
{
    Bench b;
    b.model("Diode", "dm", {{"is", real(1e-14)}});
    b.add("Vsource", "v1", {"in", "0"}, {{"dc", real(5.0)}});
    b.R("r1", "in", "a", 1e3);
    GENinstance *d = b.add("Diode", "d1", {"a", "0"}, {}, "dm");
    // Converged far below the default tolerance, to compare 7 digits.
    b.option("reltol", real(1e-7));
    b.job("OP");
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *op = b.find("OP");
    ASSERT_NE(op, nullptr);
    // vd = vt ln(1 + (5 - vd) / (1k is)), solved by hand to 7 digits.
    EXPECT_NEAR(re(*op, 0, "a"), 0.692868, 1e-6);
    EXPECT_NEAR(ask(b, d, "id"), 4.307132e-3, 1e-9);
    EXPECT_NEAR(ask(b, d, "vd"), 0.692868, 1e-6);
    EXPECT_NEAR(ask(b, d, "gd"), 4.307132e-3 / kVt, 1e-6);
    EXPECT_NEAR(ask(b, d, "p"), 0.692868 * 4.307132e-3, 1e-8);
}

// 2 V through 1 Ohm: without the junction limiting the first Newton step
// from the critical voltage would put e^77 into the matrix. The point is
// the hand-iterated vd = vt ln((2 - vd) / is).
TEST(Diode, LimitingReachesAStiffOperatingPoint)
{
    double vd = 0.7;
    for (int i = 0; i < 50; i++)
        vd = kVt * std::log((2 - vd) / 1e-14 + 1);
    Bench b;
    b.add("Vsource", "v1", {"in", "0"}, {{"dc", real(2.0)}});
    b.R("r1", "in", "a", 1.0);
    GENinstance *d = b.add("Diode", "d1", {"a", "0"});
    b.option("reltol", real(1e-7));
    b.job("OP");
    ASSERT_EQ(b.run(), 0);
    EXPECT_NEAR(ask(b, d, "vd"), vd, 1e-6);
    EXPECT_NEAR(ask(b, d, "id"), 2 - vd, 1e-5);
    EXPECT_EQ(testfe::countMessages("Gmin"), 0); // the plain Newton iteration got there
}

// The current law across forward, small reverse and reverse bias, in both
// directions of connection, against its closed form.
TEST(Diode, CurrentLawAcrossTheRegions)
{
    const double is = 1e-14;
    const double volts[] = {0.75, 0.6, 0.3, 0.0, -3 * kVt, -0.1, -1.0, -20.0};
    for (double v : volts) {
        for (int flip = 0; flip < 2; flip++) {
            Bench b;
            b.model("Diode", "dm", {{"is", real(is)}});
            b.add("Vsource", "v1", {"a", "0"}, {{"dc", real(flip ? -v : v)}});
            GENinstance *d = flip ? b.add("Diode", "d1", {"0", "a"}, {}, "dm")
                                  : b.add("Diode", "d1", {"a", "0"}, {}, "dm");
            b.job("OP");
            ASSERT_EQ(b.run(), 0) << v;
            double id, gd;
            if (v >= -3 * kVt) {
                id = is * (std::exp(v / kVt) - 1);
                gd = is * std::exp(v / kVt) / kVt;
            } else {
                double a = std::pow(3 * kVt / (v * std::exp(1.0)), 3);
                id = -is * (1 + a);
                gd = 3 * is * a / v;
            }
            id += kGmin * v;
            gd += kGmin;
            EXPECT_NEAR(ask(b, d, "id"), id, 1e-9 * std::fabs(id) + 1e-20) << v << " " << flip;
            EXPECT_NEAR(ask(b, d, "gd"), gd, 1e-9 * gd) << v;
            // The source carries the diode's current in either connection.
            const simtest::Run *op = b.find("OP");
            EXPECT_NEAR(re(*op, 0, "v1#branch"), flip ? id : -id, 1e-9 * std::fabs(id) + 1e-20);
        }
    }
}

// A DC sweep across the diode from reverse to forward follows the law.
TEST(Diode, DcSweepFollowsTheLaw)
{
    Bench b;
    biased(b, 0.0);
    const simtest::Run *run = semitest::sweep(b, "v1", -1.0, 0.7, 0.1);
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(points(*run), 18u);
    for (size_t i = 0; i < points(*run); i++) {
        double v = run->refs[i];
        double id = v >= -3 * kVt ? 1e-14 * (std::exp(v / kVt) - 1)
                                  : -1e-14 * (1 + std::pow(3 * kVt / (v * std::exp(1.0)), 3));
        id += kGmin * v;
        EXPECT_NEAR(-re(*run, i, "v1#branch"), id, 1e-7 * std::fabs(id) + 1e-19) << v;
    }
}

// With bv given, the breakdown voltage is matched so that -bv draws ibv, and
// beyond it the current grows by e per thermal voltage.
TEST(Diode, BreakdownMatchedToItsCurrent)
{
    const double bv = 50, ibv = 1e-3;
    double at[3];
    const double volts[3] = {-bv, -bv - 0.1, -30};
    for (int i = 0; i < 3; i++) {
        Bench b;
        GENinstance *d = biased(b, volts[i], {{"bv", real(bv)}, {"ibv", real(ibv)}});
        b.job("OP");
        ASSERT_EQ(b.run(), 0);
        at[i] = ask(b, d, "id");
    }
    EXPECT_NEAR(at[0], -ibv, 2e-6);
    EXPECT_NEAR(at[1] / at[0], std::exp(0.1 / kVt), 1e-6 * std::exp(0.1 / kVt));
    // Well short of breakdown only the saturation current and gmin flow.
    EXPECT_NEAR(at[2], -1e-14 - 30 * kGmin, 1e-15);
    EXPECT_EQ(testfe::countMessages("breakdown current increased"), 0);
}

TEST(Diode, BreakdownCurrentTooSmallIsReportedAndBvKept)
{
    Bench b;
    // is bv / vt = 1e-6 * 10 / 0.0259 > ibv: the region cannot be matched.
    GENinstance *d = biased(b, -10.0, {{"is", real(1e-6)}, {"bv", real(10)}, {"ibv", real(1e-6)}});
    b.job("OP");
    ASSERT_EQ(b.run(), 0);
    EXPECT_EQ(testfe::countMessages("d1: breakdown current increased to"), 1);
    EXPECT_EQ(testfe::countMessages("with specified saturation current"), 1);
    // At -bv exactly the breakdown law gives -csat.
    EXPECT_NEAR(ask(b, d, "id"), -1e-6 - 10 * kGmin, 1e-12);
}

// The saturation current follows the temperature of the circuit or of the
// instance: is (T/Tn)^xti exp((T/Tn - 1) eg / vt).
TEST(Diode, TemperatureFromOptionsAndInstance)
{
    const double v = 0.6, is = 1e-14;
    auto expected = [&](double tc) {
        double t = tc + 273.15, tn = 300.15, vt = 8.617086918058125e-05 * t;
        double isT = is * std::exp((t / tn - 1) * 1.11 / vt + 3 * std::log(t / tn));
        return isT * (std::exp(v / vt) - 1) + kGmin * v;
    };
    {
        Bench b;
        GENinstance *d = biased(b, v);
        b.option("temp", real(75.0));
        b.job("OP");
        ASSERT_EQ(b.run(), 0);
        EXPECT_NEAR(ask(b, d, "id"), expected(75), 1e-9 * expected(75));
        EXPECT_NEAR(ask(b, d, "temp"), 75.0, 1e-12);
    }
    {
        Bench b;
        GENinstance *d = biased(b, v);
        b.set(d, "temp", -20.0);
        b.option("temp", real(75.0)); // the instance keeps its own
        b.job("OP");
        ASSERT_EQ(b.run(), 0);
        EXPECT_NEAR(ask(b, d, "id"), expected(-20), 1e-9 * expected(-20));
    }
}

TEST(Diode, ParametersAndQueries)
{
    Bench b;
    GENmodel *m =
        b.model("Diode", "dm", {{"rs", real(10)}, {"cj0", real(2e-12)}, {"m", real(1.2)}});
    GENinstance *d = b.add("Diode", "d1", {"a", "0"}, {{"temp", real(27)}}, "dm");
    b.R("r1", "a", "0", 1e3);
    EXPECT_EQ(b.set(d, "vd", 1.0), ERR_BAD_PARAMETER); // a query only
    IFvalue v = real(1);
    EXPECT_EQ(DIOmParam(DIO_MOD_COND, &v, m), ERR_BAD_PARAMETER);
    EXPECT_EQ(DIOmParam(DIO_MOD_D, &v, m), 0);
    b.job("OP");
    ASSERT_EQ(b.run(), 0);
    EXPECT_NEAR(ask(b, d, "temp"), 27.0, 1e-12);
    EXPECT_EQ(DIOmAsk(b.ckt, m, DIO_MOD_COND, &v), 0);
    EXPECT_DOUBLE_EQ(v.rValue, 0.1);
    EXPECT_EQ(DIOmAsk(b.ckt, m, DIO_MOD_CJO, &v), 0);
    EXPECT_DOUBLE_EQ(v.rValue, 2e-12);
    EXPECT_EQ(DIOmAsk(b.ckt, m, DIO_MOD_TNOM, &v), 0);
    EXPECT_NEAR(v.rValue, 27.0, 1e-12);
    // m above 0.9 is limited once, with one warning.
    EXPECT_EQ(DIOmAsk(b.ckt, m, DIO_MOD_M, &v), 0);
    EXPECT_DOUBLE_EQ(v.rValue, 0.9);
    EXPECT_EQ(testfe::countMessages("dm: grading coefficient too large, limited to 0.9"), 1);
    // The series resistance made the internal node.
    DIOinstance *here = reinterpret_cast<DIOinstance *>(d);
    EXPECT_NE(here->DIOposPrimeNode, here->DIOposNode);
    EXPECT_EQ(b.set(d, "ic", 0.5), 0);
    EXPECT_NEAR(ask(b, d, "ic"), 0.5, 0);
}

// The AC admittance of a biased diode is gd + j w cd, with cd the transit
// time charge tt gd plus the depletion capacitance: cj / sqrt(1 - vd) below
// fc vj = 0.5 V, and its linear continuation cj (f3 + m vd) / (1 - fc)^1.5
// above. The pole of a resistor across the junction lies at -(gd + 1/R) / cd.
TEST(Diode, SmallSignalAdmittanceAndPole)
{
    const double f = 1e6, cj = 1e-11, tt = 1e-9;
    for (double bias : {1e-6, 1e-4}) {
        Bench b;
        b.model("Diode", "dm", {{"cjo", real(cj)}, {"tt", real(tt)}});
        b.add("Isource", "ib", {"0", "a"}, {{"dc", real(bias)}, {"acmag", real(1.0)}});
        GENinstance *d = b.add("Diode", "d1", {"a", "0"}, {}, "dm");
        JOB *ac = b.job("AC");
        b.setA(ac, "lin", 1);
        b.setA(ac, "numsteps", 1);
        b.setA(ac, "start", f);
        b.setA(ac, "stop", f);
        ASSERT_EQ(b.run(), 0);
        const simtest::Run *run = b.find("AC");
        ASSERT_NE(run, nullptr);
        double gd = ask(b, d, "gd"), vd = ask(b, d, "vd");
        double cdep =
            vd < 0.5 ? cj / std::sqrt(1 - vd) : cj * (0.25 + 0.5 * vd) / std::pow(0.5, 1.5);
        double cd = tt * gd + cdep;
        EXPECT_EQ(vd < 0.5, bias < 1e-5);
        EXPECT_NEAR(ask(b, d, "cd"), cd, 1e-9 * cd);
        std::complex<double> z = simtest::value(*run, 0, "a");
        std::complex<double> expect = 1.0 / std::complex<double>(gd, 2 * M_PI * f * cd);
        EXPECT_NEAR(std::abs(z - expect), 0.0, 1e-6 * std::abs(expect));
    }

    Bench p;
    p.model("Diode", "dm", {{"cjo", real(cj)}});
    p.add("Isource", "ib", {"0", "a"}, {{"dc", real(1e-4)}});
    p.R("r1", "a", "0", 1e4);
    GENinstance *dp = p.add("Diode", "d1", {"a", "0"}, {}, "dm");
    JOB *pz = p.job("PZ");
    p.setAnode(pz, "nodei", "a");
    p.setAnode(pz, "nodeg", "0");
    p.setAnode(pz, "nodej", "a");
    p.setAnode(pz, "nodek", "0");
    p.setA(pz, "pol", 1);
    p.setA(pz, "cur", 1);
    ASSERT_EQ(p.run(), 0);
    const simtest::Run *poles = p.find("PZ");
    ASSERT_NE(poles, nullptr);
    double pole = -(ask(p, dp, "gd") + 1e-4) / ask(p, dp, "cd");
    ASSERT_EQ(poles->columns.size(), 1u);
    std::complex<double> got = simtest::value(*poles, 0, poles->columns[0]);
    EXPECT_NEAR(got.real(), pole, 1e-6 * std::fabs(pole));
    EXPECT_NEAR(got.imag(), 0.0, 1e-6);
}

// A sine through a diode bridge into a smoothing capacitor and its load:
// the output ripple is the load current times the discharge time over C.
TEST(Diode, BridgeRectifierRipple)
{
    const double peak = 12, freq = 50, c = 470e-6, r = 500;
    Bench b;
    b.model("Diode", "dm", {{"cjo", real(20e-12)}, {"rs", real(0.1)}});
    double sine[] = {0.0, peak, freq};
    IFvalue sv;
    sv.v.numValue = 3;
    sv.v.vec.rVec = sine;
    b.add("Vsource", "vac", {"ac1", "ac2"}, {{"sin", sv}});
    b.R("rleak", "ac2", "0", 1e6);
    b.add("Diode", "d1", {"ac1", "out"}, {}, "dm");
    b.add("Diode", "d2", {"ac2", "out"}, {}, "dm");
    b.add("Diode", "d3", {"0", "ac1"}, {}, "dm");
    b.add("Diode", "d4", {"0", "ac2"}, {}, "dm");
    b.C("c1", "out", "0", c);
    b.R("rl", "out", "0", r);
    JOB *tran = b.job("TRAN");
    b.setA(tran, "tstep", 1e-4);
    b.setA(tran, "tstop", 0.1);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    double lo = 1e9, hi = -1e9;
    for (size_t i = 0; i < points(*run); i++) {
        if (run->refs[i] < 0.08) continue;
        double v = re(*run, i, "out");
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Two diode drops of roughly 0.75 V at the charging peaks.
    EXPECT_NEAR(hi, peak - 1.5, 0.3);
    // The capacitor discharges at hi / r from the peak until the rising sine,
    // less two drops of about 0.6 V at the small current where charging
    // starts again, meets it: a quarter period plus asin(lo / vs) / w.
    const double w = 2 * M_PI * freq, vs = peak - 1.2;
    double ripple = 0;
    for (int i = 0; i < 20; i++)
        ripple = hi / r * (0.25 / freq + std::asin((hi - ripple) / vs) / w) / c;
    EXPECT_NEAR(hi - lo, ripple, 0.05 * ripple);
    // The plain estimate, discharge over the whole half period, bounds it.
    EXPECT_LT(hi - lo, hi / r * (0.5 / freq) / c);
}

// Shot noise of the junction, thermal noise of rs and flicker noise, each
// under its own output name, at a diode fed by a current source.
TEST(Diode, NoiseSourcesAndTheirNames)
{
    const double i0 = 1e-3, rs = 50, kf = 1e-12;
    const std::string name(200, 'x'); // longer than any fixed name buffer
    Bench b;
    b.model("Diode", "dm", {{"rs", real(rs)}, {"kf", real(kf)}});
    b.add("Isource", "ib", {"0", "a"}, {{"dc", real(i0)}, {"acmag", real(1.0)}});
    GENinstance *d = b.add("Diode", "d" + name, {"a", "0"}, {}, "dm");
    semitest::noiseJob(b, "a", "ib", 10.0, 100.0);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *dens = semitest::noiseDensity(b);
    ASSERT_NE(dens, nullptr);
    const std::string base = "onoise_d" + name;
    for (const char *suffix : {"_rs", "_id", "_1overf", ""})
        EXPECT_GE(dens->column(base + suffix), 0) << suffix;
    double gd = ask(b, d, "gd"), id = ask(b, d, "id");
    double shot = 2 * 1.6021918e-19 * id / (gd * gd);
    double thermal = 4 * 1.3806226e-23 * 300.15 * rs;
    for (size_t i = 0; i < points(*dens); i++) {
        double f = dens->refs[i];
        double flicker = kf * id / f / (gd * gd);
        EXPECT_NEAR(re(*dens, i, base + "_id"), shot, 1e-6 * shot);
        EXPECT_NEAR(re(*dens, i, base + "_rs"), thermal, 1e-6 * thermal);
        EXPECT_NEAR(re(*dens, i, base + "_1overf"), flicker, 1e-6 * flicker);
        double sum = shot + thermal + flicker;
        EXPECT_NEAR(re(*dens, i, base), sum, 1e-6 * sum);
        EXPECT_NEAR(re(*dens, i, "onoise_spectrum"), shot + thermal + flicker, 1e-6 * shot);
    }
    const simtest::Run *total = b.find("Integrated Noise - V^2 or A^2");
    ASSERT_NE(total, nullptr);
    EXPECT_GE(total->column("onoise_total_d" + name + "_id"), 0);
    EXPECT_GE(total->column("inoise_total_d" + name), 0);
}

// Values the formulas cannot take refuse the model with its name and the
// parameter, and nothing runs.
TEST(Diode, DegenerateModelsAreRefused)
{
    struct Case {
        const char *keyword;
        double value;
        const char *text;
    };
    const Case cases[] = {
        {"n", 0.0, "model dm: n = 0 must be positive; model refused"},
        {"is", -1e-14, "model dm: is = -1e-14 must be positive"},
        {"vj", 0.0, "model dm: vj = 0 must be positive"},
        {"bv", 0.0, "model dm: bv = 0 must be positive"},
        {"tnom", -300.0, "model dm: tnom = -300 must lie above -273.15"},
    };
    for (const Case &c : cases) {
        Bench b;
        biased(b, 0.5, {{c.keyword, real(c.value)}});
        b.job("OP");
        EXPECT_EQ(b.run(), ERR_PARAMETER_VALUE) << c.keyword;
        EXPECT_EQ(testfe::countMessages(c.text), 1) << c.keyword;
    }
    Bench b;
    GENinstance *d = biased(b, 0.5);
    b.set(d, "temp", -300.0);
    b.job("OP");
    EXPECT_EQ(b.run(), ERR_PARAMETER_VALUE);
    EXPECT_EQ(
        testfe::countMessages("instance d1: temp = -300 must lie above -273.15; instance refused"),
        1);
}

} // namespace
