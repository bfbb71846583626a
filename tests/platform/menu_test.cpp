// Tests of menus and accelerators: item operations, commands chosen with
// the mouse and the keyboard, greyed items, accelerator translation.
#include "fixture.h"
#include "core_int.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
std::vector<WPARAM> commands;
int initMenus = 0;
int menuSelects = 0;      // WM_MENUSELECT: the menu bar was entered
bool shrinkMenus = false; // the program takes items away while menus show
LRESULT frame_proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_COMMAND) commands.push_back(wp);
    if (m == WM_INITMENU) initMenus++;
    if (m == WM_MENUSELECT) menuSelects++;
    if (shrinkMenus && m == WM_MENUSELECT && LOWORD(lp) != 0xFFFF) {
        HMENU menu = (HMENU)(UINT_PTR)HIWORD(lp);
        if (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
    }
    return DefWindowProc(h, m, wp, lp);
}
std::vector<WPARAM> childKeys; // WM_KEYDOWN that reached the child
LRESULT child_proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_KEYDOWN) childKeys.push_back(wp);
    return DefWindowProc(h, m, wp, lp);
}

const char *kResources = R"(
; the test frame's menu and keys
define IDM_OPEN 101
menu FRAME
  popup "&File"
    item "&New\tCtrl+N" 100
    item "&Open..." IDM_OPEN grayed
    separator
    item "E&xit" 102
  end
  popup "&Edit"
    item "&Copy\tCtrl+C" 200 checked
    popup "&More"
      item "&Deep" 210
    end
  end
  item "&Help" 300
end
accelerators KEYS
  "N" 100 virtkey control
  "O" IDM_OPEN virtkey control
  VK_F1 300
  "^C" 200
  "x" 102
  VK_F10 400
  "1" 401 virtkey alt
end
)";
} // namespace

class Menu : public PlatTest {
protected:
    HWND frame = nullptr, child = nullptr;
    void SetUp() override
    {
        PlatTest::SetUp();
        commands.clear();
        childKeys.clear();
        initMenus = 0;
        menuSelects = 0;
        shrinkMenus = false;
        std::string err;
        ASSERT_TRUE(plat_parse_resources(kResources, ".", &err)) << err;
        WNDCLASS wc{};
        wc.lpfnWndProc = frame_proc;
        wc.hbrBackground = (HBRUSH)(UINT_PTR)(COLOR_WINDOW + 1);
        wc.lpszClassName = "Frame";
        wc.lpszMenuName = "FRAME";
        ASSERT_TRUE(RegisterClass(&wc));
        wc.lpfnWndProc = child_proc;
        wc.lpszClassName = "Child";
        wc.lpszMenuName = nullptr;
        ASSERT_TRUE(RegisterClass(&wc));
        frame = CreateWindow("Frame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                             nullptr, nullptr, plat_instance(), nullptr);
        child = CreateWindow("Child", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, frame, nullptr,
                             plat_instance(), nullptr);
        plat_run_until_idle();
    }
    // Screen point inside the menu bar item n, found with the layer's hit test.
    POINT bar_item(int n)
    {
        RECT w;
        GetWindowRect(frame, &w);
        int y = w.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + 8;
        for (int x = w.left; x < w.right; x++)
            if (plat_menubar_item_at(plat_wnd(frame), POINT{x, y}) == n) return POINT{x + 4, y};
        ADD_FAILURE() << "no menu bar item " << n;
        return POINT{0, 0};
    }
    // Runs the queue as the main loop does, with the frame's accelerators.
    void run_with(HACCEL acc)
    {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (!TranslateAccelerator(frame, acc, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
    }
};

TEST_F(Menu, ItemOperationsAndStates)
{
    HMENU bar = GetMenu(frame);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    HMENU file = GetSubMenu(bar, 0);
    EXPECT_EQ(GetMenuItemID(file, 0), 100u);
    EXPECT_EQ(GetMenuItemID(file, 2), 0u); // separator
    EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
    EXPECT_EQ(GetMenuState(bar, 200, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 200, MF_UNCHECKED), (UINT)MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(bar, 101, MF_ENABLED), (UINT)MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 999, MF_GRAYED), (UINT)-1);
    char text[32];
    EXPECT_EQ(GetMenuString(bar, 100, text, sizeof text, MF_BYCOMMAND), 11);
    EXPECT_STREQ(text, "&New\tCtrl+N");
    // A pop-up's state holds its item count in the high byte.
    EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION) >> 8, 2u);
    HMENU edit = GetSubMenu(bar, 1);
    AppendMenu(edit, MF_SEPARATOR, 0, nullptr);
    AppendMenu(edit, MF_STRING, 4100, "&1 Circuit\tALT+1");
    EXPECT_EQ(GetMenuItemCount(edit), 4);
    ModifyMenu(bar, 4100, MF_BYCOMMAND | MF_STRING, 4101, "Renamed");
    EXPECT_EQ(GetMenuItemID(edit, 3), 4101u);
    EXPECT_TRUE(DeleteMenu(bar, 4101, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(bar, 4101, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(edit), 3);
    HMENU more = GetSubMenu(edit, 1);
    EXPECT_TRUE(RemoveMenu(edit, 1, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(more), 1); // removed, not destroyed
    DestroyMenu(more);
    EXPECT_EQ(GetMenuItemCount(more), -1);
    // Stale menus and windows are ignored.
    EXPECT_FALSE(AppendMenu(more, MF_STRING, 1, "x"));
    EXPECT_EQ(GetMenu(child), nullptr);
    EXPECT_EQ(GetSubMenu(bar, 7), nullptr);
}

// The rectangles of the bar's items are where the bar's hit test finds them,
// side by side; a pop-up or another window's menu has none.
TEST_F(Menu, MenuBarItemRectanglesAreWhereClicksFindThem)
{
    HMENU bar = GetMenu(frame);
    RECT previous{};
    for (int n = 0; n < GetMenuItemCount(bar); n++) {
        SCOPED_TRACE(n);
        RECT r;
        ASSERT_TRUE(GetMenuItemRect(frame, bar, n, &r));
        POINT inside = bar_item(n);
        EXPECT_TRUE(PtInRect(&r, inside));
        EXPECT_EQ(plat_menubar_item_at(plat_wnd(frame), POINT{r.left, r.top}), n);
        EXPECT_EQ(plat_menubar_item_at(plat_wnd(frame), POINT{r.right - 1, r.bottom - 1}), n);
        if (n) {
            EXPECT_EQ(r.left, previous.right);
        }
        previous = r;
    }
    RECT r;
    EXPECT_FALSE(GetMenuItemRect(frame, bar, GetMenuItemCount(bar), &r));
    EXPECT_FALSE(GetMenuItemRect(frame, GetSubMenu(bar, 0), 0, &r));
    EXPECT_FALSE(GetMenuItemRect(child, bar, 0, &r));
}

TEST_F(Menu, AcceleratorsGoToTheFrameWhateverChildHasTheFocus)
{
    HACCEL acc = LoadAccelerators(plat_instance(), "KEYS");
    ASSERT_NE(acc, nullptr);
    SetFocus(child);
    plat_input_key_stroke('N', 'n', TRUE, FALSE, FALSE);
    plat_input_key_stroke(VK_F1, 0, FALSE, FALSE, FALSE);
    plat_input_key_stroke('X', 'x', FALSE, FALSE, FALSE);
    plat_input_key_stroke('N', 'n', FALSE, FALSE, FALSE); // no Ctrl: not an accelerator
    run_with(acc);
    std::vector<WPARAM> want = {100, 300, 102};
    EXPECT_EQ(commands, want);
    EXPECT_GE(initMenus, 3);
}

TEST_F(Menu, AcceleratorsOfAltAndF10DoNotOpenTheMenuBar)
{
    HACCEL acc = LoadAccelerators(plat_instance(), "KEYS");
    SetFocus(child);
    plat_input_key_stroke(VK_F10, 0, FALSE, FALSE, FALSE);
    plat_input_key_stroke('1', '1', FALSE, FALSE, TRUE);
    run_with(acc);
    std::vector<WPARAM> want = {400, 401};
    EXPECT_EQ(commands, want);
    EXPECT_EQ(menuSelects, 0) << "the menu bar stayed closed";
    // Without the accelerators F10 enters the menu bar.
    plat_input_key_stroke(VK_F10, 0, FALSE, FALSE, FALSE);
    plat_run_until_idle();
    EXPECT_GT(menuSelects, 0);
}

TEST_F(Menu, AGreyedItemSendsNothingAlsoThroughItsAccelerator)
{
    HACCEL acc = LoadAccelerators(plat_instance(), "KEYS");
    SetFocus(child);
    plat_input_key_stroke('O', 'o', TRUE, FALSE, FALSE);
    run_with(acc);
    EXPECT_TRUE(commands.empty());
    EnableMenuItem(GetMenu(frame), 101, MF_ENABLED);
    plat_input_key_stroke('O', 'o', TRUE, FALSE, FALSE);
    run_with(acc);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], 101u);
}

TEST_F(Menu, MouseChoosesFromAPopupAndGreyedItemsAreSkipped)
{
    POINT file = bar_item(0);
    plat_input_click(file.x, file.y);
    // Items of the opened pop-up lie below the bar: New, then Open (greyed).
    plat_input_click(file.x + 10, file.y + 20);
    plat_run_until_idle();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], 100u);
    commands.clear();
    plat_input_click(file.x, file.y);
    plat_input_click(file.x + 10, file.y + 38);
    plat_run_until_idle();
    EXPECT_TRUE(commands.empty());
    // The screen under the pop-up is restored when it closes.
    EXPECT_EQ(plat_screen_color(file.x + 10, file.y + 60), GetSysColor(COLOR_WINDOW));
    // A command item on the bar itself.
    POINT help = bar_item(2);
    plat_input_click(help.x, help.y);
    plat_run_until_idle();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], 300u);
}

// A character typed with no key press of its own while a pop-up is open,
// the pointer on an item, chooses nothing; the pop-up stays for the click.
TEST_F(Menu, ACharacterTypedIntoAnOpenPopupChoosesNothing)
{
    POINT file = bar_item(0);
    plat_input_click(file.x, file.y);
    plat_input_mouse_move(file.x + 10, file.y + 20);
    plat_input_text("\xC3\xA9");
    plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
    plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
    plat_run_until_idle();
    EXPECT_TRUE(commands.empty());
}

TEST_F(Menu, KeyboardOpensMenusByMnemonic)
{
    SetFocus(child);
    // Alt+E opens Edit; M opens More; D chooses Deep.
    plat_input_key(VK_MENU, TRUE, 0);
    plat_input_key('E', TRUE, 'e');
    plat_input_key('E', FALSE, 'e');
    plat_input_key(VK_MENU, FALSE, 0);
    plat_input_key('M', TRUE, 'm');
    plat_input_key('M', FALSE, 'm');
    plat_input_key('D', TRUE, 'd');
    plat_input_key('D', FALSE, 'd');
    plat_run_until_idle();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], 210u);
    commands.clear();
    // Alt alone selects the bar; Down opens File; Enter takes New.
    plat_input_key(VK_MENU, TRUE, 0);
    plat_input_key(VK_MENU, FALSE, 0);
    plat_input_key(VK_DOWN, TRUE, 0);
    plat_input_key(VK_RETURN, TRUE, '\r');
    plat_run_until_idle();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], 100u);
}

TEST_F(Menu, MenusChangedWhileShownAreFollowedSafely)
{
    shrinkMenus = true;
    SetFocus(child);
    plat_input_key(VK_MENU, TRUE, 0);
    plat_input_key('E', TRUE, 'e');
    plat_input_key(VK_MENU, FALSE, 0);
    for (int vk : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_LEFT, VK_UP, (int)'D', VK_RETURN})
        plat_input_key(vk, TRUE, vk == 'D' ? 'd' : 0);
    POINT edit = bar_item(1);
    for (int dy = 0; dy < 80; dy += 9)
        plat_input_mouse_move(edit.x + 5, edit.y + dy);
    plat_input_mouse_button(0, FALSE);
    plat_run_until_idle();
    // Whatever was chosen, the loop ended and the frame still works.
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_LE(commands.size(), 1u);
}

TEST_F(Menu, SystemMenuLayoutAndStates)
{
    HMENU sys = GetSystemMenu(frame, FALSE);
    const UINT ids[] = {SC_RESTORE, SC_MOVE,  SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE,
                        0,          SC_CLOSE, 0,       SC_TASKLIST};
    ASSERT_EQ(GetMenuItemCount(sys), 9);
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(GetMenuItemID(sys, i), ids[i]) << i;
        EXPECT_EQ((GetMenuState(sys, i, MF_BYPOSITION) & MF_SEPARATOR) != 0, ids[i] == 0) << i;
    }
    char text[32];
    GetMenuString(sys, SC_TASKLIST, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "S&witch To...\tCtrl+Esc");
    // A child window's ends with its Close: switching programs is no matter
    // of a window inside the frame.
    HWND inner = CreateWindow("Child", "Inner", WS_CHILD | WS_CAPTION | WS_SYSMENU, 20, 20, 100, 80,
                              frame, nullptr, plat_instance(), nullptr);
    HMENU innerSys = GetSystemMenu(inner, FALSE);
    ASSERT_EQ(GetMenuItemCount(innerSys), 7);
    EXPECT_EQ(GetMenuItemID(innerSys, 6), (UINT)SC_CLOSE);
    GetMenuString(innerSys, SC_CLOSE, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Close\tCtrl+F4");
    EXPECT_EQ(GetMenuState(innerSys, SC_TASKLIST, MF_BYCOMMAND), (UINT)-1);
    DestroyWindow(inner);
    // States follow the window: opened from the keyboard and closed again.
    ShowWindow(frame, SW_MAXIMIZE);
    plat_input_key_stroke(VK_SPACE, ' ', FALSE, FALSE, TRUE);
    plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
    plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
    plat_run_until_idle();
    EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(sys, SC_MOVE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(sys, SC_SIZE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(Menu, MoveAndSizeFromTheSystemMenuWithTheKeyboard)
{
    RECT a, b;
    GetWindowRect(frame, &a);
    // Alt+Space, M(ove), two steps right and one down, Enter.
    plat_input_key_stroke(VK_SPACE, ' ', FALSE, FALSE, TRUE);
    plat_input_key_stroke('M', 'm', FALSE, FALSE, FALSE);
    for (int vk : {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN})
        plat_input_key_stroke(vk, 0, FALSE, FALSE, FALSE);
    plat_run_until_idle();
    GetWindowRect(frame, &b);
    EXPECT_EQ(b.left - a.left, 16);
    EXPECT_EQ(b.top - a.top, 8);
    EXPECT_EQ(b.right - b.left, a.right - a.left);
    // Size: the first arrow picks the right edge, the next ones move it; the
    // mouse carries it on; a click ends.
    SendMessage(frame, WM_SYSCOMMAND, SC_SIZE, 0); // nothing queued: ends at once
    plat_input_mouse_move(500, 300);
    plat_run_until_idle();
    plat_input_key_stroke(VK_RIGHT, 0, FALSE, FALSE, FALSE);
    plat_input_key_stroke(VK_RIGHT, 0, FALSE, FALSE, FALSE);
    plat_input_mouse_move(520, 310);
    plat_input_mouse_button(0, TRUE);
    plat_input_mouse_button(0, FALSE);
    PostMessage(frame, WM_SYSCOMMAND, SC_SIZE, 0);
    plat_run_until_idle();
    GetWindowRect(frame, &a);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right - b.right, 8 + 20);
    EXPECT_EQ(a.bottom, b.bottom);
    // Escape puts the window back where the move started.
    PostMessage(frame, WM_SYSCOMMAND, SC_MOVE, 0);
    plat_input_key_stroke(VK_LEFT, 0, FALSE, FALSE, FALSE);
    plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
    plat_run_until_idle();
    GetWindowRect(frame, &b);
    EXPECT_TRUE(EqualRect(&a, &b));
}

// Escape in a drop-down closes it to the highlighted bar, where the arrows
// and Enter still work; a second Escape leaves the menu, and the keys after
// it go to the window. Ctrl with a letter is no mnemonic: it ends the menu
// and works as the accelerator it is.
TEST_F(Menu, EscapeClosesTheDropDownFirstAndCtrlKeysAreNoMnemonics)
{
    HACCEL acc = LoadAccelerators(plat_instance(), "KEYS");
    SetFocus(child);
    struct Case {
        const char *what;
        std::vector<int> after; // keys after Alt+F and one Escape
        bool ctrl;
        std::vector<WPARAM> commands, childKeys;
    } cases[] = {
        {"Down opens File again, Enter takes New", {VK_DOWN, VK_RETURN}, false, {100}, {}},
        {"a second Escape leaves the menu", {VK_ESCAPE, VK_DOWN}, false, {}, {VK_DOWN}},
        {"Ctrl+N is the accelerator", {'N'}, true, {100}, {}},
        {"Ctrl+E does not open Edit", {'E', VK_DOWN}, true, {}, {'E', VK_DOWN}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        commands.clear();
        childKeys.clear();
        plat_input_key_stroke('F', 'f', FALSE, FALSE, TRUE);
        plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
        for (int vk : c.after) {
            char ch = vk == VK_RETURN ? '\r' : vk == 'N' ? 'n' : vk == 'E' ? 'e' : 0;
            plat_input_key_stroke(vk, ch, c.ctrl && vk != VK_DOWN, FALSE, FALSE);
        }
        run_with(acc);
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(childKeys, c.childKeys);
    }
    // The pop-up menu of a window has no bar to go back to: one Escape ends it.
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 500, "&Item");
    commands.clear();
    childKeys.clear();
    plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
    plat_input_key_stroke(VK_DOWN, 0, FALSE, FALSE, FALSE);
    TrackPopupMenu(popup, 0, 100, 100, 0, frame, nullptr);
    run_with(acc);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(childKeys, std::vector<WPARAM>{VK_DOWN});
    DestroyMenu(popup);
}

// A double click on a window's menu box closes the window (the first click
// opens the system menu, the second, on the box, closes it); two clicks
// farther apart in time only open and close the menu.
TEST_F(Menu, DoubleClickOnTheMenuBoxClosesTheWindow)
{
    for (bool child : {true, false}) {
        SCOPED_TRACE(child ? "a window inside the frame" : "a top-level window");
        DWORD style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE;
        HWND w = CreateWindow("Child", "Doc", child ? style | WS_CHILD : style, 120, 60, 200, 150,
                              child ? frame : nullptr, nullptr, plat_instance(), nullptr);
        plat_run_until_idle();
        PlatWnd *pw = plat_wnd(w);
        RECT box = plat_layout(pw, plat_window_screen_rect(pw)).sysBox;
        POINT at{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        plat_input_click(at.x, at.y);
        plat_clock_advance(GetDoubleClickTime() + 1);
        plat_input_click(at.x, at.y);
        plat_run_until_idle();
        EXPECT_TRUE(IsWindow(w)) << "two single clicks";
        plat_input_click(at.x, at.y);
        plat_input_click(at.x, at.y);
        plat_run_until_idle();
        EXPECT_FALSE(IsWindow(w)) << "a double click";
        if (IsWindow(w)) DestroyWindow(w);
    }
}

// Ctrl+Esc and Switch To... show the task list of the top-level windows
// no other window owns; the one chosen comes to the front, active. Ctrl+Esc is no Escape of the
// window with the focus.
TEST_F(Menu, CtrlEscShowsTheTaskListToSwitchWindows)
{
    HWND other = CreateWindow("Child", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                              nullptr, nullptr, plat_instance(), nullptr);
    HWND hidden = CreateWindow("Child", "Hidden", WS_OVERLAPPEDWINDOW, 60, 60, 300, 200, nullptr,
                               nullptr, plat_instance(), nullptr);
    (void)hidden;
    // A window the frame owns (as the editor's meter) goes with the frame.
    HWND owned = CreateWindow("Child", "Owned", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 70, 70,
                              200, 100, frame, nullptr, plat_instance(), nullptr);
    ASSERT_EQ(GetWindow(owned, GW_OWNER), frame);
    SetActiveWindow(frame);
    SetFocus(child);
    plat_run_until_idle();
    std::vector<std::string> listed;
    plat_set_modal_hook([&](HWND dlg) {
        char title[64];
        GetWindowText(dlg, title, sizeof title);
        EXPECT_STREQ(title, "Task List");
        HWND list = GetDlgItem(dlg, 100);
        int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            char text[64] = "";
            SendMessage(list, LB_GETTEXT, i, (LPARAM)text);
            listed.push_back(text);
            if (listed.back() == "Other") SendMessage(list, LB_SETCURSEL, i, 0);
        }
        plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
    });
    plat_input_key_stroke(VK_ESCAPE, 27, TRUE, FALSE, FALSE);
    plat_run_until_idle();
    EXPECT_EQ(listed, (std::vector<std::string>{"Frame", "Other"}));
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(std::count(childKeys.begin(), childKeys.end(), (WPARAM)VK_ESCAPE), 0)
        << "no Escape reached the window with the focus";
    // Switch To... of the frame's system menu: Cancel leaves things as they were.
    listed.clear();
    plat_set_modal_hook([&](HWND) {
        listed.push_back("shown");
        plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
    });
    SendMessage(other, WM_SYSCOMMAND, SC_TASKLIST, 0);
    EXPECT_EQ(listed, std::vector<std::string>{"shown"});
    EXPECT_EQ(GetActiveWindow(), other);
    plat_set_modal_hook(nullptr);
}
