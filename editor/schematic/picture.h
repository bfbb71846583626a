// Pictures of the circuit, the selection and the waveforms: copied to the
// clipboard, or written as placeable metafiles and BMP files.
#pragma once

#include "model/winapi.h"

#include <cstdint>
#include <string>

// What a picture shows.
enum : int { picCircuit = 1, picSelection = 2 };

// The size of the placeable metafile header.
constexpr int kPlaceableHeader = 22;

// Copies a picture in DesiredClipType's format to the clipboard: the circuit
// (what 1), the selection (what 2) or, with the waveforms flag, the waveform
// picture. The result of the message shown after the copy, else 0.
int DoCopy(int what, int waveforms);
// Ask for a file and write the circuit (or, with the waveforms flag, the
// waveforms of the window) as a placeable metafile or a BMP file; a
// cancelled choice writes nothing, a failed write is reported and leaves no
// file behind.
void SaveMetaFileCircuit(HWND window, int what, int waveforms);
void SaveDIBCircuit(HWND window, int what, int waveforms);

// The placeable header's bounds of a picture of width x height pixels on a
// display of dpiX x dpiY pixels per inch: 1000 units per inch, or fewer when
// a bound would not fit in 16 bits.
struct PlaceableBounds {
    int right, bottom, unitsPerInch;
};
PlaceableBounds PlaceableBoundsOf(int width, int height, int dpiX, int dpiY);
// Writes the 22-byte placeable header and the metafile's memory block to a
// new file (an existing one is truncated); false, with no file left, when the
// file cannot be created or written (with reason, when given, why the save
// failed, as FSOpenTemp gives it; empty when none was tried).
bool SaveMetaFile(const char *path, HMETAFILE metafile, int right, int bottom, int unitsPerInch,
                  std::string *reason = nullptr);
// Writes a packed bitmap block as a BMP file; false, with no file left, when
// the block is null or not a whole bitmap, or the file cannot be created or
// written (reason as for SaveMetaFile).
bool WRITEDIB(const char *path, HGLOBAL dib, std::string *reason = nullptr);
