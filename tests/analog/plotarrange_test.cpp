// Plot window arrangement: tiling and cascading the circuit, waveform and
// plot windows over the frame's work area, the operating-point window at its
// corner, and choosing windows from the View menu.
#include "plotfix.h"

#include "plot/plotarrange.h"
#include "plot/plotscale.h"
#include "plot/plotwin.h"
#include "app/app.h"
#include "app/menustate.h"
#include "digital/scope.h"
#include "digital/wave.h"
#include "model/hooks.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/sheet.h"

namespace {

class Arrange : public PlotTest {
protected:
    // The frame's client area below the toolbar.
    static RECT Work()
    {
        RECT r;
        GetClientRect(App.MainhWnd, &r);
        RECT bar;
        GetWindowRect(App.hToolBar, &bar);
        r.top += bar.bottom - bar.top;
        return r;
    }
    // A child window's rectangle in the frame's client coordinates.
    static RECT Placed(HWND w)
    {
        RECT r;
        GetWindowRect(w, &r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ScreenToClient(App.MainhWnd, &a);
        ScreenToClient(App.MainhWnd, &b);
        return RECT{a.x, a.y, b.x, b.y};
    }
    static void ExpectRect(HWND w, int left, int top, int width, int height)
    {
        RECT r = Placed(w);
        EXPECT_EQ(r.left, left);
        EXPECT_EQ(r.top, top);
        EXPECT_EQ(r.right - r.left, width);
        EXPECT_EQ(r.bottom - r.top, height);
    }
    static void ExpectOpAtTheCorner(HWND op)
    {
        RECT work = Work();
        RECT r;
        GetWindowRect(op, &r);
        POINT corner{work.left, work.top};
        ClientToScreen(App.MainhWnd, &corner);
        EXPECT_EQ(r.left, corner.x);
        EXPECT_EQ(r.top, corner.y);
        EXPECT_EQ(r.right - r.left, PlotFonts.PlotFontWidth * 20);
        EXPECT_EQ(r.bottom - r.top, PlotFonts.PlotFontHeight * 5);
    }
    static RawPlot Named(RawPlot p, const char *name)
    {
        p.name = name;
        return p;
    }
};

} // namespace

TEST_F(Arrange, CircuitAndThreePlotsTileInTwoColumns)
{
    WriteRaw({Named(TranPlot(11), "One"), Named(TranPlot(11), "Two"), Named(TranPlot(11), "Three"),
              OpPlot()});
    ASSERT_EQ(ShowResults(), 4);
    TileWindows();
    RECT w = Work();
    int width = w.right - w.left, height = w.bottom - w.top;
    // Records: Operating Point, Three, Two, One (the file's last first).
    ExpectRect(Sheet.MainWnd, 0, w.top, width / 2, height / 2);
    ExpectRect(Plots.WindowList[1].window, 0, w.top + height / 2, width / 2, height / 2);
    ExpectRect(Plots.WindowList[2].window, width / 2, w.top, width / 2, height / 2);
    ExpectRect(Plots.WindowList[3].window, width / 2, w.top + height / 2, width / 2, height / 2);
    ExpectOpAtTheCorner(Plots.WindowList[0].window);
}

TEST_F(Arrange, CircuitAndOnePlotStack)
{
    WriteRaw({TranPlot(11)});
    ASSERT_EQ(ShowResults(), 1);
    TileWindows();
    RECT w = Work();
    int width = w.right - w.left, height = w.bottom - w.top;
    ExpectRect(Sheet.MainWnd, 0, w.top, width, height / 2);
    ExpectRect(Plots.WindowList[0].window, 0, w.top + height / 2, width, height / 2);
    // Closed, the plot no longer counts: the circuit fills the work area.
    SendMessage(Plots.WindowList[0].window, WM_CLOSE, 0, 0);
    plat_run_until_idle();
    TileWindows();
    ExpectRect(Sheet.MainWnd, 0, w.top, width, height);
}

TEST_F(Arrange, TheWaveformWindowTakesTheFoot)
{
    // The digital waveform window of a scope, opened by its command in
    // digital mode and left open on the way back to analog mode.
    PostMessage(App.MainhWnd, WM_COMMAND, cmdSimMode, 0);
    Pump();
    ASSERT_FALSE(Settings.fAnalogMode);
    ASSERT_NE(PlaceDevice("Scope Probe~", 300, 300), nullptr);
    BuildScopeList();
    SetOpenDim();
    PostMessage(App.MainhWnd, WM_COMMAND, cmdWaveforms, 0);
    Pump();
    HWND waves = Wave.WaveWindow;
    ASSERT_TRUE(Settings.Waves);
    ASSERT_TRUE(IsWindow(waves));
    PostMessage(App.MainhWnd, WM_COMMAND, cmdSimMode, 0);
    Pump();
    ASSERT_TRUE(Settings.fAnalogMode);
    ASSERT_TRUE(Settings.Waves && IsWindow(waves));
    WriteRaw({TranPlot(11)});
    ASSERT_EQ(ShowResults(), 1);
    RECT plot = Placed(Plots.WindowList[0].window);
    TileWindows();
    RECT w = Work();
    int records = (int)ModelHooks.digital.scopeRecordCount();
    EXPECT_EQ(records, 1);
    int foot = GetSystemMetrics(SM_CYCAPTION) + 15 + 26 * records;
    int width = w.right - w.left, height = w.bottom - w.top;
    // Three windows: two columns; the plots stay where they were.
    ExpectRect(waves, 0, w.bottom - foot, width / 2, foot);
    ExpectRect(Sheet.MainWnd, 0, w.top, width / 2, height - foot);
    RECT after = Placed(Plots.WindowList[0].window);
    EXPECT_EQ(after.left, plot.left);
    EXPECT_EQ(after.top, plot.top);
}

TEST_F(Arrange, CascadeLeavesTheCurrentWindowOnTop)
{
    WriteRaw({Named(TranPlot(11), "One"), Named(TranPlot(11), "Two"), OpPlot()});
    ASSERT_EQ(ShowResults(), 3);
    // Records: Operating Point, Two, One; make Two current.
    SendMessage(Plots.WindowList[1].window, WM_NCACTIVATE, 1, 0);
    ASSERT_EQ(Session.PlotWindowIndex, 1);
    CascadeWindows();
    RECT w = Work();
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) -
               GetSystemMetrics(SM_CYBORDER);
    int width = (w.right - w.left) * 3 / 4, height = (w.bottom - w.top) * 3 / 4;
    ExpectRect(Sheet.MainWnd, 0, w.top, width, height);
    ExpectRect(Plots.WindowList[2].window, step, w.top + step, width, height);
    ExpectRect(Plots.WindowList[1].window, 2 * step, w.top + 2 * step, width, height);
    EXPECT_EQ(GetWindow(App.MainhWnd, GW_CHILD), Plots.WindowList[1].window);
    ExpectOpAtTheCorner(Plots.WindowList[0].window);
}

TEST_F(Arrange, ViewMenuItemsBringTheirWindowsForward)
{
    WriteRaw({Named(TranPlot(11), "One"), Named(TranPlot(11), "Two")});
    ASSERT_EQ(ShowResults(), 2);
    // Records: Two (item 4101), One (item 4102).
    EXPECT_EQ(VisibleAnalogPlotWindows(0), 2);
    SelectAnalogWindow(4102);
    EXPECT_EQ(Session.PlotWindowIndex, 1);
    EXPECT_EQ(GetWindow(App.MainhWnd, GW_CHILD), Plots.WindowList[1].window);
    SelectAnalogWindow(4100);
    EXPECT_EQ(GetWindow(App.MainhWnd, GW_CHILD), Sheet.MainWnd);
    EXPECT_EQ(Session.PlotWindowIndex, 1) << "the circuit's item keeps the current plot";
    // A closed window comes back through its item.
    SendMessage(Plots.WindowList[0].window, WM_CLOSE, 0, 0);
    plat_run_until_idle();
    EXPECT_EQ(VisibleAnalogPlotWindows(0), 1);
    SelectAnalogWindow(4101);
    EXPECT_EQ(VisibleAnalogPlotWindows(0), 2);
    EXPECT_TRUE(IsWindowVisible(Plots.WindowList[0].window));
    EXPECT_EQ(Session.PlotWindowIndex, 0);
}
