// The circuit window: its class, creation, painting, scrolling in world
// units, the zoom tool, the hand-over of clicks and commands, the save prompt.
#include "schematic/childwin.h"

#include "model/cirfile.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/ids.h"
#include "model/macrolib.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/devgeom.h"
#include "schematic/click.h"
#include "schematic/repaint.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"

#include <algorithm>
#include <string>

namespace {

constexpr char kClassName[] = "SchemtrxEdit";
constexpr int kWindowMenu = 4; // the fifth popup of the frame menu

LRESULT finish(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return SheetHooks.app.defWindowProc(w, m, wp, lp);
}

void activeCaption(HWND w)
{
    if (w) SendMessage(w, WM_NCACTIVATE, TRUE, 0);
}

HWND plotWindow()
{
    return Session.PlotWindowIndex >= 0 ? SheetHooks.analog.plotWindow(Session.PlotWindowIndex)
                                        : nullptr;
}

// A click makes the circuit window the one window with an active caption:
// the current plot window (the operating-point window too, a pop-up outside
// the frame) is drawn inactive; it stays the target of the probes.
void makeCurrent(HWND w)
{
    if (HWND plot = plotWindow()) SendMessage(plot, WM_NCACTIVATE, FALSE, 0);
    activeCaption(w);
}

bool mouseInClient(HWND w)
{
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(w, &p);
    RECT r;
    GetClientRect(w, &r);
    return PtInRect(&r, p);
}

// The sheet size in world units on one axis: 36 inches of the display.
int sheetRange(int bar)
{
    HDC dc = GetDC(nullptr);
    int dpi = GetDeviceCaps(dc, bar == SB_HORZ ? LOGPIXELSX : LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return 36 * dpi;
}

/* ---- Painting and scrolling ---------------------------------------------- */

void paint(HWND w)
{
    if (!Print.TempPrint) {
        InvalidateRect(w, nullptr, FALSE);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        SetBkColor(dc, RGBColor(Drawing.DefinedColors[ciCircuitBkgnd]));
        SheetMapping(dc, View.CircuitScale);
        ReDraw(dc, true, false);
        EndPaint(w, &ps);
    } else {
        ValidateRect(w, nullptr);
    }
    if (mouseInClient(w)) SetCursor(Drawing.hMainCursor);
}

void scroll(HWND w, int bar, WPARAM wParam, LPARAM lParam)
{
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    activeCaption(w);
    int range = sheetRange(bar);
    SetScrollRange(w, bar, 0, range, FALSE);
    RECT client;
    GetClientRect(w, &client);
    int size = bar == SB_HORZ ? client.right : client.bottom;
    int before = GetScrollPos(w, bar), p = before;
    int code = static_cast<int>(wParam & 0xFFFF);
    int line = std::max(1, size / 32), page = std::max(1, size / 4);
    int &offset = bar == SB_HORZ ? View.XOffset : View.YOffset;
    bool thumb = code == SB_THUMBPOSITION || code == SB_THUMBTRACK;
    bool known = true;
    switch (code) {
    case SB_LINEUP: p -= line; break;
    case SB_LINEDOWN: p += line; break;
    case SB_PAGEUP: p -= page; break;
    case SB_PAGEDOWN: p += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        p = static_cast<int16_t>(LOWORD(lParam));
        offset = p;
        break;
    default: known = false; break;
    }
    if (known) {
        p = std::clamp(p, 0, range);
        if (p != before) {
            if (bar == SB_HORZ)
                ScrollWindow(w, before - p, 0, nullptr, nullptr);
            else
                ScrollWindow(w, 0, before - p, nullptr, nullptr);
            SetScrollPos(w, bar, p, TRUE);
            offset = p;
            if (!(thumb && HIWORD(lParam) == 0)) SendMessage(w, WM_PAINT, 0, 0);
        }
    }
    SetCursor(Drawing.hMainCursor);
    finish(w, WM_NCPAINT, 0, 0);
}

/* ---- Zoom ---------------------------------------------------------------- */

// The client rectangle's size in world units at the current zoom.
SIZE clientWorldSize(HWND w)
{
    RECT r;
    GetClientRect(w, &r);
    HDC dc;
    GetaDC(w, &dc);
    POINT p{r.right, r.bottom};
    DPtoLP(dc, &p, 1);
    ReleaseDC(w, dc);
    return SIZE{p.x, p.y};
}

void zoom(HWND w, int x, int y)
{
    int old = View.CircuitScale;
    if (Drawing.hMainCursor == Drawing.IDC_ZoomIn) {
        if (View.CircuitScale >= kMaxCircuitScale)
            Drawing.hMainCursor = Drawing.IDC_Zoom;
        else
            SetCircuitScale(NextZoom(View.CircuitScale, true));
    } else if (Drawing.hMainCursor == Drawing.IDC_ZoomOut && View.CircuitScale > kMinCircuitScale) {
        SetCircuitScale(NextZoom(View.CircuitScale, false));
    }
    if (Drawing.hMainCursor == Drawing.IDC_Zoom) {
        MessageBeep(0);
        SetCursor(Drawing.hMainCursor);
        return;
    }
    if (View.CircuitScale == old) return;
    int worldX = View.XOffset + x, worldY = View.YOffset + y;
    SIZE size = clientWorldSize(w);
    View.XOffset += x - size.cx / 2;
    View.YOffset += y - size.cy / 2;
    RECT client;
    GetClientRect(w, &client);
    POINT pointer{client.right / 2, client.bottom / 2};
    if (View.XOffset < 0) {
        View.XOffset = 0;
        pointer.x = worldX * View.CircuitScale / 100;
    }
    if (View.YOffset < 0) {
        View.YOffset = 0;
        pointer.y = worldY * View.CircuitScale / 100;
    }
    ClientToScreen(w, &pointer);
    SetCursorPos(pointer.x, pointer.y);
    UpdateCircuitTitle();
    SendMessage(w, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(View.XOffset, 0));
    SendMessage(w, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(View.YOffset, 0));
    SendMessage(w, WM_PAINT, 0, 0);
}

// The click point in world units less the scroll offsets.
POINT clickPoint(HWND w, LPARAM lParam)
{
    POINT p = MAKEPOINT(lParam);
    HDC dc;
    GetaDC(w, &dc);
    DPtoLP(dc, &p, 1);
    ReleaseDC(w, dc);
    return p;
}

void leftButtonDown(HWND w, WPARAM wParam, LPARAM lParam)
{
    View.shiftClick = (wParam & MK_SHIFT) != 0;
    bool ctrl = (wParam & MK_CONTROL) != 0;
    BringWindowToTop(w);
    makeCurrent(w);
    POINT p = clickPoint(w, lParam);
    if (Sheet.ActiveTool == toolZoom) {
        zoom(w, p.x, p.y);
        ModelHooks.app.checkTools();
    } else {
        MainWindowClick(p.x, p.y, ctrl);
    }
}

/* ---- Other messages ------------------------------------------------------ */

void placeOverFrame(HWND w)
{
    HWND frame = ModelFrameWindow(), bar = ModelHooks.app.toolBar();
    if (!frame) return;
    RECT r;
    GetClientRect(frame, &r);
    int top = 0;
    if (bar && Settings.fToolBar && IsWindowVisible(bar)) {
        RECT b;
        GetClientRect(bar, &b);
        top = b.bottom;
    }
    MoveWindow(w, r.left, r.top + top, r.right - r.left, r.bottom - r.top - top, TRUE);
}

void destroyed(HWND w)
{
    SetClassWord(w, GCW_HBRBACKGROUND, (UINT_PTR)GetStockObject(WHITE_BRUSH));
    if (Sheet.classBrush) {
        DeleteObject(Sheet.classBrush);
        Sheet.classBrush = nullptr;
    }
    DisposeOfCircuit();
    HWND frame = ModelFrameWindow();
    HMENU menu = frame ? GetSubMenu(GetMenu(frame), kWindowMenu) : nullptr;
    if (menu) {
        // The window list's separator stands before the circuit window's item,
        // after the View menu's own items (position 19 with the shipped menu).
        int item = GetMenuItemCount(menu) - 1;
        while (item >= 0 && GetMenuItemID(menu, item) != (UINT)cmdCircuitWindow)
            item--;
        DeleteMenu(menu, cmdCircuitWindow, MF_BYCOMMAND);
        if (item > 0) DeleteMenu(menu, (UINT)(item - 1), MF_BYPOSITION);
    }
    Sheet.IsMainWnd = 0;
    // A run ends with its circuit: the digital ticks stop (the main loop
    // would otherwise tick on with no circuit and keep the menus in their
    // run state), and shown analog results go with their plot windows.
    ModelHooks.digital.setSimVarsToStopped();
    Settings.AnalogWaves = 0;
    HWND wave = ModelHooks.digital.waveWindow();
    if (Settings.Waves && wave) DestroyWindow(wave);
    SheetHooks.analog.deletePlotWindows();
    SheetHooks.app.setCloseDim();
}

void addWindowMenuItem(HWND frame)
{
    HMENU menu = frame ? GetSubMenu(GetMenu(frame), kWindowMenu) : nullptr;
    if (!menu) {
        MessageBox(MessageOwner(frame), "Can't find popup", nullptr, MB_OK);
        return;
    }
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, cmdCircuitWindow, "&1 Circuit\tALT+1");
}

} // namespace

int NextZoom(int scale, bool in)
{
    if (!View.fAutoStep)
        return std::clamp(in ? scale + View.ScaleStep : scale - View.ScaleStep, kMinCircuitScale,
                          kMaxCircuitScale);
    // Zooming in goes from at least `from` to `to`; zooming out from at most
    // `from` to `to`.
    struct Step {
        int from, to;
    };
    static const Step kIn[] = {{1600, 2000}, {800, 1600}, {400, 800}, {200, 400},
                               {100, 200},   {50, 100},   {25, 50}};
    static const Step kOut[] = {{25, 10},   {50, 25},   {100, 50},  {200, 100},
                                {400, 200}, {800, 400}, {1600, 800}};
    if (in) {
        for (const Step &s : kIn)
            if (scale >= s.from) return s.to;
        return 25;
    }
    for (const Step &s : kOut)
        if (scale <= s.from) return s.to;
    return 1600;
}

bool CHILDWIN(HINSTANCE instance)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = CHILDWNDPROC;
    wc.hInstance = instance;
    wc.hbrBackground = CreateSolidBrush(RGBColor(Drawing.DefinedColors[ciCircuitBkgnd]));
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) != 0;
}

int InitChild(HINSTANCE instance)
{
    HWND frame = ModelFrameWindow(), bar = ModelHooks.app.toolBar();
    RECT fr{0, 0, 0, 0}, tr{0, 0, 0, 0};
    if (frame) GetClientRect(frame, &fr);
    if (bar) GetClientRect(bar, &tr);
    int W = fr.right, H = fr.bottom, T = tr.bottom;
    int height = H - H / 10, width = W - W / 20;
    int x = (W - width) / 2, y = (H - T - height) / 2 + T;
    Sheet.MainWnd = CreateWindow(kClassName, "UNTITLED.CIR",
                                 WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU |
                                     WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VSCROLL | WS_HSCROLL,
                                 x, y, width, height, frame, nullptr, instance, nullptr);
    if (!Sheet.MainWnd) {
        if (frame) DestroyWindow(frame);
        Sheet.IsMainWnd = 0;
        return Sheet.IsMainWnd;
    }
    HBRUSH old = (HBRUSH)GetClassHandle(Sheet.MainWnd, GCW_HBRBACKGROUND);
    Sheet.classBrush = CreateSolidBrush(RGBColor(Drawing.DefinedColors[ciCircuitBkgnd]));
    SetClassWord(Sheet.MainWnd, GCW_HBRBACKGROUND, (UINT_PTR)Sheet.classBrush);
    if (old) DeleteObject(old);
    Sheet.IsMainWnd = 1;
    ShowWindow(Sheet.MainWnd, SW_SHOW);
    UpdateWindow(Sheet.MainWnd);
    activeCaption(Sheet.MainWnd);
    addWindowMenuItem(frame);
    // The title as every later one: the circuit's name, its zoom and "(1)".
    UpdateCircuitTitle();
    ModelHooks.digital.setSimVarsToStopped();
    return Sheet.IsMainWnd;
}

LRESULT CHILDWNDPROC(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: paint(w); return finish(w, message, wParam, lParam);
    case WM_HSCROLL: scroll(w, SB_HORZ, wParam, lParam); return 0;
    case WM_VSCROLL: scroll(w, SB_VERT, wParam, lParam); return 0;
    case WM_LBUTTONDOWN:
        leftButtonDown(w, wParam, lParam);
        return finish(w, message, wParam, lParam);
    case WM_LBUTTONUP:
        Sheet.ClearPushButton = SheetHooks.digital.pushButtonHeld() ? 1 : 0;
        return finish(w, message, wParam, lParam);
    case WM_MOUSEMOVE:
        if (Sheet.ActiveTool == toolProbe) {
            POINT p = clickPoint(w, lParam);
            SheetHooks.digital.probeNodeState(w, p.x, p.y);
        }
        SetCursor(Drawing.hMainCursor);
        return finish(w, message, wParam, lParam);
    case WM_SETCURSOR: SetCursor(Drawing.hMainCursor); return TRUE;
    case WM_MOVE:
        if (HWND bar = ModelHooks.app.toolBar()) BringWindowToTop(bar);
        return finish(w, message, wParam, lParam);
    case WM_COMMAND:
        // Notifications of the text field's edit control are no commands.
        if (lParam != 0) return 0;
        if (Sheet.ActiveTool != toolText &&
            SheetHooks.app.menuCommand(w, static_cast<int>(LOWORD(wParam))))
            return 0;
        return DefWindowProc(w, message, wParam, lParam);
    case WM_SYSCOMMAND: {
        LRESULT r = finish(w, message, wParam, lParam);
        if ((wParam & 0xFFF0) == SC_MAXIMIZE) placeOverFrame(w);
        return r;
    }
    case WM_NCLBUTTONDOWN: makeCurrent(w); return finish(w, message, wParam, lParam);
    // Closing the window is the frame's File > Close, which stops an analog
    // run first and asks to save the changes.
    case WM_CLOSE: SendMessage(GetParent(w), WM_COMMAND, cmdClose, 0); return 0;
    case WM_DESTROY: destroyed(w); return finish(w, message, wParam, lParam);
    default: return DefWindowProc(w, message, wParam, lParam);
    }
}

bool SaveCircuitOfferingSaveAs(HWND owner, std::string *error, const FileReply &before)
{
    error->clear();
    // The version of its file the circuit was opened from or last saved to
    // (a new circuit has none): a save over another program's version of
    // that file asks first.
    FileStamp expected;
    if (Files.FileNameStamp.name == before.path) expected = Files.FileNameStamp;
    auto anotherName = [owner]() {
        return ModelHooks.app.getFile(owner, &Files.FileName, "Circuit (*.cir)|*.cir|",
                                      msgSaveCircuit, false, true);
    };
    bool saved = true;
    while (saved) {
        // A file the save may not replace (read-only, an owner or group the
        // new file cannot be given, a folder the user may not write) stays
        // as it is: the user is told why and may save under another name.
        OSErr refused = FSReadOnly(Files.FileName.path) ? fLckdErr : noErr;
        std::string why;
        if (!refused) {
            FileStamp found;
            *error = SaveHeaderCircuit(&refused, &why, &expected, &found);
            if (error->empty()) break;
            if (refused == changedErr) {
                // Yes overwrites the version the user was asked about (a
                // later one asks again), No saves under another name, and
                // Cancel keeps the other version with this one unsaved.
                error->clear();
                int answer =
                    DisplayMessage(msgFileChangedElsewhere, MB_YESNOCANCEL | MB_ICONEXCLAMATION,
                                   Files.FileName.path);
                if (answer == IDYES)
                    expected = found;
                else
                    saved = answer == IDNO && anotherName();
                continue;
            }
            if (!FSSaveRefused(refused)) break;
            error->clear();
        }
        saved = DisplayMessage(refused == fLckdErr ? msgCircuitReadOnly : msgCircuitNotReplaced,
                               MB_YESNO | MB_ICONEXCLAMATION, Files.FileName.path,
                               why.c_str()) == IDYES &&
                anotherName();
    }
    if (saved && error->empty()) return true;
    // The circuit keeps the name it is stored under.
    Files.FileName = before;
    UpdateCircuitTitle();
    return false;
}

int AskSaveChanges(HWND owner, const char *macroName)
{
    EndTextEdit();
    if (Circuit.Changes == 0) return IDNO;
    int answer;
    std::string error;
    if (Circuit.MacroObjListPtr) {
        if (macroName) {
            answer = IDYES;
        } else {
            std::string q = FormatMessageText("Save changes to the macro:\r'%s'",
                                              StrMinusTildeAndMinus(Circuit.MacroObjListPtr->name));
            answer = MessageBox(MessageOwner(owner), q.c_str(), "Macro Changed",
                                MB_YESNOCANCEL | MB_ICONQUESTION);
        }
        if (answer == IDYES)
            error = SaveMacroCircuit(owner, true, &Files.UserLibReply, false,
                                     macroName ? macroName : "");
    } else {
        if (EmptyCircuit()) return IDNO;
        std::string q = FormatMessageText("Save changes to the circuit:\r'%s'",
                                          plat_program_text(Files.FileName.path).c_str());
        answer = MessageBox(MessageOwner(owner), q.c_str(), "Circuit Changed",
                            MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES) {
            const FileReply before = Files.FileName;
            if (SaveNeedsName() &&
                !ModelHooks.app.getFile(owner, &Files.FileName, "Circuit (*.cir)|*.cir|",
                                        msgSaveCircuit, false, true))
                return IDCANCEL;
            if (!ModelHooks.app.analogResultsCurrent()) SayRunFolderLocked(DeleteSimFiles());
            if (!SaveCircuitOfferingSaveAs(owner, &error, before) && error.empty()) return IDCANCEL;
        }
        // Changes given up leave the result files as they are: an open
        // takes them only when their netlist is the one the circuit read
        // writes.
    }
    if (!error.empty()) {
        ShowWarning(error.c_str());
        return IDCANCEL;
    }
    return answer;
}
