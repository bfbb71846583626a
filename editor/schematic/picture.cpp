// Pictures of the circuit, the selection and the waveforms: copied to the
// clipboard, or written as placeable metafiles and BMP files.
#include "schematic/picture.h"

#include "model/binio.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/extent.h"
#include "schematic/devgeom.h"
#include "schematic/dib.h"
#include "schematic/repaint.h"
#include "schematic/schematic.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"
#include "schematic/wiredraw.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr int kFullUnitsPerInch = 1000;

/* ---- What is drawn --------------------------------------------------------- */

// The scroll offsets a picture is drawn without.
struct Offsets {
    int x, y, scope;
};

Offsets zeroOffsets()
{
    Offsets saved{View.XOffset, View.YOffset, View.ScopeYOffset};
    View.XOffset = View.YOffset = 0;
    return saved;
}

void restoreOffsets(const Offsets &saved)
{
    View.XOffset = saved.x;
    View.YOffset = saved.y;
    View.ScopeYOffset = saved.scope;
}

// The circuit picture: from the sheet's origin to the right and bottom of
// the circuit's (or the selection's) bounding box with its margin.
SIZE circuitArea(int what)
{
    int left, top, right, bottom;
    CircuitExtent(what == picSelection, &left, &top, &right, &bottom);
    return SIZE{right, bottom};
}

SIZE clientArea(HWND window)
{
    RECT r{0, 0, 0, 0};
    if (window) GetClientRect(window, &r);
    return SIZE{r.right, r.bottom};
}

void drawCircuitPicture(HDC dc, int what)
{
    if (what == picSelection) {
        DrawSelectedText(dc, true, dmNormal);
        DrawSelectedWires(dc, dmNormal);
        DrawSelectedObjects(dc, dmNormal);
    } else {
        ShowText(dc, Print.DoMetaStuff);
        DrawObjectList(dc, dmNormal);
        DrawWireList(dc, dmNormal);
    }
}

// The waveforms: the waveform display, else in analog mode the graph of the
// current plot window.
void drawWaveformPicture(HDC dc, bool analog, HWND source, int metafile)
{
    if (!analog) {
        SheetHooks.digital.drawWaveDisplay(dc);
        return;
    }
    RECT area{0, 0, 0, 0};
    if (source) GetClientRect(source, &area);
    SheetHooks.analog.drawPlotGrid(WaveformPlotIndex(), dc, area, metafile, 0);
}

// The window the waveforms are copied from, with whether they are analog
// plots; null when no waveforms are shown.
HWND copiedWaveforms(bool *analog)
{
    *analog = Settings.fAnalogMode && Settings.AnalogWaves;
    if (*analog) return SheetHooks.analog.plotWindow(WaveformPlotIndex());
    if (Settings.Waves && ModelHooks.digital.scopeRecordCount() > 0)
        return ModelHooks.digital.waveWindow();
    return nullptr;
}

/* ---- Drawing contexts ------------------------------------------------------ */

// A memory metafile with the picture's isotropic mapping, one logical unit a
// world unit.
HDC beginMetafile(SIZE size)
{
    HDC dc = CreateMetaFile(nullptr);
    if (!dc) return nullptr;
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExt(dc, size.cx, size.cy);
    SetViewportExt(dc, size.cx, size.cy);
    SetViewportOrg(dc, 0, 0);
    return dc;
}

// A memory context like the window's with a white bitmap of the picture's
// size selected, one unit a pixel.
struct BitmapCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr, old = nullptr;
};

bool beginBitmap(HDC like, SIZE size, BitmapCanvas *c)
{
    c->dc = CreateCompatibleDC(like);
    c->bitmap = c->dc ? CreateCompatibleBitmap(like, size.cx, size.cy) : nullptr;
    if (!c->bitmap) return false;
    c->old = SelectObject(c->dc, c->bitmap);
    SetMapMode(c->dc, MM_TEXT);
    PatBlt(c->dc, 0, 0, size.cx, size.cy, WHITENESS);
    return true;
}

// Deselects the bitmap and deletes the context; the bitmap is returned, or
// deleted when not kept.
HBITMAP endBitmap(BitmapCanvas *c, bool keep)
{
    if (c->old) SelectObject(c->dc, c->old);
    if (c->dc) DeleteDC(c->dc);
    HBITMAP bitmap = c->bitmap;
    if (!keep && bitmap) DeleteObject(bitmap);
    *c = BitmapCanvas{};
    return keep ? bitmap : nullptr;
}

// The bitmap of a picture: at 100 %, or, for a circuit too large for the
// largest bitmap the window layer makes, at the largest of 50 %, 25 %, ...
// that it makes, with the sheet mapping of that scale. False when none.
bool beginPictureBitmap(HDC like, SIZE size, bool circuit, BitmapCanvas *c)
{
    for (int scale = 100; scale >= 1; scale /= 2) {
        SIZE scaled{std::max<LONG>(1, size.cx * scale / 100),
                    std::max<LONG>(1, size.cy * scale / 100)};
        if (beginBitmap(like, scaled, c)) {
            if (scale != 100) SheetMapping(c->dc, scale);
            return true;
        }
        endBitmap(c, false);
        if (!circuit) break;
    }
    return false;
}

// The clipboard block of a recorded metafile: the isotropic mode, the
// picture's size in world units and a copy of the metafile.
HGLOBAL metafilePicture(HMETAFILE metafile, SIZE size)
{
    HMETAFILE copy = metafile ? CopyMetaFile(metafile, nullptr) : nullptr;
    HGLOBAL block = copy ? GlobalAlloc(GHND, sizeof(METAFILEPICT)) : nullptr;
    auto *pict = static_cast<METAFILEPICT *>(GlobalLock(block));
    if (!pict) {
        if (block) GlobalFree(block);
        if (copy) DeleteMetaFile(copy);
        return nullptr;
    }
    *pict = METAFILEPICT{MM_ISOTROPIC, (int)size.cx, (int)size.cy, copy};
    GlobalUnlock(block);
    return block;
}

// Frees clipboard data the clipboard did not take.
void freeClipData(UINT format, HANDLE data)
{
    if (format == CF_BITMAP) {
        DeleteObject(static_cast<HGDIOBJ>(data));
        return;
    }
    auto block = static_cast<HGLOBAL>(data);
    if (format == CF_METAFILEPICT)
        if (auto *pict = static_cast<METAFILEPICT *>(GlobalLock(block))) {
            DeleteMetaFile(pict->hMF);
            GlobalUnlock(block);
        }
    GlobalFree(block);
}

// Puts the data on the clipboard in place of what it held; a clipboard that
// cannot be opened is reported and the data freed.
bool putOnClipboard(HWND owner, UINT format, HANDLE data)
{
    if (!OpenClipboard(owner)) {
        freeClipData(format, data);
        DisplayMessage(msgClipboardBusy, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    EmptyClipboard();
    bool taken = SetClipboardData(format, data) != nullptr;
    CloseClipboard();
    if (!taken) {
        freeClipData(format, data);
        DisplayMessage(msgNoMemory, MB_OK | MB_ICONEXCLAMATION);
    }
    return taken;
}

/* ---- The copy's picture ---------------------------------------------------- */

// Draws the copy's picture in the format and gives the clipboard data for
// it, or null when the picture block cannot be made.
HANDLE copyPicture(int format, HDC window, SIZE size, int what, int waveforms, bool analog,
                   HWND source)
{
    auto draw = [&](HDC dc) {
        if (waveforms)
            drawWaveformPicture(dc, analog, source, Print.DoMetaStuff);
        else
            drawCircuitPicture(dc, what);
    };
    if (format == 1) {
        Print.DoMetaStuff = 1;
        HDC dc = beginMetafile(size);
        if (!dc) return nullptr;
        draw(dc);
        HMETAFILE metafile = CloseMetaFile(dc);
        HGLOBAL pict = metafilePicture(metafile, size);
        if (metafile) DeleteMetaFile(metafile);
        return pict;
    }
    BitmapCanvas canvas;
    if (!beginPictureBitmap(window, size, !waveforms, &canvas)) return nullptr;
    draw(canvas.dc);
    HBITMAP bitmap = endBitmap(&canvas, true);
    if (format == 2) return bitmap;
    HGLOBAL dib = DIBFROMBITMAP(bitmap, 0, 0, nullptr);
    DeleteObject(bitmap);
    return dib;
}

UINT clipFormat(int format)
{
    return format == 1 ? CF_METAFILEPICT : format == 2 ? CF_BITMAP : CF_DIB;
}

/* ---- Files ----------------------------------------------------------------- */

// Saves a header and a body as the whole of a file; on any failure nothing
// of it stays and what was at the path is kept, and *reason (when given)
// says why.
bool writePictureFile(const char *path, const ImageWriter &header, const void *body,
                      uint32_t bodySize, std::string *reason)
{
    int16_t ref = 0;
    OSErr err = FSOpenTemp(path, &ref, reason);
    if (err) return false;
    err = FSWrite(ref, (int32_t)header.bytes.size(), header.bytes.data());
    if (!err && bodySize) err = FSWrite(ref, (int32_t)bodySize, body);
    return FSCommitTemp(ref, err, reason) == noErr;
}

// Says the picture file at path was not written; after a save that failed,
// with its reason.
void reportUnwritten(const char *path, const std::string &reason)
{
    if (!reason.empty())
        DisplayMessage(msgPictureNotSaved, MB_OK | MB_ICONEXCLAMATION, path, reason.c_str());
    else
        DisplayMessage(msgPictureNotWritten, MB_OK | MB_ICONEXCLAMATION, path);
}

// Pixels per inch of a window's context.
POINT windowDpi(HWND window)
{
    HDC dc = GetDC(window);
    POINT dpi{GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)};
    ReleaseDC(window, dc);
    return dpi;
}

// The picture a file is written of: the window's client area for waveforms,
// else the circuit area.
SIZE exportArea(HWND window, int what, int waveforms)
{
    return waveforms ? clientArea(window) : circuitArea(what);
}

// Draws a file's picture: the circuit with the scroll offsets at 0, or the
// waveforms (the waveform display while its window is on, scrolled to its
// top for a metafile; else the graph of the current plot window in analog
// mode; else nothing).
void drawExport(HDC dc, HWND window, int what, int waveforms, int metafile)
{
    if (!waveforms) {
        Offsets saved = zeroOffsets();
        drawCircuitPicture(dc, what);
        restoreOffsets(saved);
    } else if (Settings.Waves) {
        int scope = View.ScopeYOffset;
        if (metafile) View.ScopeYOffset = 0;
        SheetHooks.digital.drawWaveDisplay(dc);
        View.ScopeYOffset = scope;
    } else if (Settings.fAnalogMode) {
        drawWaveformPicture(dc, true, window, metafile);
    }
}

} // namespace

/* ---------------------------------------------------------------------------
 * Copy to the clipboard
 * ------------------------------------------------------------------------- */

int DoCopy(int what, int waveforms)
{
    if (!waveforms) EndTextEdit();
    bool analog = false;
    HWND source = nullptr;
    SIZE size;
    if (waveforms) {
        source = copiedWaveforms(&analog);
        if (!source) {
            DisplayMessage(msgNoWaveforms, MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        size = clientArea(source);
    } else {
        size = circuitArea(what);
    }
    Offsets saved =
        waveforms ? Offsets{View.XOffset, View.YOffset, View.ScopeYOffset} : zeroOffsets();
    HDC window;
    GetaDC(Sheet.MainWnd, &window);
    int format =
        Print.DesiredClipType == 1 || Print.DesiredClipType == 2 ? Print.DesiredClipType : 0;
    HANDLE data = copyPicture(format, window, size, what, waveforms, analog, source);
    ReleaseDC(Sheet.MainWnd, window);
    restoreOffsets(saved);
    Print.DoMetaStuff = 0;
    if (!data) {
        DisplayMessage(msgNoMemory, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (!putOnClipboard(Sheet.MainWnd, clipFormat(format), data)) return 0;
    if (waveforms) return DisplayMessage(msgWavesCopied, MB_OK);
    if (what == picCircuit) return DisplayMessage(msgCircuitCopied, MB_OK);
    return 0;
}

/* ---------------------------------------------------------------------------
 * Metafile export
 * ------------------------------------------------------------------------- */

PlaceableBounds PlaceableBoundsOf(int width, int height, int dpiX, int dpiY)
{
    // The bounds are signed 16-bit: a picture wider or higher than 32767
    // units at 1000 units per inch takes fewer units per inch.
    int64_t units = kFullUnitsPerInch;
    if (dpiX > 0 && width > 0) units = std::min<int64_t>(units, 32767LL * dpiX / width);
    if (dpiY > 0 && height > 0) units = std::min<int64_t>(units, 32767LL * dpiY / height);
    units = std::max<int64_t>(units, 1);
    PlaceableBounds b;
    b.unitsPerInch = (int)units;
    b.right = dpiX > 0 ? (int)((int64_t)width * units / dpiX) : 0;
    b.bottom = dpiY > 0 ? (int)((int64_t)height * units / dpiY) : 0;
    return b;
}

bool SaveMetaFile(const char *path, HMETAFILE metafile, int right, int bottom, int unitsPerInch,
                  std::string *reason)
{
    if (reason) reason->clear();
    HGLOBAL bits = metafile ? GetMetaFileBits(metafile) : nullptr;
    const void *body = bits ? GlobalLock(bits) : nullptr;
    if (!body) return false;
    ImageWriter w;
    w.i32((int32_t)kPlaceableKey);
    w.i16(0); // handle
    w.i16(0); // left
    w.i16(0); // top
    w.i16((int16_t)right);
    w.i16((int16_t)bottom);
    w.i16((int16_t)unitsPerInch);
    w.i32(0); // reserved
    int16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum = (int16_t)(sum ^ getI16(&w.bytes[i]));
    w.i16(sum);
    bool ok = writePictureFile(path, w, body, GlobalSize(bits), reason);
    GlobalUnlock(bits);
    return ok;
}

void SaveMetaFileCircuit(HWND window, int what, int waveforms)
{
    FileReply reply{};
    SetReplyPath(&reply, "*.WMF");
    if (!ModelHooks.app.getFile(window, &reply, "Metafile (*.wmf)|*.wmf|", msgSaveMetafile, false,
                                false))
        return;
    SIZE size = exportArea(window, what, waveforms);
    POINT dpi = windowDpi(window);
    PlaceableBounds bounds = PlaceableBoundsOf(size.cx, size.cy, dpi.x, dpi.y);
    HDC dc = beginMetafile(size);
    if (!dc) {
        reportUnwritten(reply.path, "");
        return;
    }
    if (!waveforms) Print.DoMetaStuff = 1;
    drawExport(dc, window, what, waveforms, 1);
    HMETAFILE metafile = CloseMetaFile(dc);
    std::string why;
    if (!SaveMetaFile(reply.path, metafile, bounds.right, bounds.bottom, bounds.unitsPerInch, &why))
        reportUnwritten(reply.path, why);
    if (metafile) DeleteMetaFile(metafile);
    Print.DoMetaStuff = 0;
}

/* ---------------------------------------------------------------------------
 * Bitmap export
 * ------------------------------------------------------------------------- */

bool WRITEDIB(const char *path, HGLOBAL dib, std::string *reason)
{
    if (reason) reason->clear();
    const auto *p = dib ? static_cast<const uint8_t *>(GlobalLock(dib)) : nullptr;
    if (!p) return false;
    uint32_t size = GlobalSize(dib);
    bool ok = false;
    if (DIBFitsBlock(p, size)) {
        ImageWriter w;
        w.i16(0x4D42); // "BM"
        w.i32((int32_t)(size + 14));
        w.i16(0);
        w.i16(0);
        w.i32((int32_t)((uint32_t)getI32(p) + PALETTESIZE(p) + 14));
        ok = writePictureFile(path, w, p, size, reason);
    }
    GlobalUnlock(dib);
    return ok;
}

void SaveDIBCircuit(HWND window, int what, int waveforms)
{
    FileReply reply{};
    // The name field starts with the pattern of the first file type offered.
    SetReplyPath(&reply, "*.bmp");
    if (!ModelHooks.app.getFile(window, &reply, "Bitmap (*.bmp)|*.bmp|DIB (*.dib)|*.dib|",
                                msgSaveDib, false, false))
        return;
    SIZE size = exportArea(window, what, waveforms);
    HDC windowDC = GetDC(window);
    BitmapCanvas canvas;
    bool drawn = beginPictureBitmap(windowDC, size, !waveforms, &canvas);
    if (drawn) drawExport(canvas.dc, window, what, waveforms, 0);
    HBITMAP bitmap = endBitmap(&canvas, true);
    ReleaseDC(window, windowDC);
    HGLOBAL dib = drawn ? DIBFROMBITMAP(bitmap, 0, 0, nullptr) : nullptr;
    if (bitmap) DeleteObject(bitmap);
    std::string why;
    if (!dib)
        DisplayMessage(msgNoMemory, MB_OK | MB_ICONEXCLAMATION);
    else if (!WRITEDIB(reply.path, dib, &why))
        reportUnwritten(reply.path, why);
    if (dib) GlobalFree(dib);
}
