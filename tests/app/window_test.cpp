// The editor in a real window through the desktop backend, on a private
// virtual X server: it starts and shows exactly the start screen of the
// headless run, and a termination signal ends it. Skipped when no X server
// program is installed.
#include "appfix.h"

#include "../platform/golden.h"
#include "../platform/xserver.h"
#include "app/app.h"
#include "btndeck.h"
#include "model/message.h"
#include "model/shared.h"
#include "plat.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(EditorWindow, StartsOnTheDesktopAsItDoesHeadless)
{
    if (!XServer::installed()) GTEST_SKIP() << "no virtual X server";
    XServer x;
    ASSERT_TRUE(x.start()) << x.failure;
    setenv("DISPLAY", x.display.c_str(), 1);
    ScratchDir scratch("app_window");
    const std::string &dir = scratch.path();
    const std::string bin = std::string(PKG_BINARY_DIR) + "/bin";
    for (const char *file : {"DEVICE.LIB", "USER.LIB"})
        fs::copy_file(bin + "/" + file, dir + "/" + file);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(plat_init(PLAT_BACKEND_WINDOW));
    EXPECT_EQ(plat_backend(), PLAT_BACKEND_WINDOW);
    plat_clock_virtual(1000, 1);
    KeepDevices(kPictureDevices);
    char err[512];
    ASSERT_TRUE(StartSchemtrx(bin.c_str(), err, sizeof err)) << err;
    plat_run_until_idle();
    ShowCursor(FALSE); // the pointer is not part of the picture
    std::vector<uint32_t> shown;
    ASSERT_TRUE(plat_read_shown(&shown));
    EXPECT_EQ(GoldenDiff("start.png", shown.data()), 0);
    DestroyWindow(MainhWnd);
    plat_shutdown();
    (void)chdir("/");
}

// SIGTERM to the editor on the desktop with unsaved changes: it ends at once
// (before the mend the desktop layer turned the signal into a close, and
// the editor waited behind its save question).
TEST(EditorWindow, SigtermEndsTheEditorWithoutAsking)
{
    if (!XServer::installed()) GTEST_SKIP() << "no virtual X server";
    XServer x;
    ASSERT_TRUE(x.start()) << x.failure;
    setenv("DISPLAY", x.display.c_str(), 1);
    ScratchDir scratch("app_window_term");
    const std::string &dir = scratch.path();
    const std::string bin = std::string(PKG_BINARY_DIR) + "/bin";
    for (const char *file : {"DEVICE.LIB", "USER.LIB"})
        fs::copy_file(bin + "/" + file, dir + "/" + file);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(plat_init(PLAT_BACKEND_WINDOW));
    char err[512];
    ASSERT_TRUE(StartSchemtrx(bin.c_str(), err, sizeof err)) << err;
    plat_run_until_idle();
    PlaceDevice("AND", 100, 100);
    ASSERT_NE(Changes, 0);
    plat_clear_message_boxes();
    raise(SIGTERM);
    EXPECT_EQ(EditorMessageLoop(), 128 + SIGTERM);
    EXPECT_TRUE(plat_message_boxes().empty());
    DestroyWindow(MainhWnd);
    plat_shutdown();
    (void)chdir("/");
}
