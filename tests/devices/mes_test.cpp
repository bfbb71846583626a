// GaAs MESFET against its closed form: regions and polarities, AC, noise,
// transient and the models its formulas cannot take (the drain sweep and the
// gate pole are checked with the junction FET's in fet_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fetlaws.h"
#include "mesdefs.h"
#include "semibench.h"

using simtest::Bench;
using simtest::points;
using simtest::re;
using testfe::real;

namespace {

// Gate ("in") and drain ("out") driven against the grounded source.
struct Fet : semitest::Biased {
    Fet(double vgs, double vds, semitest::Params model = {}, const char *type = "nmf")
        : Biased("MES", type, {"out", "in", "0"}, vgs, vds, model)
    {
    }
};

TEST(Mesfet, DefaultModelAtZeroGateVoltage)
{
    // vto -2, beta 2.5e-3, b 0.3: 2.5e-3 * 4 / 1.6.
    Fet f(0.0, 5.0);
    ASSERT_EQ(f.b.run(), 0);
    EXPECT_NEAR(f.ask("cd"), 6.25e-3, 1e-10);
    // gm = beta vgst (1 + denom) / denom^2.
    EXPECT_NEAR(f.ask("gm"), 2.5e-3 * 2 * 2.6 / (1.6 * 1.6), 1e-10);
    IFvalue v;
    EXPECT_EQ(MESmAsk(f.b.ckt, f.m, MES_MOD_VCRIT, &v), 0);
    EXPECT_NEAR(v.rValue, 0.7303, 1e-4);
    EXPECT_EQ(MESmAsk(f.b.ckt, f.m, MES_MOD_DEPLETIONCAP, &v), 0);
    EXPECT_DOUBLE_EQ(v.rValue, 0.5);
    EXPECT_EQ(MESmAsk(f.b.ckt, f.m, MES_MOD_TYPE, &v), 0);
    EXPECT_STREQ(v.sValue, "nmf");
    EXPECT_EQ(MESmAsk(f.b.ckt, f.m, MES_MOD_KF, &v), ERR_BAD_PARAMETER);
}

TEST(Mesfet, DrainCurrentLawAcrossTheRegions)
{
    const double beta = 1e-3, vto = -1.2, alpha = 3, lambda = 0.05, b = 0.5;
    struct Bias {
        double vgs, vds;
    };
    // Cut-off, knee, saturation, at the knee's end, then inverse.
    const Bias biases[] = {{-1.5, 2.0},  {-0.5, 0.4},  {-0.5, 3.0}, {0.0, 1.0},
                           {-0.5, -0.4}, {-3.5, -3.0}, {-2.0, -0.5}};
    for (const Bias &bias : biases) {
        for (int p = 0; p < 2; p++) {
            double sign = p ? -1 : 1;
            Fet f(sign * bias.vgs, sign * bias.vds,
                  {{"beta", real(beta)},
                   {"vto", real(vto)},
                   {"alpha", real(alpha)},
                   {"lambda", real(lambda)},
                   {"b", real(b)}},
                  p ? "pmf" : "nmf");
            ASSERT_EQ(f.b.run(), 0);
            double expect = fetlaw::mes(bias.vgs, bias.vds, beta, vto, alpha, lambda, b);
            double leak = 1e-13 + 1e-12 * (std::fabs(bias.vgs) + std::fabs(bias.vgs - bias.vds));
            EXPECT_NEAR(f.ask("cd"), expect, 1e-9 * std::fabs(expect) + leak)
                << bias.vgs << " " << bias.vds << " p " << p;
            EXPECT_NEAR(f.outCurrent(), sign * expect, 1e-9 * std::fabs(expect) + leak);
        }
    }
}

// The gate capacitances of the small-signal point: with vgs = vgd the gate
// charge splits evenly, cgs = cgs0 / (2 sqrt(1 - vnew / pb)) (par1) + cgd0 / 2.
TEST(Mesfet, AcGainAndGateCapacitances)
{
    Bench b;
    b.model("MES", "zm", {{"cgs", real(1e-12)}, {"cgd", real(0.2e-12)}});
    b.add("Vsource", "vg", {"g", "0"}, {{"dc", real(-1.0)}, {"acmag", real(1.0)}});
    b.add("Vsource", "vdd", {"vdd", "0"}, {{"dc", real(5.0)}});
    b.R("rl", "vdd", "d", 500.0);
    GENinstance *z = b.add("MES", "z1", {"d", "g", "0"}, {}, "zm");
    JOB *ac = b.job("AC");
    b.setA(ac, "lin", 1);
    b.setA(ac, "numsteps", 1);
    b.setA(ac, "start", 1.0);
    b.setA(ac, "stop", 1.0);
    ASSERT_EQ(b.run(), 0);
    double gm = b.ask(z, "gm"), gds = b.ask(z, "gds");
    std::complex<double> gain = simtest::value(*b.find("AC"), 0, "d");
    EXPECT_NEAR(gain.real(), -gm * 500 / (1 + gds * 500), 1e-6);
    // Saturated (vds > 3 / alpha): gm of vgst = 1, denom 1.3.
    EXPECT_NEAR(gm, 2.5e-3 * 1 * 2.3 / (1.3 * 1.3), 1e-9);
    // The gate charge's capacitances, both positive, the gate-source one
    // the larger with the drain far above the gate.
    double cgs = b.ask(z, "qgs"), cgd = b.ask(z, "qgd");
    EXPECT_GT(cgs, cgd);
    EXPECT_GT(cgd, 0.0);
    EXPECT_LT(cgs + cgd, 2 * (1e-12 + 0.2e-12));
}

TEST(Mesfet, NoiseSourcesAndTransient)
{
    Bench b;
    b.model("MES", "zm",
            {{"rd", real(5)},
             {"rs", real(5)},
             {"kf", real(1e-14)},
             {"cgs", real(1e-12)},
             {"cgd", real(0.2e-12)}});
    double pulse[] = {-1.5, -0.5, 1e-9, 1e-10, 1e-10, 2e-9, 5e-9};
    IFvalue pv;
    pv.v.numValue = 7;
    pv.v.vec.rVec = pulse;
    b.add("Vsource", "vg", {"g", "0"}, {{"dc", real(-1.0)}, {"acmag", real(1.0)}, {"pulse", pv}});
    b.add("Vsource", "vdd", {"vdd", "0"}, {{"dc", real(5.0)}});
    b.R("rl", "vdd", "d", 500.0);
    b.add("MES", "z1", {"d", "g", "0"}, {}, "zm");
    semitest::noiseJob(b, "d", "vg", 1e3, 1e4);
    JOB *tran = b.job("TRAN");
    b.setA(tran, "tstep", 1e-10);
    b.setA(tran, "tstop", 5e-9);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *dens = semitest::noiseDensity(b);
    ASSERT_NE(dens, nullptr);
    for (const char *col :
         {"onoise_z1_rd", "onoise_z1_rs", "onoise_z1_id", "onoise_z1_1overf", "onoise_z1"})
        EXPECT_GE(dens->column(col), 0) << col;
    // Flicker noise falls by the decade of frequency.
    EXPECT_NEAR(re(*dens, 0, "onoise_z1_1overf") / re(*dens, 1, "onoise_z1_1overf"), 10.0, 1e-6);
    const simtest::Run *run = b.find("TRAN");
    ASSERT_NE(run, nullptr);
    // Back at the pulse's base the output settles where the saturated law
    // meets the load, rs lowering the inner gate voltage by id rs.
    auto settled = [](double vg) {
        double id = 0;
        for (int i = 0; i < 50; i++) {
            double vgst = vg - 5 * id + 2;
            id = 2.5e-3 * vgst * vgst / (1 + 0.3 * vgst);
        }
        return 5.0 - 500 * id;
    };
    size_t last = points(*run) - 1;
    EXPECT_NEAR(re(*run, last, "d"), settled(-1.5), 1e-4);
    // Settled at the top of the pulse too; the edges couple through the
    // gate-drain charge (the falling gate pulls the drain below it).
    double top = 0, lowest = 5;
    for (size_t i = 0; i < points(*run); i++) {
        if (run->refs[i] <= 3e-9) top = re(*run, i, "d");
        lowest = std::min(lowest, re(*run, i, "d"));
    }
    EXPECT_NEAR(top, settled(-0.5), 1e-4);
    EXPECT_LT(lowest, top - 0.05);
}

// Values the formulas cannot take refuse the model.
TEST(Mesfet, DegenerateModelsAreRefused)
{
    struct Case {
        const char *keyword;
        double value;
        const char *text;
    };
    const Case cases[] = {
        {"pb", 0.5, "model m1: pb = 0.5 must lie above 0.5; model refused"},
        {"alpha", 0.0, "model m1: alpha = 0 must be positive; model refused"},
        {"is", 0.0, "model m1: is = 0 must be positive"},
        {"b", -0.1, "model m1: b = -0.1 must not be negative"},
    };
    for (const Case &c : cases) {
        Fet f(0.0, 5.0, {{c.keyword, real(c.value)}});
        EXPECT_TRUE(semitest::refused(f.b, c.text)) << c.keyword;
    }
}

} // namespace
