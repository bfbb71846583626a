// Tests of the message queue: posting order, filters, input turned into
// mouse and key messages, double clicks, capture, timers and the clock.
#include "fixture.h"

#include <csignal>
#include <new>
#include <vector>

namespace {
std::vector<MSG> got;
LRESULT record_proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) got.push_back(MSG{h, m, wp, lp});
    if (m == WM_KEYDOWN || m == WM_CHAR || m == WM_TIMER || m == WM_SYSKEYDOWN || m == WM_SYSCHAR ||
        m == WM_PLAT_CHARREFUSED)
        got.push_back(MSG{h, m, wp, lp});
    return DefWindowProc(h, m, wp, lp);
}
} // namespace

class Msg : public PlatTest {
protected:
    HWND win = nullptr;
    void SetUp() override
    {
        PlatTest::SetUp();
        got.clear();
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = record_proc;
        wc.lpszClassName = "Rec";
        ASSERT_TRUE(RegisterClass(&wc));
        win = CreateWindow("Rec", "r", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr,
                           plat_instance(), nullptr);
        plat_run_until_idle();
        got.clear();
    }
};

TEST_F(Msg, PostedMessagesComeInOrderAndFiltersPickThemOut)
{
    for (UINT i = 0; i < 5; i++)
        PostMessage(win, WM_USER + i, i, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER);
    for (UINT want : {0u, 1u, 2u, 4u}) {
        ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
        EXPECT_EQ(m.wParam, want);
    }
    PostQuitMessage(7);
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
    // Headless and idle: GetMessage ends the loop instead of waiting forever.
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
}

TEST_F(Msg, MouseInputBecomesClientMessagesWithKeysAndDoubleClicks)
{
    plat_input_key(VK_SHIFT, TRUE, 0);
    plat_input_click(150, 160);
    plat_clock_advance(100);
    plat_input_click(151, 161);
    plat_clock_advance(1000);
    plat_input_click(151, 161);
    plat_run_until_idle();
    std::vector<UINT> kinds;
    for (const MSG &m : got)
        kinds.push_back(m.message);
    // A move to where the pointer already is makes no message.
    std::vector<UINT> want = {WM_KEYDOWN,   WM_MOUSEMOVE,   WM_LBUTTONDOWN,
                              WM_LBUTTONUP, WM_MOUSEMOVE,   WM_LBUTTONDBLCLK,
                              WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
    EXPECT_EQ(kinds, want);
    EXPECT_EQ(LOWORD(got[2].lParam), 50);
    EXPECT_EQ(HIWORD(got[2].lParam), 60);
    EXPECT_EQ(got[2].wParam, (WPARAM)(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(got[3].wParam, (WPARAM)MK_SHIFT);
}

TEST_F(Msg, CaptureSendsEverythingToTheCapturingWindow)
{
    SetCapture(win);
    plat_input_mouse_move(10, 10); // outside the window
    plat_run_until_idle();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, (UINT)WM_MOUSEMOVE);
    EXPECT_EQ((short)LOWORD(got[0].lParam), -90);
    ReleaseCapture();
    got.clear();
    plat_input_mouse_move(12, 12);
    plat_run_until_idle();
    EXPECT_TRUE(got.empty());
}

TEST_F(Msg, KeysGoToTheFocusAndTranslateToCharacters)
{
    SetFocus(win);
    plat_input_key_stroke('A', 'a', FALSE, FALSE, FALSE);
    plat_input_key_stroke('C', 'c', TRUE, FALSE, FALSE);
    plat_run_until_idle();
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const MSG &m : got)
        seen.push_back({m.message, m.wParam});
    std::vector<std::pair<UINT, WPARAM>> want = {{WM_KEYDOWN, 'A'},
                                                 {WM_CHAR, 'a'},
                                                 {WM_KEYDOWN, VK_CONTROL},
                                                 {WM_KEYDOWN, 'C'},
                                                 {WM_CHAR, 3}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
}

// What the host's keyboard layout types comes as text after the key's
// press: the character is the text's, whatever the key, and is given in the
// Western code page.
TEST_F(Msg, TypedTextGivesTheLayoutsCharacterAfterItsKey)
{
    struct Case {
        const char *what;
        std::vector<int> held; // keys held around the press
        int vk;                // the key pressed, 0 for text without a key
        char keyChar;          // what the press gives by itself
        const char *text;      // the text typed, UTF-8
        std::vector<std::pair<UINT, WPARAM>> want;
    };
    const std::vector<Case> cases = {
        {"the key at the US A types q", {}, 'A', 0, "q", {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'q'}}},
        {"a shifted key types the layout's symbol",
         {VK_SHIFT},
         '7',
         0,
         "/",
         {{WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, '7'}, {WM_CHAR, '/'}}},
        {"a key with no virtual key of its own", {}, 0, 0, "\xC3\xA9", {{WM_CHAR, 0xE9}}},
        {"u umlaut on its key", {}, 0xBA, 0, "\xC3\xBC", {{WM_KEYDOWN, 0xBA}, {WM_CHAR, 0xFC}}},
        {"sharp s", {}, 0xBD, 0, "\xC3\x9F", {{WM_KEYDOWN, 0xBD}, {WM_CHAR, 0xDF}}},
        {"micro sign", {}, 'M', 0, "\xC2\xB5", {{WM_KEYDOWN, 'M'}, {WM_CHAR, 0xB5}}},
        {"the euro sign, 0x80 of the code page",
         {},
         'E',
         0,
         "\xE2\x82\xAC",
         {{WM_KEYDOWN, 'E'}, {WM_CHAR, 0x80}}},
        {"text after Shift alone is no character of Shift's",
         {VK_SHIFT},
         0,
         0,
         "\xC3\x89",
         {{WM_KEYDOWN, VK_SHIFT}, {WM_CHAR, 0xC9}}},
        {"two characters of one press: the second on its own",
         {},
         'E',
         0,
         "\xC2\xB4"
         "e",
         {{WM_KEYDOWN, 'E'}, {WM_CHAR, 0xB4}, {WM_CHAR, 'e'}}},
        {"Ctrl with a letter: no text, the control character",
         {VK_CONTROL},
         'C',
         'c',
         "",
         {{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'C'}, {WM_CHAR, 3}}},
        {"Alt with a letter: the mnemonic once",
         {VK_MENU},
         'F',
         'f',
         "f",
         {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'F'}, {WM_SYSCHAR, 'f'}}},
        {"a letter the code page lacks is refused, not dropped",
         {},
         'O',
         0,
         "\xC5\x91",
         {{WM_KEYDOWN, 'O'}, {WM_PLAT_CHARREFUSED, 0x151}}},
    };
    SetFocus(win);
    for (const Case &c : cases) {
        got.clear();
        for (int k : c.held)
            plat_input_key(k, TRUE, 0);
        if (c.vk) plat_input_key(c.vk, TRUE, c.keyChar);
        plat_input_text(c.text);
        if (c.vk) plat_input_key(c.vk, FALSE, 0);
        for (auto k = c.held.rbegin(); k != c.held.rend(); ++k)
            plat_input_key(*k, FALSE, 0);
        plat_answer_message_box("cannot be typed", IDOK);
        plat_run_until_idle();
        std::vector<std::pair<UINT, WPARAM>> seen;
        for (const MSG &m : got)
            seen.push_back({m.message, m.wParam});
        EXPECT_EQ(seen, c.want) << c.what;
    }
}

// A refused character is named in a box, with a beep, and the focus stays
// where it was typed.
TEST_F(Msg, ARefusedCharacterIsNamedInABox)
{
    SetFocus(win);
    plat_answer_message_box("cannot be typed", IDOK);
    int beeps = plat_beep_count();
    plat_input_text("\xD0\x96"); // Cyrillic Zhe
    plat_run_until_idle();
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_NE(plat_message_boxes()[0].text.find("The character U+0416 cannot be typed"),
              std::string::npos)
        << plat_message_boxes()[0].text;
    EXPECT_GT(plat_beep_count(), beeps);
    EXPECT_EQ(GetFocus(), win);
}

TEST_F(Msg, TimersFollowTheVirtualClock)
{
    SetTimer(win, 9, 100, nullptr);
    plat_run_until_idle();
    EXPECT_TRUE(got.empty());
    plat_clock_advance(100);
    plat_run_until_idle();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, 9u);
    // GetMessage in headless mode jumps the virtual clock to the next timer.
    MSG m;
    DWORD before = GetTickCount();
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_TIMER);
    EXPECT_EQ(GetTickCount() - before, 100u);
    KillTimer(win, 9);
    EXPECT_FALSE(KillTimer(win, 9));
    // A stepping clock makes busy waits end.
    plat_clock_virtual(0, 5);
    DWORD start = GetTickCount();
    int loops = 0;
    while (GetTickCount() - start < 50)
        loops++;
    EXPECT_EQ(loops, 9); // reads at 5, 10, ... 45 are below 50
}

TEST_F(Msg, BeepsAreCountedAndCursorCallsWork)
{
    MessageBeep(0);
    MessageBeep(MB_ICONHAND);
    EXPECT_EQ(plat_beep_count(), 2);
    SetCursorPos(300, 200);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    HCURSOR cross = LoadCursor(nullptr, IDC_CROSS);
    HCURSOR old = SetCursor(cross);
    EXPECT_EQ(GetCursor(), cross);
    EXPECT_NE(old, cross);
}

TEST_F(Msg, TheCursorPositionFollowsTheInputTakenFromTheQueue)
{
    plat_input_mouse_move(110, 110);
    plat_input_mouse_move(120, 130); // merged with the move before
    plat_input_mouse_button(0, TRUE);
    plat_input_mouse_move(150, 150);
    MSG m;
    POINT p;
    std::vector<POINT> seen;
    while (PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        GetCursorPos(&p);
        EXPECT_EQ(p.x, m.pt.x);
        EXPECT_EQ(p.y, m.pt.y);
        seen.push_back(m.pt);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].x, 120);
    EXPECT_EQ(seen[2].x, 150);
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
}

TEST_F(Msg, AFilteredPeekFindsMouseInputBehindAKey)
{
    SetFocus(win);
    plat_input_key_stroke('Q', 'q', FALSE, FALSE, FALSE);
    plat_input_click(150, 150);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_LBUTTONDOWN);
    // The key is still there, first in line.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_KEYDOWN);
}

// Headless, loops of the program's own that wait on PeekMessage or on the
// clock end when no input can ever come, as GetMessage does.
TEST_F(Msg, HeadlessPeekLoopsAndBusyWaitsEnd)
{
    HWND w = CreateWindow("Rec", "w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                          nullptr, plat_instance(), nullptr);
    plat_run_until_idle();
    MSG m;
    // Waiting for the release of a button pressed in the window: it is let go.
    plat_input_mouse_move(50, 60);
    plat_input_mouse_button(0, TRUE);
    ASSERT_TRUE(PeekMessage(&m, w, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
    while (!PeekMessage(&m, w, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
    }
    EXPECT_EQ(m.message, (UINT)WM_LBUTTONUP);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
    // Waiting for a timer under a still virtual clock: the clock moves on to it.
    DWORD start = GetTickCount();
    SetTimer(w, 7, 250, nullptr);
    while (!PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_GE(GetTickCount() - start, 250u);
    KillTimer(w, 7);
    // Taking every waiting message ends as soon as none waits, as before.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&m);
    // A loop that runs until WM_QUIT gets one.
    int rounds = 0;
    for (;;) {
        rounds++;
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) break;
            DispatchMessage(&m);
        }
    }
    EXPECT_GE(rounds, 1000);
    // A busy wait on the still clock ends after the time it waits for.
    start = GetTickCount();
    while (GetTickCount() - start < 500) {
    }
    DWORD waited = GetTickCount() - start;
    EXPECT_GE(waited, 500u);
    EXPECT_LE(waited, 502u);
}

// A termination signal ends a wait for messages that leave WM_QUIT out (the
// loops that follow the mouse take everything but the quit): GetMessage
// answers as if the quit had come, without waiting for the next timer or
// input, and the quit stays posted for the loop that takes it.
TEST_F(Msg, ATerminationEndsAWaitThatLeavesTheQuitOut)
{
    plat_clock_virtual(1000, 1);
    SetTimer(win, 1, 60000, nullptr);
    raise(SIGTERM);
    MSG m{};
    EXPECT_FALSE(GetMessage(&m, nullptr, WM_QUIT + 1, ~0u));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_EQ(m.wParam, (WPARAM)(128 + SIGTERM));
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, (WPARAM)(128 + SIGTERM));
    KillTimer(win, 1);
}

namespace {
// A procedure that runs out of memory on WM_USER, and in its timer, and
// (for WM_CREATE) while it is made; the reports of the failures.
int reports = 0;
HWND failing = nullptr;
LRESULT outOfMemoryProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_USER || (m == WM_CREATE && ((LPCREATESTRUCT)lp)->lpCreateParams))
        throw std::bad_alloc();
    return DefWindowProc(h, m, wp, lp);
}
void outOfMemoryTimer(HWND, UINT, UINT, DWORD)
{
    throw std::bad_alloc();
}
// The report itself runs out again, as a box shown with no memory left
// may: the failure is not reported twice and nothing leaves the layer.
void countReport()
{
    reports++;
    SendMessage(failing, WM_USER, 0, 0);
}
} // namespace

// Memory running out in a procedure of the program ends that call with 0
// (a window's creation with no window) and reports it once, once the
// program has set its report; before, the exception goes on to the caller.
TEST_F(Msg, AProcedureThatRunsOutOfMemoryEndsItsCallOnceTheProgramReportsIt)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = outOfMemoryProc;
    wc.lpszClassName = "Short";
    ASSERT_TRUE(RegisterClass(&wc));
    failing = CreateWindow("Short", "s", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, plat_instance(),
                           nullptr);
    ASSERT_TRUE(failing);
    EXPECT_THROW(SendMessage(failing, WM_USER, 0, 0), std::bad_alloc);

    reports = 0;
    plat_set_memory_report(countReport);
    EXPECT_EQ(SendMessage(failing, WM_USER, 0, 0), 0);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(CallWindowProc(outOfMemoryProc, failing, WM_USER, 0, 0), 0);
    PostMessage(failing, WM_USER, 0, 0);
    UINT timer = SetTimer(nullptr, 0, 10, outOfMemoryTimer);
    plat_clock_advance(10);
    plat_run_until_idle();
    KillTimer(nullptr, timer);
    EXPECT_EQ(reports, 4);
    // WM_CREATE that runs out: no window.
    HWND made = CreateWindow("Short", "s", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                             plat_instance(), (LPVOID)1);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(reports, 5);
    // A new start forgets the report.
    plat_shutdown();
    ASSERT_TRUE(plat_init(PLAT_BACKEND_HEADLESS));
    ASSERT_TRUE(RegisterClass(&wc));
    failing = CreateWindow("Short", "s", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, plat_instance(),
                           nullptr);
    EXPECT_THROW(SendMessage(failing, WM_USER, 0, 0), std::bad_alloc);
}
