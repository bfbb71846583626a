// MOSFET levels 2 and 3: the drain-current blocks in their regions, their
// conductances against the slopes of the current, weak inversion, velocity
// saturation, channel-length modulation and the static feedback.
#include <gtest/gtest.h>

#include <cmath>

#include "mosfix.h"

using namespace testfe;
using namespace mosfix;

namespace {

bool finite(const MOSchannel &ch)
{
    return std::isfinite(ch.cdrain) && std::isfinite(ch.gm) && std::isfinite(ch.gds) &&
           std::isfinite(ch.gmbs) && std::isfinite(ch.von) && std::isfinite(ch.vdsat);
}

const Params shortChannel = {{"w", real(10e-6)}, {"l", real(2e-6)}};

// ---------------------------------------------------------------------------
// Conductances are the slopes of the current
// ---------------------------------------------------------------------------

struct SlopeCase {
    int level;
    Params model;
    double vgs, vds, vbs;
};

void expectSlopes(const SlopeCase &k, double tol)
{
    Block blk(k.level, k.model, shortChannel);
    ASSERT_EQ(blk.code, 0);
    MOSchannel ch = blk.at(k.vgs, k.vds, k.vbs);
    ASSERT_TRUE(finite(ch));
    ASSERT_GT(ch.cdrain, 0);
    double dg, dd, db;
    blk.slopes(k.vgs, k.vds, k.vbs, &dg, &dd, &db);
    double scale = std::fabs(dg) + std::fabs(dd) + std::fabs(db);
    EXPECT_NEAR(ch.gm, dg, tol * scale) << k.level << " " << k.vgs << " " << k.vds;
    EXPECT_NEAR(ch.gds, dd, tol * scale) << k.level << " " << k.vgs << " " << k.vds;
    EXPECT_NEAR(ch.gmbs, db, tol * scale) << k.level << " " << k.vgs << " " << k.vds;
}

TEST(MosBlocks, ConductancesAreTheSlopesOfTheCurrent)
{
    // Level 3 stamps the exact slopes with eta = theta = 0 (its narrow-width
    // term assumes a reverse-biased bulk); level 2 leaves the small drain
    // dependence of the mobility degradation out of gds.
    const Params l2 = {{"nsub", real(1e16)},
                       {"xj", real(0.3e-6)},
                       {"delta", real(0.5)},
                       {"uexp", real(0.2)},
                       {"ucrit", real(5e4)}};
    const Params l3 = {
        {"nsub", real(1e16)}, {"xj", real(0.3e-6)}, {"delta", real(0.5)}, {"vmax", real(1.5e5)}};
    const Params l3fwd = {{"nsub", real(1e16)}, {"xj", real(0.3e-6)}, {"vmax", real(1.5e5)}};
    struct {
        SlopeCase k;
        double tol;
    } cases[] = {
        {{2, l2, 2.5, 0.3, -1}, 1e-3}, // linear
        {{2, l2, 2.5, 4, -1}, 1e-3},   // saturation
        {{2, l2, 2.5, 4, 0.2}, 1e-3},  // forward-biased bulk
        {{3, l3, 2.5, 0.3, -1}, 1e-5}, {{3, l3, 2.5, 4, -1}, 1e-5}, {{3, l3fwd, 2.5, 4, 0.2}, 1e-5},
    };
    for (const auto &c : cases)
        expectSlopes(c.k, c.tol);
}

// ---------------------------------------------------------------------------
// Level 2
// ---------------------------------------------------------------------------

TEST(MosLevel2, WeakInversionWithoutSaturationVoltageCarriesNoCurrent)
{
    // Forward bulk bias beyond phi leaves no saturation voltage; between the
    // threshold and the turn-on voltage the block gives 0 throughout, as it
    // does below the threshold.
    Block blk(2, {{"gamma", real(0.1)}, {"nfs", real(1e11)}, {"vto", real(1)}});
    ASSERT_EQ(blk.code, 0);
    MOSchannel below = blk.at(-5, 1, 1);
    double vbi = blk.here->MOSvbiAtTemp;
    double rootS = std::sqrt(0.6) / (1 + 0.5 / 0.6);
    double vth = vbi + 0.1 * rootS;
    ASSERT_GT(below.von, vth);
    for (double vgs : {vth - 0.01, vth + 0.5 * (below.von - vth), below.von}) {
        MOSchannel ch = blk.at(vgs, 1, 1);
        ASSERT_TRUE(finite(ch)) << vgs;
        EXPECT_EQ(ch.vdsat, 0) << vgs;
        EXPECT_EQ(ch.cdrain, 0) << vgs;
        EXPECT_EQ(ch.gm, 0) << vgs;
        EXPECT_EQ(ch.gds, 0) << vgs;
        EXPECT_EQ(ch.gmbs, 0) << vgs;
    }
}

TEST(MosLevel2, WeakInversionFallsOffExponentially)
{
    Block blk(2,
              {{"nfs", real(1e11)}, {"vto", real(1)}, {"nsub", real(1e15)}, {"gamma", real(0.4)}},
              shortChannel);
    ASSERT_EQ(blk.code, 0);
    MOSchannel on = blk.at(2, 1);
    double von = on.von;
    MOSchannel a = blk.at(von - 0.1, 1), b = blk.at(von - 0.2, 1);
    ASSERT_GT(b.cdrain, 0);
    // One slope factor throughout: equal steps give equal ratios.
    MOSchannel c3 = blk.at(von - 0.3, 1);
    EXPECT_NEAR(std::log(a.cdrain / b.cdrain), std::log(b.cdrain / c3.cdrain), 1e-9);
    EXPECT_NEAR(a.gm,
                (blk.at(von - 0.1 + 1e-6, 1).cdrain - blk.at(von - 0.1 - 1e-6, 1).cdrain) / 2e-6,
                1e-4 * a.gm);
}

TEST(MosLevel2, CurrentRisesFromZeroAtVonWithAForwardBulk)
{
    // Without weak inversion, forward-biased (vbs 0.45 V), the source's body
    // root continues along sqrt(phi) / (1 + vbs / (2 phi)) and its square
    // stands in for phi - vbs in the saturation voltage, which is then 0 at
    // von: the current rises from 0 there as it does reverse-biased. By
    // hand at vds 1 V: vflat = 1.2 - 0.5 sqrt(0.6), rootS = sqrt(0.6) /
    // 1.375, von = vflat + 0.5 rootS; 0.1 V above von, with Beta = kp w / l:
    const Params simple = {
        {"vto", real(1.2)}, {"kp", real(50e-6)}, {"gamma", real(0.5)}, {"tox", real(50e-9)}};
    Block blk(2, simple, {{"w", real(10e-6)}, {"l", real(1e-6)}});
    ASSERT_EQ(blk.code, 0);
    const double rootS = std::sqrt(0.6) / 1.375;
    const double von = 1.2 - 0.5 * std::sqrt(0.6) + 0.5 * rootS;
    EXPECT_NEAR(blk.at(2, 1, 0.45).von, von, 1e-9);
    const double drive = 0.5 * rootS + 0.1;
    const double vdsat = drive + 0.125 * (1 - std::sqrt(1 + 4 * (drive + rootS * rootS) / 0.25));
    const double rootSat = std::sqrt(0.6) / (1 + 0.5 * (0.45 - vdsat) / 0.6);
    const double id = 5e-4 * ((drive - vdsat / 2) * vdsat -
                              2.0 / 3.0 * 0.5 * (std::pow(rootSat, 3) - std::pow(rootS, 3)));
    EXPECT_NEAR(id, 8.03e-6, 0.01e-6);
    EXPECT_NEAR(blk.at(von + 0.1, 1, 0.45).cdrain, id, 1e-9 * id);

    // Just above von the current and the saturation voltage are as good as
    // 0, with and without velocity saturation, at either forward bias and
    // drain voltage (they jumped to microamperes before); 0.1 V above von
    // the current is well clear of that.
    const Params vmax = {{"vto", real(0.6)},   {"tox", real(35e-9)}, {"nsub", real(7e15)},
                         {"xj", real(2e-7)},   {"uo", real(700)},    {"ucrit", real(7e4)},
                         {"uexp", real(0.13)}, {"vmax", real(5e4)},  {"neff", real(3)},
                         {"delta", real(1.5)}};
    for (const Params *model : {&simple, &vmax}) {
        Block b(2, *model, {{"w", real(10e-6)}, {"l", real(2e-6)}});
        ASSERT_EQ(b.code, 0);
        for (double vbs : {0.15, 0.45})
            for (double vds : {0.05, 1.0}) {
                double on = b.at(2, vds, vbs).von;
                MOSchannel at = b.at(on + 1e-9, vds, vbs);
                EXPECT_LT(std::fabs(at.cdrain), 1e-13) << vbs << " " << vds;
                EXPECT_LT(at.vdsat, 1e-7) << vbs << " " << vds;
                EXPECT_GT(b.at(on + 0.1, vds, vbs).cdrain, 1e-7) << vbs << " " << vds;
            }
    }
}

TEST(MosLevel2, ChannelLengthModulation)
{
    // A given lambda is used as it stands; without one the doping sets it.
    Block given(2, {{"lambda", real(0.05)}}, shortChannel);
    ASSERT_EQ(given.code, 0);
    MOSchannel s = given.at(3, 4);
    EXPECT_NEAR(s.gds, s.cdrain * 0.05 / (1 - 0.05 * 4), 1e-12 * s.cdrain);
    Block none(2, {}, shortChannel);
    EXPECT_EQ(none.at(3, 4).gds, 0);
    Block doped(2, {{"nsub", real(1e16)}}, shortChannel);
    MOSchannel d = doped.at(3, 4);
    EXPECT_GT(d.gds, 1e-3 * d.cdrain);
    EXPECT_GT(doped.at(3, 5).cdrain, d.cdrain);
}

TEST(MosLevel2, DrainVoltageOfAFewDenormalsActsAsZero)
{
    // Without a lambda the doping derives one as xd / (L vds) times a root,
    // which a drain voltage of 1e-313 V (between nodes held only by leakage
    // while they settle to 0 V) overflows: the block then answers as at
    // vds = 0, not NaN. With and without velocity saturation, in weak and
    // strong inversion.
    for (double vmax : {0.0, 1.3e5}) {
        Block blk(2,
                  {{"nsub", real(1.5e17)},
                   {"vto", real(0.6)},
                   {"nfs", real(2.5e3)},
                   {"vmax", real(vmax)},
                   {"tox", real(17.5e-9)}},
                  shortChannel);
        ASSERT_EQ(blk.code, 0);
        for (double vgs : {0.5, 2.0}) {
            MOSchannel zero = blk.at(vgs, 0);
            ASSERT_TRUE(finite(zero));
            ASSERT_GT(zero.gds, 0);
            for (double vds : {1.27e-313, 1e-320}) {
                MOSchannel ch = blk.at(vgs, vds);
                ASSERT_TRUE(finite(ch)) << vmax << " " << vgs << " " << vds;
                EXPECT_NEAR(ch.gds, zero.gds, 1e-12 * zero.gds) << vmax << " " << vgs;
                EXPECT_EQ(ch.vdsat, zero.vdsat) << vmax << " " << vgs;
            }
        }
    }
}

TEST(MosLevel2, VelocitySaturationLowersTheSaturationVoltage)
{
    Block slow(2, {{"gamma", real(0.4)}}, shortChannel);
    Block fast(2, {{"gamma", real(0.4)}, {"vmax", real(5e4)}}, shortChannel);
    ASSERT_EQ(fast.code, 0);
    MOSchannel a = slow.at(4, 5), b = fast.at(4, 5);
    ASSERT_TRUE(finite(b));
    EXPECT_LT(b.vdsat, 0.9 * a.vdsat);
    EXPECT_GT(b.vdsat, 0);
    EXPECT_LT(b.cdrain, a.cdrain);
}

// ---------------------------------------------------------------------------
// Level 3
// ---------------------------------------------------------------------------

TEST(MosLevel3, WeakInversionWithVelocitySaturationAndNoDoping)
{
    // vmax without nsub computes no channel shortening; below the turn-on
    // voltage in saturation the transconductance still uses the output
    // conductance the block formed.
    Block blk(3, {{"nfs", real(1e11)}, {"vmax", real(1e5)}, {"vto", real(1)}}, shortChannel);
    ASSERT_EQ(blk.code, 0);
    double von = blk.at(2, 1).von;
    MOSchannel ch = blk.at(von - 0.05, 2);
    ASSERT_TRUE(finite(ch));
    EXPECT_GT(ch.cdrain, 0);
    ASSERT_GT(2, ch.vdsat);
    double slope =
        (blk.at(von - 0.05 + 1e-6, 2).cdrain - blk.at(von - 0.05 - 1e-6, 2).cdrain) / 2e-6;
    EXPECT_NEAR(ch.gm, slope, 0.02 * slope);
}

TEST(MosLevel3, KappaZeroWithVelocitySaturationShortensNothing)
{
    Block none(3, {{"nsub", real(1e16)}, {"vmax", real(1e5)}, {"kappa", real(0)}}, shortChannel);
    ASSERT_EQ(none.code, 0);
    MOSchannel a = none.at(3, 4), b = none.at(3, 5);
    ASSERT_TRUE(finite(a));
    ASSERT_TRUE(finite(b));
    EXPECT_EQ(a.cdrain, b.cdrain);
}

TEST(MosLevel3, OptionBadmos3DropsKappaFromTheSaturationField)
{
    Block blk(3, {{"nsub", real(1e16)}, {"vmax", real(1e5)}, {"kappa", real(0.5)}}, shortChannel);
    ASSERT_EQ(blk.code, 0);
    MOSchannel sat = blk.at(3, 4), satBad = blk.at(3, 4, 0, true);
    EXPECT_NE(sat.cdrain, satBad.cdrain);
    MOSchannel lin = blk.at(3, 0.1), linBad = blk.at(3, 0.1, 0, true);
    EXPECT_EQ(lin.cdrain, linBad.cdrain);
}

TEST(MosLevel3, PunchThroughKeepsTheShorteningBelowTheLength)
{
    Block blk(3, {{"nsub", real(1e14)}, {"kappa", real(5)}},
              {{"w", real(10e-6)}, {"l", real(0.5e-6)}});
    ASSERT_EQ(blk.code, 0);
    MOSchannel ch = blk.at(3, 20);
    ASSERT_TRUE(finite(ch));
    EXPECT_GT(ch.cdrain, blk.at(3, 10).cdrain);
    EXPECT_GT(ch.gds, 0);
}

TEST(MosLevel3, StaticFeedbackLowersTheThresholdWithDrainVoltage)
{
    Block blk(3, {{"eta", real(1)}, {"vto", real(1)}}, shortChannel);
    ASSERT_EQ(blk.code, 0);
    double L = 2e-6;
    double eta = 8.15e-22 / (3.45314379969e-4 * L * L * L);
    EXPECT_NEAR(blk.at(3, 1).von - blk.at(3, 3).von, 2 * eta, 1e-12);
}

TEST(MosLevel3, CutOffAndZeroDrainVoltage)
{
    Block blk(3, {{"vto", real(1)}, {"theta", real(0.1)}}, shortChannel);
    ASSERT_EQ(blk.code, 0);
    MOSchannel off = blk.at(0.5, 2);
    EXPECT_EQ(off.cdrain, 0);
    EXPECT_EQ(off.gm, 0);
    EXPECT_EQ(off.gds, 0);
    EXPECT_EQ(off.vdsat, 0);
    // At vds 0 only the channel conductance Beta fgate vgst is left.
    MOSchannel zero = blk.at(3, 0);
    EXPECT_EQ(zero.cdrain, 0);
    EXPECT_NEAR(zero.gds, blk.here->MOSkpAtTemp * 5 / (1 + 0.1 * 2) * 2, 1e-12);
}

} // namespace
