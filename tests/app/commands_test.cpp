// Command dispatch: the dialog table before the command switch, the frame's
// own commands, keyboard devices, the file commands that ask before they
// drop a circuit, closing and exiting, the options and the font command.
#include "appfix.h"

#include "app/app.h"
#include "app/commands.h"
#include "app/menustate.h"
#include "btndeck.h"
#include "dialog/dlgskel.h"
#include "model/cirfile.h"
#include "model/fileio.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/devdraw.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const std::vector<PlatMessageBoxRecord> &boxes()
{
    return plat_message_boxes();
}

} // namespace

TEST_F(StartedEditor, DialogCommandsGoToTheDialogTableFirst)
{
    // A gate and a wire selected, so that the device and wire dialogs open;
    // the others that need a device of their kind say so, or open nothing.
    ObjListNode *gate = PlaceDevice("AND", 100, 100);
    SelectObjects(gate);
    WireListNode *wire = AddWire(gate, 3, gate, 1, {{120, 100}, {120, 80}, {80, 80}, {80, 94}});
    SelectWire(wire, &Selection.selWireList);
    const struct {
        int id;
        const char *shown; // the dialog's caption, or the message shown
    } dialogs[] = {
        {4004, "Revert"},
        {4008, "Import / Export Format"},
        {4032, "Edit Delay"},
        {4034, "Edit Bus Connection"},
        {4035, "Edit Bus Wire Number"},
        {4036, "Edit Device Data"},
        {4037, "A model or subcircuit can not\rbe selected for this device."},
        {4038, "PROM not selected"},
        {4039, "Edit Pulser"},
        {4040, "Multi-Meter not selected"},
        {4041, ""},
        {4042, "DATA SEQ not selected"},
        {4043, "SIGNAL GEN not selected"},
        {4044, "SCOPE/PROBE not selected"},
        {4046, "Define New Macro"},
        {4047, ""},
        {4048, ""},
        {4051, "Macro Utilities"},
        {4052, "Macro Copier"},
        {4082, "Digital Options"},
        {4083, "Zirov Option Variables"},
        {4084, "Analog Analyses"},
        {4085, "Select Colors"},
        {4086, "Circuit Scale"},
        {4094, "Device Display Data"},
        {4095, "Circuit Display Data"},
        {4096, "Grid Setup"},
        {4097, "Title Box"},
    };
    for (auto [id, shown] : dialogs) {
        plat_clear_message_boxes();
        plat_answer_message_box("", IDOK);
        std::vector<std::string> waited;
        plat_set_modal_hook([&](HWND w) {
            char caption[128] = "";
            GetWindowText(w, caption, sizeof caption);
            waited.push_back(caption);
        });
        SendMessage(App.MainhWnd, WM_COMMAND, (WPARAM)id, 0);
        plat_set_modal_hook(nullptr);
        std::string seen = !waited.empty() ? waited[0] : !boxes().empty() ? boxes()[0].text : "";
        EXPECT_EQ(seen, shown) << id;
        // Reaching the command switch directly, the id only looks for a window
        // (the signal generator's id edits the selected generator there).
        plat_clear_message_boxes();
        if (id == 4043) continue;
        USERMenuCommand(App.MainhWnd, id);
        EXPECT_TRUE(boxes().empty()) << id;
    }
    plat_clear_message_boxes();
    EXPECT_EQ(BLDMenuCommand(App.MainhWnd, WM_COMMAND, 4001, 0), 0);
}

TEST_F(StartedEditor, DisplayMessageAppendsTheNameWhenItFits)
{
    BLDDisplayMessage(App.MainhWnd, 4004, "TOOLBAR", MB_OK);
    EXPECT_EQ(boxes().back().text, "Cannot load bitmap  TOOLBAR");
    std::string longName(190, 'x');
    BLDDisplayMessage(App.MainhWnd, 4004, longName.c_str(), MB_OK);
    EXPECT_EQ(boxes().back().text, "Cannot load bitmap ");
    EXPECT_EQ(BLDDisplayMessage(App.MainhWnd, 4999, nullptr, MB_OK), 0);
    EXPECT_EQ(boxes().back().text, "Cannot load string.");
}

TEST_F(StartedEditor, DisplayToolbarHidesAndShowsTheToolbar)
{
    SendMessage(App.MainhWnd, WM_COMMAND, cmdToolBar, 0);
    EXPECT_FALSE(Settings.fToolBar);
    EXPECT_FALSE(Checked(cmdToolBar));
    EXPECT_FALSE(IsWindowVisible(App.hToolBar));
    // The circuit window moved up under the toolbar's place comes down again.
    MoveWindow(Sheet.MainWnd, 10, 0, 400, 300, TRUE);
    SendMessage(App.MainhWnd, WM_COMMAND, cmdToolBar, 0);
    EXPECT_TRUE(Settings.fToolBar);
    EXPECT_TRUE(Checked(cmdToolBar));
    EXPECT_TRUE(IsWindowVisible(App.hToolBar));
    RECT circuit, bar;
    GetWindowRect(Sheet.MainWnd, &circuit);
    GetWindowRect(App.hToolBar, &bar);
    EXPECT_EQ(circuit.top - bar.top, 28);
    EXPECT_EQ(circuit.bottom - bar.top, 300) << "the bottom edge stays";
}

TEST_F(StartedEditor, ClosingTheToolboxSelectsTheArrow)
{
    Sheet.ActiveTool = 12;
    PostMessage(App.MainhWnd, WM_TOOLBOXCLOSED, (WPARAM)App.hToolBox, 0);
    Pump();
    EXPECT_EQ(Sheet.ActiveTool, toolArrow);
}

TEST_F(StartedEditor, TypedKeysGoToTheSelectedKeyboardDevice)
{
    ObjListNode *keypad = PlaceDevice("Hex Keypad", 100, 100);
    ObjListNode *keyboard = PlaceDevice("ASCII Keyboard", 300, 100);
    ASSERT_TRUE(keypad && keyboard);
    Selection.KeyNodePtr = keypad;
    SendMessage(App.MainhWnd, WM_CHAR, 'g', 0);
    EXPECT_EQ(keypad->pins[10], 0);
    EXPECT_EQ(keypad->pins[11], 0);
    SendMessage(App.MainhWnd, WM_CHAR, 'b', 0);
    EXPECT_EQ(keypad->pins[11], 'B');
    EXPECT_EQ(keypad->pins[10], 11);
    SendMessage(App.MainhWnd, WM_CHAR, '7', 0);
    EXPECT_EQ(keypad->pins[10], 7);
    Selection.KeyNodePtr = keyboard;
    SendMessage(App.MainhWnd, WM_CHAR, 'g', 0);
    EXPECT_EQ(keyboard->pins[10], 1) << "a key waits";
    EXPECT_EQ(keyboard->pins[11], 'g');
    Selection.KeyNodePtr = nullptr;
    SendMessage(App.MainhWnd, WM_CHAR, 'h', 0);
    EXPECT_EQ(keyboard->pins[11], 'g');
}

TEST_F(StartedEditor, NewOnAnUnchangedCircuitAsksNothing)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    Circuit.Changes = 0;
    SetReplyPath(&Files.FileName, (dir + "/old.cir").c_str());
    HWND before = Sheet.MainWnd;
    plat_clear_message_boxes();
    Stroke('N', true);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(EmptyCircuit());
    EXPECT_STREQ(Files.FileName.path, "UNTITLED.CIR");
    EXPECT_TRUE(Sheet.IsMainWnd);
    EXPECT_NE(Sheet.MainWnd, before) << "a new circuit window";
}

TEST_F(StartedEditor, NewOnAChangedCircuitStopsOnCancel)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    plat_answer_message_box("Save changes", IDCANCEL);
    HWND before = Sheet.MainWnd;
    USERMenuCommand(App.MainhWnd, 4001);
    EXPECT_FALSE(EmptyCircuit());
    EXPECT_EQ(Sheet.MainWnd, before);
}

TEST_F(StartedEditor, SaveOfAnUntitledCircuitAsksForAName)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    SetReplyPath(&Files.FileName, (dir + "/untitled.cir").c_str());
    int asked = 0;
    plat_set_modal_hook([&](HWND) { asked++; });
    USERMenuCommand(App.MainhWnd, 4006);
    plat_set_modal_hook(nullptr);
    EXPECT_EQ(asked, 1) << "the save dialog, cancelled";
    EXPECT_FALSE(fs::exists(dir + "/untitled.cir"));
    // Under a name of its own the circuit is written at once.
    SetReplyPath(&Files.FileName, (dir + "/mine.cir").c_str());
    USERMenuCommand(App.MainhWnd, 4006);
    EXPECT_TRUE(fs::exists(dir + "/mine.cir"));
    EXPECT_EQ(Circuit.Changes, 0);
}

TEST_F(StartedEditor, ExitWithoutChangesEndsWithoutAsking)
{
    plat_clear_message_boxes();
    PostMessage(App.MainhWnd, WM_COMMAND, cmdExit, 0);
    EXPECT_EQ(EditorMessageLoop(), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(Circuit.ObjListHead, nullptr) << "the lists are freed";
    EXPECT_FALSE(Sheet.IsMainWnd) << "the circuit window went before the lists";
}

// Exit with unsaved changes asks as closing the frame does: Cancel keeps
// the program running, Yes saves and exits, No exits and writes nothing.
TEST_F(StartedEditor, ExitWithChangesFollowsTheAnswer)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    SetReplyPath(&Files.FileName, (dir + "/kept.cir").c_str());
    plat_clear_message_boxes();
    plat_answer_message_box("Save changes", IDCANCEL);
    PostMessage(App.MainhWnd, WM_COMMAND, cmdExit, 0);
    Pump();
    EXPECT_EQ(boxes().size(), 1u);
    ASSERT_TRUE(IsWindow(App.MainhWnd)) << "Cancel keeps the program running";
    EXPECT_FALSE(EmptyCircuit());
    EXPECT_FALSE(fs::exists(dir + "/kept.cir"));
    plat_clear_message_boxes();
    plat_answer_message_box("Save changes", IDYES);
    PostMessage(App.MainhWnd, WM_COMMAND, cmdExit, 0);
    EXPECT_EQ(EditorMessageLoop(), 0);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_FALSE(IsWindow(App.MainhWnd));
    EXPECT_TRUE(fs::exists(dir + "/kept.cir")) << "Yes saves and exits";
}

TEST_F(StartedEditor, ExitAnsweredNoLeavesTheFileAlone)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    SetReplyPath(&Files.FileName, (dir + "/dropped.cir").c_str());
    plat_clear_message_boxes();
    plat_answer_message_box("Save changes", IDNO);
    PostMessage(App.MainhWnd, WM_COMMAND, cmdExit, 0);
    EXPECT_EQ(EditorMessageLoop(), 0);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_FALSE(IsWindow(App.MainhWnd));
    EXPECT_FALSE(fs::exists(dir + "/dropped.cir"));
}

TEST_F(StartedEditor, ClosingWithChangesFollowsTheAnswer)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    SetReplyPath(&Files.FileName, (dir + "/kept.cir").c_str());
    plat_answer_message_box("Save changes", IDCANCEL);
    PostMessage(App.MainhWnd, WM_CLOSE, 0, 0);
    Pump();
    ASSERT_TRUE(IsWindow(App.MainhWnd)) << "Cancel keeps the program running";
    EXPECT_FALSE(EmptyCircuit());
    EXPECT_FALSE(fs::exists(dir + "/kept.cir"));
    plat_answer_message_box("Save changes", IDYES);
    PostMessage(App.MainhWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(EditorMessageLoop(), 0);
    EXPECT_FALSE(IsWindow(App.MainhWnd));
    EXPECT_TRUE(fs::exists(dir + "/kept.cir")) << "Yes saves once and exits";
}

TEST_F(StartedEditor, ClosingWithNoLeavesTheFileAlone)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    SetReplyPath(&Files.FileName, (dir + "/dropped.cir").c_str());
    plat_answer_message_box("Save changes", IDNO);
    PostMessage(App.MainhWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(EditorMessageLoop(), 0);
    EXPECT_FALSE(IsWindow(App.MainhWnd));
    EXPECT_FALSE(fs::exists(dir + "/dropped.cir"));
}

// The circuit window's system menu gives Ctrl+F4 for Close, and the key,
// typed after a click on the window's caption has made it the current
// window, closes it as the item does: a changed circuit asks to save (Cancel keeps it, No closes it
// and writes nothing), an unchanged one closes at once; the frame stays. With no circuit window the
// key closes nothing.
TEST_F(StartedEditor, CtrlF4ClosesTheCircuitWindowAsItsSystemMenuSays)
{
    char item[40] = "";
    GetMenuString(GetSystemMenu(Sheet.MainWnd, FALSE), SC_CLOSE, item, sizeof item, MF_BYCOMMAND);
    EXPECT_STREQ(item, "&Close\tCtrl+F4");
    const auto typedInCircuitWindow = [this] {
        RECT r;
        GetWindowRect(Sheet.MainWnd, &r);
        plat_input_click((r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2);
        Pump();
        Stroke(VK_F4, true);
    };
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    SetReplyPath(&Files.FileName, (dir + "/dropped.cir").c_str());
    plat_clear_message_boxes();
    plat_answer_message_box("Save changes", IDCANCEL);
    typedInCircuitWindow();
    EXPECT_EQ(boxes().size(), 1u);
    ASSERT_TRUE(Sheet.IsMainWnd) << "Cancel keeps the circuit";
    EXPECT_FALSE(EmptyCircuit());
    plat_answer_message_box("Save changes", IDNO);
    typedInCircuitWindow();
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_FALSE(Sheet.IsMainWnd);
    EXPECT_TRUE(IsWindow(App.MainhWnd)) << "the frame stays";
    EXPECT_FALSE(fs::exists(dir + "/dropped.cir"));

    // A new, unchanged circuit closes without a question.
    Stroke('N', true);
    ASSERT_TRUE(Sheet.IsMainWnd);
    typedInCircuitWindow();
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_FALSE(Sheet.IsMainWnd);
    Stroke(VK_F4, true);
    EXPECT_TRUE(IsWindow(App.MainhWnd)) << "the frame is closed by Alt+F4 only";
}

TEST_F(StartedEditor, OptionCommandsFlipTheirSettingsAndMarks)
{
    struct {
        int id;
        BOOL *option;
    } options[] = {{4054, &Settings.RepeatOn},         {4055, &Settings.AutoRefresh},
                   {4056, &Settings.fAutoDesignation}, {4059, &Sheet.ArrowWire},
                   {4089, &Settings.PinDots},          {4090, &Settings.BusLabels},
                   {4091, &Settings.PageBreaks},       {4092, &Settings.fShowNodeNumbers},
                   {4093, &Settings.fPropDelays}};
    for (auto &o : options) {
        BOOL before = *o.option;
        USERMenuCommand(App.MainhWnd, o.id);
        EXPECT_EQ(*o.option, !before) << o.id;
        EXPECT_EQ(Checked(o.id), !before) << o.id;
        USERMenuCommand(App.MainhWnd, o.id);
        EXPECT_EQ(*o.option, before) << o.id;
        EXPECT_EQ(Checked(o.id), (bool)before) << o.id;
    }
}

TEST_F(StartedEditor, CopyOfASelectedMacroPackageAsksFirst)
{
    ObjListNode *package = PlaceDevice("AND", 100, 100);
    Circuit.MacroObjListPtr = package;
    SelectObjects(package);
    plat_answer_message_box("package will not", IDNO);
    USERMenuCommand(App.MainhWnd, 4021);
    EXPECT_EQ(boxes().back().caption, "WARNING");
    EXPECT_EQ(Selection.selObjectList->item, package) << "No ends the command";
    plat_answer_message_box("package will not", IDYES);
    USERMenuCommand(App.MainhWnd, 4021);
    EXPECT_EQ(Selection.selObjectList, nullptr) << "Yes deselects the package";
    EXPECT_FALSE(package->flags & ifSelected);
    Circuit.MacroObjListPtr = nullptr;
}

TEST_F(StartedEditor, ExportWaveformsNeedsTheWaveformWindow)
{
    USERMenuCommand(App.MainhWnd, 4010);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().caption, "ERROR");
    EXPECT_EQ(boxes().back().text.rfind("You must open the wave window", 0), 0u);
}

namespace {

HFONT fontBefore;
bool oldFontAliveAtSetFont;
WNDPROC editProc;
LRESULT recordSetFont(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_SETFONT) {
        LOGFONT probe;
        oldFontAliveAtSetFont = GetObject(fontBefore, sizeof probe, &probe) != 0;
    }
    return CallWindowProc(editProc, w, m, wp, lp);
}

} // namespace

TEST_F(StartedEditor, SelectFontGivesTheNewFontBeforeDeletingTheOld)
{
    // A text field being typed, then Select Font with the dialog's OK.
    IBeamClick(POINT{100, 100});
    ASSERT_NE(TextEdit.TEXTWND, nullptr);
    editProc = (WNDPROC)SetWindowLong(TextEdit.TEXTWND, GWL_WNDPROC, (LONG_PTR)recordSetFont);
    fontBefore = TextEdit.hTextFont;
    plat_input_key(VK_RETURN, TRUE, 0);
    plat_input_key(VK_RETURN, FALSE, 0);
    USERMenuCommand(App.MainhWnd, 4045);
    EXPECT_TRUE(oldFontAliveAtSetFont);
    LOGFONT probe;
    EXPECT_EQ(GetObject(fontBefore, sizeof probe, &probe), 0) << "deleted afterwards";
    ASSERT_EQ(GetObject(TextEdit.hTextFont, sizeof probe, &probe), (int)sizeof probe);
    EXPECT_EQ(probe.lfHeight, TextEdit.lf.lfHeight) << "the chosen font";
    EXPECT_EQ(SendMessage(TextEdit.TEXTWND, WM_GETFONT, 0, 0), (LRESULT)TextEdit.hTextFont);
    DisposeOfTextWnd();
}

// Circuit information (Ctrl+I) on the demo: in the box as shown, each line's
// figure ends where every other figure ends, clear of the longest label.
TEST_F(StartedEditor, CircuitInformationFiguresLineUp)
{
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen,
                              (std::string(PKG_SOURCE_DIR) + "/examples/counter.cir").c_str()),
              "");
    Pump();
    std::vector<int> rightmost, gaps;
    bool shown = false;
    plat_set_modal_hook([&](HWND box) {
        if (shown) return;
        shown = true;
        RECT client, ok;
        GetClientRect(box, &client);
        POINT origin{0, 0};
        ClientToScreen(box, &origin);
        GetWindowRect(GetDlgItem(box, IDOK), &ok);
        uint32_t face = plat_screen_pixel(origin.x + 1, origin.y + 1);
        // Rows of ink above the button, gathered into lines of text.
        int left = origin.x + 1, right = origin.x + client.right - 1;
        bool inLine = false;
        for (int y = origin.y + 1; y < ok.top - 2; y++) {
            std::vector<int> ink;
            for (int x = left; x < right; x++)
                if (plat_screen_pixel(x, y) != face) ink.push_back(x);
            if (ink.empty()) {
                inLine = false;
                continue;
            }
            if (!inLine) rightmost.push_back(0), gaps.push_back(0);
            inLine = true;
            rightmost.back() = std::max(rightmost.back(), ink.back());
            for (size_t i = 1; i < ink.size(); i++)
                gaps.back() = std::max(gaps.back(), ink[i] - ink[i - 1]);
        }
        plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
    });
    Stroke('I', true);
    plat_set_modal_hook(nullptr);
    ASSERT_TRUE(shown);
    ASSERT_EQ(rightmost.size(), 8u) << "eight lines";
    for (size_t i = 1; i < rightmost.size(); i++)
        EXPECT_NEAR(rightmost[i], rightmost[0], 2)
            << "line " << i << "'s figure ends where the first's does";
    for (size_t i = 0; i < gaps.size(); i++)
        EXPECT_GE(gaps[i], 16) << "line " << i << " keeps its figure clear of its label";
}

// The window list follows the View menu's own items: Close takes the list's
// separator and the circuit window's item away and leaves every item of the
// menu, New puts them back behind the menu's last item.
TEST_F(StartedEditor, CloseAndNewKeepTheViewMenuApartFromTheWindowList)
{
    HMENU view = GetSubMenu(GetMenu(App.MainhWnd), 4);
    ASSERT_NE(view, nullptr);
    auto lastIds = [&](int n) {
        std::vector<UINT> ids;
        for (int i = GetMenuItemCount(view) - n; i < GetMenuItemCount(view); i++)
            ids.push_back(GetMenuItemID(view, i));
        return ids;
    };
    // A separator reads as id 0.
    int own = GetMenuItemCount(view) - 2;
    ASSERT_EQ(lastIds(2), (std::vector<UINT>{0, cmdCircuitWindow}));
    UINT last = GetMenuItemID(view, own - 1);
    USERMenuCommand(App.MainhWnd, cmdClose);
    ASSERT_FALSE(Sheet.IsMainWnd);
    EXPECT_EQ(GetMenuItemCount(view), own);
    EXPECT_EQ(lastIds(1), (std::vector<UINT>{last}));
    USERMenuCommand(App.MainhWnd, cmdNew);
    ASSERT_TRUE(Sheet.IsMainWnd);
    EXPECT_EQ(lastIds(3), (std::vector<UINT>{last, 0, cmdCircuitWindow}));
}

// The circuit window's title ends with the zoom from the start, after New
// and after the macro button makes a window where none was, as every later
// title does (none of the three reads "UNTITLED.CIR(1)").
TEST_F(StartedEditor, ANewCircuitsTitleShowsItsZoom)
{
    auto title = [] {
        char text[300] = "";
        GetWindowText(Sheet.MainWnd, text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(title(), "UNTITLED.CIR 100%(1)") << "at the start";
    ASSERT_TRUE(PlaceLikeMenu("AND", 100, 100));
    SetCircuitScale(200);
    UpdateCircuitTitle();
    ASSERT_EQ(title(), "UNTITLED.CIR 200%(1)");
    plat_answer_message_box("Save changes", IDNO);
    IndicateChange();
    PostMessage(App.MainhWnd, WM_COMMAND, cmdNew, 0);
    Pump();
    EXPECT_EQ(title(), "UNTITLED.CIR 200%(1)");
    PostMessage(App.MainhWnd, WM_COMMAND, cmdClose, 0);
    Pump();
    ASSERT_FALSE(Sheet.IsMainWnd);
    PostMessage(App.MainhWnd, WM_COMMAND, cmdMacroButton, 0);
    Pump(); // the Define New Macro dialog is left, and cancelled
    ASSERT_TRUE(Sheet.IsMainWnd);
    EXPECT_EQ(title(), "UNTITLED.CIR 200%(1)");
}
