// Hooks of the analog front end: the calls it makes into the application's
// device checks and designations, and the entry that fills the data model's
// and the sheet's analog slots.
#include "analog/shellhooks.h"

#include "analog/gendlg.h"
#include "analog/plotdraw.h"
#include "analog/plotinput.h"
#include "analog/plotrec.h"
#include "analog/plotwin.h"
#include "analog/probe.h"
#include "analog/simrun.h"
#include "model/hooks.h"
#include "schematic/nodenum.h"
#include "schematic/sheet.h"

namespace {

void numberNodes(int) { FillPinToNode(); }
int noProblems(int, int, int) { return 0; }
std::string noText(int, int, int) { return std::string(); }
void selectNothing(ObjListNode *) {}
void noTool() {}
int16_t noBitmap(const DRAWITEMSTRUCT *, const char *, int16_t) { return 0; }
int noColors(HWND) { return IDCANCEL; }

} // namespace

const AnalogShellHooks kNeutralAnalogShell = {numberNodes, noProblems, noText,  selectNothing,
                                        noTool,      noBitmap,   noColors,
                                        nullptr};

namespace {

// The graph of plot window index into a picture or a printed page.
void drawPlotPicture(int index, HDC dc, RECT area, int metafile, int printing)
{
    if (index >= 0 && index < kPlotWindows && WindowList[index].window)
        DrawPlotGrid(WindowList[index].window, dc, &area, 0, 1, metafile, printing);
}

} // namespace

AnalogShellHooks AnalogShell = kNeutralAnalogShell;

void AnalogResetShell() { AnalogShell = kNeutralAnalogShell; }

void AnalogInstallHooks()
{
    ModelHooks.analog.validRawFile = ValidRawFile;
    ModelHooks.analog.updateShadowList = UpdateShadowList;
    SheetHooks.analog.plotWindow = PlotWindowAt;
    SheetHooks.analog.deletePlotWindows = DeletePlotWindows;
    SheetHooks.analog.analysisWindowIndex = AnalysisWindowIndex;
    SheetHooks.analog.drawAnalogProbes = DrawAnalogProbes;
    SheetHooks.analog.invalCursor = InvalCursor;
    SheetHooks.analog.takePlotCursor = TakePlotCursor;
    SheetHooks.analog.probeAnalogNode = ProbeAnalogNode;
    SheetHooks.analog.editSignalGen = EditSignalGen;
    SheetHooks.analog.drawPlotGrid = drawPlotPicture;
}
