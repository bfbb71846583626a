// Device geometry: the bounding rectangle and rotation pivot of a placed
// device, the drawing of one pin, and device label texts.
#include "schematic/devgeom.h"

#include "model/binio.h"
#include "model/devdata.h"
#include "model/devtypes.h"
#include "model/library.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/rotation.h"
#include "schematic/sheet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Measures placed devices and draws their pins and label texts. DetermineObjectsRect gathers shape
// and pin extents in unturned coordinates, then TurnBounds turns them and leaves the pivot, angle
// and mirror in the shared Rotation state. DrawPin works out unturned positions for a pin and
// reads that state when placing mirrored names, so it must already hold the values of the device
// being drawn. The picture helpers turn a stored extent or bitmap header into a pixel size, which
// serves as the bounds of a picture symbol.
constexpr int kEmptyBound = 32700;
// World units between a pin name and the body edge its pin meets.
constexpr int kInset = 3;

// Takes the corners in either order, since UpdateRect sorts them. The local copy keeps that
// sorting away from the caller's values.
void widen(RECT *bounds, int l, int t, int r, int b)
{
    RECT rc{l, t, r, b};
    UpdateRect(&rc, bounds);
}

// The rectangle a pin line covers (the bubble box left out).
void pinLineRect(const LibPin &p, int px, int py, RECT *bounds)
{
    // A bubble pushes the line outward by its diameter. With a diameter of 6 and a pin length of
    // 10, an upward pin at py 100 covers 94 to 84. A direction without a line adds just its anchor
    // point.
    bool bubble = p.kind == '+';
    int bx = bubble ? Library.BubbleXDiameter : 0, by = bubble ? Library.BubbleYDiameter : 0;
    switch (p.direction) {
    case 'u': widen(bounds, px, py - by, px, py - Library.PinYLength - by); break;
    case 'd': widen(bounds, px, py + by, px, py + Library.PinYLength + by); break;
    case 'r': widen(bounds, px + bx, py, px + bx + Library.PinXLength, py); break;
    case 'l': widen(bounds, px - bx, py, px - bx - Library.PinXLength, py); break;
    default: widen(bounds, px, py, px, py); break;
    }
}

void shapeRect(const ShapeNode &s, int x, int y, RECT *bounds)
{
    const int16_t *p = s.pts;
    switch (s.kind) {
    case shLine:
    case shEllipse:
    case shArc: widen(bounds, x + p[0], y + p[1], x + p[2], y + p[3]); break;
    case shRect:
    case shRoundRect: widen(bounds, x + p[0], y + p[1], x + p[2] + 1, y + p[3] + 1); break;
    case shPolygon: {
        // The count is held to 1..4, so a bad stored count never reads beyond eight coordinates.
        // Each vertex widens the bounds as a rectangle of no size.
        int n = s.count < 1 ? 1 : s.count > 4 ? 4 : s.count;
        for (int i = 0; i < n; i++)
            widen(bounds, x + p[2 * i], y + p[2 * i + 1], x + p[2 * i], y + p[2 * i + 1]);
        break;
    }
    default: break;
    }
}

// Expects ordered corners. Odd sizes round toward the left and top: 10 to 25 gives 10 + 15 / 2 =
// 17.
void setPivot(const RECT &r)
{
    Rotation.RotationX = static_cast<int16_t>(r.left + std::abs(r.left - r.right) / 2);
    Rotation.RotationY = static_cast<int16_t>(r.top + std::abs(r.top - r.bottom) / 2);
}

// Pixels per inch of the context, or of the circuit window while a metafile
// is recorded.
int dpi(HDC dc, int axis)
{
    if (Print.DoMetaStuff || !dc) {
        HDC window = GetDC(Sheet.MainWnd);
        int dpi = GetDeviceCaps(window, axis);
        ReleaseDC(Sheet.MainWnd, window);
        return dpi;
    }
    return GetDeviceCaps(dc, axis);
}

// Selected and erased pins use one colour for line and text and leave the pen mode as the context
// has it; the other modes set it. The text colour chosen for the outline mode goes unused, because
// DrawPin writes no text then.
void pinColours(HDC dc, int mode, int16_t *penCode, COLORREF *text)
{
    if (mode == dmSelected) {
        *penCode = Drawing.DefinedColors[ciSelect];
        *text = RGBColor(*penCode);
    } else if (mode == dmErase) {
        *penCode = Drawing.DefinedColors[ciCircuitBkgnd];
        *text = RGBColor(*penCode);
    } else {
        *penCode = Drawing.DefinedColors[ciPin];
        PenMode(dc, mode == dmOutline ? 7 : 13);
        *text = RGBColor(Drawing.DefinedColors[mode == dmOutline ? ciCircuitBkgnd : ciDeviceText]);
    }
}

// Moves the name anchor of a text-only pin of a mirrored display device,
// whose text is never mirrored; returns whether the mirror stays on.
bool correctMirroredText(int type, int *x)
{
    bool upright = Rotation.RotationAngle == 0 || Rotation.RotationAngle == 180;
    const TypeMirrorText &m = DevTypeOf(type).mirror;
    // For tmUpright, an angle of 0 or 180 shifts the anchor by dx and turns the mirror off. At
    // other angles the mirror stays on and the anchor is reflected beforehand: pivot 100, x 90 and
    // offset 4 give 106.
    switch (m.kind) {
    case tmUpright:
        if (upright)
            *x += m.dx;
        else
            *x = 2 * Rotation.RotationX - *x - m.offset;
        return !upright;
    // drawPinTexts handles this kind itself through reflectName before it would call here.
    case tmReflect: return false;
    case tmMirror: break;
    }
    return true;
}

// A mirrored device's text-only name that is not mirrored itself: its text
// cell (width by height, bottom-left at the anchor), turned with the device,
// is reflected whole about the pivot, and the anchor moves with it, so the
// name stays inside the mirrored outline, reading as it did.
void reflectName(int *x, int *y, int width, int height)
{
    RECT cell{*x, *y - height, *x + width, *y};
    RotateRect(&cell);
    // The distance from the turned cell to its mirror image. With the pivot at 100, a cell from
    // 110 to 130 gives 200 - 240 = -40, which lands it on 70 to 90.
    int shift = 2 * Rotation.RotationX - cell.left - cell.right;
    // The shift is horizontal on the turned sheet, but the anchor is still unturned. It therefore
    // goes to the axis and sign that the rotation carries into the horizontal.
    switch (Rotation.RotationAngle) {
    case 90: *y += shift; break;
    case 180: *x -= shift; break;
    case 270: *y -= shift; break;
    default: *x += shift; break;
    }
}

// Positions are unturned and relative to the device origin. Point 1 is the end at the body or
// bubble, except for an upward pin with a bubble, where it is the outer end. The bubble fields
// count only when the pin has a bubble.
struct PinGeometry {
    int nameX, nameY;     // name anchor
    int x1, y1, x2, y2;   // pin line
    int bubbleX, bubbleY; // bubble box top-left
};

// Name anchors are the bottom-left of the text, matching the TA_BOTTOM alignment DrawPin sets. For
// a right-hand pin with a name 20 wide, the name runs from px - 23 to px - 3, centred on the pin
// by h / 2. The line given for 'x' is not drawn.
PinGeometry geometry(const LibPin &p, bool bubble, int nameWidth, int h)
{
    int px = p.x, py = p.y, w = nameWidth;
    int bxd = Library.BubbleXDiameter, byd = Library.BubbleYDiameter, bxr = Library.BubbleXRadius,
        byr = Library.BubbleYRadius;
    int pxl = Library.PinXLength, pyl = Library.PinYLength;
    // A pin name stands kInset inside the body edge the pin meets, so that no
    // rotation of its font cell lays it on the outline.
    PinGeometry g{};
    switch (p.direction) {
    case 'u':
        g = bubble ? PinGeometry{px - w / 2, py + h + kInset, px,       py - pyl - byd,
                                 px,         py - byd,        px - bxr, py - byd}
                   : PinGeometry{px - w / 2, py + h + kInset, px, py, px, py - pyl, 0, 0};
        break;
    case 'd':
        g = bubble ? PinGeometry{px - w / 2, py - kInset,    px,       py + byd,
                                 px,         py + pyl + byd, px - bxr, py}
                   : PinGeometry{px - w / 2, py - kInset, px, py, px, py + pyl, 0, 0};
        break;
    case 'x': g = PinGeometry{px - w / 2, py, px, py, px, py + pyl, 0, 0}; break;
    case 'r':
        g = bubble ? PinGeometry{px - w - kInset, py + h / 2, px + bxd, py,
                                 px + bxd + pxl,  py,         px,       py - byr}
                   : PinGeometry{px - w - kInset, py + h / 2, px, py, px + pxl, py, 0, 0};
        break;
    case 'l':
        g = bubble ? PinGeometry{px + kInset,    py + h / 2, px - bxd, py,
                                 px - bxd - pxl, py,         px - bxd, py - byr}
                   : PinGeometry{px + kInset, py + h / 2, px, py, px - pxl, py, 0, 0};
        break;
    default: break;
    }
    return g;
}

void drawPinTexts(HDC dc, const ObjListNode *device, const LibPin &p, const PinGeometry &g,
                  bool bubble, int number, int x, int y)
{
    bool textOnly = p.direction == 'x';
    // The global show option wins over the hide option, and the device's own flag counts only when
    // neither is set. A text-only pin ignores all three, as its name is all it draws.
    bool showName = textOnly || Settings.fShowPinNames ||
                    (!Settings.fHidePinNames && (device->flags & ifShowPinNames));
    bool showNumber = !textOnly && number != 0 &&
                      (Settings.fShowPinNumbers ||
                       (!Settings.fHidePinNumbers && (device->flags & ifShowPinNumbers)));
    // The mirror may be switched off for the name alone; it is put back afterwards because the
    // number and the pin line still need it.
    int16_t savedMirror = Rotation.Mirror;
    // A connector's name is drawn only while the device font, as the zoom
    // realises it, is no taller in sheet units than at 100 %: at the smallest
    // zooms it would not fit the outline, and none is drawn.
    if (textOnly && TypeHas(device->lib->type, tfMacroPin)) {
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        if (tm.tmHeight > Drawing.DeviceFontMetrics.tmHeight) showName = false;
    }
    if (showName && p.name[0]) {
        int nx = g.nameX + x, ny = g.nameY + y;
        // The anchor is moved while the mirror is still set, and only then is the mirror cleared,
        // so the text lands on the mirrored side but stays readable.
        if (textOnly && Rotation.Mirror && DevTypeOf(device->lib->type).mirror.kind == tmReflect) {
            reflectName(&nx, &ny, MeasureText(dc, Drawing.hFontDevices, p.name),
                        Drawing.DeviceFontMetrics.tmHeight);
            Rotation.Mirror = 0;
        } else if (textOnly && Rotation.Mirror && !correctMirroredText(device->lib->type, &nx)) {
            Rotation.Mirror = 0;
        }
        rTextOut(dc, nx, ny, p.name, static_cast<int>(std::strlen(p.name)));
        Rotation.Mirror = savedMirror;
    }
    if (showNumber) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%d", number);
        // Offsets count from point 1, or from point 2 for a downward pin. For an upward pin, point
        // 1 is the outer end with a bubble and the body end without, so 8 and 2 start from
        // different ends. A left-hand number is moved back by its width to end at x1.
        int nx = g.x1, ny = g.y1 + 3;
        if (p.direction == 'd')
            ny = g.y2 + 5;
        else if (p.direction == 'l')
            nx -= MeasureText(dc, Drawing.hFontDevices, digits);
        else if (p.direction == 'u')
            ny = g.y1 + (bubble ? 8 : 2);
        rTextOut(dc, nx + x, ny + y, digits, static_cast<int>(std::strlen(digits)));
    }
}

} // namespace

/* ---------------------------------------------------------------------------
 * Bounds
 * ------------------------------------------------------------------------- */

int MeasureText(HDC dc, const LOGFONT &font, const char *text)
{
    int n = static_cast<int>(std::strlen(text));
    if (!Print.DoMetaStuff) return LOWORD(GetTextExtent(dc, text, n));
    HDC window;
    // The window's context does not have the font selected, so it is created and selected here.
    // The old font goes back before the deletion, since a font must not be deleted while selected.
    GetaDC(Sheet.MainWnd, &window);
    HFONT created = CreateFontIndirect(&font);
    HFONT old = SelectObject(window, created);
    int width = LOWORD(GetTextExtent(window, text, n));
    SelectObject(window, old);
    DeleteObject(created);
    ReleaseDC(Sheet.MainWnd, window);
    return width;
}

// Sorts the caller's rectangle in place, so its corners may be swapped on return.
void UpdateRect(RECT *rect, RECT *bounds)
{
    if (rect->right < rect->left) std::swap(rect->left, rect->right);
    if (rect->bottom < rect->top) std::swap(rect->top, rect->bottom);
    if (rect->left < bounds->left) bounds->left = rect->left;
    if (rect->top < bounds->top) bounds->top = rect->top;
    if (rect->right > bounds->right) bounds->right = rect->right;
    if (rect->bottom > bounds->bottom) bounds->bottom = rect->bottom;
}

void AddLabelRect(const ObjListNode *device, const RECT *box, RECT *bounds)
{
    // Label boxes are relative to the device, whose position is in world units, so the scroll
    // offsets come off. A box left of 5 on a device at 300 with an offset of 100 gives 205.
    RECT r{box->left + device->x - View.XOffset, box->top + device->y - View.YOffset,
           box->right + device->x - View.XOffset, box->bottom + device->y - View.YOffset};
    UpdateRect(&r, bounds);
}

int LibPinCount(const ObjLibNode *lib)
{
    int n = 0;
    // Entry 0 is not a pin. Counting stops at the first 'n', so a pin stored after a gap is not
    // counted.
    while (n + 1 < kPins && lib->pinTable[n + 1].direction != 'n')
        n++;
    return n;
}

void TurnBounds(RECT *bounds, int rotation)
{
    // The turn needs a pivot, so the centre of the unturned bounds is set first. The word 0x25A,
    // for example, means 90 degrees, mirrored. The pivot is taken again at the end because
    // rounding can move the centre of the turned bounds.
    setPivot(*bounds);
    Rotation.RotationAngle = static_cast<int16_t>(rotation & 0x1FF);
    Rotation.Mirror = (rotation & 0x200) ? 1 : 0;
    RotateRect(bounds);
    setPivot(*bounds);
}

void DetermineObjectsRect(ObjListNode *device, int x, int y, RECT *rect, bool labels)
{
    // Starts inside out, so that the first rectangle added replaces all four sides.
    RECT bounds{kEmptyBound, kEmptyBound, -kEmptyBound, -kEmptyBound};
    const ObjLibNode *lib = device->lib;
    if (!lib) {
        *rect = RECT{x, y, x, y};
        return;
    }
    // Pictures are not turned and return before the label step, even when labels are asked for.
    if (lib->type == dtPicture) {
        int w = 0, h = 0;
        PictureSize(lib, PictureMapMode(lib), &w, &h);
        *rect = RECT{x, y, x + w, y + h};
        return;
    }
    // Control shapes are left out, so the bounds do not change with the state they show.
    for (const ShapeNode *s = lib->shapes; s; s = s->next)
        if (s->kind != shControl) shapeRect(*s, x, y, &bounds);
    int pins = LibPinCount(lib);
    for (int i = 1; i <= pins; i++)
        pinLineRect(lib->pinTable[i], x + lib->pinTable[i].x, y + lib->pinTable[i].y, &bounds);
    // Nothing was added if the bounds are still inside out; they then shrink to the origin point.
    if (bounds.left > bounds.right) bounds = RECT{x, y, x, y};
    TurnBounds(&bounds, device->rotation);
    // Labels are added after the turn because their boxes are not rotated with the body. They are
    // placed from the device's own position, not from x and y, so the two must agree for the
    // result to fit together.
    if (labels) {
        const DeviceStrings &s = device->s;
        if (s.labelOffset) AddLabelRect(device, &s.labelBox, &bounds);
        if (s.desigOffset) AddLabelRect(device, &s.desigBox, &bounds);
        if (s.packageOffset) AddLabelRect(device, &s.packageBox, &bounds);
    }
    *rect = bounds;
}

/* ---------------------------------------------------------------------------
 * Pictures
 * ------------------------------------------------------------------------- */

void ConvertToPixels(HDC dc, int mapMode, int *extent, int axis)
{
    long e = *extent;
    // Each divisor is the number of the mode's units in an inch: 250 in MM_LOENGLISH at 96 dpi
    // gives 240 pixels. The metric group below uses a fixed 120 dots unless TempPrint is set, so
    // 1270 gives 60. Other modes leave the extent as it is.
    switch (mapMode) {
    case MM_LOMETRIC: *extent = static_cast<int>(e * dpi(dc, axis) / 254); break;
    case MM_HIMETRIC:
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: {
        int dots = Print.TempPrint ? dpi(dc, axis) : 120;
        *extent = static_cast<int>(static_cast<double>(e) * dots / 2540.0);
        break;
    }
    case MM_LOENGLISH: *extent = static_cast<int>(e * dpi(dc, axis) / 100); break;
    case MM_HIENGLISH: *extent = static_cast<int>(e * dpi(dc, axis) / 1000); break;
    case MM_TWIPS: *extent = static_cast<int>(e * dpi(dc, axis) / 1440); break;
    default: break;
    }
}

int PictureMapMode(const ObjLibNode *lib)
{
    return lib->pictureKind == 1 ? getI16(lib->pictureField) : 0;
}

bool PictureSize(const ObjLibNode *lib, int mapMode, int *width, int *height)
{
    *width = *height = 0;
    if (!lib->picture) return false;
    // A metafile's extent comes from its record, with the width at byte 2 and the height at byte
    // 4, in units of the mapping mode.
    if (lib->pictureKind == 1) {
        *width = getI16(lib->pictureField + 2);
        *height = getI16(lib->pictureField + 4);
        HDC dc = GetDC(Sheet.MainWnd);
        ConvertToPixels(dc, mapMode, width, LOGPIXELSX);
        ConvertToPixels(dc, mapMode, height, LOGPIXELSY);
        ReleaseDC(Sheet.MainWnd, dc);
        return true;
    }
    // The shortest bitmap header has 12 bytes and holds 16-bit sides; the longer kind has 32-bit
    // sides, and its height is negative for a top-down bitmap.
    if (lib->pictureSize < 12) return false;
    const uint8_t *h = lib->picture;
    if (getI32(h) == 12) {
        *width = getI16(h + 4);
        *height = getI16(h + 6);
    } else if (lib->pictureSize >= 40) {
        *width = getI32(h + 4);
        *height = std::abs(getI32(h + 8));
    }
    return true;
}

/* ---------------------------------------------------------------------------
 * Pins and labels
 * ------------------------------------------------------------------------- */

void DrawPin(HDC dc, ObjListNode *device, int pin, int x, int y, int mode)
{
    if (!device || !device->lib || pin < 1 || pin >= kPins) return;
    const LibPin &p = device->lib->pinTable[pin];
    // Leaves for an unused entry before any font or pen is created, so nothing has to be released.
    if (p.direction != 'u' && p.direction != 'd' && p.direction != 'l' && p.direction != 'r' &&
        p.direction != 'x')
        return;
    // A negative rotation word selects the library's pin numbers instead of the device's own. The
    // sign lies outside the bits TurnBounds reads.
    int number = device->rotation < 0 ? device->lib->s.pinNumbers[pin] : device->s.pinNumbers[pin];
    bool bubble = p.kind == '+' && p.direction != 'x';
    HFONT font = CreateFontIndirect(&Drawing.hFontDevices);
    HFONT oldFont = SelectObject(dc, font);
    SetTextAlign(dc, TA_BOTTOM);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, RGBColor(Drawing.DefinedColors[ciCircuitBkgnd]));
    // The ascent is rounded up to an even number so that h / 2 is exact: 13 becomes 14, and its
    // half is 7.
    int h = Drawing.DeviceFontMetrics.tmAscent;
    h += h & 1;
    // Must follow the selection of the font, because MeasureText normally measures with whatever
    // font the context holds.
    PinGeometry g = geometry(p, bubble, MeasureText(dc, Drawing.hFontDevices, p.name), h);
    int16_t penCode;
    COLORREF text;
    pinColours(dc, mode, &penCode, &text);
    int16_t penFlag, brushFlag;
    HPEN oldPen = PenPat(dc, penCode, &penFlag);
    // The bubble is filled with the background colour, so it is drawn before the texts and the
    // line to avoid covering them.
    if (bubble) {
        HBRUSH oldBrush = BrushPat(dc, Drawing.DefinedColors[ciCircuitBkgnd], &brushFlag);
        rEllipse(dc, g.bubbleX + x, g.bubbleY + y, g.bubbleX + x + Library.BubbleXDiameter,
                 g.bubbleY + y + Library.BubbleYDiameter);
        RestoreBrush(dc, oldBrush, brushFlag);
    }
    if (mode != dmOutline) {
        SetTextColor(dc, text);
        drawPinTexts(dc, device, p, g, bubble, number, x, y);
    }
    if (p.direction != 'x') rLine(dc, g.x1 + x, g.y1 + y, g.x2 + x, g.y2 + y);
    RestorePen(dc, oldPen, penFlag);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

void DrawLabel(HDC dc, int x, int y, const char *text, int code, int angle, bool busNumber)
{
    // The background colour is kept because drawing in it is what erases a label; recolouring it
    // would leave the number visible.
    if (busNumber && code != Drawing.DefinedColors[ciCircuitBkgnd])
        code = Drawing.DefinedColors[ciBusNumbers];
    HFONT font = CreateFontIndirect(&DeviceFontFor(angle));
    HFONT old = SelectObject(dc, font);
    SetTextAlign(dc, TA_BOTTOM);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, RGBColor(Drawing.DefinedColors[ciCircuitBkgnd]));
    SetTextColor(dc, RGBColor(code));
    // Uses plain TextOut, so the Rotation state has no effect here and the angle acts only through
    // the chosen font.
    TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
    SelectObject(dc, old);
    DeleteObject(font);
}
