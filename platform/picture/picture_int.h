// Pictures and printing, internal side: the DIB codec, metafile records and
// the PDF writer that the public GDI calls are built on.
#pragma once

#include "plat_kernel.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

/* DIBs ------------------------------------------------------------------ */

#define DIB_MAX_SIDE 32768

struct DibInfo {
    uint32_t headerSize = 0;
    bool core = false;             // 12-byte core header with RGB triples
    int32_t width = 0, height = 0; // height always positive
    bool topDown = false;
    int bpp = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;        // as stored in the header (may be 0)
    std::vector<uint32_t> palette; // 0x00RRGGBB
    size_t bitsOffset = 0;         // from the start of the packed DIB
    size_t stride = 0;
};

size_t dib_Stride(int32_t width, int bpp);
std::vector<uint32_t> dib_DefaultPalette(int bpp);
int dib_Nearest(const std::vector<uint32_t> &pal, uint32_t rgb);
// Header and colour table only (within n bytes); dib_Parse also wants the bits.
bool dib_ParseHeader(const uint8_t *p, size_t n, DibInfo *out);
bool dib_Parse(const uint8_t *p, size_t n, DibInfo *out);
uint32_t dib_Pixel(const DibInfo &d, const uint8_t *bits, int x, int y);
bool dib_ToPixels(const uint8_t *p, size_t n, std::vector<uint32_t> &px, int *w, int *h);
void dib_PutRow(uint8_t *row, const uint32_t *px, int width, int bpp,
                const std::vector<uint32_t> &pal);
std::vector<uint8_t> dib_FromPixels(const uint32_t *px, int width, int height, int bpp,
                                    const std::vector<uint32_t> *palette);
bool dib_WriteBmp(const char *path, const uint8_t *packed, size_t n);
bool dib_ReadBmp(const char *path, std::vector<uint8_t> &packed);

/* Metafiles ------------------------------------------------------------- */

#define MF_HEADER_WORDS 9
#define MF_PLACEABLE_KEY 0x9AC6CDD7u

// Record function numbers of the standard metafile format.
enum {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_SETBKCOLOR = 0x0201,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETSTRETCHBLTMODE = 0x0107,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ARC = 0x0817,
    META_ELLIPSE = 0x0418,
    META_FLOODFILL = 0x0419,
    META_EXTFLOODFILL = 0x0548,
    META_PIE = 0x081A,
    META_RECTANGLE = 0x041B,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_SETPIXEL = 0x041F,
    META_TEXTOUT = 0x0521,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_RESTOREDC = 0x0127,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_CHORD = 0x0830,
    META_EXTTEXTOUT = 0x0A32,
    META_DIBBITBLT = 0x0940,
    META_DIBSTRETCHBLT = 0x0B41,
    META_STRETCHDIB = 0x0F43,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_SELECTPALETTE = 0x0234,
    META_REALIZEPALETTE = 0x0035,
    META_CREATEPALETTE = 0x00F7,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_CREATEREGION = 0x06FF,
};

struct MfWriter {
    std::vector<uint16_t> words;
    std::vector<bool> slots; // object table slots in use
    uint32_t maxRecord = 0;
};

struct MfHeader {
    uint16_t type = 0, headerWords = 0, version = 0, objects = 0;
    uint32_t sizeWords = 0, maxRecord = 0;
};

struct MfRecord {
    uint16_t func;
    const uint8_t *params; // little-endian words
    size_t nParams;
};

void mf_Begin(MfWriter &w);
void mf_Record(MfWriter &w, uint16_t func, const uint16_t *params, size_t n);
void mf_Record(MfWriter &w, uint16_t func, std::initializer_list<int> params);
int mf_AddObject(MfWriter &w);
void mf_FreeObject(MfWriter &w, int slot);
std::vector<uint8_t> mf_Finish(MfWriter &w);
bool mf_Parse(const uint8_t *p, size_t n, MfHeader *hdr, std::vector<MfRecord> *recs);
int16_t mf_Param(const MfRecord &r, size_t i);
std::vector<uint8_t> mf_PlaceableHeader(int16_t left, int16_t top, int16_t right, int16_t bottom,
                                        uint16_t unitsPerInch);
bool mf_ReadFile(const char *path, std::vector<uint8_t> &bits);

/* PDF ------------------------------------------------------------------- */

struct PdfDoc;
// What failed a document where its file did not: memory that ran out (the
// writer's own failure too: its drawing library faults short of memory), no
// process to be had for the writer (detail: the system's error number), the
// writer ended from outside (detail: the signal), a writer that answered
// nothing within the bound, or a termination signal of the program.
enum PdfTrouble {
    PT_NONE,
    PT_MEMORY,
    PT_NO_PROCESS,
    PT_WRITER_ENDED,
    PT_WRITER_SILENT,
    PT_STOPPED
};
struct PdfTroubleInfo {
    PdfTrouble kind = PT_NONE;
    int detail = 0;
};
// The PDF file at path, saved whole when it closes (see sfile_Begin), on
// paper of the size given whose pages print inside a margin of marginPt all
// round; null with the reason in *result (and the system's error number in
// *reason, when given) when it cannot be begun.
PdfDoc *pdf_Open(const char *path, double widthPt, double heightPt, double marginPt,
                 SfileResult *result, int *reason = nullptr);
// Adds a page: its pixels fill the paper inside the margin.
bool pdf_Page(PdfDoc *d, const uint32_t *px, int w, int h);
// Ends the document: with keep the file takes its place (SF_OK), otherwise
// nothing of it stays and what was at the path is kept. The system's error
// number of a failure in *reason, and what failed the document where its
// file did not in *trouble, when given.
SfileResult pdf_Close(PdfDoc *d, bool keep, int *reason = nullptr,
                      PdfTroubleInfo *trouble = nullptr);
// The first failure of the document's file so far (a full disk, a limit on
// file sizes), SF_OK while there is none; its error number in *reason.
SfileResult pdf_Failure(const PdfDoc *d, int *reason);
// What failed the document so far where its file did not.
PdfTroubleInfo pdf_Trouble(const PdfDoc *d);
int pdf_PageCount(const PdfDoc *d);

/* Metafile handles ------------------------------------------------------- */

#include "windows.h"
bool mfh_Bytes(HMETAFILE mf, std::vector<uint8_t> *out);
bool mfr_IsRecording(HDC hdc);
void mfr_Record(HDC hdc, uint16_t func, const std::vector<uint16_t> &params);
HMETAFILE mfh_FromBytes(const std::vector<uint8_t> &bytes);
// A memory metafile of these bytes, written first to fileName when given.
HMETAFILE mfh_Keep(std::vector<uint8_t> bytes, const char *fileName);
