// Tests of the window layer's packing macros and rectangle helpers: the
// 16-bit message layouts that code written for the layer relies on.
#include <gtest/gtest.h>

#include "windows.h"

TEST(Types, WordPackingKeepsSixteenBitLayout) {
  LPARAM lp = MAKELPARAM(0x1234, 0xBEEF);
  EXPECT_EQ(LOWORD(lp), 0x1234);
  EXPECT_EQ(HIWORD(lp), 0xBEEF);
  POINT p = MAKEPOINT(MAKELPARAM(-5, 7));
  EXPECT_EQ(p.x, -5);
  EXPECT_EQ(p.y, 7);
  HWND h = HWND_FROM_WORD(0x4321);
  EXPECT_EQ(LOWORD(MAKELPARAM(h, 3)), 0x4321);
  EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
  EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}
