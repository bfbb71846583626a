// The real window backend on a private virtual X server: SetCursorPos moves
// the X pointer (read back from the X server), MessageBeep sounds a tone
// (through SDL's disk audio driver, read back from its file).
#include <gtest/gtest.h>

#include "plat.h"
#include "xserver.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

LRESULT CALLBACK plainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x.start()) GTEST_SKIP() << "no virtual X server";
    setenv("DISPLAY", x.display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    ASSERT_TRUE(plat_init(PLAT_BACKEND_WINDOW));
    WNDCLASS wc{};
    wc.lpfnWndProc = plainProc;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "Plain";
    RegisterClass(&wc);
    CreateWindow("Plain", "Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                 nullptr, plat_instance(), nullptr);
    plat_run_until_idle();
  }
  void TearDown() override {
    if (plat_backend() == PLAT_BACKEND_WINDOW) plat_shutdown();
    remove(audioFile.c_str());
  }
  XServer x;
  std::string audioFile = testing::TempDir() + "/beep" + std::to_string(getpid()) + ".raw";
};

// Where the X server has its pointer, on its root window.
POINT x_pointer(Display* d) {
  Window root, child;
  int rx = -1, ry = -1, wx, wy;
  unsigned mask;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return POINT{rx, ry};
}

}  // namespace

TEST_F(Desktop, SetCursorPosMovesTheXPointer) {
  Display* d = XOpenDisplay(x.display.c_str());
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(SetCursorPos(100, 100));
  POINT a = x_pointer(d);
  ASSERT_TRUE(SetCursorPos(400, 250));
  POINT b = x_pointer(d);
  // The host window shows the screen at its own size: one pixel each.
  EXPECT_EQ(b.x - a.x, 300);
  EXPECT_EQ(b.y - a.y, 150);
  // The program sees the pointer there, also after the host's own motion
  // report of the warp has come in.
  plat_run_until_idle();
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 400);
  EXPECT_EQ(p.y, 250);
  XCloseDisplay(d);
}

TEST_F(Desktop, MessageBeepSoundsATone) {
  MessageBeep(0);
  EXPECT_EQ(plat_beep_count(), 1);
  // The disk driver writes what it plays to its file at about real speed.
  int loudest = 0;
  for (int i = 0; i < 100 && loudest < 4000; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    FILE* f = fopen(audioFile.c_str(), "rb");
    if (!f) continue;
    int16_t s;
    while (fread(&s, 2, 1, f) == 1) loudest = std::max(loudest, std::abs((int)s));
    fclose(f);
  }
  EXPECT_GE(loudest, 4000) << "no tone in " << audioFile;
}
