// Tests of the resource format: strings, menus, accelerators, images,
// blocks kept for other readers, and errors in broken files.
#include "fixture.h"
#include "scratch.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

class Res : public PlatTest {};

TEST_F(Res, StringsLoadWithEscapesAndTruncation)
{
    ASSERT_TRUE(plat_parse_resources(
        "strings\n 4000 \"Cannot run \"\n 5011 \"ERROR\\tCan not initialize\"\n"
        " 7 \"quote \\\" and \\\\ back\"\nend\n",
        ".", nullptr));
    char buf[200];
    EXPECT_EQ(LoadString(plat_instance(), 4000, buf, sizeof buf), 11);
    EXPECT_STREQ(buf, "Cannot run ");
    LoadString(plat_instance(), 5011, buf, sizeof buf);
    EXPECT_STREQ(buf, "ERROR\tCan not initialize");
    LoadString(plat_instance(), 7, buf, sizeof buf);
    EXPECT_STREQ(buf, "quote \" and \\ back");
    EXPECT_EQ(LoadString(plat_instance(), 4000, buf, 5), 4);
    EXPECT_STREQ(buf, "Cann");
    EXPECT_EQ(LoadString(plat_instance(), 1, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(Res, ImagesCursorsAndOtherBlocks)
{
    ScratchDir scratch("res");
    const std::string &dir = scratch.path();
    // A 2 x 2 24-bit BMP: red, green / blue, white (rows stored bottom up).
    std::string path = dir + "/tiny.bmp";
    {
        std::ofstream f(path, std::ios::binary);
        // A 2 x 2 24-bit bitmap: file header, info header, then the bottom
        // row (blue, white) and the top row (red, green), each padded to 8.
        // clang-format off
        const unsigned char bmp[] = {
            'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
            40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            255, 0, 0, 255, 255, 255, 0, 0,
            0, 0, 255, 0, 255, 0, 0, 0};
        // clang-format on
        f.write((const char *)bmp, sizeof bmp);
    }
    std::string text = "bitmap TINY tiny.bmp\n"
                       "cursor PEN pixels 3 2 1 0\n \"#.#\"\n \"o#o\"\nend\n"
                       "icon 12 pixels 1 1\n \"r\"\nend\n"
                       "dialog ABOUT 10 10 100 50\n caption \"About\"\n button \"OK\" 1\nend\n";
    std::string err;
    ASSERT_TRUE(plat_parse_resources(text.c_str(), dir.c_str(), &err)) << err;
    HBITMAP b = LoadBitmap(plat_instance(), "tiny");
    ASSERT_NE(b, nullptr);
    BITMAP bm;
    GetObject(b, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 2);
    HDC dc = memory_dc(2, 2);
    HDC src = CreateCompatibleDC(dc);
    SelectObject(src, b);
    BitBlt(dc, 0, 0, 2, 2, src, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    DeleteDC(src);
    DeleteObject(b);
    HCURSOR c = LoadCursor(plat_instance(), "PEN");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(LoadCursor(plat_instance(), "pen"), c); // names ignore case; one handle
    EXPECT_NE(LoadIcon(plat_instance(), MAKEINTRESOURCE(12)), nullptr);
    EXPECT_EQ(LoadIcon(plat_instance(), "NOPE"), nullptr);
    EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), nullptr);
    const PlatResBlock *d = plat_find_resource("dialog", "about");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->lines.size(), 2u);
    EXPECT_EQ(d->lines[1], "button \"OK\" 1");
    EXPECT_EQ(d->header.size(), 4u);
    DeleteDC(dc);
}

TEST_F(Res, BrokenFilesGiveAClearErrorAndKeepWhatWasLoaded)
{
    ASSERT_TRUE(plat_parse_resources("strings\n 1 \"kept\"\nend\n", ".", nullptr));
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {"menu M\n item \"x\"\nend\n", "item needs a text and an id"},
        {"menu M\n popup \"x\"\n", "without end"},
        {"accelerators A\n \"x\" 1 sideways\nend\n", "unknown accelerator option"},
        {"strings\n 5\nend\n", "string needs an id"},
        {"bitmap B nothere.bmp\n", "cannot open"},
        {"cursor C pixels 2 1\n \"#\"\nend\n", "wrong width"},
        {"dialog D\n no end here\n", "dialog without end"},
    };
    for (const Case &c : cases) {
        std::string err;
        EXPECT_FALSE(plat_parse_resources(c.text, ".", &err)) << c.text;
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
    char buf[8];
    LoadString(plat_instance(), 1, buf, sizeof buf);
    EXPECT_STREQ(buf, "kept");
    std::string err;
    EXPECT_FALSE(plat_load_resources("/nonexistent/file.res", &err));
    EXPECT_NE(err.find("cannot open"), std::string::npos);
}

// A library's resources live apart from the program's: each instance finds
// only its own, images are found beside the library's file, and one file
// gives one instance.
TEST_F(Res, ALibraryInstanceFindsItsOwnResourcesOnly)
{
    ASSERT_TRUE(plat_parse_resources(
        "strings\n 1 \"program\"\nend\ncursor 1 pixels 1 1\n \"#\"\nend\n", ".", nullptr));
    ScratchDir scratch("reslib");
    const std::string &dir = scratch.path();
    {
        std::ofstream f(dir + "/mark.bmp", std::ios::binary);
        const unsigned char bmp[] = {
            'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0,   0, 0, 1, 0,
            0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0,   0, 0, 0, 0,
            0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0,  255, 0, 0}; // one green pixel
        f.write((const char *)bmp, sizeof bmp);
        std::ofstream r(dir + "/lib.res");
        r << "strings\n 1 \"library\"\n 2 \"only here\"\nend\ncursor 1 mark.bmp 0 0\n"
             "bitmap MARK mark.bmp\n";
    }
    std::string err;
    HINSTANCE lib = plat_load_instance((dir + "/lib.res").c_str(), &err);
    ASSERT_NE(lib, nullptr) << err;
    EXPECT_NE(lib, plat_instance());
    EXPECT_EQ(plat_load_instance((dir + "/lib.res").c_str(), nullptr), lib);
    char buf[16];
    LoadString(lib, 1, buf, sizeof buf);
    EXPECT_STREQ(buf, "library");
    LoadString(plat_instance(), 1, buf, sizeof buf);
    EXPECT_STREQ(buf, "program");
    EXPECT_EQ(LoadString(plat_instance(), 2, buf, sizeof buf), 0);
    HCURSOR mine = LoadCursor(lib, MAKEINTRESOURCE(1));
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, LoadCursor(plat_instance(), MAKEINTRESOURCE(1)));
    EXPECT_EQ(LoadCursor(lib, MAKEINTRESOURCE(1)), mine);
    EXPECT_EQ(LoadBitmap(plat_instance(), "MARK"), nullptr);
    HBITMAP mark = LoadBitmap(lib, "MARK");
    ASSERT_NE(mark, nullptr);
    HDC dc = memory_dc(1, 1);
    HDC src = CreateCompatibleDC(dc);
    SelectObject(src, mark);
    BitBlt(dc, 0, 0, 1, 1, src, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    DeleteDC(src);
    DeleteDC(dc);
    err.clear();
    EXPECT_EQ(plat_load_instance((dir + "/none.res").c_str(), &err), nullptr);
    EXPECT_NE(err.find("cannot open"), std::string::npos);
}

static int here()
{
    return 0;
}

TEST_F(Res, ModuleFolderOfTheProgramAndOfTheLayer)
{
    std::error_code ec;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    EXPECT_EQ(plat_module_dir((const void *)&here), exe);
    // The layer is a shared library of its own, in its build folder.
    EXPECT_EQ(std::filesystem::equivalent(plat_module_dir((const void *)&plat_init),
                                          PKG_BINARY_DIR "/platform", ec),
              true);
}

// argv[0] is what the program's starter chose, relative to the folder it was
// started in: the program's folder does not come from it. This program runs
// the test above again as "elsewhere/platform_test", a path that leads
// nowhere from here.
TEST_F(Res, ModuleFolderOfTheProgramWhateverItsArgvZero)
{
    std::string filter = "--gtest_filter=Res.ModuleFolderOfTheProgramAndOfTheLayer";
    char name[] = "elsewhere/platform_test";
    char *argv[] = {name, filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
