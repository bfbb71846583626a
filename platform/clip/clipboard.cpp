// The clipboard: one set of formats held in the process, owned data freed
// when the clipboard is emptied, text and pictures offered to the desktop's.
#include "plat_objects.h"
#include "plat_start.h"
#include "win_services.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct ClipEntry {
    UINT format;
    HANDLE data;
};

std::vector<ClipEntry> g_entries;
bool g_open = false;
HWND g_openBy = nullptr;
HWND g_owner = nullptr;

void freeData(UINT format, HANDLE data)
{
    if (!data) return;
    switch (format) {
    case CF_BITMAP:
    case CF_PALETTE: DeleteObject((HGDIOBJ)data); break;
    case CF_METAFILEPICT: {
        auto *mfp = (METAFILEPICT *)GlobalLock((HGLOBAL)data);
        if (mfp) {
            DeleteMetaFile(mfp->hMF);
            GlobalUnlock((HGLOBAL)data);
        }
        GlobalFree((HGLOBAL)data);
        break;
    }
    default: GlobalFree((HGLOBAL)data); break;
    }
}

ClipEntry *find(UINT format)
{
    for (ClipEntry &e : g_entries)
        if (e.format == format) return &e;
    return nullptr;
}

// The bits of a packed DIB of size bytes when the block holds the whole
// bitmap its header describes (colour table counted as the layer's DIB calls
// count it), else null: a header that claims more is never read past.
const uint8_t *wholeDibBits(const uint8_t *p, DWORD size)
{
    if (!p || size < sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPINFOHEADER h;
    memcpy(&h, p, sizeof h);
    int bpp = h.biBitCount;
    bool known = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    if (h.biSize != 40 || h.biPlanes != 1 || h.biCompression != BI_RGB || !known ||
        h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return nullptr;
    uint64_t colours = bpp <= 8
                           ? (h.biClrUsed && h.biClrUsed < (1u << bpp) ? h.biClrUsed : 1u << bpp)
                           : (h.biClrUsed <= 256 ? h.biClrUsed : 0);
    uint64_t stride = ((uint64_t)h.biWidth * bpp + 31) / 32 * 4;
    uint64_t rows = h.biHeight < 0 ? -(int64_t)h.biHeight : h.biHeight;
    uint64_t bitsAt = 40 + 4 * colours;
    return bitsAt + stride * rows <= size ? p + bitsAt : nullptr;
}

// A bitmap made from a packed DIB on the clipboard; none when the block does
// not hold the whole bitmap.
HANDLE bitmapFromDib(HGLOBAL dib)
{
    const auto *p = (const uint8_t *)GlobalLock(dib);
    if (!p) return nullptr;
    const uint8_t *bits = wholeDibBits(p, GlobalSize(dib));
    const auto *info = (const BITMAPINFO *)p;
    HBITMAP bm =
        bits ? CreateDIBitmap(nullptr, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS)
             : nullptr;
    GlobalUnlock(dib);
    return (HANDLE)bm;
}

// A packed 24-bit DIB made from a bitmap on the clipboard.
HANDLE dibFromBitmap(HBITMAP bm)
{
    BITMAP b{};
    if (!GetObject((HGDIOBJ)bm, sizeof b, &b)) return nullptr;
    DWORD image = DWORD(((b.bmWidth * 24 + 31) / 32) * 4 * b.bmHeight);
    HGLOBAL h = GlobalAlloc(GHND, 40 + image);
    auto *info = (BITMAPINFO *)GlobalLock(h);
    if (!info) {
        GlobalFree(h);
        return nullptr;
    }
    info->bmiHeader = BITMAPINFOHEADER{40, b.bmWidth, b.bmHeight, 1, 24, BI_RGB, image, 0, 0, 0, 0};
    int lines =
        GetDIBits(nullptr, bm, 0, (UINT)b.bmHeight, (uint8_t *)info + 40, info, DIB_RGB_COLORS);
    GlobalUnlock(h);
    if (lines != b.bmHeight) {
        GlobalFree(h);
        return nullptr;
    }
    return (HANDLE)h;
}

// A metafile picture drawn into a white bitmap at its own size (extents in
// 0.01 mm for the scalable modes, in the mode's units otherwise), for the
// desktop's clipboard; null when it has no size.
HBITMAP bitmapFromPicture(HGLOBAL pict)
{
    auto *mfp = (const METAFILEPICT *)GlobalLock(pict);
    if (!mfp) return nullptr;
    METAFILEPICT p = *mfp;
    GlobalUnlock(pict);
    HDC dc = CreateCompatibleDC(nullptr);
    POINT size{p.xExt, p.yExt};
    bool scalable = p.mm == MM_ANISOTROPIC || p.mm == MM_ISOTROPIC;
    if (scalable)
        size = POINT{LONG((long long)p.xExt * 96 / 2540), LONG((long long)p.yExt * 96 / 2540)};
    else {
        SetMapMode(dc, p.mm);
        LPtoDP(dc, &size, 1);
    }
    int w = std::abs(size.x), h = std::abs(size.y);
    HBITMAP bm =
        w > 0 && h > 0 && w <= 4096 && h <= 4096 ? CreateBitmap(w, h, 1, 32, nullptr) : nullptr;
    if (bm) {
        SetMapMode(dc, MM_TEXT);
        HGDIOBJ old = SelectObject(dc, (HGDIOBJ)bm);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        SetMapMode(dc, p.mm);
        if (scalable) SetViewportExt(dc, w, h);
        PlayMetaFile(dc, p.hMF);
        SelectObject(dc, old);
    }
    DeleteDC(dc);
    return bm;
}

// CF_BITMAP and CF_DIB stand in for each other, made when first asked for.
HANDLE synthesize(UINT format)
{
    ClipEntry *src = find(format == CF_BITMAP ? CF_DIB : format == CF_DIB ? CF_BITMAP : 0);
    if (!src || !src->data) return nullptr;
    HANDLE made =
        format == CF_BITMAP ? bitmapFromDib((HGLOBAL)src->data) : dibFromBitmap((HBITMAP)src->data);
    if (made) g_entries.push_back({format, made});
    return made;
}

} // namespace

// A new start of the layer: the data's handles went with the old one.
void clip_Start()
{
    for (const ClipEntry &e : g_entries)
        if (e.format != CF_BITMAP && e.format != CF_PALETTE) freeData(e.format, e.data);
    g_entries.clear();
    g_open = false;
    g_openBy = g_owner = nullptr;
}

BOOL OpenClipboard(HWND owner)
{
    if (g_open) return FALSE;
    g_open = true;
    g_openBy = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    if (!g_open) return FALSE;
    g_open = false;
    g_openBy = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!g_open) return FALSE;
    for (const ClipEntry &e : g_entries)
        freeData(e.format, e.data);
    g_entries.clear();
    g_owner = g_openBy;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    if (!g_open || format == 0) return nullptr;
    if (ClipEntry *e = find(format)) {
        if (e->data != data) freeData(e->format, e->data);
        e->data = data;
    } else
        g_entries.push_back({format, data});
    if (format == CF_BITMAP && data) plat_desktop_clip_bitmap_out((HBITMAP)data);
    HBITMAP picture = !data                       ? nullptr
                      : format == CF_DIB          ? (HBITMAP)bitmapFromDib((HGLOBAL)data)
                      : format == CF_METAFILEPICT ? bitmapFromPicture((HGLOBAL)data)
                                                  : nullptr;
    if (picture) {
        plat_desktop_clip_bitmap_out(picture);
        DeleteObject((HGDIOBJ)picture);
    }
    if (format == CF_TEXT && data) {
        const char *text = (const char *)GlobalLock((HGLOBAL)data);
        if (text) {
            size_t n = GlobalSize((HGLOBAL)data);
            plat_desktop_clip_text_out(std::string(text, strnlen(text, n)).c_str());
            GlobalUnlock((HGLOBAL)data);
        }
    }
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    if (!g_open) return nullptr;
    if (ClipEntry *e = find(format)) return e->data;
    if (format == CF_OEMTEXT)
        if (ClipEntry *e = find(CF_TEXT)) return e->data;
    if (HANDLE made = synthesize(format)) return made;
    // Text another program put on the desktop's clipboard, while ours is empty.
    std::string text;
    if ((format == CF_TEXT || format == CF_OEMTEXT) && g_entries.empty() &&
        plat_desktop_clip_text_in(&text)) {
        HGLOBAL h = GlobalAlloc(GHND, DWORD(text.size() + 1));
        if (char *p = (char *)GlobalLock(h)) {
            memcpy(p, text.c_str(), text.size() + 1);
            GlobalUnlock(h);
            g_entries.push_back({CF_TEXT, h});
            return h;
        }
    }
    return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    return find(format) != nullptr || (format == CF_OEMTEXT && find(CF_TEXT)) ||
           (format == CF_BITMAP && find(CF_DIB)) || (format == CF_DIB && find(CF_BITMAP));
}

int CountClipboardFormats()
{
    return (int)g_entries.size();
}

UINT EnumClipboardFormats(UINT format)
{
    if (!g_open) return 0;
    if (format == 0) return g_entries.empty() ? 0 : g_entries[0].format;
    for (size_t i = 0; i + 1 < g_entries.size(); i++)
        if (g_entries[i].format == format) return g_entries[i + 1].format;
    return 0;
}

HWND GetClipboardOwner()
{
    return g_owner;
}
HWND GetOpenClipboardWindow()
{
    return g_open ? g_openBy : nullptr;
}

UINT RegisterClipboardFormat(LPCSTR name)
{
    return plat_register_name(name);
}

int GetClipboardFormatName(UINT format, LPSTR buf, int size)
{
    const char *n = plat_registered_name(format);
    if (!n || !buf || size <= 0) return 0;
    int k = (int)std::min(strlen(n), size_t(size - 1));
    memcpy(buf, n, k);
    buf[k] = 0;
    return k;
}
