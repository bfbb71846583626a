// Packed device-independent bitmaps: their colour tables and layout checks,
// made from bitmaps, taken from the clipboard and copied.
#pragma once

#include "model/winapi.h"

#include <cstdint>

// Colour table entries of a packed bitmap's header: a 12-byte core header by
// its bit count (1 -> 2, 4 -> 16, 8 -> 256, else 0); a 40-byte header by its
// colours-used field when not 0, else likewise.
WORD DIBNUMCOLORS(const void *header);
// Bytes of the colour table: DIBNUMCOLORS x 3 for a core header, x 4 else.
WORD PALETTESIZE(const void *header);

// Whether a packed bitmap of blockSize bytes is whole: a core or 40-byte
// header that the block holds, one plane, a bit count of 1, 4, 8, 16, 24 or
// 32, no compression, sides of 1 to 32767 pixels, a colour table of at most
// the bit count's colours (256 above 8 bits), and the header, the table and
// the bits all within the block. Nothing is read beyond blockSize.
bool DIBFitsBlock(const void *dib, uint32_t blockSize);

// A movable global block holding the bitmap as a packed device-independent
// bitmap, or null. A bit count of 0 takes the bitmap's own; no palette means
// the default palette; the style is not used (never compressed).
HGLOBAL DIBFROMBITMAP(HBITMAP bitmap, DWORD style, WORD bitCount, HPALETTE palette);
// The bitmap as a packed bitmap described by header (its size, width,
// height, planes and bit count filled in), in a new locked movable block;
// null when it cannot be made.
uint8_t *BitmapToDIB(HPALETTE palette, HBITMAP bitmap, const BITMAPINFOHEADER *header);
// A packed bitmap made from a clipboard bitmap, in a locked block; null after
// message msgBitmapNotCopied when it cannot be made. The clipboard is open.
uint8_t *PasteDDB(HWND window, HBITMAP bitmap);
// A private copy of a clipboard packed bitmap, in a locked block; null after
// message msgDibNotCopied when the block is not a whole bitmap or cannot be copied.
uint8_t *PasteDIB(HWND window, HGLOBAL clip);
// A new locked, zero-filled block of the same global size holding a copy of
// the packed bitmap in a locked global block; null when the block is not a
// whole bitmap or no memory is left.
uint8_t *DuplicateDIB(const uint8_t *dib);
// The bits of a packed bitmap of blockSize bytes (after its header and colour
// table); null when the block does not hold the whole bitmap.
const uint8_t *GetDIBImagePtr(const uint8_t *dib, uint32_t blockSize);
// Unlocks and frees the block of a pointer these calls returned.
void FreeDIB(uint8_t *dib);
