// Graphics objects and device contexts: pens, brushes, fonts, bitmaps,
// stock objects, context state, mapping modes and the surface a context draws on.
#include "core_int.h"

#include <algorithm>
#include <new>
#include <climits>
#include <cstdlib>
#include <cstring>

// ============================================================================
// Objects
// ============================================================================

namespace {
// Stock objects live at fixed handles 0x40 + index; system colour brushes
// at COLOR_x + 1; the default bitmap of memory contexts at 0x60.
const WORD STOCK_BASE = 0x40;
const WORD STOCK_BITMAP = 0x60;
// The handle table points straight into these static arrays, so the entries keep fixed addresses
// and carry the stock flag that makes DeleteObject leave them alone. Slots are indexed by the
// stock object constants, 0 to 16.
PlatGdiObj stockObjs[17];
PlatGdiObj sysBrushes[COLOR_ENDCOLORS + 2];
PlatGdiObj stockBitmap;
bool gdiReady = false;
} // namespace

// The table is in COLOR_x order and plat_gdi_init also builds the system brushes from it, so an
// entry added, removed or moved changes both the colour and the brush of that index.
COLORREF GetSysColor(int index)
{
    static const COLORREF colours[] = {
        RGB(192, 192, 192), // scroll bar
        RGB(0, 128, 128),   // desktop
        RGB(0, 0, 128),     // active caption
        RGB(255, 255, 255), // inactive caption
        RGB(255, 255, 255), // menu
        RGB(255, 255, 255), // window
        RGB(0, 0, 0),       // window frame
        RGB(0, 0, 0),       // menu text
        RGB(0, 0, 0),       // window text
        RGB(255, 255, 255), // caption text
        RGB(192, 192, 192), // active border
        RGB(192, 192, 192), // inactive border
        RGB(255, 255, 232), // application work space
        RGB(0, 0, 128),     // highlight
        RGB(255, 255, 255), // highlight text
        RGB(192, 192, 192), // button face
        RGB(128, 128, 128), // button shadow
        RGB(128, 128, 128), // grey text
        RGB(0, 0, 0),       // button text
        RGB(0, 0, 0),       // inactive caption text
        RGB(255, 255, 255), // button highlight
    };
    // COLOR_ENDCOLORS is itself a valid index, so the test is inclusive and the table must hold an
    // entry for it. Any index out of range gives 0, which is also plain black.
    if (index < 0 || index > COLOR_ENDCOLORS) return 0;
    return colours[index];
}

// These three helpers fill an object in place, so they serve both the static stock entries and the
// ones that come from new_gdi. The width goes into the x of a point; y is unused and kept at zero.
static void make_pen(PlatGdiObj &o, int style, int width, COLORREF c)
{
    o.type = GT_PEN;
    o.pen.lopnStyle = style;
    o.pen.lopnWidth = POINT{width, 0};
    o.pen.lopnColor = c;
}
static void make_brush(PlatGdiObj &o, int style, COLORREF c)
{
    o.type = GT_BRUSH;
    o.brush.lbStyle = style;
    o.brush.lbColor = c;
}
static void make_font(PlatGdiObj &o, int height, int pitch, const char *face, int weight)
{
    o.type = GT_FONT;
    // Clearing the whole structure first also ends the face name: strncpy copies at most
    // LF_FACESIZE - 1 characters and adds no terminator when the name fills that space.
    o.font = LOGFONT{};
    o.font.lfHeight = height;
    o.font.lfWeight = weight;
    o.font.lfPitchAndFamily = (BYTE)pitch;
    strncpy(o.font.lfFaceName, face, LF_FACESIZE - 1);
}

// Must run before the first context is used, because reset_state selects stock handles that
// resolve to an object only once they are registered here.
void plat_gdi_init()
{
    for (auto &o : stockObjs)
        o = PlatGdiObj{GT_PEN};
    make_brush(stockObjs[WHITE_BRUSH], BS_SOLID, RGB(255, 255, 255));
    make_brush(stockObjs[LTGRAY_BRUSH], BS_SOLID, RGB(192, 192, 192));
    make_brush(stockObjs[GRAY_BRUSH], BS_SOLID, RGB(128, 128, 128));
    make_brush(stockObjs[DKGRAY_BRUSH], BS_SOLID, RGB(64, 64, 64));
    make_brush(stockObjs[BLACK_BRUSH], BS_SOLID, RGB(0, 0, 0));
    make_brush(stockObjs[NULL_BRUSH], BS_NULL, 0);
    make_pen(stockObjs[WHITE_PEN], PS_SOLID, 1, RGB(255, 255, 255));
    make_pen(stockObjs[BLACK_PEN], PS_SOLID, 1, RGB(0, 0, 0));
    make_pen(stockObjs[NULL_PEN], PS_NULL, 1, 0);
    // Index 9 is no stock object and GetStockObject refuses it, but the loop below registers all
    // 17 slots, so this one is filled with a black pen to be a complete object.
    make_pen(stockObjs[9], PS_SOLID, 1, 0);
    make_font(stockObjs[OEM_FIXED_FONT], -12, FIXED_PITCH | FF_MODERN, "Courier New", 400);
    make_font(stockObjs[ANSI_FIXED_FONT], -12, FIXED_PITCH | FF_MODERN, "Courier New", 400);
    make_font(stockObjs[ANSI_VAR_FONT], -12, VARIABLE_PITCH | FF_SWISS, "Arial", 400);
    make_font(stockObjs[SYSTEM_FONT], -13, VARIABLE_PITCH | FF_SWISS, "System", 700);
    make_font(stockObjs[DEVICE_DEFAULT_FONT], -13, VARIABLE_PITCH | FF_SWISS, "System", 700);
    // Only the type matters for the palette: it has no data of its own here, and GetObject answers
    // 0 for it.
    stockObjs[DEFAULT_PALETTE].type = GT_PALETTE;
    make_font(stockObjs[SYSTEM_FIXED_FONT], -13, FIXED_PITCH | FF_MODERN, "Courier New", 400);
    // The handle is the base plus the index, the same sum GetStockObject makes: index 16 gets 0x40
    // + 16 = 0x50, still below the default bitmap at 0x60.
    for (int i = 0; i < 17; i++) {
        stockObjs[i].stock = true;
        plat_handle_fixed(STOCK_BASE + i, PK_GDI, &stockObjs[i]);
    }
    // Handles are the index plus one, so that colour 0 does not get the null handle, and so that
    // the Windows habit of passing COLOR_x + 1 as a background brush resolves to a real object.
    // Colour 5 is handle 6.
    for (int i = 0; i <= COLOR_ENDCOLORS; i++) {
        make_brush(sysBrushes[i], BS_SOLID, GetSysColor(i));
        sysBrushes[i].stock = true;
        plat_handle_fixed((WORD)(i + 1), PK_GDI, &sysBrushes[i]);
    }
    // One black monochrome pixel. It gives a new memory context a surface to draw on, since
    // plat_canvas fails for a bitmap with no pixels.
    stockBitmap = PlatGdiObj{GT_BITMAP};
    stockBitmap.stock = true;
    stockBitmap.bmp.w = stockBitmap.bmp.h = 1;
    stockBitmap.bmp.bpp = 1;
    stockBitmap.bmp.px.assign(1, 0);
    plat_handle_fixed(STOCK_BITMAP, PK_GDI, &stockBitmap);
    gdiReady = true;
}

// The handle is computed and not looked up, so repeated calls give the same value and nothing
// needs to be released.
HGDIOBJ GetStockObject(int index)
{
    if (index < 0 || index > SYSTEM_FIXED_FONT || index == 9) return nullptr;
    return plat_h<HGDIOBJ>(STOCK_BASE + index);
}
HFONT plat_system_font()
{
    return (HFONT)GetStockObject(SYSTEM_FONT);
}

// Turns a handle into its object, or null when the handle is not a graphics object or is of
// another type. Callers lean on this to reject wrong handles with a single test. The pointer
// should not be kept past DeleteObject, since the object may then be reused for something else.
PlatGdiObj *plat_gdi(HGDIOBJ h, PlatGdiType type)
{
    auto *o = (PlatGdiObj *)plat_handle_get((UINT_PTR)h, PK_GDI);
    return (o && o->type == type) ? o : nullptr;
}

// Drawing code makes and deletes pens, brushes and fonts for each element it
// draws: deleted objects are kept (a bounded number) to be made again.
static PlatGdiObj *spareObjs[64];
// The number of kept objects; the array is used as a stack, with the live entries at 0 to spares -
// 1.
static int spares = 0;

// Sets nothing but the type, because free_gdi has already put every other member back to its
// initial value. A member added to PlatGdiObj must be reset there too, or a reused object will
// carry over the old value.
static PlatGdiObj *new_gdi(PlatGdiType type)
{
    if (!spares) return new PlatGdiObj{type};
    PlatGdiObj *o = spareObjs[--spares];
    o->type = type;
    return o;
}

// Puts a kept object back as a new one is made, member by member (making a
// new object and moving it over costs a block clear of the whole object, as
// much as the rest of drawing a short line), and gives back a bitmap's or a
// pattern's pixels now.
static void free_gdi(PlatGdiObj *o)
{
    // With all 64 places taken the object is really deleted, which bounds the memory held by the
    // pool.
    if (spares == 64) {
        delete o;
        return;
    }
    o->stock = false;
    o->pen = LOGPEN{};
    o->brush = LOGBRUSH{};
    memset(o->pattern, 0, sizeof o->pattern);
    // Swapping with an empty temporary releases the storage; clear() would keep the capacity for
    // as long as the object waits in the pool.
    std::vector<uint32_t>().swap(o->patternPx);
    o->font = LOGFONT{};
    o->bmp = PlatBitmap{};
    o->rgn = RECT{};
    spareObjs[spares++] = o;
}

// Passes the object to the handle table. From here on it is reached through its handle, and
// DeleteObject is what takes it back.
static HGDIOBJ new_obj(PlatGdiObj *o)
{
    return plat_adopt<HGDIOBJ>(PK_GDI, o);
}

// Odd arguments are corrected instead of refused: an unknown style becomes a solid pen and a
// negative width becomes 0.
HPEN CreatePen(int style, int width, COLORREF color)
{
    if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
    auto *o = new_gdi(GT_PEN);
    make_pen(*o, style, width < 0 ? 0 : width, color);
    return (HPEN)new_obj(o);
}
HPEN CreatePenIndirect(const LOGPEN *lp)
{
    return lp ? CreatePen(lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor) : nullptr;
}
HBRUSH CreateSolidBrush(COLORREF color)
{
    auto *o = new_gdi(GT_BRUSH);
    make_brush(*o, BS_SOLID, color);
    return (HBRUSH)new_obj(o);
}
// Rows of the table follow the hatch style numbers 0 to 5, one byte for each of the eight rows.
// Styles outside that range return null before the table is indexed.
HBRUSH CreateHatchBrush(int style, COLORREF color)
{
    static const uint8_t hatches[6][8] = {
        {0, 0, 0, 0, 0xFF, 0, 0, 0},                      // horizontal
        {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical
        {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // forward diagonal
        {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // backward diagonal
        {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08}, // cross
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
    };
    if (style < 0 || style > HS_DIAGCROSS) return nullptr;
    auto *o = new_gdi(GT_BRUSH);
    make_brush(*o, BS_HATCHED, color);
    // The style number is kept beside the pattern so that GetObject returns a description from
    // which CreateBrushIndirect can make the same brush.
    o->brush.lbHatch = style;
    memcpy(o->pattern, hatches[style], 8);
    return (HBRUSH)new_obj(o);
}
// Takes a copy of the top left 8 by 8 pixels, so the bitmap may be changed or deleted afterwards
// without affecting the brush.
HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    PlatGdiObj *b = plat_gdi(bitmap, GT_BITMAP);
    if (!b) return nullptr;
    auto *o = new_gdi(GT_BRUSH);
    make_brush(*o, BS_PATTERN, 0);
    // Starts all white because a smaller bitmap covers only part of the cell and is not repeated:
    // with one 4 pixels wide, columns 4 to 7 of each row stay white.
    o->patternPx.assign(64, 0xFFFFFF);
    for (int y = 0; y < 8 && y < b->bmp.h; y++)
        for (int x = 0; x < 8 && x < b->bmp.w; x++)
            o->patternPx[y * 8 + x] = b->bmp.px[y * b->bmp.w + x];
    return (HBRUSH)new_obj(o);
}
// lbHatch has two meanings, chosen by the style: a hatch number for BS_HATCHED and a bitmap handle
// for BS_PATTERN. Styles other than these and BS_NULL become solid.
HBRUSH CreateBrushIndirect(const LOGBRUSH *lb)
{
    if (!lb) return nullptr;
    if (lb->lbStyle == BS_HATCHED) return CreateHatchBrush((int)lb->lbHatch, lb->lbColor);
    if (lb->lbStyle == BS_PATTERN) return CreatePatternBrush((HBITMAP)(UINT_PTR)lb->lbHatch);
    auto *o = new_gdi(GT_BRUSH);
    make_brush(*o, lb->lbStyle == BS_NULL ? BS_NULL : BS_SOLID, lb->lbColor);
    return (HBRUSH)new_obj(o);
}
HFONT CreateFontIndirect(const LOGFONT *lf)
{
    if (!lf) return nullptr;
    auto *o = new_gdi(GT_FONT);
    o->font = *lf;
    // The caller's name may fill the whole array with no terminator, so the last character is
    // forced to zero.
    o->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return (HFONT)new_obj(o);
}
HFONT CreateFont(int height, int width, int esc, int orient, int weight, BYTE italic,
                 BYTE underline, BYTE strike, BYTE charSet, BYTE outPrec, BYTE clipPrec,
                 BYTE quality, BYTE pitch, LPCSTR face)
{
    // The values are matched to LOGFONT by position, so their order must follow the structure's
    // members. The final empty braces clear the face name, which keeps it terminated after strncpy
    // and empty when no face is given.
    LOGFONT lf{height, width,   esc,     orient,   weight,  italic, underline,
               strike, charSet, outPrec, clipPrec, quality, pitch,  {}};
    if (face) strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

static HBITMAP new_bitmap(int cx, int cy, int bpp)
{
    // The limit counts pixels, not bytes: 4096 by 4096 is exactly 16777216 and passes, one more
    // column does not. Pixels take 32 bits each whatever the stated depth, so the largest bitmap
    // holds 64 MB.
    if (cx <= 0 || cy <= 0 || (long)cx * cy > 16L * 1024 * 1024) return nullptr;
    // A bitmap whose pixels cannot be had is not made, as one too large.
    std::vector<uint32_t> px;
    // The pixels are obtained before an object is taken, so a failure here leaves nothing to undo.
    // They start at zero, which is black.
    try {
        px.assign((size_t)cx * cy, 0);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    auto *o = new_gdi(GT_BITMAP);
    o->bmp.w = cx;
    o->bmp.h = cy;
    o->bmp.bpp = bpp;
    o->bmp.px = std::move(px);
    return (HBITMAP)new_obj(o);
}
// In a memory context the depth follows the selected bitmap. A fresh one still holds the one-pixel
// stock bitmap, so asking it gives a monochrome result; a window or screen context gives 32 bits.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc) return nullptr;
    int bpp = 32;
    if (dc->type == DCT_MEMORY) {
        PlatGdiObj *b = plat_gdi(dc->s.bitmap, GT_BITMAP);
        if (b) bpp = b->bmp.bpp;
    }
    return new_bitmap(cx, cy, bpp);
}
// There are just two stored forms: one plane of one bit stays monochrome, and everything else
// becomes 32 bits. Initial bits are read for depths 1 and 32; for other depths the pixels stay at
// zero. If the bitmap could not be made, the lookup gives null and the null handle is returned.
HBITMAP CreateBitmap(int cx, int cy, UINT planes, UINT bpp, const void *bits)
{
    HBITMAP h = new_bitmap(cx, cy, (planes == 1 && bpp == 1) ? 1 : 32);
    PlatGdiObj *o = plat_gdi(h, GT_BITMAP);
    if (o && bits && o->bmp.bpp == 1) {
        // Rows of 1-bit pixels padded to words, set bits white.
        const BYTE *p = (const BYTE *)bits;
        // Row length in bytes, rounded up to a 16-bit word: 17 pixels need (17 + 15) / 16 = 2
        // words, so 4 bytes. Within a row the highest bit is the leftmost pixel, so pixel 10 is
        // byte 1, mask 0x80 >> 2 = 0x20.
        int stride = ((cx + 15) / 16) * 2;
        for (int y = 0; y < cy; y++)
            for (int x = 0; x < cx; x++)
                o->bmp.px[y * cx + x] = (p[y * stride + x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0;
    } else if (o && bits && bpp == 32) {
        // Copies the whole pixel array at once, so the caller must supply cx * cy values of 4
        // bytes, rows following one another without padding.
        memcpy(o->bmp.px.data(), bits, o->bmp.px.size() * 4);
    }
    return h;
}
// The corners may come in any order and are sorted, so a stored region has left <= right and top
// <= bottom: (10, 20, 5, 8) becomes 5, 8, 10, 20.
HRGN CreateRectRgn(int l, int t, int r, int b)
{
    auto *o = new_gdi(GT_RGN);
    o->rgn = RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
    return (HRGN)new_obj(o);
}
void SetRectRgn(HRGN rgn, int l, int t, int r, int b)
{
    if (PlatGdiObj *o = plat_gdi(rgn, GT_RGN))
        o->rgn = RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}
int GetRgnBox(HRGN rgn, LPRECT rc)
{
    PlatGdiObj *o = plat_gdi(rgn, GT_RGN);
    if (!o || !rc) return ERROR;
    *rc = o->rgn;
    return IsRectEmpty(rc) ? NULLREGION : SIMPLEREGION;
}

// Bitmaps are the only objects whose selection is tracked. A pen, brush or font is deleted even
// while a context has it selected, and the context then holds a handle that no longer resolves to
// it.
BOOL DeleteObject(HGDIOBJ h)
{
    auto *o = (PlatGdiObj *)plat_handle_get((UINT_PTR)h, PK_GDI);
    if (!o) return FALSE;
    // Reports success without doing anything, so callers may delete whatever they were given,
    // stock objects included.
    if (o->stock) return TRUE;
    // A context draws directly into the pixels of its bitmap, so the bitmap has to be selected out
    // first.
    if (o->type == GT_BITMAP && o->bmp.selectedIn) return FALSE;
    // The handle goes first: free_gdi may put the object in the pool, and new_gdi can then hand it
    // out again under another handle.
    plat_handle_free((UINT_PTR)h);
    free_gdi(o);
    return TRUE;
}

int GetObject(HGDIOBJ h, int size, LPVOID out)
{
    auto *o = (PlatGdiObj *)plat_handle_get((UINT_PTR)h, PK_GDI);
    if (!o) return 0;
    // With no buffer the full size of the structure is returned, so a caller can ask how much room
    // it needs. Otherwise the copy is cut to the smaller of the two sizes and that count is
    // returned.
    auto give = [&](const void *src, int n) {
        if (!out) return n;
        n = std::min(n, size);
        memcpy(out, src, n);
        return n;
    };
    switch (o->type) {
    case GT_PEN: return give(&o->pen, sizeof(LOGPEN));
    case GT_BRUSH: return give(&o->brush, sizeof(LOGBRUSH));
    case GT_FONT: return give(&o->font, sizeof(LOGFONT));
    case GT_BITMAP: {
        // The row length follows the form CreateBitmap accepts: word-padded bits for monochrome
        // (17 pixels give 4 bytes), 4 bytes a pixel otherwise. The pointer to the bits stays null,
        // so the pixels are not exposed.
        BITMAP bm{0,        o->bmp.w,
                  o->bmp.h, o->bmp.bpp == 1 ? ((o->bmp.w + 15) / 16) * 2 : o->bmp.w * 4,
                  1,        (BYTE)o->bmp.bpp,
                  nullptr};
        return give(&bm, sizeof(BITMAP));
    }
    default: return 0;
    }
}

COLORREF GetNearestColor(HDC, COLORREF c)
{
    return plat_cr(plat_map_colour(c));
}

// ============================================================================
// Device contexts
// ============================================================================

PlatDC *plat_dc(HDC h)
{
    return (PlatDC *)plat_handle_get((UINT_PTR)h, PK_DC);
}

// The starting tools are stock objects, so a context owns none of them and nothing has to be
// deleted when they are replaced.
static void reset_state(PlatDcState &s)
{
    s = PlatDcState{};
    s.pen = (HPEN)GetStockObject(BLACK_PEN);
    s.brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
    s.font = plat_system_font();
}

HDC plat_dc_new(PlatDcType type)
{
    auto *dc = new PlatDC;
    WORD h = plat_handle_new(PK_DC, dc);
    // A zero handle means the table took no entry, so the context is deleted here; nobody else
    // could reach it.
    if (!h) {
        delete dc;
        return nullptr;
    }
    dc->h = plat_h<HDC>(h);
    dc->type = type;
    reset_state(dc->s);
    return dc->h;
}

// Clears the selection marks before the context goes. A bitmap still marked with a dead context
// could be neither deleted nor selected into another one.
static void free_dc(PlatDC *dc)
{
    if (PlatGdiObj *b = plat_gdi(dc->s.bitmap, GT_BITMAP)) b->bmp.selectedIn = nullptr;
    for (auto &st : dc->saved)
        if (PlatGdiObj *b = plat_gdi(st.bitmap, GT_BITMAP))
            if (b->bmp.selectedIn == dc->h) b->bmp.selectedIn = nullptr;
    plat_handle_free((UINT_PTR)dc->h);
    delete dc;
}

static HDC window_dc(HWND hwnd, bool whole)
{
    // No window means the whole screen; a handle that is not a window gives null. The flag kept in
    // the context later decides whether window_area uses the full window or its client area.
    if (!hwnd) return plat_dc_new(DCT_SCREEN);
    if (!plat_wnd(hwnd)) return nullptr;
    HDC h = plat_dc_new(DCT_WINDOW);
    PlatDC *dc = plat_dc(h);
    dc->hwnd = hwnd;
    dc->whole = whole;
    return h;
}
HDC GetDC(HWND hwnd)
{
    return window_dc(hwnd, false);
}
HDC GetWindowDC(HWND hwnd)
{
    return window_dc(hwnd, true);
}
// GetDC and GetWindowDC make a new context at each call, so releasing one destroys it with its
// state. Memory contexts are refused and must go through DeleteDC.
int ReleaseDC(HWND, HDC hdc)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc || dc->type == DCT_MEMORY) return 0;
    free_dc(dc);
    return 1;
}
HDC CreateCompatibleDC(HDC)
{
    HDC h = plat_dc_new(DCT_MEMORY);
    // The stock bitmap is shared by all memory contexts, so it is not marked as selected here.
    // Until a real bitmap is selected, the drawing surface is a single monochrome pixel.
    if (PlatDC *dc = plat_dc(h)) dc->s.bitmap = plat_h<HBITMAP>(STOCK_BITMAP);
    return h;
}
BOOL DeleteDC(HDC hdc)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc) return FALSE;
    free_dc(dc);
    return TRUE;
}

static void forget_window_areas();

void plat_gdi_shutdown()
{
    forget_window_areas();
    plat_handle_sweep(PK_DC, [](void *o) { delete (PlatDC *)o; });
    plat_handle_sweep(PK_GDI, [](void *o) { delete (PlatGdiObj *)o; });
    // Objects in the pool have no handle any more, so the sweep above cannot find them.
    while (spares)
        delete spareObjs[--spares];
    gdiReady = false;
}

// Stores a copy of the whole state and returns its level, counted from 1, which RestoreDC accepts
// later.
int SaveDC(HDC hdc)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->s);
    if (dc->hook) dc->hook(dc, "SaveDC", nullptr, 0, nullptr, 0);
    return (int)dc->saved.size();
}
BOOL RestoreDC(HDC hdc, int n)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc) return FALSE;
    int count = (int)dc->saved.size();
    // Negative numbers count back from the latest save. With 3 saved states, -1 gives level 3 and
    // -3 gives level 1, while -4 gives 0 and is refused by the next test.
    if (n < 0) n = count + 1 + n;
    if (n < 1 || n > count) return FALSE;
    if (dc->hook) {
        // With 3 saved states, restoring level 2 is recorded as 2 - 3 - 1 = -2. The relative form
        // does not depend on how many states were saved before recording began.
        LONG a[1] = {n - count - 1}; // recorded relative: -1 is the last saved
        dc->hook(dc, "RestoreDC", a, 1, nullptr, 0);
    }
    // Copied out before the list is cut, since the cut removes this level together with all later
    // ones.
    PlatDcState st = dc->saved[n - 1];
    dc->saved.resize(n - 1);
    // The selection marks have to follow the change of bitmap, or DeleteObject and SelectObject
    // would judge by the wrong one.
    if (st.bitmap != dc->s.bitmap) {
        if (PlatGdiObj *b = plat_gdi(dc->s.bitmap, GT_BITMAP)) b->bmp.selectedIn = nullptr;
        if (PlatGdiObj *b = plat_gdi(st.bitmap, GT_BITMAP)) b->bmp.selectedIn = dc->h;
    }
    dc->s = st;
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc) return 0;
    // Colour abilities are dropped when the whole display is limited to two colours, or when a
    // memory context holds a 1-bit bitmap. The answers on depth and colour count below all follow
    // this flag.
    bool colour = !plat_two_colour;
    if (dc->type == DCT_MEMORY) {
        PlatGdiObj *b = plat_gdi(dc->s.bitmap, GT_BITMAP);
        if (b && b->bmp.bpp == 1) colour = false;
    }
    switch (index) {
    case DRIVERVERSION: return 0x300;
    case TECHNOLOGY: return dc->type == DCT_PRINTER ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE: return dc->horzSize;
    case VERTSIZE: return dc->vertSize;
    case HORZRES: return dc->devW;
    case VERTRES: return dc->devH;
    case BITSPIXEL: return colour ? 24 : 1;
    case PLANES: return 1;
    // A colour display reports a positive count (not -1) so that tests of
    // "more than two colours" see it as colour.
    case NUMBRUSHES: return colour ? 256 : 2;
    case NUMPENS: return colour ? 256 : 2;
    case NUMFONTS: return 0;
    case NUMCOLORS: return colour ? 256 : 2;
    case ASPECTX:
    case ASPECTY: return 10;
    // The diagonal of a 10 by 10 pixel: the square root of 200 is about 14.1.
    case ASPECTXY: return 14;
    case LOGPIXELSX:
    case LOGPIXELSY: return dc->logPixels;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
               RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB;
    case CURVECAPS:
    case LINECAPS:
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0;
    case CLIPCAPS: return 1;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return colour ? 24 : 1;
    default: return 0;
    }
}

// ============================================================================
// Mapping modes
// ============================================================================

// a * b / c rounded to the nearest, halves away from zero. The product
// mostly fits in 64 bits (mapping often is one to one), which spares the
// 128-bit division.
static long long muldiv64(long long a, long long b, long long c)
{
    // A zero divisor gives 0, so an extent of zero maps every distance to the origin instead of
    // trapping.
    if (c == 0) return 0;
    long long n64;
    // The short path needs a product that fits and a divisor whose size is below 2^31. Both
    // extreme negative values are excluded, since the bounds on the magnitudes below depend on it.
    if (c > INT32_MIN && c <= INT32_MAX && !__builtin_mul_overflow(a, b, &n64) && n64 > LLONG_MIN) {
        unsigned long long an = n64 < 0 ? 0ULL - (unsigned long long)n64 : (unsigned long long)n64;
        unsigned long long ac = c < 0 ? 0ULL - (unsigned long long)c : (unsigned long long)c;
        // Half the divisor is added to the magnitude and the sign is put back afterwards, so both
        // signs round alike: 7 / 2 becomes (7 + 1) / 2 = 4, and -7 / 2 becomes -4.
        long long q = (long long)((an + ac / 2) / ac); // below 2^63: an < 2^63, ac < 2^31
        if ((n64 >= 0) != (c > 0)) q = -q;
        // Holding the result within 2^62 leaves room for map_axis to add a 32-bit origin without
        // overflowing. Both paths use the same limit, so they agree on large values.
        const long long lim = 1LL << 62;
        return q > lim ? lim : q < -lim ? -lim : q;
    }
    __int128 n = (__int128)a * b, ac = c < 0 ? -(__int128)c : c;
    __int128 q = ((n < 0 ? -n : n) + ac / 2) / ac;
    if ((n >= 0) != (c > 0)) q = -q;
    const __int128 lim = (__int128)1 << 62;
    return (long long)(q > lim ? lim : q < -lim ? -lim : q);
}
static LONG muldiv(long long a, long long b, long long c)
{
    return (LONG)std::clamp<long long>(muldiv64(a, b, c), INT32_MIN, INT32_MAX);
}

// One axis of a mapping in 64-bit arithmetic, saturated to 32 bits; equal
// extents (the common one to one) only move the origin.
static LONG map_axis(LONG v, LONG from, LONG ext1, LONG ext2, LONG to)
{
    // Widened before subtracting, because the difference of two 32-bit values may need 33 bits.
    long long d = (long long)v - from;
    long long r = (ext1 == ext2 && ext1 != 0 ? d : muldiv64(d, ext1, ext2)) + to;
    return (LONG)std::clamp<long long>(r, INT32_MIN, INT32_MAX);
}
// Takes off the window origin, scales by viewport extent over window extent, and adds the viewport
// origin. With extents of 100 to 96 and -96 and zero origins, the point (50, 50) becomes (48,
// -48).
POINT plat_lp_to_dp(const PlatDcState &s, POINT p)
{
    return POINT{map_axis(p.x, s.wOrg.x, s.vExt.x, s.wExt.x, s.vOrg.x),
                 map_axis(p.y, s.wOrg.y, s.vExt.y, s.wExt.y, s.vOrg.y)};
}
// The same calculation with the two sides exchanged. Each direction rounds, so a round trip may
// not return the start: with extents 100 and 96, logical 12 becomes device 11.52, so 12, which
// maps back to 12.5, so 13.
POINT plat_dp_to_lp(const PlatDcState &s, POINT p)
{
    return POINT{map_axis(p.x, s.vOrg.x, s.wExt.x, s.vExt.x, s.wOrg.x),
                 map_axis(p.y, s.vOrg.y, s.wExt.y, s.vExt.y, s.wOrg.y)};
}
// For lengths, not positions: the origins play no part. The result is negative when the two
// extents have opposite signs, so a caller that needs a size must take the absolute value.
int plat_scale_x(const PlatDcState &s, int v)
{
    return muldiv(v, s.vExt.x, s.wExt.x);
}
int plat_scale_y(const PlatDcState &s, int v)
{
    return muldiv(v, s.vExt.y, s.wExt.y);
}

// Puts x in the low and y in the high 16 bits. Larger coordinates are cut to their low 16 bits, so
// the returned pair is exact only within that range.
static DWORD pack(POINT p)
{
    return (DWORD)MAKELONG(p.x, p.y);
}

// In the isotropic mode one logical unit has the same size on both axes:
// the viewport extent of the axis with the larger scale is reduced.
static void fix_isotropic(PlatDcState &s)
{
    if (s.mapMode != MM_ISOTROPIC || !s.wExt.x || !s.wExt.y || !s.vExt.x || !s.vExt.y) return;
    // Compares the two scales by cross-multiplying, which avoids a division. With a window of 100
    // by 100 and a viewport of 200 by 100, sx is 20000 and sy 10000, so the x extent is cut to 100
    // * 100 / 100 = 100. Signs are kept, so the axis directions do not change.
    long long sx = std::llabs((long long)s.vExt.x) * std::llabs((long long)s.wExt.y);
    long long sy = std::llabs((long long)s.vExt.y) * std::llabs((long long)s.wExt.x);
    if (sx < sy) {
        LONG v = muldiv(std::labs(s.vExt.x), std::labs(s.wExt.y), std::labs(s.wExt.x));
        s.vExt.y = s.vExt.y < 0 ? -v : v;
    } else if (sy < sx) {
        LONG v = muldiv(std::labs(s.vExt.y), std::labs(s.wExt.x), std::labs(s.wExt.y));
        s.vExt.x = s.vExt.x < 0 ? -v : v;
    }
}

int SetMapMode(HDC hdc, int mode)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc->s.mapMode;
    dc->s.mapMode = mode;
    int lp = dc->logPixels;
    // The window extent is the number of logical units in an inch and the viewport extent the
    // pixels in an inch: 1440 twips, or 254 tenths of a millimetre. The negative y extent makes
    // logical y grow upwards.
    auto fixed = [&](int units) {
        dc->s.wExt = POINT{units, units};
        dc->s.vExt = POINT{lp, -lp};
    };
    switch (mode) {
    case MM_TEXT: dc->s.wExt = dc->s.vExt = POINT{1, 1}; break;
    case MM_LOMETRIC: fixed(254); break;
    case MM_HIMETRIC: fixed(2540); break;
    case MM_LOENGLISH: fixed(100); break;
    case MM_HIENGLISH: fixed(1000); break;
    case MM_TWIPS: fixed(1440); break;
    // Isotropic mode starts from the extents of the previous mode, only evened out; anisotropic
    // mode takes them over unchanged.
    case MM_ISOTROPIC: fix_isotropic(dc->s); break;
    default: break;
    }
    if (dc->hook) {
        LONG a[1] = {mode};
        dc->hook(dc, "SetMapMode", a, 1, nullptr, 0);
    }
    return old;
}
int GetMapMode(HDC hdc)
{
    PlatDC *dc = plat_dc(hdc);
    return dc ? dc->s.mapMode : 0;
}

// Shared by all the origin and extent setters: the member pointer picks the field, and the flags
// say whether it is an extent and whether the values are added to the old ones. The return value
// is the pair as it was before the call.
static DWORD set_pair(HDC hdc, const char *op, POINT PlatDcState::*field, int x, int y, bool extent,
                      bool offset)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc) return 0;
    POINT old = dc->s.*field;
    // Called before the checks below, so a call that turns out to change nothing is still passed
    // to the hook.
    if (dc->hook) {
        LONG a[2] = {x, y};
        dc->hook(dc, op, a, 2, nullptr, 0);
    }
    if (extent) {
        // The other modes fix their own extents, so the request is ignored and the current pair
        // returned. Zero extents are refused because the mapping divides by them.
        if (dc->s.mapMode != MM_ISOTROPIC && dc->s.mapMode != MM_ANISOTROPIC) return pack(old);
        if (x == 0 || y == 0) return 0;
    }
    dc->s.*field = offset ? POINT{old.x + x, old.y + y} : POINT{x, y};
    // The adjustment only ever shrinks the viewport extent and does not remember the one asked
    // for. In isotropic mode the window extent should therefore be set before the viewport extent.
    if (extent) fix_isotropic(dc->s);
    return pack(old);
}
DWORD SetWindowExt(HDC h, int x, int y)
{
    return set_pair(h, "SetWindowExt", &PlatDcState::wExt, x, y, true, false);
}
DWORD SetViewportExt(HDC h, int x, int y)
{
    return set_pair(h, "SetViewportExt", &PlatDcState::vExt, x, y, true, false);
}
DWORD SetWindowOrg(HDC h, int x, int y)
{
    return set_pair(h, "SetWindowOrg", &PlatDcState::wOrg, x, y, false, false);
}
DWORD SetViewportOrg(HDC h, int x, int y)
{
    return set_pair(h, "SetViewportOrg", &PlatDcState::vOrg, x, y, false, false);
}
DWORD OffsetViewportOrg(HDC h, int x, int y)
{
    return set_pair(h, "OffsetViewportOrg", &PlatDcState::vOrg, x, y, false, true);
}
DWORD OffsetWindowOrg(HDC h, int x, int y)
{
    return set_pair(h, "OffsetWindowOrg", &PlatDcState::wOrg, x, y, false, true);
}
static DWORD get_pair(HDC hdc, POINT PlatDcState::*field)
{
    PlatDC *dc = plat_dc(hdc);
    return dc ? pack(dc->s.*field) : 0;
}
DWORD GetWindowExt(HDC h)
{
    return get_pair(h, &PlatDcState::wExt);
}
DWORD GetViewportExt(HDC h)
{
    return get_pair(h, &PlatDcState::vExt);
}
DWORD GetWindowOrg(HDC h)
{
    return get_pair(h, &PlatDcState::wOrg);
}
DWORD GetViewportOrg(HDC h)
{
    return get_pair(h, &PlatDcState::vOrg);
}

BOOL LPtoDP(HDC hdc, LPPOINT pts, int n)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc || !pts) return FALSE;
    for (int i = 0; i < n; i++)
        pts[i] = plat_lp_to_dp(dc->s, pts[i]);
    return TRUE;
}
BOOL DPtoLP(HDC hdc, LPPOINT pts, int n)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc || !pts) return FALSE;
    for (int i = 0; i < n; i++)
        pts[i] = plat_dp_to_lp(dc->s, pts[i]);
    return TRUE;
}

// ============================================================================
// Context attributes and selection
// ============================================================================

#define DC_ATTR(Type, Set, Get, field, op)                                                         \
    Type Set(HDC hdc, Type v)                                                                      \
    {                                                                                              \
        PlatDC *dc = plat_dc(hdc);                                                                 \
        if (!dc) return 0;                                                                         \
        Type old = (Type)dc->s.field;                                                              \
        dc->s.field = v;                                                                           \
        if (dc->hook) {                                                                            \
            LONG a[1] = {(LONG)v};                                                                 \
            dc->hook(dc, op, a, 1, nullptr, 0);                                                    \
        }                                                                                          \
        return old;                                                                                \
    }                                                                                              \
    Type Get(HDC hdc)                                                                              \
    {                                                                                              \
        PlatDC *dc = plat_dc(hdc);                                                                 \
        return dc ? (Type)dc->s.field : 0;                                                         \
    }

// Each use defines a setter that returns the previous value and a getter. Both give 0 for a bad
// context, which for the colours cannot be told from black. Values are stored unchecked, so
// attributes that need a range test, such as the raster operation, are written out below.
DC_ATTR(int, SetBkMode, GetBkMode, bkMode, "SetBkMode")
DC_ATTR(COLORREF, SetBkColor, GetBkColor, bk, "SetBkColor")
DC_ATTR(COLORREF, SetTextColor, GetTextColor, text, "SetTextColor")
DC_ATTR(UINT, SetTextAlign, GetTextAlign, align, "SetTextAlign")
#undef DC_ATTR

int SetROP2(HDC hdc, int rop)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc || rop < R2_BLACK || rop > R2_WHITE) return 0;
    int old = dc->s.rop2;
    dc->s.rop2 = rop;
    if (dc->hook) {
        LONG a[1] = {rop};
        dc->hook(dc, "SetROP2", a, 1, nullptr, 0);
    }
    return old;
}
int GetROP2(HDC hdc)
{
    PlatDC *dc = plat_dc(hdc);
    return dc ? dc->s.rop2 : 0;
}
int SetPolyFillMode(HDC hdc, int mode)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc) return 0;
    int old = dc->s.polyFill;
    // Any mode other than WINDING is stored as ALTERNATE, so drawing code has just two values to
    // handle.
    dc->s.polyFill = mode == WINDING ? WINDING : ALTERNATE;
    return old;
}
int SetStretchBltMode(HDC hdc, int mode)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc) return 0;
    int old = dc->s.stretch;
    dc->s.stretch = mode;
    return old;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    PlatDC *dc = plat_dc(hdc);
    auto *o = (PlatGdiObj *)plat_handle_get((UINT_PTR)h, PK_GDI);
    if (!dc || !o) return nullptr;
    // The hook gets the object itself as well as the handle, since a handle alone says nothing
    // about the pen or brush behind it. It runs before the bitmap tests below, so it also sees
    // selections that are then refused.
    if (dc->hook) {
        LONG a[1] = {(LONG)(UINT_PTR)h};
        dc->hook(dc, "SelectObject", a, 1, o, sizeof(PlatGdiObj *));
    }
    HGDIOBJ old = nullptr;
    switch (o->type) {
    case GT_PEN:
        old = dc->s.pen;
        dc->s.pen = (HPEN)h;
        break;
    case GT_BRUSH:
        old = dc->s.brush;
        dc->s.brush = (HBRUSH)h;
        break;
    case GT_FONT:
        old = dc->s.font;
        dc->s.font = (HFONT)h;
        break;
    case GT_BITMAP: {
        if (dc->type != DCT_MEMORY) return nullptr;
        // A bitmap can be in one context at a time, though selecting it again into the same one is
        // allowed. The stock bitmap is exempt because all memory contexts share it.
        if (o->bmp.selectedIn && o->bmp.selectedIn != hdc && !o->stock) return nullptr;
        old = dc->s.bitmap;
        // The old mark is cleared before the new one is set; when both are the same bitmap, the
        // other order would leave it unmarked while selected.
        if (PlatGdiObj *b = plat_gdi(old, GT_BITMAP)) b->bmp.selectedIn = nullptr;
        if (!o->stock) o->bmp.selectedIn = hdc;
        dc->s.bitmap = (HBITMAP)h;
        // The size of a memory context is that of its bitmap, and GetDeviceCaps reports it as the
        // resolution.
        dc->devW = o->bmp.w;
        dc->devH = o->bmp.h;
        break;
    }
    // For a region the result is the kind of clip region, not a previous handle, so it must not be
    // selected back.
    case GT_RGN: return (HGDIOBJ)(UINT_PTR)SelectClipRgn(hdc, (HRGN)h);
    default: return nullptr;
    }
    return old;
}

// ============================================================================
// Clipping
// ============================================================================

static void subtract(std::vector<RECT> &rs, const RECT &c)
{
    // Each rectangle that meets the cut is replaced by up to four pieces around the hole, which do
    // not overlap. Taking 3, 3, 6, 6 out of 0, 0, 10, 10 leaves full-width strips above (0, 0, 10,
    // 3) and below (0, 6, 10, 10), and the sides 0, 3, 3, 6 and 6, 3, 10, 6.
    std::vector<RECT> out;
    for (const RECT &r : rs) {
        RECT i;
        if (!IntersectRect(&i, &r, &c)) {
            out.push_back(r);
            continue;
        }
        if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
        if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
    }
    rs.swap(out);
}
template <class Rects> static void intersect(Rects &rs, const RECT &c)
{
    // Works in place: the write position never passes the one being read, so no unread rectangle
    // is overwritten. Those that miss the cut are dropped by the resize.
    size_t kept = 0;
    for (const RECT &r : rs) {
        RECT i;
        if (IntersectRect(&i, &r, &c)) rs[kept++] = i;
    }
    rs.resize(kept);
}
void plat_region_subtract(std::vector<RECT> &rs, const RECT &c)
{
    subtract(rs, c);
}

static RECT dev_rect(PlatDC *dc, int l, int t, int r, int b)
{
    // The corners are sorted after mapping, because an axis with a negative extent swaps top and
    // bottom or left and right.
    POINT a = plat_lp_to_dp(dc->s, POINT{l, t}), c = plat_lp_to_dp(dc->s, POINT{r, b});
    return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}
static int region_kind(PlatDC *dc)
{
    // No clip at all counts as a simple region, while a clip whose list is empty hides everything.
    // The flag, not the list, tells the two apart.
    if (!dc->s.hasClip) return SIMPLEREGION;
    if (dc->s.clip.empty()) return NULLREGION;
    return dc->s.clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
static void ensure_clip(PlatDC *dc)
{
    if (!dc->s.hasClip) {
        dc->s.hasClip = true;
        // Stands for "everything", so that a rectangle can be cut from it or intersected with it.
        // The limits stop at 2^30 to leave room for plat_canvas to add a window origin.
        dc->s.clip.assign(1, RECT{-0x40000000, -0x40000000, 0x40000000, 0x40000000});
    }
}
static int clip_rect(HDC hdc, const char *op, bool exclude, int l, int t, int r, int b)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc) return ERROR;
    if (dc->hook) {
        LONG a[4] = {l, t, r, b};
        dc->hook(dc, op, a, 4, nullptr, 0);
    }
    // The rectangle is mapped to device units now and stored that way, so a later change of
    // mapping mode or origin does not move the clip.
    ensure_clip(dc);
    if (exclude)
        subtract(dc->s.clip, dev_rect(dc, l, t, r, b));
    else
        intersect(dc->s.clip, dev_rect(dc, l, t, r, b));
    return region_kind(dc);
}
int IntersectClipRect(HDC hdc, int l, int t, int r, int b)
{
    return clip_rect(hdc, "IntersectClipRect", false, l, t, r, b);
}
int ExcludeClipRect(HDC hdc, int l, int t, int r, int b)
{
    return clip_rect(hdc, "ExcludeClipRect", true, l, t, r, b);
}
int SelectClipRgn(HDC hdc, HRGN rgn)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc) return ERROR;
    PlatGdiObj *o = plat_gdi(rgn, GT_RGN);
    // A null handle, or one that is not a region, removes the clip altogether.
    if (!o) {
        dc->s.hasClip = false;
        dc->s.clip.clear();
        return SIMPLEREGION;
    }
    dc->s.hasClip = true;
    // The rectangle is copied, so the region may be changed or deleted after it is selected.
    dc->s.clip.assign(1, o->rgn); // regions are in device units
    return region_kind(dc);
}

int GetClipBox(HDC hdc, LPRECT rc)
{
    PlatDC *dc = plat_dc(hdc);
    PlatCanvas cv;
    if (!dc || !rc) return ERROR;
    // Passing true asks only for the geometry: the canvas is worked out as for drawing, but
    // plat_screen_touch is not called.
    if (!plat_canvas(dc, &cv, true) || cv.clip.empty()) {
        *rc = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    RECT b = cv.bound;
    // The bound is in surface coordinates. Taking off the canvas origin gives device units of the
    // context, which are then mapped to logical ones and sorted, as an axis may be reversed.
    OffsetRect(&b, -cv.ox, -cv.oy);
    POINT a = plat_dp_to_lp(dc->s, POINT{b.left, b.top});
    POINT c = plat_dp_to_lp(dc->s, POINT{b.right, b.bottom});
    *rc = RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    return cv.clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// ============================================================================
// The surface of a context
// ============================================================================

bool plat_fast_draw = true;

namespace {
// Where a window context draws: the origin and the visible region of the
// window's client area (or of the whole window), in screen coordinates.
struct WindowArea {
    HWND h = nullptr;
    bool whole = false;
    unsigned gen = 0;
    POINT org{0, 0};
    std::vector<RECT> vis;
};
// Every drawing call asks for its window's area, and working it out walks
// the window tree: the last few are kept until the layout changes.
WindowArea areas[4];
// The entry to overwrite next; the four are reused in turn, whichever was read last.
int nextArea = 0;
} // namespace

static void window_area(PlatWnd *w, bool whole, POINT *org, PlatRects *vis)
{
    if (plat_fast_draw)
        for (const WindowArea &a : areas)
            if (a.h == w->h && a.whole == whole && a.gen == plat_layout_gen) {
                *org = a.org;
                vis->assign(a.vis.data(), a.vis.data() + a.vis.size());
                return;
            }
    RECT o = whole ? plat_window_screen_rect(w) : plat_client_screen_rect(w);
    // The entry is filled even when plat_fast_draw is off; that switch only stops it from being
    // read.
    WindowArea &a = areas[nextArea];
    nextArea = (nextArea + 1) % 4;
    a.h = w->h;
    a.whole = whole;
    a.gen = plat_layout_gen;
    a.org = *org = POINT{o.left, o.top};
    plat_visible_region(w, whole, &a.vis);
    vis->assign(a.vis.data(), a.vis.data() + a.vis.size());
}

static void forget_window_areas()
{
    // Resetting the entries also frees their rectangles, and a null window handle keeps them from
    // matching a live window.
    for (WindowArea &a : areas)
        a = WindowArea{};
}

bool plat_canvas(PlatDC *dc, PlatCanvas *cv, bool boxed)
{
    // Everything is reset first, so a canvas variable can be reused. False means there is no
    // surface at all; true with an empty clip means there is one but nothing of it can be drawn
    // on.
    cv->px = nullptr;
    cv->w = cv->h = cv->ox = cv->oy = 0;
    cv->mono = false;
    cv->clip.clear();
    cv->bound = RECT{0, 0, 0, 0};
    PlatRects &vis = cv->clip;
    switch (dc->type) {
    case DCT_SCREEN:
        cv->px = plat_screen;
        cv->w = PLAT_SCREEN_W;
        cv->h = PLAT_SCREEN_H;
        vis.push_back(RECT{0, 0, PLAT_SCREEN_W, PLAT_SCREEN_H});
        break;
    case DCT_WINDOW: {
        PlatWnd *w = plat_wnd(dc->hwnd);
        if (!w) return false;
        cv->px = plat_screen;
        cv->w = PLAT_SCREEN_W;
        cv->h = PLAT_SCREEN_H;
        POINT o;
        window_area(w, dc->whole, &o, &vis);
        cv->ox = o.x;
        cv->oy = o.y;
        break;
    }
    case DCT_MEMORY:
    case DCT_PRINTER: { // a printer draws into the bitmap of its current page
        PlatGdiObj *b = plat_gdi(dc->s.bitmap, GT_BITMAP);
        if (!b || b->bmp.px.empty()) return false;
        // Points into the bitmap's own storage, so the canvas is good only while that bitmap
        // exists. Origins stay at zero here: device and surface units are the same.
        cv->px = b->bmp.px.data();
        cv->w = b->bmp.w;
        cv->h = b->bmp.h;
        cv->mono = b->bmp.bpp == 1;
        vis.push_back(RECT{0, 0, b->bmp.w, b->bmp.h});
        break;
    }
    default: return false;
    }
    if (dc->hasPaintClip) {
        // The paint and context clips are kept relative to the context, so they are moved by the
        // origin before they meet the visible area, which is in surface coordinates.
        RECT p = dc->paintClip;
        OffsetRect(&p, cv->ox, cv->oy);
        intersect(vis, p);
    }
    if (dc->s.hasClip) {
        // Both sides are lists, so each clip rectangle is met with each visible one and the
        // overlaps collected. Two of each can give up to four.
        PlatRects out;
        for (RECT c : dc->s.clip) {
            OffsetRect(&c, cv->ox, cv->oy);
            for (const RECT &v : vis) {
                RECT i;
                if (IntersectRect(&i, &v, &c)) out.push_back(i);
            }
        }
        vis = out;
    }
    // Returns before the touch call, with the bound still zero, since nothing will be drawn.
    if (cv->clip.empty()) return true;
    RECT b = cv->clip[0];
    for (const RECT &r : cv->clip)
        UnionRect(&b, &b, &r);
    cv->bound = b;
    // Reports the whole bound before the drawing happens, so callers that only want to measure
    // must pass boxed as true.
    if (!boxed) plat_screen_touch(*cv, b);
    return true;
}
