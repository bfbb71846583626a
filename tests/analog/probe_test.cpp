// Analog probes in the editor: examples/lowpass.cir run with the simulator the
// build made, then probed with the probe tool by posted clicks on its wires
// and pins (Shift adds or removes, Ctrl sets the reference); the probe lists
// saved with the circuit and put back by the Waveforms command.
#include "probefix.h"

#include "../schematic/sheetfix.h"

#include "analog/analysis.h"
#include "analog/netlist.h"
#include "plot/plotcursor.h"
#include "plot/plotdraw.h"
#include "plot/plotscale.h"
#include "plot/plotinput.h"
#include "plot/plotwin.h"
#include "plot/probe.h"
#include "app/app.h"
#include "model/cirfile.h"
#include "model/devdata.h"
#include "model/engnum.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/nodenum.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

/* ---------------------------------------------------------------------------
 * Names of what is probed
 * ------------------------------------------------------------------------- */

TEST(ProbeNames, PinsNameTheirCurrentsAndInternalNodes)
{
    struct Case {
        int16_t type;
        int32_t kind;
        char prefix;
        const char *desig;
        int pin;
        const char *name;
    };
    const Case cases[] = {
        {dtSignalGen, 0, 'V', "VS1", 1, "vs1#branch"}, // the prefix not doubled
        {dtSignalGen, 0, 'V', "S7", 2, "vs7#branch"},
        {dtSupply, 0, 'V', "v2", 1, "v2#branch"},
        {dtMultimeter, 0, 'V', "M1", 1, "vm1#branch"},
        {12, 26, 'V', "X4", 1, "vx4#branch"}, // by the library's kind
        {12, 20, 'I', "I3", 1, "i3#branch"},
        {dtSymbol, 5, 'Q', "Q1", 1, "q1#collector"},
        {dtSymbol, 6, 'Q', "Q1", 2, "q1#base"},
        {dtSymbol, 5, 'Q', "Q1", 3, "q1#emitter"},
        {dtSymbol, 7, 'M', "M2", 1, "m2#drain"},
        {dtSymbol, 12, 'J', "J1", 2, "j1#gate"},
        {dtSymbol, 9, 'M', "M2", 3, "m2#source"},
        {dtSymbol, 4, 'D', "D1", 1, "d1#internal"},
        {dtSymbol, 3, 'R', "R1", 1, ""},  // no internal node
        {12, 0, 'R', "R1", 1, ""},        // a plain pin
        {dtSignalGen, 0, 'V', "", 1, ""}, // no designation
        {dtSignalGen, 0, 0, "V1", 1, ""}, // no prefix letter
    };
    for (const Case &c : cases) {
        ObjLibNode lib{};
        lib.analogKind = c.kind;
        char data[16] = {};
        std::snprintf(data + 1, sizeof data - 1, "%s", c.desig);
        ObjListNode d{};
        d.type = c.type;
        d.lib = &lib;
        d.s.data = data;
        d.s.dataLen = sizeof data;
        d.s.desigOffset = 1;
        d.s.zirovPrefix = c.prefix;
        EXPECT_EQ(PinVectorName(&d, c.pin), c.name) << c.desig << " pin " << c.pin;
    }
}

TEST(ProbeNames, WireNodesAreReadFromTheFirstParenthesisBeforeADigit)
{
    EXPECT_TRUE(NameHoldsNode("V(3)", 3));
    EXPECT_TRUE(NameHoldsNode("vm(x)(12)", 12)); // the first "(" before a digit
    EXPECT_FALSE(NameHoldsNode("V(3)", 33));
    EXPECT_FALSE(NameHoldsNode("V(31)", 3));
    EXPECT_FALSE(NameHoldsNode("V(3", 3));
    EXPECT_FALSE(NameHoldsNode("V(3,4)", 3));
    EXPECT_FALSE(NameHoldsNode("v1#branch", 1));
    EXPECT_FALSE(NameHoldsNode("time", 0));
}

/* ---------------------------------------------------------------------------
 * Probing the sheet
 * ------------------------------------------------------------------------- */

TEST_F(Probing, WiresShowTheirVoltagesShiftAddsAndRemoves)
{
    run();
    POINT outWire = MiddleOf(WireOn(out)), inWire = MiddleOf(WireOn(in));
    ProbeAt(outWire);
    EXPECT_EQ(TraceNames(kTran), std::vector<std::string>{NodeName(out)});
    // The operating-point window always shows the last quantity probed.
    EXPECT_EQ(TraceNames(kOp), std::vector<std::string>{NodeName(out)});
    const TraceNode *outTrace = Plots.WindowList[kTran].traces;
    EXPECT_TRUE(ColourNear(outWire, outTrace->color)) << "the probe mark";
    ProbeAt(inWire, true);
    EXPECT_EQ(TraceNames(kTran), (std::vector<std::string>{NodeName(in), NodeName(out)}));
    EXPECT_EQ(TraceNames(kOp), std::vector<std::string>{NodeName(in)}) << "one at a time";
    EXPECT_NE(Plots.WindowList[kTran].traces->color, Plots.WindowList[kTran].traces->next->color);
    // Shift on the first wire again takes its trace and mark away.
    int outColour = Plots.WindowList[kTran].traces->next->color;
    ProbeAt(outWire, true);
    EXPECT_EQ(TraceNames(kTran), std::vector<std::string>{NodeName(in)});
    EXPECT_FALSE(ColourNear(outWire, outColour));
    // A plain click replaces everything.
    ProbeAt(outWire);
    EXPECT_EQ(TraceNames(kTran), std::vector<std::string>{NodeName(out)});
    EXPECT_TRUE(plat_message_boxes().empty());
    // The AC window takes its own traces.
    current(kAc);
    ProbeAt(outWire);
    EXPECT_EQ(TraceNames(kAc), std::vector<std::string>{NodeName(out)});
    EXPECT_EQ(TraceNames(kTran), std::vector<std::string>{NodeName(out)});
}

// The only trace of the AC window taken away with Shift: the window is
// titled with its X vector's type on both axes, as its X title is.
TEST_F(Probing, AWindowLeftWithoutTracesTitlesBothAxesWithItsXVector)
{
    run();
    current(kAc);
    POINT outWire = MiddleOf(WireOn(out));
    ProbeAt(outWire);
    ASSERT_EQ(TraceNames(kAc), std::vector<std::string>{NodeName(out)});
    ProbeAt(outWire, true);
    ASSERT_TRUE(TraceNames(kAc).empty());
    PlotWindow &w = Plots.WindowList[kAc];
    RecordingDC dc;
    RECT client;
    GetClientRect(w.window, &client);
    DrawPlotGrid(w.window, dc.dc, &client, 0, 1, 0, 0);
    const std::vector<std::string> &texts = dc.record.texts;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Ref=Ground  X=frequency(Hz)"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Y=frequency(Hz)"), texts.end());
    EXPECT_STREQ(w.yTitle, "frequency");
    EXPECT_TRUE(plat_message_boxes().empty());
}

TEST_F(Probing, ASourcePinShowsItsBranchCurrent)
{
    // Designated VS1 with the prefix V: the simulator names it vs1.
    SaveDeviceData(source, nullptr, "VS1", nullptr, nullptr, nullptr);
    Settings.fAutoDesignation = 0;
    run();
    ProbeAt(OnPinLine(source, 2));
    EXPECT_EQ(TraceNames(kTran), std::vector<std::string>{"vs1#branch"});
    EXPECT_TRUE(plat_message_boxes().empty());
}

// Two +V symbols of 5 V joined by their name VCC, each with 1k to ground:
// the netlist writes the net's source once, for the first, and the second
// stands for it.
TEST_F(Probing, ASupplyMergedIntoItsNetsSourceShowsThatSource)
{
    ObjListNode *vcc[2];
    for (int i = 0; i < 2; i++) {
        int x = 140 + 120 * i;
        vcc[i] = PlaceLikeMenu("+V~", x, 360);
        ObjListNode *load = PlaceLikeMenu("Resistor~", x + 40, 400);
        ObjListNode *ground = PlaceLikeMenu("Ground~", x + 80, 440);
        Wire(vcc[i], 1, load, 1, {{x, 400}});
        Wire(load, 2, ground, 1, {{x + 80, 400}});
    }
    IndicateChange();
    run();
    ASSERT_EQ(vcc[0]->pins[1], vcc[1]->pins[1]) << "one net";
    std::string source = NetlistName(vcc[0]);
    ASSERT_FALSE(source.empty());
    for (char &c : source)
        c = (char)std::tolower((unsigned char)c);
    source += "#branch";
    for (ObjListNode *v : {vcc[1], vcc[0]}) {
        ProbeAt(OnPinLine(v, 1));
        EXPECT_EQ(TraceNames(kTran), std::vector<std::string>{source});
    }
    EXPECT_TRUE(plat_message_boxes().empty());
    // By hand: 5 V into two 1k, 10 mA out of the source.
    const dvec *current = FindPlotVariable(source.c_str(), kTran);
    ASSERT_NE(current, nullptr);
    EXPECT_NEAR(current->v_realdata[0], -10e-3, 1e-9);
}

TEST_F(Probing, CtrlSetsTheReferenceToAVoltageOnly)
{
    run();
    POINT inWire = MiddleOf(WireOn(in));
    ProbeAt(inWire, false, true);
    PlotWindow &rec = Plots.WindowList[kTran];
    ASSERT_NE(rec.reference, nullptr);
    EXPECT_EQ(std::string(rec.reference->v_name), NodeName(in));
    EXPECT_EQ(rec.traces, nullptr) << "Ctrl adds no trace";
    EXPECT_NE(rec.refX, 0);
    EXPECT_TRUE(ColourNear(POINT{rec.refX, rec.refY}, Drawing.DefinedColors[ciSelect]))
        << "the Ref mark";
    EXPECT_TRUE(Plots.WindowList[kOp].traces == nullptr) << "Ctrl probes only the current window";
    // Ctrl on a ground wire takes the reference away again.
    ProbeAt(MiddleOf(WireOn(Sheet.GndNode)), false, true);
    EXPECT_EQ(rec.reference, nullptr);
    EXPECT_EQ(rec.refX, 0);
    // A current is no reference: a beep, nothing set.
    int beeps = plat_beep_count();
    ProbeAt(OnPinLine(source, 2), false, true);
    EXPECT_GT(plat_beep_count(), beeps);
    EXPECT_EQ(rec.reference, nullptr);
    EXPECT_EQ(rec.refX, 0);
    EXPECT_TRUE(plat_message_boxes().empty());
}

namespace {

// The rows of the plot's area in which a trace's colour shows on the screen.
std::set<int> TraceRows(const PlotWindow &rec, const TraceNode *trace)
{
    std::set<int> rows;
    COLORREF colour = RGBColor(trace->color);
    for (int y = rec.plotTop + 1; y < rec.plotBottom; y++)
        for (int x = rec.plotLeft + 1; x < rec.plotRight; x++) {
            POINT p{x, y};
            ClientToScreen(rec.window, &p);
            if (plat_screen_color(p.x, p.y) == colour) rows.insert(y);
        }
    return rows;
}

} // namespace

// The reference is taken off every voltage, its own included: the input's
// sine, probed and then made the reference, is drawn as a flat line on zero,
// and the output as its difference from the input.
TEST_F(Probing, TheReferenceNodeIsDrawnOnZero)
{
    run();
    POINT inWire = MiddleOf(WireOn(in)), outWire = MiddleOf(WireOn(out));
    ProbeAt(inWire);
    ProbeAt(outWire, true);
    ProbeAt(inWire, false, true);
    PlotWindow &rec = Plots.WindowList[kTran];
    ASSERT_NE(rec.reference, nullptr);
    ASSERT_EQ(TraceNames(kTran), (std::vector<std::string>{NodeName(out), NodeName(in)}));
    // The cursor lines off, as the plot settings leave them, so that none
    // covers the zero line.
    rec.windowFlags &= ~(vmLineXa | vmLineXb | vmLineYa | vmLineYb);
    SelectPlotWindow(rec.window);
    PaintNow(rec.window);
    const TraceNode *outTrace = rec.traces, *inTrace = rec.traces->next;
    std::set<int> inRows = TraceRows(rec, inTrace), outRows = TraceRows(rec, outTrace);
    EXPECT_EQ(inRows, std::set<int>{(int)std::lround(PlotYPixel(rec, 0.0, inTrace->offsetY))})
        << "V(in) less itself lies on zero";
    EXPECT_GT(outRows.size(), 10u) << "V(out) less V(in) is no flat line";
    EXPECT_TRUE(plat_message_boxes().empty());
}

TEST_F(Probing, NoDataAndNothingHitAreTold)
{
    run();
    // The resistor's pin has no vector of its own.
    ObjListNode *r = DeviceOf("Resistor~");
    ASSERT_NE(r, nullptr);
    POINT tip = PinTip(r, 1);
    ProbeAt(OnPinLine(r, 1));
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_EQ(plat_message_boxes()[0].text, "No plot data collected\rfor the selected node.");
    EXPECT_EQ(Plots.WindowList[kTran].traces, nullptr);
    // A plain click on ground has no data either.
    ProbeAt(MiddleOf(WireOn(Sheet.GndNode)));
    EXPECT_EQ(plat_message_boxes().size(), 2u);
    // Nothing under the point: only a beep.
    int beeps = plat_beep_count();
    ProbeAt(POINT{tip.x, tip.y + 60});
    EXPECT_GT(plat_beep_count(), beeps);
    EXPECT_EQ(plat_message_boxes().size(), 2u);
}

/* ---------------------------------------------------------------------------
 * Saved with the circuit
 * ------------------------------------------------------------------------- */

TEST_F(Probing, SavedProbesViewsAndCursorsComeBackWithTheWaveforms)
{
    run();
    ProbeAt(MiddleOf(WireOn(out)));
    ProbeAt(MiddleOf(WireOn(in)), true);
    ProbeAt(OnPinLine(source, 2), true);        // a current, probed at its pin
    ProbeAt(MiddleOf(WireOn(in)), false, true); // the reference
    // A view zoomed and panned, a trace moved and the cursors placed, as
    // the plot's own mouse handling leaves them.
    PlotWindow &rec = Plots.WindowList[kTran];
    rec.zoomX = 400;
    rec.zoomY = 200;
    rec.panXFraction = 0.25;
    rec.panYFraction = 0.125;
    UpdatePanFromFractions(rec);
    rec.traces->offsetY = 12;
    rec.cursorXa.x = (rec.plotLeft + rec.plotRight) / 2;
    rec.cursorYb.y = (rec.plotTop + rec.plotBottom) / 2;
    rec.gridFlags |= gfGrid | gfBold;
    const std::vector<std::string> traces = TraceNames(kTran);
    const std::vector<int> colours = {rec.traces->color, rec.traces->next->color};
    const std::string reference = rec.reference ? rec.reference->v_name : "";
    const POINT xa = rec.cursorXa, yb = rec.cursorYb;
    const RECT place = [&] {
        RECT r;
        GetWindowRect(rec.window, &r);
        return r;
    }();
    EXPECT_EQ(reference, NodeName(in));
    PostMessage(App.MainhWnd, WM_COMMAND, 4006, 0); // Save
    plat_run_until_idle();
    ASSERT_TRUE(plat_message_boxes().empty());
    DeletePlotWindows();

    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, path.c_str()), "");
    plat_run_until_idle();
    PlotWindow &back = Plots.WindowList[kTran];
    ASSERT_TRUE(back.window);
    EXPECT_EQ(TraceNames(kTran), traces);
    ASSERT_NE(back.reference, nullptr);
    EXPECT_EQ(std::string(back.reference->v_name), reference);
    EXPECT_EQ(back.traces->color, colours[0]);
    EXPECT_EQ(back.traces->next->color, colours[1]);
    EXPECT_EQ(back.traces->offsetY, 12);
    EXPECT_EQ(back.zoomX, 400);
    EXPECT_EQ(back.zoomY, 200);
    EXPECT_DOUBLE_EQ(back.panXFraction, 0.25);
    EXPECT_DOUBLE_EQ(back.panYFraction, 0.125);
    EXPECT_EQ(back.gridFlags & (gfGrid | gfBold), gfGrid | gfBold);
    EXPECT_EQ(back.cursorXa.x, xa.x);
    EXPECT_EQ(back.cursorYb.y, yb.y);
    // The cursor values are those of their pixels in the restored view.
    EXPECT_DOUBLE_EQ(back.valueXa, PlotXValueAt(back, xa.x));
    EXPECT_DOUBLE_EQ(back.valueYb, PlotYValueAt(back, yb.y));
    RECT now;
    GetWindowRect(back.window, &now);
    EXPECT_EQ(now.left, place.left);
    EXPECT_EQ(now.bottom, place.bottom);
    EXPECT_FALSE(PlotWindowFlags(Trailer.WindowListShadow[0]) & (akRestorePending << 16));
    // Saved and opened once more, the traces come back again: the current
    // put back at its pin's tip stays a pin probe.
    PostMessage(App.MainhWnd, WM_COMMAND, 4006, 0);
    plat_run_until_idle();
    DeletePlotWindows();
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, path.c_str()), "");
    plat_run_until_idle();
    EXPECT_EQ(TraceNames(kTran), traces);
}

TEST_F(Probing, TheReferenceComesBackAndAProbeOnADeletedWireIsDropped)
{
    run();
    ProbeAt(MiddleOf(WireOn(out)));
    ProbeAt(MiddleOf(WireOn(in)), true);
    ProbeAt(MiddleOf(WireOn(in)), false, true);
    ASSERT_NE(Plots.WindowList[kTran].reference, nullptr);
    PostMessage(App.MainhWnd, WM_COMMAND, 4006, 0);
    plat_run_until_idle();
    DeletePlotWindows();
    // Opened without its results, so that a wire can go before the
    // waveforms are shown.
    std::filesystem::rename(dir + "/LOWPASS.RAW", dir + "/KEPT.RAW");
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, path.c_str()), "");
    plat_run_until_idle();
    std::filesystem::rename(dir + "/KEPT.RAW", dir + "/LOWPASS.RAW");
    WireOn(out)->flags |= ifDeleted;
    plat_clear_message_boxes();
    PostMessage(App.MainhWnd, WM_COMMAND, 4081, 0); // Waveforms
    plat_run_until_idle();
    EXPECT_TRUE(plat_message_boxes().empty());
    EXPECT_EQ(TraceNames(kTran), std::vector<std::string>{NodeName(in)});
    ASSERT_NE(Plots.WindowList[kTran].reference, nullptr);
    EXPECT_EQ(std::string(Plots.WindowList[kTran].reference->v_name), NodeName(in));
    int saved = 0;
    for (const ProbeNode *p = Trailer.WindowListShadow[kTran].probes; p; p = p->next)
        saved++;
    EXPECT_EQ(saved, 1) << "the probe on the deleted wire left the list";
}

TEST_F(Probing, TheShadowListKeepsWhatLiesOnAWireOrPin)
{
    run();
    ProbeAt(MiddleOf(WireOn(out)));
    ProbeAt(OnPinLine(source, 2), true);
    UpdateShadowList();
    const ProbeNode *p = Trailer.WindowListShadow[kTran].probes;
    ASSERT_NE(p, nullptr);
    // Newest first: the source's pin, then the wire.
    EXPECT_EQ(p->device, source);
    EXPECT_EQ(p->wire, nullptr);
    ASSERT_NE(p->next, nullptr);
    EXPECT_EQ(p->next->device, nullptr);
    EXPECT_EQ(p->next->wire, WireOn(out));
    EXPECT_EQ(p->next->next, nullptr);
    EXPECT_EQ(PlotWindowHandleWord(Trailer.WindowListShadow[kTran]) != 0, true);
    EXPECT_EQ(Trailer.WindowListShadow[5].probes, nullptr);
}

TEST_F(Probing, ALogYAxisAsksBeforeItGoesLinear)
{
    run();
    PlotWindow &rec = Plots.WindowList[kTran];
    rec.gridFlags = (int16_t)((rec.gridFlags | gfLogY) & ~gfNoLogY);
    // The sine goes below 0: No keeps the log axis and leaves the trace out.
    plat_answer_message_box("log scale", IDNO);
    ProbeAt(MiddleOf(WireOn(out)));
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_EQ(plat_message_boxes()[0].text,
              "Data cannot be displayed on a log scale.\nWould you like to change to a linear "
              "scale?");
    EXPECT_EQ(rec.traces, nullptr);
    EXPECT_TRUE(rec.gridFlags & gfLogY);
    // Yes: the axis goes linear and a log Y axis is barred.
    plat_answer_message_box("log scale", IDYES);
    ProbeAt(MiddleOf(WireOn(out)));
    EXPECT_EQ(TraceNames(kTran), std::vector<std::string>{NodeName(out)});
    EXPECT_EQ(rec.gridFlags & (gfLogY | gfNoLogY), gfNoLogY);
}

namespace {

// The extremes of the vectors of a window's plot, widened as a linear Y axis
// widens them.
std::pair<double, double> yRangeOf(const std::vector<std::string> &names, int index)
{
    double lo = 3.4e38, hi = -3.4e38;
    for (const std::string &name : names) {
        const dvec *v = FindPlotVariable(name.c_str(), index);
        EXPECT_NE(v, nullptr) << name;
        for (int i = 0; v && i < v->v_length; i++) {
            lo = std::min(lo, v->v_realdata[i]);
            hi = std::max(hi, v->v_realdata[i]);
        }
    }
    return {lo - (hi - lo) / 25, hi + (hi - lo) / 25};
}

} // namespace

// A window's Y cursors read in the scale of what its Y axis shows. A new
// window has no traces and its Y axis the X range (here time, milliseconds):
// its first trace puts the Y cursors at the ends of the trace's range, and
// taking its last trace away puts them on the X range again; the readouts
// say so.
TEST_F(Probing, TheYCursorsReadInTheirOwnAxisFromTheFirstTrace)
{
    run();
    PlotWindow &rec = Plots.WindowList[kTran];
    ASSERT_EQ(rec.traces, nullptr);
    const double lastTime = rec.xMax;
    ASSERT_GT(lastTime, 1e-4);
    ASSERT_LT(lastTime, 1e-2);
    POINT outWire = MiddleOf(WireOn(out));
    ProbeAt(outWire);
    ASSERT_EQ(TraceNames(kTran), std::vector<std::string>{NodeName(out)});
    auto [lo, hi] = yRangeOf({NodeName(out)}, kTran);
    EXPECT_GT(hi - lo, 0.1) << "volts, not seconds";
    EXPECT_DOUBLE_EQ(rec.valueYa, hi);
    EXPECT_DOUBLE_EQ(rec.valueYb, lo);
    RecordingDC dc;
    DrawCursorVal(kTran, dc.dc, 0, kCursorYa, 1, 0);
    char text[32];
    floatToEng((float)hi, text, 0);
    EXPECT_EQ(dc.record.texts, std::vector<std::string>{std::string("Ya:") + text});
    // Shift on the trace takes it away: the Y axis shows time again.
    ProbeAt(outWire, true);
    ASSERT_TRUE(TraceNames(kTran).empty());
    EXPECT_DOUBLE_EQ(rec.yMax, lastTime * 26 / 25) << "the X range, widened as a Y axis is";
    EXPECT_DOUBLE_EQ(rec.valueYa, rec.yMax);
    EXPECT_DOUBLE_EQ(rec.valueYb, rec.yMin);
    EXPECT_TRUE(plat_message_boxes().empty());
}

TEST_F(Probing, ANewRunPutsTheProbesIntoItsWindows)
{
    run();
    ProbeAt(MiddleOf(WireOn(out)));
    ProbeAt(OnPinLine(source, 2), true);
    current(kAc);
    ProbeAt(MiddleOf(WireOn(in)));
    // Run hides the plots; after a change the next Run simulates again:
    // the windows are made anew and take the probes they had.
    PostMessage(App.MainhWnd, WM_COMMAND, 4079, 0);
    plat_run_until_idle();
    ASSERT_FALSE(Settings.AnalogWaves);
    SaveDeviceData(cap, "2u", nullptr, nullptr, nullptr, nullptr);
    IndicateChange();
    std::filesystem::remove(dir + "/LOWPASS.RAW");
    PostMessage(App.MainhWnd, WM_COMMAND, 4079, 0);
    plat_run_until_idle();
    ASSERT_TRUE(std::filesystem::exists(dir + "/LOWPASS.RAW")) << "simulated again";
    ASSERT_TRUE(Settings.AnalogWaves);
    ASSERT_TRUE(Plots.WindowList[kTran].window);
    EXPECT_EQ(TraceNames(kTran), (std::vector<std::string>{"v1#branch", NodeName(out)}));
    EXPECT_EQ(TraceNames(kAc), std::vector<std::string>{NodeName(in)});
    EXPECT_EQ(TraceNames(kOp), std::vector<std::string>{NodeName(in)});
    EXPECT_TRUE(plat_message_boxes().empty());
    // The current window's marks are on the sheet.
    int index = Session.PlotWindowIndex;
    ASSERT_GE(index, 0);
    for (const TraceNode *t = Plots.WindowList[index].traces; t; t = t->next)
        EXPECT_TRUE(ColourNear(POINT{t->sheetX, t->sheetY}, t->color)) << t->name;
}

// A run with an analysis added since the last (a DC sweep of the source):
// the windows of the analyses run before take their probes again, the new
// window takes the saved probes too (it is not empty), and the marks of the
// current window's probes are on the sheet.
TEST_F(Probing, ARunWithANewAnalysisKeepsTheMarksAndGivesItTheProbes)
{
    run();
    ProbeAt(MiddleOf(WireOn(out)));
    ProbeAt(MiddleOf(WireOn(in)), true);
    const std::vector<std::string> probed{NodeName(in), NodeName(out)}; // the newest first
    ASSERT_EQ(TraceNames(kTran), probed);
    PostMessage(App.MainhWnd, WM_COMMAND, 4079, 0); // the plots hidden
    plat_run_until_idle();
    ASSERT_FALSE(Settings.AnalogWaves);
    // The DC sweep of V1 from 0 to 5 in steps of 0.5, as Analog Analyses
    // sets it.
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    SetAnalysisWord(a, afAnalyses, AnalysisWord(a, afAnalyses) | amDcSweep);
    SetAnalysisSource(a, afDcSource1, "V1");
    SetAnalysisValue(a, afDcStart1, 0);
    SetAnalysisValue(a, afDcStop1, 5);
    SetAnalysisValue(a, afDcStep1, 0.5f);
    IndicateChange();
    PostMessage(App.MainhWnd, WM_COMMAND, 4079, 0);
    plat_run_until_idle();
    ASSERT_TRUE(Settings.AnalogWaves);
    int tran = WindowTitled("Transient Analysis"), dc = WindowTitled("DC Analysis");
    ASSERT_GE(tran, 0);
    ASSERT_GE(dc, 0) << "the DC sweep has its window";
    EXPECT_EQ(TraceNames(tran), probed);
    EXPECT_EQ(TraceNames(dc), probed) << "the new window shows the saved probes";
    EXPECT_TRUE(plat_message_boxes().empty());
    int index = Session.PlotWindowIndex;
    ASSERT_GE(index, 0);
    ASSERT_TRUE(Plots.WindowList[index].traces) << "the current window plots the probes";
    for (const TraceNode *t = Plots.WindowList[index].traces; t; t = t->next)
        EXPECT_TRUE(ColourNear(POINT{t->sheetX, t->sheetY}, t->color)) << t->name;
}

namespace {

int ncActivations;
WNDPROC plotProc;

LRESULT CountNcActivate(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_NCACTIVATE && wp == 1) ncActivations++;
    return CallWindowProc(plotProc, w, m, wp, lp);
}

} // namespace

TEST_F(Probing, TakingAToolReactivatesOnlyTheOperatingPointWindow)
{
    run();
    // The operating-point window is an owned pop-up that loses its active
    // caption when a tool is taken; a child plot window keeps its own.
    for (int index : {kOp, kTran}) {
        HWND plot = Plots.WindowList[index].window;
        ASSERT_NE(plot, nullptr);
        current(index);
        plotProc = (WNDPROC)SetWindowLong(plot, GWL_WNDPROC, (LONG_PTR)CountNcActivate);
        ncActivations = 0;
        PostMessage(App.MainhWnd, WM_COMMAND, 4060, 0); // the arrow tool
        plat_run_until_idle();
        SetWindowLong(plot, GWL_WNDPROC, (LONG_PTR)plotProc);
        EXPECT_EQ(ncActivations, index == kOp ? 1 : 0) << "window " << index;
    }
}
