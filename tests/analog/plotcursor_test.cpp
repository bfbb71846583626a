// Cursors and input in a plot window, driven by mouse and key input posted to
// windows built from hand-made results: dragging cursors and traces, arrow
// keys, zoom frames, Restore, trace labels and double clicks.
#include "plotfix.h"

#include "plot/plotcursor.h"
#include "plot/plotdraw.h"
#include "plot/plotinput.h"
#include "plot/plotscale.h"
#include "plot/plotwin.h"
#include "analog/shellhooks.h"
#include "app/app.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The colour dialog's item list and its Magenta button.
constexpr int kColourItems = 10145, kMagenta = 10149;

class PlotInput : public PlotTest {
protected:
    // Shows the plots and makes window index current, the whole window on
    // the screen.
    PlotWindow &Show(const std::vector<RawPlot> &plots, int index)
    {
        WriteRaw(plots);
        EXPECT_EQ(ShowResults(), (int)plots.size());
        PlotWindow &rec = Plots.WindowList[index];
        SelectPlotWindow(rec.window);
        PaintNow(rec.window);
        return rec;
    }
    POINT Screen(const PlotWindow &rec, POINT p)
    {
        ClientToScreen(rec.window, &p);
        return p;
    }
    // Presses the left button at a client point, moves through the others
    // (each its own pointer event) and lets go at the last.
    void Drag(const PlotWindow &rec, POINT from, std::vector<POINT> through)
    {
        // Well after the last press: no double click.
        plat_clock_advance(2000);
        POINT s = Screen(rec, from);
        plat_input_mouse_move(s.x, s.y);
        plat_input_mouse_button(0, TRUE);
        for (POINT p : through) {
            s = Screen(rec, p);
            plat_input_mouse_move(s.x, s.y);
            // Moves in a row would be merged into one.
            plat_input_key(VK_SHIFT, TRUE, 0);
            plat_input_key(VK_SHIFT, FALSE, 0);
        }
        plat_input_mouse_button(0, FALSE);
        plat_run_until_idle();
    }
    void Click(const PlotWindow &rec, POINT p) { Drag(rec, p, {}); }
    void DoubleClick(const PlotWindow &rec, POINT p)
    {
        plat_clock_advance(2000);
        POINT s = Screen(rec, p);
        plat_input_click(s.x, s.y);
        plat_clock_advance(50);
        plat_input_click(s.x, s.y);
        plat_run_until_idle();
    }
    // The middle of a cursor's handle.
    POINT Handle(const PlotWindow &rec, int k)
    {
        RECT line, handle;
        GetCursorRect(DeterminePlotWindowIndex(rec.window), k, &line, &handle);
        return POINT{(handle.left + handle.right) / 2, (handle.top + handle.bottom) / 2};
    }
    // An arrow key pressed (held on: the layer marks the repeats) or let go.
    void Key(int vk, bool down)
    {
        plat_input_key(vk, down, 0);
        plat_run_until_idle();
    }
    COLORREF At(const PlotWindow &rec, POINT p)
    {
        POINT s = Screen(rec, p);
        return plat_screen_color(s.x, s.y);
    }
    int MidY(const PlotWindow &rec) { return (rec.plotTop + rec.plotBottom) / 2; }
    int MidX(const PlotWindow &rec) { return (rec.plotLeft + rec.plotRight) / 2; }
};

COLORREF Colour(ColorItem item)
{
    return RGBColor(Drawing.DefinedColors[item]);
}

// Whether a colour shows in the readout rows at the window's top.
bool InReadouts(const PlotWindow &rec, COLORREF colour)
{
    RECT client;
    GetClientRect(rec.window, &client);
    for (int y = 0; y < 3 * PlotFonts.PlotFontHeight; y++)
        for (int x = 45; x < client.right; x++) {
            POINT p{x, y};
            ClientToScreen(rec.window, &p);
            if (plat_screen_color(p.x, p.y) == colour) return true;
        }
    return false;
}

} // namespace

/* ---------------------------------------------------------------------------
 * Cursors
 * ------------------------------------------------------------------------- */

TEST_F(PlotInput, CursorsStartAtTheEndsAndAreDrawnWithTheirLines)
{
    PlotWindow &rec = Show({TranPlot()}, 0);
    EXPECT_EQ(rec.cursorXa.x, rec.plotRight);
    EXPECT_EQ(rec.cursorXb.x, rec.plotLeft);
    EXPECT_EQ(rec.cursorYa.y, rec.plotTop);
    EXPECT_EQ(rec.cursorYb.y, rec.plotBottom);
    EXPECT_DOUBLE_EQ(rec.valueXa, 1e-3);
    EXPECT_DOUBLE_EQ(rec.valueXb, 0);
    // Handles above the plot for X, right of it for Y, in the cursors' colours.
    RECT line, handle;
    GetCursorRect(0, kCursorXb, &line, &handle);
    EXPECT_EQ(handle.bottom, rec.plotTop);
    EXPECT_EQ(At(rec, POINT{rec.plotLeft, rec.plotTop - PlotFonts.PlotFontHeight - 1}),
              Colour(ciWaveXCursor));
    EXPECT_EQ(At(rec, POINT{rec.plotRight + PlotFonts.PlotFontHeight + 2, rec.plotBottom}),
              Colour(ciWaveYCursor));
    EXPECT_EQ(IsCursorAtPoint(rec.window, Handle(rec, kCursorYa)), kCursorYa);
    EXPECT_EQ(IsCursorAtPoint(rec.window, POINT{MidX(rec), MidY(rec)}), 0);
}

TEST_F(PlotInput, ReadoutsShowTheCursorsTheirDifferencesAndTheOffsets)
{
    PlotWindow &rec = Show({TranPlot()}, 0);
    TraceNode *v1 = AddTrace(0, "V(1)");
    GetThePlotInfoStruct(rec.window, rec);
    rec.valueYa = 3.0;
    rec.valueYb = 1.5;
    rec.selectedTrace = v1;
    v1->offsetX = (int16_t)((rec.plotRight - rec.plotLeft) / 10);
    RecordingDC dc;
    RECT client;
    GetClientRect(rec.window, &client);
    DrawPlotGrid(rec.window, dc.dc, &client, 0, 1, 0, 0);
    auto has = [&dc](const std::string &text) {
        return std::find(dc.record.texts.begin(), dc.record.texts.end(), text) !=
               dc.record.texts.end();
    };
    // 1 ms of transient: Xa at its end, Xb at its start.
    EXPECT_TRUE(has("Xa: 1.000m"));
    EXPECT_TRUE(has("Xb: 0.000"));
    EXPECT_TRUE(has("a-b: 1.000m"));
    EXPECT_TRUE(has("Ya: 3.000"));
    EXPECT_TRUE(has("Yb: 1.500"));
    EXPECT_TRUE(has("a-b: 1.500"));
    // A tenth of the plot's width is a tenth of a millisecond.
    EXPECT_TRUE(has("Offsets"));
    EXPECT_TRUE(has("X: 100.0u"));
    EXPECT_TRUE(has("Y: 0.000"));
    EXPECT_TRUE(has("a"));
    EXPECT_TRUE(has("b"));
    EXPECT_EQ(dc.record.polygons, 4);
}

TEST_F(PlotInput, ReadoutColumnsLeaveRoomForTheWidestValues)
{
    PlotWindow &rec = Show({TranPlot()}, 0);
    TraceNode *v1 = AddTrace(0, "V(1)");
    GetThePlotInfoStruct(rec.window, rec);
    int index = DeterminePlotWindowIndex(rec.window);
    rec.selectedTrace = v1;
    v1->offsetX = (int16_t)((rec.plotRight - rec.plotLeft) / 3);
    v1->offsetY = (int16_t)((rec.plotBottom - rec.plotTop) / 3);
    // Values as wide as the readout's format gets, on every row.
    struct Case {
        double xa, xb, ya, yb;
    } cases[] = {
        {1e6, -888.8e6, -10.28e-3, 888.8e6},
        {-999.9e6, 1.0, -888.8e6, -888.8e-3},
        // An AC sweep to 1e30 Hz, which the analysis dialog accepts, and
        // values past the last scale and the single-precision range.
        {1e30, 999.96e18, -1e39, -999.9e18},
    };
    HDC screen = GetDC(rec.window);
    HGDIOBJ old = SelectObject(screen, PlotFonts.PlotFont);
    auto width = [screen](const std::string &text) {
        SIZE size{};
        GetTextExtentPoint(screen, text.c_str(), (int)text.size(), &size);
        return (int)size.cx;
    };
    for (const Case &c : cases) {
        rec.valueXa = c.xa;
        rec.valueXb = c.xb;
        rec.valueYa = c.ya;
        rec.valueYb = c.yb;
        RecordingDC dc;
        for (int n = 1; n <= 8; n++)
            DrawCursorVal(index, dc.dc, 0, n, 1, 0);
        const DrawRecord &r = dc.record;
        ASSERT_EQ(r.texts.size(), r.textAt.size());
        // On each row the next text starts at least a digit after this one ends.
        for (size_t i = 0; i < r.texts.size(); i++)
            for (size_t j = 0; j < r.texts.size(); j++) {
                if (i == j || r.textAt[i].y != r.textAt[j].y || r.textAt[i].x >= r.textAt[j].x)
                    continue;
                EXPECT_GE(r.textAt[j].x, r.textAt[i].x + width(r.texts[i]) + width("8"))
                    << r.texts[i] << " | " << r.texts[j];
            }
    }
    SelectObject(screen, old);
    ReleaseDC(rec.window, screen);
}

TEST_F(PlotInput, DraggingXaStopsAtThePlotsEdgeAndVerticalMotionMovesNothing)
{
    PlotWindow &rec = Show({TranPlot()}, 0);
    int l = rec.plotLeft, r = rec.plotRight, t = rec.plotTop;
    POINT grab = Handle(rec, kCursorXa);
    Drag(rec, grab, {POINT{grab.x - 40, grab.y}, POINT{l + 100, grab.y + 20}});
    EXPECT_EQ(rec.activeCursor, kCursorXa);
    EXPECT_EQ(rec.cursorXa.x, l + 100);
    EXPECT_EQ(rec.cursorXa.y, t);
    EXPECT_DOUBLE_EQ(rec.valueXa, rec.xMin + 100 * rec.xPerPixel);
    // Drawn again where it is, in the Select colour while active.
    EXPECT_EQ(At(rec, POINT{l + 100, MidY(rec)}), Colour(ciSelect));
    EXPECT_NE(At(rec, POINT{l + 140, MidY(rec)}), Colour(ciSelect));

    // Straight down: no displacement along its axis.
    grab = Handle(rec, kCursorXa);
    Drag(rec, grab, {POINT{grab.x, grab.y + 60}, POINT{grab.x, grab.y + 150}});
    EXPECT_EQ(rec.cursorXa.x, l + 100);
    EXPECT_DOUBLE_EQ(rec.valueXa, rec.xMin + 100 * rec.xPerPixel);

    // Far beyond the right edge: it stays on the edge with the edge's value.
    grab = Handle(rec, kCursorXa);
    Drag(rec, grab, {POINT{r + 300, grab.y}});
    EXPECT_EQ(rec.cursorXa.x, r);
    EXPECT_NEAR(rec.valueXa, rec.xMax, 1e-12);
    EXPECT_NEAR(rec.valueXa - rec.valueXb, 1e-3, 1e-12);

    // A plain click on the active handle lets it go; the line takes its own
    // colour again.
    EXPECT_EQ(At(rec, POINT{r, MidY(rec)}), Colour(ciSelect));
    Click(rec, Handle(rec, kCursorXa));
    EXPECT_EQ(rec.activeCursor, 0);
    EXPECT_EQ(At(rec, POINT{r, MidY(rec)}), Colour(ciWaveXCursor));
}

TEST_F(PlotInput, YCursorsFollowTheMouseUpAndDown)
{
    PlotWindow &rec = Show({TranPlot()}, 0);
    POINT grab = Handle(rec, kCursorYb);
    Drag(rec, grab, {POINT{grab.x - 50, grab.y - 80}});
    EXPECT_EQ(rec.activeCursor, kCursorYb);
    EXPECT_EQ(rec.cursorYb.y, rec.plotBottom - 80);
    EXPECT_EQ(rec.cursorYb.x, rec.plotRight);
    EXPECT_DOUBLE_EQ(rec.valueYb, rec.yMin + 80 * rec.yPerPixel);
    EXPECT_TRUE(InReadouts(rec, Colour(ciSelect)));
    // Above the top it stops at the top.
    grab = Handle(rec, kCursorYb);
    Drag(rec, grab, {POINT{grab.x, 0}});
    EXPECT_EQ(rec.cursorYb.y, rec.plotTop);
    EXPECT_NEAR(rec.valueYb, rec.yMax, 1e-12);
}

TEST_F(PlotInput, ArrowKeysStepOneTwoThreeWhileHeld)
{
    PlotWindow &rec = Show({TranPlot()}, 0);
    int l = rec.plotLeft;
    Click(rec, Handle(rec, kCursorXb));
    ASSERT_EQ(rec.activeCursor, kCursorXb);
    ASSERT_EQ(GetFocus(), App.MainhWnd);
    // The frame has the focus and hands the keys to the current window.
    for (int total : {1, 3, 6, 10}) {
        Key(VK_RIGHT, true);
        EXPECT_EQ(rec.cursorXb.x, l + total);
    }
    Key(VK_RIGHT, false);
    EXPECT_DOUBLE_EQ(rec.valueXb, rec.xMin + 10 * rec.xPerPixel);
    // A fresh press starts at one pixel again.
    Key(VK_LEFT, true);
    Key(VK_LEFT, false);
    EXPECT_EQ(rec.cursorXb.x, l + 9);
    // Keys of the other axis move nothing; Left at the edge stops there.
    Key(VK_DOWN, true);
    Key(VK_DOWN, false);
    Key(VK_UP, true);
    Key(VK_UP, false);
    EXPECT_EQ(rec.cursorXb.x, l + 9);
    EXPECT_EQ(rec.cursorYa.y, rec.plotTop);
    for (int i = 0; i < 6; i++)
        Key(VK_LEFT, true);
    Key(VK_LEFT, false);
    EXPECT_EQ(rec.cursorXb.x, l);
    PaintNow(rec.window);
    EXPECT_EQ(At(rec, POINT{l, MidY(rec)}), Colour(ciSelect));

    // A Y cursor: Up moves it up, Down down.
    Click(rec, Handle(rec, kCursorYb));
    ASSERT_EQ(rec.activeCursor, kCursorYb);
    Key(VK_UP, true);
    Key(VK_UP, true);
    Key(VK_UP, false);
    EXPECT_EQ(rec.cursorYb.y, rec.plotBottom - 3);
    Key(VK_DOWN, true);
    Key(VK_DOWN, false);
    EXPECT_EQ(rec.cursorYb.y, rec.plotBottom - 2);
    EXPECT_DOUBLE_EQ(rec.valueYb, rec.yMin + 2 * rec.yPerPixel);
    EXPECT_EQ(HandleKeyDown(App.MainhWnd, WM_KEYDOWN, VK_LEFT, 1), 1);
    EXPECT_EQ(HandleKeyDown(App.MainhWnd, WM_KEYDOWN, 'A', 1), 0);
    // Without an active cursor or selected trace the keys are not used.
    Click(rec, Handle(rec, kCursorYb));
    EXPECT_EQ(rec.activeCursor, 0);
    EXPECT_EQ(HandleKeyDown(App.MainhWnd, WM_KEYDOWN, VK_LEFT, 1), 0);
}

TEST_F(PlotInput, AnotherWindowMadeActiveTakesTheActiveCursor)
{
    PlotWindow &ac = Show({TranPlot(), AcPlot(3)}, 1);
    PlotWindow &tran = Plots.WindowList[0];
    SelectPlotWindow(tran.window);
    PaintNow(tran.window);
    Click(tran, Handle(tran, kCursorXa));
    ASSERT_EQ(tran.activeCursor, kCursorXa);
    EXPECT_TRUE(InReadouts(tran, Colour(ciSelect)));
    // A click in the other plot: the cursor and its readout lose the colour.
    Click(ac, POINT{(ac.plotLeft + ac.plotRight) / 2, (ac.plotTop + ac.plotBottom) / 2});
    EXPECT_EQ(Session.PlotWindowIndex, 1);
    EXPECT_EQ(tran.activeCursor, 0);
    EXPECT_FALSE(InReadouts(tran, Colour(ciSelect)));
    EXPECT_EQ(At(tran, POINT{tran.plotRight, (tran.plotTop + tran.plotBottom) / 2}),
              Colour(ciWaveXCursor));
}

TEST_F(PlotInput, TheOperatingPointWindowOpensTheValueWindowOnADoubleClick)
{
    PlotWindow &op = Show({OpPlot(), TranPlot()}, 1);
    ASSERT_TRUE(KindBits(op) & akOperatingPoint);
    // The dialogs that come up, by caption, each cancelled as it waits.
    std::vector<std::string> opened;
    plat_set_modal_hook([&opened](HWND dialog) {
        opened.push_back(Caption(dialog));
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    RECT client;
    GetClientRect(op.window, &client);
    POINT middle{client.right / 2, client.bottom / 2};
    Click(op, middle);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(op.zoomX, 100);
    DoubleClick(op, middle);
    plat_set_modal_hook(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"Value Window"});
}

TEST_F(PlotInput, UpWithAnXCursorActiveIsPassedOn)
{
    PlotWindow &rec = Show({TranPlot()}, 0);
    Click(rec, Handle(rec, kCursorXa));
    EXPECT_EQ(HandleKeyDown(rec.window, WM_KEYDOWN, VK_UP, 1), 0);
    EXPECT_EQ(HandleKeyDown(rec.window, WM_KEYDOWN, VK_DOWN, 1), 1);
    EXPECT_EQ(rec.cursorXa.x, rec.plotRight);
}

TEST_F(PlotInput, EveryStepOnAZoomedLogarithmicAxisChangesTheValue)
{
    PlotWindow &rec = Show({AcPlot(4)}, 0);
    ASSERT_TRUE(rec.gridFlags & gfLogX);
    int l = rec.plotLeft, w = rec.plotRight - l;
    // Zoom to four times along X.
    Drag(rec, POINT{l + 2, rec.plotTop + 2}, {POINT{l + 2 + w / 4, rec.plotBottom - 2}});
    ASSERT_GE(rec.zoomX, 400);
    Click(rec, Handle(rec, kCursorXb));
    ASSERT_EQ(rec.activeCursor, kCursorXb);
    double before = rec.valueXb;
    int x = rec.cursorXb.x;
    for (int i = 0; i < 12; i++) {
        Key(VK_RIGHT, true);
        Key(VK_RIGHT, false);
        EXPECT_GT(rec.valueXb, before) << i;
        EXPECT_GT(rec.cursorXb.x, x) << i;
        // Whole unzoomed pixels: ((x - l) / Zx + pan) comes out whole.
        double k = std::log10(rec.valueXb / rec.xMin) * rec.cellX;
        EXPECT_NEAR(k, std::round(k), 1e-6) << i;
        before = rec.valueXb;
        x = rec.cursorXb.x;
    }
}

TEST_F(PlotInput, DoubleClickOnAHandleTogglesItsLine)
{
    PlotWindow &rec = Show({TranPlot()}, 0);
    POINT onLine{rec.cursorYb.x - 40, rec.cursorYb.y};
    EXPECT_EQ(At(rec, onLine), Colour(ciWaveYCursor));
    DoubleClick(rec, Handle(rec, kCursorYb));
    EXPECT_FALSE(rec.windowFlags & vmLineYb);
    EXPECT_EQ(At(rec, onLine), Colour(ciWaveBkgnd));
    EXPECT_NE(At(rec, POINT{rec.plotRight + PlotFonts.PlotFontHeight + 2, rec.plotBottom}),
              Colour(ciWaveBkgnd));
    plat_clock_advance(2000);
    DoubleClick(rec, Handle(rec, kCursorYb));
    EXPECT_TRUE(rec.windowFlags & vmLineYb);
    EXPECT_NE(At(rec, onLine), Colour(ciWaveBkgnd));
}

/* ---------------------------------------------------------------------------
 * Zoom and Restore
 * ------------------------------------------------------------------------- */

TEST_F(PlotInput, ZoomFramesMultiplyTheZoomAndRestoreReturns)
{
    PlotWindow &rec = Show({TranPlot()}, 0);
    int l = rec.plotLeft, t = rec.plotTop, w = rec.plotRight - l, h = rec.plotBottom - t;
    double xMin = rec.xMin, xMax = rec.xMax, yMax = rec.yMax;
    // The left half, the whole height: 200 % along X only.
    Drag(rec, POINT{l, t}, {POINT{l + w / 2, t + h / 2}, POINT{l + w / 2, rec.plotBottom + 30}});
    EXPECT_EQ(rec.zoomX, 200);
    EXPECT_EQ(rec.zoomY, 100);
    EXPECT_EQ(rec.panX, 0);
    // Xa's value left the plot: it sits on the right edge with the value there.
    EXPECT_EQ(rec.cursorXa.x, rec.plotRight);
    EXPECT_NEAR(rec.valueXa, xMin + (xMax - xMin) / 2, (xMax - xMin) / w);
    EXPECT_DOUBLE_EQ(rec.valueXb, xMin);
    EXPECT_DOUBLE_EQ(rec.valueYa, yMax);

    // The same half again, from its right end: 400 %, the pan where it began.
    Drag(rec, POINT{l + w / 2, rec.plotBottom}, {POINT{l, t}});
    EXPECT_EQ(rec.zoomX, 400);
    EXPECT_EQ(rec.zoomY, 100);
    EXPECT_EQ(rec.panX, 0);
    // The lower half: Y zoomed and panned by nothing.
    Drag(rec, POINT{l, t + h / 2}, {POINT{rec.plotRight + 50, rec.plotBottom + 50}});
    int16_t zoomY = (int16_t)(100 * h / (h - h / 2));
    EXPECT_EQ(rec.zoomY, zoomY);
    EXPECT_EQ(rec.panY, 0);
    EXPECT_NEAR(rec.panYFraction, 0, 1e-12);
    EXPECT_EQ(rec.zoomX, 400);
    // The upper half of that: panned up by a quarter of the plot.
    Drag(rec, POINT{l, t}, {POINT{rec.plotRight, t + h / 2}});
    EXPECT_EQ(rec.zoomY, (int16_t)(100 * h / (int)((h / 2) / (zoomY / 100.0))));
    EXPECT_GE(rec.zoomY, 400);
    EXPECT_NEAR(rec.panYFraction, 0.25, 2.0 / h);
    PaintNow(rec.window);

    // Restore brings the whole plot back; cursors keep their values.
    double xa = rec.valueXa;
    RECT b;
    GetWindowRect(rec.restoreButton, &b);
    plat_input_click((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    plat_run_until_idle();
    EXPECT_EQ(rec.zoomX, 100);
    EXPECT_EQ(rec.zoomY, 100);
    EXPECT_EQ(rec.panY, 0);
    EXPECT_EQ(rec.panYFraction, 0);
    EXPECT_DOUBLE_EQ(rec.valueXa, xa);
    EXPECT_EQ(rec.cursorXa.x, (LONG)PlotXPixel(rec, xa, 0));
    EXPECT_LT(rec.cursorXa.x, rec.plotRight);
}

TEST_F(PlotInput, SmallFramesAndClicksDoNotZoomAndZoomStopsAt9999)
{
    PlotWindow &rec = Show({TranPlot()}, 0);
    int l = rec.plotLeft, t = rec.plotTop, w = rec.plotRight - l, h = rec.plotBottom - t;
    struct Case {
        int dx, dy;
        int16_t zoomX, zoomY;
    };
    // Wider and higher than 10 pixels zooms; 10 or less, or a plain click,
    // does nothing.
    for (Case c : {Case{10, 200, 100, 100}, Case{200, 10, 100, 100}, Case{0, 0, 100, 100},
                   Case{200, 0, 100, 100}}) {
        Drag(rec, POINT{l + 20, t + 20}, {POINT{l + 20 + c.dx, t + 20 + c.dy}});
        EXPECT_EQ(rec.zoomX, c.zoomX) << c.dx << " " << c.dy;
        EXPECT_EQ(rec.zoomY, c.zoomY) << c.dx << " " << c.dy;
    }
    // A frame reaching off the plot is cut to it first: 10 pixels are left.
    Drag(rec, POINT{l - 30, t + 20}, {POINT{l + 10, t + 220}});
    EXPECT_EQ(rec.zoomX, 100);
    Drag(rec, POINT{l + 20, t + 20}, {POINT{l + 31, t + 31}});
    EXPECT_EQ(rec.zoomX, (int16_t)(100 * w / 11));

    // Zooming on: capped at 9999 %.
    Drag(rec, POINT{l + 20, t + 20}, {POINT{l + 20 + w / 10, t + 20 + h / 2}});
    EXPECT_EQ(rec.zoomX, 9999);
    PaintNow(rec.window);
    EXPECT_EQ(rec.cursorXb.x, rec.plotLeft);
    EXPECT_EQ(rec.cursorXa.x, rec.plotRight);
    EXPECT_LT(rec.valueXa - rec.valueXb, rec.xMax / 99);
}

/* ---------------------------------------------------------------------------
 * Traces
 * ------------------------------------------------------------------------- */

TEST_F(PlotInput, ClickingALabelSelectsTheTraceAndAgainLetsItGo)
{
    PlotWindow &rec = Show({TranPlot()}, 0);
    TraceNode *v2 = AddTrace(0, "V(2)");
    TraceNode *v1 = AddTrace(0, "V(1)");
    PaintNow(rec.window);
    auto mid = [](const RECT &r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    Click(rec, mid(v1->labelRect));
    EXPECT_EQ(rec.selectedTrace, v1);
    // Its label is framed in its colour.
    EXPECT_EQ(At(rec, POINT{v1->labelRect.left - 1, v1->labelRect.bottom + 1}),
              RGBColor(v1->color));
    Click(rec, mid(v2->labelRect));
    EXPECT_EQ(rec.selectedTrace, v2);
    Click(rec, mid(v2->labelRect));
    EXPECT_EQ(rec.selectedTrace, nullptr);
    PaintNow(rec.window);
    EXPECT_EQ(At(rec, POINT{v2->labelRect.left - 1, v2->labelRect.bottom + 1}),
              Colour(ciWaveBkgnd));
}

TEST_F(PlotInput, SelectedTracesMoveByDragAndKeys)
{
    PlotWindow &rec = Show({TranPlot()}, 0);
    TraceNode *v1 = AddTrace(0, "V(1)");
    PaintNow(rec.window);
    rec.activeCursor = kCursorXa;
    Click(rec, POINT{(v1->labelRect.left + v1->labelRect.right) / 2, v1->labelRect.top + 2});
    ASSERT_EQ(rec.selectedTrace, v1);
    POINT centre{MidX(rec), MidY(rec)};
    // From the press point, then from the plot's centre where the pointer is
    // put back after each move.
    Drag(rec, POINT{centre.x - 50, centre.y},
         {POINT{centre.x - 30, centre.y + 5}, POINT{centre.x + 7, centre.y - 10}});
    EXPECT_EQ(v1->offsetX, 20 + 7);
    EXPECT_EQ(v1->offsetY, -5 + 10);
    EXPECT_EQ(rec.cursorXa.x, rec.plotRight); // no cursor moved
    // Keys move the selected trace, not the active cursor.
    Key(VK_RIGHT, true);
    Key(VK_RIGHT, true);
    Key(VK_RIGHT, false);
    Key(VK_DOWN, true);
    Key(VK_DOWN, false);
    EXPECT_EQ(v1->offsetX, 27 + 3);
    EXPECT_EQ(v1->offsetY, 5 - 1);
    EXPECT_EQ(rec.cursorXa.x, rec.plotRight);
}

TEST_F(PlotInput, OnALogarithmicYAxisATraceNeverGoesBelowItsPlace)
{
    RawPlot ac = AcPlot(3);
    PlotWindow &rec = Show({ac}, 0);
    rec.gridFlags |= gfLogY;
    TraceNode *out = AddTrace(0, "out");
    GetThePlotInfoStruct(rec.window, rec);
    PaintNow(rec.window);
    Click(rec, POINT{out->labelRect.left + 2, out->labelRect.top + 2});
    ASSERT_EQ(rec.selectedTrace, out);
    POINT centre{MidX(rec), MidY(rec)};
    Drag(rec, POINT{centre.x, centre.y - 20}, {POINT{centre.x - 30, centre.y + 40}});
    EXPECT_EQ(out->offsetY, 0);
    EXPECT_EQ(out->offsetX, 0);
    Drag(rec, POINT{centre.x, centre.y}, {POINT{centre.x + 5, centre.y - 12}});
    EXPECT_EQ(out->offsetY, 12);
    EXPECT_EQ(out->offsetX, 5);
}

TEST_F(PlotInput, DoubleClickOnTheSelectedLabelRecoloursTheTrace)
{
    PlotWindow &rec = Show({TranPlot()}, 0);
    TraceNode *v1 = AddTrace(0, "V(1)");
    PaintNow(rec.window);
    int16_t saved = Drawing.DefinedColors[ciWaveform];
    // The colour dialog comes up with the selected trace's item chosen:
    // Magenta, then OK.
    std::vector<std::string> asked;
    plat_set_modal_hook([&asked](HWND dialog) {
        asked.push_back(Caption(dialog));
        HWND items = GetDlgItem(dialog, kColourItems);
        int row = (int)SendMessage(items, LB_GETCURSEL, 0, 0);
        char text[64] = "";
        if (row >= 0) SendMessage(items, LB_GETTEXT, (WPARAM)row, (LPARAM)text);
        asked.push_back(text);
        SendMessage(dialog, WM_COMMAND, kMagenta, (LPARAM)GetDlgItem(dialog, kMagenta));
        SendMessage(dialog, WM_COMMAND, IDOK, (LPARAM)GetDlgItem(dialog, IDOK));
    });
    POINT label{v1->labelRect.left + 2, v1->labelRect.top + 2};
    DoubleClick(rec, label);
    plat_set_modal_hook(nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"Select Colors", "Sel-Wave"}));
    EXPECT_EQ(rec.selectedTrace, v1);
    EXPECT_EQ(Drawing.DefinedColors[ciWaveform], ccMagenta) << "the user's choice";
    EXPECT_EQ(v1->color, ccMagenta);
    Drawing.DefinedColors[ciWaveform] = saved;
}
