// Start-up of the editor: the frame, the palettes, the circuit window, the
// library menus and the defaults, and start-ups that end early.
#include "appfix.h"

#include "app/app.h"
#include "app/libmenus.h"
#include "app/menustate.h"
#include "btndeck.h"
#include "digital/simctl.h"
#include "model/fileio.h"
#include "model/library.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

#include <cstring>

namespace {

std::string windowText(HWND w)
{
    char text[128] = "";
    GetWindowText(w, text, sizeof text);
    return text;
}

std::string menuText(HMENU menu, int pos)
{
    char text[64] = "";
    GetMenuString(menu, (UINT)pos, text, sizeof text, MF_BYPOSITION);
    return text;
}

} // namespace

TEST_F(StartedEditor, FramePalettesAndCircuitWindow)
{
    EXPECT_EQ(windowText(MainhWnd), "Schemtrax");
    RECT frame;
    GetWindowRect(MainhWnd, &frame);
    EXPECT_EQ(frame.left, -4);
    EXPECT_EQ(frame.top, -4);
    EXPECT_EQ(frame.right - frame.left, 1032);
    EXPECT_EQ(frame.bottom - frame.top, 776);
    EXPECT_EQ(hMainWindow, MainhWnd);

    // The toolbar: 17 buttons of 24 x 22 from the 408 x 88 strip, so 28 high;
    // Arrow selected, the Pin Toolbox button off like its menu item.
    ASSERT_NE(hToolBar, nullptr);
    EXPECT_TRUE(IsWindowVisible(hToolBar));
    RECT bar;
    GetClientRect(hToolBar, &bar);
    EXPECT_EQ(bar.bottom, 28);
    EXPECT_EQ(ISTOOLSELECTED(hToolBar, cmdArrow), 1);
    EXPECT_EQ(ISTOOLSELECTED(hToolBar, 4061), 0);
    EXPECT_EQ(ISTOOLSELECTED(hToolBar, 1), cmdPinToolbox) << "the last of the 17 buttons";
    EXPECT_TRUE(Greyed(cmdPinToolbox));
    EXPECT_TRUE(Checked(cmdToolBar));
    EXPECT_TRUE(Settings.fToolBar);

    // The pin toolbox: hidden, Pin Left selected, below the toolbar.
    ASSERT_NE(hToolBox, nullptr);
    EXPECT_FALSE(IsWindowVisible(hToolBox));
    EXPECT_FALSE(Settings.fToolBox);
    EXPECT_EQ(ISTOOLSELECTED(hToolBox, cmdPinLeft), 1);
    RECT box;
    GetWindowRect(hToolBox, &box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 28 + 5);

    ASSERT_TRUE(IsMainWnd);
    EXPECT_EQ(windowText(MainWnd).rfind("UNTITLED.CIR", 0), 0u) << windowText(MainWnd);
    EXPECT_EQ(ItemText(cmdCircuitWindow), "&1 Circuit\tALT+1");
}

TEST_F(StartedEditor, MenuBarHoldsTheFivePopupsAndTheLibraryMenus)
{
    HMENU bar = FrameMenu();
    const char *popups[] = {"&File", "&Edit", "Ma&cros", "&Options", "&View"};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(menuText(bar, i), popups[i]);
    ASSERT_GT(LastItemNum, 0);
    EXPECT_EQ(LastMenuNum, (LastItemNum + kItemsPerLibMenu - 1) / kItemsPerLibMenu);
    EXPECT_EQ(GetMenuItemCount(bar), 5 + LastMenuNum);
    for (int i = 1; i <= LastMenuNum; i++)
        EXPECT_EQ(menuText(bar, 4 + i), std::string("L").append(std::to_string(i)));
    // A few items with their exact texts and start states.
    EXPECT_EQ(ItemText(4000), "A&bout Schemtrax...\tF1");
    EXPECT_EQ(ItemText(4023), "Mo&ve\tShift+INSERT");
    EXPECT_EQ(ItemText(4075), "Bubble D&own");
    EXPECT_EQ(ItemText(4099), "T&ile Windows");
    EXPECT_EQ(ItemText(cmdSimMode), "Digital &Mode");
    EXPECT_TRUE(Checked(cmdSimMode));
    EXPECT_TRUE(Checked(cmdArrow) || !Checked(4061)) << "no other tool is marked";
}

TEST_F(StartedEditor, GlobalDefaults)
{
    EXPECT_EQ(View.CircuitScale, 100);
    EXPECT_EQ(Settings.SimulationSpeed, 10);
    EXPECT_EQ(stepSize, 1);
    EXPECT_EQ(WireWidth, 1);
    EXPECT_EQ(BusWireWidth, 3);
    EXPECT_EQ(View.ScaleStep, 25);
    EXPECT_TRUE(View.fAutoStep);
    EXPECT_TRUE(Settings.BusLabels && Settings.PinDots && Settings.AutoRefresh &&
                Settings.fAutoDesignation);
    EXPECT_FALSE(Settings.fAnalogMode || Settings.fPropDelays || Settings.Grid || Settings.Trace ||
                 Settings.RepeatOn || Settings.PageBreaks);
    EXPECT_FALSE(simRunning);
    EXPECT_EQ(StepCount, -1);
    EXPECT_EQ(ActiveTool, toolArrow);
    EXPECT_EQ(hMainCursor, LoadCursor(nullptr, IDC_ARROW));
    EXPECT_STREQ(Files.FileName.path, "UNTITLED.CIR");
    EXPECT_STREQ(Files.DeviceLibReply.path + std::strlen(Files.DeviceLibReply.path) - 10,
                 "DEVICE.LIB");
    EXPECT_STREQ(Files.ModelLib.path, "MODEL.DAT");
    EXPECT_EQ(Session.PlotWindowIndex, -2);
    EXPECT_EQ(View.gratsX, 10);
    EXPECT_EQ(XmmPrintArea, 215);
    EXPECT_EQ(YmmPrintArea, 279);
    EXPECT_NEAR(ScreenXRes * GetDeviceCaps(GetDC(nullptr), LOGPIXELSX), 1.0, 1e-9);
    // The analog probe symbol: a pinless scope record with a blue rounded
    // rectangle of (-16, -6) to (16, 6) and 8 x 8 corners.
    EXPECT_EQ(AnalogLibNode.type, 12);
    EXPECT_EQ(AnalogLibNode.pinTable[1].direction, 'n');
    EXPECT_EQ(AnalogLibNode.nameY, 4);
    ASSERT_EQ(AnalogLibNode.shapes, &AnalogShapeNode);
    EXPECT_EQ(AnalogShapeNode.kind, 6);
    EXPECT_EQ(AnalogShapeNode.color, 13);
    const int16_t corners[] = {-16, -6, 16, 6, 8, 8};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(AnalogShapeNode.pts[i], corners[i]) << i;
}

TEST_F(EditorTest, DefaultColoursOfBothDisplayKinds)
{
    ASSERT_TRUE(Start());
    const int16_t colour[32] = {13, 10, 13, 12, 15, 10, 20, 20, 12, 20, 10, 13, 13, 10, 20, 13,
                                20, 20, 14, 20, 18, 19, 14, 16, 20, 20, 20, 20, 10, 13, 20, 18};
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(DefinedColors[i], colour[i]) << "item " << i;
    DestroyWindow(MainhWnd);
    Pump();
    plat_set_two_colour(TRUE);
    // Started again in this process, as a second instance: the frame class
    // stays registered.
    ASSERT_TRUE(StartEditor(plat_instance(), plat_instance(), SW_SHOWNORMAL));
    EXPECT_EQ(fColor, 0);
    EXPECT_EQ(DefinedColors[1], 13) << "High is blue";
    EXPECT_EQ(DefinedColors[2], 10) << "Low is red";
    EXPECT_EQ(DefinedColors[24], 16) << "the waveform background is white";
    EXPECT_EQ(DefinedColors[18], 16) << "the ASCII display is white";
    plat_set_two_colour(FALSE);
}

TEST_F(EditorTest, ALibraryThatCannotBeLoadedEndsStartUp)
{
    std::remove("DEVICE.LIB");
    plat_answer_message_box("Could not find", IDNO);
    EXPECT_FALSE(Start());
    const auto &boxes = plat_message_boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Can not open 'DEVICE.LIB'\rQuiting Schemtrax.");
    EXPECT_EQ(boxes.back().caption, "Error") << "no caption of its own";
    EXPECT_EQ(boxes.back().style & MB_ICONSTOP, (UINT)MB_ICONSTOP);
}
