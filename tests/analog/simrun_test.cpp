// Tests of the analog run: the word search of the message check, judging a
// run from its files, a simulator that fails without saying so, and an RC
// low-pass run through the simulator the build makes, from netlist to plots.
#include "analogfix.h"

#include "analog/analysis.h"
#include "plot/plotrec.h"
#include "plot/rawread.h"
#include "analog/netlist.h"
#include "analog/simrun.h"
#include "schematic/nodenum.h"
#include "model/faults.h"
#include "model/fileio.h"
#include "hangguard.h"
#include "plat.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SimRunTest : public AnalogTest {
protected:
    void SetUp() override
    {
        AnalogTest::SetUp();
        SetReplyPath(&Files.FileName, "RUN.CIR");
    }

    // Puts a stand-in simulator program, a shell script, first on PATH.
    void FakeSimulator(const std::string &body)
    {
        std::string script = dir + "/bin/simana";
        mkdir((dir + "/bin").c_str(), 0755);
        WriteText(script, "#!/bin/sh\n" + body);
        chmod(script.c_str(), 0755);
        setenv("PATH", (dir + "/bin:" + simulator.saved).c_str(), 1);
    }

    // The result files of a run: the message file's lines, the listing and
    // the raw file, each written only when given, and the netlist of the
    // circuit as it is, which the run read before it wrote them.
    void Results(const char *messages, const char *listing = "listing\r\n",
                 const char *raw = "raw\r\n")
    {
        for (const char *ext : {".ERR", ".SIM", ".RAW"})
            std::remove((dir + "/RUN" + ext).c_str());
        // The netlist as a run writes it, its nets numbered first.
        FillPinToNode();
        WriteText(dir + "/RUN.NET", NetlistText());
        if (messages) WriteText(dir + "/RUN.ERR", messages);
        if (listing) WriteText(dir + "/RUN.SIM", listing);
        if (raw) WriteText(dir + "/RUN.RAW", raw);
    }

    bool Exists(const char *ext) { return FileExists(dir + "/RUN" + ext); }
};

TEST_F(SimRunTest, WordsStartAfterNoLetterOrDigit)
{
    const struct {
        const char *word, *line;
        int at;
    } cases[] = {
        {"error", "Error on line 3", 0}, {"error", "terror", -1},
        {"error", "an (error)", 4},      {"error", "x_error", 2},
        {"error", "errors found", 0},    {"error", "err", -1},
        {"warning", "2warnings", -1},    {"warning", "WARNING: x", 0},
        {"aborted", "run aborted.", 4},  {"error", "", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WordInString(c.word, c.line), c.at) << c.line;
    EXPECT_TRUE(CharsMatch("ErRoR", "error", 5));
    EXPECT_FALSE(CharsMatch("errox", "error", 5));
    EXPECT_TRUE(CharsMatch("errox", "error", 4));
}

TEST_F(SimRunTest, RunsJudgedFromTheirFiles)
{
    // A clean run: the message file goes, the listing stays.
    Results("");
    EXPECT_EQ(ValidRawFile(0), 1);
    EXPECT_FALSE(Exists(".ERR"));
    EXPECT_TRUE(Exists(".SIM"));
    EXPECT_TRUE(Exists(".RAW"));

    // Warnings: usable, and the listing is merged into the message file.
    Results("Warning: timestep too small\r\n");
    EXPECT_EQ(ValidRawFile(0), -1);
    EXPECT_EQ(ReadText(dir + "/RUN.ERR"), "Warning: timestep too small\r\nlisting\r\n");
    EXPECT_FALSE(Exists(".SIM"));
    EXPECT_TRUE(Exists(".RAW"));

    // A warning and a later error: errors; the raw file goes.
    Results("Warning: one\r\nError on line 4 : r1 1\r\nmore\r\n");
    EXPECT_EQ(ValidRawFile(0), 0);
    EXPECT_FALSE(Exists(".RAW"));
    EXPECT_FALSE(Exists(".SIM"));
    EXPECT_EQ(ReadText(dir + "/RUN.ERR"),
              "Warning: one\r\nError on line 4 : r1 1\r\nmore\r\nlisting\r\n");

    // Words inside other words do not count.
    Results("no terror here\r\n");
    EXPECT_EQ(ValidRawFile(0), 1);

    // Without a message file nothing is merged or deleted.
    Results(nullptr);
    EXPECT_EQ(ValidRawFile(0), 1);
    EXPECT_TRUE(Exists(".SIM"));

    // No raw file and no messages.
    Results("", "listing\r\n", nullptr);
    EXPECT_EQ(ValidRawFile(0), 0);
    EXPECT_TRUE(ShownMessages().empty());
}

TEST_F(SimRunTest, ResultsAreOnlyThoseOfTheCircuitAsItIs)
{
    PutPart("Resistor~", 0, 0, "R1", "1k");
    Results("");
    EXPECT_EQ(ValidRawFile(0), 1);
    // The circuit changed since its run: its results are not the circuit's.
    Results("");
    PutPart("Resistor~", 100, 0, "R2", "2k");
    EXPECT_EQ(ValidRawFile(0), 0);
    EXPECT_FALSE(Exists(".RAW")) << "they go, as a failed run's do";
    // Without the netlist the run read, nothing says whose they are.
    Results("");
    std::remove((dir + "/RUN.NET").c_str());
    EXPECT_EQ(ValidRawFile(0), 0);
    // A netlist written again after the results (Save Netlist) is not the
    // one their run read, even when it is the circuit's.
    Results("");
    struct timespec later[2] = {{0, UTIME_NOW}, {std::time(nullptr) + 10, 0}};
    utimensat(AT_FDCWD, (dir + "/RUN.NET").c_str(), later, 0);
    EXPECT_EQ(ValidRawFile(0), 0);
}

// The result files as they are, by extension, for checking that a check
// left them alone.
std::vector<std::string> ResultTexts(const std::string &base)
{
    std::vector<std::string> texts;
    for (const char *ext : {".ERR", ".SIM", ".RAW"})
        texts.push_back(FileExists(base + ext) ? ReadText(base + ext) : "(none)");
    return texts;
}

// A raw file that a run holds (here the test's own lock, taken through a
// file description of its own as the simulator's is) is that run's, whatever
// state of the circuit it runs: no file goes or moves, even where its
// messages hold errors, and the reader is let say it is not finished.
TEST_F(SimRunTest, ARawFileARunHoldsKeepsEveryFileOfTheRun)
{
    PutPart("Resistor~", 0, 0, "R1", "1k");
    const struct {
        const char *state, *messages;
        void (*change)(const std::string &dir);
    } cases[] = {
        {"the circuit as it is", "", [](const std::string &) {}},
        {"the circuit as it is, with errors so far", "Error: x\r\n", [](const std::string &) {}},
        {"another netlist (designations the run gave)", "",
         [](const std::string &dir) { WriteText(dir + "/RUN.NET", "* title\r\nR9 1 0 1k\r\n"); }},
        {"the circuit changed since", "Warning: w\r\n",
         [](const std::string &) { PutPart("Resistor~", 100, 0, "R2", "2k"); }},
        {"no netlist beside it", "",
         [](const std::string &dir) { std::remove((dir + "/RUN.NET").c_str()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        Results(c.messages);
        c.change(dir);
        const std::vector<std::string> before = ResultTexts(dir + "/RUN");
        int held = open((dir + "/RUN.RAW").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        plat_clear_message_boxes();
        for (int ask : {0, 1})
            EXPECT_EQ(ValidRawFile(ask), 1);
        EXPECT_EQ(ResultTexts(dir + "/RUN"), before);
        EXPECT_TRUE(ShownMessages().empty());
        close(held);
    }
}

// Where no lock can be taken (ENOLCK), nothing tells a finished run from one
// that still writes: an open judges the files but keeps every one; the
// files of the run the editor has just waited for are judged and tidied
// as anywhere.
TEST_F(SimRunTest, WithoutLocksOnlyTheEditorsOwnEndedRunIsTidied)
{
    EditorFaults.flock = FlockWithoutLocks;
    const struct {
        const char *messages;
        bool otherState;
        int result;
    } cases[] = {
        {"", false, 1},
        {"Warning: w\r\n", false, -1},
        {"Error: e\r\n", false, 0},
        {"", true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.messages) + (c.otherState ? "another state" : ""));
        Results(c.messages);
        if (c.otherState) WriteText(dir + "/RUN.NET", "* title\r\nR9 1 0 1k\r\n");
        const std::vector<std::string> before = ResultTexts(dir + "/RUN");
        EXPECT_EQ(ValidRawFile(0), c.result);
        EXPECT_EQ(ResultTexts(dir + "/RUN"), before) << "an open keeps them";
        // The same files as the editor's own run left them.
        RunOutcome ended;
        ended.own.ended = true;
        EXPECT_EQ(ValidRawFile(0, ended), c.result);
        EXPECT_EQ(Exists(".RAW"), c.result != 0);
        EXPECT_EQ(Exists(".ERR"), c.messages[0] != 0);
    }
}

TEST_F(SimRunTest, TheUserIsToldAboutRunsWithoutResults)
{
    Results("", "listing\r\n", nullptr);
    EXPECT_EQ(ValidRawFile(1), 0);
    Results("Error: no circuit\r\n");
    EXPECT_EQ(ValidRawFile(1), 0);
    // Declining to read the warnings makes the results usable.
    Results("Warning: x\r\n");
    plat_answer_message_box("warnings occured", IDNO);
    EXPECT_EQ(ValidRawFile(1), 1);
    std::vector<std::string> expected = {
        "ERROR: Can not find the simulation data file:\r" + dir + "/RUN.RAW",
        "ERROR: One or more errors occured\rduring simulation.  Do you\rwant to view the "
        "messages?",
        "WARNING: One or more warnings occured\rduring simulation.  Do you\rwant to view the "
        "messages?",
    };
    // The raw file's path is relative to the scratch folder.
    expected[0] = "ERROR: Can not find the simulation data file:\rRUN.RAW";
    EXPECT_EQ(ShownMessages(), expected);
}

TEST_F(SimRunTest, ASimulatorThatFailsIsAFailedRun)
{
    // Clean messages and a raw file, then a non-zero exit, and a kill.
    for (const char *end : {"exit 3\n", "kill -9 $$\n"}) {
        FakeSimulator(std::string("printf '' > RUN.ERR\nprintf 'raw' > \"$2\"\n") + end);
        RunOutcome run;
        UINT started = StartSimulator("RUN.NET", "RUN.RAW", &run);
        EXPECT_GE(started, 32u);
        EXPECT_TRUE(run.failed) << end;
        EXPECT_EQ(ValidRawFile(0, run), 0) << end;
        EXPECT_FALSE(Exists(".RAW")) << end;
        EXPECT_NE(ReadText(dir + "/RUN.ERR").find("Error: the simulator ended with exit code"),
                  std::string::npos)
            << end;
        setenv("PATH", simulator.saved.c_str(), 1);
    }
    // A good exit leaves the files to the check (the netlist was written
    // before the run, as the Run command writes it).
    FillPinToNode();
    WriteText(dir + "/RUN.NET", NetlistText());
    FakeSimulator("printf '' > RUN.ERR\nprintf 'raw' > \"$2\"\nexit 0\n");
    RunOutcome run;
    StartSimulator("RUN.NET", "RUN.RAW", &run);
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(ValidRawFile(0, run), 1);
}

// A failing simulator whose message file cannot take the editor's error
// line (here a folder in its place, as a full disk refuses it) is still a
// failed run: its raw file is not read.
TEST_F(SimRunTest, AFailedRunStaysFailedWhenItsMessagesCannotBeWritten)
{
    Results(nullptr, "listing\r\n", "raw\r\n");
    mkdir((dir + "/RUN.ERR").c_str(), 0755);
    FakeSimulator("exit 1\n");
    RunOutcome run;
    EXPECT_GE(StartSimulator("RUN.NET", "RUN.RAW", &run), 32u);
    EXPECT_EQ(ValidRawFile(0, run), 0);
    EXPECT_FALSE(Exists(".RAW"));
    setenv("PATH", simulator.saved.c_str(), 1);
    // The judgement is the last run's only: results read afresh are judged
    // by their files.
    rmdir((dir + "/RUN.ERR").c_str());
    Results("", "listing\r\n", "raw\r\n");
    EXPECT_EQ(ValidRawFile(0), 1);
}

// A run that fails with an empty message file and says why only on
// standard error (a full disk refused its files): the box shows the
// simulator's line in place of offering the empty file, and the message
// file's error line carries it too.
TEST_F(SimRunTest, AFailedRunWithoutMessagesShowsTheSimulatorsReason)
{
    Results(nullptr, nullptr, nullptr);
    FakeSimulator("printf '' > RUN.ERR\n"
                  "echo 'simana: cannot write the raw data file RUN.RAW: No space left' >&2\n"
                  "exit 1\n");
    RunOutcome run;
    EXPECT_GE(StartSimulator("RUN.NET", "RUN.RAW", &run), 32u);
    EXPECT_EQ(ValidRawFile(1, run), 0);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{
                                   "ERROR: The simulation failed and left no\rmessages. The "
                                   "simulator said:\rcannot write the raw data file RUN.RAW: No "
                                   "space left"});
    EXPECT_EQ(ReadText(dir + "/RUN.ERR"), "Error: the simulator ended with exit code 1: cannot "
                                          "write the raw data file RUN.RAW: No space left\r\n");
    // A run that left messages offers them, as before.
    plat_clear_message_boxes();
    FakeSimulator("printf 'Error: no run\\r\\n' > RUN.ERR\necho 'simana: no run' >&2\nexit 1\n");
    StartSimulator("RUN.NET", "RUN.RAW", &run);
    EXPECT_EQ(ValidRawFile(1, run), 0);
    ASSERT_EQ(ShownMessages().size(), 1u);
    EXPECT_NE(ShownMessages()[0].find("errors occured"), std::string::npos);
    setenv("PATH", simulator.saved.c_str(), 1);
}

// The simulator names files as the host does, in UTF-8: its reason line
// is shown in the program's code page, one byte a character ("Müller"
// with its u-umlaut, not two characters); the message file keeps the line
// as the simulator wrote it, beside the simulator's own lines.
TEST_F(SimRunTest, TheSimulatorsReasonIsShownInTheProgramsCodePage)
{
    Results(nullptr, nullptr, nullptr);
    FakeSimulator("printf '' > RUN.ERR\n"
                  "printf 'simana: cannot write the raw data file /data/M\\303\\274ller/RUN.RAW: "
                  "No space left\\n' >&2\n"
                  "exit 1\n");
    RunOutcome run;
    EXPECT_GE(StartSimulator("RUN.NET", "RUN.RAW", &run), 32u);
    EXPECT_EQ(ValidRawFile(1, run), 0);
    EXPECT_EQ(ShownMessages(),
              std::vector<std::string>{"ERROR: The simulation failed and left no\rmessages. The "
                                       "simulator said:\rcannot write the raw data file "
                                       "/data/M\xFCller/RUN.RAW: No space left"});
    EXPECT_EQ(ReadText(dir + "/RUN.ERR"), "Error: the simulator ended with exit code 1: cannot "
                                          "write the raw data file /data/M\xC3\xBCller/RUN.RAW: "
                                          "No space left\r\n");
    setenv("PATH", simulator.saved.c_str(), 1);
}

// A failed run removes only files: a pipe or a folder standing at the raw
// file's or the listing's name is none the run wrote, and stays (the folder
// too when empty).
TEST_F(SimRunTest, AFailedRunRemovesOnlyFilesItWrote)
{
    FakeSimulator("printf 'Error: no run\\r\\n' > RUN.ERR\nexit 1\n");
    for (const char *ext : {".RAW", ".SIM"})
        for (bool pipe : {true, false}) {
            SCOPED_TRACE(std::string(ext) + (pipe ? " pipe" : " folder"));
            const std::string at = dir + "/RUN" + ext;
            ASSERT_EQ(pipe ? mkfifo(at.c_str(), 0644) : mkdir(at.c_str(), 0755), 0);
            HangGuard guard("a failed run with a pipe or folder at its results", 60);
            RunOutcome run;
            EXPECT_GE(StartSimulator("RUN.NET", "RUN.RAW", &run), 32u);
            EXPECT_EQ(ValidRawFile(0, run), 0);
            struct stat st;
            ASSERT_EQ(lstat(at.c_str(), &st), 0);
            EXPECT_TRUE(pipe ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
            std::remove(at.c_str());
        }
    setenv("PATH", simulator.saved.c_str(), 1);
}

// A run the user stops counts for nothing, and its raw file goes; but a raw
// file held at that name when it has ended is a newer run's (one that took
// the name while this one ran) and stays.
TEST_F(SimRunTest, AStoppedRunTakesAwayNoRawFileANewerRunHolds)
{
    FakeSimulator("printf 'raw' > \"$2\"\nexec sleep 60\n");
    static int held;
    for (bool newer : {false, true}) {
        SCOPED_TRACE(newer ? "held by a newer run" : "its own");
        held = -1;
        // Stops the run once it has written its raw file, first taking the
        // file's lock as a newer run would.
        static bool takeLock;
        takeLock = newer;
        SimulatorWait stopOnceWritten = [] {
            if (!FileExists("RUN.RAW")) return true;
            if (takeLock) {
                held = open("RUN.RAW", O_RDONLY | O_CLOEXEC);
                flock(held, LOCK_EX | LOCK_NB);
            }
            return false;
        };
        HangGuard guard("a stopped run", 60);
        RunOutcome run;
        bool stopped = false;
        EXPECT_GE(StartSimulator("RUN.NET", "RUN.RAW", &run, stopOnceWritten, &stopped), 32u);
        EXPECT_TRUE(stopped);
        EXPECT_EQ(Exists(".RAW"), newer);
        if (held >= 0) close(held);
        std::remove((dir + "/RUN.RAW").c_str());
    }
    setenv("PATH", simulator.saved.c_str(), 1);
}

TEST_F(SimRunTest, ArgumentsReachTheSimulatorWhole)
{
    FakeSimulator("printf '%s|%s|%s' \"$#\" \"$1\" \"$2\" > args.txt\n");
    RunOutcome run;
    StartSimulator("my dir/RUN.NET", "it's \"raw\".RAW", &run);
    EXPECT_EQ(ReadText(dir + "/args.txt"), "2|my dir/RUN.NET|it's \"raw\".RAW");
}

/* ---------------------------------------------------------------------------
 * The whole run
 * ------------------------------------------------------------------------- */

// An RC low-pass of 1 ms driven by a 1 V step.
void BuildLowPass()
{
    ObjListNode *v =
        PutPart("Signal Gen~", 100, 200, "V1", "step", "%D %1 %2 DC 0 PULSE(0 1 0 1n 1n 1 2)");
    ObjListNode *r = PutPart("Resistor~", 200, 100, "R1", "1k");
    ObjListNode *c = PutPart("Capacitor~", 300, 200, "C1", "1u");
    ObjListNode *g = PutGround(200, 300);
    Wire(v, 1, r, 1);
    Wire(r, 2, c, 1);
    Wire(v, 2, g, 1);
    Wire(c, 2, g, 1);
}

const dvec *Vec(const plot *p, const char *name)
{
    for (const dvec *v = p->pl_dvecs; v; v = v->v_next)
        if (std::strcmp(v->v_name, name) == 0) return v;
    return nullptr;
}

// The value of y at x, between the two points around it.
double At(const dvec *x, const dvec *y, double at)
{
    for (int i = 1; i < x->v_length; i++)
        if (x->v_realdata[i] >= at) {
            double x0 = x->v_realdata[i - 1], x1 = x->v_realdata[i];
            return y->v_realdata[i - 1] +
                   (y->v_realdata[i] - y->v_realdata[i - 1]) * (at - x0) / (x1 - x0);
        }
    return NAN;
}

TEST_F(SimRunTest, LowPassFromNetlistToPlots)
{
    // Results are read only for a circuit shown in its window.
    OpenCircuitWindow();
    BuildLowPass();
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    SetAnalysisWord(a, afAnalyses, amOperatingPoint | amTransient);
    SetAnalysisValue(a, afTranStep, 10e-6f);
    SetAnalysisValue(a, afTranStop, 5e-3f);
    SetAnalysisValue(a, afTranMaxStep, 10e-6f);
    ASSERT_EQ(RunCircuit(), 1) << testing::PrintToString(ShownMessages());
    EXPECT_FALSE(Exists(".ERR"));
    EXPECT_TRUE(Exists(".SIM"));
    ASSERT_EQ(ReadResults(), 2);
    EXPECT_EQ(ReadText(dir + "/raw.txt"), "");
    EXPECT_TRUE(ShownMessages().empty()) << testing::PrintToString(ShownMessages());
    const plot *tran = Plots.tPlot;
    ASSERT_STREQ(tran->pl_name, "Transient Analysis");
    // The capacitor is on node 4 (node 3 joins the source and the resistor).
    const dvec *out = Vec(tran, "V(4)");
    ASSERT_NE(out, nullptr);
    EXPECT_NEAR(At(tran->pl_scale, out, 1e-3), 1 - std::exp(-1.0), 1e-3);
    EXPECT_NEAR(At(tran->pl_scale, out, 3e-3), 1 - std::exp(-3.0), 1e-3);
    EXPECT_STREQ(tran->pl_next->pl_name, "Operating Point");
}

// A DC sweep of 0 to 1.2 V by 10 mV reaches its stop: 120 steps, 121
// points, the last at 1.2 V, and the plot shows them all.
TEST_F(SimRunTest, DcSweepPlotReachesItsStop)
{
    OpenCircuitWindow();
    ObjListNode *v = PutPart("DC Volts~", 100, 200, "V1", "0");
    ObjListNode *r = PutPart("Resistor~", 200, 100, "R1", "1k");
    ObjListNode *g = PutGround(200, 300);
    Wire(v, 1, r, 1);
    Wire(v, 2, g, 1);
    Wire(r, 2, g, 1);
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    SetAnalysisWord(a, afAnalyses, amDcSweep);
    SetAnalysisSource(a, afDcSource1, "V1");
    SetAnalysisValue(a, afDcStart1, 0.0f);
    SetAnalysisValue(a, afDcStop1, 1.2f);
    SetAnalysisValue(a, afDcStep1, 0.01f);
    ASSERT_EQ(RunCircuit(), 1) << testing::PrintToString(ShownMessages());
    ASSERT_GE(ReadResults(), 1);
    const plot *dc = Plots.tPlot;
    while (dc && !std::strstr(dc->pl_name, "DC"))
        dc = dc->pl_next;
    ASSERT_NE(dc, nullptr) << Plots.tPlot->pl_name;
    ASSERT_EQ(dc->pl_scale->v_length, 121);
    EXPECT_DOUBLE_EQ(dc->pl_scale->v_realdata[120], 1.2);
    EXPECT_NEAR(dc->pl_scale->v_realdata[60], 0.6, 1e-12);
}

// The same through the simulator the build makes, with the circuit on a
// disk that fills during the run (a file system of 64 KiB, or a limit on
// the size of a file): no raw data file stays, cut or whole, and the
// messages the box offers name the raw data file and the system's reason.
// A listing file that takes nothing (a full device in its place) after a
// run that left no messages leaves the reason to the box itself.
TEST_F(SimRunTest, AFullDiskDuringARunIsToldWithItsReason)
{
    const char *offer = "ERROR: One or more errors occured\rduring simulation.  Do you\rwant to "
                        "view the messages?";
    struct {
        const char *name;
        int diskKiB;      // a small disk, or
        uint64_t fileMax; // a limit on a file's size, or
        bool fullListing; // the listing file a link to a full device
        std::string reason;
    } cases[] = {
        {"a disk of 64 KiB", 64, 0, false, "RUN.RAW: No space left on device"},
        {"files of at most 20,000 bytes", 0, 20000, false, "RUN.RAW: File too large"},
        {"a listing file that takes nothing", 0, 0, true, "RUN.SIM: No space left on device"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TinyDisk> disk;
        std::string folder = dir + "/run";
        if (c.diskKiB) {
            disk = std::make_unique<TinyDisk>(folder, c.diskKiB);
            if (!disk->mounted()) {
                std::printf("(no small disk can be mounted here: %s passed over)\n", c.name);
                continue;
            }
        } else {
            folder += std::to_string(&c - cases);
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        }
        if (c.fullListing) {
            ASSERT_EQ(symlink("/dev/full", (folder + "/RUN.SIM").c_str()), 0);
        }
        SetReplyPath(&Files.FileName, (folder + "/RUN.CIR").c_str());
        DisposeOfCircuit();
        BuildLowPass();
        AnalysisSettings &a = Trailer.CircuitAnalysis;
        SetAnalysisWord(a, afAnalyses, amTransient);
        SetAnalysisValue(a, afTranStep, 1e-6f);
        SetAnalysisValue(a, afTranStop, 5e-3f);
        SetAnalysisValue(a, afTranMaxStep, 1e-6f);
        plat_clear_message_boxes();
        plat_answer_message_box("errors occured", IDNO);
        int result;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.fileMax) limit = std::make_unique<FileSizeLimit>(c.fileMax);
            result = RunCircuit();
        }
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(FileExists(folder + "/RUN.RAW"));
        const std::string why =
            (c.fullListing ? "cannot write the listing file " : "cannot write the raw data file ") +
            folder + "/" + c.reason;
        if (c.fullListing) {
            EXPECT_EQ(ShownMessages(), std::vector<std::string>{
                                           "ERROR: The simulation failed and left no\rmessages. "
                                           "The simulator said:\r" +
                                           why});
        } else {
            EXPECT_EQ(ShownMessages(), std::vector<std::string>{offer});
            EXPECT_NE(ReadText(folder + "/RUN.ERR").find("Error: " + why + "\r\n"),
                      std::string::npos)
                << ReadText(folder + "/RUN.ERR");
        }
    }
}

TEST_F(SimRunTest, FailedRunsAreToldAndLeaveNoPlots)
{
    // A voltage source across a bare capacitor to ground has no DC path
    // problem, but a second source in parallel makes the matrix singular.
    BuildLowPass();
    ObjListNode *v2 = PutPart("DC Volts~", 100, 400, "V2", "2");
    Wire(v2, 1, Circuit.ObjListHead->next, 1);
    Wire(v2, 2, Circuit.ObjListHead->next, 2);
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    EXPECT_EQ(RunCircuit(), 0);
    EXPECT_FALSE(Exists(".RAW"));
    EXPECT_TRUE(Exists(".ERR"));
    EXPECT_FALSE(Exists(".SIM"));
    ASSERT_FALSE(ShownMessages().empty());
    EXPECT_NE(ShownMessages().back().find("errors occured"), std::string::npos);
}

TEST_F(SimRunTest, DamagedResultsAreToldToTheUser)
{
    // Results are read only for a circuit shown in its window.
    OpenCircuitWindow();
    WriteText(dir + "/RUN.RAW", "Plotname: A\nFlags: real\nNo. Variables: 1\nNo. Points: 3\n"
                                "Variables:\n0 t time\nValues:\n0 1\n1 2\n");
    PutPart("Resistor~", 0, 0, "R1", "1k");
    EXPECT_EQ(ReadResults(), 1);
    EXPECT_EQ(Plots.tPlot->pl_dvecs->v_length, 2);
    EXPECT_EQ(ReadText(dir + "/raw.txt"), "Error: bad rawfile\n");
    ASSERT_EQ(ShownMessages().size(), 1u);
    EXPECT_NE(ShownMessages()[0].find("could not be read whole"), std::string::npos);
    // A refused file gives no plots.
    WriteText(dir + "/RUN.RAW", "Values:\n");
    EXPECT_EQ(ReadResults(), 0);
    EXPECT_EQ(Plots.tPlot, nullptr);
    EXPECT_EQ(ShownMessages().size(), 2u);
    // Memory running out abandons the read; the editor goes on.
    WriteText(dir + "/RUN.RAW", "Plotname: A\nFlags: real\nNo. Variables: 1\nNo. Points: 1\n"
                                "Variables:\n0 t time\nValues:\n0 1\n");
    EditorFaults.rawRealloc = [](void *, size_t) -> void * { return nullptr; };
    EXPECT_EQ(ReadResults(), 0);
    EditorFaults.rawRealloc = std::realloc;
    EXPECT_EQ(Plots.tPlot, nullptr);
    ASSERT_EQ(ShownMessages().size(), 3u);
    EXPECT_NE(ShownMessages()[2].find("Not enough memory"), std::string::npos);
    EXPECT_EQ(ReadText(dir + "/raw.txt"), "Error: out of memory, load abandoned.\n");
    // raw.txt is saved whole: a disk that takes no more keeps the older one,
    // neither emptied nor cut, and the plots are read all the same.
    WriteText(dir + "/raw.txt", "older messages\n");
    WriteText(dir + "/RUN.RAW", "Plotname: A\nFlags: real\nNo. Variables: 1\nNo. Points: 3\n"
                                "Variables:\n0 t time\nValues:\n0 1\n1 2\n");
    {
        FileSizeLimit full(4);
        EXPECT_EQ(ReadResults(), 1);
    }
    EXPECT_EQ(ReadText(dir + "/raw.txt"), "older messages\n");
    EXPECT_EQ(TemporaryFiles(dir), std::vector<std::string>{});
}

TEST_F(SimRunTest, ResultsBelongToACircuitInItsWindow)
{
    // Results are read only for a circuit shown in its window.
    OpenCircuitWindow();
    WriteText(dir + "/RUN.RAW", "Plotname: A\nFlags: real\nNo. Variables: 1\nNo. Points: 1\n"
                                "Variables:\n0 t time\nValues:\n0 1\n");
    // An empty circuit reads nothing.
    EXPECT_EQ(InitAnalogPlots(), 0);
    EXPECT_EQ(Plots.tPlot, nullptr);
    EXPECT_FALSE(FileExists(dir + "/raw.txt"));
    PutPart("Resistor~", 0, 0, "R1", "1k");
    EXPECT_EQ(ReadResults(), 1);
    // Reading again replaces the plots; deleting the windows frees them.
    EXPECT_EQ(ReadResults(), 1);
    SetPlotWindowIndex(0);
    DeletePlotWindows();
    EXPECT_EQ(Plots.tPlot, nullptr);
    EXPECT_EQ(Session.PlotWindowIndex, -2);
}

} // namespace
