// Input in a plot window: bringing it forward, the left button on trace labels,
// traces, cursor handles and zoom frames, double clicks, and the arrow keys.
#include "plot/plotinput.h"

#include "analog/optdlg.h"
#include "plot/plotcursor.h"
#include "plot/plotdraw.h"
#include "plot/plotscale.h"
#include "plot/probe.h"
#include "analog/shellhooks.h"
#include "model/hooks.h"
#include "model/shared.h"
#include "schematic/colors.h"

#include <algorithm>
#include <cmath>

namespace {

// A zoom frame must be wider and higher than this, in pixels.
constexpr int kSmallestFrame = 10;
// Percent. DecodePlotWindow accepts zooms from 1 to 9999, so a zoom held to this bound can be read
// back, and it fits the record's int16_t.
constexpr int kMostZoom = 9999;

HWND frame()
{
    return ModelFrameWindow();
}

RECT plotRect(const PlotWindow &rec)
{
    return RECT{rec.plotLeft, rec.plotTop, rec.plotRight, rec.plotBottom};
}

// PtInRect counts the left and top edges as inside but not the right and bottom ones: a point at
// plotRight is outside.
bool inPlot(const PlotWindow &rec, POINT p)
{
    RECT r = plotRect(rec);
    return PtInRect(&r, p) != FALSE;
}

bool isArrow(WPARAM key)
{
    return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
}

// The plot window a key is for: its own, or the current one for the frame.
int keyWindowIndex(HWND window)
{
    int index = DeterminePlotWindowIndex(window);
    // The session's index is checked against the array's range before it is used, and the record
    // must still have a window; otherwise the result stays -1.
    if (index < 0 && window && window == frame() && Session.PlotWindowIndex >= 0 &&
        Session.PlotWindowIndex < kPlotWindows && Plots.WindowList[Session.PlotWindowIndex].window)
        index = Session.PlotWindowIndex;
    return index;
}

bool lineOf(const PlotWindow &rec, int k)
{
    return (rec.windowFlags & CursorLineBit(k)) != 0;
}

// Redraws a trace in the background colour and then as it is drawn.
void redrawTrace(HDC dc, PlotWindow &rec, TraceNode *trace)
{
    PlotAVar(dc, rec, trace, 22, 1, 0);
    PlotAVar(dc, rec, trace, 0, 1, 0);
}

// Readouts 7 and 8 belong to the selected trace's offsetX and offsetY. Mode 22 wipes them and mode
// 0 writes them, so the wipe has to come while the old selection and offsets still stand.
void offsetReadouts(int index, HDC dc, int mode)
{
    DrawCursorVal(index, dc, mode, 7, 1, 0);
    DrawCursorVal(index, dc, mode, 8, 1, 0);
}

/* ---------------------------------------------------------------------------
 * Trace labels
 * ------------------------------------------------------------------------- */

TraceNode *labelAt(const PlotWindow &rec, POINT p)
{
    // The list runs newest first, so where labels overlap the newest trace is taken.
    for (TraceNode *t = rec.traces; t; t = t->next)
        if (PtInRect(&t->labelRect, p)) return t;
    return nullptr;
}

// A click on a label selects its trace, or lets the selected one go.
void clickLabel(int index, TraceNode *trace)
{
    PlotWindow &rec = Plots.WindowList[index];
    HDC dc = GetDC(rec.window);
    // The font and background colour set below are undone by RestoreDC before the context is given
    // back.
    int saved = SaveDC(dc);
    SetBkColor(dc, RGBColor(Drawing.DefinedColors[ciWaveBkgnd]));
    SelectObject(dc, PlotFonts.PlotFont);
    if (trace == rec.selectedTrace) {
        offsetReadouts(index, dc, 22);
        rec.selectedTrace = nullptr;
        redrawTrace(dc, rec, trace);
    } else {
        // The old trace is let go and redrawn plain before the new one is marked, which keeps at
        // most one trace selected in a window.
        if (TraceNode *old = rec.selectedTrace) {
            offsetReadouts(index, dc, 22);
            rec.selectedTrace = nullptr;
            redrawTrace(dc, rec, old);
        }
        // Mode 20 draws the trace as selected; PlotDoubleClick uses it too after a change of
        // colour.
        PlotAVar(dc, rec, trace, 20, 1, 0);
        rec.selectedTrace = trace;
        offsetReadouts(index, dc, 0);
    }
    RestoreDC(dc, saved);
    ReleaseDC(rec.window, dc);
}

/* ---------------------------------------------------------------------------
 * Zoom
 * ------------------------------------------------------------------------- */

void frameOutline(HDC dc, POINT a, POINT b)
{
    // Polyline does not close a figure, so the first corner is repeated as the fifth point.
    POINT corners[5] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
    Polyline(dc, corners, 5);
}

// Zooms the plot into a frame drawn on it (client pixels).
void zoomInto(int index, RECT frameRect)
{
    PlotWindow &rec = Plots.WindowList[index];
    RECT plot = plotRect(rec), r;
    // Parts of the frame outside the plot are cut off. A click without a drag gives an empty
    // frame, so it ends here with the zoom unchanged. Past this test the plot itself is more than
    // 10 pixels each way, so w and h can be divided by.
    bool cut = IntersectRect(&r, &frameRect, &plot) != FALSE;
    if (!cut || r.right - r.left <= kSmallestFrame || r.bottom - r.top <= kSmallestFrame) {
        SendMessage(rec.window, WM_NCACTIVATE, 1, 0);
        return;
    }
    int l = rec.plotLeft, b = rec.plotBottom;
    double w = rec.plotRight - l, h = b - rec.plotTop;
    double zx = rec.zoomX / 100.0, zy = rec.zoomY / 100.0;
    // The frame's size in unzoomed pixels. At zoom 200 a frame 100 pixels wide covers 50 of them;
    // on a plot 400 wide the new zoom is 100 * 400 / 50 = 800.
    int across = (int)std::trunc((r.right - r.left) / zx);
    int down = (int)std::trunc((r.bottom - r.top) / zy);
    // At a high zoom the frame may cover less than one unzoomed pixel: 50 pixels at 9999 percent
    // truncate to 0, which would be a division by zero below.
    if (across == 0 || down == 0) return;
    // The frame in pixels of the unzoomed plot.
    int x0 = (int)std::trunc(l + (r.left - l) / zx + rec.panX);
    // Client y grows downwards while panY counts upwards from the plot's bottom, hence the
    // subtractions. y0 is the frame's top, so y0 + down is its bottom, and the distance from there
    // to b becomes the pan.
    int y0 = (int)std::trunc(b - (b - r.top) / zy - rec.panY);
    rec.panXFraction = (x0 - l) / w;
    rec.panX = (int16_t)std::trunc(w * rec.panXFraction);
    rec.panYFraction = (b - (y0 + down)) / h;
    rec.panY = (int16_t)std::trunc(h * rec.panYFraction);
    // The limit is applied to the double, before the narrowing: a width of 1000 over 1 pixel gives
    // 100000, which int16_t could not hold.
    rec.zoomX = (int16_t)std::min<double>(kMostZoom, std::trunc(100 * w / across));
    rec.zoomY = (int16_t)std::min<double>(kMostZoom, std::trunc(100 * h / down));
    // Called only now because the zoom and pan must already be the new ones.
    SetTheCursorValues(index);
    SendMessage(rec.window, WM_NCACTIVATE, 1, 0);
}

/* ---------------------------------------------------------------------------
 * Arrow keys
 * ------------------------------------------------------------------------- */

void keyOnTrace(int index, UINT message, WPARAM key)
{
    PlotWindow &rec = Plots.WindowList[index];
    TraceNode *trace = rec.selectedTrace;
    // Key presses leave the trace drawn exclusive-or over a wiped original; the release repaints
    // the whole plot, background included.
    if (message == WM_KEYUP) {
        RECT r = plotRect(rec);
        InvalidateRect(rec.window, &r, TRUE);
        UpdateWindow(rec.window);
        return;
    }
    bool alongX = key == VK_LEFT || key == VK_RIGHT;
    int readout = alongX ? 7 : 8;
    // Offsets count rightwards and upwards, so Left and Down subtract.
    int step = key == VK_LEFT || key == VK_DOWN ? -Plots.arrowKeyStep : Plots.arrowKeyStep;
    DrawCursorVal(index, nullptr, 22, readout, 0, 0);
    if (alongX)
        trace->offsetX = (int16_t)(trace->offsetX + step);
    else
        trace->offsetY = (int16_t)(trace->offsetY + step);
    DrawCursorVal(index, nullptr, 0, readout, 0, 0);
    PlotAVar(nullptr, rec, trace, 1, 0, 0);
}

void keyOnCursor(int index, UINT message, WPARAM key)
{
    PlotWindow &rec = Plots.WindowList[index];
    int k = rec.activeCursor;
    if (message == WM_KEYUP) {
        // Two places need repainting: where the cursor stands now, and where it stood at the fresh
        // press, whose rectangles HandleKeyDown kept in keyLine and keyHandle.
        InvalCursor(k, index, 0);
        InvalidateRect(rec.window, &Plots.keyLine, FALSE);
        InvalidateRect(rec.window, &Plots.keyHandle, FALSE);
        return;
    }
    bool x = k == kCursorXa || k == kCursorXb;
    // 1 for Left or Down, else 0. HandleKeyDown has already turned away keys across the cursor's
    // axis, so 0 can only mean Right or Up.
    int direction = x ? key == VK_LEFT : key == VK_DOWN;
    int difference = x ? 5 : 6;
    // Drawing in mode 1 a second time at the same place removes the cursor, so this must come
    // before the value changes. The readouts are wiped first for the same reason, including the
    // one shared by the pair, 5 for X and 6 for Y.
    DrawCursor(nullptr, rec.window, k, 1, lineOf(rec, k), 0);
    DrawCursorVal(index, nullptr, 22, k, 0, 0);
    DrawCursorVal(index, nullptr, 22, difference, 0, 0);
    UpdateACursorValue(k, index, direction, Plots.arrowKeyStep);
    DrawCursor(nullptr, rec.window, k, 1, lineOf(rec, k), 0);
    DrawCursorVal(index, nullptr, 0, k, 0, 0);
    DrawCursorVal(index, nullptr, 0, difference, 0, 0);
}

} // namespace

/* ---------------------------------------------------------------------------
 * Dragging
 * ------------------------------------------------------------------------- */

int TrackVar(HWND window, TraceNode *trace, POINT point)
{
    int index = DeterminePlotWindowIndex(window);
    // The 0 lets PlotLeftButtonDown go on to the cursors and the zoom frame.
    if (index < 0 || !trace || !inPlot(Plots.WindowList[index], point)) return 0;
    PlotWindow &rec = Plots.WindowList[index];
    HDC dc = GetDC(window);
    ShowCursor(FALSE);
    // The hidden pointer is put back here after each step, so the edge of the screen does not stop
    // a long drag.
    POINT centre{(rec.plotLeft + rec.plotRight) / 2, (rec.plotTop + rec.plotBottom) / 2};
    ClientToScreen(window, &centre);
    // The trace is drawn exclusive-or while it moves.
    PlotAVar(dc, rec, trace, 22, 0, 0);
    PlotAVar(dc, rec, trace, 1, 0, 0);
    // Summed as int, so that a step past the int16_t range can be clamped instead of wrapping.
    int runX = trace->offsetX, runY = trace->offsetY;
    POINT last = point;
    ClientToScreen(window, &last);
    SetCapture(window);
    for (POINT at; PlotDragMove(window, &at);) {
        ClientToScreen(window, &at);
        // Putting the pointer back can itself be reported as a move; it then equals last and is
        // skipped.
        if (at.x == last.x && at.y == last.y) continue;
        PlotAVar(dc, rec, trace, 1, 0, 0);
        runX += at.x - last.x;
        // Screen y grows downwards and offsetY upwards: a move from 300 to 290 adds 10.
        runY -= at.y - last.y;
        // On a logarithmic axis a trace never goes below its own place.
        if ((rec.gridFlags & gfLogX) && runX < 0) runX = 0;
        if ((rec.gridFlags & gfLogY) && runY < 0) runY = 0;
        runX = std::clamp(runX, -32768, 32767);
        runY = std::clamp(runY, -32768, 32767);
        if (runX != trace->offsetX) {
            DrawCursorVal(index, dc, 22, 7, 0, 0);
            trace->offsetX = (int16_t)runX;
            DrawCursorVal(index, dc, 0, 7, 0, 0);
        }
        if (runY != trace->offsetY) {
            DrawCursorVal(index, dc, 22, 8, 0, 0);
            trace->offsetY = (int16_t)runY;
            DrawCursorVal(index, dc, 0, 8, 0, 0);
        }
        PlotAVar(dc, rec, trace, 1, 0, 0);
        SetCursorPos(centre.x, centre.y);
        // The next movement is measured from where the pointer was put, not from where the user
        // had taken it.
        last = centre;
    }
    ReleaseCapture();
    ShowCursor(TRUE);
    ReleaseDC(window, dc);
    RECT r = plotRect(rec);
    // A rectangle's right and bottom edges are not part of it; one pixel more on each side brings
    // them into the repaint.
    InflateRect(&r, 1, 1);
    InvalidateRect(window, &r, TRUE);
    UpdateWindow(window);
    return 1;
}

void DrawPlotZoomRect(HWND window, RECT *frameRect, POINT start)
{
    HDC dc = GetDC(window);
    int saved = SaveDC(dc);
    HPEN pen = CreatePen(PS_SOLID, 0, RGBColor(Drawing.DefinedColors[ciSelect]));
    SelectObject(dc, pen);
    // With this mode the same outline drawn twice restores the pixels beneath, so each drawing
    // below is paired with a second one at the same corners.
    SetROP2(dc, R2_NOTXORPEN);
    POINT end = start, at = start;
    frameOutline(dc, start, end);
    SetCapture(window);
    bool held = true;
    while (held) {
        // The pass that learns of the release still takes over the point, so the frame ends at the
        // last position given.
        held = PlotDragMove(window, &at);
        frameOutline(dc, start, end);
        end = at;
        frameOutline(dc, start, end);
    }
    ReleaseCapture();
    frameOutline(dc, start, end);
    // Takes the pen out of the context first; a pen still selected cannot be deleted.
    RestoreDC(dc, saved);
    DeleteObject(pen);
    ReleaseDC(window, dc);
    *frameRect = RECT{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                      std::max(start.y, end.y)};
}

/* ---------------------------------------------------------------------------
 * The window procedure's input
 * ------------------------------------------------------------------------- */

void SelectPlotWindow(HWND window)
{
    BringWindowToTop(window);
    // WM_NCACTIVATE only repaints the caption as active or inactive, so the frame and the plot
    // window can both look active.
    SendMessage(window, WM_NCACTIVATE, 1, 0);
    if (HWND f = frame()) SendMessage(f, WM_NCACTIVATE, 1, 0);
    for (int i = 0; i < kPlotWindows; i++) {
        PlotWindow &rec = Plots.WindowList[i];
        if (!rec.window || rec.window == window || (KindBits(rec) & akOperatingPoint)) continue;
        if (rec.activeCursor) {
            InvalCursor(rec.activeCursor, i, 0);
            rec.activeCursor = 0;
        }
        SendMessage(rec.window, WM_NCACTIVATE, 0, 0);
    }
}

void PlotLeftButtonDown(HWND window, POINT point)
{
    int index = DeterminePlotWindowIndex(window);
    if (index < 0) return;
    // GW_CHILD yields the topmost child of the frame, so a window already in front is not raised
    // again. The press that raises a window also goes on to act in it.
    if (!frame() || GetWindow(frame(), GW_CHILD) != window) SelectPlotWindow(window);
    PlotWindow &rec = Plots.WindowList[index];
    if ((KindBits(rec) & akOperatingPoint) || !rec.window) return;
    if (TraceNode *trace = labelAt(rec, point)) {
        clickLabel(index, trace);
        return;
    }
    // While a trace is selected, a press inside the plot always drags it; cursors and zooming
    // there are reached only after a click on its label lets it go.
    if (rec.selectedTrace && TrackVar(window, rec.selectedTrace, point)) return;
    if (MoveCursorAtPoint(window, point)) return;
    RECT zoom;
    DrawPlotZoomRect(window, &zoom, point);
    zoomInto(index, zoom);
}

void PlotDoubleClick(HWND window, POINT point)
{
    int index = DeterminePlotWindowIndex(window);
    if (index < 0) return;
    PlotWindow &rec = Plots.WindowList[index];
    if (KindBits(rec) & akOperatingPoint) {
        BLD_ValueWindowDlgFunc(frame(), 0, 0, 0, 0);
        return;
    }
    if (int k = IsCursorAtPoint(window, point)) {
        // Wiped while the flag still tells whether the cursor has a line; flipping the bit first
        // would leave an old line standing.
        DrawCursor(nullptr, window, k, 22, lineOf(rec, k), 0);
        rec.windowFlags ^= CursorLineBit(k);
        InvalCursor(k, index, 0);
        return;
    }
    TraceNode *trace = rec.selectedTrace;
    if (!trace || !PtInRect(&trace->labelRect, point)) return;
    if (AnalogShell.selectColors(frame()) == IDOK &&
        Drawing.DefinedColors[ciWaveform] != trace->color) {
        trace->color = Drawing.DefinedColors[ciWaveform];
        // The probes are redrawn along with the trace after its colour changes.
        DrawAnalogProbes(nullptr, index, 0);
        PlotAVar(nullptr, rec, trace, 20, 1, 0);
    }
}

int HandleKeyDown(HWND window, UINT message, WPARAM key, LPARAM data)
{
    int index = keyWindowIndex(window);
    if (index < 0 || !isArrow(key)) return 0;
    PlotWindow &rec = Plots.WindowList[index];
    if (!rec.selectedTrace && !rec.activeCursor) return 0;
    bool down = message == WM_KEYDOWN;
    // Bit 30 of a key message tells that the key was already down, so only the first press of a
    // held key is fresh.
    bool fresh = !(data & (1L << 30));
    if (!rec.selectedTrace) {
        // A key along the other axis moves nothing; Up is passed on.
        bool x = rec.activeCursor == kCursorXa || rec.activeCursor == kCursorXb;
        bool along = x ? key == VK_LEFT || key == VK_RIGHT : key == VK_UP || key == VK_DOWN;
        if (!along) return x && key == VK_UP ? 0 : 1;
    }
    if (down) {
        if (rec.selectedTrace) {
            // A fresh press wipes the normal trace and draws it exclusive-or. The drawing after
            // this block removes that copy, or the one the previous repeat left, and keyOnTrace
            // draws it at the new offset.
            if (fresh) {
                PlotAVar(nullptr, rec, rec.selectedTrace, 22, 0, 0);
                PlotAVar(nullptr, rec, rec.selectedTrace, 1, 0, 0);
            }
            PlotAVar(nullptr, rec, rec.selectedTrace, 1, 0, 0);
        } else if (fresh) {
            int k = rec.activeCursor;
            DrawCursor(nullptr, rec.window, k, 22, lineOf(rec, k), 0);
            DrawCursor(nullptr, rec.window, k, 1, lineOf(rec, k), 0);
            // Kept before the first move, since the wiped original is repainted only at release.
            GetCursorRect(index, k, &Plots.keyLine, &Plots.keyHandle);
        }
        // The step grows while the key is held: three messages move 1 + 2 + 3 = 6 pixels.
        Plots.arrowKeyStep = fresh ? 1 : Plots.arrowKeyStep + 1;
    }
    if (rec.selectedTrace)
        keyOnTrace(index, message, key);
    else
        keyOnCursor(index, message, key);
    return 1;
}
