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

namespace {

// A private X server, a working folder with the built libraries and the
// window layer started on the desktop backend; Start starts the editor.
class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XServer::installed()) GTEST_SKIP() << "no virtual X server";
        ASSERT_TRUE(x.start()) << x.failure;
        setenv("DISPLAY", x.display.c_str(), 1);
        for (const char *file : {"DEVICE.LIB", "USER.LIB"})
            fs::copy_file(bin + "/" + file, dir + "/" + file);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        ASSERT_TRUE(plat_init(PLAT_BACKEND_WINDOW));
        EXPECT_EQ(plat_backend(), PLAT_BACKEND_WINDOW);
    }
    void TearDown() override
    {
        if (App.MainhWnd && IsWindow(App.MainhWnd)) DestroyWindow(App.MainhWnd);
        plat_shutdown();
        (void)chdir("/");
    }
    void Start()
    {
        char err[512];
        ASSERT_TRUE(StartSchemtrx(bin.c_str(), err, sizeof err)) << err;
        plat_run_until_idle();
    }
    XServer x;
    ScratchDir scratch{"app_" + RunningTestName()};
    std::string dir = scratch.path();
    const std::string bin = std::string(PKG_BINARY_DIR) + "/bin";
};

} // namespace

TEST_F(EditorWindow, StartsOnTheDesktopAsItDoesHeadless)
{
    plat_clock_virtual(1000, 1);
    KeepDevices(kPictureDevices);
    Start();
    ShowCursor(FALSE); // the pointer is not part of the picture
    std::vector<uint32_t> shown;
    ASSERT_TRUE(plat_read_shown(&shown));
    EXPECT_EQ(GoldenDiff("start.png", shown.data()), 0);
}

// SIGTERM to the editor on the desktop with unsaved changes: it ends at once
// (before the mend the desktop layer turned the signal into a close, and
// the editor waited behind its save question).
TEST_F(EditorWindow, SigtermEndsTheEditorWithoutAsking)
{
    Start();
    ExpectTerminationEndsTheEditor();
}
