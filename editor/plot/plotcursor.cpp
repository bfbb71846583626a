// Plot cursors: the two X and two Y cursors of a plot window, their handles,
// lines and readouts, and moving them by their values, the mouse and the keys.
#include "plot/plotcursor.h"

#include "plot/plotscale.h"
#include "model/engnum.h"
#include "schematic/colors.h"
#include "schematic/print.h"
#include "schematic/sheet.h"
#include "schematic/tracking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool isX(int k)
{
    return k == kCursorXa || k == kCursorXb;
}

bool validCursor(int k)
{
    return k >= kCursorXa && k <= kCursorYb;
}

PlotWindow *recordOf(int index)
{
    if (index < 0 || index >= kPlotWindows || !Plots.WindowList[index].window) return nullptr;
    return &Plots.WindowList[index];
}

// A window whose plot has a layout to put cursors on.
bool hasPlot(const PlotWindow &rec)
{
    return !(KindBits(rec) & akOperatingPoint) && !(rec.windowFlags & vmTooSmall) &&
           rec.plotRight > rec.plotLeft && rec.plotBottom > rec.plotTop;
}

POINT &pointOf(PlotWindow &rec, int k)
{
    switch (k) {
    case kCursorXa: return rec.cursorXa;
    case kCursorXb: return rec.cursorXb;
    case kCursorYa: return rec.cursorYa;
    default: return rec.cursorYb;
    }
}

double &valueOf(PlotWindow &rec, int k)
{
    switch (k) {
    case kCursorXa: return rec.valueXa;
    case kCursorXb: return rec.valueXb;
    case kCursorYa: return rec.valueYa;
    default: return rec.valueYb;
    }
}

COLORREF background()
{
    return RGBColor(Drawing.DefinedColors[ciWaveBkgnd]);
}

// The pixels of cursor values. A value taken from a pixel must map back onto
// that pixel, but the mapping truncates and the value's last bit can put it
// just short: values are moved on by a millionth of a pixel first.
constexpr double kNudge = 1e-6;

double zoomOf(int16_t zoom)
{
    return zoom > 0 ? zoom / 100.0 : 1.0;
}

// v moved on by a millionth of a pixel of its axis.
double nudged(double v, bool log, int cell, double perPixel, int16_t zoom)
{
    double z = zoomOf(zoom);
    if (log) return v * std::pow(10.0, kNudge / (std::max(cell, 1) * z));
    return v + kNudge * (perPixel != 0 ? perPixel : 1) / z;
}

double cursorX(const PlotWindow &rec, double v)
{
    v = nudged(v, rec.gridFlags & gfLogX, rec.cellX, rec.xPerPixel, rec.zoomX);
    return PlotXPixel(rec, v, rec.panX);
}

double cursorY(const PlotWindow &rec, double v)
{
    v = nudged(v, rec.gridFlags & gfLogY, rec.cellY, rec.yPerPixel, rec.zoomY);
    return PlotYPixel(rec, v, rec.panY);
}

/* ---------------------------------------------------------------------------
 * Readouts
 * ------------------------------------------------------------------------- */

struct Readout {
    const char *label;
    int row;    // 0 X, 1 Y, 2 offsets
    int column; // 0 at the left; each column is as wide as its widest readout
};

constexpr Readout kReadouts[] = {
    {"", 0, 0},     {"Xa:", 0, 0},  {"Xb:", 0, 1}, {"Ya:", 1, 0}, {"Yb:", 1, 1},
    {"a-b:", 0, 2}, {"a-b:", 1, 2}, {"X:", 2, 1},  {"Y:", 2, 2},
};

// The widest readout a column holds: the longest label with the longest value
// the readout's number format gives ("-888.8Meg"), then a gap of two digits.
// Digits are the font's widest figures, so no value runs into the next label.
constexpr const char *kWidestReadout = "a-b:-888.8Meg88";
// "Offsets" heads the third row in the first column; it fits the same width.

double readoutValue(const PlotWindow &rec, int n)
{
    switch (n) {
    case 1: return rec.valueXa;
    case 2: return rec.valueXb;
    case 3: return rec.valueYa;
    case 4: return rec.valueYb;
    case 5: return rec.valueXa - rec.valueXb;
    case 6: return rec.valueYa - rec.valueYb;
    case 7: return rec.selectedTrace->offsetX * rec.xPerPixel;
    default: return rec.selectedTrace->offsetY * rec.yPerPixel;
    }
}

// A readout's value in the column's width: engineering notation up to
// 999.9e18, beyond it (and for values past the single-precision range) a
// mantissa and an exponent, "1.0e+30", no wider than "-888.8Meg".
void readoutText(double value, char *text, size_t size)
{
    if (std::isfinite(value) && std::fabs(value) < 999.95e18) {
        char engineering[32];
        floatToEng((float)value, engineering, 0);
        std::snprintf(text, size, "%s", engineering);
        return;
    }
    std::snprintf(text, size, "%c%.1e", value < 0 ? '-' : ' ', std::fabs(value));
}

COLORREF readoutColour(const PlotWindow &rec, int n)
{
    if (n <= 4 && n == rec.activeCursor) return RGBColor(Drawing.DefinedColors[ciSelect]);
    if (n >= 7) return RGBColor(rec.selectedTrace->color);
    return RGBColor(Drawing.DefinedColors[ciWaveText]);
}

// The width of text in PlotFont on dc.
int plotTextWidth(HDC dc, const char *text)
{
    SIZE size{};
    GetTextExtentPoint(dc, text, (int)std::strlen(text), &size);
    return size.cx;
}

// The width of text measured on dc, or on the window's screen context for a
// picture.
int measuredWidth(HWND window, HDC dc, const char *text, int metafile)
{
    if (!metafile) return plotTextWidth(dc, text);
    HDC screen = GetDC(window);
    HGDIOBJ old = SelectObject(screen, PlotFonts.PlotFont);
    int width = plotTextWidth(screen, text);
    SelectObject(screen, old);
    ReleaseDC(window, screen);
    return width;
}

// The left of a readout's column, from the readouts' left edge.
int readoutColumn(HWND window, HDC dc, int column, int metafile)
{
    return column * measuredWidth(window, dc, kWidestReadout, metafile);
}

/* ---------------------------------------------------------------------------
 * Drawing a cursor
 * ------------------------------------------------------------------------- */

// The handle: a pentagon pointing at the cursor's place on the plot's edge.
void handleShape(const PlotWindow &rec, int k, POINT at, POINT shape[5])
{
    int w = PlotFonts.PlotFontWidth, h = PlotFonts.PlotFontHeight;
    if (isX(k)) {
        int x = at.x, t = rec.plotTop;
        shape[0] = POINT{x, t};
        shape[1] = POINT{x - w + 1, t - h / 2 - 1};
        shape[2] = POINT{x - w + 1, t - h - 1};
        shape[3] = POINT{x + w - 1, t - h - 1};
        shape[4] = POINT{x + w - 1, t - h / 2 - 1};
    } else {
        int y = at.y, r = rec.plotRight;
        shape[0] = POINT{r, y};
        shape[1] = POINT{r + h / 2 + 1, y - w + 1};
        shape[2] = POINT{r + h + 2, y - w + 1};
        shape[3] = POINT{r + h + 2, y + w - 1};
        shape[4] = POINT{r + h / 2 + 1, y + w - 1};
    }
}

struct CursorColours {
    COLORREF pen, brush, text;
    int penWidth;
    int letterDrop; // pixels the letter sits lower in black and white
};

CursorColours cursorColours(const PlotWindow &rec, int k, int mode, int print)
{
    if (mode == 22) return CursorColours{background(), background(), background(), 1, 0};
    bool colour = print ? Print.PrintColor != 0 : Drawing.fColor != 0;
    if (!colour) return CursorColours{RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), 0, 1};
    ColorItem item = k == rec.activeCursor && !print ? ciSelect
                     : isX(k)                        ? ciWaveXCursor
                                                     : ciWaveYCursor;
    return CursorColours{RGBColor(Drawing.DefinedColors[item]), background(),
                         RGBColor(Drawing.DefinedColors[ciWaveText]), 1, 0};
}

} // namespace

/* ---------------------------------------------------------------------------
 * Geometry
 * ------------------------------------------------------------------------- */

int32_t CursorLineBit(int k)
{
    return validCursor(k) ? vmLineXa << (k - 1) : 0;
}

void GetCursorRect(int index, int k, RECT *line, RECT *handle)
{
    PlotWindow *rec = recordOf(index);
    if (!rec || !validCursor(k)) {
        *line = *handle = RECT{};
        return;
    }
    int l = rec->plotLeft, r = rec->plotRight, t = rec->plotTop, b = rec->plotBottom;
    int w = PlotFonts.PlotFontWidth, h = PlotFonts.PlotFontHeight;
    POINT p = pointOf(*rec, k);
    if (isX(k)) {
        *line = RECT{p.x - 1, t, p.x + 1, b};
        *handle = RECT{p.x - w - 2, t - h - 1, p.x + w, t};
    } else {
        *line = RECT{l, p.y - 1, r, p.y + 2};
        *handle = RECT{r, p.y - h / 2, r + h + 3, p.y + h / 2 + 1};
    }
}

int IsCursorAtPoint(HWND window, POINT point)
{
    int index = DeterminePlotWindowIndex(window);
    if (index < 0 || !hasPlot(Plots.WindowList[index])) return 0;
    for (int k = kCursorXa; k <= kCursorYb; k++) {
        RECT line, handle;
        GetCursorRect(index, k, &line, &handle);
        if (PtInRect(&handle, point)) return k;
    }
    return 0;
}

void InvalCursor(int k, int index, int validate)
{
    PlotWindow *rec = recordOf(index);
    if (!rec || !validCursor(k)) return;
    RECT line, handle;
    GetCursorRect(index, k, &line, &handle);
    for (const RECT *r : {&line, &handle}) {
        if (validate)
            ValidateRect(rec->window, r);
        else
            InvalidateRect(rec->window, r, FALSE);
    }
    // The cursor's readout row too: its colour says which cursor is active.
    if (!validate) {
        RECT client;
        GetClientRect(rec->window, &client);
        int y = PlotFonts.PlotFontHeight / 4 + kReadouts[k].row * PlotFonts.PlotFontHeight;
        RECT row{PlotFonts.PlotFontWidth / 2 + 44, y, client.right,
                 y + PlotFonts.PlotFontHeight + 1};
        InvalidateRect(rec->window, &row, FALSE);
    }
}

/* ---------------------------------------------------------------------------
 * Drawing
 * ------------------------------------------------------------------------- */

void DrawCursor(HDC dc, HWND window, int k, int mode, int line, int print)
{
    int index = DeterminePlotWindowIndex(window);
    if (index < 0 || !validCursor(k) || !hasPlot(Plots.WindowList[index])) return;
    PlotWindow &rec = Plots.WindowList[index];
    int l = rec.plotLeft, r = rec.plotRight, t = rec.plotTop, b = rec.plotBottom;
    POINT p = pointOf(rec, k);
    if (isX(k) ? p.x < l || p.x > r : p.y < t || p.y > b) return;
    bool own = !dc;
    if (own) dc = GetDC(window);
    int saved = SaveDC(dc);
    CursorColours c = cursorColours(rec, k, mode, print);
    HPEN pen = CreatePen(PS_SOLID, c.penWidth, c.pen);
    HBRUSH brush = CreateSolidBrush(c.brush);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SetROP2(dc, mode == 1 ? R2_NOTXORPEN : R2_COPYPEN);
    POINT shape[5];
    handleShape(rec, k, p, shape);
    Polygon(dc, shape, 5);
    if (line) {
        MoveToEx(dc, isX(k) ? p.x : l, isX(k) ? t : p.y, nullptr);
        LineTo(dc, isX(k) ? p.x : r, isX(k) ? b : p.y);
    }
    if (mode != 1) {
        SelectObject(dc, PlotFonts.PlotFont);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, c.text);
        const char *letter = k == kCursorXa || k == kCursorYa ? "a" : "b";
        int w = PlotFonts.PlotFontWidth, h = PlotFonts.PlotFontHeight;
        if (isX(k))
            TextOut(dc, p.x - w / 2, t - h - 2 + c.letterDrop, letter, 1);
        else
            TextOut(dc, r + w / 2 + 5, p.y - h / 2 + c.letterDrop, letter, 1);
    }
    RestoreDC(dc, saved);
    DeleteObject(pen);
    DeleteObject(brush);
    if (own) ReleaseDC(window, dc);
}

void DrawCursors(HDC dc, HWND window, int mode, int print)
{
    int index = DeterminePlotWindowIndex(window);
    if (index < 0) return;
    for (int k = kCursorYb; k >= kCursorXa; k--)
        DrawCursor(dc, window, k, mode,
                   (Plots.WindowList[index].windowFlags & CursorLineBit(k)) != 0, print);
}

void DrawCursorVal(int index, HDC dc, int mode, int n, int withLabel, int metafile)
{
    PlotWindow *rec = recordOf(index);
    if (!rec || n < 1 || n > 8 || !hasPlot(*rec) || (n >= 7 && !rec->selectedTrace)) return;
    bool own = !dc;
    if (own) dc = GetDC(rec->window);
    int saved = SaveDC(dc);
    SelectObject(dc, PlotFonts.PlotFont);
    // Erasing covers the text's cells, so nothing of smoothed glyphs stays.
    SetBkMode(dc, mode == 22 ? OPAQUE : TRANSPARENT);
    SetBkColor(dc, background());
    SetTextColor(dc, mode == 22 ? background() : readoutColour(*rec, n));
    const Readout &readout = kReadouts[n];
    int h = PlotFonts.PlotFontHeight;
    int x0 = PlotFonts.PlotFontWidth / 2 + 44;
    int y = h / 4 + readout.row * h;
    int x = x0 + readoutColumn(rec->window, dc, readout.column, metafile);
    char value[32];
    readoutText(readoutValue(*rec, n), value, sizeof value);
    if (withLabel) {
        char text[48];
        std::snprintf(text, sizeof text, "%s%s", readout.label, value);
        TextOut(dc, x, y, text, (int)std::strlen(text));
        if (n >= 7) TextOut(dc, x0, y, "Offsets", 7);
    } else {
        x += measuredWidth(rec->window, dc, readout.label, metafile);
        TextOut(dc, x, y, value, (int)std::strlen(value));
    }
    RestoreDC(dc, saved);
    if (own) ReleaseDC(rec->window, dc);
}

/* ---------------------------------------------------------------------------
 * Following the values
 * ------------------------------------------------------------------------- */

void SetPlotCursorByValue(PlotWindow &rec)
{
    if (!hasPlot(rec)) return;
    UpdatePanFromFractions(rec);
    int l = rec.plotLeft, r = rec.plotRight, t = rec.plotTop, b = rec.plotBottom;
    auto atX = [&](double v) { return (LONG)std::clamp(cursorX(rec, v), (double)l, (double)r); };
    auto atY = [&](double v) { return (LONG)std::clamp(cursorY(rec, v), (double)t, (double)b); };
    rec.cursorXa = POINT{atX(rec.valueXa), t};
    rec.cursorXb = POINT{atX(rec.valueXb), t};
    rec.cursorYa = POINT{r, atY(rec.valueYa)};
    rec.cursorYb = POINT{r, atY(rec.valueYb)};
}

void SetTheCursorValues(int index)
{
    PlotWindow *rec = recordOf(index);
    if (!rec || !hasPlot(*rec)) return;
    UpdatePanFromFractions(*rec);
    int l = rec->plotLeft, r = rec->plotRight, t = rec->plotTop, b = rec->plotBottom;
    // A cursor off the plot goes to its home edge and takes the edge's value.
    auto keepX = [&](POINT &p, double &v, int home) {
        double x = cursorX(*rec, v);
        if (!(x >= l && x <= r)) {
            x = home;
            v = PlotXValueAt(*rec, home);
        }
        p = POINT{(LONG)x, t};
    };
    auto keepY = [&](POINT &p, double &v, int home) {
        double y = cursorY(*rec, v);
        if (!(y >= t && y <= b)) {
            y = home;
            v = PlotYValueAt(*rec, home);
        }
        p = POINT{r, (LONG)y};
    };
    keepX(rec->cursorXa, rec->valueXa, r);
    keepX(rec->cursorXb, rec->valueXb, l);
    keepY(rec->cursorYa, rec->valueYa, t);
    keepY(rec->cursorYb, rec->valueYb, b);
}

void HomeYCursors(PlotWindow &rec)
{
    rec.valueYa = rec.yMax;
    rec.valueYb = rec.yMin;
    rec.spanY = rec.yMax - rec.yMin;
    rec.cursorYa = POINT{rec.plotRight, rec.plotTop};
    rec.cursorYb = POINT{rec.plotRight, rec.plotBottom};
}

void UpdateACursorValue(int k, int index, int direction, int pixels)
{
    PlotWindow *rec = recordOf(index);
    if (!rec || !validCursor(k) || !hasPlot(*rec)) return;
    POINT &p = pointOf(*rec, k);
    double &value = valueOf(*rec, k);
    double old = value;
    for (;;) {
        bool atEdge;
        if (isX(k)) {
            p.x = std::clamp<LONG>(p.x + (direction ? -pixels : pixels), rec->plotLeft,
                                   rec->plotRight);
            value = PlotXValueAt(*rec, p.x);
            atEdge = p.x == rec->plotLeft || p.x == rec->plotRight;
        } else {
            p.y = std::clamp<LONG>(p.y + (direction ? pixels : -pixels), rec->plotTop,
                                   rec->plotBottom);
            value = PlotYValueAt(*rec, p.y);
            atEdge = p.y == rec->plotTop || p.y == rec->plotBottom;
        }
        // On a zoomed logarithmic axis one pixel may not reach the next
        // value: the cursor goes on until its value changes.
        if (pixels == 0 || value != old || atEdge) break;
    }
}

/* ---------------------------------------------------------------------------
 * Dragging a cursor
 * ------------------------------------------------------------------------- */

bool PlotDragMove(HWND window, POINT *at)
{
    MSG m;
    while (TrackMessage(&m, true)) {
        bool up =
            m.message == WM_LBUTTONUP || (m.message == WM_MOUSEMOVE && !(m.wParam & MK_LBUTTON));
        if (!up && m.message != WM_MOUSEMOVE) continue;
        *at = m.pt;
        ScreenToClient(window, at);
        return !up;
    }
    return false;
}

int MoveCursorAtPoint(HWND window, POINT point)
{
    int k = IsCursorAtPoint(window, point);
    int index = DeterminePlotWindowIndex(window);
    if (!k || index < 0) return 0;
    PlotWindow &rec = Plots.WindowList[index];
    int before = rec.activeCursor;
    rec.activeCursor = (int16_t)k;
    auto line = [&rec](int c) { return (rec.windowFlags & CursorLineBit(c)) != 0; };
    int difference = isX(k) ? 5 : 6;
    ShowCursor(FALSE);
    if (before && before != k) {
        DrawCursorVal(index, nullptr, 22, before, 1, 0);
        DrawCursorVal(index, nullptr, 0, before, 1, 0);
        DrawCursor(nullptr, window, before, 0, line(before), 0);
        InvalCursor(before, index, 0);
    }
    DrawCursorVal(index, nullptr, 22, k, 1, 0);
    DrawCursorVal(index, nullptr, 0, k, 1, 0);
    DrawCursor(nullptr, window, k, 22, line(k), 0);
    DrawCursor(nullptr, window, k, 1, line(k), 0);
    // The pointer's moves along the cursor's axis, within the plot, move it.
    auto along = [&rec, k](POINT q) {
        return isX(k) ? std::clamp<int>(q.x, rec.plotLeft, rec.plotRight)
                      : std::clamp<int>(q.y, rec.plotTop, rec.plotBottom);
    };
    POINT at = point, last = point;
    SetCapture(window);
    while (PlotDragMove(window, &at)) {
        int x = at.x, y = at.y;
        POINT &p = pointOf(rec, k);
        int moved = along(at) - along(last);
        last = at;
        if (moved == 0) continue;
        DrawCursor(nullptr, window, k, 1, line(k), 0);
        DrawCursorVal(index, nullptr, 22, k, 0, 0);
        DrawCursorVal(index, nullptr, 22, difference, 0, 0);
        int direction = isX(k) ? moved < 0 : moved > 0;
        UpdateACursorValue(k, index, direction, std::abs(moved));
        DrawCursor(nullptr, window, k, 1, line(k), 0);
        DrawCursorVal(index, nullptr, 0, k, 0, 0);
        DrawCursorVal(index, nullptr, 0, difference, 0, 0);
        // The pointer stays on the cursor along its axis.
        POINT on = isX(k) ? POINT{p.x, y} : POINT{x, p.y};
        last = on;
        ClientToScreen(window, &on);
        SetCursorPos(on.x, on.y);
    }
    ReleaseCapture();
    ShowCursor(TRUE);
    // A plain click on the active cursor's handle lets it go.
    if (before == k && at.x == point.x && at.y == point.y) rec.activeCursor = 0;
    InvalCursor(k, index, 0);
    DrawCursorVal(index, nullptr, 22, k, 1, 0);
    DrawCursorVal(index, nullptr, 0, k, 1, 0);
    return 1;
}
