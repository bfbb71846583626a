// Tests of windows: creation and destruction order, geometry, z-order and
// clipping, invalidation and painting, scrolling, focus and window words.
#include "fixture.h"
#include "core_int.h"

#include <string>
#include <vector>

namespace {
// The window procedure is a plain function with no object behind it, so what it records lives
// here. The fixture empties all three before each test.
std::vector<std::string> events;
int paints = 0;
std::vector<std::pair<WPARAM, int>> scrolls; // code and position of WM_VSCROLL

LRESULT log_proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    char name[32] = "";
    // The title is the window's name in the log. It is fetched for the three logged messages and
    // stays readable as late as WM_NCDESTROY.
    if (m == WM_CREATE || m == WM_DESTROY || m == WM_NCDESTROY) GetWindowText(h, name, sizeof name);
    switch (m) {
    case WM_CREATE: events.push_back(std::string("create ") + name); break;
    case WM_DESTROY: events.push_back(std::string("destroy ") + name); break;
    case WM_NCDESTROY: events.push_back(std::string("ncdestroy ") + name); break;
    // Fills the client area with the colour that make() stored in the window's extra bytes, so a
    // test can tell from a screen pixel which window is showing. BeginPaint validates the window;
    // without it WM_PAINT would keep coming.
    case WM_PAINT: {
        paints++;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush((COLORREF)GetWindowLong(h, 0));
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    // The scroll code is in wParam and the position in the low word of lParam, cast to short so
    // that a negative position keeps its sign. The procedure doesn't move the thumb in reply.
    case WM_VSCROLL: scrolls.push_back({wp, (short)LOWORD(lp)}); return 0;
    default: break;
    }
    return DefWindowProc(h, m, wp, lp);
}
} // namespace

class Wnd : public PlatTest {
protected:
    // The base fixture has to be set up first, since the class registration and the stock brush
    // below need the running layer.
    void SetUp() override
    {
        PlatTest::SetUp();
        events.clear();
        scrolls.clear();
        paints = 0;
        WNDCLASS wc{};
        wc.lpfnWndProc = log_proc;
        // Eight bytes hold the LONG_PTR fill colour at offset 0. A smaller value would leave
        // make() and the paint code without room for it.
        wc.cbWndExtra = 8;
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "Log";
        ASSERT_TRUE(RegisterClass(&wc));
    }
    HWND make(const char *name, DWORD style, int x, int y, int w, int h, HWND parent = nullptr,
              COLORREF fill = RGB(255, 255, 255))
    {
        HWND hw =
            CreateWindow("Log", name, style, x, y, w, h, parent, nullptr, plat_instance(), nullptr);
        // The colour is stored after CreateWindow returns, so WM_CREATE can't see it. It is there
        // by the time a test runs the message loop.
        SetWindowLong(hw, 0, (LONG_PTR)fill);
        return hw;
    }
};

TEST_F(Wnd, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst)
{
    // A chain three deep: b is a child of a, not of top. The log is cleared after creation so that
    // it holds the destruction alone.
    HWND top = make("top", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
    HWND a = make("a", WS_CHILD, 0, 0, 50, 50, top);
    make("b", WS_CHILD, 60, 0, 50, 50, a);
    events.clear();
    EXPECT_TRUE(DestroyWindow(top));
    // WM_DESTROY goes down the tree while the children still exist, and WM_NCDESTROY comes back
    // up, so a parent gets its last message after its children have had theirs.
    std::vector<std::string> want = {"destroy top", "destroy a",   "destroy b",
                                     "ncdestroy b", "ncdestroy a", "ncdestroy top"};
    EXPECT_EQ(events, want);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(a));
    // A stale handle is ignored everywhere.
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_FALSE(ShowWindow(a, SW_SHOW));
    // Sending to a dead handle gives 0 and reaches no window procedure.
    EXPECT_EQ(SendMessage(top, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(a, WM_USER, 0, 0));
    RECT r;
    EXPECT_FALSE(GetClientRect(top, &r));
}

TEST_F(Wnd, OwnedWindowsAreDestroyedWithTheirOwner)
{
    HWND owner = make("owner", WS_OVERLAPPED | WS_CAPTION, 0, 0, 300, 200);
    // For a popup the parent argument names the owner. GetParent returns it, though the popup
    // isn't clipped to it as a child would be.
    HWND owned = make("owned", WS_POPUP | WS_CAPTION, 50, 50, 100, 100, owner);
    EXPECT_EQ(GetParent(owned), owner);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_EQ(events.front(), "create owner");
    // Events 0 and 1 are the two creations, so the owned window's WM_DESTROY comes before its
    // owner's. Children, by contrast, get theirs after their parent.
    EXPECT_EQ(events[2], "destroy owned");
}

TEST_F(Wnd, OwnedWindowsStayAboveTheirOwner)
{
    // Each new window goes on top, so the order from the top starts as owned, owner, other.
    HWND other = make("other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50);
    HWND owner = make("owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 300, 200);
    HWND owned = make("owned", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 100, 100, owner);
    // The bottom of the z-order for an owned window is just above its owner.
    SetWindowPos(owned, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), owner);
    SetWindowPos(other, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The order is now other, owned, owner. That makes the next step meaningful, as raising the
    // owner has to lift two windows over this one.
    BringWindowToTop(other);
    EXPECT_EQ(GetTopWindow(nullptr), other);
    // The owner brought to the top takes its owned window along, above it.
    BringWindowToTop(owner);
    EXPECT_EQ(GetTopWindow(nullptr), owned);
    EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), owner);
    EXPECT_EQ(GetWindow(owner, GW_HWNDNEXT), other);
}

TEST_F(Wnd, FrameAndClientGeometry)
{
    // The window starts above and left of the screen, so its right edge is -4 + 1032 = 1028. The
    // client size below is what remains after two frame widths, the caption and the scroll bars.
    HWND top = make("top", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, -4, -4, 1032, 776);
    RECT w, c;
    GetWindowRect(top, &w);
    GetClientRect(top, &c);
    EXPECT_EQ(w.left, -4);
    EXPECT_EQ(w.right, 1028);
    int frame = GetSystemMetrics(SM_CXFRAME), cap = GetSystemMetrics(SM_CYCAPTION);
    int sb = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(c.right, 1032 - 2 * frame - sb);
    EXPECT_EQ(c.bottom, 776 - 2 * frame - cap - sb);
    POINT p{0, 0};
    ClientToScreen(top, &p);
    EXPECT_EQ(p.x, -4 + frame);
    EXPECT_EQ(p.y, -4 + frame + cap);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 0);
    // An empty scroll range hides the bar and widens the client area.
    SetScrollRange(top, SB_VERT, 0, 0, TRUE);
    GetClientRect(top, &c);
    EXPECT_EQ(c.right, 1032 - 2 * frame);
    SetScrollRange(top, SB_HORZ, 0, 50, FALSE);
    // The return value is the previous position, 0. The requested 80 lies beyond the range and is
    // held at its maximum of 50.
    EXPECT_EQ(SetScrollPos(top, SB_HORZ, 80, TRUE), 0);
    EXPECT_EQ(GetScrollPos(top, SB_HORZ), 50);
}

TEST_F(Wnd, PaintMessagesComeOnlyWhenTheQueueIsEmpty)
{
    // A window created visible is already waiting to be painted, so the two messages posted
    // afterwards overtake its WM_PAINT.
    HWND top = make("top", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr, RGB(255, 0, 0));
    PostMessage(top, WM_USER + 1, 0, 0);
    PostMessage(top, WM_USER + 2, 0, 0);
    MSG m;
    std::vector<UINT> seen;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        seen.push_back(m.message);
        // Dispatching is what ends this loop. PM_REMOVE doesn't take WM_PAINT away; it goes once
        // BeginPaint in log_proc validates the window.
        DispatchMessage(&m);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (UINT)WM_USER + 1);
    EXPECT_EQ(seen[1], (UINT)WM_USER + 2);
    EXPECT_EQ(seen[2], (UINT)WM_PAINT);
    EXPECT_EQ(plat_screen_color(50, 50), RGB(255, 0, 0));
    // Painted and valid: no further paint message.
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    RECT part{0, 0, 10, 10};
    InvalidateRect(top, &part, FALSE);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(top, &u, FALSE));
    EXPECT_TRUE(EqualRect(&u, &part));
    ValidateRect(top, nullptr);
    EXPECT_FALSE(GetUpdateRect(top, &u, FALSE));
}

TEST_F(Wnd, WindowsAboveClipDrawingAndUncoverOnHide)
{
    // The two windows overlap from 100 to 200 both ways. The probe at 150 lies in both, the one at
    // 50 in the lower alone and the one at 250 in the upper alone.
    HWND low = make("low", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, RGB(0, 0, 255));
    HWND high = make("high", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, RGB(0, 255, 0));
    plat_run_until_idle();
    EXPECT_EQ(plat_screen_color(150, 150), RGB(0, 255, 0));
    // Drawing into the lower window does not reach the upper one.
    HDC dc = GetDC(low);
    RECT all{0, 0, 200, 200};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(low, dc);
    EXPECT_EQ(plat_screen_color(50, 50), kBlack);
    EXPECT_EQ(plat_screen_color(150, 150), RGB(0, 255, 0));
    ShowWindow(high, SW_HIDE);
    plat_run_until_idle();
    EXPECT_EQ(plat_screen_color(150, 150), RGB(0, 0, 255));
    EXPECT_EQ(plat_screen_color(250, 250), GetSysColor(COLOR_BACKGROUND));
    // Children are clipped to their parent and the parent clips them out.
    HWND parent = make("parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 400, 400, 100, 100,
                       nullptr, RGB(255, 255, 0));
    // On the screen the child spans 450 to 550 but its parent ends at 500. So 460 shows the child,
    // while 520 is cut off and shows the desktop.
    make("child", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, parent, RGB(255, 0, 255));
    plat_run_until_idle();
    EXPECT_EQ(plat_screen_color(460, 460), RGB(255, 0, 255));
    EXPECT_EQ(plat_screen_color(520, 520), GetSysColor(COLOR_BACKGROUND));
    // Repainting the whole parent must leave the child's pixels alone, because WS_CLIPCHILDREN
    // takes the child's area out of the parent's drawing.
    InvalidateRect(parent, nullptr, TRUE);
    plat_run_until_idle();
    EXPECT_EQ(plat_screen_color(460, 460), RGB(255, 0, 255));
}

TEST_F(Wnd, ScrollWindowMovesPixelsAndInvalidatesTheStrip)
{
    HWND top = make("top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, RGB(255, 255, 255));
    plat_run_until_idle();
    HDC dc = GetDC(top);
    SetPixel(dc, 10, 10, kBlack);
    ReleaseDC(top, dc);
    // The dot at (10, 10) moves to (15, 30). No messages are run before the checks, since a
    // repaint would fill the dot over and clear the update area.
    ScrollWindow(top, 5, 20, nullptr, nullptr);
    EXPECT_EQ(plat_screen_color(15, 30), kBlack);
    RECT u;
    GetUpdateRect(top, &u, FALSE);
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.top, 0);
    // The invalid area is 5 columns at the left and 20 rows at the top. GetUpdateRect returns the
    // rectangle around both, which is the whole client area.
    EXPECT_EQ(u.bottom, 100); // the strips at the left and the top
}

TEST_F(Wnd, ZOrderFocusAndWords)
{
    HWND a = make("a", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    HWND b = make("b", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    EXPECT_EQ(GetTopWindow(nullptr), b);
    EXPECT_EQ(GetActiveWindow(), b);
    BringWindowToTop(a);
    EXPECT_EQ(GetTopWindow(nullptr), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    HWND c = make("c", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, b);
    // SetFocus returns the window that had the focus before. Focus on a child leaves its top-level
    // window active.
    EXPECT_EQ(SetFocus(c), b);
    EXPECT_EQ(GetFocus(), c);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_TRUE(IsChild(b, c));
    // The focus is on c, a child of the window being disabled, and it is lost all the same.
    EnableWindow(b, FALSE);
    EXPECT_FALSE(IsWindowEnabled(b));
    EXPECT_EQ(GetFocus(), nullptr);
    // Offset 2 falls inside the eight extra bytes reserved by the class, where make() keeps the
    // fill colour. No pixels are checked after this.
    SetWindowWord(a, 2, 0xBEEF);
    EXPECT_EQ(GetWindowWord(a, 2), 0xBEEF);
    // Set through a and read through b: the cursor belongs to the class that both windows share.
    SetClassWord(a, GCW_HCURSOR, (UINT_PTR)LoadCursor(nullptr, IDC_CROSS));
    EXPECT_EQ((HCURSOR)GetClassHandle(b, GCW_HCURSOR), LoadCursor(nullptr, IDC_CROSS));
    char text[8];
    EXPECT_EQ(GetWindowText(a, text, 8), 1);
    SetWindowText(a, "longer text");
    // A buffer of 8 holds 7 characters and the NUL, and the count returned leaves the NUL out.
    EXPECT_EQ(GetWindowText(a, text, 8), 7);
    EXPECT_STREQ(text, "longer ");
}

TEST_F(Wnd, MaximiseFillsTheParentClientArea)
{
    HWND top = make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400);
    HWND child = make("child", WS_CHILD | WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VISIBLE,
                      10, 10, 100, 100, top);
    SendMessage(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    RECT pc, cc;
    GetClientRect(top, &pc);
    GetWindowRect(child, &cc);
    POINT o{0, 0};
    ClientToScreen(top, &o);
    int f = GetSystemMetrics(SM_CXFRAME);
    // A maximised child is larger than the parent's client area by one frame width on each side,
    // so its sizing border is clipped away and the inside fills the parent.
    EXPECT_EQ(cc.left, o.x - f);
    EXPECT_EQ(cc.right - cc.left, pc.right + 2 * f);
    EXPECT_TRUE(IsZoomed(child));
    ShowWindow(child, SW_RESTORE);
    GetWindowRect(child, &cc);
    EXPECT_EQ(cc.right - cc.left, 100);
}

TEST_F(Wnd, ScrollBarsAreTrackedWithTheMouse)
{
    HWND top = make("top", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 300);
    SetScrollRange(top, SB_VERT, 0, 100, TRUE);
    plat_run_until_idle();
    RECT w;
    GetWindowRect(top, &w);
    int sb = GetSystemMetrics(SM_CXVSCROLL), x = w.right - sb / 2;
    plat_input_click(x, w.top + 5);          // the up arrow
    plat_input_click(x, w.bottom - 5);       // the down arrow
    plat_input_click(x, w.bottom - sb - 10); // the track below the thumb
    // The thumb dragged half-way down and dropped.
    plat_input_mouse_move(x, w.top + sb + 5);
    plat_input_mouse_button(0, TRUE);
    // The thumb still sits at the top, as log_proc never moved it. Its travel is the 300-pixel bar
    // less two arrows and the thumb itself, each sb long, so half of that should give position 50
    // of 100.
    plat_input_mouse_move(x, w.top + sb + 5 + (300 - 3 * sb) / 2);
    plat_input_mouse_button(0, FALSE);
    plat_run_until_idle();
    std::vector<WPARAM> codes;
    for (auto &s : scrolls)
        codes.push_back(s.first);
    std::vector<WPARAM> want = {SB_LINEUP,     SB_ENDSCROLL,     SB_LINEDOWN,
                                SB_ENDSCROLL,  SB_PAGEDOWN,      SB_ENDSCROLL,
                                SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL};
    EXPECT_EQ(codes, want);
    // Entry 7 is read next, so a short list must stop the test here.
    ASSERT_EQ(scrolls.size(), want.size());
    EXPECT_NEAR(scrolls[7].second, 50, 2);
}

TEST_F(Wnd, ScrollDCMovesBitsAndReportsTheUncoveredArea)
{
    HWND top = make("top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    plat_run_until_idle();
    HDC dc = GetDC(top);
    SetPixel(dc, 50, 50, kBlack);
    RECT area{0, 0, 100, 100}, upd;
    // The dot goes from row 50 to row 40, and the ten rows from 90 to 100 have nothing to move
    // into them.
    ScrollDC(dc, 0, -10, &area, &area, nullptr, &upd);
    EXPECT_EQ(GetPixel(dc, 50, 40), kBlack);
    EXPECT_EQ(upd.top, 90);
    EXPECT_EQ(upd.bottom, 100);
    // The same area as a region (device units), both ways at once too.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ScrollDC(dc, 8, 0, &area, &area, rgn, nullptr);
    RECT box;
    EXPECT_EQ(GetRgnBox(rgn, &box), SIMPLEREGION);
    RECT strip{0, 0, 8, 100};
    EXPECT_TRUE(EqualRect(&box, &strip));
    // A scroll by nothing must replace the 8-pixel strip left in the region by the previous call
    // with an empty one.
    ScrollDC(dc, 0, 0, &area, &area, rgn, &upd);
    EXPECT_EQ(GetRgnBox(rgn, &box), NULLREGION);
    EXPECT_TRUE(IsRectEmpty(&upd));
    DeleteObject(rgn);
    ReleaseDC(top, dc);
}

TEST_F(Wnd, MinimisedWindowsShowAsIconsAndComeBackOnDoubleClick)
{
    HWND top = make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400);
    HWND child = make(
        "doc", WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_VISIBLE, 20,
        20, 200, 150, top, RGB(255, 0, 0));
    plat_run_until_idle();
    SendMessage(child, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    plat_run_until_idle();
    EXPECT_TRUE(IsIconic(child));
    // A minimised window still counts as visible; its icon stands in for it.
    EXPECT_TRUE(IsWindowVisible(child));
    RECT icon, pc;
    GetWindowRect(child, &icon);
    GetClientRect(top, &pc);
    // The bottom left of the parent's client area, in screen units. The icon must end no lower
    // than this and start less than 80 pixels above it.
    POINT o{0, pc.bottom};
    ClientToScreen(top, &o);
    EXPECT_LE(icon.bottom, o.y);
    EXPECT_GT(icon.top, o.y - 80);
    // Nothing of the red client area is left on the screen.
    EXPECT_NE(plat_screen_color(100, 100), RGB(255, 0, 0));
    POINT c{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
    plat_input_click(c.x, c.y);
    plat_input_click(c.x, c.y);
    plat_run_until_idle();
    EXPECT_FALSE(IsIconic(child));
    RECT back;
    GetWindowRect(child, &back);
    EXPECT_EQ(back.right - back.left, 200);
}

TEST_F(Wnd, SizingBordersResizeWithTheMouse)
{
    HWND top = make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    plat_run_until_idle();
    // The window spans 100 to 400 and 100 to 300, so (399, 299) is its last pixel. Dragging by 50
    // and 30 turns 300 x 200 into 350 x 230.
    plat_input_mouse_move(399, 299); // the bottom right corner of the frame
    plat_input_mouse_button(0, TRUE);
    plat_input_mouse_move(449, 329);
    plat_input_mouse_button(0, FALSE);
    plat_run_until_idle();
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.right - r.left, 350);
    EXPECT_EQ(r.bottom - r.top, 230);
}

TEST_F(Wnd, DrawFrameRedrawsTheFrameOfANewStyle)
{
    HWND top = make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    plat_run_until_idle();
    RECT c;
    GetClientRect(top, &c);
    int cap = GetSystemMetrics(SM_CYCAPTION), frame = GetSystemMetrics(SM_CXFRAME);
    COLORREF captionColour = plat_screen_color(200, 100 + frame + cap / 2);
    // If the caption were white to begin with, the final check for white at this same point would
    // show nothing.
    EXPECT_NE(captionColour, kWhite);
    // Without its caption and thick frame the window's client area grows; the
    // plain move keeps the old frame until the frame is drawn anew.
    SetWindowLong(top, GWL_STYLE, WS_POPUP | WS_BORDER | WS_VISIBLE);
    // Reset so that the count covers repaints caused by the new frame, not the first painting.
    paints = 0;
    SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_DRAWFRAME);
    plat_run_until_idle();
    RECT c2;
    GetClientRect(top, &c2);
    EXPECT_GT(c2.bottom, c.bottom);
    EXPECT_GT(paints, 0);
    EXPECT_EQ(plat_screen_color(200, 100 + frame + cap / 2), kWhite)
        << "client area where the caption was";
}

namespace {
// The windows of a list whose caption is drawn active, read on the screen
// just right of the menu box.
std::vector<HWND> drawnActive(const std::vector<HWND> &windows)
{
    std::vector<HWND> out;
    for (HWND h : windows) {
        PlatWnd *w = plat_wnd(h);
        if (!w || !IsWindowVisible(h)) continue;
        PlatLayout L = plat_layout(w, plat_window_screen_rect(w));
        // A window without a menu box has an empty sysBox, so the probe is measured from the
        // caption's left edge instead. The colour is read off the screen, so callers must let
        // painting finish first and keep the windows from covering each other there.
        int x = IsRectEmpty(&L.sysBox) ? L.caption.left + 3 : L.sysBox.right + 3;
        if (plat_screen_color(x, L.caption.top + 2) == GetSysColor(COLOR_ACTIVECAPTION))
            out.push_back(h);
    }
    return out;
}
} // namespace

// A window inside another (a document window, a window the frame owns) shows
// the active caption it was given only while that other is the active
// window: with a modal dialog up, the dialog alone is drawn active; after it,
// the frame and its active document again.
TEST_F(Wnd, WindowsInsideAnInactiveWindowAreDrawnInactive)
{
    // The probe tells the two states apart by colour alone, so equal colours would make this test
    // meaningless.
    ASSERT_NE(GetSysColor(COLOR_ACTIVECAPTION), GetSysColor(COLOR_INACTIVECAPTION));
    HWND frame = make("Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400);
    DWORD doc = WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE;
    HWND a = make("A", doc, 10, 10, 250, 150, frame), b = make("B", doc, 300, 10, 250, 150, frame);
    // Owned by the frame, not a child of it, and placed to the right of its 600 pixels so that no
    // caption is covered.
    HWND meter = make("Meter", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 650, 50, 200, 100, frame);
    SetActiveWindow(frame);
    SendMessage(b, WM_NCACTIVATE, TRUE, 0);
    SendMessage(a, WM_NCACTIVATE, TRUE, 0); // and B is drawn inactive
    SendMessage(meter, WM_NCACTIVATE, TRUE, 0);
    plat_run_until_idle();
    std::vector<HWND> all{frame, a, b, meter};
    const std::vector<HWND> before{frame, a, meter};
    EXPECT_EQ(drawnActive(all), before);
    std::vector<HWND> during;
    int calls = 0;
    plat_set_modal_hook([&](HWND box) {
        // The hook can be called more than once while the box waits. The first call does the
        // measuring and later ones leave the result alone.
        if (calls++) return;
        plat_run_until_idle();
        std::vector<HWND> with = all;
        with.push_back(box);
        during = drawnActive(with);
        EXPECT_EQ(during, std::vector<HWND>{box});
    });
    MessageBox(frame, "Waiting", "Box", MB_OKCANCEL);
    // The hook refers to local variables of this test, so it is removed before they go out of
    // scope.
    plat_set_modal_hook(nullptr);
    // This also shows that the hook ran: had it not been called, the list would still be empty.
    ASSERT_EQ(during.size(), 1u);
    plat_run_until_idle();
    EXPECT_EQ(drawnActive(all), before);
}
