// Tests of the window layer's packing macros, rectangle helpers and string
// formatting: the 16-bit message layouts that code written for the layer relies on.
#include <gtest/gtest.h>

#include "windows.h"

#include <cstring>
#include <string>

TEST(Types, WordPackingKeepsSixteenBitLayout)
{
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

TEST(Types, WsprintfFormatsTheMessagesOfTheEditor)
{
    char buf[1100];
    LONG big = -123456789;
    DWORD mask = 0xBEEF;
    EXPECT_EQ(wsprintf(buf, "%s%d = %i ohm", "R", 12, -7), 12);
    EXPECT_STREQ(buf, "R12 = -7 ohm");
    wsprintf(buf, "[%5d|%-5d|%05u|%x|%X|%#x]", 42, 42, 42u, 255u, 255u, 255u);
    EXPECT_STREQ(buf, "[   42|42   |00042|ff|FF|0xff]");
    wsprintf(buf, "%ld %lu %lx %c%c %%", big, (DWORD)4000000000u, mask, 'o', 'k');
    EXPECT_STREQ(buf, "-123456789 4000000000 beef ok %");
    wsprintf(buf, "%.3s|%8s|%-4s|", "abcdef", "right", "l");
    EXPECT_STREQ(buf, "abc|   right|l   |");
    // An unknown conversion stays as written; the output stops at 1024
    // characters with the NUL.
    wsprintf(buf, "%q %d", 5);
    EXPECT_STREQ(buf, "%q 5");
    std::string longText(2000, 'x');
    EXPECT_EQ(wsprintf(buf, "%s", longText.c_str()), 1023);
    EXPECT_EQ(strlen(buf), 1023u);
}
