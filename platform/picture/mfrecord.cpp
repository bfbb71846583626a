// Metafile recording contexts: every call made on the context is written as
// a standard metafile record; objects selected into it become object records
// in the player's table, reused while they live and deleted when they die.
#include "picture_int.h"
#include "plat_objects.h"
#include "win_services.h"

#include <cstring>

namespace {

// Turns calls made on a context into metafile records. CreateMetaFile attaches an MfRecorder to a
// new context, hook receives calls by name and appends a record for those it knows, and
// CloseMetaFile finishes the bytes, frees recorder and context, and returns the metafile. Selected
// pens, brushes and fonts go through slotFor, which keeps a copy of the object's values beside its
// slot number, so an unchanged object is reused instead of being created again. The recorder's
// slots and the writer's must change together, or later selections name the wrong object.
struct MfSlot {
    HGDIOBJ handle = nullptr;
    PlatGdiType type{};
    LOGPEN pen{};
    LOGBRUSH brush{};
    LOGFONT font{};
    bool used = false;
};

// Belongs to the context through hookData from CreateMetaFile until CloseMetaFile deletes it.
struct MfRecorder {
    MfWriter w;
    std::string file;
    std::vector<MfSlot> slots;          // mirrors the writer's object table
    // -1 means that nothing of the kind has been selected during the recording. The fourth entry
    // stays -1, so kindIndex's answer for other types matches no slot.
    int selected[4] = {-1, -1, -1, -1}; // slot of the pen, brush, font
};

int kindIndex(PlatGdiType t)
{
    return t == GT_PEN ? 0 : t == GT_BRUSH ? 1 : t == GT_FONT ? 2 : 3;
}

// Compares values, because an equal handle is not proof enough: a handle can be given to a new
// object once the old one is deleted.
bool sameObject(const MfSlot &s, const PlatGdiObj &o)
{
    if (s.type != o.type) return false;
    switch (o.type) {
    case GT_PEN:
        return s.pen.lopnStyle == o.pen.lopnStyle && s.pen.lopnWidth.x == o.pen.lopnWidth.x &&
               s.pen.lopnColor == o.pen.lopnColor;
    case GT_BRUSH:
        return s.brush.lbStyle == o.brush.lbStyle && s.brush.lbColor == o.brush.lbColor &&
               s.brush.lbHatch == o.brush.lbHatch;
    // Includes the bytes after the face name's terminator; a difference there only costs another
    // create record.
    case GT_FONT: return memcmp(&s.font, &o.font, sizeof(LOGFONT)) == 0;
    default: return false;
    }
}

// Low word first, as colorParam and dwordParam read it.
void lohi(std::vector<uint16_t> &v, DWORD x)
{
    v.push_back(uint16_t(x));
    v.push_back(uint16_t(x >> 16));
}

void record(MfRecorder &r, uint16_t func, const std::vector<uint16_t> &p)
{
    mf_Record(r.w, func, p.data(), p.size());
}

void createRecord(MfRecorder &r, const PlatGdiObj &o)
{
    std::vector<uint16_t> p;
    switch (o.type) {
    case GT_PEN:
        // The 0 is the y of the width's point; without it the colour would not start at word 3,
        // where playRecord looks for it.
        p = {uint16_t(o.pen.lopnStyle), uint16_t(o.pen.lopnWidth.x), 0};
        lohi(p, o.pen.lopnColor);
        record(r, META_CREATEPENINDIRECT, p);
        break;
    case GT_BRUSH: {
        // Pattern brushes have no place in these records: their colour stands in.
        UINT style = o.brush.lbStyle == BS_PATTERN ? BS_SOLID : o.brush.lbStyle;
        p = {uint16_t(style)};
        lohi(p, o.brush.lbColor);
        p.push_back(uint16_t(o.brush.lbHatch));
        record(r, META_CREATEBRUSHINDIRECT, p);
        break;
    }
    case GT_FONT: {
        const LOGFONT &f = o.font;
        // Five words of measures, then eight single bytes packed in pairs with the first in the
        // low half: italic without underline gives 0x0001, and playRecord finds the 1 at byte 10.
        p = {uint16_t(f.lfHeight),
             uint16_t(f.lfWidth),
             uint16_t(f.lfEscapement),
             uint16_t(f.lfOrientation),
             uint16_t(f.lfWeight),
             uint16_t(f.lfItalic | f.lfUnderline << 8),
             uint16_t(f.lfStrikeOut | f.lfCharSet << 8),
             uint16_t(f.lfOutPrecision | f.lfClipPrecision << 8),
             uint16_t(f.lfQuality | f.lfPitchAndFamily << 8)};
        // The whole name array is written, two characters to a word. The uint8_t casts keep a
        // character above 0x7F from spreading its sign over its neighbour.
        for (int i = 0; i < LF_FACESIZE; i += 2)
            p.push_back(uint16_t((uint8_t)f.lfFaceName[i] | (uint8_t)f.lfFaceName[i + 1] << 8));
        record(r, META_CREATEFONTINDIRECT, p);
        break;
    }
    default: break;
    }
}

// Objects whose handles died (or now name something else) and that are not
// selected any more are deleted from the player's table.
void sweep(MfRecorder &r)
{
    for (size_t i = 0; i < r.slots.size(); i++) {
        MfSlot &s = r.slots[i];
        // A selected slot stays even if its handle has died, because the player still draws with
        // that object.
        if (!s.used || (int)i == r.selected[kindIndex(s.type)]) continue;
        PlatGdiObj *o = plat_gdi(s.handle, s.type);
        if (o && sameObject(s, *o)) continue;
        // The delete record frees the slot in the player and mf_FreeObject frees it in the writer.
        // Both are needed for the two tables to choose the same slot next.
        record(r, META_DELETEOBJECT, {uint16_t(i)});
        mf_FreeObject(r.w, (int)i);
        s.used = false;
    }
}

// Gives the slot holding this object, creating it in the record stream if there is none. Both the
// handle and the values have to match, so an object changed under the same handle gets a new slot.
int slotFor(MfRecorder &r, HGDIOBJ h, const PlatGdiObj &o)
{
    for (size_t i = 0; i < r.slots.size(); i++)
        if (r.slots[i].used && r.slots[i].handle == h && sameObject(r.slots[i], o)) return (int)i;
    // Sweeping before a slot is taken lets dead ones be used again: if slot 0 holds a dead pen
    // that is not selected, it is deleted and the new object gets 0. The delete record also has to
    // precede the create record.
    sweep(r);
    int slot = mf_AddObject(r.w);
    createRecord(r, o);
    // The writer hands out at most one slot past the end, so this grows the table by one.
    if ((size_t)slot >= r.slots.size()) r.slots.resize(slot + 1);
    MfSlot &s = r.slots[slot];
    s = MfSlot{h, o.type, o.pen, o.brush, o.font, true};
    return slot;
}

void select(MfRecorder &r, HGDIOBJ h, const PlatGdiObj &o)
{
    if (o.type != GT_PEN && o.type != GT_BRUSH && o.type != GT_FONT)
        return; // bitmaps, regions and palettes are not recorded
    int slot = slotFor(r, h, o);
    r.selected[kindIndex(o.type)] = slot;
    record(r, META_SELECTOBJECT, {uint16_t(slot)});
}

// Writes count, characters, y, x. "abc" at 10, 20 becomes 3, 0x6261, 0x0063, 20, 10; an odd last
// character is padded with a zero byte.
void text(MfRecorder &r, const LONG *a, const void *data, size_t n)
{
    std::string s((const char *)data, n);
    std::vector<uint16_t> p{uint16_t(s.size())};
    for (size_t i = 0; i < s.size(); i += 2)
        p.push_back(uint16_t((uint8_t)s[i] | (i + 1 < s.size() ? (uint8_t)s[i + 1] << 8 : 0)));
    p.push_back(uint16_t(a[1]));
    p.push_back(uint16_t(a[0]));
    record(r, META_TEXTOUT, p);
}

// n is in bytes, so it is divided into whole points. The count is the first word, and x precedes
// y, unlike in records that take a single point.
void points(MfRecorder &r, uint16_t func, const void *data, size_t n)
{
    size_t count = n / sizeof(POINT);
    std::vector<uint16_t> p{uint16_t(count)};
    const POINT *pts = (const POINT *)data;
    for (size_t i = 0; i < count; i++) {
        p.push_back(uint16_t(pts[i].x));
        p.push_back(uint16_t(pts[i].y));
    }
    record(r, func, p);
}

// A filled rectangle in the brush's colour: the brush is selected for a
// pattern copy and the context's own brush put back.
void brushRect(MfRecorder &r, HGDIOBJ brush, int x, int y, int cx, int cy)
{
    PlatGdiObj *o = (PlatGdiObj *)plat_handle_get((UINT_PTR)brush, PK_GDI);
    // Nothing is recorded for an empty rectangle, not even the brush selection.
    if (!o || o->type != GT_BRUSH || cx <= 0 || cy <= 0) return;
    int before = r.selected[1];
    // selected[1] still names the old brush while this looks for a slot, so sweep cannot delete
    // the brush that is put back below.
    select(r, brush, *o);
    std::vector<uint16_t> p;
    lohi(p, PATCOPY);
    p.insert(p.end(), {uint16_t(cy), uint16_t(cx), uint16_t(y), uint16_t(x)});
    record(r, META_PATBLT, p);
    // The old brush is selected again only if there was one and its slot differs from the one just
    // used.
    if (before >= 0 && before != r.selected[1]) {
        record(r, META_SELECTOBJECT, {uint16_t(before)});
        r.selected[1] = before;
    }
}

// Called with the operation's name, its arguments and, for points, text or a selected object,
// extra data. Arguments are written last first, the order playRecord expects. Names not listed
// leave no record.
void hook(PlatDC *dc, const char *op, const LONG *a, int n, const void *data, size_t nd)
{
    MfRecorder &r = *(MfRecorder *)dc->hookData;
    // Cuts an argument to 16 bits and gives 0 for one that was not passed.
    auto W = [&](int i) { return uint16_t(i < n ? a[i] : 0); };
    std::string o = op;
    if (o == "MoveTo")
        record(r, META_MOVETO, {W(1), W(0)});
    else if (o == "LineTo")
        record(r, META_LINETO, {W(1), W(0)});
    else if (o == "Polyline")
        points(r, META_POLYLINE, data, nd);
    else if (o == "Polygon")
        points(r, META_POLYGON, data, nd);
    else if (o == "Rectangle")
        record(r, META_RECTANGLE, {W(3), W(2), W(1), W(0)});
    else if (o == "Ellipse")
        record(r, META_ELLIPSE, {W(3), W(2), W(1), W(0)});
    else if (o == "RoundRect")
        record(r, META_ROUNDRECT, {W(5), W(4), W(3), W(2), W(1), W(0)});
    else if (o == "Arc" || o == "Pie" || o == "Chord")
        record(r,
               o == "Arc"   ? META_ARC
               : o == "Pie" ? META_PIE
                            : META_CHORD,
               {W(7), W(6), W(5), W(4), W(3), W(2), W(1), W(0)});
    else if (o == "ExtFloodFill") {
        std::vector<uint16_t> p;
        // A border fill becomes META_FLOODFILL, which has no type word; other fills put their type
        // in front of the colour.
        if (a[3] != FLOODFILLBORDER) p.push_back(W(3));
        lohi(p, (DWORD)a[2]);
        p.push_back(W(1));
        p.push_back(W(0));
        record(r, a[3] == FLOODFILLBORDER ? META_FLOODFILL : META_EXTFLOODFILL, p);
    } else if (o == "SetPixel") {
        std::vector<uint16_t> p;
        lohi(p, (DWORD)a[2]);
        p.push_back(W(1));
        p.push_back(W(0));
        record(r, META_SETPIXEL, p);
    } else if (o == "FillRect")
        brushRect(r, (HGDIOBJ)(UINT_PTR)a[4], a[0], a[1], a[2] - a[0], a[3] - a[1]);
    else if (o == "FrameRect") {
        HGDIOBJ b = (HGDIOBJ)(UINT_PTR)a[4];
        // Four strips one unit thick. The right and bottom edges lie outside the rectangle, hence
        // the - 1: for 0, 0, 10, 5 the strips are at y 0 and 4 and at x 0 and 9.
        brushRect(r, b, a[0], a[1], a[2] - a[0], 1);
        brushRect(r, b, a[0], a[3] - 1, a[2] - a[0], 1);
        brushRect(r, b, a[0], a[1], 1, a[3] - a[1]);
        brushRect(r, b, a[2] - 1, a[1], 1, a[3] - a[1]);
    } else if (o == "PatBlt") {
        std::vector<uint16_t> p;
        // The raster operation is the last argument, so it comes first in the record, and it needs
        // both words.
        lohi(p, (DWORD)a[4]);
        p.insert(p.end(), {W(3), W(2), W(1), W(0)});
        record(r, META_PATBLT, p);
    } else if (o == "TextOut") // tabbed text arrives piece by piece
        text(r, a, data, nd);
    else if (o == "SetMapMode")
        record(r, META_SETMAPMODE, {W(0)});
    else if (o == "SetWindowExt")
        record(r, META_SETWINDOWEXT, {W(1), W(0)});
    else if (o == "SetViewportExt")
        record(r, META_SETVIEWPORTEXT, {W(1), W(0)});
    else if (o == "SetWindowOrg")
        record(r, META_SETWINDOWORG, {W(1), W(0)});
    else if (o == "SetViewportOrg")
        record(r, META_SETVIEWPORTORG, {W(1), W(0)});
    else if (o == "OffsetWindowOrg")
        record(r, META_OFFSETWINDOWORG, {W(1), W(0)});
    else if (o == "OffsetViewportOrg")
        record(r, META_OFFSETVIEWPORTORG, {W(1), W(0)});
    else if (o == "SetBkMode")
        record(r, META_SETBKMODE, {W(0)});
    else if (o == "SetROP2")
        record(r, META_SETROP2, {W(0)});
    else if (o == "SetTextAlign")
        record(r, META_SETTEXTALIGN, {W(0)});
    else if (o == "SetBkColor" || o == "SetTextColor") {
        // Colours go through lohi rather than W, which would drop their upper half.
        std::vector<uint16_t> p;
        lohi(p, (DWORD)a[0]);
        record(r, o == "SetBkColor" ? META_SETBKCOLOR : META_SETTEXTCOLOR, p);
    } else if (o == "IntersectClipRect")
        record(r, META_INTERSECTCLIPRECT, {W(3), W(2), W(1), W(0)});
    else if (o == "ExcludeClipRect")
        record(r, META_EXCLUDECLIPRECT, {W(3), W(2), W(1), W(0)});
    else if (o == "SaveDC")
        record(r, META_SAVEDC, {});
    else if (o == "RestoreDC")
        record(r, META_RESTOREDC, {W(0)});
    else if (o == "SelectObject" && data)
        select(r, (HGDIOBJ)(UINT_PTR)a[0], *(const PlatGdiObj *)data);
    // StretchBlt from another context has no source to record; it is left out.
}

} // namespace

/* ---------------------------------------------------------------------
 * Recording contexts
 * ------------------------------------------------------------------- */

bool mfr_IsRecording(HDC hdc)
{
    // The test for this file's own hook is what makes it right to cast hookData to MfRecorder. It
    // fails once CloseMetaFile has cleared the hook.
    PlatDC *dc = plat_dc(hdc);
    return dc && dc->type == DCT_META && dc->hook == hook;
}

// Appends a ready-made record, or does nothing if the context is not recording. An object's create
// record must not come this way: it would take a slot in the player that the recorder does not
// know of.
void mfr_Record(HDC hdc, uint16_t func, const std::vector<uint16_t> &params)
{
    if (mfr_IsRecording(hdc)) record(*(MfRecorder *)plat_dc(hdc)->hookData, func, params);
}

HDC CreateMetaFile(LPCSTR fileName)
{
    HDC h = plat_dc_new(DCT_META);
    PlatDC *dc = plat_dc(h);
    if (!dc) return nullptr;
    auto *r = new MfRecorder;
    // The header space must be in place before the hook can add a record.
    mf_Begin(r->w);
    // Without a name the string stays empty, which mfh_Keep takes to mean memory only.
    if (fileName) r->file = fileName;
    dc->hook = hook;
    dc->hookData = r;
    return h;
}

HMETAFILE CloseMetaFile(HDC hdc)
{
    if (!mfr_IsRecording(hdc)) return nullptr;
    PlatDC *dc = plat_dc(hdc);
    auto *r = (MfRecorder *)dc->hookData;
    // Detached before the recorder is deleted, so the context holds no pointer to it while
    // DeleteDC runs.
    dc->hook = nullptr;
    dc->hookData = nullptr;
    std::vector<uint8_t> bytes = mf_Finish(r->w);
    // Copied out because the recorder is gone by the time mfh_Keep needs the name.
    std::string file = r->file;
    delete r;
    DeleteDC(hdc);
    // The context is closed by now even if saving fails, so a null result cannot be tried again on
    // the same handle.
    return mfh_Keep(std::move(bytes), file.c_str());
}
