// Menu and tool state on an empty and on a loaded circuit, during a run and
// in analog mode; greyed items and disabled buttons send nothing; the tool
// commands, the scope probe and fitting the circuit to the window.
#include "appfix.h"

#include "app/app.h"
#include "app/commands.h"
#include "app/libmenus.h"
#include "app/menustate.h"
#include "btndeck.h"
#include "digital/scope.h"
#include "digital/simctl.h"
#include "digital/stimulus.h"
#include "model/cirfile.h"
#include "model/devdata.h"
#include "model/fileio.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/copypaste.h"
#include "schematic/devdraw.h"
#include "schematic/devgeom.h"
#include "schematic/extent.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

#include <cstring>
#include <memory>

namespace {

// Items greyed on an empty circuit with the circuit window open, and the
// items a placed device (no selection, no scope) enables again.
const int kGreyWhenEmpty[] = {4006, 4007, 4009, 4012, 4015, 4016, 4026, 4027, 4033, 4058,
                              4063, 4065, 4066, 4077, 4078, 4079, 4080, 4081, 4088};
// These stay grey on an empty circuit and also after one device is placed, since placing alone
// selects nothing. Both of the first two tests walk this list.
const int kGreyWithoutSelection[] = {4019, 4020, 4021, 4022, 4023, 4024, 4025, 4030, 4031,
                                     4032, 4034, 4035, 4036, 4038, 4039, 4040, 4041, 4042,
                                     4043, 4044, 4047, 4048, 4049, 4050, 4094, 4067};
// Open applies to an editor that is not running: 4001, 4002, 4061, 4062 and 4076 are in this list,
// yet the digital run test expects them greyed.
const int kAlwaysOpen[] = {4000, 4001, 4002, 4003, 4053, 4054, 4055, 4056, 4057, 4060,
                           4061, 4062, 4076, 4082, 4085, 4086, 4087, 4089, 4099};

// How many items of all the library menus are greyed.
int greyedLibraryItems()
{
    int n = 0;
    // Item ids start at 1 and LastItemNum is itself an id, so a result equal to LastItemNum means
    // that the whole library is greyed and 0 means that none of it is.
    for (int id = 1; id <= LibMenus.LastItemNum; id++)
        n += Greyed(id);
    return n;
}

} // namespace

TEST_F(StartedEditor, EmptyCircuitGreysWhatNeedsACircuit)
{
    for (int id : kGreyWhenEmpty)
        EXPECT_TRUE(Greyed(id)) << id;
    for (int id : kGreyWithoutSelection)
        EXPECT_TRUE(Greyed(id)) << id;
    for (int id : kAlwaysOpen)
        EXPECT_FALSE(Greyed(id)) << id;
    // Guards the count below, which would also be 0 if no library menus had been loaded.
    ASSERT_GT(LibMenus.LastMenuNum, 1);
    EXPECT_EQ(greyedLibraryItems(), 0) << "library items while the circuit window is open";
    EXPECT_TRUE(Greyed(4012)) << "nothing to print";
    EXPECT_TRUE(Greyed(4013));
}

TEST_F(StartedEditor, ALoadedCircuitEnablesTheCircuitCommands)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    for (int id : kGreyWhenEmpty) {
        // The expected state is computed per id, so 4081 is checked for staying grey while the
        // other ids are checked for opening.
        bool stays = id == 4081; // no scope device
        EXPECT_EQ(Greyed(id), stays) << id;
    }
    for (int id : kGreyWithoutSelection)
        EXPECT_TRUE(Greyed(id)) << id;
    // A scope device makes Waveforms available once the scope list holds it.
    ASSERT_TRUE(PlaceDevice("Scope Probe~", 200, 100));
    // The order matters: SetOpenDim judges Waveforms by the scope list, so the list has to be
    // rebuilt before the menu state is refreshed.
    BuildScopeList();
    SetOpenDim();
    EXPECT_FALSE(Greyed(cmdWaveforms));
}

TEST_F(StartedEditor, AnalogModeGreysStepAndTrace)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    // The command is a toggle. This call enters analog mode and the same call further down leaves
    // it, so the item text and the greying are checked in both directions.
    USERMenuCommand(App.MainhWnd, cmdSimMode);
    EXPECT_TRUE(Settings.fAnalogMode);
    EXPECT_EQ(ItemText(cmdSimMode), "Analog &Mode");
    EXPECT_TRUE(Checked(cmdSimMode));
    EXPECT_TRUE(Greyed(4078));
    EXPECT_TRUE(Greyed(4080));
    // Run stays available in analog mode; only its neighbours 4078 and 4080 are closed.
    EXPECT_FALSE(Greyed(4079));
    USERMenuCommand(App.MainhWnd, cmdSimMode);
    EXPECT_EQ(ItemText(cmdSimMode), "Digital &Mode");
    EXPECT_FALSE(Greyed(4078));
}

TEST_F(StartedEditor, ADigitalRunLeavesOnlyTheRunCommands)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    // Picks a tool that a run does not allow, so that the fallback to Arrow below is a real change
    // of state.
    USERMenuCommand(App.MainhWnd, 4061);
    EXPECT_EQ(Sheet.ActiveTool, toolWire);
    // Only the flag is set and no simulation is started. SetOpenDim reads the flag, so it has to
    // be called after each change before menus, toolbar and active tool follow.
    DigitalRun.simRunning = TRUE;
    SetOpenDim();
    EXPECT_EQ(Sheet.ActiveTool, toolArrow) << "the Wire tool falls back to Arrow";
    EXPECT_TRUE(Checked(cmdArrow));
    for (int id : {4001, 4002, 4006, 4020, 4030, 4046, 4061, 4062, 4063, 4076, 4084, 4094})
        EXPECT_TRUE(Greyed(id)) << id;
    // Arrow (4060) stays open while the other tools close, which is what makes it a valid tool to
    // fall back to.
    for (int id : {4053, 4055, 4029, 4058, 4082, 4085, 4086, 4087, 4088, 4093, 4099, 4060})
        EXPECT_FALSE(Greyed(id)) << id;
    ASSERT_GT(LibMenus.LastMenuNum, 1);
    // With ids counted from 1, equality with the last id proves that each library item is grey,
    // not just some.
    EXPECT_EQ(greyedLibraryItems(), LibMenus.LastItemNum) << "no placing during a run";
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, 4079), 1) << "the Run button shows the run";
    // Clearing the flag and refreshing must undo the greying completely; the Wire command and the
    // library items stand for the rest.
    DigitalRun.simRunning = FALSE;
    SetOpenDim();
    EXPECT_FALSE(Greyed(4061));
    EXPECT_EQ(greyedLibraryItems(), 0) << "every library menu open again";
}

TEST_F(StartedEditor, ToolsThatAnEmptyCircuitCannotUseFallBackToArrow)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    // Zoom is greyed on an empty circuit, so a device has to be placed before this command can
    // select it.
    USERMenuCommand(App.MainhWnd, 4065);
    EXPECT_EQ(Sheet.ActiveTool, toolZoom);
    EXPECT_EQ(Drawing.hMainCursor, Drawing.IDC_ZoomIn);
    DisposeOfCircuit();
    // The fallback is expected after this refresh: it finds the Zoom command greyed and replaces
    // the tool that is still active.
    SetOpenDim();
    EXPECT_EQ(Sheet.ActiveTool, toolArrow);
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, cmdArrow), 1);
}

TEST_F(StartedEditor, ToolCommandsSetToolCursorAndMarks)
{
    // Delete, Zoom and Probe (4063, 4065, 4066) are greyed without a device, so the table below
    // needs one in the circuit.
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    // Each row ties a command to the tool number, the cursor and the marks it must produce. Arrow
    // comes last, so the loop ends on the default tool.
    struct {
        int id;
        int16_t tool;
        HCURSOR cursor;
    } tools[] = {
        {4061, toolWire, LoadCursor(nullptr, IDC_CROSS)},
        {4062, 4, LoadCursor(nullptr, IDC_IBEAM)},
        {4063, toolDelete, App.IDC_Delete},
        {4064, 9, App.IDC_NameTool},
        {4065, toolZoom, Drawing.IDC_ZoomIn},
        {4066, toolProbe, Stimulus.IDC_Probe},
        {4060, toolArrow, LoadCursor(nullptr, IDC_ARROW)},
    };
    for (auto &t : tools) {
        USERMenuCommand(App.MainhWnd, t.id);
        EXPECT_EQ(Sheet.ActiveTool, t.tool) << t.id;
        EXPECT_EQ(Drawing.hMainCursor, t.cursor) << t.id;
        EXPECT_TRUE(Checked(t.id)) << t.id;
        EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, (UINT)t.id), 1) << t.id;
        // Checks the whole range of tool commands, so a check mark left behind by the previous
        // row's tool is caught as well.
        for (int other = cmdArrow; other <= cmdBubbleDown; other++)
            if (other != t.id) {
                EXPECT_FALSE(Checked(other)) << other << " beside " << t.id;
            }
    }
}

TEST_F(StartedEditor, PinToolsShowTheToolboxAndArrowHidesIt)
{
    // The pin tools belong to the package of a macro being defined.
    ObjListNode *package = PlaceDevice("AND", 100, 100);
    // A non-null package pointer is what opens the pin tools. An ordinary AND gate serves here,
    // and the pointer is set back to null later in the test.
    Circuit.MacroObjListPtr = package;
    SetOpenDim();
    EXPECT_FALSE(Greyed(cmdPinLeft));
    EXPECT_FALSE(Greyed(cmdPinToolbox));
    USERMenuCommand(App.MainhWnd, 4069);
    EXPECT_EQ(Sheet.ActiveTool, 11);
    EXPECT_TRUE(Settings.fToolBox);
    EXPECT_TRUE(IsWindowVisible(App.hToolBox));
    EXPECT_TRUE(Checked(4069));
    EXPECT_EQ(Drawing.hMainCursor, App.IDC_PinTool);
    // The pin tool is active but has no button on the toolbar, so Arrow stays pressed there
    // although it is not the current tool.
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, cmdArrow), 1) << "a toolbox id leaves the toolbar alone";
    USERMenuCommand(App.MainhWnd, cmdArrow);
    EXPECT_FALSE(IsWindowVisible(App.hToolBox));
    EXPECT_FALSE(Settings.fToolBox);
    // Without the package the pin tools go grey and a current one falls back.
    USERMenuCommand(App.MainhWnd, cmdPinLeft);
    EXPECT_EQ(Sheet.ActiveTool, 10);
    Circuit.MacroObjListPtr = nullptr;
    SetOpenDim();
    EXPECT_TRUE(Greyed(cmdPinLeft));
    EXPECT_EQ(Sheet.ActiveTool, toolArrow);
}

TEST_F(StartedEditor, ToggleMenuItemsChecksOneOfARange)
{
    HMENU menu = FrameMenu();
    // The arguments are the menu, the first and last id of the range, and the id to check.
    ToggleMenuItems(menu, 4089, 4092, 4091);
    EXPECT_TRUE(Checked(4091));
    for (int id : {4089, 4090, 4092})
        EXPECT_FALSE(Checked(id)) << id;
    // A second call must move the mark: 4091 loses its check when 4090 gains it.
    ToggleMenuItems(menu, 4089, 4092, 4090);
    EXPECT_TRUE(Checked(4090));
    EXPECT_FALSE(Checked(4091));
}

TEST_F(StartedEditor, GreyedItemsAndDisabledButtonsSendNothing)
{
    CommandLog log;
    // Save, Run, Select All, Fit and Delete Items on an empty circuit: by
    // their keys and by the Run button.
    Stroke('S', true);
    Stroke(VK_F10);
    Stroke('A', true);
    Stroke(VK_F4);
    Stroke(VK_DELETE);
    // ToolBarButton takes a button's position on the bar, not a command id; 11 is Run and 9, used
    // below, is Reset.
    plat_input_click(ToolBarButton(11).x, ToolBarButton(11).y);
    Pump();
    // The streamed value is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(log.ids.empty()) << log.ids.front();
    // With a device placed the same keys and button send their commands.
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    Stroke('A', true);
    Stroke(VK_F4);
    // Comparing the whole vector checks the order too, and that each key sent its command exactly
    // once.
    EXPECT_EQ(log.ids, (std::vector<int>{4026, 4088}));
    log.ids.clear();
    plat_input_click(ToolBarButton(9).x, ToolBarButton(9).y); // Reset
    Pump();
    EXPECT_EQ(log.ids, (std::vector<int>{4077}));
}

TEST_F(StartedEditor, ScopeProbeRemovesEveryProbeAndEveryReferenceToIt)
{
    ObjListNode *gate = PlaceDevice("AND", 100, 100);
    ObjListNode *a = PlaceDevice("Scope Probe~", 0, 0);
    ObjListNode *b = PlaceDevice("Scope Probe~", 40, 0);
    ObjListNode *named = PlaceDevice("Scope Probe~", 80, 0);
    ASSERT_TRUE(gate && a && b && named);
    // The name decides what goes: the two scopes called "Probe" are removed by the command, while
    // the one renamed to Q1 stays.
    SaveDeviceData(a, "Probe", nullptr, nullptr, nullptr, nullptr);
    SaveDeviceData(b, "Probe", nullptr, nullptr, nullptr, nullptr);
    SaveDeviceData(named, "Q1", nullptr, nullptr, nullptr, nullptr);
    // One probe selected, one remembered by a copied device, one the keyboard device.
    SelectObjects(a);
    SelectObjects(gate);
    // The zeroed node is linked in behind the clipboard's list head by hand, so its clone pointer
    // is a reference to b from outside the circuit. It must survive the command, because it is
    // read again afterwards.
    auto *copy = (ObjListNode *)std::calloc(1, sizeof(ObjListNode));
    copy->clone = b;
    copy->next = Clipboard.copyObjectListHead;
    Clipboard.copyObjectListHead->next = copy;
    Selection.KeyNodePtr = b;
    BuildScopeList();
    // The pointer has to be set before the command, otherwise finding it null afterwards would
    // prove nothing.
    ASSERT_NE(Scopes.ScopeProbePtr, nullptr);
    // The change counter is compared relative to this value: two removed probes must raise it by
    // exactly 2.
    int32_t changes = Circuit.Changes;

    USERMenuCommand(App.MainhWnd, 4058);
    int left = 0;
    // The device list is a ring closed by its head node, so the walk ends on returning to the
    // head, not on null.
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        EXPECT_NE(d, a);
        EXPECT_NE(d, b);
        left++;
    }
    EXPECT_EQ(left, 2) << "the gate and the scope named Q1 stay";
    EXPECT_EQ(Circuit.Changes, changes + 2);
    // Probe a was selected together with the gate. Its entry must be gone and the gate's must
    // remain as the only one.
    ASSERT_NE(Selection.selObjectList, nullptr);
    EXPECT_EQ(Selection.selObjectList->item, gate);
    EXPECT_EQ(Selection.selObjectList->next, nullptr);
    EXPECT_EQ(copy->clone, nullptr);
    EXPECT_EQ(Selection.KeyNodePtr, nullptr);
    EXPECT_EQ(Scopes.ScopeProbePtr, nullptr);
    EXPECT_FALSE(Checked(4058));
    DeselectObject(gate);
}

TEST_F(StartedEditor, FitToWindowZoomsTheRubberBandIntoTheWindow)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    // The band is 10 by 10 units, small enough that the fitting scale exceeds the 2000 % limit.
    // The offsets then equal the band's top left corner, 300 and 200.
    Selection.selectRect = RECT{300, 200, 310, 210};
    USERMenuCommand(App.MainhWnd, 4088);
    EXPECT_EQ(View.CircuitScale, 2000) << "a 10 x 10 target clamps the zoom";
    EXPECT_EQ(View.XOffset, 300);
    EXPECT_EQ(View.YOffset, 200);
    // A cleared rectangle shows that the band was used up, so a later fit does not zoom to it
    // again.
    EXPECT_EQ(Selection.selectRect.right, 0);
    USERMenuCommand(App.MainhWnd, 4087);
    EXPECT_EQ(View.CircuitScale, 100);
    EXPECT_EQ(View.XOffset, 0);
    EXPECT_EQ(View.YOffset, 0);
}

TEST_F(StartedEditor, ShiftWithTheZoomToolShowsTheZoomDirection)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    USERMenuCommand(App.MainhWnd, 4065);
    // SendMessage returns only after the window has handled the key, so the cursor can be read at
    // once without pumping messages.
    SendMessage(App.MainhWnd, WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_EQ(Drawing.hMainCursor, Drawing.IDC_ZoomOut);
    SendMessage(App.MainhWnd, WM_KEYUP, VK_SHIFT, 0);
    EXPECT_EQ(Drawing.hMainCursor, Drawing.IDC_ZoomIn);
    // The cursor is chosen from scale and Shift state together. At the lower limit holding Shift
    // gives the plain zoom cursor, and at the upper limit releasing it does.
    SetCircuitScale(10);
    SendMessage(App.MainhWnd, WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_EQ(Drawing.hMainCursor, Drawing.IDC_Zoom) << "no zooming out below 10 %";
    SetCircuitScale(2000);
    SendMessage(App.MainhWnd, WM_KEYUP, VK_SHIFT, 0);
    EXPECT_EQ(Drawing.hMainCursor, Drawing.IDC_Zoom) << "no zooming in above 2000 %";
}

// The circuit's extent holds its texts: F4 from 500 % brings the pulser's
// name into the window, and the exported picture of the low-pass example
// holds the capacitor's "100n".
TEST_F(StartedEditor, FitToWindowAndPicturesHoldTheCircuitsTexts)
{
    ObjListNode *pulser = PlaceLikeMenu("Pulser", 100, 100);
    ASSERT_TRUE(pulser);
    IndicateChange();
    const char *name = ShownDeviceName(pulser->lib, pulser);
    ASSERT_STREQ(name, "Pulser");
    // nameY is taken as the text's baseline relative to the device, so subtracting the font's
    // ascent gives the top edge of the letters.
    int nameTop = pulser->y + pulser->lib->nameY - Drawing.DeviceFontMetrics.tmAscent;
    RECT body;
    DetermineObjectsRect(pulser, pulser->x, pulser->y, &body, false);
    // Without this the test could pass on the body alone, since a fit that ignored the name would
    // still show everything.
    ASSERT_LT(nameTop, body.top) << "the name stands above the body";
    SetCircuitScale(500);
    Stroke(VK_F4);
    EXPECT_LE(View.YOffset, nameTop);
    RECT client;
    GetClientRect(Sheet.MainWnd, &client);
    // Converts the client height from pixels to circuit units: at 200 % a window 600 pixels high
    // shows 600 * 100 / 200 = 300 units, which must reach from the offset to the bottom of the
    // body.
    EXPECT_GE((client.bottom - client.top) * 100 / View.CircuitScale, body.bottom - View.YOffset);

    DisposeOfCircuit();
    // An empty string reports success; otherwise the text appears in the failure message.
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, PKG_SOURCE_DIR "/examples/lowpass.cir"), "");
    Pump();
    ObjListNode *cap = nullptr;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (std::strcmp(GetDeviceLabel(d), "100n") == 0) cap = d;
    ASSERT_TRUE(cap);
    ASSERT_TRUE(DeviceTextShown(cap, dtxLabel));
    int left, top, right, bottom;
    CircuitExtent(false, &left, &top, &right, &bottom);
    // The label box is relative to the device, so its position is added before comparing with the
    // extent.
    EXPECT_GE(right, cap->x + cap->s.labelBox.right);
    EXPECT_GE(bottom, cap->y + cap->s.labelBox.bottom + 2);
}

// States that confused: the print dialog of a one-page circuit offers page 1
// alone; Cancel in the printer set-up ends Print Setup (no second dialog);
// without a circuit window Revert and Merge are greyed, and Revert of a
// circuit never saved; Open cancelled with no circuit open leaves no empty
// window, and with a circuit open leaves that circuit as it was.
TEST_F(StartedEditor, CancelledCommandsLeaveNoStrayState)
{
    constexpr int kToPage = 1153;
    auto captions = std::make_shared<std::vector<std::string>>();
    auto toPage = std::make_shared<std::string>();
    // The hook is called with each modal window that waits for input. It notes the caption and
    // cancels the dialog, which would otherwise block the test. The shared pointers keep the
    // results alive for as long as the hook holds them.
    plat_set_modal_hook([captions, toPage](HWND waiting) {
        char text[100] = "";
        GetWindowText(waiting, text, sizeof text);
        captions->push_back(text);
        // Only a dialog with this control fills toPage; for the others GetDlgItem returns null and
        // the earlier text is kept.
        if (HWND to = GetDlgItem(waiting, kToPage)) {
            GetWindowText(to, text, sizeof text);
            *toPage = text;
        }
        // Posted, not sent, so the dialog handles Cancel in its own message loop after the hook
        // has returned.
        PostMessage(waiting, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(Greyed(4004)) << "Revert of UNTITLED.CIR";
    EXPECT_FALSE(Greyed(4005)) << "Merge into the new circuit";
    ASSERT_TRUE(PlaceLikeMenu("AND", 100, 100));
    IndicateChange();
    PostMessage(App.MainhWnd, WM_COMMAND, 4012, 0);
    Pump();
    ASSERT_EQ(captions->size(), 1u) << "the print dialog";
    EXPECT_EQ(*toPage, "1");
    DisposeOfCircuit();

    captions->clear();
    PostMessage(App.MainhWnd, WM_COMMAND, 4011, 0);
    Pump();
    // One caption means one dialog: a second one opened after Cancel would have been recorded by
    // the hook too.
    EXPECT_EQ(captions->size(), 1u) << "the printer set-up alone";

    USERMenuCommand(App.MainhWnd, 4003);
    ASSERT_FALSE(Sheet.IsMainWnd);
    EXPECT_TRUE(Greyed(4004)) << "Revert";
    EXPECT_TRUE(Greyed(4005)) << "Merge";

    captions->clear();
    Stroke('O', true);
    plat_set_modal_hook(nullptr);
    EXPECT_EQ(captions->size(), 1u) << "the file dialog";
    EXPECT_FALSE(Sheet.IsMainWnd) << "no empty UNTITLED window";

    USERMenuCommand(App.MainhWnd, 4001);
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, PKG_SOURCE_DIR "/examples/lowpass.cir"), "");
    Pump();
    SetOpenDim();
    EXPECT_FALSE(Greyed(4004)) << "Revert of a saved circuit";
    HWND window = Sheet.MainWnd;
    // Window handle and first device are remembered to compare identity later; a reload of the
    // same file would build new nodes even if the circuit looked alike.
    ObjListNode *first = Circuit.ObjListHead->next;
    ASSERT_NE(first, Circuit.ObjListHead);
    plat_set_modal_hook([captions](HWND waiting) {
        char text[100] = "";
        GetWindowText(waiting, text, sizeof text);
        captions->push_back(text);
        PostMessage(waiting, WM_COMMAND, IDCANCEL, 0);
    });
    captions->clear();
    Stroke('O', true);
    plat_set_modal_hook(nullptr);
    // A count of one also rules out a further question, such as one about saving, beside the file
    // dialog.
    ASSERT_EQ(captions->size(), 1u) << "the file dialog alone";
    EXPECT_EQ(captions->front(), "Open Circuit File");
    EXPECT_EQ(Sheet.MainWnd, window) << "the circuit window stays";
    EXPECT_EQ(Circuit.ObjListHead->next, first) << "and so does its circuit";
    EXPECT_NE(std::strstr(Files.FileName.path, "lowpass.cir"), nullptr) << Files.FileName.path;
}
