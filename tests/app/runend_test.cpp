// The analog run of the editor as it is shipped, on a private X server: the
// editor killed with -9 while the simulator it started runs, and what the
// simulator does then and leaves beside the circuit.
#include "../platform/xserver.h"
#include "scratch.h"
#include "tracer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(PKG_BINARY_DIR) + "/bin";

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first bytes of a file, at most size.
std::string head(const std::string &path, size_t size)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), (std::streamsize)size);
    bytes.resize((size_t)in.gcount());
    return bytes;
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The bundled low-pass with its transient run to 0.2 s in 20 ns steps, ten
// million points: a run of minutes. The four numbers of the transient
// (start, stop, step, largest step) follow one another in the circuit
// file's analysis record.
bool writeLongRun(const std::string &path)
{
    std::string bytes = slurp(std::string(PKG_SOURCE_DIR) + "/examples/lowpass.cir");
    const float shipped[4] = {0, 5e-3f, 1e-5f, 1e-5f}, longer[4] = {0, 0.2f, 20e-9f, 20e-9f};
    size_t at = bytes.find(std::string((const char *)shipped, sizeof shipped));
    if (at == std::string::npos) return false;
    bytes.replace(at, sizeof longer, (const char *)longer, sizeof longer);
    std::ofstream(path, std::ios::binary) << bytes;
    return true;
}

// The processes a process started that are still its children.
std::vector<pid_t> childrenOf(pid_t pid)
{
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                       "/children");
    std::vector<pid_t> pids;
    for (pid_t p; list >> p;)
        pids.push_back(p);
    return pids;
}

// Its CPU time in clock ticks and the system call it waits in (-1: none
// known, as where the system does not show it).
void sample(pid_t pid, long *ticks, long *call)
{
    std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    std::istringstream fields(close == std::string::npos ? "" : stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; i++) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    *ticks = utime + stime;
    *call = -1;
    std::istringstream(slurp("/proc/" + std::to_string(pid) + "/syscall")) >> *call;
}

// Whether the editor waits for input in its message loop: in poll (where
// the system shows it), its CPU time still, on three looks 100 ms apart.
bool waitsForInput(pid_t pid)
{
    long first = 0, ticks = 0, call = -1;
    for (int i = 0; i < 3; i++) {
        if (i) sleepMs(100);
        sample(pid, i ? &ticks : &first, &call);
        bool polls = call < 0 || call == SYS_ppoll;
#ifdef SYS_poll
        polls = polls || call == SYS_poll;
#endif
        if (!polls) return false;
    }
    return ticks - first <= 1;
}

// The editor's window on the display, by its name; 0 while there is none.
Window editorWindow(Display *d)
{
    Window root, parent, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; i++) {
        char *name = nullptr;
        if (XFetchName(d, children[i], &name) && name && std::strcmp(name, "Schemtrax") == 0)
            found = children[i];
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
}

// A key pressed and let go, as the desktop sends it to the window.
void pressKey(Display *d, Window w, KeySym key)
{
    XKeyEvent e{};
    e.display = d;
    e.window = w;
    e.root = DefaultRootWindow(d);
    e.subwindow = None;
    e.time = CurrentTime;
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(d, key);
    for (int type : {KeyPress, KeyRelease}) {
        e.type = type;
        XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, (XEvent *)&e);
    }
    XFlush(d);
}

// Whether a process has ended: no longer there, or a zombie left for its
// parent.
bool ended(pid_t pid)
{
    std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && stat[close + 2] == 'Z');
}

// While it lives, processes orphaned below this one come to it (the
// simulator, once the editor is killed), so that it can wait for them and
// learn how they ended.
struct Subreaper {
    bool made = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    ~Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// A connection to the test's X server, closed with it.
struct Connection {
    Display *display;
    explicit Connection(const std::string &name) : display(XOpenDisplay(name.c_str())) {}
    ~Connection()
    {
        if (display) XCloseDisplay(display);
    }
};

// Starts the editor on the circuit in the folder and runs it (F10), as a
// user does: the simulator the editor started in *simulator, once the run's
// raw data file has its first plot (with firstPlot) or at once. With
// closeBox the circuit opens with a box (a run that still holds the raw
// file is not finished), which Return closes before the run.
void runCircuit(Program &editor, const XServer &x, Display *display, const std::string &dir,
                const char *circuit, bool firstPlot, pid_t *simulator, bool closeBox = false)
{
    *simulator = -1;
    ASSERT_TRUE(editor.start({kBin + "/schemtrx_demo", circuit},
                             {"DISPLAY=" + x.display, "PLATFORM_HEADLESS", "WAYLAND_DISPLAY"}, dir,
                             dir + "/stderr.txt"));
    // The window shown and the editor seen waiting for input once: a second
    // look could find it busy a moment (a repaint, a timer) and prove nothing.
    Window window = 0;
    bool waited = false;
    for (int i = 0; i < 600 && !waited; i++) {
        sleepMs(50);
        if (!window) window = editorWindow(display);
        waited = window && waitsForInput(editor.pid);
    }
    ASSERT_NE(window, 0u) << slurp(dir + "/stderr.txt");
    ASSERT_TRUE(waited) << "the editor never waited for input";
    if (closeBox) {
        pressKey(display, window, XK_Return);
        waited = false;
        for (int i = 0; i < 600 && !waited; i++) {
            sleepMs(50);
            waited = waitsForInput(editor.pid);
        }
        ASSERT_TRUE(waited) << "the editor never waited for input after the box";
    }
    std::string raw = dir + "/" + std::string(circuit).substr(0, std::strlen(circuit) - 4) + ".RAW";
    const auto pressed = fs::file_time_type::clock::now();
    pressKey(display, window, XK_F10);
    for (int i = 0; i < 600 && *simulator < 0; i++) {
        sleepMs(50);
        for (pid_t child : childrenOf(editor.pid))
            if (slurp("/proc/" + std::to_string(child) + "/comm") == "simana\n") *simulator = child;
        // A short run can come and go between two looks: a raw data file
        // made since the key tells that it ran (0: it has ended).
        std::error_code error;
        if (*simulator < 0 && !firstPlot && fs::last_write_time(raw, error) >= pressed && !error)
            *simulator = 0;
    }
    ASSERT_GE(*simulator, 0) << "no run started";
    // The run is under way: its raw data file has its first plots.
    for (int i = 0; firstPlot && i < 600 && head(raw, 65536).find("Transient") == std::string::npos;
         i++)
        sleepMs(50);
}

// The folder of a test of the editor: the editor's files and the long run.
void makeFolder(const std::string &dir)
{
    for (const char *file : {"DEVICE.LIB", "USER.LIB", "SCHEMTRX.DAT", "MODEL.DAT", "OPAMP.SUB"})
        fs::copy_file(kBin + "/" + file, dir + "/" + file);
    ASSERT_TRUE(writeLongRun(dir + "/longrun.cir")) << "lowpass.cir's transient has changed";
}

// The folder of a test of the editor with the long run, a private X server
// and a connection to it; orphans below the test come to it.
class RunEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XServer::installed()) GTEST_SKIP() << "no virtual X server";
        scratch = std::make_unique<ScratchDir>(
            "app_runend_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        dir = scratch->path();
        ASSERT_NO_FATAL_FAILURE(makeFolder(dir));
        ASSERT_TRUE(x.start()) << x.failure;
        connection = std::make_unique<Connection>(x.display);
        display = connection->display;
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(subreaper.made);
    }

    std::unique_ptr<ScratchDir> scratch;
    std::string dir;
    XServer x;
    std::unique_ptr<Connection> connection;
    Display *display = nullptr;
    Subreaper subreaper;
};

} // namespace

// The editor runs the long transient (F10) and is killed with -9: the
// simulator it started is gone within a second, ended by SIGTERM as a run
// that stops (its exit code 143), and its message file says the run was
// stopped, and why (the program that started it had ended), so that an
// editor that opens the circuit later takes nothing it left for results.
TEST_F(RunEnd, TheSimulatorEndsWithTheEditorKilled)
{
    Program editor;
    pid_t simulator = -1;
    ASSERT_NO_FATAL_FAILURE(runCircuit(editor, x, display, dir, "longrun.cir", true, &simulator));

    const auto killed = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(editor.pid, SIGKILL), 0);
    editor.wait(20);
    while (!ended(simulator) && std::chrono::steady_clock::now() - killed < std::chrono::seconds(5))
        sleepMs(10);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - killed);
    EXPECT_TRUE(ended(simulator));
    EXPECT_LE(took.count(), 1000) << "ms from the kill to the simulator's end";
    int status = 0;
    if (!ended(simulator)) kill(simulator, SIGKILL);
    EXPECT_EQ(waitpid(simulator, &status, 0), simulator);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM)
        << Program::describe(status);
    const std::string messages = slurp(dir + "/longrun.ERR");
    EXPECT_EQ(
        messages.rfind("Error: the run was stopped by SIGTERM in the plot Transient Analysis", 0),
        0u)
        << messages;
    EXPECT_NE(messages.find("; the program that started it had ended\r\n"), std::string::npos)
        << messages;
}

// The simulator of a run stopped (SIGSTOP) and its editor killed with -9:
// under a process that takes in orphans (this test, as a session manager
// does) it stays stopped, its SIGTERM waiting. A second editor runs the
// circuit again to its end; the old simulator, continued later, ends with
// 143 and leaves every byte of the newer run's files as they were.
TEST_F(RunEnd, AStoppedSimulatorContinuedLeavesANewerRunsFilesAlone)
{
    Program first;
    pid_t old = -1;
    ASSERT_NO_FATAL_FAILURE(runCircuit(first, x, display, dir, "longrun.cir", true, &old));
    ASSERT_EQ(kill(old, SIGSTOP), 0);
    for (int i = 0; i < 200 && slurp("/proc/" + std::to_string(old) + "/stat").find(") T ") ==
                                   std::string::npos;
         i++)
        sleepMs(10);
    ASSERT_EQ(kill(first.pid, SIGKILL), 0);
    first.wait(20);
    sleepMs(300);
    ASSERT_FALSE(ended(old)) << "the stopped simulator ended with its editor";

    // The circuit as shipped, a run of a moment, under the same name: it
    // opens with the box of a run not finished, as the stopped one still
    // holds the raw file, and runs into files of its own.
    fs::copy_file(std::string(PKG_SOURCE_DIR) + "/examples/lowpass.cir", dir + "/longrun.cir",
                  fs::copy_options::overwrite_existing);
    Program second;
    pid_t newer = -1;
    ASSERT_NO_FATAL_FAILURE(
        runCircuit(second, x, display, dir, "longrun.cir", false, &newer, true));
    for (int i = 0; i < 1200 && !ended(newer); i++)
        sleepMs(50);
    ASSERT_TRUE(ended(newer)) << "the newer run did not end";
    bool idle = false;
    for (int i = 0; i < 600 && !idle; i++) {
        sleepMs(50);
        idle = waitsForInput(second.pid);
    }
    ASSERT_TRUE(idle) << "the editor never took up the newer run's results";
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> absent;
    for (const char *ext : {".RAW", ".SIM", ".ERR"}) {
        if (fs::exists(dir + "/longrun" + ext))
            files.emplace_back(ext, slurp(dir + "/longrun" + ext));
        else
            absent.push_back(ext);
    }
    ASSERT_FALSE(files.empty());
    ASSERT_EQ(files[0].first, ".RAW") << "the newer run left no results";

    ASSERT_EQ(kill(old, SIGCONT), 0);
    int status = 0;
    const auto continued = std::chrono::steady_clock::now();
    while (!ended(old) && std::chrono::steady_clock::now() - continued < std::chrono::seconds(10))
        sleepMs(10);
    if (!ended(old)) kill(old, SIGKILL);
    EXPECT_EQ(waitpid(old, &status, 0), old);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM)
        << Program::describe(status);
    for (const auto &[ext, bytes] : files) {
        const std::string now = slurp(dir + "/longrun" + ext);
        EXPECT_TRUE(now == bytes) << ext << ": " << bytes.size() << " bytes became " << now.size();
    }
    for (const std::string &ext : absent)
        EXPECT_FALSE(fs::exists(dir + "/longrun" + ext)) << ext << " made by the old run";
}
