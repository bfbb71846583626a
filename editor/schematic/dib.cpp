// Packed device-independent bitmaps: their colour tables and layout checks,
// made from bitmaps, taken from the clipboard and copied.
#include "schematic/dib.h"

#include "model/binio.h"
#include "model/message.h"
#include "model/resids.h"

#include <cstring>

namespace {

constexpr uint32_t kCoreHeader = 12, kInfoHeader = 40;
constexpr int32_t kMaxSide = 32767;

// The bytes of one row of bits, padded to a 32-bit boundary.
uint64_t rowBytes(uint64_t width, uint64_t bitCount)
{
    return (width * bitCount + 31) / 32 * 4;
}

// Bytes of the bits of the header's bitmap, or 0 when its fields make none:
// sides out of range, several planes, an unknown bit count or compression.
uint64_t imageBytes(const uint8_t *h)
{
    int64_t width, height;
    int planes, bits;
    if (getI32(h) == (int32_t)kCoreHeader) {
        width = (uint16_t)getI16(h + 4);
        height = (uint16_t)getI16(h + 6);
        planes = getI16(h + 8);
        bits = getI16(h + 10);
    } else {
        width = getI32(h + 4);
        height = getI32(h + 8);
        if (height < 0) height = -height; // a top-down bitmap
        planes = getI16(h + 12);
        bits = getI16(h + 14);
        if (getI32(h + 16) != BI_RGB) return 0;
    }
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || planes != 1) return 0;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
    return rowBytes((uint64_t)width, (uint64_t)bits) * (uint64_t)height;
}

// The colours a bit count can name; 256 for the direct-colour counts.
uint32_t mostColours(int bits)
{
    return bits <= 8 ? 1u << bits : 256u;
}

// A display context with the palette selected and realized, and the palette
// it replaced.
struct PaletteDC {
    HDC dc;
    HPALETTE old;
};

PaletteDC takePaletteDC(HPALETTE palette)
{
    HDC dc = GetDC(nullptr);
    HPALETTE old = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    return {dc, old};
}

void releasePaletteDC(const PaletteDC &p)
{
    if (p.old) SelectPalette(p.dc, p.old, FALSE);
    ReleaseDC(nullptr, p.dc);
}

// The header of step 1: the bitmap's size at the bit count (its own when 0).
bool headerOf(HBITMAP bitmap, WORD bitCount, BITMAPINFOHEADER *header)
{
    BITMAP bm{};
    if (!GetObject(bitmap, sizeof bm, &bm)) return false;
    *header = BITMAPINFOHEADER{};
    header->biSize = kInfoHeader;
    header->biWidth = bm.bmWidth;
    header->biHeight = bm.bmHeight;
    header->biPlanes = 1;
    header->biBitCount = bitCount ? bitCount : (WORD)(bm.bmPlanes * bm.bmBitsPixel);
    header->biCompression = BI_RGB;
    return true;
}

// Steps 2 to 5: the header and colour table first, then the block grown to
// hold the bits and filled. A movable block, unlocked; null on failure.
HGLOBAL packBitmap(HPALETTE palette, HBITMAP bitmap, const BITMAPINFOHEADER &header)
{
    if (!palette) palette = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
    DWORD tableEnd = header.biSize + PALETTESIZE(&header);
    HGLOBAL block = GlobalAlloc(GHND, tableEnd);
    auto *info = (BITMAPINFO *)GlobalLock(block);
    if (!info) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    PaletteDC pdc = takePaletteDC(palette);
    std::memcpy(info, &header, sizeof header);
    int height = (int)header.biHeight;
    bool ok = GetDIBits(pdc.dc, bitmap, 0, (UINT)height, nullptr, info, DIB_RGB_COLORS) != 0;
    if (ok && info->bmiHeader.biSizeImage == 0)
        info->bmiHeader.biSizeImage =
            (DWORD)(rowBytes((uint64_t)header.biWidth, header.biBitCount) * (uint64_t)height);
    DWORD image = info->bmiHeader.biSizeImage;
    GlobalUnlock(block);
    HGLOBAL grown = ok ? GlobalReAlloc(block, tableEnd + image, GMEM_MOVEABLE) : nullptr;
    if (grown) {
        block = grown;
        auto *p = (uint8_t *)GlobalLock(block);
        ok = p && GetDIBits(pdc.dc, bitmap, 0, (UINT)height, p + tableEnd, (BITMAPINFO *)p,
                            DIB_RGB_COLORS) != 0;
        if (p) GlobalUnlock(block);
    }
    releasePaletteDC(pdc);
    if (!grown || !ok) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

// The block of a locked pointer with its size; 0 when p is no block of ours.
uint32_t blockSizeOf(const void *p, HGLOBAL *block)
{
    *block = p ? GlobalHandle(p) : nullptr;
    return *block ? GlobalSize(*block) : 0;
}

} // namespace

/* ---------------------------------------------------------------------------
 * Colour tables and checks
 * ------------------------------------------------------------------------- */

WORD DIBNUMCOLORS(const void *header)
{
    const auto *h = static_cast<const uint8_t *>(header);
    int bits;
    if ((uint32_t)getI32(h) == kCoreHeader) {
        bits = getI16(h + 10);
    } else {
        uint32_t used = (uint32_t)getI32(h + 32);
        if (used != 0) return (WORD)used;
        bits = getI16(h + 14);
    }
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

WORD PALETTESIZE(const void *header)
{
    bool core = (uint32_t)getI32(static_cast<const uint8_t *>(header)) == kCoreHeader;
    return (WORD)(DIBNUMCOLORS(header) * (core ? 3 : 4));
}

bool DIBFitsBlock(const void *dib, uint32_t blockSize)
{
    const auto *h = static_cast<const uint8_t *>(dib);
    if (!h || blockSize < 4) return false;
    uint32_t headerSize = (uint32_t)getI32(h);
    if ((headerSize != kCoreHeader && headerSize != kInfoHeader) || blockSize < headerSize)
        return false;
    uint64_t image = imageBytes(h);
    if (image == 0) return false;
    int bits = getI16(h + (headerSize == kCoreHeader ? 10 : 14));
    if (headerSize == kInfoHeader && (uint32_t)getI32(h + 32) > mostColours(bits)) return false;
    return (uint64_t)headerSize + PALETTESIZE(h) + image <= blockSize;
}

/* ---------------------------------------------------------------------------
 * Made from bitmaps
 * ------------------------------------------------------------------------- */

HGLOBAL DIBFROMBITMAP(HBITMAP bitmap, DWORD, WORD bitCount, HPALETTE palette)
{
    BITMAPINFOHEADER header;
    if (!headerOf(bitmap, bitCount, &header)) return nullptr;
    return packBitmap(palette, bitmap, header);
}

uint8_t *BitmapToDIB(HPALETTE palette, HBITMAP bitmap, const BITMAPINFOHEADER *header)
{
    HGLOBAL block = packBitmap(palette, bitmap, *header);
    return block ? static_cast<uint8_t *>(GlobalLock(block)) : nullptr;
}

uint8_t *PasteDDB(HWND, HBITMAP bitmap)
{
    BITMAPINFOHEADER header;
    uint8_t *dib = nullptr;
    if (headerOf(bitmap, 0, &header)) {
        HPALETTE palette = IsClipboardFormatAvailable(CF_PALETTE)
                               ? (HPALETTE)GetClipboardData(CF_PALETTE)
                               : nullptr;
        dib = BitmapToDIB(palette, bitmap, &header);
    }
    if (!dib) DisplayMessage(msgBitmapNotCopied, MB_OK | MB_ICONEXCLAMATION);
    return dib;
}

/* ---------------------------------------------------------------------------
 * Copies
 * ------------------------------------------------------------------------- */

uint8_t *PasteDIB(HWND, HGLOBAL clip)
{
    const auto *source = static_cast<const uint8_t *>(GlobalLock(clip));
    uint8_t *copy = source ? DuplicateDIB(source) : nullptr;
    if (source) GlobalUnlock(clip);
    if (!copy) DisplayMessage(msgDibNotCopied, MB_OK | MB_ICONEXCLAMATION);
    return copy;
}

uint8_t *DuplicateDIB(const uint8_t *dib)
{
    HGLOBAL from;
    uint32_t size = blockSizeOf(dib, &from);
    if (!DIBFitsBlock(dib, size)) return nullptr;
    HGLOBAL block = GlobalAlloc(GHND, size);
    auto *copy = static_cast<uint8_t *>(GlobalLock(block));
    if (!copy) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    std::memcpy(copy, dib, size);
    return copy;
}

const uint8_t *GetDIBImagePtr(const uint8_t *dib, uint32_t blockSize)
{
    if (!DIBFitsBlock(dib, blockSize)) return nullptr;
    return dib + (uint32_t)getI32(dib) + PALETTESIZE(dib);
}

void FreeDIB(uint8_t *dib)
{
    HGLOBAL block;
    if (!blockSizeOf(dib, &block)) return;
    GlobalUnlock(block);
    GlobalFree(block);
}
