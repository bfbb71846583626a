// The editor programs as a shell starts them, told to end by a signal at
// every moment of their start-up, and started on a display that is not there.
#include "../platform/xserver.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(PKG_BINARY_DIR) + "/bin";

// A started program: its process id, or -1.
struct Program {
    pid_t pid = -1;

    // Starts the program in the folder with every signal at its default, as
    // from a shell, with the environment changed by `env` (NAME=VALUE sets,
    // NAME alone removes); standard error goes to the file.
    void start(const std::vector<std::string> &argv, const std::vector<std::string> &env,
               const std::string &folder, const std::string &errors)
    {
        pid = fork();
        if (pid != 0) return;
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int out = open("/dev/null", O_WRONLY), err = open(errors.c_str(), O_WRONLY | O_CREAT, 0644);
        if (out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        ChangeEnvironment(env);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }

    // Stops it, to be signalled where it stopped: true once it is stopped.
    // A process cannot stop once the system has begun to end it, so one
    // that ends instead (or had ended) is not stopped: its status is taken
    // and false given. Looking whether it still ran and then signalling it
    // left a moment between the two where a loaded machine could let it
    // end, and the signal came to a process on its way out.
    bool stop()
    {
        if (kill(pid, SIGSTOP) != 0) return false;
        int status = 0;
        for (;;) {
            pid_t got = waitpid(pid, &status, WUNTRACED);
            if (got == pid) {
                if (WIFSTOPPED(status)) return true;
                pid = -1;
                return false;
            }
            if (got < 0 && errno != EINTR) return false;
        }
    }

    // Its status once it ended, waited for at most the seconds given; -1
    // (and the program killed) when it did not end by then.
    int wait(int seconds)
    {
        int status = 0;
        for (int i = 0; i < seconds * 100; i++) {
            if (waitpid(pid, &status, WNOHANG) == pid) return status;
            usleep(10000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
};

std::string describe(int status)
{
    if (status < 0) return "still running 20 s after the signal";
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// The program, started, gets the signal after the delay; it must end with
// 128 + the signal. Before its main runs, the system's default action ends
// it by the signal itself, which a shell reports as the same code. A
// program that had ended before the signal came is passed over.
void signalAtStart(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                   const std::string &folder, int sig, int delayMs)
{
    SCOPED_TRACE(argv[0] + " signal " + std::to_string(sig) + " after " + std::to_string(delayMs) +
                 " ms");
    Program p;
    p.start(argv, env, folder, folder + "/stderr.txt");
    ASSERT_GT(p.pid, 0);
    usleep(delayMs * 1000);
    if (!p.stop()) return;
    ASSERT_EQ(kill(p.pid, sig), 0);
    ASSERT_EQ(kill(p.pid, SIGCONT), 0);
    int status = p.wait(20);
    bool ended = status >= 0 && ((WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig) ||
                                 (WIFSIGNALED(status) && WTERMSIG(status) == sig));
    EXPECT_TRUE(ended) << describe(status);
}

class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *file : {"DEVICE.LIB", "USER.LIB", "SCHEMTRX.DAT"})
            fs::copy_file(kBin + "/" + file, dir + "/" + file);
    }
    ScratchDir scratch{
        "app_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    std::string dir = scratch.path();
};

} // namespace

// SIGTERM, SIGINT and SIGHUP at every moment of the start on the desktop
// (before the mend, one that came while the window opened was lost, or
// closed the editor with exit code 0), and SIGTERM while the demo starts
// headless (before the mend it took its screenshot and ended with 0).
TEST_F(StartUp, ASignalAtAnyMomentEndsTheEditor)
{
    const std::string circuit = std::string(PKG_SOURCE_DIR) + "/examples/counter.cir";
    const std::vector<std::string> headless = {"PLATFORM_HEADLESS=1", "DISPLAY", "WAYLAND_DISPLAY"};
    for (int ms = 0; ms <= 300; ms += 20)
        signalAtStart({kBin + "/schemtrx_demo", circuit, dir + "/shot.png"}, headless, dir, SIGTERM,
                      ms);
    if (!XServer::installed()) GTEST_SKIP() << "no virtual X server";
    XServer x;
    ASSERT_TRUE(x.start()) << x.failure;
    const std::vector<std::string> desktop = {"DISPLAY=" + x.display, "PLATFORM_HEADLESS",
                                              "WAYLAND_DISPLAY"};
    for (int ms = 0; ms <= 600; ms += 25)
        signalAtStart({kBin + "/schemtrx"}, desktop, dir, SIGTERM, ms);
    for (int sig : {SIGINT, SIGHUP})
        for (int ms : {50, 100, 150, 200, 400})
            signalAtStart({kBin + "/schemtrx"}, desktop, dir, sig, ms);
    for (int ms : {50, 100, 150, 200, 400})
        signalAtStart({kBin + "/schemtrx_demo", circuit}, desktop, dir, SIGTERM, ms);
}

// SIGTERM and SIGINT at moments through the end of the headless demo (its
// screenshot, the layer's stop, the program's return and exit): each ends
// it with 128 + the signal, or by the signal itself once its default action
// is back, which a shell reports as the same code. A signal that comes after
// the process has begun to end in the system is passed over: no program can
// act on that one.
TEST_F(StartUp, ASignalThroughTheEndOfTheDemoEndsIt)
{
    const std::string circuit = std::string(PKG_SOURCE_DIR) + "/examples/counter.cir";
    const std::vector<std::string> headless = {"PLATFORM_HEADLESS=1", "DISPLAY", "WAYLAND_DISPLAY"};
    const std::vector<std::string> argv = {kBin + "/schemtrx_demo", circuit, dir + "/shot.png"};
    // How long a whole run takes on this machine now.
    auto begun = std::chrono::steady_clock::now();
    Program whole;
    whole.start(argv, headless, dir, dir + "/stderr.txt");
    int status = whole.wait(60);
    ASSERT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - begun)
                    .count();
    // Sixteen moments from 40 % to 115 % of it.
    for (int k = 0; k < 16; k++)
        signalAtStart(argv, headless, dir, k % 2 ? SIGINT : SIGTERM, (int)(took * (8 + k) / 20));
}

// A display that is named but not there: the editor ends at once with exit
// code 1 and says so (before the mend it ran on unseen and never ended).
TEST_F(StartUp, AMissingDisplayEndsTheEditorWithOne)
{
    int n = 199;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
           fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        n++;
    const std::string display = ":" + std::to_string(n);
    Program p;
    p.start({kBin + "/schemtrx"}, {"DISPLAY=" + display, "PLATFORM_HEADLESS", "WAYLAND_DISPLAY"},
            dir, dir + "/stderr.txt");
    int status = p.wait(20);
    ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << describe(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::stringstream said;
    said << std::ifstream(dir + "/stderr.txt").rdbuf();
    EXPECT_NE(said.str().find("schemtrx: cannot open display " + display + "\n"), std::string::npos)
        << said.str();
}
