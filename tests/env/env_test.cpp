// Build environment: the fonts the platform layer draws its text with are
// installed where it looks for them.
#include <gtest/gtest.h>
#include <filesystem>

TEST(Environment, LiberationFontsInstalled)
{
    for (const char *f : {"LiberationSans-Regular.ttf", "LiberationSerif-Regular.ttf",
                          "LiberationMono-Regular.ttf"}) {
        EXPECT_TRUE(std::filesystem::exists(
            std::filesystem::path("/usr/share/fonts/truetype/liberation") / f))
            << f;
    }
}
