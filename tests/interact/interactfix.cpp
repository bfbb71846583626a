// Fixtures of the interaction tests: the circuit window in a frame whose
// commands are recorded, hooks that record what the editing asks of the
// layers above, and real mouse input posted in view coordinates.
#include "interactfix.h"

#include "digital/simctl.h"
#include "model/faults.h"
#include "model/hooks.h"
#include "model/library.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/place.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "win_dlg.h"

#include <cstdlib>
#include <cstring>

// Builds the stage on which the interaction tests run and records what the editing code does to
// its surroundings. Tests queue mouse, key and menu input, let Run dispatch it, then read the
// outcome from rec and the circuit. The hooks and the frame procedure are plain functions without
// a fixture pointer, so they share their state through this global, which SetUp resets for the
// next test. A device choice goes from MenuId through a posted command to MenuCommand, which hands
// the id to SelectDevice.
Recorded rec;

namespace {

// The procedure the frame had before SetUp replaced it; RecordingFrame passes on to it whatever is
// not a command.
WNDPROC frameProc;

LRESULT RecordingFrame(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_COMMAND) {
        rec.commands.push_back(static_cast<int>(LOWORD(wp)));
        // With cancelBusDialogs set, these two commands raise the sheet's cancel flag as they
        // arrive, as if the user had cancelled.
        if (rec.cancelBusDialogs && (LOWORD(wp) == 4034 || LOWORD(wp) == 4035))
            Sheet.fCancelBusWire = TRUE;
        return 0;
    }
    return CallWindowProc(frameProc, w, m, wp, lp);
}

// A budget for allocation failures: with rec.calloc at 1 the first call succeeds and lowers it to
// 0, and later calls return null until a test resets it. A negative value is not counted down, so
// nothing fails.
void *CountedCalloc(size_t count, size_t size)
{
    if (rec.calloc == 0) return nullptr;
    if (rec.calloc > 0) rec.calloc--;
    return std::calloc(count, size);
}

// The library's items on the test's frame: the application builds its menus
// above the sheet, and the sheet places a device from its item's text, so
// the fixture gives the frame one popup holding every item, in the order and
// with the marks the application's menus have.
HMENU libraryPopup;
// Both the number of items and the highest id, since ids run from 1 without gaps.
int libraryItems;

void putLibraryItems(HWND frame)
{
    HMENU bar = GetMenu(frame);
    if (!bar) {
        bar = CreateMenu();
        SetMenu(frame, bar);
    }
    // RemoveMenu detaches a popup without freeing it, so DestroyMenu has to follow. Rebuilding
    // from scratch picks up records added since the last call.
    if (libraryPopup) {
        RemoveMenu(bar, (UINT)(UINT_PTR)libraryPopup, MF_BYCOMMAND);
        DestroyMenu(libraryPopup);
    }
    libraryPopup = CreatePopupMenu();
    libraryItems = 0;
    for (ObjLibNode *lib = Circuit.ObjLibListHead->next; lib != Circuit.ObjLibListHead;
         lib = lib->next) {
        // Skipped before the count goes up, so such a record uses no id.
        if (NameEndsWith(lib->name, '-')) continue;
        char text[kNameLen + 2];
        // One character stands before the name whatever the origin; MenuId relies on that when it
        // compares from text + 1.
        text[0] = lib->origin == loCircuitMacro  ? '*'
                  : lib->origin == loSymbolMacro ? (char)0xA4
                                                 : ' ';
        StrMinusTildeCpy(text + 1, lib->name);
        libraryItems++;
        // A record with a negative menuId gets an item and uses up a number, but keeps its
        // negative value.
        if (lib->menuId >= 0) lib->menuId = (int16_t)libraryItems;
        AppendMenu(libraryPopup, MF_STRING, (UINT_PTR)libraryItems, text);
    }
    AppendMenu(bar, MF_POPUP, (UINT_PTR)libraryPopup, "L1");
}

bool MenuCommand(HWND, int id)
{
    // Until a popup is built libraryItems is 0, so any id is refused.
    if (id < 1 || id > libraryItems) return false;
    SelectDevice(id);
    return true;
}

void InstallHooks()
{
    SheetHooks.app.menuCommand = MenuCommand;
    SheetHooks.app.setOpenDim = [] { rec.openDims++; };
    SheetHooks.app.runDialog = [](int kind) {
        rec.dialogs.push_back(kind);
        return rec.dialogResult;
    };
    SheetHooks.digital.simRunning = [] { return rec.running ? TRUE : FALSE; };
    SheetHooks.digital.holdPushButton = [](ObjListNode *d) { rec.held = d; };
    SheetHooks.digital.restoreNodeNumbers = [] { rec.restores++; };
    SheetHooks.digital.adjustNodeNumbersForSwitches = [] { rec.adjusts++; };
    SheetHooks.digital.toggleNodeState = [] { rec.toggles++; };
    SheetHooks.digital.addScopeRecord = [](ObjListNode *, bool) {
        // A full list answers -1 and leaves both counters alone. Removing a record later lowers
        // the count but gives no room back.
        if (rec.scopeRoom == 0) return -1;
        rec.scopeRoom--;
        rec.scopeRecords++;
        return 1;
    };
    SheetHooks.digital.removeScopeRecord = [](bool) { rec.scopeRecords--; };
    ModelHooks.digital.setSimVarsToStopped = [] { rec.stops++; };
}

} // namespace

void InteractTest::SetUp()
{
    SheetTest::SetUp();
    DigitalResetState();
    // Busy waits of the editing read the clock: each reading moves it on.
    plat_clock_virtual(1000, 1);
    std::string err;
    ASSERT_TRUE(plat_load_resources(PKG_SOURCE_DIR "/editor/resources/sheet.res", &err)) << err;
    ASSERT_TRUE(plat_load_resources(PKG_SOURCE_DIR "/editor/resources/model.res", &err)) << err;
    rec = Recorded{};
    // With the handle cleared, the first putLibraryItems of a test has no old popup to remove.
    libraryPopup = nullptr;
    libraryItems = 0;
    EditorFaults.sheetCalloc = CountedCalloc;
    for (int i = 0; i < 20; i++)
        plat_answer_message_box("", IDOK);
    plat_clear_message_boxes();
    OpenCircuitWindow();
    // The old procedure must be read before the new one is set; otherwise frameProc would be
    // RecordingFrame itself, which would call itself without end.
    frameProc = (WNDPROC)GetWindowLong(frame, GWL_WNDPROC);
    SetWindowLong(frame, GWL_WNDPROC, (LONG_PTR)RecordingFrame);
    InstallHooks();
    Run();
}

void InteractTest::TearDown()
{
    PurgeSelObjectList(true);
    PurgeSelWireList(true);
    plat_clear_message_boxes();
    SheetTest::TearDown();
}

POINT InteractTest::Screen(int x, int y)
{
    return ViewToScreen(x, y);
}

void InteractTest::MoveTo(int x, int y)
{
    POINT p = Screen(x, y);
    plat_input_mouse_move(p.x, p.y);
}

// Presses at the pointer's last position, so a MoveTo has to come first.
void InteractTest::Down()
{
    plat_input_mouse_button(0, TRUE);
}

void InteractTest::Up()
{
    plat_input_mouse_button(0, FALSE);
}

void InteractTest::ClickAt(int x, int y)
{
    MoveTo(x, y);
    Down();
    Up();
}

void InteractTest::DoubleClickAt(int x, int y)
{
    ClickAt(x, y);
    // 50 ms lies within the 250 ms that make two presses a double-click, and the pointer stays put
    // between them.
    Later(50);
    Down();
    Up();
}

void InteractTest::Key(int vk)
{
    plat_input_key(vk, TRUE, 0);
    plat_input_key(vk, FALSE, 0);
}

void InteractTest::Later(int ms)
{
    plat_clock_advance(ms);
}

void InteractTest::Run()
{
    plat_run_until_idle();
}

// Builds the menu anew and searches it by the name without its tildes. On failure the test is
// marked failed and 0 comes back, which is no item's id and which MenuCommand refuses.
int InteractTest::MenuId(const char *libName)
{
    putLibraryItems(frame);
    char wanted[kNameLen + 2];
    StrMinusTildeCpy(wanted, libName);
    for (int id = 1; id <= libraryItems; id++) {
        char text[32] = {};
        GetMenuString(GetMenu(frame), static_cast<UINT>(id), text, sizeof text, MF_BYCOMMAND);
        if (std::strcmp(text + 1, wanted) == 0) return id;
    }
    ADD_FAILURE() << libName << " has no menu item";
    return 0;
}

// The menu is built at once, but the command is posted, so SelectDevice does not start until the
// queue is dispatched and can then find the clicks queued after it.
void InteractTest::ChooseDevice(const char *libName)
{
    PostMessage(Sheet.MainWnd, WM_COMMAND, static_cast<WPARAM>(MenuId(libName)), 0);
}

Points Vertices(const WireListNode *w)
{
    Points v;
    for (const XYPair *p = w->vertices; p; p = p->next)
        v.push_back({p->x, p->y});
    return v;
}

std::vector<std::string> TakeMessageBoxes()
{
    std::vector<std::string> texts;
    for (const PlatMessageBoxRecord &r : plat_message_boxes())
        texts.push_back(r.caption + "\t" + r.text);
    // The texts are copied out first, since clearing drops the records. One new OK answer is then
    // queued for each box taken.
    plat_clear_message_boxes();
    for (size_t i = 0; i < texts.size(); i++)
        plat_answer_message_box("", IDOK);
    return texts;
}
