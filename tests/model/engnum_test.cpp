// Tests of engineering numbers, the message formatter and the bitmap sizes.
#include "model/binio.h"
#include "model/engnum.h"
#include "model/message.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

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

TEST(FloatToEngWhole, WritesTheDigitsAValueNeeds)
{
    // A value the usual four digits hold is written as floatToEng writes
    // it; one that needs more gets them, and no more.
    struct Case {
        float value;
        int mode;
        const char *text;
    } cases[] = {
        {1500, 2, "1.5k"},
        {27, 1, "27.00"},
        {25e-6f, 'S', " 25.00uS"},
        {1.8434e6f, 2, "1.8434Meg"},
        {1.843e6f, 2, "1.843Meg"},
        {1.0005f, 2, "1.0005"},
        {0.10005f, 2, "100.05m"},
        {123456, 1, "123.456k"},
        {27.125f, 1, "27.125"},
        {-40.0625f, 1, "-40.0625"},
        {1000.5f, 0, " 1.0005k"},
        {16777215, 2, "16.777215Meg"},
        {0.1f, 2, "100m"},
        {0, 2, "0"},
        {1e-20f, 1, "1e-20"},
        {-1.5e-30f, 2, "-1.5e-30"},
        {3.4e38f, 2, "339999992740149460992.0e18"},
    };
    for (const Case &c : cases) {
        char buffer[32];
        EXPECT_STREQ(floatToEngWhole(c.value, buffer, c.mode), c.text) << c.value;
    }
}

TEST(FloatToEngWhole, EveryValueReadsBackAsItself)
{
    // Singles spread over the whole range by their bit patterns, both signs.
    for (uint32_t bits = 0x00800000; bits < 0x7F800000; bits += 0x00012345) {
        for (uint32_t sign : {0u, 0x80000000u}) {
            uint32_t word = bits | sign;
            float value;
            std::memcpy(&value, &word, 4);
            std::string text = WholeEngText(value, 2);
            float read = 0;
            ASSERT_EQ(ReadEngNumber(text.c_str(), &read), engValue) << text;
            float once = (float)std::strtod(text.c_str(), nullptr);
            if (read != value) {
                // Read as a card reads it: the number rounded once after
                // its scale.
                double factor = 1;
                for (const auto &[suffix, f] : {std::pair<char, double>{'t', 1e12},
                                                {'g', 1e9},
                                                {'M', 1e6},
                                                {'k', 1e3},
                                                {'m', 1e-3},
                                                {'u', 1e-6},
                                                {'n', 1e-9},
                                                {'p', 1e-12},
                                                {'f', 1e-15}})
                    if (text.find(suffix) != std::string::npos) factor = f;
                once = (float)(std::strtod(text.c_str(), nullptr) * factor);
            }
            EXPECT_TRUE(read == value || once == value) << text << " for " << value;
        }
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

// A field's text is a number, an optional scale letter and then only
// letters; anything else is refused, and so is a number that its scale
// takes past the range of a value.
TEST(ReadEngNumber, TakesANumberItsScaleAndAUnitAndNothingElse)
{
    struct Case {
        const char *text;
        EngRead read;
        float value;
    } cases[] = {
        // Numbers as typed, with their scales and units.
        {"10k", engValue, 1e4f},
        {"1.0GHz", engValue, 1e9f},
        {"10kohm", engValue, 1e4f},
        {"2meg", engValue, 2e6f},
        {"2MEG", engValue, 2e6f},
        {"2M", engValue, 2e-3f},
        {"10mil", engValue, 254e-6f}, // a thousandth of an inch
        {"10MILs", engValue, 254e-6f},
        {"10mi", engValue, 10e-3f},
        {"10mil5", engNoNumber, 0},
        {"3.3u", engValue, 3.3e-6f},
        {"400.0m", engValue, 0.4f},
        {"5x", engValue, 5},
        {"2eV", engValue, 2}, // an e without digits is the unit's
        {"+.5u", engValue, 0.5e-6f},
        {"-.5n", engValue, -0.5e-9f},
        {"  -1.000kHz \t", engValue, -1e3f},
        {"1e3k", engValue, 1e6f}, // the scale applies after an exponent too
        {"1.000e-15", engValue, 1e-15f},
        {"3.4e38", engValue, 3.4e38f},
        {"1e41m", engValue, 1e38f}, // brought into range by its scale
        {"1e-999", engValue, 0},    // too small for a value: 0, as ever
        {"", engEmpty, 0},
        {" \t ", engEmpty, 0},
        // No number, or more than letters after the scale letter.
        {"abc", engNoNumber, 0},
        {".", engNoNumber, 0},
        {"-", engNoNumber, 0},
        {"k", engNoNumber, 0},
        {"e3", engNoNumber, 0},
        {"400.0m1e999", engNoNumber, 0},
        {"100.0m1e999", engNoNumber, 0},
        {"4k7", engNoNumber, 0},
        {"4meg7", engNoNumber, 0},
        {"10k-", engNoNumber, 0},
        {"1e+", engNoNumber, 0},
        {"5V2", engNoNumber, 0},
        {"0x10", engNoNumber, 0},
        {"1 k", engNoNumber, 0},
        {"1,5", engNoNumber, 0},
        // Past the range of a value once scaled; NaN and infinity.
        {"1e999", engDoesNotFit, 0},
        {"-1e39", engDoesNotFit, 0},
        {"3.5e38", engDoesNotFit, 0},
        {"1e38k", engDoesNotFit, 0},
        {"-1e38k", engDoesNotFit, 0},
        {"NaN", engDoesNotFit, 0},
        {"-Inf", engDoesNotFit, 0},
        {"infinity", engDoesNotFit, 0},
    };
    for (const Case &c : cases) {
        float value = -99;
        EXPECT_EQ(ReadEngNumber(c.text, &value), c.read) << c.text;
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
    }
}

// Every text the program writes into a field reads back as engToFloat
// reads it, to the bit: the values stored before read the same.
TEST(ReadEngNumber, ReadsWhatTheProgramWritesAsEngToFloatDoes)
{
    const float values[] = {0,       1,     -1,    1500,   -0.00047f,   3.3e-6f, 4.7e-12f,
                            2.5e9f,  1e12f, 1e15f, 2e18f,  1e30f,       1e-15f,  5e-18f,
                            999.96f, 1e-8f, 0.1f,  0.025f, 1.23456e-7f, 3.4e38f, -2.2e-13f};
    const int modes[] = {0, 1, 2, 'S', 'V', 'A'};
    for (float v : values)
        for (int mode : modes)
            for (const char *unit : {"", "Hz"}) {
                std::string text = EngText(v, mode) + unit;
                float read = -99;
                EXPECT_EQ(ReadEngNumber(text.c_str(), &read), engValue) << text;
                EXPECT_EQ(read, engToFloat(text.c_str())) << text;
            }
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
