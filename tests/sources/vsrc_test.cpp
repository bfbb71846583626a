// Independent voltage source: parameters and queries, the values it drives in
// each analysis mode, its branch, and circuits solved through the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simutil.h"
#include "srcfix.h"
#include "vsrcdefs.h"

using namespace testfe;
using srcfix::ask;
using srcfix::loadIn;
using srcfix::vec;

namespace {

// The tests count plots and messages in rec from zero and read plots[0], so install() has to run
// before each of them. Tests that loop over cases call it again for each case.
struct Vsrc : ::testing::Test {
    void SetUp() override { install(); }
};

// V1 10 V from 1 to ground; R1 1k from 1 to 2, R2 1k from 2 to ground.
GENinstance *divider(TestCircuit &c, std::vector<std::pair<std::string, IFvalue>> params)
{
    // The source takes whatever values the caller passes. Equal resistors put half the driven
    // voltage on node 2, and the loop current is that voltage over 2 kOhm.
    GENinstance *v1 = c.add("Vsource", "v1", {"1", "0"}, params);
    c.add("Resistor", "r1", {"1", "2"}, {{"resistance", real(1000)}});
    c.add("Resistor", "r2", {"2", "0"}, {{"resistance", real(1000)}});
    return v1;
}

TEST_F(Vsrc, OperatingPointOfADivider)
{
    TestCircuit c;
    GENinstance *v1 = divider(c, {{"dc", real(10)}});
    c.analysis("OP", "op");
    ASSERT_EQ(c.run(), 0);
    // The iteration count is pinned exactly, so a change in the convergence control shows up here
    // even while the solved voltages stay right.
    EXPECT_EQ(c.ckt->CKTstat->STATnumIter, 3);
    ASSERT_EQ(rec.plots.size(), 1u);
    const Plot &p = rec.plots[0];
    ASSERT_EQ(p.rows.size(), 1u);
    // 10 V over 2 kOhm is 5 mA, which drops 5 V across r2.
    EXPECT_NEAR(p.at(0, "2"), 5.0, 1e-9);
    EXPECT_NEAR(p.at(0, "v1#branch"), -5e-3, 1e-12);
    // The current flows from V+ through the source to V-: -5 mA, so the
    // source delivers 50 mW, reported as -(10 V)(-5 mA).
    EXPECT_NEAR(ask(c, v1, VSRC_CURRENT), -5e-3, 1e-12);
    EXPECT_NEAR(ask(c, v1, VSRC_POWER), 0.05, 1e-12);
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(Vsrc, DcSweepDrivesAndRestoresTheDcValue)
{
    TestCircuit c;
    GENinstance *v1 = divider(c, {{"dc", real(10)}});
    // From 0 to 4 in steps of 2 gives three points, the stop value included. Node 2 follows at
    // half the source: 0, 1 and 2 V.
    const Plot &p = srcfix::sweep(c, "v1", 0, 4, 2);
    ASSERT_EQ(p.rows.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_DOUBLE_EQ(p.refs[i], 2.0 * i);
        EXPECT_NEAR(p.at(i, "2"), i * 1.0, 1e-9);
    }
    // The sweep ends with the source at 4 V, so reading 10 again shows that the instance's own DC
    // value was put back after the run.
    EXPECT_EQ(ask(c, v1, VSRC_DC), 10.0);
}

TEST_F(Vsrc, TransferFunctionFromTheSource)
{
    TestCircuit c;
    divider(c, {{"dc", real(10)}});
    IFvalue out{};
    out.nValue = c.node("2");
    c.analysis("TF", "tf", {{"outpos", out}, {"insrc", name("v1")}});
    ASSERT_EQ(c.run(), 0);
    ASSERT_EQ(rec.plots.size(), 1u);
    ASSERT_EQ(rec.plots[0].rows.size(), 1u);
    const std::vector<double> &r = rec.plots[0].rows[0];
    // The row holds gain, input resistance and output resistance. The gain is 1k / (1k + 1k) =
    // 0.5, the source sees 1k + 1k = 2000 Ohm, and node 2 sees both resistors in parallel, 500
    // Ohm, because v1 counts as a short.
    EXPECT_NEAR(r[0], 0.5, 1e-12);
    EXPECT_NEAR(r[1], 2000, 1e-6);
    EXPECT_NEAR(r[2], 500, 1e-6);
}

// The value on the branch row in each mode: DC value 2 with the pulse
// 0 -> 1 (TD 1, TR 1), source stepping 0.5.
TEST_F(Vsrc, DrivenValueByMode)
{
    // Only the DC value is scaled: 2 V times 0.5 gives 1.0. In the transient the pulse at time 1.5
    // is halfway up its rise, (1.5 - 1) / 1 = 0.5; scaling that as well would give 0.25. A DC-only
    // source drives its full 2 V there.
    const srcfix::ModeCase cases[] = {
        {"op scales the dc value", true, true, MODE_DC_OP | INIT_FLOAT, 0, 1.0},
        {"sweep scales it too", true, false, MODE_DC_SWEEP | INIT_FLOAT, 0, 1.0},
        {"op without dc: function at 0, unscaled", false, true, MODE_DC_OP | INIT_JUNCTION, 0, 0.0},
        {"op ahead of a transient: function at 0", true, true, MODE_TRANSIENT_OP | INIT_FLOAT, 0,
         0.0},
        {"op ahead of a transient, dc only: scaled too", true, false,
         MODE_TRANSIENT_OP | INIT_FLOAT, 0, 1.0},
        {"transient: function at the time", true, true, MODE_TRANSIENT | INIT_PREDICT, 1.5, 0.5},
        {"transient, dc only", true, false, MODE_TRANSIENT | INIT_PREDICT, 1.5, 2.0},
    };
    for (const srcfix::ModeCase &k : cases) {
        install();
        TestCircuit c;
        GENinstance *src = srcfix::loadCase(c, "Vsource", k, "dc");
        // Read the branch number only after loadCase, whose setup has assigned it. The driven
        // voltage sits on this row of the right-hand side, whereas a current source writes to its
        // two node rows.
        int br = reinterpret_cast<VSRCinstance *>(src)->VSRCbranch;
        EXPECT_DOUBLE_EQ(c.ckt->CKTrhs[br], k.want) << k.what;
    }
}

TEST_F(Vsrc, ParametersAndTheirRefusals)
{
    TestCircuit c;
    GENinstance *v1 = c.add("Vsource", "v1", {"1", "0"});
    auto set = [&](int id, IFvalue v) {
        return c.sim->setInstanceParm(c.ckt, v1, id, &v, nullptr);
    };
    // srcfix::ask returns rValue, so queries with an integer answer need this variant, which reads
    // iValue.
    auto askInt = [&](int id) {
        IFvalue v{};
        EXPECT_EQ(c.sim->askInstanceQuest(c.ckt, v1, id, &v, nullptr), 0);
        return v.iValue;
    };
    VSRCinstance *here = reinterpret_cast<VSRCinstance *>(v1);

    // A refused vector must leave the given flag unset. An empty one is accepted: it marks the
    // source as an AC source but leaves the magnitude not given.
    EXPECT_EQ(set(VSRC_AC, vec({1, 2, 3})), ERR_BAD_PARAMETER);
    EXPECT_FALSE(here->VSRCacGiven);
    EXPECT_EQ(set(VSRC_AC, vec({})), 0);
    EXPECT_TRUE(here->VSRCacGiven);
    EXPECT_FALSE(here->VSRCacMGiven);
    EXPECT_EQ(set(VSRC_AC, vec({3, 45})), 0);
    EXPECT_EQ(ask(c, v1, VSRC_AC_MAG), 3.0);
    EXPECT_EQ(ask(c, v1, VSRC_AC_PHASE), 45.0);

    // Time functions: fewer than two numbers are refused; pwl and sffm have
    // ids 8 and 9 but codes 5 and 4; a later function replaces the earlier.
    EXPECT_EQ(set(VSRC_PULSE, vec({1})), ERR_BAD_PARAMETER);
    // The refused pulse has not been stored, so the function type still reads 0, no function.
    EXPECT_EQ(here->VSRCfunctionType, 0);
    EXPECT_EQ(set(VSRC_PWL, vec({0, 1, 2, 3})), 0);
    EXPECT_EQ(askInt(VSRC_FCN_TYPE), WAVE_PWL);
    EXPECT_EQ(set(VSRC_SFFM, vec({0, 1, 5})), 0);
    EXPECT_EQ(askInt(VSRC_FCN_TYPE), WAVE_SFFM);
    // The order counts the numbers of the latest function: 3 for sffm, not the 4 of the pwl it
    // replaced.
    EXPECT_EQ(askInt(VSRC_FCN_ORDER), 3);
    IFvalue coeffs{};
    ASSERT_EQ(c.sim->askInstanceQuest(c.ckt, v1, VSRC_FCN_COEFFS, &coeffs, nullptr), 0);
    ASSERT_EQ(coeffs.v.numValue, 3);
    EXPECT_NE(coeffs.v.vec.rVec, here->VSRCcoeffs); // a copy
    EXPECT_EQ(coeffs.v.vec.rVec[2], 5.0);
    // The query allocated this array for the caller, who has to free it.
    txfree(coeffs.v.vec.rVec);

    // Distortion inputs: 0 values give magnitude 1, phase 0; more than 2 are refused.
    EXPECT_EQ(set(VSRC_D_F1, vec({})), 0);
    EXPECT_EQ(here->VSRCdF1mag, 1.0);
    EXPECT_EQ(set(VSRC_D_F2, vec({1, 2, 3})), ERR_BAD_PARAMETER);
    EXPECT_FALSE(here->VSRCdF2given);

    // Unknown ids, queries that cannot be set, model parameters.
    EXPECT_EQ(set(VSRC_CURRENT, real(1)), ERR_BAD_PARAMETER);
    // Values of the shared record that are answered but never set.
    for (int id : {VSRC_FCN_COEFFS, VSRC_FCN_TYPE, VSRC_AC_REAL, VSRC_AC_IMAG}) {
        IFvalue one = real(1);
        // Calling VSRCparam directly checks the device's own refusal, whatever the simulator
        // interface does ahead of it.
        EXPECT_EQ(VSRCparam(id, &one, v1, nullptr), ERR_BAD_PARAMETER) << id;
    }
    EXPECT_EQ(set(10, real(1)), ERR_BAD_PARAMETER);
    IFvalue v{};
    EXPECT_EQ(c.sim->askInstanceQuest(c.ckt, v1, 10, &v, nullptr), ERR_BAD_PARAMETER);
    GENmodel *m = c.model("Vsource", "vm");
    v = real(1);
    EXPECT_EQ(c.sim->setModelParm(c.ckt, m, 101, &v, nullptr), ERR_BAD_PARAMETER);
}

TEST_F(Vsrc, TemperaturePassFillsThePhasorAndWarns)
{
    TestCircuit c;
    // Only the phase is given, so the temperature pass supplies magnitude 1, and 1 at 90 degrees
    // is 0 + 1j. The explicit DC value of 0 counts as given and keeps this source from warning.
    GENinstance *a = c.add("Vsource", "va", {"1", "0"}, {{"acphase", real(90)}, {"dc", real(0)}});
    c.add("Vsource", "vb", {"2", "0"}, {{"sin", vec({0, 1, 1e3})}});
    c.add("Vsource", "vc", {"3", "0"});
    ASSERT_EQ(CKTsetup(c.ckt), 0);
    ASSERT_EQ(CKTtemp(c.ckt), 0);
    EXPECT_EQ(ask(c, a, VSRC_AC_MAG), 1.0);
    EXPECT_NEAR(ask(c, a, VSRC_AC_REAL), 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(ask(c, a, VSRC_AC_IMAG), 1.0);
    // One warning each for vb, which falls back to its sine at time 0, and vc, which has no value
    // at all.
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(countMessages("vb: no DC value, transient time 0 value used"), 1);
    EXPECT_EQ(countMessages("vc: has no value, DC 0 assumed"), 1);
    EXPECT_EQ(rec.messages[0].severity, SEVERITY_WARNING);
}

TEST_F(Vsrc, AcAnalysisDrivesThePhasor)
{
    TestCircuit c;
    divider(c, {{"dc", real(10)}, {"ac", vec({2, 90})}});
    IFcomplex v2 = srcfix::acAt(c, 1e3, "2");
    // The phasor 2 at 90 degrees is 2j, and the divider halves it to 1j. The 10 V DC value plays
    // no part.
    EXPECT_NEAR(v2.real, 0.0, 1e-12);
    EXPECT_NEAR(v2.imag, 1.0, 1e-12);
}

TEST_F(Vsrc, BranchIsMadeOnDemandAndKept)
{
    TestCircuit c;
    GENinstance *v1 = c.add("Vsource", "v1", {"1", "0"}, {{"dc", real(1)}});
    c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1)}});
    // An unknown name answers 0, so a real branch number has to be greater than 0.
    EXPECT_EQ(CKTfndBranch(c.ckt, uid("nothere")), 0);
    int br = CKTfndBranch(c.ckt, uid("v1"));
    EXPECT_GT(br, 0);
    EXPECT_EQ(CKTfndBranch(c.ckt, uid("v1")), br);
    // The branch was already made by the lookup above. Setup must reuse that number, since a
    // second branch would leave earlier holders of the first one pointing at the wrong equation.
    ASSERT_EQ(CKTsetup(c.ckt), 0);
    EXPECT_EQ(reinterpret_cast<VSRCinstance *>(v1)->VSRCbranch, br);
    EXPECT_STREQ(CKTnodName(c.ckt, br), "v1#branch");
}

// Pole-zero stamps: a source with an AC value is open (branch current
// forced to 0), any other source is a short.
TEST_F(Vsrc, PoleZeroLoadOpensTheInput)
{
    TestCircuit c;
    GENinstance *in = c.add("Vsource", "vin", {"1", "0"}, {{"ac", vec({1})}});
    GENinstance *sh = c.add("Vsource", "vsh", {"2", "0"}, {{"dc", real(1)}});
    c.add("Resistor", "r1", {"1", "2"}, {{"resistance", real(1)}});
    ASSERT_EQ(CKTsetup(c.ckt), 0);
    int states = 0;
    SMPmatrix *m = c.ckt->CKTmatrix;
    ASSERT_EQ(VSRCpzSetup(m, c.ckt->CKThead[CKTtypelook("Vsource")], c.ckt, &states), 0);
    // Clearing first means the elements read below hold nothing but the pole-zero stamps.
    SMPclear(m);
    SPcomplex s{0, 1};
    ASSERT_EQ(VSRCpzLoad(c.ckt->CKThead[CKTtypelook("Vsource")], c.ckt, &s), 0);
    auto elt = [&](int r, int col) { return *SMPfindElt(m, r, col, 0); };
    auto *vin = reinterpret_cast<VSRCinstance *>(in);
    auto *vsh = reinterpret_cast<VSRCinstance *>(sh);
    int bi = vin->VSRCbranch, bs = vsh->VSRCbranch;
    // Both sources feed their branch current into their node. Row bi then reads I = 0, with 1 on
    // the diagonal and no voltage term, while row bs reads V(2) = 0, with 1 in the node column and
    // 0 on the diagonal.
    EXPECT_EQ(elt(1, bi), 1.0);
    EXPECT_EQ(elt(bi, bi), 1.0);
    EXPECT_EQ(elt(bi, 1), 0.0);
    EXPECT_EQ(elt(2, bs), 1.0);
    EXPECT_EQ(elt(bs, 2), 1.0);
    EXPECT_EQ(elt(bs, bs), 0.0);
}

// A pulse into a resistor pair through a transient: the time points land on
// every corner, and the node follows the pulse there.
TEST_F(Vsrc, TransientLandsOnPulseAndPwlCorners)
{
    TestCircuit c;
    // Delay, rise, width and fall put the corners at 1, 2, 4 and 5 ms. The 6 ms period repeats
    // them at 7, 8 and 10 ms, and the divider halves the 2 V peak to 1 V.
    divider(c, {{"pulse", vec({0, 2, 1e-3, 1e-3, 1e-3, 2e-3, 6e-3})}});
    c.add("Vsource", "v2", {"3", "0"},
          {{"pwl", vec({0, 0, 2.5e-3, 1, 9.5e-3, 1})}, {"dc", real(0)}});
    c.add("Resistor", "r3", {"3", "0"}, {{"resistance", real(1000)}});
    c.analysis("TRAN", "tran", {{"tstep", real(1e-4)}, {"tstop", real(10e-3)}});
    ASSERT_EQ(c.run(), 0);
    ASSERT_EQ(rec.plots.size(), 1u);
    const Plot &p = rec.plots[0];
    // The pwl ramp reaches 1 V at 2.5 ms, so v3 is 1 / 2.5 = 0.4 at 1 ms and 0.8 at 2 ms. Past its
    // last point at 9.5 ms it holds 1 V.
    struct Corner {
        double t, v2, v3;
    } corners[] = {{1e-3, 0, 0.4}, {2e-3, 1, 0.8}, {2.5e-3, 1, 1}, {4e-3, 1, 1}, {5e-3, 0, 1},
                   {7e-3, 0, 1},   {8e-3, 1, 1},   {9.5e-3, 1, 1}, {10e-3, 1, 1}};
    for (const Corner &k : corners) {
        std::size_t i = 0;
        // The tolerance is far below the 0.1 ms step, so only a point placed on the corner
        // matches. Without one, i stops at refs.size() and the assertion ends the test before the
        // rows are indexed.
        while (i < p.refs.size() && std::fabs(p.refs[i] - k.t) > 1e-12)
            i++;
        ASSERT_LT(i, p.refs.size()) << "no time point at " << k.t;
        EXPECT_NEAR(p.at(i, "2"), k.v2, 1e-9) << k.t;
        EXPECT_NEAR(p.at(i, "3"), k.v3, 1e-9) << k.t;
    }
}

// Pwl time points that go back are refused before any analysis, for either
// source, with a message naming it; equal times (a step) stay valid.
TEST_F(Vsrc, PwlTimesGoingBackAreRefusedNamingTheSource)
{
    // vback and iback step back at the third point, vfirst already at the second. vstep and istep
    // repeat 1 ms, which is allowed, and vstep also ends on a lone number without a partner, which
    // is accepted.
    struct {
        const char *type, *name;
        std::vector<double> pwl;
        int code;
    } cases[] = {
        {"Vsource", "vback", {0, 0, 2e-3, 1, 1e-3, 2}, ERR_PARAMETER_VALUE},
        {"Isource", "iback", {0, 0, 2e-3, 1, 1e-3, 2}, ERR_PARAMETER_VALUE},
        {"Vsource", "vfirst", {1e-3, 0, 0, 1}, ERR_PARAMETER_VALUE},
        {"Vsource", "vstep", {0, 0, 1e-3, 0, 1e-3, 1, 3}, 0},
        {"Isource", "istep", {0, 0, 1e-3, 0, 1e-3, 1e-3}, 0},
    };
    for (const auto &k : cases) {
        install();
        TestCircuit c;
        c.add(k.type, k.name, {"1", "0"}, {{"pwl", vec(k.pwl)}, {"dc", real(0)}});
        c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1000)}});
        c.analysis("TRAN", "tran", {{"tstep", real(1e-4)}, {"tstop", real(3e-3)}});
        EXPECT_EQ(c.run(), k.code) << k.name;
        std::string text = std::string(k.name) + ": pwl time points must not decrease";
        // A refused source is reported exactly once, a valid one not at all.
        EXPECT_EQ(countMessages(text), k.code ? 1 : 0) << k.name;
        // No case, the equal-time steps included, may get as far as requesting a breakpoint behind
        // the current time.
        EXPECT_EQ(countMessages("breakpoint in the past"), 0) << k.name;
    }
}

} // namespace
