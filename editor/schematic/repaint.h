// Repaint of the sheet: background, grid, page breaks, title boxes, free
// text, devices, wires and probe marks; page geometry.
#pragma once

#include "model/winapi.h"

#include <cstdint>

// Paints the sheet into the context (circuit window, printer page, picture).
void ReDraw(HDC dc, bool erase, bool printing);
// Draws every live top-level device: metafile symbols, bitmap symbols, the
// rest; then the selected ones again.
void DrawObjectList(HDC dc, int mode);
void DrawGrid(HDC dc, bool printing);
void DrawPageBreak(HDC dc);
void DrawTitleBoxes(HDC dc, bool printing);
// Units per inch and the page size in world units.
void GetXYPageData(int *unitsX, int *unitsY, int32_t *pageWidth, int32_t *pageHeight);
// Pages across and down for the circuit (or, with waveforms, the waveform or
// plot window shown).
void GetXYPages(int *columns, int *rows, int32_t pageWidth, int32_t pageHeight, bool waveforms);
