// Numbers with scale suffixes.
#include "cpdefs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks how ft_numparse reads a number with a scale suffix and moves the caller's pointer, and
// what pow10 returns for whole exponents. On success the pointer stops after the number and the
// letters attached to it; on failure the result is null and the pointer stays where it was.
TEST(NumParse, Values)
{
    struct {
        const char *text;
        double value;
        size_t used;
    } cases[] = {
        {"1k", 1000, 2},      {"1meg", 1e6, 4},    {"1MEG", 1e6, 4},   {"1m", 1e-3, 2},
        {"1mil", 2.54e-5, 4}, {"2.5u", 2.5e-6, 4}, {"3e-3", 0.003, 4}, {".5", 0.5, 2},
        {"-.5p", -5e-13, 4},  {"1x", 1, 2},        {"1me", 1e-3, 3},   {"10kohm", 1e4, 6},
        {"+7 rest", 7, 2},    {"1_a b", 1, 3},     {"5T", 5e12, 2},    {"2F", 2e-15, 2},
        {"3g", 3e9, 2},       {"4n", 4e-9, 2},
    };
    for (auto c : cases) {
        char *pos = const_cast<char *>(c.text);
        double *d = ft_numparse(&pos, false);
        ASSERT_NE(d, nullptr) << c.text;
        EXPECT_NEAR(*d, c.value, std::fabs(c.value) * 1e-12) << c.text;
        EXPECT_EQ(static_cast<size_t>(pos - c.text), c.used) << c.text;
    }
    // The exponent may itself have a fraction: 1.5 * 10^2.5 is about 474.34.
    char *pos = const_cast<char *>("1.5e2.5");
    EXPECT_NEAR(*ft_numparse(&pos, false), 1.5 * std::pow(10.0, 2.5), 1e-9);
}

TEST(NumParse, NotNumbers)
{
    // A value too large for a double is no number either ("1e999").
    for (const char *t : {"k1", ".", "", "-", "+x", "e5", "1e999", "-2e400x"}) {
        char *pos = const_cast<char *>(t);
        EXPECT_EQ(ft_numparse(&pos, false), nullptr) << t;
        EXPECT_EQ(pos, t);
    }
    // With true as the second argument the unknown suffix of "1x" makes the parse fail, while
    // false reads it as 1.
    char *pos = const_cast<char *>("1x");
    EXPECT_EQ(ft_numparse(&pos, true), nullptr);
    pos = const_cast<char *>("1k");
    ASSERT_NE(ft_numparse(&pos, true), nullptr);
}

TEST(NumParse, Pow10)
{
    EXPECT_EQ(pow10(0), 1.0);
    // A negative exponent gives 1, not 0.001.
    EXPECT_EQ(pow10(-3), 1.0);
    EXPECT_EQ(pow10(3), 1000.0);
}

} // namespace
