// A toolbar and a tool box made with the tests' own strips, rendered headless
// and compared pixel for pixel with the golden image beside this test.
#include "palette_fixture.h"

#include <cstdlib>
#include <string>

class PaletteShot : public PaletteTest {};

namespace {
const std::string kGolden = std::string(PKG_TEST_DIR) + "/golden/palette.png";
}

TEST_F(PaletteShot, ToolbarAndToolboxMatchTheGoldenImage)
{
    auto barSpecs = specs(7, 4000, 0);
    barSpecs[4].style = TOOLSTYLE_GAP;
    HWND bar = CREATETOOLBAR(frame, strip(7, 4, 24, 22), 7, TRUE, barSpecs.data());
    HWND box =
        CREATETOOLBOX(frame, strip(8, 3, 28, 28), 8, 680, 80, 2, 4, TRUE, specs(8, 4060).data());
    ASSERT_TRUE(bar && box);
    CHECKTOOL(bar, 4001, TRUE);
    ENABLETOOL(bar, 4002, FALSE);
    ENABLETOOL(box, 4066, FALSE);
    plat_run_until_idle();
    click(tool_centre(box, 2));
    press(tool_centre(bar, 5)); // held down while the picture is taken
    move(POINT{600, 300});
    move(tool_centre(bar, 5));

    // Hand-worked places: the toolbar is 22 + 6 = 28 high across the frame's
    // client area, its first button 10 pixels in, the fifth 10 further.
    POINT o = screen_point(frame, 0, 0);
    EXPECT_EQ(plat_screen_color(o.x + 10, o.y + 2), RGB(0, 0, 0));      // frame of button 0
    EXPECT_EQ(plat_screen_color(o.x + 9, o.y + 2), RGB(192, 192, 192)); // background before it
    EXPECT_EQ(plat_screen_color(o.x + 10 + 4 * 24 + 10, o.y + 3), RGB(0, 0, 0));
    EXPECT_EQ(plat_screen_color(o.x + 10 + 4 * 24 + 5, o.y + 12), RGB(192, 192, 192));
    EXPECT_EQ(plat_screen_color(o.x + 500, o.y + 27), RGB(0, 0, 0));
    EXPECT_EQ(plat_screen_color(o.x + 500, o.y + 28), RGB(255, 255, 255)); // frame below
    EXPECT_EQ(shown_row(bar, 5), 1);
    EXPECT_EQ(shown_row(box, 2), 1);
    EXPECT_EQ(shown_row(box, 6), 2);

    if (getenv("PALETTE_UPDATE_GOLDEN")) {
        ASSERT_TRUE(plat_screenshot_png(kGolden.c_str()));
    }
    int w, h;
    std::vector<uint32_t> golden;
    ASSERT_TRUE(plat_read_png(kGolden.c_str(), &w, &h, &golden)) << kGolden;
    ASSERT_EQ(w, PLAT_SCREEN_W);
    ASSERT_EQ(h, PLAT_SCREEN_H);
    const uint32_t *px = plat_screen_pixels();
    int diff = 0;
    for (size_t i = 0; i < golden.size(); i++)
        diff += px[i] != golden[i];
    if (diff) {
        std::string actual = std::string(PKG_BINARY_DIR) + "/palette_actual.png";
        plat_screenshot_png(actual.c_str());
        ADD_FAILURE() << diff << " pixels differ; the rendering is in " << actual;
    }
    release(POINT{600, 300});
}
