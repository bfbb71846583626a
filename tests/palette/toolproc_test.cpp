// Tests of the palette windows with real mouse input: what the toolbar and
// the tool box post and in what order, how they paint their states, and
// the tool box's caption, system menu and Close.
#include "palette_fixture.h"

class ToolWnd : public PaletteTest {
protected:
    HWND make_toolbar(int count = 5)
    {
        HWND bar = CREATETOOLBAR(frame, strip(count, 4, 24, 22), count, TRUE,
                                 specs(count, 4000, 0).data());
        EXPECT_NE(bar, nullptr);
        plat_run_until_idle();
        return bar;
    }
    HWND make_toolbox()
    {
        HWND box = CREATETOOLBOX(frame, strip(6, 3, 28, 28), 6, 700, 100, 2, 3, TRUE,
                                 specs(6, 4060).data());
        EXPECT_NE(box, nullptr);
        plat_run_until_idle();
        return box;
    }
    static std::vector<Posted> hint(WPARAM id) { return {{WM_TOOLHINT, id, 0}}; }
};

static const POINT kOff{600, 300}; // on the frame, away from every tool

// ============================================================================
// Toolbar
// ============================================================================

TEST_F(ToolWnd, ToolbarPressDragOffDragOnReleasePostsHintsThenTheCommand)
{
    HWND bar = make_toolbar();
    POINT on = tool_centre(bar, 2);
    press(on);
    EXPECT_EQ(posted(), hint(4002));
    EXPECT_EQ(GetCapture(), bar);
    EXPECT_EQ(shown_row(bar, 2), 1);
    move(kOff);
    EXPECT_EQ(shown_row(bar, 2), 0);
    move(POINT{on.x + 3, on.y});
    EXPECT_EQ(shown_row(bar, 2), 1);
    release(on);
    EXPECT_EQ(posted(), (std::vector<Posted>{{WM_TOOLHINT, 4002, 0},
                                             {WM_TOOLHINT, 0, 0},
                                             {WM_TOOLHINT, 4002, 0},
                                             {WM_TOOLHINT, 0, 0},
                                             {WM_COMMAND, 4002, 0}}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(shown_row(bar, 2), 0);
    EXPECT_EQ(slot(bar, TS_INDEX), -1);
    // Moving within the button while held posts nothing more.
    posted().clear();
    press(on);
    move(POINT{on.x + 1, on.y + 1});
    release(on);
    EXPECT_EQ(posted().size(), 3u);
}

TEST_F(ToolWnd, ToolbarReleaseOffTheButtonCancelsIt)
{
    HWND bar = make_toolbar();
    POINT on = tool_centre(bar, 1);
    press(on);
    move(kOff);
    release(kOff);
    EXPECT_EQ(posted(), (std::vector<Posted>{
                            {WM_TOOLHINT, 4001, 0}, {WM_TOOLHINT, 0, 0}, {WM_TOOLHINT, 0, 0}}));
    // Releasing over another button does not send that button's command.
    posted().clear();
    press(on);
    release(tool_centre(bar, 3));
    EXPECT_EQ(posted(), (std::vector<Posted>{
                            {WM_TOOLHINT, 4001, 0}, {WM_TOOLHINT, 0, 0}, {WM_TOOLHINT, 0, 0}}));
    EXPECT_EQ(shown_row(bar, 1), 0);
    EXPECT_EQ(shown_row(bar, 3), 0);
}

TEST_F(ToolWnd, ToolbarDisabledButtonBeepsAndPostsNothing)
{
    HWND bar = make_toolbar();
    ENABLETOOL(bar, 4003, FALSE);
    int beeps = plat_beep_count();
    click(tool_centre(bar, 3));
    EXPECT_EQ(plat_beep_count(), beeps + 1);
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(GetCapture(), nullptr);
    // A click between buttons (the gap before the first) does nothing at all.
    click(screen_point(bar, 5, 12));
    EXPECT_EQ(plat_beep_count(), beeps + 1);
    EXPECT_TRUE(posted().empty());
    ENABLETOOL(bar, 4003, TRUE);
    click(tool_centre(bar, 3));
    EXPECT_EQ(posted().back(), (Posted{WM_COMMAND, 4003, 0}));
}

TEST_F(ToolWnd, NotificationsArePostedNotSent)
{
    HWND bar = make_toolbar();
    RECT r = table(bar)[0].rc;
    LPARAM at = MAKELPARAM(r.left + 2, r.top + 2);
    SendMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessage(bar, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(posted().empty());
    plat_run_until_idle();
    EXPECT_EQ(posted(), (std::vector<Posted>{
                            {WM_TOOLHINT, 4000, 0}, {WM_TOOLHINT, 0, 0}, {WM_COMMAND, 4000, 0}}));
}

TEST_F(ToolWnd, ToolbarPaintsItsEdgesAndEachButtonsStateRow)
{
    HWND bar = make_toolbar();
    CHECKTOOL(bar, 4001, TRUE);
    ENABLETOOL(bar, 4002, FALSE);
    CHECKTOOL(bar, 4002, TRUE); // disabled wins over checked
    CHECKTOOL(bar, 4003, TRUE);
    plat_run_until_idle();
    press(tool_centre(bar, 3));
    ENABLETOOL(bar, 4003, FALSE); // pressed wins over disabled
    plat_run_until_idle();
    EXPECT_EQ(shown_row(bar, 0), 0);
    EXPECT_EQ(shown_row(bar, 1), 2);
    EXPECT_EQ(shown_row(bar, 2), 3);
    EXPECT_EQ(shown_row(bar, 3), 1);
    // The images come from each button's own column: its mark's colour.
    for (int i = 0; i < 5; i++) {
        POINT c = tool_centre(bar, i);
        EXPECT_EQ(plat_screen_color(c.x, c.y), kColumnMark[i]) << i;
    }
    // White top edge, black bottom edge with the shadow colour above it,
    // light grey between buttons.
    POINT p = screen_point(bar, 300, 0);
    EXPECT_EQ(plat_screen_color(p.x, p.y), RGB(255, 255, 255));
    EXPECT_EQ(plat_screen_color(p.x, p.y + 27), RGB(0, 0, 0));
    EXPECT_EQ(plat_screen_color(p.x, p.y + 26), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(plat_screen_color(p.x, p.y + 12), RGB(192, 192, 192));
    release(kOff);
}

// ============================================================================
// Tool box
// ============================================================================

TEST_F(ToolWnd, ToolboxPostsACommandOnlyWhenTheSelectionChanges)
{
    HWND box = make_toolbox();
    click(tool_centre(box, 4));
    EXPECT_EQ(posted(), (std::vector<Posted>{{WM_COMMAND, 4064, 0}}));
    EXPECT_EQ(ISTOOLSELECTED(box, 4064), 1);
    EXPECT_EQ(shown_row(box, 4), 1);
    click(tool_centre(box, 4));
    EXPECT_EQ(posted().size(), 1u);
    click(tool_centre(box, 1));
    EXPECT_EQ(posted().back(), (Posted{WM_COMMAND, 4061, 0}));
    EXPECT_EQ(ISTOOLSELECTED(box, 4064), 0);
    EXPECT_EQ(ISTOOLSELECTED(box, 4061), 1);
    EXPECT_EQ(shown_row(box, 4), 0);
    EXPECT_EQ(shown_row(box, 1), 1);
    // A disabled tool beeps and keeps the selection where it was; disabled
    // shows over selected.
    ENABLETOOL(box, 4062, FALSE);
    ENABLETOOL(box, 4061, FALSE);
    int beeps = plat_beep_count();
    click(tool_centre(box, 2));
    EXPECT_EQ(plat_beep_count(), beeps + 1);
    EXPECT_EQ(posted().size(), 2u);
    EXPECT_EQ(ISTOOLSELECTED(box, 4061), 1);
    EXPECT_EQ(shown_row(box, 1), 2);
    EXPECT_EQ(shown_row(box, 2), 2);
    // A tool chosen through the editor's toggle is the selected one.
    TOGGLETOOLS(box, 4060, 4065, 4065);
    click(tool_centre(box, 5));
    EXPECT_EQ(posted().size(), 2u);
}

TEST_F(ToolWnd, ToolboxCaptionAndSystemMenu)
{
    HWND box = make_toolbox();
    char title[16] = "x";
    EXPECT_EQ(GetWindowText(box, title, sizeof title), 0);
    EXPECT_STREQ(title, "");
    LONG_PTR style = GetWindowLong(box, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    // Only Move and Close are left in the system menu.
    HMENU sys = GetSystemMenu(box, FALSE);
    ASSERT_EQ(GetMenuItemCount(sys), 2);
    EXPECT_EQ(GetMenuItemID(sys, 0), (UINT)SC_MOVE);
    EXPECT_EQ(GetMenuItemID(sys, 1), (UINT)SC_CLOSE);
    // The caption is drawn active.
    RECT w;
    GetWindowRect(box, &w);
    EXPECT_EQ(plat_screen_color(w.left + 40, w.top + 8), GetSysColor(COLOR_ACTIVECAPTION));
}

TEST_F(ToolWnd, ToolboxCloseHidesItAndTellsTheParent)
{
    HWND box = make_toolbox();
    SendMessage(box, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(box));
    EXPECT_FALSE(IsWindowVisible(box));
    plat_run_until_idle();
    EXPECT_EQ(posted(), (std::vector<Posted>{{WM_TOOLBOXCLOSED, (WPARAM)box, 0}}));
    // Hidden, it still answers the state calls, and shows them when shown.
    TOGGLETOOLS(box, 4060, 4065, 4063);
    EXPECT_EQ(ISTOOLSELECTED(box, 4063), 1);
    ShowWindow(box, SW_SHOW);
    plat_run_until_idle();
    EXPECT_EQ(shown_row(box, 3), 1);
    EXPECT_EQ(shown_row(box, 0), 0);
}
