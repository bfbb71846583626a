// Tests of the drawing shortcuts: every scene is drawn once on the common
// fast paths and once on the general ones, and the pictures must be equal.
#include <gtest/gtest.h>

#include "core_int.h"
#include "plat.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// A small deterministic generator, so that each scene is the same on both runs.
struct Dice {
    uint32_t s;
    int operator()(int lo, int hi)
    { // lo .. hi inclusive
        s = s * 1103515245u + 12345u;
        return lo + (int)((s >> 8) % (uint32_t)(hi - lo + 1));
    }
};

LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProc(w, m, wp, lp);
}

// What a scene draws on: a window hanging off the screen's left edge, half
// covered by a second window, so that its visible region is several
// rectangles; a colour and a two-colour memory bitmap.
struct Stage {
    HWND win = nullptr, cover = nullptr;
    HDC wdc = nullptr, mem = nullptr, mono = nullptr;
    HBITMAP memBmp = nullptr, monoBmp = nullptr;
};

// Everything a scene left: the screen and both bitmaps.
struct Picture {
    std::vector<uint32_t> screen, colour, mono;
};

std::vector<uint32_t> Pixels(HBITMAP b)
{
    PlatGdiObj *o = plat_gdi(b, GT_BITMAP);
    return o ? o->bmp.px : std::vector<uint32_t>{};
}

Picture Draw(bool fast, const std::function<void(Stage &)> &scene)
{
    plat_fast_draw = fast;
    EXPECT_TRUE(plat_init(PLAT_BACKEND_HEADLESS));
    plat_clock_virtual(1000, 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "Stage";
    RegisterClass(&wc);
    Stage st;
    st.win = CreateWindow("Stage", "stage", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, -40, 30,
                          360, 260, nullptr, nullptr, nullptr, nullptr);
    st.cover = CreateWindow("Stage", "cover", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 200, 120,
                            150, 90, nullptr, nullptr, nullptr, nullptr);
    plat_run_until_idle();
    st.wdc = GetDC(st.win);
    HDC screen = GetDC(nullptr);
    st.mem = CreateCompatibleDC(screen);
    st.memBmp = CreateCompatibleBitmap(screen, 90, 70);
    SelectObject(st.mem, st.memBmp);
    st.mono = CreateCompatibleDC(screen);
    st.monoBmp = CreateBitmap(90, 70, 1, 1, nullptr);
    SelectObject(st.mono, st.monoBmp);
    ReleaseDC(nullptr, screen);
    RECT all{0, 0, 90, 70};
    HBRUSH grey = CreateSolidBrush(RGB(120, 140, 160));
    FillRect(st.mem, &all, grey);
    DeleteObject(grey);
    FillRect(st.mono, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    scene(st);
    Picture p;
    p.screen.assign(plat_screen_pixels(), plat_screen_pixels() + PLAT_SCREEN_W * PLAT_SCREEN_H);
    p.colour = Pixels(st.memBmp);
    p.mono = Pixels(st.monoBmp);
    if (IsWindow(st.win)) ReleaseDC(st.win, st.wdc);
    DeleteDC(st.mem);
    DeleteDC(st.mono);
    plat_shutdown();
    plat_fast_draw = true;
    return p;
}

int Differences(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
{
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); i++)
        n += a[i] != b[i];
    return n;
}

// Draws the scene both ways; the pictures must match and the scene must
// have drawn something on each surface it names.
void ExpectSame(const std::function<void(Stage &)> &scene, bool bitmaps = true)
{
    Picture blank = Draw(true, [](Stage &) {});
    Picture fast = Draw(true, scene), slow = Draw(false, scene);
    EXPECT_EQ(Differences(fast.screen, slow.screen), 0);
    EXPECT_EQ(Differences(fast.colour, slow.colour), 0);
    EXPECT_EQ(Differences(fast.mono, slow.mono), 0);
    EXPECT_GT(Differences(fast.screen, blank.screen), 1000);
    if (bitmaps) {
        EXPECT_GT(Differences(fast.colour, blank.colour), 500);
        EXPECT_GT(Differences(fast.mono, blank.mono), 100);
    }
}

const int kRops[] = {R2_COPYPEN, R2_XORPEN, R2_NOTXORPEN, R2_MASKPEN, R2_NOT, R2_MERGEPENNOT};

HPEN RandomPen(Dice &d)
{
    static const int styles[] = {PS_NULL, PS_SOLID,      PS_SOLID,      PS_DASH,
                                 PS_DOT,  PS_DASHDOTDOT, PS_INSIDEFRAME};
    static const int widths[] = {0, 1, 1, 2, 3, 4, 7};
    return CreatePen(styles[d(0, 6)], widths[d(0, 6)], RGB(d(0, 255), d(0, 255), d(0, 255)));
}

HBRUSH RandomBrush(Dice &d)
{
    switch (d(0, 3)) {
    case 0: return (HBRUSH)GetStockObject(NULL_BRUSH);
    case 1: return CreateHatchBrush(d(0, HS_DIAGCROSS), RGB(d(0, 255), 0, d(0, 255)));
    default: return CreateSolidBrush(RGB(d(0, 255), d(0, 255), d(0, 255)));
    }
}

// A mapping of the context: plain pixels, a magnified or shrunken one, or
// one with the y axis turned up.
void RandomMapping(HDC dc, Dice &d)
{
    switch (d(0, 3)) {
    case 0: SetMapMode(dc, MM_TEXT); break;
    case 1:
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExt(dc, d(50, 200), d(50, 200));
        SetViewportExt(dc, d(50, 200), d(50, 200));
        break;
    case 2:
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExt(dc, 100, 100);
        SetViewportExt(dc, 100, -100);
        SetViewportOrg(dc, 0, 150);
        break;
    default:
        SetMapMode(dc, MM_ISOTROPIC);
        SetWindowExt(dc, 3, 3);
        SetViewportExt(dc, 2, 2);
        break;
    }
}

// Closed shapes and lines with every pen, brush and raster operation, some
// of them reaching over the surface's and the clip's edges, some tiny.
void Shapes(HDC dc, Dice &d, int count, int span)
{
    for (int i = 0; i < count; i++) {
        if (i % 16 == 0) RandomMapping(dc, d);
        if (i % 24 == 5) {
            SelectClipRgn(dc, nullptr);
            if (d(0, 1))
                IntersectClipRect(dc, d(-10, span / 2), d(-10, span / 2), d(span / 2, span),
                                  d(span / 2, span));
            if (d(0, 1)) ExcludeClipRect(dc, d(0, span), d(0, span), d(0, span), d(0, span));
        }
        HPEN pen = RandomPen(d);
        HBRUSH brush = RandomBrush(d);
        HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
        SetROP2(dc, kRops[d(0, 5)]);
        SetBkMode(dc, d(0, 1) ? OPAQUE : TRANSPARENT);
        SetBkColor(dc, RGB(d(0, 255), d(0, 255), 40));
        int size = d(0, 3) ? d(0, 40) : d(0, 3);
        int l = d(-20, span), t = d(-20, span), r = l + (d(0, 5) ? size : -size),
            b = t + d(-2, size);
        switch (d(0, 7)) {
        case 0: Rectangle(dc, l, t, r, b); break;
        case 1:
        case 2: Ellipse(dc, l, t, r, b); break;
        case 3: Arc(dc, l, t, r, b, d(-60, span), d(-60, span), d(-60, span), d(-60, span)); break;
        case 4: RoundRect(dc, l, t, r, b, d(0, 20), d(0, 20)); break;
        case 5: {
            POINT pts[4] = {{l, t}, {r, t + 3}, {d(-20, span), b}, {l - 5, b}};
            Polygon(dc, pts, 4);
            break;
        }
        case 6:
            MoveTo(dc, l, t);
            LineTo(dc, r, b);
            LineTo(dc, r, t);
            break;
        default: {
            // A dashed line leaving the surface and coming back keeps its step.
            POINT pts[5] = {
                {l, t}, {d(-400, -100), t}, {d(-400, -100), b + 300}, {r, b}, {r + 9, t}};
            Polyline(dc, pts, 5);
            break;
        }
        }
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        if (brush != GetStockObject(NULL_BRUSH)) DeleteObject(brush);
    }
    SetROP2(dc, R2_COPYPEN);
    SetMapMode(dc, MM_TEXT);
    SelectClipRgn(dc, nullptr);
}

// The points of a line: two to six anywhere, now and then well off the
// surface; or, straight, two or three turning at a right angle (as wires,
// pins and traces are drawn), some of no length.
int LinePoints(Dice &d, int span, bool straight, POINT *pts)
{
    if (straight) {
        int x = d(-20, span), y = d(-20, span), len = d(0, 4) ? d(-60, 60) : 0;
        bool across = d(0, 1);
        pts[0] = POINT{x, y};
        pts[1] = across ? POINT{x + len, y} : POINT{x, y + len};
        pts[2] = POINT{x + len, y + len};
        return d(2, 3);
    }
    int n = d(2, 6);
    for (int k = 0; k < n; k++) {
        int far = d(0, 4) == 0 ? d(-900, 900) : 0;
        pts[k] = POINT{d(-10, span) + far, d(-10, span) - far / 2};
    }
    return n;
}

// Thin lines and polylines in every style, mostly plain copies (the common
// case), inside the clip, beyond it and across its edges.
void LinesOf(HDC dc, Dice &d, int count, int span, bool straight)
{
    static const int styles[] = {PS_SOLID,   PS_DASH,       PS_DOT,
                                 PS_DASHDOT, PS_DASHDOTDOT, PS_INSIDEFRAME};
    for (int i = 0; i < count; i++) {
        if (i % 20 == 0) RandomMapping(dc, d);
        if (i % 30 == 11) {
            SelectClipRgn(dc, nullptr);
            ExcludeClipRect(dc, d(0, span), d(0, span), d(0, span), d(0, span));
        }
        int style = straight && d(0, 1) ? PS_SOLID : styles[d(0, 5)];
        HPEN pen = CreatePen(style, d(0, 1), RGB(d(0, 255), d(0, 255), d(0, 255)));
        HGDIOBJ old = SelectObject(dc, pen);
        SetROP2(dc, d(0, 4) ? R2_COPYPEN : R2_XORPEN);
        SetBkMode(dc, d(0, 1) ? OPAQUE : TRANSPARENT);
        SetBkColor(dc, RGB(30, d(0, 255), 200));
        POINT pts[6];
        int n = LinePoints(d, span, straight, pts);
        if (n == 2) {
            MoveTo(dc, pts[0].x, pts[0].y);
            LineTo(dc, pts[1].x, pts[1].y);
        } else {
            Polyline(dc, pts, n);
        }
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    SetROP2(dc, R2_COPYPEN);
    SetMapMode(dc, MM_TEXT);
    SelectClipRgn(dc, nullptr);
}

void Lines(HDC dc, Dice &d, int count, int span)
{
    LinesOf(dc, d, count, span, false);
}
void StraightLines(HDC dc, Dice &d, int count, int span)
{
    LinesOf(dc, d, count, span, true);
}

// Texts in fonts made for each text, as drawing code makes them: all four
// turns, both background modes, every alignment, sizes under the mapping.
void Texts(HDC dc, Dice &d, int count, int span)
{
    static const char *faces[] = {"Arial", "Courier New", "Times New Roman", ""};
    static const char *words[] = {"LED1", "Qg|", "A", "0123456789", "Wave 7", ""};
    static const UINT aligns[] = {TA_TOP | TA_LEFT, TA_BASELINE | TA_CENTER, TA_BOTTOM | TA_RIGHT};
    for (int i = 0; i < count; i++) {
        if (i % 10 == 0) RandomMapping(dc, d);
        if (i % 12 == 7) {
            SelectClipRgn(dc, nullptr);
            ExcludeClipRect(dc, d(0, span), d(0, span), d(0, span), d(0, span));
        }
        LOGFONT lf{};
        lf.lfHeight = d(0, 3) ? -d(6, 30) : d(0, 40);
        lf.lfWidth = d(0, 4) ? 0 : d(3, 12);
        lf.lfEscapement = 900 * d(0, 3);
        lf.lfWeight = d(0, 1) ? 700 : 400;
        lf.lfItalic = d(0, 5) == 0;
        lf.lfUnderline = d(0, 5) == 0;
        lf.lfStrikeOut = d(0, 5) == 0;
        std::strcpy(lf.lfFaceName, faces[d(0, 3)]);
        HFONT font = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        SetTextAlign(dc, aligns[d(0, 2)]);
        SetBkMode(dc, d(0, 1) ? OPAQUE : TRANSPARENT);
        SetBkColor(dc, RGB(200, d(0, 255), 90));
        SetTextColor(dc, RGB(d(0, 255), 20, d(0, 255)));
        const char *w = words[d(0, 5)];
        int x = d(-20, span), y = d(-20, span);
        if (d(0, 3) == 0) {
            RECT box{x, y, x + d(0, 60), y + d(0, 40)};
            DrawText(dc, w, -1, &box,
                     d(0, 1) ? DT_CENTER | DT_VCENTER | DT_SINGLELINE : DT_WORDBREAK);
        } else {
            TextOut(dc, x, y, w, (int)std::strlen(w));
        }
        SIZE sz;
        GetTextExtentPoint(dc, w, (int)std::strlen(w), &sz);
        MoveTo(dc, x, y); // the extent shows in the picture
        LineTo(dc, x + sz.cx, y + sz.cy);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    SetMapMode(dc, MM_TEXT);
    SelectClipRgn(dc, nullptr);
}

// A scene of one kind of drawing, on the window and on both bitmaps.
std::function<void(Stage &)> Everywhere(void (*draw)(HDC, Dice &, int, int), uint32_t seed,
                                        int onWindow, int onBitmaps)
{
    return [=](Stage &st) {
        Dice d{seed};
        draw(st.wdc, d, onWindow, 330);
        draw(st.mem, d, onBitmaps, 90);
        draw(st.mono, d, onBitmaps, 90);
    };
}

} // namespace

TEST(FastDraw, ShapesMatchTheGeneralPaths)
{
    ExpectSame(Everywhere(Shapes, 7, 400, 250));
}

// Shapes far larger than the surface, reaching far past every edge: the
// rows drawn are those on the surface only, the border stays where it is.
TEST(FastDraw, HugeAndDegenerateShapes)
{
    ExpectSame([](Stage &st) {
        for (HDC dc : {st.wdc, st.mem, st.mono}) {
            HPEN pens[] = {CreatePen(PS_SOLID, 1, RGB(200, 0, 0)),
                           CreatePen(PS_SOLID, 9, RGB(0, 0, 200)), (HPEN)GetStockObject(NULL_PEN)};
            HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(0, 150, 0));
            SelectObject(dc, brush);
            int k = 0;
            for (HPEN p : pens) {
                SelectObject(dc, p);
                SetROP2(dc, k++ == 1 ? R2_XORPEN : R2_COPYPEN);
                Ellipse(dc, -3000, -20, 3100, 2000);
                Ellipse(dc, 30, -500000, 60, 500000);
                Rectangle(dc, -100000, 20, 100000, 25);
                Arc(dc, -5000, -5000, 5040, 5040, 0, -6000, 0, 6000);
                for (int s = 0; s < 4; s++) { // 0 to 3 pixels, corners either way
                    Ellipse(dc, 10 + 5 * s, 50, 10, 50 + s);
                    Rectangle(dc, 40, 50 + 5 * s, 40 + s, 50);
                    Arc(dc, 60, 50, 60 + s, 50 + s, 0, 0, 1, 1);
                }
            }
            SetROP2(dc, R2_COPYPEN);
            SelectObject(dc, GetStockObject(BLACK_PEN));
            SelectObject(dc, GetStockObject(WHITE_BRUSH));
            DeleteObject(pens[0]);
            DeleteObject(pens[1]);
            DeleteObject(brush);
        }
    });
}

TEST(FastDraw, LinesMatchTheGeneralPaths)
{
    ExpectSame(Everywhere(Lines, 13, 600, 300));
}

TEST(FastDraw, StraightLinesMatchTheGeneralPaths)
{
    ExpectSame(Everywhere(StraightLines, 17, 900, 1500));
}

// Ellipses and arcs of every size up to a bound, thin and wide pens, each
// laid over the last in XOR so that every pixel of every one counts.
TEST(FastDraw, EllipsesOfEverySize)
{
    ExpectSame([](Stage &st) {
        HPEN thin = CreatePen(PS_SOLID, 1, RGB(255, 0, 0)),
             wide = CreatePen(PS_SOLID, 3, RGB(0, 0, 255));
        HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
        for (HDC dc : {st.mem, st.mono, st.wdc}) {
            SelectObject(dc, brush);
            SetROP2(dc, R2_XORPEN);
            for (int w = 0; w <= 44; w++)
                for (int h = 0; h <= 44; h++) {
                    SelectObject(dc, (w + h) % 3 ? thin : wide);
                    int x = (w * 7) % 40, y = (h * 5) % 25;
                    if ((w ^ h) & 1)
                        Ellipse(dc, x, y, x + w, y + h);
                    else
                        Arc(dc, x, y, x + w, y + h, x + w, y, x, y + h * (w % 3));
                }
            SetROP2(dc, R2_COPYPEN);
            SelectObject(dc, GetStockObject(BLACK_PEN));
            SelectObject(dc, GetStockObject(WHITE_BRUSH));
        }
        DeleteObject(thin);
        DeleteObject(wide);
        DeleteObject(brush);
    });
}

TEST(FastDraw, TextsMatchTheGeneralPaths)
{
    ExpectSame(Everywhere(Texts, 11, 150, 80));
}

// A context kept while its window moves, changes style, loses and gains a
// menu bar and scroll bars, is covered and scrolled: what it draws follows
// the window each time.
TEST(FastDraw, WindowChangesBetweenDrawings)
{
    ExpectSame(
        [](Stage &st) {
            Dice d{3};
            HDC held = st.wdc;
            auto draw = [&] {
                Shapes(held, d, 12, 330);
                HDC fresh = GetDC(st.win);
                Shapes(fresh, d, 12, 330);
                Texts(fresh, d, 4, 330);
                ReleaseDC(st.win, fresh);
            };
            draw();
            MoveWindow(st.win, 20, -15, 330, 250, TRUE);
            draw();
            SetWindowLong(st.win, GWL_STYLE, WS_POPUP | WS_BORDER);
            draw();
            HMENU bar = CreateMenu();
            AppendMenu(bar, MF_STRING, 1, "File");
            SetWindowLong(st.win, GWL_STYLE, WS_OVERLAPPEDWINDOW);
            SetMenu(st.win, bar);
            draw();
            DestroyMenu(bar); // the window keeps a dead handle: no bar now
            draw();
            SetScrollRange(st.win, SB_HORZ, 0, 10, TRUE);
            draw();
            BringWindowToTop(st.win);
            draw();
            BringWindowToTop(st.cover);
            ShowWindow(st.cover, SW_HIDE);
            draw();
            ShowWindow(st.cover, SW_SHOW);
            ShowWindow(st.win, SW_MAXIMIZE);
            draw();
            ShowWindow(st.win, SW_RESTORE);
            draw();
            ShowWindow(st.win, SW_MINIMIZE);
            draw();
            ShowWindow(st.win, SW_RESTORE);
            HWND child = CreateWindow("Stage", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 30, 30, 80,
                                      60, st.win, nullptr, nullptr, nullptr);
            SetWindowLong(st.win, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
            draw();
            ScrollWindow(st.win, 7, -5, nullptr, nullptr);
            draw();
            DestroyWindow(child);
            draw();
        },
        false);
}

// Scrolls of a window hanging off the screen and half covered: the rows
// move within what shows, for a context and for the window.
TEST(FastDraw, ScrollsPartlyOffTheScreen)
{
    ExpectSame(
        [](Stage &st) {
            Dice d{5};
            Shapes(st.wdc, d, 80, 330);
            Texts(st.wdc, d, 20, 330);
            RECT area{10, 5, 300, 200};
            for (int i = 0; i < 12; i++) {
                ScrollDC(st.wdc, d(-12, 0), d(-3, 3), &area, &area, nullptr, nullptr);
                Shapes(st.wdc, d, 5, 330);
            }
            ScrollWindow(st.win, -9, 4, nullptr, nullptr);
            ScrollWindow(st.win, 5, 0, &area, nullptr);
            Shapes(st.wdc, d, 10, 330);
        },
        false);
}

// A wide, wholly visible window area scrolled left a column at a time, as
// the waveform window scrolls: between the scrolls the new column is drawn
// at the right edge (fills, traces, grid lines, numbers), and now and then
// something draws on the older part, reads it back, puts a window over it,
// moves the window or scrolls the area another way. Kept on the fast path
// (the older part off the screen), moved at once on the general one: the
// same pictures, and every pixel read back the same.
TEST(FastDraw, KeptScrollsLookLikeMovedOnes)
{
    ExpectSame(
        [](Stage &st) {
            Dice d{21};
            HWND wave = CreateWindow("Stage", "wave", WS_POPUP | WS_VISIBLE, 380, 300, 560, 180,
                                     nullptr, nullptr, nullptr, nullptr);
            plat_run_until_idle();
            HDC dc = GetDC(wave);
            Shapes(dc, d, 60, 540);
            Texts(dc, d, 10, 540);
            SetViewportOrg(dc, 0, 0);
            RECT area{40, 0, 552, 170};
            std::vector<COLORREF> seen;
            for (int tick = 0; tick < 560; tick++) {
                int step = tick < 300 || tick >= 400 ? 8 : d(1, 20);
                ScrollDC(dc, -step, 0, &area, &area, nullptr, nullptr);
                RECT strip{area.right - step, area.top, area.right, area.bottom};
                HBRUSH bg = CreateSolidBrush(RGB(0, 0, tick % 3 ? 0 : 40));
                FillRect(dc, &strip, bg);
                DeleteObject(bg);
                HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 200, 0));
                HGDIOBJ old = SelectObject(dc, pen);
                for (int k = 0; k < 6; k++) {
                    int x = area.right - 2 * step, y = 20 + 25 * k + (d(0, 1) ? 10 : 0);
                    POINT col[3] = {{x, 20 + 25 * k + 10 * d(0, 1)}, {x, y}, {x + step, y}};
                    Polyline(dc, col, 3);
                }
                MoveTo(dc, area.right - 3 * step, 0);
                LineTo(dc, area.right - 3 * step, tick % 10 ? 5 : 160);
                SelectObject(dc, old);
                DeleteObject(pen);
                if (tick < 200 || tick >= 400)
                    continue; // long enough for the kept rows to move back
                if (tick % 10 == 3) {
                    char number[8];
                    std::snprintf(number, sizeof number, "%d", tick);
                    SetBkMode(dc, TRANSPARENT);
                    TextOut(dc, area.right - 6 * step, 0, number, (int)std::strlen(number));
                }
                switch (tick % 97) {
                case 20: seen.push_back(GetPixel(dc, d(40, 400), d(0, 170))); break;
                case 30: {
                    RECT narrower{40, 0, 500, 170};
                    ScrollDC(dc, -5, 0, &narrower, &narrower, nullptr, nullptr);
                    break;
                }
                case 40:
                    Shapes(dc, d, 3, 540);
                    Texts(dc, d, 6, 540);
                    SetViewportOrg(dc, 0, 0);
                    break;
                case 50: {
                    POINT at{d(40, 400), d(0, 170)};
                    ClientToScreen(wave, &at);
                    seen.push_back(plat_screen_color(at.x, at.y));
                    break;
                }
                case 60:
                    BringWindowToTop(st.cover);
                    MoveWindow(st.cover, 500, 450, 150, 90, TRUE);
                    break;
                case 61: BringWindowToTop(wave); break;
                case 70: ScrollDC(dc, 0, d(-4, 4), &area, &area, nullptr, nullptr); break;
                case 80: MoveWindow(wave, 370, 290, 560, 180, TRUE); break;
                default: break;
                }
                if (tick % 50 == 25) plat_run_until_idle();
            }
            // What was read back shows as lines, so that the pictures compare it too.
            for (size_t i = 0; i < seen.size(); i++) {
                HPEN pen = CreatePen(PS_SOLID, 1, seen[i]);
                HGDIOBJ old = SelectObject(dc, pen);
                MoveTo(dc, 2 + (int)i, 0);
                LineTo(dc, 2 + (int)i, 170);
                SelectObject(dc, old);
                DeleteObject(pen);
            }
            ReleaseDC(wave, dc);
        },
        false);
}

// Kept scrolls of one area and then of another, narrower one, and back:
// each change of area puts what was kept on the screen first.
TEST(FastDraw, KeptScrollsOfAnotherArea)
{
    ExpectSame(
        [](Stage &) {
            HWND wave = CreateWindow("Stage", "wave", WS_POPUP | WS_VISIBLE, 380, 300, 560, 180,
                                     nullptr, nullptr, nullptr, nullptr);
            plat_run_until_idle();
            HDC dc = GetDC(wave);
            for (int x = 0; x < 560; x++) {
                RECT column{x, 0, x + 1, 180};
                HBRUSH b = CreateSolidBrush(RGB(x % 256, (x * 7) % 256, x / 3));
                FillRect(dc, &column, b);
                DeleteObject(b);
            }
            RECT wide{40, 0, 552, 170}, narrower{40, 10, 500, 170};
            for (int i = 0; i < 4; i++)
                ScrollDC(dc, -8, 0, &wide, &wide, nullptr, nullptr);
            ScrollDC(dc, -5, 0, &narrower, &narrower, nullptr, nullptr);
            ScrollDC(dc, -8, 0, &wide, &wide, nullptr, nullptr);
            ScrollDC(dc, -3, 0, &narrower, &narrower, nullptr, nullptr);
            ReleaseDC(wave, dc);
        },
        false);
}

// The border of a thin pen on a small ellipse, worked by hand: a 4 x 4 box
// is a ring of eight pen pixels round four brush pixels, whichever path.
TEST(FastDraw, SmallEllipseByHand)
{
    for (bool fast : {true, false}) {
        Picture p = Draw(fast, [](Stage &st) {
            SelectObject(st.mem, GetStockObject(BLACK_BRUSH));
            SelectObject(st.mem, GetStockObject(WHITE_PEN));
            Ellipse(st.mem, 2, 3, 6, 7);
        });
        const char *want[4] = {".WW.", "WBBW", "WBBW", ".WW."};
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) {
                uint32_t px = p.colour[(size_t)(3 + y) * 90 + 2 + x];
                uint32_t expect = want[y][x] == 'W' ? 0xFFFFFF : want[y][x] == 'B' ? 0 : 0x788CA0;
                EXPECT_EQ(px, expect) << "fast " << fast << " at " << x << "," << y;
            }
    }
}
