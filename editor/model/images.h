// Record images of the binary files: every record written and read field by
// field, little-endian, at the exact sizes of the circuit and library formats.
#pragma once

#include "model/binio.h"
#include "model/records.h"

// Image sizes of the current formats and of the older ones still read.
enum {
    kLibImage = 949,
    kLibImageV4 = 934,
    kLibImageV3 = 762,
    kDevImage = 362,
    kDevImageV4 = 347,
    kDevImageV3 = 177,
    kWireImage = 42,
    kVertexImage = 8,
    kTextImage = 82,
    kShapeImage = 26,
    kTitleSize = 177,
    kTitleField = 35,
};

// The title block record.
struct TitleInfo {
    int16_t mode; // 0 not shown, 1 first page, 2 all pages
    char title[kTitleField + 1];
    char drawnBy[kTitleField + 1];
    char startDate[kTitleField + 1];
    char lastDate[kTitleField + 1];
    char comments[kTitleField + 1];
};

// Whether the pointer fields of an image said that a block follows.
struct ImageMarks {
    bool data = false;   // string block
    bool memory = false; // device memory
    bool shapes = false;
    bool vertices = false;
    bool text = false;
    bool probes = false;
};

// A rectangle stored as four i16.
RECT ReadRect(ImageReader &r);
void WriteRect(ImageWriter &w, const RECT &r);

void EncodeLibNode(ImageWriter &w, const ObjLibNode &lib);
// Decodes an image of 949, 934 or 762 bytes into the fields it holds; the
// conversion rules of old images are the library reader's.
void DecodeLibNode(const uint8_t *image, int size, ObjLibNode &lib, ImageMarks &marks);

void EncodeListNode(ImageWriter &w, const ObjListNode &device);
// Decodes an image of 362, 347 or 177 bytes.
void DecodeListNode(const uint8_t *image, int size, ObjListNode &device, ImageMarks &marks);

void EncodeWire(ImageWriter &w, const WireListNode &wire);
void DecodeWire(const uint8_t *image, WireListNode &wire);
void EncodeVertex(ImageWriter &w, const XYPair &v);
void DecodeVertex(const uint8_t *image, XYPair &v);
void EncodeText(ImageWriter &w, const TextNode &t);
void DecodeText(const uint8_t *image, TextNode &t);
void EncodeShape(ImageWriter &w, const ShapeNode &s);
void DecodeShape(const uint8_t *image, ShapeNode &s);
void EncodeTitle(ImageWriter &w, const TitleInfo &t);
void DecodeTitle(const uint8_t *image, TitleInfo &t);

/* ---------------------------------------------------------------------------
 * Reading and writing through the file layer
 * ------------------------------------------------------------------------- */

#include "model/fileio.h"

// A file whose content breaks the format's bounds (counts, sizes, offsets,
// string offsets); readers turn it into their "Invalid ... file" text.
constexpr OSErr badFormatErr = -100;

OSErr ReadI16(int16_t refNum, int16_t *value);
OSErr ReadI32(int16_t refNum, int32_t *value);
OSErr ReadF32(int16_t refNum, float *value);
// badFormatErr unless at least bytes remain between the mark and the end.
OSErr CheckRoom(int16_t refNum, int64_t bytes);
// Skips bytes forward, within the file.
OSErr SkipBytes(int16_t refNum, int64_t bytes);
// The i16 length and the string block; its offsets are checked against it.
// A block that runs past the end of the file gives shortErr.
OSErr ReadStringBlock(int16_t refNum, DeviceStrings &s, OSErr shortErr = badFormatErr);
OSErr WriteStringBlock(int16_t refNum, const DeviceStrings &s);
OSErr WriteImage(int16_t refNum, const ImageWriter &w);
OSErr WriteI16(int16_t refNum, int16_t value);
OSErr WriteI32(int16_t refNum, int32_t value);
