// Record images of the binary files: every record written and read field by
// field, little-endian, at the exact sizes of the circuit and library formats.
#include "model/images.h"

#include <concepts>
#include <cstring>
#include <type_traits>

void WriteRect(ImageWriter &w, const RECT &r)
{
    w.i16((int16_t)r.left);
    w.i16((int16_t)r.top);
    w.i16((int16_t)r.right);
    w.i16((int16_t)r.bottom);
}

RECT ReadRect(ImageReader &r)
{
    RECT rc;
    rc.left = r.i16();
    rc.top = r.i16();
    rc.right = r.i16();
    rc.bottom = r.i16();
    return rc;
}

namespace {

/* ---------------------------------------------------------------------------
 * Each record's fields are listed once, by a walker that hands every field
 * in file order to a field writer (encoding) or a field reader (decoding).
 * ------------------------------------------------------------------------- */

// Appends each field to an image.
struct FieldWriter {
    ImageWriter &w;

    template <typename T> void i16(const T &v) { w.i16((int16_t)v); }
    template <typename T> void i32(const T &v) { w.i32((int32_t)v); }
    template <typename T> void u8(const T &v) { w.u8((uint8_t)v); }
    void i16s(const int16_t *v, int n)
    {
        for (int i = 0; i < n; i++)
            w.i16(v[i]);
    }
    void rect(const RECT &r) { WriteRect(w, r); }
    void bytes(const void *src, size_t n) { w.raw(src, n); }
    // A fixed-size text field held one byte longer in memory.
    void text(const char *s, int width) { w.raw(s, (size_t)width); }
    // A text field that fills its whole array.
    void textFilling(const char *s, int size) { w.raw(s, (size_t)size); }
    // A pointer: stored as whether it is set.
    void ptr(const void *p, bool ImageMarks::* = nullptr) { w.ptr(p); }
    // An image is always written whole.
    bool endsAt(int) const { return false; }
};

// Takes each field from an image of a given size; a pointer field sets its
// mark, if it has one, and leaves the pointer alone.
struct FieldReader {
    ImageReader r;
    ImageMarks &marks;

    template <typename T> void i16(T &v) { v = (T)r.i16(); }
    template <typename T> void i32(T &v) { v = (T)r.i32(); }
    template <typename T> void u8(T &v) { v = (T)r.u8(); }
    void i16s(int16_t *v, int n)
    {
        for (int i = 0; i < n; i++)
            v[i] = r.i16();
    }
    void rect(RECT &rc) { rc = ReadRect(r); }
    void bytes(void *dest, size_t n) { r.raw(dest, n); }
    // The stored bytes, and one more terminator in memory.
    void text(char *dest, int width)
    {
        r.raw(dest, (size_t)width);
        dest[width] = 0;
    }
    // The stored bytes, the last one taken as the terminator.
    void textFilling(char *dest, int size)
    {
        r.raw(dest, (size_t)size);
        dest[size - 1] = 0;
    }
    template <typename P> void ptr(const P &, bool ImageMarks::*mark = nullptr)
    {
        bool set = r.i32() != 0;
        if (mark) marks.*mark = set;
    }
    // Whether the image is an older one of this size, which ends here.
    bool endsAt(int size) const { return r.size == (size_t)size; }
};

// A record of type Record, read-only (encoding) or not (decoding).
template <typename T, typename Record>
concept RecordOf = std::same_as<std::remove_const_t<T>, Record>;

// The string fields shared by placed and library devices up to the pin
// numbers; the prefixes that follow differ between the image sizes.
template <typename IO, typename Strings> void stringsHead(IO &io, Strings &s)
{
    io.rect(s.labelBox);
    io.i16(s.labelOffset);
    io.rect(s.desigBox);
    io.i16(s.desigOffset);
    io.rect(s.packageBox);
    io.i16(s.packageOffset);
    io.i16(s.busOffset);
    io.i16(s.zirovOffset);
    io.ptr(s.data, &ImageMarks::data);
    io.i16s(s.pinNumbers, kPins);
}

// The prefixes of an image of the previous size: one byte each.
template <typename IO, typename Strings> void shortPrefixes(IO &io, Strings &s)
{
    io.u8(s.desigPrefix[0]);
    io.u8(s.zirovPrefix);
}

// The prefixes of a current image.
template <typename IO, typename Strings> void prefixes(IO &io, Strings &s)
{
    io.text(s.desigPrefix, kPrefixLen);
    io.u8(s.zirovPrefix);
}

/* ---------------------------------------------------------------------------
 * Library record; picture is the stored picture field.
 * ------------------------------------------------------------------------- */

template <typename IO, typename Lib, typename Picture>
void libFields(IO &io, Lib &lib, Picture &picture)
{
    io.i16(lib.type);
    io.i16(lib.nameX);
    io.i16(lib.nameY);
    io.text(lib.name, kNameLen);
    for (auto &p : lib.pinTable) {
        io.i16(p.x);
        io.i16(p.y);
        io.text(p.name, kPinNameLen);
        io.u8(p.kind);
        io.u8(p.direction);
    }
    io.i32(lib.origin);
    io.i32(lib.analogKind);
    io.i16(lib.pictureKind);
    io.bytes(picture, 8);
    io.ptr(lib.shapes, &ImageMarks::shapes);
    if (io.endsAt(kLibImageV3)) return;
    io.i16(lib.instanceFlags);
    stringsHead(io, lib.s);
    if (io.endsAt(kLibImageV4)) {
        shortPrefixes(io, lib.s);
        return;
    }
    prefixes(io, lib.s);
    io.i16(lib.menuId);
    io.i16s(lib.reserved, 3);
    io.ptr(lib.next);
}

/* ---------------------------------------------------------------------------
 * Device record
 * ------------------------------------------------------------------------- */

template <typename IO, RecordOf<ObjListNode> Device> void fields(IO &io, Device &d)
{
    io.i16(d.type);
    io.ptr(d.lib);
    io.i16(d.x);
    io.i16(d.y);
    io.i16(d.delay);
    io.i16s(d.pins, kPins);
    io.ptr(d.memory, &ImageMarks::memory);
    io.i16(d.macroNumber);
    io.text(d.name, kNameLen);
    io.i16(d.level);
    io.ptr(d.clone);
    io.i16(d.flags);
    io.i16(d.rotation);
    if (io.endsAt(kDevImageV3)) return;
    stringsHead(io, d.s);
    if (io.endsAt(kDevImageV4)) {
        shortPrefixes(io, d.s);
        return;
    }
    prefixes(io, d.s);
    io.i16s(d.reserved, 4);
    io.ptr(d.next);
}

/* ---------------------------------------------------------------------------
 * Wires, vertices, texts, shapes, title block
 * ------------------------------------------------------------------------- */

template <typename IO, RecordOf<WireListNode> Wire> void fields(IO &io, Wire &x)
{
    io.i16(x.startPin);
    io.i16(x.endPin);
    io.i16(x.node);
    io.i16(x.level);
    io.i16(x.macroNumber);
    io.ptr(x.startDev);
    io.ptr(x.endDev);
    io.ptr(x.startWire);
    io.ptr(x.endWire);
    io.ptr(x.vertices);
    io.ptr(x.clone);
    io.i16(x.flags);
    io.i16(x.savedNode);
    io.ptr(x.next);
}

template <typename IO, RecordOf<XYPair> Vertex> void fields(IO &io, Vertex &v)
{
    io.i16(v.x);
    io.i16(v.y);
    io.ptr(v.next);
}

template <typename IO, RecordOf<TextNode> Text> void fields(IO &io, Text &t)
{
    auto &f = t.font;
    io.i16(f.lfHeight);
    io.i16(f.lfWidth);
    io.i16(f.lfEscapement);
    io.i16(f.lfOrientation);
    io.i16(f.lfWeight);
    io.u8(f.lfItalic);
    io.u8(f.lfUnderline);
    io.u8(f.lfStrikeOut);
    io.u8(f.lfCharSet);
    io.u8(f.lfOutPrecision);
    io.u8(f.lfClipPrecision);
    io.u8(f.lfQuality);
    io.u8(f.lfPitchAndFamily);
    io.textFilling(f.lfFaceName, LF_FACESIZE);
    io.i16(t.level);
    io.i16(t.flags);
    io.i16(t.macroNumber);
    io.i16(t.textLength);
    io.rect(t.editBox);
    io.rect(t.textBox);
    io.ptr(t.text);
    io.ptr(t.next);
}

template <typename IO, RecordOf<ShapeNode> Shape> void fields(IO &io, Shape &s)
{
    io.i16(s.kind);
    io.i16(s.color);
    io.i16s(s.pts, 8);
    io.i16(s.count);
    io.ptr(s.next);
}

template <typename IO, RecordOf<TitleInfo> Title> void fields(IO &io, Title &t)
{
    io.i16(t.mode);
    io.text(t.title, kTitleField);
    io.text(t.drawnBy, kTitleField);
    io.text(t.startDate, kTitleField);
    io.text(t.lastDate, kTitleField);
    io.text(t.comments, kTitleField);
}

template <typename Record> void encode(ImageWriter &w, const Record &rec)
{
    FieldWriter io{w};
    fields(io, rec);
}

template <typename Record>
void decode(const uint8_t *image, int size, Record &rec, ImageMarks &marks)
{
    FieldReader io{ImageReader(image, (size_t)size), marks};
    fields(io, rec);
}

} // namespace

void EncodeLibNode(ImageWriter &w, const ObjLibNode &lib)
{
    uint8_t picture[8];
    std::memcpy(picture, lib.pictureField, 8);
    if (lib.type == dtPicture && lib.picture) {
        // The handle or block pointer only says that a picture is there; a
        // record copied without loading its picture keeps the stored field.
        if (lib.pictureKind == 1)
            putI16(picture + 6, (int16_t)pointerMark(lib.picture));
        else
            putI32(picture, pointerMark(lib.picture));
    }
    FieldWriter io{w};
    libFields(io, lib, picture);
}

void DecodeLibNode(const uint8_t *image, int size, ObjLibNode &lib, ImageMarks &marks)
{
    FieldReader io{ImageReader(image, (size_t)size), marks};
    libFields(io, lib, lib.pictureField);
}

void EncodeListNode(ImageWriter &w, const ObjListNode &d)
{
    encode(w, d);
}

void DecodeListNode(const uint8_t *image, int size, ObjListNode &d, ImageMarks &marks)
{
    decode(image, size, d, marks);
}

void EncodeWire(ImageWriter &w, const WireListNode &x)
{
    encode(w, x);
}

void DecodeWire(const uint8_t *image, WireListNode &x)
{
    ImageMarks none;
    decode(image, kWireImage, x, none);
}

void EncodeVertex(ImageWriter &w, const XYPair &x)
{
    encode(w, x);
}

void DecodeVertex(const uint8_t *image, XYPair &x)
{
    ImageMarks none;
    decode(image, kVertexImage, x, none);
}

void EncodeText(ImageWriter &w, const TextNode &x)
{
    encode(w, x);
}

void DecodeText(const uint8_t *image, TextNode &x)
{
    ImageMarks none;
    decode(image, kTextImage, x, none);
}

void EncodeShape(ImageWriter &w, const ShapeNode &x)
{
    encode(w, x);
}

void DecodeShape(const uint8_t *image, ShapeNode &x)
{
    ImageMarks none;
    decode(image, kShapeImage, x, none);
}

void EncodeTitle(ImageWriter &w, const TitleInfo &x)
{
    encode(w, x);
}

void DecodeTitle(const uint8_t *image, TitleInfo &x)
{
    ImageMarks none;
    decode(image, kTitleSize, x, none);
}

/* ---------------------------------------------------------------------------
 * Reading and writing through the file layer
 * ------------------------------------------------------------------------- */

#include <cstdlib>

OSErr ReadI16(int16_t refNum, int16_t *value)
{
    uint8_t b[2];
    OSErr err = FSRead(refNum, 2, b);
    *value = err ? 0 : getI16(b);
    return err;
}

OSErr ReadI32(int16_t refNum, int32_t *value)
{
    uint8_t b[4];
    OSErr err = FSRead(refNum, 4, b);
    *value = err ? 0 : getI32(b);
    return err;
}

OSErr ReadF32(int16_t refNum, float *value)
{
    uint8_t b[4];
    OSErr err = FSRead(refNum, 4, b);
    *value = err ? 0.0f : getF32(b);
    return err;
}

OSErr CheckRoom(int16_t refNum, int64_t bytes)
{
    int32_t pos, size;
    if (OSErr err = GetFPos(refNum, &pos)) return err;
    if (OSErr err = GetEOF(refNum, &size)) return err;
    return bytes >= 0 && bytes <= (int64_t)size - pos ? noErr : badFormatErr;
}

OSErr SkipBytes(int16_t refNum, int64_t bytes)
{
    if (OSErr err = CheckRoom(refNum, bytes)) return err;
    return SetFPos(refNum, 3, (int32_t)bytes);
}

namespace {

bool offsetInBlock(int16_t offset, int32_t length)
{
    return offset == 0 || (offset > 0 && offset < length);
}

} // namespace

OSErr ReadStringBlock(int16_t refNum, DeviceStrings &s, OSErr shortErr)
{
    int16_t length;
    if (OSErr err = ReadI16(refNum, &length)) return err;
    if (length < 1) return badFormatErr;
    if (OSErr err = CheckRoom(refNum, length)) return err == badFormatErr ? shortErr : err;
    // One spare zero byte keeps the last string terminated whatever was read.
    auto *block = (DeviceData *)std::calloc(1, (size_t)length + 1);
    if (!block) return paramErr;
    if (OSErr err = FSRead(refNum, length, block)) {
        std::free(block);
        return err;
    }
    if (!offsetInBlock(s.labelOffset, length) || !offsetInBlock(s.desigOffset, length) ||
        !offsetInBlock(s.packageOffset, length) || !offsetInBlock(s.busOffset, length) ||
        !offsetInBlock(s.zirovOffset, length)) {
        std::free(block);
        return badFormatErr;
    }
    std::free(s.data);
    s.data = block;
    s.dataLen = length;
    return noErr;
}

OSErr WriteStringBlock(int16_t refNum, const DeviceStrings &s)
{
    if (!s.data) return noErr;
    if (s.dataLen < 1 || s.dataLen > INT16_MAX) return paramErr;
    if (OSErr err = WriteI16(refNum, (int16_t)s.dataLen)) return err;
    return FSWrite(refNum, s.dataLen, s.data);
}

OSErr WriteImage(int16_t refNum, const ImageWriter &w)
{
    return FSWrite(refNum, (int32_t)w.bytes.size(), w.bytes.data());
}

OSErr WriteI16(int16_t refNum, int16_t value)
{
    uint8_t b[2];
    putI16(b, value);
    return FSWrite(refNum, 2, b);
}

OSErr WriteI32(int16_t refNum, int32_t value)
{
    uint8_t b[4];
    putI32(b, value);
    return FSWrite(refNum, 4, b);
}
