// Colours, pens and the drawing context of the sheet: palette codes, the
// colourable display items, draw modes, pen and brush records and fonts.
#include "schematic/colors.h"

#include "model/devtypes.h"
#include "model/shared.h"

#include <cstring>

// The one drawing state of the sheet. It has room for a single current pen and a single current
// brush, so each PenPat or BrushPat must be followed by its restore before the next one.
DrawingState Drawing;

namespace {

// On a two-colour display the pens lose their colours, and the line style tells them apart
// instead.
struct PenDefault {
    COLORREF rgb;
    int twoColourStyle;
};
// Indexed by colour code minus kFirstColorCode, so the rows must stay in the order of the codes.
const PenDefault kPens[kColorCodes] = {
    {RGB(255, 0, 0), PS_DOT},       {RGB(255, 255, 0), PS_DOT},
    {RGB(0, 255, 0), PS_DASH},      {RGB(0, 0, 255), PS_SOLID},
    {RGB(0, 255, 255), PS_DASHDOT}, {RGB(255, 0, 255), PS_DASHDOTDOT},
    {RGB(255, 255, 255), PS_SOLID}, {RGB(125, 125, 125), PS_DOT},
    {RGB(180, 180, 180), PS_DOT},   {RGB(70, 70, 70), PS_DOT},
    {RGB(0, 0, 0), PS_SOLID},       {RGB(0, 128, 255), PS_DOT},
    {RGB(255, 0, 128), PS_DOT},     {RGB(255, 128, 0), PS_DASH},
    {RGB(128, 64, 0), PS_DASH},
};

// Default colour of each item: colour display, two-colour display.
const int16_t kDefaultColors[kColorItems][2] = {
    {13, 13}, {10, 13}, {13, 10}, {12, 12}, {15, 15}, {10, 10}, {20, 20}, {20, 20},
    {12, 12}, {20, 20}, {10, 13}, {13, 13}, {13, 13}, {10, 13}, {20, 20}, {13, 13},
    {20, 20}, {20, 20}, {14, 16}, {20, 20}, {18, 18}, {19, 19}, {14, 14}, {16, 16},
    {20, 16}, {20, 20}, {20, 20}, {20, 20}, {10, 10}, {13, 13}, {20, 20}, {18, 18},
};

bool validCode(int code)
{
    return code >= kFirstColorCode && code < kFirstColorCode + kColorCodes;
}

// Codes with a brush record of their own (the others take stock brushes).
bool brushCode(int code)
{
    // The two ranges leave out white, black and the greys, which BrushPat takes from stock.
    return (code >= ccRed && code <= ccMagenta) || (code >= ccLtBlue && code <= ccBrown);
}

// The escapement is in tenths of a degree, so 900 draws text turned by 90 degrees. A negative
// height asks for a character height without the internal leading.
void fillFont(LOGFONT &f, int height, int escapement)
{
    f = LOGFONT{};
    f.lfHeight = height;
    f.lfEscapement = escapement;
    f.lfWeight = FW_NORMAL;
    std::strcpy(f.lfFaceName, "Courier New");
}

} // namespace

/* ---------------------------------------------------------------------------
 * Start values
 * ------------------------------------------------------------------------- */

int16_t GetDefaultColors(int16_t *table)
{
    // Fills kColorItems entries, so the caller's table must have room for that many.
    int kind = Drawing.fColor ? 0 : 1;
    for (int i = 0; i < kColorItems; i++)
        table[i] = kDefaultColors[i][kind];
    return table[ciWaveBkgnd];
}

// Gives the display item whose colour a device type uses, or -1 when the type has none, which
// callers must check before indexing a colour table.
int TypeColourItem(int type)
{
    switch (DevTypeOf(type).colour) {
    case tcLED: return ciLED;
    case tcSevenSeg: return ciSevenSeg;
    case tcSound: return ciSound;
    case tcObject: return ciObject;
    case tcNone: break;
    }
    return -1;
}

void FillPenTable()
{
    for (int i = 0; i < kColorCodes; i++) {
        bool white = i + kFirstColorCode == ccWhite;
        // White keeps its colour on a two-colour display and every other pen turns black. The red
        // pen, for example, becomes a dotted black one.
        Drawing.PenRecords[i].lopnStyle = Drawing.fColor ? PS_SOLID : kPens[i].twoColourStyle;
        Drawing.PenRecords[i].lopnColor = Drawing.fColor || white ? kPens[i].rgb : RGB(0, 0, 0);
    }
    SetPenWidths(Drawing.WireWidth);
    // The brushes copy the pen colours, so this loop has to come after the one that sets them.
    for (int i = 0; i < kColorCodes; i++)
        Drawing.BrushRecords[i] = LOGBRUSH{BS_SOLID, Drawing.PenRecords[i].lopnColor, 0};
}

void FillFontRecords()
{
    fillFont(Drawing.hFontDevices, -11, 0);
    fillFont(Drawing.hFontDevices90, -11, 900);
    fillFont(Drawing.hFontDevices180, -11, 1800);
    fillFont(Drawing.hFontDevices270, -11, 2700);
    fillFont(Drawing.hFontWaves, -11, 0);
    fillFont(Drawing.hFontTitleBox, -13, 0);
    HDC dc = GetDC(nullptr);
    // Measuring at 100 percent gives font metrics in sheet units, independent of the current zoom.
    SheetMapping(dc, 100);
    Drawing.DeviceFontMetrics = FontMetrics(dc, Drawing.hFontDevices);
    ReleaseDC(nullptr, dc);
}

TEXTMETRIC FontMetrics(HDC dc, const LOGFONT &font)
{
    HFONT made = CreateFontIndirect(&font);
    HFONT old = SelectObject(dc, made);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The old font is selected back first, because a font must not be deleted while a device
    // context still holds it.
    SelectObject(dc, old);
    DeleteObject(made);
    return tm;
}

void InitSheetDrawing()
{
    HDC dc = GetDC(nullptr);
    // The colour flag is set before the steps below, since the default colours and the pen table
    // both depend on it.
    Drawing.fColor = GetDeviceCaps(dc, NUMCOLORS) > 2 ? 1 : 0;
    ReleaseDC(nullptr, dc);
    GetDefaultColors(Drawing.DefinedColors);
    FillPenTable();
    FillFontRecords();
}

/* ---------------------------------------------------------------------------
 * Context, colours, pens and brushes
 * ------------------------------------------------------------------------- */

DWORD SheetMapping(HDC dc, int scale)
{
    // Maps 100 sheet units to scale device units, so at scale 150 a length of 40 becomes 60. In
    // isotropic mode the window extent must be set before the viewport extent.
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExt(dc, 100, 100);
    return SetViewportExt(dc, scale, scale);
}

// The context comes back mapped to the circuit's zoom, and the caller must give it back with
// ReleaseDC.
DWORD GetaDC(HWND window, HDC *dc)
{
    *dc = GetDC(window);
    return SheetMapping(*dc, View.CircuitScale);
}

COLORREF RGBColor(int code)
{
    // On a two-colour display the result is just 1 for white and 0 for the rest, not a full RGB
    // value.
    if (!Drawing.fColor) return code == ccWhite ? 1 : 0;
    if (code == ccWhite) return RGB(255, 255, 255);
    if (!validCode(code) || code == ccBlack) return 0;
    return Drawing.PenRecords[code - kFirstColorCode].lopnColor;
}

// Creates and selects the pen for a code, taking black for an invalid one. It returns the previous
// pen, which the caller passes to RestorePen together with the flag. Flag 0 means the pen was
// created here and has to be deleted.
HPEN PenPat(HDC dc, int code, int16_t *flag)
{
    if (!validCode(code)) code = ccBlack;
    Drawing.curPen = CreatePenIndirect(&Drawing.PenRecords[code - kFirstColorCode]);
    *flag = 0;
    return SelectObject(dc, Drawing.curPen);
}

void RestorePen(HDC dc, HPEN previous, int16_t flag)
{
    // The previous pen goes back in first, since a pen still selected must not be deleted.
    SelectObject(dc, previous);
    if (flag == 0 && Drawing.curPen) {
        DeleteObject(Drawing.curPen);
        Drawing.curPen = nullptr;
    }
}

HBRUSH BrushPat(HDC dc, int code, int16_t *flag)
{
    if (brushCode(code)) {
        Drawing.curBrush = CreateBrushIndirect(&Drawing.BrushRecords[code - kFirstColorCode]);
        *flag = 0;
        return SelectObject(dc, Drawing.curBrush);
    }
    // Stock brushes belong to the system, so the flag is set to 1 and RestoreBrush does not delete
    // them. A code with no case here gets the black brush.
    int stock = code == ccWhite    ? WHITE_BRUSH
                : code == ccGray   ? GRAY_BRUSH
                : code == ccLtGray ? LTGRAY_BRUSH
                : code == ccDkGray ? DKGRAY_BRUSH
                                   : BLACK_BRUSH;
    *flag = 1;
    return SelectObject(dc, (HBRUSH)GetStockObject(stock));
}

void RestoreBrush(HDC dc, HBRUSH previous, int16_t flag)
{
    SelectObject(dc, previous);
    if (flag == 0 && Drawing.curBrush) {
        DeleteObject(Drawing.curBrush);
        Drawing.curBrush = nullptr;
    }
}

void PenMode(HDC dc, int mode)
{
    // Mode 7 inverts, so drawing the same line twice restores what was beneath it. Mode 13 draws
    // normally, and other values leave the mode unchanged.
    if (mode == 7)
        SetROP2(dc, R2_NOTXORPEN);
    else if (mode == 13)
        SetROP2(dc, R2_COPYPEN);
}

void EraseRect(HDC dc, const RECT *rect, int code)
{
    int16_t penFlag, brushFlag;
    // Rectangle draws its border with the pen and its inside with the brush, so both take the same
    // code.
    HPEN pen = PenPat(dc, code, &penFlag);
    HBRUSH brush = BrushPat(dc, code, &brushFlag);
    Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
    RestoreBrush(dc, brush, brushFlag);
    RestorePen(dc, pen, penFlag);
}

int16_t SetPenWidths(int16_t width)
{
    // All pen records share one width, so the first one stands for the old width, which a caller
    // can pass back later to restore it.
    int16_t old = static_cast<int16_t>(Drawing.PenRecords[0].lopnWidth.x);
    for (LOGPEN &pen : Drawing.PenRecords)
        pen.lopnWidth = POINT{width, 0};
    return old;
}

void HideTheCursor()
{
    SetCursor(Drawing.IDC_Blank);
    // ShowCursor only changes a counter, and the cursor disappears below 0. From a count of 2 the
    // calls return 1, 0 and -1, and the loop ends.
    while (ShowCursor(FALSE) >= 0) {
    }
}

void ShowTheCursor()
{
    SetCursor(Drawing.hMainCursor);
    while (ShowCursor(TRUE) < 0) {
    }
}
