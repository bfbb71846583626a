// The analog run end to end in the editor: an RC low-pass placed and wired by
// posted mouse input, run in analog mode with the simulator the build made,
// and its transient read back from the raw file.
#include "../app/appfix.h"
#include "../schematic/sheetfix.h"

#include "analog/analysis.h"
#include "plot/plotrec.h"
#include "plot/rawread.h"
#include "app/app.h"
#include "app/commands.h"
#include "model/devdata.h"
#include "model/fileio.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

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
    EXPECT_EQ(App.LastRunChanges, Circuit.Changes);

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

} // namespace
