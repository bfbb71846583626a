// Tests of the circuit window: the zoom series, zooming about the clicked
// point, the beep at the limit, scrolling in world units, the save prompt.
#include "sheetfix.h"

#include "model/fileio.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/childwin.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

namespace {

// Checks the zoom arithmetic on its own, then drives a real circuit window with messages and reads
// back the shared View, Drawing and Circuit records. Those records carry the state between steps,
// so each test sets the scale, offsets or cursor it relies on before sending input. Replies to
// prompts are queued before the call that asks for them.
TEST(ZoomSteps, SeriesAndSteps)
{
    View.fAutoStep = 1;
    EXPECT_EQ(NextZoom(130, true), 200);
    EXPECT_EQ(NextZoom(130, false), 100);
    EXPECT_EQ(NextZoom(1700, true), 2000);
    EXPECT_EQ(NextZoom(20, true), 25);
    EXPECT_EQ(NextZoom(25, false), 10);
    EXPECT_EQ(NextZoom(2000, false), 1600);
    View.fAutoStep = 0;
    View.ScaleStep = 25;
    // A fixed step is clamped at both ends: 1990 + 25 would be 2015 and gives 2000, while 20 - 25
    // would be negative and gives 10.
    EXPECT_EQ(NextZoom(1990, true), 2000);
    EXPECT_EQ(NextZoom(20, false), 10);
    View.fAutoStep = 1;
}

TEST_F(SheetTest, SavePromptSavesANamedCircuit)
{
    MakeCircuitWindow();
    Circuit.Changes = 0;
    // With no changes the answer is IDNO, and no reply has been queued for a prompt.
    EXPECT_EQ(AskSaveChanges(nullptr, nullptr), IDNO);
    Place("Resistor~", 0, 0);
    Circuit.Changes = 2;
    SetReplyPath(&Files.FileName, (dir + "/named.cir").c_str());
    plat_answer_message_box("Save changes to the circuit:", IDYES);
    EXPECT_EQ(AskSaveChanges(nullptr, nullptr), IDYES);
    EXPECT_TRUE(FileExists(dir + "/named.cir"));
    EXPECT_EQ(Circuit.Changes, 0);
    // An untitled circuit needs a name first; no name chosen cancels.
    plat_answer_message_box("Save changes to the circuit:", IDYES);
    Circuit.Changes = 1;
    SetReplyPath(&Files.FileName, (dir + "/UNTITLED.CIR").c_str());
    EXPECT_EQ(AskSaveChanges(nullptr, nullptr), IDCANCEL);
    EXPECT_FALSE(FileExists(dir + "/UNTITLED.CIR"));
}

// The zoom direction is read from the main cursor, so the three cursors must be different handles
// for the tests to select and recognise them.
class WindowTest : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        OpenCircuitWindow();
        Drawing.IDC_ZoomIn = LoadCursor(nullptr, IDC_CROSS);
        Drawing.IDC_ZoomOut = LoadCursor(nullptr, IDC_UPARROW);
        Drawing.IDC_Zoom = LoadCursor(nullptr, IDC_SIZE);
        Sheet.ActiveTool = toolZoom;
    }
    // Coordinates are client pixels passed in the message itself; the real pointer is not moved
    // first.
    void Click(int x, int y)
    {
        SendMessage(Sheet.MainWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
        plat_run_until_idle();
    }
};

TEST_F(WindowTest, ZoomInCentresTheClickedPoint)
{
    Drawing.hMainCursor = Drawing.IDC_ZoomIn;
    SetCircuitScale(100);
    View.XOffset = View.YOffset = 0;
    Click(400, 300);
    EXPECT_EQ(View.CircuitScale, 200);
    RECT r;
    GetClientRect(Sheet.MainWnd, &r);
    // At 200 percent the window shows half as many units as it has pixels. A client 1000 wide
    // shows 500, so centring 400 gives an offset of 400 - 250 = 150. The tolerance of 1 allows for
    // integer rounding.
    EXPECT_NEAR(View.XOffset, 400 - r.right * 100 / 200 / 2, 1);
    EXPECT_NEAR(View.YOffset, 300 - r.bottom * 100 / 200 / 2, 1);
    EXPECT_EQ(GetScrollPos(Sheet.MainWnd, SB_HORZ), View.XOffset);
}

// Centring on (10, 10) would need negative offsets, so they stay at 0 and the pointer moves
// instead: unit 10 at double scale is pixel 20.
TEST_F(WindowTest, ZoomNearTheCornerKeepsOffsetsAtZero)
{
    Drawing.hMainCursor = Drawing.IDC_ZoomIn;
    View.XOffset = View.YOffset = 0;
    Click(10, 10);
    EXPECT_EQ(View.XOffset, 0);
    EXPECT_EQ(View.YOffset, 0);
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(Sheet.MainWnd, &p);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 20);
}

TEST_F(WindowTest, LimitsBeepOnlyZoomingIn)
{
    Drawing.hMainCursor = Drawing.IDC_ZoomIn;
    SetCircuitScale(2000);
    int beeps = plat_beep_count();
    // The first click swaps the cursor for IDC_Zoom, and the second still beeps, hence two beeps.
    Click(100, 100);
    Click(100, 100);
    EXPECT_EQ(Drawing.hMainCursor, Drawing.IDC_Zoom);
    EXPECT_EQ(plat_beep_count(), beeps + 2);
    Drawing.hMainCursor = Drawing.IDC_ZoomOut;
    SetCircuitScale(10);
    Click(100, 100);
    EXPECT_EQ(View.CircuitScale, 10);
    EXPECT_EQ(plat_beep_count(), beeps + 2);
}

TEST_F(WindowTest, ScrollingStepsAndThumb)
{
    // The outer width allows for the borders and scroll bar around a client of about 640, where a
    // line step is 640 / 32 = 20 and a page step 640 / 4 = 160, 180 in all.
    MoveWindow(Sheet.MainWnd, 0, 0,
               640 + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXFRAME), 400, TRUE);
    RECT r;
    GetClientRect(Sheet.MainWnd, &r);
    View.XOffset = 0;
    SetScrollPos(Sheet.MainWnd, SB_HORZ, 0, FALSE);
    SendMessage(Sheet.MainWnd, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(View.XOffset, r.right / 32);
    SendMessage(Sheet.MainWnd, WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(View.XOffset, r.right / 32 + r.right / 4);
    HDC screen = GetDC(nullptr);
    // The normal range is 36 inches of screen pixels, 3456 at 96 per inch. A first drag beyond it
    // stops at the end.
    int range = 36 * GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    SendMessage(Sheet.MainWnd, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(range + 50, 0));
    EXPECT_EQ(View.XOffset, range);
    EXPECT_EQ(GetScrollPos(Sheet.MainWnd, SB_HORZ), range);
    SendMessage(Sheet.MainWnd, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(range + 50, 0));
    EXPECT_EQ(View.XOffset, range + 50); // the box stood at the end already
}

} // namespace
