// Golden screenshots of the editor: the start screen, each menu of the menu
// bar opened, and the pin toolbox shown; compared pixel for pixel, with
// hand-checked pixels of the toolbar and the circuit window beside them.
#include "appfix.h"

#include "app/app.h"
#include "app/commands.h"
#include "app/menustate.h"
#include "model/library.h"
#include "plat.h"
#include "schematic/sheet.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string goldenPath(const std::string &name)
{
    return std::string(PKG_TEST_DIR) + "/golden/" + name;
}

// Golden images are written from the screen only when APP_UPDATE_GOLDEN is set.
void updateGolden(const std::string &name)
{
    if (std::getenv("APP_UPDATE_GOLDEN"))
        plat_screenshot_png(goldenPath(name).c_str());
}

// Pixels compared with golden/NAME: the number that differ, -1 without the
// golden image.
int goldenDiff(const std::string &name, const std::vector<uint32_t> &pixels)
{
    std::string golden = goldenPath(name);
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    if (!plat_read_png(golden.c_str(), &w, &h, &px) || w != PLAT_SCREEN_W || h != PLAT_SCREEN_H)
        return -1;
    int diff = 0;
    for (size_t i = 0; i < px.size(); i++)
        diff += px[i] != pixels[i];
    return diff;
}

std::vector<uint32_t> screen()
{
    const uint32_t *p = plat_screen_pixels();
    return std::vector<uint32_t>(p, p + PLAT_SCREEN_W * PLAT_SCREEN_H);
}

// The screen as it was when an opened menu last had an item highlighted.
std::vector<uint32_t> openedMenu;
std::string menuGolden;
WNDPROC frameProc;
LRESULT captureMenu(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_MENUSELECT && !(LOWORD(lp) & MF_POPUP) && LOWORD(lp) != 0xFFFF) {
        openedMenu = screen();
        updateGolden(menuGolden);
    }
    return CallWindowProc(frameProc, w, m, wp, lp);
}

// The devices of the pictures' library: two library menus.
const std::vector<std::string> kPictureDevices = {
    "Resistor",     "Capacitor",   "DC Volts",   "Ground",      "+V",          "Diode",
    "NPN",          "AND",         "NAND",       "OR",          "NOR",         "XOR",
    "INVERTER",     "BUFFER",      "Logic Switch", "Pulser",    "LED",         "Switch SPST",
    "Push Button",  "Scope Probe", "Hex Display", "Hex Keypad", "ASCII Keyboard", "Speaker",
    "Buzzer",       "Bar Display"};

class EditorPicture : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        KeepDevices(kPictureDevices);
        ASSERT_TRUE(Start());
        ASSERT_EQ(LastItemNum, (int)kPictureDevices.size());
        Pump();
    }
};

} // namespace

TEST_F(EditorPicture, StartScreen)
{
    // Hand-checked: the toolbar's top white line and bottom black line, the
    // first button at x = 10, the empty sheet white.
    RECT bar;
    GetWindowRect(hToolBar, &bar);
    EXPECT_EQ(plat_screen_pixel(bar.left + 300, bar.top), 0xFFFFFFu);
    EXPECT_EQ(plat_screen_pixel(bar.left + 300, bar.bottom - 1), 0x000000u);
    EXPECT_EQ(plat_screen_pixel(bar.left + 9, bar.top + 10), 0xC0C0C0u) << "grey before the gap";
    RECT sheet;
    GetClientRect(MainWnd, &sheet);
    POINT mid{sheet.right / 2, sheet.bottom / 2};
    ClientToScreen(MainWnd, &mid);
    EXPECT_EQ(plat_screen_pixel(mid.x, mid.y), 0xFFFFFFu);
    updateGolden("start.png");
    EXPECT_EQ(goldenDiff("start.png", screen()), 0);
}

TEST_F(EditorPicture, EachMenuOpened)
{
    frameProc = (WNDPROC)SetWindowLong(MainhWnd, GWL_WNDPROC, (LONG_PTR)captureMenu);
    const struct {
        char key;
        const char *golden;
    } menus[] = {{'F', "menu_file.png"},    {'E', "menu_edit.png"}, {'C', "menu_macros.png"},
                 {'O', "menu_options.png"}, {'V', "menu_view.png"}};
    for (auto &m : menus) {
        openedMenu.clear();
        menuGolden = m.golden;
        plat_input_key_stroke(m.key, (char)(m.key - 'A' + 'a'), FALSE, FALSE, TRUE);
        Pump();
        ASSERT_FALSE(openedMenu.empty()) << m.golden;
        EXPECT_EQ(goldenDiff(m.golden, openedMenu), 0) << m.golden;
    }
    // The first library menu: from View one step to the right.
    ASSERT_GT(LastMenuNum, 0);
    openedMenu.clear();
    menuGolden = "menu_l1.png";
    plat_input_key_stroke('V', 'v', FALSE, FALSE, TRUE);
    plat_input_key_stroke(VK_RIGHT, 0, FALSE, FALSE, FALSE);
    plat_input_key_stroke(VK_DOWN, 0, FALSE, FALSE, FALSE);
    Pump();
    ASSERT_FALSE(openedMenu.empty());
    EXPECT_EQ(goldenDiff("menu_l1.png", openedMenu), 0);
    SetWindowLong(MainhWnd, GWL_WNDPROC, (LONG_PTR)frameProc);
}

TEST_F(EditorPicture, PinToolboxShown)
{
    ObjListNode *package = Place("AND", 300, 300);
    MacroObjListPtr = package;
    SetOpenDim();
    USERMenuCommand(MainhWnd, 4070);
    InvalidateRect(MainWnd, nullptr, TRUE);
    Pump();
    ASSERT_TRUE(IsWindowVisible(hToolBox));
    updateGolden("toolbox.png");
    EXPECT_EQ(goldenDiff("toolbox.png", screen()), 0);
    MacroObjListPtr = nullptr;
}
