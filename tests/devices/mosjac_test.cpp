// MOSFET derivatives: every level's conductances against difference
// quotients of its drain current over a grid of biases (weak inversion,
// both sides of the saturation edge, forward and reverse bulk), the load's
// stamps with drain and source reversed, and capacitances against charges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mosfix.h"

using namespace testfe;
using namespace mosfix;

namespace {

// A model with every effect of its level on: body effect, channel-length
// modulation, weak inversion and, at levels 2 and 3, mobility degradation,
// velocity saturation and short-channel terms.
Params fullModel(int level)
{
    Params p = {{"vto", real(0.7)},
                {"kp", real(60e-6)},
                {"gamma", real(0.4)},
                {"phi", real(0.7)},
                {"tox", real(225e-10)}};
    if (level == 1) {
        p.push_back({"lambda", real(0.02)});
    } else if (level == 2) {
        for (const auto &kv : Params{{"lambda", real(0.02)},
                                     {"nsub", real(1e16)},
                                     {"nfs", real(1e11)},
                                     {"uo", real(600)},
                                     {"ucrit", real(5e4)},
                                     {"uexp", real(0.2)},
                                     {"xj", real(0.3e-6)},
                                     {"delta", real(0.5)},
                                     {"vmax", real(1e5)}})
            p.push_back(kv);
    } else {
        for (const auto &kv : Params{{"nsub", real(1e16)},
                                     {"nfs", real(1e11)},
                                     {"uo", real(600)},
                                     {"theta", real(0.05)},
                                     {"eta", real(0.02)},
                                     {"kappa", real(0.3)},
                                     {"xj", real(0.3e-6)},
                                     {"delta", real(0.5)},
                                     {"vmax", real(1.5e5)}})
            p.push_back(kv);
    }
    return p;
}

const Params geometry = {{"w", real(10e-6)}, {"l", real(2e-6)}};

class MosDerivatives : public ::testing::TestWithParam<int> {};

// Where a level's conductances are its current's slopes, and how closely.
// Every level over the whole grid. Level 2 keeps two approximations: the
// slopes of its velocity-saturated saturation voltage are not exact (gm up
// to 1.7 % of the sum of the three slopes in saturation, the linear region
// is exact), and with a forward-biased bulk in weak inversion gmbs is off
// by up to 2 % of it.
struct Agreement {
    double minVgst, maxVbs;
    double gm, gds, gmbs; // relative tolerances; < 0: not compared
};

Agreement agreementOf(int level)
{
    switch (level) {
    case 1: return {-1, 1, 2e-3, 2e-3, 2e-3};
    case 2: return {-1, 1, 2e-2, 5e-3, 2.5e-2};
    default: return {-1, 1, 2e-3, 2e-3, 2e-3};
    }
}

TEST_P(MosDerivatives, ConductancesAreTheQuotientsOverABiasGrid)
{
    const int level = GetParam();
    const Agreement agree = agreementOf(level);
    Block blk(level, fullModel(level), geometry);
    ASSERT_EQ(blk.code, 0);
    int compared = 0;
    for (double vbs : {0.0, -1.0, -3.0, 0.2}) {
        double von = blk.at(2, 1, vbs).von;
        // weak inversion, just either side of the threshold, moderate and
        // strong inversion
        for (double vgst : {-0.3, -0.05, 0.05, 0.5, 1.5, 3.0}) {
            double vgs = von + vgst;
            double vdsat = blk.at(vgs, 5, vbs).vdsat;
            // near 0, linear, both sides of the saturation edge, deep in
            // saturation
            for (double vds : {1e-3, 0.1, 0.98 * vdsat, 1.02 * vdsat, 3.0, 5.0}) {
                if (!(vds > 1e-4)) continue;
                MOSchannel ch = blk.at(vgs, vds, vbs);
                ASSERT_TRUE(std::isfinite(ch.cdrain) && std::isfinite(ch.gm) &&
                            std::isfinite(ch.gds) && std::isfinite(ch.gmbs));
                if (vgst < agree.minVgst || vbs > agree.maxVbs) continue;
                double dg, dd, db;
                blk.slopes(vgs, vds, vbs, &dg, &dd, &db);
                double scale = std::fabs(dg) + std::fabs(dd) + std::fabs(db);
                std::string at = "level " + std::to_string(level) + " vgs " + std::to_string(vgs) +
                                 " vds " + std::to_string(vds) + " vbs " + std::to_string(vbs);
                if (agree.gm >= 0) {
                    EXPECT_NEAR(ch.gm, dg, agree.gm * scale + 1e-12) << at;
                }
                if (agree.gds >= 0) {
                    EXPECT_NEAR(ch.gds, dd, agree.gds * scale + 1e-12) << at;
                }
                if (agree.gmbs >= 0) {
                    EXPECT_NEAR(ch.gmbs, db, agree.gmbs * scale + 1e-12) << at;
                }
                compared++;
            }
        }
    }
    EXPECT_GE(compared, 120);
}

// The drain current of the instance between DC sources at b, and its
// conductances as the load stamps them.
struct Stamped {
    double id, dd, dg, ds, db; // the current and its stamped slopes
};

Stamped stampedAt(int level, Bias b)
{
    TestCircuit c;
    MOSinstance *m = biased(c, level, fullModel(level), b, geometry);
    EXPECT_EQ(c.run(), 0);
    const MOSloadRec *r = MOSrecOf(m);
    double xnrm = r->mode > 0 ? 1 : 0, xrev = 1 - xnrm;
    return {r->id, r->gds + r->gbd + xrev * (r->gm + r->gmbs), (xnrm - xrev) * r->gm,
            -(r->gds + xnrm * (r->gm + r->gmbs)), -r->gbd + (xnrm - xrev) * r->gmbs};
}

TEST_P(MosDerivatives, StampsMatchTheQuotientsWithDrainAndSourceReversed)
{
    // Every node on a source, so each operating point is the device at
    // exactly that bias. With the drain below the source the load swaps
    // their roles; the stamped slopes of the drain terminal's current by
    // each terminal voltage must still be its quotients.
    const int level = GetParam();
    const Bias biases[] = {{0, 3, 1, -1},     // reversed, linear
                           {-2, 2, 0, -3},    // reversed, saturated
                           {0, 2.5, 0.05, 0}, // reversed, near vds = 0
                           {1, 3, 0, -1}};    // forward, for comparison
    const double h = 1e-5;
    for (const Bias &b : biases) {
        Stamped at = stampedAt(level, b);
        auto quotient = [&](int which) {
            Bias up = b, down = b;
            double *u[] = {&up.vd, &up.vg, &up.vs, &up.vb};
            double *d[] = {&down.vd, &down.vg, &down.vs, &down.vb};
            *u[which] += h;
            *d[which] -= h;
            return (stampedAt(level, up).id - stampedAt(level, down).id) / (2 * h);
        };
        double scale = std::fabs(at.dd) + std::fabs(at.dg) + std::fabs(at.ds) + std::fabs(at.db);
        double tol = 2e-3 * scale + 1e-12;
        std::string where = "level " + std::to_string(level) + " vd " + std::to_string(b.vd) +
                            " vs " + std::to_string(b.vs);
        EXPECT_NEAR(at.dd, quotient(0), tol) << where;
        EXPECT_NEAR(at.dg, quotient(1), tol) << where;
        EXPECT_NEAR(at.ds, quotient(2), tol) << where;
        EXPECT_NEAR(at.db, quotient(3), tol) << where;
    }
}

TEST_P(MosDerivatives, JunctionCapacitancesAreTheSlopesOfTheirCharges)
{
    // Area and sidewall grading 0.5 (the square-root branch) and 0.33 (the
    // power branch), from deep reverse bias through the straight-line
    // continuation above fc pb = 0.4 V; the charge is continuous there.
    const int level = GetParam();
    for (double mj : {0.5, 0.33}) {
        Params model = fullModel(level);
        for (const auto &kv : Params{{"cj", real(2e-4)},
                                     {"cjsw", real(5e-10)},
                                     {"mj", real(mj)},
                                     {"mjsw", real(mj)},
                                     {"pb", real(0.8)},
                                     {"fc", real(0.5)}})
            model.push_back(kv);
        Params inst = geometry;
        for (const auto &kv : Params{{"ad", real(40e-12)}, {"pd", real(28e-6)}})
            inst.push_back(kv);
        Block blk(level, model, inst);
        ASSERT_EQ(blk.code, 0);
        const MOSinstance *h = blk.here;
        ASSERT_GT(h->MOScbd0, 0);
        ASSERT_NEAR(h->MOSfcpbAtTemp, 0.4, 0.05);
        auto at = [&](double v, double *q, double *c) {
            MOSjunctionCharge(blk.model, MOSconstsOf(h), v, h->MOScbd0, h->MOScbdsw0,
                              h->MOSbdCapIntercept, h->MOSbdCapSlope, h->MOSbdChargeOffset, q, c);
        };
        const double dv = 1e-6;
        for (double v : {-5.0, -1.0, 0.0, 0.3, 0.39, 0.41, 0.6, 0.9}) {
            double q, c, qu, qd, cu;
            at(v, &q, &c);
            at(v + dv, &qu, &cu);
            at(v - dv, &qd, &cu);
            EXPECT_NEAR(c, (qu - qd) / (2 * dv), 1e-6 * c) << "mj " << mj << " v " << v;
        }
        double qa, ca, qb, cb, fcpb = h->MOSfcpbAtTemp;
        at(fcpb - 1e-9, &qa, &ca);
        at(fcpb, &qb, &cb);
        EXPECT_NEAR(qa, qb, 1e-6 * std::fabs(qb));
        EXPECT_NEAR(ca, cb, 1e-6 * cb);
    }
}

INSTANTIATE_TEST_SUITE_P(Level, MosDerivatives, ::testing::Values(1, 2, 3));

// Where 1 - mj is a power of two (mj 0.5, 0.75, -1) the charge multiplies
// by its exact reciprocal in place of dividing; where it is not (0.33, 0.9)
// it divides. Either way the charge is, bit for bit, the formula's.
TEST(MosJunctionCharge, DepletionChargeIsTheFormulasAtEveryGrading)
{
    const double gradings[][2] = {{0.5, 0.5}, {0.5, 0.33}, {0.75, 0.5}, {0.33, 0.75}, {0.9, -1.0}};
    for (const auto &g : gradings) {
        const double mj = g[0], mjsw = g[1];
        Params model = fullModel(1);
        for (const auto &kv : Params{{"cj", real(2e-4)},
                                     {"cjsw", real(5e-10)},
                                     {"mj", real(mj)},
                                     {"mjsw", real(mjsw)},
                                     {"pb", real(0.8)}})
            model.push_back(kv);
        Params inst = geometry;
        for (const auto &kv : Params{{"ad", real(40e-12)}, {"pd", real(28e-6)}})
            inst.push_back(kv);
        Block blk(1, model, inst);
        ASSERT_EQ(blk.code, 0);
        const MOSinstance *h = blk.here;
        const double c0 = h->MOScbd0, csw0 = h->MOScbdsw0, pb = h->MOSpbAtTemp;
        ASSERT_GT(c0, 0);
        ASSERT_GT(csw0, 0);
        auto grading = [](double m, double arg) {
            return m == 0.5 ? 1 / std::sqrt(arg) : std::exp(-m * std::log(arg));
        };
        for (double v : {-7.0, -3.3, -1.0, -0.123456789, 0.0, 0.1, 0.39}) {
            double q, c;
            MOSjunctionCharge(blk.model, MOSconstsOf(h), v, c0, csw0, h->MOSbdCapIntercept,
                              h->MOSbdCapSlope, h->MOSbdChargeOffset, &q, &c);
            double arg = 1 - v / pb;
            double sarg = grading(mj, arg), sargsw = grading(mjsw, arg);
            double formula =
                pb * (c0 * (1 - arg * sarg) / (1 - mj) + csw0 * (1 - arg * sargsw) / (1 - mjsw));
            EXPECT_EQ(q, formula) << "mj " << mj << " mjsw " << mjsw << " v " << v;
            EXPECT_EQ(c, c0 * sarg + csw0 * sargsw)
                << "mj " << mj << " mjsw " << mjsw << " v " << v;
        }
    }
}

} // namespace

namespace {

// A junction at exactly zero bias, as the source's of a transistor whose
// bulk is its source (+0 in the n-channel sense of an n-channel one, -0 of
// a p-channel one), holds no charge and has its zero-bias capacitance: the
// grading factor is 1. The load takes that pair as the temperature pass kept
// it. The drain's junction, of other areas and 1 V reverse bias, has the
// charge and capacitance of the shared routine at the voltage the load kept,
// bit for bit, at the default grading (which the load works out with its
// tests made once a run) and at another.
TEST(MosJunctionCharge, TheLoadsJunctionsInATransient)
{
    const double gradings[][2] = {{0.5, 0.5}, {0.33, 0.5}};
    for (int level : {1, 2, 3}) {
        for (bool pmos : {false, true}) {
            for (const auto &grading : gradings) {
                testfe::install();
                TestCircuit c;
                Params model = fullModel(level);
                for (const auto &kv : Params{{"cj", real(2e-4)},
                                             {"cjsw", real(5e-10)},
                                             {"mj", real(grading[0])},
                                             {"mjsw", real(grading[1])},
                                             {"pb", real(0.8)}})
                    model.push_back(kv);
                if (pmos) model.push_back({"pmos", integer(1)});
                Params inst = geometry;
                for (const auto &kv : Params{{"ad", real(40e-12)},
                                             {"pd", real(28e-6)},
                                             {"as", real(10e-12)},
                                             {"ps", real(14e-6)}})
                    inst.push_back(kv);
                double s = pmos ? -1 : 1;
                c.model(typeOf(level), "m", model);
                c.add("Vsource", "vd", {"d", "0"}, {{"dc", real(s)}});
                c.add("Vsource", "vg", {"g", "0"}, {{"dc", real(s)}});
                auto *h = reinterpret_cast<MOSinstance *>(
                    c.add(typeOf(level), "m1", {"d", "g", "0", "0"}, inst, "m"));
                c.analysis("TRAN", "tran", {{"tstep", real(1e-10)}, {"tstop", real(1e-9)}});
                const std::string at = "level " + std::to_string(level) + (pmos ? " p" : " n") +
                                       " mj " + std::to_string(grading[0]);
                ASSERT_EQ(c.run(), 0) << at;
                const MOSloadRec *r = MOSrecOf(h);
                ASSERT_NE(r, nullptr);
                ASSERT_GT(h->MOScbs0, 0);
                ASSERT_GT(h->MOScbssw0, 0);
                const double *s0 = c.ckt->CKTstates[0] + h->MOSstate;
                EXPECT_EQ(r->capbs, h->MOScbs0 + h->MOScbssw0) << at;
                EXPECT_EQ(s0[MOSqbs], 0.0) << at;
                double vbd = s0[MOSvbd], q, cap;
                EXPECT_NEAR(vbd, -1, 1e-9) << at;
                MOSjunctionCharge(h->MOSmodPtr, MOSconstsOf(h), vbd, h->MOScbd0, h->MOScbdsw0,
                                  h->MOSbdCapIntercept, h->MOSbdCapSlope, h->MOSbdChargeOffset, &q,
                                  &cap);
                EXPECT_EQ(r->capbd, cap) << at;
                EXPECT_EQ(s0[MOSqbd], q) << at;
                EXPECT_LT(cap, h->MOScbd0 + h->MOScbdsw0) << at;
            }
        }
    }
}

} // namespace
