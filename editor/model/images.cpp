// Record images of the binary files: every record written and read field by
// field, little-endian, at the exact sizes of the circuit and library formats.
#include "model/images.h"

#include <cstring>

void WriteRect(ImageWriter &w, const RECT &r)
{
    w.i16((int16_t)r.left);
    w.i16((int16_t)r.top);
    w.i16((int16_t)r.right);
    w.i16((int16_t)r.bottom);
}

namespace {

} // namespace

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

// A fixed-size text field: the stored bytes, and one more terminator in memory.
void getText(ImageReader &r, char *dest, int width)
{
    r.raw(dest, (size_t)width);
    dest[width] = 0;
}

void putI16s(ImageWriter &w, const int16_t *v, int n)
{
    for (int i = 0; i < n; i++)
        w.i16(v[i]);
}

void getI16s(ImageReader &r, int16_t *v, int n)
{
    for (int i = 0; i < n; i++)
        v[i] = r.i16();
}

// The string fields shared by placed and library devices: 177 bytes.
void putStrings(ImageWriter &w, const DeviceStrings &s)
{
    WriteRect(w, s.labelBox);
    w.i16(s.labelOffset);
    WriteRect(w, s.desigBox);
    w.i16(s.desigOffset);
    WriteRect(w, s.packageBox);
    w.i16(s.packageOffset);
    w.i16(s.busOffset);
    w.i16(s.zirovOffset);
    w.ptr(s.data);
    putI16s(w, s.pinNumbers, kPins);
    w.raw(s.desigPrefix, kPrefixLen);
    w.u8((uint8_t)s.zirovPrefix);
}

// Reads the string fields up to the pin numbers; the prefixes differ by size.
void getStringsHead(ImageReader &r, DeviceStrings &s, ImageMarks &marks)
{
    s.labelBox = ReadRect(r);
    s.labelOffset = r.i16();
    s.desigBox = ReadRect(r);
    s.desigOffset = r.i16();
    s.packageBox = ReadRect(r);
    s.packageOffset = r.i16();
    s.busOffset = r.i16();
    s.zirovOffset = r.i16();
    marks.data = r.i32() != 0;
    getI16s(r, s.pinNumbers, kPins);
}

} // namespace

/* ---------------------------------------------------------------------------
 * Library record
 * ------------------------------------------------------------------------- */

void EncodeLibNode(ImageWriter &w, const ObjLibNode &lib)
{
    w.i16(lib.type);
    w.i16(lib.nameX);
    w.i16(lib.nameY);
    w.raw(lib.name, kNameLen);
    for (const LibPin &p : lib.pinTable) {
        w.i16(p.x);
        w.i16(p.y);
        w.raw(p.name, kPinNameLen);
        w.u8((uint8_t)p.kind);
        w.u8((uint8_t)p.direction);
    }
    w.i32(lib.origin);
    w.i32(lib.analogKind);
    w.i16(lib.pictureKind);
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
    w.raw(picture, 8);
    w.ptr(lib.shapes);
    w.i16(lib.instanceFlags);
    putStrings(w, lib.s);
    w.i16(lib.menuId);
    putI16s(w, lib.reserved, 3);
    w.ptr(lib.next);
}

void DecodeLibNode(const uint8_t *image, int size, ObjLibNode &lib, ImageMarks &marks)
{
    ImageReader r(image, (size_t)size);
    lib.type = r.i16();
    lib.nameX = r.i16();
    lib.nameY = r.i16();
    getText(r, lib.name, kNameLen);
    for (LibPin &p : lib.pinTable) {
        p.x = r.i16();
        p.y = r.i16();
        getText(r, p.name, kPinNameLen);
        p.kind = (char)r.u8();
        p.direction = (char)r.u8();
    }
    lib.origin = r.i32();
    lib.analogKind = r.i32();
    lib.pictureKind = r.i16();
    r.raw(lib.pictureField, 8);
    marks.shapes = r.i32() != 0;
    if (size == kLibImageV3) return;
    lib.instanceFlags = r.i16();
    getStringsHead(r, lib.s, marks);
    if (size == kLibImageV4) {
        lib.s.desigPrefix[0] = (char)r.u8();
        lib.s.zirovPrefix = (char)r.u8();
        return;
    }
    getText(r, lib.s.desigPrefix, kPrefixLen);
    lib.s.zirovPrefix = (char)r.u8();
    lib.menuId = r.i16();
    getI16s(r, lib.reserved, 3);
}

/* ---------------------------------------------------------------------------
 * Device record
 * ------------------------------------------------------------------------- */

void EncodeListNode(ImageWriter &w, const ObjListNode &d)
{
    w.i16(d.type);
    w.ptr(d.lib);
    w.i16(d.x);
    w.i16(d.y);
    w.i16(d.delay);
    putI16s(w, d.pins, kPins);
    w.ptr(d.memory);
    w.i16(d.macroNumber);
    w.raw(d.name, kNameLen);
    w.i16(d.level);
    w.ptr(d.clone);
    w.i16(d.flags);
    w.i16(d.rotation);
    putStrings(w, d.s);
    putI16s(w, d.reserved, 4);
    w.ptr(d.next);
}

void DecodeListNode(const uint8_t *image, int size, ObjListNode &d, ImageMarks &marks)
{
    ImageReader r(image, (size_t)size);
    d.type = r.i16();
    r.skip(4);
    d.x = r.i16();
    d.y = r.i16();
    d.delay = r.i16();
    getI16s(r, d.pins, kPins);
    marks.memory = r.i32() != 0;
    d.macroNumber = r.i16();
    getText(r, d.name, kNameLen);
    d.level = r.i16();
    r.skip(4);
    d.flags = r.i16();
    d.rotation = r.i16();
    if (size == kDevImageV3) return;
    getStringsHead(r, d.s, marks);
    if (size == kDevImageV4) {
        d.s.desigPrefix[0] = (char)r.u8();
        d.s.zirovPrefix = (char)r.u8();
        return;
    }
    getText(r, d.s.desigPrefix, kPrefixLen);
    d.s.zirovPrefix = (char)r.u8();
    getI16s(r, d.reserved, 4);
}

/* ---------------------------------------------------------------------------
 * Wires, vertices, texts, shapes, title block
 * ------------------------------------------------------------------------- */

void EncodeWire(ImageWriter &w, const WireListNode &x)
{
    w.i16(x.startPin);
    w.i16(x.endPin);
    w.i16(x.node);
    w.i16(x.level);
    w.i16(x.macroNumber);
    w.ptr(x.startDev);
    w.ptr(x.endDev);
    w.ptr(x.startWire);
    w.ptr(x.endWire);
    w.ptr(x.vertices);
    w.ptr(x.clone);
    w.i16(x.flags);
    w.i16(x.savedNode);
    w.ptr(x.next);
}

void DecodeWire(const uint8_t *image, WireListNode &x)
{
    ImageReader r(image, kWireImage);
    x.startPin = r.i16();
    x.endPin = r.i16();
    x.node = r.i16();
    x.level = r.i16();
    x.macroNumber = r.i16();
    r.skip(24);
    x.flags = r.i16();
    x.savedNode = r.i16();
}

void EncodeVertex(ImageWriter &w, const XYPair &v)
{
    w.i16(v.x);
    w.i16(v.y);
    w.ptr(v.next);
}

void DecodeVertex(const uint8_t *image, XYPair &v)
{
    v.x = getI16(image);
    v.y = getI16(image + 2);
}

void EncodeText(ImageWriter &w, const TextNode &t)
{
    const LOGFONT &f = t.font;
    w.i16((int16_t)f.lfHeight);
    w.i16((int16_t)f.lfWidth);
    w.i16((int16_t)f.lfEscapement);
    w.i16((int16_t)f.lfOrientation);
    w.i16((int16_t)f.lfWeight);
    const uint8_t bytes[8] = {f.lfItalic,  f.lfUnderline,     f.lfStrikeOut,
                              f.lfCharSet, f.lfOutPrecision,  f.lfClipPrecision,
                              f.lfQuality, f.lfPitchAndFamily};
    w.raw(bytes, 8);
    w.raw(f.lfFaceName, LF_FACESIZE);
    w.i16(t.level);
    w.i16(t.flags);
    w.i16(t.macroNumber);
    w.i16((int16_t)t.textLength);
    WriteRect(w, t.editBox);
    WriteRect(w, t.textBox);
    w.ptr(t.text);
    w.ptr(t.next);
}

void DecodeText(const uint8_t *image, TextNode &t)
{
    ImageReader r(image, kTextImage);
    LOGFONT &f = t.font;
    f.lfHeight = r.i16();
    f.lfWidth = r.i16();
    f.lfEscapement = r.i16();
    f.lfOrientation = r.i16();
    f.lfWeight = r.i16();
    f.lfItalic = r.u8();
    f.lfUnderline = r.u8();
    f.lfStrikeOut = r.u8();
    f.lfCharSet = r.u8();
    f.lfOutPrecision = r.u8();
    f.lfClipPrecision = r.u8();
    f.lfQuality = r.u8();
    f.lfPitchAndFamily = r.u8();
    r.raw(f.lfFaceName, LF_FACESIZE);
    f.lfFaceName[LF_FACESIZE - 1] = 0;
    t.level = r.i16();
    t.flags = r.i16();
    t.macroNumber = r.i16();
    t.textLength = r.i16();
    t.editBox = ReadRect(r);
    t.textBox = ReadRect(r);
}

void EncodeShape(ImageWriter &w, const ShapeNode &s)
{
    w.i16(s.kind);
    w.i16(s.color);
    putI16s(w, s.pts, 8);
    w.i16(s.count);
    w.ptr(s.next);
}

void DecodeShape(const uint8_t *image, ShapeNode &s)
{
    ImageReader r(image, kShapeImage);
    s.kind = r.i16();
    s.color = r.i16();
    getI16s(r, s.pts, 8);
    s.count = r.i16();
}

void EncodeTitle(ImageWriter &w, const TitleInfo &t)
{
    w.i16(t.mode);
    w.raw(t.title, kTitleField);
    w.raw(t.drawnBy, kTitleField);
    w.raw(t.startDate, kTitleField);
    w.raw(t.lastDate, kTitleField);
    w.raw(t.comments, kTitleField);
}

void DecodeTitle(const uint8_t *image, TitleInfo &t)
{
    ImageReader r(image, kTitleSize);
    t.mode = r.i16();
    getText(r, t.title, kTitleField);
    getText(r, t.drawnBy, kTitleField);
    getText(r, t.startDate, kTitleField);
    getText(r, t.lastDate, kTitleField);
    getText(r, t.comments, kTitleField);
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
