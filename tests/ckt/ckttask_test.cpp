// Tasks, jobs and options: defaults, option effects and refusals, the
// statistics queries, the order in which a run takes its jobs and the
// floating-point mode of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "simutil.h"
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
    EXPECT_EQ(t->TSKopt.temp, 300.15);
    EXPECT_EQ(t->TSKopt.numSrcSteps, 10);
    EXPECT_EQ(t->TSKopt.numGminSteps, 10);
    EXPECT_EQ(t->TSKopt.dcMaxIter, 100);
    EXPECT_EQ(c.option("itl1", integer(42)), 0);
    EXPECT_EQ(c.option("reltol", real(1e-4)), 0);
    EXPECT_EQ(c.ckt->CKTopt.dcMaxIter, 100); // not before the run
    c.node("1");
    EXPECT_EQ(c.run(), 0);
    EXPECT_EQ(c.ckt->CKTopt.dcMaxIter, 42);
    EXPECT_EQ(c.ckt->CKTopt.reltol, 1e-4);
    EXPECT_EQ(c.ckt->CKTopt.numSrcSteps, 10);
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
    EXPECT_EQ(t->TSKopt.integrateMethod, METHOD_TRAPEZOIDAL);
    EXPECT_EQ(t->TSKopt.maxOrder, 6);
    EXPECT_EQ(t->TSKopt.numSrcSteps, 3);
    EXPECT_NEAR(t->TSKopt.temp, 300.15, 1e-12);
    EXPECT_TRUE(t->TSKopt.keepOpInfo);
    EXPECT_EQ(c.option("method", text("gear")), 0);
    EXPECT_EQ(t->TSKopt.integrateMethod, METHOD_GEAR);
    // An id that no settable row has is a bad parameter.
    IFvalue v = integer(1);
    EXPECT_EQ(CKTsetOpt(c.ckt, &t->taskOptions, 21, &v), ERR_BAD_PARAMETER);
    EXPECT_EQ(CKTsetOpt(c.ckt, &t->taskOptions, 999, &v), ERR_BAD_PARAMETER);
}

// Each real option with a range at the edges of it: a value outside it is
// refused with a warning naming the option and the range, and the option
// keeps what it had (its default, or a value set before); a value at an
// edge that lies inside, or a large one, is taken.
TEST_F(TaskTest, RealOptionsOutsideTheirRangesAreRefused)
{
    const double nan = std::nan("");
    TSKtask *t = c.task;
    const struct {
        const char *keyword;
        double *field;
        double before; // what the option holds when the value is given
        double value;
        bool taken;
        const char *range;
    } cases[] = {
        {"gmin", &t->TSKopt.gmin, 1e-12, -1, false, "not be negative"},
        {"gmin", &t->TSKopt.gmin, 1e-12, nan, false, "not be negative"},
        {"gmin", &t->TSKopt.gmin, 1e-12, 0, true, nullptr},
        {"gmin", &t->TSKopt.gmin, 0, 1e300, true, nullptr},
        {"reltol", &t->TSKopt.reltol, 1e-3, 1e300, false, "lie above 0 and not above 1"},
        {"reltol", &t->TSKopt.reltol, 1e-3, 1.0000001, false, "lie above 0 and not above 1"},
        {"reltol", &t->TSKopt.reltol, 1e-3, 0, false, "lie above 0 and not above 1"},
        {"reltol", &t->TSKopt.reltol, 1e-3, 0.5, true, nullptr},
        {"reltol", &t->TSKopt.reltol, 0.5, -1e-3, false, "lie above 0 and not above 1"},
        {"reltol", &t->TSKopt.reltol, 0.5, 1, true, nullptr},
        {"abstol", &t->TSKopt.abstol, 1e-12, -1, false, "not be negative"},
        {"abstol", &t->TSKopt.abstol, 1e-12, 0, true, nullptr},
        {"vntol", &t->TSKopt.voltTol, 1e-6, -1e-6, false, "not be negative"},
        {"chgtol", &t->TSKopt.chgtol, 1e-14, -1, false, "not be negative"},
        {"trtol", &t->TSKopt.trtol, 7, 0, false, "lie above 0"},
        {"trtol", &t->TSKopt.trtol, 7, 1e-12, true, nullptr},
        {"pivtol", &t->TSKopt.pivotAbsTol, 1e-13, -1, false, "not be negative"},
        {"pivrel", &t->TSKopt.pivotRelTol, 1e-3, 0, false, "lie above 0 and not above 1"},
        {"pivrel", &t->TSKopt.pivotRelTol, 1e-3, 1.5, false, "lie above 0 and not above 1"},
        {"pivrel", &t->TSKopt.pivotRelTol, 1e-3, 1, true, nullptr},
        {"minbreak", &t->TSKopt.minBreak, 0, -1, false, "not be negative"},
        {"minbreak", &t->TSKopt.minBreak, 0, -1e-9, false, "not be negative"},
        {"minbreak", &t->TSKopt.minBreak, 0, nan, false, "not be negative"},
        {"minbreak", &t->TSKopt.minBreak, 0, 1e-9, true, nullptr},
        {"minbreak", &t->TSKopt.minBreak, 1e-9, 0, true, nullptr},
        {"minbreak", &t->TSKopt.minBreak, 0, 1e300, true, nullptr},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.keyword) + "=" + std::to_string(k.value));
        rec.messages.clear();
        EXPECT_EQ(*k.field, k.before);
        EXPECT_EQ(c.option(k.keyword, real(k.value)), k.taken ? 0 : ERR_PARAMETER_VALUE);
        if (k.taken) {
            EXPECT_EQ(*k.field, k.value);
            EXPECT_TRUE(rec.messages.empty());
            continue;
        }
        EXPECT_EQ(*k.field, k.before);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].severity, SEVERITY_WARNING);
        EXPECT_EQ(rec.messages[0].text,
                  std::string("option ") + k.keyword + " must " + k.range + "; it keeps its value");
    }
}

// Every option the front end may set, found by keyword as the front end
// finds it: the type its row says, and the task field the value reaches.
// Each value differs from every default and from the others, so a row that
// stores into another option's field, or into none, shows; and the rows
// that may be set are these and no others.
TEST_F(TaskTest, EverySettableOptionReachesItsOwnField)
{
    using Read = double (*)(const CKToptions *);
    const struct {
        const char *keyword;
        int type;
        IFvalue value;
        Read read;
        double want;
    } cases[] = {
        {"noopiter", PARM_FLAG, integer(1),
         [](const CKToptions *o) -> double { return o->noOpIter; }, 1},
        {"gmin", PARM_REAL, real(2e-12), [](const CKToptions *o) { return o->gmin; }, 2e-12},
        {"reltol", PARM_REAL, real(3e-3), [](const CKToptions *o) { return o->reltol; }, 3e-3},
        {"abstol", PARM_REAL, real(4e-12), [](const CKToptions *o) { return o->abstol; }, 4e-12},
        {"vntol", PARM_REAL, real(5e-6), [](const CKToptions *o) { return o->voltTol; }, 5e-6},
        {"trtol", PARM_REAL, real(6), [](const CKToptions *o) { return o->trtol; }, 6},
        {"chgtol", PARM_REAL, real(7e-14), [](const CKToptions *o) { return o->chgtol; }, 7e-14},
        {"pivtol", PARM_REAL, real(8e-13), [](const CKToptions *o) { return o->pivotAbsTol; },
         8e-13},
        {"pivrel", PARM_REAL, real(9e-3), [](const CKToptions *o) { return o->pivotRelTol; }, 9e-3},
        {"tnom", PARM_REAL, real(10), [](const CKToptions *o) { return o->nomTemp; }, 10 + 273.15},
        {"temp", PARM_REAL, real(11), [](const CKToptions *o) { return o->temp; }, 11 + 273.15},
        {"itl1", PARM_INTEGER, integer(12),
         [](const CKToptions *o) -> double { return o->dcMaxIter; }, 12},
        {"itl2", PARM_INTEGER, integer(13),
         [](const CKToptions *o) -> double { return o->dcTrcvMaxIter; }, 13},
        {"itl4", PARM_INTEGER, integer(14),
         [](const CKToptions *o) -> double { return o->tranMaxIter; }, 14},
        {"itl6", PARM_INTEGER, integer(15),
         [](const CKToptions *o) -> double { return o->numSrcSteps; }, 15},
        {"srcsteps", PARM_INTEGER, integer(16),
         [](const CKToptions *o) -> double { return o->numSrcSteps; }, 16},
        {"gminsteps", PARM_INTEGER, integer(17),
         [](const CKToptions *o) -> double { return o->numGminSteps; }, 17},
        {"oldlimit", PARM_FLAG, integer(1),
         [](const CKToptions *o) -> double { return o->fixLimit; }, 1},
        {"method", PARM_STRING, text("gear"),
         [](const CKToptions *o) -> double { return o->integrateMethod; }, METHOD_GEAR},
        {"maxord", PARM_INTEGER, integer(5),
         [](const CKToptions *o) -> double { return o->maxOrder; }, 5},
        {"defl", PARM_REAL, real(18e-6), [](const CKToptions *o) { return o->defaultMosL; }, 18e-6},
        {"defw", PARM_REAL, real(19e-6), [](const CKToptions *o) { return o->defaultMosW; }, 19e-6},
        {"minbreak", PARM_REAL, real(20e-12), [](const CKToptions *o) { return o->minBreak; },
         20e-12},
        {"defad", PARM_REAL, real(21e-12), [](const CKToptions *o) { return o->defaultMosAD; },
         21e-12},
        {"defas", PARM_REAL, real(22e-12), [](const CKToptions *o) { return o->defaultMosAS; },
         22e-12},
        {"bypass", PARM_INTEGER, integer(0),
         [](const CKToptions *o) -> double { return o->bypass; }, 0},
        {"trytocompact", PARM_FLAG, integer(1),
         [](const CKToptions *o) -> double { return o->tryToCompact; }, 1},
        {"badmos3", PARM_FLAG, integer(3), [](const CKToptions *o) -> double { return o->badMos3; },
         1},
        {"keepopinfo", PARM_FLAG, integer(1),
         [](const CKToptions *o) -> double { return o->keepOpInfo; }, 1},
    };
    const IFanalysis &options = analInfo[0]->public_;
    ASSERT_EQ(options.numParms, 58);
    std::vector<std::string> settable;
    for (int i = 0; i < options.numParms; i++)
        if (options.analysisParms[i].dataType & PARM_SET)
            settable.push_back(options.analysisParms[i].keyword);
    std::vector<std::string> keywords;
    for (const auto &k : cases)
        keywords.push_back(k.keyword);
    std::sort(settable.begin(), settable.end());
    std::sort(keywords.begin(), keywords.end());
    EXPECT_EQ(settable, keywords);

    for (const auto &k : cases) {
        const IFparm *row = nullptr;
        for (int i = 0; i < options.numParms && !row; i++)
            if (std::string(options.analysisParms[i].keyword) == k.keyword)
                row = &options.analysisParms[i];
        ASSERT_NE(row, nullptr) << k.keyword;
        EXPECT_EQ(row->dataType & PARM_BASE_MASK, k.type) << k.keyword;
        EXPECT_EQ(c.option(k.keyword, k.value), 0) << k.keyword;
    }
    // Each value reaches the task's record, and the circuit's when a run
    // starts; srcsteps, set after itl6, holds the value of both.
    c.node("1");
    c.run();
    for (const auto &k : cases) {
        double want = std::string(k.keyword) == "itl6" ? 16 : k.want;
        EXPECT_EQ(k.read(&c.task->TSKopt), want) << k.keyword;
        EXPECT_EQ(k.read(&c.ckt->CKTopt), want) << k.keyword;
    }
    EXPECT_TRUE(rec.messages.empty());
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

// The subnormal numbers among n doubles.
int subnormals(const double *v, int n)
{
    int count = 0;
    for (int i = 0; i < n; i++)
        count += std::fpclassify(v[i]) == FP_SUBNORMAL;
    return count;
}

// A 1 V step into a 400-section RC ladder (1 kOhm, 1 nF): after 10 us the
// step has reached a few sections, and the values beyond about the 300th
// node, far below any tolerance, fall through the subnormal range to zero. The run leaves
// no subnormal value in its solution or state vectors, and gives the caller
// back the mode it had, with and without flushing.
TEST_F(TaskTest, RunFlushesSubnormalsAndRestoresTheCallersMode)
{
    c.add("Vsource", "v1", {"n0", "0"}, {{"dc", real(1.0)}});
    for (int i = 1; i <= 400; i++) {
        std::string a = "n" + std::to_string(i - 1), b = "n" + std::to_string(i);
        c.add("Resistor", "r" + std::to_string(i), {a, b}, {{"resistance", real(1e3)}});
        c.add("Capacitor", "c" + std::to_string(i), {b, "0"}, {{"capacitance", real(1e-9)}});
    }
    c.analysis("TRAN", "tran", {{"tstep", real(1e-7)}, {"tstop", real(1e-5)}, {"uic", integer(1)}});
    bool before = FPflushing();
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(FPflushing(), before);
    CKTcircuit *ckt = c.ckt;
    EXPECT_EQ(subnormals(ckt->CKTrhsOld, ckt->CKTvecSize + 1), 0);
    for (int k = 0; k < 2; k++)
        EXPECT_EQ(subnormals(ckt->CKTstates[k], ckt->CKTnumStates), 0) << k;
    // The far end holds exact zeros, the near end the step's values.
    EXPECT_LT(ckt->CKTrhsOld[c.node("n300")->number], 1e-280);
    EXPECT_EQ(ckt->CKTrhsOld[c.node("n400")->number], 0.0);
    EXPECT_GT(ckt->CKTrhsOld[c.node("n2")->number], 0.1);
#if defined(__x86_64__)
    EXPECT_FALSE(before); // the test program computes with subnormals
    {
        FPflushScope caller; // a caller that flushes itself
        EXPECT_TRUE(FPflushing());
        ASSERT_EQ(c.run(), 0);
        EXPECT_TRUE(FPflushing());
    }
    EXPECT_FALSE(FPflushing());
    volatile double tiny = 1e-310; // subnormal arithmetic is back
    EXPECT_EQ(tiny * 0.5, 5e-311);
#endif
}

// A transient of a few thousand points reads the clock at the boundaries
// of its phases only, and the stages' times share out the job's clock time:
// with a clock that moves 1 s at each read, each stage counts some of it,
// and together no more than the job took.
TEST_F(TaskTest, StatisticsReadTheClockPerPhase)
{
    c.add("Vsource", "v1", {"1", "0"}, {{"dc", real(0.0)}});
    c.add("Resistor", "r1", {"1", "2"}, {{"resistance", real(1e3)}});
    c.add("Capacitor", "c1", {"2", "0"}, {{"capacitance", real(1e-9)}});
    c.add("Diode", "d1", {"2", "0"});
    c.analysis("TRAN", "tran", {{"tstep", real(1e-8)}, {"tstop", real(2e-5)}});
    rec.stepClock = true;
    ASSERT_EQ(c.run(), 0);
    const STATistics *s = c.ckt->CKTstat;
    EXPECT_GT(s->STATaccepted, 2000);
    EXPECT_LT(rec.clockReads, 20);
    double stages[] = {s->STATloadTime, s->STATdecompTime, s->STATsolveTime, s->STATreorderTime};
    double sum = 0;
    for (double t : stages) {
        EXPECT_GT(t, 0.0);
        sum += t;
    }
    EXPECT_LE(sum, s->STATtotAnalTime);
    EXPECT_GT(s->STATtranDecompTime, 0.0);
    EXPECT_LE(s->STATtranDecompTime, s->STATdecompTime);
}

} // namespace
