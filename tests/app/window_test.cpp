// The editor in a real window through the desktop backend, on a private
// virtual X server: it starts and shows exactly the start screen of the
// headless run, and a termination signal ends it. Skipped when no X server
// program is installed.
#include "appfix.h"

#include "../platform/golden.h"
#include "../platform/xserver.h"
#include "hangguard.h"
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
    // The working folder and DISPLAY as the test found them, put back when
    // the fixture goes.
    PlaceGuard place{{"DISPLAY"}};
    void SetUp() override
    {
        if (!XServer::installed()) GTEST_SKIP() << "no virtual X server";
        ResetEditorState();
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
        // What the desktop still holds is taken before the layer stops.
        Yield();
        if (App.MainhWnd && IsWindow(App.MainhWnd)) DestroyWindow(App.MainhWnd);
        plat_shutdown();
        ResetEditorState();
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

// SIGTERM to the editor on the desktop with unsaved changes: it ends at
// once, without the save question a close would ask.
TEST_F(EditorWindow, SigtermEndsTheEditorWithoutAsking)
{
    Start();
    ExpectTerminationEndsTheEditor();
}

namespace {

// Raises SIGTERM as the first menu of the frame drops down.
WNDPROC framePassOn = nullptr;
int popupsShown = 0;
LRESULT signalAtMenu(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_INITMENUPOPUP && popupsShown++ == 0) raise(SIGTERM);
    return CallWindowProc(framePassOn, w, m, wp, lp);
}

} // namespace

// SIGTERM while a menu is pulled down on the desktop, where the menu waits
// for the next input: it ends the menu and the editor at once, without
// waiting for a key or a click to come.
TEST_F(EditorWindow, SigtermEndsAPulledDownMenu)
{
    Start();
    popupsShown = 0;
    framePassOn = (WNDPROC)SetWindowLong(App.MainhWnd, GWL_WNDPROC, (LONG_PTR)signalAtMenu);
    POINT file{10, 0};
    ClientToScreen(App.MainhWnd, &file);
    file.y -= GetSystemMetrics(SM_CYMENU) / 2;
    plat_input_click(file.x, file.y);
    HangGuard guard("the editor with its File menu down after SIGTERM", 30);
    EXPECT_EQ(EditorMessageLoop(), 128 + SIGTERM);
    EXPECT_EQ(popupsShown, 1);
}

// A beep of the editor on a host without a sound device (a letter that is
// no menu's, typed in the menu bar that Alt opened): it is silent, and
// standard error carries nothing of the sound library's search for a
// device (no "ALSA lib ... cannot find card '0'" lines).
TEST_F(EditorWindow, ABeepWithoutASoundDevicePrintsNothing)
{
    Start();
    int beeps = plat_beep_count();
    testing::internal::CaptureStderr();
    plat_input_key(VK_MENU, TRUE, 0);
    plat_input_key(VK_MENU, FALSE, 0);
    plat_input_key_stroke('Q', 'q', FALSE, FALSE, FALSE);
    plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
    plat_run_until_idle();
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(plat_beep_count(), beeps + 1);
    EXPECT_EQ(printed.find("ALSA"), std::string::npos) << printed;
}
