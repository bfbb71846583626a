// Menu and tool state: which menu items and palette buttons are enabled and
// checked, the current tool, the scope probe and fitting the circuit into
// the circuit window.
#include "app/menustate.h"

#include "plot/plotrec.h"
#include "app/app.h"
#include "app/libmenus.h"
#include "app/shellparts.h"
#include "btndeck.h"
#include "digital/scope.h"
#include "digital/simctl.h"
#include "digital/wave.h"
#include "model/devdata.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/library.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/extent.h"
#include "schematic/sheet.h"
#include "schematic/select.h"
#include "schematic/textfield.h"
#include "plot/plotwin.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

void enable(HMENU menu, UINT id, bool on)
{
    EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}
void grey(HMENU menu, std::initializer_list<UINT> ids)
{
    for (UINT id : ids)
        enable(menu, id, false);
}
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
    return StepCount > 0;
}
bool circuitEmpty()
{
    return EmptyCircuit();
}
bool scopeListEmpty()
{
    return !ScopeListHead || ScopeListHead->next == ScopeListHead;
}

int16_t firstSelectedType()
{
    ObjListNode *d = FirstSelectedDevice();
    return d ? d->type : -1;
}

// Some device of the selection list is a macro device.
bool macroInSelection()
{
    for (SelNode *n = selObjectList; n; n = n->next)
        if (IsMacroType(((ObjListNode *)n->item)->type)) return true;
    return false;
}

void sendArrow()
{
    SendMessage(MainhWnd, WM_COMMAND, cmdArrow, 0);
}

/* ---- SetOpenDim steps ---------------------------------------------------- */

void dimLibraryItems(HMENU menu)
{
    for (int id = 1; id <= LastItemNum; id++)
        enable(menu, (UINT)id, IsMainWnd && !simRunning);
}

void dimSelectionItems(HMENU menu)
{
    int16_t type = firstSelectedType();
    WireListNode *wire = FirstSelectedWire();
    if (!wire || !BusWireConnection(wire)) grey(menu, {cmdEditBusConnection});
    if (!wire || !(wire->flags & ifBusOrDigital)) grey(menu, {cmdEditBusWireNumber});
    if (type != dtScope && type != dtNamedScope) grey(menu, {cmdEditProbeName});
    if (type != dtSignalGen) grey(menu, {cmdEditSignalGen});
    if (!(Circuit.MacroObjListPtr && IsMacroType(type))) grey(menu, {cmdEditMacroName});
    if (!(Circuit.MacroObjListPtr && selPinObjPtr && selPinNum != 0)) grey(menu, {cmdEditMacroPin});
    if (type != dtMacroIn && type != dtMacroOut) grey(menu, {cmdEditInOut});
    grey(menu, {cmdExpandMacro});
    if (IsMainWnd && macroInSelection()) enable(menu, cmdExpandMacro, true);
    if (!IsMainWnd) grey(menu, {cmdMacroUtilities, cmdDefineMacro});
}

void dimWaveformItems(HMENU menu)
{
    if (circuitEmpty() || !Settings.Waves || !ObjListHasScopes())
        grey(menu, {cmdExportWaveforms, cmdPrintWaveforms, cmdCopyWaveforms});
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
    if (!first) {
        grey(menu, {cmdMove, cmdEditDeviceData, cmdDeviceDisplay});
        if (!selWireList && !selTextList && selPinNum == 0)
            grey(menu, {cmdCut, cmdCopy, cmdDuplicate, cmdDeleteItems});
    }
}

} // namespace

HMENU FrameMenu()
{
    HMENU bar = MainhWnd ? GetMenu(MainhWnd) : nullptr;
    if (bar) hMainMenu = bar;
    return hMainMenu;
}

/* ---------------------------------------------------------------------------
 * Menu states
 * ------------------------------------------------------------------------- */

void SetOpenDim()
{
    HMENU menu = FrameMenu();
    if (!menu) return;
    dimLibraryItems(menu);
    if (simRunning || stepPending()) {
        SetRunDim();
        return;
    }
    enableRange(menu, cmdAbout, cmdTile, true);
    CheckTools();
    if (circuitEmpty()) grey(menu, {cmdSaveNetlist, cmdSavePartsList, cmdSetAutoDesignation});
    if (Circuit.MacroObjListPtr)
        grey(menu, {cmdDefineMacro, cmdSave, cmdSaveAs, cmdRevert});
    else
        grey(menu, {cmdSaveMacro});
    dimSelectionItems(menu);
    dimWaveformItems(menu);
    dimDeviceItems(menu);
    if (TEXTWND) grey(menu, {cmdDuplicate});
    if (CopyListsEmpty()) grey(menu, {cmdPaste});
    if (circuitEmpty())
        grey(menu, {cmdSave, cmdSaveAs, cmdPrintCircuit, cmdExportCircuit, cmdSelectAll,
                    cmdCopyCircuit, cmdScopeProbe, cmdFitToWindow});
    if (!hPrintRecord) grey(menu, {cmdPrintCircuit, cmdPrintWaveforms});
    enable(menu, cmdUndo, undoStatus != usNothing);
    // Without a circuit window there is nothing to close, revert or merge into;
    // a circuit never saved (UNTITLED.CIR) has no file to revert to.
    if (!IsMainWnd) grey(menu, {cmdClose, cmdRevert, cmdMerge});
    if (access(Files.FileName.path, R_OK) != 0) grey(menu, {cmdRevert});
}

void SetRunDim()
{
    HMENU menu = FrameMenu();
    if (!menu) return;
    enableRange(menu, cmdNew, cmdAnalogAnalyses, false);
    for (UINT id : {4053u, 4085u})
        enable(menu, id, true);
    enableRange(menu, cmdPropDelays, cmdTile, true);
    grey(menu, {cmdDeviceDisplay});
    if (!circuitEmpty()) {
        enable(menu, cmdAutoRefresh, true);
        enable(menu, cmdRefresh, true);
    }
    for (UINT id : {4053u, 4085u, 4086u, 4087u, 4088u})
        enable(menu, id, true);
    if (!Settings.fAnalogMode) {
        enable(menu, cmdScopeProbe, true);
        enable(menu, cmdDigitalOptions, true);
    } else if (simRunning) {
        enableRange(menu, cmdSave, cmdPrintWaveforms, true);
        enable(menu, cmdCopyCircuit, true);
        enable(menu, cmdCopyWaveforms, true);
    }
    CheckTools();
}

void SetCloseDim()
{
    HMENU menu = FrameMenu();
    if (!menu) return;
    enableRange(menu, cmdNew, cmdSelectFont, false);
    for (int id = 1; id <= LastItemNum; id++)
        enable(menu, (UINT)id, false);
    CheckTools();
    for (UINT id : {4001u, 4002u, 4057u})
        enable(menu, id, true);
}

void SetupTool(HMENU menu, int id, bool on)
{
    if (hToolBar) ENABLETOOL(hToolBar, (UINT)id, on);
    if (menu) enable(menu, (UINT)id, on);
}

bool DeviceSelected(int16_t type)
{
    return IsMainWnd && FirstSelectedDevice() && firstSelectedType() == type;
}

/* ---------------------------------------------------------------------------
 * Tools
 * ------------------------------------------------------------------------- */

void CheckTools()
{
    HMENU menu = FrameMenu();
    bool empty = circuitEmpty();
    bool editing = !simRunning;
    ObjListNode *first = FirstSelectedDevice();
    SetupTool(menu, cmdWire, IsMainWnd && editing);
    SetupTool(menu, cmdText, IsMainWnd && editing);
    SetupTool(menu, cmdDeleteTool, !empty && editing);
    SetupTool(menu, cmdZoom, !empty);
    bool turnable = editing && first && first->type != dtPicture;
    SetupTool(menu, cmdRotate, turnable);
    SetupTool(menu, cmdMirror, turnable);
    for (int id : {cmdProbe, cmdReset, cmdRun})
        SetupTool(menu, id, !empty);
    SetupTool(menu, cmdSimMode, editing);
    SetupTool(menu, cmdTrace, !empty && !Settings.fAnalogMode);
    SetupTool(menu, cmdStep, !empty && !Settings.fAnalogMode);
    bool noWaves = empty || (!Settings.fAnalogMode && scopeListEmpty());
    if (noWaves && Settings.Waves && WaveWindow) {
        DestroyWindow(WaveWindow);
        Settings.Waves = 0;
    }
    SetupTool(menu, cmdWaveforms, !noWaves);
    if (hToolBar) {
        CHECKTOOL(hToolBar, cmdWaveforms, Settings.Waves || Settings.AnalogWaves);
        CHECKTOOL(hToolBar, cmdTrace, Settings.Trace);
        CHECKTOOL(hToolBar, cmdRun, simRunning);
        CHECKTOOL(hToolBar, cmdSimMode, Settings.fAnalogMode);
    }
    // Tools that the state no longer allows fall back to the Arrow tool.
    if (empty ? (ActiveTool == toolProbe || ActiveTool == toolDelete || ActiveTool == toolZoom)
              : (simRunning && ActiveTool != toolProbe && ActiveTool != toolArrow &&
                 ActiveTool != toolZoom))
        sendArrow();
    bool pins = editing && Circuit.MacroObjListPtr && (!first || first == Circuit.MacroObjListPtr);
    if (!pins && scopeListEmpty() && ActiveTool >= 10 && ActiveTool <= 17) sendArrow();
    if (menu) enableRange(menu, cmdPinLeft, cmdBubbleDown, pins);
    SetupTool(menu, cmdPinToolbox, pins);
    if (editing && StepCount < 1 && !empty) {
        SetupTool(menu, cmdNameItem, true);
    } else {
        SetupTool(menu, cmdNameItem, pins);
        if (ActiveTool == 9) sendArrow();
    }
    if (menu) enable(menu, cmdArrow, true);
    if (hToolBar) ENABLETOOL(hToolBar, cmdMacroButton, IsMainWnd && editing);
}

void CheckMarkOptions()
{
    HMENU menu = FrameMenu();
    if (!menu) return;
    check(menu, cmdAutoDesignation, Settings.fAutoDesignation);
    check(menu, cmdToolBar, Settings.fToolBar);
    check(menu, cmdAutoRefresh, Settings.AutoRefresh);
    check(menu, cmdTrace, Settings.Trace);
    check(menu, cmdWaveforms, Settings.Waves || (Settings.fAnalogMode && simRunning));
    check(menu, cmdRepeatOn, Settings.RepeatOn);
    check(menu, cmdRun, simRunning);
    check(menu, cmdScopeProbe, ScopeProbePtr != nullptr);
    check(menu, cmdPropDelays, Settings.fPropDelays);
    check(menu, cmdPinDots, Settings.PinDots);
    check(menu, cmdPageBreaks, Settings.PageBreaks);
    check(menu, cmdBusLabels, Settings.BusLabels);
    check(menu, cmdNodeNumbers, Settings.fShowNodeNumbers);
    check(menu, cmdArrowWire, ArrowWire);
    UINT state = GetMenuState(menu, cmdSimMode, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED);
    ModifyMenu(menu, cmdSimMode, MF_BYCOMMAND | MF_STRING | MF_CHECKED | state, cmdSimMode,
               Settings.fAnalogMode ? "Analog &Mode" : "Digital &Mode");
}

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
    EndTextEdit();
    ActiveTool = tool;
    if (HMENU menu = FrameMenu()) ToggleMenuItems(menu, cmdArrow, cmdBubbleDown, id);
    if (hToolBar && !ISTOOLSELECTED(hToolBar, id))
        TOGGLETOOLS(hToolBar, cmdArrow, cmdPinToolbox, id);
    if (cursor != hMainCursor) {
        hMainCursor = cursor;
        if (IsMainWnd) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(MainWnd, &p);
            RECT frame;
            GetClientRect(MainhWnd, &frame);
            if (PtInRect(&frame, p)) SetCursor(cursor);
        }
    }
    BOOL box = tool >= 10 && tool <= 17;
    if (box != Settings.fToolBox) {
        Settings.fToolBox = box;
        if (hToolBox) ShowWindow(hToolBox, box ? SW_RESTORE : SW_HIDE);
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

bool isProbe(const ObjListNode *d)
{
    return d->type == dtScope && std::strcmp(GetDeviceLabel(d), "Probe") == 0;
}

// Drops every reference the selection and the copy lists hold to a device
// about to be freed, and tells the undo state to forget it.
void forgetDevice(ObjListNode *device)
{
    if (device->flags & ifSelected) DeselectObject(device);
    if (copyObjectListHead)
        for (ObjListNode *c = copyObjectListHead->next; c != copyObjectListHead; c = c->next)
            if (c->clone == device) c->clone = nullptr;
    ClearDevicePointers(device);
    ForgetUndoReferences(device);
}

} // namespace

void SelectScopeProbe()
{
    bool removed = false;
    for (ObjListNode *prev = Circuit.ObjListHead, *d = Circuit.ObjListHead->next;
         d != Circuit.ObjListHead;) {
        ObjListNode *next = d->next;
        if (isProbe(d)) {
            prev->next = next;
            forgetDevice(d);
            FreeListNode(d);
            IndicateChange();
            removed = true;
        } else {
            prev = d;
        }
        d = next;
    }
    if (ScopeProbePtr) {
        ScopeProbePtr = nullptr;
    } else {
        for (ObjLibNode *lib = Circuit.ObjLibListHead->next; lib != Circuit.ObjLibListHead;
             lib = lib->next) {
            if (lib->type != dtScope) continue;
            IndicateChange();
            // A scope placed from a record without a name is labelled "Probe".
            char first = lib->name[0];
            lib->name[0] = '\0';
            AddToObjList(lib, 0, 0);
            if (lib->name[0] == '\0') lib->name[0] = first;
            break;
        }
    }
    if (removed) ModelRepaintCircuit();
    UpdateWaveWindow();
    if (Settings.Waves && WaveWindow) SendMessage(WaveWindow, WM_PAINT, 0, 0);
    CheckMarkOptions();
}

/* ---------------------------------------------------------------------------
 * Fit to window
 * ------------------------------------------------------------------------- */

void FitCircuitToWindow()
{
    if (EmptyCircuit() || !IsMainWnd) {
        MessageBeep(0);
        return;
    }
    RECT client;
    GetClientRect(MainWnd, &client);
    POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    ClientToScreen(MainWnd, &centre);
    SetCursorPos(centre.x, centre.y);
    HDC dc;
    GetaDC(MainWnd, &dc);
    DPtoLP(dc, (POINT *)&client, 2);
    ReleaseDC(MainWnd, dc);
    int left, top, right, bottom;
    if (selectRect.left || selectRect.top || selectRect.right || selectRect.bottom) {
        left = selectRect.left, top = selectRect.top;
        right = selectRect.right, bottom = selectRect.bottom;
        DeselectActiveItems();
        selectRect = RECT{0, 0, 0, 0};
    } else {
        CircuitExtent(false, &left, &top, &right, &bottom);
    }
    int32_t w = std::max(1, right - left), h = std::max(1, bottom - top);
    int32_t zoomX = (int32_t)(client.right - client.left) * View.CircuitScale / w;
    int32_t zoomY = (int32_t)(client.bottom - client.top) * View.CircuitScale / h;
    SetCircuitScale(std::min(zoomX, zoomY));
    View.XOffset = left;
    View.YOffset = top;
    UpdateCircuitTitle();
    SendMessage(MainWnd, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(View.XOffset, 0));
    SendMessage(MainWnd, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(View.YOffset, 0));
    SendMessage(MainWnd, WM_PAINT, 0, 0);
}
