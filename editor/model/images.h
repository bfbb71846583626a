// Record images of the binary files: every record written and read field by
// field, little-endian, at the exact sizes of the circuit and library formats.
#pragma once

#include "model/binio.h"
#include "model/records.h"

#include <compare>
#include <cstdint>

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

/* ---------------------------------------------------------------------------
 * Format versions: where a stored record changed
 *
 * Circuit files and the device library store their version as a
 * single-precision value; readers compare it, widened to double, with these
 * boundaries (VersionOrder). So a stored 3.29 (3.28999996...) lies below 3.29
 * and a stored 3.39 (3.39000010...) above 3.39, and the files written so far
 * are read by that rule.
 * ------------------------------------------------------------------------- */

// Circuit files below it were written when texts were wrapped otherwise:
// their texts are wrapped again as they are read.
constexpr double kVersionTextWrap = 3.2;
// Circuit files above it store each device's strings, label boxes, pin
// numbers and prefixes in its record (347 bytes and more); a file below it
// has 177-byte records, whose strings come from the library.
constexpr double kVersionDeviceStrings = 3.29;
// Circuit files and device libraries above it have records with the whole
// designation and ZIROV prefix fields (362 and 949 bytes); up to it they are
// 347 and 934 bytes.
constexpr double kVersionPrefixFields = 3.39;
// Circuit files above it end with the analog trailer, and their devices'
// display flags are as the writer leaves them.
constexpr double kVersionAnalogTrailer = 3.45;
// A device library's version when its heading has none: 762-byte records.
constexpr double kVersionNone = 0;

// User macro libraries store their version as an i16. From version 4 the
// records carry their strings (347 and 934 bytes); older entries take them
// from the library. From version 5 they carry the whole prefix fields (362
// and 949 bytes), as written now.
constexpr int16_t kMacroLibDeviceStrings = 4;
constexpr int16_t kMacroLibPrefixFields = 5;

// A stored version's place against a boundary: the single-precision value
// widened to double. Unordered only for a NaN, which is neither above nor
// below.
inline std::partial_ordering VersionOrder(float stored, double boundary)
{
    return (double)stored <=> boundary;
}

// Which of a record's three sizes a file holds (0 the oldest, 2 the
// current): from the macro library by its version (macroVersion), else by
// the stored version, whose records are the oldest kind up to oldest
// (kVersionDeviceStrings for circuit files, kVersionNone for the device
// library).
inline int RecordEra(bool fromMacroLib, int16_t macroVersion, float version, double oldest)
{
    if (fromMacroLib)
        return macroVersion >= kMacroLibPrefixFields ? 2 : macroVersion >= kMacroLibDeviceStrings;
    return VersionOrder(version, kVersionPrefixFields) > 0 ? 2 : VersionOrder(version, oldest) > 0;
}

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
