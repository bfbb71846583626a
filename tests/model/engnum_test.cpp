// Tests of engineering numbers, the message formatter and the bitmap sizes.
#include "model/binio.h"
#include "model/engnum.h"
#include "model/message.h"

#include <gtest/gtest.h>

namespace {

TEST(FloatToEng, WritesScaledNumbersInEachMode)
{
    struct Case {
        float value;
        int mode;
        const char *text;
    } cases[] = {
        {1500, 1, "1.500k"},
        {1500, 2, "1.5k"},
        {1500, 'V', " 1.500kV"},
        {-0.00047f, 2, "-470u"},
        {0, 2, "0"},
        {0, 1, "0.000"},
        {100, 1, "100.0"},
        {10, 1, "10.00"},
        {9.999f, 1, "9.999"},
        {999.96f, 1, "1000.0"},
        {2e6f, 2, "2Meg"},
        {3.3e-9f, 2, "3.3n"},
        {4.7e-12f, 1, "4.700p"},
        {1e12f, 2, "1t"},
        {2.5e9f, 2, "2.5g"},
        {1e15f, 2, "1.000e15"},
        {2e18f, 2, "2.000e18"},
        {1e-15f, 2, "1f"},
        {10e-15f, 1, "10.00f"},
        {5e-18f, 2, "5.000e-18"},
        {1e-20f, 1, "0.000"},
        {0.001f, 2, "1m"},
        {1500, 0, " 1.500k"},
    };
    for (const Case &c : cases) {
        char buffer[32];
        EXPECT_STREQ(floatToEng(c.value, buffer, c.mode), c.text) << c.value << " " << c.mode;
    }
}

TEST(EngToFloat, ReadsScaleSuffixesInEitherCase)
{
    struct Case {
        const char *text;
        float value;
    } cases[] = {
        {"10k", 10000},
        {"2meg", 2e6f},
        {"2MEG", 2e6f},
        {"2m", 0.002f},
        {"2M", 0.002f},
        {"3.3u", 3.3e-6f},
        {"5x", 5},
        {"abc", 0},
        {"1.5T", 1.5e12f},
        {"4g", 4e9f},
        {"10n", 1e-8f},
        {"22p", 22e-12f},
        {"7", 7},
        {"1k5", 1},
        {"", 0},
        {"10f", 1e-14f},
        {"2.5F", 2.5e-15f},
        // Numbers written before femto had its letter still read back.
        {"1.000e-15", 1e-15f},
        {"10.00e-15", 1e-14f},
        {"5.000e-18", 5e-18f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(engToFloat(c.text), c.value) << c.text;
}

TEST(EliminatePadding, TrimsEveryKindOfBlank)
{
    char text[] = " \t\r\n 10k \v\f";
    EliminatePadding(text);
    EXPECT_STREQ(text, "10k");
    char blank[] = "   ";
    EliminatePadding(blank);
    EXPECT_STREQ(blank, "");
}

TEST(MessageText, FormatsValuesByTheirKind)
{
    EXPECT_EQ(MessageText(4999), "ERROR\tInvalid Message ID#");
    EXPECT_EQ(MessageText(6001), "ERROR\tInvalid Message ID#");
    EXPECT_EQ(FormatMessageText("Device: %s\nnot in present library.", "R9"),
              "Device: R9\nnot in present library.");
    EXPECT_EQ(FormatMessageText("L%d of %d%%", 3, 10), "L3 of 10%");
    // A value of the wrong kind never reaches the formatter as a pointer.
    EXPECT_EQ(FormatMessageText("%s and %d", 5, "x"), " and 0");
    EXPECT_EQ(FormatMessageText("%s %s %s", "a", "b"), "a b ");
}

TEST(BitmapSizes, FollowTheHeader)
{
    uint8_t header[40] = {};
    putI32(header, 40);
    putI32(header + 4, 33); // width
    putI32(header + 8, 10); // height
    putI16(header + 14, 4); // bits per pixel
    EXPECT_EQ(GetNumColors(header), 16);
    EXPECT_EQ(GetClrTableSize(header), 64);
    EXPECT_EQ(GetDIBImageSize(header), 20 * 10); // 33 * 4 bits padded to 160 bits
    EXPECT_EQ(GetDIBSize(header), 40 + 64 + 200);
    EXPECT_EQ(getI32(header + 20), 200);
    putI32(header + 32, 5);
    EXPECT_EQ(GetNumColors(header), 5);
    EXPECT_EQ(GetClrTableSize(nullptr), 0);
}

} // namespace
