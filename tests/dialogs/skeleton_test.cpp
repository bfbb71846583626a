// The dialog skeleton: a runner without its template, menu commands and
// sub-dialog buttons inside a dialog, the shared field routines, placing a
// dialog in the middle of the screen or at the mouse, and the spin arrows.
#include "dlgfix.h"

#include "app/app.h"
#include "app/dialogs.h"
#include "dialog/dlgskel.h"
#include "model/records.h"
#include "plat.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "model/shared.h"
#include "typing.h"

#include <cstring>
#include <filesystem>

namespace {

BOOL noProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

HWND popup(int width, int height)
{
    return CreateWindow("static", "", WS_POPUP, 10, 10, width, height, App.MainhWnd, nullptr,
                        App.hInst, nullptr);
}

} // namespace

TEST_F(DialogTest, AMissingTemplateIsReportedAndGivesMinusOne)
{
    plat_answer_message_box("Cannot create", IDOK);
    EXPECT_EQ(BLDRunDialog(App.MainhWnd, "NOSUCHDIALOG", noProc), -1);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "Cannot create dialog box  NOSUCHDIALOG");
    EXPECT_EQ(plat_message_boxes()[0].caption, "Schemtrax");
    EXPECT_TRUE(plat_message_boxes()[0].style & MB_ICONERROR);
}

TEST_F(DialogTest, AMenuCommandInsideADialogOpensItsDialogOverIt)
{
    HWND delay = nullptr, owner = nullptr;
    Script script({
        {"Edit Delay",
         [&](HWND d) {
             delay = d;
             // A command without a control: from a menu or an accelerator.
             SendMessage(d, WM_COMMAND, 4097, 0);
             // Not a dialog command: nothing happens.
             SendMessage(d, WM_COMMAND, 4001, 0);
         }},
        {"Title Box", [&](HWND d) { owner = GetWindow(d, GW_OWNER); }},
    });
    PlaceSelected("AND", 100, 100);
    Command(4032);
    EXPECT_EQ(script.done, 2u);
    EXPECT_EQ(owner, delay) << "the dialog open is the owner";
    EXPECT_FALSE(EmptyCircuit()) << "New was not run from inside the dialog";
}

TEST_F(DialogTest, SubDialogButtonsOpenTheirDialogOwnedByTheButtonsDialog)
{
    HWND pulser = nullptr, owner = nullptr;
    Script script({
        {"Edit Pulser",
         [&](HWND d) {
             pulser = d;
             Click(d, 10244);
         }},
        {"Edit Device Data", [&](HWND d) { owner = GetWindow(d, GW_OWNER); }},
    });
    PlaceSelected("Pulser", 100, 100);
    Command(4039);
    EXPECT_EQ(script.done, 2u);
    EXPECT_EQ(owner, pulser);
    EXPECT_EQ(script.seen.back(), "Edit Pulser") << "back in the pulser dialog after Netlist";
}

TEST_F(DialogTest, ProbeNamesStartWithALetterAndKeepSevenCharacters)
{
    const struct {
        const char *typed, *kept;
        int length;
    } cases[] = {{" A1 ", "A1", 2}, {"1A", "1A", 0}, {"ABCDEFGH", "ABCDEFG", 7}, {"   ", "", 0}};
    Script script({{"Edit Delay", [&](HWND d) {
                        for (auto &c : cases) {
                            SetText(d, 10117, c.typed);
                            char name[16] = "?";
                            EXPECT_EQ(GetProbeName(d, 10117, name), c.length) << c.typed;
                            EXPECT_STREQ(name, c.kept);
                        }
                    }}});
    BLD_EditDelayDlgFunc(App.MainhWnd, 0, 0, 0, 0);
    EXPECT_EQ(script.done, 1u);
}

TEST_F(DialogTest, FieldErrorWithoutAMessageOnlyBeeps)
{
    int beeps = plat_beep_count();
    DisplayErrorMessage(nullptr, nullptr, -1, 100);
    EXPECT_EQ(plat_beep_count(), beeps + 1);
}

TEST_F(DialogTest, CenterWindowKeepsALargeWindowOnTheScreen)
{
    HWND small = popup(200, 100), large = popup(1200, 900);
    CenterWindow(small);
    CenterWindow(large);
    RECT r;
    GetWindowRect(small, &r);
    EXPECT_EQ(r.left, (1024 - 200) / 2);
    EXPECT_EQ(r.top, (768 - 100) / 2);
    GetWindowRect(large, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1200) << "the size is kept";
}

TEST_F(DialogTest, MoveWndToXYKeepsTheDialogInsideTheCircuitWindow)
{
    RECT client;
    GetClientRect(Sheet.MainWnd, &client);
    POINT topLeft{0, 0}, bottomRight{client.right, client.bottom};
    ClientToScreen(Sheet.MainWnd, &topLeft);
    ClientToScreen(Sheet.MainWnd, &bottomRight);
    // The mouse near the right edge: the right edges meet.
    SetCursorPos(bottomRight.x - 5, topLeft.y + 200);
    HWND small = popup(200, 100);
    MoveWndToXY(small);
    RECT r;
    GetWindowRect(small, &r);
    EXPECT_EQ(r.right, bottomRight.x);
    EXPECT_EQ(r.top, topLeft.y + 200 - 50);
    EXPECT_TRUE(IsWindowVisible(small));
    // Wider than the circuit window: it starts at its left edge.
    HWND wide = popup(client.right + 40, 100);
    MoveWndToXY(wide);
    GetWindowRect(wide, &r);
    EXPECT_EQ(r.left, topLeft.x);
    // The mouse in the middle: centred on it.
    SetCursorPos(topLeft.x + 300, topLeft.y + 300);
    MoveWndToXY(small);
    GetWindowRect(small, &r);
    EXPECT_EQ(r.left, topLeft.x + 200);
    EXPECT_EQ(r.top, topLeft.y + 250);
}

TEST(SetObjFlags, AppliesOneBoxToOneBit)
{
    const struct {
        UINT state;
        BOOL available;
        int16_t before, after;
    } cases[] = {
        {1, TRUE, 0x0000, 0x0100}, {0, TRUE, 0x0101, 0x0001},  {2, TRUE, 0x0100, 0x0100},
        {2, TRUE, 0x0000, 0x0000}, {1, FALSE, 0x0100, 0x0000}, {2, FALSE, 0x0101, 0x0001},
    };
    for (auto &c : cases) {
        int16_t flags = c.before;
        SetObjFlags(c.state, c.available, &flags, 0x0100);
        EXPECT_EQ(flags, c.after) << c.state << " " << c.available << " " << c.before;
    }
}

TEST_F(DialogTest, SpinArrowsStepWithinTheirLimits)
{
    auto spin = [](HWND d, int bar, int code) {
        SendMessage(d, WM_VSCROLL, (WPARAM)code, MAKELPARAM(0, (UINT_PTR)GetDlgItem(d, bar)));
    };
    std::vector<std::string> shown;
    Script script({{"Edit Delay", [&](HWND d) {
                        SetText(d, 10117, "13");
                        spin(d, 10118, SB_LINEUP);
                        shown.push_back(GetText(d, 10117));
                        spin(d, 10118, SB_LINEUP);
                        shown.push_back(GetText(d, 10117));
                        SetText(d, 10117, "2");
                        spin(d, 10118, SB_LINEDOWN);
                        spin(d, 10118, SB_LINEDOWN);
                        shown.push_back(GetText(d, 10117));
                    }}});
    BLD_EditDelayDlgFunc(App.MainhWnd, 0, 0, 0, 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"14", "14", "1"}));
}

TEST_F(DialogTest, HelpDialogsShowTheirTextsAndEndWithOK)
{
    const struct {
        DialogRunner run;
        const char *caption, *words;
    } helps[] = {
        {BLD_MacroHelpDlgFunc, "Macro Utilities Help", "Delete Macro"},
        {BLD_HelpDlgFunc, "Macro Copier Help", "Copy button"},
        {BLD_FunctionDlgFunc, "Edit Data", "hexadecimal"},
        {BLD_Function2DlgFunc, "Edit Data", "hexadecimal"},
    };
    for (auto &h : helps) {
        bool found = false;
        Script script({{h.caption, [&](HWND d) {
                            for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                                found = found || Caption(c).find(h.words) != std::string::npos;
                            Click(d, IDOK);
                        }}});
        EXPECT_EQ(h.run(App.MainhWnd, 0, 0, 0, 0), IDOK) << h.caption;
        EXPECT_TRUE(found) << h.caption;
    }
}

TEST_F(DialogTest, ADoubleClickOnADeviceOpensItsDialog)
{
    const struct {
        const char *device, *caption;
    } cases[] = {{"Pulser", "Edit Pulser"}, {"LED", "Select Colors"}, {"AND", "Edit Device Data"}};
    int x = 200;
    for (auto &c : cases) {
        ObjListNode *d = PlaceDevice(c.device, x += 150, 300);
        Pump();
        Script script({{c.caption, [](HWND w) { Click(w, IDCANCEL); }}});
        DoubleClickDevice(d);
        EXPECT_EQ(script.done, 1u) << c.device;
        DeselectActiveItems();
    }
}

// Ctrl+O and the name typed after it, all queued before the editor takes
// any of it, as a user types ahead of the file dialog: the keys reach the
// dialog's name field, accented letters as the keyboard gives them, and the
// circuit in a folder typed with accents opens.
TEST_F(DialogTest, KeysTypedAheadOfTheFileDialogOpenACircuitInAnAccentedFolder)
{
    const std::string folder = dir + "/Mes Circuits \xC3\xA9\xC3\xBC";
    const std::string circuit = folder + "/sch\xC3\xA9ma.cir";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(PKG_SOURCE_DIR) + "/examples/counter.cir", circuit);
    plat_input_key_stroke('O', 'o', TRUE, FALSE, FALSE);
    TypeText("Mes Circuits \xC3\xA9\xC3\xBC\r");
    TypeText("sch\xC3\xA9ma\r");
    Pump();
    EXPECT_EQ(std::string(Files.FileName.path), circuit) << ::testing::PrintToString(BoxTexts());
    EXPECT_FALSE(EmptyCircuit());
}

// Keys pressed and characters typed right after a click on a device, all
// queued before the editor takes the click: the arrow tool's test of a
// drag takes the mouse's release, and every key reaches the editor. Delete
// clears the device the click selected; Ctrl+O and a name open a circuit.
TEST_F(DialogTest, KeysTypedRightAfterAClickOnTheSheetAreNotLost)
{
    std::filesystem::copy_file(std::string(PKG_SOURCE_DIR) + "/examples/counter.cir",
                               dir + "/typed.cir");
    auto clickOn = [](const ObjListNode *d) {
        POINT p{d->x - View.XOffset, d->y - View.YOffset};
        ClientToScreen(Sheet.MainWnd, &p);
        plat_clock_advance(1000); // no double-click with an earlier click
        plat_input_click(p.x, p.y);
    };
    ObjListNode *gate = PlaceDevice("AND", 300, 300);
    clickOn(gate);
    plat_input_key_stroke(VK_DELETE, 0, FALSE, FALSE, FALSE);
    Pump();
    EXPECT_TRUE(gate->flags & ifDeleted) << "Delete after the click";
    clickOn(PlaceDevice("AND", 300, 300));
    plat_answer_message_box("Save changes", IDNO);
    plat_input_key_stroke('O', 'o', TRUE, FALSE, FALSE);
    TypeText("typed\r");
    Pump();
    EXPECT_EQ(std::string(Files.FileName.path), dir + "/typed.cir")
        << ::testing::PrintToString(BoxTexts());
    EXPECT_FALSE(EmptyCircuit());
}
