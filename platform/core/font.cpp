// Fonts and text: logical fonts realised with FreeType from the Liberation
// faces, unsmoothed glyphs, rotation by the escapement, metrics and extents.
#include "core_int.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <unordered_map>

#ifndef PLAT_FONT_DIR
// A build may define its own directory; face() adds the slash itself, so the value is written
// without one at the end.
#define PLAT_FONT_DIR "/usr/share/fonts/truetype/liberation"
#endif

// ============================================================================
// Faces
// ============================================================================

namespace {
enum Family { F_SANS, F_SERIF, F_MONO };
// Rows follow Family and columns run regular, bold, italic, bold italic, so a column is 1 for bold
// plus 2 for italic. realise_sized() builds the face index from this order, and a change here must
// be matched there.
const char *const faceFiles[3][4] = {
    {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
     "LiberationSans-BoldItalic.ttf"},
    {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
     "LiberationSerif-BoldItalic.ttf"},
    {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
     "LiberationMono-BoldItalic.ttf"},
};
FT_Library ft = nullptr;
// Indexed by family * 4 + style, the same number as Real::faceIndex. Serif bold italic, for
// example, is 1 * 4 + 3 = 7.
FT_Face faces[12] = {};
// Remembers a face that could not be opened, so that later text does not go to the disk for it
// again; plat_fonts_shutdown() clears the marks.
bool faceFailed[12] = {};

// Opens a face on first use and keeps it open until shutdown. Returns null when the library or the
// file cannot be opened, and callers then fall back to made-up metrics and blank glyphs.
FT_Face face(int index)
{
    if (faces[index] || faceFailed[index]) return faces[index];
    if (!ft && FT_Init_FreeType(&ft)) {
        faceFailed[index] = true;
        return nullptr;
    }
    std::string path = std::string(PLAT_FONT_DIR) + "/" + faceFiles[index / 4][index % 4];
    if (FT_New_Face(ft, path.c_str(), 0, &faces[index])) {
        faces[index] = nullptr;
        faceFailed[index] = true;
    }
    return faces[index];
}

// A realised font: face, pixel sizes and metrics in device pixels.
struct GlyphSet;
// Handed around by value, so a copy stays usable after the realised table is emptied. With no face
// available the sizes are estimates from the height alone.
struct Real {
    int faceIndex = 0;
    int xppem = 0, yppem = 0;
    int ascent = 0, descent = 0, internal = 0, external = 0, avg = 0, maxw = 0;
    int weight = 400;
    bool italic = false, underline = false, strike = false, fixed = false;
    // Tenths of a degree, brought into 0..3599; drawing and cursor movement round it to a quarter
    // turn.
    int escapement = 0;
    // Owned by glyphSets, not by this struct. It is null when realise() bypasses its cache, and
    // glyph() then looks the set up for each character.
    GlyphSet *glyphs = nullptr; // of its face at its size
};

// left and top place the bitmap relative to the pen and the baseline, and adv moves the pen on.
// The bitmap is kept as runs because FreeType reuses its one glyph slot per face for the next
// character loaded.
struct Glyph {
    int left = 0, top = 0, w = 0, h = 0, adv = 0;
    struct Span {
        int y, x0, x1; // the set pixels x0..x1-1 of row y
    };
    std::vector<Span> spans;
};
// The glyphs of one face at one size by character code, each rendered when
// first asked for: the first 256 codes in place, the others as they come.
struct GlyphSet {
    Glyph glyph[256];
    bool rendered[256] = {};
    std::unordered_map<uint32_t, Glyph> more;
};
// The sets are held by pointer so that their addresses survive a rehash of the table; Real::glyphs
// depends on that. Nothing is dropped from here before shutdown.
std::unordered_map<uint64_t, std::unique_ptr<GlyphSet>> glyphSets;

GlyphSet *glyph_set(int faceIndex, int xppem, int yppem)
{
    // The face goes above bit 32, the width in bits 16 to 31 and the height in the low 16. Face 4
    // at 10 by 12 pixels gives 0x4000A000C.
    uint64_t key = ((uint64_t)faceIndex << 32) | ((uint64_t)xppem << 16) | (uint64_t)yppem;
    std::unique_ptr<GlyphSet> &set = glyphSets[key];
    if (!set) set = std::make_unique<GlyphSet>();
    return set.get();
}

// Chooses one of the three families by name first, ignoring case. The pitch and family bits count
// only when the name is empty.
int family_of(const LOGFONT &lf)
{
    const char *f = lf.lfFaceName;
    if (!strcasecmp(f, "Courier New") || !strcasecmp(f, "Courier") || !strcasecmp(f, "Fixedsys") ||
        !strcasecmp(f, "Terminal") || !strncasecmp(f, "Liberation Mono", 15))
        return F_MONO;
    if (!strcasecmp(f, "Times New Roman") || !strcasecmp(f, "Tms Rmn") || !strcasecmp(f, "Times") ||
        !strncasecmp(f, "Liberation Serif", 16))
        return F_SERIF;
    // A name that matched nothing above is drawn in the sans face, even if its pitch bits ask for
    // a fixed or roman font.
    if (f[0]) return F_SANS;
    if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
        return F_MONO;
    if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return F_SERIF;
    return F_SANS;
}

// A font as realised: the logical font (its face name padded with zeros)
// and its height and width in device pixels.
struct RealKey {
    LOGFONT lf;
    int height, width;
    // Compares raw bytes, padding included, so a key has to be zeroed before its fields are filled
    // in; realise() does this.
    bool operator==(const RealKey &o) const { return memcmp(this, &o, sizeof *this) == 0; }
};
static_assert(sizeof(RealKey) % 4 == 0, "keys are hashed a word at a time");
struct RealKeyHash {
    // An FNV-style hash that takes four bytes at a step. It reads the same bytes that operator==
    // compares, so equal keys hash alike.
    size_t operator()(const RealKey &k) const
    {
        uint64_t h = 1469598103934665603ull;
        for (size_t i = 0; i < sizeof k; i += 4) {
            uint32_t w;
            memcpy(&w, (const char *)&k + i, 4);
            h = (h ^ w) * 1099511628211ull;
        }
        return (size_t)h;
    }
};
// Drawing code makes a font for each text it draws, and realising one reads
// the face's tables: fonts once realised are kept (up to a bound).
std::unordered_map<RealKey, Real, RealKeyHash> realised;

Real realise_sized(const LOGFONT &lf, int height, int width);

// Maps the logical size to device pixels through the given state, then returns the cached font or
// realises a new one. The mapped sizes are part of the key, so one logical font under two mappings
// makes two entries.
Real realise(const PlatDcState &s, const LOGFONT &lf)
{
    // The sign of the height is dropped here but still tells cell height from character height, so
    // realise_sized() reads it from lf. A height of zero means 16 pixels.
    int height = lf.lfHeight ? std::abs(plat_scale_y(s, lf.lfHeight)) : 16;
    int width = lf.lfWidth ? plat_scale_x(s, lf.lfWidth) : 0;
    if (!plat_fast_draw) return realise_sized(lf, height, width);
    RealKey k;
    memset(&k, 0, sizeof k);
    k.lf = lf;
    // Bytes after the name's terminator may be leftovers. Clearing the field and copying just the
    // name lets two equal fonts produce equal keys.
    memset(k.lf.lfFaceName, 0, LF_FACESIZE);
    memcpy(k.lf.lfFaceName, lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE - 1));
    k.height = height;
    k.width = width;
    auto it = realised.find(k);
    if (it != realised.end()) return it->second;
    // The whole table is emptied instead of evicting single entries. Callers hold copies of Real,
    // and the glyph sets live in their own table, so nothing in use is lost.
    if (realised.size() >= 1024) realised.clear();
    Real r = realise_sized(lf, height, width);
    r.glyphs = glyph_set(r.faceIndex, r.xppem, r.yppem);
    return realised[k] = r;
}

// Realises a font whose sizes are mapped already (width 0: the face's own).
Real realise_sized(const LOGFONT &lf, int height, int width)
{
    Real r;
    int fam = family_of(lf);
    r.weight = lf.lfWeight ? lf.lfWeight : 400;
    r.italic = lf.lfItalic;
    r.underline = lf.lfUnderline;
    r.strike = lf.lfStrikeOut;
    r.fixed = fam == F_MONO;
    // Weights from 600 up use the bold file. A serif font of weight 700 in italic gives 1 * 4 + 1
    // + 2 = 7.
    r.faceIndex = fam * 4 + (r.weight >= 600 ? 1 : 0) + (r.italic ? 2 : 0);
    // The second addition and remainder bring negative angles into range: -900 becomes 2700.
    r.escapement = ((lf.lfEscapement % 3600) + 3600) % 3600;
    FT_Face f = face(r.faceIndex);
    if (height < 1) height = 1;
    if (!f) {
        // Without a face, four fifths of the height go above the baseline and the average width is
        // half the height. A height of 20 gives ascent 16, descent 4 and width 10, so layout still
        // works although no glyphs appear.
        r.xppem = r.yppem = height;
        r.ascent = height * 4 / 5;
        r.descent = height - r.ascent;
        r.avg = r.maxw = height / 2;
        return r;
    }
    TT_OS2 *os2 = (TT_OS2 *)FT_Get_Sfnt_Table(f, FT_SFNT_OS2);
    double upm = f->units_per_EM;
    double asc = os2 ? os2->usWinAscent : f->ascender;
    // FreeType's descender is negative below the baseline while the OS/2 value is positive, hence
    // the minus sign on the fallback alone.
    double desc = os2 ? os2->usWinDescent : -f->descender;
    // Negative heights are the character height, positive the cell height.
    double em = lf.lfHeight < 0 ? height : height * upm / (asc + desc);
    // Sizes beyond a screen's height are drawn at that height.
    r.yppem = std::clamp((int)lround(em), 1, PLAT_SCREEN_H);
    r.xppem = r.yppem;
    double avgUnits = os2 ? os2->xAvgCharWidth : upm / 2;
    // A requested width is the average character width, so it is scaled up to an em width. With
    // 1000 units per em and an average of 500, a width of 10 gives xppem 20.
    if (lf.lfWidth) {
        int w = std::max(1, std::abs(width));
        r.xppem = std::clamp((int)lround(w * upm / avgUnits), 1, PLAT_SCREEN_H);
    }
    double ys = r.yppem / upm, xs = r.xppem / upm;
    // The 0.01 keeps floating-point noise from adding a row. With 1000 units per em, ascent 900
    // and descent 300, a cell height of 24 gives yppem 20, ascent 18, descent 6 and internal
    // leading 4.
    r.ascent = (int)ceil(asc * ys - 0.01);
    r.descent = (int)ceil(desc * ys - 0.01);
    r.internal = std::max(0, r.ascent + r.descent - r.yppem);
    TT_HoriHeader *hh = (TT_HoriHeader *)FT_Get_Sfnt_Table(f, FT_SFNT_HHEA);
    if (hh) {
        // The line spacing of the hhea table beyond the cell height; its Descender is negative, so
        // subtracting it adds the depth. A negative result is reported as no external leading.
        double gap = hh->Ascender - hh->Descender + hh->Line_Gap - (asc + desc);
        r.external = std::max(0, (int)lround(gap * ys));
    }
    r.avg = std::max(1, (int)lround(avgUnits * xs));
    r.maxw = std::max(1, (int)lround((f->bbox.xMax - f->bbox.xMin) * xs));
    return r;
}

// Returns a cached glyph, rendering it on first use. The reference stays valid while more glyphs
// are added, because the array is fixed in place and unordered_map does not move its elements.
const Glyph &glyph(const Real &r, uint32_t code)
{
    GlyphSet *set = r.glyphs ? r.glyphs : glyph_set(r.faceIndex, r.xppem, r.yppem);
    Glyph *slot;
    if (code < 256) {
        if (set->rendered[code]) return set->glyph[code];
        // Marked before the rendering is tried, so a character that fails to load stays an empty
        // glyph with no advance and is not tried again.
        set->rendered[code] = true;
        slot = &set->glyph[code];
    } else {
        auto [at, fresh] = set->more.try_emplace(code);
        if (!fresh) return at->second;
        slot = &at->second;
    }
    Glyph &g = *slot;
    FT_Face f = face(r.faceIndex);
    if (!f) {
        g.adv = r.avg;
        return g;
    }
    // One FT_Face serves all the sizes of its file, so the size is set before each load; otherwise
    // the glyph would come out at whatever size was used last.
    FT_Set_Pixel_Sizes(f, r.xppem, r.yppem);
    if (FT_Load_Char(f, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) return g;
    FT_GlyphSlot s = f->glyph;
    // Advances are in 64ths of a pixel and are rounded to the nearest: 608 is 9.5 pixels, and (608
    // + 32) >> 6 gives 10.
    g.adv = (int)((s->advance.x + 32) >> 6);
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    g.w = s->bitmap.width;
    g.h = s->bitmap.rows;
    for (int y = 0; y < g.h; y++) {
        const unsigned char *row = s->bitmap.buffer + y * s->bitmap.pitch;
        // One-bit rows hold the leftmost pixel in the highest bit; other bitmaps are read as one
        // byte per pixel and cut at half intensity.
        auto on = [&](int x) {
            return s->bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                       ? (row[x / 8] & (0x80 >> (x % 8))) != 0
                       : row[x] >= 128;
        };
        // Collects runs of set pixels, with the end exclusive. A row 0110111 becomes the spans
        // 1..3 and 4..7.
        for (int x = 0; x < g.w; x++) {
            if (!on(x)) continue;
            int end = x + 1;
            while (end < g.w && on(end))
                end++;
            g.spans.push_back(Glyph::Span{y, x, end});
            // The pixel at end is known to be clear or past the row, so the loop's own increment
            // can step over it.
            x = end;
        }
    }
    return g;
}

// Realises the font selected in the context. A handle that is not a font falls back to the system
// font, and if that fails too, to a zeroed LOGFONT, which still yields a usable sans font.
Real dc_font(PlatDC *dc)
{
    PlatGdiObj *o = plat_gdi(dc->s.font, GT_FONT);
    if (!o) o = plat_gdi(plat_system_font(), GT_FONT);
    LOGFONT lf = o ? o->font : LOGFONT{};
    if (o && o->stock) {
        // Stock fonts are sized in pixels whatever the mapping.
        PlatDcState plain;
        return realise(plain, lf);
    }
    return realise(dc->s, lf);
}

// Sums the rounded advances, which is also how draw_cell() moves its pen, so measured and drawn
// widths agree. A count of zero or less gives 0.
int width_of(const Real &r, const char *s, int n)
{
    int w = 0;
    for (int i = 0; i < n; i++)
        w += glyph(r, plat_ansi_code((unsigned char)s[i])).adv;
    return w;
}
} // namespace

// Each character is a single byte in this text model; null or empty text gives 0.
int plat_char_len(const char *text, int count)
{
    return text && count >= 1 ? 1 : 0;
}

// Releases the caches and FreeType, faces before the library that owns them. Any Real still held
// afterwards has a dangling glyphs pointer. The state is reset fully, so later use of a font opens
// everything again.
void plat_fonts_shutdown()
{
    glyphSets.clear();
    realised.clear();
    for (auto &f : faces)
        if (f) {
            FT_Done_Face(f);
            f = nullptr;
        }
    for (auto &b : faceFailed)
        b = false;
    if (ft) FT_Done_FreeType(ft);
    ft = nullptr;
}

// ============================================================================
// Metrics and extents
// ============================================================================

void plat_font_metrics(PlatDC *dc, TEXTMETRIC *tm)
{
    // All sizes are reported in device pixels here; GetTextMetrics() converts them for mapped
    // contexts.
    Real r = dc_font(dc);
    *tm = TEXTMETRIC{};
    tm->tmHeight = r.ascent + r.descent;
    tm->tmAscent = r.ascent;
    tm->tmDescent = r.descent;
    tm->tmInternalLeading = r.internal;
    tm->tmExternalLeading = r.external;
    tm->tmAveCharWidth = r.avg;
    tm->tmMaxCharWidth = r.maxw;
    tm->tmWeight = r.weight;
    tm->tmItalic = r.italic;
    tm->tmUnderlined = r.underline;
    tm->tmStruckOut = r.strike;
    tm->tmFirstChar = 32;
    tm->tmLastChar = 255;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    // Low bit set: variable pitch; 0x04: an outline font.
    tm->tmPitchAndFamily = (r.fixed ? FF_MODERN : FF_SWISS | 1) | 0x04;
    tm->tmCharSet = ANSI_CHARSET;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = dc->logPixels;
}

int plat_text_width(PlatDC *dc, const char *s, int n)
{
    return width_of(dc_font(dc), s, n);
}

// Device length back to logical units along one axis.
static int to_logical(const PlatDcState &s, int v, bool xAxis)
{
    // Converting two points and taking their difference cancels the window and viewport origins,
    // and the absolute value covers axes that run backwards. If two pixels make a unit, 30 pixels
    // give 15.
    POINT a = plat_dp_to_lp(s, POINT{0, 0}),
          b = plat_dp_to_lp(s, POINT{xAxis ? v : 0, xAxis ? 0 : v});
    return std::abs(xAxis ? b.x - a.x : b.y - a.y);
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc || !tm) return FALSE;
    plat_font_metrics(dc, tm);
    const PlatDcState &s = dc->s;
    if (s.mapMode != MM_TEXT) {
        for (LONG *v : {&tm->tmHeight, &tm->tmAscent, &tm->tmDescent, &tm->tmInternalLeading,
                        &tm->tmExternalLeading})
            *v = to_logical(s, *v, false);
        for (LONG *v : {&tm->tmAveCharWidth, &tm->tmMaxCharWidth})
            *v = to_logical(s, *v, true);
    }
    return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR out)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc || !out || size <= 0) return 0;
    // Reports the family actually used under its common Windows name, not the name that was asked
    // for.
    static const char *names[3] = {"Arial", "Times New Roman", "Courier New"};
    Real r = dc_font(dc);
    const char *n = names[r.faceIndex / 4];
    // strncpy leaves the end open when the name is too long, so the last byte is set by hand. A
    // size of 6 turns "Courier New" into "Couri" and returns 5.
    strncpy(out, n, size - 1);
    out[size - 1] = 0;
    return (int)strlen(out);
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR s, int n, LPSIZE sz)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc || !sz) return FALSE;
    // Missing text measures as empty: the width is 0, but the line height is still filled in.
    if (!s) n = 0;
    Real r = dc_font(dc);
    sz->cx = to_logical(dc->s, width_of(r, s, n), true);
    sz->cy = to_logical(dc->s, r.ascent + r.descent, false);
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR s, int n)
{
    SIZE sz{0, 0};
    if (!GetTextExtentPoint(hdc, s, n, &sz)) return 0;
    // Width in the low word and height in the high word, so only 16 bits of each are kept.
    return (DWORD)MAKELONG(sz.cx, sz.cy);
}

// ============================================================================
// Drawing text
// ============================================================================

// Draws a text cell whose unrotated top-left corner is (x, y) in surface
// coordinates, rotated about (rx, ry) by a multiple of 90 degrees.
static void draw_cell(PlatDC *dc, const PlatCanvas &cv, const Real &r, int x, int y, int rx, int ry,
                      const char *s, int n, bool opaque)
{
    // The cell is worked out upright first; rotation happens pixel by pixel in plot(), through the
    // table below. The -1 entries are there because a pixel covers an area: under a quarter turn,
    // pixel (0, 0) lands at (0, -1), just above the centre.
    int w = width_of(r, s, n), h = r.ascent + r.descent;
    // Where pixel (u, v) of the unrotated cell, relative to the rotation
    // centre, lands for each quarter turn: x = u * t[0] + v * t[1] + t[2],
    // y = u * t[3] + v * t[4] + t[5], from the centre.
    static const int turns[4][6] = {
        {1, 0, 0, 0, 1, 0}, {0, 1, 0, -1, 0, -1}, {-1, 0, -1, 0, -1, -1}, {0, -1, -1, 1, 0, 0}};
    // Rounds to the nearest quarter: 450 gives 1, while 3150 gives 4, which wraps to 0.
    const int *t = turns[((r.escapement + 450) / 900) % 4];
    bool oneClip = cv.clip.size() == 1; // then the bounds are the clip
    // The single place where rotated pixels are written. The bounds test comes first and rejects
    // most misses cheaply; with several clip rectangles the pixel must also lie in one of them.
    auto plot = [&](int u, int v, uint32_t col) {
        int px = rx + u * t[0] + v * t[1] + t[2], py = ry + u * t[3] + v * t[4] + t[5];
        if (px < cv.bound.left || px >= cv.bound.right || py < cv.bound.top ||
            py >= cv.bound.bottom)
            return;
        if (oneClip) {
            cv.px[py * cv.w + px] = col;
            return;
        }
        for (const RECT &c : cv.clip)
            if (px >= c.left && px < c.right && py >= c.top && py < c.bottom) {
                cv.px[py * cv.w + px] = col;
                return;
            }
    };
    auto mono = [&](uint32_t c) {
        if (!cv.mono) return c;
        // On a monochrome surface a colour becomes black or white by brightness. 0x00FF00 gives
        // 255 * 59 / 100 = 150 and turns white; 0xFF0000 gives 76 and turns black.
        int lum = (((c >> 16) & 0xFF) * 30 + ((c >> 8) & 0xFF) * 59 + (c & 0xFF) * 11) / 100;
        return lum >= 128 ? 0xFFFFFFu : 0u;
    };
    uint32_t fg = mono(plat_map_colour(dc->s.text)), bg = mono(plat_map_colour(dc->s.bk));
    int ox = x - rx, oy = y - ry;
    // The background goes down before any glyph, so a glyph that overhangs its neighbour is not
    // erased by the neighbour's background.
    if (opaque)
        for (int v = 0; v < h; v++)
            for (int u = 0; u < w; u++)
                plot(ox + u, oy + v, bg);
    int pen = 0;
    // Whole runs can be filled at once only if a row of the glyph is a row of the surface and one
    // rectangle describes the clip; otherwise each pixel goes through plot().
    bool upright = plat_fast_draw && t == turns[0] && oneClip; // glyph runs are screen runs
    for (int i = 0; i < n; i++) {
        const Glyph &g = glyph(r, plat_ansi_code((unsigned char)s[i]));
        for (const Glyph::Span &sp : g.spans) {
            // The baseline lies r.ascent rows below the cell top and g.top counts upwards from it.
            // With ascent 12 and top 9, the glyph's first row is row 3 of the cell.
            int u0 = ox + pen + g.left + sp.x0, u1 = u0 + sp.x1 - sp.x0,
                v = oy + r.ascent - g.top + sp.y;
            if (!upright) {
                for (int u = u0; u < u1; u++)
                    plot(u, v, fg);
                continue;
            }
            // This path bypasses plot(), so the run is cut to the bounds here; a run wholly
            // outside ends with a >= b and is skipped.
            int py = ry + v, a = std::max<int>(rx + u0, cv.bound.left),
                b = std::min<int>(rx + u1, cv.bound.right);
            if (py >= cv.bound.top && py < cv.bound.bottom && a < b)
                std::fill(cv.px + py * cv.w + a, cv.px + py * cv.w + b, fg);
        }
        pen += g.adv;
    }
    // Line thickness grows with the font, one pixel per 12 of its size: 24 gives 2, and small
    // fonts keep at least 1.
    int lineW = std::max(1, r.yppem / 12);
    if (r.underline)
        for (int t = 0; t < lineW; t++)
            for (int u = 0; u < w; u++)
                plot(ox + u, oy + r.ascent + 1 + t, fg);
    if (r.strike)
        for (int t = 0; t < lineW; t++)
            for (int u = 0; u < w; u++)
                plot(ox + u, oy + r.ascent - r.yppem / 3 + t, fg);
}

// Text at a logical reference point with the context's alignment; returns
// the width in device pixels.
static int text_out(PlatDC *dc, int x, int y, const char *s, int n)
{
    Real r = dc_font(dc);
    int w = width_of(r, s, n), h = r.ascent + r.descent;
    UINT al = dc->s.align;
    // With TA_UPDATECP the passed x and y are ignored and the text starts at the current position.
    POINT ref = plat_lp_to_dp(dc->s, (al & TA_UPDATECP) ? dc->s.cur : POINT{x, y});
    // Offset of the cell's top-left from the reference point, along the text.
    int du = (al & TA_CENTER) == TA_CENTER ? -w / 2 : (al & TA_RIGHT) ? -w : 0;
    int dv = (al & TA_BASELINE) == TA_BASELINE ? -r.ascent : (al & TA_BOTTOM) ? -h : 0;
    PlatCanvas cv;
    if (plat_canvas(dc, &cv, true) && !cv.clip.empty()) {
        // No pixel of the cell, however rotated, lies farther than w + h from
        // the reference point: a cell beyond that from the clip is not drawn.
        long long rx = (long long)ref.x + cv.ox, ry = (long long)ref.y + cv.oy,
                  reach = (long long)w + h;
        if (rx + reach >= cv.bound.left && rx - reach < cv.bound.right &&
            ry + reach >= cv.bound.top && ry - reach < cv.bound.bottom) {
            // Upright, no glyph reaches out of the cell farther than twice the
            // larger of the cell's height and the font's width.
            bool upright = ((r.escapement + 450) / 900) % 4 == 0;
            long long m = 2LL * std::max(h, r.xppem);
            long long l = upright ? rx + du - m : rx - reach,
                      t = upright ? ry + dv - m : ry - reach;
            long long rt = upright ? rx + du + w + m : rx + reach + 1;
            long long b = upright ? ry + dv + h + m : ry + reach + 1;
            // The area is announced before the pixels change, and its edges are brought back into
            // the range of LONG.
            plat_screen_touch(cv, RECT{(LONG)std::max<long long>(l, INT32_MIN),
                                       (LONG)std::max<long long>(t, INT32_MIN),
                                       (LONG)std::min<long long>(rt, INT32_MAX),
                                       (LONG)std::min<long long>(b, INT32_MAX)});
            draw_cell(dc, cv, r, (int)rx + du, (int)ry + dv, (int)rx, (int)ry, s, n,
                      dc->s.bkMode == OPAQUE);
        }
    }
    // The position advances even when the text was clipped away entirely. It moves along the
    // text's direction: at a quarter turn the end lies w pixels above the start.
    if (al & TA_UPDATECP) {
        int quarter = ((r.escapement + 450) / 900) % 4;
        int dx[4] = {w, 0, -w, 0}, dy[4] = {0, -w, 0, w};
        POINT end{ref.x + dx[quarter], ref.y + dy[quarter]};
        dc->s.cur = plat_dp_to_lp(dc->s, end);
    }
    return w;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR s, int n)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc || !s || n < 0) return FALSE;
    // The hook receives the call in logical coordinates, before drawing.
    if (dc->hook) {
        LONG a[3] = {x, y, n};
        dc->hook(dc, "TextOut", a, 3, s, n);
    }
    text_out(dc, x, y, s, n);
    return TRUE;
}

// Next tab stop in device pixels past pos (relative to the origin); 64-bit,
// as stops under a magnifying mapping lie far beyond the 32-bit range.
static long long next_tab(const PlatDcState &st, long long pos, int nTabs, const int *tabs, int avg)
{
    if (nTabs <= 0 || !tabs) {
        // Without a list, stops come every eight average widths. With an average of 7 the step is
        // 56, so position 60 goes to 112, and so does 56 + 1.
        long long step = std::max(1, avg) * 8LL;
        return (pos / step + 1) * step;
    }
    // A single entry is a repeating interval rather than one stop; the minimum of 1 prevents a
    // division by zero.
    if (nTabs == 1) {
        long long step = std::max(1LL, std::abs((long long)plat_scale_x(st, tabs[0])));
        return (pos / step + 1) * step;
    }
    for (int i = 0; i < nTabs; i++) {
        int t = plat_scale_x(st, tabs[i]);
        if (t > pos) return t;
    }
    // Past the last listed stop a tab takes no room.
    return pos;
}

// Fills the gap a tab skips (device x from x0 to x1 on the text row at device
// y) with the background colour; only the part inside the clip is visited,
// however far off the screen the tab stop lies.
static void fill_tab_gap(PlatDC *dc, const Real &r, int y, long long x0, long long x1)
{
    PlatCanvas cv;
    if (!plat_canvas(dc, &cv)) return;
    // The same vertical shift as text_out() applies, so the filled gap lines up with the text
    // beside it.
    int lift = (dc->s.align & TA_BASELINE) == TA_BASELINE ? r.ascent
               : (dc->s.align & TA_BOTTOM)                ? r.ascent + r.descent
                                                          : 0;
    long long top = (long long)y + cv.oy - lift;
    long long left = x0 + cv.ox, right = x1 + cv.ox;
    uint32_t bg = plat_map_colour(dc->s.bk);
    for (const RECT &c : cv.clip) {
        long long l = std::max<long long>(left, c.left), rt = std::min<long long>(right, c.right);
        long long t = std::max<long long>(top, c.top);
        long long b = std::min<long long>(top + r.ascent + r.descent, c.bottom);
        for (long long yy = t; yy < b; yy++)
            for (long long xx = l; xx < rt; xx++)
                cv.px[yy * cv.w + xx] = bg;
    }
}

// Walks a tabbed text: draws each piece when draw is set; returns the width
// in device pixels.
static int tabbed(PlatDC *dc, int x, int y, const char *s, int n, int nTabs, const int *tabs,
                  int origin, bool draw)
{
    Real r = dc_font(dc);
    POINT ref = plat_lp_to_dp(dc->s, POINT{x, y});
    int org = plat_lp_to_dp(dc->s, POINT{origin, 0}).x;
    // Positions are kept relative to the tab origin, which is how next_tab() counts; org is added
    // back for drawing.
    long long pos = (long long)ref.x - org, start = pos;
    UINT saved = dc->s.align;
    // Every piece is placed by its left edge, so horizontal alignment and cursor updating are
    // switched off for the walk. The vertical bits stay, and the caller's value is put back at the
    // end.
    dc->s.align &= ~(UINT)(TA_UPDATECP | TA_CENTER);
    int i = 0;
    // The bound includes n so that the piece after the last tab is handled too: "a\tb" gives
    // pieces at 0 and 2, then i becomes 4 and the loop ends.
    while (i <= n) {
        int j = i;
        while (j < n && s[j] != '\t')
            j++;
        if (draw && j > i) {
            LONG dx = (LONG)std::clamp<long long>(org + pos, INT32_MIN, INT32_MAX);
            // text_out() takes logical coordinates, so the device position is converted back for
            // it and for the hook.
            POINT lp = plat_dp_to_lp(dc->s, POINT{dx, ref.y});
            if (dc->hook) { // a recording context sees each piece as plain text
                LONG a[3] = {lp.x, lp.y, j - i};
                dc->hook(dc, "TextOut", a, 3, s + i, (size_t)(j - i));
            }
            text_out(dc, lp.x, lp.y, s + i, j - i);
        }
        pos += width_of(r, s + i, j - i);
        if (j < n) {
            long long nt = next_tab(dc->s, pos, nTabs, tabs, r.avg);
            if (draw && dc->s.bkMode == OPAQUE && nt > pos)
                fill_tab_gap(dc, r, ref.y, org + pos, org + nt);
            pos = nt;
        }
        i = j + 1;
    }
    dc->s.align = saved;
    return (int)std::min<long long>(pos - start, INT32_MAX);
}

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR s, int n, int nTabs, const int *tabs, int origin)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc || !s) return 0;
    // A negative count means the text ends at its zero byte.
    if (n < 0) n = (int)strlen(s);
    int w = tabbed(dc, x, y, s, n, nTabs, tabs, origin, true);
    Real r = dc_font(dc);
    return MAKELONG(to_logical(dc->s, w, true), to_logical(dc->s, r.ascent + r.descent, false));
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR s, int n, int nTabs, const int *tabs)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc || !s) return 0;
    if (n < 0) n = (int)strlen(s);
    int w = tabbed(dc, 0, 0, s, n, nTabs, tabs, 0, false);
    Real r = dc_font(dc);
    return (DWORD)MAKELONG(to_logical(dc->s, w, true),
                           to_logical(dc->s, r.ascent + r.descent, false));
}

int plat_tabbed_text_width(HDC hdc, const char *s, int n, int nTabs, const int *tabs)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc || !s) return 0;
    if (n < 0) n = (int)strlen(s);
    // Returns the width as a full int, where GetTabbedTextExtent() keeps only 16 bits of it.
    return to_logical(dc->s, tabbed(dc, 0, 0, s, n, nTabs, tabs, 0, false), true);
}

// Strips prefixes, splits the text into lines, then either measures them or draws them clipped to
// the rectangle. Returns the height of all lines together in both cases.
int DrawText(HDC hdc, LPCSTR text, int n, LPRECT rc, UINT fmt)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc || !text || !rc) return 0;
    if (n < 0) n = (int)strlen(text);
    // Remove the mnemonic prefixes; '&&' stands for one ampersand.
    std::string s;
    // "Save && &Quit" becomes "Save & Quit"; a lone ampersand at the very end is dropped.
    for (int i = 0; i < n; i++) {
        if (!(fmt & DT_NOPREFIX) && text[i] == '&') {
            if (i + 1 < n && text[i + 1] == '&') s += '&', i++;
            continue;
        }
        s += text[i];
    }
    Real r = dc_font(dc);
    int lineH = r.ascent + r.descent;
    int boxW = rc->right - rc->left;
    // Break into lines at newlines, and at blanks when asked to wrap.
    std::vector<std::string> lines;
    size_t i = 0;
    // The bound includes the end of the text, so empty text makes one empty line and a final
    // newline adds an empty line after it.
    while (i <= s.size()) {
        size_t e = (fmt & DT_SINGLELINE) ? s.size() : s.find('\n', i);
        if (e == std::string::npos) e = s.size();
        std::string line = s.substr(i, e - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if ((fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE)) {
            while (width_of(r, line.data(), (int)line.size()) > boxW) {
                size_t cut = line.size();
                // Steps back from blank to blank until the front part fits. If "one two" fits but
                // "one two three" does not, cut moves from 13 to 7.
                while (cut > 0 && width_of(r, line.data(), (int)cut) > boxW)
                    cut = line.rfind(' ', cut - 1);
                // No usable blank is left, so an overlong word stays whole on its line.
                if (cut == 0 || cut == std::string::npos) break;
                lines.push_back(line.substr(0, cut));
                // The blank at the break belongs to neither line.
                line = line.substr(cut + 1);
            }
        }
        lines.push_back(line);
        i = e + 1;
    }
    int total = lineH * (int)lines.size();
    // Measuring changes the right and bottom edges only and returns before the context is touched.
    if (fmt & DT_CALCRECT) {
        int maxW = 0;
        for (auto &l : lines)
            maxW = std::max(maxW, width_of(r, l.data(), (int)l.size()));
        rc->right = rc->left + maxW;
        rc->bottom = rc->top + total;
        return total;
    }
    int y = rc->top;
    if (fmt & DT_SINGLELINE) {
        if (fmt & DT_VCENTER)
            y = (rc->top + rc->bottom - lineH) / 2;
        else if (fmt & DT_BOTTOM)
            y = rc->bottom - lineH;
    }
    UINT saved = dc->s.align;
    // Also turns off TA_UPDATECP, without which text_out() would ignore the positions computed
    // below.
    dc->s.align = TA_TOP | TA_LEFT;
    int save = SaveDC(hdc);
    if (!(fmt & DT_NOCLIP)) IntersectClipRect(hdc, rc->left, rc->top, rc->right, rc->bottom);
    for (auto &l : lines) {
        int w = width_of(r, l.data(), (int)l.size());
        int x = rc->left;
        if (fmt & DT_CENTER)
            x = (rc->left + rc->right - w) / 2;
        else if (fmt & DT_RIGHT)
            x = rc->right - w;
        if (fmt & DT_EXPANDTABS)
            tabbed(dc, x, y, l.data(), (int)l.size(), 0, nullptr, x, true);
        else
            text_out(dc, x, y, l.data(), (int)l.size());
        y += lineH;
    }
    RestoreDC(hdc, save);
    // The context was saved after its alignment had been replaced, so the restore above cannot
    // bring back the caller's value.
    dc->s.align = saved;
    return total;
}

// ============================================================================
// Text of the frame and menus, drawn straight on the screen
// ============================================================================

static Real screen_font(bool bold)
{
    // The negative height asks for a 12 pixel character height, and the default state keeps any
    // context's mapping out of it.
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfWeight = bold ? 700 : 400;
    strcpy(lf.lfFaceName, "Arial");
    PlatDcState plain;
    return realise(plain, lf);
}

// Builds a canvas over the screen itself and reuses draw_cell(), with (x, y) as the top left of
// the text and no background painted.
void plat_screen_text(int x, int y, const char *s, COLORREF c, bool bold, const RECT *clip)
{
    plat_screen_settle();
    Real r = screen_font(bold);
    PlatCanvas cv;
    cv.px = plat_screen;
    cv.w = PLAT_SCREEN_W;
    cv.h = PLAT_SCREEN_H;
    RECT scr{0, 0, PLAT_SCREEN_W, PLAT_SCREEN_H};
    if (clip) IntersectRect(&scr, &scr, clip);
    // Exactly one clip rectangle equal to the bounds is what draw_cell() expects for its quick
    // path.
    cv.clip.push_back(scr);
    cv.bound = scr;
    PlatDC tmp;
    // A temporary context that serves only to carry the text colour into draw_cell().
    tmp.s.text = c;
    draw_cell(&tmp, cv, r, x, y, x, y, s, (int)strlen(s), false);
}
int plat_screen_text_width(const char *s, bool bold)
{
    return width_of(screen_font(bold), s, (int)strlen(s));
}
int plat_screen_text_height()
{
    Real r = screen_font(false);
    return r.ascent + r.descent;
}

void plat_screen_fill(const RECT &r, COLORREF c)
{
    plat_screen_settle();
    RECT i, scr{0, 0, PLAT_SCREEN_W, PLAT_SCREEN_H};
    // Cutting to the screen first keeps the row arithmetic below inside the buffer; right and
    // bottom are exclusive.
    if (!IntersectRect(&i, &r, &scr)) return;
    uint32_t p = plat_map_colour(c);
    for (int y = i.top; y < i.bottom; y++)
        std::fill(plat_screen + y * PLAT_SCREEN_W + i.left,
                  plat_screen + y * PLAT_SCREEN_W + i.right, p);
}
// Four strips one pixel thick, all inside the rectangle. For 10, 10, 50, 30 the bottom strip is
// row 29 and the right strip is column 49.
void plat_screen_frame(const RECT &r, COLORREF c)
{
    plat_screen_fill(RECT{r.left, r.top, r.right, r.top + 1}, c);
    plat_screen_fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
    plat_screen_fill(RECT{r.left, r.top, r.left + 1, r.bottom}, c);
    plat_screen_fill(RECT{r.right - 1, r.top, r.right, r.bottom}, c);
}
