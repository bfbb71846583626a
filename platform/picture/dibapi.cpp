// DIB calls: device-independent bitmaps drawn onto contexts, read from and
// written into bitmaps, palettes for them, and .bmp files.
#include "picture_int.h"
#include "plat_objects.h"
#include "win_services.h"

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

// A memory context with a new bitmap holding these top-down pixels.
struct PixelSource {
    HDC dc = nullptr;
    HBITMAP bm = nullptr, old = nullptr;

    PixelSource(const std::vector<uint32_t> &px, int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        bm = CreateBitmap(w, h, 1, 32, px.data()); // the layer's pixels are 0x00RRGGBB
        if (dc && bm) old = SelectObject(dc, bm);
    }
    ~PixelSource()
    {
        if (dc && old) SelectObject(dc, old);
        if (bm) DeleteObject((HGDIOBJ)bm);
        if (dc) DeleteDC(dc);
    }
};

// The pixels of a bitmap, top-down.
bool readBitmap(HBITMAP bm, std::vector<uint32_t> *px, int *w, int *h)
{
    PlatGdiObj *o = plat_gdi(bm, GT_BITMAP);
    if (!o || o->bmp.w <= 0 || o->bmp.h <= 0 || o->bmp.px.empty()) return false;
    *px = o->bmp.px;
    *w = o->bmp.w;
    *h = o->bmp.h;
    return true;
}

// A DIB drawn into a metafile is recorded whole, header, colours and bits.
void recordStretchDib(HDC hdc, const DibInfo &d, const void *info, const void *bits, int x, int y,
                      int cx, int cy, int sx, int sy, int scx, int scy, UINT usage, DWORD rop)
{
    std::vector<uint8_t> dib((const uint8_t *)info, (const uint8_t *)info + d.bitsOffset);
    dib.insert(dib.end(), (const uint8_t *)bits, (const uint8_t *)bits + d.stride * d.height);
    if (dib.size() % 2) dib.push_back(0);
    std::vector<uint16_t> p{uint16_t(rop), uint16_t(rop >> 16), uint16_t(usage), uint16_t(scy),
                            uint16_t(scx), uint16_t(sy),        uint16_t(sx),    uint16_t(cy),
                            uint16_t(cx),  uint16_t(y),         uint16_t(x)};
    for (size_t i = 0; i < dib.size(); i += 2)
        p.push_back(uint16_t(dib[i] | dib[i + 1] << 8));
    mfr_Record(hdc, META_STRETCHDIB, p);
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
    if (!hdc || !bits || !parseInfo(info, &d)) return 0;
    if (mfr_IsRecording(hdc)) {
        recordStretchDib(hdc, d, info, bits, x, y, cx, cy, sx, sy, scx, scy, usage, rop);
        return scy;
    }
    std::vector<uint32_t> px = pixelsOf(d, bits);
    PixelSource src(px, d.width, d.height);
    if (!src.old) return 0;
    // For a bottom-up DIB the source origin counts from the bottom row.
    int top = d.topDown ? sy : d.height - sy - scy;
    if (!StretchBlt(hdc, x, y, cx, cy, src.dc, sx, top, scx, scy, rop)) return 0;
    return scy;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, int cx, int cy, int sx, int sy, UINT startScan,
                      UINT lines, const void *bits, const BITMAPINFO *info, UINT usage)
{
    DibInfo d;
    if (!parseInfo(info, &d) || startScan != 0) return 0;
    return StretchDIBits(hdc, x, y, cx, cy, sx, sy, cx, cy, bits, info, usage, SRCCOPY) ? (int)lines
                                                                                        : 0;
}

/* ---------------------------------------------------------------------
 * Bitmaps and DIBs
 * ------------------------------------------------------------------- */

int GetDIBits(HDC hdc, HBITMAP bm, UINT startScan, UINT lines, LPVOID bits, BITMAPINFO *info,
              UINT usage)
{
    if (!info) return 0;
    std::vector<uint32_t> px;
    int w, h;
    if (!readBitmap(bm, &px, &w, &h)) return 0;
    BITMAPINFOHEADER &bh = info->bmiHeader;
    if (bh.biSize != 40) return 0;
    int bpp = bh.biBitCount;
    if (bpp == 0) { // the caller asks for the bitmap's own format
        bpp = 24;
        bh.biBitCount = 24;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
    std::vector<uint32_t> pal = dib_DefaultPalette(bpp);
    fillInfo(info, w, h, bpp, pal);
    if (!bits) return h; // only the header, the colour table and the image size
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
    if (!bits || !parseInfo(info, &d) || startScan != 0) return 0;
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem) return 0;
    HBITMAP old = SelectObject(mem, bm);
    int r = old ? StretchDIBits(mem, 0, 0, d.width, d.height, 0, 0, d.width, d.height, bits, info,
                                usage, SRCCOPY)
                : 0;
    if (old) SelectObject(mem, old);
    DeleteDC(mem);
    return r ? (int)std::min<UINT>(lines, (UINT)d.height) : 0;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *header, DWORD init, const void *bits,
                       const BITMAPINFO *info, UINT usage)
{
    DibInfo d;
    if (!parseInfo(header, &d)) return nullptr;
    HBITMAP bm = CreateBitmap(d.width, d.height, 1, 32, nullptr); // the display's colours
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
    if (!dib_ReadBmp(path, packed)) return nullptr;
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
    if (!p) return FALSE;
    BOOL ok = dib_WriteBmp(path, p, GlobalSize(packedDib));
    GlobalUnlock(packedDib);
    return ok;
}
