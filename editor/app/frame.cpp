// The frame window: its messages, the keys typed into keyboard devices, the
// toolbar switch, and closing and destroying the frame, which ends the program.
#include "plot/plotinput.h"
#include "app/app.h"
#include "app/commands.h"
#include "app/libmenus.h"
#include "app/menustate.h"
#include "app/shellparts.h"
#include "btndeck.h"
#include "digital/scope.h"
#include "digital/simctl.h"
#include "digital/stimulus.h"
#include "digital/wave.h"
#include "model/cirfile.h"
#include "model/hooks.h"
#include "model/library.h"
#include "model/message.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/childwin.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"
#include "plot/plotrec.h"

#include <cctype>
#include <cstdlib>

namespace {

bool frameCleanedUp; // the destroy clean-up ran (WM_DESTROY may come more than once)

void paint(HWND frame)
{
    PAINTSTRUCT ps;
    BeginPaint(frame, &ps);
    if (Settings.Waves && WaveWindow) {
        HDC dc = GetDC(WaveWindow);
        LabelWaveWindow(dc);
        ReleaseDC(WaveWindow, dc);
    }
    EndPaint(frame, &ps);
}

void activatePlotCaption()
{
    if (Session.PlotWindowIndex >= 0)
        if (HWND plot = PlotWindowAt(Session.PlotWindowIndex))
            SendMessage(plot, WM_NCACTIVATE, 1, 0);
}

// Shift with the Zoom tool shows whether a click zooms out (down) or in (up).
void zoomShift(UINT message)
{
    if (ActiveTool != toolZoom) return;
    if (message == WM_KEYDOWN)
        hMainCursor = View.CircuitScale > kMinCircuitScale ? IDC_ZoomOut : IDC_Zoom;
    else
        hMainCursor = View.CircuitScale < kMaxCircuitScale ? IDC_ZoomIn : IDC_Zoom;
    SetCursor(hMainCursor);
}

// A typed character for the selected keyboard device: the ASCII keyboard
// takes every character (word 10 says a key waits, word 11 holds it); the
// hex keypad takes hexadecimal digits (word 11 the digit, word 10 its value).
void keyboardDevice(WPARAM wParam)
{
    if (!IsMainWnd || !KeyNodePtr) return;
    ObjListNode *d = KeyNodePtr;
    int ch = (int)(wParam & 0xFF);
    if (d->type == dtKeyboard) {
        d->pins[10] = 1;
        d->pins[11] = (int16_t)ch;
    } else {
        if (!std::isxdigit(ch)) return;
        ch = std::toupper(ch);
        d->pins[11] = (int16_t)ch;
        d->pins[10] = (int16_t)(ch <= '9' ? ch - '0' : ch - 'A' + 10);
    }
    HDC dc;
    GetaDC(MainWnd, &dc);
    DrawObj(dc, d->lib, d, d->x - View.XOffset, d->y - View.YOffset, dmNormal);
    ReleaseDC(MainWnd, dc);
}

// Display Toolbar: shows or hides the toolbar, moving the circuit window
// out from under it when it comes back.
void toolBarSwitch(HWND frame)
{
    CheckMenuItem(FrameMenu(), cmdToolBar,
                  MF_BYCOMMAND | (Settings.fToolBar ? MF_UNCHECKED : MF_CHECKED));
    Settings.fToolBar = !Settings.fToolBar;
    if (!hToolBar) return;
    if (Settings.fToolBar && IsMainWnd) {
        RECT circuit, bar;
        GetWindowRect(MainWnd, &circuit);
        GetWindowRect(hToolBar, &bar);
        if (circuit.top < bar.bottom) {
            POINT topLeft{circuit.left, circuit.top + (bar.bottom - bar.top)};
            POINT bottomRight{circuit.right, circuit.bottom};
            ScreenToClient(frame, &topLeft);
            ScreenToClient(frame, &bottomRight);
            MoveWindow(MainWnd, topLeft.x, topLeft.y, bottomRight.x - topLeft.x,
                       bottomRight.y - topLeft.y, TRUE);
        }
    }
    ShowWindow(hToolBar, Settings.fToolBar ? SW_RESTORE : SW_HIDE);
}

void closeFrame(HWND frame)
{
    EndTextEdit();
    if (!EmptyCircuit() && Circuit.Changes && IsMainWnd) {
        if (AskSaveChanges(frame, nullptr) == IDCANCEL) return;
        DisposeOfCircuit();
    }
    if (IsMainWnd) DestroyWindow(MainWnd);
    DestroyWindow(frame);
}

template <class T> void freeHead(T *&head)
{
    std::free(head);
    head = nullptr;
}

// Frees what start-up made. The simulation stops and the windows that use
// the circuit lists go first, so that neither a tick of the loop nor a window
// outlives the lists (Close during a run gets here with them open).
void destroyFrame(HWND frame)
{
    SetSimVarsToStopped();
    if (IsMainWnd) DestroyWindow(MainWnd);
    if (WaveWindow) DestroyWindow(WaveWindow);
    std::free(Trailer.CircuitAnalysis.optionsText);
    Trailer.CircuitAnalysis.optionsText = nullptr;
    for (int i = 0; i < kPlotWindows; i++)
        FreeShadowProbes(i);
    HMENU bar = FrameMenu();
    for (; LastMenuNum >= 1; LastMenuNum--) {
        RemoveMenu(bar, (UINT)(UINT_PTR)hPopupMenu[LastMenuNum], MF_BYCOMMAND);
        DestroyMenu(hPopupMenu[LastMenuNum]);
        hPopupMenu[LastMenuNum] = nullptr;
    }
    LastItemNum = 0;
    DeleteObject(hToolBarBitmap);
    DeleteObject(hToolBoxBitmap);
    hToolBarBitmap = hToolBoxBitmap = nullptr;
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
    hMainMenu = nullptr;
    DisposeOfObjLibList(Circuit.ObjLibListHead);
    for (HCURSOR *c : {&IDC_Delete, &IDC_Probe, &IDC_ProbeLo, &IDC_ProbeHi, &IDC_Zoom, &IDC_ZoomIn,
                       &IDC_ZoomOut, &IDC_PinTool, &IDC_NameTool, &IDC_Blank}) {
        DestroyCursor(*c);
        *c = nullptr;
    }
    freeUndoVars();
    DisposeOfLists(&copyObjectListHead, &copyWireListHead, &copyTextListHead);
    DisposeOfScopeList();
    freeHead(Circuit.ObjListHead);
    freeHead(Circuit.WireListHead);
    freeHead(Circuit.TextListHead);
    freeHead(Circuit.ObjLibListHead);
    freeHead(ScopeListHead);
    if (hPrintRecord) GlobalFree(hPrintRecord);
    hPrintRecord = nullptr;
    PostQuitMessage(0);
}

} // namespace

// Start-up arms the clean-up of the frame it creates.
void ArmFrameCleanUp()
{
    frameCleanedUp = false;
}

LRESULT BLDMAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: paint(window); return 0;
    case WM_CLOSE:
        if (!AnalogRunTakesClose()) closeFrame(window);
        return 0;
    case WM_DESTROY:
        if (!frameCleanedUp) {
            frameCleanedUp = true;
            destroyFrame(window);
        }
        break;
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN:
        SetFocus(window);
        activatePlotCaption();
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (HandleKeyDown(window, message, wParam, lParam)) return 0;
        if (wParam == VK_SHIFT) zoomShift(message);
        break;
    case WM_CHAR: keyboardDevice(wParam); return 0;
    case WM_COMMAND:
        if (AnalogRunTakesCommand(LOWORD(wParam))) return 0;
        if (LOWORD(wParam) == cmdToolBar)
            toolBarSwitch(window);
        else if (!BLDMenuCommand(window, message, LOWORD(wParam), lParam))
            USERMenuCommand(window, LOWORD(wParam));
        return 0;
    case WM_TOOLBOXCLOSED: SendMessage(window, WM_COMMAND, cmdArrow, 0); return 0;
    default: break;
    }
    return BLDDEFWINDOWPROC(window, message, wParam, lParam);
}
