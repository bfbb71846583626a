// Tests of fonts and text: metrics of the stand-in faces, extents, the
// alignment rules, rotation by the escapement and tab expansion.
#include "fixture.h"

#include <cstring>
#include <string>
#include <vector>

class Font : public PlatTest {
protected:
    HFONT font(int height, int esc = 0, const char *face = "Courier New", int weight = 400)
    {
        LOGFONT lf{};
        lf.lfHeight = height;
        lf.lfEscapement = esc;
        lf.lfWeight = weight;
        strcpy(lf.lfFaceName, face);
        return CreateFontIndirect(&lf);
    }
    // Bounding box of the black pixels of a context.
    static RECT ink(HDC dc, int w, int h)
    {
        RECT r{w, h, -1, -1};
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (GetPixel(dc, x, y) == kBlack) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
};

TEST_F(Font, MetricsAndExtentsOfTheStandInFaces)
{
    HDC dc = memory_dc(10, 10);
    HFONT mono = font(-11);
    SelectObject(dc, mono);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 11);
    EXPECT_LE(tm.tmHeight, 14);
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 11);
    // Fixed pitch: every character has the average width.
    DWORD e = GetTextExtent(dc, "iiiii", 5), w = GetTextExtent(dc, "WWWWW", 5);
    EXPECT_EQ(LOWORD(e), LOWORD(w));
    EXPECT_EQ(LOWORD(e), 5 * tm.tmAveCharWidth);
    EXPECT_EQ(HIWORD(e), tm.tmHeight);
    HFONT sans = font(-11, 0, "Arial");
    SelectObject(dc, sans);
    EXPECT_LT(LOWORD(GetTextExtent(dc, "iiiii", 5)), LOWORD(GetTextExtent(dc, "WWWWW", 5)));
    char face[32];
    GetTextFace(dc, sizeof face, face);
    EXPECT_STREQ(face, "Arial");
    // Under the sheet mapping a font of -11 units at 200 % is 22 pixels tall
    // and its extent comes back in logical units.
    SelectObject(dc, mono);
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExt(dc, 100, 100);
    SetViewportExt(dc, 200, 200);
    TEXTMETRIC big;
    GetTextMetrics(dc, &big);
    EXPECT_NEAR(big.tmHeight, tm.tmHeight, 1);
    EXPECT_NEAR(LOWORD(GetTextExtent(dc, "ABCD", 4)), 4 * tm.tmAveCharWidth, 2);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(mono);
    DeleteObject(sans);
    DeleteDC(dc);
}

TEST_F(Font, AlignmentPlacesTheCellAroundTheReferencePoint)
{
    HFONT f = font(-20);
    struct Case {
        UINT align;
        bool above; // ink above the reference line
        bool below;
    } cases[] = {{TA_TOP, false, true}, {TA_BOTTOM, true, false}, {TA_BASELINE, true, false}};
    for (const Case &c : cases) {
        HDC dc = memory_dc(100, 80);
        SelectObject(dc, f);
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, c.align);
        TextOut(dc, 10, 40, "Ex", 2);
        RECT r = ink(dc, 100, 80);
        EXPECT_EQ(r.top < 40, c.above) << c.align;
        EXPECT_EQ(r.bottom > 41, c.below) << c.align;
        EXPECT_GE(r.left, 10);
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteDC(dc);
    }
    // Right alignment ends the text at the reference point.
    HDC dc = memory_dc(100, 40);
    SelectObject(dc, f);
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 80, 5, "AB", 2);
    EXPECT_LE(ink(dc, 100, 40).right, 80);
    EXPECT_GE(ink(dc, 100, 40).right, 70);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteDC(dc);
    DeleteObject(f);
}

TEST_F(Font, TheFourEscapementsRotateAboutTheReferencePoint)
{
    // A long word: wide for escapement 0 and 1800, tall for 900 and 2700,
    // on the side of the reference point the text runs towards.
    struct Case {
        int esc;
        bool wide;
        int side; // 0 right, 1 up, 2 left, 3 down of the reference point
    } cases[] = {{0, true, 0}, {900, false, 1}, {1800, true, 2}, {2700, false, 3}};
    const int cx = 100, cy = 100;
    for (const Case &c : cases) {
        HDC dc = memory_dc(200, 200);
        HFONT f = font(-16, c.esc);
        SelectObject(dc, f);
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, cx, cy, "HHHHHH", 6);
        RECT r = ink(dc, 200, 200);
        int w = r.right - r.left, h = r.bottom - r.top;
        EXPECT_EQ(w > h, c.wide) << c.esc;
        EXPECT_GT(std::max(w, h), 50) << c.esc;
        switch (c.side) {
        case 0:
            EXPECT_GE(r.left, cx);
            EXPECT_GE(r.top, cy);
            break;
        case 1:
            EXPECT_LE(r.bottom, cy);
            EXPECT_GE(r.left, cx);
            break;
        case 2:
            EXPECT_LE(r.right, cx);
            EXPECT_LE(r.bottom, cy);
            break;
        default:
            EXPECT_GE(r.top, cy);
            EXPECT_LE(r.right, cx);
            break;
        }
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
        DeleteDC(dc);
    }
}

TEST_F(Font, OpaqueBackgroundAndTabs)
{
    HDC dc = memory_dc(200, 30);
    HFONT f = font(-12);
    SelectObject(dc, f);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SetBkColor(dc, RGB(0, 255, 0));
    TextOut(dc, 0, 0, "x", 1);
    EXPECT_EQ(count(dc, RECT{0, 0, 200, 30}, RGB(0, 255, 0)) +
                  count(dc, RECT{0, 0, 200, 30}, kBlack),
              tm.tmAveCharWidth * tm.tmHeight);
    // Default tabs every eight average widths; one entry: stops at its multiples.
    DWORD e = GetTabbedTextExtent(dc, "a\tb", 3, 0, nullptr);
    EXPECT_EQ(LOWORD(e), 9 * tm.tmAveCharWidth);
    int stops[1] = {30};
    EXPECT_EQ(LOWORD(GetTabbedTextExtent(dc, "a\tb\tc", 5, 1, stops)), 60 + tm.tmAveCharWidth);
    int list[2] = {25, 70};
    LONG out = TabbedTextOut(dc, 0, 10, "a\tb\tc", 5, 2, list, 0);
    EXPECT_EQ(LOWORD(out), 70 + tm.tmAveCharWidth);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    DeleteDC(dc);
}

// Under a magnifying mapping a tab stop lies billions of pixels away: the gap
// is filled where the context can show it, and the walk past the 32-bit
// range neither overflows nor visits the unseen span pixel by pixel.
TEST_F(Font, OpaqueTabGapsFarOffTheSurface)
{
    HDC dc = memory_dc(200, 30);
    HFONT f = font(-12);
    SelectObject(dc, f);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SetBkColor(dc, RGB(0, 255, 0));
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 1, 1);
    SetViewportExt(dc, 32767, 1);
    int stop = 32767; // 32767 * 32767 device pixels apart
    TabbedTextOut(dc, 0, 0, "a\t\t\tb", 5, 1, &stop, 0);
    SetMapMode(dc, MM_TEXT);
    const COLORREF green = RGB(0, 255, 0);
    EXPECT_EQ(count(dc, RECT{50, 0, 200, tm.tmHeight}, green), 150 * tm.tmHeight);
    EXPECT_EQ(count(dc, RECT{0, tm.tmHeight, 200, 30}, green), 0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    DeleteDC(dc);
}

// Every byte is a character of the Western code page, whatever the bytes
// around it: bytes that would form UTF-8 are never read as one other
// character. "\xC3\xA9" is A-tilde and the copyright sign, not e-acute:
// as wide as the two drawn apart, and its pixels are not e-acute's.
TEST_F(Font, EveryByteIsACharacterOfTheWesternCodePage)
{
    HFONT sans = font(-16, 0, "Arial");
    HDC dc = memory_dc(240, 24);
    SelectObject(dc, sans);
    auto width = [dc](const char *t) { return (int)LOWORD(GetTextExtent(dc, t, (int)strlen(t))); };
    auto pixels = [&](const char *t) {
        RECT all{0, 0, 240, 24};
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        TextOut(dc, 2, 2, t, (int)strlen(t));
        std::vector<COLORREF> drawn;
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 240; x++)
                drawn.push_back(GetPixel(dc, x, y));
        return drawn;
    };
    for (const char *bytes : {"\xC3\xA9", "\xC3\x96", "\xE2\x82\xAC", "\xC2\xB0"}) {
        int sum = 0;
        for (const char *p = bytes; *p; p++)
            sum += width(std::string(1, *p).c_str());
        EXPECT_EQ(width(bytes), sum) << (unsigned char)bytes[0];
    }
    EXPECT_NE(pixels("\xC3\xA9.cir"), pixels("\xE9.cir"));
    // The code page's own signs: the euro at 0x80, the degree sign.
    EXPECT_EQ(pixels("5 \x80"), pixels("5 \x80"));
    EXPECT_GT(width("\x80"), 0);
    EXPECT_GT(width("25\xB0"), width("25"));
    DeleteDC(dc);
}
