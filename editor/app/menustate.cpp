// Menu and tool state: which menu items and palette buttons are enabled and
// checked, the current tool, the scope probe and fitting the circuit into
// the circuit window.
#include "app/menustate.h"

#include "plot/plotrec.h"
#include "app/app.h"
#include "app/libmenus.h"
#include "btndeck.h"
#include "digital/scope.h"
#include "digital/simctl.h"
#include "digital/wave.h"
#include "model/devdata.h"
#include "model/fileio.h"
#include "model/library.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/copypaste.h"
#include "schematic/deleting.h"
#include "schematic/devdraw.h"
#include "schematic/extent.h"
#include "schematic/macropins.h"
#include "schematic/place.h"
#include "schematic/print.h"
#include "schematic/sheet.h"
#include "schematic/select.h"
#include "schematic/textfield.h"
#include "schematic/undo.h"
#include "plot/plotwin.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

// MF_BYCOMMAND makes Windows look for the id in the popups below the given menu as well, so
// callers can pass the whole menu bar.
void enable(HMENU menu, UINT id, bool on)
{
    EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}
// Only takes items away. Callers that want an item back have to enable it themselves, which is why
// the Set...Dim functions depend on the order of their steps.
void grey(HMENU menu, std::initializer_list<UINT> ids)
{
    for (UINT id : ids)
        enable(menu, id, false);
}
// Both ends are included, so the result depends on the numeric order of the command ids: a new id
// placed between first and last is switched along with the rest.
void enableRange(HMENU menu, UINT first, UINT last, bool on)
{
    for (UINT id = first; id <= last; id++)
        enable(menu, id, on);
}
void check(HMENU menu, UINT id, bool on)
{
    CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

bool stepPending()
{
    return DigitalRun.StepCount > 0;
}
bool circuitEmpty()
{
    return EmptyCircuit();
}
// The scope list is circular around a head node, so a head that points to itself means no scopes.
// A head not yet created counts as empty too.
bool scopeListEmpty()
{
    return !Scopes.ScopeListHead || Scopes.ScopeListHead->next == Scopes.ScopeListHead;
}

// Gives -1 when no device is selected. dimSelectionItems hands that value on to DevTypeOf and
// IsMacroType untested, so both have to accept it.
int16_t firstSelectedType()
{
    ObjListNode *d = FirstSelectedDevice();
    return d ? d->type : -1;
}

// Some device of the selection list is a macro device.
bool macroInSelection()
{
    // Unlike the circular device lists, the selection list has no head node and ends at null.
    for (SelNode *n = Selection.selObjectList; n; n = n->next)
        if (IsMacroType(((ObjListNode *)n->item)->type)) return true;
    return false;
}

// A digital run, or the analog simulator running: the circuit takes no edit.
bool running()
{
    return DigitalRun.simRunning || AnalogRunActive();
}

// The Arrow tool in place of one the state no longer allows; while the
// analog simulator runs the tool waits, as every command does.
void sendArrow()
{
    // SendMessage returns only after the command has been handled, so Sheet.ActiveTool may already
    // have changed when the caller makes its next test.
    if (!AnalogRunActive()) SendMessage(App.MainhWnd, WM_COMMAND, cmdArrow, 0);
}

/* ---- SetOpenDim steps ---------------------------------------------------- */

// Each library item by its place in its library menu, as BuildLibraryMenus
// laid them out (item n is place (n - 1) % kItemsPerLibMenu of menu
// (n - 1) / kItemsPerLibMenu + 1): by its command id every item would be
// looked for through the whole menu bar, on every tick of a run.
void dimLibraryItems()
{
    UINT state = Sheet.IsMainWnd && !running() ? MF_ENABLED : MF_GRAYED;
    // Item numbers start at 1, hence the id - 1. If a menu held 30 items, item 30 would be
    // position 29 of menu 1 and item 31 position 0 of menu 2.
    for (int id = 1; id <= LibMenus.LastItemNum; id++)
        EnableMenuItem(LibMenus.hPopupMenu[(id - 1) / kItemsPerLibMenu + 1],
                       (UINT)((id - 1) % kItemsPerLibMenu), MF_BYPOSITION | state);
}

// Apart from cmdExpandMacro this only greys, so it relies on SetOpenDim having enabled the whole
// range first.
void dimSelectionItems(HMENU menu)
{
    int16_t type = firstSelectedType();
    WireListNode *wire = FirstSelectedWire();
    if (!wire || !BusWireConnection(wire)) grey(menu, {cmdEditBusConnection});
    // A missing wire is tested first in both conditions, so with no wire selected both commands go
    // grey and the pointer is not followed.
    if (!wire || !(wire->flags & ifBusOrDigital)) grey(menu, {cmdEditBusWireNumber});
    // The edit commands a double-click on the selected device's type runs.
    TypeOpen open = DevTypeOf(type).open;
    if (open != opProbeName) grey(menu, {cmdEditProbeName});
    if (open != opSignalGen) grey(menu, {cmdEditSignalGen});
    if (!(Circuit.MacroObjListPtr && IsMacroType(type))) grey(menu, {cmdEditMacroName});
    if (!(Circuit.MacroObjListPtr && Selection.selPinObjPtr && Selection.selPinNum != 0))
        grey(menu, {cmdEditMacroPin});
    if (open != opInOut) grey(menu, {cmdEditInOut});
    // Greyed first and then given back, because this command looks through the whole selection for
    // a macro, while the edit commands above go by the first selected device alone.
    grey(menu, {cmdExpandMacro});
    if (Sheet.IsMainWnd && macroInSelection()) enable(menu, cmdExpandMacro, true);
    if (!Sheet.IsMainWnd) grey(menu, {cmdMacroUtilities, cmdDefineMacro});
}

void dimWaveformItems(HMENU menu)
{
    if (circuitEmpty() || !Settings.Waves || !ObjListHasScopes())
        grey(menu, {cmdExportWaveforms, cmdPrintWaveforms, cmdCopyWaveforms});
    // Has to follow the greying above, which it partly undoes. With AnalogWaves set and Waves 0,
    // all three commands are greyed and then copy and export come back, while printing stays grey.
    if (Settings.AnalogWaves) {
        enable(menu, cmdCopyWaveforms, true);
        enable(menu, cmdExportWaveforms, true);
    }
}

void dimDeviceItems(HMENU menu)
{
    ObjListNode *first = FirstSelectedDevice();
    if (!DeviceSelected(dtPulser)) grey(menu, {cmdEditPulser});
    if (!DeviceSelected(dtSequencer)) grey(menu, {cmdEditSequencer});
    if (!first || !DelayDevice(first)) grey(menu, {cmdSetDelays});
    if (!DeviceSelected(dtPROM)) grey(menu, {cmdEditPROM});
    if (!DeviceSelected(dtMultimeter)) grey(menu, {cmdEditMultimeter});
    if (DeviceSelected(dtPicture)) grey(menu, {cmdMirror});
    if (!first || first->type == dtPicture) grey(menu, {cmdRotate, cmdMirror});
    // Without a device, moving and editing device data go grey at once, but cut, copy, duplicate
    // and delete stay as long as a wire, a text or a pin is still selected.
    if (!first) {
        grey(menu, {cmdMove, cmdEditDeviceData, cmdDeviceDisplay});
        if (!Selection.selWireList && !Selection.selTextList && Selection.selPinNum == 0)
            grey(menu, {cmdCut, cmdCopy, cmdDuplicate, cmdDeleteItems});
    }
}

// The pin toolbox opens below the menu bar and the toolbar, at the left of
// the frame's client area; where it already lies clear of them it stays.
void placeToolBox()
{
    if (!App.hToolBox || !App.MainhWnd) return;
    POINT client{0, 0};
    ClientToScreen(App.MainhWnd, &client);
    // Everything here is in screen coordinates. With the client area starting at 50 and the
    // toolbar ending at 80, top becomes 80: a box at 60 moves to 85, and one at 80 or lower stays
    // where it is.
    LONG top = client.y;
    if (Settings.fToolBar && App.hToolBar) {
        RECT bar;
        GetWindowRect(App.hToolBar, &bar);
        top = std::max(top, bar.bottom);
    }
    RECT box;
    GetWindowRect(App.hToolBox, &box);
    if (box.top >= top) return;
    // SWP_NOSIZE makes Windows ignore the two zero sizes, and SWP_NOACTIVATE keeps the focus where
    // it was.
    SetWindowPos(App.hToolBox, nullptr, client.x + 10, top + 5, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

// Asks the frame for its menu on each call and refreshes App.hMainMenu with the answer. Without a
// frame or a menu the remembered handle is returned, and that may be null, so callers test it.
HMENU FrameMenu()
{
    HMENU bar = App.MainhWnd ? GetMenu(App.MainhWnd) : nullptr;
    if (bar) App.hMainMenu = bar;
    return App.hMainMenu;
}

/* ---------------------------------------------------------------------------
 * Menu states
 * ------------------------------------------------------------------------- */

void SetOpenDim()
{
    HMENU menu = FrameMenu();
    if (!menu) return;
    // Stands before the branch below so that the library items are set during a run as well.
    dimLibraryItems();
    // Steps still to be done count as a run here, although running() itself does not include them.
    if (running() || stepPending()) {
        SetRunDim();
        return;
    }
    // Everything is enabled first and the steps below take away what the state does not allow. A
    // step moved above this line would lose its effect.
    enableRange(menu, cmdAbout, cmdTile, true);
    CheckTools();
    if (circuitEmpty()) grey(menu, {cmdSaveNetlist, cmdSavePartsList, cmdSetAutoDesignation});
    // While a macro is being edited, cmdSaveMacro replaces the ordinary save commands; otherwise
    // it is the one that goes grey.
    if (Circuit.MacroObjListPtr)
        grey(menu, {cmdDefineMacro, cmdSave, cmdSaveAs, cmdRevert});
    else
        grey(menu, {cmdSaveMacro});
    dimSelectionItems(menu);
    dimWaveformItems(menu);
    dimDeviceItems(menu);
    if (TextEdit.TEXTWND) grey(menu, {cmdDuplicate});
    if (CopyListsEmpty()) grey(menu, {cmdPaste});
    if (circuitEmpty())
        grey(menu, {cmdSave, cmdSaveAs, cmdPrintCircuit, cmdExportCircuit, cmdSelectAll,
                    cmdCopyCircuit, cmdScopeProbe, cmdFitToWindow});
    if (!Print.hPrintRecord) grey(menu, {cmdPrintCircuit, cmdPrintWaveforms});
    enable(menu, cmdUndo, Edit.undoStatus != usNothing);
    // Without a circuit window there is nothing to close, revert or merge into;
    // a circuit never saved (UNTITLED.CIR) has no file to revert to.
    if (!Sheet.IsMainWnd) grey(menu, {cmdClose, cmdRevert, cmdMerge});
    if (access(Files.FileName.path, R_OK) != 0) grey(menu, {cmdRevert});
}

// Works the other way round from SetOpenDim: the editing range is greyed first, then the commands
// that remain useful during a run or pending steps are given back.
void SetRunDim()
{
    HMENU menu = FrameMenu();
    if (!menu) return;
    enableRange(menu, cmdNew, cmdAnalogAnalyses, false);
    for (UINT id : {cmdCircuitInfo, cmdSelectColors})
        enable(menu, id, true);
    enableRange(menu, cmdPropDelays, cmdTile, true);
    grey(menu, {cmdDeviceDisplay});
    if (!circuitEmpty()) {
        enable(menu, cmdAutoRefresh, true);
        enable(menu, cmdRefresh, true);
    }
    for (UINT id :
         {cmdCircuitInfo, cmdSelectColors, cmdDisplayScale, cmdNormalSize, cmdFitToWindow})
        enable(menu, id, true);
    if (!Settings.fAnalogMode) {
        enable(menu, cmdScopeProbe, true);
        enable(menu, cmdDigitalOptions, true);
    } else if (DigitalRun.simRunning) {
        enableRange(menu, cmdSave, cmdPrintWaveforms, true);
        enable(menu, cmdCopyCircuit, true);
        enable(menu, cmdCopyWaveforms, true);
    }
    // Comes after the ranges so that the state of each tool wins over them. The analog pass below
    // in turn overrides both.
    CheckTools();
    // While the analog simulator runs the menu offers only what the run takes.
    if (AnalogRunActive())
        for (UINT id = cmdAbout; id <= cmdTile; id++)
            enable(menu, id, AnalogRunOffers((int)id));
}

void SetCloseDim()
{
    HMENU menu = FrameMenu();
    if (!menu) return;
    enableRange(menu, cmdNew, cmdSelectFont, false);
    for (int id = 1; id <= LibMenus.LastItemNum; id++)
        enable(menu, (UINT)id, false);
    CheckTools();
    // The marks too: a run that ended with its window is no longer ticked.
    CheckMarkOptions();
    // Must come last, since cmdNew begins the range greyed above.
    for (UINT id : {cmdNew, cmdOpen, cmdToolBar})
        enable(menu, id, true);
}

// Keeps a toolbar button and its menu item in step. Either the toolbar or the menu may be missing,
// and the other is still updated.
void SetupTool(HMENU menu, int id, bool on)
{
    if (App.hToolBar) ENABLETOOL(App.hToolBar, (UINT)id, on);
    if (menu) enable(menu, (UINT)id, on);
}

// Goes by the first selected device only: if a pulser is selected behind some other device, the
// answer for dtPulser is false.
bool DeviceSelected(int16_t type)
{
    return Sheet.IsMainWnd && FirstSelectedDevice() && firstSelectedType() == type;
}

/* ---------------------------------------------------------------------------
 * Tools
 * ------------------------------------------------------------------------- */

void CheckTools()
{
    // A null menu does not end this function as it does the others, because the toolbar buttons
    // still have to be set.
    HMENU menu = FrameMenu();
    bool empty = circuitEmpty();
    bool editing = !running();
    ObjListNode *first = FirstSelectedDevice();
    SetupTool(menu, cmdWire, Sheet.IsMainWnd && editing);
    SetupTool(menu, cmdText, Sheet.IsMainWnd && editing);
    SetupTool(menu, cmdDeleteTool, !empty && editing);
    SetupTool(menu, cmdZoom, !empty);
    bool turnable = editing && first && first->type != dtPicture;
    SetupTool(menu, cmdRotate, turnable);
    SetupTool(menu, cmdMirror, turnable);
    // These depend only on there being a circuit, so they stay enabled during a run.
    for (int id : {cmdProbe, cmdReset, cmdRun})
        SetupTool(menu, id, !empty);
    SetupTool(menu, cmdSimMode, editing);
    SetupTool(menu, cmdTrace, !empty && !Settings.fAnalogMode);
    SetupTool(menu, cmdStep, !empty && !Settings.fAnalogMode);
    // An empty scope list rules out waveforms only in digital mode; in analog mode just the empty
    // circuit does.
    bool noWaves = empty || (!Settings.fAnalogMode && scopeListEmpty());
    if (noWaves && Settings.Waves && Wave.WaveWindow) {
        DestroyWindow(Wave.WaveWindow);
        // Cleared here so that the check mark set below is right and the next call does not
        // destroy the window again.
        Settings.Waves = 0;
    }
    SetupTool(menu, cmdWaveforms, !noWaves);
    if (App.hToolBar) {
        CHECKTOOL(App.hToolBar, cmdWaveforms, Settings.Waves || Settings.AnalogWaves);
        CHECKTOOL(App.hToolBar, cmdTrace, Settings.Trace);
        CHECKTOOL(App.hToolBar, cmdRun, running());
        CHECKTOOL(App.hToolBar, cmdSimMode, Settings.fAnalogMode);
    }
    // Tools that the state no longer allows fall back to the Arrow tool.
    if (empty ? (Sheet.ActiveTool == toolProbe || Sheet.ActiveTool == toolDelete ||
                 Sheet.ActiveTool == toolZoom)
              : (DigitalRun.simRunning && Sheet.ActiveTool != toolProbe &&
                 Sheet.ActiveTool != toolArrow && Sheet.ActiveTool != toolZoom))
        sendArrow();
    // Pins can be placed only while a macro is being edited, with either no device selected or the
    // macro's own device first in the selection.
    bool pins = editing && Circuit.MacroObjListPtr && (!first || first == Circuit.MacroObjListPtr);
    if (!pins && scopeListEmpty() && Sheet.ActiveTool >= toolFirstPin &&
        Sheet.ActiveTool <= toolLastPin)
        sendArrow();
    if (menu) enableRange(menu, cmdPinLeft, cmdBubbleDown, pins);
    SetupTool(menu, cmdPinToolbox, pins);
    if (editing && DigitalRun.StepCount < 1 && !empty) {
        SetupTool(menu, cmdNameItem, true);
    } else {
        SetupTool(menu, cmdNameItem, pins);
        if (Sheet.ActiveTool == toolName) sendArrow();
    }
    if (menu) enable(menu, cmdArrow, true);
    if (App.hToolBar) ENABLETOOL(App.hToolBar, cmdMacroButton, Sheet.IsMainWnd && editing);
}

void CheckMarkOptions()
{
    HMENU menu = FrameMenu();
    if (!menu) return;
    check(menu, cmdAutoDesignation, Settings.fAutoDesignation);
    check(menu, cmdToolBar, Settings.fToolBar);
    check(menu, cmdAutoRefresh, Settings.AutoRefresh);
    check(menu, cmdTrace, Settings.Trace);
    check(menu, cmdWaveforms, Settings.Waves || (Settings.fAnalogMode && DigitalRun.simRunning));
    check(menu, cmdRepeatOn, Settings.RepeatOn);
    check(menu, cmdRun, running());
    check(menu, cmdScopeProbe, Scopes.ScopeProbePtr != nullptr);
    check(menu, cmdPropDelays, Settings.fPropDelays);
    check(menu, cmdPinDots, Settings.PinDots);
    check(menu, cmdPageBreaks, Settings.PageBreaks);
    check(menu, cmdBusLabels, Settings.BusLabels);
    check(menu, cmdNodeNumbers, Settings.fShowNodeNumbers);
    check(menu, cmdArrowWire, Sheet.ArrowWire);
    // ModifyMenu replaces the item's state together with its text. The grey bits are read first
    // and passed back, or renaming the item would enable it during a run.
    UINT state = GetMenuState(menu, cmdSimMode, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED);
    ModifyMenu(menu, cmdSimMode, MF_BYCOMMAND | MF_STRING | MF_CHECKED | state, cmdSimMode,
               Settings.fAnalogMode ? "Analog &Mode" : "Digital &Mode");
}

// Treats the range as a radio group. It returns as soon as it finds id already checked, so it
// relies on no more than one item being checked at a time. The test item >= first ends the loop if
// item wraps round to 0 after the largest UINT.
void ToggleMenuItems(HMENU menu, UINT first, UINT last, UINT id)
{
    for (UINT item = first; item <= last && item >= first; item++) {
        if (GetMenuState(menu, item, MF_BYCOMMAND) & MF_CHECKED) {
            if (item == id) return;
            check(menu, item, false);
        }
    }
    check(menu, id, true);
}

void SelectActiveTool(UINT id, int16_t tool, HCURSOR cursor)
{
    // Ends any open text edit before the tool changes.
    EndTextEdit();
    Sheet.ActiveTool = tool;
    if (HMENU menu = FrameMenu()) ToggleMenuItems(menu, cmdArrow, cmdBubbleDown, id);
    if (App.hToolBar && !ISTOOLSELECTED(App.hToolBar, id))
        TOGGLETOOLS(App.hToolBar, cmdArrow, cmdPinToolbox, id);
    if (cursor != Drawing.hMainCursor) {
        Drawing.hMainCursor = cursor;
        if (Sheet.IsMainWnd) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(Sheet.MainWnd, &p);
            RECT frame;
            GetClientRect(App.MainhWnd, &frame);
            // Windows asks for a cursor only when the mouse next moves, so the new one is set at
            // once.
            if (PtInRect(&frame, p)) SetCursor(cursor);
        }
    }
    BOOL box = tool >= toolFirstPin && tool <= toolLastPin;
    // The toolbox is touched only when its visibility changes, so going from one pin tool to
    // another leaves it alone. It is placed before it is shown, so it does not appear in one spot
    // and then jump.
    if (box != Settings.fToolBox) {
        Settings.fToolBox = box;
        if (box) placeToolBox();
        if (App.hToolBox) ShowWindow(App.hToolBox, box ? SW_RESTORE : SW_HIDE);
    }
    // The operating-point window is an owned pop-up: taking the tool lets
    // the frame look active, so its caption is shown active again. Plot
    // windows that are children of the frame keep their own caption.
    if (Session.PlotWindowIndex >= 0 &&
        AnalysisWindowIndex(0, akOperatingPoint) == Session.PlotWindowIndex)
        if (HWND plot = PlotWindowAt(Session.PlotWindowIndex))
            SendMessage(plot, WM_NCACTIVATE, 1, 0);
}

/* ---------------------------------------------------------------------------
 * Scope probe
 * ------------------------------------------------------------------------- */

namespace {

// The label decides, not Scopes.ScopeProbePtr: a scope that carries exactly this label is removed
// by SelectScopeProbe however it got there.
bool isProbe(const ObjListNode *d)
{
    return d->type == dtScope && std::strcmp(GetDeviceLabel(d), "Probe") == 0;
}

// Drops every reference the selection and the copy lists hold to a device
// about to be freed, and tells the undo state to forget it.
void forgetDevice(ObjListNode *device)
{
    if (device->flags & ifSelected) DeselectObject(device);
    // The copied devices stay in the copy list; only their link back to the device is cut, since
    // it would point to freed memory.
    if (Clipboard.copyObjectListHead)
        for (ObjListNode *c = Clipboard.copyObjectListHead->next; c != Clipboard.copyObjectListHead;
             c = c->next)
            if (c->clone == device) c->clone = nullptr;
    ClearDevicePointers(device);
    ForgetUndoReferences(device);
}

} // namespace

// Works as a toggle. All probes in the circuit are removed in either case; then, if ScopeProbePtr
// was set it is cleared, and otherwise a new probe is placed.
void SelectScopeProbe()
{
    bool removed = false;
    for (ObjListNode *prev = Circuit.ObjListHead, *d = Circuit.ObjListHead->next;
         d != Circuit.ObjListHead;) {
        // Read before the node may be freed below.
        ObjListNode *next = d->next;
        if (isProbe(d)) {
            // prev does not advance after a removal, so neighbouring probes are handled: with
            // head, A, B, removing A links head to B, and removing B then links head to what
            // follows B.
            prev->next = next;
            // Has to run while the device still exists, because it reads the device's flags and
            // compares its address.
            forgetDevice(d);
            FreeListNode(d);
            IndicateChange();
            removed = true;
        } else {
            prev = d;
        }
        d = next;
    }
    // The pointer is only tested and cleared, not followed, since the loop may just have freed the
    // device it refers to.
    if (Scopes.ScopeProbePtr) {
        Scopes.ScopeProbePtr = nullptr;
    } else {
        for (ObjLibNode *lib = Circuit.ObjLibListHead->next; lib != Circuit.ObjLibListHead;
             lib = lib->next) {
            if (lib->type != dtScope) continue;
            IndicateChange();
            // A scope placed from a record without a name is labelled "Probe".
            char first = lib->name[0];
            // Only the first character is overwritten, so one character is enough to restore the
            // name: "Scope" loses its S for the call and gets it back. If AddToObjList has put a
            // name in the record meanwhile, that name is kept.
            lib->name[0] = '\0';
            AddToObjList(lib, 0, 0);
            if (lib->name[0] == '\0') lib->name[0] = first;
            // One probe is enough, so the first scope record ends the search. If the library has
            // none, nothing is placed.
            break;
        }
    }
    if (removed) InvalidateCircuitWindow();
    UpdateWaveWindow();
    if (Settings.Waves && Wave.WaveWindow) SendMessage(Wave.WaveWindow, WM_PAINT, 0, 0);
    CheckMarkOptions();
}

/* ---------------------------------------------------------------------------
 * Fit to window
 * ------------------------------------------------------------------------- */

void FitCircuitToWindow()
{
    // With no window or an empty circuit there is no extent to fit, so the user just hears a beep.
    if (EmptyCircuit() || !Sheet.IsMainWnd) {
        MessageBeep(0);
        return;
    }
    RECT client;
    GetClientRect(Sheet.MainWnd, &client);
    // Worked out before DPtoLP below turns client from pixels into logical units.
    POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    ClientToScreen(Sheet.MainWnd, &centre);
    SetCursorPos(centre.x, centre.y);
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    // The RECT is passed as two points, left-top and right-bottom. Afterwards client tells how
    // much of the circuit is visible at the current scale.
    DPtoLP(dc, (POINT *)&client, 2);
    ReleaseDC(Sheet.MainWnd, dc);
    int left, top, right, bottom;
    // One side other than zero is enough to mean that an area was marked. That area is fitted
    // instead of the whole circuit and then cleared, so the next call fits the whole circuit
    // again.
    if (Selection.selectRect.left || Selection.selectRect.top || Selection.selectRect.right ||
        Selection.selectRect.bottom) {
        left = Selection.selectRect.left, top = Selection.selectRect.top;
        right = Selection.selectRect.right, bottom = Selection.selectRect.bottom;
        DeselectActiveItems();
        Selection.selectRect = RECT{0, 0, 0, 0};
    } else {
        CircuitExtent(false, &left, &top, &right, &bottom);
    }
    // At least 1 each way, so an extent without width or height does not divide by zero.
    int32_t w = std::max(1, right - left), h = std::max(1, bottom - top);
    // If 1000 units are visible at scale 100 and the extent is 500 wide, zoomX is 1000 * 100 / 500
    // = 200. If the height allows only 150, the smaller value is used so that both directions fit.
    int32_t zoomX = (int32_t)(client.right - client.left) * View.CircuitScale / w;
    int32_t zoomY = (int32_t)(client.bottom - client.top) * View.CircuitScale / h;
    SetCircuitScale(std::min(zoomX, zoomY));
    View.XOffset = left;
    View.YOffset = top;
    UpdateCircuitTitle();
    // The position travels in the low word of lParam, so the window procedure has to read it from
    // there, and only 16 bits of the offset get through.
    SendMessage(Sheet.MainWnd, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(View.XOffset, 0));
    SendMessage(Sheet.MainWnd, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(View.YOffset, 0));
    SendMessage(Sheet.MainWnd, WM_PAINT, 0, 0);
}
