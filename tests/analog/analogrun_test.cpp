// The analog run end to end in the editor: an RC low-pass placed and wired by
// posted mouse input, run in analog mode with the simulator the build made,
// and its transient read back from the raw file.
#include "../adialogs/dlginput.h"
#include "../app/appfix.h"
#include "../schematic/sheetfix.h"

#include "analog/analysis.h"
#include "analog/results.h"
#include "plot/meterdlg.h"
#include "plot/probe.h"
#include "plot/plotrec.h"
#include "plot/rawread.h"
#include "app/app.h"
#include "app/commands.h"
#include "digital/simctl.h"
#include "model/cirfile.h"
#include "model/devdata.h"
#include "model/fileio.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

class AnalogRunByMouse : public StartedEditor {
protected:
    void SetUp() override
    {
        StartedEditor::SetUp();
        const char *path = std::getenv("PATH");
        savedPath = path ? path : "";
        // The program folder holds the simulator beside the editor.
        setenv("PATH", (PKG_BINARY_DIR "/bin:" + savedPath).c_str(), 1);
        plat_clock_virtual(1000, 1);
    }
    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        StartedEditor::TearDown();
    }

    void Click(POINT p)
    {
        MouseToView(p);
        MouseClick();
    }
    static void Later(int ms) { plat_clock_advance(ms); }
    // A command chosen as the menus and the toolbar send it.
    static void Command(int id)
    {
        PostMessage(App.MainhWnd, WM_COMMAND, (WPARAM)id, 0);
        Pump();
    }
    static void Pump() { plat_run_until_idle(); }
    // A file's whole text; empty when it cannot be read.
    static std::string fileText(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The library menu item of a device, by its name less its "~".
    static int MenuId(const char *name)
    {
        for (int id = 1; id < 1000; id++) {
            char text[40] = "";
            if (GetMenuString(App.hMainMenu, (UINT)id, text, sizeof text, MF_BYCOMMAND) > 0 &&
                std::strcmp(text + 1, name) == 0)
                return id;
        }
        ADD_FAILURE() << name << " has no menu item";
        return 0;
    }
    // Chooses a device from its library menu and clicks where it goes; the
    // device placed.
    ObjListNode *PlaceByMouse(const char *name, POINT at)
    {
        ObjListNode *before = Circuit.ObjListHead->next;
        PostMessage(App.MainhWnd, WM_COMMAND, (WPARAM)MenuId(name), 0);
        Later(1000);
        Click(at);
        Pump();
        ObjListNode *placed = Circuit.ObjListHead->next;
        EXPECT_NE(placed, before) << name;
        return placed;
    }
    // A wire drawn with the Wire tool: a click on one pin tip, a click at
    // each corner, a double-click on the other tip.
    void WireByMouse(POINT from, std::vector<POINT> corners, POINT to)
    {
        Click(from);
        for (POINT c : corners) {
            Later(300);
            MouseToView(c);
            Later(300);
            MouseClick();
        }
        Later(300);
        MouseToView(to);
        Later(300);
        Click(to);
        Later(50);
        MouseClick();
        Pump();
        Later(1000);
    }

    // A multimeter placed from its library menu, its dialog answered: an
    // ammeter or a voltmeter measuring the operating point.
    ObjListNode *PlaceMeter(bool current, POINT at)
    {
        Script({[current](HWND dialog) {
                    ::Click(dialog, current ? kCurrent : kVoltage);
                    ::Click(dialog, kOp);
                },
                [](HWND dialog) { ::Click(dialog, IDOK); }});
        ObjListNode *meter = PlaceByMouse("Multimeter", at);
        plat_set_modal_hook(nullptr);
        return meter;
    }
    // A Run of the circuit as changed, which shows no box.
    static void RunAfresh()
    {
        IndicateChange();
        plat_clear_message_boxes();
        if (DigitalRun.simRunning) Command(4079); // Run: the plots shown are put away
        Command(4079);                            // Run
        for (const PlatMessageBoxRecord &m : plat_message_boxes())
            ADD_FAILURE() << m.caption << ": " << m.text;
    }
    // The analysis record as a circuit file brings it: the operating point.
    static void OperatingPointOnly() { Trailer.CircuitAnalysis.image[0] = 1; }
    std::string ReadNetlist(const char *name)
    {
        std::string text;
        std::FILE *f = std::fopen((dir + "/" + name).c_str(), "rb");
        if (!f) return text;
        char buffer[4096];
        text.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
        return text;
    }
    // The eight characters a meter shows.
    static std::string Reading(const ObjListNode *meter)
    {
        std::string text;
        for (int i = 0; i < 8; i++)
            text += (char)meter->pins[mwReading + i];
        return text;
    }

    // The divider of the reports: 10 V through an ammeter and R1, R2, R3 of
    // 1k in series to ground, a voltmeter across R3 (node B), placed and
    // wired by mouse as the circuit of file, with the operating point and a
    // transient of 1 ms in steps of 10 us, in analog mode.
    struct Divider {
        ObjListNode *v, *am, *r1, *r2, *r3, *vm;
    };
    Divider PlaceDivider(const char *file)
    {
        SetReplyPath(&Files.FileName, (dir + "/" + file).c_str());
        Divider d;
        d.v = PlaceByMouse("DC Volts", POINT{100, 200});
        d.am = PlaceMeter(true, POINT{180, 60});
        d.r1 = PlaceByMouse("Resistor", POINT{320, 100});
        d.r2 = PlaceByMouse("Resistor", POINT{440, 100});
        d.r3 = PlaceByMouse("Resistor", POINT{560, 100});
        d.vm = PlaceMeter(false, POINT{500, 260});
        ObjListNode *g1 = PlaceByMouse("Ground", POINT{100, 300});
        ObjListNode *g2 = PlaceByMouse("Ground", POINT{680, 200});
        ObjListNode *g3 = PlaceByMouse("Ground", POINT{540, 400});
        SaveDeviceData(d.v, "10", nullptr, nullptr, nullptr, nullptr);
        Command(4061); // the Wire tool
        POINT vPlus = PinTip(d.v, 1), amIn = PinTip(d.am, 1), amOut = PinTip(d.am, 4);
        POINT r1In = PinTip(d.r1, 1), r2In = PinTip(d.r2, 1), r3In = PinTip(d.r3, 1);
        POINT r3Out = PinTip(d.r3, 2), vmIn = PinTip(d.vm, 1), vmOut = PinTip(d.vm, 4);
        WireByMouse(vPlus, {POINT{vPlus.x, amIn.y}}, amIn);
        WireByMouse(amOut, {POINT{amOut.x + 20, amOut.y}, POINT{amOut.x + 20, r1In.y}}, r1In);
        WireByMouse(PinTip(d.r1, 2), {}, r2In);
        WireByMouse(PinTip(d.r2, 2), {}, r3In);
        WireByMouse(r3Out, {POINT{PinTip(g2, 1).x, r3Out.y}}, PinTip(g2, 1));
        WireByMouse(vmIn, {POINT{vmIn.x, r3In.y + 40}, POINT{r3In.x, r3In.y + 40}}, r3In);
        WireByMouse(
            vmOut,
            {POINT{vmOut.x, PinTip(g3, 1).y - 20}, POINT{PinTip(g3, 1).x, PinTip(g3, 1).y - 20}},
            PinTip(g3, 1));
        WireByMouse(PinTip(d.v, 2), {}, PinTip(g1, 1));
        Command(4060); // the Arrow tool
        AnalysisSettings &a = Trailer.CircuitAnalysis;
        SetAnalysisWord(a, afAnalyses, amOperatingPoint | amTransient);
        SetAnalysisValue(a, afTranStop, 1e-3f);
        SetAnalysisValue(a, afTranStep, 10e-6f);
        SetAnalysisValue(a, afTranMaxStep, 10e-6f);
        Command(cmdSimMode);
        EXPECT_TRUE(Settings.fAnalogMode);
        return d;
    }
    // Run with the plots shown put away first; no box may come.
    static void Run()
    {
        plat_clear_message_boxes();
        if (DigitalRun.simRunning) Command(4079); // Run: the plots shown are put away
        Command(4079);                            // Run
        for (const PlatMessageBoxRecord &m : plat_message_boxes())
            ADD_FAILURE() << m.caption << ": " << m.text;
        plat_clear_message_boxes();
    }
    // The probe tool on a sheet point with the results as they stand: the
    // boxes shown, and the traces of every plot window after.
    std::vector<std::string> Probe(POINT at)
    {
        Command(4066);
        plat_clear_message_boxes();
        plat_answer_message_box("", IDOK);
        Click(at);
        Pump();
        std::vector<std::string> seen;
        for (const PlatMessageBoxRecord &m : plat_message_boxes())
            seen.push_back(m.caption + ": " + m.text);
        for (const PlotWindow &w : Plots.WindowList)
            for (const TraceNode *t = w.traces; t; t = t->next)
                seen.push_back(std::string("trace ") + t->name);
        Command(4060);
        return seen;
    }
    // A resistor's value given in Edit Device Data, the resistor selected
    // first (the plot windows shown may lie over it).
    static void SetValue(ObjListNode *r, const char *value)
    {
        Command(4060);
        DeselectActiveItems();
        SelectObjects(r);
        Script({[value](HWND dialog) {
            Type(dialog, 10173, value);
            ::Click(dialog, IDOK);
        }});
        Command(4036);
        plat_set_modal_hook(nullptr);
        ASSERT_STREQ(GetDeviceLabel(r), value);
    }
    // A meter's mode chosen in its own dialog (kOp, kDc), the meter selected.
    static void SetMode(ObjListNode *meter, int mode)
    {
        DeselectActiveItems();
        SelectObjects(meter);
        Script({[mode](HWND dialog) {
            ::Click(dialog, mode);
            ::Click(dialog, IDOK);
        }});
        Command(4040);
        plat_set_modal_hook(nullptr);
    }
    static const std::vector<std::string> &Refused()
    {
        static const std::vector<std::string> refused{
            "ALERT: The circuit has changed since\rthe last time it was simulated.\r\rSave the "
            "circuit and run the\rsimulation to see valid data."};
        return refused;
    }
    // The runs of the simulator: a script first on PATH counts them and
    // hands over to the simulator the build made.
    void CountRuns()
    {
        std::filesystem::create_directories(dir + "/counting");
        std::string script = dir + "/counting/simana";
        std::ofstream(script) << "#!/bin/sh\necho run >> '" << dir << "/runs.txt'\nexec '"
                              << PKG_BINARY_DIR << "/bin/simana' \"$@\"\n";
        chmod(script.c_str(), 0755);
        setenv("PATH", (dir + "/counting:" + PKG_BINARY_DIR + "/bin:" + savedPath).c_str(), 1);
    }
    int Runs()
    {
        std::string text = fileText(dir + "/runs.txt");
        return (int)std::count(text.begin(), text.end(), '\n');
    }

    static constexpr int kAc = 10573, kOp = 10575, kDc = 10574, kVoltage = 10268, kCurrent = 10269;
    std::string savedPath;
};

const dvec *Vec(const plot *p, const std::string &name)
{
    for (const dvec *v = p->pl_dvecs; v; v = v->v_next)
        if (name == v->v_name) return v;
    return nullptr;
}

TEST_F(AnalogRunByMouse, LowPassStepReachesItsTimeConstantValue)
{
    SetReplyPath(&Files.FileName, (dir + "/LOWPASS.CIR").c_str());
    // A 5 V source, 1k and 1u (a time constant of 1 ms) and two grounds.
    ObjListNode *v = PlaceByMouse("DC Volts", POINT{100, 200});
    ObjListNode *r = PlaceByMouse("Resistor", POINT{200, 100});
    ObjListNode *c = PlaceByMouse("Capacitor", POINT{300, 100});
    ObjListNode *g1 = PlaceByMouse("Ground", POINT{100, 300});
    ObjListNode *g2 = PlaceByMouse("Ground", POINT{400, 200});
    ASSERT_EQ(v->type, 197);
    ASSERT_EQ(g2->type, dtGround);
    Command(4061); // the Wire tool
    POINT vPlus = PinTip(v, 1), vMinus = PinTip(v, 2), rIn = PinTip(r, 1), rOut = PinTip(r, 2);
    POINT cIn = PinTip(c, 1), cOut = PinTip(c, 2);
    WireByMouse(vPlus, {POINT{vPlus.x, rIn.y}}, rIn);
    WireByMouse(rOut, {}, cIn);
    WireByMouse(cOut, {POINT{PinTip(g2, 1).x, cOut.y}}, PinTip(g2, 1));
    WireByMouse(vMinus, {}, PinTip(g1, 1));
    int wires = 0;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        wires++;
    ASSERT_EQ(wires, 4);
    Command(4060); // the Arrow tool

    // The record is set as a circuit file brings it, not through the
    // analyses dialog, with the transient starting from zero charge (UIC)
    // so that the source's 5 V arrive as a step.
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    auto putF32 = [&](int at, float value) { std::memcpy(a.image + at, &value, 4); };
    a.image[0] = 1 | 16; // operating point and transient
    a.image[2] = 2;      // UIC
    putF32(110, 0);
    putF32(114, 5e-3f);
    putF32(118, 10e-6f);
    putF32(122, 10e-6f);

    Command(cmdSimMode);
    ASSERT_TRUE(Settings.fAnalogMode);
    Command(4079); // Run
    for (const PlatMessageBoxRecord &m : plat_message_boxes())
        ADD_FAILURE() << m.caption << ": " << m.text;
    ASSERT_TRUE(std::filesystem::exists(dir + "/LOWPASS.NET"));
    std::string netlist = fileText(dir + "/LOWPASS.NET");
    // Placed devices come first in the list, newest first; automatic
    // designation numbered them; the grounds write nothing.
    std::string in = std::to_string(v->pins[1]), outNode = std::to_string(c->pins[1]);
    EXPECT_EQ(r->pins[2], c->pins[1]);
    EXPECT_EQ(netlist, "*Zirov netlist for Circuit: " + dir +
                           "/LOWPASS.CIR\r\n"
                           "C1 " +
                           outNode +
                           " 0 1u\r\n"
                           "R1 " +
                           in + " " + outNode +
                           " 1k\r\n"
                           "V1 " +
                           in +
                           " 0 DC 5\r\n"
                           "\r\n* Selected Circuit Analyses :\r\n"
                           ".OP\r\n"
                           ".TRAN 10u 5m 0 10u UIC\r\n"
                           ".END\r\n");
    EXPECT_TRUE(std::filesystem::exists(dir + "/LOWPASS.RAW"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/LOWPASS.ERR")) << "a clean run";
    EXPECT_TRUE(AnalogResultsCurrent());

    // The plots wait in the plot list for the plot windows.
    ASSERT_NE(Plots.tPlot, nullptr);
    const plot *tran = Plots.tPlot;
    ASSERT_STREQ(tran->pl_name, "Transient Analysis");
    ASSERT_NE(tran->pl_next, nullptr);
    EXPECT_STREQ(tran->pl_next->pl_name, "Operating Point");
    const dvec *t = tran->pl_scale;
    const dvec *out = Vec(tran, "V(" + outNode + ")");
    ASSERT_NE(out, nullptr);
    ASSERT_GT(t->v_length, 100);
    double at = NAN;
    for (int i = 1; i < t->v_length; i++)
        if (t->v_realdata[i] >= 1e-3) {
            double t0 = t->v_realdata[i - 1], t1 = t->v_realdata[i];
            at = out->v_realdata[i - 1] +
                 (out->v_realdata[i] - out->v_realdata[i - 1]) * (1e-3 - t0) / (t1 - t0);
            break;
        }
    EXPECT_NEAR(at / 5, 1 - std::exp(-1.0), 1e-3);
}

TEST_F(AnalogRunByMouse, AFirstRunAsksForTheDefaultOperatingPointAndTransient)
{
    // A generator placed from the menus (a 1 V sine of 1 kHz) across 1k,
    // run with every analysis off, as a circuit starts: Run asks whether to
    // save the netlist with the default operating point and transient.
    SetReplyPath(&Files.FileName, (dir + "/FIRST.CIR").c_str());
    ASSERT_EQ(AnalysisWord(Trailer.CircuitAnalysis, afAnalyses), 0);
    ObjListNode *gen = PlaceByMouse("Signal Gen", POINT{100, 200});
    ObjListNode *r = PlaceByMouse("Resistor", POINT{200, 100});
    ObjListNode *g1 = PlaceByMouse("Ground", POINT{100, 300});
    ObjListNode *g2 = PlaceByMouse("Ground", POINT{300, 200});
    Command(4061);
    POINT plus = PinTip(gen, 1), rIn = PinTip(r, 1), rOut = PinTip(r, 2);
    WireByMouse(plus, {POINT{plus.x, rIn.y}}, rIn);
    WireByMouse(rOut, {POINT{PinTip(g2, 1).x, rOut.y}}, PinTip(g2, 1));
    WireByMouse(PinTip(gen, 2), {}, PinTip(g1, 1));
    Command(4060);
    Command(cmdSimMode);
    ASSERT_TRUE(Settings.fAnalogMode);

    // Cancel: nothing is written or run, nothing is stored.
    plat_answer_message_box("No analysis has been selected", IDCANCEL);
    Command(4079);
    EXPECT_FALSE(std::filesystem::exists(dir + "/FIRST.NET"));
    EXPECT_EQ(AnalysisWord(Trailer.CircuitAnalysis, afAnalyses), 0);

    // No: the netlist goes without analyses; the simulator runs none and
    // says so ("no analysis was run"), and the run offers its messages.
    plat_clear_message_boxes();
    plat_answer_message_box("No analysis has been selected", IDNO);
    Command(4079);
    ASSERT_EQ(plat_message_boxes().size(), 2u);
    EXPECT_NE(plat_message_boxes()[1].text.find("errors occured\rduring simulation"),
              std::string::npos);
    std::string errors = fileText(dir + "/FIRST.ERR");
    EXPECT_NE(errors.find("no analysis was run"), std::string::npos) << errors;
    EXPECT_EQ(Plots.tPlot, nullptr);
    EXPECT_EQ(AnalysisWord(Trailer.CircuitAnalysis, afAnalyses), 0);

    // Yes: the circuit keeps the operating point and a transient of five
    // periods of its slowest generator (steps of 1/40 period: 25u to 5m),
    // and both run; the AC sweep stays off.
    plat_clear_message_boxes();
    plat_answer_message_box("No analysis has been selected", IDYES);
    Command(4079);
    std::vector<PlatMessageBoxRecord> shown = plat_message_boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("default\rop and transient"), std::string::npos);
    EXPECT_EQ(AnalysisWord(Trailer.CircuitAnalysis, afAnalyses), amOperatingPoint | amTransient);
    ASSERT_TRUE(std::filesystem::exists(dir + "/FIRST.NET"));
    std::string netlist = fileText(dir + "/FIRST.NET");
    EXPECT_NE(netlist.find("\r\n* Selected Circuit Analyses :\r\n.OP\r\n.TRAN 25u 5m 0 25u\r\n"
                           ".END\r\n"),
              std::string::npos)
        << netlist;
    ASSERT_NE(Plots.tPlot, nullptr);
    std::vector<std::string> plots;
    for (const plot *p = Plots.tPlot; p; p = p->pl_next)
        plots.push_back(p->pl_name);
    EXPECT_EQ(plots, (std::vector<std::string>{"Transient Analysis", "Operating Point"}));
    EXPECT_GT(NumPlotWindows(), 0);
}

TEST_F(AnalogRunByMouse, MetersMeasureInTheCircuitTheyStandIn)
{
    SetReplyPath(&Files.FileName, (dir + "/METERS.CIR").c_str());
    // V1 10 V, R1 1k, an ammeter and R2 4k in series to ground, a voltmeter
    // across R2.
    ObjListNode *v = PlaceByMouse("DC Volts", POINT{100, 200});
    ObjListNode *r1 = PlaceByMouse("Resistor", POINT{200, 100});
    ObjListNode *am = PlaceMeter(true, POINT{320, 60});
    ObjListNode *r2 = PlaceByMouse("Resistor", POINT{460, 100});
    ObjListNode *vm = PlaceMeter(false, POINT{560, 240});
    ObjListNode *g1 = PlaceByMouse("Ground", POINT{100, 300});
    ObjListNode *g2 = PlaceByMouse("Ground", POINT{520, 200});
    ObjListNode *g3 = PlaceByMouse("Ground", POINT{600, 340});
    ASSERT_EQ(am->type, dtMultimeter);
    ASSERT_EQ(vm->type, dtMultimeter);
    EXPECT_FALSE(am->flags & ifNoNetlist);
    SaveDeviceData(v, "10", nullptr, nullptr, nullptr, nullptr);
    SaveDeviceData(r2, "4k", nullptr, nullptr, nullptr, nullptr);
    Command(4061); // the Wire tool
    POINT vPlus = PinTip(v, 1), r1In = PinTip(r1, 1), r1Out = PinTip(r1, 2);
    POINT amIn = PinTip(am, 1), amOut = PinTip(am, 4), r2In = PinTip(r2, 1), r2Out = PinTip(r2, 2);
    POINT vmIn = PinTip(vm, 1), vmOut = PinTip(vm, 4);
    WireByMouse(vPlus, {POINT{vPlus.x, r1In.y}}, r1In);
    WireByMouse(r1Out, {POINT{r1Out.x, amIn.y}}, amIn);
    WireByMouse(amOut, {POINT{amOut.x + 20, amOut.y}, POINT{amOut.x + 20, r2In.y}}, r2In);
    WireByMouse(r2Out, {POINT{PinTip(g2, 1).x, r2Out.y}}, PinTip(g2, 1));
    WireByMouse(
        vmIn,
        {POINT{vmIn.x, vmIn.y + 30}, POINT{r2In.x - 10, vmIn.y + 30}, POINT{r2In.x - 10, r2In.y}},
        r2In);
    WireByMouse(
        vmOut, {POINT{vmOut.x, PinTip(g3, 1).y - 20}, POINT{PinTip(g3, 1).x, PinTip(g3, 1).y - 20}},
        PinTip(g3, 1));
    WireByMouse(PinTip(v, 2), {}, PinTip(g1, 1));
    Command(4060); // the Arrow tool
    OperatingPointOnly();
    Command(cmdSimMode);
    ASSERT_TRUE(Settings.fAnalogMode);
    Command(4079); // Run
    for (const PlatMessageBoxRecord &m : plat_message_boxes())
        ADD_FAILURE() << m.caption << ": " << m.text;
    EXPECT_EQ(r1->pins[2], am->pins[1]);
    EXPECT_EQ(am->pins[4], r2->pins[1]);
    EXPECT_EQ(vm->pins[1], r2->pins[1]);
    EXPECT_EQ(vm->pins[4], Sheet.GndNode);
    EXPECT_EQ(r2->pins[2], Sheet.GndNode);

    // The meters' own cards: the voltmeter's 1 Meg across its probes, the
    // ammeter's three cards in series through its inner nodes.
    std::string netlist = ReadNetlist("METERS.NET");
    auto node = [](const ObjListNode *d, int pin) { return std::to_string(d->pins[pin]); };
    std::string voltmeter = "R0m1 " + node(vm, 1) + " 0 1.000Meg\r\n";
    std::string ammeter = "R1V0m1 " + node(am, 1) + " " + node(am, 2) + " 1.000m\r\n" + "V0m1 " +
                          node(am, 2) + " " + node(am, 3) + " DC 0\r\n" + "R2V0m1 " + node(am, 3) +
                          " " + node(am, 4) + " 1E-6\r\n";
    EXPECT_NE(netlist.find("\r\n" + voltmeter), std::string::npos) << netlist;
    EXPECT_NE(netlist.find("\r\n" + ammeter), std::string::npos) << netlist;

    // By hand: R2 || 1 Meg = 3984.064 ohms, in series with 1k and the
    // ammeter's 1.000001 m: 10 V / 4984.065 ohms = 2.006394 mA, and across
    // R2 7.993604 V.
    EXPECT_EQ(Reading(am), " 2.006mA");
    EXPECT_EQ(Reading(vm), " 7.994V ");
    ASSERT_NE(Plots.tPlot, nullptr);
    const plot *op = Plots.tPlot;
    const dvec *current = Vec(op, "v0m1#branch"), *across = Vec(op, "V(" + node(vm, 1) + ")");
    ASSERT_NE(current, nullptr);
    ASSERT_NE(across, nullptr);
    EXPECT_NEAR(current->v_realdata[0], 2.006394e-3, 1e-9);
    EXPECT_NEAR(across->v_realdata[0], 7.993604, 1e-5);

    // A circuit saved with its meters flagged to be left out of the netlist
    // opens with them taking part, and they read the same.
    am->flags |= ifNoNetlist;
    vm->flags |= ifNoNetlist;
    ASSERT_EQ(SaveHeaderCircuit(), "");
    for (const char *results : {"/METERS.NET", "/METERS.RAW"})
        std::remove((dir + results).c_str());
    DeletePlotWindows(); // as Open puts away the results of the circuit it replaces
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, (dir + "/METERS.CIR").c_str()), "");
    std::vector<ObjListNode *> meters;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->type == dtMultimeter) meters.push_back(d);
    ASSERT_EQ(meters.size(), 2u);
    for (ObjListNode *d : meters)
        EXPECT_FALSE(d->flags & ifNoNetlist);
    plat_clear_message_boxes();
    Command(4079); // Run
    for (const PlatMessageBoxRecord &m : plat_message_boxes())
        ADD_FAILURE() << m.caption << ": " << m.text;
    EXPECT_NE(ReadNetlist("METERS.NET").find("\r\n" + ammeter), std::string::npos);
    for (ObjListNode *d : meters)
        EXPECT_EQ(Reading(d), d->s.zirovPrefix == 'V' ? " 2.006mA" : " 7.994V ");
}

// The divider of the report: 10 V through an ammeter and R1, R2, R3 of 1k in
// series to ground, a voltmeter across R3 (node B), run for its operating
// point and a short transient. Once the circuit changes after a run, its
// meters and probes show nothing of that run, with or without the meter's
// dialog, after a new value as after new wires; a fresh run reads the
// circuit as it is.
TEST_F(AnalogRunByMouse, AfterAChangeMetersAndProbesShowNothingOfTheEarlierRun)
{
    auto [v, am, r1, r2, r3, vm] = PlaceDivider("DIVIDER.CIR");
    POINT r2In = PinTip(r2, 1), r3In = PinTip(r3, 1);
    Run();
    ASSERT_EQ(vm->pins[1], r3->pins[1]) << "the voltmeter on node B";
    ASSERT_EQ(vm->pins[4], Sheet.GndNode);
    ASSERT_EQ(am->pins[4], r1->pins[1]);
    // By hand: R3 || 1 Meg = 999.001 ohms; with R1, R2 and the ammeter's
    // 1.000001 m the loop has 2999.002 ohms: 3.334443 mA, and B at 3.331111 V.
    EXPECT_EQ(Reading(am), " 3.334mA");
    EXPECT_EQ(Reading(vm), " 3.331V ");

    // F10 puts the results away; R2 becomes 4k in Edit Device Data. The
    // meters show no reading of the run of 1k, and the probe finds nothing
    // in it.
    Command(4079);
    ASSERT_FALSE(DigitalRun.simRunning);
    Click(POINT{(PinTip(r2, 1).x + PinTip(r2, 2).x) / 2, PinTip(r2, 1).y});
    Pump();
    ASSERT_TRUE(r2->flags & ifSelected);
    SetValue(r2, "4k");
    EXPECT_EQ(Reading(am), "        ");
    EXPECT_EQ(Reading(vm), "        ");
    POINT r2r3 = POINT{(PinTip(r2, 2).x + r3In.x) / 2, r3In.y};
    EXPECT_EQ(Probe(r2r3), Refused());
    // A fresh run reads the circuit of 4k: 5999.002 ohms in the loop,
    // 1.666944 mA, B at 1.665279 V.
    Run();
    EXPECT_EQ(Reading(am), " 1.667mA");
    EXPECT_EQ(Reading(vm), " 1.665V ");

    // F10 again, and R4 of 1k from A (between R1 and R2) to ground placed
    // and wired with the mouse: Reset numbers the nets anew, and B takes the
    // number A had in the run.
    Command(4079);
    const int16_t oldA = r1->pins[2], oldB = r3->pins[1];
    ObjListNode *r4 = PlaceByMouse("Resistor", POINT{760, 200});
    ObjListNode *g4 = PlaceByMouse("Ground", POINT{860, 300});
    Command(4061); // the Wire tool
    POINT r4In = PinTip(r4, 1), r4Out = PinTip(r4, 2);
    WireByMouse(
        r4In,
        {POINT{r4In.x - 20, r4In.y}, POINT{r4In.x - 20, r2In.y - 50}, POINT{r2In.x, r2In.y - 50}},
        r2In);
    WireByMouse(r4Out, {POINT{PinTip(g4, 1).x, r4Out.y}}, PinTip(g4, 1));
    Command(4060);     // the Arrow tool
    Command(cmdReset); // Reset Simulation numbers the nets
    ASSERT_EQ(View.YOffset, 0);
    ASSERT_EQ(r4->pins[1], r2->pins[1]);
    ASSERT_NE(vm->pins[1], oldB);
    EXPECT_EQ(vm->pins[1], oldA) << "as in the report";
    // The voltmeter made DC in its dialog reads nothing of the run before R4;
    // nor does a probe on R4's wire.
    SetMode(vm, kDc);
    ASSERT_EQ(vm->pins[mwMode], 1);
    EXPECT_EQ(Reading(vm), "        ");
    EXPECT_EQ(Reading(am), "        ");
    EXPECT_EQ(Probe(POINT{r4In.x - 20, (r4In.y + r2In.y) / 2}), Refused());
    // A fresh run: R2 and R3 || 1 Meg (4999.001 ohms) || R4 = 833.361 ohms,
    // 1833.362 in the loop: 5.454625 mA, A at 4.545369 V and B at 0.908347 V,
    // the mean of a flat transient.
    Run();
    EXPECT_EQ(Reading(am), " 5.455mA");
    EXPECT_EQ(Reading(vm), " 908.3mV");
    // Probing reads this run again.
    std::vector<std::string> probed = Probe(r2r3);
    EXPECT_NE(
        std::find(probed.begin(), probed.end(), "trace V(" + std::to_string(vm->pins[1]) + ")"),
        probed.end());
}

namespace {

// The caption of a plot window.
std::string CaptionOf(HWND window)
{
    char text[192] = "";
    GetWindowText(window, text, sizeof text);
    return text;
}

// The captions of the plot windows that are shown or hidden, in record order.
std::vector<std::string> PlotCaptions()
{
    std::vector<std::string> captions;
    for (const PlotWindow &w : Plots.WindowList)
        if (w.window) captions.push_back(CaptionOf(w.window));
    return captions;
}

bool AllMarked(const std::vector<std::string> &captions, bool marked)
{
    const std::string mark = " - earlier circuit";
    return !captions.empty() && std::all_of(captions.begin(), captions.end(), [&](auto &c) {
        return (c.size() > mark.size() && c.ends_with(mark)) == marked;
    });
}

} // namespace

// The divider saved, then R2 of 2k run and the circuit saved again. R2 of
// 4k after that save brings the change counter back to its value at the
// run, yet the results are stale: the meters go blank, the probe refuses,
// the plot windows say so and F10 runs the circuit of 4k. Saved right after
// that run, the results stay current: the meters read, the probe reads and
// F10 shows them without a run.
TEST_F(AnalogRunByMouse, ASaveNeitherRevivesNorStalesTheResults)
{
    CountRuns();
    auto [v, am, r1, r2, r3, vm] = PlaceDivider("SAVED.CIR");
    Run(); // the designations are given
    Command(4006);
    ASSERT_EQ(Circuit.Changes, 0);
    SetValue(r2, "2k");
    Run();
    ASSERT_EQ(Runs(), 2);
    // By hand: 1k + 2k + 999.001 (R3 || 1 Meg) + the ammeter's 1 m in the
    // loop: 3999.002 ohms, 2.500624 mA, and B at 2.498126 V.
    EXPECT_EQ(Reading(am), " 2.501mA");
    EXPECT_EQ(Reading(vm), " 2.498V ");
    POINT b = POINT{(PinTip(r2, 2).x + PinTip(r3, 1).x) / 2, PinTip(r3, 1).y};
    const std::string traceB = "trace V(" + std::to_string(vm->pins[1]) + ")";
    std::vector<std::string> probed = Probe(b);
    const auto tracesOfB = std::count(probed.begin(), probed.end(), traceB);
    ASSERT_GT(tracesOfB, 0);
    Command(4006);

    // R2 of 4k: one change since the save, as there was one at the run.
    SetValue(r2, "4k");
    ASSERT_EQ(Circuit.Changes, 1);
    EXPECT_EQ(Reading(am), "        ");
    EXPECT_EQ(Reading(vm), "        ");
    probed = Probe(b);
    EXPECT_EQ(probed.front(), Refused()[0]);
    EXPECT_EQ(std::count(probed.begin(), probed.end(), traceB), tracesOfB) << "none added";
    EXPECT_TRUE(AllMarked(PlotCaptions(), true)) << ::testing::PrintToString(PlotCaptions());
    EXPECT_NE(ReadNetlist("SAVED.NET").find(" 2k\r\n"), std::string::npos)
        << "the files are still those of the run of 2k";
    Command(4079); // F10 puts the plots away
    Command(4079); // and runs the circuit as it is
    EXPECT_EQ(Runs(), 3);
    // By hand: 5999.002 ohms, 1.666944 mA, B at 1.665279 V.
    EXPECT_EQ(Reading(am), " 1.667mA");
    EXPECT_EQ(Reading(vm), " 1.665V ");
    auto node = [](const ObjListNode *d, int pin) { return std::to_string(d->pins[pin]); };
    EXPECT_NE(
        ReadNetlist("SAVED.NET").find("\r\nR2 " + node(r2, 1) + " " + node(r2, 2) + " 4k\r\n"),
        std::string::npos);
    EXPECT_TRUE(AllMarked(PlotCaptions(), false));

    // Saved right after the run: the same results stand.
    Command(4006);
    ASSERT_EQ(Circuit.Changes, 0);
    EXPECT_EQ(Reading(am), " 1.667mA");
    EXPECT_EQ(Reading(vm), " 1.665V ");
    probed = Probe(b);
    EXPECT_NE(std::find(probed.begin(), probed.end(), traceB), probed.end());
    EXPECT_EQ(std::find(probed.begin(), probed.end(), Refused()[0]), probed.end());
    EXPECT_TRUE(AllMarked(PlotCaptions(), false));
    Command(4079); // F10 puts the plots away
    Command(4079); // and shows them again
    EXPECT_TRUE(DigitalRun.simRunning);
    EXPECT_EQ(Runs(), 3) << "no run for results that are current";
}

// The divider opened from its file: R2 of 3k run and saved, then R2 back to
// 1k. F10 twice (put away, show) runs the circuit of 1k rather than showing
// the run of 3k.
TEST_F(AnalogRunByMouse, AnOpenedCircuitEditedAfterASaveRunsAgain)
{
    CountRuns();
    PlaceDivider("OPENED.CIR");
    Run();
    Command(4006);
    ASSERT_EQ(Runs(), 1);
    Restart();
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, (dir + "/OPENED.CIR").c_str()), "");
    Pump();
    ObjListNode *r2 = nullptr, *am = nullptr, *vm = nullptr;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (d->type == dtMultimeter) (d->s.zirovPrefix == 'V' ? am : vm) = d;
        if (d->s.desigOffset && std::strcmp(DeviceString(d->s, d->s.desigOffset), "R2") == 0)
            r2 = d;
    }
    ASSERT_TRUE(r2 && am && vm);
    ASSERT_TRUE(Settings.fAnalogMode);
    EXPECT_EQ(Reading(vm), " 3.331V ") << "the results beside the file are its own";
    SetValue(r2, "3k");
    Run();
    ASSERT_EQ(Runs(), 2);
    // By hand: 4999.002 ohms, 2.000399 mA, B at 1.998401 V.
    EXPECT_EQ(Reading(am), " 2.000mA");
    EXPECT_EQ(Reading(vm), " 1.998V ");
    Command(4006);
    SetValue(r2, "1k");
    Command(4079); // F10 puts the plots away
    Command(4079); // and runs the circuit as it is
    EXPECT_EQ(Runs(), 3);
    // By hand: 2999.002 ohms, 3.334443 mA, B at 3.331111 V.
    EXPECT_EQ(Reading(am), " 3.334mA");
    EXPECT_EQ(Reading(vm), " 3.331V ");
}

// Over one run's results a meter's mode is switched in its own dialog: the
// reading follows from the same results, the probe still reads them, and
// Run shows them without running; the netlist is the same. So it is after a
// free text is placed and its label moved.
TEST_F(AnalogRunByMouse, AMetersModeSwitchedOverOneRunReadsTheSameResults)
{
    CountRuns();
    auto [v, am, r1, r2, r3, vm] = PlaceDivider("MODES.CIR");
    Run();
    ASSERT_EQ(Runs(), 1);
    ASSERT_EQ(Reading(vm), " 3.331V ");
    POINT b = POINT{(PinTip(r2, 2).x + PinTip(r3, 1).x) / 2, PinTip(r3, 1).y};
    const std::string traceB = "trace V(" + std::to_string(vm->pins[1]) + ")";
    struct Step {
        int mode;
        const char *reading; // by hand, from the run of 1k
    };
    // AC reads the RMS of what varies in the transient, which is flat: 0.
    const Step steps[] = {{kAc, " 0.000V "}, {kDc, " 3.331V "}, {kOp, " 3.331V "}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.mode);
        SetMode(vm, step.mode);
        EXPECT_EQ(Reading(vm), step.reading);
        EXPECT_EQ(Reading(am), " 3.334mA");
        std::vector<std::string> probed = Probe(b);
        EXPECT_NE(std::find(probed.begin(), probed.end(), traceB), probed.end());
        EXPECT_TRUE(AllMarked(PlotCaptions(), false));
    }
    // The source dragged aside with its wires changes no line of the
    // netlist either (the plots put away, so that the sheet takes the drag).
    Command(4079);
    Command(4060);
    DeselectActiveItems();
    const int16_t x = v->x;
    const int changes = Circuit.Changes;
    POINT mid = POINT{(PinTip(v, 1).x + PinTip(v, 2).x) / 2, (PinTip(v, 1).y + PinTip(v, 2).y) / 2};
    Later(1000);
    MouseToView(mid);
    plat_input_mouse_button(0, TRUE);
    Later(300);
    MouseToView(POINT{mid.x - 40, mid.y});
    plat_input_key(VK_SHIFT, TRUE, 0);
    plat_input_key(VK_SHIFT, FALSE, 0);
    plat_input_mouse_button(0, FALSE);
    Pump();
    Later(1000);
    ASSERT_NE(v->x, x) << "the source moved";
    ASSERT_GT(Circuit.Changes, changes);
    EXPECT_EQ(Reading(vm), " 3.331V ");
    EXPECT_EQ(Reading(am), " 3.334mA");
    Command(4079); // F10 shows the plots again
    EXPECT_TRUE(DigitalRun.simRunning);
    EXPECT_EQ(Runs(), 1) << "the netlist is the one that ran";
}

// The operating-point window, made current and probed on node B, shows the
// run's value; after R2 of 4k its caption, as every plot window's, says its
// results are of an earlier circuit.
TEST_F(AnalogRunByMouse, PlotWindowsSayWhenTheirResultsAreOfAnEarlierCircuit)
{
    auto [v, am, r1, r2, r3, vm] = PlaceDivider("OPWIN.CIR");
    Run();
    int op = AnalysisWindowIndex(0, akOperatingPoint);
    ASSERT_GE(op, 0);
    HWND opWindow = Plots.WindowList[op].window;
    EXPECT_EQ(CaptionOf(opWindow).rfind("OP (", 0), 0u) << CaptionOf(opWindow);
    EXPECT_TRUE(AllMarked(PlotCaptions(), false));
    Command(4079); // F10 puts the plots away
    SetValue(r2, "4k");
    EXPECT_TRUE(AllMarked(PlotCaptions(), true)) << ::testing::PrintToString(PlotCaptions());
    // R2 back to 1k: the netlist is the one that ran, and the marks go.
    SetValue(r2, "1k");
    EXPECT_TRUE(AllMarked(PlotCaptions(), false)) << ::testing::PrintToString(PlotCaptions());
    EXPECT_EQ(Reading(vm), " 3.331V ");
}

// Two +V symbols, each with a 1k to ground, as placed: one supply net VCC.
TEST_F(AnalogRunByMouse, SupplySymbolsOfOneNetWriteOneSource)
{
    SetReplyPath(&Files.FileName, (dir + "/SUPPLY.CIR").c_str());
    ObjListNode *vcc[2], *load[2], *ground[2];
    for (int i = 0; i < 2; i++) {
        int x = 100 + 200 * i;
        vcc[i] = PlaceByMouse("+V", POINT{x, 100});
        load[i] = PlaceByMouse("Resistor", POINT{x + 60, 160});
        ground[i] = PlaceByMouse("Ground", POINT{x + 120, 240});
    }
    ASSERT_EQ(vcc[0]->type, dtSupply);
    Command(4061); // the Wire tool
    for (int i = 0; i < 2; i++) {
        POINT top = PinTip(vcc[i], 1), in = PinTip(load[i], 1), out = PinTip(load[i], 2);
        POINT g = PinTip(ground[i], 1);
        WireByMouse(top, {POINT{top.x, in.y}}, in);
        WireByMouse(out, {POINT{g.x, out.y}}, g);
    }
    Command(4060); // the Arrow tool
    OperatingPointOnly();
    Command(cmdSimMode);
    Command(4079); // Run
    for (const PlatMessageBoxRecord &m : plat_message_boxes())
        ADD_FAILURE() << m.caption << ": " << m.text;
    ASSERT_EQ(vcc[0]->pins[1], vcc[1]->pins[1]);
    std::string node = std::to_string(vcc[0]->pins[1]);
    // The newest placed is first in the list and stands for the net.
    std::string netlist = ReadNetlist("SUPPLY.NET");
    EXPECT_EQ(netlist, "*Zirov netlist for Circuit: " + dir +
                           "/SUPPLY.CIR\r\n"
                           "R1 " +
                           node +
                           " 0 1k\r\n"
                           "V1 " +
                           node +
                           " 0 DC 5\r\n"
                           "R2 " +
                           node +
                           " 0 1k\r\n"
                           "\r\n* Selected Circuit Analyses :\r\n"
                           ".OP\r\n"
                           ".END\r\n");
    ASSERT_NE(Plots.tPlot, nullptr);
    const dvec *supply = Vec(Plots.tPlot, "v1#branch");
    ASSERT_NE(supply, nullptr);
    EXPECT_NEAR(supply->v_realdata[0], -10e-3, 1e-9) << "5 V into two 1k";

    // A value of 12 V on one of them: the run stops with the problem box,
    // which names the net and its values.
    SaveDeviceData(vcc[0], "12", nullptr, nullptr, nullptr, nullptr);
    IndicateChange();
    plat_clear_message_boxes();
    std::remove((dir + "/SUPPLY.RAW").c_str());
    Command(4079); // Run: the plots shown are put away
    Command(4079); // Run
    std::vector<PlatMessageBoxRecord> boxes = plat_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The supply's line is commented out and the supply selected, but the
    // problem is the net's: the box has no device heading.
    EXPECT_EQ(std::string(boxes[0].text), "\nThe supply net VCC (node " + node +
                                              ") has +V symbols\nof different values: 5, 12.\n"
                                              "Give each value a supply name of its own.");
    EXPECT_FALSE(std::filesystem::exists(dir + "/SUPPLY.RAW")) << "no run";
    EXPECT_TRUE(vcc[0]->flags & ifSelected);
    EXPECT_FALSE(vcc[1]->flags & ifSelected);
    EXPECT_NE(ReadNetlist("SUPPLY.NET").find("\r\n*V2 " + node + " 0 DC 12\r\n"),
              std::string::npos);
}

// A resistor's value typed as "4k7" goes to the card as typed; the
// simulator reads it as 4k by the netlist's number rule, and its message
// file says so, so that the run offers its warnings: 5 V into it draws
// 1.25 mA (4.7 kOhm would draw 1.064 mA). Before, the run was clean and
// showed no box.
TEST_F(AnalogRunByMouse, AValueWithDigitsAfterItsScaleLetterIsOfferedAsAWarning)
{
    SetReplyPath(&Files.FileName, (dir + "/SCALE.CIR").c_str());
    ObjListNode *vcc = PlaceByMouse("+V", POINT{100, 100});
    ObjListNode *load = PlaceByMouse("Resistor", POINT{160, 160});
    ObjListNode *ground = PlaceByMouse("Ground", POINT{220, 240});
    Command(4061); // the Wire tool
    POINT top = PinTip(vcc, 1), in = PinTip(load, 1), out = PinTip(load, 2);
    POINT g = PinTip(ground, 1);
    WireByMouse(top, {POINT{top.x, in.y}}, in);
    WireByMouse(out, {POINT{g.x, out.y}}, g);
    Command(4060); // the Arrow tool
    SaveDeviceData(load, "4k7", nullptr, nullptr, nullptr, nullptr);
    OperatingPointOnly();
    Command(cmdSimMode);
    plat_clear_message_boxes();
    plat_answer_message_box("warnings occured", IDNO);
    Command(4079); // Run
    std::vector<PlatMessageBoxRecord> boxes = plat_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "WARNING");
    EXPECT_EQ(
        boxes[0].text,
        "One or more warnings occured\rduring simulation.  Do you\rwant to view the messages?");
    std::string node = std::to_string(vcc->pins[1]);
    EXPECT_NE(ReadNetlist("SCALE.NET").find("\r\nR1 " + node + " 0 4k7\r\n"), std::string::npos)
        << ReadNetlist("SCALE.NET");
    EXPECT_NE(fileText(dir + "/SCALE.ERR")
                  .find("Warning: r1: value '4k7' is read as 4000 (the digits after the scale "
                        "factor are ignored)\r\n"),
              std::string::npos)
        << fileText(dir + "/SCALE.ERR");
    ASSERT_NE(Plots.tPlot, nullptr);
    const dvec *supply = Vec(Plots.tPlot, "v1#branch");
    ASSERT_NE(supply, nullptr);
    EXPECT_NEAR(supply->v_realdata[0], -1.25e-3, 1e-12);
}

// A +V symbol of 5 V and one of -5 V (a supply named VEE), each into 1k to
// ground, with Auto Designation off and their designations typed by hand:
// whatever element a designation's letter names, a supply's card is a
// voltage source. Before, IX was written as it is, a 5 A current source
// (the load at -5000 V, a clean run), CC a capacitor, RX a resistor.
TEST_F(AnalogRunByMouse, ASupplyIsAVoltageSourceWhateverItsDesignation)
{
    SetReplyPath(&Files.FileName, (dir + "/SUPPLIES.CIR").c_str());
    ObjListNode *supply[2], *load[2];
    for (int i = 0; i < 2; i++) {
        int x = 100 + 250 * i;
        supply[i] = PlaceByMouse("+V", POINT{x, 100});
        load[i] = PlaceByMouse("Resistor", POINT{x + 60, 160});
        ObjListNode *ground = PlaceByMouse("Ground", POINT{x + 120, 240});
        Command(4061); // the Wire tool
        POINT top = PinTip(supply[i], 1), in = PinTip(load[i], 1), out = PinTip(load[i], 2);
        POINT g = PinTip(ground, 1);
        WireByMouse(top, {POINT{top.x, in.y}}, in);
        WireByMouse(out, {POINT{g.x, out.y}}, g);
        Command(4060); // the Arrow tool
    }
    SaveDeviceData(supply[1], "-5", nullptr, nullptr, "VEE;", nullptr);
    SaveDeviceData(load[0], nullptr, "RL1", nullptr, nullptr, nullptr);
    SaveDeviceData(load[1], nullptr, "RL2", nullptr, nullptr, nullptr);
    OperatingPointOnly();
    Command(cmdAutoDesignation);
    ASSERT_FALSE(Settings.fAutoDesignation);
    Command(cmdSimMode);
    ASSERT_TRUE(Settings.fAnalogMode);

    const char *const typed[][2] = {{"IX", "iy"}, {"CC", "LT"}, {"RX", "QS"}, {"V1", "v2"}};
    for (const auto &names : typed) {
        SCOPED_TRACE(std::string(names[0]) + " and " + names[1]);
        for (int i = 0; i < 2; i++)
            SaveDeviceData(supply[i], nullptr, names[i], nullptr, nullptr, nullptr);
        RunAfresh();
        EXPECT_EQ(fileText(dir + "/SUPPLIES.ERR"), "") << "no message";
        std::string netlist = ReadNetlist("SUPPLIES.NET");
        if (!Plots.tPlot) {
            ADD_FAILURE() << "no results";
            continue;
        }
        const double volts[2] = {5, -5};
        for (int i = 0; i < 2; i++) {
            // The card keeps a designation that starts with V, in either
            // case, and puts V before any other.
            std::string name = std::toupper((unsigned char)names[i][0]) == 'V'
                                   ? names[i]
                                   : std::string("V") + names[i];
            std::string node = std::to_string(supply[i]->pins[1]);
            EXPECT_NE(
                netlist.find("\r\n" + name + " " + node + " 0 DC " + (i ? "-5" : "5") + "\r\n"),
                std::string::npos)
                << netlist;
            // By hand: the load sits at the supply's voltage and the source
            // carries 5 mA out of its positive end (-5 mA into it).
            const dvec *at = Vec(Plots.tPlot, "V(" + node + ")");
            EXPECT_NE(at, nullptr);
            if (at) EXPECT_NEAR(at->v_realdata[0], volts[i], 1e-9);
            // A probe on the symbol plots that source's current.
            std::string probed = PinVectorName(supply[i], 1);
            const dvec *current = Vec(Plots.tPlot, probed);
            EXPECT_NE(current, nullptr) << probed;
            if (current) EXPECT_NEAR(current->v_realdata[0], -volts[i] / 1000, 1e-12);
        }
    }
}

// An input of 1 V placed first and a supply of 10 V placed second, each
// through 1k to the middle node: v(mid) is the mean of the two sources.
class SweptDivider : public AnalogRunByMouse {
protected:
    void SetUp() override
    {
        AnalogRunByMouse::SetUp();
        SetReplyPath(&Files.FileName, (dir + "/DIVIDER.CIR").c_str());
        input = PlaceByMouse("DC Volts", POINT{100, 200});
        supply = PlaceByMouse("DC Volts", POINT{500, 200});
        ObjListNode *rIn = PlaceByMouse("Resistor", POINT{200, 100});
        ObjListNode *rSupply = PlaceByMouse("Resistor", POINT{400, 100});
        ObjListNode *g1 = PlaceByMouse("Ground", POINT{100, 300});
        ObjListNode *g2 = PlaceByMouse("Ground", POINT{500, 300});
        SaveDeviceData(input, "1", nullptr, nullptr, nullptr, nullptr);
        SaveDeviceData(supply, "10", nullptr, nullptr, nullptr, nullptr);
        Command(4061); // the Wire tool
        POINT inPlus = PinTip(input, 1), supplyPlus = PinTip(supply, 1);
        WireByMouse(inPlus, {POINT{inPlus.x, PinTip(rIn, 1).y}}, PinTip(rIn, 1));
        WireByMouse(PinTip(rIn, 2), {}, PinTip(rSupply, 1));
        WireByMouse(PinTip(rSupply, 2), {POINT{supplyPlus.x, PinTip(rSupply, 2).y}}, supplyPlus);
        WireByMouse(PinTip(input, 2), {}, PinTip(g1, 1));
        WireByMouse(PinTip(supply, 2), {}, PinTip(g2, 1));
        Command(4060); // the Arrow tool
        middle = rIn;
        Command(cmdSimMode);
        ASSERT_TRUE(Settings.fAnalogMode);
    }
    // Designations typed by hand, a DC sweep of the source named from 0 to 1
    // in steps of 0.5, and a Run: the netlist's text.
    std::string SweepAndRun(const char *inputName, const char *supplyName, const char *swept)
    {
        SaveDeviceData(input, nullptr, inputName, nullptr, nullptr, nullptr);
        SaveDeviceData(supply, nullptr, supplyName, nullptr, nullptr, nullptr);
        AnalysisSettings &a = Trailer.CircuitAnalysis;
        SetAnalysisWord(a, afAnalyses, amDcSweep);
        SetAnalysisSource(a, afDcSource1, swept);
        SetAnalysisValue(a, afDcStart1, 0);
        SetAnalysisValue(a, afDcStop1, 1);
        SetAnalysisValue(a, afDcStep1, 0.5f);
        RunAfresh();
        return fileText(dir + "/DIVIDER.NET");
    }
    // A device selected alone by a click and deleted (Edit > Delete): it
    // waits in the list, deleted, until the deletion is made final.
    void DeleteByMouse(ObjListNode *d)
    {
        DeselectActiveItems();
        Click(POINT{d->x, d->y});
        Pump();
        Later(1000);
        ASSERT_TRUE(d->flags & ifSelected);
        Command(cmdDeleteItems);
        ASSERT_TRUE(d->flags & ifDeleted);
    }
    // The netlist's card that starts with a word, without its line end.
    static std::string Card(const std::string &netlist, const std::string &first)
    {
        size_t at = netlist.find("\r\n" + first + " ");
        if (at == std::string::npos) return "";
        at += 2;
        return netlist.substr(at, netlist.find("\r\n", at) - at);
    }
    // v(mid) at each point of the sweep.
    std::vector<double> MidVolts()
    {
        std::vector<double> volts;
        std::string mid = "V(" + std::to_string(middle->pins[2]) + ")";
        const dvec *v = Plots.tPlot ? Vec(Plots.tPlot, mid) : nullptr;
        for (int i = 0; v && i < v->v_length; i++)
            volts.push_back(v->v_realdata[i]);
        return volts;
    }
    static std::string Designation(const ObjListNode *d)
    {
        return DeviceString(d->s, d->s.desigOffset);
    }
    ObjListNode *input = nullptr, *supply = nullptr;
    ObjListNode *middle = nullptr; // its pin 2 is on the middle node
};

// The numbering of the Run renames the sources; the sweep goes on naming the
// source the user chose, known here by its card's value.
TEST_F(SweptDivider, ASweepFollowsItsSourceWhenTheRunRenumbersIt)
{
    const struct {
        const char *input, *supply, *swept;
        bool sweepsInput;
    } cases[] = {
        // The newest placed is numbered first: the supply becomes V1.
        {"V1", "V2", "V1", true},  // names the numbering swaps
        {"V1", "V2", "v2", false}, // the other source, in any case
        {"IN", "V1", "IN", true},  // a name the numbering does not give
        {"V2", "V1", "V2", true},  // names the numbering keeps
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.input) + "/" + c.supply + " sweeping " + c.swept);
        std::string netlist = SweepAndRun(c.input, c.supply, c.swept);
        const ObjListNode *swept = c.sweepsInput ? input : supply;
        std::string name = Designation(swept);
        ASSERT_EQ(name.size(), 2u) << "numbered";
        EXPECT_EQ(AnalysisSource(Trailer.CircuitAnalysis, afDcSource1), name);
        EXPECT_NE(netlist.find("\r\n.DC " + name + " 0 1 500m\r\n"), std::string::npos) << netlist;
        std::string card = Card(netlist, name);
        EXPECT_EQ(card.substr(card.find(" DC ")), c.sweepsInput ? " DC 1" : " DC 10") << card;
        // By hand: v(mid) = (input + supply) / 2; the input swept with the
        // supply at 10, or the supply swept with the input at 1.
        std::vector<double> expected = c.sweepsInput ? std::vector<double>{5.0, 5.25, 5.5}
                                                     : std::vector<double>{0.5, 0.75, 1.0};
        std::vector<double> volts = MidVolts();
        EXPECT_EQ(volts.size(), expected.size());
        for (size_t i = 0; i < volts.size() && i < expected.size(); i++)
            EXPECT_NEAR(volts[i], expected[i], 1e-9) << i;
    }
    // The Analyses dialog shows the source by its new name.
    SweepAndRun("V2", "V1", "V2");
    std::string shown;
    Script({[&shown](HWND dialog) {
        shown = Field(dialog, 10496);
        ::Click(dialog, IDCANCEL);
    }});
    Command(cmdAnalogAnalyses);
    plat_set_modal_hook(nullptr);
    EXPECT_EQ(shown, Designation(input));
}

// A sweep of V2, V2 deleted: a deleted device is no source of the circuit,
// and no other source takes its name. The analyses dialog refuses the name
// while the deletion can still be undone; Run and Save Netlist, which make
// the deletion final, tell of the sweep as of any unknown source and
// comment its card out, and the numbering gives the other sources V1 and
// V3. Before, the dialog took the deleted V2, and the numbering renamed the
// input (typed IN) V2: the card said .DC V2 and the input was swept, exit 0,
// no word.
TEST_F(SweptDivider, ASweepOfADeletedSourceIsToldOfAndMovesToNoOtherSource)
{
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    const struct {
        const char *first, *second; // the sources swept; the deleted one is V2
        bool run;                   // Run, else Save Netlist
    } cases[] = {{"V2", "", true}, {"V1", "V2", false}};
    int x = 600;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("sweeping ") + c.first + " " + c.second);
        // A third source, its own: 2 V from a node of its own to ground,
        // swept as it stands.
        if (DigitalRun.simRunning) Command(4079); // the plots put away
        ObjListNode *third = PlaceByMouse("DC Volts", POINT{x, 200});
        ObjListNode *ground = PlaceByMouse("Ground", POINT{x, 300});
        x += 100;
        Command(4061); // the Wire tool
        WireByMouse(PinTip(third, 2), {}, PinTip(ground, 1));
        Command(4060); // the Arrow tool
        SaveDeviceData(third, "2", "V2", nullptr, nullptr, nullptr);
        SweepAndRun("IN", "V1", "V2");
        ASSERT_EQ(Designation(third), "V1") << "the newest placed is numbered first";
        ASSERT_EQ(AnalysisSource(a, afDcSource1), "V1");

        SaveDeviceData(third, nullptr, "V2", nullptr, nullptr, nullptr);
        SaveDeviceData(input, nullptr, "IN", nullptr, nullptr, nullptr);
        SaveDeviceData(supply, nullptr, "V1", nullptr, nullptr, nullptr);
        SetAnalysisSource(a, afDcSource1, c.first);
        SetAnalysisSource(a, afDcSource2, c.second);
        SetAnalysisValue(a, afDcStop2, 2);
        SetAnalysisValue(a, afDcStep2, 1);
        if (DigitalRun.simRunning) Command(4079); // the plots put away
        ASSERT_NO_FATAL_FAILURE(DeleteByMouse(third));

        // The deleted source's name typed again in the analyses dialog is
        // refused as unknown (the dialog, left waiting, is cancelled).
        plat_clear_message_boxes();
        const int field = *c.second ? 10497 : 10496;
        Script({[field](HWND dialog) {
            Type(dialog, field, "v2");
            ::Click(dialog, IDOK);
        }});
        Command(cmdAnalogAnalyses);
        plat_set_modal_hook(nullptr);
        std::vector<PlatMessageBoxRecord> boxes = plat_message_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(std::string(boxes[0].text).find("does not match"), std::string::npos)
            << boxes[0].text;

        plat_clear_message_boxes();
        std::remove((dir + "/DIVIDER.RAW").c_str());
        std::remove((dir + "/DIVIDER.NET").c_str());
        third = nullptr; // the deletion is made final: the device goes
        if (c.run) {
            Command(4079); // Run
        } else {
            // File > Save Netlist under the name it proposes.
            Script({[](HWND) { plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE); }});
            Command(cmdSaveNetlist);
            plat_set_modal_hook(nullptr);
        }
        boxes = plat_message_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(std::string(boxes[0].text).find("Invalid source specified for DC analysis"),
                  std::string::npos)
            << boxes[0].text;
        EXPECT_FALSE(std::filesystem::exists(dir + "/DIVIDER.RAW")) << "no run";
        std::string netlist = fileText(dir + "/DIVIDER.NET");
        std::string card = *c.second ? ".DC V1 0 1 500m V2 0 2 1" : ".DC V2 0 1 500m";
        EXPECT_NE(netlist.find("\r\n* Invalid source specified for the following DC analysis\r\n"
                               "* " +
                               card + "\r\n"),
                  std::string::npos)
            << netlist;
        // No source took the deleted one's name, and the sweep keeps it.
        EXPECT_EQ(Designation(supply), "V1");
        EXPECT_EQ(Designation(input), "V3");
        EXPECT_EQ(AnalysisSource(a, *c.second ? afDcSource2 : afDcSource1), "V2");
    }
}

} // namespace

namespace {

// File > New keeps the analyses, and with them a sweep of V1, the source
// the circuit before had deleted. No device of the new circuit has held V1:
// its first supply is numbered V1 (before, V2, the name kept free for the
// deleted one). Once a device of the new circuit has held V1 and is deleted
// in turn, the name is kept free for it as in any circuit.
TEST_F(SweptDivider, ANewCircuitNumbersItsFirstSupplyV1WhateverTheKeptSweepNames)
{
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    SweepAndRun("V2", "V1", "V1");
    ASSERT_EQ(AnalysisSource(a, afDcSource1), "V1");
    Command(4079); // the plots put away
    ASSERT_NO_FATAL_FAILURE(DeleteByMouse(supply));
    const auto numberAll = [] {
        plat_answer_message_box("designations will be", IDYES);
        Command(cmdSetAutoDesignation);
    };
    plat_answer_message_box("Save changes", IDNO);
    Command(cmdNew);
    ASSERT_TRUE(EmptyCircuit());
    ASSERT_EQ(AnalysisSource(a, afDcSource1), "V1") << "New keeps the analyses";

    ObjListNode *first = PlaceByMouse("DC Volts", POINT{300, 200});
    numberAll();
    EXPECT_EQ(Designation(first), "V1");

    ASSERT_NO_FATAL_FAILURE(DeleteByMouse(first));
    ObjListNode *second = PlaceByMouse("DC Volts", POINT{500, 200});
    numberAll();
    EXPECT_EQ(Designation(second), "V2") << "V1 stays the deleted source's";
    EXPECT_EQ(AnalysisSource(a, afDcSource1), "V1");
}

} // namespace
