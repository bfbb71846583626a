// Tests of the palette calls: start-up and the library's own resources,
// toolbar and tool box geometry, the state calls, and what the calls do
// with windows, counts and tables they cannot use.
#include "palette_fixture.h"
#include "scratch.h"

#include <climits>
#include <string>

class Deck : public PaletteTest {};

// ============================================================================
// Start-up
// ============================================================================

TEST_F(Deck, ClassesUseTheLibrarysOwnHandCursorNotTheProgramsCursorOne)
{
    // The program has a cursor 1 of its own; the palette must not pick it up.
    ASSERT_TRUE(plat_parse_resources("cursor 1 pixels 1 1\n \"r\"\nend\n", ".", nullptr));
    HBITMAP bmp = strip(3, 4, 24, 22);
    auto s = specs(3, 4000);
    HWND bar = CREATETOOLBAR(frame, bmp, 3, TRUE, s.data());
    HWND box = CREATETOOLBOX(frame, bmp, 3, 700, 100, 1, 3, TRUE, s.data());
    ASSERT_TRUE(bar && box);
    std::string err;
    HINSTANCE deck = plat_load_instance(BTNDECK_DIR "/btndeck.res", &err);
    ASSERT_NE(deck, nullptr) << err;
    HCURSOR hand = LoadCursor(deck, MAKEINTRESOURCE(1));
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(GetClassHandle(bar, GCW_HCURSOR), (UINT_PTR)hand);
    EXPECT_EQ(GetClassHandle(box, GCW_HCURSOR), (UINT_PTR)hand);
    EXPECT_NE(hand, LoadCursor(plat_instance(), MAKEINTRESOURCE(1)));
    EXPECT_NE(hand, LoadCursor(nullptr, IDC_ARROW));
    // The toolbar has the light grey stock brush behind it, the tool box none.
    EXPECT_EQ(GetClassHandle(bar, GCW_HBRBACKGROUND), (UINT_PTR)GetStockObject(LTGRAY_BRUSH));
    EXPECT_EQ(GetClassHandle(box, GCW_HBRBACKGROUND), 0u);

    // Over a button the pointer is the hand with its fingertip at the hot spot
    // (7, 12): a black outline pixel there, white finger below, the button's
    // face above.
    POINT p = screen_point(bar, 12, 12);
    move(p);
    ScratchDir scratch("palette");
    std::string shot = scratch.file("cursor.png");
    ASSERT_TRUE(plat_screenshot_png(shot.c_str(), TRUE));
    int w, h;
    std::vector<uint32_t> px;
    ASSERT_TRUE(plat_read_png(shot.c_str(), &w, &h, &px));
    EXPECT_EQ(px[p.y * w + p.x], 0x000000u);
    EXPECT_EQ(px[(p.y + 1) * w + p.x], 0xFFFFFFu);
    EXPECT_EQ(px[(p.y - 1) * w + p.x], plat_screen_pixel(p.x, p.y - 1));
}

TEST_F(Deck, StartUpAgainAndAfterARestartOfTheLayer)
{
    EXPECT_TRUE(BTNDECKINIT());
    plat_shutdown();
    ASSERT_TRUE(plat_init(PLAT_BACKEND_HEADLESS));
    WNDCLASS wc;
    EXPECT_FALSE(GetClassInfo(nullptr, TOOLBAR_CLASS, &wc));
    ASSERT_TRUE(BTNDECKINIT());
    EXPECT_TRUE(GetClassInfo(nullptr, TOOLBAR_CLASS, &wc));
    EXPECT_TRUE(GetClassInfo(nullptr, TOOLBOX_CLASS, &wc));
    EXPECT_EQ(wc.cbWndExtra, TOOL_WND_EXTRA);
    EXPECT_EQ(wc.style, (UINT)(CS_HREDRAW | CS_VREDRAW));
    EXPECT_NE(wc.hCursor, LoadCursor(nullptr, IDC_ARROW));
}

// ============================================================================
// Geometry
// ============================================================================

TEST_F(Deck, ToolbarOfSeventeenButtonsFromA408By88Strip)
{
    auto s = specs(17, 4000, 0);
    s[5].style = TOOLSTYLE_GAP;
    s[9].style = 1; // only the value 2 asks for a gap
    HBITMAP bmp = strip(17, 4, 24, 22);
    HWND bar = CREATETOOLBAR(frame, bmp, 17, TRUE, s.data());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetParent(bar), frame);
    EXPECT_TRUE(GetWindowLong(bar, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(GetWindowLong(bar, GWL_STYLE) & WS_CLIPSIBLINGS);
    EXPECT_FALSE(GetWindowLong(bar, GWL_STYLE) & WS_CAPTION);
    RECT r;
    GetWindowRect(bar, &r);
    POINT origin = screen_point(frame, 0, 0);
    EXPECT_EQ(r.left, origin.x);
    EXPECT_EQ(r.top, origin.y);
    EXPECT_EQ(r.right - r.left, 1024);
    EXPECT_EQ(r.bottom - r.top, 28);
    EXPECT_EQ(slot(bar, TS_WIDTH), 24);
    EXPECT_EQ(slot(bar, TS_HEIGHT), 22);
    EXPECT_EQ(slot(bar, TS_COUNT), 17);
    EXPECT_EQ(slot(bar, TS_INDEX), -1);
    EXPECT_EQ(slot(bar, TS_BITMAP), (LONG_PTR)bmp);
    auto t = table(bar);
    ASSERT_EQ(t.size(), 17u);
    for (int i = 0; i < 17; i++) {
        int left = 10 + (i >= 5 ? 10 : 0) + i * 24;
        EXPECT_EQ(t[i].rc.left, left) << i;
        EXPECT_EQ(t[i].rc.top, 2);
        EXPECT_EQ(t[i].rc.right, left + 24);
        EXPECT_EQ(t[i].rc.bottom, 24);
        EXPECT_EQ(t[i].id, 4000 + i);
        EXPECT_EQ(t[i].flags, 0);
    }
}

TEST_F(Deck, ToolboxFillsItsToolsColumnByColumn)
{
    HBITMAP bmp = strip(8, 3, 28, 28);
    auto s = specs(8, 4060);
    HWND box = CREATETOOLBOX(frame, bmp, 8, 700, 100, 2, 4, FALSE, s.data());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(IsWindowVisible(box));
    auto t = table(box);
    ASSERT_EQ(t.size(), 8u);
    for (int k = 0; k < 8; k++) {
        int column = k / 4, row = k % 4;
        EXPECT_EQ(t[k].rc.left, column * 28) << k;
        EXPECT_EQ(t[k].rc.top, row * 28) << k;
        EXPECT_EQ(t[k].rc.right, column * 28 + 28) << k;
        EXPECT_EQ(t[k].rc.bottom, row * 28 + 28) << k;
    }
    EXPECT_EQ(slot(box, TS_INDEX), -1);
    // A pop-up owned by the frame at the place asked, its client area just
    // the tools.
    EXPECT_EQ(GetParent(box), frame);
    EXPECT_TRUE(GetWindowLong(box, GWL_STYLE) & WS_POPUP);
    EXPECT_TRUE(GetWindowLong(box, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY);
    RECT w, c;
    GetWindowRect(box, &w);
    GetClientRect(box, &c);
    EXPECT_EQ(w.left, 700);
    EXPECT_EQ(w.top, 100);
    EXPECT_EQ(c.right, 2 * 28);
    EXPECT_EQ(c.bottom, 4 * 28);
    EXPECT_EQ(w.right - w.left, 2 * 28 + 2 * GetSystemMetrics(SM_CXBORDER));
}

// ============================================================================
// State calls
// ============================================================================

TEST_F(Deck, EnableAndCheckChangeOnlyTheFirstToolWithTheId)
{
    auto s = specs(4, 4000);
    s[3].id = 4001; // a second tool with the same id stays untouched
    HWND bar = CREATETOOLBAR(frame, strip(4, 4, 24, 22), 4, TRUE, s.data());
    ENABLETOOL(bar, 4001, FALSE);
    CHECKTOOL(bar, 4002, TRUE);
    auto t = table(bar);
    EXPECT_EQ(t[1].flags, TOOL_DISABLED);
    EXPECT_EQ(t[2].flags, TOOL_CHECKED);
    EXPECT_EQ(t[3].flags, 0);
    ENABLETOOL(bar, 4001, TRUE);
    CHECKTOOL(bar, 4002, FALSE);
    ENABLETOOL(bar, 9999, FALSE); // no tool has it: nothing happens
    CHECKTOOL(bar, 9999, TRUE);
    for (const ToolButton &b : table(bar))
        EXPECT_EQ(b.flags, 0);
}

TEST_F(Deck, ToggleChecksTheSelectedToolOfARangeAndUnchecksTheRest)
{
    // Ids as unsigned 16-bit numbers: 0x8000 and up lie above 0x7FFF.
    const int ids[6] = {4060, 4061, 4062, 0x7FFF, 0x8000, 4100};
    auto s = specs(6, 0);
    for (int i = 0; i < 6; i++)
        s[i].id = (int16_t)ids[i];
    HWND box = CREATETOOLBOX(frame, strip(6, 3, 28, 28), 6, 700, 100, 2, 3, TRUE, s.data());
    CHECKTOOL(box, 4100, TRUE); // outside every range below
    TOGGLETOOLS(box, 4060, 4062, 4061);
    auto t = table(box);
    EXPECT_EQ(t[0].flags, 0);
    EXPECT_EQ(t[1].flags, TOOL_CHECKED);
    EXPECT_EQ(t[2].flags, 0);
    EXPECT_EQ(t[5].flags, TOOL_CHECKED);
    EXPECT_EQ(slot(box, TS_INDEX), 1);
    TOGGLETOOLS(box, 4060, 0x8000, 0x8000);
    t = table(box);
    EXPECT_EQ(t[1].flags, 0);
    EXPECT_EQ(t[4].flags, TOOL_CHECKED);
    EXPECT_EQ(slot(box, TS_INDEX), 4);
    // A first id above the last changes nothing.
    TOGGLETOOLS(box, 4062, 4060, 4061);
    EXPECT_EQ(table(box)[4].flags, TOOL_CHECKED);
    EXPECT_EQ(table(box)[1].flags, 0);
    EXPECT_EQ(slot(box, TS_INDEX), 4);
    // A selected id outside the range unchecks the whole range.
    TOGGLETOOLS(box, 4060, 0x8000, 4100);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(table(box)[i].flags, 0) << i;
    EXPECT_EQ(table(box)[5].flags, TOOL_CHECKED);
}

TEST_F(Deck, SelectionQueryAnswersOneZeroOrTheLastToolsId)
{
    HWND bar = CREATETOOLBAR(frame, strip(3, 4, 24, 22), 3, TRUE, specs(3, 4076).data());
    CHECKTOOL(bar, 4077, TRUE);
    EXPECT_EQ(ISTOOLSELECTED(bar, 4077), 1);
    EXPECT_EQ(ISTOOLSELECTED(bar, 4076), 0);
    // Asked about an id it lacks (a tool box tool), the toolbar answers
    // with its last tool's id, so the editor leaves its group alone.
    EXPECT_EQ(ISTOOLSELECTED(bar, 4060), 4078);
}

// ============================================================================
// Windows, counts and tables the calls cannot use
// ============================================================================

TEST_F(Deck, StateCallsOnANullDestroyedOrForeignWindowDoNothing)
{
    HWND bar = CREATETOOLBAR(frame, strip(2, 4, 24, 22), 2, TRUE, specs(2, 4000).data());
    HWND gone = CREATETOOLBAR(frame, strip(2, 4, 24, 22), 2, TRUE, specs(2, 4000).data());
    ASSERT_TRUE(DestroyWindow(gone));
    // A window of another class with room for the same window data, its
    // words holding a live global block that must not be taken for a table.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.cbWndExtra = TOOL_WND_EXTRA;
    wc.lpszClassName = "NotAPalette";
    RegisterClass(&wc);
    HWND other =
        CreateWindow("NotAPalette", "", WS_CHILD, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
    HGLOBAL block = GlobalAlloc(GHND, 64);
    SetWindowLong(other, TS_TABLE * sizeof(LONG_PTR), (LONG_PTR)block);
    SetWindowLong(other, TS_COUNT * sizeof(LONG_PTR), 2);
    // Id 0 is what the foreign block's zeros would read as.
    for (HWND w : {(HWND) nullptr, gone, other, frame}) {
        for (UINT id : {0u, 4000u}) {
            ENABLETOOL(w, id, FALSE);
            CHECKTOOL(w, id, TRUE);
            TOGGLETOOLS(w, 0, 0xFFFF, id);
            EXPECT_EQ(ISTOOLSELECTED(w, id), 0);
        }
    }
    auto *bytes = (unsigned char *)GlobalLock(block);
    for (int i = 0; i < 64; i++)
        ASSERT_EQ(bytes[i], 0) << i;
    GlobalUnlock(block);
    for (const ToolButton &b : table(bar))
        EXPECT_EQ(b.flags, 0);
    plat_run_until_idle();
    EXPECT_TRUE(posted().empty());
}

TEST_F(Deck, CreationRefusesWhatItCannotBuildAndLeavesNoWindow)
{
    HBITMAP bmp = strip(4, 4, 24, 22);
    auto s = specs(4, 4000);
    HWND gone = CreateWindow("PaletteTestFrame", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    DestroyWindow(gone);
    HBITMAP deleted = strip(4, 4, 24, 22);
    DeleteObject(deleted);
    struct Case {
        const char *what;
        HWND parent;
        HBITMAP bitmap;
        int count;
        const ToolButtonSpec *specs;
    } cases[] = {
        {"null parent", nullptr, bmp, 4, s.data()},
        {"destroyed parent", gone, bmp, 4, s.data()},
        {"no tools", frame, bmp, 0, s.data()},
        {"negative count", frame, bmp, -3, s.data()},
        {"no records", frame, bmp, 4, nullptr},
        {"no bitmap", frame, nullptr, 4, s.data()},
        {"deleted bitmap", frame, deleted, 4, s.data()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CREATETOOLBAR(c.parent, c.bitmap, c.count, TRUE, c.specs), nullptr) << c.what;
        EXPECT_EQ(CREATETOOLBOX(c.parent, c.bitmap, c.count, 700, 100, 2, 2, TRUE, c.specs),
                  nullptr)
            << c.what;
    }
    EXPECT_EQ(GetWindow(frame, GW_CHILD), nullptr);
    EXPECT_EQ(FindWindow(TOOLBOX_CLASS, nullptr), nullptr);
}

TEST_F(Deck, AFailedTableAllocationDestroysTheNewWindow)
{
    // A table of this many tools is larger than a global block can be; the
    // records are never read, since the table never comes to be.
    const int huge = 150000000;
    auto s = specs(1, 4000);
    HBITMAP bmp = strip(1, 4, 24, 22);
    EXPECT_EQ(CREATETOOLBAR(frame, bmp, huge, TRUE, s.data()), nullptr);
    EXPECT_EQ(GetWindow(frame, GW_CHILD), nullptr);
    EXPECT_EQ(CREATETOOLBOX(frame, bmp, huge, 700, 100, 1, 1, TRUE, s.data()), nullptr);
    EXPECT_EQ(FindWindow(TOOLBOX_CLASS, nullptr), nullptr);
    // And one that fits still works after.
    EXPECT_NE(CREATETOOLBAR(frame, bmp, 1, TRUE, s.data()), nullptr);
}

TEST_F(Deck, ToolboxGridOtherThanTheCountNeverOverrunsTheTable)
{
    HBITMAP bmp = strip(4, 3, 28, 28);
    auto s = specs(4, 4060);
    // More cells than tools: only the four tools get places.
    HWND big = CREATETOOLBOX(frame, bmp, 4, 700, 100, 3, 3, TRUE, s.data());
    ASSERT_NE(big, nullptr);
    auto t = table(big);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[3].rc.left, 28);
    EXPECT_EQ(t[3].rc.top, 0);
    // Fewer cells than tools: the tools past them have no place and cannot
    // be clicked, but the state calls still reach them.
    HWND small = CREATETOOLBOX(frame, bmp, 4, 700, 300, 1, 2, TRUE, s.data());
    ASSERT_NE(small, nullptr);
    t = table(small);
    EXPECT_TRUE(IsRectEmpty(&t[2].rc));
    EXPECT_TRUE(IsRectEmpty(&t[3].rc));
    CHECKTOOL(small, 4063, TRUE);
    EXPECT_EQ(ISTOOLSELECTED(small, 4063), 1);
    plat_run_until_idle();
    // They are not drawn over the first tool either.
    POINT first = tool_centre(small, 0);
    EXPECT_EQ(plat_screen_color(first.x, first.y), kColumnMark[0]);
    EXPECT_EQ(shown_row(small, 0), 0);
    click(screen_point(small, 14, 14));
    EXPECT_EQ(posted(), (std::vector<Posted>{{WM_COMMAND, 4060, 0}}));
    // No cells at all.
    EXPECT_NE(CREATETOOLBOX(frame, bmp, 4, 700, 500, 0, -2, TRUE, s.data()), nullptr);
}

TEST_F(Deck, DestroyingAWindowFreesItsTableButNotTheCallersBitmap)
{
    HBITMAP bmp = strip(2, 4, 24, 22);
    HWND bar = CREATETOOLBAR(frame, bmp, 2, TRUE, specs(2, 4000).data());
    HWND box = CREATETOOLBOX(frame, bmp, 2, 700, 100, 1, 2, TRUE, specs(2, 4060).data());
    HGLOBAL barTable = (HGLOBAL)slot(bar, TS_TABLE), boxTable = (HGLOBAL)slot(box, TS_TABLE);
    EXPECT_EQ(GlobalSize(barTable), 2 * sizeof(ToolButton));
    EXPECT_EQ(GlobalFlags(barTable) & GMEM_LOCKCOUNT, 0u); // every call unlocks
    DestroyWindow(frame); // takes the toolbar and the owned tool box with it
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(GlobalSize(barTable), 0u);
    EXPECT_EQ(GlobalSize(boxTable), 0u);
    BITMAP bm;
    EXPECT_EQ(GetObject(bmp, sizeof bm, &bm), (int)sizeof bm);
}
