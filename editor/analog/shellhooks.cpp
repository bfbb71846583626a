// Hooks of the analog front end: the calls it makes into the application's
// device checks and designations and into the plot windows.
#include "analog/shellhooks.h"

#include "schematic/nodenum.h"

namespace {

void numberNodes(int)
{
    FillPinToNode();
}
int noProblems(int, int, int)
{
    return 0;
}
std::string noText(int, int, int)
{
    return std::string();
}
void selectNothing(ObjListNode *) {}
void noTool() {}
int16_t noBitmap(const DRAWITEMSTRUCT *, const char *, int16_t)
{
    return 0;
}
int noColors(HWND)
{
    return IDCANCEL;
}
void noMeters(ObjListNode *, int) {}

} // namespace

const AnalogShellHooks kNeutralAnalogShell = {
    numberNodes, noProblems, noText, selectNothing, noTool, noBitmap, noColors, nullptr, noMeters};

AnalogShellHooks AnalogShell = kNeutralAnalogShell;

void AnalogResetShell()
{
    AnalogShell = kNeutralAnalogShell;
}
