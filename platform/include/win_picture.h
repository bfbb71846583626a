// Pictures and printing: device-independent bitmaps, palettes, metafiles
// with their recording context, and printer contexts with print jobs.
#pragma once

#include "windows.h"

#include <string>

// ============================================================================
// Device-independent bitmaps
// ============================================================================

// In memory a packed DIB is the header, the colour table and the bits, in
// that order; files are read and written field by field.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
typedef BITMAPINFOHEADER *LPBITMAPINFOHEADER;
struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO *LPBITMAPINFO;
struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};
struct RGBTRIPLE {
    BYTE rgbtBlue, rgbtGreen, rgbtRed;
};
struct BITMAPCOREINFO {
    BITMAPCOREHEADER bmciHeader;
    RGBTRIPLE bmciColors[1];
};
// The 14-byte file header, for reading its fields; never written as a whole.
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "packed DIB headers are read in place");
static_assert(sizeof(BITMAPCOREHEADER) == 12, "packed DIB headers are read in place");

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04L

// Bits are read and written for 1, 4, 8, 24 (and 32) bits per pixel,
// bottom-up or top-down; 16-bit DIBs are read too.
int GetDIBits(HDC hdc, HBITMAP bm, UINT startScan, UINT lines, LPVOID bits, BITMAPINFO *info,
              UINT usage);
int SetDIBits(HDC hdc, HBITMAP bm, UINT startScan, UINT lines, const void *bits,
              const BITMAPINFO *info, UINT usage);
int StretchDIBits(HDC hdc, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy,
                  const void *bits, const BITMAPINFO *info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC hdc, int x, int y, int cx, int cy, int sx, int sy, UINT startScan,
                      UINT lines, const void *bits, const BITMAPINFO *info, UINT usage);
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *header, DWORD init, const void *bits,
                       const BITMAPINFO *info, UINT usage);

// Reads and writes .bmp files: the file header, then the packed DIB.
HGLOBAL plat_read_dib_file(LPCSTR path);
BOOL plat_write_dib_file(LPCSTR path, HGLOBAL packedDib);

// ============================================================================
// Palettes
// ============================================================================

struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE *LPLOGPALETTE;
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// The screen has true colour: selecting and realising a palette changes no
// pixel; a palette keeps its entries for DIBs and the clipboard.
HPALETTE CreatePalette(const LOGPALETTE *lp);
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL background);
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY *entries);
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY *entries);

// ============================================================================
// Metafiles
// ============================================================================

// A memory metafile is a global memory block holding the standard metafile
// bytes; its metafile handle and its block handle name the same block, so
// GetMetaFileBits and SetMetaFileBits hand it over unchanged.
struct METAFILEPICT {
    int mm;
    int xExt;
    int yExt;
    HMETAFILE hMF;
};
typedef METAFILEPICT *LPMETAFILEPICT;

// A null file name records into memory; a name writes the file at close.
HDC CreateMetaFile(LPCSTR fileName);
HMETAFILE CloseMetaFile(HDC hdc);
BOOL PlayMetaFile(HDC hdc, HMETAFILE mf);
HGLOBAL GetMetaFileBits(HMETAFILE mf);
HMETAFILE SetMetaFileBits(HGLOBAL bits);
HMETAFILE CopyMetaFile(HMETAFILE mf, LPCSTR fileName);
BOOL DeleteMetaFile(HMETAFILE mf);
// Reads a metafile file, plain or with the 22-byte placeable header.
HMETAFILE GetMetaFile(LPCSTR fileName);

// ============================================================================
// Printing
// ============================================================================

struct DOCINFO {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
};
typedef DOCINFO *LPDOCINFO;
typedef BOOL (*ABORTPROC)(HDC, int);

#define SP_NOTREPORTED 0x4000
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

struct DEVMODE;
// A printer context by driver, device and port (as WIN.INI names them). The
// virtual printers are "PDF Printer" (a PDF file: the output given to StartDoc,
// else a file named after the document, in the folder of the directory key
// of its WIN.INI section, else beside the document when its name is a path,
// else in the current directory) and, where the lp command exists, "System
// Printer" (the PDF is handed to lp). Each prints inside a margin of a sixth
// of an inch all round: the context's size (HORZSIZE, VERTSIZE, HORZRES,
// VERTRES) is the printable area inside it.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE *mode);
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE *mode);
int StartDoc(HDC hdc, const DOCINFO *info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
int SetAbortProc(HDC hdc, ABORTPROC proc);

// The pages of the print job running on a printer context, as pixels.
int plat_printer_pages(HDC hdc);
// The file of a printer context's job (a PDF printer's, the document's or
// the output given), and why it could not be begun (StartDoc), a page
// written (EndPage) or the file saved (EndDoc): an SfileResult, SF_OK when
// nothing failed, and the system's error number of it in *reason when given.
int plat_printer_file(HDC hdc, std::string *path, int *reason = nullptr);
// Why a printer context's job failed (SP_ERROR) where neither its file nor
// memory did, in words for a message: no process for the PDF writer ("the
// limit on the user's processes is reached"), the writer ended by a signal,
// or a writer that answered nothing within the bound and was ended. Empty
// where nothing of that failed the job.
std::string plat_printer_trouble(HDC hdc);
// The file a printer context's job left once it ended well (EndDoc): the
// PDF printer's; empty for the system printer (lp took the PDF) and before.
std::string plat_printer_output(HDC hdc);
