// Tests of the graphics objects, mapping modes and rasteriser: the exact
// pixel rules drawing code relies on.
#include "fixture.h"

#include <vector>

class Gdi : public PlatTest {};

TEST_F(Gdi, IsotropicMappingScalesLinesAndRoundsLikeIntegerMaths)
{
    HDC dc = memory_dc(64, 16);
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExt(dc, 100, 100);
    SetViewportExt(dc, 200, 200);
    MoveTo(dc, 0, 2);
    LineTo(dc, 10, 2);
    SetMapMode(dc, MM_TEXT); // read back in pixels
    // 0..10 at 200 % is device 0..20 with the end point left out.
    EXPECT_EQ(count(dc, RECT{0, 0, 64, 16}, kBlack), 20);
    EXPECT_EQ(GetPixel(dc, 19, 4), kBlack);
    EXPECT_EQ(GetPixel(dc, 20, 4), kWhite);
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExt(dc, 100, 100);
    SetViewportExt(dc, 200, 200);
    POINT p[2] = {{10, 10}, {-3, 7}};
    LPtoDP(dc, p, 2);
    EXPECT_EQ(p[0].x, 20);
    EXPECT_EQ(p[1].x, -6);
    DPtoLP(dc, p, 2);
    EXPECT_EQ(p[0].x, 10);
    EXPECT_EQ(p[1].y, 7);
    // Unequal extents: the larger scale is cut down to the smaller one.
    SetViewportExt(dc, 200, 400);
    EXPECT_EQ(LOWORD(GetViewportExt(dc)), 200);
    EXPECT_EQ(HIWORD(GetViewportExt(dc)), 200);
    // The extent calls return the previous values packed in a DWORD.
    DWORD old = SetWindowExt(dc, 50, 50);
    EXPECT_EQ(LOWORD(old), 100);
    DeleteDC(dc);
}

TEST_F(Gdi, AnisotropicAndFixedModes)
{
    HDC dc = memory_dc(8, 8);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 10, 10);
    SetViewportExt(dc, 30, -20);
    SetViewportOrg(dc, 5, 100);
    POINT p{10, 10};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 35);
    EXPECT_EQ(p.y, 80);
    // Extents are ignored outside the scalable modes.
    SetMapMode(dc, MM_TEXT);
    EXPECT_EQ(SetWindowExt(dc, 7, 7), (DWORD)MAKELONG(1, 1));
    SetMapMode(dc, MM_LOENGLISH); // 1/100 inch, y up, 96 pixels per inch
    POINT q{100, 100};
    SetViewportOrg(dc, 0, 0);
    LPtoDP(dc, &q, 1);
    EXPECT_EQ(q.x, 96);
    EXPECT_EQ(q.y, -96);
    DeleteDC(dc);
}

TEST_F(Gdi, ShapesLeaveRightAndBottomEdgesOut)
{
    HDC dc = memory_dc(40, 40);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 2, 3, 12, 8); // 10 x 5 pixels
    EXPECT_EQ(count(dc, RECT{0, 0, 40, 40}, kBlack), 50);
    EXPECT_EQ(GetPixel(dc, 11, 7), kBlack);
    EXPECT_EQ(GetPixel(dc, 12, 7), kWhite);
    EXPECT_EQ(GetPixel(dc, 11, 8), kWhite);
    RECT r{20, 20, 30, 25};
    FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(count(dc, RECT{20, 20, 40, 40}, kBlack), 50);
    // The ellipse stays inside its box and touches all four sides.
    HDC e = memory_dc(40, 40);
    SelectObject(e, GetStockObject(BLACK_BRUSH));
    Ellipse(e, 5, 5, 25, 15);
    EXPECT_EQ(count(e, RECT{0, 0, 40, 5}, kBlack) + count(e, RECT{0, 15, 40, 40}, kBlack), 0);
    EXPECT_EQ(count(e, RECT{0, 0, 5, 40}, kBlack) + count(e, RECT{25, 0, 40, 40}, kBlack), 0);
    for (RECT side :
         {RECT{5, 5, 25, 6}, RECT{5, 14, 25, 15}, RECT{5, 5, 6, 15}, RECT{24, 5, 25, 15}})
        EXPECT_GT(count(e, side, kBlack), 0);
    DeleteDC(dc);
    DeleteDC(e);
}

TEST_F(Gdi, NotXorDrawnTwiceRestoresThePicture)
{
    HDC dc = memory_dc(60, 60);
    // A coloured background with a pattern so that every bit matters.
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 60; x++)
            SetPixel(dc, x, y, RGB(x * 4, y * 4, (x ^ y) * 3));
    std::vector<COLORREF> before;
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 60; x++)
            before.push_back(GetPixel(dc, x, y));
    SetROP2(dc, R2_NOTXORPEN);
    HPEN pens[] = {CreatePen(PS_SOLID, 1, RGB(200, 10, 30)),
                   CreatePen(PS_SOLID, 5, RGB(0, 90, 255)), CreatePen(PS_DOT, 1, RGB(255, 255, 0))};
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (int pass = 0; pass < 2; pass++)
        for (HPEN p : pens) {
            SelectObject(dc, p);
            MoveTo(dc, 3, 50);
            LineTo(dc, 55, 4);
            LineTo(dc, 30, 58);
            Rectangle(dc, 10, 10, 40, 30);
            Ellipse(dc, 5, 20, 50, 45);
            Arc(dc, 0, 0, 59, 59, 59, 30, 0, 30);
            POINT tri[3] = {{5, 5}, {50, 15}, {20, 40}};
            Polygon(dc, tri, 3);
        }
    int changed = 0;
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 60; x++)
            changed += GetPixel(dc, x, y) != before[y * 60 + x];
    EXPECT_EQ(changed, 0);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    for (HPEN p : pens)
        EXPECT_TRUE(DeleteObject(p));
    DeleteDC(dc);
}

TEST_F(Gdi, FloodFillStopsAtTheBorderColour)
{
    HDC dc = memory_dc(50, 50);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 10, 10, 30, 30); // black frame, white inside
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(dc, red);
    EXPECT_TRUE(FloodFill(dc, 20, 20, kBlack));
    EXPECT_EQ(count(dc, RECT{0, 0, 50, 50}, RGB(255, 0, 0)), 18 * 18);
    EXPECT_EQ(GetPixel(dc, 5, 5), kWhite);
    EXPECT_EQ(GetPixel(dc, 10, 10), kBlack);
    // A seed on the border itself fills nothing.
    EXPECT_FALSE(FloodFill(dc, 10, 15, kBlack));
    // Surface fill: replaces the connected area of one colour.
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(dc, blue);
    EXPECT_TRUE(ExtFloodFill(dc, 1, 1, kWhite, FLOODFILLSURFACE));
    EXPECT_EQ(GetPixel(dc, 49, 49), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(255, 0, 0));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(blue);
    DeleteDC(dc);
}

TEST_F(Gdi, PenStylesHaveTheirRunsAndWidths)
{
    struct Case {
        int style, width;
        int onPixels; // of a 48-pixel line
    } cases[] = {
        {PS_SOLID, 1, 48},
        {PS_DASH, 1, 18 + 18},
        {PS_DOT, 1, 24},
        {PS_DASHDOT, 1, 2 * (9 + 3)},
        {PS_DASHDOTDOT, 1, 2 * (9 + 3 + 3)},
        {PS_NULL, 1, 0},
    };
    for (const Case &c : cases) {
        HDC dc = memory_dc(60, 10);
        SetBkMode(dc, TRANSPARENT);
        HPEN p = CreatePen(c.style, c.width, kBlack);
        SelectObject(dc, p);
        MoveTo(dc, 0, 5);
        LineTo(dc, 48, 5);
        EXPECT_EQ(count(dc, RECT{0, 0, 60, 10}, kBlack), c.onPixels) << "style " << c.style;
        // Opaque background fills the gaps with the background colour.
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(0, 255, 0));
        MoveTo(dc, 0, 7);
        LineTo(dc, 48, 7);
        if (c.style != PS_SOLID && c.style != PS_NULL) {
            EXPECT_EQ(count(dc, RECT{0, 7, 60, 8}, RGB(0, 255, 0)), 48 - c.onPixels) << c.style;
        }
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(p);
        DeleteDC(dc);
    }
    // A dotted border: dots on the border, its gaps left alone when transparent.
    {
        HDC dc = memory_dc(20, 20);
        HPEN dot = CreatePen(PS_DOT, 1, kBlack);
        SelectObject(dc, dot);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        SetBkMode(dc, TRANSPARENT);
        Rectangle(dc, 0, 0, 12, 12); // 44 border pixels
        int black = count(dc, RECT{0, 0, 20, 20}, kBlack);
        EXPECT_GE(black, 20);
        EXPECT_LE(black, 24);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(dot);
        DeleteDC(dc);
    }
    HDC dc = memory_dc(40, 20);
    HPEN wide = CreatePen(PS_SOLID, 5, kBlack);
    SelectObject(dc, wide);
    MoveTo(dc, 10, 10);
    LineTo(dc, 30, 10);
    for (int y = 8; y <= 12; y++)
        EXPECT_EQ(GetPixel(dc, 20, y), kBlack) << y;
    EXPECT_EQ(GetPixel(dc, 20, 14), kWhite);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
    DeleteDC(dc);
}

TEST_F(Gdi, ArcRunsCounterClockwiseFromStartToEnd)
{
    HDC dc = memory_dc(50, 50);
    // From the rightmost point to the leftmost: the upper half only.
    Arc(dc, 0, 0, 41, 41, 41, 20, 0, 20);
    EXPECT_GT(count(dc, RECT{0, 0, 50, 18}, kBlack), 20);
    EXPECT_EQ(count(dc, RECT{0, 23, 50, 50}, kBlack), 0);
    DeleteDC(dc);
}

TEST_F(Gdi, ClippingSaveAndRestore)
{
    HDC dc = memory_dc(30, 30);
    int saved = SaveDC(dc);
    IntersectClipRect(dc, 5, 5, 10, 10);
    SetMapMode(dc, MM_ISOTROPIC);
    RECT r{0, 0, 30, 30};
    FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(count(dc, RECT{0, 0, 30, 30}, kBlack), 25);
    EXPECT_TRUE(RestoreDC(dc, saved));
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(count(dc, RECT{0, 0, 30, 30}, kBlack), 900);
    EXPECT_FALSE(RestoreDC(dc, 5));
    DeleteDC(dc);
}

TEST_F(Gdi, BitBltCopiesAndStretchBltScales)
{
    HDC src = memory_dc(4, 4), dst = memory_dc(20, 20);
    SetPixel(src, 0, 0, RGB(255, 0, 0));
    SetPixel(src, 3, 3, RGB(0, 0, 255));
    EXPECT_TRUE(BitBlt(dst, 10, 10, 4, 4, src, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dst, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dst, 13, 13), RGB(0, 0, 255));
    EXPECT_TRUE(StretchBlt(dst, 0, 0, 8, 8, src, 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(count(dst, RECT{0, 0, 8, 8}, RGB(255, 0, 0)), 4);
    EXPECT_EQ(count(dst, RECT{0, 0, 8, 8}, RGB(0, 0, 255)), 4);
    // Other raster operations: the destination inverted.
    EXPECT_TRUE(PatBlt(dst, 0, 0, 1, 1, DSTINVERT));
    EXPECT_EQ(GetPixel(dst, 0, 0), RGB(0, 255, 255));
    // A copy reaching past the source's edges takes what the source has and
    // leaves the rest of the destination as it was; one within a surface
    // reads the pixels as they were before it.
    RECT all{0, 0, 20, 20};
    FillRect(dst, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(BitBlt(dst, 5, 5, 6, 6, src, -1, -1, SRCCOPY));
    EXPECT_EQ(GetPixel(dst, 6, 6), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dst, 9, 9), RGB(0, 0, 255));
    EXPECT_EQ(count(dst, RECT{6, 6, 10, 10}, kWhite), 14);
    EXPECT_EQ(count(dst, all, kBlack), 400 - 16);
    EXPECT_TRUE(BitBlt(dst, 7, 6, 4, 4, dst, 6, 6, SRCCOPY));
    EXPECT_EQ(GetPixel(dst, 7, 6), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dst, 10, 9), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dst, 6, 6), RGB(255, 0, 0));
    DeleteDC(src);
    DeleteDC(dst);
}

TEST_F(Gdi, ObjectsAndStaleHandles)
{
    HDC dc = memory_dc(10, 10);
    HPEN p = CreatePen(PS_DASH, 2, RGB(1, 2, 3));
    LOGPEN lp{};
    EXPECT_EQ(GetObject(p, sizeof lp, &lp), (int)sizeof lp);
    EXPECT_EQ(lp.lopnStyle, (UINT)PS_DASH);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    HPEN old = SelectObject(dc, p);
    EXPECT_EQ((HGDIOBJ)old, GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, old), p);
    EXPECT_TRUE(DeleteObject(p));
    // Deleted and stock objects: a second delete fails, stock ones stay.
    EXPECT_FALSE(DeleteObject(p));
    EXPECT_EQ(SelectObject(dc, (HGDIOBJ)p), nullptr);
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetPixel(dc, 1, 1), kWhite);
    RECT r{0, 0, 2, 2};
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    // Garbage and null handles are ignored, never followed.
    EXPECT_FALSE(LineTo((HDC)(UINT_PTR)0x7777, 1, 1));
    EXPECT_EQ(GetPixel(nullptr, 0, 0), (COLORREF)-1);
    EXPECT_FALSE(DeleteDC(nullptr));
    EXPECT_EQ(SelectObject(dc, (HGDIOBJ)dc), nullptr);
    // The system colour brushes are the colour index plus one.
    FillRect(dc, &r, (HBRUSH)(UINT_PTR)(COLOR_HIGHLIGHT + 1));
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_HIGHLIGHT));
    DeleteDC(dc);
}

TEST_F(Gdi, DeviceCapsAndTheTwoColourMode)
{
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT);
    EXPECT_GT(GetDeviceCaps(dc, NUMCOLORS), 2);
    plat_set_two_colour(TRUE);
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), 2);
    SetPixel(dc, 0, 0, RGB(200, 200, 0));
    SetPixel(dc, 1, 0, RGB(0, 0, 130));
    EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 1, 0), kBlack);
    ReleaseDC(nullptr, dc);
}

TEST_F(Gdi, MonochromeBitmapsMapColoursThroughTextAndBackground)
{
    HDC screen = GetDC(nullptr);
    HDC mono = CreateCompatibleDC(screen);
    HBITMAP bm = CreateBitmap(4, 1, 1, 1, nullptr);
    SelectObject(mono, bm);
    EXPECT_EQ(GetDeviceCaps(mono, NUMCOLORS), 2);
    SetPixel(mono, 1, 0, RGB(255, 255, 255));
    HDC dst = memory_dc(4, 1);
    SetTextColor(dst, RGB(255, 0, 0));
    SetBkColor(dst, RGB(0, 255, 0));
    BitBlt(dst, 0, 0, 4, 1, mono, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dst, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dst, 1, 0), RGB(0, 255, 0));
    // A selected bitmap cannot be deleted.
    EXPECT_FALSE(DeleteObject(bm));
    DeleteDC(mono);
    EXPECT_TRUE(DeleteObject(bm));
    DeleteDC(dst);
    ReleaseDC(nullptr, screen);
}
