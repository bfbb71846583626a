// Hooks of the plot windows: the entry that fills the data model's, the
// sheet's and the analog front end's slots that the plot windows serve.
#include "plot/plothooks.h"

#include "analog/shellhooks.h"
#include "model/hooks.h"
#include "plot/meterdlg.h"
#include "plot/plotdraw.h"
#include "plot/plotcursor.h"
#include "plot/plotrec.h"
#include "plot/plotwin.h"
#include "plot/probe.h"
#include "schematic/sheet.h"

namespace {

// The graph of plot window index into a picture or a printed page.
void drawPlotPicture(int index, HDC dc, RECT area, int metafile, int printing)
{
    if (index >= 0 && index < kPlotWindows && Plots.WindowList[index].window)
        DrawPlotGrid(Plots.WindowList[index].window, dc, &area, 0, 1, metafile, printing);
}

} // namespace

void PlotInstallHooks()
{
    ModelHooks.analog.updateShadowList = UpdateShadowList;
    ModelHooks.analog.circuitChanged = MetersAfterAChange;
    SheetHooks.analog.plotWindow = PlotWindowAt;
    SheetHooks.analog.deletePlotWindows = DeletePlotWindows;
    SheetHooks.analog.analysisWindowIndex = AnalysisWindowIndex;
    SheetHooks.analog.drawAnalogProbes = DrawAnalogProbes;
    SheetHooks.analog.invalCursor = InvalCursor;
    SheetHooks.analog.takePlotCursor = TakePlotCursor;
    SheetHooks.analog.probeAnalogNode = ProbeAnalogNode;
    SheetHooks.analog.drawPlotGrid = drawPlotPicture;
    AnalogShell.updateMultiMeters = UpdateMultiMeters;
}
