// Repaint of the sheet: background, grid, page breaks, title boxes, free
// text, devices, wires and probe marks; page geometry.
#include "schematic/repaint.h"

#include "model/cirfile.h"
#include "model/hooks.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/extent.h"
#include "schematic/devdraw.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"
#include "schematic/wiredraw.h"

#include <cstdio>
#include <cstring>

namespace {

// A device can stay linked in the list while it is not to be drawn: level -1 or the ifDeleted flag
// marks it, and DrawObjectList skips it.
bool live(const ObjListNode *d)
{
    return d->level != -1 && !(d->flags & ifDeleted);
}

// Which of the three passes a device is drawn in.
int pass(const ObjListNode *d)
{
    // A picture without a library record goes into the last pass with the ordinary devices, since
    // its kind cannot be read.
    if (d->type != dtPicture || !d->lib) return 2;
    return d->lib->pictureKind == 1 ? 0 : 1;
}

// The circuit window's client rectangle in world units.
RECT clientInWorld(HDC dc)
{
    // With no main window the rectangle stays empty. The result depends on the mapping set in dc,
    // so that must be in place before the call.
    RECT r{0, 0, 0, 0};
    if (Sheet.MainWnd) GetClientRect(Sheet.MainWnd, &r);
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    DPtoLP(dc, p, 2);
    return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

// The distance from the view's edge to the first grid line at or after it. The pitch must be above
// 0, which DrawGrid checks first. With pitch 10, offset 20 gives 0 and offset 25 gives 30 - 25 =
// 5.
int firstLine(int offset, int pitch)
{
    int first = offset % pitch == 0 ? offset : (offset / pitch + 1) * pitch;
    // Integer division cuts towards zero, which for a negative offset already rounds up: -25 at
    // pitch 10 gives -20, so the first line is at 5.
    if (offset < 0) first = offset / pitch * pitch;
    return first - offset;
}

// GetTextExtent packs the width into the low word and the height into the high word.
int textWidth(HDC dc, const char *text)
{
    return LOWORD(GetTextExtent(dc, text, static_cast<int>(std::strlen(text))));
}

struct TitleLine {
    const char *label;  // as drawn
    const char *format; // as measured
    const char *text;
};

// Draws one box with its corner at left, top. The five lines and the page number below them are
// lineHeight + 5 apart, so with a line height of 16 the page number starts at top + 16 + 5 * 21 =
// top + 121, inside the height of 155 that DrawTitleBoxes passes.
void titleBoxAt(HDC dc, int left, int top, int w, int h, int lineHeight, const TitleLine *lines,
                int page, int total)
{
    Rectangle(dc, left, top, left + w - 2, top + h);
    int x = left + 10, y = top + lineHeight, step = lineHeight + 5;
    for (int i = 0; i < 5; i++, y += step) {
        TextOut(dc, x, y, lines[i].label, static_cast<int>(std::strlen(lines[i].label)));
        // The label is measured with a trailing blank, so that the text starts one blank after it.
        char label[24];
        std::snprintf(label, sizeof label, "%s ", lines[i].label);
        TextOut(dc, x + textWidth(dc, label), y, lines[i].text,
                static_cast<int>(std::strlen(lines[i].text)));
    }
    char number[48];
    std::snprintf(number, sizeof number, "Page Number: %d of %d", page, total);
    TextOut(dc, x, y, number, static_cast<int>(std::strlen(number)));
}

} // namespace

/* ---------------------------------------------------------------------------
 * Page geometry
 * ------------------------------------------------------------------------- */

void GetXYPageData(int *unitsX, int *unitsY, int32_t *pageWidth, int32_t *pageHeight)
{
    *unitsX = *unitsY = static_cast<int>(Print.PrintScaling);
    *pageWidth = static_cast<int32_t>(Print.XmmPrintArea * Print.PrintScaling / 25.4);
    *pageHeight = static_cast<int32_t>(Print.YmmPrintArea * Print.PrintScaling / 25.4);
}

// Counts the pages from the extent's right and bottom edges, so pages are laid out from the world
// origin, not from the first item.
void GetXYPages(int *columns, int *rows, int32_t pageWidth, int32_t pageHeight, bool waveforms)
{
    int extentX = 0, extentY = 0;
    if (waveforms) {
        HWND w = Settings.AnalogWaves ? SheetHooks.analog.plotWindow(Session.PlotWindowIndex)
                                      : ModelHooks.digital.waveWindow();
        RECT r{0, 0, 0, 0};
        if (w) GetClientRect(w, &r);
        extentX = r.right;
        extentY = r.bottom;
    } else {
        int left, top;
        CircuitExtent(false, &left, &top, &extentX, &extentY);
    }
    // Rounds up, but forgives an overhang of up to about 0.005 of a page: 1000 units on pages of
    // 800 need 2 pages, 802 units only 1. A page size of 0 or less counts as one page, which
    // avoids the division; an extent of 0 gives 0.
    auto count = [](int extent, int32_t page) {
        if (page <= 0) return 1;
        float q = static_cast<float>(extent) / static_cast<float>(page);
        int n = static_cast<int>(q);
        return q - static_cast<float>(n) > 0.005f ? n + 1 : n;
    };
    *columns = count(extentX, pageWidth);
    *rows = count(extentY, pageHeight);
}

/* ---------------------------------------------------------------------------
 * Parts of the repaint
 * ------------------------------------------------------------------------- */

void DrawGrid(HDC dc, bool printing)
{
    // A pitch of 0 would divide by zero in firstLine and never advance the loops below.
    if (View.gratsX <= 0 || View.gratsY <= 0) return;
    int limitX, limitY, tick;
    if (printing) {
        int ux, uy;
        int32_t w, h;
        GetXYPageData(&ux, &uy, &w, &h);
        // One page is enough, because printPage has moved the view offsets to the page's corner
        // and the page therefore starts at 0.
        limitX = w;
        limitY = h;
        tick = 0;
    } else {
        // Two points are converted and subtracted so that the viewport origin cancels out. Grid
        // rows closer than 3 device pixels are left out.
        POINT p[2] = {{0, 0}, {0, View.gratsY}};
        LPtoDP(dc, p, 2);
        if (p[1].y - p[0].y < 3) return;
        RECT r = clientInWorld(dc);
        limitX = r.right;
        limitY = r.bottom;
        // The tick is in world units, which shrink on screen as the zoom goes down, so it gets
        // longer: 0 at scale 200, 1 at 100, 2 at 50.
        tick = View.CircuitScale > 150 ? 0 : View.CircuitScale > 50 ? 1 : 2;
    }
    COLORREF colour = RGBColor(Drawing.DefinedColors[ciGrid]);
    int16_t flag;
    HPEN old = PenPat(dc, Drawing.DefinedColors[ciGrid], &flag);
    for (int x = firstLine(View.XOffset, View.gratsX); x <= limitX; x += View.gratsX)
        for (int y = firstLine(View.YOffset, View.gratsY); y <= limitY; y += View.gratsY) {
            SetPixel(dc, x, y, colour);
            if (tick) {
                MoveTo(dc, x, y);
                LineTo(dc, x, y + tick);
            }
        }
    RestorePen(dc, old, flag);
}

// Marks page edges over a sheet of 36 inches each way, u being the world units per inch. With u =
// 100 and pages 800 wide, 3600 / 800 gives 4 vertical lines, at 800, 1600, 2400 and 3200 less the
// scroll offset.
void DrawPageBreak(HDC dc)
{
    int u, uy;
    int32_t w, h;
    GetXYPageData(&u, &uy, &w, &h);
    if (w <= 0 || h <= 0) return;
    int across = u * 36 / w, down = u * 36 / h;
    for (int i = 1; i <= across; i++) {
        MoveTo(dc, i * w - View.XOffset, 0);
        LineTo(dc, i * w - View.XOffset, 36 * u);
    }
    for (int j = 1; j <= down; j++) {
        MoveTo(dc, 0, j * h - View.YOffset);
        LineTo(dc, 36 * u, j * h - View.YOffset);
    }
}

// All boxes share one size, worked out once from the widest line, and each sits in the lower right
// corner of its page.
void DrawTitleBoxes(HDC dc, bool printing)
{
    int16_t flag;
    HPEN oldPen = PenPat(dc, ccBlack, &flag);
    PenMode(dc, 13);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    HFONT font = CreateFontIndirect(&Drawing.hFontTitleBox);
    HFONT oldFont = SelectObject(dc, font);
    TEXTMETRIC tm;
    // For printing, the line height and character width come from the window's context, while the
    // text widths below are still measured in dc.
    if (printing && Sheet.MainWnd) {
        HDC window;
        GetaDC(Sheet.MainWnd, &window);
        tm = FontMetrics(window, Drawing.hFontTitleBox);
        ReleaseDC(Sheet.MainWnd, window);
    } else {
        GetTextMetrics(dc, &tm);
    }
    const TitleLine lines[5] = {
        {"Title:", "Title: %s", FileHeader.TitleBox.title},
        {"Drawn by:", "Drawn By: %s", FileHeader.TitleBox.drawnBy},
        {"Start Date:", "Start Date: %s", FileHeader.TitleBox.startDate},
        {"Last Mod. Date:", "Last Mod. Date: %s", FileHeader.TitleBox.lastDate},
        {"Comments:", "Comments: %s", FileHeader.TitleBox.comments},
    };
    // The run of blanks sets a minimum width, so that empty fields still leave a box of reasonable
    // size.
    int w = textWidth(dc, "                                      ");
    for (const TitleLine &l : lines) {
        char text[160];
        std::snprintf(text, sizeof text, l.format, l.text);
        int tw = textWidth(dc, text);
        if (tw > w) w = tw;
    }
    w += 2 * tm.tmMaxCharWidth;
    int h = 10 * tm.tmHeight - 5;
    int ux, uy;
    int32_t pw, ph;
    GetXYPageData(&ux, &uy, &pw, &ph);
    int columns, rows;
    GetXYPages(&columns, &rows, pw, ph, false);
    int total = columns * rows, page = 1;
    for (int row = 1; row <= rows; row++)
        for (int column = 1; column <= columns; column++, page++) {
            // Mode 1 puts the box on the first page only. The break leaves just the inner loop,
            // but page stays above 1, so each later row stops at once too.
            if (FileHeader.TitleBox.mode == 1 && page > 1) break;
            titleBoxAt(dc, column * pw - w - View.XOffset, row * ph - h - View.YOffset - 2, w, h,
                       tm.tmHeight, lines, page, total);
        }
    // The font must be out of the context before it is deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    RestorePen(dc, oldPen, flag);
}

void DrawObjectList(HDC dc, int mode)
{
    // The whole list is walked once per pass, so pictures of kind 1 lie under the other pictures,
    // and both under the remaining devices. The list is circular, and its head is a sentinel that
    // is never drawn.
    for (int p = 0; p < 3; p++)
        for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
            if (live(d) && pass(d) == p)
                DrawObj(dc, d->lib, d, d->x - View.XOffset, d->y - View.YOffset, mode);
    // Selected devices come after all the passes, so their marking is not covered by other
    // devices.
    DrawSelectedObjects(dc, dmSelected);
}

// Later steps paint over earlier ones, so the order is the stacking: background, grid, page
// breaks, title boxes, text, devices, wires, probes. Printing passes erase as false and gets no
// page breaks.
void ReDraw(HDC dc, bool erase, bool printing)
{
    int16_t oldWidth = SetPenWidths(Drawing.WireWidth);
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (erase) {
        RECT r = clientInWorld(dc);
        EraseRect(dc, &r, Drawing.DefinedColors[ciCircuitBkgnd]);
    }
    if (Settings.Grid) DrawGrid(dc, printing);
    if (!printing && Settings.PageBreaks) DrawPageBreak(dc);
    if (FileHeader.TitleBox.mode != 0) DrawTitleBoxes(dc, printing);
    ShowText(dc, printing);
    DrawObjectList(dc, dmNormal);
    DrawAllWires(dc);
    // The pen width is shared state, so the old one goes back before returning; the probes below
    // are drawn with it, not with the wire width.
    SetPenWidths(oldWidth);
    SetCursor(Drawing.hMainCursor);
    SheetHooks.analog.drawAnalogProbes(dc, Session.PlotWindowIndex, dmNormal);
}
