// Demonstration scene of the window layer: a frame with a menu bar and a
// child window with scroll bars showing every pen style and text direction.
#include "demo_scene.h"

#include "plat.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
HWND frame = nullptr, sheet = nullptr;
// Toggled by menu command 201 and read by paint_sheet on the next repaint; demo_create sets it
// back to true.
bool grid = true;
const int SHEET_W = 900, SHEET_H = 700;

void label(HDC dc, int x, int y, const char *s)
{
    TextOut(dc, x, y, s, (int)strlen(s));
}

// The escapement is in tenths of a degree, counter-clockwise, so 900 is a quarter turn. A negative
// height asks for character height without internal leading. The face name must fit lfFaceName
// with its terminator, since strcpy does not check. The caller owns the font and deletes it once
// it is no longer selected.
HFONT make_font(int height, int esc, const char *face)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfEscapement = esc;
    lf.lfWeight = FW_NORMAL;
    strcpy(lf.lfFaceName, face);
    return CreateFontIndirect(&lf);
}

void draw_pens(HDC dc)
{
    static const struct {
        int style;
        const char *name;
    } styles[] = {{PS_SOLID, "PS_SOLID"},
                  {PS_DASH, "PS_DASH"},
                  {PS_DOT, "PS_DOT"},
                  {PS_DASHDOT, "PS_DASHDOT"},
                  {PS_DASHDOTDOT, "PS_DASHDOTDOT"},
                  {PS_INSIDEFRAME, "PS_INSIDEFRAME"}};
    HFONT f = make_font(-12, 0, "Arial");
    HFONT old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    int y = 20;
    for (const auto &s : styles) {
        HPEN p = CreatePen(s.style, 1, RGB(0, 0, 128));
        HPEN was = SelectObject(dc, p);
        MoveTo(dc, 130, y + 7);
        LineTo(dc, 330, y + 7);
        // The old pen goes back first because a pen must not be deleted while a context still has
        // it selected. The same order holds for the fonts and brushes below.
        SelectObject(dc, was);
        DeleteObject(p);
        label(dc, 10, y, s.name);
        y += 20;
    }
    // The six styles took rows 20 to 120, so widths 2, 4 and 6 land on rows 140, 160 and 180.
    for (int w = 2; w <= 6; w += 2) {
        HPEN p = CreatePen(PS_SOLID, w, RGB(128, 0, 0));
        HPEN was = SelectObject(dc, p);
        MoveTo(dc, 130, y + 7);
        LineTo(dc, 330, y + 7);
        SelectObject(dc, was);
        DeleteObject(p);
        char buf[32];
        snprintf(buf, sizeof buf, "width %d", w);
        label(dc, 10, y, buf);
        y += 20;
    }
    SelectObject(dc, old);
    DeleteObject(f);
}

void draw_shapes(HDC dc)
{
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
    HBRUSH old = SelectObject(dc, yellow);
    Rectangle(dc, 360, 20, 440, 80);
    Ellipse(dc, 460, 20, 560, 80);
    RoundRect(dc, 580, 20, 680, 80, 20, 20);
    SelectObject(dc, hatch);
    // The corners are listed in crossing order, so the edges form a five-pointed star. In the
    // default alternate fill mode its middle stays unfilled.
    POINT star[5] = {{400, 100}, {440, 190}, {360, 130}, {440, 130}, {360, 190}};
    Polygon(dc, star, 5);
    // The arc runs counter-clockwise from the right end (560,145) to the left end (460,145), which
    // gives the upper half of the ellipse.
    Arc(dc, 460, 100, 560, 190, 560, 145, 460, 145);
    // The hollow brush leaves only the circle's outline. The flood fill then starts at its centre,
    // (630,145), and spreads until it meets black, so the outline must be exactly that colour;
    // grey grid dots inside do not stop it.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, 580, 100, 680, 190);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(dc, red);
    FloodFill(dc, 630, 145, RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteObject(yellow);
    DeleteObject(hatch);
    DeleteObject(red);
    // Drawn twice with not-XOR: the second pass takes the first away.
    int rop = SetROP2(dc, R2_NOTXORPEN);
    HPEN thick = CreatePen(PS_SOLID, 3, RGB(0, 0, 255));
    HPEN was = SelectObject(dc, thick);
    for (int i = 0; i < 3; i++) {
        MoveTo(dc, 700, 20 + i * 20);
        LineTo(dc, 860, 60 + i * 20);
    }
    // Repeats the line of i = 0, so only the two lines starting at y = 40 and y = 60 remain.
    MoveTo(dc, 700, 20);
    LineTo(dc, 860, 60);
    SelectObject(dc, was);
    DeleteObject(thick);
    SetROP2(dc, rop);
}

void draw_text(HDC dc)
{
    static const struct {
        int esc;
        const char *text;
    } dirs[] = {{0, "0 degrees"}, {900, "900"}, {1800, "1800"}, {2700, "2700"}};
    const int cx = 200, cy = 380;
    SetBkMode(dc, TRANSPARENT);
    for (const auto &d : dirs) {
        HFONT f = make_font(-16, d.esc, "Courier New");
        HFONT old = SelectObject(dc, f);
        SetTextColor(dc, RGB(0, 0, 0));
        // Each comparison counts as 0 or 1 and moves the start 8 units away from the centre along
        // the text's own direction: 0 degrees starts at x = 208, 1800 at x = 192, 900 at y = 372
        // and 2700 at y = 388.
        label(dc, cx + 8 * (d.esc == 0) - 8 * (d.esc == 1800),
              cy - 8 * (d.esc == 900) + 8 * (d.esc == 2700), d.text);
        SelectObject(dc, old);
        DeleteObject(f);
    }
    SetPixel(dc, cx, cy, RGB(255, 0, 0));
    // Alignments about one reference line.
    HFONT serif = make_font(-20, 0, "Times New Roman");
    HFONT old = SelectObject(dc, serif);
    HPEN grey = CreatePen(PS_DOT, 1, RGB(128, 128, 128));
    HPEN was = SelectObject(dc, grey);
    MoveTo(dc, 360, 300);
    LineTo(dc, 860, 300);
    SelectObject(dc, was);
    DeleteObject(grey);
    static const struct {
        UINT align;
        const char *name;
    } aligns[] = {{TA_TOP, "Top"}, {TA_BASELINE, "Baseline"}, {TA_BOTTOM, "Bottom"}};
    int x = 370;
    for (const auto &a : aligns) {
        // The y passed is 300 for all three words; the alignment alone decides whether the text
        // hangs below the dotted line, rests its baseline on it or stands above it.
        SetTextAlign(dc, a.align);
        label(dc, x, 300, a.name);
        x += 150;
    }
    // The alignment belongs to the context, so it would otherwise shift the tabbed text and the
    // labels of draw_zoomed.
    SetTextAlign(dc, TA_TOP);
    SelectObject(dc, old);
    DeleteObject(serif);
    // Tabbed text in an opaque box.
    HFONT mono = make_font(-13, 0, "Courier New");
    old = SelectObject(dc, mono);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 192));
    const char *lines[] = {"Part\tValue\tNodes", "R1\t10k\t2 3", "C1\t100n\t3 0"};
    for (int i = 0; i < 3; i++)
        TabbedTextOut(dc, 370, 340 + i * 16, lines[i], (int)strlen(lines[i]), 0, nullptr, 370);
    SelectObject(dc, old);
    DeleteObject(mono);
}

// The isotropic sheet mapping at 200 %: the same drawing, twice the size.
void draw_zoomed(HDC dc)
{
    int saved = SaveDC(dc);
    SetMapMode(dc, MM_ISOTROPIC);
    // In isotropic mode the window extent has to be set before the viewport extent, which is
    // adjusted against it. 100 units to 200 pixels doubles every size.
    SetWindowExt(dc, 100, 100);
    SetViewportExt(dc, 200, 200);
    SetViewportOrg(dc, 360, 440);
    HFONT f = make_font(-11, 0, "Courier New");
    HFONT old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    for (int scale = 0; scale < 2; scale++) {
        int ox = scale * 120;
        if (scale == 1) {
            // The second copy is drawn at one pixel per unit, where an offset of 240 units is 240
            // pixels. The first copy's rectangle, 60 units at double size, ends at 120 pixels, so
            // the two do not overlap.
            SetViewportExt(dc, 100, 100);
            ox = 240;
        }
        Rectangle(dc, ox, 0, ox + 60, 40);
        MoveTo(dc, ox, 50);
        LineTo(dc, ox + 10, 50);
        Ellipse(dc, ox + 10, 10, ox + 30, 30);
        label(dc, ox + 32, 12, "U1");
    }
    SelectObject(dc, old);
    DeleteObject(f);
    RestoreDC(dc, saved);
}

void paint_sheet(HWND h)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    int sx = GetScrollPos(h, SB_HORZ), sy = GetScrollPos(h, SB_VERT);
    // Moving the origin back by the scroll position lets the drawing code use fixed sheet
    // coordinates: scrolled by 40, a point at x = 130 appears at 90.
    SetViewportOrg(dc, -sx, -sy);
    if (grid)
        for (int y = 0; y < SHEET_H; y += 20)
            for (int x = 0; x < SHEET_W; x += 20)
                SetPixel(dc, x, y, RGB(160, 160, 160));
    draw_pens(dc);
    draw_shapes(dc);
    draw_text(dc);
    SetViewportOrg(dc, 0, 0);
    SetViewportOrg(dc, -sx, -sy);
    draw_zoomed(dc);
    EndPaint(h, &ps);
}

void scroll(HWND h, int bar, WPARAM code, int thumb)
{
    RECT c;
    GetClientRect(h, &c);
    int page = bar == SB_VERT ? c.bottom : c.right;
    int lo, hi;
    GetScrollRange(h, bar, &lo, &hi);
    int pos = GetScrollPos(h, bar), np = pos;
    switch (code) {
    case SB_LINEUP: np -= 20; break;
    case SB_LINEDOWN: np += 20; break;
    case SB_PAGEUP: np -= page; break;
    case SB_PAGEDOWN: np += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: np = thumb; break;
    default: return;
    }
    // With a client height of 580 the range is 0 to 120, so a line down from 110 asks for 130 and
    // stops at 120.
    np = np < lo ? lo : np > hi ? hi : np;
    if (np == pos) return;
    // The new position has to be stored before UpdateWindow, because paint_sheet reads it back to
    // place the drawing. The picture moves against the scroll: going from 100 to 120 shifts it by
    // -20, and the uncovered strip is then repainted.
    SetScrollPos(h, bar, np, TRUE);
    if (bar == SB_VERT)
        ScrollWindow(h, 0, pos - np, nullptr, nullptr);
    else
        ScrollWindow(h, pos - np, 0, nullptr, nullptr);
    UpdateWindow(h);
}

LRESULT sheet_proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_PAINT: paint_sheet(h); return 0;
    case WM_SIZE: {
        int w = LOWORD(lp), ht = HIWORD(lp);
        // A client width of 600 gives a range of 0 to 300. When the whole sheet fits, the range is
        // 0 to 1, since equal limits would hide the bar.
        SetScrollRange(h, SB_HORZ, 0, w < SHEET_W ? SHEET_W - w : 1, TRUE);
        SetScrollRange(h, SB_VERT, 0, ht < SHEET_H ? SHEET_H - ht : 1, TRUE);
        return 0;
    }
    case WM_VSCROLL: scroll(h, SB_VERT, wp, (short)LOWORD(lp)); return 0;
    case WM_HSCROLL: scroll(h, SB_HORZ, wp, (short)LOWORD(lp)); return 0;
    default: return DefWindowProc(h, m, wp, lp);
    }
}

LRESULT frame_proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_COMMAND:
        switch (wp) {
        case 100: DestroyWindow(h); break;
        case 200: InvalidateRect(sheet, nullptr, TRUE); break;
        case 201:
            grid = !grid;
            CheckMenuItem(GetMenu(h), 201, grid ? MF_CHECKED : MF_UNCHECKED);
            // Erasing the background is what removes the old dots when the grid is switched off.
            InvalidateRect(sheet, nullptr, TRUE);
            break;
        case 300: MessageBox(h, "Window layer demonstration", "About", MB_OK); break;
        default: break;
        }
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(h, m, wp, lp);
    }
}
} // namespace

HWND demo_create(const char *resourceFile)
{
    std::string err;
    // This has to come first: the menu, the pencil cursor, the title and the accelerator table are
    // all looked up in these resources.
    if (!plat_load_resources(resourceFile, &err)) {
        fprintf(stderr, "%s\n", err.c_str());
        return nullptr;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = frame_proc;
    wc.hInstance = plat_instance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(UINT_PTR)(COLOR_APPWORKSPACE + 1);
    wc.lpszMenuName = "DEMO";
    wc.lpszClassName = "DemoFrame";
    RegisterClass(&wc);
    // The same structure is reused for the second class, so fields not set again, such as the
    // instance, carry over.
    wc.lpfnWndProc = sheet_proc;
    wc.hCursor = LoadCursor(plat_instance(), "PENCIL");
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = "DemoSheet";
    RegisterClass(&wc);
    char title[64];
    LoadString(plat_instance(), 1, title, sizeof title);
    grid = true;
    frame = CreateWindow("DemoFrame", title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20, 980,
                         720, nullptr, nullptr, plat_instance(), nullptr);
    sheet = CreateWindow("DemoSheet", "Sheet",
                         WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX |
                             WS_VSCROLL | WS_HSCROLL | WS_CLIPSIBLINGS | WS_VISIBLE,
                         10, 10, 930, 620, frame, nullptr, plat_instance(), nullptr);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    // Activation goes to top-level windows, so the child is told directly to draw its caption as
    // active.
    SendMessage(sheet, WM_NCACTIVATE, TRUE, 0);
    return frame;
}

// Call after demo_create, which loads the resources holding the table.
HACCEL demo_accelerators()
{
    return LoadAccelerators(plat_instance(), "DEMO");
}
