// The demonstration scene shown through the real window backend on a
// private virtual X server: the window shows the same pixels as the golden
// image of the headless run. Skipped when no X server program is installed.
#include <gtest/gtest.h>

#include "demo_scene.h"
#include "golden.h"
#include "plat.h"
#include "xserver.h"

#include <cstdlib>
#include <string>
#include <vector>

TEST(Window, ShowsTheSamePixelsAsTheGoldenImage)
{
    if (!XServer::installed()) GTEST_SKIP() << "no virtual X server";
    XServer x;
    ASSERT_TRUE(x.start()) << x.failure;
    setenv("DISPLAY", x.display.c_str(), 1);
    ASSERT_TRUE(plat_init(PLAT_BACKEND_WINDOW));
    EXPECT_EQ(plat_backend(), PLAT_BACKEND_WINDOW);
    plat_clock_virtual(1000, 0);
    ASSERT_NE(demo_create(PLAT_DEMO_DIR "/demo.res"), nullptr);
    plat_run_until_idle();
    ShowCursor(FALSE); // the pointer is not part of the picture
    std::vector<uint32_t> shown;
    ASSERT_TRUE(plat_read_shown(&shown));
    EXPECT_EQ(GoldenDiff("demo.png", shown.data()), 0);
    plat_shutdown();
}
