// Colours, pens and the drawing context of the sheet: palette codes, the
// colourable display items, draw modes, pen and brush records and fonts.
#pragma once

#include "model/winapi.h"

#include <cstdint>

// Palette codes as held in DefinedColors, shape colour words and settings.
enum ColorCode : int16_t {
    ccRed = 10,
    ccYellow,
    ccGreen,
    ccBlue,
    ccCyan,
    ccMagenta,
    ccWhite,
    ccGray,
    ccLtGray,
    ccDkGray,
    ccBlack,
    ccLtBlue,
    ccPink,
    ccOrange,
    ccBrown,
};
constexpr int kFirstColorCode = 10;
constexpr int kColorCodes = 15;

// Display items the user can colour: indices of DefinedColors.
enum ColorItem : int16_t {
    ciWire = 0,
    ciHigh,
    ciLow,
    ciThreeState,
    ciGrid,
    ciSelect,
    ciDot,
    ciDevice,
    ciWaveform,
    ciText,
    ciSevenSeg,
    ciBreakBox,
    ciKeyCap,
    ciLED,
    ciGate,
    ciInstrument,
    ciSymbol,
    ciMacro,
    ciAsciiDisp,
    ciPin,
    ciWaveXCursor,
    ciWaveGrid,
    ciWaveText,
    ciCircuitBkgnd,
    ciWaveBkgnd,
    ciBusWire,
    ciBusNumbers,
    ciDeviceText,
    ciSound,
    ciObject,
    ciSymbolText,
    ciWaveYCursor,
};
constexpr int kColorItems = 32;

// The last argument of the device, pin, wire and list drawing routines.
enum DrawMode : int16_t {
    dmNormal = 0,    // every element in its own colour
    dmOutline = 1,   // drag feedback: not-XOR pen, Select colour, no texts
    dmLit = 2,       // wires in state colours, lit fills in their colour
    dmUnlit = 3,     // lit fills and flood fills in the background colour
    dmSelected = 20, // every element in the Select colour
    dmErase = 22,    // every element in the Circuit Bkgnd colour
};

// The colours, pens, brushes, fonts and cursors everything on the sheet is
// drawn with; start-up fills them (InitSheetDrawing and the cursors).
struct DrawingState {
    int16_t DefinedColors[kColorItems] = {};
    int16_t fColor = 1; // the display has more than two colours

    // Pen records of codes 10..24 and solid brush records of the coloured
    // codes (10..15, 21..24; the other entries are unused), indexed by
    // code - 10.
    LOGPEN PenRecords[kColorCodes] = {};
    LOGBRUSH BrushRecords[kColorCodes] = {};

    int16_t WireWidth = 1, BusWireWidth = 3; // pen widths of wires and bus wires

    // Logical fonts of device texts (four escapements), the waveform window
    // and the title box; fonts are created from them where text is drawn.
    LOGFONT hFontDevices = {}, hFontDevices90 = {}, hFontDevices180 = {}, hFontDevices270 = {},
            hFontWaves = {}, hFontTitleBox = {};
    TEXTMETRIC DeviceFontMetrics = {}; // hFontDevices measured at 100 %

    HCURSOR IDC_Blank = nullptr;   // the blank cursor of the drag loops
    HCURSOR hMainCursor = nullptr; // the cursor of the active tool
    HCURSOR IDC_ZoomIn = nullptr, IDC_ZoomOut = nullptr, IDC_Zoom = nullptr;

    HPEN curPen = nullptr;     // the pen PenPat created, deleted by RestorePen
    HBRUSH curBrush = nullptr; // the brush BrushPat created, deleted by RestoreBrush

    // The simulation state one wire drawing call sees: simRunning, and
    // whether it runs or has steps left. Set by every entry point of the
    // wire drawing.
    bool simRunningNow = false, activeNow = false;
};
extern DrawingState Drawing;

/* ---------------------------------------------------------------------------
 * Start values
 * ------------------------------------------------------------------------- */

// Fills a colour table with the default colour of every item for the display
// kind (fColor); returns the Wave Bkgnd default.
int16_t GetDefaultColors(int16_t *table);
// The display item whose colour a device of the type takes (its colour class
// of the device type table), or -1 when the type has no colour of its own.
int TypeColourItem(int type);
// Fills the pen table for the display kind, sets the pen widths to WireWidth
// and gives the brush records the colours of their pens.
void FillPenTable();
// Fills the six font records and measures the device font.
void FillFontRecords();
// The metrics of a font record on a device context: a font is made from the
// record, selected, measured, and the context's own font put back.
TEXTMETRIC FontMetrics(HDC dc, const LOGFONT &font);
// All of the above with fColor taken from the display: what start-up does
// for the sheet before anything is drawn.
void InitSheetDrawing();

/* ---------------------------------------------------------------------------
 * Context, colours, pens and brushes
 * ------------------------------------------------------------------------- */

// Gives a context the sheet mapping at a zoom: 100 units to scale pixels.
DWORD SheetMapping(HDC dc, int scale);
// A context of the window (of the whole display for none) with the sheet
// mapping; returns what setting the viewport extent returned.
DWORD GetaDC(HWND window, HDC *dc);
COLORREF RGBColor(int code);
// Creates and selects a pen of the code's record; returns the pen replaced.
HPEN PenPat(HDC dc, int code, int16_t *flag);
void RestorePen(HDC dc, HPEN previous, int16_t flag);
// Selects a brush of the code (a stock one for white, the greys and black).
HBRUSH BrushPat(HDC dc, int code, int16_t *flag);
void RestoreBrush(HDC dc, HBRUSH previous, int16_t flag);
// 7 not-XOR pen, 13 copy pen; other values change nothing.
void PenMode(HDC dc, int mode);
// Outline and interior of the rectangle in the code's colour.
void EraseRect(HDC dc, const RECT *rect, int code);
// Sets the width of all fifteen pen records; returns the red pen's old width.
int16_t SetPenWidths(int16_t width);

void HideTheCursor();
void ShowTheCursor();
