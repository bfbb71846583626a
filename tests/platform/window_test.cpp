// The demonstration scene shown through the real window backend on a
// private virtual X server: the window shows the same pixels as the golden
// image of the headless run. Skipped when no X server program is installed.
#include <gtest/gtest.h>

#include "demo_scene.h"
#include "golden.h"
#include "plat.h"

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// A virtual X server of our own, stopped at the end of the test.
struct XServer {
  pid_t pid = -1;
  std::string display;
  bool start() {
    if (system("command -v Xvfb >/dev/null 2>&1") != 0) return false;
    int fds[2];
    if (pipe(fds)) return false;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", (char*)nullptr);
      _exit(127);
    }
    close(fds[1]);
    char buf[16] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n <= 0) return false;
    display = ":" + std::string(buf, strcspn(buf, "\n"));
    return true;
  }
  ~XServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};
}  // namespace

TEST(Window, ShowsTheSamePixelsAsTheGoldenImage) {
  XServer x;
  if (!x.start()) GTEST_SKIP() << "no virtual X server";
  setenv("DISPLAY", x.display.c_str(), 1);
  ASSERT_TRUE(plat_init(PLAT_BACKEND_WINDOW));
  EXPECT_EQ(plat_backend(), PLAT_BACKEND_WINDOW);
  plat_clock_virtual(1000, 0);
  ASSERT_NE(demo_create(PLAT_DEMO_DIR "/demo.res"), nullptr);
  plat_run_until_idle();
  ShowCursor(FALSE);  // the pointer is not part of the picture
  std::vector<uint32_t> shown;
  ASSERT_TRUE(plat_read_shown(&shown));
  EXPECT_EQ(GoldenDiff("demo.png", shown.data()), 0);
  plat_shutdown();
}
