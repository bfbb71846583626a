// Tests of the tests' scratch folders: where they are made, what their names
// may hold, and that they go with everything in them however a test ends.
#include "scratch.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Fills a folder as tests do: files, a folder in it, a file there.
void fill(const std::string &dir)
{
    std::ofstream(dir + "/DEVICE.LIB") << "x";
    fs::create_directories(dir + "/sub dir/deeper");
    std::ofstream(dir + "/sub dir/deeper/out.raw") << "y";
}

// The folder of a fatal failure's guard, kept past the guard.
std::string failedIn;

void failHalfWay()
{
    ScratchDir scratch("failing");
    failedIn = scratch.path();
    fill(scratch.path());
    ASSERT_TRUE(false) << "a test that fails with its folder full";
}

} // namespace

TEST(Scratch, TwoFoldersOfOneNameAreApartAndGoWithTheirGuards)
{
    std::string a, b;
    {
        ScratchDir first("same"), second("same");
        a = first.path();
        b = second.path();
        EXPECT_NE(a, b);
        EXPECT_TRUE(fs::is_directory(a));
        EXPECT_TRUE(fs::is_directory(b));
        EXPECT_TRUE(fs::equivalent(fs::path(a).parent_path(), fs::temp_directory_path()));
        EXPECT_EQ(first.file("x.cir"), a + "/x.cir");
        fill(a);
    }
    EXPECT_FALSE(fs::exists(a)) << "removed with what it held";
    EXPECT_FALSE(fs::exists(b));
}

TEST(Scratch, TheFolderGoesWhenItsTestFails)
{
    EXPECT_FATAL_FAILURE(failHalfWay(), "a test that fails with its folder full");
    ASSERT_FALSE(failedIn.empty());
    EXPECT_FALSE(fs::exists(failedIn));
}

TEST(Scratch, FoldersAreMadeInTheTemporaryFolderOfTheEnvironment)
{
    ScratchDir outer("outer");
    const char *old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    setenv("TMPDIR", outer.path().c_str(), 1);
    std::string inner;
    {
        ScratchDir scratch("inner");
        inner = scratch.path();
        EXPECT_TRUE(fs::equivalent(fs::path(inner).parent_path(), outer.path()));
    }
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(fs::path(inner).filename().string().rfind("inner_", 0), 0u) << inner;
    EXPECT_TRUE(fs::is_empty(outer.path())) << "nothing left inside";
}

// A parameterised test's name holds slashes: its folder is still one folder
// right in the temporary folder, not a folder inside others that outlive it.
class ScratchNamed : public ::testing::TestWithParam<int> {
protected:
    ScratchDir scratch{"case_" + RunningTestName()};
};

TEST_P(ScratchNamed, SlashesOfTheTestNameMakeNoFolders)
{
    fs::path dir = scratch.path();
    EXPECT_NE(RunningTestName().find('/'), std::string::npos) << RunningTestName();
    EXPECT_TRUE(fs::equivalent(dir.parent_path(), fs::temp_directory_path())) << dir;
    std::string name = dir.filename().string();
    EXPECT_EQ(name.rfind("case_Numbered_ScratchNamed_SlashesOfTheTestNameMakeNoFolders_", 0), 0u)
        << name;
}

INSTANTIATE_TEST_SUITE_P(Numbered, ScratchNamed, ::testing::Values(1, 2));
