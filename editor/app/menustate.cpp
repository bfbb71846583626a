// Menu and tool state: which menu items and palette buttons are enabled and
// checked, the current tool, the scope probe and fitting the circuit into
// the circuit window.
#include "app/menustate.h"

#include "analog/plotrec.h"
#include "app/app.h"
#include "app/stubs.h"
#include "btndeck.h"
#include "digital/scope.h"
#include "digital/simctl.h"
#include "digital/wave.h"
#include "model/devdata.h"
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
#include "analog/plotwin.h"

#include <algorithm>
#include <cstring>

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

bool stepPending() { return StepCount > 0; }
bool circuitEmpty() { return EmptyCircuit(); }
bool scopeListEmpty() { return !ScopeListHead || ScopeListHead->next == ScopeListHead; }

int16_t firstSelectedType()
{
    ObjListNode *d = FirstSelectedDevice();
    return d ? d->type : -1;
}

// Some device of the selection list is a macro device.
bool macroInSelection()
{
    for (SelNode *n = selObjectList; n; n = n->next)
        if (IsMacroType(((ObjListNode *)n->item)->type))
            return true;
    return false;
}

bool copyListsEmpty()
{
    return (!copyObjectListHead || copyObjectListHead->next == copyObjectListHead) &&
           (!copyWireListHead || copyWireListHead->next == copyWireListHead) &&
           (!copyTextListHead || copyTextListHead->next == copyTextListHead);
}

void sendArrow() { SendMessage(MainhWnd, WM_COMMAND, cmdArrow, 0); }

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
    if (!wire || !BusWireConnection(wire))
        grey(menu, {4034});
    if (!wire || !(wire->flags & ifBusOrDigital))
        grey(menu, {4035});
    if (type != dtScope && type != dtNamedScope)
        grey(menu, {4044});
    if (type != dtSignalGen)
        grey(menu, {4043});
    if (!(MacroObjListPtr && IsMacroType(type)))
        grey(menu, {4047});
    if (!(MacroObjListPtr && selPinObjPtr && selPinNum != 0))
        grey(menu, {4048});
    if (type != dtMacroIn && type != dtMacroOut)
        grey(menu, {4041});
    grey(menu, {4050});
    if (IsMainWnd && macroInSelection())
        enable(menu, 4050, true);
    if (!IsMainWnd)
        grey(menu, {4051, 4046});
}

void dimWaveformItems(HMENU menu)
{
    if (circuitEmpty() || !Waves || !ObjListHasScopes())
        grey(menu, {4010, 4013, 4028});
    if (AnalogWaves) {
        enable(menu, 4028, true);
        enable(menu, 4010, true);
    }
}

void dimDeviceItems(HMENU menu)
{
    ObjListNode *first = FirstSelectedDevice();
    if (!DeviceSelected(dtPulser))
        grey(menu, {4039});
    if (!DeviceSelected(dtSequencer))
        grey(menu, {4042});
    if (!first || !DelayDevice(first))
        grey(menu, {4032});
    if (!DeviceSelected(dtPROM))
        grey(menu, {4038});
    if (!DeviceSelected(dtMultimeter))
        grey(menu, {4040});
    if (DeviceSelected(dtPicture))
        grey(menu, {4031});
    if (!first || first->type == dtPicture)
        grey(menu, {4030, 4031});
    if (!first) {
        grey(menu, {4023, 4036, 4094});
        if (!selWireList && !selTextList && selPinNum == 0)
            grey(menu, {4020, 4021, 4025, 4024});
    }
}

} // namespace

HMENU FrameMenu()
{
    HMENU bar = MainhWnd ? GetMenu(MainhWnd) : nullptr;
    if (bar)
        hMainMenu = bar;
    return hMainMenu;
}

/* ---------------------------------------------------------------------------
 * Menu states
 * ------------------------------------------------------------------------- */

void SetOpenDim()
{
    HMENU menu = FrameMenu();
    if (!menu)
        return;
    dimLibraryItems(menu);
    if (simRunning || stepPending()) {
        SetRunDim();
        return;
    }
    enableRange(menu, 4000, 4099, true);
    CheckTools();
    if (circuitEmpty())
        grey(menu, {4015, 4016, 4033});
    if (MacroObjListPtr)
        grey(menu, {4046, 4006, 4007, 4004});
    else
        grey(menu, {4049});
    dimSelectionItems(menu);
    dimWaveformItems(menu);
    dimDeviceItems(menu);
    if (TEXTWND)
        grey(menu, {4025});
    if (copyListsEmpty())
        grey(menu, {4022});
    if (circuitEmpty())
        grey(menu, {4006, 4007, 4012, 4009, 4026, 4027, 4058, 4088});
    if (!hPrintRecord)
        grey(menu, {4012, 4013});
    enable(menu, 4019, undoStatus != usNothing);
    // Without a circuit window there is nothing to close, revert or merge into.
    if (!IsMainWnd)
        grey(menu, {4003, 4004, 4005});
}

void SetRunDim()
{
    HMENU menu = FrameMenu();
    if (!menu)
        return;
    enableRange(menu, 4001, 4084, false);
    for (UINT id : {4053u, 4085u})
        enable(menu, id, true);
    enableRange(menu, 4093, 4099, true);
    grey(menu, {4094});
    if (!circuitEmpty()) {
        enable(menu, 4055, true);
        enable(menu, 4029, true);
    }
    for (UINT id : {4053u, 4085u, 4086u, 4087u, 4088u})
        enable(menu, id, true);
    if (!fAnalogMode) {
        enable(menu, 4058, true);
        enable(menu, 4082, true);
    } else if (simRunning) {
        enableRange(menu, 4006, 4013, true);
        enable(menu, 4027, true);
        enable(menu, 4028, true);
    }
    CheckTools();
}

void SetCloseDim()
{
    HMENU menu = FrameMenu();
    if (!menu)
        return;
    enableRange(menu, 4001, 4045, false);
    for (int id = 1; id <= LastItemNum; id++)
        enable(menu, (UINT)id, false);
    CheckTools();
    for (UINT id : {4001u, 4002u, 4057u})
        enable(menu, id, true);
}

void SetupTool(HMENU menu, int id, bool on)
{
    if (hToolBar)
        ENABLETOOL(hToolBar, (UINT)id, on);
    if (menu)
        enable(menu, (UINT)id, on);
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
    SetupTool(menu, 4061, IsMainWnd && editing);
    SetupTool(menu, 4062, IsMainWnd && editing);
    SetupTool(menu, 4063, !empty && editing);
    SetupTool(menu, 4065, !empty);
    bool turnable = editing && first && first->type != dtPicture;
    SetupTool(menu, 4030, turnable);
    SetupTool(menu, 4031, turnable);
    for (int id : {4066, 4077, 4079})
        SetupTool(menu, id, !empty);
    SetupTool(menu, cmdSimMode, editing);
    SetupTool(menu, 4080, !empty && !fAnalogMode);
    SetupTool(menu, 4078, !empty && !fAnalogMode);
    bool noWaves = empty || (!fAnalogMode && scopeListEmpty());
    if (noWaves && Waves && WaveWindow) {
        DestroyWindow(WaveWindow);
        Waves = 0;
    }
    SetupTool(menu, cmdWaveforms, !noWaves);
    if (hToolBar) {
        CHECKTOOL(hToolBar, cmdWaveforms, Waves || AnalogWaves);
        CHECKTOOL(hToolBar, 4080, Trace);
        CHECKTOOL(hToolBar, 4079, simRunning);
        CHECKTOOL(hToolBar, cmdSimMode, fAnalogMode);
    }
    // Tools that the state no longer allows fall back to the Arrow tool.
    if (empty ? (ActiveTool == toolProbe || ActiveTool == toolDelete || ActiveTool == toolZoom)
              : (simRunning && ActiveTool != toolProbe && ActiveTool != toolArrow &&
                 ActiveTool != toolZoom))
        sendArrow();
    bool pins = editing && MacroObjListPtr && (!first || first == MacroObjListPtr);
    if (!pins && scopeListEmpty() && ActiveTool >= 10 && ActiveTool <= 17)
        sendArrow();
    if (menu)
        enableRange(menu, cmdPinLeft, cmdPinLast, pins);
    SetupTool(menu, cmdPinToolbox, pins);
    if (editing && StepCount < 1 && !empty) {
        SetupTool(menu, 4064, true);
    } else {
        SetupTool(menu, 4064, pins);
        if (ActiveTool == 9)
            sendArrow();
    }
    if (menu)
        enable(menu, cmdArrow, true);
    if (hToolBar)
        ENABLETOOL(hToolBar, cmdMacroButton, IsMainWnd && editing);
}

void CheckMarkOptions()
{
    HMENU menu = FrameMenu();
    if (!menu)
        return;
    check(menu, 4056, fAutoDesignation);
    check(menu, cmdToolBar, fToolBar);
    check(menu, 4055, AutoRefresh);
    check(menu, 4080, Trace);
    check(menu, cmdWaveforms, Waves || (fAnalogMode && simRunning));
    check(menu, 4054, RepeatOn);
    check(menu, 4079, simRunning);
    check(menu, 4058, ScopeProbePtr != nullptr);
    check(menu, 4093, fPropDelays);
    check(menu, 4089, PinDots);
    check(menu, 4091, PageBreaks);
    check(menu, 4090, BusLabels);
    check(menu, 4092, fShowNodeNumbers);
    check(menu, 4059, ArrowWire);
    UINT state = GetMenuState(menu, cmdSimMode, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED);
    ModifyMenu(menu, cmdSimMode, MF_BYCOMMAND | MF_STRING | MF_CHECKED | state, cmdSimMode,
               fAnalogMode ? "Analog &Mode" : "Digital &Mode");
}

void ToggleMenuItems(HMENU menu, UINT first, UINT last, UINT id)
{
    for (UINT item = first; item <= last && item >= first; item++) {
        if (GetMenuState(menu, item, MF_BYCOMMAND) & MF_CHECKED) {
            if (item == id)
                return;
            check(menu, item, false);
        }
    }
    check(menu, id, true);
}

void SelectActiveTool(UINT id, int16_t tool, HCURSOR cursor)
{
    EndTextEdit();
    ActiveTool = tool;
    if (HMENU menu = FrameMenu())
        ToggleMenuItems(menu, cmdArrow, cmdPinLast, id);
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
            if (PtInRect(&frame, p))
                SetCursor(cursor);
        }
    }
    BOOL box = tool >= 10 && tool <= 17;
    if (box != fToolBox) {
        fToolBox = box;
        if (hToolBox)
            ShowWindow(hToolBox, box ? SW_RESTORE : SW_HIDE);
    }
    // The operating-point window is an owned pop-up: taking the tool lets
    // the frame look active, so its caption is shown active again. Plot
    // windows that are children of the frame keep their own caption.
    if (PlotWindowIndex >= 0 &&
        AnalysisWindowIndex(0, akOperatingPoint) == PlotWindowIndex)
        if (HWND plot = PlotWindowAt(PlotWindowIndex))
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
    if (device->flags & ifSelected)
        DeselectObject(device);
    if (copyObjectListHead)
        for (ObjListNode *c = copyObjectListHead->next; c != copyObjectListHead; c = c->next)
            if (c->clone == device)
                c->clone = nullptr;
    ClearDevicePointers(device);
    ForgetUndoReferences(device);
}

} // namespace

void SelectScopeProbe()
{
    bool removed = false;
    for (ObjListNode *prev = ObjListHead, *d = ObjListHead->next; d != ObjListHead;) {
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
        for (ObjLibNode *lib = ObjLibListHead->next; lib != ObjLibListHead; lib = lib->next) {
            if (lib->type != dtScope)
                continue;
            IndicateChange();
            // A scope placed from a record without a name is labelled "Probe".
            char first = lib->name[0];
            lib->name[0] = '\0';
            AddToObjList(lib, 0, 0);
            if (lib->name[0] == '\0')
                lib->name[0] = first;
            break;
        }
    }
    if (removed)
        ModelRepaintCircuit();
    UpdateWaveWindow();
    if (Waves && WaveWindow)
        SendMessage(WaveWindow, WM_PAINT, 0, 0);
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
    int32_t zoomX = (int32_t)(client.right - client.left) * CircuitScale / w;
    int32_t zoomY = (int32_t)(client.bottom - client.top) * CircuitScale / h;
    SetCircuitScale(std::min(zoomX, zoomY));
    XOffset = left;
    YOffset = top;
    UpdateCircuitTitle();
    SendMessage(MainWnd, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(XOffset, 0));
    SendMessage(MainWnd, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(YOffset, 0));
    SendMessage(MainWnd, WM_PAINT, 0, 0);
}
