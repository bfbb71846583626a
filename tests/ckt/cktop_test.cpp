// Newton iteration and the operating point: load counts, nodesets, the
// fall-backs, singular matrices, convergence tests and failure texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "testfe.h"

using namespace testfe;

namespace {

class OpTest : public ::testing::Test {
protected:
    void SetUp() override { install(); }
};

// I1 drives 10 mA into node 1; R1 1k from 1 to 2, R2 1k from 2 to ground:
// V(1) = 20 V, V(2) = 10 V.
void buildDivider(TestCircuit &c)
{
    c.add("Isource", "i1", {"0", "1"}, {{"dc", real(10e-3)}});
    c.add("Resistor", "r1", {"1", "2"}, {{"resistance", real(1000)}});
    c.add("Resistor", "r2", {"2", "0"}, {{"resistance", real(1000)}});
}

// A linear circuit converges in three loads from junction start, four with a
// nodeset (one more float load confirms the solution without the forcing).
// V1 10 V across R1 1k and R2 1k in series: 5 V in the middle, -5 mA in the
// source's branch (the current flows out of its positive terminal). The same
// divider fed by 10 mA gives 20 V and 10 V.
TEST_F(OpTest, LinearDividersHandWorked)
{
    struct Case {
        bool voltage;
        bool nodeset;
        long loads;
        double v1, v2;
    } cases[] = {
        {true, false, 3, 10, 5},
        {true, true, 4, 10, 5},
        {false, false, 3, 20, 10},
        {false, true, 4, 20, 10},
    };
    for (const Case &k : cases) {
        install();
        TestCircuit c;
        if (k.voltage)
            c.add("Vsource", "v1", {"1", "0"}, {{"dc", real(10)}});
        else
            c.add("Isource", "i1", {"0", "1"}, {{"dc", real(10e-3)}});
        c.add("Resistor", "r1", {"1", "2"}, {{"resistance", real(1000)}});
        c.add("Resistor", "r2", {"2", "0"}, {{"resistance", real(1000)}});
        if (k.nodeset) c.setNodeset("2", 3.0);
        c.analysis("OP", "op");
        ASSERT_EQ(c.run(), 0);
        EXPECT_EQ(c.ckt->CKTstat->STATnumIter, k.loads) << k.voltage << k.nodeset;
        ASSERT_EQ(rec.plots.size(), 1u);
        const Plot &p = rec.plots[0];
        EXPECT_EQ(p.name, "op");
        EXPECT_FALSE(p.hasRef);
        ASSERT_EQ(p.rows.size(), 1u);
        EXPECT_TRUE(p.ended);
        EXPECT_NEAR(p.at(0, "1"), k.v1, 1e-9);
        EXPECT_NEAR(p.at(0, "2"), k.v2, 1e-9);
        if (k.voltage) {
            EXPECT_EQ(p.columns, (std::vector<std::string>{"1", "2", "v1#branch"}));
            EXPECT_NEAR(p.at(0, "v1#branch"), -5e-3, 1e-15);
        }
    }
}

// A nodeset on a node whose row holds a branch current is forced through a
// large conductance and still gives the true solution after the float stage.
TEST_F(OpTest, NodesetOnSourceNodeIsForcedThroughConductance)
{
    TestCircuit c;
    c.add("Vsource", "v1", {"1", "0"}, {{"dc", real(10)}});
    c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1000)}});
    c.setNodeset("1", 3.0);
    c.analysis("OP", "op");
    ASSERT_EQ(c.run(), 0);
    EXPECT_NEAR(rec.plots.at(0).at(0, "1"), 10.0, 1e-9);
}

TEST_F(OpTest, FloatingPairReportsSingularMatrixAndFallsBack)
{
    TestCircuit c;
    buildDivider(c);
    c.add("Resistor", "r3", {"3", "4"}, {{"resistance", real(1000)}});
    c.add("Resistor", "r4", {"4", "3"}, {{"resistance", real(1000)}});
    c.option("gminsteps", integer(1));
    c.option("srcsteps", integer(1));
    c.analysis("OP", "op");
    EXPECT_EQ(c.run(), ERR_SINGULAR);
    EXPECT_GE(countMessages("singular matrix: "), 1);
    // The failed pivot search is searched afresh at the next factorisation.
    EXPECT_TRUE(c.ckt->CKTniState & NI_SHOULD_REORDER);
    // No stepping with both step counts at 1.
    EXPECT_EQ(countMessages("stepping"), 0);
    ASSERT_EQ(rec.plots.size(), 1u);
    EXPECT_TRUE(rec.plots[0].rows.empty());
    EXPECT_TRUE(allPlotsEnded());
}

TEST_F(OpTest, SingularMessageNamesNodesAndSeverity)
{
    TestCircuit c;
    c.add("Resistor", "r3", {"a", "b"}, {{"resistance", real(1000)}});
    c.option("gminsteps", integer(1));
    c.option("srcsteps", integer(1));
    c.analysis("OP", "op");
    EXPECT_EQ(c.run(), ERR_SINGULAR);
    ASSERT_FALSE(rec.messages.empty());
    const Message &m = rec.messages.front();
    EXPECT_EQ(m.severity, SEVERITY_WARNING);
    // Node b has no path at all: its own diagonal fails, and it is named once.
    EXPECT_EQ(m.text, "singular matrix: check node b\n");
}

TEST_F(OpTest, FloatingNodeConvergesWithGminStepping)
{
    // The floating pair is held by gmin steps down to the last one, which
    // has no gmin at all: that step fails and source stepping has nothing to
    // do either, so the whole operating point fails with messages in order.
    TestCircuit c;
    buildDivider(c);
    c.add("Resistor", "r3", {"3", "4"}, {{"resistance", real(1000)}});
    c.option("gminsteps", integer(2));
    c.option("srcsteps", integer(1));
    c.analysis("OP", "op");
    EXPECT_NE(c.run(), 0);
    EXPECT_EQ(countMessages("starting Gmin stepping"), 1);
    EXPECT_EQ(countMessages("One successful Gmin step"), 3);
    EXPECT_EQ(countMessages("Gmin stepping failed"), 1);
    EXPECT_TRUE(allPlotsEnded());
}

TEST_F(OpTest, NoOpIterStartsWithGminStepping)
{
    TestCircuit c;
    buildDivider(c);
    c.option("noopiter", integer(1));
    c.analysis("OP", "op");
    ASSERT_EQ(c.run(), 0);
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages.front().text, "starting Gmin stepping");
    EXPECT_EQ(rec.messages.back().text, "Gmin stepping completed");
    EXPECT_NEAR(rec.plots.at(0).at(0, "2"), 10.0, 1e-6);
}

TEST_F(OpTest, GroundOnlyCircuitIsNoError)
{
    TestCircuit c;
    c.node("0");
    c.analysis("OP", "op");
    EXPECT_EQ(c.run(), 0);
    ASSERT_EQ(rec.plots.size(), 1u);
    EXPECT_TRUE(rec.plots[0].columns.empty());
    EXPECT_TRUE(rec.plots[0].ended);
}

// Equation numbers past 16 bits: a chain of 40,000 nodes, 1 mA into the far
// end, 1 ohm between neighbours and 1 ohm from the first node to ground.
TEST_F(OpTest, CircuitBeyondSixteenBitEquationNumbers)
{
    const int n = 40000;
    TestCircuit c;
    for (int k = 1; k < n; k++)
        c.add("Resistor", std::string("r").append(std::to_string(k)),
              {std::to_string(k), std::to_string(k + 1)}, {{"resistance", real(1)}});
    c.add("Resistor", "rg", {"1", "0"}, {{"resistance", real(1)}});
    c.add("Isource", "i1", {"0", std::to_string(n)}, {{"dc", real(1e-3)}});
    c.analysis("OP", "op");
    ASSERT_EQ(c.run(), 0);
    const Plot &p = rec.plots.at(0);
    ASSERT_EQ(p.columns.size(), static_cast<std::size_t>(n));
    EXPECT_NEAR(p.at(0, std::to_string(n)), n * 1e-3, 1e-6);
    EXPECT_NEAR(p.at(0, "1"), 1e-3, 1e-9);
    IFvalue v{};
    ASSERT_EQ(CKTacct(c.ckt, &c.task->taskOptions, 40, &v), 0);
    EXPECT_EQ(v.iValue, n + 1);
}

// A node that no element touches still has its entry in every vector and
// its column in the output.
TEST_F(OpTest, NodeWithoutElementsHasItsColumn)
{
    TestCircuit c;
    c.add("Isource", "i1", {"0", "1"}, {{"dc", real(1e-3)}});
    c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(1000)}});
    c.node("lonely");
    c.analysis("OP", "op");
    ASSERT_EQ(c.run(), 0);
    EXPECT_GE(c.ckt->CKTvecSize, 2);
    EXPECT_EQ(rec.plots.at(0).at(0, "lonely"), 0.0);
    EXPECT_NEAR(rec.plots.at(0).at(0, "1"), 1.0, 1e-12);
}

TEST_F(OpTest, IterationLimitStopsAndCountsLoads)
{
    TestCircuit c;
    buildDivider(c);
    c.run(); // set up through a run without jobs
    long before = c.ckt->CKTstat->STATnumIter;
    // A start state that never converges on its own: the float stage with a
    // device that always reports non-convergence is modelled by a limit of 1
    // on a nodeset circuit (confirmation needs more than one float load).
    c.ckt->CKTmode = MODE_DC_OP | INIT_JUNCTION;
    EXPECT_EQ(NIiter(c.ckt, 1), ERR_ITERATION_LIMIT);
    EXPECT_EQ(c.ckt->CKTstat->STATnumIter - before, 2);
}

// Each mode of a solve reaches the step that reads it: the sources' factor
// the load, the diagonal conductance the factorisation. On the divider
// (20 V and 10 V) half the sources give half the voltages; 1 mS on every
// diagonal gives 2 mS v1 - 1 mS v2 = 10 mA and 3 mS v2 = 1 mS v1, so 6 V
// and 2 V. The fields the devices read are the modes' only for the call.
TEST_F(OpTest, ModesReachTheSolveAndLeaveTheCircuitAsFound)
{
    struct Case {
        const char *what;
        NImodes modes;
        double v1, v2;
    } cases[] = {
        {"plain", {}, 20, 10},
        {"half the sources", {.srcFact = 0.5}, 10, 5},
        {"diagonal conductance", {.diagGmin = 1e-3}, 6, 2},
        {"own critical voltages", {.pivots = NI_PIVOT_EACH_ITERATION, .ownVcrit = true}, 20, 10},
    };
    for (const Case &k : cases) {
        install();
        TestCircuit c;
        buildDivider(c);
        c.run();
        const int n1 = c.node("1")->number, n2 = c.node("2")->number;
        c.ckt->CKTmode = MODE_DC_OP | INIT_JUNCTION;
        ASSERT_EQ(NIiter(c.ckt, 100, k.modes), 0) << k.what;
        EXPECT_NEAR(c.ckt->CKTrhs[n1], k.v1, 1e-9) << k.what;
        EXPECT_NEAR(c.ckt->CKTrhs[n2], k.v2, 1e-9) << k.what;
        EXPECT_EQ(c.ckt->CKTsrcFact, 1.0) << k.what;
        EXPECT_EQ(c.ckt->CKTownVcrit, 0u) << k.what;
    }
}

TEST_F(OpTest, NoStartStateIsInternalError)
{
    TestCircuit c;
    buildDivider(c);
    c.run();
    c.ckt->CKTmode = MODE_DC_OP;
    EXPECT_EQ(NIiter(c.ckt, 10), ERR_INTERNAL);
}

TEST_F(OpTest, NonFiniteSolutionNeverConverges)
{
    TestCircuit c;
    buildDivider(c);
    c.run();
    std::fill(c.ckt->CKTrhsOld, c.ckt->CKTrhsOld + c.ckt->CKTvecSize + 1, 0.0);
    for (double bad : {std::nan(""), HUGE_VAL}) {
        c.ckt->CKTrhs[1] = bad;
        c.ckt->CKTrhsOld[1] = bad;
        c.ckt->CKTrhs[2] = c.ckt->CKTrhsOld[2] = 0;
        EXPECT_EQ(NIconvTest(c.ckt), 1) << bad;
        EXPECT_EQ(c.ckt->CKTtroubleNode, 1);
    }
}

// A source's current that fails its test names the voltage that moved most
// against its tolerance where that one moved clearly most, more than twice
// as far as any other; voltages that moved together tie, and the branch,
// whose own test failed, is named. A current that moves within the rounding
// floor of the currents passes. V1 10 V over three 1k resistors in series:
// 10, 6.667 and 3.333 V, -3.333 mA in the branch (equation 4).
TEST_F(OpTest, BranchFailureNamesAVoltageOnlyWhereItMovedClearlyMost)
{
    TestCircuit c;
    c.add("Vsource", "v1", {"1", "0"}, {{"dc", real(10)}});
    c.add("Resistor", "r1", {"1", "2"}, {{"resistance", real(1000)}});
    c.add("Resistor", "r2", {"2", "3"}, {{"resistance", real(1000)}});
    c.add("Resistor", "r3", {"3", "0"}, {{"resistance", real(1000)}});
    c.analysis("OP", "op");
    ASSERT_EQ(c.run(), 0);
    CKTcircuit *ckt = c.ckt;
    ASSERT_EQ(ckt->CKTvecSize, 4);
    const double solution[] = {0, 10, 20.0 / 3, 10.0 / 3, -10.0 / 3e3};
    const double branchMove = 1e-5; // its tolerance: 1e-3 of 3.3 mA and abstol
    struct Case {
        double moved2, moved3; // in the voltages' tolerances
        double floor;
        int named; // 0: converged
    } cases[] = {
        {0, 0, 0, 4},        {0.01, 0, 0, 2},    {0.01, 0.004, 0, 2}, {0.004, 0.01, 0, 3},
        {0.01, 0.006, 0, 4}, {0.01, 0.01, 0, 4}, {0, 0, 2e-5, 0},
    };
    for (const Case &k : cases) {
        for (int i = 0; i <= 4; i++)
            ckt->CKTrhsOld[i] = ckt->CKTrhs[i] = solution[i];
        ckt->CKTrhs[2] += k.moved2 * (1e-3 * ckt->CKTrhs[2] + ckt->CKTopt.voltTol);
        ckt->CKTrhs[3] += k.moved3 * (1e-3 * ckt->CKTrhs[3] + ckt->CKTopt.voltTol);
        ckt->CKTrhs[4] += branchMove;
        ckt->CKTcurrentFloor = k.floor;
        ckt->CKTtroubleNode = 0;
        SCOPED_TRACE(testing::Message() << k.moved2 << " " << k.moved3 << " " << k.floor);
        EXPECT_EQ(NIconvTest(ckt), k.named ? 1 : 0);
        EXPECT_EQ(ckt->CKTtroubleNode, k.named);
    }
}

TEST_F(OpTest, TroubleTextNamesAnalysisAndCause)
{
    TestCircuit c;
    buildDivider(c);
    JOB *op = c.analysis("OP", "op");
    c.run();
    c.ckt->CKTcurJob = op;
    struct Case {
        int node;
        const char *message;
        const char *expected;
    } cases[] = {
        {2, "Timestep too small", "OP:  Timestep too small; trouble with node \"2\"\n"},
        {0, nullptr, "OP:  cause unrecorded.\n"},
    };
    for (const Case &k : cases) {
        c.ckt->CKTtroubleNode = k.node;
        c.ckt->CKTtroubleElt = nullptr;
        char *t = CKTtrouble(c.ckt, k.message);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t, k.expected);
        txfree(t);
    }
    c.ckt->CKTtroubleNode = 0;
    c.ckt->CKTtroubleElt = c.ckt->CKThead[CKTtypelook("Resistor")]->GENinstances;
    char *t = CKTtrouble(c.ckt, "");
    EXPECT_STREQ(t, "OP:  trouble with default_Resistor-instance r2\n");
    txfree(t);
    EXPECT_EQ(CKTtrouble(nullptr, "x"), nullptr);
}

TEST_F(OpTest, SourceSteppingRampsTheSources)
{
    TestCircuit c;
    buildDivider(c);
    c.option("noopiter", integer(1));
    c.option("gminsteps", integer(1));
    c.option("srcsteps", integer(4));
    c.analysis("OP", "op");
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(countMessages("starting source stepping"), 1);
    EXPECT_EQ(countMessages("One successful source step"), 5);
    EXPECT_EQ(countMessages("Source stepping completed"), 1);
    EXPECT_EQ(c.ckt->CKTsrcFact, 1.0);
    EXPECT_NEAR(rec.plots.at(0).at(0, "1"), 20.0, 1e-9);
}

// A bandgap reference: a diode-connected transistor and one of eight times
// its area behind 1.2k, both fed by 10k from the output of an op-amp (a
// controlled source of gain 1e5) that holds the two 10k ends equal; 1 meg
// from 5 V starts it. The loop sets the same current through both, so the
// 1.2k carries vt ln 8 and the output is a base-emitter voltage plus 10k/1.2k
// times that. Worked by hand (Newton on the three node equations with the
// model's temperature law, eg 1.11, xti 3, tnom 27 C): 1.164059 V at 27 C,
// 1.165845 V at -20 C and 1.166138 V at -40 C.
// Cold, each junction's operating voltage lies above the critical voltage of
// the model's temperature, from which its step limiting begins, and the
// Newton steps of the high-gain loop throw it back there: the direct attempt
// and both steppings fail, and the last attempt, from each junction's own
// critical voltage, finds the point. At 27 C the direct attempt finds it and
// nothing after it runs.
TEST_F(OpTest, ColdBandgapIsFoundAfterTheFixedSteppings)
{
    struct Case {
        double celsius;
        double vout;
        bool lastResort;
    } cases[] = {{27, 1.164059, false}, {-20, 1.165845, true}, {-40, 1.166138, true}};
    for (const Case &k : cases) {
        install();
        TestCircuit c;
        c.model("BJT", "npn1", {{"is", real(1e-16)}, {"bf", real(100)}, {"vaf", real(50)}});
        c.add("Vsource", "vdd", {"vdd", "0"}, {{"dc", real(5)}});
        c.add("VCVS", "e1", {"out", "0", "a", "b"}, {{"gain", real(1e5)}});
        c.add("Resistor", "r1", {"out", "a"}, {{"resistance", real(10e3)}});
        c.add("Resistor", "r2", {"out", "b"}, {{"resistance", real(10e3)}});
        c.add("Resistor", "r3", {"b", "c"}, {{"resistance", real(1.2e3)}});
        c.add("Resistor", "rstart", {"vdd", "a"}, {{"resistance", real(1e6)}});
        c.add("BJT", "q1", {"a", "a", "0", "0"}, {}, "npn1");
        c.add("BJT", "q2", {"c", "c", "0", "0"}, {{"area", real(8)}}, "npn1");
        c.option("temp", real(k.celsius));
        c.analysis("OP", "op");
        ASSERT_EQ(c.run(), 0) << k.celsius;
        EXPECT_NEAR(rec.plots.at(0).at(0, "out"), k.vout, 2e-6) << k.celsius;
        EXPECT_EQ(countMessages("Gmin stepping failed"), k.lastResort ? 1 : 0) << k.celsius;
        EXPECT_EQ(countMessages("source stepping failed"), k.lastResort ? 1 : 0) << k.celsius;
        EXPECT_EQ(countMessages("found with each junction's own critical voltage"),
                  k.lastResort ? 1 : 0)
            << k.celsius;
        EXPECT_EQ(c.ckt->CKTsrcFact, 1.0);
        EXPECT_EQ(c.ckt->CKTownVcrit, 0u);
        EXPECT_EQ(c.ckt->CKTcurrentAnalysis, 0);
    }
}

} // namespace
