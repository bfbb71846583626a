// MOSFET family: the level 1 square law against hand-worked currents, the
// levels agreeing on a plain model, process derivations, refused models,
// instance parameters, internal nodes, the small-signal load and the
// convergence test shared by the three levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "mosfix.h"
#include "semibench.h"
#include "simbench.h"
#include "smpdefs.h"

using namespace testfe;
using namespace mosfix;

namespace {

class MosTest : public ::testing::Test {
protected:
    void SetUp() override { install(); }
    TestCircuit c;
};

// W/L 10 with kp 2e-5: Beta = 2e-4.
const Params geometry = {{"w", real(100e-6)}, {"l", real(10e-6)}};

// ---------------------------------------------------------------------------
// Level 1 drain current
// ---------------------------------------------------------------------------

TEST(MosSquareLaw, CurrentsOfTheSquareLaw)
{
    struct Case {
        double lambda, vds, id;
    } cases[] = {
        {0, 5, 4.0e-4},    // saturation: Beta/2 (3 - 1)^2
        {0, 1, 3.0e-4},    // linear: Beta 1 (2 - 0.5)
        {0.02, 5, 4.4e-4}, // saturation, (1 + lambda vds)
    };
    for (const Case &k : cases) {
        install();
        TestCircuit c;
        MOSinstance *m =
            biased(c, 1, {{"kp", real(2e-5)}, {"vto", real(1)}, {"lambda", real(k.lambda)}},
                   {k.vds, 3, 0, 0}, geometry);
        ASSERT_EQ(c.run(), 0);
        // The reverse-biased drain junction adds its leakage is vbd / vt.
        double leak = 1e-14 * k.vds / (300.15 * CONSTKoverQ);
        EXPECT_NEAR(ask(c, gen(m), "id"), k.id + leak, 1e-15) << k.lambda << " " << k.vds;
    }
}

TEST_F(MosTest, BodyEffectRaisesTheThreshold)
{
    MOSinstance *m = biased(
        c, 1, {{"kp", real(2e-5)}, {"vto", real(1)}, {"gamma", real(0.5)}, {"phi", real(0.6)}},
        {5, 3, 0, -1}, geometry);
    ASSERT_EQ(c.run(), 0);
    // von = vto + gamma (sqrt(phi - vbs) - sqrt(phi))
    double von = 1 + 0.5 * (std::sqrt(1.6) - std::sqrt(0.6));
    EXPECT_NEAR(von, 1.2451571974129343, 1e-15);
    EXPECT_NEAR(ask(c, gen(m), "von"), von, 1e-12);
    EXPECT_NEAR(ask(c, gen(m), "vdsat"), 3 - von, 1e-12);
    EXPECT_NEAR(MOSrecOf(m)->id + MOSrecOf(m)->ibd, 3.079473261791627e-4, 1e-13);
    EXPECT_NEAR(ask(c, gen(m), "gm"), 2e-4 * (3 - von), 1e-13);
    EXPECT_NEAR(ask(c, gen(m), "gmbs"), 2e-4 * (3 - von) * 0.5 / (2 * std::sqrt(1.6)), 1e-13);
    EXPECT_EQ(ask(c, gen(m), "gds"), 0);
}

TEST_F(MosTest, InterchangedDrainAndSource)
{
    // Drain below source: the device conducts the other way with the same
    // magnitude, and the current is computed with the terminals swapped.
    MOSinstance *m = biased(c, 1, {{"kp", real(2e-5)}, {"vto", real(1)}}, {0, 3, 1, 0}, geometry);
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(MOSrecOf(m)->mode, -1);
    // vgd = 3, vds = -1 in the linear region: Beta 1 (2 - 0.5)
    EXPECT_NEAR(MOSrecOf(m)->id + MOSrecOf(m)->ibd, -3.0e-4, 1e-13);
    EXPECT_NEAR(ask(c, gen(m), "gm"), 2e-4, 1e-13);
}

// ---------------------------------------------------------------------------
// The three levels
// ---------------------------------------------------------------------------

class MosLevels : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { install(); }
};

TEST_P(MosLevels, PlainModelGivesTheLevelOneCurrent)
{
    // No short-channel extras: levels 2 and 3 reduce to the square law.
    const Bias biases[] = {{5, 3, 0, 0},   {1, 3, 0, 0}, {0.5, 2, 0, 0},
                           {5, 0.5, 0, 0}, {0, 3, 1, 0}, {2, 4, 0, 0}};
    const Params model = {{"kp", real(2e-5)}, {"vto", real(1)}};
    for (const Bias &b : biases) {
        TestCircuit one, other;
        MOSinstance *m1 = biased(one, 1, model, b, geometry);
        MOSinstance *mx = biased(other, GetParam(), model, b, geometry);
        ASSERT_EQ(one.run(), 0);
        ASSERT_EQ(other.run(), 0);
        double i1 = ask(one, gen(m1), "id"), ix = ask(other, gen(mx), "id");
        EXPECT_NEAR(ix, i1, 1e-9 * std::fabs(i1) + 1e-18) << b.vd << " " << b.vg;
        EXPECT_NEAR(ask(other, gen(mx), "gm"), ask(one, gen(m1), "gm"), 1e-9 * 2e-4 * 3);
    }
}

TEST_P(MosLevels, PChannelMirrorsNChannel)
{
    const Params n = {
        {"kp", real(3e-5)}, {"vto", real(0.8)}, {"gamma", real(0.4)}, {"nmos", integer(1)}};
    const Params p = {
        {"kp", real(3e-5)}, {"vto", real(-0.8)}, {"gamma", real(0.4)}, {"pmos", integer(1)}};
    TestCircuit cn, cp;
    MOSinstance *mn = biased(cn, GetParam(), n, {3, 2.5, 0, -0.5}, geometry);
    MOSinstance *mp = biased(cp, GetParam(), p, {-3, -2.5, 0, 0.5}, geometry);
    ASSERT_EQ(cn.run(), 0);
    ASSERT_EQ(cp.run(), 0);
    for (const char *kw : {"id", "ibs", "ibd", "gm", "gds", "gmbs"})
        EXPECT_NEAR(ask(cp, gen(mp), kw), ask(cn, gen(mn), kw),
                    1e-12 * std::fabs(ask(cn, gen(mn), kw)) + 1e-20)
            << kw;
    for (const char *kw : {"von", "vdsat"})
        EXPECT_NEAR(ask(cp, gen(mp), kw), -ask(cn, gen(mn), kw), 1e-12) << kw;
    EXPECT_GT(ask(cn, gen(mn), "id"), 1e-6);
    // The drain source of the p-channel device delivers the current back.
    IFvalue v{};
    ASSERT_EQ(CKTask(cp.ckt, gen(mp), instId(gen(mp), "vds"), &v, nullptr), 0);
    EXPECT_NEAR(v.rValue, 3, 1e-9); // n-channel sense
}

TEST_P(MosLevels, ForwardJunctionStaysFinite)
{
    // An initial condition of 30 V across the bulk-source junction reaches
    // the first load unlimited; the junction exponential is capped.
    TestCircuit c;
    MOSinstance *m = biased(c, GetParam(), {{"vto", real(1)}}, {0, 0, 0, 0},
                            {{"icvbs", real(30)}, {"icvds", real(1)}});
    ASSERT_EQ(c.run(), 0);
    c.ckt->CKTmode = MODE_DC_OP | INIT_JUNCTION;
    SMPclear(c.ckt->CKTmatrix);
    int type = m->MOSmodPtr->MOSmodType;
    ASSERT_EQ(DEVices[type]->DEVload(c.ckt->CKThead[type], c.ckt), 0);
    EXPECT_TRUE(std::isfinite(MOSrecOf(m)->ibs));
    EXPECT_TRUE(std::isfinite(MOSrecOf(m)->gbs));
    EXPECT_GT(MOSrecOf(m)->ibs, 1e100);
    EXPECT_TRUE(std::isfinite(c.ckt->CKTrhs[m->MOSbNode]));
}

TEST_P(MosLevels, DefaultModelDerivesItsTransconductance)
{
    // Level 1 derives from a given oxide thickness only; levels 2 and 3
    // always have one (1e-7 m).
    TestCircuit c;
    Params model;
    if (GetParam() == 1) model.push_back({"tox", real(1e-7)});
    biased(c, GetParam(), model, {1, 1, 0, 0});
    ASSERT_EQ(c.run(), 0);
    GENmodel *m = c.ckt->CKThead[CKTtypelook(typeOf(GetParam()))];
    EXPECT_NEAR(askModel(c, m, "kp"), 2.071886279814e-05, 1e-16);
    EXPECT_EQ(askModel(c, m, "u0"), 600);
    EXPECT_EQ(askModel(c, m, "phi"), 0.6);
    EXPECT_EQ(askModel(c, m, "gamma"), 0);
    EXPECT_EQ(askModel(c, m, "vto"), 0);
}

TEST_P(MosLevels, DopingBelowIntrinsicIsRefused)
{
    TestCircuit c;
    biased(c, GetParam(), {{"tox", real(1e-7)}, {"nsub", real(1e10)}}, {1, 1, 0, 0});
    EXPECT_EQ(c.run(), ERR_BAD_PARAMETER);
    const char *text = GetParam() == 3 ? "m: Nsub < Ni " : "m: Nsub < Ni";
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages[0].text, text);
    EXPECT_EQ(rec.messages[0].severity, SEVERITY_FATAL);
    // nsub is cleared but stays given: the next pass fails again.
    GENmodel *m = c.ckt->CKThead[CKTtypelook(typeOf(GetParam()))];
    EXPECT_EQ(askModel(c, m, "nsub"), 0);
    EXPECT_EQ(c.run(), ERR_BAD_PARAMETER);
}

TEST_P(MosLevels, DopingDerivesThresholdAndBodyFactor)
{
    TestCircuit c;
    biased(c, GetParam(), {{"tox", real(1e-7)}, {"nsub", real(1e15)}}, {1, 1, 0, 0});
    ASSERT_EQ(c.run(), 0);
    GENmodel *m = c.ckt->CKThead[CKTtypelook(typeOf(GetParam()))];
    // phi = 2 vt ln(nsub / ni); gamma = sqrt(2 eps q nsub) / cox; vto from
    // the work function difference of an n+ gate (tpg 1).
    EXPECT_NEAR(askModel(c, m, "phi"), 0.5763245219603245, 1e-12);
    EXPECT_NEAR(askModel(c, m, "gamma"), 0.527625219074842, 1e-12);
    EXPECT_NEAR(askModel(c, m, "vto"), 0.13117056537257898, 1e-12);
    IFvalue v{};
    ASSERT_EQ(CKTmodAsk(c.ckt, m, modId(m, "tpg"), &v, nullptr), 0);
    EXPECT_EQ(v.iValue, 1);
}

TEST_P(MosLevels, ShortChannelIsRefused)
{
    TestCircuit c;
    biased(c, GetParam(), {{"ld", real(1e-6)}}, {1, 1, 0, 0}, {{"l", real(2e-6)}});
    EXPECT_EQ(c.run(), ERR_BAD_PARAMETER);
    EXPECT_EQ(countMessages("m1: effective channel length less than zero"), 1);
}

TEST_P(MosLevels, TemperatureAtNominalKeepsModelValues)
{
    TestCircuit c;
    MOSinstance *m = biased(c, GetParam(),
                            {{"kp", real(3e-5)},
                             {"vto", real(0.7)},
                             {"gamma", real(0.3)},
                             {"pb", real(0.75)},
                             {"cbd", real(1e-13)},
                             {"tnom", real(50)}},
                            {1, 1, 0, 0}, {{"temp", real(50)}});
    ASSERT_EQ(c.run(), 0);
    EXPECT_NEAR(m->MOStemp, 323.15, 1e-12);
    EXPECT_NEAR(ask(c, gen(m), "temp"), 50, 1e-12);
    EXPECT_NEAR(m->MOSkpAtTemp, 3e-5, 1e-18);
    EXPECT_NEAR(m->MOSphiAtTemp, 0.6, 1e-12);
    EXPECT_NEAR(m->MOSvtoAtTemp, 0.7, 1e-12);
    EXPECT_NEAR(m->MOSpbAtTemp, 0.75, 1e-12);
    EXPECT_NEAR(m->MOScbdAtTemp, 1e-13, 1e-25);
    EXPECT_NEAR(m->MOSisAtTemp, 1e-14, 1e-26);
}

TEST_P(MosLevels, TemperatureLaws)
{
    // 100 K above the nominal 27 C: mobility as T^-1.5, the surface and
    // junction potentials and the threshold from the band gap, the
    // saturation current from the gap over kT, the junction capacitance
    // grading (values worked apart from the code).
    TestCircuit c;
    MOSinstance *m = biased(c, GetParam(),
                            {{"kp", real(3e-5)},
                             {"vto", real(0.7)},
                             {"gamma", real(0.3)},
                             {"pb", real(0.75)},
                             {"cbd", real(1e-13)}},
                            {1, 1, 0, 0}, {{"temp", real(127)}});
    ASSERT_EQ(c.run(), 0);
    EXPECT_NEAR(m->MOSkpAtTemp, 1.9489223874341733e-05, 1e-17);
    EXPECT_NEAR(m->MOSphiAtTemp, 0.3690249235114975, 1e-12);
    EXPECT_NEAR(m->MOSvtoAtTemp, 0.5491852057835516, 1e-12);
    EXPECT_NEAR(m->MOSisAtTemp, 1.127857790701057e-09, 1e-20);
    EXPECT_NEAR(m->MOSpbAtTemp, 0.5689999360052507, 1e-12);
    EXPECT_NEAR(m->MOScbdAtTemp, 1.1406667200814855e-13, 1e-24);
}

TEST_P(MosLevels, GateChargesOfTheSmallSignalPoint)
{
    // After the AC analysis' small-signal load the gate-source charge is the
    // capacitance times vgs: level 1 doubles the half Meyer capacitance of
    // the point, levels 2 and 3 add the one of the last time point.
    TestCircuit c;
    MOSinstance *m =
        biased(c, GetParam(),
               {{"kp", real(2e-5)}, {"vto", real(1)}, {"tox", real(1e-7)}, {"cgso", real(1e-10)}},
               {5, 3, 0, 0}, geometry);
    c.analysis(
        "AC", "ac",
        {{"lin", integer(1)}, {"numsteps", integer(1)}, {"start", real(1)}, {"stop", real(1)}});
    ASSERT_EQ(c.run(), 0);
    const double *s0 = c.ckt->CKTstates[0] + m->MOSstate;
    const double *s1 = c.ckt->CKTstates[1] + m->MOSstate;
    double half = s0[MOScapgs];
    EXPECT_NEAR(half, 3.45314379969e-4 * 100e-6 * 10e-6 / 3, 1e-22);
    double ovl = 1e-10 * 100e-6;
    double cap = GetParam() == 1 ? 2 * half + ovl : half + s1[MOScapgs] + ovl;
    EXPECT_NEAR(ask(c, gen(m), "qgs"), cap * 3, 1e-12 * cap * 3);
}

TEST_P(MosLevels, SeriesConductancesAreStampedWhereGiven)
{
    // The load passes by the elements of the series conductances when both
    // are 0, as adding a zero to a cleared cell changes no bit; with either
    // resistance given both are stamped. One load into a cleared matrix, so
    // the transistor's cells hold its stamp alone.
    struct Case {
        double rd, rs;
    } cases[] = {{0, 0}, {50, 0}, {0, 40}, {50, 40}};
    for (const Case &k : cases) {
        Params model = {{"kp", real(2e-5)}, {"vto", real(1)}};
        if (k.rd != 0) model.push_back({"rd", real(k.rd)});
        if (k.rs != 0) model.push_back({"rs", real(k.rs)});
        TestCircuit c;
        MOSinstance *m = biased(c, GetParam(), model, {3, 2.5, 0, -1}, geometry);
        ASSERT_EQ(c.run(), 0);
        c.ckt->CKTmode = MODE_DC_OP | INIT_FLOAT;
        SMPclear(c.ckt->CKTmatrix);
        int type = m->MOSmodPtr->MOSmodType;
        ASSERT_EQ(DEVices[type]->DEVload(c.ckt->CKThead[type], c.ckt), 0);
        const MOSloadRec *r = MOSrecOf(m);
        ASSERT_EQ(r->mode, 1);
        std::string where = "rd " + std::to_string(k.rd) + " rs " + std::to_string(k.rs);
        double dc = k.rd != 0 ? 1 / k.rd : 0, sc = k.rs != 0 ? 1 / k.rs : 0;
        // The internal nodes' diagonals, as the load sums them (no gate
        // charges at an operating point).
        double dd = dc + r->gds + r->gbd + 0 * (r->gm + r->gmbs) + 0.0;
        double ss = sc + r->gds + r->gbs + 1 * (r->gm + r->gmbs) + 0.0;
        // Each side: its resistance, conductance and internal diagonal, and
        // its cells terminal-terminal, terminal-internal, internal-terminal
        // and internal-internal.
        struct Side {
            double r, g, diag;
            const double *tt, *ti, *it, *ii;
        } sides[] = {{k.rd, dc, dd, m->MOSdDptr, m->MOSdDPptr, m->MOSdPdptr, m->MOSdPdPptr},
                     {k.rs, sc, ss, m->MOSsSptr, m->MOSsSPptr, m->MOSsPsptr, m->MOSsPsPptr}};
        for (const Side &s : sides) {
            if (s.r != 0) {
                EXPECT_EQ(*s.tt, s.g) << where;
                EXPECT_EQ(*s.ti, -s.g) << where;
                EXPECT_EQ(*s.it, -s.g) << where;
                EXPECT_EQ(*s.ii, s.diag) << where;
            } else {
                // One cell: the terminal is its own internal node.
                EXPECT_EQ(s.tt, s.ii) << where;
                EXPECT_EQ(*s.tt, s.diag) << where;
            }
        }
    }
}

TEST_P(MosLevels, GroundsEntryOfTheRightHandSideIsLeftAlone)
{
    // The stamp decides which terminals are ground by the elements the
    // instance has where its pattern of them is a common one, by the nodes
    // otherwise: either way ground's entry of the right-hand side gets
    // nothing, with or without series resistances (which take the general
    // stamp of each pattern). The transistor conducts, so every terminal
    // but the gate carries a current its entry would show.
    struct Case {
        const char *d, *g, *s, *b;
    } patterns[] = {{"d", "g", "s", "b"}, {"d", "g", "s", "0"}, {"d", "g", "0", "0"},
                    {"0", "g", "s", "b"}, {"d", "g", "0", "b"}, {"d", "0", "s", "0"}};
    const double volts[] = {3, 2.5, -0.5, -1}; // d, g, s, b where not ground
    for (double rd : {0.0, 50.0}) {
        for (const Case &k : patterns) {
            Params model = {{"kp", real(2e-5)}, {"vto", real(0.5)}};
            if (rd != 0) model.push_back({"rd", real(rd)});
            TestCircuit c;
            c.model(typeOf(GetParam()), "m", model);
            const char *nodes[] = {k.d, k.g, k.s, k.b};
            for (int t = 0; t < 4; t++) {
                if (std::string(nodes[t]) == "0") continue;
                c.add("Vsource", std::string("v") + nodes[t], {nodes[t], "0"},
                      {{"dc", real(volts[t])}});
            }
            GENinstance *m = c.add(typeOf(GetParam()), "m1", {k.d, k.g, k.s, k.b}, {}, "m");
            c.analysis("OP", "op");
            ASSERT_EQ(c.run(), 0);
            std::string where = std::string(k.d) + k.g + k.s + k.b + " rd " + std::to_string(rd);
            c.ckt->CKTmode = MODE_DC_OP | INIT_FLOAT;
            SMPclear(c.ckt->CKTmatrix);
            std::fill(c.ckt->CKTrhs, c.ckt->CKTrhs + c.ckt->CKTmaxEqNum, 0.0);
            int type = m->GENmodPtr->GENmodType;
            ASSERT_EQ(DEVices[type]->DEVload(c.ckt->CKThead[type], c.ckt), 0) << where;
            EXPECT_EQ(c.ckt->CKTrhs[0], 0.0) << where;
            const MOSloadRec *r = MOSrecOf(reinterpret_cast<MOSinstance *>(m));
            EXPECT_NE(r->ibd, 0.0) << where;
            for (int node : {r->dNodePrime, r->sNodePrime, r->bNode})
                if (node != 0) {
                    EXPECT_NE(c.ckt->CKTrhs[node], 0.0) << where << " node " << node;
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Level, MosLevels, ::testing::Values(1, 2, 3));

// ---------------------------------------------------------------------------
// Models refused for values the formulas cannot take
// ---------------------------------------------------------------------------

TEST(MosRefused, DegenerateValuesEndTheRunWithAClearMessage)
{
    struct Case {
        int level;
        Params model;
        Params inst;
        const char *text;
    } cases[] = {
        {2, {{"tox", real(0)}}, {}, "model m: tox = 0 must be positive; model refused"},
        {3, {{"tox", real(0)}}, {}, "model m: tox = 0 must be positive; model refused"},
        {1,
         {{"tox", real(-1e-7)}},
         {},
         "model m: tox = -1e-07 must not be negative; model refused"},
        {1, {{"mj", real(1)}}, {}, "model m: mj = 1 must differ from 1; model refused"},
        {2, {{"mjsw", real(1)}}, {}, "model m: mjsw = 1 must differ from 1; model refused"},
        {3, {{"fc", real(1)}}, {}, "model m: fc = 1 must lie below 1; model refused"},
        {3,
         {{"fc", real(1.0000001)}},
         {},
         "model m: fc = 1.0000001 must lie below 1; model refused"},
        {1, {{"pb", real(0)}}, {}, "model m: pb = 0 must be positive; model refused"},
        {3, {{"phi", real(-0.1)}}, {}, "model m: phi = -0.1 must be positive; model refused"},
        {2, {{"ucrit", real(0)}}, {}, "model m: ucrit = 0 must be positive; model refused"},
        {2, {{"neff", real(0)}}, {}, "model m: neff = 0 must be positive; model refused"},
        {3, {{"kappa", real(-1)}}, {}, "model m: kappa = -1 must not be negative; model refused"},
        {3, {{"xj", real(-1e-7)}}, {}, "model m: xj = -1e-07 must not be negative; model refused"},
        {2,
         {{"vmax", real(1e5)}, {"u0", real(0)}},
         {},
         "model m: u0 = 0 must be positive where vmax is given; model refused"},
        {1, {}, {{"w", real(0)}}, "instance m1: w = 0 must be positive; instance refused"},
        {3,
         {},
         {{"temp", real(-300)}},
         "instance m1: temp = -300 must lie above -273.15; instance refused"},
        {2,
         {},
         {{"temp", real(1500)}},
         "instance m1: temp = 1500 must leave phi and pb positive at tnom = 27; instance refused"},
        // The nominal temperature is named as such, not the instance's.
        {1,
         {{"tnom", real(-300)}},
         {},
         "model m: tnom = -300 must lie above -273.15; model refused"},
        {3,
         {{"tnom", real(-272)}},
         {},
         "instance m1: temp = 27 must leave phi and pb positive at tnom = -272; instance refused"},
    };
    for (const Case &k : cases) {
        install();
        TestCircuit c;
        biased(c, k.level, k.model, {1, 2, 0, 0}, k.inst);
        EXPECT_NE(c.run(), 0) << k.text;
        EXPECT_EQ(countMessages(k.text), 1) << k.text;
        EXPECT_TRUE(allPlotsEnded());
    }
}

// ---------------------------------------------------------------------------
// Instance parameters, queries and internal nodes
// ---------------------------------------------------------------------------

TEST_F(MosTest, InitialConditionsByVector)
{
    MOSinstance *m = biased(c, 1, {}, {1, 1, 0, 0});
    int id = instId(gen(m), "ic");
    double three[3] = {1, 2, 3}, four[4] = {4, 5, 6, 7};
    IFvalue v{};
    v.v.numValue = 3;
    v.v.vec.rVec = three;
    ASSERT_EQ(CKTparam(c.ckt, gen(m), id, &v, nullptr), 0);
    EXPECT_EQ(m->MOSicVDS, 1);
    EXPECT_EQ(m->MOSicVGS, 2);
    EXPECT_EQ(m->MOSicVBS, 3);
    v.v.numValue = 4;
    v.v.vec.rVec = four;
    EXPECT_EQ(CKTparam(c.ckt, gen(m), id, &v, nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(m->MOSicVDS, 1);
    EXPECT_EQ(CKTask(c.ckt, gen(m), id, &v, nullptr), ERR_BAD_PARAMETER);
    // Unset values take the node voltages of the initial solution.
    m->MOSgiven &= ~(MOS_ICVGS_GIVEN | MOS_ICVBS_GIVEN);
    ASSERT_EQ(c.run(), 0);
    double rhs[8] = {};
    double *saved = c.ckt->CKTrhs;
    c.ckt->CKTrhs = rhs;
    rhs[m->MOSgNode] = 2.5;
    rhs[m->MOSbNode] = -1;
    rhs[m->MOSsNode] = 0.5;
    ASSERT_EQ(MOSgetic(c.ckt->CKThead[14], c.ckt), 0);
    c.ckt->CKTrhs = saved;
    EXPECT_EQ(m->MOSicVDS, 1);
    EXPECT_EQ(m->MOSicVGS, 2);
    EXPECT_EQ(m->MOSicVBS, -1.5);
}

TEST_F(MosTest, InternalNodesFollowTheSeriesResistances)
{
    struct Case {
        int level;
        Params model;
        Params inst;
        bool drainNode, sourceNode;
        const char *drainName;
    } cases[] = {
        {1, {{"rd", real(10)}}, {}, true, false, "m1#drain"},
        {2, {{"rd", real(10)}, {"rs", real(5)}}, {}, true, true, "m1#internal#drain"},
        {3, {{"rsh", real(10)}}, {{"nrd", real(0)}}, false, true, nullptr},
        {1, {{"rsh", real(10)}}, {{"nrd", real(2)}, {"nrs", real(0)}}, true, false, "m1#drain"},
        // A resistance given as 0 is none: the sheet resistance adds none
        // either, and the terminal has no internal node (one would have no
        // conductance to its terminal).
        {1, {{"rd", real(0)}, {"rsh", real(10)}}, {{"nrd", real(2)}}, false, true, nullptr},
        {2, {{"rs", real(0)}, {"rsh", real(10)}}, {{"nrs", real(2)}}, true, false, nullptr},
        {3,
         {{"rd", real(0)}, {"rs", real(0)}, {"rsh", real(10)}},
         {{"nrd", real(2)}, {"nrs", real(3)}},
         false,
         false,
         nullptr},
    };
    for (const Case &k : cases) {
        install();
        TestCircuit c;
        MOSinstance *m = biased(c, k.level, k.model, {1, 2, 0, 0}, k.inst);
        ASSERT_EQ(c.run(), 0);
        EXPECT_EQ(m->MOSdNodePrime != m->MOSdNode, k.drainNode) << k.level;
        EXPECT_EQ(m->MOSsNodePrime != m->MOSsNode, k.sourceNode) << k.level;
        if (k.drainName) {
            EXPECT_STREQ(CKTnodName(c.ckt, m->MOSdNodePrime), k.drainName);
        }
        double rd = ask(c, gen(m), "rd");
        EXPECT_EQ(rd, k.drainNode ? 1 / m->MOSdrainConductance : 0.0);
        // A second run sets up again and keeps the nodes.
        int prime = m->MOSdNodePrime, last = c.ckt->CKTmaxEqNum;
        ASSERT_EQ(c.run(), 0);
        EXPECT_EQ(m->MOSdNodePrime, prime);
        EXPECT_EQ(c.ckt->CKTmaxEqNum, last);
    }
}

TEST_F(MosTest, SeriesResistanceDropsTheDrainVoltage)
{
    // 100 ohm in the drain at 0.4 mA: the internal drain sits 40 mV low.
    MOSinstance *m = biased(c, 1, {{"kp", real(2e-5)}, {"vto", real(1)}, {"rd", real(100)}},
                            {5, 3, 0, 0}, geometry);
    ASSERT_EQ(c.run(), 0);
    double id = ask(c, gen(m), "id");
    EXPECT_NEAR(id, 4e-4, 1e-10);
    EXPECT_NEAR(ask(c, gen(m), "vds"), 5 - 100 * id, 1e-9);
}

TEST_F(MosTest, QueriesOfCurrentsStateAndFlags)
{
    MOSinstance *m = biased(c, 1, {{"kp", real(2e-5)}, {"vto", real(1)}}, {5, 3, 0, 0},
                            {{"w", real(100e-6)}, {"l", real(10e-6)}, {"off", integer(1)}});
    EXPECT_TRUE(m->MOSgiven & MOS_OFF_GIVEN);
    ASSERT_EQ(c.run(), 0);
    IFvalue v{};
    ASSERT_EQ(CKTask(c.ckt, gen(m), 9, &v, nullptr), 0); // "off" answers by id
    EXPECT_EQ(v.rValue, 1.0);
    // In a DC run the gate takes no current; the source returns the drain's.
    c.ckt->CKTcurrentAnalysis = RUNNING_DC;
    EXPECT_EQ(ask(c, gen(m), "ig"), 0);
    EXPECT_NEAR(ask(c, gen(m), "is"), -ask(c, gen(m), "id") - MOSrecOf(m)->ibs - MOSrecOf(m)->ibd,
                1e-18);
    EXPECT_NEAR(ask(c, gen(m), "p"), ask(c, gen(m), "id") * 5, 1e-12);
    EXPECT_EQ(ask(c, gen(m), "vgs"), 3);
    EXPECT_EQ(ask(c, gen(m), "vbd"), -5);
    // During an AC analysis the currents are not available.
    c.ckt->CKTcurrentAnalysis = RUNNING_AC;
    errRtn = nullptr;
    EXPECT_EQ(CKTask(c.ckt, gen(m), instId(gen(m), "ib"), &v, nullptr), ERR_ASK_CURRENT);
    EXPECT_STREQ(errRtn, "MOS1ask");
    EXPECT_EQ(CKTask(c.ckt, gen(m), instId(gen(m), "p"), &v, nullptr), ERR_ASK_POWER);
    // Sensitivities answer nothing and leave the value alone.
    v.rValue = -7;
    EXPECT_EQ(CKTask(c.ckt, gen(m), instId(gen(m), "sens_w_dc"), &v, nullptr), 0);
    EXPECT_EQ(v.rValue, -7);
    EXPECT_EQ(CKTask(c.ckt, gen(m), 21, &v, nullptr), ERR_BAD_PARAMETER);
    c.ckt->CKTcurrentAnalysis = 0;
    // The queries above went round the reader's query, which takes the
    // routine's name away with its error; no later error may name it.
    errRtn = nullptr;
}

TEST_F(MosTest, ModelQueriesByLevel)
{
    GENmodel *p1 =
        c.model("Mos1", "p1", {{"pmos", integer(1)}, {"kf", real(1e-25)}, {"tnom", real(27)}});
    GENmodel *m2 = c.model("Mos2", "m2", {{"kf", real(1e-25)}, {"nmos", integer(0)}});
    GENmodel *m3 = c.model("Mos3", "m3", {{"delta", real(1)}, {"kf", real(1e-25)}});
    IFvalue v{};
    ASSERT_EQ(CKTmodAsk(c.ckt, p1, modId(p1, "type"), &v, nullptr), 0);
    EXPECT_STREQ(v.sValue, "pmos");
    EXPECT_NEAR(askModel(c, p1, "tnom"), 27, 1e-12);
    EXPECT_EQ(CKTmodAsk(c.ckt, p1, modId(p1, "kf"), &v, nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(askModel(c, m2, "kf"), 1e-25);
    EXPECT_EQ(CKTmodAsk(c.ckt, m3, modId(m3, "kf"), &v, nullptr), ERR_BAD_PARAMETER);
    // Level 3 answers delta with the narrow-width factor it derives.
    c.add("Mos3", "m1", {"1", "0", "0", "0"}, {}, "m3");
    c.add("Vsource", "v1", {"1", "0"}, {{"dc", real(1)}});
    ASSERT_EQ(c.run(), 0);
    // A zero flag leaves the type to the set-up's default.
    ASSERT_EQ(CKTmodAsk(c.ckt, m2, modId(m2, "type"), &v, nullptr), 0);
    EXPECT_STREQ(v.sValue, "nmos");
    EXPECT_NEAR(askModel(c, m3, "delta"), 1.627255678934287e-10 / 3.45314379969e-4, 1e-15);
    EXPECT_EQ(askModel(c, m3, "input_delta"), 1);
    v.rValue = 1;
    EXPECT_EQ(CKTmodParam(c.ckt, m3, modId(m3, "xd"), &v, nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(CKTmodParam(c.ckt, m3, modId(m3, "input_delta"), &v, nullptr), ERR_BAD_PARAMETER);
}

// ---------------------------------------------------------------------------
// Small-signal load and convergence
// ---------------------------------------------------------------------------

TEST_F(MosTest, CommonSourceGainAndGateCapacitance)
{
    // 10 kOhm from 5 V into the drain, gate at 2 V: gain -gm (RL || 1/gds).
    c.model("Mos1", "m",
            {{"kp", real(2e-5)},
             {"vto", real(1)},
             {"lambda", real(0.02)},
             {"tox", real(1e-7)},
             {"cbd", real(1e-13)}});
    c.add("Vsource", "vdd", {"dd", "0"}, {{"dc", real(5)}});
    c.add("Resistor", "rl", {"dd", "d"}, {{"resistance", real(10e3)}});
    c.add("Vsource", "vg", {"g", "0"}, {{"dc", real(2)}, {"acmag", real(1)}});
    auto *m = reinterpret_cast<MOSinstance *>(
        c.add("Mos1", "m1", {"d", "g", "0", "0"}, {{"w", real(100e-6)}, {"l", real(10e-6)}}, "m"));
    c.analysis(
        "AC", "ac",
        {{"lin", integer(1)}, {"numsteps", integer(1)}, {"start", real(1)}, {"stop", real(1)}});
    ASSERT_EQ(c.run(), 0);
    ASSERT_FALSE(rec.plots.empty());
    const Plot &ac = rec.plots.back();
    ASSERT_EQ(ac.crows.size(), 1u);
    double gain = ac.crows[0][ac.column("d")].real;
    double rout = 1 / (1 / 10e3 + MOSrecOf(m)->gds + MOSrecOf(m)->gbd);
    EXPECT_NEAR(gain, -MOSrecOf(m)->gm * rout, 1e-9);
    EXPECT_GT(MOSrecOf(m)->gm, 1e-4);
    // Saturation: the Meyer gate-source half capacitance is Cox W L / 3,
    // gate-drain none; the drain junction at reverse bias vbd.
    double cox = 3.45314379969e-4 * 100e-6 * 10e-6;
    EXPECT_NEAR(ask(c, gen(m), "cgs"), cox / 3, 1e-20);
    EXPECT_EQ(ask(c, gen(m), "cgd"), 0);
    double vbd = -ask(c, gen(m), "vds");
    EXPECT_NEAR(ask(c, gen(m), "cbd"), 1e-13 / std::sqrt(1 - vbd / 0.8), 1e-20);
}

TEST(MosNoise, ChannelLoadAndFlickerNoiseAtTheDrain)
{
    // Common source into 10 kOhm: the output sees the load's and the
    // channel's thermal noise (4kT 2/3 gm) and the flicker noise
    // kf id / (L W f cox^2), all through Rout squared.
    install();
    simtest::Bench b;
    b.model("Mos1", "m",
            {{"kp", real(2e-5)},
             {"vto", real(1)},
             {"lambda", real(0.02)},
             {"kf", real(1e-26)},
             {"tox", real(1e-7)}});
    b.add("Vsource", "vdd", {"dd", "0"}, {{"dc", real(5)}});
    b.R("rl", "dd", "d", 10e3);
    b.add("Vsource", "vg", {"g", "0"}, {{"dc", real(2)}, {"acmag", real(1)}});
    auto *m = reinterpret_cast<MOSinstance *>(
        b.add("Mos1", "m1", {"d", "g", "0", "0"}, {{"w", real(100e-6)}, {"l", real(10e-6)}}, "m"));
    semitest::noiseJob(b, "d", "vg", 10.0, 1e3);
    ASSERT_EQ(b.run(), 0);
    const simtest::Run *dens = semitest::noiseDensity(b);
    ASSERT_NE(dens, nullptr);
    ASSERT_EQ(simtest::points(*dens), 3u);
    double fourKT = 4 * 1.3806226e-23 * 300.15;
    double rout = 1 / (1 / 10e3 + MOSrecOf(m)->gds + MOSrecOf(m)->gbd);
    double cox = 3.45314379969e-4;
    for (size_t i = 0; i < 3; i++) {
        double f = dens->refs[i];
        double flicker = 1e-26 * MOSrecOf(m)->id / (10e-6 * 100e-6 * f * cox * cox);
        double channel = fourKT * 2.0 / 3.0 * MOSrecOf(m)->gm;
        EXPECT_NEAR(simtest::re(*dens, i, "onoise_m1_id"), channel * rout * rout,
                    1e-6 * channel * rout * rout);
        EXPECT_NEAR(simtest::re(*dens, i, "onoise_m1_1overf"), flicker * rout * rout,
                    1e-6 * flicker * rout * rout);
        EXPECT_EQ(simtest::re(*dens, i, "onoise_m1_rd"), 0);
        double total = (fourKT / 10e3 + channel + flicker) * rout * rout;
        EXPECT_NEAR(simtest::re(*dens, i, "onoise_spectrum"), total, 1e-6 * total);
    }
}

TEST_F(MosTest, ConvergenceCountsTheFirstUnconvergedInstance)
{
    MOSinstance *m = biased(c, 1, {{"kp", real(2e-5)}, {"vto", real(1)}}, {5, 3, 0, 0}, geometry);
    auto *m2 =
        reinterpret_cast<MOSinstance *>(c.add("Mos1", "m2", {"d", "g", "s", "b"}, geometry, "m"));
    ASSERT_EQ(c.run(), 0);
    // At the solution it was evaluated at, both pass.
    double *saved = c.ckt->CKTrhs;
    c.ckt->CKTrhs = c.ckt->CKTrhsOld;
    c.ckt->CKTnoncon = 0;
    ASSERT_EQ(MOSconvTest(c.ckt->CKThead[14], c.ckt), 0);
    EXPECT_EQ(c.ckt->CKTnoncon, 0);
    // A gate step of 0.1 V changes the current by gm 0.1: both fail, one counts.
    c.ckt->CKTrhsOld[m->MOSgNode] += 0.1;
    ASSERT_EQ(MOSconvTest(c.ckt->CKThead[14], c.ckt), 0);
    c.ckt->CKTrhsOld[m->MOSgNode] -= 0.1;
    c.ckt->CKTrhs = saved;
    EXPECT_EQ(c.ckt->CKTnoncon, 1);
    GENinstance *first = c.ckt->CKThead[14]->GENinstances;
    EXPECT_EQ(c.ckt->CKTtroubleElt, first);
    EXPECT_TRUE(first == gen(m) || first == gen(m2));
}

// Which of one instance's currents moved, as the test is stated (0 none, 1
// the drain current, predicted from the record's conductances against its
// current, 2 the bulk current alone).
int movedAlone(const MOSloadRec &r, const double *x, const double *s0, int type, double reltol,
               double abstol)
{
    const double *s = s0 + r.state;
    double vs = x[r.sNodePrime];
    double vbs = type * (x[r.bNode] - vs), vgs = type * (x[r.gNode] - vs);
    double vds = type * (x[r.dNodePrime] - vs);
    double delvbs = vbs - s[MOSvbs], delvbd = (vbs - vds) - s[MOSvbd];
    double delvgs = vgs - s[MOSvgs], delvds = vds - s[MOSvds];
    double delvgd = (vgs - vds) - (s[MOSvgs] - s[MOSvds]);
    double cdhat = r.mode >= 0
                       ? r.id - r.gbd * delvbd + r.gmbs * delvbs + r.gm * delvgs + r.gds * delvds
                       : r.id - (r.gbd - r.gmbs) * delvbd - r.gm * delvgd + r.gds * delvds;
    double ib = r.ibs + r.ibd;
    double cbhat = ib + r.gbd * delvbd + r.gbs * delvbs;
    double tol = reltol * (std::fabs(cdhat) > std::fabs(r.id) ? std::fabs(cdhat) : std::fabs(r.id));
    if (!(std::fabs(cdhat - r.id) < tol + abstol)) return 1;
    return std::fabs(cbhat - ib) > reltol * std::max(std::fabs(cbhat), std::fabs(ib)) + abstol ? 2
                                                                                               : 0;
}

// Instances are tested two at a time where both are in normal mode: the
// first that moved is the one reported, in either lane, in a pair with a
// reversed instance and as the odd last one, and a NaN current moves.
// Records of many sizes from a fixed sequence, their moves about their
// tolerances, against the test stated one instance at a time.
TEST(MosConvergence, SameInstanceReportedAsOneAtATime)
{
    constexpr int count = 7;
    CKTcircuit *ckt = nullptr;
    ASSERT_EQ(CKTinit(&ckt), 0);
    MOSinstance insts[count] = {};
    MOSinstance *table[count];
    MOSloadRec recs[count] = {};
    double x[4 * count + 1] = {}, s0[MOSnumStates * count] = {};
    MOSmodel model = {};
    model.MOSinstTable = table;
    model.MOSloadRecs = recs;
    model.MOSinstCount = count;
    double *savedRhs = ckt->CKTrhs, *savedState = ckt->CKTstates[0];
    ckt->CKTrhs = x;
    ckt->CKTstates[0] = s0;
    unsigned seed = 99;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return double(seed >> 8) / 16777216.0; // [0, 1)
    };
    int reported[count + 1] = {}, kinds[3] = {}, trials = 0;
    for (int type : {1, -1}) {
        model.MOStype = type;
        for (int trial = 0; trial < 400; trial++, trials++) {
            int reversed = trial % 9 == 0 ? int(next() * count) : -1;
            for (int k = 0; k < count; k++) {
                MOSloadRec &r = recs[k];
                table[k] = &insts[k];
                r = {};
                r.gNode = 4 * k + 1, r.bNode = 4 * k + 2, r.dNodePrime = 4 * k + 3;
                r.sNodePrime = k % 3 == 2 ? 0 : 4 * k + 4; // some sources at ground
                r.state = MOSnumStates * k;
                r.mode = k == reversed ? -1 : 1;
                double scale = std::pow(10.0, -3 - 3 * next());
                r.id = scale * (next() - 0.3), r.ibs = 1e-3 * scale * next();
                r.ibd = -1e-3 * scale * next();
                r.gm = 10 * scale * next(), r.gds = scale * next(), r.gmbs = scale * next();
                r.gbd = 0.01 * scale * next(), r.gbs = 0.01 * scale * next();
                // Kept voltages off the solution by steps about those that
                // move either current by its tolerance: some instances move.
                double drain = std::pow(10.0, -7 + 3.3 * next());
                double bulk = std::pow(10.0, -7 + 3.3 * next());
                for (int i = 1; i <= 4; i++)
                    x[4 * k + i] = 3 * next();
                double vs = x[r.sNodePrime];
                double *st = s0 + r.state;
                st[MOSvbs] = type * (x[r.bNode] - vs) + bulk * (next() - 0.5);
                st[MOSvgs] = type * (x[r.gNode] - vs) + drain * (next() - 0.5);
                st[MOSvds] = type * (x[r.dNodePrime] - vs) + drain * (next() - 0.5);
                st[MOSvbd] = st[MOSvbs] - st[MOSvds] + bulk * (next() - 0.5);
            }
            if (trial % 50 == 7) recs[trial % count].id = NAN;
            int want = -1;
            for (int k = 0; k < count && want < 0; k++)
                if (int kind =
                        movedAlone(recs[k], x, s0, type, ckt->CKTopt.reltol, ckt->CKTopt.abstol)) {
                    want = k;
                    kinds[kind]++;
                }
            ckt->CKTnoncon = 0;
            ckt->CKTtroubleElt = nullptr;
            ASSERT_EQ(MOSconvTest(reinterpret_cast<GENmodel *>(&model), ckt), 0);
            EXPECT_EQ(ckt->CKTnoncon, want < 0 ? 0 : 1) << trial;
            EXPECT_EQ(ckt->CKTtroubleElt,
                      want < 0 ? nullptr : reinterpret_cast<GENinstance *>(&insts[want]))
                << type << " " << trial;
            reported[want + 1]++;
        }
    }
    ckt->CKTstates[0] = savedState;
    ckt->CKTrhs = savedRhs;
    CKTdestroy(ckt);
    // Every instance, and none, was reported in some trial, for either
    // current.
    for (int k = 0; k <= count; k++)
        EXPECT_GT(reported[k], 0) << k - 1 << " of " << trials;
    EXPECT_GT(kinds[1], 0);
    EXPECT_GT(kinds[2], 0);
}

} // namespace
