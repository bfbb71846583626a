// Simulation commands and analog results: the analog Run that writes the
// netlist, starts the simulator with the two paths as its arguments and
// waits for it; showing, hiding and reusing results; Save and the results;
// Simulation Mode and Trace.
#include "appfix.h"

#include "plot/plotrec.h"
#include "plot/rawread.h"
#include "analog/analysis.h"
#include "analog/optdlg.h"
#include "analog/results.h"
#include "app/app.h"
#include "app/commands.h"
#include "btndeck.h"
#include "digital/simctl.h"
#include "digital/stimulus.h"
#include "model/cirfile.h"
#include "model/devdata.h"
#include "model/faults.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/records.h"
#include "model/shared.h"
#include "nodestate/nodestate.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"
#include "hangguard.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <poll.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kExample = std::string(PKG_SOURCE_DIR) + "/examples/lowpass.cir";

// The windows inside the frame whose captions are drawn active (below).
std::vector<HWND> activeCaptions();

// Whether every plot window that exists is hidden.
bool plotsHidden()
{
    for (const PlotWindow &w : Plots.WindowList)
        if (w.window && IsWindowVisible(w.window)) return false;
    return true;
}

// The bundled RC low-pass in analog mode, run by the real front end with a
// simulator found along the PATH that writes each of its arguments on a line
// of its own, counts its runs and hands over to the simulator the build made.
class AnalogRun : public StartedEditor {
protected:
    void SetUp() override
    {
        StartedEditor::SetUp();
        fs::create_directories(dir + "/sim bin");
        args = dir + "/args.txt";
        runs = dir + "/runs.txt";
        std::string script = dir + "/sim bin/simana";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << args << "'\necho run >> '" << runs << "'\nexec '" << PKG_BINARY_DIR
                              << "/bin/simana' \"$@\"\n";
        chmod(script.c_str(), 0755);
        path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (dir + "/sim bin:" + path).c_str(), 1);
        fs::copy_file(kExample, dir + "/my circuit.cir");
        OpenTheCircuit();
    }
    void OpenTheCircuit()
    {
        std::string circuit = dir + "/my circuit.cir";
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
        Pump();
        plat_clear_message_boxes();
        ASSERT_TRUE(Settings.fAnalogMode);
        ASSERT_EQ(NumPlotWindows(), 0);
    }
    void TearDown() override
    {
        DeletePlotWindows();
        setenv("PATH", path.c_str(), 1);
        StartedEditor::TearDown();
    }
    // The simulator replaced by a script of this body, which gets the
    // netlist and the raw file paths as $1 and $2.
    void Simulator(const std::string &body)
    {
        std::string script = dir + "/sim bin/simana";
        std::ofstream(script) << "#!/bin/sh\n" << body;
        chmod(script.c_str(), 0755);
    }
    int simulatorRuns()
    {
        std::ifstream f(runs);
        std::string line;
        int n = 0;
        while (std::getline(f, line))
            n++;
        return n;
    }
    std::string args, runs, path;
};

// The circuit's device of a designation, or null.
ObjListNode *designated(const char *desig)
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (std::strcmp(DeviceString(d->s, d->s.desigOffset), desig) == 0) return d;
    return nullptr;
}

std::vector<std::string> lines(const std::string &file)
{
    std::ifstream f(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(f, line);)
        out.push_back(line);
    return out;
}

} // namespace

TEST_F(AnalogRun, RunStartsTheSimulatorWithTheTwoPathsAsArguments)
{
    USERMenuCommand(App.MainhWnd, 4079);
    EXPECT_TRUE(fs::exists(dir + "/my circuit.NET"));
    EXPECT_EQ(lines(args),
              (std::vector<std::string>{dir + "/my circuit.NET", dir + "/my circuit.RAW"}))
        << "the paths with blanks arrive whole";
    EXPECT_TRUE(AnalogResultsCurrent());
    EXPECT_TRUE(DigitalRun.simRunning && Settings.AnalogWaves) << "the plots are shown";
    EXPECT_EQ(NumPlotWindows(), 3);
    EXPECT_FALSE(plotsHidden());
    ASSERT_GE(Session.PlotWindowIndex, 0);
    EXPECT_NE(Plots.WindowList[Session.PlotWindowIndex].traces, nullptr)
        << "the saved probes are placed again";
    EXPECT_EQ(Sheet.ActiveTool, toolProbe);
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, 4066), 1);
    EXPECT_EQ(Drawing.hMainCursor, Stimulus.IDC_Probe);
}

TEST_F(AnalogRun, RunTwiceHidesAndAThirdShowsWithoutRunning)
{
    USERMenuCommand(App.MainhWnd, 4079);
    ASSERT_EQ(simulatorRuns(), 1);
    Pump();
    USERMenuCommand(App.MainhWnd, 4079);
    EXPECT_FALSE(DigitalRun.simRunning || Settings.AnalogWaves);
    EXPECT_TRUE(plotsHidden());
    Pump();
    EXPECT_EQ(activeCaptions(), std::vector<HWND>{Sheet.MainWnd})
        << "the circuit window is drawn active";
    EXPECT_EQ(NumPlotWindows(), 3);
    EXPECT_EQ(Sheet.ActiveTool, toolArrow);
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, cmdArrow), 1);
    USERMenuCommand(App.MainhWnd, 4079);
    EXPECT_TRUE(DigitalRun.simRunning && Settings.AnalogWaves);
    EXPECT_EQ(simulatorRuns(), 1) << "the results are still current";
    // After an edit the next Run runs the simulator again.
    USERMenuCommand(App.MainhWnd, 4079);
    SaveDeviceData(designated("R1"), "2k", nullptr, nullptr, nullptr, nullptr);
    IndicateChange();
    USERMenuCommand(App.MainhWnd, 4079);
    EXPECT_EQ(simulatorRuns(), 2);
}

TEST_F(AnalogRun, ResultsStayCurrentAfterManyEdits)
{
    // A long session counts more edits than 16 bits hold.
    Circuit.Changes = 40000;
    USERMenuCommand(App.MainhWnd, 4079);
    ASSERT_EQ(simulatorRuns(), 1);
    EXPECT_TRUE(AnalogResultsCurrent());
    USERMenuCommand(App.MainhWnd, 4079); // hide
    USERMenuCommand(App.MainhWnd, 4079);
    EXPECT_TRUE(DigitalRun.simRunning && Settings.AnalogWaves);
    EXPECT_EQ(simulatorRuns(), 1) << "the results are still current";
}

TEST_F(AnalogRun, OldResultsWithWarningsAreOfferedFirst)
{
    // Results of an earlier session whose messages hold a warning.
    USERMenuCommand(App.MainhWnd, 4079);
    ASSERT_EQ(simulatorRuns(), 1);
    USERMenuCommand(App.MainhWnd, 4079); // hide
    DeletePlotWindows();
    std::ofstream(dir + "/my circuit.ERR") << "warning: a made-up warning\n";
    plat_answer_message_box("warnings occured", IDNO);
    USERMenuCommand(App.MainhWnd, 4079);
    EXPECT_EQ(simulatorRuns(), 1) << "No shows the old results";
    EXPECT_TRUE(DigitalRun.simRunning);
    EXPECT_EQ(NumPlotWindows(), 3);
    USERMenuCommand(App.MainhWnd, 4079); // hide
    DeletePlotWindows();
    std::ofstream(dir + "/my circuit.ERR") << "warning: a made-up warning\n";
    plat_answer_message_box("warnings occured", IDYES);
    USERMenuCommand(App.MainhWnd, 4079);
    EXPECT_EQ(simulatorRuns(), 2) << "Yes runs again";
}

TEST_F(AnalogRun, AMissingSimulatorIsReported)
{
    setenv("PATH", "/nonexistent", 1);
    USERMenuCommand(App.MainhWnd, 4079);
    ASSERT_FALSE(plat_message_boxes().empty());
    EXPECT_EQ(plat_message_boxes().back().caption, "WARNING");
    EXPECT_NE(plat_message_boxes().back().text.find("Analog simulation is not available"),
              std::string::npos);
    EXPECT_FALSE(DigitalRun.simRunning);
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, 4079), 0) << "the Run button is released";
}

TEST_F(AnalogRun, NoNetlistNoRun)
{
    // The netlist cannot be written where a folder of its name stands.
    fs::create_directory(dir + "/my circuit.NET");
    USERMenuCommand(App.MainhWnd, 4079);
    EXPECT_FALSE(plat_message_boxes().empty());
    EXPECT_EQ(simulatorRuns(), 0);
    EXPECT_FALSE(DigitalRun.simRunning);
}

// Pipes in place of the files a run writes or appends to: the netlist, the
// message file (which the simulator refuses, failing the run: having no
// messages to offer, the box gives the simulator's reason) and the plot
// reader's raw.txt in the working folder. Each run ends without waiting for
// a reader of the pipe, with its message where it fails, and the pipe stays
// as it was.
TEST_F(AnalogRun, PipesInPlaceOfARunsFilesAreNotWaitedOn)
{
    struct Case {
        const char *what;
        std::string pipe;
        const char *shown; // the message shown, none when the run succeeds
        int runs;          // runs of the simulator
    };
    const Case cases[] = {
        {"netlist", dir + "/my circuit.NET", "Unable to save data in the", 0},
        {"message file", dir + "/my circuit.ERR",
         "The simulator said:\rcannot write the message file", 1},
        {"reader's messages", dir + "/raw.txt", nullptr, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mkfifo(c.pipe.c_str(), 0644), 0);
        fs::remove(runs);
        plat_clear_message_boxes();
        {
            HangGuard guard(std::string("a run with a pipe as its ") + c.what, 60);
            USERMenuCommand(App.MainhWnd, cmdRun);
        }
        EXPECT_EQ(simulatorRuns(), c.runs);
        if (c.shown) {
            ASSERT_EQ(plat_message_boxes().size(), 1u);
            EXPECT_NE(plat_message_boxes()[0].text.find(c.shown), std::string::npos)
                << plat_message_boxes()[0].text;
            EXPECT_EQ(NumPlotWindows(), 0);
            EXPECT_FALSE(fs::exists(dir + "/my circuit.RAW"));
        } else {
            EXPECT_TRUE(plat_message_boxes().empty());
            EXPECT_EQ(NumPlotWindows(), 3) << "the results are shown";
        }
        EXPECT_TRUE(fs::is_fifo(c.pipe));
        fs::remove(c.pipe);
    }
}

TEST_F(AnalogRun, WaveformsAfterAnEditSaysTheResultsAreOld)
{
    USERMenuCommand(App.MainhWnd, 4079);
    USERMenuCommand(App.MainhWnd, cmdWaveforms); // hides
    EXPECT_FALSE(DigitalRun.simRunning);
    SaveDeviceData(designated("R1"), "2k", nullptr, nullptr, nullptr, nullptr);
    IndicateChange();
    USERMenuCommand(App.MainhWnd, cmdWaveforms);
    EXPECT_EQ(plat_message_boxes().back().caption, "ALERT");
    EXPECT_FALSE(DigitalRun.simRunning);
}

// A merge leaves the count of changes at 1 whatever it was: results made at
// one change are not taken for the merged circuit's, and Run runs again.
TEST_F(AnalogRun, AfterAMergeTheResultsAreOfAnotherCircuit)
{
    IndicateChange();
    USERMenuCommand(App.MainhWnd, 4079);
    ASSERT_EQ(simulatorRuns(), 1);
    ASSERT_TRUE(AnalogResultsCurrent());
    USERMenuCommand(App.MainhWnd, 4079); // hide
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcMerge, kExample.c_str()), "");
    Pump();
    ASSERT_EQ(Circuit.Changes, 1);
    plat_clear_message_boxes();
    plat_answer_message_box("", IDOK);
    USERMenuCommand(App.MainhWnd, 4079);
    EXPECT_EQ(simulatorRuns(), 2) << "the results held were those before the merge";
}

TEST_F(AnalogRun, SavingAChangedCircuitDropsItsResults)
{
    USERMenuCommand(App.MainhWnd, 4079);
    ASSERT_TRUE(DigitalRun.simRunning);
    SaveDeviceData(designated("R1"), "2k", nullptr, nullptr, nullptr, nullptr);
    IndicateChange();
    for (const char *ext : {".RAW", ".ERR"})
        std::ofstream(dir + "/my circuit" + ext) << "old\n";
    USERMenuCommand(App.MainhWnd, 4006);
    EXPECT_TRUE(fs::exists(dir + "/my circuit.cir"));
    EXPECT_EQ(Circuit.Changes, 0);
    EXPECT_EQ(NumPlotWindows(), 0) << "the plot windows are deleted";
    EXPECT_FALSE(DigitalRun.simRunning || Settings.AnalogWaves);
    EXPECT_EQ(Sheet.ActiveTool, toolArrow);
    EXPECT_FALSE(fs::exists(dir + "/my circuit.RAW"));
    EXPECT_FALSE(fs::exists(dir + "/my circuit.ERR"));
}

TEST_F(AnalogRun, SavingUnchangedResultsKeepsThem)
{
    USERMenuCommand(App.MainhWnd, 4079);
    std::ofstream(dir + "/my circuit.RAW") << "results\n";
    USERMenuCommand(App.MainhWnd, 4006);
    EXPECT_TRUE(DigitalRun.simRunning) << "results made from the saved circuit stay";
    EXPECT_EQ(NumPlotWindows(), 3);
    EXPECT_TRUE(fs::exists(dir + "/my circuit.RAW"));
}

namespace {

// A process id a file holds, or 0.
int pidIn(const std::string &file)
{
    int pid = 0;
    std::ifstream(file) >> pid;
    return pid;
}

// Whether a process runs (a zombie has ended; its parent has not yet taken
// its end).
bool running(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!pid || !std::getline(stat, line)) return false;
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// The ways a run is stopped: the user's keys, and every way of closing the
// circuit or the editor meanwhile.
enum class Stop {
    Escape,
    RunKey,
    CloseFrame,
    CloseCircuitWindow,
    FileClose,
    FileExit,
    AltF4,
    CtrlF4,
    HostWindowDestroyed,
    HangUp
};

void stopTheRun(Stop how)
{
    switch (how) {
    case Stop::Escape: plat_input_key_stroke(VK_ESCAPE, 0, FALSE, FALSE, FALSE); break;
    case Stop::RunKey: plat_input_key_stroke(VK_F10, 0, FALSE, FALSE, FALSE); break;
    case Stop::CloseFrame: PostMessage(App.MainhWnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    // The circuit window's system menu: Close.
    case Stop::CloseCircuitWindow: PostMessage(Sheet.MainWnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case Stop::FileClose: PostMessage(App.MainhWnd, WM_COMMAND, cmdClose, 0); break;
    case Stop::FileExit: PostMessage(App.MainhWnd, WM_COMMAND, cmdExit, 0); break;
    case Stop::AltF4: plat_input_key_stroke(VK_F4, 0, FALSE, FALSE, TRUE); break;
    // The key the circuit window's system menu gives for Close.
    case Stop::CtrlF4: plat_input_key_stroke(VK_F4, 0, TRUE, FALSE, FALSE); break;
    case Stop::HostWindowDestroyed: plat_input_host_window_destroyed(); break;
    // The terminal that started the editor closes.
    case Stop::HangUp: raise(SIGHUP); break;
    }
}

// Waits until the process ends (or is a zombie), however long that takes:
// an end the system delivers on its own time, as a SIGKILL's, is waited for
// by the event, not by a time; the guard ends the test program should it
// never come.
void waitForEnd(int pid)
{
    HangGuard guard("the end of process " + std::to_string(pid), 60);
    int fd = (int)syscall(SYS_pidfd_open, pid, 0);
    if (fd < 0) return; // gone already
    pollfd ended{fd, POLLIN, 0};
    while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
    }
    close(fd);
}

// What the user does and sees while the simulator runs, from a timer that
// fires meanwhile: the circuit window is to be drawn again and a command
// that would change the circuit is tried; at the next tick the window must
// have been drawn, and the user stops the run. The editor takes every way
// of stopping (a posted message, a key, a signal) before the timer's next
// tick, so a simulator that runs at that tick went on after the stop: it is
// stopped with Escape, so that the test ends.
struct WhileRunning {
    std::string started; // the file the simulator writes once it runs
    std::string pid;     // the file that holds the simulator's process id
    Stop how = Stop::Escape;
    int ticks = 0;
    bool painted = false, modeKept = false, wentOn = false;
} whileRunning;

void tickWhileRunning(HWND, UINT, UINT id, DWORD)
{
    WhileRunning &w = whileRunning;
    // Running once its child's process id is written.
    if (pidIn(w.started) == 0) return;
    if (w.ticks++ == 0) {
        InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
        PostMessage(App.MainhWnd, WM_COMMAND, cmdSimMode, 0);
        return;
    }
    if (w.ticks == 2) {
        RECT update;
        w.painted = !GetUpdateRect(Sheet.MainWnd, &update, FALSE);
        w.modeKept = Settings.fAnalogMode;
        stopTheRun(w.how);
        return;
    }
    if (!running(pidIn(w.pid))) {
        KillTimer(nullptr, id);
    } else if (w.ticks == 3) {
        w.wentOn = true;
        plat_input_key_stroke(VK_ESCAPE, 0, FALSE, FALSE, FALSE);
    }
}

} // namespace

TEST_F(AnalogRun, ARunThatDoesNotEndIsStoppedByTheUserAndByEveryClose)
{
    // A simulator that never ends on its own, with a child of its own.
    const std::string simulator = "echo $$ > '" + dir + "/sim.pid'\nsleep 600 &\necho $! > '" +
                                  dir + "/sleep.pid'\nwait\necho done > '" + dir + "/done'\n";
    enum Left { CircuitOpen, CircuitClosed, EditorClosed, EditorEnded };
    struct Case {
        const char *how;
        Stop stop;
        Left left;
    } cases[] = {
        {"Escape", Stop::Escape, CircuitOpen},
        {"Run (F10)", Stop::RunKey, CircuitOpen},
        {"closing the frame", Stop::CloseFrame, EditorClosed},
        {"closing the circuit window", Stop::CloseCircuitWindow, CircuitClosed},
        {"File > Close", Stop::FileClose, CircuitClosed},
        {"File > Exit", Stop::FileExit, EditorClosed},
        {"Alt+F4", Stop::AltF4, EditorClosed},
        {"Ctrl+F4", Stop::CtrlF4, CircuitClosed},
        {"the window destroyed by the desktop", Stop::HostWindowDestroyed, EditorEnded},
        {"SIGHUP", Stop::HangUp, EditorEnded},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        Simulator(simulator);
        for (const char *file : {"/sim.pid", "/sleep.pid"})
            fs::remove(dir + file);
        whileRunning = WhileRunning{dir + "/sleep.pid", dir + "/sim.pid", c.stop};
        int beeps = plat_beep_count();
        SetTimer(nullptr, 0, 10, tickWhileRunning);
        PostMessage(App.MainhWnd, WM_COMMAND, cmdRun, 0);
        int code = EditorMessageLoop();
        EXPECT_FALSE(whileRunning.wentOn) << "the run stopped at once";
        EXPECT_GE(whileRunning.ticks, 2) << "the editor went on while the simulator ran";
        EXPECT_TRUE(whileRunning.painted) << "and painted";
        EXPECT_TRUE(whileRunning.modeKept) << "but took no command that changes the circuit";
        EXPECT_GT(plat_beep_count(), beeps);
        // The simulator and its child are gone, and no zombie stays.
        int sim = pidIn(dir + "/sim.pid"), child = pidIn(dir + "/sleep.pid");
        ASSERT_NE(sim, 0);
        EXPECT_FALSE(fs::exists("/proc/" + std::to_string(sim)));
        // A killed process goes when the system has ended it.
        ASSERT_NE(child, 0);
        waitForEnd(child);
        EXPECT_FALSE(running(child));
        EXPECT_FALSE(fs::exists(dir + "/done"));
        // Nothing of the run counts as a result.
        EXPECT_FALSE(DigitalRun.simRunning || Settings.AnalogWaves);
        EXPECT_EQ(NumPlotWindows(), 0);
        EXPECT_FALSE(fs::exists(dir + "/my circuit.RAW"));
        EXPECT_TRUE(plat_message_boxes().empty());
        switch (c.left) {
        case CircuitOpen:
            EXPECT_TRUE(AnalogResultsCurrent()) << "the stopped run changed nothing";
            EXPECT_TRUE(Sheet.IsMainWnd);
            Pump();
            EXPECT_EQ(activeCaptions(), std::vector<HWND>{Sheet.MainWnd})
                << "the circuit window is drawn active";
            EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, cmdRun), 0) << "the Run button is released";
            break;
        case CircuitClosed:
            EXPECT_TRUE(IsWindow(App.MainhWnd));
            EXPECT_FALSE(Sheet.IsMainWnd) << "the circuit closed once the run had stopped";
            break;
        case EditorClosed:
            EXPECT_FALSE(IsWindow(App.MainhWnd)) << "the frame closed once the run had stopped";
            EXPECT_EQ(code, 0);
            break;
        case EditorEnded:
            EXPECT_EQ(code, 128 + SIGHUP) << "the editor ended as on a hang-up";
            break;
        }
        // The next way starts on the circuit opened again.
        if (c.left != CircuitOpen) {
            Restart();
            OpenTheCircuit();
        }
    }
}

TEST_F(AnalogRun, ARunWithoutResultsSaysSo)
{
    // An empty raw file, and one with a heading alone.
    for (const char *raw : {"", "Title: RC\\r\\nDate: today\\r\\n"}) {
        SCOPED_TRACE(raw);
        Simulator(std::string("printf '") + raw + "' > \"$2\"\n");
        plat_clear_message_boxes();
        USERMenuCommand(App.MainhWnd, cmdRun);
        ASSERT_EQ(plat_message_boxes().size(), 1u);
        EXPECT_EQ(plat_message_boxes()[0].caption, "ERROR");
        EXPECT_NE(plat_message_boxes()[0].text.find("gave no results"), std::string::npos);
        EXPECT_NE(plat_message_boxes()[0].text.find(dir + "/my circuit.RAW"), std::string::npos);
        EXPECT_FALSE(DigitalRun.simRunning);
        EXPECT_EQ(NumPlotWindows(), 0);
        EXPECT_FALSE(fs::exists(dir + "/my circuit.RAW")) << "nothing to offer again";
    }
}

// A resistor of value "abc" fails the run. Yes to "errors occured" shows
// the message file in the layer's text viewer beside the editor: the file's
// text, keys that stay the viewer's, closed by Alt+F4 as a window of its own.
TEST_F(AnalogRun, YesShowsTheMessagesOfAFailedRun)
{
    ObjListNode *r1 = designated("R1");
    ASSERT_NE(r1, nullptr);
    SaveDeviceData(r1, "abc", nullptr, nullptr, nullptr, nullptr);
    plat_answer_message_box("errors occured", IDYES);
    Stroke(VK_F10);
    ASSERT_EQ(plat_message_boxes().size(), 1u) << "the question alone: the messages are shown";
    EXPECT_NE(plat_message_boxes()[0].text.find("errors occured"), std::string::npos);
    EXPECT_EQ(NumPlotWindows(), 0);
    HWND viewer = FindWindow("notepad", nullptr);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(IsWindowVisible(viewer));
    char title[64];
    GetWindowText(viewer, title, sizeof title);
    EXPECT_STREQ(title, "NOTEPAD - my circuit.ERR");
    std::ifstream file(dir + "/my circuit.ERR", std::ios::binary);
    std::string messages((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(messages.find("abc"), std::string::npos) << messages;
    HWND shown = GetWindow(viewer, GW_CHILD);
    std::string text(messages.size() + 1, '\0');
    text.resize((size_t)GetWindowText(shown, text.data(), (int)text.size()));
    EXPECT_EQ(text, messages);
    // Keys typed into it are no shortcuts of the editor.
    ASSERT_EQ(GetFocus(), shown);
    CommandLog log;
    Stroke(VK_DELETE);
    Stroke('A', true);
    Stroke(VK_F10);
    EXPECT_TRUE(log.ids.empty()) << testing::PrintToString(log.ids);
    Stroke(VK_F4, false, false, true);
    EXPECT_FALSE(IsWindow(viewer));
    EXPECT_TRUE(IsWindow(App.MainhWnd)) << "the editor stays";
}

TEST_F(AnalogRun, ASimulatorThatCannotRunIsNamedWithTheReason)
{
    std::string script = dir + "/sim bin/simana";
    chmod(script.c_str(), 0644);
    USERMenuCommand(App.MainhWnd, cmdRun);
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    const std::string &text = plat_message_boxes()[0].text;
    EXPECT_NE(text.find(script), std::string::npos) << text;
    EXPECT_NE(text.find(std::strerror(EACCES)), std::string::npos) << text;
    EXPECT_EQ(text.find("WinExec"), std::string::npos) << text;
    EXPECT_FALSE(DigitalRun.simRunning);
}

TEST_F(AnalogRun, ResultsOpenWithTheCircuitOnlyWhenTheyAreOfItsState)
{
    const std::string circuit = dir + "/my circuit.cir";
    auto r1 = [] { return designated("R1"); };
    // Results of the circuit as saved open with it, in the run state.
    USERMenuCommand(App.MainhWnd, cmdRun);
    ASSERT_TRUE(DigitalRun.simRunning);
    Restart();
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
    Pump();
    EXPECT_TRUE(DigitalRun.simRunning);
    EXPECT_EQ(NumPlotWindows(), 3);
    EXPECT_EQ(simulatorRuns(), 1);

    // R1 set to 2k and run; the program then ends without the circuit being
    // saved: its results are not those of the circuit in the file.
    ASSERT_NE(r1(), nullptr);
    SaveDeviceData(r1(), "2k", nullptr, nullptr, nullptr, nullptr);
    IndicateChange();
    USERMenuCommand(App.MainhWnd, cmdRun); // hides the old plots
    USERMenuCommand(App.MainhWnd, cmdRun);
    ASSERT_EQ(simulatorRuns(), 2);
    ASSERT_TRUE(DigitalRun.simRunning);
    Restart();
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
    Pump();
    EXPECT_STREQ(GetDeviceLabel(r1()), "1k");
    EXPECT_FALSE(DigitalRun.simRunning || Settings.AnalogWaves) << "no results of the 2k circuit";
    EXPECT_EQ(NumPlotWindows(), 0);
    USERMenuCommand(App.MainhWnd, cmdRun);
    EXPECT_EQ(simulatorRuns(), 3) << "Run runs the circuit shown";
    EXPECT_TRUE(DigitalRun.simRunning);
}

// Results beside the circuit that were damaged after their run open with
// the circuit and their word: 64 MiB of NUL bytes after the plots leave the
// three plots shown and the bytes unread but for the first; a file cut 200
// bytes in, inside its first plot's header, gets the box of a cut file that
// says nothing could be shown, and no plot window.
TEST_F(AnalogRun, DamagedResultsOpenWithTheirWord)
{
    const std::string circuit = dir + "/my circuit.cir", raw = dir + "/my circuit.RAW";
    USERMenuCommand(App.MainhWnd, cmdRun);
    ASSERT_EQ(NumPlotWindows(), 3);
    const off_t size = off_t(fs::file_size(raw));
    ASSERT_GT(size, 200);
    const struct {
        const char *what;
        off_t length;
        const char *caption, *word;
        int windows;
    } cases[] = {
        {"a tail of NUL bytes", size + (off_t(64) << 20), "WARNING", "that begin no plot", 3},
        {"a cut in the header", 200, "ERROR",
         "could not be read whole: it ends inside\rthe "
         "header of its only plot, so nothing\rcould be shown",
         0},
    };
    static off_t tailFrom;
    static long tailTaken;
    tailFrom = size;
    EditorFaults.rawGetc = [](FILE *f) {
        bool tail = std::ftell(f) >= tailFrom;
        int c = std::getc(f);
        tailTaken += tail && c != EOF;
        return c;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(truncate(raw.c_str(), c.length), 0);
        Restart();
        plat_clear_message_boxes();
        tailTaken = 0;
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
        Pump();
        ASSERT_EQ(plat_message_boxes().size(), 1u);
        EXPECT_EQ(plat_message_boxes()[0].caption, c.caption);
        EXPECT_NE(plat_message_boxes()[0].text.find(c.word), std::string::npos)
            << plat_message_boxes()[0].text;
        EXPECT_NE(plat_message_boxes()[0].text.find(raw), std::string::npos);
        EXPECT_EQ(NumPlotWindows(), c.windows);
        EXPECT_LE(tailTaken, 1);
    }
    EXPECT_EQ(simulatorRuns(), 1);
}

// SIGTERM while the results beside a circuit are read, as it opens, ends
// the reading and then the editor at once, with the signal's exit code:
// little more is read, nothing is shown, and the results stay for the next
// editor. The signal comes in a run of blank lines after the plots.
TEST_F(AnalogRun, ATerminationWhileResultsAreReadEndsTheEditor)
{
    const std::string circuit = dir + "/my circuit.cir", raw = dir + "/my circuit.RAW";
    USERMenuCommand(App.MainhWnd, cmdRun);
    ASSERT_EQ(NumPlotWindows(), 3);
    const uintmax_t size = fs::file_size(raw);
    std::ofstream(raw, std::ios::app) << std::string(8 << 20, '\n');
    Restart();
    plat_clear_message_boxes();
    static long signalAt, afterSignal;
    signalAt = long(size) + 1000;
    afterSignal = 0;
    EditorFaults.rawGetc = [](FILE *f) {
        long at = std::ftell(f);
        if (at == signalAt) raise(SIGTERM);
        int c = std::getc(f);
        afterSignal += at >= signalAt && c != EOF;
        return c;
    };
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
    int code = EditorMessageLoop();
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_GE(afterSignal, 1) << "the signal came while the results were read";
    EXPECT_LE(afterSignal, 4096);
    EXPECT_TRUE(plat_message_boxes().empty());
    EXPECT_EQ(NumPlotWindows(), 0);
    EXPECT_EQ(fs::file_size(raw), size + (8 << 20));
}

namespace {

// The circuit's lines as the simulator reads them (each ended by CR LF, the
// options lines by LF alone).
std::vector<std::string> netlistCards(const std::string &file)
{
    std::ifstream f(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::string> cards;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string card = text.substr(at, end - at);
        if (!card.empty() && card.back() == '\r') card.pop_back();
        cards.push_back(card);
        at = end + 1;
    }
    return cards;
}

// The one file in the folder whose name ends with .net in any case.
std::string netlistIn(const std::string &folder)
{
    std::string found;
    for (const fs::directory_entry &e : fs::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".net") == 0) {
            EXPECT_EQ(found, "") << "two netlists";
            found = e.path().string();
        }
    }
    return found;
}

// |V(out) / V(in)| at the first point of the AC sweep (10 Hz, far below the
// corner of 1.59 kHz): 1 less 4e-5; with 1 ohm from the output to ground,
// 1/1001.
double lowFrequencyGain(int in, int out)
{
    for (const plot *p = Plots.tPlot; p; p = p->pl_next) {
        if (std::strcmp(p->pl_name, "AC Analysis") != 0) continue;
        const dvec *vi = nullptr, *vo = nullptr;
        for (const dvec *v = p->pl_dvecs; v; v = v->v_next) {
            if ("V(" + std::to_string(in) + ")" == v->v_name) vi = v;
            if ("V(" + std::to_string(out) + ")" == v->v_name) vo = v;
        }
        if (!vi || !vo || !vi->v_compdata || !vo->v_compdata || vi->v_length < 1) break;
        return std::hypot(vo->v_compdata[0].cx_real, vo->v_compdata[0].cx_imag) /
               std::hypot(vi->v_compdata[0].cx_real, vi->v_compdata[0].cx_imag);
    }
    return NAN;
}

} // namespace

// A line break in a name the netlist holds (the circuit's folder, its file
// name, a device's label-value, the options text or a DC sweep source a
// circuit file brings) is written as '_': the netlist of Run (F10) and of
// File > Save Netlist holds the circuit's cards and no card planted in the
// name, 1 ohm across the low-pass's output here.
TEST_F(AnalogRun, ALineBreakInANameMakesNoCardOfItsOwn)
{
    const int in = designated("V1")->pins[1], out = designated("C1")->pins[1];
    const std::string planted = "R99 " + std::to_string(out) + " 0 1";
    USERMenuCommand(App.MainhWnd, cmdRun);
    const std::vector<std::string> plain = netlistCards(dir + "/my circuit.NET");
    ASSERT_NEAR(lowFrequencyGain(in, out), 1, 1e-4);
    struct Case {
        const char *what;
        std::string folder, file;
        std::function<void()> change; // made to the circuit, which is then saved
        std::string written;          // a card of the netlist as it must be
        size_t added;                 // cards more than the plain circuit's
        bool runs;                    // whether Run gets as far as the simulator
    } cases[] = {
        {"folder", "x\n" + planted + "\n*", "lowpass.cir", [] {},
         "*Zirov netlist for Circuit: " + dir + "/x_" + planted + "_*/lowpass.cir", 0, true},
        {"file name", "in", "a\n" + planted + "\nb.cir", [] {},
         "*Zirov netlist for Circuit: " + dir + "/in/a_" + planted + "_b.cir", 0, true},
        {"label-value", "label", "lowpass.cir",
         [] { SaveDeviceData(designated("R1"), "1k\r\n.END", nullptr, nullptr, nullptr, nullptr); },
         "R1 " + std::to_string(in) + " " + std::to_string(out) + " 1k__.END", 0, true},
        {"options text", "options", "lowpass.cir",
         [&] { StoreOptionsText(".OPTIONS RELTOL=1m\n" + planted + "\n.OPTIONS GMIN=1p\n"); },
         ".OPTIONS RELTOL=1m_" + planted, 2, true},
        {"options text of another card", "other", "lowpass.cir",
         [&] { StoreOptionsText(planted + "\n"); }, "*" + planted, 1, true},
        {"DC sweep source", "dc", "lowpass.cir",
         [out] {
             AnalysisSettings &a = Trailer.CircuitAnalysis;
             SetAnalysisWord(a, afAnalyses, (int16_t)(AnalysisWord(a, afAnalyses) | amDcSweep));
             SetAnalysisSource(a, afDcSource1, ("V1\nR99 " + std::to_string(out) + " 0").c_str());
             SetAnalysisValue(a, afDcStart1, 0);
             SetAnalysisValue(a, afDcStop1, 1);
             SetAnalysisValue(a, afDcStep1, 1);
         },
         "* .DC V1_R99 " + std::to_string(out) + " 0 0 1 1", 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir + "/" + c.folder, circuit = folder + "/" + c.file;
        fs::create_directories(folder);
        fs::copy_file(kExample, circuit);
        DeletePlotWindows();
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
        Pump();
        c.change();
        IndicateChange();
        USERMenuCommand(App.MainhWnd, cmdSave);
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
        Pump();
        plat_clear_message_boxes();

        Stroke(VK_F10);
        const std::string net = netlistIn(folder);
        ASSERT_NE(net, "");
        std::vector<std::string> cards = netlistCards(net);
        EXPECT_EQ(std::count(cards.begin(), cards.end(), c.written), 1);
        for (const std::string &card : cards)
            EXPECT_NE(card.rfind("R99", 0), 0u) << "a card of its own: " << card;
        // Every other card is the plain circuit's.
        EXPECT_EQ(cards.size(), plain.size() + c.added);
        if (c.runs) {
            EXPECT_NEAR(lowFrequencyGain(in, out), 1, 1e-4) << "the output is not loaded";
            EXPECT_TRUE(DigitalRun.simRunning);
        }

        // File > Save Netlist, the name the dialog proposes taken.
        fs::remove(net);
        plat_set_modal_hook([](HWND waiting) {
            char caption[80] = "";
            GetWindowText(waiting, caption, sizeof caption);
            if (std::strstr(caption, "Netlist File"))
                plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
        });
        PostMessage(App.MainhWnd, WM_COMMAND, cmdSaveNetlist, 0);
        Pump();
        plat_set_modal_hook(nullptr);
        const std::string saved = netlistIn(folder);
        ASSERT_NE(saved, "");
        EXPECT_EQ(netlistCards(saved), cards);
        if (DigitalRun.simRunning) USERMenuCommand(App.MainhWnd, cmdRun); // hides the plots
    }
}

TEST_F(StartedEditor, AnalogModeWithTraceOnClearsTheTrace)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    USERMenuCommand(App.MainhWnd, 4080);
    EXPECT_TRUE(Settings.Trace);
    EXPECT_TRUE(Checked(4080));
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, 4080), 1);
    USERMenuCommand(App.MainhWnd, cmdSimMode);
    EXPECT_TRUE(Settings.fAnalogMode);
    EXPECT_FALSE(Settings.Trace);
    EXPECT_FALSE(Checked(4080));
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, 4080), 0);
}

TEST_F(StartedEditor, StepFlashesTheStepButtonAndStopsARun)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    SetStepSize(3);
    USERMenuCommand(App.MainhWnd, 4079);
    ASSERT_TRUE(DigitalRun.simRunning);
    DWORD before = GetTickCount();
    USERMenuCommand(App.MainhWnd, 4078);
    EXPECT_FALSE(DigitalRun.simRunning);
    EXPECT_EQ(DigitalRun.StepCount, 3);
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, 4078), 1) << "the Step button flashes";
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, 4079), 0);
    Pump();
    EXPECT_EQ(DigitalRun.StepCount, -1);
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, 4078), 0) << "and is let go";
    EXPECT_GE(GetTickCount() - before, 300u) << "after 300 ms";
}

namespace {

// Whether a window's caption is drawn active, read from the screen.
bool captionActive(HWND w)
{
    RECT r;
    GetWindowRect(w, &r);
    int border = (GetWindowLong(w, GWL_STYLE) & WS_THICKFRAME) ? 4 : 1;
    // Right of the title, left of the maximise box: the meter covers the
    // circuit window's top left corner.
    return plat_screen_color(r.right - 40, r.top + border + 3) == GetSysColor(COLOR_ACTIVECAPTION);
}

// The windows inside the frame whose captions are drawn active.
std::vector<HWND> activeCaptions()
{
    std::vector<HWND> active;
    if (captionActive(Sheet.MainWnd)) active.push_back(Sheet.MainWnd);
    for (const PlotWindow &w : Plots.WindowList)
        if (w.window && IsWindowVisible(w.window) && captionActive(w.window))
            active.push_back(w.window);
    return active;
}

// A point on the caption of a window, clear of its system menu box.
POINT onCaption(HWND w)
{
    RECT r;
    GetWindowRect(w, &r);
    return POINT{(r.left + r.right) / 2, r.top + 8};
}

} // namespace

// With results shown one window shows an active caption: the current plot,
// which takes the probes; a click on another window makes that one current.
TEST_F(AnalogRun, OneWindowIsActiveAtATime)
{
    USERMenuCommand(App.MainhWnd, cmdRun);
    Pump();
    ASSERT_EQ(NumPlotWindows(), 3);
    ASSERT_GE(Session.PlotWindowIndex, 0);
    HWND current = Plots.WindowList[Session.PlotWindowIndex].window;
    char title[80];
    GetWindowText(current, title, sizeof title);
    EXPECT_STRNE(title, "OP (3)") << "the probes go to a plot, not to the meter";
    EXPECT_EQ(activeCaptions(), std::vector<HWND>{current});
    EXPECT_EQ(GetActiveWindow(), App.MainhWnd);
    HWND tran = Plots.WindowList[0].window, op = Plots.WindowList[1].window;
    GetWindowText(op, title, sizeof title);
    ASSERT_STREQ(title, "OP (3)");
    struct Click {
        const char *what;
        HWND window;
        int index;
    } clicks[] = {{"the circuit window", Sheet.MainWnd, Session.PlotWindowIndex},
                  {"the meter", op, 1},
                  {"the transient plot", tran, 0},
                  {"the meter again", op, 1},
                  {"the circuit window again", Sheet.MainWnd, 1},
                  {"the transient plot again", tran, 0}};
    for (const Click &c : clicks) {
        SCOPED_TRACE(c.what);
        POINT p = onCaption(c.window);
        plat_input_click(p.x, p.y);
        Pump();
        EXPECT_EQ(activeCaptions(), std::vector<HWND>{c.window});
        EXPECT_EQ(Session.PlotWindowIndex, c.index) << "the probes' target";
    }
    // A probe click on the circuit reads the node into the meter too, and
    // leaves the circuit window the active one and the plot the target.
    ASSERT_EQ(Sheet.ActiveTool, toolProbe);
    RECT circuit;
    GetWindowRect(Sheet.MainWnd, &circuit);
    plat_input_click(circuit.left + 150, circuit.bottom - 60);
    Pump();
    EXPECT_EQ(activeCaptions(), std::vector<HWND>{Sheet.MainWnd});
    EXPECT_EQ(Session.PlotWindowIndex, 0);
}

namespace {

// A screen point in the middle of the frame's menu bar item of that text.
POINT barItem(const char *text)
{
    HMENU bar = GetMenu(App.MainhWnd);
    for (int i = 0; i < GetMenuItemCount(bar); i++) {
        char item[40];
        GetMenuString(bar, i, item, sizeof item, MF_BYPOSITION);
        RECT r;
        if (std::strcmp(item, text) == 0 && GetMenuItemRect(App.MainhWnd, bar, i, &r))
            return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    ADD_FAILURE() << "no menu bar item " << text;
    return POINT{0, 0};
}

// The captions drawn active as the frame's menus drop down.
WNDPROC frameProc = nullptr;
std::vector<std::vector<HWND>> captionsAtMenus;
LRESULT noteCaptionsAtMenus(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_INITMENUPOPUP && !HIWORD(lp)) captionsAtMenus.push_back(activeCaptions());
    return CallWindowProc(frameProc, w, m, wp, lp);
}

} // namespace

// A click on the frame's menu bar changes no window's activation inside the
// frame: after a run, with the circuit window clicked active, View, File and
// Options dropped down with the mouse or with Alt and their letters, and
// closed with Escape, leave the circuit window the one drawn active: the
// click draws neither the current plot active nor the circuit inactive.
TEST_F(AnalogRun, TheMenuBarChangesNoWindowsActivation)
{
    USERMenuCommand(App.MainhWnd, cmdRun);
    Pump();
    ASSERT_EQ(NumPlotWindows(), 3);
    POINT p = onCaption(Sheet.MainWnd);
    plat_input_click(p.x, p.y);
    Pump();
    ASSERT_EQ(activeCaptions(), std::vector<HWND>{Sheet.MainWnd});
    int index = Session.PlotWindowIndex;
    ASSERT_GE(index, 0);
    captionsAtMenus.clear();
    frameProc = (WNDPROC)SetWindowLong(App.MainhWnd, GWL_WNDPROC, (LONG_PTR)noteCaptionsAtMenus);
    for (const char *item : {"&View", "&File", "&Options"}) {
        SCOPED_TRACE(item);
        // Clicked: the pop-up drops down; Escape closes it to the bar, and
        // the next Escape leaves the menu.
        POINT at = barItem(item);
        plat_input_click(at.x, at.y);
        plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
        plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
        Pump();
        EXPECT_EQ(activeCaptions(), std::vector<HWND>{Sheet.MainWnd}) << "after the click";
        // The same menu by Alt and its letter.
        char letter = (char)std::tolower((unsigned char)item[1]);
        plat_input_key_stroke(std::toupper((unsigned char)letter), letter, FALSE, FALSE, TRUE);
        plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
        plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
        Pump();
        EXPECT_EQ(activeCaptions(), std::vector<HWND>{Sheet.MainWnd}) << "after Alt+" << letter;
    }
    SetWindowLong(App.MainhWnd, GWL_WNDPROC, (LONG_PTR)frameProc);
    ASSERT_EQ(captionsAtMenus.size(), 6u) << "each menu dropped down";
    for (const std::vector<HWND> &shown : captionsAtMenus)
        EXPECT_EQ(shown, std::vector<HWND>{Sheet.MainWnd}) << "while a menu is down";
    EXPECT_EQ(Session.PlotWindowIndex, index) << "the probes' target stays";
    SetWindowLong(App.MainhWnd, GWL_WNDPROC, (LONG_PTR)frameProc);
}

// A plot's Settings button makes that plot the active window; while its
// dialog is up the dialog alone is drawn active, and after it the plot again.
TEST_F(AnalogRun, APlotsSettingsButtonMakesItTheActivePlot)
{
    USERMenuCommand(App.MainhWnd, cmdRun);
    Pump();
    ASSERT_EQ(NumPlotWindows(), 3);
    HWND tran = Plots.WindowList[0].window, other = nullptr;
    for (int i = 2; i < kPlotWindows && !other; i++)
        if (Plots.WindowList[i].window && IsWindowVisible(Plots.WindowList[i].window))
            other = Plots.WindowList[i].window;
    ASSERT_NE(other, nullptr);
    POINT p = onCaption(other);
    plat_input_click(p.x, p.y);
    Pump();
    ASSERT_EQ(activeCaptions(), std::vector<HWND>{other});
    BringWindowToTop(tran);
    Pump();
    RECT button;
    GetWindowRect(Plots.WindowList[0].settingsButton, &button);
    int dialogs = 0;
    std::vector<HWND> during{nullptr};
    bool frameActive = true, dialogActive = false;
    plat_set_modal_hook([&](HWND dialog) {
        if (dialogs++) return;
        during = activeCaptions();
        frameActive = captionActive(App.MainhWnd);
        dialogActive = captionActive(dialog);
    });
    plat_input_click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    Pump();
    plat_set_modal_hook(nullptr);
    ASSERT_GT(dialogs, 0) << "the Settings dialog came up";
    EXPECT_TRUE(during.empty()) << "no window inside the frame is drawn active under the dialog";
    EXPECT_TRUE(dialogActive);
    EXPECT_FALSE(frameActive);
    EXPECT_EQ(activeCaptions(), std::vector<HWND>{tran}) << "the plot whose button was clicked";
    EXPECT_EQ(Session.PlotWindowIndex, 0);
}

// The states of one circuit's run are not shown on the next circuit's wires:
// a circuit opened, or merged into a new one, shows no state (every wire's
// node Unknown) until it runs.
TEST_F(StartedEditor, NodeStatesOfARunDoNotShowOnTheNextCircuit)
{
    auto wiresWithAState = [] {
        int n = 0;
        for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
            if (w->node > 0 && NodeRing.NodeStates[NodeRing.OldState][w->node] != Unknown) n++;
        return n;
    };
    const std::string examples = std::string(PKG_SOURCE_DIR) + "/examples/";
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, (examples + "traffic.cir").c_str()), "");
    Pump();
    for (int i = 0; i < 40; i++)
        USERMenuCommand(App.MainhWnd, cmdStep);
    Pump();
    ASSERT_GT(wiresWithAState(), 0) << "the run drives the traffic light's wires";
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, (examples + "counter7.cir").c_str()), "");
    Pump();
    EXPECT_EQ(wiresWithAState(), 0) << "an opened circuit";
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, (examples + "traffic.cir").c_str()), "");
    for (int i = 0; i < 40; i++)
        USERMenuCommand(App.MainhWnd, cmdStep);
    Pump();
    USERMenuCommand(App.MainhWnd, cmdNew);
    Pump();
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcMerge, (examples + "counter.cir").c_str()), "");
    Pump();
    EXPECT_EQ(wiresWithAState(), 0) << "a merged circuit";
}

namespace {

// What the menus show while the analog simulator runs, and what a refused
// command gives.
struct RunShown {
    std::string started;
    int ticks = 0;
    bool runChecked = false, runPressed = false, analogDialogsGrey = false, mergeGrey = false,
         closeOffered = false, mergeBeeped = false;
    int beeps = 0;
} runShown;

void lookAtTheRun(HWND, UINT, UINT id, DWORD)
{
    RunShown &r = runShown;
    if (!fs::exists(r.started)) return;
    switch (r.ticks++) {
    case 0:
        r.runChecked = Checked(cmdRun);
        r.runPressed = ISTOOLSELECTED(App.hToolBar, cmdRun) == 1;
        r.analogDialogsGrey = Greyed(cmdAnalogOptions) && Greyed(cmdAnalogAnalyses);
        r.mergeGrey = Greyed(cmdMerge);
        r.closeOffered = !Greyed(cmdClose) && !Greyed(cmdExit);
        r.beeps = plat_beep_count();
        PostMessage(App.MainhWnd, WM_COMMAND, cmdMerge, 0);
        break;
    case 1:
        r.mergeBeeped = plat_beep_count() > r.beeps;
        plat_input_key_stroke(VK_ESCAPE, 0, FALSE, FALSE, FALSE);
        break;
    default: KillTimer(nullptr, id); break;
    }
}

} // namespace

// While the analog simulator runs, the menus show the run as a digital run
// shows it: Run checked, the analog dialogs and Merge greyed; a refused
// command beeps. Once the run has stopped the menus are as before it.
TEST_F(AnalogRun, TheMenusShowTheAnalogRunWhileItGoes)
{
    Simulator("echo started > '" + dir + "/started'\nsleep 600 &\nwait\n");
    runShown = RunShown{dir + "/started"};
    SetTimer(nullptr, 0, 10, lookAtTheRun);
    PostMessage(App.MainhWnd, WM_COMMAND, cmdRun, 0);
    Pump();
    EXPECT_TRUE(runShown.runChecked) << "Run Simulation checked";
    EXPECT_TRUE(runShown.runPressed) << "and its button pressed";
    EXPECT_TRUE(runShown.analogDialogsGrey);
    EXPECT_TRUE(runShown.mergeGrey);
    EXPECT_TRUE(runShown.closeOffered) << "Close and Exit stop the run";
    EXPECT_TRUE(runShown.mergeBeeped) << "Merge refused with a beep";
    EXPECT_FALSE(Checked(cmdRun));
    EXPECT_FALSE(Greyed(cmdAnalogOptions));
    EXPECT_FALSE(Greyed(cmdMerge));
}

// The first run after opening shows on the sheet the marks of the window
// restored last from the circuit's saved windows (the transient window,
// record 0): its V(3), probed and saved there, is marked where it was probed.
TEST_F(AnalogRun, TheFirstRunMarksTheSavedProbesOnTheSheet)
{
    USERMenuCommand(App.MainhWnd, cmdRun);
    Pump();
    ASSERT_TRUE(Settings.AnalogWaves);
    ASSERT_GE(Session.PlotWindowIndex, 0);
    const TraceNode *v3 = nullptr;
    for (const TraceNode *t = Plots.WindowList[0].traces; t; t = t->next)
        if (std::strcmp(t->name, "V(3)") == 0) v3 = t;
    ASSERT_TRUE(v3) << "the transient window plots V(3)";
    EXPECT_EQ(Session.PlotWindowIndex, 0) << "the transient window is current";
    InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
    Pump();
    // The mark's rounded rectangle in the trace's colour around the point.
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    POINT at{v3->sheetX - View.XOffset, v3->sheetY - View.YOffset};
    LPtoDP(dc, &at, 1);
    ReleaseDC(Sheet.MainWnd, dc);
    ClientToScreen(Sheet.MainWnd, &at);
    int marked = 0;
    for (int y = at.y - 12; y <= at.y + 12; y++)
        for (int x = at.x - 30; x <= at.x + 30; x++)
            marked += plat_screen_color(x, y) == RGBColor(v3->color);
    EXPECT_GT(marked, 10) << "V(3) is marked on the sheet";
}

// The editor's keys work from any of its windows: after a run of the
// low-pass, with the keyboard focus in each plot window (the transient and
// AC plots and the operating-point meter) and in the circuit window, F10
// hides the results and F10 shows them again.
TEST_F(AnalogRun, RunKeyWorksFromEveryWindow)
{
    USERMenuCommand(App.MainhWnd, cmdRun);
    Pump();
    ASSERT_EQ(NumPlotWindows(), 3);
    std::vector<HWND> windows;
    for (const PlotWindow &w : Plots.WindowList)
        if (w.window) windows.push_back(w.window);
    windows.push_back(Sheet.MainWnd);
    CommandLog log;
    for (HWND w : windows) {
        char title[80] = "";
        GetWindowText(w, title, sizeof title);
        SCOPED_TRACE(title);
        ASSERT_TRUE(Settings.AnalogWaves && DigitalRun.simRunning);
        POINT p = onCaption(w);
        plat_input_click(p.x, p.y);
        Pump();
        SetFocus(w);
        ASSERT_EQ(GetFocus(), w);
        log.ids.clear();
        Stroke(VK_F10);
        EXPECT_EQ(log.ids, std::vector<int>{cmdRun});
        EXPECT_FALSE(Settings.AnalogWaves || DigitalRun.simRunning) << "F10 hid the results";
        EXPECT_TRUE(plotsHidden());
        Stroke(VK_F10);
        EXPECT_TRUE(Settings.AnalogWaves && DigitalRun.simRunning) << "F10 showed them again";
        EXPECT_FALSE(plotsHidden());
    }
    EXPECT_EQ(simulatorRuns(), 1) << "the results were shown again, not made again";
}

// Results shown, the circuit window closed from its system menu (the meter
// lies over its box; the menu's Close is posted as the menu sends it): the
// results go with it and the editor is as after Run hid them, with no
// circuit: New, Open and Exit offered, Run not ticked, and Ctrl+N makes a
// new circuit.
TEST_F(AnalogRun, ClosingTheCircuitWindowEndsTheShownResults)
{
    USERMenuCommand(App.MainhWnd, cmdRun);
    Pump();
    ASSERT_TRUE(Settings.AnalogWaves && DigitalRun.simRunning);
    plat_answer_message_box("Save changes", IDNO);
    PostMessage(Sheet.MainWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    ASSERT_FALSE(Sheet.IsMainWnd);
    EXPECT_EQ(NumPlotWindows(), 0);
    EXPECT_FALSE(Settings.AnalogWaves || DigitalRun.simRunning);
    for (int id : {cmdNew, cmdOpen, cmdExit})
        EXPECT_FALSE(Greyed(id)) << ItemText(id);
    EXPECT_FALSE(Checked(cmdRun));
    Stroke('N', true);
    EXPECT_TRUE(Sheet.IsMainWnd) << "Ctrl+N made a new circuit";
}

// Print Waveforms from the frame's File menu with the transient plot
// active, the print dialog and the note of where the pages went answered
// with the keyboard, then a click on the plot's caption: F10 reaches the
// frame as Run and hides the results.
TEST_F(AnalogRun, RunKeyWorksAfterPrintingTheWaveforms)
{
    Stroke(VK_F10);
    Pump();
    ASSERT_EQ(NumPlotWindows(), 3);
    HWND tran = Plots.WindowList[0].window;
    POINT caption = onCaption(tran);
    plat_input_click(caption.x, caption.y);
    Pump();
    ASSERT_EQ(activeCaptions(), std::vector<HWND>{tran});
    std::vector<std::string> waited;
    plat_set_modal_hook([&waited](HWND w) {
        char title[80] = "";
        GetWindowText(w, title, sizeof title);
        waited.push_back(title);
        plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
    });
    plat_clear_message_boxes();
    plat_input_key_stroke('F', 'f', FALSE, FALSE, TRUE);  // Alt+F: the File menu
    plat_input_key_stroke('W', 'w', FALSE, FALSE, FALSE); // Print Waveforms
    Pump();
    plat_set_modal_hook(nullptr);
    EXPECT_EQ(waited, (std::vector<std::string>{"Print", "NOTE"}));
    plat_input_click(caption.x, caption.y);
    Pump();
    CommandLog log;
    Stroke(VK_F10);
    EXPECT_EQ(log.ids, std::vector<int>{cmdRun});
    EXPECT_FALSE(Settings.AnalogWaves || DigitalRun.simRunning) << "F10 hid the results";
}
