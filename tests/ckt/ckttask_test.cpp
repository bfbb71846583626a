// Tasks, jobs and options: defaults, option effects and refusals, the
// statistics queries and the order in which a run takes its jobs.
#include <gtest/gtest.h>

#include "testfe.h"

using namespace testfe;

namespace {

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override { install(); }
    TestCircuit c;
};

TEST_F(TaskTest, DefaultsReachTheCircuitWhenTheRunStarts)
{
    TSKtask *t = c.task;
    EXPECT_EQ(t->TSKtemp, 300.15);
    EXPECT_EQ(t->TSKnumSrcSteps, 10);
    EXPECT_EQ(t->TSKnumGminSteps, 10);
    EXPECT_EQ(t->TSKdcMaxIter, 100);
    EXPECT_EQ(c.option("itl1", integer(42)), 0);
    EXPECT_EQ(c.option("reltol", real(1e-4)), 0);
    EXPECT_EQ(c.ckt->CKTdcMaxIter, 100); // not before the run
    c.node("1");
    EXPECT_EQ(c.run(), 0);
    EXPECT_EQ(c.ckt->CKTdcMaxIter, 42);
    EXPECT_EQ(c.ckt->CKTreltol, 1e-4);
    EXPECT_EQ(c.ckt->CKTnumSrcSteps, 10);
}

TEST_F(TaskTest, OptionValuesAndRefusals)
{
    struct {
        const char *keyword;
        IFvalue value;
        int code;
    } cases[] = {
        {"method", text("trapezoidal"), 0},
        {"method", text("Gear"), ERR_BAD_METHOD},
        {"maxord", integer(7), ERR_PARAMETER_VALUE},
        {"maxord", integer(0), ERR_PARAMETER_VALUE},
        {"maxord", integer(1), ERR_PARAMETER_VALUE},
        {"maxord", integer(6), 0},
        {"itl3", integer(5), 0},
        {"srcsteps", integer(3), 0},
        {"temp", real(27), 0},
        {"keepopinfo", integer(1), 0},
    };
    for (auto k : cases)
        EXPECT_EQ(c.option(k.keyword, k.value), k.code) << k.keyword;
    TSKtask *t = c.task;
    EXPECT_EQ(t->TSKintegrateMethod, METHOD_TRAPEZOIDAL);
    EXPECT_EQ(t->TSKmaxOrder, 6);
    EXPECT_EQ(t->TSKnumSrcSteps, 3);
    EXPECT_NEAR(t->TSKtemp, 300.15, 1e-12);
    EXPECT_TRUE(t->TSKkeepOpInfo);
    EXPECT_EQ(c.option("method", text("gear")), 0);
    EXPECT_EQ(t->TSKintegrateMethod, METHOD_GEAR);
    // An id that no settable row has is a bad parameter.
    IFvalue v = integer(1);
    EXPECT_EQ(CKTsetOpt(c.ckt, &t->taskOptions, 21, &v), ERR_BAD_PARAMETER);
    EXPECT_EQ(CKTsetOpt(c.ckt, &t->taskOptions, 999, &v), ERR_BAD_PARAMETER);
}

TEST_F(TaskTest, QueriesAnswerStatisticsAndTemperatures)
{
    c.node("1");
    c.node("2");
    c.node("3");
    c.option("temp", real(27));
    c.run();
    IFvalue v{};
    JOB *opt = &c.task->taskOptions;
    ASSERT_EQ(CKTacct(c.ckt, opt, 40, &v), 0);
    EXPECT_EQ(v.iValue, 4);
    ASSERT_EQ(CKTacct(c.ckt, opt, 33, &v), 0);
    EXPECT_NEAR(v.rValue, 27, 1e-9);
    EXPECT_EQ(CKTacct(c.ckt, opt, 1, &v), ERR_BAD_PARAMETER);
    EXPECT_EQ(c.sim->askAnalysisQuest(c.ckt, opt, 21, &v, nullptr), 0);
}

TEST_F(TaskTest, JobsRunInTableOrderNewestFirst)
{
    c.add("Isource", "i1", {"0", "1"}, {{"dc", real(1e-3)}});
    c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1000)}});
    c.analysis("TF", "tf1", {{"outpos", IFvalue{.nValue = c.node("1")}}, {"insrc", name("i1")}});
    c.analysis("OP", "opA");
    c.analysis(
        "DC", "dc1",
        {{"name1", name("i1")}, {"start1", real(0)}, {"stop1", real(1e-3)}, {"step1", real(1e-3)}});
    c.analysis("OP", "opB");
    ASSERT_EQ(c.run(), 0);
    std::vector<std::string> order;
    for (const Plot &p : rec.plots)
        order.push_back(p.name);
    EXPECT_EQ(order, (std::vector<std::string>{"dc1", "opB", "opA", "tf1"}));
    JOB *found = nullptr;
    EXPECT_EQ(CKTfndAnal(c.ckt, nullptr, &found, "opA", c.task, nullptr), 0);
    EXPECT_STREQ(found->JOBname, "opA");
    EXPECT_EQ(CKTfndAnal(c.ckt, nullptr, &found, "none", c.task, nullptr), ERR_NOT_FOUND);
}

TEST_F(TaskTest, AFailingJobDoesNotStopTheOthers)
{
    c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1000)}});
    c.analysis(
        "DC", "dc1",
        {{"name1", name("nosuch")}, {"start1", real(0)}, {"stop1", real(1)}, {"step1", real(1)}});
    c.analysis("OP", "op");
    EXPECT_EQ(c.run(), ERR_NO_DEVICE);
    ASSERT_EQ(rec.plots.size(), 1u);
    EXPECT_EQ(rec.plots[0].name, "op");
    EXPECT_EQ(countMessages("DCtrCurv: source nosuch not in circuit"), 1);
}

TEST_F(TaskTest, EveryAnalysisSitsInItsSlotWithItsCard)
{
    // The run order of the analyses, their table names and the dot cards
    // that ask for them, with the job names that name their plots.
    const struct {
        const char *name, *keyword, *jobName;
        ANALcardShape shape;
    } slots[] = {
        {"options", nullptr, nullptr, ANAL_CARD_NONE},
        {"AC", ".ac", "AC Analysis", ANAL_CARD_FREQUENCY},
        {"DC", ".dc", "DC transfer characteristic", ANAL_CARD_SWEEP},
        {"OP", ".op", "Operating Point", ANAL_CARD_NONE},
        {"TRAN", ".tran", "Transient Analysis", ANAL_CARD_TIME},
        {"PZ", ".pz", "Pole-Zero Analysis", ANAL_CARD_POLE_ZERO},
        {"TF", ".tf", "Transfer Function", ANAL_CARD_TRANSFER},
        {"NOISE", ".noise", "Noise Analysis", ANAL_CARD_NOISE},
    };
    ASSERT_EQ(ANALmaxnum, 8);
    for (int i = 0; i < ANALmaxnum; i++) {
        const ANALdescriptor *d = ANALdescriptorOf(i);
        ASSERT_NE(d, nullptr) << i;
        EXPECT_EQ(d->slot, i);
        EXPECT_EQ(d->an, analInfo[i]) << i;
        EXPECT_STREQ(d->an->public_.name, slots[i].name);
        EXPECT_EQ(d->card.keyword == nullptr, slots[i].keyword == nullptr) << i;
        if (slots[i].keyword) {
            EXPECT_STREQ(d->card.keyword, slots[i].keyword);
            EXPECT_STREQ(d->card.jobName, slots[i].jobName);
        }
        EXPECT_EQ(d->card.shape, slots[i].shape) << i;
    }
    EXPECT_EQ(ANALdescriptorOf(ANALmaxnum), nullptr);
    EXPECT_EQ(ANALdescriptorOf(-1), nullptr);
}

TEST_F(TaskTest, UnknownAnalysisTypeIsRefused)
{
    JOB *job = nullptr;
    EXPECT_EQ(CKTnewAnal(c.ckt, 42, uid("x"), &job, c.task), ERR_NO_ANALYSIS);
    EXPECT_EQ(CKTnewAnal(c.ckt, -1, uid("x"), &job, c.task), ERR_NO_ANALYSIS);
}

TEST_F(TaskTest, SetupTwiceChangesNothing)
{
    c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1000)}});
    ASSERT_EQ(c.run(), 0);
    SMPmatrix *m = c.ckt->CKTmatrix;
    EXPECT_EQ(CKTsetup(c.ckt), ERR_NO_CHANGE);
    EXPECT_EQ(c.ckt->CKTmatrix, m);
    EXPECT_EQ(c.ckt->CKTnumStates, 0);
    EXPECT_EQ(c.ckt->CKTstates[0], nullptr);
    // A second run sets up afresh.
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(c.ckt->CKTniState, NI_SHOULD_REORDER | NI_AC_SHOULD_REORDER | NI_PZ_SHOULD_REORDER);
}

} // namespace
