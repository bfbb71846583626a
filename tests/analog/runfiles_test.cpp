// The files of a run beside the circuit, with the editor and the simulator the
// build made: links at their names, a run killed outright, a short run's files.
#include "probefix.h"

#include "analog/analysis.h"
#include "analog/netlist.h"
#include "analog/simrun.h"
#include "app/app.h"
#include "model/fileio.h"
#include "model/records.h"
#include "plot/plotset.h"
#include "plot/plotwin.h"
#include "plat.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kExample = std::string(PKG_SOURCE_DIR) + "/examples/lowpass.cir";

class RunFiles : public StartedEditor {
protected:
    void TearDown() override
    {
        DeletePlotWindows();
        StartedEditor::TearDown();
    }
    // The program folder holds the simulator beside the editor.
    FirstOnPath simulator{PKG_BINARY_DIR "/bin"};

    const std::string circuit = dir + "/LOWPASS.CIR", base = dir + "/LOWPASS";

    // A fresh copy of the example at the circuit's name, with no file of a
    // run beside it, opened.
    void OpenFresh()
    {
        for (const char *ext : {".NET", ".RAW", ".SIM", ".ERR"})
            std::filesystem::remove(base + ext);
        std::filesystem::copy_file(kExample, circuit,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
        plat_run_until_idle();
    }
};

void command(int id)
{
    PostMessage(App.MainhWnd, WM_COMMAND, (WPARAM)id, 0);
    plat_run_until_idle();
}

// The points of the transient in a raw data file, as its header counts them
// (-1 where it has none).
long TransientPoints(const std::string &raw)
{
    const std::string text = ReadText(raw);
    size_t tran = text.find("Plotname: Transient Analysis");
    size_t points = tran == std::string::npos ? tran : text.find("No. Points: ", tran);
    return points == std::string::npos ? -1 : std::stol(text.substr(points + 12));
}

// Waits, a minute at most, until the file at path holds at least size bytes.
bool Holds(const std::string &path, off_t size)
{
    struct stat st;
    for (int i = 0; i < 6000; i++, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
        if (stat(path.c_str(), &st) == 0 && st.st_size >= size) return true;
    return false;
}

} // namespace

// A symbolic or a hard link at the name of a file of the run (its netlist,
// listing, raw data or message file) that leads to the circuit file: Run
// says so in a box naming both, runs nothing, and the circuit keeps every
// byte (it opened as a circuit again). A link that leads elsewhere is
// written through, and the run shows its plots.
TEST_F(RunFiles, ALinkToTheCircuitAtARunFilesNameIsRefused)
{
    const std::vector<uint8_t> original = ReadFileBytes(kExample);
    const struct {
        const char *ext;
        bool hard;
    } cases[] = {{".SIM", false}, {".SIM", true},  {".NET", false},
                 {".NET", true},  {".RAW", false}, {".ERR", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ext) + (c.hard ? " hard link" : " symbolic link"));
        Restart();
        OpenFresh();
        const std::string link = base + c.ext;
        ASSERT_EQ(c.hard ? ::link(circuit.c_str(), link.c_str())
                         : symlink("LOWPASS.CIR", link.c_str()),
                  0);
        plat_clear_message_boxes();
        command(cmdRun);
        EXPECT_EQ(plat_message_boxes().size(), 1u);
        const std::string text = plat_message_boxes().empty() ? "" : plat_message_boxes()[0].text;
        EXPECT_NE(text.find(link + "\ris the circuit file\r" + circuit), std::string::npos) << text;
        EXPECT_EQ(NumPlotWindows(), 0);
        EXPECT_TRUE(ReadFileBytes(circuit) == original) << "the circuit was written";
        struct stat st;
        EXPECT_EQ(lstat(link.c_str(), &st), 0) << "the link stays";
        EXPECT_FALSE(
            std::filesystem::exists(base + (c.ext == std::string(".RAW") ? ".ERR" : ".RAW")))
            << "nothing was run";
        plat_clear_message_boxes();
        EXPECT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
        EXPECT_TRUE(ReadFileBytes(circuit) == original) << "the circuit was written";
    }

    // A link to another file: the listing goes there, and the run's plots open.
    Restart();
    OpenFresh();
    const std::string elsewhere = dir + "/listing.txt";
    WriteText(elsewhere, "");
    ASSERT_EQ(symlink("listing.txt", (base + ".SIM").c_str()), 0);
    plat_clear_message_boxes();
    command(cmdRun);
    for (const PlatMessageBoxRecord &m : plat_message_boxes())
        ADD_FAILURE() << m.caption << ": " << m.text;
    EXPECT_EQ(WindowTitled("Transient Analysis (2)"), kTran);
    EXPECT_NE(ReadText(elsewhere).find("Circuit: "), std::string::npos) << ReadText(elsewhere);
    EXPECT_TRUE(ReadFileBytes(circuit) == original) << "the circuit was written";
}

// A command-line run of the circuit's netlist killed with SIGKILL while it
// writes its transient (as a crash or a power cut ends it) leaves a raw data
// file whose transient counts no points: the open says the run is not
// finished, and Run then runs the circuit anew and shows its plots, also
// where no lock can be taken (ENOLCK), where nothing tells a dead run from
// one that writes elsewhere: the new run puts files of its own at the names.
TEST_F(RunFiles, ARunKilledOutrightLetsTheNextRunRun)
{
    for (bool noLocks : {false, true}) {
        SCOPED_TRACE(noLocks ? "ENOLCK" : "with locks");
        Restart();
        OpenFresh();
        // 10,000 points: long enough to be killed in its transient.
        AnalysisSettings &a = Trailer.CircuitAnalysis;
        SetAnalysisValue(a, afTranStep, 200e-9f);
        SetAnalysisValue(a, afTranStop, 2e-3f);
        SetAnalysisValue(a, afTranMaxStep, 200e-9f);
        ASSERT_EQ(SaveTo(circuit), "");
        ASSERT_EQ(SaveNetlist(App.MainhWnd, 0), 1);
        const std::string net = base + ".NET", raw = base + ".RAW";
        pid_t pid = -1;
        char *argv[] = {const_cast<char *>("simana"), const_cast<char *>(net.c_str()),
                        const_cast<char *>(raw.c_str()), nullptr};
        ASSERT_EQ(posix_spawn(&pid, PKG_BINARY_DIR "/bin/simana", nullptr, nullptr, argv, environ),
                  0);
        const bool written = Holds(raw, 64 << 10);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ASSERT_TRUE(written) << "the run wrote part of its transient";
        ASSERT_EQ(TransientPoints(raw), 0) << "killed in its transient";

        Restart();
        if (noLocks) EditorFaults.flock = FlockWithoutLocks;
        plat_clear_message_boxes();
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
        plat_run_until_idle();
        ASSERT_EQ(plat_message_boxes().size(), 1u);
        EXPECT_NE(plat_message_boxes()[0].text.find("is not finished"), std::string::npos)
            << plat_message_boxes()[0].text;
        plat_clear_message_boxes();
        command(cmdRun);
        for (const PlatMessageBoxRecord &m : plat_message_boxes())
            ADD_FAILURE() << m.caption << ": " << m.text;
        EXPECT_EQ(WindowTitled("Transient Analysis (2)"), kTran);
        EXPECT_GE(TransientPoints(raw), 10000);
        EditorFaults = {};
    }
}

namespace {

// The removal a save in a second editor makes (the circuit's raw data and
// message files), made the moment the run has closed its files, before it
// ends: the run is held there (SIMANA_FAULT_HOLD_END names a FIFO it waits
// on) until the files are gone.
struct RemovedAsTheRunEnds {
    std::string fifo, base;
    std::thread remover;
    bool removed = false;
    RemovedAsTheRunEnds(const std::string &path, const std::string &files) : fifo(path), base(files)
    {
        mkfifo(fifo.c_str(), 0600);
        setenv("SIMANA_FAULT_HOLD_END", fifo.c_str(), 1);
        remover = std::thread([this] {
            for (int i = 0; i < 60000; i++) {
                int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                for (const char *ext : {".RAW", ".ERR"})
                    unlink((base + ext).c_str());
                removed = write(fd, "x", 1) == 1;
                close(fd);
                return;
            }
        });
    }
    ~RemovedAsTheRunEnds()
    {
        if (remover.joinable()) remover.join();
        unsetenv("SIMANA_FAULT_HOLD_END");
        unlink(fifo.c_str());
    }
};

// The wait of an editor busy meanwhile (painting, a loaded machine): it
// looks at its run twice a second, so that a short run begins and ends
// between two looks.
bool LookSeldom()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return true;
}

} // namespace

// A short run (the example's 5 ms transient) whose raw data and message
// files a second editor's save removes as the run ends, before this editor
// has taken them, run again and again with nothing holding it until the
// editor sees it: the editor puts its run's files back at their names every
// time, and its results open whole.
TEST_F(RunFiles, AShortRunsFilesRemovedAsItEndsAreTakenBackEveryTime)
{
    OpenFresh();
    ASSERT_EQ(SaveNetlist(App.MainhWnd, 0), 1);
    const std::string net = base + ".NET", raw = base + ".RAW";
    for (int run = 0; run < 20; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        for (const char *ext : {".RAW", ".SIM", ".ERR"})
            std::filesystem::remove(base + ext);
        RunOutcome outcome;
        UINT started;
        bool removed;
        {
            RemovedAsTheRunEnds save(dir + "/hold-end", base);
            started = StartSimulator(net.c_str(), raw.c_str(), &outcome, LookSeldom);
            save.remover.join();
            removed = save.removed;
        }
        ASSERT_GE(started, 32u);
        ASSERT_TRUE(removed) << "the run ended before its files were removed";
        EXPECT_FALSE(outcome.failed);
        plat_clear_message_boxes();
        EXPECT_EQ(ValidRawFile(1, outcome), 1);
        for (const PlatMessageBoxRecord &m : plat_message_boxes())
            ADD_FAILURE() << m.caption << ": " << m.text;
        EXPECT_GT(TransientPoints(raw), 500);
        if (HasFailure()) break;
    }
}
