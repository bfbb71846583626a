// Plot drawing: a plot window's background, frame and grid, its titles, the
// trace labels and traces with their markers, for the screen, pictures and print.
#include "plot/plotdraw.h"

#include "plot/opwin.h"
#include "plot/plotcursor.h"
#include "plot/plotscale.h"
#include "ftetypes.h"
#include "model/message.h"
#include "schematic/colors.h"
#include "schematic/print.h"
#include "schematic/sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Paints a plot window from its record, whether on the window itself, into a picture or on a page.
// DrawPlotGrid is the full pass: it fills the background, then draws frame, grid, readouts,
// titles, labels with traces, and the cursors last, so that they lie on top. PlotAVar draws one
// trace and can also be called alone; it then relies on the label rectangle that the last full
// pass stored in the trace. A vector missing during painting is noted in Plots and announced by a
// posted message, which ReportBadTraces answers later. Each drawing pass brackets its work with
// SaveDC and RestoreDC, and deletes its pens and brushes only after the restore.
constexpr int kLabelChars = 7;
constexpr int kLabelLine = 30;
// Pixels beyond which a marker's place is not looked for.
constexpr double kFar = 16000;

// The result is a colour number, not a COLORREF: it must go through RGBColor before GDI gets it,
// while GetNextPlotLine compares it directly with the cc numbers.
int16_t background()
{
    return Drawing.DefinedColors[ciWaveBkgnd];
}

// Black and white output: printing without colour, or a two-colour display.
bool monochrome(int print)
{
    return (print && !Print.PrintColor) || !Drawing.fColor;
}

/* ---------------------------------------------------------------------------
 * Missing vectors, reported after painting
 * ------------------------------------------------------------------------- */

void noteBadTrace(const PlotWindow &rec, const TraceNode *trace)
{
    int index = DeterminePlotWindowIndex(rec.window);
    if (index < 0) return;
    // The window index is part of the key, so a name missing in two windows is reported once for
    // each, while repainting the same window adds nothing.
    std::string key = std::to_string(index) + ":" + trace->name;
    if (std::find(Plots.reportedTraces.begin(), Plots.reportedTraces.end(), key) !=
        Plots.reportedTraces.end())
        return;
    Plots.reportedTraces.push_back(key);
    Plots.reportPending[index] = true;
    // Posting instead of sending lets the current paint finish before the window procedure sees
    // the message.
    PostMessage(rec.window, kReportBadTraces, 0, 0);
}

/* ---------------------------------------------------------------------------
 * Lines of a trace
 * ------------------------------------------------------------------------- */

// Cuts a segment to a rectangle (Liang-Barsky); false when nothing is left.
bool clipSegment(double &x1, double &y1, double &x2, double &y2, const RECT &r)
{
    // The part of the segment that is kept runs from t0 to t1, as fractions of its length. Each
    // edge can only raise t0 or lower t1. With x1 = -10, x2 = 30 and a left edge of 0, p is -40
    // and q is -10, so t0 becomes 0.25 and the cut start is -10 + 0.25 * 40 = 0.
    double t0 = 0, t1 = 1, dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - r.left, r.right - x1, y1 - r.top, r.bottom - y1};
    for (int i = 0; i < 4; i++) {
        // A segment parallel to an edge never crosses it: it is either wholly outside, or this
        // edge sets no limit. Handling it here also keeps the division below from having a zero
        // divisor.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // The new start is held in ax and ay until the end point is worked out, because that still
    // needs the old x1 and y1.
    double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = ax;
    y1 = ay;
    return true;
}

// Collects joined segments into runs drawn by one Polyline each.
struct LineRuns {
    HDC dc;
    RECT bounds; // a little beyond the plot: lines are cut here
    std::vector<POINT> run;

    void flush()
    {
        if (run.size() >= 2) Polyline(dc, run.data(), (int)run.size());
        run.clear();
    }
    void add(POINT a, POINT b)
    {
        // A segment that does not begin where the run ended closes the run, so a gap in the trace
        // is not bridged by a line.
        if (run.empty() || run.back().x != a.x || run.back().y != a.y) {
            flush();
            run.push_back(a);
        }
        run.push_back(b);
    }
    bool inside(double x, double y) const
    {
        return x >= bounds.left && x <= bounds.right && y >= bounds.top && y <= bounds.bottom;
    }
    // A segment in whole pixels; one reaching off the plot is cut at its
    // edge first, so that no coordinate leaves the window's range.
    void segment(double x1, double y1, double x2, double y2)
    {
        if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
            return;
        if (!inside(x1, y1) || !inside(x2, y2)) {
            // Far points can overflow the cut's arithmetic: such a piece is dropped.
            if (!clipSegment(x1, y1, x2, y2, bounds) || !std::isfinite(x1 + y1 + x2 + y2)) return;
        }
        // Neighbouring segments round their shared point to the same pixel, and this is what lets
        // add() recognise them as joined.
        add(POINT{(LONG)std::lround(x1), (LONG)std::lround(y1)},
            POINT{(LONG)std::lround(x2), (LONG)std::lround(y2)});
    }
};

// The pixels of a trace's points, with its offsets, worked out one at a
// time from the values where they lie: drawing a run of any length takes no
// memory of its own.
struct Pixel {
    double x, y;
};
// The window record is held by reference, so an object of this type must not outlive it.
struct TracePixels {
    const PlotWindow &rec;
    ShownValues x, y;
    int dx, dy;
    // The shorter vector sets the count, so at() is never asked for an X without a Y when the
    // index stays below size().
    int size() const { return std::min(x.size(), y.size()); }
    Pixel at(int i) const { return Pixel{PlotXPixel(rec, x[i], dx), PlotYPixel(rec, y[i], dy)}; }
};

// Each trace's own offset is subtracted from the window's pan here, so one trace can be shifted
// against the others without touching the record's pan.
TracePixels tracePixels(const PlotWindow &rec, const TraceNode *trace, const dvec *v)
{
    return TracePixels{rec, ShownXValues(rec), ShownTraceValues(rec, v), rec.panX - trace->offsetX,
                       rec.panY - trace->offsetY};
}

void drawLines(HDC dc, const PlotWindow &rec, const TracePixels &pixels, bool sweep)
{
    // The two extra pixels put the cut ends outside the clip rectangle set by PlotAVar, so the
    // cuts themselves do not show at the plot's edge.
    LineRuns runs{
        dc, RECT{rec.plotLeft - 2, rec.plotTop - 2, rec.plotRight + 2, rec.plotBottom + 2}, {}};
    int n = pixels.size();
    if (n < 2) return;
    runs.run.reserve(std::min(n, 65536));
    // The last pixel is carried over as the start of the next segment, so each point is converted
    // once.
    Pixel a = pixels.at(0);
    for (int i = 0; i + 1 < n; i++) {
        Pixel b = pixels.at(i + 1);
        // An outer sweep starts its inner sweep again: no line goes back.
        if (!sweep || b.x > a.x) runs.segment(a.x, a.y, b.x, b.y);
        // Flushing at this size bounds the memory for a trace of any length. No gap results, since
        // the next segment finds an empty run and puts its own start point in first.
        if (runs.run.size() >= 65536) runs.flush();
        a = b;
    }
    runs.flush();
}

/* ---------------------------------------------------------------------------
 * Markers
 * ------------------------------------------------------------------------- */

void drawMarker(HDC dc, int shape, int x, int y, int half, HBRUSH open)
{
    // Numbers 1 to 4 are filled with the caller's brush and 5 to 8 with black, which gives eight
    // distinct markers from four outlines.
    HGDIOBJ brush = SelectObject(dc, shape > 4 ? GetStockObject(BLACK_BRUSH) : (HGDIOBJ)open);
    // The outline repeats after four: shape 6 gives (6 - 1) % 4 + 1 = 2, a triangle, and being
    // above 4 it is a black one. Shapes 4 and 8 reach the default, the diamond.
    switch ((shape - 1) % 4 + 1) {
    case 1: Ellipse(dc, x - half, y - half, x + half, y + half); break;
    case 2: {
        POINT tri[3] = {{x, y - half}, {x + half, y + half}, {x - half, y + half}};
        Polygon(dc, tri, 3);
        break;
    }
    case 3: Rectangle(dc, x - half, y - half, x + half, y + half); break;
    default: {
        POINT dia[4] = {{x, y - half}, {x + half, y}, {x, y + half}, {x - half, y}};
        Polygon(dc, dia, 4);
        break;
    }
    }
    // The caller's own brush has to be back in the context before the caller deletes what it
    // created.
    SelectObject(dc, brush);
}

// The trace's pixel y at column x on the first segment that spans it,
// rounded up; false when no segment does.
bool traceYAt(const TracePixels &pixels, int x, int *y)
{
    int n = pixels.size();
    if (n < 2) return false;
    Pixel p = pixels.at(0);
    for (int i = 0; i + 1 < n; i++) {
        Pixel q = pixels.at(i + 1);
        double a = p.x, b = q.x;
        // Taking the smaller and larger end lets a segment that runs leftward count as spanning
        // the column too.
        if (x < std::min(a, b) || x > std::max(a, b)) {
            p = q;
            continue;
        }
        // A vertical segment has no slope to interpolate with, so its start is taken. Otherwise
        // the value is linear: from (100, 40) to (110, 60), column 103 gives 40 + 3 * 20 / 10 =
        // 46.
        double v = a == b ? p.y : p.y + (x - a) * (q.y - p.y) / (b - a);
        // An unusable place ends the search instead of moving on to a later segment, so this
        // column gets no marker. Only finite values within kFar reach the cast to int.
        if (!std::isfinite(v) || std::fabs(v) > kFar) return false;
        *y = (int)std::ceil(v);
        return true;
    }
    return false;
}

void drawMarkers(HDC dc, const PlotWindow &rec, const TraceNode *trace, const TracePixels &pixels,
                 HBRUSH open)
{
    int w = PlotFonts.PlotFontWidth, half = PlotFonts.PlotFontWidth / 2;
    for (int m = 0; m < 4; m++) {
        // Four markers stand a quarter of the plot width apart, and the line number shifts them so
        // that traces with different numbers do not share columns. With a plot from 100 to 500, a
        // font width of 8 and line number 2 they stand at 120, 220, 320 and 420.
        int x =
            rec.plotLeft + w / 2 + trace->lineNumber * w + m * (rec.plotRight - rec.plotLeft) / 4;
        // In a narrow plot the shift can pass the right edge; the marker is then pulled back to
        // half a character inside it.
        if (x >= rec.plotRight) x = rec.plotRight - w / 2;
        int y;
        if (traceYAt(pixels, x, &y) && y >= rec.plotTop && y <= rec.plotBottom)
            drawMarker(dc, trace->lineNumber, x, y, half, open);
    }
}

/* ---------------------------------------------------------------------------
 * The label
 * ------------------------------------------------------------------------- */

void drawLabel(HDC dc, const TraceNode *trace, int mode, int print, HPEN pen, HPEN markerPen,
               HBRUSH open)
{
    // The rectangle must already be filled in; drawLabelsAndTraces does so just before it calls
    // PlotAVar.
    const RECT &r = trace->labelRect;
    bool mono = monochrome(print);
    // In black and white the text moves right by one character and a pixel, leaving room for the
    // marker that stands for the colour.
    int shift = mono ? PlotFonts.PlotFontWidth + 1 : 0;
    HFONT font = CreateFontIndirect(&Drawing.hFontDevices);
    HGDIOBJ oldFont = SelectObject(dc, font);
    // Erasing writes the same text in the background colour. Printed text is black even when
    // printing in colour, while the line above it keeps the colour of the trace's pen.
    COLORREF text = mode == 22 ? RGBColor(background())
                    : print    ? RGB(0, 0, 0)
                    : mono     ? RGB(0, 0, 0)
                               : RGBColor(trace->color);
    SetTextColor(dc, text);
    SetBkColor(dc, RGBColor(background()));
    // The frame is drawn with the pen and the background brush that PlotAVar selected. The brush
    // clears what lay beneath, and in mode 22 the pen has the background colour too, so no frame
    // remains.
    if (mode == 20 || mode == 22)
        Rectangle(dc, r.left + shift - 1, r.top - 1, r.right + shift + 2, r.bottom + 2);
    int length = std::min((int)std::strlen(trace->name), kLabelChars);
    TextOut(dc, r.left + shift, r.top, trace->name, length);
    SelectObject(dc, pen);
    // A short stroke along the top edge in the trace's own pen shows its dash style and width, as
    // a legend.
    MoveToEx(dc, r.left + shift, r.top, nullptr);
    LineTo(dc, r.left + shift + kLabelLine, r.top);
    // Markers use the solid pen, since a dashed one would break up their small outlines. It stays
    // selected on return, so PlotAVar selects the trace pen again before it draws lines.
    SelectObject(dc, markerPen);
    if (mono && mode != 22)
        drawMarker(dc, trace->lineNumber, r.left + PlotFonts.PlotFontWidth / 2,
                   (r.top + r.bottom) / 2, PlotFonts.PlotFontWidth / 2, open);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

/* ---------------------------------------------------------------------------
 * Grid, frame and titles
 * ------------------------------------------------------------------------- */

// A full grid line from (x1, y1) toward (x2, y2), one of them constant: solid,
// or a 6-pixel tick, a gap of 4 and single dots every 5 pixels.
void gridLine(HDC dc, int x1, int y1, int x2, int y2, bool solid, COLORREF colour)
{
    if (solid) {
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
        return;
    }
    // As one coordinate is constant, one of the two terms is zero and the sum is the length of the
    // line. The signs below turn it into unit steps, so the same code runs left, right, up or
    // down.
    int length = std::abs(x2 - x1) + std::abs(y2 - y1);
    int sx = (x2 > x1) - (x2 < x1), sy = (y2 > y1) - (y2 < y1);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x1 + 6 * sx, y1 + 6 * sy);
    // The first dot is at 10, after the tick and the gap; a length of 30 puts dots at 10, 15, 20,
    // 25 and 30.
    for (int d = 10; d <= length; d += 5)
        SetPixel(dc, x1 + d * sx, y1 + d * sy, colour);
}

void tick(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void drawGrid(HDC dc, const PlotWindow &rec, COLORREF colour)
{
    int l = rec.plotLeft, r = rec.plotRight, t = rec.plotTop, b = rec.plotBottom;
    bool solidX = rec.gridFlags & gfSolidX, solidY = rec.gridFlags & gfSolidY;
    if (rec.gridFlags & gfLogX) {
        // On a logarithmic axis cellX is the width of one decade in pixels, and the integer
        // division counts only whole decades. A cell of zero gives no lines instead of a division
        // by zero.
        int decades = rec.cellX > 0 ? (r - l) / rec.cellX : 0;
        for (int d = 0; d < decades; d++)
            for (int k = 1; k <= 10; k++) {
                // Lines stand at 1 to 10 times the start of each decade: with xMin 1, d = 2 and k
                // = 3 the value is 300. The tenth line of a decade falls on the first of the next.
                double x = PlotXPixel(rec, k * rec.xMin * std::pow(10.0, d), rec.panX);
                // Lines on the edges themselves are left out, as the frame is already there.
                if (x > l && x < r) gridLine(dc, (int)x, b + 2, (int)x, t - 3, solidX, colour);
            }
    } else if (rec.cellX > 0) {
        // Positions are multiples of the cell from the left edge, and every fifth one gets a full
        // line. With a plot from 100 to 500 and cells of 40, marks stand at 140 to 460 and the
        // full line is at 300. The test for a positive cell above is needed for this loop to end.
        for (int k = 1, x = l + rec.cellX; x <= r - rec.cellX; k++, x = l + k * rec.cellX) {
            if (k % 5 == 0)
                gridLine(dc, x, b + 2, x, t - 3, solidX, colour);
            else
                tick(dc, x, b + 2, x, b + 2 - 6);
        }
    }
    if (rec.gridFlags & gfLogY) {
        int decades = rec.cellY > 0 ? (b - t) / rec.cellY : 0;
        for (int d = 0; d < decades; d++)
            for (int k = 1; k <= 10; k++) {
                double y = PlotYPixel(rec, k * rec.yMin * std::pow(10.0, d), rec.panY);
                if (y > t && y < b) gridLine(dc, l, (int)y, r, (int)y, solidY, colour);
            }
    } else if (rec.cellY > 0) {
        // The Y marks are counted upward from the bottom edge, so the fifth, full line is five
        // cells above it.
        for (int k = 1, y = b - rec.cellY; y >= t + rec.cellY; k++, y = b - k * rec.cellY) {
            if (k % 5 == 0)
                gridLine(dc, l, y, r, y, solidY, colour);
            else
                tick(dc, l, y, l + 6, y);
        }
    }
}

const char *orEmpty(const char *s)
{
    return s ? s : "";
}

// A title with the axis's zoom after it when the axis is zoomed.
std::string withZoom(const char *text, int16_t zoom)
{
    std::string s = text;
    // A zoom of 100 means not zoomed and adds nothing; 250 appends " 250%".
    if (zoom != 100) ((s += ' ') += std::to_string(zoom)) += '%';
    return s;
}

const char *phaseTitle(int32_t flags, int32_t radiansBit)
{
    return flags & radiansBit ? "Phase(rad)" : "Phase(deg)";
}

std::string xTitleText(PlotWindow &rec)
{
    // A window with no reference vector, or with one that has no name, is shown as measured
    // against Ground.
    const char *ref = rec.reference && rec.reference->v_name ? rec.reference->v_name : "Ground";
    const dvec *x = rec.shownPlot ? rec.shownPlot->pl_scale : nullptr;
    char text[200];
    if (rec.windowFlags & vmPhaseX) {
        rec.xTitle = phaseTitle(rec.windowFlags, vmRadiansX);
        std::snprintf(text, sizeof text, "Ref=%s  X=%s", ref, rec.xTitle);
    } else {
        // The record keeps the bare quantity name, without reference, unit or zoom. Without an X
        // vector both name and unit are empty, and the title reads "X=()".
        rec.xTitle = orEmpty(x ? ft_typenames(x->v_type) : nullptr);
        const char *unit =
            rec.windowFlags & vmDecibelsX ? "dB" : orEmpty(x ? ft_typabbrev(x->v_type) : nullptr);
        // A long reference name is cut off at the end of the buffer; the zoom is added afterwards
        // and so is not lost.
        std::snprintf(text, sizeof text, "Ref=%s  X=%s(%s)", ref, rec.xTitle, unit);
    }
    return withZoom(text, rec.zoomX);
}

std::string yTitleText(PlotWindow &rec, int index)
{
    char text[200];
    if (rec.windowFlags & vmPhaseY) {
        rec.yTitle = phaseTitle(rec.windowFlags, vmRadiansY);
        std::snprintf(text, sizeof text, "Y=%s", rec.yTitle);
    } else {
        // The newest trace names the Y quantity; a window without traces is
        // titled with its X vector's type on both axes.
        const dvec *v = rec.traces      ? FindPlotVariable(rec.traces->name, index)
                        : rec.shownPlot ? rec.shownPlot->pl_scale
                                        : nullptr;
        rec.yTitle = orEmpty(v ? ft_typenames(v->v_type) : nullptr);
        const char *unit =
            KindBits(rec) & akDecibelsY ? "dB" : orEmpty(v ? ft_typabbrev(v->v_type) : nullptr);
        std::snprintf(text, sizeof text, "Y=%s(%s)", rec.yTitle, unit);
    }
    return withZoom(text, rec.zoomY);
}

void drawTitles(HDC dc, PlotWindow &rec, int index)
{
    int l = rec.plotLeft, r = rec.plotRight, t = rec.plotTop, b = rec.plotBottom;
    std::string x = xTitleText(rec);
    HFONT font = CreateFontIndirect(&Drawing.hFontDevices);
    HGDIOBJ old = SelectObject(dc, font);
    // Centring takes every character as PlotFontWidth wide: 20 characters of 8 pixels start 80
    // pixels left of the middle.
    TextOut(dc, l + (r - l) / 2 - (int)x.size() * PlotFonts.PlotFontWidth / 2, b + 2, x.c_str(),
            (int)x.size());
    std::string y = yTitleText(rec, index);
    HFONT turned = CreateFontIndirect(&Drawing.hFontDevices90);
    SelectObject(dc, turned);
    // The turned text runs upward, so it starts half its length below the middle of the plot.
    TextOut(dc, l - PlotFonts.PlotFontHeight,
            t + (b - t) / 2 + (int)y.size() * PlotFonts.PlotFontWidth / 2, y.c_str(),
            (int)y.size());
    // Putting the old font back releases the turned one, and selecting the turned one had already
    // released the first, so both can now be deleted.
    SelectObject(dc, old);
    DeleteObject(turned);
    DeleteObject(font);
}

void drawLabelsAndTraces(HDC dc, PlotWindow &rec, int print)
{
    int x = PlotFonts.PlotFontWidth / 2 + 1;
    // The labels form a column below the button bar, each a font height and 2 pixels under the one
    // before. With a font height of 16 their bottoms lie 34, 52, 70 pixels below the bar.
    int bottom = PlotBarHeight + 2 * PlotFonts.PlotFontHeight + 2;
    for (TraceNode *t = rec.traces; t; t = t->next, bottom += PlotFonts.PlotFontHeight + 2) {
        int chars = std::min((int)std::strlen(t->name), kLabelChars);
        // The rectangle has to be set before PlotAVar runs, because the label is drawn from it.
        // Its width counts at most kLabelChars characters, the same limit as the text.
        t->labelRect =
            RECT{x, bottom - PlotFonts.PlotFontHeight, x + PlotFonts.PlotFontWidth * chars, bottom};
        PlotAVar(dc, rec, t, t == rec.selectedTrace ? 20 : 0, 1, print);
    }
}

} // namespace

/* ---------------------------------------------------------------------------
 * Drawing a window
 * ------------------------------------------------------------------------- */

void DrawPlotGrid(HWND window, HDC dc, const RECT *update, int, int eraseAll, int metafile,
                  int print)
{
    int index = DeterminePlotWindowIndex(window);
    if (index < 0) return;
    PlotWindow &rec = Plots.WindowList[index];
    bool own = !dc;
    if (own) dc = GetDC(window);
    // The saved state covers the brush, colours and modes set below, so a caller's context comes
    // back as it was handed in.
    int saved = SaveDC(dc);
    COLORREF bk = RGBColor(background());
    SetBkMode(dc, TRANSPARENT);
    HBRUSH brush = CreateSolidBrush(bk);
    SelectObject(dc, brush);
    RECT client;
    GetClientRect(window, &client);
    bool op = KindBits(rec) & akOperatingPoint;
    if (eraseAll) FillRect(dc, &client, brush);
    if (print) {
        // A page gets an outer frame in place of the update fill, so the update rectangle is not
        // used when printing.
        Rectangle(dc, client.left, client.top, client.right + 5, client.bottom);
    } else if (update) {
        FillRect(dc, update, brush);
        // Filling an area that reaches into the button bar may paint over the buttons, so they are
        // redrawn at once. An operating-point window skips this.
        if (!op && update->top <= PlotBarHeight)
            for (HWND button : {rec.settingsButton, rec.restoreButton})
                if (button) {
                    InvalidateRect(button, nullptr, TRUE);
                    UpdateWindow(button);
                }
    }
    bool drawn = false;
    if (op) {
        DisplayOpValue(dc, metafile, print);
    } else if (!(rec.windowFlags & vmTooSmall)) {
        COLORREF text =
            print && !Print.PrintColor ? RGB(0, 0, 0) : RGBColor(Drawing.DefinedColors[ciWaveText]);
        SetTextColor(dc, text);
        COLORREF gridColour = RGBColor(Drawing.DefinedColors[ciWaveGrid]);
        HPEN gridPen = CreatePen(PS_SOLID, 0, gridColour);
        HGDIOBJ oldPen = SelectObject(dc, gridPen);
        // The frame reaches 3 pixels beyond the plot above and below, matching the grid lines,
        // which run from plotBottom + 2 to plotTop - 3. Rectangle also fills its inside with the
        // background brush, so it has to come before the grid and traces.
        Rectangle(dc, rec.plotLeft, rec.plotTop - 3, rec.plotRight, rec.plotBottom + 3);
        if (rec.gridFlags & gfGrid) drawGrid(dc, rec, gridColour);
        SelectObject(dc, oldPen);
        DeleteObject(gridPen);
        for (int readout = 1; readout <= 6; readout++)
            DrawCursorVal(index, dc, 0, readout, 1, metafile);
        // Readouts 7 and 8 are drawn only while a trace is selected.
        if (rec.selectedTrace) {
            DrawCursorVal(index, dc, 0, 7, 1, metafile);
            DrawCursorVal(index, dc, 0, 8, 1, metafile);
        }
        // The text colour is set again so that the titles do not depend on what the readouts left
        // in the context.
        SetTextColor(dc, text);
        drawTitles(dc, rec, index);
        drawLabelsAndTraces(dc, rec, print);
        drawn = true;
    }
    if (drawn) {
        // The handles are placed from the cursor values before they are drawn, so they fit the
        // current scale. An operating-point window, or one marked too small, skips both steps.
        SetPlotCursorByValue(rec);
        DrawCursors(dc, window, 0, print);
    }
    RestoreDC(dc, saved);
    DeleteObject(brush);
    // Drawn on the window itself (not into a picture or a page): the drawing
    // area needs no paint.
    if (own) {
        // In a plot window the button bar stays out of the validated area, so a paint still due
        // there is not lost; an operating-point window is validated whole.
        RECT area{client.left, client.top + (op ? 0 : PlotBarHeight), client.right, client.bottom};
        ValidateRect(window, &area);
        ReleaseDC(window, dc);
    }
}

/* ---------------------------------------------------------------------------
 * Drawing a trace
 * ------------------------------------------------------------------------- */

void PlotAVar(HDC dc, PlotWindow &rec, TraceNode *trace, int mode, int label, int print)
{
    if (!trace || !rec.shownPlot) return;
    bool own = !dc;
    if (own) dc = GetDC(rec.window);
    int saved = SaveDC(dc);
    UpdatePanFromFractions(rec);
    const dvec *scale = rec.shownPlot->pl_scale;
    // When the X vector is named "sweep", drawLines drops each segment that does not go to the
    // right.
    bool sweep = scale && scale->v_name && std::strcmp(scale->v_name, "sweep") == 0;
    bool mono = monochrome(print);
    COLORREF colour = mode == 22 ? RGBColor(background())
                      : mono     ? RGB(0, 0, 0)
                                 : RGBColor(trace->color);
    // Width 0 is GDI's one-pixel pen at any scale; bold lines are 2 wide on the screen and 1 in
    // print.
    int width = rec.gridFlags & gfBold ? (print ? 1 : 2) : 0;
    // The stored style is forced into the five line styles, so a value such as 9 draws as
    // dash-dot-dot and not as some other kind of pen.
    HPEN pen = CreatePen(std::clamp<int>(trace->penStyle, PS_SOLID, PS_DASHDOTDOT), width, colour);
    HPEN markerPen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(RGBColor(background()));
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    // Mode 1 combines the pen with what is on the screen, so drawing the same lines a second time
    // brings back the pixels beneath them.
    SetROP2(dc, mode == 1 ? R2_NOTXORPEN : R2_COPYPEN);
    // The label comes before the clip is narrowed to the plot, which would cut off whatever part
    // of it lies outside.
    if (label) drawLabel(dc, trace, mode, print, pen, markerPen, brush);
    const dvec *v = PlotVectorNamed(rec.shownPlot, trace->name);
    if (!v) {
        // Never a message box while painting: the window reports it afterwards.
        noteBadTrace(rec, trace);
    } else {
        TracePixels pixels = tracePixels(rec, trace, v);
        IntersectClipRect(dc, rec.plotLeft, rec.plotTop, rec.plotRight, rec.plotBottom);
        SelectObject(dc, pen);
        drawLines(dc, rec, pixels, sweep);
        // Without colours the markers are what tells the traces apart, so they are drawn only
        // then.
        if (mono) {
            SelectObject(dc, markerPen);
            drawMarkers(dc, rec, trace, pixels, brush);
        }
    }
    // Restoring first takes the pens and the brush out of the context, as GDI objects must not be
    // deleted while selected; it also lifts the clip.
    RestoreDC(dc, saved);
    DeleteObject(pen);
    DeleteObject(markerPen);
    DeleteObject(brush);
    if (own) ReleaseDC(rec.window, dc);
}

/* ---------------------------------------------------------------------------
 * A new trace's looks
 * ------------------------------------------------------------------------- */

void GetNextPlotLine(const TraceNode *traces, TraceNode *trace)
{
    static const int16_t kColours[] = {ccGreen, ccYellow, ccCyan,  ccMagenta, ccBlue,  ccRed,
                                       ccPink,  ccOrange, ccBrown, ccLtBlue,  ccWhite, ccBlack};
    static const int16_t kStyles[] = {PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT};
    auto taken = [traces](int16_t colour, int16_t style) {
        for (const TraceNode *t = traces; t; t = t->next)
            if (t->color == colour && t->penStyle == style) return true;
        return false;
    };
    int16_t bk = background();
    bool found = false;
    // Styles form the outer loop, so all colours are used up in solid lines before dots begin. On
    // a black background, which rules out one of the twelve colours, eleven solid traces come
    // first and the twelfth is dotted green.
    for (int16_t style : kStyles) {
        for (int16_t colour : kColours)
            if (colour != bk && !taken(colour, style)) {
                trace->color = colour;
                trace->penStyle = style;
                found = true;
                break;
            }
        if (found) break;
    }
    // Once every visible combination is taken, new traces share one solid line in black, or in
    // white on black.
    if (!found) {
        trace->color = bk == ccBlack ? ccWhite : ccBlack;
        trace->penStyle = PS_SOLID;
    }
    // The lowest marker number from 1 to 8 that no listed trace has is taken, so the number of a
    // removed trace is used again.
    int16_t number = 0;
    for (int16_t n = 1; n <= 8 && !number; n++) {
        bool used = false;
        for (const TraceNode *t = traces; t && !used; t = t->next)
            used = t->lineNumber == n;
        if (!used) number = n;
    }
    // With all eight in use, numbers are repeated in turn. The counter runs from 0 to 7 and moves
    // on at every call, also when a free number was found; at 7 it gives marker 8 and then wraps
    // to 0.
    trace->lineNumber = number ? number : (int16_t)(Plots.nextLineNumber + 1);
    Plots.nextLineNumber = (int16_t)((Plots.nextLineNumber + 1) % 8);
}

/* ---------------------------------------------------------------------------
 * Missing vectors
 * ------------------------------------------------------------------------- */

void ReportBadTraces(HWND window)
{
    int index = DeterminePlotWindowIndex(window);
    if (index < 0 || !Plots.reportPending[index]) return;
    // The flag is cleared before the box opens, because a message box handles further messages
    // while it is up. When one paint noted two traces, the second message finds the flag down and
    // shows nothing.
    Plots.reportPending[index] = false;
    MessageBox(MessageOwner(window), kInvalidVariable, nullptr, MB_OK);
}

void ForgetBadTraces()
{
    Plots.reportedTraces.clear();
    // The pending flags go too, so a message still in the queue from the old results opens no box.
    std::fill(std::begin(Plots.reportPending), std::end(Plots.reportPending), false);
}
