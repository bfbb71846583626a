// DIB calls: device-independent bitmaps drawn onto contexts, read from and
// written into bitmaps, palettes for them, and .bmp files.
#include "gdi2_int.h"
#include "win_part2.h"

#include <cstring>

namespace {

// The caller vouches for the header as the calls' contract says; we read no
// more than it describes.
const size_t kTrustedHeader = 40 + 256 * 4 + 216;

bool parseInfo(const void *info, DibInfo *d)
{
    return info && dib_ParseHeader((const uint8_t *)info, kTrustedHeader, d);
}

// Top-down 0x00RRGGBB pixels of a whole DIB.
std::vector<uint32_t> pixelsOf(const DibInfo &d, const void *bits)
{
    std::vector<uint32_t> px(size_t(d.width) * d.height);
    for (int y = 0; y < d.height; y++)
        for (int x = 0; x < d.width; x++)
            px[size_t(y) * d.width + x] = dib_Pixel(d, (const uint8_t *)bits, x, y);
    return px;
}

COLORREF toColorref(uint32_t rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

uint32_t fromColorref(COLORREF c)
{
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

// A memory context with a new bitmap holding these top-down pixels.
struct PixelSource {
    HDC dc = nullptr;
    HBITMAP bm = nullptr, old = nullptr;

    PixelSource(const std::vector<uint32_t> &px, int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        bm = CreateCompatibleBitmap(dc, w, h);
        if (!dc || !bm)
            return;
        old = SelectObject(dc, bm);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                SetPixel(dc, x, y, toColorref(px[size_t(y) * w + x]));
    }
    ~PixelSource()
    {
        if (dc && old)
            SelectObject(dc, old);
        if (bm)
            DeleteObject((HGDIOBJ)bm);
        if (dc)
            DeleteDC(dc);
    }
};

// The pixels of a bitmap, top-down, read through a memory context.
bool readBitmap(HBITMAP bm, std::vector<uint32_t> *px, int *w, int *h)
{
    BITMAP info{};
    if (!GetObject((HGDIOBJ)bm, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return false;
    HDC mem = CreateCompatibleDC(nullptr);
    if (!mem)
        return false;
    HBITMAP old = SelectObject(mem, bm);
    px->resize(size_t(info.bmWidth) * info.bmHeight);
    for (int y = 0; y < info.bmHeight; y++)
        for (int x = 0; x < info.bmWidth; x++)
            (*px)[size_t(y) * info.bmWidth + x] = fromColorref(GetPixel(mem, x, y));
    SelectObject(mem, old);
    DeleteDC(mem);
    *w = info.bmWidth;
    *h = info.bmHeight;
    return true;
}

// Writes a header for a bitmap of w x h at bpp into info (a colour table of
// the standard palette follows for 8 bits and less).
void fillInfo(BITMAPINFO *info, int w, int h, int bpp, const std::vector<uint32_t> &pal)
{
    BITMAPINFOHEADER &bh = info->bmiHeader;
    bh.biSize = 40;
    bh.biWidth = w;
    bh.biHeight = h;
    bh.biPlanes = 1;
    bh.biBitCount = (WORD)bpp;
    bh.biCompression = BI_RGB;
    bh.biSizeImage = DWORD(dib_Stride(w, bpp) * h);
    bh.biClrUsed = 0;
    uint8_t *table = (uint8_t *)info + 40;
    for (size_t i = 0; i < pal.size(); i++) {
        table[4 * i] = uint8_t(pal[i]);
        table[4 * i + 1] = uint8_t(pal[i] >> 8);
        table[4 * i + 2] = uint8_t(pal[i] >> 16);
        table[4 * i + 3] = 0;
    }
}

} // namespace

/* ---------------------------------------------------------------------
 * Drawing DIBs
 * ------------------------------------------------------------------- */

int StretchDIBits(HDC hdc, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy,
                  const void *bits, const BITMAPINFO *info, UINT usage, DWORD rop)
{
    DibInfo d;
    if (!hdc || !bits || !parseInfo(info, &d))
        return 0;
    std::vector<uint32_t> px = pixelsOf(d, bits);
    PixelSource src(px, d.width, d.height);
    if (!src.old)
        return 0;
    // For a bottom-up DIB the source origin counts from the bottom row.
    int top = d.topDown ? sy : d.height - sy - scy;
    if (!StretchBlt(hdc, x, y, cx, cy, src.dc, sx, top, scx, scy, rop))
        return 0;
    return scy;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, int cx, int cy, int sx, int sy, UINT startScan,
                      UINT lines, const void *bits, const BITMAPINFO *info, UINT usage)
{
    DibInfo d;
    if (!parseInfo(info, &d) || startScan != 0)
        return 0;
    return StretchDIBits(hdc, x, y, cx, cy, sx, sy, cx, cy, bits, info, usage, SRCCOPY) ? (int)lines
                                                                                       : 0;
}

/* ---------------------------------------------------------------------
 * Bitmaps and DIBs
 * ------------------------------------------------------------------- */

int GetDIBits(HDC hdc, HBITMAP bm, UINT startScan, UINT lines, LPVOID bits, BITMAPINFO *info,
              UINT usage)
{
    if (!info)
        return 0;
    std::vector<uint32_t> px;
    int w, h;
    if (!readBitmap(bm, &px, &w, &h))
        return 0;
    BITMAPINFOHEADER &bh = info->bmiHeader;
    if (bh.biSize != 40)
        return 0;
    int bpp = bh.biBitCount;
    if (bpp == 0) { // the caller asks for the bitmap's own format
        bpp = 24;
        bh.biBitCount = 24;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return 0;
    std::vector<uint32_t> pal = dib_DefaultPalette(bpp);
    fillInfo(info, w, h, bpp, pal);
    if (!bits)
        return h; // only the header, the colour table and the image size
    size_t stride = dib_Stride(w, bpp);
    UINT done = 0;
    for (UINT i = 0; i < lines && startScan + i < (UINT)h; i++, done++) {
        int row = h - 1 - int(startScan + i); // DIB rows count from the bottom
        dib_PutRow((uint8_t *)bits + size_t(i) * stride, px.data() + size_t(row) * w, w, bpp, pal);
    }
    return (int)done;
}

int SetDIBits(HDC hdc, HBITMAP bm, UINT startScan, UINT lines, const void *bits,
              const BITMAPINFO *info, UINT usage)
{
    DibInfo d;
    if (!bits || !parseInfo(info, &d) || startScan != 0)
        return 0;
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem)
        return 0;
    HBITMAP old = SelectObject(mem, bm);
    int r = old ? StretchDIBits(mem, 0, 0, d.width, d.height, 0, 0, d.width, d.height, bits, info,
                                usage, SRCCOPY)
                : 0;
    if (old)
        SelectObject(mem, old);
    DeleteDC(mem);
    return r ? (int)std::min<UINT>(lines, (UINT)d.height) : 0;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *header, DWORD init, const void *bits,
                       const BITMAPINFO *info, UINT usage)
{
    DibInfo d;
    if (!parseInfo(header, &d))
        return nullptr;
    HBITMAP bm = CreateCompatibleBitmap(hdc, d.width, d.height);
    if (bm && (init & CBM_INIT) && bits && info)
        SetDIBits(hdc, bm, 0, (UINT)d.height, bits, info, usage);
    return bm;
}

/* ---------------------------------------------------------------------
 * Files
 * ------------------------------------------------------------------- */

HGLOBAL plat_read_dib_file(LPCSTR path)
{
    std::vector<uint8_t> packed;
    if (!dib_ReadBmp(path, packed))
        return nullptr;
    HGLOBAL h = GlobalAlloc(GHND, (DWORD)packed.size());
    void *p = GlobalLock(h);
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    memcpy(p, packed.data(), packed.size());
    GlobalUnlock(h);
    return h;
}

BOOL plat_write_dib_file(LPCSTR path, HGLOBAL packedDib)
{
    const uint8_t *p = (const uint8_t *)GlobalLock(packedDib);
    if (!p)
        return FALSE;
    BOOL ok = dib_WriteBmp(path, p, GlobalSize(packedDib));
    GlobalUnlock(packedDib);
    return ok;
}
