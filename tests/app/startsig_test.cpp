// The editor programs as a shell starts them, told to end by a signal at
// moments all through their start-up and their end, each moment one of the
// program's own system calls, and started on a display that is not there.
#include "../platform/xserver.h"
#include "scratch.h"
#include "tracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(PKG_BINARY_DIR) + "/bin";

// The stops of a whole traced run (the first, 0, is the one after the exec),
// to the program's end, or with `untilIdle` to the first time it waits out a
// whole timeout with nothing to do: its start-up is over, and it waits in its
// message loop. Its exit status is given in `status` when it ended.
std::vector<CallStop> countStops(const std::vector<std::string> &argv,
                                 const std::vector<std::string> &env, const std::string &folder,
                                 bool untilIdle, int *status)
{
    std::vector<CallStop> stops(1);
    Program p;
    if (!p.start(argv, env, folder, folder + "/stderr.txt", true)) {
        ADD_FAILURE() << p.why;
        return {};
    }
    for (CallStop stop; stops.size() < 1000000 && p.next(&stop);) {
        stops.push_back(stop);
        bool waitedOut = !stop.entry && stop.result == 0 && stops[stops.size() - 2].entry &&
                         (stops[stops.size() - 2].nr == SYS_ppoll
#ifdef SYS_poll
                          || stops[stops.size() - 2].nr == SYS_poll
#endif
                         );
        if (untilIdle && waitedOut) return stops;
    }
    *status = p.status;
    if (untilIdle)
        ADD_FAILURE() << "the program never waited in its loop: " << Program::describe(p.status);
    return stops;
}

// The moments to signal at among stops from..to (which may run past the
// counted ones): `spread` of them evenly apart, and about each call that sets
// the action of SIGTERM, SIGINT or SIGHUP (where the program takes those
// signals over, or gives them back to the system) every stop from two before
// its entry to two after its exit.
std::vector<size_t> moments(const std::vector<CallStop> &stops, size_t from, size_t to, int spread)
{
    std::vector<size_t> at;
    for (int i = 0; i < spread; i++)
        at.push_back(from + (to - from) * i / spread);
    for (size_t i = from; i < std::min(to, stops.size()); i++) {
        const CallStop &s = stops[i];
        bool setsAction = s.entry && s.nr == SYS_rt_sigaction && s.arg1 != 0 &&
                          (s.arg0 == SIGTERM || s.arg0 == SIGINT || s.arg0 == SIGHUP);
        for (size_t j = i >= 2 ? i - 2 : 0; setsAction && j <= i + 3 && j < to; j++)
            at.push_back(j);
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
}

// The program, started, gets the signal at its k-th stop; it must end with
// 128 + the signal. Before its main runs, the system's default action ends
// it by the signal itself, which a shell reports as the same code. A
// program that ends before that stop, or is at the entry of the call that
// ends it, is passed over: no program can act on a signal once the system
// is ending it.
void signalAtStop(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                  const std::string &folder, int sig, size_t k)
{
    SCOPED_TRACE(argv[0] + " signal " + std::to_string(sig) + " at stop " + std::to_string(k));
    Program p;
    ASSERT_TRUE(p.start(argv, env, folder, folder + "/stderr.txt", true)) << p.why;
    CallStop stop;
    for (size_t i = 0; i < k; i++)
        if (!p.next(&stop)) return;
    if (k > 0 && stop.entry && (stop.nr == SYS_exit_group || stop.nr == SYS_exit)) return;
    ASSERT_EQ(kill(p.pid, sig), 0);
    p.release();
    int status = p.wait(20);
    bool ended = status >= 0 && ((WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig) ||
                                 (WIFSIGNALED(status) && WTERMSIG(status) == sig));
    EXPECT_TRUE(ended) << Program::describe(status);
}

// The editor's working files copied into folder, as the tests' runs read
// them there.
void copyLibraries(const std::string &folder)
{
    for (const char *file : {"DEVICE.LIB", "USER.LIB", "SCHEMTRX.DAT"})
        fs::copy_file(kBin + "/" + file, folder + "/" + file);
}

const std::string kCircuit = std::string(PKG_SOURCE_DIR) + "/examples/counter.cir";
const std::vector<std::string> kHeadless = {"PLATFORM_HEADLESS=1", "DISPLAY", "WAYLAND_DISPLAY"};

// The headless demo on counter.cir with its screenshot written in folder.
std::vector<std::string> demoIn(const std::string &folder)
{
    return {kBin + "/schemtrx_demo", kCircuit, folder + "/shot.png"};
}

// The stops of a whole traced run of the headless demo and its exit status,
// which the tests that signal it through its start and through its end
// share: traced once, in a folder of its own, by the first that asks.
struct DemoTrace {
    std::vector<CallStop> stops;
    int status = -1;
};
const DemoTrace &demoTrace()
{
    static ScratchDir folder("app_StartUp_demo_trace");
    static const DemoTrace trace = [] {
        DemoTrace t;
        copyLibraries(folder.path());
        t.stops = countStops(demoIn(folder.path()), kHeadless, folder.path(), false, &t.status);
        return t;
    }();
    return trace;
}

class StartUp : public ::testing::Test {
protected:
    void SetUp() override { copyLibraries(dir); }
    ScratchDir scratch{
        "app_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    std::string dir = scratch.path();
};

} // namespace

// SIGTERM, SIGINT and SIGHUP at moments all through the start on the
// desktop, up to the editor's first wait in its message loop (one that
// comes while the window opens too), and SIGTERM through the start of the
// headless demo: each ends the program with 128 + the signal, never 0.
TEST_F(StartUp, ASignalAtAnyMomentEndsTheEditor)
{
    if (!tracingAllowed()) GTEST_SKIP() << "this system does not let a test trace a program";
    const DemoTrace &trace = demoTrace();
    ASSERT_TRUE(WIFEXITED(trace.status) && WEXITSTATUS(trace.status) == 0)
        << Program::describe(trace.status);
    // Its first 40 %; the next test takes the rest.
    for (size_t k : moments(trace.stops, 0, trace.stops.size() * 2 / 5, 12))
        signalAtStop(demoIn(dir), kHeadless, dir, SIGTERM, k);

    if (!XServer::installed()) GTEST_SKIP() << "no virtual X server";
    XServer x;
    ASSERT_TRUE(x.start()) << x.failure;
    const std::vector<std::string> desktop = {"DISPLAY=" + x.display, "PLATFORM_HEADLESS",
                                              "WAYLAND_DISPLAY"};
    const std::vector<std::string> editor = {kBin + "/schemtrx"};
    int status = -1;
    std::vector<CallStop> stops = countStops(editor, desktop, dir, true, &status);
    ASSERT_FALSE(stops.empty());
    // The start, and the first turns of the loop after it.
    size_t started = stops.size() + 8;
    for (size_t k : moments(stops, 0, started, 24))
        signalAtStop(editor, desktop, dir, SIGTERM, k);
    for (int sig : {SIGINT, SIGHUP})
        for (size_t k : moments(stops, 0, started, 5))
            signalAtStop(editor, desktop, dir, sig, k);
    const std::vector<std::string> shown = {kBin + "/schemtrx_demo", kCircuit};
    stops = countStops(shown, desktop, dir, true, &status);
    ASSERT_FALSE(stops.empty());
    for (int i = 1; i <= 5; i++)
        signalAtStop(shown, desktop, dir, SIGTERM, (stops.size() + 8) * i / 5 - 1);
}

// SIGTERM and SIGINT at moments through the end of the headless demo (its
// screenshot, the layer's stop, the program's return and exit): each ends
// it with 128 + the signal, or by the signal itself once its default action
// is back, which a shell reports as the same code.
TEST_F(StartUp, ASignalThroughTheEndOfTheDemoEndsIt)
{
    if (!tracingAllowed()) GTEST_SKIP() << "this system does not let a test trace a program";
    const DemoTrace &trace = demoTrace();
    ASSERT_TRUE(WIFEXITED(trace.status) && WEXITSTATUS(trace.status) == 0)
        << Program::describe(trace.status);
    const std::vector<CallStop> &stops = trace.stops;
    const std::vector<std::string> argv = demoIn(dir);
    // Its last 60 %, and each of its last eight stops.
    std::vector<size_t> at = moments(stops, stops.size() * 2 / 5, stops.size(), 16);
    for (size_t k = stops.size() - 8; k < stops.size(); k++)
        at.push_back(k);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    for (size_t i = 0; i < at.size(); i++)
        signalAtStop(argv, kHeadless, dir, i % 2 ? SIGINT : SIGTERM, at[i]);
}

// A display that is named but not there: the editor ends at once with exit
// code 1 and says so, rather than running on unseen.
TEST_F(StartUp, AMissingDisplayEndsTheEditorWithOne)
{
    int n = 199;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
           fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        n++;
    const std::string display = ":" + std::to_string(n);
    Program p;
    ASSERT_TRUE(p.start({kBin + "/schemtrx"},
                        {"DISPLAY=" + display, "PLATFORM_HEADLESS", "WAYLAND_DISPLAY"}, dir,
                        dir + "/stderr.txt"));
    int status = p.wait(20);
    ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << Program::describe(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::stringstream said;
    said << std::ifstream(dir + "/stderr.txt").rdbuf();
    EXPECT_NE(said.str().find("schemtrx: cannot open display " + display + "\n"), std::string::npos)
        << said.str();
}
