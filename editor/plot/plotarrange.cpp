// Plot window arrangement and the View menu: tiling and cascading the circuit,
// waveform and plot windows, and bringing forward the window of a menu item.
#include "plot/plotarrange.h"

#include "plot/plotscale.h"
#include "model/hooks.h"
#include "model/ids.h"
#include "model/shared.h"
#include "schematic/sheet.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// The longest menu text SelectAnalogWindow compares; its buffers add one more byte for the
// terminator.
constexpr int kItemChars = 34;
// Heights come from integer division, so a full column can end a few pixels above the work area's
// bottom. Three windows in 1000 pixels get 333 each and end at 999, which must still count as
// full.
constexpr int kBottomSlack = 7;

HWND frame()
{
    return ModelFrameWindow();
}

HWND waveWindowShown()
{
    return Settings.Waves ? ModelHooks.digital.waveWindow() : nullptr;
}

bool shown(const PlotWindow &rec)
{
    // Goes by the record's own visible flag and not by IsWindowVisible, so a flagged window counts
    // even while Windows has it hidden.
    return rec.window && (KindBits(rec) & akVisible);
}

// The frame's client area below the toolbar, in its client coordinates.
RECT workArea()
{
    RECT r{};
    GetClientRect(frame(), &r);
    HWND bar = ModelHooks.app.toolBar();
    if (Settings.fToolBar && bar) {
        RECT b;
        GetWindowRect(bar, &b);
        // GetWindowRect answers in screen coordinates, but only the difference is used, so no
        // conversion is needed.
        r.top += b.bottom - b.top;
    }
    return r;
}

void place(HWND window, int x, int y, int w, int h)
{
    MoveWindow(window, x, y, w, h, TRUE);
    UpdateWindow(window);
}

// The operating-point window, an owned pop-up, at the work area's top-left
// corner on the screen, at its own size.
void placeOpWindow(HWND window, const RECT &work)
{
    // SetWindowPos takes screen coordinates for a pop-up, whereas place() passes the frame's
    // client coordinates unchanged.
    POINT corner{work.left, work.top};
    ClientToScreen(frame(), &corner);
    SetWindowPos(window, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    UpdateWindow(window);
}

void raise(HWND window)
{
    if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOW);
    BringWindowToTop(window);
    // Draws the caption as active without moving the keyboard focus.
    SendMessage(window, WM_NCACTIVATE, 1, 0);
}

} // namespace

int VisibleAnalogPlotWindows(int withoutOp)
{
    int n = 0;
    for (const PlotWindow &rec : Plots.WindowList)
        if (shown(rec) && !(withoutOp && IsOpWindow(rec))) n++;
    return n;
}

/* ---------------------------------------------------------------------------
 * Tiling
 * ------------------------------------------------------------------------- */

void TileWindows()
{
    HWND circuit = CircuitWindow(), wave = waveWindowShown();
    int count = VisibleAnalogPlotWindows(1) + (circuit ? 1 : 0) + (wave ? 1 : 0);
    // The operating-point window is not in the count, so when it is the only one open nothing is
    // moved.
    if (count < 1) return;
    RECT work = workArea();
    int width = work.right - work.left, height = work.bottom - work.top;
    // Half the count rounded up: the rows of the second column, which takes the odd window.
    int rows = count / 2 + count % 2;
    if (count == 1) {
        HWND only = circuit ? circuit : wave;
        // The list is searched only when neither the circuit nor the waveform window is the single
        // one counted.
        for (const PlotWindow &rec : Plots.WindowList)
            if (!only && shown(rec) && !IsOpWindow(rec)) only = rec.window;
        place(only, work.left, work.top, width, height);
        for (const PlotWindow &rec : Plots.WindowList)
            if (shown(rec) && IsOpWindow(rec)) placeOpWindow(rec.window, work);
        return;
    }
    // Two windows share one full-width column. From three on there are two columns: five windows
    // in 1200 by 900 give two of 600 by 450 on the left and three of 600 by 300 on the right.
    int columnWidth = count == 2 ? width : width / 2;
    int firstHeight = count == 2 ? height / 2 : height / (count / 2);
    int secondHeight = count == 2 ? height / 2 : height / rows;
    if (wave) {
        // The height follows the number of scope records: three need the caption plus 15 + 78
        // pixels. The circuit window gets what is left above, and the plot windows are not moved.
        int waveHeight =
            GetSystemMetrics(SM_CYCAPTION) + 15 + 26 * (int)ModelHooks.digital.scopeRecordCount();
        place(wave, work.left, work.bottom - waveHeight, columnWidth, waveHeight);
        if (circuit) place(circuit, work.left, work.top, columnWidth, height - waveHeight);
        return;
    }
    int x = work.left, y = work.top, h = firstHeight;
    bool second = false;
    if (circuit) {
        place(circuit, x, y, columnWidth, h);
        y += h;
    }
    for (const PlotWindow &rec : Plots.WindowList) {
        if (!shown(rec)) continue;
        if (IsOpWindow(rec)) {
            placeOpWindow(rec.window, work);
            continue;
        }
        // Tested before placing, so the window that no longer fits opens the second column. The
        // switch happens once; from then on the second column's height applies.
        if (!second && y >= work.bottom - kBottomSlack) {
            second = true;
            x = work.left + columnWidth;
            y = work.top;
            h = secondHeight;
        }
        place(rec.window, x, y, columnWidth, h);
        y += h;
    }
}

/* ---------------------------------------------------------------------------
 * Cascading
 * ------------------------------------------------------------------------- */

void CascadeWindows()
{
    HWND circuit = CircuitWindow();
    if (!circuit) return;
    HWND wave = waveWindowShown();
    int count = VisibleAnalogPlotWindows(1) + 1 + (wave ? 1 : 0);
    RECT work = workArea();
    int width = work.right - work.left, height = work.bottom - work.top;
    if (count == 1) {
        place(circuit, work.left, work.top, width, height);
        return;
    }
    // One step down and right leaves the title bar of the window beneath in view.
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) -
               GetSystemMetrics(SM_CYBORDER);
    int w = width * 3 / 4, h = height * 3 / 4;
    int x = work.left, y = work.top;
    // Captures x and y by reference, so each call moves the corner on for the next window.
    // Operating-point windows bypass it and use up no step.
    auto next = [&](HWND window) {
        place(window, x, y, w, h);
        BringWindowToTop(window);
        x += step;
        y += step;
    };
    next(circuit);
    if (wave) {
        next(wave);
        return;
    }
    // An index outside the list becomes -1, which matches no entry in the loop and skips the final
    // placement.
    int current = Session.PlotWindowIndex >= 0 && Session.PlotWindowIndex < kPlotWindows
                      ? Session.PlotWindowIndex
                      : -1;
    for (int i = 0; i < kPlotWindows; i++) {
        const PlotWindow &rec = Plots.WindowList[i];
        if (!shown(rec) || i == current) continue;
        if (IsOpWindow(rec)) {
            placeOpWindow(rec.window, work);
            BringWindowToTop(rec.window);
        } else {
            next(rec.window);
        }
    }
    // The current plot window was left out of the loop so that it comes last and ends on top.
    if (current >= 0 && Plots.WindowList[current].window) {
        if (IsOpWindow(Plots.WindowList[current])) {
            placeOpWindow(Plots.WindowList[current].window, work);
            BringWindowToTop(Plots.WindowList[current].window);
        } else {
            next(Plots.WindowList[current].window);
        }
    }
}

/* ---------------------------------------------------------------------------
 * Choosing a window from the View menu
 * ------------------------------------------------------------------------- */

void SelectAnalogWindow(int id)
{
    HWND f = frame();
    HMENU bar = f ? GetMenu(f) : nullptr;
    char item[kItemChars + 1] = "";
    if (bar) GetMenuString(bar, (UINT)id, item, sizeof item, MF_BYCOMMAND);
    const char *text = item;
    // Skips whatever precedes the first letter, so "&1 tran" is compared as "tran". A text without
    // letters is used whole.
    while (*text && !std::isalpha((unsigned char)*text))
        text++;
    if (!*text) text = item;
    char name[kItemChars + 1];
    std::strncpy(name, text, kItemChars);
    // strncpy writes no terminator when the text fills the limit.
    name[kItemChars] = 0;
    // In a menu text the shortcut follows a tab and is not part of the name.
    name[std::strcspn(name, "\t")] = 0;

    HWND circuit = CircuitWindow(), wave = waveWindowShown();
    // The two fixed names are tried first; a plot with such a title is reached only when that
    // window is absent.
    if (strcasecmp(name, "Circuit") == 0 && circuit) {
        raise(circuit);
        return;
    }
    if (strcasecmp(name, "WaveForms") == 0 && wave) {
        raise(wave);
        return;
    }
    for (int i = 0; i < kPlotWindows; i++) {
        PlotWindow &rec = Plots.WindowList[i];
        if (!rec.window || !rec.shownPlot || strcasecmp(PlotTitle(rec.shownPlot), name) != 0)
            continue;
        // The index and the visible flag are set before the command is sent, since SendMessage
        // returns only after the command has been handled.
        SetPlotWindowIndex(i);
        rec.windowFlags |= KindInFlags(akVisible);
        if (!Settings.AnalogWaves) {
            SendMessage(f, WM_COMMAND, cmdWaveforms, 0);
            return;
        }
        raise(rec.window);
        // Undoes the active caption on the other plot windows, so that only the chosen one among
        // them shows it.
        for (const PlotWindow &other : Plots.WindowList)
            if (other.window && other.window != rec.window)
                SendMessage(other.window, WM_NCACTIVATE, 0, 0);
        return;
    }
}
