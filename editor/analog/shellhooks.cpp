// Hooks of the analog front end: the calls it makes into the application's
// device checks and designations, and the entry that fills the data model's
// and the sheet's analog slots.
#include "analog/shellhooks.h"

#include "analog/gendlg.h"
#include "analog/plotrec.h"
#include "analog/simrun.h"
#include "model/hooks.h"
#include "schematic/nodenum.h"
#include "schematic/sheet.h"

namespace {

void numberNodes(int) { FillPinToNode(); }
int noProblems(int, int, int) { return 0; }
std::string noText(int, int, int) { return std::string(); }
void selectNothing(ObjListNode *) {}

constexpr AnalogShellHooks kStandIns = {numberNodes, noProblems, noText, selectNothing};

HWND plotWindow(int index)
{
    return index >= 0 && index < kPlotWindows ? WindowList[index].window : nullptr;
}

} // namespace

AnalogShellHooks AnalogShell = kStandIns;

void AnalogResetShell() { AnalogShell = kStandIns; }

void AnalogInstallHooks()
{
    ModelHooks.analog.validRawFile = ValidRawFile;
    SheetHooks.analog.plotWindow = plotWindow;
    SheetHooks.analog.deletePlotWindows = DeletePlotWindows;
    SheetHooks.analog.editSignalGen = EditSignalGen;
}
