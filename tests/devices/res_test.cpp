// Resistor: parameters and queries, the sheet-resistance and temperature
// laws, the default with its warning, and the stamps of a load.
#include <gtest/gtest.h>

#include "resdefs.h"
#include "noisedef.h"
#include "smpdefs.h"
#include "testfe.h"

using namespace testfe;

namespace {

class ResTest : public ::testing::Test {
protected:
    void SetUp() override { install(); }
    TestCircuit c;

    RESinstance *res(GENinstance *inst) { return reinterpret_cast<RESinstance *>(inst); }

    double resistance(RESinstance *r)
    {
        IFvalue v{};
        EXPECT_EQ(CKTask(c.ckt, reinterpret_cast<GENinstance *>(r), RES_RESIST, &v, nullptr), 0);
        return v.rValue;
    }

    // The conductance the temperature pass gave the instance's stamp.
    double stamped(RESinstance *r)
    {
        int k = 0;
        for (RESinstance *i = r->RESmodPtr->RESinstances; i != r; i = i->RESnextInstance)
            k++;
        EXPECT_LT(k, r->RESmodPtr->RESstampCount);
        return r->RESmodPtr->RESstamps[k].g;
    }
};

TEST_F(ResTest, ResistanceFromGeometryTemperatureOrDefault)
{
    c.model("Resistor", "sheet", {{"rsh", real(50)}, {"narrow", real(0)}});
    c.model("Resistor", "warm", {{"tc1", real(0.01)}, {"tnom", real(27)}});
    auto *geo = res(
        c.add("Resistor", "rgeo", {"1", "0"}, {{"l", real(10e-6)}, {"w", real(2e-6)}}, "sheet"));
    auto *hot = res(c.add("Resistor", "rhot", {"1", "0"},
                          {{"resistance", real(100)}, {"temp", real(127)}}, "warm"));
    // Given in the other order, the resistance goes to the record the
    // temperature made.
    auto *cool = res(c.add("Resistor", "rcool", {"1", "0"},
                           {{"temp", real(77)}, {"resistance", real(100)}}, "warm"));
    auto *none = res(c.add("Resistor", "rnone", {"1", "0"}));
    ASSERT_EQ(c.run(), 0);
    EXPECT_NEAR(resistance(geo), 250, 1e-9);
    EXPECT_NEAR(stamped(geo), 1.0 / 250, 1e-12);
    EXPECT_EQ(resistance(hot), 100);
    EXPECT_NEAR(stamped(hot), 1.0 / (2 * 100), 1e-12);
    EXPECT_EQ(resistance(cool), 100);
    EXPECT_NEAR(stamped(cool), 1.0 / (1.5 * 100), 1e-12);
    EXPECT_EQ(resistance(none), 1000);
    EXPECT_EQ(countMessages("rnone: resistance=0, set to 1000"), 1);
    EXPECT_FALSE(none->RESgiven & RES_RESIST_GIVEN);
    // The warning recurs with every temperature pass.
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(countMessages("rnone: resistance=0, set to 1000"), 2);
}

// A resistance of 0 would stamp an infinite conductance: it takes the
// missing-value rule. One that a temperature law brings to zero stops the
// run with a message naming the element; no non-finite value is stamped.
TEST_F(ResTest, ZeroResistanceNeverStampsAnInfiniteConductance)
{
    auto *zero = res(c.add("Resistor", "rzero", {"1", "0"}, {{"resistance", real(0)}}));
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(resistance(zero), 1000);
    EXPECT_EQ(stamped(zero), 1e-3);
    EXPECT_EQ(countMessages("rzero: resistance=0, set to 1000"), 1);

    install();
    TestCircuit t;
    // tc1 = -0.01 per degree makes the factor zero 100 degrees above tnom.
    t.model("Resistor", "cold", {{"tc1", real(-0.01)}, {"tnom", real(27)}});
    t.add("Resistor", "rcold", {"1", "0"}, {{"resistance", real(50)}, {"temp", real(127)}}, "cold");
    EXPECT_EQ(t.run(), ERR_PARAMETER_VALUE);
    EXPECT_EQ(countMessages("rcold: the resistance is zero or not a number at this temperature"),
              1);
}

TEST_F(ResTest, QueriesInDegreesAndFromTheSolution)
{
    c.add("Isource", "i1", {"0", "1"}, {{"dc", real(1)}});
    GENinstance *r =
        c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(2)}, {"temp", real(27)}});
    c.analysis("OP", "op");
    ASSERT_EQ(c.run(), 0);
    struct {
        int id;
        double value;
    } cases[] = {{1, 2}, {8, 27}, {6, 1}, {7, 2}};
    for (auto k : cases) {
        IFvalue v{};
        ASSERT_EQ(CKTask(c.ckt, r, k.id, &v, nullptr), 0) << k.id;
        EXPECT_NEAR(v.rValue, k.value, 1e-9) << k.id;
    }
    ASSERT_TRUE(res(r)->RESgiven & RES_SIZED);
    EXPECT_NEAR(res(r)->RESsized->temperature, 300.15, 1e-12);
    IFvalue v = real(-7);
    EXPECT_EQ(CKTask(c.ckt, r, 206, &v, nullptr), 0); // sensitivity: left as it was
    EXPECT_EQ(v.rValue, -7);
    EXPECT_EQ(CKTask(c.ckt, r, 9, &v, nullptr), ERR_BAD_PARAMETER);
}

// A resistor given no temperature, width or length carries no record of
// them; its queries answer with the defaults the temperature pass uses.
TEST_F(ResTest, SizesNotGivenAreTheDefaults)
{
    c.model("Resistor", "wide", {{"defw", real(3e-6)}});
    GENinstance *plain = c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(5)}});
    GENinstance *wide = c.add("Resistor", "r2", {"1", "0"}, {{"resistance", real(5)}}, "wide");
    GENinstance *longer =
        c.add("Resistor", "r3", {"1", "0"}, {{"resistance", real(5)}, {"l", real(4e-6)}});
    ASSERT_EQ(c.run(), 0);
    EXPECT_FALSE(res(plain)->RESgiven & RES_SIZED);
    EXPECT_FALSE(res(wide)->RESgiven & RES_SIZED);
    struct {
        GENinstance *inst;
        int id;
        double value;
    } cases[] = {{plain, 8, 27},    {plain, 2, 1e-5},  {plain, 3, 0},  {wide, 2, 3e-6},
                 {longer, 3, 4e-6}, {longer, 2, 1e-5}, {longer, 8, 27}};
    for (auto k : cases) {
        IFvalue v{};
        ASSERT_EQ(CKTask(c.ckt, k.inst, k.id, &v, nullptr), 0) << k.id;
        EXPECT_NEAR(v.rValue, k.value, 1e-12) << k.id;
    }
}

TEST_F(ResTest, ModelParametersAndTheTypeWord)
{
    GENmodel *m = c.model("Resistor", "m", {{"tnom", real(50)}, {"r", integer(1)}});
    EXPECT_EQ(c.lastCode, 0);
    IFvalue v{};
    ASSERT_EQ(CKTmodAsk(c.ckt, m, 107, &v, nullptr), 0);
    EXPECT_NEAR(v.rValue, 50, 1e-12);
    EXPECT_EQ(CKTmodAsk(c.ckt, m, 106, &v, nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(CKTmodParam(c.ckt, m, 110, &v, nullptr), ERR_BAD_PARAMETER);
}

TEST_F(ResTest, LoadStampsAFourElementConductance)
{
    auto *r = res(c.add("Resistor", "r1", {"1", "2"}, {{"resistance", real(4)}}));
    ASSERT_EQ(c.run(), 0);
    SMPclear(c.ckt->CKTmatrix);
    ASSERT_EQ(RESload(c.ckt->CKThead[17], c.ckt), 0);
    // The model's stamp table holds the element of each row and column.
    auto *model = reinterpret_cast<RESmodel *>(c.ckt->CKThead[17]);
    ASSERT_EQ(model->RESstampCount, 1);
    const RESstamp &st = model->RESstamps[0];
    EXPECT_EQ(SMPeltOf(st.posPos), SMPfindElt(c.ckt->CKTmatrix, r->RESposNode, r->RESposNode, 0));
    EXPECT_EQ(SMPeltOf(st.posNeg), SMPfindElt(c.ckt->CKTmatrix, r->RESposNode, r->RESnegNode, 0));
    EXPECT_EQ(*SMPeltOf(st.posPos), 0.25);
    EXPECT_EQ(*SMPeltOf(st.negNeg), 0.25);
    EXPECT_EQ(*SMPeltOf(st.posNeg), -0.25);
    EXPECT_EQ(*SMPeltOf(st.negPos), -0.25);
}

TEST_F(ResTest, GroundedResistorStampsItsOneElement)
{
    auto *r = res(c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(2)}}));
    ASSERT_EQ(c.run(), 0);
    SMPclear(c.ckt->CKTmatrix);
    ASSERT_EQ(RESload(c.ckt->CKThead[17], c.ckt), 0);
    const RESstamp &st = reinterpret_cast<RESmodel *>(c.ckt->CKThead[17])->RESstamps[0];
    // The elements in ground's row and column are not kept and not written.
    EXPECT_EQ(st.negNeg, 0u);
    EXPECT_EQ(st.posNeg, 0u);
    EXPECT_EQ(st.negPos, 0u);
    ASSERT_NE(st.posPos, 0u);
    EXPECT_EQ(SMPeltOf(st.posPos), SMPfindElt(c.ckt->CKTmatrix, r->RESposNode, r->RESposNode, 0));
    EXPECT_EQ(*SMPeltOf(st.posPos), 0.5);
}

TEST_F(ResTest, NoiseNamesAndTheResetAtTheFirstPoint)
{
    c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1000)}});
    ASSERT_EQ(c.run(), 0);
    NOISEAN job{};
    job.NStpsSm = 1;
    job.NstartFreq = 10;
    c.ckt->CKTcurJob = &job.head;
    Ndata data{};
    double total = 0;
    GENmodel *models = c.ckt->CKThead[17];
    ASSERT_EQ(RESnoise(NOISE_MODE_DENSITY, NOISE_OP_OPEN, models, c.ckt, &data, &total), 0);
    ASSERT_EQ(RESnoise(NOISE_MODE_INTEGRATED, NOISE_OP_OPEN, models, c.ckt, &data, &total), 0);
    ASSERT_EQ(data.numPlots, 3);
    EXPECT_STREQ(data.namelist[0], "onoise_r1");
    EXPECT_STREQ(data.namelist[1], "onoise_total_r1");
    EXPECT_STREQ(data.namelist[2], "inoise_total_r1");

    // A new run's first point clears what an earlier run integrated.
    DEVnoiseState *state = reinterpret_cast<RESmodel *>(models)->RESnoiseStates;
    ASSERT_NE(state, nullptr);
    state->outNoiseTotal = 5;
    state->inNoiseTotal = 6;
    data.freq = 10;
    data.delFreq = 0;
    ASSERT_EQ(RESnoise(NOISE_MODE_DENSITY, NOISE_OP_CALC, models, c.ckt, &data, &total), 0);
    EXPECT_EQ(state->outNoiseTotal, 0);
    EXPECT_EQ(state->inNoiseTotal, 0);
    double out[2] = {-1, -1};
    data.outpVector = out;
    data.outNumber = 0;
    ASSERT_EQ(RESnoise(NOISE_MODE_INTEGRATED, NOISE_OP_CALC, models, c.ckt, &data, &total), 0);
    EXPECT_EQ(data.outNumber, 2);
    EXPECT_EQ(out[0], 0);
    txfree(data.namelist);
    c.ckt->CKTcurJob = nullptr;
}

} // namespace
