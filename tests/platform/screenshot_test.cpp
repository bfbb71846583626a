// The demonstration scene rendered headless and compared pixel for pixel
// with the golden image checked in beside this test.
#include <gtest/gtest.h>

#include "demo_scene.h"
#include "golden.h"
#include "plat.h"
#include "scratch.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Renders the demo; FALSE when it could not start.
bool render_demo()
{
    if (!plat_init(PLAT_BACKEND_HEADLESS)) return false;
    plat_clock_virtual(1000, 0);
    if (!demo_create(PLAT_DEMO_DIR "/demo.res")) return false;
    plat_run_until_idle();
    return true;
}

} // namespace

TEST(Screenshot, DemoMatchesTheGoldenImage)
{
    ASSERT_TRUE(render_demo());
    EXPECT_EQ(GoldenDiff("demo.png", plat_screen_pixels()), 0)
        << "the rendering is in the build folder as demo.png";
    // The BMP writer gives the same picture: 24-bit rows bottom up.
    ScratchDir scratch("screenshot");
    std::string bmp = scratch.file("demo.bmp");
    ASSERT_TRUE(plat_screenshot_bmp(bmp.c_str()));
    FILE *f = fopen(bmp.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    fseek(f, 0, SEEK_END);
    EXPECT_EQ(ftell(f), 54 + PLAT_SCREEN_W * PLAT_SCREEN_H * 3);
    // Last row in the file is the top row of the screen.
    fseek(f, -(long)PLAT_SCREEN_W * 3, SEEK_END);
    unsigned char p[3];
    ASSERT_EQ(fread(p, 1, 3, f), 3u);
    fclose(f);
    uint32_t top = plat_screen_pixel(0, 0);
    EXPECT_EQ(p[2], (top >> 16) & 0xFF);
    EXPECT_EQ(p[0], top & 0xFF);
    plat_shutdown();
}
