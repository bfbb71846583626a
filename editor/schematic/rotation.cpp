// Rotated drawing primitives: lines, shapes and texts of a device turned by
// 90, 180 or 270 degrees and mirrored about a pivot held in module state.
#include "schematic/rotation.h"

#include "schematic/colors.h"

#include <utility>

// Turns device drawing into GDI calls about one shared pivot. A caller sets Rotation first; each
// r-function then rotates its points by RotationAngle, mirrors them about the vertical line
// through RotationX and hands them to GDI, so stale values displace whatever is drawn next. Corner
// order, corner radii, arc ends and text anchors get extra steps, because moving the points alone
// does not carry those over.
RotationState Rotation;

namespace {

// Rotates and then mirrors one point.
void place(int *x, int *y)
{
    // The order matters: with pivot (100,100) and 90 degrees, (110,100) rotates to (100,90) and
    // the mirror leaves it there; mirrored first, it would end at (100,110).
    RotateXY(x, y);
    MirrorX(x);
}

// Orders a rectangle's corners after a rotation as the angle turned them.
void orderCorners(int *x1, int *y1, int *x2, int *y2)
{
    // Expects corners that were left-top and right-bottom before the turn. At 90 degrees the old
    // left edge becomes the bottom, so only y is swapped; at 270 the old top becomes the right
    // edge, so only x is.
    switch (Rotation.RotationAngle) {
    case 90: std::swap(*y1, *y2); break;
    case 180:
        std::swap(*x1, *x2);
        std::swap(*y1, *y2);
        break;
    case 270: std::swap(*x1, *x2); break;
    default: break;
    }
}

} // namespace

void RotateXY(int *x, int *y)
{
    int rx = Rotation.RotationX, ry = Rotation.RotationY, px = *x, py = *y;
    switch (Rotation.RotationAngle) {
    case 90:
        *x = rx + (py - ry);
        *y = ry - (px - rx);
        break;
    case 180:
        *x = 2 * rx - px;
        *y = 2 * ry - py;
        break;
    case 270:
        *x = rx - (py - ry);
        *y = ry + (px - rx);
        break;
    default: break;
    }
}

void RotateRectPoints(int *x1, int *y1, int *x2, int *y2)
{
    RotateXY(x1, y1);
    RotateXY(x2, y2);
    orderCorners(x1, y1, x2, y2);
}

void RotateRect(RECT *rect)
{
    int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    RotateRectPoints(&l, &t, &r, &b);
    *rect = RECT{l, t, r, b};
}

void MirrorX(int *x)
{
    if (Rotation.Mirror) *x = 2 * Rotation.RotationX - *x;
}

void MirrorXs(int *x1, int *x2)
{
    MirrorX(x1);
    MirrorX(x2);
}

void rLine(HDC dc, int x1, int y1, int x2, int y2)
{
    place(&x1, &y1);
    place(&x2, &y2);
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
}

void rRectangle(HDC dc, int left, int top, int right, int bottom)
{
    RotateRectPoints(&left, &top, &right, &bottom);
    MirrorXs(&left, &right);
    if (right < left) std::swap(left, right);
    Rectangle(dc, left, top, right, bottom);
}

void rRoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height)
{
    RotateXY(&left, &top);
    RotateXY(&right, &bottom);
    // The corner ellipse turns with the shape, so its axes change places at quarter turns.
    if (Rotation.RotationAngle == 90 || Rotation.RotationAngle == 270) std::swap(width, height);
    MirrorXs(&left, &right);
    if (right < left) std::swap(left, right);
    RoundRect(dc, left, top, right, bottom, width, height);
}

void rEllipse(HDC dc, int left, int top, int right, int bottom)
{
    place(&left, &top);
    place(&right, &bottom);
    Ellipse(dc, left, top, right, bottom);
}

void rArc(HDC dc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    RotateRectPoints(&x1, &y1, &x2, &y2);
    RotateXY(&x3, &y3);
    RotateXY(&x4, &y4);
    MirrorXs(&x1, &x2);
    MirrorXs(&x3, &x4);
    // A mirror reverses the direction in which the arc runs from start to end, so the ends are
    // exchanged to keep the same piece of the ellipse.
    if (Rotation.Mirror) {
        std::swap(x3, x4);
        std::swap(y3, y4);
    }
    Arc(dc, x1, y1, x2, y2, x3, y3, x4, y4);
}

void rPolygon(HDC dc, const POINT *points, int count)
{
    if (count > kMaxPolygonPoints) count = kMaxPolygonPoints;
    if (count <= 0) return;
    POINT placed[kMaxPolygonPoints];
    for (int i = 0; i < count; i++) {
        int x = points[i].x, y = points[i].y;
        place(&x, &y);
        placed[i] = POINT{x, y};
    }
    Polygon(dc, placed, count);
}

void rFloodFill(HDC dc, int x, int y, COLORREF boundary)
{
    place(&x, &y);
    FloodFill(dc, x, y, boundary);
}

const LOGFONT &DeviceFontFor(int angle)
{
    switch (angle) {
    case 90: return Drawing.hFontDevices90;
    case 180: return Drawing.hFontDevices180;
    case 270: return Drawing.hFontDevices270;
    default: return Drawing.hFontDevices;
    }
}

void rTextOut(HDC dc, int x, int y, const char *text, int length)
{
    place(&x, &y);
    int angle = Rotation.RotationAngle;
    if (Rotation.Mirror && angle == 90)
        angle = 270;
    else if (Rotation.Mirror && angle == 270)
        angle = 90;
    HFONT font = CreateFontIndirect(&DeviceFontFor(angle));
    HFONT old = SelectObject(dc, font);
    // The anchor is mirrored but the glyphs are not, so the start moves back by the text's width:
    // at angle 0, an anchor of 100 and a width of 30 give a start of 70. The extent is read after
    // the font is selected because it is measured in that font.
    if (Rotation.Mirror) {
        int w = LOWORD(GetTextExtent(dc, text, length));
        switch (Rotation.RotationAngle) {
        case 0: x -= w; break;
        case 180: x += w; break;
        case 90: y -= w; break;
        case 270: y += w; break;
        default: break;
        }
    }
    TextOut(dc, x, y, text, length);
    // GDI must not delete a font that is still selected into a context.
    SelectObject(dc, old);
    DeleteObject(font);
}
