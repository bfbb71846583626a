// Metafiles: handles over global memory blocks, files, copies, and playing
// the records back onto any device context.
#include "picture_int.h"
#include "win_services.h"

#include <cstring>

namespace {

// Turns metafile bytes into global memory handles and back, and replays their records onto a
// device context. A handle is the memory block itself under another type, so sizing, locking and
// freeing one go straight to the Global functions. newMetafile copies bytes into a block and
// mfh_Bytes copies them out again. Playback works on such a copy: mf_Parse checks it and lists its
// records, then playRecord draws them in order, sharing the Player's object table. The records
// point into the copied bytes, so that copy has to outlive them.
HGLOBAL blockOf(HMETAFILE mf)
{
    return (HGLOBAL)mf;
}

// A new block holding these bytes, as a metafile handle.
HMETAFILE newMetafile(const uint8_t *p, size_t n)
{
    // GHND asks for a movable, zeroed block, whose address is only good between GlobalLock and
    // GlobalUnlock. The handle stays valid afterwards and is what the caller gets.
    HGLOBAL h = GlobalAlloc(GHND, (DWORD)n);
    void *q = GlobalLock(h);
    if (!q) {
        GlobalFree(h);
        return nullptr;
    }
    memcpy(q, p, n);
    GlobalUnlock(h);
    return (HMETAFILE)h;
}

// The low word comes first. Both words pass through uint16_t because mf_Param is signed: 0x80FF,
// 0x0012 gives 0x001280FF, while a sign-extended first word would fill the upper half with ones.
COLORREF colorParam(const MfRecord &r, size_t i)
{
    return (COLORREF)(uint16_t)mf_Param(r, i) | (COLORREF)(uint16_t)mf_Param(r, i + 1) << 16;
}

// Raster operations are stored in the same order as colours: PATCOPY, 0x00F00021, is the words
// 0x0021, 0x00F0.
DWORD dwordParam(const MfRecord &r, size_t i)
{
    return colorParam(r, i);
}

// The object table of one playback. Create records carry no slot number; it follows from the order
// of creates and deletes, so slots must be handed out here exactly as mf_AddObject does while
// writing.
struct Player {
    HDC hdc;
    struct Slot {
        HGDIOBJ obj;
        bool used; // a slot can be used by an object we did not make
    };
    std::vector<Slot> objects;

    // Takes the lowest free slot. With slots 0 to 2 in use and 1 deleted, the next object gets 1
    // and the one after it gets 3. A null object takes a slot too.
    int addObject(HGDIOBJ obj)
    {
        for (size_t i = 0; i < objects.size(); i++)
            if (!objects[i].used) {
                objects[i] = {obj, true};
                return (int)i;
            }
        objects.push_back({obj, true});
        return (int)objects.size() - 1;
    }
    // Null means either a number outside the table or a slot whose object was not made; the caller
    // treats both as nothing to select.
    HGDIOBJ object(int i) const
    {
        return i >= 0 && size_t(i) < objects.size() ? objects[i].obj : nullptr;
    }
    // The slot is marked free but the table never shrinks, so the numbers of later slots hold.
    // Removing a slot twice does nothing more, since its object is null by then.
    void remove(int i)
    {
        if (i < 0 || size_t(i) >= objects.size()) return;
        if (objects[i].obj) DeleteObject(objects[i].obj);
        objects[i] = {nullptr, false};
    }
};

// A packed DIB that follows the fixed parameters of a bitmap record.
bool dibParam(const MfRecord &r, size_t firstWord, const BITMAPINFO **info, const void **bits)
{
    // Also keeps the subtraction below from wrapping when the record is shorter than its fixed
    // part.
    if (r.nParams <= firstWord) return false;
    // firstWord counts 16-bit words, hence the doubling. Both results point into the record's own
    // bytes and live no longer than they do.
    const uint8_t *p = r.params + 2 * firstWord;
    size_t n = (r.nParams - firstWord) * 2;
    DibInfo d;
    if (!dib_Parse(p, n, &d)) return false;
    *info = (const BITMAPINFO *)p;
    *bits = p + d.bitsOffset;
    return true;
}

// Parameters lie in the reverse order of the call's arguments, so the last argument is word 0 and
// a point is read as P(1), P(0). Words missing from a short record read as 0.
void playRecord(Player &pl, const MfRecord &r)
{
    HDC dc = pl.hdc;
    // Signed, so that a coordinate of -5 stays -5. Styles and flags are cast back to uint16_t
    // where they are used.
    auto P = [&](size_t i) { return (int)mf_Param(r, i); };
    switch (r.func) {
    case META_SETMAPMODE: SetMapMode(dc, P(0)); break;
    case META_SETWINDOWORG: SetWindowOrg(dc, P(1), P(0)); break;
    case META_SETWINDOWEXT: SetWindowExt(dc, P(1), P(0)); break;
    case META_SETVIEWPORTORG: SetViewportOrg(dc, P(1), P(0)); break;
    case META_SETVIEWPORTEXT: SetViewportExt(dc, P(1), P(0)); break;
    case META_OFFSETWINDOWORG: OffsetWindowOrg(dc, P(1), P(0)); break;
    case META_OFFSETVIEWPORTORG: OffsetViewportOrg(dc, P(1), P(0)); break;
    case META_SETBKCOLOR: SetBkColor(dc, colorParam(r, 0)); break;
    case META_SETTEXTCOLOR: SetTextColor(dc, colorParam(r, 0)); break;
    case META_SETBKMODE: SetBkMode(dc, P(0)); break;
    case META_SETROP2: SetROP2(dc, P(0)); break;
    case META_SETPOLYFILLMODE: SetPolyFillMode(dc, P(0)); break;
    case META_SETSTRETCHBLTMODE: SetStretchBltMode(dc, P(0)); break;
    case META_SETTEXTALIGN: SetTextAlign(dc, (UINT)(uint16_t)P(0)); break;
    case META_MOVETO: MoveTo(dc, P(1), P(0)); break;
    case META_LINETO: LineTo(dc, P(1), P(0)); break;
    case META_RECTANGLE: Rectangle(dc, P(3), P(2), P(1), P(0)); break;
    case META_ELLIPSE: Ellipse(dc, P(3), P(2), P(1), P(0)); break;
    case META_ROUNDRECT: RoundRect(dc, P(5), P(4), P(3), P(2), P(1), P(0)); break;
    case META_ARC: Arc(dc, P(7), P(6), P(5), P(4), P(3), P(2), P(1), P(0)); break;
    case META_PIE: Pie(dc, P(7), P(6), P(5), P(4), P(3), P(2), P(1), P(0)); break;
    case META_CHORD: Chord(dc, P(7), P(6), P(5), P(4), P(3), P(2), P(1), P(0)); break;
    // The colour fills words 0 and 1, which moves y to word 2 and x to word 3.
    case META_SETPIXEL: SetPixel(dc, P(3), P(2), colorParam(r, 0)); break;
    case META_FLOODFILL: FloodFill(dc, P(3), P(2), colorParam(r, 0)); break;
    // The fill type comes first here, so the colour starts at word 1 and the point is one word
    // further on than in META_FLOODFILL.
    case META_EXTFLOODFILL: ExtFloodFill(dc, P(4), P(3), colorParam(r, 1), (UINT)P(0)); break;
    case META_INTERSECTCLIPRECT: IntersectClipRect(dc, P(3), P(2), P(1), P(0)); break;
    case META_EXCLUDECLIPRECT: ExcludeClipRect(dc, P(3), P(2), P(1), P(0)); break;
    case META_SAVEDC: SaveDC(dc); break;
    case META_RESTOREDC: RestoreDC(dc, P(0)); break;
    case META_PATBLT: PatBlt(dc, P(5), P(4), P(3), P(2), dwordParam(r, 0)); break;
    case META_POLYGON:
    case META_POLYLINE: {
        int n = P(0);
        // Each point takes two words after the count, so 3 points need 7 words. Without this test
        // the missing points would be read as 0, 0 and drawn.
        if (n <= 0 || r.nParams < 1 + 2 * size_t(n)) break;
        std::vector<POINT> pts(n);
        for (int i = 0; i < n; i++)
            pts[i] = POINT{P(1 + 2 * i), P(2 + 2 * i)};
        if (r.func == META_POLYGON)
            Polygon(dc, pts.data(), n);
        else
            Polyline(dc, pts.data(), n);
        break;
    }
    case META_TEXTOUT: {
        int n = P(0);
        // Characters are packed two to a word and rounded up: 5 characters take 3 words, which
        // puts y at word 4 and x at word 5.
        size_t words = (size_t(n) + 1) / 2;
        if (n <= 0 || r.nParams < 1 + words + 2) break;
        const char *s = (const char *)(r.params + 2);
        TextOut(dc, P(2 + words), P(1 + words), s, n);
        break;
    }
    case META_EXTTEXTOUT: {
        int y = P(0), x = P(1), n = P(2), opts = P(3);
        // The rectangle's four words are stepped over to reach the string, which starts at word 4
        // without them and at word 8 with them.
        size_t at = 4 + ((opts & 0x0006) ? 4 : 0); // a clip or opaque rectangle
        if (n <= 0 || r.nParams < at + (size_t(n) + 1) / 2) break;
        TextOut(dc, x, y, (const char *)(r.params + 2 * at), n);
        break;
    }
    case META_CREATEPENINDIRECT: {
        // The width is stored as a whole point, x and y, so the colour starts at word 3.
        LOGPEN lp{(UINT)(uint16_t)P(0), POINT{P(1), P(2)}, colorParam(r, 3)};
        pl.addObject((HGDIOBJ)CreatePenIndirect(&lp));
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        LOGBRUSH lb{(UINT)(uint16_t)P(0), colorParam(r, 1), (LONG_PTR)(uint16_t)P(3)};
        pl.addObject((HGDIOBJ)CreateBrushIndirect(&lb));
        break;
    }
    case META_CREATEFONTINDIRECT: {
        LOGFONT lf{};
        lf.lfHeight = P(0);
        lf.lfWidth = P(1);
        lf.lfEscapement = P(2);
        lf.lfOrientation = P(3);
        lf.lfWeight = P(4);
        size_t bytes = r.nParams * 2;
        const uint8_t *b = r.params;
        // The five words above are bytes 0 to 9; the single-byte fields follow from byte 10. A
        // record that ends early gives 0 for the rest.
        auto byteAt = [&](size_t i) { return i < bytes ? b[i] : (uint8_t)0; };
        lf.lfItalic = byteAt(10);
        lf.lfUnderline = byteAt(11);
        lf.lfStrikeOut = byteAt(12);
        lf.lfCharSet = byteAt(13);
        lf.lfOutPrecision = byteAt(14);
        lf.lfClipPrecision = byteAt(15);
        lf.lfQuality = byteAt(16);
        lf.lfPitchAndFamily = byteAt(17);
        // Stops at the name's terminator, the record's end or one short of the array, so the zero
        // left by the initialiser always ends the name.
        for (size_t i = 0; i < LF_FACESIZE - 1 && 18 + i < bytes && b[18 + i]; i++)
            lf.lfFaceName[i] = (char)b[18 + i];
        pl.addObject((HGDIOBJ)CreateFontIndirect(&lf));
        break;
    }
    case META_CREATEPALETTE:
    case META_CREATEPATTERNBRUSH:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEREGION:
        // Objects we do not make still take their slot in the table, so that
        // the records after them select the right objects.
        pl.addObject(nullptr);
        break;
    case META_SELECTOBJECT:
        // A slot without an object leaves the previous selection in place.
        if (HGDIOBJ o = pl.object(P(0))) SelectObject(dc, o);
        break;
    case META_DELETEOBJECT: pl.remove(P(0)); break;
    case META_STRETCHDIB: {
        const BITMAPINFO *bi;
        const void *bits;
        // The bitmap starts after 11 words: two for the raster operation, one for the colour usage
        // and eight for the two rectangles.
        if (dibParam(r, 11, &bi, &bits))
            StretchDIBits(dc, P(10), P(9), P(8), P(7), P(6), P(5), P(4), P(3), bits, bi, (UINT)P(2),
                          dwordParam(r, 0));
        break;
    }
    case META_DIBSTRETCHBLT: {
        const BITMAPINFO *bi;
        const void *bits;
        // Without a usage word the bitmap starts one word earlier, and its colour table is taken
        // as RGB.
        if (dibParam(r, 10, &bi, &bits))
            StretchDIBits(dc, P(9), P(8), P(7), P(6), P(5), P(4), P(3), P(2), bits, bi,
                          DIB_RGB_COLORS, dwordParam(r, 0));
        break;
    }
    case META_DIBBITBLT: {
        const BITMAPINFO *bi;
        const void *bits;
        // This record has no source size, so the destination's width and height are passed for
        // both and the bitmap is drawn unscaled.
        if (dibParam(r, 8, &bi, &bits))
            StretchDIBits(dc, P(7), P(6), P(5), P(4), P(3), P(2), P(5), P(4), bits, bi,
                          DIB_RGB_COLORS, dwordParam(r, 0));
        break;
    }
    default: break; // records we do not draw are skipped
    }
}

} // namespace

/* ---------------------------------------------------------------------
 * Handles and files
 * ------------------------------------------------------------------- */

HGLOBAL GetMetaFileBits(HMETAFILE mf)
{
    // The very block is handed over, not a copy, so it may be freed only once, under either name.
    return GlobalSize(blockOf(mf)) ? blockOf(mf) : nullptr;
}

// The block becomes the metafile, and DeleteMetaFile will free it. Its contents are not examined
// until something parses them, such as PlayMetaFile.
HMETAFILE SetMetaFileBits(HGLOBAL bits)
{
    return GlobalSize(bits) ? (HMETAFILE)bits : nullptr;
}

// GlobalFree answers null when it succeeds.
BOOL DeleteMetaFile(HMETAFILE mf)
{
    return mf && GlobalFree(blockOf(mf)) == nullptr;
}

// Copies the block at its full size; bytes past the end record do no harm, because mf_Parse stops
// there.
bool mfh_Bytes(HMETAFILE mf, std::vector<uint8_t> *out)
{
    HGLOBAL h = blockOf(mf);
    DWORD n = GlobalSize(h);
    const uint8_t *p = (const uint8_t *)GlobalLock(h);
    if (!p) return false;
    out->assign(p, p + n);
    GlobalUnlock(h);
    return true;
}

HMETAFILE mfh_FromBytes(const std::vector<uint8_t> &bytes)
{
    return bytes.empty() ? nullptr : newMetafile(bytes.data(), bytes.size());
}

// Returns a memory metafile even when a file is written too. The bytes come by value because the
// type in byte 0 is changed for the file and set back for the handle. With a file name they must
// not be empty.
HMETAFILE mfh_Keep(std::vector<uint8_t> bytes, const char *fileName)
{
    if (fileName && *fileName) {
        bytes[0] = 2; // a disk metafile
        // A nonzero result is a failure, and then no handle is made.
        if (sfile_Save(fileName, bytes.data(), bytes.size())) return nullptr;
        bytes[0] = 1;
    }
    return mfh_FromBytes(bytes);
}

HMETAFILE CopyMetaFile(HMETAFILE mf, LPCSTR fileName)
{
    std::vector<uint8_t> bytes;
    // Parsed before anything is written, so a block that is not a metafile never reaches the file.
    if (!mfh_Bytes(mf, &bytes) || !mf_Parse(bytes.data(), bytes.size(), nullptr, nullptr))
        return nullptr;
    return mfh_Keep(std::move(bytes), fileName);
}

HMETAFILE GetMetaFile(LPCSTR fileName)
{
    std::vector<uint8_t> bytes;
    if (!mf_ReadFile(fileName, bytes)) return nullptr;
    return mfh_FromBytes(bytes);
}

/* ---------------------------------------------------------------------
 * Playing
 * ------------------------------------------------------------------- */

BOOL PlayMetaFile(HDC hdc, HMETAFILE mf)
{
    std::vector<uint8_t> bytes;
    MfHeader h;
    std::vector<MfRecord> recs;
    // Everything is checked before the first record plays, so a refused metafile leaves the
    // context untouched.
    if (!hdc || !mfh_Bytes(mf, &bytes) || !mf_Parse(bytes.data(), bytes.size(), &h, &recs))
        return FALSE;
    // The context comes back as it was: objects, mapping and colours.
    int saved = SaveDC(hdc);
    Player pl{hdc, {}};
    // Only saves reallocation; the table still grows if the header's count is too low.
    pl.objects.reserve(h.objects);
    for (const MfRecord &r : recs)
        playRecord(pl, r);
    // Must come before the deletions below: it puts the caller's pen, brush and font back, so the
    // metafile's own objects are no longer selected when they are deleted.
    RestoreDC(hdc, saved);
    for (size_t i = 0; i < pl.objects.size(); i++)
        pl.remove((int)i);
    return TRUE;
}
