// The dialog of every control type shown through the real window backend,
// on a private virtual X server: the window shows the pixels of the headless
// golden image. Skipped when no X server program is installed.
#include <gtest/gtest.h>

#include "dialog_scene.h"
#include "plat.h"
#include "win_services.h"
#include "xserver.h"

#include <cstdlib>
#include <vector>

TEST(WindowDialog, ShowsTheSamePixelsAsTheHeadlessGolden)
{
    if (!XServer::installed()) GTEST_SKIP() << "no virtual X server";
    XServer x;
    ASSERT_TRUE(x.start()) << x.failure;
    setenv("DISPLAY", x.display.c_str(), 1);
    ASSERT_TRUE(plat_init(PLAT_BACKEND_WINDOW));
    ASSERT_EQ(plat_backend(), PLAT_BACKEND_WINDOW);
    plat_clock_virtual(1000, 0);
    ASSERT_TRUE(LoadDialogResources());
    HWND frame = MakeFrame();
    plat_run_until_idle();
    // The same dialog as the modal run of the headless test, shown modeless
    // over its disabled owner so that the test keeps the loop.
    EnableWindow(frame, FALSE);
    HWND dlg = CreateDialog(plat_instance(), "ALLCONTROLS", frame, AllControlsProc);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    plat_run_until_idle();
    ShowCursor(FALSE);
    plat_run_until_idle();
    std::vector<uint32_t> shown;
    ASSERT_TRUE(plat_read_shown(&shown));
    ASSERT_EQ(shown.size(), size_t(PLAT_SCREEN_W) * PLAT_SCREEN_H);
    EXPECT_EQ(GoldenDiff("dialog.png", shown.data()), 0);
    plat_shutdown();
}
