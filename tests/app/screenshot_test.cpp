// Golden screenshots of the editor: the start screen, each menu of the menu
// bar opened, and the pin toolbox shown; compared pixel for pixel (rewritten
// with PLAT_UPDATE_GOLDEN=1), with hand-checked pixels beside them.
#include "appfix.h"

#include "../platform/golden.h"

#include "app/app.h"
#include "app/commands.h"
#include "app/libmenus.h"
#include "app/menustate.h"
#include "model/library.h"
#include "plat.h"
#include "schematic/sheet.h"

#include <string>
#include <vector>

namespace {

// The screen compared with a golden image while an opened menu last had
// an item highlighted: the number of differing pixels, -2 when no menu
// opened.
int menuDiff;
std::string menuGolden;
WNDPROC frameProc;
LRESULT captureMenu(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_MENUSELECT && !(LOWORD(lp) & MF_POPUP) && LOWORD(lp) != 0xFFFF)
        menuDiff = GoldenDiff(menuGolden.c_str(), plat_screen_pixels());
    return CallWindowProc(frameProc, w, m, wp, lp);
}

class EditorPicture : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        KeepDevices(kPictureDevices);
        ASSERT_TRUE(Start());
        ASSERT_EQ(LibMenus.LastItemNum, (int)kPictureDevices.size());
        Pump();
    }
};

} // namespace

TEST_F(EditorPicture, StartScreen)
{
    // Hand-checked: the toolbar's top white line and bottom black line, the
    // first button at x = 10, the empty sheet white.
    RECT bar;
    GetWindowRect(App.hToolBar, &bar);
    EXPECT_EQ(plat_screen_pixel(bar.left + 300, bar.top), 0xFFFFFFu);
    EXPECT_EQ(plat_screen_pixel(bar.left + 300, bar.bottom - 1), 0x000000u);
    EXPECT_EQ(plat_screen_pixel(bar.left + 9, bar.top + 10), 0xC0C0C0u) << "grey before the gap";
    RECT sheet;
    GetClientRect(Sheet.MainWnd, &sheet);
    POINT mid{sheet.right / 2, sheet.bottom / 2};
    ClientToScreen(Sheet.MainWnd, &mid);
    EXPECT_EQ(plat_screen_pixel(mid.x, mid.y), 0xFFFFFFu);
    EXPECT_EQ(GoldenDiff("start.png", plat_screen_pixels()), 0);
}

TEST_F(EditorPicture, EachMenuOpened)
{
    frameProc = (WNDPROC)SetWindowLong(App.MainhWnd, GWL_WNDPROC, (LONG_PTR)captureMenu);
    const struct {
        char key;
        const char *golden;
    } menus[] = {{'F', "menu_file.png"},
                 {'E', "menu_edit.png"},
                 {'C', "menu_macros.png"},
                 {'O', "menu_options.png"},
                 {'V', "menu_view.png"}};
    for (auto &m : menus) {
        menuDiff = -2;
        menuGolden = m.golden;
        plat_input_key_stroke(m.key, (char)(m.key - 'A' + 'a'), FALSE, FALSE, TRUE);
        Pump();
        EXPECT_EQ(menuDiff, 0) << m.golden;
    }
    // The first library menu: from View one step to the right.
    ASSERT_GT(LibMenus.LastMenuNum, 0);
    menuDiff = -2;
    menuGolden = "menu_l1.png";
    plat_input_key_stroke('V', 'v', FALSE, FALSE, TRUE);
    plat_input_key_stroke(VK_RIGHT, 0, FALSE, FALSE, FALSE);
    plat_input_key_stroke(VK_DOWN, 0, FALSE, FALSE, FALSE);
    Pump();
    EXPECT_EQ(menuDiff, 0);
    SetWindowLong(App.MainhWnd, GWL_WNDPROC, (LONG_PTR)frameProc);
}

TEST_F(EditorPicture, PinToolboxShown)
{
    ObjListNode *package = PlaceDevice("AND", 300, 300);
    Circuit.MacroObjListPtr = package;
    SetOpenDim();
    USERMenuCommand(App.MainhWnd, 4070);
    InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
    Pump();
    ASSERT_TRUE(IsWindowVisible(App.hToolBox));
    // Hand-checked: the box opens below the menu bar and the toolbar.
    RECT box, bar;
    GetWindowRect(App.hToolBox, &box);
    GetWindowRect(App.hToolBar, &bar);
    POINT client{0, 0};
    ClientToScreen(App.MainhWnd, &client);
    EXPECT_GE(box.top, client.y) << "clear of the menu bar";
    EXPECT_GE(box.top, bar.bottom) << "and of the toolbar";
    EXPECT_EQ(GoldenDiff("toolbox.png", plat_screen_pixels()), 0);
    Circuit.MacroObjListPtr = nullptr;
}
