// Plot windows: the window class, building one window per plot of the raw
// file, the window procedure and its two buttons, and deleting them again.
#include "plot/plotwin.h"

#include "plot/plotarrange.h"
#include "plot/plotcursor.h"
#include "plot/plotdraw.h"
#include "plot/plotimage.h"
#include "plot/meterdlg.h"
#include "plot/plotinput.h"
#include "plot/plotscale.h"
#include "plot/plotset.h"
#include "plot/probe.h"
#include "plot/rawread.h"
#include "analog/results.h"
#include "analog/shellhooks.h"
#include "model/hooks.h"
#include "model/ids.h"
#include "model/message.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr int kViewMenu = 4; // "&View", the fifth popup of the frame's menu
constexpr int kButtonWidth = 22, kButtonHeight = 20, kButtonStep = 23;
constexpr int kSettingsId = 1, kRestoreId = 2;

HWND frame()
{
    return ModelFrameWindow();
}

HMENU viewMenu()
{
    HWND f = frame();
    HMENU bar = f ? GetMenu(f) : nullptr;
    return bar ? GetSubMenu(bar, kViewMenu) : nullptr;
}

// Takes ak bits, which KindInFlags puts in their place in windowFlags; several can be combined in
// one call, as setUpRecord does.
void setKindBit(PlotWindow &rec, int32_t bit, bool on)
{
    if (on)
        rec.windowFlags |= KindInFlags(bit);
    else
        rec.windowFlags &= ~KindInFlags(bit);
}

void fillFont(LOGFONT &font, int height)
{
    font = LOGFONT{};
    // A negative height asks for the size of the characters themselves, a positive one for the
    // whole cell.
    font.lfHeight = height;
    font.lfWeight = 400;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "Courier New");
}

void deleteFonts()
{
    if (PlotFonts.PlotFont) DeleteObject(PlotFonts.PlotFont);
    if (PlotFonts.OpFont) DeleteObject(PlotFonts.OpFont);
    PlotFonts.PlotFont = PlotFonts.OpFont = nullptr;
}

/* ---------------------------------------------------------------------------
 * Building
 * ------------------------------------------------------------------------- */

int32_t kindOfPlot(const plot *p)
{
    switch (p->pl_kind) {
    case pkOperatingPoint: return akOperatingPoint;
    case pkTransient: return akTransient;
    case pkAcSweep: return akAcSweep;
    case pkDcSweep: return akDcSweep;
    case pkOther: break;
    }
    return 0;
}

// The first vector alone decides the axes; a plot without vectors or with another grid type starts
// linear on both.
int16_t gridOfPlot(const plot *p)
{
    switch (p->pl_dvecs ? p->pl_dvecs->v_gridtype : 0) {
    case 2: return gfLogX | gfLogY;
    case 3: return gfLogX;
    case 4: return gfLogY;
    default: return 0;
    }
}

// A fresh record for a plot: whole range, cursor lines on, marked visible.
void setUpRecord(PlotWindow &rec, plot *p)
{
    // The reset drops the old trace pointer without freeing the list, so DeletePlotList has to run
    // first, as it does in MakePlotWindows.
    rec = PlotWindow{};
    rec.zoomX = rec.zoomY = 100;
    rec.shownPlot = p;
    rec.windowFlags = vmMagnitudeX | vmLineXa | vmLineXb | vmLineYa | vmLineYb;
    setKindBit(rec, akVisible | kindOfPlot(p), true);
    // There are no traces yet, so the fitting below can turn only X linear; a log Y stays as the
    // plot asked for it.
    rec.gridFlags = gridOfPlot(p);
    // A logarithmic X that the X vector cannot show (a sweep from 0 Hz, a
    // value that is no number) starts linear.
    FitLogAxes(rec);
}

// The cursors at the ends of the ranges, once the window has its layout.
void placeCursors(PlotWindow &rec)
{
    // Supplies the ranges and the plot rectangle that the lines below read. For the
    // operating-point window it returns before setting either, so they keep their initial values.
    GetThePlotInfoStruct(rec.window, rec);
    rec.valueXa = rec.xMax;
    rec.valueXb = rec.xMin;
    rec.spanX = rec.xMax - rec.xMin;
    rec.cursorXa = POINT{rec.plotRight, rec.plotTop};
    rec.cursorXb = POINT{rec.plotLeft, rec.plotTop};
    HomeYCursors(rec);
    // This is the rectangle against which UpdateVarOffsetValues scales the trace offsets at the
    // next change of size.
    rec.lastPlotRect = RECT{rec.plotLeft, rec.plotTop, rec.plotRight, rec.plotBottom};
    GetThePlotInfoStruct(rec.window, rec);
    BringWindowToTop(rec.window);
}

void reportNoWindow()
{
    MessageBox(MessageOwner(frame()), kPlotWindowsFailed, nullptr, MB_OK);
}

// Where window n goes and how large it is: its saved place when a shadow
// record of its kind has one, else a new place down the frame.
RECT placeOfWindow(const PlotWindow &rec, int n, bool op)
{
    int shadow = GetShadowIndex(rec.windowFlags);
    if (shadow >= 0) {
        PlotWindow saved;
        ReadShadowRecord(shadow, saved);
        RECT r = saved.windowRect;
        // Plot windows are children of the frame; the operating-point window
        // is a pop-up placed on the screen as it was saved.
        if (!op) {
            // Only the corner is converted and the rectangle shifted by the difference, so the
            // size stays: 300,200 to 900,600 on the screen, with the frame's client origin at
            // 100,80, becomes 200,120 to 800,520.
            POINT corner{r.left, r.top};
            ScreenToClient(frame(), &corner);
            OffsetRect(&r, corner.x - r.left, corner.y - r.top);
        }
        return r;
    }
    // One waveform window without a saved place is enough to make MakePlotWindows call TileWindows
    // at the end.
    if (!op) Plots.fTileAnalysisWindows = 1;
    int x = n * GetSystemMetrics(SM_CXBORDER), y = n * GetSystemMetrics(SM_CYCAPTION);
    return RECT{x, y, x + GetSystemMetrics(SM_CXFULLSCREEN) * 2 / 3,
                y + GetSystemMetrics(SM_CYFULLSCREEN) * 2 / 3};
}

HWND makeWindow(HINSTANCE instance, const RECT &place, bool op)
{
    // The operating-point window takes only its corner from place. Its size is 20 characters by 5
    // lines of the plot font, so InitializePlotWindow must have measured the font beforehand.
    if (op) {
        HWND w = CreateWindowEx(WS_EX_DLGMODALFRAME, kPlotClass, "Analog Simulation",
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, place.left, place.top,
                                PlotFonts.PlotFontWidth * 20, PlotFonts.PlotFontHeight * 5, frame(),
                                nullptr, instance, nullptr);
        if (w) SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_DRAWFRAME);
        return w;
    }
    // A child window, so place is in the frame's client coordinates, and WS_CLIPSIBLINGS keeps
    // overlapping plot windows from painting over each other.
    return CreateWindow(kPlotClass, "Analog Simulation",
                        WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX |
                            WS_CLIPSIBLINGS,
                        place.left, place.top, place.right - place.left, place.bottom - place.top,
                        frame(), nullptr, instance, nullptr);
}

HWND makeButton(HWND window, HINSTANCE instance, int id, int x)
{
    // The button is owner-drawn, so its picture comes from onDrawItem through WM_DRAWITEM. For a
    // child window the menu argument carries the control id.
    return CreateWindow("BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, x,
                        PlotFonts.PlotFontHeight / 2, kButtonWidth, kButtonHeight, window,
                        (HMENU)(UINT_PTR)id, instance, nullptr);
}

void appendMenuItem(int n, const char *name)
{
    HMENU menu = viewMenu();
    if (!menu) {
        MessageBox(MessageOwner(frame()), "Can't find popup", nullptr, MB_OK);
        return;
    }
    char text[160];
    std::snprintf(text, sizeof text, "&%d %s\tALT+%d", n + 1, name, n + 1);
    AppendMenu(menu, MF_STRING, (UINT)(cmdCircuitWindow + n), text);
    DrawMenuBar(frame());
    // Kept as cut to the buffer, since deleteMenuItem reads the menu's text into one of the same
    // size and compares the two.
    Plots.itemTexts[n] = text;
}

// Deletes the View menu item of window n by its position: the waveform
// window's item may share its id.
void deleteMenuItem(int n)
{
    HMENU menu = viewMenu();
    if (!menu || Plots.itemTexts[n].empty()) return;
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; i--) {
        char text[160] = "";
        GetMenuString(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
        if (GetMenuItemID(menu, i) == (UINT)(cmdCircuitWindow + n) && Plots.itemTexts[n] == text) {
            DeleteMenu(menu, (UINT)i, MF_BYPOSITION);
            break;
        }
    }
    Plots.itemTexts[n].clear();
}

/* ---------------------------------------------------------------------------
 * The window procedure's cases
 * ------------------------------------------------------------------------- */

int firstVisibleWindow()
{
    for (int i = 0; i < kPlotWindows; i++)
        if (Plots.WindowList[i].window && (KindBits(Plots.WindowList[i]) & akVisible)) return i;
    return -1;
}

void onDestroy(HWND window)
{
    int i = DeterminePlotWindowIndex(window);
    if (i >= 0 && i == Session.WavePlotWindowIndex) Session.WavePlotWindowIndex = -2;
    if (i >= 0) {
        PlotWindow &rec = Plots.WindowList[i];
        DeletePlotList(i);
        HGDIOBJ white = GetStockObject(WHITE_BRUSH);
        // The background brush belongs to the class, which the plot windows share. The first
        // destruction to get here swaps the brush made in PlotWin for the stock white one and
        // deletes it; later ones find white already there and delete nothing.
        auto old = (HGDIOBJ)SetClassWord(window, GCW_HBRBACKGROUND, (UINT_PTR)white);
        if (old && old != white) DeleteObject(old);
        // Cleared here so that the search below cannot pick the window being destroyed.
        rec.window = nullptr;
        if (!IsOpWindow(rec)) {
            // A parent gets WM_DESTROY before its children are destroyed, so both buttons still
            // exist here.
            DestroyWindow(rec.settingsButton);
            DestroyWindow(rec.restoreButton);
        }
        rec.settingsButton = rec.restoreButton = nullptr;
    }
    Plots.openPlotWindows--;
    if (Plots.openPlotWindows > 0)
        for (int k = 0; k < kPlotWindows; k++)
            if (Plots.WindowList[k].window) {
                SetPlotWindowIndex(k);
                break;
            }
    if (HWND next = GetWindow(window, GW_HWNDNEXT)) {
        SendMessage(next, WM_NCACTIVATE, 1, 0);
        BringWindowToTop(next);
    }
}

void onClose(HWND window)
{
    int i = DeterminePlotWindowIndex(window);
    ShowWindow(window, SW_HIDE);
    // Must be cleared before firstVisibleWindow runs, which goes by this bit and could otherwise
    // choose the window just hidden.
    if (i >= 0) setKindBit(Plots.WindowList[i], akVisible, false);
    if (i >= 0 && i == Session.WavePlotWindowIndex) Session.WavePlotWindowIndex = -2;
    int first = firstVisibleWindow();
    if (first >= 0) {
        // With the index already changed, onActivate sees no switch of window and leaves the
        // circuit alone; the repaint at the end covers it.
        SetPlotWindowIndex(first);
        BringWindowToTop(Plots.WindowList[first].window);
        SendMessage(Plots.WindowList[first].window, WM_NCACTIVATE, 1, 0);
    } else {
        SetPlotWindowIndex(-1);
        SendMessage(frame(), WM_COMMAND, cmdWaveforms, 0);
    }
    RepaintCircuitNow();
}

void onDrawItem(HWND window, const DRAWITEMSTRUCT *item)
{
    int i = DeterminePlotWindowIndex(window);
    if (i < 0 || !item) return;
    bool settings = item->hwndItem == Plots.WindowList[i].settingsButton;
    bool pressed = item->itemState & ODS_SELECTED;
    const char *bitmap =
        settings ? (pressed ? "SETP" : "SETTINGS") : (pressed ? "RESTOREP" : "RESTORE");
    PutButtonInCorrectPosition(window, item->hwndItem);
    AnalogShell.drawBitmap(item, bitmap, 0);
    // A focus action without the focus state means that the button has just lost the focus; it is
    // handed to the frame.
    if ((item->itemAction & ODA_FOCUS) && !(item->itemState & ODS_FOCUS)) SetFocus(frame());
}

void onNcPaint(HWND window)
{
    int i = DeterminePlotWindowIndex(window);
    if (i < 0 || IsOpWindow(Plots.WindowList[i])) return;
    PlotWindow &rec = Plots.WindowList[i];
    PutButtonInCorrectPosition(window, rec.settingsButton);
    PutButtonInCorrectPosition(window, rec.restoreButton);
    // The layout comes before UpdateVarOffsetValues, which compares the new plot rectangle with
    // the one kept from last time.
    GetThePlotInfoStruct(window, rec);
    SetTheCursorValues(i);
    UpdateVarOffsetValues(i);
}

void onActivate(HWND window)
{
    InvalidateRect(window, nullptr, FALSE);
    int now = DeterminePlotWindowIndex(window);
    if (now < 0) return;
    int before = Session.PlotWindowIndex;
    SetPlotWindowIndex(now);
    if (!IsOpWindow(Plots.WindowList[now])) Session.WavePlotWindowIndex = now;
    if (before != now) {
        bool oldTraces = before >= 0 && before < kPlotWindows && Plots.WindowList[before].traces;
        bool newTraces = Plots.WindowList[now].traces;
        // Going from a window without traces to one with them only adds probes to the circuit. If
        // the old window had traces, their probes have to go, which takes a full repaint. With no
        // traces on either side nothing is done.
        if (!oldTraces && newTraces)
            DrawAnalogProbes(nullptr, now, 0);
        else if (oldTraces || newTraces)
            RepaintCircuitNow();
    }
    if (HWND f = frame()) SendMessage(f, WM_NCACTIVATE, 1, 0);
    // The current window alone shows an active caption: the circuit window
    // and the other plot windows, the operating-point window among them, are
    // drawn inactive.
    if (HWND circuit = CircuitWindow()) SendMessage(circuit, WM_NCACTIVATE, 0, 0);
    // A zero wParam does not lead to onActivate, so these messages cannot start another round.
    for (int i = 0; i < kPlotWindows; i++)
        if (HWND other = Plots.WindowList[i].window; other && other != window)
            SendMessage(other, WM_NCACTIVATE, 0, 0);
    SetFocus(frame());
}

// After maximising, the window covers the frame's client area below the
// toolbar.
void fitUnderToolBar(HWND window)
{
    RECT client;
    GetClientRect(frame(), &client);
    int top = 0;
    HWND bar = ModelHooks.app.toolBar();
    if (Settings.fToolBar && bar) {
        RECT r;
        GetWindowRect(bar, &r);
        top = r.bottom - r.top;
    }
    // With a client area of 800 by 600 and a toolbar 30 high, the window goes to 0,30 and measures
    // 800 by 570.
    MoveWindow(window, 0, top, client.right, client.bottom - top, TRUE);
}

} // namespace

/* ---------------------------------------------------------------------------
 * The class and the windows
 * ------------------------------------------------------------------------- */

BOOL PlotWin(HINSTANCE instance)
{
    WNDCLASS wc{};
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive, and the two redraw styles repaint the
    // whole client area when the size changes.
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = PLOTWNDPROC;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGBColor(Drawing.DefinedColors[ciWaveBkgnd]));
    wc.lpszClassName = kPlotClass;
    if (RegisterClass(&wc)) return TRUE;
    // Only a successful registration takes the brush over; after a failure it still has to be
    // deleted here.
    DeleteObject(wc.hbrBackground);
    return FALSE;
}

void InitializePlotWindow()
{
    deleteFonts();
    fillFont(PlotFonts.hPlotFont, -11);
    fillFont(PlotFonts.hOpFont, -22);
    PlotFonts.PlotFont = CreateFontIndirect(&PlotFonts.hPlotFont);
    PlotFonts.OpFont = CreateFontIndirect(&PlotFonts.hOpFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, PlotFonts.PlotFont);
    SIZE blank{};
    GetTextExtentPoint(dc, " ", 1, &blank);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // A failed measurement leaves zeros; 7 and 13 then stand in, so that sizes built on the
    // character size do not collapse.
    PlotFonts.PlotFontWidth = (int16_t)(blank.cx > 0 ? blank.cx : 7);
    PlotFonts.PlotFontHeight = (int16_t)(blank.cy > 0 ? blank.cy : 13);
    SetPlotWindowIndex(-2);
    Plots.plotWinOffset = 0;
}

int InitPlot(HINSTANCE instance)
{
    // The caller must have made a record current and set it up; this function adds the windows,
    // the menu item and the title.
    if (Plots.plotWinOffset >= kPlotWindows || Session.PlotWindowIndex < 0 ||
        Session.PlotWindowIndex >= kPlotWindows)
        return 0;
    // Counted up before use, so the first window is n = 1 and appears as number 2 in the menu and
    // the title.
    int n = ++Plots.plotWinOffset;
    PlotWindow &rec = Plots.WindowList[Session.PlotWindowIndex];
    bool op = IsOpWindow(rec);
    RECT place = placeOfWindow(rec, n, op);
    HWND window = makeWindow(instance, place, op);
    if (!window) {
        Plots.plotWinOffset--;
        return 0;
    }
    rec.window = window;
    if (!op) {
        rec.settingsButton = makeButton(window, instance, kSettingsId, 0);
        rec.restoreButton = makeButton(window, instance, kRestoreId, kButtonStep);
    }
    const char *name = PlotTitle(rec.shownPlot);
    appendMenuItem(n, name);
    char title[160];
    std::snprintf(title, sizeof title, "%s (%d)", op ? "OP" : name, n + 1);
    SetWindowText(window, ResultsCaption(title).c_str());
    return 1;
}

int MakePlotWindows()
{
    InitializePlotWindow();
    Plots.fTileAnalysisWindows = 0;
    HINSTANCE instance = ModelHooks.app.instance();
    int built = 0;
    bool refused = false;
    for (plot *p = Plots.tPlot; p; p = p->pl_next) {
        int index = Session.PlotWindowIndex < 0 ? 0 : Session.PlotWindowIndex + 1;
        // Six windows at most: a further plot is refused before a record is
        // touched.
        if (index >= kPlotWindows) {
            refused = true;
            continue;
        }
        SetPlotWindowIndex(index);
        DeletePlotList(index);
        setUpRecord(Plots.WindowList[index], p);
        if (!InitPlot(instance)) {
            // The plot is skipped; the editor and its circuit carry on.
            reportNoWindow();
            Plots.WindowList[index] = PlotWindow{};
            // Steps back so that the next plot reuses this record: after a failure at 3 the index
            // is 2 and the next try is 3 again; after one at 0 it is -2, which leads to 0.
            SetPlotWindowIndex(index > 0 ? index - 1 : -2);
            continue;
        }
        built++;
        placeCursors(Plots.WindowList[index]);
    }
    if (refused) reportNoWindow();
    if (!built) {
        SetPlotWindowIndex(-2);
        return 0;
    }
    if (Plots.fTileAnalysisWindows) TileWindows();
    SendMessage(Plots.WindowList[Session.PlotWindowIndex].window, WM_NCACTIVATE, 1, 0);
    AnalogShell.selectArrowTool();
    UpdateMultiMeters(nullptr, 1);
    return 1;
}

/* ---------------------------------------------------------------------------
 * The window procedure
 * ------------------------------------------------------------------------- */

LRESULT CALLBACK PLOTWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: Plots.openPlotWindows++; break;
    case WM_DESTROY: onDestroy(window); break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        // BeginPaint and EndPaint run even with no plots loaded; without them the window would
        // stay marked and WM_PAINT would keep coming.
        if (Plots.tPlot) DrawPlotGrid(window, ps.hdc, &ps.rcPaint, 0, 0, 0, 0);
        EndPaint(window, &ps);
        return 0;
    }
    // Returning here keeps DefWindowProc from destroying the window, so its record and traces
    // stay.
    case WM_CLOSE: onClose(window); return 0;
    case WM_MEASUREITEM:
        if (auto *item = (MEASUREITEMSTRUCT *)lParam) {
            item->itemWidth = 22;
            item->itemHeight = 22;
        }
        break;
    case WM_DRAWITEM: onDrawItem(window, (const DRAWITEMSTRUCT *)lParam); break;
    case WM_NCPAINT: onNcPaint(window); break;
    case WM_NCACTIVATE:
        if (wParam) onActivate(window);
        break;
    case WM_NCLBUTTONDOWN: SelectPlotWindow(window); break;
    case WM_KEYDOWN:
    case WM_KEYUP: HandleKeyDown(window, message, wParam, lParam); break;
    case WM_COMMAND: PlotMenuCommand(window, wParam, lParam); break;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off before the
        // comparison.
        if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
            LRESULT result = DefWindowProc(window, message, wParam, lParam);
            fitUnderToolBar(window);
            return result;
        }
        break;
    case WM_LBUTTONDOWN:
        PlotLeftButtonDown(window, POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)});
        break;
    case WM_LBUTTONDBLCLK:
        PlotDoubleClick(window, POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)});
        break;
    case kReportBadTraces: ReportBadTraces(window); return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

int PlotMenuCommand(HWND window, WPARAM, LPARAM lParam)
{
    int i = DeterminePlotWindowIndex(window);
    HWND control = HWND_FROM_WORD(LOWORD(lParam));
    // The low word of lParam is the button's handle and the high word its notification code, where
    // 0 is a click.
    if (i < 0 || !control || HIWORD(lParam) != 0) return 0;
    PlotWindow &rec = Plots.WindowList[i];
    if (control == rec.restoreButton) {
        for (TraceNode *t = rec.traces; t; t = t->next)
            t->offsetX = t->offsetY = 0;
        // The fractions are cleared along with the pan, since UpdatePanFromFractions would
        // otherwise bring the old pan back.
        rec.panXFraction = rec.panYFraction = 0;
        rec.zoomX = rec.zoomY = 100;
        rec.panX = rec.panY = 0;
        InvalidateRect(window, nullptr, TRUE);
        GetThePlotInfoStruct(window, rec);
        SetTheCursorValues(i);
        RECT client;
        GetClientRect(window, &client);
        DrawPlotGrid(window, nullptr, &client, 0, 1, 0, 0);
    } else if (control == rec.settingsButton) {
        // Another plot's settings make that plot the current, active one.
        if (i != Session.PlotWindowIndex) SelectPlotWindow(window);
        // The dialog takes its window from Session.PlotWindowIndex, so the index has to be right
        // before it starts.
        SetPlotWindowIndex(i);
        BLD_AnalogSettingsDlgFunc(frame());
    } else {
        return 0;
    }
    SetFocus(frame());
    return 1;
}

/* ---------------------------------------------------------------------------
 * Traces and lookups
 * ------------------------------------------------------------------------- */

void DeletePlotList(int index)
{
    if (index < 0 || index >= kPlotWindows) return;
    PlotWindow &rec = Plots.WindowList[index];
    TraceNode *t = rec.traces;
    // The list is emptied before it is freed, so no later call frees it again.
    rec.traces = nullptr;
    rec.selectedTrace = nullptr;
    while (t) {
        TraceNode *next = t->next;
        // Nodes are released with free, so they must come from malloc and hold nothing that needs
        // a destructor.
        std::free(t);
        t = next;
    }
}

void PutButtonInCorrectPosition(HWND window, HWND button)
{
    int i = DeterminePlotWindowIndex(window);
    if (i < 0 || !button) return;
    int x = button == Plots.WindowList[i].restoreButton ? kButtonStep : 0;
    int y = PlotFonts.PlotFontHeight / 2;
    RECT r;
    GetWindowRect(button, &r);
    POINT at{r.left, r.top};
    ScreenToClient(window, &at);
    // Moved only when it is elsewhere: the button repaints when moved.
    if (at.x != x || at.y != y || r.right - r.left != kButtonWidth ||
        r.bottom - r.top != kButtonHeight)
        MoveWindow(button, x, y, kButtonWidth, kButtonHeight, TRUE);
}

void UpdateVarOffsetValues(int index)
{
    if (index < 0 || index >= kPlotWindows) return;
    PlotWindow &rec = Plots.WindowList[index];
    const RECT &last = rec.lastPlotRect;
    int oldW = last.right - last.left, oldH = last.bottom - last.top;
    int newW = rec.plotRight - rec.plotLeft, newH = rec.plotBottom - rec.plotTop;
    // A plot rectangle of no size gives no scale to keep.
    if (oldW != 0 && oldH != 0)
        for (TraceNode *t = rec.traces; t; t = t->next) {
            // An offset of 30 in a plot that grows from 200 to 300 pixels high becomes 45. The
            // product is formed in 64 bits, and the division cuts toward zero.
            t->offsetY = (int16_t)((int64_t)t->offsetY * newH / oldH);
            t->offsetX = (int16_t)((int64_t)t->offsetX * newW / oldW);
        }
    // Recorded even when nothing was scaled, so a plot that had no size gets its baseline now.
    rec.lastPlotRect = RECT{rec.plotLeft, rec.plotTop, rec.plotRight, rec.plotBottom};
}

int SelectedTraceColor()
{
    for (const PlotWindow &rec : Plots.WindowList)
        if (rec.window && rec.selectedTrace) return rec.selectedTrace->color;
    return -1;
}

/* ---------------------------------------------------------------------------
 * Deleting
 * ------------------------------------------------------------------------- */

void ClearPlots()
{
    for (int i = 0; i < kPlotWindows; i++)
        DeletePlotList(i);
    // The records' shownPlot pointers are not touched here, so the caller has to clear them, as
    // DeletePlotWindows does. Setting tPlot to null keeps WM_PAINT from drawing freed plots.
    FreePlots(Plots.tPlot);
    Plots.tPlot = nullptr;
    ForgetBadTraces();
}

void ShowResultsStanding()
{
    for (const PlotWindow &rec : Plots.WindowList) {
        if (!rec.window) continue;
        char old[192] = "";
        GetWindowText(rec.window, old, sizeof old);
        std::string title = ResultsCaption(old);
        if (title == old) continue;
        SetWindowText(rec.window, title.c_str());
        // The operating-point window shows its value only while it is of
        // the circuit as it stands.
        if (IsOpWindow(rec)) InvalidateRect(rec.window, nullptr, TRUE);
    }
}

void ResultsAfterAnEdit()
{
    // Cleared first, so a flag set again during the work below is not wiped out.
    Plots.editPending = false;
    RecheckAnalogResults();
    UpdateMultiMeters(nullptr, 0);
    ShowResultsStanding();
}

void DeletePlotWindows()
{
    ClearPlots();
    for (PlotWindow &rec : Plots.WindowList) {
        // DestroyWindow runs onDestroy, which may make another window current; the index is
        // therefore reset after the loop.
        if (rec.window) DestroyWindow(rec.window);
        rec.window = nullptr;
        rec.shownPlot = nullptr;
        rec.reference = nullptr;
    }
    SetPlotWindowIndex(-2);
    // Counts down to 1, the number InitPlot gave the first window, and leaves the count at 0 for
    // the next build.
    for (; Plots.plotWinOffset > 0; Plots.plotWinOffset--)
        deleteMenuItem(Plots.plotWinOffset);
    if (HWND f = frame()) DrawMenuBar(f);
    // The fonts go last, when no plot window is left to draw with them.
    deleteFonts();
}
