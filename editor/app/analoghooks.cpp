// The shell's calls into the analog front end: the netlist, the results, the
// plot windows and their arrangement, and the shell's services the analog
// dialogs and plot windows call back.
//
// The analog dialogs run through
// the shell's dialog runner, dialog-command table and device data dialog.
#include "app/analoghooks.h"

#include "analog/dlgshell.h"
#include "analog/gendlg.h"
#include "analog/modellib.h"
#include "analog/netlist.h"
#include "analog/plotarrange.h"
#include "analog/plotinput.h"
#include "analog/plotrec.h"
#include "analog/plotwin.h"
#include "analog/probe.h"
#include "analog/shellhooks.h"
#include "app/app.h"
#include "app/commands.h"
#include "app/dialogs.h"
#include "app/menustate.h"
#include "app/stubs.h"

#include <cstdio>

namespace {

int modelFile(FILE *file) { return ValidModelFile(file) ? 1 : 0; }

constexpr AppAnalogHooks kDefaults = {
    SaveNetlist, InitAnalogPlots, NumPlotWindows, ShowVisiblePlotWindows, HidePlotWindows,
    AutoProbe,   TileWindows,     CascadeWindows, SelectAnalogWindow,     HandleKeyDown,
    PlotWin,     EditSignalGen,   modelFile,      SelectedTraceColor,
};

int menuCommand(HWND window, UINT message, UINT id, LPARAM lParam)
{
    return BLDMenuCommand(window, message, id, lParam);
}

int deviceData(HWND owner) { return BLD_EditDeviceDataDlgFunc(owner, 0, 0, 0, 0); }

void selectArrowTool() { SelectActiveTool(cmdArrow, toolArrow, LoadCursor(nullptr, IDC_ARROW)); }

int selectColors(HWND owner) { return BLD_SelectColorsDlgFunc(owner, 0, 0, 0, 0); }

} // namespace

AppAnalogHooks AnalogHooks = kDefaults;

void AnalogResetHooks() { AnalogHooks = kDefaults; }

void InstallAnalogDialogs()
{
    AnalogDialogs.runDialog = BLDRunDialog;
    AnalogDialogs.menuCommand = menuCommand;
    AnalogDialogs.editDeviceData = deviceData;
    AnalogDialogs.centerWindow = CenterWindow;
    AnalogDialogs.moveWndToXY = MoveWndToXY;
}

void InstallPlotShell()
{
    AnalogShell.selectArrowTool = selectArrowTool;
    AnalogShell.drawBitmap = BLDDrawBitmap;
    AnalogShell.selectColors = selectColors;
    AnalogShell.probeSymbol = &AnalogLibNode;
}
