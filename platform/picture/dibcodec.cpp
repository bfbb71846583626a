// Device-independent bitmaps: packed DIB blocks (info or core header, colour
// table, bits) parsed, converted to and from 32-bit pixels, BMP files and the
// screen's screenshots saved whole.
#include "picture_int.h"
#include "plat.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unordered_map>

namespace {

// Reads four bytes, lowest first, one at a time, so p needs no alignment. The last byte is made
// unsigned before its shift, since a byte of 0x80 or more moved up 24 places would reach the sign
// bit of an int. The caller has to make sure that the bytes exist.
uint32_t rd32(const uint8_t *p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}
uint16_t rd16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}
void wr32(std::vector<uint8_t> &v, uint32_t x)
{
    for (int i = 0; i < 4; i++)
        v.push_back(uint8_t(x >> (8 * i)));
}
void wr16(std::vector<uint8_t> &v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

// The sixteen colours of the standard four-bit palette, 0x00RRGGBB.
const uint32_t kVga16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                             0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                             0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The squared distance between two colours, which ranks them as the true distance would without a
// root. The greatest value, black against white, is 3 * 255 * 255 = 195075 and fits an int. The
// top byte of either colour plays no part.
int distance2(uint32_t a, uint32_t b)
{
    int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
    int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
    int db = int(a & 0xFF) - int(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

} // namespace

/* ---------------------------------------------------------------------
 * Sizes and palettes
 * ------------------------------------------------------------------- */

size_t dib_Stride(int32_t width, int bpp)
{
    // Rounds a row up to whole 32-bit units: three pixels at 24 bits are 72 bits, (72 + 31) / 32
    // gives 3 units, so 12 bytes. The width is widened before the product so that it is not
    // computed in 32 bits; it must not be negative.
    return ((size_t(width) * size_t(bpp) + 31) / 32) * 4;
}

// The result is empty for every depth other than 1, 4 and 8, where pixels hold colours and not
// indexes.
std::vector<uint32_t> dib_DefaultPalette(int bpp)
{
    std::vector<uint32_t> pal;
    if (bpp == 1)
        pal = {0x000000, 0xFFFFFF};
    else if (bpp == 4)
        pal.assign(kVga16, kVga16 + 16);
    else if (bpp == 8) {
        pal.assign(kVga16, kVga16 + 16);
        for (int r = 0; r < 6; r++) // a 6 x 6 x 6 colour cube
            for (int g = 0; g < 6; g++)
                for (int b = 0; b < 6; b++)
                    pal.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 |
                                  uint32_t(b * 51));
        // The 16 fixed colours and the 216 of the cube leave 24 places, filled with greys from 8
        // to 238 in steps of 10.
        for (int i = 0; pal.size() < 256; i++) // and a grey ramp
            pal.push_back(uint32_t(8 + i * 10) * 0x010101u);
    }
    return pal;
}

// Searches the palette in order and keeps the first of equally near entries. An empty palette
// gives 0, so the result is a valid index only when the palette has entries.
int dib_Nearest(const std::vector<uint32_t> &pal, uint32_t rgb)
{
    int best = 0, bestD = 1 << 30;
    for (size_t i = 0; i < pal.size(); i++) {
        int d = distance2(pal[i], rgb);
        if (d < bestD) {
            bestD = d;
            best = (int)i;
            if (d == 0) break;
        }
    }
    return best;
}

/* ---------------------------------------------------------------------
 * Parsing a packed DIB
 * ------------------------------------------------------------------- */

bool dib_ParseHeader(const uint8_t *p, size_t n, DibInfo *out)
{
    // Twelve bytes hold a whole core header; the longer header is checked against n in its own
    // branch before its further fields are read.
    if (!p || n < 12) return false;
    DibInfo d;
    d.headerSize = rd32(p);
    int planes;
    uint32_t clrUsed = 0;
    if (d.headerSize == 12) { // core header: 16-bit sizes, RGB triples
        d.core = true;
        d.width = rd16(p + 4);
        d.height = rd16(p + 6);
        planes = rd16(p + 8);
        d.bpp = rd16(p + 10);
    } else if (d.headerSize >= 40 && d.headerSize <= 256 && n >= d.headerSize) {
        d.width = (int32_t)rd32(p + 4);
        int32_t h = (int32_t)rd32(p + 8);
        planes = rd16(p + 12);
        d.bpp = rd16(p + 14);
        d.compression = rd32(p + 16);
        d.imageSize = rd32(p + 20);
        clrUsed = rd32(p + 32);
        // This one value has no positive counterpart in 32 bits, so negating it below would
        // overflow.
        if (h == INT32_MIN) return false;
        // A negative height marks rows stored from the top; from here on the height is positive
        // and the direction lives in topDown alone.
        d.topDown = h < 0;
        d.height = h < 0 ? -h : h;
    } else
        return false;
    if (planes != 1 || d.compression != 0 || d.width <= 0 || d.height <= 0) return false;
    if (d.bpp != 1 && d.bpp != 4 && d.bpp != 8 && d.bpp != 16 && d.bpp != 24 && d.bpp != 32)
        return false;
    if (d.width > DIB_MAX_SIDE || d.height > DIB_MAX_SIDE) return false;
    size_t colours = 0;
    // A count of zero, or one that is not below the full table, means the full table: at 8 bits,
    // 16 gives 16 entries, while 0 and 300 both give 256. Deeper formats may still carry a table,
    // which moves the bits further on.
    if (d.bpp <= 8)
        colours = clrUsed && clrUsed < (1u << d.bpp) ? clrUsed : (1u << d.bpp);
    else if (!d.core)
        colours = clrUsed <= 256 ? clrUsed : 0;
    size_t entry = d.core ? 3 : 4;
    size_t tableEnd = d.headerSize + colours * entry;
    // Must come before the loop, which reads the table without further checks. It also guarantees
    // bitsOffset <= n, which dib_Parse relies on.
    if (tableEnd > n) return false;
    for (size_t i = 0; i < colours; i++) {
        const uint8_t *q = p + d.headerSize + i * entry;
        d.palette.push_back(uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
    }
    d.stride = dib_Stride(d.width, d.bpp);
    d.bitsOffset = tableEnd;
    if (out) *out = std::move(d);
    return true;
}

bool dib_Parse(const uint8_t *p, size_t n, DibInfo *out)
{
    DibInfo d;
    // The subtraction cannot wrap, because a header that parsed has its table end within n; the
    // order of the two tests matters for that.
    if (!dib_ParseHeader(p, n, &d) || d.stride * size_t(d.height) > n - d.bitsOffset) return false;
    if (out) *out = std::move(d);
    return true;
}

// Neither x nor y is checked, and bits must hold the whole image. In a bottom-up image ten rows
// high, y = 0 reads stored row 9.
uint32_t dib_Pixel(const DibInfo &d, const uint8_t *bits, int x, int y)
{
    int row = d.topDown ? y : d.height - 1 - y;
    const uint8_t *r = bits + size_t(row) * d.stride;
    // A table may be shorter than the depth allows, so an index past its end gives black instead
    // of a read beyond the palette.
    auto fromPal = [&](unsigned i) { return i < d.palette.size() ? d.palette[i] : 0u; };
    switch (d.bpp) {
    // The leftmost pixel sits in the highest bit: x = 10 is in byte 1, shifted down by 5.
    case 1: return fromPal((r[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return fromPal((r[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
    case 8: return fromPal(r[x]);
    case 16: {
        // Each five-bit part is scaled to the full byte range, so 31 becomes 255 and 16 becomes
        // 131.
        unsigned v = rd16(r + 2 * x); // five bits each of red, green and blue
        return uint32_t((v >> 10 & 31) * 255 / 31) << 16 | uint32_t((v >> 5 & 31) * 255 / 31) << 8 |
               uint32_t((v & 31) * 255 / 31);
    }
    case 24: return uint32_t(r[3 * x + 2]) << 16 | uint32_t(r[3 * x + 1]) << 8 | r[3 * x];
    default: return uint32_t(r[4 * x + 2]) << 16 | uint32_t(r[4 * x + 1]) << 8 | r[4 * x];
    }
}

// On failure px, w and h are left as they were, since nothing is written before the block has
// parsed.
bool dib_ToPixels(const uint8_t *p, size_t n, std::vector<uint32_t> &px, int *w, int *h)
{
    DibInfo d;
    if (!dib_Parse(p, n, &d)) return false;
    px.resize(size_t(d.width) * d.height);
    for (int y = 0; y < d.height; y++)
        for (int x = 0; x < d.width; x++)
            px[size_t(y) * d.width + x] = dib_Pixel(d, p + d.bitsOffset, x, y);
    *w = d.width;
    *h = d.height;
    return true;
}

/* ---------------------------------------------------------------------
 * Building a packed DIB
 * ------------------------------------------------------------------- */

void dib_PutRow(uint8_t *row, const uint32_t *px, int width, int bpp,
                const std::vector<uint32_t> &pal)
{
    // The palette search is linear, so each distinct colour is looked up once per row and
    // remembered until the row is done.
    std::unordered_map<uint32_t, int> cache;
    auto index = [&](uint32_t c) {
        auto it = cache.find(c);
        if (it != cache.end()) return it->second;
        int i = dib_Nearest(pal, c);
        cache.emplace(c, i);
        return i;
    };
    // The 1- and 4-bit cases only OR their bits in, so the row must start at zero; this also
    // clears the padding at its end.
    std::memset(row, 0, dib_Stride(width, bpp));
    for (int x = 0; x < width; x++) {
        uint32_t c = px[x] & 0xFFFFFF;
        switch (bpp) {
        // The index has to fit the depth, or its upper bits would spill into the neighbouring
        // pixel; dib_FromPixels cuts its palette for this reason.
        case 1: row[x >> 3] |= uint8_t(index(c) << (7 - (x & 7))); break;
        case 4: row[x >> 1] |= uint8_t(index(c) << ((x & 1) ? 0 : 4)); break;
        case 8: row[x] = uint8_t(index(c)); break;
        case 24:
            row[3 * x] = uint8_t(c);
            row[3 * x + 1] = uint8_t(c >> 8);
            row[3 * x + 2] = uint8_t(c >> 16);
            break;
        default:
            row[4 * x] = uint8_t(c);
            row[4 * x + 1] = uint8_t(c >> 8);
            row[4 * x + 2] = uint8_t(c >> 16);
            row[4 * x + 3] = 0;
            break;
        }
    }
}

// Returns an empty vector for a size or depth it refuses. Sixteen bits can be read by dib_Pixel
// but is not among the depths written here.
std::vector<uint8_t> dib_FromPixels(const uint32_t *px, int width, int height, int bpp,
                                    const std::vector<uint32_t> *palette)
{
    std::vector<uint8_t> v;
    if (width <= 0 || height <= 0 || width > DIB_MAX_SIDE || height > DIB_MAX_SIDE) return v;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return v;
    std::vector<uint32_t> pal;
    if (bpp <= 8) pal = palette && !palette->empty() ? *palette : dib_DefaultPalette(bpp);
    if (bpp <= 8 && pal.size() > (size_t(1) << bpp)) pal.resize(size_t(1) << bpp);
    size_t stride = dib_Stride(width, bpp);
    wr32(v, 40);
    wr32(v, (uint32_t)width);
    wr32(v, (uint32_t)height);
    wr16(v, 1);
    wr16(v, (uint16_t)bpp);
    wr32(v, 0);                         // no compression
    wr32(v, uint32_t(stride * height)); // image size
    wr32(v, 3780);                      // 96 pixels per inch, in pixels per metre
    wr32(v, 3780);
    // Zero stands for a full table, as dib_ParseHeader reads it back; a shorter palette must give
    // its count, or the reader would take pixel bytes for colours.
    wr32(v, bpp <= 8 && pal.size() < (1u << bpp) ? (uint32_t)pal.size() : 0);
    wr32(v, 0);
    for (uint32_t c : pal) {
        v.push_back(uint8_t(c));
        v.push_back(uint8_t(c >> 8));
        v.push_back(uint8_t(c >> 16));
        v.push_back(0);
    }
    // Kept as an offset, not a pointer, because the resize may move the buffer.
    size_t bits = v.size();
    v.resize(bits + stride * height);
    for (int y = 0; y < height; y++) // bottom-up rows
        dib_PutRow(v.data() + bits + size_t(height - 1 - y) * stride, px + size_t(y) * width, width,
                   bpp, pal);
    return v;
}

/* ---------------------------------------------------------------------
 * BMP files
 * ------------------------------------------------------------------- */

bool dib_WriteBmp(const char *path, const uint8_t *packed, size_t n)
{
    DibInfo d;
    if (!path || !dib_Parse(packed, n, &d)) return false;
    std::vector<uint8_t> h;
    wr16(h, 0x4D42);
    // The file header adds 14 bytes ahead of the packed block, so both the file size and the
    // offset of the bits grow by 14. An 8-bit image with a 40-byte header and full table has its
    // bits at 14 + 40 + 1024 = 1078.
    wr32(h, uint32_t(n + 14));
    wr16(h, 0);
    wr16(h, 0);
    wr32(h, uint32_t(d.bitsOffset + 14));
    h.insert(h.end(), packed, packed + n);
    return sfile_Save(path, h.data(), h.size()) == SF_OK;
}

namespace {

BOOL saveScreenshot(const char *path, BOOL png, BOOL withCursor)
{
    std::vector<uint8_t> bytes;
    // The picture is complete in memory before the save is called, so a failed capture never
    // reaches the file.
    return path && plat_screenshot_bytes(png, withCursor, &bytes) &&
           sfile_Save(path, bytes.data(), bytes.size()) == SF_OK;
}

} // namespace

BOOL plat_screenshot_bmp(const char *path, BOOL withCursor)
{
    return saveScreenshot(path, FALSE, withCursor);
}

BOOL plat_screenshot_png(const char *path, BOOL withCursor)
{
    return saveScreenshot(path, TRUE, withCursor);
}

// packed is assigned only once every check has passed, so a failed read leaves it alone. A null
// path becomes an empty name, which fails to open.
bool dib_ReadBmp(const char *path, std::vector<uint8_t> &packed)
{
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> all((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    // The least size covers the file header and a core header, which also makes the read of the
    // offset at byte 10 stay inside the file.
    if (all.size() < 14 + 12 || rd16(all.data()) != 0x4D42) return false;
    uint32_t off = rd32(all.data() + 10);
    DibInfo d;
    if (!dib_Parse(all.data() + 14, all.size() - 14, &d)) return false;
    // The bits may sit further on than the colour table ends; close the gap.
    if (off < 14 + d.bitsOffset || off > all.size()) return false;
    size_t bitsLen = d.stride * size_t(d.height);
    // dib_Parse measured the bits as if they followed the table directly; with a gap they end
    // later, so their real end is tested again.
    if (off + bitsLen > all.size()) return false;
    packed.assign(all.begin() + 14, all.begin() + 14 + (ptrdiff_t)d.bitsOffset);
    // Leaves out the gap and anything after the bits: with the table ending at 1078 and the bits
    // at 1100, 22 bytes are dropped and the bits start at bitsOffset again.
    packed.insert(packed.end(), all.begin() + off, all.begin() + off + (ptrdiff_t)bitsLen);
    return true;
}
