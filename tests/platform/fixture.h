// Shared fixture of the window layer tests: a fresh headless layer for
// every test, with a virtual clock and helpers to read the screen.
#pragma once

#include <gtest/gtest.h>

#include "plat.h"

class PlatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat_init(PLAT_BACKEND_HEADLESS));
        plat_clock_virtual(1000, 0);
    }
    void TearDown() override { plat_shutdown(); }

    // A memory context with a white bitmap of the given size selected.
    HDC memory_dc(int w, int h)
    {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        bitmaps_.push_back(bmp);
        SelectObject(dc, bmp);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        return dc;
    }
    // Count of pixels of one colour in a rectangle of a context.
    static int count(HDC dc, RECT r, COLORREF c)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                n += GetPixel(dc, x, y) == c;
        return n;
    }

private:
    std::vector<HBITMAP> bitmaps_;
};

static const COLORREF kBlack = RGB(0, 0, 0);
static const COLORREF kWhite = RGB(255, 255, 255);
