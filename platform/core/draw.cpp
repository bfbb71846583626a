// Software rasteriser: lines in every pen style, rectangles, ellipses, arcs,
// polygons, flood fill, pixels, rectangle fills and bit-block transfers.
#include "core_int.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

// ============================================================================
// Pixels, raster operations and brushes
// ============================================================================

static inline uint32_t rop2(int rop, uint32_t p, uint32_t d)
{
    switch (rop) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(p | d) & 0xFFFFFF;
    case R2_MASKNOTPEN: return ~p & d & 0xFFFFFF;
    case R2_NOTCOPYPEN: return ~p & 0xFFFFFF;
    case R2_MASKPENNOT: return p & ~d & 0xFFFFFF;
    case R2_NOT: return ~d & 0xFFFFFF;
    case R2_XORPEN: return (p ^ d) & 0xFFFFFF;
    case R2_NOTMASKPEN: return ~(p & d) & 0xFFFFFF;
    case R2_MASKPEN: return p & d;
    case R2_NOTXORPEN: return ~(p ^ d) & 0xFFFFFF;
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return (~p | d) & 0xFFFFFF;
    case R2_MERGEPENNOT: return (p | ~d) & 0xFFFFFF;
    case R2_MERGEPEN: return p | d;
    default: return p;
    }
}

static inline bool in_clip(const PlatCanvas &cv, int x, int y)
{
    if (x < cv.bound.left || x >= cv.bound.right || y < cv.bound.top || y >= cv.bound.bottom)
        return false;
    if (cv.clip.size() == 1) return true;
    for (const RECT &r : cv.clip)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

static inline uint32_t mono_px(uint32_t c)
{
    int lum = (((c >> 16) & 0xFF) * 30 + ((c >> 8) & 0xFF) * 59 + (c & 0xFF) * 11) / 100;
    return lum >= 128 ? 0xFFFFFF : 0;
}

// Puts a colour on a surface pixel through the raster operation.
static inline void blend(const PlatCanvas &cv, uint32_t &d, uint32_t c, int rop)
{
    uint32_t v = rop2(rop, c, d);
    d = cv.mono ? mono_px(v) : v;
}

// Writes one pixel in surface coordinates through the raster operation.
static inline void put(const PlatCanvas &cv, int x, int y, uint32_t c, int rop)
{
    if (!in_clip(cv, x, y)) return;
    blend(cv, cv.px[y * cv.w + x], c, rop);
}

namespace {
// What a brush puts at a surface pixel; transparent when the brush leaves it.
struct BrushInk {
    int style = BS_NULL;
    uint32_t colour = 0, back = 0;
    bool opaque = false;
    const uint8_t *pattern = nullptr;
    const std::vector<uint32_t> *patternPx = nullptr;
    bool at(int x, int y, uint32_t *c) const
    {
        switch (style) {
        case BS_SOLID: *c = colour; return true;
        case BS_HATCHED:
            if (pattern[y & 7] & (0x80 >> (x & 7))) {
                *c = colour;
                return true;
            }
            if (opaque) {
                *c = back;
                return true;
            }
            return false;
        case BS_PATTERN: *c = (*patternPx)[(y & 7) * 8 + (x & 7)]; return true;
        default: return false;
        }
    }
};

struct PenInk {
    int style = PS_SOLID, width = 1;
    uint32_t colour = 0, back = 0;
    bool opaque = false;
};

struct Ctx {
    PlatDC *dc = nullptr;
    PlatCanvas cv;
    BrushInk brush;
    PenInk pen;
    bool ok = false;
};
} // namespace

static BrushInk brush_ink(PlatDC *dc, HBRUSH h)
{
    BrushInk b;
    PlatGdiObj *o = plat_gdi(h, GT_BRUSH);
    if (!o) return b;
    b.style = o->brush.lbStyle;
    b.colour = plat_map_colour(o->brush.lbColor);
    b.back = plat_map_colour(dc->s.bk);
    b.opaque = dc->s.bkMode == OPAQUE;
    b.pattern = o->pattern;
    b.patternPx = &o->patternPx;
    return b;
}

// A drawing call's context; a boxed call touches the box it draws in itself.
static Ctx begin(HDC hdc, bool boxed = false)
{
    Ctx c;
    c.dc = plat_dc(hdc);
    c.ok = c.dc && plat_canvas(c.dc, &c.cv, boxed) && !c.cv.clip.empty();
    if (!c.dc) return c;
    c.brush = brush_ink(c.dc, c.dc->s.brush);
    PlatGdiObj *p = plat_gdi(c.dc->s.pen, GT_PEN);
    if (p) {
        c.pen.style = p->pen.lopnStyle;
        int w = p->pen.lopnWidth.x;
        c.pen.width = w <= 1 ? 1 : std::max(1, std::abs(plat_scale_x(c.dc->s, w)));
        c.pen.colour = plat_map_colour(p->pen.lopnColor);
    } else {
        c.pen.colour = 0;
    }
    c.pen.back = plat_map_colour(c.dc->s.bk);
    c.pen.opaque = c.dc->s.bkMode == OPAQUE;
    return c;
}

// ============================================================================
// Runs: the pixels x0..x1-1 of one surface row, each written once.
// ============================================================================

// Calls f(row, l, r) for each part of a run that a clip rectangle leaves.
template <class F> static void each_clipped(const PlatCanvas &cv, int y, int x0, int x1, const F &f)
{
    if (y < cv.bound.top || y >= cv.bound.bottom || x0 >= x1) return;
    uint32_t *row = cv.px + (size_t)y * cv.w;
    for (const RECT &r : cv.clip) {
        if (y < r.top || y >= r.bottom) continue;
        int l = std::max<int>(x0, r.left), rt = std::min<int>(x1, r.right);
        if (l < rt) f(row, l, rt);
    }
}

// Writes the pixels of a run that the clip leaves through the raster
// operation; ink(x, &colour) gives a pixel's colour, or false to leave it.
template <class Ink> static void put_row(const Ctx &c, int y, int x0, int x1, const Ink &ink)
{
    int rop = c.dc->s.rop2;
    each_clipped(c.cv, y, x0, x1, [&](uint32_t *row, int l, int r) {
        for (int x = l; x < r; x++) {
            uint32_t col;
            if (ink(x, &col)) blend(c.cv, row[x], col, rop);
        }
    });
}

// Pixels l..r-1 of a row inside the clip in one colour: a plain copy fills them.
static void put_colour(const Ctx &c, uint32_t *row, int l, int r, uint32_t col)
{
    int rop = c.dc->s.rop2;
    if (rop == R2_COPYPEN && !c.cv.mono) {
        if (l < r) std::fill(row + l, row + r, col);
        return;
    }
    for (int x = l; x < r; x++)
        blend(c.cv, row[x], col, rop);
}

// Pixels l..r-1 of row y inside the clip in the brush.
static void put_brush(const Ctx &c, uint32_t *row, int y, int l, int r)
{
    if (c.brush.style == BS_SOLID) {
        put_colour(c, row, l, r, c.brush.colour);
        return;
    }
    if (c.brush.style == BS_NULL) return;
    int rop = c.dc->s.rop2;
    for (int x = l; x < r; x++) {
        uint32_t col;
        if (c.brush.at(x, y, &col)) blend(c.cv, row[x], col, rop);
    }
}

static void hook(PlatDC *dc, const char *op, std::initializer_list<LONG> args,
                 const void *data = nullptr, size_t n = 0)
{
    if (dc && dc->hook) dc->hook(dc, op, args.begin(), (int)args.size(), data, n);
}

// Device coordinates are kept within a few million pixels of the surface so
// that absurd mappings cost bounded time (and never overflow).
static POINT to_surface(const Ctx &c, POINT lp)
{
    const LONG lim = 1 << 22;
    POINT d = plat_lp_to_dp(c.dc->s, lp);
    return POINT{std::clamp<LONG>(d.x, -lim, lim) + c.cv.ox,
                 std::clamp<LONG>(d.y, -lim, lim) + c.cv.oy};
}

// ============================================================================
// Masks: a shape is first marked into a mask over its bounding box (so every
// pixel is written once, which keeps XOR-like raster operations exact), then
// applied with the brush and pen.
// ============================================================================

namespace {
enum : uint8_t { M_NONE = 0, M_BRUSH = 1, M_PEN = 2, M_GAP = 3 };
struct Mask {
    RECT r{};
    int w = 0, h = 0;
    std::vector<uint8_t> m;
    Mask(const Ctx &c, RECT want)
    {
        IntersectRect(&r, &want, &c.cv.bound);
        w = std::max<LONG>(0, r.right - r.left);
        h = std::max<LONG>(0, r.bottom - r.top);
        m.assign((size_t)w * h, M_NONE);
    }
    bool has(int x, int y) const
    {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    }
    uint8_t &at(int x, int y) { return m[(y - r.top) * w + (x - r.left)]; }
    void set(int x, int y, uint8_t v)
    {
        if (has(x, y)) at(x, y) = v;
    }
};
} // namespace

static void apply_mask(const Ctx &c, Mask &mk)
{
    for (int k = 0; k < mk.h; k++) {
        const uint8_t *m = mk.m.data() + (size_t)k * mk.w;
        int y = mk.r.top + k;
        put_row(c, y, mk.r.left, mk.r.right, [&](int x, uint32_t *col) {
            switch (m[x - mk.r.left]) {
            case M_PEN: *col = c.pen.colour; return true;
            case M_GAP: *col = c.pen.back; return true;
            case M_BRUSH: return c.brush.at(x, y, col);
            default: return false;
            }
        });
    }
}

// ============================================================================
// Lines
// ============================================================================

// On/off run lengths of the styled pens, in pixels.
static const int *style_runs(int style, int *n)
{
    static const int dash[] = {18, 6}, dot[] = {3, 3}, dashdot[] = {9, 6, 3, 6},
                     dashdotdot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: *n = 2; return dash;
    case PS_DOT: *n = 2; return dot;
    case PS_DASHDOT: *n = 4; return dashdot;
    case PS_DASHDOTDOT: *n = 6; return dashdotdot;
    default: *n = 0; return nullptr;
    }
}

// Pixels of a line from a to b, b itself excluded, each visited once.
template <class F> static void bresenham(POINT a, POINT b, F f)
{
    long dx = std::labs((long)b.x - a.x), dy = -std::labs((long)b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    long err = dx + dy;
    long x = a.x, y = a.y;
    while (!(x == b.x && y == b.y)) {
        f((int)x, (int)y);
        long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

namespace {
struct StyleState {
    int run = 0, left = -1;
};
} // namespace

// One pixel's step along a styled pen's runs: true while in a dash.
static bool style_step(StyleState &st, const int *runs, int n)
{
    if (!runs) return true;
    if (st.left <= 0) {
        if (st.left == 0) st.run = (st.run + 1) % n;
        st.left = runs[st.run];
    }
    st.left--;
    return (st.run % 2) == 0;
}

// The clip rectangle holding all of a surface rectangle, or null.
static const RECT *clip_holding(const PlatCanvas &cv, const RECT &r)
{
    for (const RECT &c : cv.clip)
        if (r.left >= c.left && r.right <= c.right && r.top >= c.top && r.bottom <= c.bottom)
            return &c;
    return nullptr;
}

// A solid horizontal or vertical line from a to b, b excluded, wholly
// inside the surface's clip, in a plain copy of the pen's colour.
static void straight_line(const PlatCanvas &cv, POINT a, POINT b, uint32_t colour)
{
    if (a.y == b.y) {
        int l = a.x < b.x ? a.x : b.x + 1, r = a.x < b.x ? b.x : a.x + 1;
        uint32_t *row = cv.px + (size_t)a.y * cv.w;
        std::fill(row + l, row + r, colour);
        return;
    }
    int t = a.y < b.y ? a.y : b.y + 1, e = a.y < b.y ? b.y : a.y + 1;
    for (uint32_t *p = cv.px + (size_t)t * cv.w + a.x; t < e; t++, p += cv.w)
        *p = colour;
}

// Marks or draws a thin line; styled pens alternate pen and gap pixels.
// Drawn straight, a line that misses the clip's bounds only moves its style
// on, and one inside a single clip rectangle skips the test of each pixel.
static void thin_line(const Ctx &c, POINT a, POINT b, StyleState &st, Mask *mk)
{
    int n;
    const int *runs = style_runs(c.pen.style, &n);
    int rop = c.dc->s.rop2;
    if (!mk && plat_fast_draw) {
        RECT box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1,
                 std::max(a.y, b.y) + 1};
        RECT meet;
        if (!IntersectRect(&meet, &box, &c.cv.bound)) {
            if (runs)
                for (long k = std::max(std::labs((long)b.x - a.x), std::labs((long)b.y - a.y));
                     k > 0; k--)
                    style_step(st, runs, n);
            return;
        }
        if (clip_holding(c.cv, box)) {
            if (!runs && rop == R2_COPYPEN && !c.cv.mono && (a.x == b.x || a.y == b.y)) {
                straight_line(c.cv, a, b, c.pen.colour);
                return;
            }
            bresenham(a, b, [&](int x, int y) {
                bool on = style_step(st, runs, n);
                if (on || c.pen.opaque)
                    blend(c.cv, c.cv.px[y * c.cv.w + x], on ? c.pen.colour : c.pen.back, rop);
            });
            return;
        }
    }
    bresenham(a, b, [&](int x, int y) {
        bool on = style_step(st, runs, n);
        if (mk) {
            if (mk->has(x, y))
                mk->at(x, y) = on ? (uint8_t)M_PEN : c.pen.opaque ? (uint8_t)M_GAP : mk->at(x, y);
        } else if (on) {
            put(c.cv, x, y, c.pen.colour, rop);
        } else if (c.pen.opaque) {
            put(c.cv, x, y, c.pen.back, rop);
        }
    });
}

// A wide pen: every pixel whose centre lies within half the width of the
// segment (round ends), end point included. The cost is the area of the
// line's box within the mask, whatever the width.
static void wide_line(Mask &mk, POINT a, POINT b, int width)
{
    double r = width / 2.0;
    double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    int x0 = std::max<int>(mk.r.left, (int)floor(std::min(a.x, b.x) - r));
    int x1 = std::min<int>(mk.r.right - 1, (int)ceil(std::max(a.x, b.x) + r));
    int y0 = std::max<int>(mk.r.top, (int)floor(std::min(a.y, b.y) - r));
    int y1 = std::min<int>(mk.r.bottom - 1, (int)ceil(std::max(a.y, b.y) + r));
    // Odd widths centre on the pixel, even widths on its lower right corner.
    double off = width % 2 ? 0.0 : 0.5;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            double px = x + off - a.x, py = y + off - a.y;
            double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
            double ex = px - t * dx, ey = py - t * dy;
            if (ex * ex + ey * ey <= r * r) mk.at(x, y) = M_PEN;
        }
}

static RECT line_box(POINT a, POINT b, int width)
{
    return RECT{std::min(a.x, b.x) - width, std::min(a.y, b.y) - width,
                std::max(a.x, b.x) + width + 1, std::max(a.y, b.y) + width + 1};
}

DWORD MoveTo(HDC hdc, int x, int y)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc) return 0;
    hook(dc, "MoveTo", {x, y});
    POINT old = dc->s.cur;
    dc->s.cur = POINT{x, y};
    return (DWORD)MAKELONG(old.x, old.y);
}
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.cur;
    MoveTo(hdc, x, y);
    return TRUE;
}
DWORD GetCurrentPosition(HDC hdc)
{
    PlatDC *dc = plat_dc(hdc);
    return dc ? (DWORD)MAKELONG(dc->s.cur.x, dc->s.cur.y) : 0;
}

static void draw_polyline(Ctx &c, const POINT *pts, int n, bool close)
{
    if (!c.ok || c.pen.style == PS_NULL || n < 2) return;
    POINT few[8]; // most lines have two or three points
    std::vector<POINT> many;
    if (n > 8) many.resize(n);
    POINT *s = n > 8 ? many.data() : few;
    for (int i = 0; i < n; i++)
        s[i] = to_surface(c, pts[i]);
    RECT reach = line_box(s[0], s[0], c.pen.width);
    for (int i = 1; i < n; i++) {
        RECT lb = line_box(s[i], s[i], c.pen.width);
        UnionRect(&reach, &reach, &lb);
    }
    plat_screen_touch(c.cv, reach);
    int segs = close ? n : n - 1;
    StyleState st;
    bool needMask = c.pen.width > 1 || c.dc->s.rop2 != R2_COPYPEN;
    if (!needMask) {
        for (int i = 0; i < segs; i++)
            thin_line(c, s[i], s[(i + 1) % n], st, nullptr);
        return;
    }
    RECT box = line_box(s[0], s[0], c.pen.width);
    for (int i = 0; i < n; i++) {
        RECT lb = line_box(s[i], s[i], c.pen.width);
        UnionRect(&box, &box, &lb);
    }
    Mask mk(c, box);
    for (int i = 0; i < segs; i++) {
        if (c.pen.width > 1)
            wide_line(mk, s[i], s[(i + 1) % n], c.pen.width);
        else
            thin_line(c, s[i], s[(i + 1) % n], st, &mk);
    }
    apply_mask(c, mk);
}

BOOL LineTo(HDC hdc, int x, int y)
{
    Ctx c = begin(hdc, true);
    if (!c.dc) return FALSE;
    hook(c.dc, "LineTo", {x, y});
    POINT pts[2] = {c.dc->s.cur, POINT{x, y}};
    draw_polyline(c, pts, 2, false);
    c.dc->s.cur = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT *pts, int n)
{
    Ctx c = begin(hdc, true);
    if (!c.dc || !pts || n < 2) return FALSE;
    hook(c.dc, "Polyline", {n}, pts, sizeof(POINT) * n);
    draw_polyline(c, pts, n, false);
    return TRUE;
}

// ============================================================================
// Closed shapes defined by an inside test
// ============================================================================

// Device rectangle of a shape, corners in any order, right and bottom
// exclusive, in surface coordinates.
static RECT shape_rect(const Ctx &c, int l, int t, int r, int b)
{
    POINT a = to_surface(c, POINT{l, t}), d = to_surface(c, POINT{r, b});
    return RECT{std::min(a.x, d.x), std::min(a.y, d.y), std::max(a.x, d.x), std::max(a.y, d.y)};
}

// Fills the mask of a shape: inside pixels with the brush, the border (the
// inside pixels next to an outside one, or within the pen width) with the pen.
// Fills a shape given by its inside test: the pixels inside take the
// brush, those on its border the pen. The test runs once a pixel: three rows
// of its answers (the row above, this one, the row below, each one pixel
// wider on both sides) serve the border test of the 1-pixel pen.
template <typename Inside, typename Inner>
static void shape(Ctx &c, RECT box, const Inside &inside, const Inner &inner,
                  Mask *styled = nullptr)
{
    if (!c.ok) return;
    bool pen = c.pen.style != PS_NULL;
    Mask mk(c, box);
    int width = mk.w + 2;
    std::vector<uint8_t> rows((size_t)width * 3);
    auto fill = [&](int slot, int y) {
        uint8_t *row = &rows[(size_t)slot * width];
        for (int i = 0; i < width; i++)
            row[i] = inside(mk.r.left - 1 + i, y) ? 1 : 0;
    };
    if (mk.h > 0) {
        fill(0, mk.r.top - 1);
        fill(1, mk.r.top);
    }
    for (int y = mk.r.top; y < mk.r.bottom; y++) {
        int k = y - mk.r.top;
        const uint8_t *above = &rows[(size_t)(k % 3) * width];
        const uint8_t *here = &rows[(size_t)((k + 1) % 3) * width];
        fill((k + 2) % 3, y + 1);
        const uint8_t *below = &rows[(size_t)((k + 2) % 3) * width];
        for (int x = mk.r.left; x < mk.r.right; x++) {
            int i = x - mk.r.left + 1;
            if (!here[i]) continue;
            bool edge;
            if (c.pen.width > 1)
                edge = !inner(x, y);
            else
                edge = !here[i - 1] || !here[i + 1] || !above[i] || !below[i];
            // A styled border: its dashes, its gaps in the background colour when
            // opaque, else the gaps are left as they are.
            if (pen && edge)
                mk.at(x, y) = styled ? styled->at(x, y) : (uint8_t)M_PEN;
            else
                mk.at(x, y) = M_BRUSH;
        }
    }
    apply_mask(c, mk);
}

static bool ellipse_in(double cx, double cy, double a, double b, int x, int y)
{
    if (a <= 0 || b <= 0) return false;
    double dx = (x - cx) / a, dy = (y - cy) / b;
    return dx * dx + dy * dy <= 1.0 + 1e-9;
}

// ============================================================================
// Shapes whose inside is one run on every row (rectangles and ellipses),
// drawn run by run: the same pixels as shape() marks, without a mask.
// ============================================================================

namespace {
struct Run {
    int l = 0, r = 0; // x from l to r - 1
    bool empty() const { return l >= r; }
};
} // namespace

// The inside of an ellipse on row y. Along a row the inside test only grows
// with the distance from the centre, so a first guess of the left end from
// the square root is moved until the test agrees there; the centre lies on a
// pixel or halfway between two, and the test gives the same answer at
// equal distances on either side, so the right end mirrors the left.
static Run ellipse_run(double cx, double cy, double a, double b, int y)
{
    int mid = (int)floor(cx);
    if (!ellipse_in(cx, cy, a, b, mid, y)) return Run{};
    double dy = (y - cy) / b;
    double half = a * sqrt(std::max(0.0, 1.0 - dy * dy));
    int l = std::min(mid, (int)ceil(cx - half));
    while (!ellipse_in(cx, cy, a, b, l, y))
        l++;
    while (ellipse_in(cx, cy, a, b, l - 1, y))
        l--;
    return Run{l, (int)(2 * cx) - l + 1};
}

namespace {
// The runs of an ellipse box's rows, -1 to h, x from the box's left: the
// inside, and for a wide pen what the pen leaves of it.
struct SizedRuns {
    int w = -1, h = -1, pen = 0;
    std::vector<Run> outer, inner;
};
// The runs of a box depend only on its size (the inside test reads each
// pixel's distance from the centre, which moving the box leaves exactly as
// it is): the last few sizes keep theirs, as the pins' bubbles and the
// lights are drawn again and again at one size.
SizedRuns sizedRuns[8];
int nextSized = 0;
} // namespace

// The runs of a w x h ellipse box drawn with a pen of the given width;
// null for boxes too big to keep.
static const SizedRuns *ellipse_rows(int w, int h, int pen)
{
    if (!plat_fast_draw || w > 1024 || h > 1024) return nullptr;
    if (pen < 2) pen = 1;
    for (const SizedRuns &s : sizedRuns)
        if (s.w == w && s.h == h && s.pen == pen) return &s;
    SizedRuns &s = sizedRuns[nextSized];
    nextSized = (nextSized + 1) % 8;
    s.w = w;
    s.h = h;
    s.pen = pen;
    s.outer.clear();
    s.inner.clear();
    double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, a = w / 2.0, b = h / 2.0;
    for (int y = -1; y <= h; y++) {
        s.outer.push_back(ellipse_run(cx, cy, a, b, y));
        if (pen > 1) s.inner.push_back(ellipse_run(cx, cy, a - pen, b - pen, y));
    }
    return &s;
}

// Row y of an ellipse in box, from the kept runs when there are some.
static Run ellipse_row(const SizedRuns *sr, bool inner, const RECT &box, double cx, double cy,
                       double a, double b, int y)
{
    if (!sr) return ellipse_run(cx, cy, a, b, y);
    Run r = (inner ? sr->inner : sr->outer)[(size_t)(y - box.top + 1)];
    return r.empty() ? Run{} : Run{r.l + box.left, r.r + box.left};
}

// The pixels of a row inside a shape that are not on its border: for a wide
// pen those inside the inner run, for a thin one those whose four
// neighbours are all inside.
template <typename Inner>
static Run interior_run(const Ctx &c, int y, Run up, Run in, Run down, const Inner &innerOf)
{
    if (c.pen.width > 1) {
        Run i = innerOf(y);
        return i.empty() ? Run{} : Run{std::max(in.l, i.l), std::min(in.r, i.r)};
    }
    if (up.empty() || down.empty()) return Run{};
    return Run{std::max({in.l + 1, up.l, down.l}), std::min({in.r - 1, up.r, down.r})};
}

// Pixels l..r-1 of row y of a shape inside the clip: the brush from
// inner.l to inner.r, the pen on either side.
static void shape_row(const Ctx &c, uint32_t *row, int y, int l, int r, Run inner)
{
    if (c.dc->s.rop2 == R2_COPYPEN && !c.cv.mono && c.brush.style == BS_SOLID) {
        int a = std::clamp(inner.l, l, r), b = std::clamp(inner.r, a, r);
        std::fill(row + l, row + a, c.pen.colour);
        std::fill(row + a, row + b, c.brush.colour);
        std::fill(row + b, row + r, c.pen.colour);
        return;
    }
    put_colour(c, row, l, std::min(r, inner.l), c.pen.colour);
    put_brush(c, row, y, std::max(l, inner.l), std::min(r, inner.r));
    put_colour(c, row, std::max(l, inner.r), r, c.pen.colour);
}

// Fills a shape given by its runs: rowOf(y) is the inside of row y, innerOf(y)
// what a wide pen leaves of it. Only the pixels of the box are drawn.
template <typename Row, typename Inner>
static void run_shape(Ctx &c, RECT box, const Row &rowOf, const Inner &innerOf)
{
    RECT vis;
    if (!c.ok || !IntersectRect(&vis, &box, &c.cv.bound)) return;
    bool pen = c.pen.style != PS_NULL;
    // Within one clip rectangle the rows need no clip test (a light, a bubble).
    bool inside = clip_holding(c.cv, vis) != nullptr;
    Run up = rowOf(vis.top - 1), in = rowOf(vis.top), down;
    for (int y = vis.top; y < vis.bottom; y++, up = in, in = down) {
        down = rowOf(y + 1);
        if (in.empty()) continue;
        Run inner = pen ? interior_run(c, y, up, in, down, innerOf) : in;
        if (inner.empty()) inner = Run{in.r, in.r}; // all of it border
        int x0 = std::max<int>(in.l, vis.left), x1 = std::min<int>(in.r, vis.right);
        if (inside) {
            if (x0 < x1) shape_row(c, c.cv.px + (size_t)y * c.cv.w, y, x0, x1, inner);
            continue;
        }
        each_clipped(c.cv, y, x0, x1,
                     [&](uint32_t *row, int l, int r) { shape_row(c, row, y, l, r, inner); });
    }
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b)
{
    Ctx c = begin(hdc);
    if (!c.dc) return FALSE;
    hook(c.dc, "Rectangle", {l, t, r, b});
    RECT box = shape_rect(c, l, t, r, b);
    if (c.pen.style == PS_NULL) {
        box.right--;
        box.bottom--;
    }
    if (IsRectEmpty(&box)) return TRUE;
    int w = c.pen.width;
    bool dashed = c.pen.width == 1 && c.pen.style >= PS_DASH && c.pen.style <= PS_DASHDOTDOT;
    if (plat_fast_draw && !dashed) {
        run_shape(
            c, box,
            [&](int y) {
                return y >= box.top && y < box.bottom ? Run{box.left, box.right} : Run{};
            },
            [&](int y) {
                return y >= box.top + w && y < box.bottom - w ? Run{box.left + w, box.right - w}
                                                              : Run{};
            });
        return TRUE;
    }
    std::unique_ptr<Mask> styled;
    if (c.ok && dashed) {
        // The border's dash pattern runs once around the rectangle.
        styled = std::make_unique<Mask>(c, box);
        POINT p[4] = {{box.left, box.top},
                      {box.right - 1, box.top},
                      {box.right - 1, box.bottom - 1},
                      {box.left, box.bottom - 1}};
        StyleState st;
        for (int i = 0; i < 4; i++)
            thin_line(c, p[i], p[(i + 1) % 4], st, styled.get());
    }
    shape(
        c, box,
        [&](int x, int y) {
            return PtInRect(&box, POINT{x, y}) != 0;
        },
        [&](int x, int y) {
            return x >= box.left + w && x < box.right - w && y >= box.top + w && y < box.bottom - w;
        },
        styled.get());
    return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b)
{
    Ctx c = begin(hdc);
    if (!c.dc) return FALSE;
    hook(c.dc, "Ellipse", {l, t, r, b});
    RECT box = shape_rect(c, l, t, r, b);
    double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
    double a = (box.right - box.left) / 2.0, bb = (box.bottom - box.top) / 2.0;
    int w = c.pen.width;
    if (plat_fast_draw) {
        const SizedRuns *sr = ellipse_rows(box.right - box.left, box.bottom - box.top, w);
        run_shape(
            c, box, [&](int y) { return ellipse_row(sr, false, box, cx, cy, a, bb, y); },
            [&](int y) { return ellipse_row(sr, true, box, cx, cy, a - w, bb - w, y); });
        return TRUE;
    }
    shape(
        c, box, [&](int x, int y) { return ellipse_in(cx, cy, a, bb, x, y); },
        [&](int x, int y) { return ellipse_in(cx, cy, a - w, bb - w, x, y); });
    return TRUE;
}

static bool roundrect_in(const RECT &box, double rx, double ry, int x, int y)
{
    if (!PtInRect(&box, POINT{x, y})) return false;
    double left = box.left + rx - 0.5, right = box.right - rx - 0.5;
    double top = box.top + ry - 0.5, bottom = box.bottom - ry - 0.5;
    double cx = x < left ? left : (x > right ? right : x);
    double cy = y < top ? top : (y > bottom ? bottom : y);
    if (cx == x || cy == y) return true;
    return ellipse_in(cx, cy, rx, ry, x, y);
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int ew, int eh)
{
    Ctx c = begin(hdc);
    if (!c.dc) return FALSE;
    hook(c.dc, "RoundRect", {l, t, r, b, ew, eh});
    RECT box = shape_rect(c, l, t, r, b);
    double rx = std::min(std::abs(plat_scale_x(c.dc->s, ew)) / 2.0, (box.right - box.left) / 2.0);
    double ry = std::min(std::abs(plat_scale_y(c.dc->s, eh)) / 2.0, (box.bottom - box.top) / 2.0);
    int w = c.pen.width;
    RECT in{box.left + w, box.top + w, box.right - w, box.bottom - w};
    shape(
        c, box, [&](int x, int y) { return roundrect_in(box, rx, ry, x, y); },
        [&](int x, int y) { return roundrect_in(in, rx - w, ry - w, x, y); });
    return TRUE;
}

// Angle of a point seen from the centre, counter-clockwise on the screen.
static double angle_of(double cx, double cy, double x, double y)
{
    double a = atan2(-(y - cy), x - cx);
    return a < 0 ? a + 2 * M_PI : a;
}
static bool angle_between(double a, double from, double to)
{
    double span = to - from;
    if (span <= 0) span += 2 * M_PI;
    double d = a - from;
    if (d < 0) d += 2 * M_PI;
    return d <= span + 1e-9;
}

namespace {
struct ArcGeom {
    RECT box;
    double cx, cy, a, b, from, to;
};
} // namespace
static ArcGeom arc_geom(const Ctx &c, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    ArcGeom g;
    g.box = shape_rect(c, l, t, r, b);
    g.cx = (g.box.left + g.box.right - 1) / 2.0;
    g.cy = (g.box.top + g.box.bottom - 1) / 2.0;
    g.a = (g.box.right - g.box.left) / 2.0;
    g.b = (g.box.bottom - g.box.top) / 2.0;
    POINT s = to_surface(c, POINT{xs, ys}), e = to_surface(c, POINT{xe, ye});
    g.from = angle_of(g.cx, g.cy, s.x, s.y);
    g.to = angle_of(g.cx, g.cy, e.x, e.y);
    return g;
}

// An arc drawn run by run: the border pixels of each row of the ellipse
// (at most two runs) that lie within the arc's angles.
static void arc_runs(const Ctx &c, const ArcGeom &g)
{
    RECT vis;
    if (!IntersectRect(&vis, &g.box, &c.cv.bound)) return;
    int w = c.pen.width;
    const SizedRuns *sr = ellipse_rows(g.box.right - g.box.left, g.box.bottom - g.box.top, w);
    auto rowOf = [&](int y) { return ellipse_row(sr, false, g.box, g.cx, g.cy, g.a, g.b, y); };
    auto innerOf = [&](int y) {
        return ellipse_row(sr, true, g.box, g.cx, g.cy, g.a - w, g.b - w, y);
    };
    auto ink = [&](int y) {
        return [&g, &c, y](int x, uint32_t *col) {
            *col = c.pen.colour;
            return angle_between(angle_of(g.cx, g.cy, x, y), g.from, g.to);
        };
    };
    Run up = rowOf(vis.top - 1), in = rowOf(vis.top), down;
    for (int y = vis.top; y < vis.bottom; y++, up = in, in = down) {
        down = rowOf(y + 1);
        if (in.empty()) continue;
        Run inner = interior_run(c, y, up, in, down, innerOf);
        int l = std::max<int>(in.l, vis.left), r = std::min<int>(in.r, vis.right);
        if (inner.empty()) {
            put_row(c, y, l, r, ink(y));
            continue;
        }
        put_row(c, y, l, std::min(r, inner.l), ink(y));
        put_row(c, y, std::max(l, inner.r), r, ink(y));
    }
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    Ctx c = begin(hdc);
    if (!c.dc) return FALSE;
    hook(c.dc, "Arc", {l, t, r, b, xs, ys, xe, ye});
    if (!c.ok || c.pen.style == PS_NULL) return TRUE;
    ArcGeom g = arc_geom(c, l, t, r, b, xs, ys, xe, ye);
    int w = c.pen.width;
    if (plat_fast_draw) {
        arc_runs(c, g);
        return TRUE;
    }
    auto in = [&](int x, int y) { return ellipse_in(g.cx, g.cy, g.a, g.b, x, y); };
    Mask mk(c, g.box);
    for (int y = mk.r.top; y < mk.r.bottom; y++)
        for (int x = mk.r.left; x < mk.r.right; x++) {
            if (!in(x, y)) continue;
            bool edge = w > 1 ? !ellipse_in(g.cx, g.cy, g.a - w, g.b - w, x, y)
                              : (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1));
            if (edge && angle_between(angle_of(g.cx, g.cy, x, y), g.from, g.to))
                mk.at(x, y) = M_PEN;
        }
    apply_mask(c, mk);
    return TRUE;
}

// Pie and chord: the ellipse cut by the two radials or by the chord.
static BOOL cut_ellipse(HDC hdc, const char *op, bool pie, int l, int t, int r, int b, int xs,
                        int ys, int xe, int ye)
{
    Ctx c = begin(hdc);
    if (!c.dc) return FALSE;
    hook(c.dc, op, {l, t, r, b, xs, ys, xe, ye});
    ArcGeom g = arc_geom(c, l, t, r, b, xs, ys, xe, ye);
    double sx = g.cx + g.a * cos(g.from), sy = g.cy - g.b * sin(g.from);
    double ex = g.cx + g.a * cos(g.to), ey = g.cy - g.b * sin(g.to);
    auto in = [&](int x, int y) {
        if (!ellipse_in(g.cx, g.cy, g.a, g.b, x, y)) return false;
        if (pie) return angle_between(angle_of(g.cx, g.cy, x, y), g.from, g.to);
        // Chord: the side of the line from start to end that holds the arc.
        double cross = (ex - sx) * (y - sy) - (ey - sy) * (x - sx);
        return cross <= 0.5;
    };
    shape(c, g.box, in, [&](int x, int y) {
        return in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1);
    });
    return TRUE;
}
BOOL Pie(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return cut_ellipse(h, "Pie", true, l, t, r, b, xs, ys, xe, ye);
}
BOOL Chord(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return cut_ellipse(h, "Chord", false, l, t, r, b, xs, ys, xe, ye);
}

BOOL Polygon(HDC hdc, const POINT *pts, int n)
{
    Ctx c = begin(hdc);
    if (!c.dc || !pts || n < 2) return FALSE;
    hook(c.dc, "Polygon", {n}, pts, sizeof(POINT) * n);
    if (!c.ok) return TRUE;
    std::vector<POINT> s(n);
    RECT box = line_box(to_surface(c, pts[0]), to_surface(c, pts[0]), c.pen.width);
    for (int i = 0; i < n; i++) {
        s[i] = to_surface(c, pts[i]);
        RECT lb = line_box(s[i], s[i], c.pen.width);
        UnionRect(&box, &box, &lb);
    }
    Mask mk(c, box);
    // Interior: pixel centres crossed by the edges, even-odd or winding rule.
    std::vector<std::pair<double, int>> xs;
    for (int y = mk.r.top; y < mk.r.bottom; y++) {
        double fy = y + 0.5;
        xs.clear();
        for (int i = 0; i < n; i++) {
            POINT a = s[i], b = s[(i + 1) % n];
            if ((a.y <= fy && b.y > fy) || (b.y <= fy && a.y > fy)) {
                double x = a.x + (fy - a.y) * (b.x - a.x) / (double)(b.y - a.y);
                xs.push_back({x, b.y > a.y ? 1 : -1});
            }
        }
        std::sort(xs.begin(), xs.end());
        int wind = 0;
        for (size_t k = 0; k + 1 < xs.size(); k++) {
            wind += xs[k].second;
            bool fill = c.dc->s.polyFill == WINDING ? wind != 0 : (k % 2) == 0;
            if (!fill) continue;
            int x0 = (int)ceil(xs[k].first - 0.5), x1 = (int)ceil(xs[k + 1].first - 0.5);
            for (int x = x0; x < x1; x++)
                mk.set(x, y, M_BRUSH);
        }
    }
    if (c.pen.style != PS_NULL) {
        StyleState st;
        for (int i = 0; i < n; i++) {
            if (c.pen.width > 1)
                wide_line(mk, s[i], s[(i + 1) % n], c.pen.width);
            else
                thin_line(c, s[i], s[(i + 1) % n], st, &mk);
        }
    }
    apply_mask(c, mk);
    return TRUE;
}

// ============================================================================
// Flood fill and pixels
// ============================================================================

static BOOL flood(HDC hdc, int x, int y, COLORREF colour, UINT type)
{
    Ctx c = begin(hdc);
    if (!c.dc) return FALSE;
    hook(c.dc, "ExtFloodFill", {x, y, (LONG)colour, (LONG)type});
    if (!c.ok) return FALSE;
    POINT p = to_surface(c, POINT{x, y});
    uint32_t ref = plat_map_colour(colour);
    if (c.cv.mono) ref = mono_px(ref);
    auto fillable = [&](int px, int py) {
        if (!in_clip(c.cv, px, py)) return false;
        uint32_t v = c.cv.px[py * c.cv.w + px];
        return type == FLOODFILLSURFACE ? v == ref : v != ref;
    };
    if (!fillable(p.x, p.y)) return FALSE;
    Mask mk(c, c.cv.bound);
    std::vector<POINT> stack{p};
    while (!stack.empty()) {
        POINT q = stack.back();
        stack.pop_back();
        if (mk.at(q.x, q.y) || !fillable(q.x, q.y)) continue;
        int l = q.x, r = q.x;
        while (l - 1 >= mk.r.left && !mk.at(l - 1, q.y) && fillable(l - 1, q.y))
            l--;
        while (r + 1 < mk.r.right && !mk.at(r + 1, q.y) && fillable(r + 1, q.y))
            r++;
        for (int i = l; i <= r; i++) {
            mk.at(i, q.y) = M_BRUSH;
            for (int dy : {-1, 1}) {
                int ny = q.y + dy;
                if (ny >= mk.r.top && ny < mk.r.bottom && !mk.at(i, ny) && fillable(i, ny))
                    stack.push_back(POINT{i, ny});
            }
        }
    }
    apply_mask(c, mk);
    return TRUE;
}
BOOL FloodFill(HDC hdc, int x, int y, COLORREF border)
{
    return flood(hdc, x, y, border, FLOODFILLBORDER);
}
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF colour, UINT type)
{
    return flood(hdc, x, y, colour, type);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour)
{
    Ctx c = begin(hdc);
    if (!c.dc) return (COLORREF)-1;
    hook(c.dc, "SetPixel", {x, y, (LONG)colour});
    if (!c.ok) return (COLORREF)-1;
    POINT p = to_surface(c, POINT{x, y});
    if (!in_clip(c.cv, p.x, p.y)) return (COLORREF)-1;
    put(c.cv, p.x, p.y, plat_map_colour(colour), R2_COPYPEN);
    return plat_cr(c.cv.px[p.y * c.cv.w + p.x]);
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    Ctx c = begin(hdc);
    if (!c.ok) return (COLORREF)-1;
    POINT p = to_surface(c, POINT{x, y});
    if (!in_clip(c.cv, p.x, p.y)) return (COLORREF)-1;
    return plat_cr(c.cv.px[p.y * c.cv.w + p.x]);
}

// ============================================================================
// Rectangle fills
// ============================================================================

// Applies f to every clipped pixel run of a surface rectangle.
template <class F> static void each_span(const PlatCanvas &cv, RECT r, F f)
{
    for (const RECT &c : cv.clip) {
        RECT i;
        if (!IntersectRect(&i, &r, &c)) continue;
        for (int y = i.top; y < i.bottom; y++)
            f(y, (int)i.left, (int)i.right);
    }
}

static void fill_brush(const Ctx &c, RECT r, const BrushInk &b)
{
    if (b.style == BS_SOLID) {
        uint32_t col = c.cv.mono ? mono_px(b.colour) : b.colour;
        each_span(c.cv, r, [&](int y, int x0, int x1) {
            std::fill(c.cv.px + y * c.cv.w + x0, c.cv.px + y * c.cv.w + x1, col);
        });
        return;
    }
    each_span(c.cv, r, [&](int y, int x0, int x1) {
        for (int x = x0; x < x1; x++) {
            uint32_t col;
            if (b.at(x, y, &col)) c.cv.px[y * c.cv.w + x] = c.cv.mono ? mono_px(col) : col;
        }
    });
}

static RECT surface_rect(const Ctx &c, LPCRECT rc)
{
    return shape_rect(c, rc->left, rc->top, rc->right, rc->bottom);
}

int FillRect(HDC hdc, LPCRECT rc, HBRUSH brush)
{
    Ctx c = begin(hdc, true);
    if (!c.dc || !rc) return 0;
    hook(c.dc, "FillRect", {rc->left, rc->top, rc->right, rc->bottom, (LONG)(UINT_PTR)brush});
    if (!c.ok) return 1;
    RECT r = surface_rect(c, rc);
    plat_screen_touch(c.cv, r);
    fill_brush(c, r, brush_ink(c.dc, brush));
    return 1;
}

int FrameRect(HDC hdc, LPCRECT rc, HBRUSH brush)
{
    Ctx c = begin(hdc);
    if (!c.dc || !rc) return 0;
    hook(c.dc, "FrameRect", {rc->left, rc->top, rc->right, rc->bottom, (LONG)(UINT_PTR)brush});
    if (!c.ok) return 1;
    RECT r = surface_rect(c, rc);
    if (IsRectEmpty(&r)) return 1;
    BrushInk b = brush_ink(c.dc, brush);
    fill_brush(c, RECT{r.left, r.top, r.right, r.top + 1}, b);
    fill_brush(c, RECT{r.left, r.bottom - 1, r.right, r.bottom}, b);
    fill_brush(c, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, b);
    fill_brush(c, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, b);
    return 1;
}

void InvertRect(HDC hdc, LPCRECT rc)
{
    if (rc) PatBlt(hdc, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, DSTINVERT);
}

// ============================================================================
// Bit-block transfers: raster operations of source, pattern and destination
// given by their truth table (bits 16-23 of the code).
// ============================================================================

static inline uint32_t rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d)
{
    switch (rop) {
    case SRCCOPY: return s;
    case PATCOPY: return p;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFF;
    default: break;
    }
    unsigned table = (rop >> 16) & 0xFF;
    uint32_t r = 0;
    for (int i = 0; i < 8; i++) {
        if (!(table & (1u << i))) continue;
        uint32_t t = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        r |= t;
    }
    return r & 0xFFFFFF;
}

BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop)
{
    Ctx c = begin(hdc);
    if (!c.dc) return FALSE;
    hook(c.dc, "PatBlt", {x, y, cx, cy, (LONG)rop});
    if (!c.ok) return TRUE;
    RECT r = shape_rect(c, x, y, x + cx, y + cy);
    each_span(c.cv, r, [&](int yy, int x0, int x1) {
        for (int xx = x0; xx < x1; xx++) {
            uint32_t p = 0;
            c.brush.at(xx, yy, &p);
            uint32_t &d = c.cv.px[yy * c.cv.w + xx];
            uint32_t v = rop3(rop, p, 0, d);
            d = c.cv.mono ? mono_px(v) : v;
        }
    });
    return TRUE;
}

BOOL StretchBlt(HDC hdst, int x, int y, int cx, int cy, HDC hsrc, int sx, int sy, int scx, int scy,
                DWORD rop)
{
    Ctx c = begin(hdst);
    if (!c.dc) return FALSE;
    hook(c.dc, "StretchBlt", {x, y, cx, cy, sx, sy, scx, scy, (LONG)rop});
    PlatDC *sdc = plat_dc(hsrc);
    PlatCanvas scv;
    unsigned table = (rop >> 16) & 0xFF;
    bool useSrc = (((table >> 2) ^ table) & 0x33) != 0; // the code reads the source
    if (useSrc && (!sdc || !plat_canvas(sdc, &scv))) return FALSE;
    if (!c.ok) return TRUE;
    std::vector<uint32_t> copy; // a transfer within one surface reads a copy
    if (useSrc && scv.px == c.cv.px) {
        copy.assign(scv.px, scv.px + (size_t)scv.w * scv.h);
        scv.px = copy.data();
    }
    POINT d0 = to_surface(c, POINT{x, y}), d1 = to_surface(c, POINT{x + cx, y + cy});
    POINT s0{0, 0}, s1{0, 0};
    if (useSrc) {
        s0 = plat_lp_to_dp(sdc->s, POINT{sx, sy});
        s1 = plat_lp_to_dp(sdc->s, POINT{sx + scx, sy + scy});
        s0.x += scv.ox;
        s0.y += scv.oy;
        s1.x += scv.ox;
        s1.y += scv.oy;
    }
    int dw = d1.x - d0.x, dh = d1.y - d0.y, sw = s1.x - s0.x, shh = s1.y - s0.y;
    if (dw == 0 || dh == 0) return TRUE;
    uint32_t monoFg = plat_map_colour(c.dc->s.text), monoBg = plat_map_colour(c.dc->s.bk);
    uint32_t srcBk = sdc ? plat_map_colour(sdc->s.bk) : 0xFFFFFF;
    RECT r{std::min(d0.x, d1.x), std::min(d0.y, d1.y), std::max(d0.x, d1.x), std::max(d0.y, d1.y)};
    if (rop == SRCCOPY && dw == sw && dh == shh && dw > 0 && dh > 0 && !scv.mono && !c.cv.mono) {
        // A plain copy at the source's size between colour surfaces takes
        // each row's source pixels as they are: the rows are copied whole,
        // less the pixels that fall outside the source.
        each_span(c.cv, r, [&](int yy, int x0, int x1) {
            long py = s0.y + (yy - d0.y);
            if (py < 0 || py >= scv.h) return;
            long from = std::max<long>(x0, d0.x - s0.x),
                 to = std::min<long>(x1, d0.x - s0.x + scv.w);
            if (from >= to) return;
            std::copy_n(scv.px + py * scv.w + (s0.x + from - d0.x), to - from,
                        c.cv.px + yy * c.cv.w + from);
        });
        return TRUE;
    }
    each_span(c.cv, r, [&](int yy, int x0, int x1) {
        for (int xx = x0; xx < x1; xx++) {
            uint32_t s = 0;
            if (useSrc) {
                // Nearest source pixel; mirrored when the extents differ in sign.
                long fx = (long)(xx - d0.x) * sw / dw + (dw < 0 ? -1 : 0);
                long fy = (long)(yy - d0.y) * shh / dh + (dh < 0 ? -1 : 0);
                long px = s0.x + fx, py = s0.y + fy;
                if (sw < 0) px = s0.x + fx;
                if (px < 0 || py < 0 || px >= scv.w || py >= scv.h) continue;
                s = scv.px[py * scv.w + px];
                if (scv.mono && !c.cv.mono)
                    s = s ? monoBg : monoFg;
                else if (c.cv.mono && !scv.mono)
                    s = s == srcBk ? 0xFFFFFF : 0;
            }
            uint32_t p = 0;
            c.brush.at(xx, yy, &p);
            uint32_t &d = c.cv.px[yy * c.cv.w + xx];
            uint32_t v = rop3(rop, p, s, d);
            d = c.cv.mono ? mono_px(v) : v;
        }
    });
    return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop)
{
    return StretchBlt(dst, x, y, cx, cy, src, sx, sy, cx, cy, rop);
}
