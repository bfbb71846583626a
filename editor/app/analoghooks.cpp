// The shell's calls into the analog front end: the netlist, the results and
// the plot window records, and stand-ins for the plot windows' own commands.
//
// The probes and the signal generator dialog stand in until they are built.
#include "app/analoghooks.h"

#include "analog/modellib.h"
#include "analog/netlist.h"
#include "analog/plotarrange.h"
#include "analog/plotinput.h"
#include "analog/plotrec.h"
#include "analog/plotwin.h"
#include "analog/shellhooks.h"
#include "app/app.h"
#include "app/menustate.h"

#include <cstdio>

namespace {

void nothing() {}
int modelFile(FILE *file) { return ValidModelFile(file) ? 1 : 0; }

constexpr AppAnalogHooks kDefaults = {
    SaveNetlist,   InitAnalogPlots, NumPlotWindows, ShowVisiblePlotWindows, HidePlotWindows,
    nothing,       TileWindows,     CascadeWindows, SelectAnalogWindow,         HandleKeyDown,
    PlotWin,       nothing,         modelFile,
};

void selectArrowTool() { SelectActiveTool(cmdArrow, toolArrow, LoadCursor(nullptr, IDC_ARROW)); }

} // namespace

AppAnalogHooks AnalogHooks = kDefaults;

void AnalogResetHooks() { AnalogHooks = kDefaults; }

void InstallPlotShell()
{
    AnalogShell.selectArrowTool = selectArrowTool;
    AnalogShell.drawBitmap = BLDDrawBitmap;
}
