// Simulation commands and analog results: the analog Run that writes the
// netlist, starts the simulator with the two paths as its arguments and
// waits for it; showing, hiding and reusing results; Save and the results;
// Simulation Mode and Trace.
#include "appfix.h"

#include "plot/plotrec.h"
#include "app/app.h"
#include "app/commands.h"
#include "btndeck.h"
#include "digital/simctl.h"
#include "digital/stimulus.h"
#include "model/cirfile.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const std::string kExample = std::string(PKG_SOURCE_DIR) + "/examples/lowpass.cir";

// Whether every plot window that exists is hidden.
bool plotsHidden()
{
    for (const PlotWindow &w : WindowList)
        if (w.window && IsWindowVisible(w.window)) return false;
    return true;
}

// The bundled RC low-pass in analog mode, run by the real front end with a
// simulator found along the PATH that writes each of its arguments on a line
// of its own, counts its runs and hands over to the simulator the build made.
class AnalogRun : public StartedEditor {
protected:
    void SetUp() override
    {
        StartedEditor::SetUp();
        fs::create_directories(dir + "/sim bin");
        args = dir + "/args.txt";
        runs = dir + "/runs.txt";
        std::string script = dir + "/sim bin/simana";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << args << "'\necho run >> '" << runs << "'\nexec '" << PKG_BINARY_DIR
                              << "/bin/simana' \"$@\"\n";
        chmod(script.c_str(), 0755);
        path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (dir + "/sim bin:" + path).c_str(), 1);
        std::string circuit = dir + "/my circuit.cir";
        fs::copy_file(kExample, circuit);
        ASSERT_EQ(LoadCircuitFile(MainhWnd, lcOpen, circuit.c_str()), nullptr);
        Pump();
        plat_clear_message_boxes();
        ASSERT_TRUE(fAnalogMode);
        ASSERT_EQ(NumPlotWindows(), 0);
    }
    void TearDown() override
    {
        DeletePlotWindows();
        setenv("PATH", path.c_str(), 1);
        StartedEditor::TearDown();
    }
    int simulatorRuns()
    {
        std::ifstream f(runs);
        std::string line;
        int n = 0;
        while (std::getline(f, line))
            n++;
        return n;
    }
    std::string args, runs, path;
};

std::vector<std::string> lines(const std::string &file)
{
    std::ifstream f(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(f, line);)
        out.push_back(line);
    return out;
}

} // namespace

TEST_F(AnalogRun, RunStartsTheSimulatorWithTheTwoPathsAsArguments)
{
    USERMenuCommand(MainhWnd, 4079);
    EXPECT_TRUE(fs::exists(dir + "/my circuit.NET"));
    EXPECT_EQ(lines(args),
              (std::vector<std::string>{dir + "/my circuit.NET", dir + "/my circuit.RAW"}))
        << "the paths with blanks arrive whole";
    EXPECT_EQ(LastRunChanges, Changes);
    EXPECT_EQ(SimChanges, Changes);
    EXPECT_TRUE(simRunning && AnalogWaves) << "the plots are shown";
    EXPECT_EQ(NumPlotWindows(), 3);
    EXPECT_FALSE(plotsHidden());
    ASSERT_GE(PlotWindowIndex, 0);
    EXPECT_NE(WindowList[PlotWindowIndex].traces, nullptr) << "the saved probes are placed again";
    EXPECT_EQ(ActiveTool, toolProbe);
    EXPECT_EQ(ISTOOLSELECTED(hToolBar, 4066), 1);
    EXPECT_EQ(hMainCursor, IDC_Probe);
}

TEST_F(AnalogRun, RunTwiceHidesAndAThirdShowsWithoutRunning)
{
    USERMenuCommand(MainhWnd, 4079);
    ASSERT_EQ(simulatorRuns(), 1);
    USERMenuCommand(MainhWnd, 4079);
    EXPECT_FALSE(simRunning || AnalogWaves);
    EXPECT_TRUE(plotsHidden());
    EXPECT_EQ(NumPlotWindows(), 3);
    EXPECT_EQ(ActiveTool, toolArrow);
    EXPECT_EQ(ISTOOLSELECTED(hToolBar, cmdArrow), 1);
    USERMenuCommand(MainhWnd, 4079);
    EXPECT_TRUE(simRunning && AnalogWaves);
    EXPECT_EQ(simulatorRuns(), 1) << "the results are still current";
    // After an edit the next Run runs the simulator again.
    USERMenuCommand(MainhWnd, 4079);
    IndicateChange();
    USERMenuCommand(MainhWnd, 4079);
    EXPECT_EQ(simulatorRuns(), 2);
}

TEST_F(AnalogRun, ResultsStayCurrentAfterManyEdits)
{
    // A long session counts more edits than 16 bits hold.
    Changes = 40000;
    USERMenuCommand(MainhWnd, 4079);
    ASSERT_EQ(simulatorRuns(), 1);
    EXPECT_EQ(LastRunChanges, 40000);
    USERMenuCommand(MainhWnd, 4079); // hide
    USERMenuCommand(MainhWnd, 4079);
    EXPECT_TRUE(simRunning && AnalogWaves);
    EXPECT_EQ(simulatorRuns(), 1) << "the results are still current";
}

TEST_F(AnalogRun, OldResultsWithWarningsAreOfferedFirst)
{
    // Results of an earlier session whose messages hold a warning.
    USERMenuCommand(MainhWnd, 4079);
    ASSERT_EQ(simulatorRuns(), 1);
    USERMenuCommand(MainhWnd, 4079); // hide
    DeletePlotWindows();
    std::ofstream(dir + "/my circuit.ERR") << "warning: a made-up warning\n";
    Changes = LastRunChanges = 0;
    plat_answer_message_box("warnings occured", IDNO);
    USERMenuCommand(MainhWnd, 4079);
    EXPECT_EQ(simulatorRuns(), 1) << "No shows the old results";
    EXPECT_TRUE(simRunning);
    EXPECT_EQ(NumPlotWindows(), 3);
    USERMenuCommand(MainhWnd, 4079); // hide
    DeletePlotWindows();
    std::ofstream(dir + "/my circuit.ERR") << "warning: a made-up warning\n";
    plat_answer_message_box("warnings occured", IDYES);
    USERMenuCommand(MainhWnd, 4079);
    EXPECT_EQ(simulatorRuns(), 2) << "Yes runs again";
}

TEST_F(AnalogRun, AMissingSimulatorIsReported)
{
    setenv("PATH", "/nonexistent", 1);
    USERMenuCommand(MainhWnd, 4079);
    ASSERT_FALSE(plat_message_boxes().empty());
    EXPECT_EQ(plat_message_boxes().back().caption, "WARNING");
    EXPECT_NE(plat_message_boxes().back().text.find("Analog simulation is not available"),
              std::string::npos);
    EXPECT_FALSE(simRunning);
    EXPECT_EQ(ISTOOLSELECTED(hToolBar, 4079), 0) << "the Run button is released";
}

TEST_F(AnalogRun, NoNetlistNoRun)
{
    // The netlist cannot be written where a folder of its name stands.
    fs::create_directory(dir + "/my circuit.NET");
    USERMenuCommand(MainhWnd, 4079);
    EXPECT_FALSE(plat_message_boxes().empty());
    EXPECT_EQ(simulatorRuns(), 0);
    EXPECT_FALSE(simRunning);
}

TEST_F(AnalogRun, WaveformsAfterAnEditSaysTheResultsAreOld)
{
    USERMenuCommand(MainhWnd, 4079);
    USERMenuCommand(MainhWnd, cmdWaveforms); // hides
    EXPECT_FALSE(simRunning);
    IndicateChange();
    USERMenuCommand(MainhWnd, cmdWaveforms);
    EXPECT_EQ(plat_message_boxes().back().caption, "ALERT");
    EXPECT_FALSE(simRunning);
}

TEST_F(AnalogRun, SavingAChangedCircuitDropsItsResults)
{
    USERMenuCommand(MainhWnd, 4079);
    ASSERT_TRUE(simRunning);
    IndicateChange();
    for (const char *ext : {".RAW", ".ERR"})
        std::ofstream(dir + "/my circuit" + ext) << "old\n";
    USERMenuCommand(MainhWnd, 4006);
    EXPECT_TRUE(fs::exists(dir + "/my circuit.cir"));
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(LastRunChanges, 0);
    EXPECT_EQ(NumPlotWindows(), 0) << "the plot windows are deleted";
    EXPECT_FALSE(simRunning || AnalogWaves);
    EXPECT_EQ(ActiveTool, toolArrow);
    EXPECT_FALSE(fs::exists(dir + "/my circuit.RAW"));
    EXPECT_FALSE(fs::exists(dir + "/my circuit.ERR"));
}

TEST_F(AnalogRun, SavingUnchangedResultsKeepsThem)
{
    USERMenuCommand(MainhWnd, 4079);
    std::ofstream(dir + "/my circuit.RAW") << "results\n";
    USERMenuCommand(MainhWnd, 4006);
    EXPECT_TRUE(simRunning) << "results made from the saved circuit stay";
    EXPECT_EQ(NumPlotWindows(), 3);
    EXPECT_TRUE(fs::exists(dir + "/my circuit.RAW"));
}

TEST_F(StartedEditor, AnalogModeWithTraceOnClearsTheTrace)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    USERMenuCommand(MainhWnd, 4080);
    EXPECT_TRUE(Trace);
    EXPECT_TRUE(Checked(4080));
    EXPECT_EQ(ISTOOLSELECTED(hToolBar, 4080), 1);
    USERMenuCommand(MainhWnd, cmdSimMode);
    EXPECT_TRUE(fAnalogMode);
    EXPECT_FALSE(Trace);
    EXPECT_FALSE(Checked(4080));
    EXPECT_EQ(ISTOOLSELECTED(hToolBar, 4080), 0);
}

TEST_F(StartedEditor, StepFlashesTheStepButtonAndStopsARun)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    stepSize = 3;
    USERMenuCommand(MainhWnd, 4079);
    ASSERT_TRUE(simRunning);
    DWORD before = GetTickCount();
    USERMenuCommand(MainhWnd, 4078);
    EXPECT_FALSE(simRunning);
    EXPECT_EQ(StepCount, 3);
    EXPECT_EQ(ISTOOLSELECTED(hToolBar, 4078), 1) << "the Step button flashes";
    EXPECT_EQ(ISTOOLSELECTED(hToolBar, 4079), 0);
    Pump();
    EXPECT_EQ(StepCount, -1);
    EXPECT_EQ(ISTOOLSELECTED(hToolBar, 4078), 0) << "and is let go";
    EXPECT_GE(GetTickCount() - before, 300u) << "after 300 ms";
}
