// Plot scaling: value modes, references, the X and Y ranges and decades, the
// plot rectangle and cells, the mapping of values to pixels and back, and the
// test whether an axis can be logarithmic.
#include "analogfix.h"
#include "plotfix.h"

#include "plot/plotscale.h"
#include "plot/plotwin.h"
#include "plot/rawread.h"
#include "app/app.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"

#include <cmath>
#include <cstring>

namespace {

// A record showing a hand-made plot, freed at the end.
class Scale : public ::testing::Test {
protected:
    // ResetEditorState runs before each test because the scaling reports its step counts through
    // the global Plots, which outlives a test.
    void SetUp() override { ResetEditorState(); }
    // Frees what the test still holds: the plot last passed to Show and the nodes in rec's trace
    // list. A test that replaces either one midway has to free or carry over the old one itself.
    void TearDown() override
    {
        FreePlots(shown);
        for (TraceNode *t = rec.traces; t;) {
            // The link is read before the delete, since the node can't be read afterwards.
            TraceNode *next = t->next;
            delete t;
            t = next;
        }
    }
    // Takes over the plot and starts a fresh record. The earlier plot isn't freed and the earlier
    // trace list is dropped from rec, so a second call needs FreePlots(shown) first and the traces
    // deleted or saved. Flags and the reference are cleared too, so they are set after this call.
    void Show(plot *p)
    {
        shown = p;
        rec = PlotWindow{};
        rec.shownPlot = p;
        // Zooms are percentages and the cleared record has 0; 100 is the unzoomed plot.
        rec.zoomX = rec.zoomY = 100;
    }
    // Puts a node at the head of the list. It holds only the vector's name, cut to the size of the
    // field, and no pointer into the plot, so it stays usable when another plot with a vector of
    // that name is shown.
    void Trace(const char *name)
    {
        auto *t = new TraceNode{};
        std::snprintf(t->name, sizeof t->name, "%s", name);
        t->next = rec.traces;
        rec.traces = t;
    }
    // A 500 x 300 plot at (100, 50) laid out as the layout does.
    void Layout()
    {
        // Must come first: it sets the ranges in rec and the step counts in Plots that everything
        // below divides by.
        GetMinMaxPlotVals(rec, nullptr, nullptr, nullptr, nullptr);
        bool logX = rec.gridFlags & gfLogX, logY = rec.gridFlags & gfLogY;
        // A linear axis has five cells to a step, a logarithmic one a single cell to a decade.
        // Integer division drops the rest: six linear steps give 500 / 6 / 5 = 16 pixels, five
        // decades give 500 / 5 = 100.
        rec.cellX = (int16_t)(500 / Plots.LogXSteps / (logX ? 1 : 5));
        rec.cellY = (int16_t)(300 / Plots.LogYSteps / (logY ? 1 : 5));
        rec.plotLeft = 100;
        rec.plotTop = 50;
        // The edge is built from whole cells, so a linear plot ends at 100 + 5 * 16 * 6 = 580 and
        // not at 600.
        rec.plotRight = (int16_t)(100 + (logX ? 1 : 5) * rec.cellX * Plots.LogXSteps);
        rec.plotBottom = (int16_t)(50 + (logY ? 1 : 5) * rec.cellY * Plots.LogYSteps);
        // Uses the rounded edges, not the nominal 500, so that the end of the range falls exactly
        // on the edge of the plot.
        rec.xPerPixel = (rec.xMax - rec.xMin) / (rec.plotRight - rec.plotLeft);
        rec.yPerPixel = (rec.yMax - rec.yMin) / (rec.plotBottom - rec.plotTop);
    }
    plot *shown = nullptr;
    PlotWindow rec{};
};

// A real plot with one point each millisecond from time 0. The zero start means that its X axis
// can never be logarithmic.
plot *Transient(std::vector<double> values)
{
    std::vector<double> t;
    for (size_t i = 0; i < values.size(); i++)
        t.push_back(i * 1e-3);
    return MakePlot("Transient Analysis",
                    {MakeVector("time", "time", t), MakeVector("V(1)", "voltage", values)});
}

// A complex sweep whose points are evenly spaced in the logarithm: 10 to 1e3 in 3 points gives 10,
// 100, 1000. It needs at least two points, as one would divide 0 by 0, and ends above 0. The
// output is 1 at every point.
plot *Sweep(double from, double to, int points, int gridtype = 3)
{
    std::vector<double> f, re, im;
    for (int i = 0; i < points; i++) {
        f.push_back(from * std::pow(to / from, i / double(points - 1)));
        re.push_back(1);
        im.push_back(0);
    }
    plot *p = MakePlot("AC Analysis", {MakeVector("frequency", "frequency", f, &im),
                                       MakeVector("out", "voltage", re, &im)});
    // The first vector is the frequency, and the grid type is set on it alone.
    p->pl_dvecs->v_gridtype = gridtype;
    return p;
}

} // namespace

// Equal values would give a range without height. It is opened by half the value's size on both
// sides, so 2.5 gives 1.25 to 3.75 and -2 gives -3 to -1; for 0, which has no size, it is -5 to 5.
TEST_F(Scale, RangeOfOneValue)
{
    struct Case {
        double v, min, max;
    };
    for (Case c : {Case{2.5, 1.25, 3.75}, Case{-2, -3, -1}, Case{0, -5, 5}}) {
        // On the first pass there is no plot yet and shown is null.
        FreePlots(shown);
        Show(Transient({c.v, c.v, c.v}));
        Trace("V(1)");
        double yMin, yMax;
        GetMinMaxPlotVals(rec, nullptr, nullptr, &yMin, &yMax);
        EXPECT_DOUBLE_EQ(yMin, c.min) << c.v;
        EXPECT_DOUBLE_EQ(yMax, c.max) << c.v;
        EXPECT_EQ(Plots.LogYSteps, 6);
        // Show would drop the node from the cleared record, so it is deleted here; the null keeps
        // TearDown from deleting it again.
        delete rec.traces;
        rec.traces = nullptr;
    }
}

// A linear Y range grows by a 25th of its span at both ends: 0 to 10 becomes -0.4 to 10.4. A
// logarithmic one keeps its ends, as widening 1 to 1000 that way would push the lower end below 0.
TEST_F(Scale, LinearRangesWidenLogarithmicOnesDoNot)
{
    Show(Transient({0, 4, 10}));
    Trace("V(1)");
    GetMinMaxPlotVals(rec, nullptr, nullptr, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(rec.yMin, -0.4);
    EXPECT_DOUBLE_EQ(rec.yMax, 10.4);
    EXPECT_DOUBLE_EQ(rec.xMin, 0) << "the X range is never widened";
    EXPECT_DOUBLE_EQ(rec.xMax, 2e-3);
    FreePlots(shown);
    // The node is carried over to the next plot, where its name finds the new V(1).
    TraceNode *t = rec.traces;
    Show(Transient({1, 40, 1000}));
    rec.traces = t;
    rec.gridFlags = gfLogY;
    GetMinMaxPlotVals(rec, nullptr, nullptr, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(rec.yMin, 1);
    EXPECT_DOUBLE_EQ(rec.yMax, 1000);
    EXPECT_EQ(Plots.LogYSteps, 3);
}

TEST_F(Scale, DecadesOfALogarithmicX)
{
    struct Case {
        double from, to;
        int steps;
    };
    for (Case c : {Case{10, 1e6, 5}, Case{10, 1.5e6, 6}, Case{1, 1e3, 3}, Case{100, 110, 1}}) {
        FreePlots(shown);
        Show(Sweep(c.from, c.to, 21));
        rec.gridFlags = gfLogX;
        GetMinMaxPlotVals(rec, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(Plots.LogXSteps, c.steps) << c.from << " to " << c.to;
    }
    // The same sweep on a linear axis has the fixed six steps, whatever its range.
    rec.gridFlags = 0;
    GetMinMaxPlotVals(rec, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Plots.LogXSteps, 6);
}

// V(1) runs from 5 to 9 but isn't a trace, so it has no say. Y takes 0 to 4e-3 from X and is then
// widened by a 25th like any linear range.
TEST_F(Scale, WithoutTracesYTakesTheXRange)
{
    Show(Transient({5, 6, 7, 8, 9}));
    GetMinMaxPlotVals(rec, nullptr, nullptr, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(rec.xMax, 4e-3);
    EXPECT_DOUBLE_EQ(rec.yMin, -4e-3 / 25);
    EXPECT_DOUBLE_EQ(rec.yMax, 4e-3 + 4e-3 / 25);
}

TEST_F(Scale, ValueModesAndTheReference)
{
    complex down{0, -1};
    std::vector<double> phase(1);
    // Shared by all four vectors: the first point has the imaginary part -1, the others are real.
    // V(1) is thus -j, 10 and 0, with magnitudes 1, 10 and 0.
    std::vector<double> im = {-1, 0, 0};
    plot *p = MakePlot("AC Analysis", {MakeVector("frequency", "frequency", {1, 2, 3}, &im),
                                       MakeVector("V(1)", "voltage", {0, 10, 0}, &im),
                                       MakeVector("V(2)", "voltage", {1, 1, 0}, &im),
                                       MakeVector("i", "current", {0, 10, 0}, &im)});
    Show(p);
    dvec *v1 = p->pl_dvecs->v_next, *v2 = v1->v_next, *current = v2->v_next;
    // The last argument chooses radians. The result is 1 for a complex vector and 0 for a real
    // one, which has no phase to give.
    EXPECT_EQ(GetPhaseAngleList(v1, 1, phase.data(), 0), 1);
    EXPECT_DOUBLE_EQ(phase[0], -90);
    GetPhaseAngleList(v1, 1, phase.data(), 1);
    EXPECT_DOUBLE_EQ(phase[0], -M_PI / 2);
    plot *real = MakePlot("DC Analysis", {MakeVector("r", "voltage", {1})});
    EXPECT_EQ(GetPhaseAngleList(real->pl_dvecs, 1, phase.data(), 0), 0);
    FreePlots(real);
    EXPECT_DOUBLE_EQ(DecibelValue(down), 0);
    // Zero has no logarithm; it reads 0 dB so that no infinity gets into a range.
    EXPECT_DOUBLE_EQ(DecibelValue(complex{0, 0}), 0);
    EXPECT_DOUBLE_EQ(DecibelValue(complex{10, 0}), 20);

    std::vector<double> y;
    rec.windowFlags = 0;
    GetVarPlotValues(rec, v1, y);
    EXPECT_EQ(y, (std::vector<double>{1, 10, 0})) << "magnitudes";
    rec.windowFlags = akDecibelsY << 16;
    // The reference stays set for the rest of the test, so the later results show which modes use
    // it.
    rec.reference = v2;
    GetVarPlotValues(rec, v1, y);
    EXPECT_DOUBLE_EQ(y[1], 20) << "in decibels the ratio to the reference";
    EXPECT_DOUBLE_EQ(y[2], 0) << "0 dB for a zero magnitude";
    // Real and imaginary parts are taken less the reference's: 0 - 1, 10 - 1 and 0 - 0 here, and
    // -1 - (-1) = 0 for the first imaginary part.
    rec.windowFlags = vmRealY;
    GetVarPlotValues(rec, v1, y);
    EXPECT_EQ(y, (std::vector<double>{-1, 9, 0}));
    rec.windowFlags = vmImagY;
    GetVarPlotValues(rec, v1, y);
    EXPECT_EQ(y, (std::vector<double>{0, 0, 0}));
    rec.windowFlags = 0;
    GetVarPlotValues(rec, current, y);
    EXPECT_EQ(y, (std::vector<double>{1, 10, 0})) << "a current keeps its values";
    // V(2) starts at 1 - j, a phase of -45 degrees. Subtracting it would give -45 instead of -90.
    rec.windowFlags = vmPhaseY;
    GetVarPlotValues(rec, v1, y);
    EXPECT_DOUBLE_EQ(y[0], -90) << "phase: no reference";
    // X uses the real part of the frequency: the first point, 1 - j, gives 0 dB, where its
    // magnitude would give about 3.
    rec.windowFlags = vmDecibelsX;
    std::vector<double> x;
    GetXValues(rec, x);
    EXPECT_DOUBLE_EQ(x[0], 0);
    EXPECT_DOUBLE_EQ(x[1], 20 * std::log10(2.0));
}

TEST_F(Scale, RealVectorsLessTheReferenceAndXInDecibels)
{
    plot *p = MakePlot("DC Analysis", {MakeVector("sweep", "voltage", {-100, 0, 10}),
                                       MakeVector("V(1)", "voltage", {3, 4, 5}),
                                       MakeVector("V(2)", "voltage", {1, 1, 1})});
    Show(p);
    rec.reference = p->pl_dvecs->v_next->v_next;
    std::vector<double> y, x;
    GetTraceValues(rec, p->pl_dvecs->v_next, y);
    EXPECT_EQ(y, (std::vector<double>{2, 3, 4}));
    // Decibels of a real X keep the sign of the value: -100 becomes -40, the negative of 20 *
    // log10(100), and 0 stays 0.
    rec.windowFlags = vmDecibelsX;
    GetXValues(rec, x);
    EXPECT_EQ(x, (std::vector<double>{-40, 0, 20}));
}

// The ends must match exactly, with Y upside down as pixels count downwards. Points between may be
// one pixel off, since a pixel is a whole number.
TEST_F(Scale, MappingAndItsInverseAgree)
{
    Show(Transient({0, 3, -2, 7}));
    Trace("V(1)");
    Layout();
    EXPECT_EQ(PlotXPixel(rec, rec.xMin, 0), rec.plotLeft);
    EXPECT_EQ(PlotXPixel(rec, rec.xMax, 0), rec.plotRight);
    EXPECT_EQ(PlotYPixel(rec, rec.yMin, 0), rec.plotBottom);
    EXPECT_EQ(PlotYPixel(rec, rec.yMax, 0), rec.plotTop);
    for (int zoom : {100, 200, 350})
        for (double fraction : {0.0, 0.25}) {
            rec.zoomX = rec.zoomY = (int16_t)zoom;
            rec.panXFraction = rec.panYFraction = fraction;
            // The pan in pixels is derived from the fractions, so this has to follow every change
            // to them before a mapping is tried.
            UpdatePanFromFractions(rec);
            for (int px = rec.plotLeft; px <= rec.plotRight; px += 37) {
                double x = PlotXValueAt(rec, px);
                EXPECT_NEAR(PlotXPixel(rec, x, rec.panX), px, 1) << zoom << " " << fraction;
            }
            for (int py = rec.plotTop; py <= rec.plotBottom; py += 29) {
                double y = PlotYValueAt(rec, py);
                EXPECT_NEAR(PlotYPixel(rec, y, rec.panY), py, 1) << zoom << " " << fraction;
            }
        }
    // 200 % without pan: the first half of the X range fills the plot.
    rec.zoomX = 200;
    // The loop above ended with a fraction of 0.25.
    rec.panXFraction = 0;
    UpdatePanFromFractions(rec);
    EXPECT_EQ(PlotXPixel(rec, (rec.xMin + rec.xMax) / 2, 0), rec.plotRight);
    // A trace moved right by 10 unzoomed pixels lies 20 pixels further right.
    EXPECT_EQ(PlotXPixel(rec, rec.xMin, -10), rec.plotLeft + 20);
}

// Five decades over 500 pixels give cells of 100, so 1000, two decades above 10, lies 200 pixels
// from the left edge.
TEST_F(Scale, LogarithmicMappingAndItsInverse)
{
    Show(Sweep(10, 1e6, 51));
    rec.gridFlags = gfLogX;
    Layout();
    ASSERT_EQ(Plots.LogXSteps, 5);
    EXPECT_EQ(rec.plotRight - rec.plotLeft, 5 * rec.cellX);
    EXPECT_EQ(PlotXPixel(rec, 1000, 0), rec.plotLeft + 2 * rec.cellX);
    for (int px = rec.plotLeft; px <= rec.plotRight; px += 23) {
        double f = PlotXValueAt(rec, px);
        EXPECT_NEAR(PlotXPixel(rec, f, rec.panX), px, 1);
    }
    // Values not above 0 sit where 10 would.
    EXPECT_EQ(PlotXPixel(rec, -5, 0), PlotXPixel(rec, 10, 0));
    EXPECT_EQ(logg10(0), 1.0);
}

TEST_F(Scale, PanKeepsItsShareOfThePlot)
{
    Show(Transient({0, 1, 2, 3, 4}));
    Layout();
    rec.panXFraction = 0.25;
    UpdatePanFromFractions(rec);
    int w = rec.plotRight - rec.plotLeft;
    EXPECT_EQ(rec.panX, (int)(0.25 * w));
    double first = (PlotXValueAt(rec, rec.plotLeft) - rec.xMin) / (rec.xMax - rec.xMin);
    // The window grows: the same part of the plot is shown.
    rec.plotRight = (int16_t)(rec.plotLeft + 2 * w);
    // The scale has to change with the width, or the doubled plot would cover twice the range.
    rec.xPerPixel = (rec.xMax - rec.xMin) / (2 * w);
    UpdatePanFromFractions(rec);
    EXPECT_EQ(rec.panX, (int)(0.25 * 2 * w));
    double second = (PlotXValueAt(rec, rec.plotLeft) - rec.xMin) / (rec.xMax - rec.xMin);
    EXPECT_NEAR(first, 0.25, 0.01);
    EXPECT_NEAR(second, first, 0.01);
}

// The result is a set of bits: 2 bars a logarithmic X, 4 a logarithmic Y. With a name only that
// vector is judged, so V(1) gives 0 although time starts at 0.
TEST_F(Scale, LogarithmicAxesNeedValuesAboveZero)
{
    Show(MakePlot("Transient Analysis",
                  {MakeVector("time", "time", {0, 1, 2}), MakeVector("V(1)", "voltage", {1, 2, 3}),
                   MakeVector("V(2)", "voltage", {1, -2, 3})}));
    EXPECT_EQ(CanDisplayLogScale(rec, nullptr), 2) << "time starts at 0";
    EXPECT_EQ(CanDisplayLogScale(rec, "V(1)"), 0);
    EXPECT_EQ(CanDisplayLogScale(rec, "V(2)"), 4);
}

// A logarithmic axis its values cannot show (as a saved view of another
// run's results may ask) goes linear with its log choice barred; one they
// can show stays.
TEST_F(Scale, LogarithmicAxesTheValuesCannotShowGoLinear)
{
    std::vector<double> zero{0, 0, 0};
    Show(MakePlot("AC Analysis", {MakeVector("frequency", "frequency", {0, 10, 100}, &zero),
                                  MakeVector("out", "voltage", {1, -1, 0.5}, &zero)}));
    Trace("out");
    // The grid bit is there to show that unrelated flags survive.
    rec.gridFlags = gfLogX | gfLogY | gfGrid;
    FitLogAxes(rec);
    EXPECT_EQ(rec.gridFlags, gfNoLogX | gfNoLogY | gfGrid);
    FreePlots(shown);
    TraceNode *t = rec.traces;
    Show(Sweep(10, 1e3, 3));
    rec.traces = t;
    rec.gridFlags = gfLogX | gfLogY;
    FitLogAxes(rec);
    EXPECT_EQ(rec.gridFlags, gfLogX | gfLogY);
}

TEST_F(PlotTest, LogarithmicBarsFollowTheTracesAndTheXVector)
{
    WriteRaw({TranPlot(11), AcPlot(2)});
    ASSERT_EQ(ShowResults(), 2);
    int ac = WindowTitled("AC"), tran = WindowTitled("Transient");
    SetVarFlags(ac);
    EXPECT_EQ(Plots.WindowList[ac].gridFlags & (gfNoLogX | gfNoLogY), gfNoLogY) << "no traces";
    AddTrace(ac, "out");
    // Asked again because the bar on Y depends on the traces: without any it is set, and with one
    // that stays above 0 it goes.
    SetVarFlags(ac);
    EXPECT_EQ(Plots.WindowList[ac].gridFlags & (gfNoLogX | gfNoLogY), 0);
    AddTrace(tran, "V(2)");
    SetVarFlags(tran);
    EXPECT_EQ(Plots.WindowList[tran].gridFlags & (gfNoLogX | gfNoLogY), gfNoLogX | gfNoLogY);
}

TEST_F(PlotTest, LayoutOfAPlotWindow)
{
    WriteRaw({TranPlot(11)});
    ASSERT_EQ(ShowResults(), 1);
    PlotWindow &rec = Plots.WindowList[0];
    HWND w = rec.window;
    RECT r;
    GetWindowRect(w, &r);
    POINT corner{r.left, r.top};
    // GetWindowRect gives screen coordinates, while MoveWindow places a child in its parent's
    // client area.
    ScreenToClient(App.MainhWnd, &corner);
    MoveWindow(w, corner.x, corner.y, 600, 400, TRUE);
    plat_run_until_idle();
    ASSERT_EQ(GetThePlotInfoStruct(w, rec), 0);
    RECT client;
    GetClientRect(w, &client);
    HDC dc = GetDC(w);
    HFONT font = CreateFontIndirect(&Drawing.hFontDevices);
    // The margins are counted in characters, so the test measures the same font as the layout. The
    // old font is selected back before this one is deleted.
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(w, dc);
    // Takes off 11 average characters at the left and a font height plus one pixel at the right.
    // The height below loses two text lines at the bottom and the title space at the top.
    int width = client.right - PlotFonts.PlotFontHeight - 1 - 11 * tm.tmAveCharWidth;
    int height = client.bottom - 2 * tm.tmHeight - (PlotFonts.PlotFontHeight * 6 / 4 + 41);
    EXPECT_EQ(rec.plotLeft, 11 * tm.tmAveCharWidth);
    EXPECT_EQ(rec.plotTop, PlotFonts.PlotFontHeight * 6 / 4 + 41);
    EXPECT_EQ(rec.cellX, width / 6 / 5);
    EXPECT_EQ(rec.cellY, height / 6 / 5);
    EXPECT_EQ(rec.plotRight - rec.plotLeft, 30 * rec.cellX) << "whole cells";
    EXPECT_EQ(rec.plotBottom - rec.plotTop, 30 * rec.cellY);
    EXPECT_DOUBLE_EQ(rec.xPerPixel, 1e-3 / (30 * rec.cellX));
    EXPECT_EQ(rec.windowFlags & vmTooSmall, 0);
    // Too many decades for the pixels: too small to draw, never a cell of 0.
    rec.gridFlags = gfLogY;
    AddTrace(0, "V(2)");
    // So small a value stretches the axis over some 300 decades, and the height divided by that
    // many steps comes to 0.
    rec.shownPlot->pl_dvecs->v_next->v_next->v_realdata[1] = 1e-300;
    GetThePlotInfoStruct(w, rec);
    EXPECT_NE(rec.windowFlags & vmTooSmall, 0);
}

// Raw files whose values a plot cannot take as they are, opened with their
// circuit: each plot opens with a window whose ranges are finite, every
// vector a trace, and is painted; an X that cannot be logarithmic (a sweep
// from 0 Hz, a NaN) starts linear. A text file marked Binary: is read as
// the bytes it holds.
TEST_F(PlotTest, PlotsOfEveryKindOfValueScaleToFiniteRanges)
{
    const double inf = INFINITY, nan = NAN;
    // Builds a complex plot: frequencies are real, and each output has half its real part as
    // imaginary part. Both lists need the same length.
    auto ac = [](std::vector<double> f, std::vector<double> out, const char *grid) {
        RawPlot p{"AC Analysis",
                  true,
                  {{"frequency", "frequency", grid}, {"out", "voltage", ""}},
                  {},
                  {}};
        for (size_t k = 0; k < f.size(); k++) {
            p.values.push_back({f[k], out[k]});
            p.imag.push_back({0.0, out[k] / 2});
        }
        return p;
    };
    auto tran = [](std::vector<double> v) {
        RawPlot p{
            "Transient Analysis", false, {{"time", "time", ""}, {"V(1)", "voltage", ""}}, {}, {}};
        for (size_t k = 0; k < v.size(); k++)
            p.values.push_back({k * 1e-3, v[k]});
        return p;
    };
    // Only finite values count for a range, so 10, 100, infinity, NaN and 1000 give 10 to 1000. A
    // single time of 0 is opened to -5 to 5, as equal values are. A grid of -1 leaves flags and X
    // range unchecked.
    const struct {
        const char *what;
        RawPlot plot;
        bool binary;
        int16_t grid; // the window's grid flags
        double xMin, xMax;
    } cases[] = {
        {"AC from 0 Hz", ac({0, 10, 100, 1000}, {1, 1, 0.5, 0.1}, "grid=3"), false, gfNoLogX, 0,
         1000},
        {"a decade AC sweep", ac({10, 100, 1000}, {1, 0.5, 0.1}, "grid=3"), false, gfLogX, 10,
         1000},
        {"NaN, infinity and values below 0 on log axes",
         ac({10, 100, inf, nan, 1000}, {1, -1, inf, nan, 0}, "grid=2"), false, gfNoLogX | gfLogY,
         10, 1000},
        {"Binary: over text", ac({10, 100, 1000}, {1, 0.5, 0.1}, "grid=3"), true, -1, 0, 0},
        {"a single point", tran({2.5}), false, 0, -5, 5},
        {"all points equal", tran({3, 3, 3, 3}), false, 0, 0, 3e-3},
        {"values at the ends of the doubles", tran({1.7e308, -1.7e308, 1, -1}), false, 0, 0, 3e-3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The Waveforms command hides the last case's windows, which go.
        if (Settings.AnalogWaves) ShowResults();
        DeletePlotWindows();
        plat_clear_message_boxes();
        WriteRaw({c.plot});
        if (c.binary) {
            std::string text = ReadText("PLOTS.RAW");
            // Both words have seven characters, so the rest of the file keeps its place.
            text.replace(text.find("Values:"), 7, "Binary:");
            WriteText("PLOTS.RAW", text);
        }
        int windows = ShowResults();
        if (c.binary) {
            // Three points of two complex columns take 96 bytes of the text
            // as doubles; the rest of it begins no plot.
            ASSERT_EQ(plat_message_boxes().size(), 1u);
            EXPECT_NE(plat_message_boxes()[0].text.find("begin no plot"), std::string::npos);
        } else {
            EXPECT_TRUE(plat_message_boxes().empty());
        }
        ASSERT_EQ(windows, 1);
        PlotWindow &rec = Plots.WindowList[0];
        // The X vector is added as a trace as well, so its odd values also reach the Y range.
        for (const dvec *v = rec.shownPlot->pl_dvecs; v; v = v->v_next)
            AddTrace(0, v->v_name);
        // The ranges depend on the traces, so they are worked out again after these are added.
        GetThePlotInfoStruct(rec.window, rec);
        PaintNow(rec.window);
        EXPECT_TRUE(std::isfinite(rec.xMin) && std::isfinite(rec.xMax)) << rec.xMin << rec.xMax;
        // With 1.7e308 and -1.7e308 the plain difference overflows a double, yet the ends must
        // stay finite.
        EXPECT_TRUE(std::isfinite(rec.yMin) && std::isfinite(rec.yMax)) << rec.yMin << rec.yMax;
        EXPECT_LT(rec.xMin, rec.xMax);
        EXPECT_LT(rec.yMin, rec.yMax);
        if (c.grid < 0) continue;
        // The bar on a logarithmic Y is left out of the mask and so isn't compared.
        EXPECT_EQ(rec.gridFlags & (gfLogX | gfLogY | gfNoLogX), c.grid);
        EXPECT_DOUBLE_EQ(rec.xMin, c.xMin);
        EXPECT_DOUBLE_EQ(rec.xMax, c.xMax);
    }
}
