// The bundled analog example examples/lowpass.cir (made here by our own code,
// rewritten only with APP_UPDATE_EXAMPLE=1): opened in the editor and run
// with the simulator the build made, its results open one plot window each,
// with the traces saved with it.
#include "probefix.h"

#include "../adialogs/dlginput.h"
#include "../schematic/sheetfix.h"

#include "analog/analysis.h"
#include "analog/gendlg.h"
#include "analog/netlist.h"
#include "analog/simrun.h"
#include "plot/plotscale.h"
#include "plot/plotset.h"
#include "plot/plotwin.h"
#include "app/app.h"
#include "app/devcheck.h"
#include "digital/simctl.h"
#include "model/cirfile.h"
#include "model/binio.h"
#include "model/devdata.h"
#include "model/fileio.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <memory>
#include <vector>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

const std::string kExample = std::string(PKG_SOURCE_DIR) + "/examples/lowpass.cir";

// A wire from one pin tip to another with a corner where they are not in line.
void wireAcross(ObjListNode *a, int pa, ObjListNode *b, int pb)
{
    POINT from = PinTip(a, pa), to = PinTip(b, pb);
    if (from.x == to.x || from.y == to.y)
        Wire(a, pa, b, pb);
    else
        Wire(a, pa, b, pb, {{(int)from.x, (int)to.y}});
}

constexpr int kDecibelsY = akDecibelsY << 16;

void command(int id)
{
    PostMessage(App.MainhWnd, WM_COMMAND, (WPARAM)id, 0);
    plat_run_until_idle();
}

// A 1 kHz sine generator (AC magnitude 1) into a 1k and 100n low-pass (its
// corner at 1.59 kHz), with an operating point, a decade AC sweep from 10 Hz
// to 1 MHz and 5 ms of transient; saved in analog mode. With sinePage the
// generator takes the template its sine page writes, else it keeps the
// library's.
void buildExample(bool sinePage = true)
{
    // The generator as the library menu places it (a 1 V sine of 1 kHz, AC
    // magnitude 1), with the template its sine page writes for it, so that
    // the dialogs read what the netlist says and OK there changes nothing.
    ObjListNode *v = PlaceLikeMenu("Signal Gen~", 100, 200);
    ASSERT_NE(v, nullptr);
    v->flags = v->lib->instanceFlags;
    float values[kSignalValues];
    GetSignalValues(values, v);
    ASSERT_EQ(v->pins[seKind], skSine);
    const std::string zirov =
        WithAcSource(SignalTemplate(skSine, values), values[0], v->pins[sePhase]);
    ASSERT_EQ(zirov, "%D %1 %2 DC 0 SIN(0 1 1k 0 0) AC 1 0");
    SaveDeviceData(v, "sine", "V1", nullptr, nullptr, sinePage ? zirov.c_str() : nullptr);
    ObjListNode *r = PutPart("Resistor~", 200, 120, "R1", "1k");
    ObjListNode *c = PutPart("Capacitor~", 300, 200, "C1", "100n");
    c->rotation = 270;
    // Its texts beside it, not across it.
    OffsetRect(&c->s.labelBox, 16, 4);
    OffsetRect(&c->s.desigBox, 16, 4);
    ObjListNode *g1 = PutGround(100, 300), *g2 = PutGround(300, 300);
    // Grounds under the generator's and the capacitor's lower pins.
    for (auto [ground, device, pin] : {std::tuple{g1, v, 2}, std::tuple{g2, c, 2}})
        ground->x = (int16_t)(ground->x + PinTip(device, pin).x - PinTip(ground, 1).x);
    wireAcross(v, 1, r, 1);
    wireAcross(r, 2, c, 1);
    Wire(v, 2, g1, 1);
    Wire(c, 2, g2, 1);
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    SetAnalysisWord(a, afAnalyses, amOperatingPoint | amAcSweep | amTransient);
    SetAnalysisWord(a, afAcSweep, 1);
    SetAnalysisWord(a, afAcPoints, 10);
    SetAnalysisValue(a, afAcStart, 10);
    SetAnalysisValue(a, afAcStop, 1e6f);
    SetAnalysisValue(a, afTranStep, 10e-6f);
    SetAnalysisValue(a, afTranStop, 5e-3f);
    SetAnalysisValue(a, afTranMaxStep, 10e-6f);
    Settings.fAnalogMode = 1;
    // Designated and shown as the Designate command leaves them, so that a
    // run's own numbering finds nothing to change.
    SetAutoDesignation(1);
}

// The example made as a user makes it, into path: built and saved, opened
// and run, its wires probed with the probe tool (the input and the output in
// the transient window, the output in decibels in the AC window) and saved
// again, so that the file holds the probes and views a user's save holds.
void makeExample(const std::string &path)
{
    buildExample();
    ASSERT_EQ(SaveTo(path), "");
    DisposeOfCircuit();
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, path.c_str()), "");
    plat_run_until_idle();
    command(cmdRun);
    ASSERT_EQ(WindowTitled("Transient Analysis (2)"), kTran);
    ASSERT_EQ(WindowTitled("AC Analysis (4)"), kAc);
    int in = DeviceOf("Signal Gen~")->pins[1], out = DeviceOf("Capacitor~")->pins[1];
    command(cmdProbe);
    MakeCurrent(kAc);
    ProbeAt(MiddleOf(WireOn(out)));
    Script({[](HWND d) {
        Click(d, psYDecibels);
        Click(d, IDOK);
    }});
    OpenPlotSettings(kAc);
    ASSERT_TRUE(Plots.WindowList[kAc].windowFlags & kDecibelsY);
    MakeCurrent(kTran);
    ProbeAt(MiddleOf(WireOn(in)));
    ProbeAt(MiddleOf(WireOn(out)), true);
    ASSERT_EQ(TraceNames(kTran), (std::vector<std::string>{NodeName(out), NodeName(in)}));
    ASSERT_EQ(Circuit.Changes, 0);
    command(cmdSave);
    for (const PlatMessageBoxRecord &m : plat_message_boxes())
        ADD_FAILURE() << m.caption << ": " << m.text;
    DeletePlotWindows();
    DisposeOfCircuit();
}

class PlotRun : public StartedEditor {
protected:
    void TearDown() override
    {
        DeletePlotWindows();
        StartedEditor::TearDown();
    }
    // The program folder holds the simulator beside the editor.
    FirstOnPath simulator{PKG_BINARY_DIR "/bin"};
};

} // namespace

TEST_F(PlotRun, ExampleLowPassRunsIntoItsPlotWindows)
{
    if (std::getenv("APP_UPDATE_EXAMPLE")) {
        std::filesystem::create_directory(dir + "/made");
        makeExample(dir + "/made/LOWPASS.CIR");
        if (HasFatalFailure()) return;
        std::filesystem::copy_file(dir + "/made/LOWPASS.CIR", kExample,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Results go beside the circuit: a copy in the test's folder.
    std::filesystem::copy_file(kExample, dir + "/LOWPASS.CIR");
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, (dir + "/LOWPASS.CIR").c_str()), "");
    plat_run_until_idle();
    ASSERT_TRUE(Settings.fAnalogMode);
    ASSERT_TRUE(Settings.fAutoDesignation) << "the run numbers the devices itself";
    command(cmdRun);
    for (const PlatMessageBoxRecord &m : plat_message_boxes())
        ADD_FAILURE() << m.caption << ": " << m.text;
    // The circuit ships designated: the run's numbering changes nothing.
    EXPECT_EQ(Circuit.Changes, 0);
    char title[200] = "";
    GetWindowText(Sheet.MainWnd, title, sizeof title);
    EXPECT_EQ(std::string(title).find('*'), std::string::npos) << title;
    // The simulator writes the AC sweep, the operating point and the
    // transient: the file's last plot has the first window.
    EXPECT_EQ(WindowTitled("Transient Analysis (2)"), kTran);
    EXPECT_EQ(WindowTitled("OP (3)"), kOp);
    EXPECT_EQ(WindowTitled("AC Analysis (4)"), kAc);
    EXPECT_TRUE(Settings.AnalogWaves);
    EXPECT_TRUE(DigitalRun.simRunning);
    EXPECT_EQ(Plots.WindowList[kAc].gridFlags & gfLogX, gfLogX) << "a decade sweep";
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(IsWindowVisible(Plots.WindowList[i].window)) << i;

    // The saved probes are traces at once: the input and the capacitor's
    // node in the transient window, the capacitor's node in decibels in the
    // AC window.
    ObjListNode *source = DeviceOf("Signal Gen~"), *cap = DeviceOf("Capacitor~");
    ASSERT_TRUE(source && cap);
    const std::string in = NodeName(source->pins[1]), out = NodeName(cap->pins[1]);
    ASSERT_NE(in, out);
    std::vector<std::string> tran = TraceNames(kTran);
    std::sort(tran.begin(), tran.end());
    std::vector<std::string> both{in, out};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(tran, both);
    EXPECT_EQ(TraceNames(kAc), std::vector<std::string>{out});
    EXPECT_TRUE(Plots.WindowList[kAc].windowFlags & kDecibelsY);
    // The marks of the current window's traces are on the sheet.
    int shown = Session.PlotWindowIndex;
    ASSERT_TRUE(shown >= 0 && Plots.WindowList[shown].traces) << shown;
    for (const TraceNode *t = Plots.WindowList[shown].traces; t; t = t->next)
        EXPECT_TRUE(ColourNear(POINT{t->sheetX, t->sheetY}, t->color)) << t->name;

    // The traces' values. fc = 1 / (2 pi 1k 100n) = 1.59 kHz.
    const double fc = 1 / (2 * M_PI * 1e3 * 100e-9);
    // The AC trace in decibels: -20 log10 sqrt(1 + (f / fc)^2), about 0 at
    // 10 Hz, 3 dB down at the corner (interpolated between its neighbours
    // on the log axis) and 20 dB a decade above it.
    {
        PlotWindow &ac = Plots.WindowList[kAc];
        ASSERT_NE(ac.traces, nullptr);
        const dvec *v = FindPlotVariable(ac.traces->name, kAc);
        ASSERT_NE(v, nullptr);
        std::vector<double> f, db;
        ASSERT_EQ(GetXValues(ac, f), 51);
        ASSERT_EQ(GetTraceValues(ac, v, db), 51);
        auto expected = [&](double hz) { return -10 * std::log10(1 + std::pow(hz / fc, 2)); };
        for (int i = 0; i < 51; i++)
            EXPECT_NEAR(db[i], expected(f[i]), 0.01) << f[i] << " Hz";
        EXPECT_NEAR(db[0], 0, 0.001);
        auto at = std::lower_bound(f.begin(), f.end(), fc);
        ASSERT_TRUE(at != f.begin() && at != f.end());
        size_t k = at - f.begin();
        double u = std::log10(fc / f[k - 1]) / std::log10(f[k] / f[k - 1]);
        EXPECT_NEAR(db[k - 1] + u * (db[k] - db[k - 1]), -3.01, 0.02);
        EXPECT_NEAR(db[50], -20 * std::log10(1e6 / fc), 0.01) << "1 MHz";
    }
    // The transient's output trace: its last period peaks at
    // 1 / sqrt(1 + (1k / fc)^2), the input at 1.
    {
        const PlotWindow &tr = Plots.WindowList[kTran];
        const dvec *t = tr.shownPlot->pl_scale;
        for (const auto &[name, peakWanted] :
             {std::pair{out, 1 / std::sqrt(1 + std::pow(1e3 / fc, 2))}, std::pair{in, 1.0}}) {
            const dvec *v = FindPlotVariable(name.c_str(), kTran);
            ASSERT_NE(v, nullptr) << name;
            double peak = 0;
            for (int i = 0; i < v->v_length; i++)
                if (t->v_realdata[i] > 4e-3) peak = std::max(peak, v->v_realdata[i]);
            EXPECT_NEAR(peak, peakWanted, 0.01) << name;
        }
    }
    // Run again: the plots are hidden, a third time shown without a run.
    command(cmdRun);
    EXPECT_FALSE(Settings.AnalogWaves);
    EXPECT_FALSE(IsWindowVisible(Plots.WindowList[kTran].window));
    command(cmdRun);
    EXPECT_TRUE(IsWindowVisible(Plots.WindowList[kTran].window));
    EXPECT_EQ(Circuit.Changes, 0);
}

// A circuit built from the menu with OP, AC and transient enabled runs all
// three: the generator as the library places it is the AC sweep's source,
// so the run does not stop at "No source specified for AC analysis".
TEST_F(PlotRun, TheGeneratorAsPlacedDrivesAllThreeAnalyses)
{
    buildExample(false);
    ObjListNode *gen = DeviceOf("Signal Gen~");
    ASSERT_NE(gen, nullptr);
    EXPECT_STREQ(DeviceString(gen->s, gen->s.zirovOffset), "%D %1 %2 DC 0 SIN(0 1 1k) AC 1 0");
    const std::string path = dir + "/PLACED.CIR";
    ASSERT_EQ(SaveTo(path), "");
    DisposeOfCircuit();
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, path.c_str()), "");
    plat_run_until_idle();
    plat_clear_message_boxes();
    command(cmdRun);
    for (const PlatMessageBoxRecord &m : plat_message_boxes())
        ADD_FAILURE() << m.caption << ": " << m.text;
    EXPECT_EQ(WindowTitled("Transient Analysis (2)"), kTran);
    EXPECT_EQ(WindowTitled("OP (3)"), kOp);
    EXPECT_EQ(WindowTitled("AC Analysis (4)"), kAc);
    // The netlist the run read gives the generator its AC magnitude.
    const std::string netlist = ReadText(GetFileWithNewExt(".NET"));
    EXPECT_NE(netlist.find("SIN(0 1 1k) AC 1 0"), std::string::npos) << netlist;
}

namespace {

// A simulator started as an editor's run starts it, ended at the latest
// when the test ends.
struct BackgroundRun {
    pid_t pid = -1;
    BackgroundRun(const std::string &netlist, const std::string &raw)
    {
        const std::string program = PKG_BINARY_DIR "/bin/simana";
        char *argv[] = {const_cast<char *>("simana"), const_cast<char *>(netlist.c_str()),
                        const_cast<char *>(raw.c_str()), nullptr};
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) pid = -1;
    }
    // Killed with no chance to finish its file, as by a crash.
    void Kill()
    {
        if (pid < 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~BackgroundRun() { Kill(); }
};

// A run held at a moment of its work until Release: the simulator started
// while this lives waits on a FIFO (the program's fault table, in builds
// with the tests, reads the variable). SIMANA_FAULT_HOLD_READ holds it
// before it reads its netlist, its files taken, as a large netlist or a
// slow disk holds it; SIMANA_FAULT_HOLD_TRAN in its transient, the plot's
// first point on the disk, as a long transient holds it while it writes its
// raw file; SIMANA_FAULT_HOLD_END once it has closed its files, before it
// ends. A signal that ends the run ends its hold too.
struct HeldRun {
    std::string fifo;
    const char *variable;
    int writer = -1; // the FIFO's writing end, once the run has come to it
    explicit HeldRun(const std::string &path, const char *name = "SIMANA_FAULT_HOLD_READ")
        : fifo(path), variable(name)
    {
        mkfifo(fifo.c_str(), 0600);
        setenv(variable, fifo.c_str(), 1);
    }
    // Runs started from here on are not held.
    void Stop() { unsetenv(variable); }
    // Whether the run has come to the hold, waited for at most a minute:
    // the FIFO's writing end opens once the run reads it, and is kept open
    // (the run waits on for a byte; a writer gone would let it go).
    bool Reached()
    {
        for (int i = 0; i < 60000 && writer < 0; i++) {
            writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return writer >= 0;
    }
    // Lets the run that waits on the FIFO go on: false when none came to it
    // within a minute.
    bool Release()
    {
        if (!Reached()) return false;
        bool written = write(writer, "x", 1) == 1;
        close(writer);
        writer = -1;
        return written;
    }
    ~HeldRun()
    {
        Stop();
        if (writer >= 0) close(writer);
    }
};

} // namespace

// The example opened from a fresh copy at circuit.
void OpenExampleAt(const std::string &circuit)
{
    std::filesystem::copy_file(kExample, circuit,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
    plat_run_until_idle();
}

// One editor runs the example; a second opens the circuit while the
// simulator writes its raw file (held in the transient, the plot's first
// point on the disk): the box says the run is not finished, and nothing of
// the file shows. Killed, the run leaves the file with its transient's
// points uncounted: the next editor says the same, and the file stays.
TEST_F(PlotRun, ACircuitOpenedWhileItsRunWritesShowsTheRunUnfinished)
{
    const std::string circuit = dir + "/LOWPASS.CIR", raw = dir + "/LOWPASS.RAW";
    OpenExampleAt(circuit);
    ASSERT_EQ(SaveTo(circuit), "");
    ASSERT_EQ(SaveNetlist(App.MainhWnd, 0), 1);
    HeldRun held(dir + "/hold", "SIMANA_FAULT_HOLD_TRAN");
    BackgroundRun run(dir + "/LOWPASS.NET", raw);
    held.Stop();
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(held.Reached()) << "the run writes its transient";
    for (const char *why : {"a run is writing the file",
                            "plot Transient Analysis counts no points, yet points follow"}) {
        SCOPED_TRACE(why);
        Restart();
        plat_clear_message_boxes();
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
        plat_run_until_idle();
        ASSERT_EQ(plat_message_boxes().size(), 1u);
        EXPECT_EQ(plat_message_boxes()[0].caption, "ERROR");
        EXPECT_NE(plat_message_boxes()[0].text.find("is not finished: it is still running"),
                  std::string::npos)
            << plat_message_boxes()[0].text;
        EXPECT_NE(plat_message_boxes()[0].text.find(raw), std::string::npos);
        EXPECT_EQ(NumPlotWindows(), 0);
        EXPECT_FALSE(Settings.AnalogWaves);
        EXPECT_NE(ReadText("raw.txt").find(why), std::string::npos) << ReadText("raw.txt");
        EXPECT_TRUE(std::filesystem::exists(raw));
        // The run that still writes keeps its message file and listing at
        // their names: the open judges none of its files.
        if (std::string(why) == "a run is writing the file") {
            EXPECT_TRUE(std::filesystem::exists(dir + "/LOWPASS.ERR"));
            EXPECT_TRUE(std::filesystem::exists(dir + "/LOWPASS.SIM"));
        }
        run.Kill();
    }
}

// While one editor's run writes the example's results, a second opens the
// circuit in a state other than the one the run reads: saved since (by
// another editor, or the first one's edit as the second sees it), or as
// the file lies while the run reads it with a device numbered that the
// file leaves without a designation (Auto Designation, on as the editor
// starts, numbers devices as the run writes the netlist); or the circuit
// the run reads, where no lock can be taken (ENOLCK, as on some network
// mounts). Each time the box says the run is not finished, nothing shows,
// and the run's raw file, message file and listing stay, the very files it
// writes.
TEST_F(PlotRun, AnOpenLeavesEveryFileOfARunStillWriting)
{
    const std::string circuit = dir + "/LOWPASS.CIR", base = dir + "/LOWPASS";
    enum Case { savedSince, numberedByTheRun, noLocks };
    for (Case c : {savedSince, numberedByTheRun, noLocks}) {
        SCOPED_TRACE(c == savedSince         ? "saved since"
                     : c == numberedByTheRun ? "numbered"
                                             : "ENOLCK");
        Restart();
        OpenExampleAt(circuit);
        if (c == numberedByTheRun)
            SaveDeviceData(DeviceOf("Capacitor~"), nullptr, "", nullptr, nullptr, nullptr);
        ASSERT_EQ(SaveTo(circuit), "");
        ASSERT_EQ(SaveNetlist(App.MainhWnd, 0), 1);
        const std::string ran = ReadText(base + ".NET");
        HeldRun held(dir + "/hold", "SIMANA_FAULT_HOLD_TRAN");
        BackgroundRun run(base + ".NET", base + ".RAW");
        held.Stop();
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(held.Reached()) << "the run writes its transient";
        if (c == savedSince) {
            SaveDeviceData(DeviceOf("Resistor~"), "2k", nullptr, nullptr, nullptr, nullptr);
            ASSERT_EQ(SaveTo(circuit), "");
        }
        struct stat before[3];
        const char *const exts[] = {".RAW", ".ERR", ".SIM"};
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(stat((base + exts[i]).c_str(), &before[i]), 0) << exts[i];
        if (c == noLocks) EditorFaults.flock = FlockWithoutLocks;
        Restart();
        plat_clear_message_boxes();
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
        plat_run_until_idle();
        if (c != noLocks) {
            EXPECT_NE(ran.substr(ran.find('\n')), NetlistText().substr(NetlistText().find('\n')))
                << "the run reads another netlist than the file gives";
        }
        ASSERT_EQ(plat_message_boxes().size(), 1u);
        EXPECT_NE(plat_message_boxes()[0].text.find("is not finished: it is still running"),
                  std::string::npos)
            << plat_message_boxes()[0].text;
        EXPECT_EQ(NumPlotWindows(), 0);
        for (int i = 0; i < 3; i++) {
            struct stat now;
            ASSERT_EQ(stat((base + exts[i]).c_str(), &now), 0) << exts[i] << " is gone";
            EXPECT_EQ(now.st_ino, before[i].st_ino) << exts[i] << " is another file";
        }
        EXPECT_EQ(kill(run.pid, 0), 0) << "the run goes on";
        EditorFaults = {};
        run.Kill();
    }
}

// Opened while another run holds its raw file (here the test's own lock,
// as a run stopped with SIGSTOP holds it), the circuit shows the box of a
// run not finished; Run then runs it anew, into files of its own at the
// names, and its plots open: the held file keeps every byte.
TEST_F(PlotRun, RunWhileAnotherRunHoldsTheRawFileRunsAnew)
{
    const std::string circuit = dir + "/LOWPASS.CIR", raw = dir + "/LOWPASS.RAW";
    std::filesystem::copy_file(kExample, circuit);
    const std::string old = "Title: an older run still writing\n";
    WriteText(raw, old);
    int held = open(raw.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
    plat_run_until_idle();
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_NE(plat_message_boxes()[0].text.find("is not finished"), std::string::npos);
    plat_clear_message_boxes();
    command(cmdRun);
    for (const PlatMessageBoxRecord &m : plat_message_boxes())
        ADD_FAILURE() << m.caption << ": " << m.text;
    EXPECT_EQ(WindowTitled("Transient Analysis (2)"), kTran);
    EXPECT_EQ(WindowTitled("AC Analysis (4)"), kAc);
    char bytes[128] = "";
    EXPECT_EQ(pread(held, bytes, sizeof bytes, 0), (ssize_t)old.size());
    EXPECT_EQ(std::string(bytes), old);
    EXPECT_NE(ReadText(raw), old) << "the new run writes a file of its own at the name";
    close(held);
}

namespace {

// The identities of the files of the circuit's set at base (.RAW, .SIM,
// .ERR): 0 for a name without a file.
std::vector<ino_t> SetFiles(const std::string &base)
{
    std::vector<ino_t> files;
    for (const char *ext : {".RAW", ".SIM", ".ERR"}) {
        struct stat st;
        files.push_back(stat((base + ext).c_str(), &st) == 0 ? st.st_ino : 0);
    }
    return files;
}

// The exit code of a run the test started, at most a minute waited for.
int ExitOf(pid_t pid)
{
    int status = 0;
    for (int i = 0; i < 6000; i++) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

} // namespace

// One editor's run holds the circuit's files (here a run held in its
// transient as it writes its raw file, and one held in its netlist's read, which
// holds the listing and message files and an empty raw file); a second
// editor opens the circuit, changes the generator's amplitude and saves it
// (Ctrl+S): the open says the run is not finished, and neither the open nor
// the save removes or replaces any file of the run. The run goes on, and
// its files at the names are its own when it ends.
TEST_F(PlotRun, AnOpenAndASaveInASecondEditorLeaveALiveRunsFiles)
{
    const std::string circuit = dir + "/LOWPASS.CIR", base = dir + "/LOWPASS";
    for (bool inTheRead : {false, true}) {
        SCOPED_TRACE(inTheRead ? "run held in its netlist's read" : "run writing its transient");
        Restart();
        OpenExampleAt(circuit);
        ASSERT_EQ(SaveTo(circuit), "");
        ASSERT_EQ(SaveNetlist(App.MainhWnd, 0), 1);
        HeldRun held(dir + "/hold",
                     inTheRead ? "SIMANA_FAULT_HOLD_READ" : "SIMANA_FAULT_HOLD_TRAN");
        BackgroundRun run(base + ".NET", base + ".RAW");
        held.Stop();
        ASSERT_GT(run.pid, 0);
        if (inTheRead) {
            for (int i = 0; i < 6000 && !RunHoldsRawFile(); i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(RunHoldsRawFile()) << "the run took its files";
        } else {
            ASSERT_TRUE(held.Reached()) << "the run writes its transient";
        }
        const std::vector<ino_t> before = SetFiles(base);
        for (ino_t file : before)
            ASSERT_NE(file, 0u);

        // The second editor.
        Restart();
        plat_clear_message_boxes();
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
        plat_run_until_idle();
        ASSERT_EQ(plat_message_boxes().size(), 1u);
        EXPECT_NE(plat_message_boxes()[0].text.find("is not finished"), std::string::npos)
            << plat_message_boxes()[0].text;
        EXPECT_EQ(SetFiles(base), before) << "the open";
        SaveDeviceData(DeviceOf("Signal Gen~"), nullptr, nullptr, nullptr, nullptr,
                       "%D %1 %2 DC 0 SIN(0 2 1k 0 0) AC 1 0");
        IndicateChange();
        plat_clear_message_boxes();
        command(cmdSave);
        EXPECT_TRUE(plat_message_boxes().empty());
        EXPECT_EQ(Circuit.Changes, 0);
        EXPECT_EQ(SetFiles(base), before) << "the save";
        EXPECT_EQ(kill(run.pid, 0), 0) << "the run goes on";

        if (inTheRead) {
            // Let go, the run ends well, into the files it took.
            ASSERT_TRUE(held.Release());
            EXPECT_EQ(ExitOf(run.pid), 0);
            run.pid = -1;
            EXPECT_EQ(SetFiles(base), before);
            EXPECT_EQ(ReadText(base + ".ERR").find("newer run"), std::string::npos);
            EXPECT_NE(ReadText(base + ".RAW").find("Transient Analysis"), std::string::npos);
        } else {
            // Stopped as its editor's Escape stops it: its files are its own.
            ASSERT_EQ(kill(run.pid, SIGTERM), 0);
            EXPECT_EQ(ExitOf(run.pid), 128 + SIGTERM);
            run.pid = -1;
            EXPECT_EQ(SetFiles(base), before);
            const std::string messages = ReadText(base + ".ERR");
            EXPECT_NE(messages.find("Error: the run was stopped by SIGTERM"), std::string::npos)
                << messages;
            EXPECT_EQ(messages.find("newer run"), std::string::npos) << messages;
        }
    }
}

namespace {

// The second editor's run of the circuit, started while the first editor's
// run is held before its netlist's read (its files taken), and the moment
// the first is let go: after the second has ended, or while it still runs
// (held in its own read). Filled by the test, read by the first editor's
// wait.
struct SecondRun {
    HeldRun *first = nullptr;
    // The second editor's netlist of the circuit, written over the first's
    // as that editor writes it beside the circuit before its run.
    std::string base, netlistText;
    bool endsFirst = true;
    int looks = 0;
    bool started = false;
    std::unique_ptr<HeldRun> held;
    std::unique_ptr<BackgroundRun> run;
    std::vector<ino_t> files;
    int exit = -1;
} second;

// The first editor's wait: once its run has taken its files (and the editor
// has seen them), the second run takes the names, and the first is let go.
bool SecondRunMeanwhile()
{
    if (second.started || !RunHoldsRawFile() || ++second.looks < 3) return true;
    second.started = true;
    second.first->Stop();
    if (!second.endsFirst) second.held = std::make_unique<HeldRun>(second.base + "-second");
    const std::vector<ino_t> firsts = SetFiles(second.base);
    WriteText(second.base + ".NET", second.netlistText);
    second.run = std::make_unique<BackgroundRun>(second.base + ".NET", second.base + ".RAW");
    if (second.held) {
        second.held->Stop();
        // Its set taken: new files at every name.
        auto taken = [&] {
            const std::vector<ino_t> now = SetFiles(second.base);
            for (size_t i = 0; i < now.size(); i++)
                if (now[i] == 0 || now[i] == firsts[i]) return false;
            return true;
        };
        for (int i = 0; i < 6000 && !taken(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else {
        second.exit = ExitOf(second.run->pid);
        second.run->pid = -1;
    }
    second.files = SetFiles(second.base);
    second.first->Release();
    return true;
}

} // namespace

// Two editors run one circuit: the first editor's run has taken the
// circuit's files when the second editor's run of it starts, which puts
// files of its own at every name. Where the circuit was saved changed (a
// 0.5 ms transient) the second run ends first, with its results; unchanged,
// the first run ends while the second still runs. Either way the first run
// says that its names went to a newer run, and its editor shows no plots,
// says that another run took the names, and removes, moves or writes
// nothing there (no failure note in the message file the second run holds):
// the second run's files are whole and its own.
TEST_F(PlotRun, TwoEditorsRunningOneCircuitEachKeepTheirOwnRun)
{
    const std::string circuit = dir + "/LOWPASS.CIR", base = dir + "/LOWPASS";
    for (bool changed : {true, false}) {
        SCOPED_TRACE(changed ? "changed: the second run ends first" : "unchanged");
        Restart();
        for (const char *ext : {".RAW", ".SIM", ".ERR"})
            std::filesystem::remove(base + ext);
        std::filesystem::copy_file(kExample, circuit,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
        plat_run_until_idle();
        ASSERT_EQ(SaveNetlist(App.MainhWnd, 0), 1);
        // The second editor's netlist: the circuit saved with a 0.5 ms stop.
        std::string text = ReadText(base + ".NET");
        if (changed) {
            size_t at = text.find(".TRAN ");
            ASSERT_NE(at, std::string::npos) << text;
            text.replace(at, text.find('\n', at) - at, ".TRAN 10u 0.5m 0 10u\r");
        }
        HeldRun first(dir + "/hold-first");
        second = SecondRun{};
        second.first = &first;
        second.base = base;
        second.netlistText = text;
        second.endsFirst = changed;
        RunOutcome outcome;
        UINT started = StartSimulator((base + ".NET").c_str(), (base + ".RAW").c_str(), &outcome,
                                      SecondRunMeanwhile);
        ASSERT_GE(started, 32u);
        ASSERT_TRUE(second.started);
        EXPECT_TRUE(outcome.failed);
        EXPECT_TRUE(outcome.own.lost);
        plat_clear_message_boxes();
        EXPECT_EQ(ValidRawFile(1, outcome), 0);
        ASSERT_EQ(plat_message_boxes().size(), 1u);
        EXPECT_NE(plat_message_boxes()[0].text.find("Another run of the circuit took the"),
                  std::string::npos)
            << plat_message_boxes()[0].text;
        EXPECT_EQ(NumPlotWindows(), 0);
        EXPECT_EQ(SetFiles(base), second.files) << "the first editor touched the second's files";
        if (!changed) {
            ASSERT_TRUE(second.held->Release());
            second.exit = ExitOf(second.run->pid);
            second.run->pid = -1;
            EXPECT_EQ(SetFiles(base), second.files);
        }
        EXPECT_EQ(second.exit, 0);
        // The second run's results, whole and its own.
        const std::string messages = ReadText(base + ".ERR"), raw = ReadText(base + ".RAW");
        EXPECT_EQ(messages.find("exit code"), std::string::npos) << messages;
        EXPECT_EQ(messages.find("newer run"), std::string::npos) << messages;
        EXPECT_NE(raw.find("Plotname: Transient Analysis"), std::string::npos);
        size_t points = raw.rfind("No. Points: ");
        ASSERT_NE(points, std::string::npos);
        EXPECT_GT(std::stol(raw.substr(points + 12)), 0);
        second = SecondRun{};
    }
}

namespace {

// The removal a save in a second editor makes (its circuit changed, it
// removes the results at the circuit's names), made the moment this
// editor's run has let its files go, before it ends and before the editor
// has taken them. The run is held before its netlist's read until the
// editor has seen it hold its files, and again once it has closed them.
struct SaveAsTheRunEnds {
    HeldRun *read = nullptr, *end = nullptr;
    int looks = 0;
    bool readReleased = false, removed = false;
} saveAsEnd;

bool RemoveResultsAsTheRunEnds()
{
    if (saveAsEnd.removed) return true;
    if (!saveAsEnd.readReleased) {
        if (RunHoldsRawFile() && ++saveAsEnd.looks >= 3)
            saveAsEnd.readReleased = saveAsEnd.read->Release();
    } else if (!RunHoldsRawFile()) {
        DeleteSimFiles();
        saveAsEnd.removed = true;
        saveAsEnd.end->Release();
    }
    return true;
}

} // namespace

// A save in a second editor that removes the circuit's results just as this
// editor's run ends (its files let go, not yet taken by its editor) leaves
// this editor its run's results: its files are at their names again, as
// after a save while the run still writes, and its plots open.
TEST_F(PlotRun, ASaveInASecondEditorAsTheRunEndsLeavesItsResults)
{
    const std::string circuit = dir + "/LOWPASS.CIR", base = dir + "/LOWPASS";
    std::filesystem::copy_file(kExample, circuit,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
    plat_run_until_idle();
    ASSERT_EQ(SaveNetlist(App.MainhWnd, 0), 1);
    HeldRun read(dir + "/hold-read"), end(dir + "/hold-end", "SIMANA_FAULT_HOLD_END");
    saveAsEnd = {&read, &end};
    RunOutcome outcome;
    UINT started = StartSimulator((base + ".NET").c_str(), (base + ".RAW").c_str(), &outcome,
                                  RemoveResultsAsTheRunEnds);
    ASSERT_GE(started, 32u);
    ASSERT_TRUE(saveAsEnd.removed) << "the run ended before the results were removed";
    EXPECT_FALSE(outcome.failed);
    plat_clear_message_boxes();
    EXPECT_EQ(ValidRawFile(1, outcome), 1);
    EXPECT_TRUE(plat_message_boxes().empty())
        << (plat_message_boxes().empty() ? "" : plat_message_boxes()[0].text);
    // The run's whole results: the transient's 5 ms of points.
    const std::string raw = ReadText(base + ".RAW");
    size_t tran = raw.find("Plotname: Transient Analysis");
    ASSERT_NE(tran, std::string::npos) << raw.substr(0, 400);
    size_t points = raw.find("No. Points: ", tran);
    ASSERT_NE(points, std::string::npos);
    EXPECT_GT(std::stol(raw.substr(points + 12)), 500);
    ASSERT_TRUE(InitAnalogPlots());
    EXPECT_NE(Plots.tPlot, nullptr);
}

namespace {

// Lets the run held before its netlist's read go once the editor has seen
// it hold its files.
struct HeldUntilSeen {
    HeldRun *held = nullptr;
    int looks = 0;
    bool released = false;
} heldUntilSeen;

bool ReleaseOnceSeen()
{
    if (heldUntilSeen.released || !RunHoldsRawFile() || ++heldUntilSeen.looks < 3) return true;
    heldUntilSeen.released = heldUntilSeen.held->Release();
    return true;
}

} // namespace

// A run that fails removes the raw data file it took and never wrote (its
// netlist includes a file that is not there): the editor, which held that
// file open from the moment it saw the run hold it, puts nothing back at
// the name.
TEST_F(PlotRun, AFileAFailedRunRemovedItselfStaysRemoved)
{
    const std::string base = dir + "/LOWPASS";
    std::filesystem::copy_file(kExample, base + ".CIR",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, (base + ".CIR").c_str()), "");
    plat_run_until_idle();
    WriteText(base + ".NET",
              "bad include\r\n.include nothere.lib\r\nR1 1 0 1k\r\nV1 1 0 1\r\n.OP\r\n.END\r\n");
    HeldRun held(dir + "/hold");
    heldUntilSeen = {&held};
    RunOutcome outcome;
    UINT started =
        StartSimulator((base + ".NET").c_str(), (base + ".RAW").c_str(), &outcome, ReleaseOnceSeen);
    ASSERT_GE(started, 32u);
    ASSERT_TRUE(heldUntilSeen.released);
    EXPECT_TRUE(outcome.failed);
    EXPECT_FALSE(std::filesystem::exists(base + ".RAW"));
    EXPECT_NE(ReadText(base + ".ERR").find(".include nothere.lib"), std::string::npos);
}

// A run stopped by a signal mid-transient leaves its files (the raw data
// file whole to its last point, the message file saying it was stopped): an
// editor that opens the circuit says so in a box before any of them goes.
TEST_F(PlotRun, AnOpenThatFindsAStoppedRunsFilesSaysSo)
{
    const std::string circuit = dir + "/LOWPASS.CIR", base = dir + "/LOWPASS";
    OpenExampleAt(circuit);
    ASSERT_EQ(SaveTo(circuit), "");
    ASSERT_EQ(SaveNetlist(App.MainhWnd, 0), 1);
    {
        HeldRun held(dir + "/hold", "SIMANA_FAULT_HOLD_TRAN");
        BackgroundRun run(base + ".NET", base + ".RAW");
        held.Stop();
        ASSERT_TRUE(held.Reached()) << "the run writes its transient";
        ASSERT_EQ(kill(run.pid, SIGTERM), 0);
        ASSERT_EQ(ExitOf(run.pid), 128 + SIGTERM);
        run.pid = -1;
    }
    ASSERT_TRUE(std::filesystem::exists(base + ".RAW"));
    Restart();
    plat_clear_message_boxes();
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
    plat_run_until_idle();
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_NE(plat_message_boxes()[0].text.find("did not finish: it was stopped"),
              std::string::npos)
        << plat_message_boxes()[0].text;
    EXPECT_NE(plat_message_boxes()[0].text.find(base + ".RAW"), std::string::npos);
    EXPECT_EQ(NumPlotWindows(), 0);
}

// A circuit file whose analysis record holds numbers that are not finite
// (NaN, either infinity), patched into a file our writer made at the
// fields' offsets: each such field opens as 0, one box names the file and
// the fields, and no card of the netlist carries such a value.
TEST_F(PlotRun, NumbersThatAreNotFiniteInTheAnalysisRecordOpenAsZero)
{
    buildExample();
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    SetAnalysisWord(a, afAnalyses, amOperatingPoint | amDcSweep | amAcSweep | amTransient);
    for (AnalysisField source : {afDcSource1, afDcSource2})
        SetAnalysisSource(a, source, "V1");
    const std::string path = dir + "/NAN.CIR";
    ASSERT_EQ(SaveTo(path), "");
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    // The record, then no options text, then the six plot window records
    // without probes, end the file.
    const size_t record =
        bytes.size() - (kAnalysisSize + 2 + 2 + kPlotWindows * (kPlotWindowSize + 2));
    const float nan = std::nanf(""), inf = INFINITY;
    const struct {
        AnalysisField field;
        float value;
    } patched[] = {
        {afDcStart1, nan}, {afDcStop1, inf},      {afDcStep1, -inf}, {afDcStart2, -nan},
        {afDcStop2, inf},  {afDcStep2, nan},      {afAcStart, -inf}, {afTranStart, nan},
        {afTranStep, inf}, {afTranMaxStep, -nan},
    };
    for (const auto &p : patched)
        putF32(&bytes[record + p.field], p.value);
    WriteFileBytes(path, bytes);
    DisposeOfCircuit();
    plat_clear_message_boxes();
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, path.c_str()), "");
    plat_run_until_idle();
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_EQ(plat_message_boxes()[0].text,
              "The analysis settings saved in '" + path +
                  "' hold values that are not numbers or are infinite:\rDC Start Value, DC Stop "
                  "Value, DC Step Value, second DC Start Value, second DC Stop Value, second DC "
                  "Step Value, AC Start Frequency, Transient Start Time, Transient Step Time, "
                  "Transient Max. Step set to 0.");
    for (const auto &p : patched)
        EXPECT_EQ(AnalysisValue(a, p.field), 0.0f) << p.field;
    // The fields that held numbers keep them.
    EXPECT_EQ(AnalysisValue(a, afAcStop), 1e6f);
    EXPECT_EQ(AnalysisValue(a, afTranStop), 5e-3f);
    ASSERT_EQ(SaveNetlist(App.MainhWnd, 0), 1);
    const std::string netlist = ReadText(dir + "/NAN.NET");
    for (const char *card :
         {".DC V1 0 0 0 V1 0 0 0\r\n", ".AC DEC 10 0 1Meg\r\n", ".TRAN 0 5m 0 0\r\n"})
        EXPECT_NE(netlist.find(card), std::string::npos) << card << netlist;
    for (const char *word : {"inf", "nan", "-0"})
        EXPECT_EQ(netlist.find(word), std::string::npos) << word << netlist;
}

namespace {

// The folder of the circuit locked by another program, as `flock -x FOLDER`
// locks it (another open of the folder, whose lock the editor's own open of
// it waits for as for another process's), and the test's pauses of the
// editor's wait for it.
struct FolderWait {
    int held = -1;
    int pauses = 0, letGoAt = 0, signalAt = 0;
    std::vector<bool> hourglass, painted;
} folderWait;

int PauseOfTheFolderWait(useconds_t pause)
{
    FolderWait &w = folderWait;
    w.hourglass.push_back(GetCursor() == LoadCursor(nullptr, IDC_WAIT));
    // Another window moved off the circuit window in the first pauses.
    RECT dirty;
    if (w.pauses > 0 && w.pauses <= 3)
        w.painted.push_back(!GetUpdateRect(Sheet.MainWnd, &dirty, FALSE));
    if (w.pauses < 3) InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
    ++w.pauses;
    if (w.pauses == w.letGoAt) {
        close(w.held);
        w.held = -1;
    }
    if (w.pauses == w.signalAt) raise(SIGTERM);
    return PassTestClock(pause);
}

} // namespace

// The example opened over results an open tidies away (of no netlist
// there) while another program holds the lock of its folder: the open waits,
// the hourglass showing and the circuit window repainted in each pause, for
// twenty seconds on the clock (its 25 ms pauses here pass the time without
// taking it); then a box names the folder, and every file stays as it was.
// A lock let go during the wait lets the open go on and tidy; a termination
// signal ends the wait at once, nothing changed, and the editor ends with
// 128 + the signal.
TEST_F(PlotRun, AnOpenWaitsForAFolderAnotherProgramLocksAndChangesNothingWithoutIt)
{
    const std::string circuit = dir + "/LOWPASS.CIR", base = dir + "/LOWPASS";
    const std::string folder = std::filesystem::canonical(dir).string();
    const char *const exts[] = {".RAW", ".ERR", ".SIM"};
    enum Case { keptPastTheWait, letGoMeanwhile, signalled };
    for (Case c : {keptPastTheWait, letGoMeanwhile, signalled}) {
        SCOPED_TRACE(c == keptPastTheWait  ? "kept past the wait"
                     : c == letGoMeanwhile ? "let go meanwhile"
                                           : "signalled");
        Restart();
        std::filesystem::copy_file(kExample, circuit,
                                   std::filesystem::copy_options::overwrite_existing);
        struct stat before[3];
        for (int i = 0; i < 3; i++) {
            WriteText(base + exts[i], i == 1 ? "" : std::string("an earlier ") + exts[i]);
            ASSERT_EQ(stat((base + exts[i]).c_str(), &before[i]), 0);
        }
        folderWait = {};
        folderWait.held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(flock(folderWait.held, LOCK_EX | LOCK_NB), 0);
        folderWait.letGoAt = c == letGoMeanwhile ? 3 : 0;
        folderWait.signalAt = c == signalled ? 1 : 0;
        UseTestClock();
        EditorFaults.lockPause = PauseOfTheFolderWait;
        plat_clear_message_boxes();
        LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str());
        const FolderWait w = folderWait;
        if (folderWait.held >= 0) close(folderWait.held);
        EditorFaults = {};
        EXPECT_NE(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
        EXPECT_EQ(std::count(w.hourglass.begin(), w.hourglass.end(), false), 0);
        EXPECT_EQ(w.painted, std::vector<bool>(std::min(w.pauses - 1, 3), true));
        if (c == letGoMeanwhile) {
            EXPECT_EQ(w.pauses, 3);
            EXPECT_TRUE(plat_message_boxes().empty());
            EXPECT_FALSE(std::filesystem::exists(base + ".RAW")) << "tidied once let go";
            continue;
        }
        for (int i = 0; i < 3; i++) {
            struct stat now;
            ASSERT_EQ(stat((base + exts[i]).c_str(), &now), 0) << exts[i] << " is gone";
            EXPECT_EQ(now.st_ino, before[i].st_ino) << exts[i];
            EXPECT_EQ(ReadText(base + exts[i]), i == 1 ? "" : std::string("an earlier ") + exts[i]);
        }
        if (c == signalled) {
            EXPECT_EQ(w.pauses, 1);
            EXPECT_TRUE(plat_message_boxes().empty());
            EXPECT_EQ(EditorMessageLoop(), 128 + SIGTERM);
            continue;
        }
        EXPECT_EQ(w.pauses, 20000 / 25);
        ASSERT_EQ(plat_message_boxes().size(), 1u);
        const PlatMessageBoxRecord &box = plat_message_boxes()[0];
        EXPECT_EQ(box.caption, "ERROR");
        EXPECT_NE(box.text.find("Another program holds the lock of the folder"), std::string::npos)
            << box.text;
        EXPECT_NE(box.text.find(folder), std::string::npos) << box.text;
        EXPECT_EQ(NumPlotWindows(), 0);
    }
}
