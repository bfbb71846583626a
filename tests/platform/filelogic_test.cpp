// File dialog rules: filter lists in both notations, DOS-style patterns
// without regard to case, listings and typed names turned into paths.
#include <gtest/gtest.h>

#include "filelogic.h"
#include "plat_kernel.h"
#include "scratch.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

// Both notations go through one parser: "|" or a zero byte separates names from pattern lists, and
// ";" separates the patterns inside one list.
TEST(FileDialogRules, FiltersInBothNotations)
{
    auto bar = cdlg_Filters("Print file (*.prt)|*.prt|All (*.*)|*.*;*|");
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].name, "Print file (*.prt)");
    EXPECT_EQ(bar[0].patterns, (std::vector<std::string>{"*.prt"}));
    EXPECT_EQ(bar[1].patterns, (std::vector<std::string>{"*.*", "*"}));
    // Embedded zeros split the name from its patterns and a double zero ends the list. The space
    // after ";" is dropped, while the case of "*.CIR2" is kept.
    static const char nul[] = "Circuits\0*.cir; *.CIR2\0\0";
    auto z = cdlg_Filters(nul);
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z[0].patterns, (std::vector<std::string>{"*.cir", "*.CIR2"}));
    EXPECT_TRUE(cdlg_Filters(nullptr).empty());
    EXPECT_TRUE(cdlg_Filters("Name only|").empty());
}

TEST(FileDialogRules, DosPatterns)
{
    // "*.*" also takes names without a dot, such as README. "?" stands for one character, so
    // "a?.c" takes "ab.c" but not "abc.c", and an empty pattern matches nothing.
    struct Case {
        const char *name, *pattern;
        bool match;
    } cases[] = {
        {"AMP1.CIR", "*.cir", true},   {"amp1.cir", "*.CIR", true},
        {"amp1.cirx", "*.cir", false}, {"README", "*.*", true},
        {"a.b.c", "*.c", true},        {"ab.c", "a?.c", true},
        {"abc.c", "a?.c", false},      {"x", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dir_Match(c.name, {c.pattern}), c.match) << c.name << " " << c.pattern;
    EXPECT_TRUE(dir_HasWildcards("*.net"));
    EXPECT_FALSE(dir_HasWildcards("a.net"));
}

TEST(FileDialogRules, ListsDirectoriesAndMatchingFiles)
{
    ScratchDir scratch("dirlist");
    fs::path d = scratch.path();
    fs::create_directories(d / "Sub dir");
    fs::create_directories(d / "alpha");
    for (const char *f : {"b.cir", "A.CIR", "c.net"})
        std::ofstream(d / f) << "x";
    std::vector<std::string> dirs, files;
    ASSERT_TRUE(dir_List(d.string(), {"*.cir"}, &dirs, &files));
    // The patterns filter files only, so both directories appear. Sorting ignores case: byte order
    // would put "Sub dir" before "alpha".
    EXPECT_EQ(dirs, (std::vector<std::string>{"..", "alpha", "Sub dir"}));
    EXPECT_EQ(files, (std::vector<std::string>{"A.CIR", "b.cir"}));
    EXPECT_FALSE(dir_List((d / "missing").string(), {"*"}, &dirs, &files));
    ASSERT_TRUE(dir_List("/", {"*"}, &dirs, &files));
    // The root has no parent entry. Testing for empty first keeps dirs[0] from being read when
    // there are no subdirectories.
    EXPECT_TRUE(dirs.empty() || dirs[0] != "..");
}

TEST(FileDialogRules, TypedNamesBecomePaths)
{
    EXPECT_EQ(cdlg_Resolve("/home/u", "amp", "cir"), "/home/u/amp.cir");
    EXPECT_EQ(cdlg_Resolve("/home/u", "amp.net", "cir"), "/home/u/amp.net");
    // ".." removes "u" and "." vanishes, leaving /home/v; at the root, further ".." steps stay
    // there.
    EXPECT_EQ(cdlg_Resolve("/home/u", "../v/./x y.cir", ""), "/home/v/x y.cir");
    EXPECT_EQ(cdlg_Resolve("/home/u", "/tmp//a", ""), "/tmp/a");
    EXPECT_EQ(cdlg_Resolve("/", "../../a", ""), "/a");
    EXPECT_EQ(cdlg_Resolve("/home/u.d", "amp", ""), "/home/u.d/amp");
    int fo, eo;
    cdlg_Offsets("/home/u/amp.cir", &fo, &eo);
    // Offsets count from zero: "/home/u/" fills 0 to 7, so the name starts at 8, and the dot at 11
    // puts the extension at 12.
    EXPECT_EQ(fo, 8);
    EXPECT_EQ(eo, 12);
    cdlg_Offsets("/home/u.d/amp", &fo, &eo);
    // Zero means no extension; the dot in the directory "u.d" does not count.
    EXPECT_EQ(eo, 0);
}

// The extension a bare name gets: the chosen type's plain one, else the
// caller's default, and none when the caller asked for none.
TEST(FileDialogRules, DefaultExtensionFollowsTheChosenType)
{
    std::vector<CdlgFilter> types = cdlg_Filters("Bitmap (*.bmp)|*.bmp|DIB (*.dib)|*.dib|"
                                                 "Circuit (*.cir)|*.cir*|All (*.*)|*.*|");
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(cdlg_DefaultExt(&types[0], "bmp"), "bmp");
    EXPECT_EQ(cdlg_DefaultExt(&types[1], "bmp"), "dib");
    // "*.cir*" has a wildcard in its extension, so the result comes from the caller's default.
    EXPECT_EQ(cdlg_DefaultExt(&types[2], "cir"), "cir");
    EXPECT_EQ(cdlg_DefaultExt(&types[3], "bmp"), "bmp");
    EXPECT_EQ(cdlg_DefaultExt(nullptr, "bmp"), "bmp");
    // A null default wins even over a type with a plain extension, here "dib".
    EXPECT_EQ(cdlg_DefaultExt(&types[1], nullptr), "");
}
