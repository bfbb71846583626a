// The bundled analog example examples/lowpass.cir (made here by our own code,
// rewritten only with APP_UPDATE_EXAMPLE=1): opened in the editor and run
// with the simulator the build made, its results open one plot window each.
#include "plotfix.h"

#include "analogfix.h"
#include "../schematic/sheetfix.h"

#include "analog/analysis.h"
#include "analog/plotscale.h"
#include "analog/plotwin.h"
#include "app/app.h"
#include "digital/simctl.h"
#include "model/cirfile.h"
#include "model/fileio.h"
#include "model/shared.h"
#include "plat.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <tuple>

namespace {

const std::string kExample = std::string(PKG_SOURCE_DIR) + "/examples/lowpass.cir";

// A wire from one pin tip to another with a corner where they are not in line.
void wireAcross(ObjListNode *a, int pa, ObjListNode *b, int pb)
{
    POINT from = PinTip(a, pa), to = PinTip(b, pb);
    if (from.x == to.x || from.y == to.y)
        Wire(a, pa, b, pb);
    else
        Wire(a, pa, b, pb, {{(int)from.x, (int)to.y}});
}

// A 1 kHz sine generator (AC magnitude 1) into a 1k and 100n low-pass (its
// corner at 1.59 kHz), with an operating point, a decade AC sweep from 10 Hz
// to 1 MHz and 5 ms of transient; saved in analog mode.
void buildExample()
{
    ObjListNode *v =
        PutPart("Signal Gen~", 100, 200, "V1", "sine", "%D %1 %2 DC 0 AC 1 SIN(0 1 1k)");
    ObjListNode *r = PutPart("Resistor~", 200, 120, "R1", "1k");
    ObjListNode *c = PutPart("Capacitor~", 300, 200, "C1", "100n");
    c->rotation = 270;
    // Its texts beside it, not across it.
    OffsetRect(&c->s.labelBox, 16, 4);
    OffsetRect(&c->s.desigBox, 16, 4);
    ObjListNode *g1 = PutGround(100, 300), *g2 = PutGround(300, 300);
    // Grounds under the generator's and the capacitor's lower pins.
    for (auto [ground, device, pin] : {std::tuple{g1, v, 2}, std::tuple{g2, c, 2}})
        ground->x = (int16_t)(ground->x + PinTip(device, pin).x - PinTip(ground, 1).x);
    wireAcross(v, 1, r, 1);
    wireAcross(r, 2, c, 1);
    Wire(v, 2, g1, 1);
    Wire(c, 2, g2, 1);
    AnalysisSettings &a = CircuitAnalysis;
    SetAnalysisWord(a, afAnalyses, amOperatingPoint | amAcSweep | amTransient);
    SetAnalysisWord(a, afAcSweep, 1);
    SetAnalysisWord(a, afAcPoints, 10);
    SetAnalysisValue(a, afAcStart, 10);
    SetAnalysisValue(a, afAcStop, 1e6f);
    SetAnalysisValue(a, afTranStep, 10e-6f);
    SetAnalysisValue(a, afTranStop, 5e-3f);
    SetAnalysisValue(a, afTranMaxStep, 10e-6f);
    fAnalogMode = 1;
}

class PlotRun : public StartedEditor {
protected:
    void TearDown() override
    {
        DeletePlotWindows();
        StartedEditor::TearDown();
    }
    // The program folder holds the simulator beside the editor.
    FirstOnPath simulator{PKG_BINARY_DIR "/bin"};
};

} // namespace

TEST_F(PlotRun, ExampleLowPassRunsIntoItsPlotWindows)
{
    if (std::getenv("APP_UPDATE_EXAMPLE")) {
        buildExample();
        ASSERT_EQ(SaveTo(kExample), "");
        DisposeOfCircuit();
    }
    // Results go beside the circuit: a copy in the test's folder.
    std::filesystem::copy_file(kExample, dir + "/LOWPASS.CIR");
    ASSERT_EQ(LoadCircuitFile(MainhWnd, lcOpen, (dir + "/LOWPASS.CIR").c_str()), nullptr);
    plat_run_until_idle();
    ASSERT_TRUE(fAnalogMode);
    PostMessage(MainhWnd, WM_COMMAND, 4079, 0); // Run
    plat_run_until_idle();
    for (const PlatMessageBoxRecord &m : plat_message_boxes())
        ADD_FAILURE() << m.caption << ": " << m.text;
    // The simulator writes the AC sweep, the operating point and the
    // transient: the file's last plot has the first window.
    EXPECT_EQ(WindowTitled("Transient Analysis (2)"), 0);
    EXPECT_EQ(WindowTitled("OP (3)"), 1);
    EXPECT_EQ(WindowTitled("AC Analysis (4)"), 2);
    EXPECT_TRUE(AnalogWaves);
    EXPECT_TRUE(simRunning);
    EXPECT_EQ(WindowList[2].gridFlags, gfLogX) << "a decade sweep";
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(IsWindowVisible(WindowList[i].window)) << i;
    // The capacitor's voltage: the AC sweep falls by 3 dB at the corner and
    // the transient's last period reaches 1 / sqrt(1 + (1k / 1.59k)^2).
    ObjListNode *cap = nullptr;
    for (ObjListNode *d = ObjListHead->next; d != ObjListHead; d = d->next)
        if (std::string(d->lib->name) == "Capacitor~")
            cap = d;
    ASSERT_NE(cap, nullptr);
    std::string out = "V(" + std::to_string(cap->pins[1]) + ")";
    const dvec *tranOut = FindPlotVariable(out.c_str(), 0);
    ASSERT_NE(tranOut, nullptr);
    double peak = 0;
    const dvec *t = WindowList[0].shownPlot->pl_scale;
    for (int i = 0; i < tranOut->v_length; i++)
        if (t->v_realdata[i] > 4e-3)
            peak = std::max(peak, tranOut->v_realdata[i]);
    double fc = 1 / (2 * M_PI * 1e3 * 100e-9);
    EXPECT_NEAR(peak, 1 / std::sqrt(1 + std::pow(1e3 / fc, 2)), 0.01);
    // Run again: the plots are hidden, a third time shown without a run.
    PostMessage(MainhWnd, WM_COMMAND, 4079, 0);
    plat_run_until_idle();
    EXPECT_FALSE(AnalogWaves);
    EXPECT_FALSE(IsWindowVisible(WindowList[0].window));
    PostMessage(MainhWnd, WM_COMMAND, 4079, 0);
    plat_run_until_idle();
    EXPECT_TRUE(IsWindowVisible(WindowList[0].window));
}
