// The operating-point window and single values: the operating point, the mean
// and RMS of a transient, sweeps, references, tiny and huge values, and what
// the window shows and calls itself.
#include "plotfix.h"

#include "plot/opwin.h"
#include "app/app.h"
#include "plot/plotdraw.h"
#include "analog/analysis.h"
#include "analog/optdlg.h"
#include "plot/plotscale.h"
#include "plot/plotwin.h"
#include "model/devdata.h"
#include "model/shared.h"

#include <algorithm>
#include <cmath>

namespace {

// Window records that show hand-made plots, without windows.
class SingleValue : public ::testing::Test {
protected:
    // Starts from a reset editor, since the window records are globals shared with the other
    // tests.
    void SetUp() override { ResetEditorState(); }
    void TearDown() override
    {
        // No window owns these hand-made plots, so they are freed here. Resetting the record
        // afterwards keeps the next test from finding a pointer to a freed plot.
        for (PlotWindow &w : Plots.WindowList) {
            FreePlots(w.shownPlot);
            w = PlotWindow{};
        }
    }
    // Hands the plot to the record, and TearDown frees it. The analysis kind sits in the upper 16
    // bits of windowFlags, and the lower bits are left zero.
    static void Show(int index, plot *p, int32_t kind)
    {
        Plots.WindowList[index].shownPlot = p;
        Plots.WindowList[index].windowFlags = kind << 16;
    }
    static dvec *Vec(int index, const char *name) { return FindPlotVariable(name, index); }
};

// A sine of 1 V on 2 V over a whole period, n points.
plot *SineOnDc(int n)
{
    std::vector<double> t, v, ref;
    // Dividing by n - 1 puts samples on both ends of the period, so time runs from 0 to exactly 1
    // ms and the first and last values are both 2. At least two points are needed, as n = 1 would
    // divide zero by zero.
    for (int i = 0; i < n; i++) {
        t.push_back(1e-3 * i / (n - 1));
        v.push_back(2 + std::sin(2 * M_PI * i / (n - 1)));
        ref.push_back(0.5);
    }
    return MakePlot("Transient Analysis",
                    {MakeVector("time", "time", t), MakeVector("V(1)", "voltage", v),
                     MakeVector("V(2)", "voltage", ref)});
}

} // namespace

TEST_F(SingleValue, MeanAndRmsOfATransient)
{
    Show(0, SineOnDc(1001), akTransient);
    double dc = 0, ac = 0, less = 0;
    // The last argument picks the measure: 0 gives the mean, 1 the RMS about the mean. The 2 V
    // offset is therefore absent from the second result, sqrt(0.5) = 0.707, where an RMS including
    // it would be sqrt(4.5) = 2.12. With V(2) as reference the mean is 2 - 0.5 = 1.5.
    GetSingleValue(0, Vec(0, "V(1)"), nullptr, &dc, 0);
    GetSingleValue(0, Vec(0, "V(1)"), nullptr, &ac, 1);
    GetSingleValue(0, Vec(0, "V(1)"), Vec(0, "V(2)"), &less, 0);
    EXPECT_NEAR(dc, 2, 1e-3);
    EXPECT_NEAR(ac, std::sqrt(0.5), 1e-3);
    EXPECT_NEAR(less, 1.5, 1e-3);
    // Nothing is written for no vector.
    double untouched = 42;
    GetSingleValue(0, nullptr, nullptr, &untouched, 0);
    EXPECT_EQ(untouched, 42);
}

TEST_F(SingleValue, FewerThanTwoTimesGiveTheFirstValue)
{
    Show(0,
         MakePlot("Transient Analysis",
                  {MakeVector("time", "time", {0}), MakeVector("V(1)", "voltage", {3.5})}),
         akTransient);
    // Three samples at one instant span no time, so there is nothing to average over. The first
    // value, -4, is expected, not the plain mean of 4.
    Show(1,
         MakePlot("Transient Analysis", {MakeVector("time", "time", {1e-3, 1e-3, 1e-3}),
                                         MakeVector("V(1)", "voltage", {-4, 7, 9})}),
         akTransient);
    double v = 0;
    // Asks for the RMS, yet a lone sample still comes back as it is, 3.5 and not 0.
    GetSingleValue(0, Vec(0, "V(1)"), nullptr, &v, 1);
    EXPECT_EQ(v, 3.5);
    GetSingleValue(1, Vec(1, "V(1)"), nullptr, &v, 0);
    EXPECT_EQ(v, -4);
}

TEST_F(SingleValue, OperatingPointSweepsAndReferences)
{
    Show(0,
         MakePlot("Operating Point",
                  {MakeVector("V(1)", "voltage", {2}), MakeVector("V(2)", "voltage", {0.75}),
                   MakeVector("v1#branch", "current", {-1e-3})}),
         akOperatingPoint);
    // Imaginary parts shared by the three vectors: "out" is 0+1j then 3+0j, with magnitudes 1 and
    // 3, and "in" is 1+1j then 1+0j, with magnitudes sqrt(2) and 1.
    std::vector<double> im = {1, 0};
    Show(1,
         MakePlot("AC Analysis", {MakeVector("frequency", "frequency", {10, 100}, &im),
                                  MakeVector("out", "voltage", {0, 3}, &im),
                                  MakeVector("in", "voltage", {1, 1}, &im)}),
         akAcSweep);
    double v = 0;
    GetSingleValue(0, Vec(0, "V(1)"), Vec(0, "V(2)"), &v, 0);
    EXPECT_DOUBLE_EQ(v, 1.25);
    GetSingleValue(0, Vec(0, "v1#branch"), Vec(0, "V(2)"), &v, 0);
    EXPECT_DOUBLE_EQ(v, -1e-3) << "a current takes no reference";
    GetSingleValue(1, Vec(1, "out"), nullptr, &v, 0);
    EXPECT_DOUBLE_EQ(v, 2) << "the mean magnitude: (1 + 3) / 2";
    // The magnitudes are subtracted, not the complex values: 2 - 1.207 = 0.793. Subtracting the
    // complex values first would give magnitudes 1 and 2, a mean of 1.5.
    GetSingleValue(1, Vec(1, "out"), Vec(1, "in"), &v, 0);
    EXPECT_NEAR(v, 2 - (std::sqrt(2.0) + 1) / 2, 1e-12);
}

TEST_F(SingleValue, TinyValuesAreZeroAndHugeOnesCapped)
{
    Show(0,
         MakePlot("Operating Point",
                  {MakeVector("a", "voltage", {3e-13}), MakeVector("b", "voltage", {2e15}),
                   MakeVector("c", "voltage", {-7e16})}),
         akOperatingPoint);
    // Starts nonzero so that the first check proves a zero was written.
    double v = 1;
    GetSingleValue(0, Vec(0, "a"), nullptr, &v, 0);
    EXPECT_EQ(v, 0);
    GetSingleValue(0, Vec(0, "b"), nullptr, &v, 0);
    EXPECT_EQ(v, 9.999e14);
    GetSingleValue(0, Vec(0, "c"), nullptr, &v, 0);
    EXPECT_EQ(v, -9.999e14);
}

TEST_F(PlotTest, OperatingPointWindowShowsTheProbedValue)
{
    WriteRaw({OpPlot(), TranPlot(1001)});
    ASSERT_EQ(ShowResults(), 2);
    int op = WindowTitled("OP (3)");
    ASSERT_EQ(op, 1);
    HWND w = Plots.WindowList[op].window;
    // Draws the value afresh on each call and looks for a whole text, not a part of one. Drawing
    // also renews the window's caption, so title() is read after a call to this.
    auto shows = [&](const char *text) {
        RecordingDC rec;
        DisplayOpValue(rec.dc, 0, 0);
        return std::find(rec.record.texts.begin(), rec.record.texts.end(), text) !=
               rec.record.texts.end();
    };
    auto title = [&] {
        char t[40] = "";
        GetWindowText(w, t, sizeof t);
        return std::string(t);
    };
    EXPECT_FALSE(shows("Ref=Ground")) << "nothing probed yet";
    AddTrace(op, "V(1)");
    EXPECT_TRUE(shows("2.000V"));
    EXPECT_TRUE(shows("Ref=Ground"));
    EXPECT_EQ(title(), "OP (3)");
    // From here the value is taken from the transient: 1 shows its mean and 2 its RMS, while 0
    // goes back to the operating point.
    AnalogDialogs.fOpDisplayValue = 1;
    EXPECT_TRUE(shows("2.000V"));
    EXPECT_EQ(title(), "DC (3)");
    AnalogDialogs.fOpDisplayValue = 2;
    // Counting both ends of the period pulls the result just under sqrt(0.5) = 707.1mV: squares
    // summing to 1001/2 over 1002 samples give 0.4995, whose root is 706.8mV.
    EXPECT_TRUE(shows("706.8mV")) << "the RMS of 1002 samples of a whole period";
    EXPECT_EQ(title(), "AC (3)");
    // A reference the transient lacks is ground there.
    AnalogDialogs.fOpDisplayValue = 1;
    Plots.WindowList[op].reference = FindPlotVariable("V(3)", op);
    EXPECT_TRUE(shows("Ref=Ground"));
    EXPECT_TRUE(shows("2.000V"));
    // Back on the operating point, which has V(3), the same reference counts again and takes 0.5 V
    // off the 2 V.
    AnalogDialogs.fOpDisplayValue = 0;
    EXPECT_TRUE(shows("Ref=V(3)"));
    EXPECT_TRUE(shows("1.500V"));
    // Clears the probed voltage first, so that the branch current is the value shown.
    DeletePlotList(op);
    AddTrace(op, "v1#branch");
    EXPECT_TRUE(shows("-1.000mA"));
    EXPECT_TRUE(shows("Ref=(Not Used)"));
}

// The operating-point window follows the meters' rule: once the netlist the
// circuit writes is not the one its results came from, it shows no value
// and its caption says the results are of an earlier circuit, as every plot
// window's does; with the circuit as it ran again, the value comes back and
// the marks go.
TEST_F(PlotTest, OperatingPointWindowShowsNoValueOfAnEarlierCircuit)
{
    WriteRaw({OpPlot(), TranPlot(101)});
    ASSERT_EQ(ShowResults(), 2);
    int op = WindowTitled("OP (3)");
    ASSERT_EQ(op, 1);
    AddTrace(op, "V(1)");
    auto shown = [] {
        RecordingDC rec;
        DisplayOpValue(rec.dc, 0, 0);
        return rec.record.texts;
    };
    // Captions come in record order, skipping records without a window. Here the transient is
    // first and the operating point second, which the [1] below relies on.
    auto captions = [] {
        std::vector<std::string> all;
        for (const PlotWindow &w : Plots.WindowList) {
            char text[192] = "";
            if (w.window) GetWindowText(w.window, text, sizeof text);
            if (w.window) all.push_back(text);
        }
        return all;
    };
    auto holds = [](const std::vector<std::string> &texts, const char *text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    ASSERT_TRUE(holds(shown(), "2.000V"));
    const std::vector<std::string> plain = captions();
    ASSERT_EQ(plain, (std::vector<std::string>{"Transient Analysis (2)", "OP (3)"}));

    ObjListNode *r = Circuit.ObjListHead->next;
    // Keeps a copy of the label, because the edit below replaces it and the end of the test puts
    // it back.
    const std::string label = GetDeviceLabel(r);
    SaveDeviceData(r, "2k", nullptr, nullptr, nullptr, nullptr);
    IndicateChange();
    // Lets the messages waiting after the change be handled before the windows are examined.
    Pump();
    std::vector<std::string> texts = shown();
    EXPECT_FALSE(holds(texts, "2.000V"));
    EXPECT_TRUE(holds(texts, "Circuit changed"));
    EXPECT_EQ(captions(), (std::vector<std::string>{"Transient Analysis (2) - earlier circuit",
                                                    "OP (3) - earlier circuit"}));
    // The DC value of the transient: the mark stays after the prefix.
    AnalogDialogs.fOpDisplayValue = 1;
    // Called for its effect alone: drawing in the new mode changes the caption's prefix from OP to
    // DC.
    shown();
    EXPECT_EQ(captions()[1], "DC (3) - earlier circuit");
    AnalogDialogs.fOpDisplayValue = 0;

    // A second edit, not a new run, brings the old label back. The marks must therefore follow a
    // comparison with the circuit that ran, not a flag that stays set after a change.
    SaveDeviceData(r, label.c_str(), nullptr, nullptr, nullptr, nullptr);
    IndicateChange();
    Pump();
    EXPECT_TRUE(holds(shown(), "2.000V"));
    EXPECT_EQ(captions(), plain);
}
