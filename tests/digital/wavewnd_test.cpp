// The waveform window: its place and menu item, the per-tick grid and tick
// numbers, break boxes and trace names worked by the mouse, and scrolling.
#include "rig.h"

#include "digital/scope.h"
#include "digital/simctl.h"
#include "digital/wave.h"
#include "model/devdata.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Fixture for the tests that need a real waveform window. Each test calls Open with the number of
// scopes it wants, then works the window through the platform's input and reads back pixels, menu
// items or the scope records.
class WaveWindowTest : public SheetSimTest {
protected:
    void SetUp() override
    {
        SheetSimTest::SetUp();
        // The window's place outlives the window, so it is cleared here. Otherwise a place kept by
        // one test would decide where the next test's window opens.
        Wave.WaveWindowRect = RECT{};
        // Runs before every test, so it has to return true on repeated calls within one process
        // too.
        ASSERT_TRUE(WaveWindowInit(plat_instance()));
    }
    void TearDown() override
    {
        // A test may have destroyed the window itself, which sets the handle to null. The window
        // goes before the base class takes the sheet down.
        if (Wave.WaveWindow) DestroyWindow(Wave.WaveWindow);
        SheetSimTest::TearDown();
    }
    // Scope devices labelled S1, S2, ... probing switches, in list order;
    // then the list is built and the window made.
    void Open(int scopes)
    {
        // Switch and probe of a pair share the height 60 * k, so pair 2 sits at y 120 and no two
        // pairs overlap.
        for (int k = 1; k <= scopes; k++) {
            ObjListNode *sw = Put("Logic Switch", 100, 60 * k);
            ObjListNode *scope = Put("Scope Probe~", 300, 60 * k);
            std::string label = std::string("S").append(std::to_string(k));
            SaveDeviceData(scope, label.c_str(), nullptr, nullptr, nullptr, nullptr);
            Wire(sw, 1, scope, 1);
        }
        BuildScopeList();
        ASSERT_EQ(WaveWindowMake(plat_instance()), 1);
        // Lets the pending messages run, so the window is painted before a test reads its pixels.
        plat_run_until_idle();
    }
    // The screen point of a client point of the window.
    static POINT At(int x, int y)
    {
        // Converted afresh on each call, because tests move the window.
        POINT p{x, y};
        ClientToScreen(Wave.WaveWindow, &p);
        return p;
    }
    static COLORREF Pixel(int x, int y)
    {
        POINT p = At(x, y);
        return plat_screen_color(p.x, p.y);
    }
    static int Right()
    {
        RECT r;
        GetClientRect(Wave.WaveWindow, &r);
        return r.right;
    }
    static void Click(int x, int y)
    {
        POINT p = At(x, y);
        plat_input_click(p.x, p.y);
        // The click is only queued input. Running until idle makes its effects visible to the
        // caller's next line.
        plat_run_until_idle();
    }
    // The labels of the scope devices in list order.
    static std::string ScopeOrder()
    {
        // Walks the circuit's own device list, not the scope records, so a reordering of the
        // devices themselves can be checked apart from that of the records.
        std::string order;
        for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
            if (d->type == dtScope) order += GetDeviceLabel(d);
        return order;
    }
    // Menu positions count from 0, so this is the fifth popup of the frame's menu bar.
    static HMENU WindowList() { return GetSubMenu(GetMenu(frame_()), 4); }
    static HWND frame_() { return GetParent(Sheet.MainWnd); }
};

TEST_F(WaveWindowTest, FirstMadeItDocksBelowTheCircuitWindow)
{
    Open(3);
    RECT wave, circuit;
    GetWindowRect(Wave.WaveWindow, &wave);
    GetWindowRect(Sheet.MainWnd, &circuit);
    EXPECT_EQ(wave.bottom - wave.top, GetSystemMetrics(SM_CYCAPTION) + 15 + 78);
    EXPECT_EQ(wave.bottom, circuit.bottom);
    EXPECT_EQ(wave.left, circuit.left);
    EXPECT_EQ(wave.right, circuit.right);
    char title[40];
    GetWindowText(Wave.WaveWindow, title, sizeof title);
    EXPECT_STREQ(title, "Waveforms(2)");
    EXPECT_TRUE(Settings.Waves);
    HMENU list = WindowList();
    // An empty or invalid menu gives a negative index here, which the assertion below stops before
    // it is used.
    int last = GetMenuItemCount(list) - 1;
    ASSERT_GE(last, 0);
    EXPECT_EQ(GetMenuItemID(list, last), (UINT)cmdWaveWindow);
    char text[40];
    GetMenuString(list, (UINT)last, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&2 WaveForms\tALT+2");
}

TEST_F(WaveWindowTest, ClosingRemovesOnlyItsOwnItem)
{
    Open(1);
    // A plot window's item under the same command.
    AppendMenu(WindowList(), MF_STRING, cmdWaveWindow, "&2 Transient Analysis\tALT+2");
    // Both items now carry the same command, so removing by command alone could take the wrong
    // one. The text has to tell them apart.
    DestroyWindow(Wave.WaveWindow);
    EXPECT_EQ(Wave.WaveWindow, nullptr);
    EXPECT_FALSE(Settings.Waves);
    std::vector<std::string> items;
    HMENU list = WindowList();
    // Goes by position, since a lookup by command could not reach both items sharing the
    // identifier.
    for (int i = 0; i < GetMenuItemCount(list); i++) {
        char text[40] = "";
        GetMenuString(list, (UINT)i, text, sizeof text, MF_BYPOSITION);
        if (GetMenuItemID(list, i) == (UINT)cmdWaveWindow) items.push_back(text);
    }
    EXPECT_EQ(items, std::vector<std::string>{"&2 Transient Analysis\tALT+2"});
}

TEST_F(WaveWindowTest, LongGridLineAtTick2AndItsNumberAtTick5)
{
    Open(3);
    RunClick();
    COLORREF grid = ItemRGB(ciWaveGrid), text = ItemRGB(ciWaveText);
    int right = Right();
    // After count calls of simCircuit the last tick simulated is count - 1, so Tick 2 is looked at
    // when count is 3.
    for (int count = 1; count <= 6; count++) {
        simCircuit();
        // Below the short lines and above the first trace's high level.
        int y = 8;
        if (count == 2) {
            EXPECT_NE(Pixel(right - 24, y), grid) << "a short line at Tick 1";
        }
        if (count == 3) {
            EXPECT_EQ(Pixel(right - 24, y), grid) << "the long line at Tick 2";
            // Each of the three traces takes 2 * waveHeight, so this is the row just above the
            // foot of the third.
            EXPECT_EQ(Pixel(right - 24, 2 * 3 * Wave.waveHeight - 1), grid)
                << "down to the last trace";
        }
    }
    // SimCount 6, Tick 5: the line has scrolled three columns, its number 0
    // drawn against it.
    EXPECT_EQ(Pixel(right - 48, 2 * 3 * Wave.waveHeight - 1), grid);
    // Counts text-coloured pixels in a box 10 wide and 12 high beside the line, so the check
    // doesn't depend on the digit's exact shape.
    int lettered = 0;
    for (int x = right - 48; x < right - 38; x++)
        for (int y = 0; y < 12; y++)
            lettered += Pixel(x, y) == text;
    EXPECT_GT(lettered, 4);
}

TEST_F(WaveWindowTest, TracesFollowTheirNodes)
{
    Open(1);
    ObjListNode *sw = Circuit.ObjListHead->next;
    // The list is circular, so this loop ends only because Open has put a switch in it.
    while (sw->type != dtLogicSwitch)
        sw = sw->next;
    RunClick();
    sw->pins[10] = 1;
    for (int i = 0; i < 4; i++)
        simCircuit();
    sw->pins[10] = 0;
    for (int i = 0; i < 4; i++)
        simCircuit();
    // The newest column is the one before the empty rightmost one.
    COLORREF wave = ItemRGB(ciWaveform);
    // The empty column covers the last 8 pixels, so right - 12 is the middle of the newest one.
    // Four columns back, at x - 32, lies the fourth tick, the last one run with the switch High.
    int x = Right() - 12, low = 2 * Wave.waveHeight, high = low - Wave.waveHeight;
    EXPECT_EQ(Pixel(x, low), wave);
    EXPECT_EQ(Pixel(x - 8 * 4, high), wave);
    // The full drawing shows the same.
    SendMessage(Wave.WaveWindow, WM_PAINT, 0, 0);
    EXPECT_EQ(Pixel(x, low), wave);
    EXPECT_EQ(Pixel(x - 8 * 4, high), wave);
}

TEST_F(WaveWindowTest, BreakBoxCyclesByClicks)
{
    Open(2);
    ScopeListNode *first = Scopes.ScopeListHead->next;
    RECT box = BreakControlRect(first);
    // Both sample points lie just inside the box, clear of its border. A RECT's bottom is
    // exclusive, so bottom - 2 is the last row but one.
    int x = (box.left + box.right) / 2, upper = box.top + 1, lower = box.bottom - 2;
    COLORREF on = ItemRGB(ciBreakBox), white = RGB(255, 255, 255);
    std::vector<int> modes;
    for (int i = 0; i < 4; i++) {
        Click(x, (box.top + box.bottom) / 2);
        modes.push_back(first->breakMode);
        if (first->breakMode == bmLow) {
            EXPECT_EQ(Pixel(x, lower), on);
            EXPECT_EQ(Pixel(x, upper), white);
        }
        if (first->breakMode == bmHigh) {
            EXPECT_EQ(Pixel(x, upper), on);
            EXPECT_EQ(Pixel(x, lower), white);
        }
    }
    // Three modes make the cycle, so the fourth click shows that it wraps round to 1 again.
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(first->next->breakMode, bmNone);
}

TEST_F(WaveWindowTest, AClickDuringARunOnlyBeeps)
{
    Open(1);
    RECT box = BreakControlRect(Scopes.ScopeListHead->next);
    // Only the flag is set, no run is started. It is cleared at the end so that the teardown
    // doesn't find a run in progress.
    DigitalRun.simRunning = TRUE;
    int beeps = plat_beep_count();
    Click(box.left + 2, box.top + 2);
    EXPECT_EQ(plat_beep_count(), beeps + 1);
    EXPECT_EQ(Scopes.ScopeListHead->next->breakMode, bmNone);
    DigitalRun.simRunning = FALSE;
}

TEST_F(WaveWindowTest, DraggingANameReordersTheScopes)
{
    Open(4);
    ASSERT_EQ(ScopeOrder(), "S1S2S3S4");
    int k = 0;
    // Marks the records 1 to 4 in their history, which shows afterwards whether whole records
    // moved or only the labels changed places.
    for (ScopeListNode *r = Scopes.ScopeListHead->next; r != Scopes.ScopeListHead; r = r->next)
        r->history[7] = (NodeState)++k; // each record's own mark
    int changes = Circuit.Changes;
    ScopeListNode *second = Scopes.ScopeListHead->next->next;
    // Copies taken before the drag, as the boxes in the records can change once the order does.
    RECT label = second->labelBox, fourth = second->next->next->labelBox;
    // The drop point lies 15 pixels below the fourth name, past the last trace, so S2 should land
    // at the end of the list.
    POINT from = At(label.left + 5, label.bottom - 3), to = At(label.left + 5, fourth.bottom + 15);
    plat_input_mouse_move(from.x, from.y);
    plat_input_mouse_button(0, TRUE);
    // A stop half way makes the drag arrive as several moves, as a hand-held mouse would send
    // them.
    plat_input_mouse_move(to.x, (from.y + to.y) / 2);
    plat_input_mouse_move(to.x, to.y);
    plat_input_mouse_button(0, FALSE);
    plat_run_until_idle();
    EXPECT_EQ(ScopeOrder(), "S1S3S4S2");
    std::string marks;
    for (ScopeListNode *r = Scopes.ScopeListHead->next; r != Scopes.ScopeListHead; r = r->next)
        marks += (char)('0' + r->history[7]);
    EXPECT_EQ(marks, "1342") << "the records move with their devices";
    // Reordering the traces must not count as an edit of the circuit.
    EXPECT_EQ(Circuit.Changes, changes);
}

TEST_F(WaveWindowTest, AMoveOutOfTheFrameIsTakenBack)
{
    Open(1);
    HWND frame = GetParent(Wave.WaveWindow);
    RECT client;
    GetClientRect(frame, &client);
    int beeps = plat_beep_count();
    // The window would reach 200 pixels past the frame's right edge. It is expected back with its
    // right edge on the frame's and its width of 300 kept.
    MoveWindow(Wave.WaveWindow, client.right - 100, 200, 300, 120, TRUE);
    RECT r;
    GetWindowRect(Wave.WaveWindow, &r);
    POINT corner{client.right, client.bottom};
    // GetWindowRect reports screen coordinates, so the frame's client corner is converted before
    // comparing.
    ClientToScreen(frame, &corner);
    EXPECT_EQ(r.right, corner.x);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(plat_beep_count(), beeps + 1);
    // Here the bottom would lie 70 pixels too low, so the vertical direction is checked on its
    // own.
    MoveWindow(Wave.WaveWindow, 10, client.bottom - 50, 300, 120, TRUE);
    GetWindowRect(Wave.WaveWindow, &r);
    EXPECT_EQ(r.bottom, corner.y);
    EXPECT_EQ(Wave.WaveWindowRect.bottom, corner.y) << "the place kept for the next opening";
}

TEST_F(WaveWindowTest, ScrollingByPagesStopsAtTwoInches)
{
    Open(2);
    RECT outer, client;
    GetWindowRect(Wave.WaveWindow, &outer);
    GetClientRect(Wave.WaveWindow, &client);
    // Height of caption and borders. Adding it to 120 below gives a client area exactly 120 high,
    // on which the page step of 30 rests.
    int frameHeight = (outer.bottom - outer.top) - client.bottom;
    POINT at{outer.left, outer.top};
    // MoveWindow takes a child's place in its parent's client coordinates, so the screen position
    // is converted to leave the window where it is.
    ScreenToClient(GetParent(Wave.WaveWindow), &at);
    MoveWindow(Wave.WaveWindow, at.x, at.y, outer.right - outer.left, 120 + frameHeight, TRUE);
    SendMessage(Wave.WaveWindow, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(View.ScopeYOffset, 30);
    HDC screen = GetDC(nullptr);
    // Two inches in pixels: at 96 pixels per inch the limit is 192, which 21 pages of 30 would
    // overshoot by far. As 192 is no multiple of 30, the last page has to be cut short.
    int limit = 2 * GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    for (int i = 0; i < 20; i++)
        SendMessage(Wave.WaveWindow, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(View.ScopeYOffset, limit);
    SendMessage(Wave.WaveWindow, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(View.ScopeYOffset, limit - 1);
    // The thumb position travels in the low word of lParam here, while wParam holds only the
    // scroll code.
    SendMessage(Wave.WaveWindow, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(10, 0));
    EXPECT_EQ(View.ScopeYOffset, 10);
}

} // namespace
