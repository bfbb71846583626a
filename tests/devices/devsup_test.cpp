// Semiconductor device support: the step limiters, the Meyer capacitances,
// the predictor, the model domain checks and devices marked off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "devrun.h"
#include "devsup.h"
#include "srcwave.h"

using simrun::SimRun;

namespace {

const double kVt = 0.025864186;

TEST(DevSupport, PnJunctionLimiter)
{
    struct Case {
        double vnew, vold, vcrit;
        double expect;
        int flag;
    };
    const double vcrit = 0.6;
    const Case cases[] = {
        {0.5, 0.0, vcrit, 0.5, 0},                                 // below vcrit
        {0.7, 0.69, vcrit, 0.7, 0},                                // a small step
        {2.0, 0.7, vcrit, 0.7 + kVt * std::log(1 + 1.3 / kVt), 1}, // log step from vold
        {5.0, -1.0, vcrit, kVt * std::log(5.0 / kVt), 1},          // from reverse bias
    };
    for (const Case &c : cases) {
        int flag = -1;
        EXPECT_DOUBLE_EQ(DEVpnjlim(c.vnew, c.vold, kVt, c.vcrit, &flag), c.expect) << c.vnew;
        EXPECT_EQ(flag, c.flag) << c.vnew;
    }
    // vold > 0 and a step down so large that the logarithm's argument is not
    // positive: the critical voltage.
    int flag = 0;
    EXPECT_DOUBLE_EQ(DEVpnjlim(0.62, 0.9, kVt, 0.6, &flag), 0.6);
    EXPECT_EQ(flag, 1);
    // A negative critical voltage may bring a reverse voltage into the
    // logarithm's branch: the result stays finite and is flagged.
    double v = DEVpnjlim(-0.5, -3.0, kVt, -1.0, &flag);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(flag, 1);
}

TEST(DevSupport, FetGateLimiter)
{
    const double vto = 1.0;
    // Off and rising across vto + 0.5: exactly vto + 0.5.
    EXPECT_DOUBLE_EQ(DEVfetlim(3.0, 0.0, vto), vto + 0.5);
    // Deep on and falling below vto + 3.5: not below vto + 2.
    EXPECT_DOUBLE_EQ(DEVfetlim(1.5, 5.0, vto), vto + 2);
    EXPECT_DOUBLE_EQ(DEVfetlim(3.8, 5.0, vto), 3.8);
    // Deep on and rising by more than vtsthi = 2 (vold - vto) + 2.
    EXPECT_DOUBLE_EQ(DEVfetlim(30.0, 5.0, vto), 5.0 + 10.0);
    // Near the threshold.
    EXPECT_DOUBLE_EQ(DEVfetlim(-3.0, 2.0, vto), vto - 0.5);
    EXPECT_DOUBLE_EQ(DEVfetlim(9.0, 2.0, vto), vto + 4);
    // Off and falling far.
    EXPECT_DOUBLE_EQ(DEVfetlim(-20.0, 0.0, vto), 0.0 - 4.0);
}

TEST(DevSupport, DrainSourceLimiter)
{
    EXPECT_DOUBLE_EQ(DEVlimvds(10, 0), 4);
    EXPECT_DOUBLE_EQ(DEVlimvds(30, 5), 17);
    EXPECT_DOUBLE_EQ(DEVlimvds(1, 5), 2);
    EXPECT_DOUBLE_EQ(DEVlimvds(-3, 1), -0.5);
    EXPECT_DOUBLE_EQ(DEVlimvds(4, 5), 4);
}

TEST(DevSupport, MeyerCapacitancesAreContinuous)
{
    const double phi = 0.6, cox = 3e-15, von = 1.0, eps = 1e-9;
    double gs, gd, gb, gs2, gd2, gb2;
    // At vgst = -phi/2 capgs is 0 from both sides.
    DEVqmeyer(von - phi / 2 - eps, 0, 0, von, 0.5, &gs, &gd, &gb, phi, cox);
    DEVqmeyer(von - phi / 2 + eps, 0, 0, von, 0.5, &gs2, &gd2, &gb2, phi, cox);
    EXPECT_NEAR(gs, 0, 1e-20);
    EXPECT_NEAR(gs2, 0, 1e-22);
    EXPECT_NEAR(gb, gb2, 1e-22);
    // At vgst = 0 with the drain DEV_MEYER_SPLIT or more above the source:
    // cox / 3 from both sides.
    const double vds = DEV_MEYER_SPLIT;
    DEVqmeyer(von + eps, von + eps - vds, 0, von, eps, &gs, &gd, &gb, phi, cox);
    EXPECT_NEAR(gs, cox / 3, 1e-22);
    DEVqmeyer(von - eps, von - eps - vds, 0, von, 0.5, &gs2, &gd2, &gb2, phi, cox);
    EXPECT_NEAR(gs2, cox / 3, 1e-22);
    EXPECT_EQ(gd2, 0);
    // At vds = vdsat: capgd 0 and capgs cox / 3 from the linear side.
    DEVqmeyer(2.0, 1.5 + eps, 0, von, 0.5, &gs, &gd, &gb, phi, cox);
    EXPECT_NEAR(gd, 0, 1e-22);
    EXPECT_NEAR(gs, cox / 3, 1e-22);
    // The two-point form averages full capacitances and adds the overlaps.
    double cgs, cgd, cgb;
    DEVcmeyer(0, 0, 0, von, 0.5, 0, 0, 0, 1e-16, 2e-16, 3e-16, &cgs, &cgd, &cgb, phi, cox, von,
              0.5);
    EXPECT_DOUBLE_EQ(cgb, cox + 3e-16);
    EXPECT_DOUBLE_EQ(cgs, 1e-16);
    EXPECT_DOUBLE_EQ(cgd, 2e-16);
}

// Below the threshold the gate-channel capacitance went all to the source
// even at vds = 0, so a pass transistor between two capacitors gave all its
// coupling to whichever node was lower, which then rose above the other and
// took the source's role: the roles changed at every step and the transient
// ended "Timestep too small". Near vds = 0 the capacitance is now shared.
TEST(DevSupport, MeyerCapacitancesMeetWhenDrainAndSourceChangeRoles)
{
    const double phi = 0.6, cox = 3e-15, von = 1.0;
    const double vgs = von - 0.1; // vgst = -phi / 6
    const double whole = -0.1 * cox / (1.5 * phi) + cox / 3;
    // The source's share by hand: 1/2 at 0, 1 - (1 - x)^2 / 2 at x of the split.
    struct Case {
        double vds, share;
    } cases[] = {{0, 0.5},
                 {DEV_MEYER_SPLIT / 4, 1 - 0.75 * 0.75 / 2},
                 {DEV_MEYER_SPLIT / 2, 0.875},
                 {DEV_MEYER_SPLIT, 1},
                 // A stacked transistor switching with its drain 20 or 50 mV
                 // above its source: all to the source, as without sharing
                 // (a wider band moved the edges of a NAND gate).
                 {0.02, 1},
                 {0.05, 1},
                 {1.0, 1}};
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(DEVmeyerSourceShare(c.vds), c.share) << c.vds;
        double gs, gd, gb;
        DEVqmeyer(vgs, vgs - c.vds, 0, von, 0, &gs, &gd, &gb, phi, cox);
        // vds comes back as vgs - vgd, with the rounding of that difference.
        EXPECT_NEAR(gs, whole * c.share, whole * 1e-12) << c.vds;
        EXPECT_NEAR(gd, whole * (1 - c.share), whole * 1e-12) << c.vds;
        EXPECT_NEAR(gb, 0.1 * cox / (2 * phi), 1e-30);
    }
    // The load calls the routine with the terminals in the roles of the
    // device's mode: just either side of vds = 0 the physical source and
    // drain capacitances are the same.
    const double d = 1e-9;
    double gs1, gd1, gb1, gs2, gd2, gb2;
    // mode +1 at vds = d, and mode -1 at vds = -d (gate-drain voltage first)
    DEVqmeyer(vgs, vgs - d, 0, von, 0, &gs1, &gd1, &gb1, phi, cox);
    DEVqmeyer(vgs + d, vgs, 0, von, 0, &gd2, &gs2, &gb2, phi, cox);
    EXPECT_NEAR(gs1, gs2, 1e-6 * whole);
    EXPECT_NEAR(gd1, gd2, 1e-6 * whole);
}

// The slopes the gate charges' companions take: those of the capacitances
// themselves, by central differences, in every region (the square law's
// vdsat, vgs - von, moving with vgs). Below -phi / 2 and in saturation
// nothing moves; in the band the share's slope adds to the source's and is
// the drain's; in the linear region the drain's rises steeply as vds falls
// below a small vdsat.
TEST(DevSupport, MeyerSlopesAreThoseOfTheCapacitances)
{
    const double phi = 0.6, cox = 3e-15, von = 1.0, h = 1e-7;
    struct Case {
        double vgst, vds;
    } cases[] = {
        {-0.4, 0.5},                 // below -phi / 2
        {-0.1, DEV_MEYER_SPLIT / 2}, // the band, shared
        {-0.1, 0.2},                 // the band, all to the source
        {0.5, 0.1},                  // linear
        {0.02, 0.015},               // linear, near the threshold
        {0.5, 1.0},                  // saturation
    };
    for (const Case &c : cases) {
        const double vgs = von + c.vgst, vgd = vgs - c.vds;
        auto caps = [&](double gs, double gd, double *cgs, double *cgd) {
            double cgb;
            DEVqmeyer(gs, gd, 0, von, std::fmax(gs - von, 0.0), cgs, cgd, &cgb, phi, cox);
        };
        double gsUp, gsDown, gdUp, gdDown, unused;
        caps(vgs + h, vgd, &gsUp, &unused);
        caps(vgs - h, vgd, &gsDown, &unused);
        caps(vgs, vgd + h, &unused, &gdUp);
        caps(vgs, vgd - h, &unused, &gdDown);
        double dgs, dgd;
        DEVqmeyerSlopes(vgs, vgd, von, std::fmax(c.vgst, 0.0), phi, cox, &dgs, &dgd);
        EXPECT_NEAR(dgs, (gsUp - gsDown) / (2 * h), 1e-6 * cox / phi) << c.vgst << " " << c.vds;
        EXPECT_NEAR(dgd, (gdUp - gdDown) / (2 * h), 1e-6 * cox / phi) << c.vgst << " " << c.vds;
        if (c.vgst <= -phi / 2 || (c.vds >= c.vgst && c.vgst > 0)) {
            EXPECT_EQ(dgs, 0);
            EXPECT_EQ(dgd, 0);
        }
    }
    // Near the threshold the drain's slope is two thirds of cox over vdsat at
    // vds = vdsat: here 100 cox a volt.
    double dgs, dgd;
    DEVqmeyerSlopes(von + 0.02, von + 0.02 - 0.019999999, von, 0.02, phi, cox, &dgs, &dgd);
    EXPECT_NEAR(dgd, 2 * cox / (3 * 0.02), 1e-3 * cox);
}

// Source stepping ahead of a transient scaled no voltage source: its steps
// "succeeded" by solving the full circuit each time, and the first was not
// the solve with every source at 0 that the stepping starts from.
TEST(DevSupport, SourceSteppingScalesEverySourceOfAnOperatingPoint)
{
    int type = WAVE_PULSE, order = 7;
    double c[7] = {2, 5, 1e-9, 1e-9, 1e-9, 5e-9, 20e-9}; // 2 V at time 0
    double *coeffs = c;
    double dc = 3, ac[8] = {};
    bool dcGiven = true, flags[9] = {};
    SRCview v{type,     order,    coeffs,   dc,       ac[0],    ac[1],    ac[2],
              ac[3],    ac[4],    ac[5],    ac[6],    ac[7],    dcGiven,  flags[0],
              flags[1], flags[2], flags[3], flags[4], flags[5], flags[6], flags[7]};
    CKTcircuit ckt{};
    ckt.CKTsrcFact = 0.25;
    ckt.CKTtime = 1.5e-9;
    ckt.CKTstep = 1e-9;
    ckt.CKTfinalTime = 1e-7;
    const struct {
        int mode;
        int function;
        double want;
    } cases[] = {
        {MODE_DC_OP | INIT_FLOAT, WAVE_PULSE, 0.75},       // the DC value, scaled
        {MODE_TRANSIENT_OP | INIT_FLOAT, WAVE_PULSE, 0.5}, // the function at 0, scaled
        {MODE_TRANSIENT_OP | INIT_FLOAT, 0, 0.75},         // DC only, scaled
        {MODE_TRANSIENT | INIT_FLOAT, WAVE_PULSE, 3.5},    // mid-rise, never scaled
        {MODE_TRANSIENT | INIT_FLOAT, 0, 3},
    };
    for (const auto &k : cases) {
        ckt.CKTmode = k.mode;
        type = k.function;
        EXPECT_DOUBLE_EQ(SRCvalue(&ckt, v, 6.283185307179586, false), k.want) << k.mode;
    }
}

TEST(DevSupport, PredictorExtrapolatesALine)
{
    CKTcircuit ckt{};
    double s1[2] = {0, 3.0}, s2[2] = {0, 1.0};
    ckt.CKTstates[1] = s1;
    ckt.CKTstates[2] = s2;
    ckt.CKTdelta = ckt.CKTdeltaOld[1] = 1e-6;
    EXPECT_DOUBLE_EQ(DEVpred(&ckt, 1), 5.0);
    ckt.CKTdelta = 0.5e-6;
    EXPECT_DOUBLE_EQ(DEVpred(&ckt, 1), 4.0);
}

TEST(DevSupport, ModelChecksNameTheModelAndTheValue)
{
    char name[] = "qmod";
    GENmodel model{};
    model.GENmodName = name;
    EXPECT_EQ(DEVcheckModel(&model, {{"nf", 1.0, true, "be positive"}}).code, 0);
    DEVrefusal refusal = DEVcheckModel(
        &model, {{"nf", 1.0, true, "be positive"}, {"mje", 1.0, false, "lie below 1"}});
    EXPECT_EQ(refusal.code, ERR_PARAMETER_VALUE);
    EXPECT_EQ(refusal.text, "model qmod: mje = 1 must lie below 1; model refused");
    // A value that is no number fails even when its rule holds.
    EXPECT_EQ(DEVcheckModel(&model, {{"is", NAN, true, "be positive"}}).code, ERR_PARAMETER_VALUE);
    refusal = DEVrefuse(&model, "pb = vto with b = 2");
    EXPECT_EQ(refusal.code, ERR_PARAMETER_VALUE);
    EXPECT_EQ(refusal.text, "model qmod: pb = vto with b = 2; model refused");
}

// A device marked off whose terminal a nodeset or initial condition holds
// far from 0 V: the fix stage loads it at 0 V and neither its load nor its
// convergence test counts it, so the stage ends after one solve and the
// solution is confirmed without the forcing. Each drain, cathode or
// collector sits 100k below 5 V with only the junction leakage through the
// resistor: the diode leaks is + gmin 5 V (5.01 pA, 0.501 uV), the
// transistor's base-collector junction is + gmin 5 V through both the
// collector and base terms (twice, as br is 1: 1.00002e-11 A), the
// MOSFETs their drain junction, well under 1 uV. The junction and GaAs
// FETs (vto -2 V, beta 1e-4, gate through 1k to ground) are on at vgs = 0
// whatever off says: the JFET's linear region gives 5 - v = 10 v (4 - v),
// v = 0.125812 V; the MESFET's knee (alpha 2, b 0.3) gives
// 5 - v = 25 (1 - (1 - 2 v / 3)^3), v = 0.105089 V.
TEST(DevSupport, DevicesMarkedOffLetTheirNodesetsSettle)
{
    const std::string load = "vdd 1 0 5\nr1 1 2 100k\n";
    struct Case {
        const char *name, *netlist;
        double v2, tol;
    } cases[] = {
        {"dio", "d1 0 2 dd off\n.model dd d\n.nodeset v(2)=5\n.op\n", 5 - 1e5 * 5.01e-12, 1e-12},
        {"bjt", "q1 2 0 0 qn off\n.model qn npn\n.nodeset v(2)=5\n.op\n", 5 - 1e5 * 1.00002e-11,
         1e-12},
        {"mos1",
         "m1 2 0 0 0 nn w=20u l=3u off\n.model nn nmos level=1 vto=1 kp=20u\n"
         ".ic v(2)=5\n.tran 1n 10n\n",
         5, 1e-6},
        {"mos2",
         "m1 2 0 0 0 nn w=20u l=3u off\n.model nn nmos level=2 vto=1 kp=20u\n"
         ".nodeset v(2)=5\n.op\n",
         5, 1e-6},
        {"mos3",
         "m1 2 0 0 0 nn w=20u l=3u off\n.model nn nmos level=3 vto=1 kp=20u\n"
         ".nodeset v(2)=5\n.op\n",
         5, 1e-6},
        {"jfet",
         "j1 2 3 0 jm off\nr2 3 0 1k\n.model jm njf vto=-2 beta=1e-4\n.nodeset v(2)=5\n.op\n",
         0.125812, 2e-4},
        {"mes",
         "z1 2 3 0 zm off\nr2 3 0 1k\n.model zm nmf vto=-2 beta=1e-4\n.nodeset v(2)=5\n.op\n",
         0.105089, 2e-4},
    };
    for (const Case &k : cases) {
        SimRun r = devrun::run(std::string("off_") + k.name,
                               std::string("off\n") + load + k.netlist + ".end\n");
        EXPECT_EQ(r.messages.find("stepping"), std::string::npos) << k.name << r.messages;
        if (r.exitCode != 0 || r.plots.empty()) {
            ADD_FAILURE() << k.name << " failed: " << r.messages;
            continue;
        }
        const simrun::RawPlot &p = r.plots[0];
        for (size_t i = 0; i < p.points.size(); i++)
            EXPECT_NEAR(p.at(i, "V(2)").real(), k.v2, k.tol) << k.name << " point " << i;
    }
}

} // namespace
