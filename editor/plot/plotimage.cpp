// The stored image of a plot window record: the 210 bytes a circuit file keeps
// of each window, written from a live record and read back checked.
#include "plot/plotimage.h"

#include "model/binio.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a plot window record into a fixed little block of bytes and back. Both directions use the
// same byte offsets, so a field moved in EncodePlotWindow must move in DecodePlotWindow as well.
// Writing narrows coordinates and handles to 16 bits. Reading starts from a fresh record and
// replaces zooms, cursor numbers and floating-point values that are out of range, while
// ScreenRectOf brings the window's rectangle back onto the present screen.
constexpr int16_t kMaxZoom = 9999;

// Only the low 16 bits of a handle are kept, which is not enough to use it again; decoding does
// not read these words.
int16_t handleWord(HWND h)
{
    return (int16_t)(uint16_t)(uintptr_t)h;
}

void putRect(uint8_t *p, const RECT &r)
{
    putI16(p, (int16_t)r.left);
    putI16(p + 2, (int16_t)r.top);
    putI16(p + 4, (int16_t)r.right);
    putI16(p + 6, (int16_t)r.bottom);
}

RECT getRect(const uint8_t *p)
{
    return RECT{getI16(p), getI16(p + 2), getI16(p + 4), getI16(p + 6)};
}

void putPoint(uint8_t *p, const POINT &pt)
{
    putI16(p, (int16_t)pt.x);
    putI16(p + 2, (int16_t)pt.y);
}

POINT getPoint(const uint8_t *p)
{
    return POINT{getI16(p), getI16(p + 2)};
}

// A zoom outside 1 to 9999 becomes 100, the unzoomed state, so a stored 0 or negative number does
// not reach the scaling.
int16_t checkedZoom(int16_t zoom)
{
    return zoom >= 1 && zoom <= kMaxZoom ? zoom : 100;
}

// Infinity and NaN both become 0, so decoded values are finite, though a span or a value per pixel
// may still be zero.
double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

void EncodePlotWindow(const PlotWindow &rec, uint8_t image[kPlotWindowSize])
{
    // Clearing first gives the bytes that no field covers, 26 to 33, 46 to 49, 118 to 125 and 130
    // to 133, a fixed value of zero.
    std::fill(image, image + kPlotWindowSize, 0);
    putI16(image + 0, handleWord(rec.window));
    putI16(image + 2, handleWord(rec.settingsButton));
    putI16(image + 4, handleWord(rec.restoreButton));
    putI32(image + 6, rec.windowFlags);
    putI16(image + 10, rec.zoomX);
    putI16(image + 12, rec.zoomY);
    putI16(image + 14, rec.panX);
    putI16(image + 16, rec.panY);
    putRect(image + 18, rec.lastPlotRect);
    putRect(image + 34, rec.windowRect);
    putI32(image + 42, pointerMark(rec.probes));
    putPoint(image + 50, rec.cursorXa);
    putPoint(image + 54, rec.cursorXb);
    putPoint(image + 58, rec.cursorYa);
    putPoint(image + 62, rec.cursorYb);
    putI16(image + 66, rec.refX);
    putI16(image + 68, rec.refY);
    // The position in this list fixes the place in the image, 70 + 8 * i: valueYa, at index 2,
    // lies at 86. The list in DecodePlotWindow must keep the same order.
    const double values[] = {rec.valueXa, rec.valueXb, rec.valueYa,
                             rec.valueYb, rec.spanX,   rec.spanY};
    for (int i = 0; i < 6; i++)
        putF64(image + 70 + 8 * i, values[i]);
    putI16(image + 126, rec.gridFlags);
    putI16(image + 128, rec.activeCursor);
    const double info[] = {rec.xMin,      rec.xMax,      rec.yMin,         rec.yMax,
                           rec.yPerPixel, rec.xPerPixel, rec.panXFraction, rec.panYFraction};
    for (int i = 0; i < 8; i++)
        putF64(image + 134 + 8 * i, info[i]);
    const int16_t cells[] = {rec.cellX,     rec.cellY,   rec.plotLeft,
                             rec.plotRight, rec.plotTop, rec.plotBottom};
    for (int i = 0; i < 6; i++)
        putI16(image + 198 + 2 * i, cells[i]);
}

void DecodePlotWindow(const uint8_t image[kPlotWindowSize], PlotWindow &rec)
{
    // Everything the image does not restore, such as the window, its buttons and its probes,
    // starts as in a new record. Whatever rec pointed to before is dropped without being freed.
    rec = PlotWindow{};
    rec.windowFlags = getI32(image + 6);
    rec.zoomX = checkedZoom(getI16(image + 10));
    rec.zoomY = checkedZoom(getI16(image + 12));
    rec.panX = getI16(image + 14);
    rec.panY = getI16(image + 16);
    rec.lastPlotRect = getRect(image + 18);
    rec.windowRect = ScreenRectOf(getRect(image + 34));
    rec.cursorXa = getPoint(image + 50);
    rec.cursorXb = getPoint(image + 54);
    rec.cursorYa = getPoint(image + 58);
    rec.cursorYb = getPoint(image + 62);
    rec.refX = getI16(image + 66);
    rec.refY = getI16(image + 68);
    double *values[] = {&rec.valueXa, &rec.valueXb, &rec.valueYa,
                        &rec.valueYb, &rec.spanX,   &rec.spanY};
    for (int i = 0; i < 6; i++)
        *values[i] = finiteOrZero(getF64(image + 70 + 8 * i));
    // Only the low eight flag bits are taken over from the image.
    rec.gridFlags = (int16_t)(getI16(image + 126) & 0xFF);
    int16_t cursor = getI16(image + 128);
    // Cursor numbers run from 1 to 4 and 0 stands for none; any other stored number counts as
    // none.
    rec.activeCursor = cursor >= 0 && cursor <= 4 ? cursor : 0;
    double *info[] = {&rec.xMin,      &rec.xMax,      &rec.yMin,         &rec.yMax,
                      &rec.yPerPixel, &rec.xPerPixel, &rec.panXFraction, &rec.panYFraction};
    for (int i = 0; i < 8; i++)
        *info[i] = finiteOrZero(getF64(image + 134 + 8 * i));
    int16_t *cells[] = {&rec.cellX,     &rec.cellY,   &rec.plotLeft,
                        &rec.plotRight, &rec.plotTop, &rec.plotBottom};
    // The cell sizes and plot edges are taken over unchecked, unlike the values above.
    for (int i = 0; i < 6; i++)
        *cells[i] = getI16(image + 198 + 2 * i);
}

bool ReadShadowRecord(int index, PlotWindow &rec)
{
    // On a bad index rec is left untouched, so the caller has to look at the result before using
    // it.
    if (index < 0 || index >= kPlotWindows) return false;
    DecodePlotWindow(Trailer.WindowListShadow[index].image, rec);
    return true;
}

RECT ScreenRectOf(const RECT &saved)
{
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    int w = saved.right - saved.left, h = saved.bottom - saved.top;
    // A saved size that is empty or negative is replaced by two thirds of the full-screen client
    // size, for width and height separately.
    if (w <= 0) w = GetSystemMetrics(SM_CXFULLSCREEN) * 2 / 3;
    if (h <= 0) h = GetSystemMetrics(SM_CYFULLSCREEN) * 2 / 3;
    // The size is limited before the position, so that screenW - w and screenH - h cannot be
    // negative and are valid upper limits for the clamps below.
    w = std::clamp(w, 0, screenW);
    h = std::clamp(h, 0, screenH);
    // The window is moved, not shrunk, to fit: on a screen 1920 wide, a saved span of 1900 to 2300
    // keeps its width of 400 and becomes 1520 to 1920. A negative left edge becomes 0.
    int left = std::clamp((int)saved.left, 0, screenW - w);
    int top = std::clamp((int)saved.top, 0, screenH - h);
    return RECT{left, top, left + w, top + h};
}
