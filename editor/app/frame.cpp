// The frame window: its messages, the keys typed into keyboard devices, the
// toolbar switch, and closing and destroying the frame, which ends the program.
#include "plot/meterdlg.h"
#include "plot/plotinput.h"
#include "plot/plotwin.h"
#include "app/app.h"
#include "app/commands.h"
#include "app/libmenus.h"
#include "app/menustate.h"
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
#include "model/words.h"
#include "schematic/childwin.h"
#include "schematic/colors.h"
#include "schematic/copypaste.h"
#include "schematic/devdraw.h"
#include "schematic/print.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"
#include "schematic/undo.h"
#include "plot/plotrec.h"

#include <cctype>
#include <cstdlib>

namespace {

void paint(HWND frame)
{
    PAINTSTRUCT ps;
    BeginPaint(frame, &ps);
    if (Settings.Waves && Wave.WaveWindow) {
        HDC dc = GetDC(Wave.WaveWindow);
        LabelWaveWindow(dc);
        ReleaseDC(Wave.WaveWindow, dc);
    }
    EndPaint(frame, &ps);
}

// Shift with the Zoom tool shows whether a click zooms out (down) or in (up).
void zoomShift(UINT message)
{
    if (Sheet.ActiveTool != toolZoom) return;
    if (message == WM_KEYDOWN)
        Drawing.hMainCursor =
            View.CircuitScale > kMinCircuitScale ? Drawing.IDC_ZoomOut : Drawing.IDC_Zoom;
    else
        Drawing.hMainCursor =
            View.CircuitScale < kMaxCircuitScale ? Drawing.IDC_ZoomIn : Drawing.IDC_Zoom;
    SetCursor(Drawing.hMainCursor);
}

// A typed character for the selected keyboard device: the ASCII keyboard
// takes every character (word 10 says a key waits, word 11 holds it); the
// hex keypad takes hexadecimal digits (word 11 the digit, word 10 its value).
void keyboardDevice(WPARAM wParam)
{
    if (!Sheet.IsMainWnd || !Selection.KeyNodePtr) return;
    ObjListNode *d = Selection.KeyNodePtr;
    int ch = (int)(wParam & 0xFF);
    if (d->type == dtKeyboard) {
        d->pins[pwKeyWaiting] = 1;
        d->pins[pwKeyChar] = (int16_t)ch;
    } else {
        if (!std::isxdigit(ch)) return;
        ch = std::toupper(ch);
        d->pins[pwKeypadChar] = (int16_t)ch;
        d->pins[pwKeypadValue] = (int16_t)(ch <= '9' ? ch - '0' : ch - 'A' + 10);
    }
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    DrawObj(dc, d->lib, d, d->x - View.XOffset, d->y - View.YOffset, dmNormal);
    ReleaseDC(Sheet.MainWnd, dc);
}

// Display Toolbar: shows or hides the toolbar, moving the circuit window
// out from under it when it comes back.
void toolBarSwitch(HWND frame)
{
    CheckMenuItem(FrameMenu(), cmdToolBar,
                  MF_BYCOMMAND | (Settings.fToolBar ? MF_UNCHECKED : MF_CHECKED));
    Settings.fToolBar = !Settings.fToolBar;
    if (!App.hToolBar) return;
    if (Settings.fToolBar && Sheet.IsMainWnd) {
        RECT circuit, bar;
        GetWindowRect(Sheet.MainWnd, &circuit);
        GetWindowRect(App.hToolBar, &bar);
        if (circuit.top < bar.bottom) {
            POINT topLeft{circuit.left, circuit.top + (bar.bottom - bar.top)};
            POINT bottomRight{circuit.right, circuit.bottom};
            ScreenToClient(frame, &topLeft);
            ScreenToClient(frame, &bottomRight);
            MoveWindow(Sheet.MainWnd, topLeft.x, topLeft.y, bottomRight.x - topLeft.x,
                       bottomRight.y - topLeft.y, TRUE);
        }
    }
    ShowWindow(App.hToolBar, Settings.fToolBar ? SW_RESTORE : SW_HIDE);
}

void closeFrame(HWND frame)
{
    EndTextEdit();
    if (!EmptyCircuit() && Circuit.Changes && Sheet.IsMainWnd) {
        if (AskSaveChanges(frame, nullptr) == IDCANCEL) return;
        DisposeOfCircuit();
    }
    if (Sheet.IsMainWnd) DestroyWindow(Sheet.MainWnd);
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
    if (Sheet.IsMainWnd) DestroyWindow(Sheet.MainWnd);
    if (Wave.WaveWindow) DestroyWindow(Wave.WaveWindow);
    ResetTrailer();
    HMENU bar = FrameMenu();
    for (; LibMenus.LastMenuNum >= 1; LibMenus.LastMenuNum--) {
        RemoveMenu(bar, (UINT)(UINT_PTR)LibMenus.hPopupMenu[LibMenus.LastMenuNum], MF_BYCOMMAND);
        DestroyMenu(LibMenus.hPopupMenu[LibMenus.LastMenuNum]);
        LibMenus.hPopupMenu[LibMenus.LastMenuNum] = nullptr;
    }
    LibMenus.LastItemNum = 0;
    DeleteObject(App.hToolBarBitmap);
    DeleteObject(App.hToolBoxBitmap);
    App.hToolBarBitmap = App.hToolBoxBitmap = nullptr;
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
    App.hMainMenu = nullptr;
    DisposeOfObjLibList(Circuit.ObjLibListHead);
    for (HCURSOR *c :
         {&App.IDC_Delete, &Stimulus.IDC_Probe, &Stimulus.IDC_ProbeLo, &Stimulus.IDC_ProbeHi,
          &Drawing.IDC_Zoom, &Drawing.IDC_ZoomIn, &Drawing.IDC_ZoomOut, &App.IDC_PinTool,
          &App.IDC_NameTool, &Drawing.IDC_Blank}) {
        DestroyCursor(*c);
        *c = nullptr;
    }
    freeUndoVars();
    DisposeOfLists(&Clipboard.copyObjectListHead, &Clipboard.copyWireListHead,
                   &Clipboard.copyTextListHead);
    DisposeOfScopeList();
    freeHead(Circuit.ObjListHead);
    freeHead(Circuit.WireListHead);
    freeHead(Circuit.TextListHead);
    freeHead(Circuit.ObjLibListHead);
    freeHead(Scopes.ScopeListHead);
    if (Print.hPrintRecord) GlobalFree(Print.hPrintRecord);
    Print.hPrintRecord = nullptr;
    PostQuitMessage(0);
}

} // namespace

// Start-up arms the clean-up of the frame it creates.
void ArmFrameCleanUp()
{
    App.frameCleanedUp = false;
}

LRESULT BLDMAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: paint(window); return 0;
    case WM_CLOSE:
        if (!AnalogRunTakesClose()) closeFrame(window);
        return 0;
    case WM_DESTROY:
        if (!App.frameCleanedUp) {
            App.frameCleanedUp = true;
            destroyFrame(window);
        }
        break;
    // A click on the frame (its menu bar, caption or free area) changes no
    // window's activation inside it: the circuit or plot window drawn active
    // stays so, as the window layer keeps their captions while the frame
    // loses and takes the activation.
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN: SetFocus(window); break;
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
    case kCircuitEdited: ResultsAfterAnEdit(); return 0;
    default: break;
    }
    return BLDDEFWINDOWPROC(window, message, wParam, lParam);
}
