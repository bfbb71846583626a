// Start-up of the editor: the frame, the palettes, the circuit window, the
// library menus and the defaults, and start-ups that end early.
#include "appfix.h"

#include "app/app.h"
#include "app/commands.h"
#include "app/libmenus.h"
#include "app/menustate.h"
#include "btndeck.h"
#include "digital/simctl.h"
#include "model/fileio.h"
#include "model/ids.h"
#include "model/library.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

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
    EXPECT_EQ(windowText(App.MainhWnd), "Schemtrax");
    RECT frame;
    GetWindowRect(App.MainhWnd, &frame);
    EXPECT_EQ(frame.left, -4);
    EXPECT_EQ(frame.top, -4);
    EXPECT_EQ(frame.right - frame.left, 1032);
    EXPECT_EQ(frame.bottom - frame.top, 776);
    EXPECT_EQ(App.hMainWindow, App.MainhWnd);

    // The toolbar: 17 buttons of 24 x 22 from the 408 x 88 strip, so 28 high;
    // Arrow selected, the Pin Toolbox button off like its menu item.
    ASSERT_NE(App.hToolBar, nullptr);
    EXPECT_TRUE(IsWindowVisible(App.hToolBar));
    RECT bar;
    GetClientRect(App.hToolBar, &bar);
    EXPECT_EQ(bar.bottom, 28);
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, cmdArrow), 1);
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, 4061), 0);
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, 1), cmdPinToolbox) << "the last of the 17 buttons";
    EXPECT_TRUE(Greyed(cmdPinToolbox));
    EXPECT_TRUE(Checked(cmdToolBar));
    EXPECT_TRUE(Settings.fToolBar);

    // The pin toolbox: hidden, Pin Left selected, below the toolbar.
    ASSERT_NE(App.hToolBox, nullptr);
    EXPECT_FALSE(IsWindowVisible(App.hToolBox));
    EXPECT_FALSE(Settings.fToolBox);
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBox, cmdPinLeft), 1);
    RECT box;
    GetWindowRect(App.hToolBox, &box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 28 + 5);

    ASSERT_TRUE(Sheet.IsMainWnd);
    EXPECT_EQ(windowText(Sheet.MainWnd).rfind("UNTITLED.CIR", 0), 0u) << windowText(Sheet.MainWnd);
    EXPECT_EQ(ItemText(cmdCircuitWindow), "&1 Circuit\tALT+1");
}

TEST_F(StartedEditor, MenuBarHoldsTheFivePopupsAndTheLibraryMenus)
{
    HMENU bar = FrameMenu();
    const char *popups[] = {"&File", "&Edit", "Ma&cros", "&Options", "&View"};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(menuText(bar, i), popups[i]);
    ASSERT_GT(LibMenus.LastItemNum, 0);
    EXPECT_EQ(LibMenus.LastMenuNum,
              (LibMenus.LastItemNum + kItemsPerLibMenu - 1) / kItemsPerLibMenu);
    EXPECT_EQ(GetMenuItemCount(bar), 5 + LibMenus.LastMenuNum);
    for (int i = 1; i <= LibMenus.LastMenuNum; i++)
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

// Switching to another program belongs to the frame's system menu alone; the
// circuit window's ends with its Close.
TEST_F(StartedEditor, OnlyTheFramesSystemMenuSwitchesPrograms)
{
    HMENU frame = GetSystemMenu(App.MainhWnd, FALSE), circuit = GetSystemMenu(Sheet.MainWnd, FALSE);
    EXPECT_NE(GetMenuState(frame, SC_TASKLIST, MF_BYCOMMAND), (UINT)-1);
    EXPECT_EQ(GetMenuState(circuit, SC_TASKLIST, MF_BYCOMMAND), (UINT)-1);
    int last = GetMenuItemCount(circuit) - 1;
    EXPECT_EQ(GetMenuItemID(circuit, last), (UINT)SC_CLOSE);
}

TEST_F(StartedEditor, GlobalDefaults)
{
    EXPECT_EQ(View.CircuitScale, 100);
    EXPECT_EQ(Settings.SimulationSpeed, 10);
    EXPECT_EQ(DigitalRun.stepSize, 1);
    EXPECT_EQ(Drawing.WireWidth, 1);
    EXPECT_EQ(Drawing.BusWireWidth, 3);
    EXPECT_EQ(View.ScaleStep, 25);
    EXPECT_TRUE(View.fAutoStep);
    EXPECT_TRUE(Settings.BusLabels && Settings.PinDots && Settings.AutoRefresh &&
                Settings.fAutoDesignation);
    EXPECT_FALSE(Settings.fAnalogMode || Settings.fPropDelays || Settings.Grid || Settings.Trace ||
                 Settings.RepeatOn || Settings.PageBreaks);
    EXPECT_FALSE(DigitalRun.simRunning);
    EXPECT_EQ(DigitalRun.StepCount, -1);
    EXPECT_EQ(Sheet.ActiveTool, toolArrow);
    EXPECT_EQ(Drawing.hMainCursor, LoadCursor(nullptr, IDC_ARROW));
    EXPECT_STREQ(Files.FileName.path, "UNTITLED.CIR");
    EXPECT_STREQ(Files.DeviceLibReply.path + std::strlen(Files.DeviceLibReply.path) - 10,
                 "DEVICE.LIB");
    EXPECT_STREQ(Files.ModelLib.path, "MODEL.DAT");
    EXPECT_EQ(Session.PlotWindowIndex, -2);
    EXPECT_EQ(View.gratsX, 10);
    // The default printer's printable area: Letter paper less its margins.
    EXPECT_EQ(Print.XmmPrintArea, 207);
    EXPECT_EQ(Print.YmmPrintArea, 270);
    EXPECT_NEAR(Sheet.ScreenXRes * GetDeviceCaps(GetDC(nullptr), LOGPIXELSX), 1.0, 1e-9);
    // The analog probe symbol: a pinless scope record with a blue rounded
    // rectangle of (-16, -6) to (16, 6) and 8 x 8 corners.
    EXPECT_EQ(App.AnalogLibNode.type, 12);
    EXPECT_EQ(App.AnalogLibNode.pinTable[1].direction, 'n');
    EXPECT_EQ(App.AnalogLibNode.nameY, 4);
    ASSERT_EQ(App.AnalogLibNode.shapes, &App.AnalogShapeNode);
    EXPECT_EQ(App.AnalogShapeNode.kind, 6);
    EXPECT_EQ(App.AnalogShapeNode.color, 13);
    const int16_t corners[] = {-16, -6, 16, 6, 8, 8};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(App.AnalogShapeNode.pts[i], corners[i]) << i;
}

// A second start in one process, as each test of a run makes one, begins
// from the start-up state whatever the first left: Arrow/Wire, which the
// start's defaults never named, is off again.
TEST_F(StartedEditor, ASecondStartBeginsFromTheStartUpState)
{
    USERMenuCommand(App.MainhWnd, cmdArrowWire);
    ASSERT_TRUE(Sheet.ArrowWire);
    ASSERT_TRUE(Checked(cmdArrowWire));
    Restart();
    EXPECT_FALSE(Sheet.ArrowWire);
    EXPECT_FALSE(Checked(cmdArrowWire));
}

TEST_F(EditorTest, DefaultColoursOfBothDisplayKinds)
{
    ASSERT_TRUE(Start());
    const int16_t colour[32] = {13, 10, 13, 12, 15, 10, 20, 20, 12, 20, 10, 13, 13, 10, 20, 13,
                                20, 20, 14, 20, 18, 19, 14, 16, 20, 20, 20, 20, 10, 13, 20, 18};
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(Drawing.DefinedColors[i], colour[i]) << "item " << i;
    DestroyWindow(App.MainhWnd);
    Pump();
    plat_set_two_colour(TRUE);
    // Started again in this process, as a second instance: the frame class
    // stays registered.
    ASSERT_TRUE(StartEditor(plat_instance(), plat_instance(), SW_SHOWNORMAL));
    EXPECT_EQ(Drawing.fColor, 0);
    EXPECT_EQ(Drawing.DefinedColors[1], 13) << "High is blue";
    EXPECT_EQ(Drawing.DefinedColors[2], 10) << "Low is red";
    EXPECT_EQ(Drawing.DefinedColors[24], 16) << "the waveform background is white";
    EXPECT_EQ(Drawing.DefinedColors[18], 16) << "the ASCII display is white";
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

// A damaged device library ends the start with a box that names the file,
// as the one of a damaged USER.LIB does, not with "Invalid DEVICE.LIB file"
// alone.
TEST_F(EditorTest, ADamagedDeviceLibraryIsNamedInItsBox)
{
    const std::vector<uint8_t> good = ReadFileBytes("DEVICE.LIB");
    const std::string library = (std::filesystem::current_path() / "DEVICE.LIB").string();
    const std::vector<uint8_t> damaged[] = {
        {'x'},                             // no heading
        {good.begin(), good.begin() + 28}, // the heading and the version alone
        {good.begin(), good.end() - 10},   // the last record cut short
    };
    for (const std::vector<uint8_t> &bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        WriteFileBytes("DEVICE.LIB", bytes);
        plat_clear_message_boxes();
        EXPECT_FALSE(Start());
        const auto &boxes = plat_message_boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text,
                  "Invalid DEVICE.LIB file:\r'" + library + "'\rQuiting Schemtrax.");
        Close();
        ASSERT_TRUE(plat_init(PLAT_BACKEND_HEADLESS));
        plat_clock_virtual(1000, 1);
        char err[512];
        ASSERT_TRUE(
            LoadEditorResources((std::string(PKG_BINARY_DIR) + "/bin").c_str(), err, sizeof err))
            << err;
    }
}

// The program as shipped, refused its start by its device library (damaged,
// a pipe in its place, or missing): it ends with exit code 1 and says on
// standard error which file and why, not only that it cannot start.
TEST_F(EditorTest, TheProgramExitsWithOneWhenItRefusesToStart)
{
    const std::string program = std::string(PKG_BINARY_DIR) + "/bin/schemtrx";
    const std::vector<uint8_t> good = ReadFileBytes("DEVICE.LIB");
    struct Case {
        const char *what;
        void (*spoil)(const std::vector<uint8_t> &good);
        const char *why;
    };
    const Case cases[] = {
        {"damaged",
         [](const std::vector<uint8_t> &good) {
             // The heading and the version alone.
             WriteFileBytes("DEVICE.LIB", std::vector<uint8_t>(good.begin(), good.begin() + 28));
         },
         "damaged"},
        {"pipe", [](const std::vector<uint8_t> &) { mkfifo("DEVICE.LIB", 0644); },
         "Not a regular file"},
        {"missing", [](const std::vector<uint8_t> &) {}, "File not found"},
        {"heading", [](const std::vector<uint8_t> &) { WriteFileBytes("DEVICE.LIB", {'x'}); },
         "damaged"},
    };
    const std::string library = (std::filesystem::current_path() / "DEVICE.LIB").string();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("DEVICE.LIB");
        c.spoil(good);
        const std::string command =
            "env -u DISPLAY -u WAYLAND_DISPLAY PLATFORM_HEADLESS=1 '" + program + "' 2>stderr.txt";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::vector<uint8_t> said = ReadFileBytes("stderr.txt");
        EXPECT_NE(std::string(said.begin(), said.end())
                      .find("schemtrx: cannot read the device library " + library + ": " + c.why),
                  std::string::npos)
            << std::string(said.begin(), said.end());
    }
}
