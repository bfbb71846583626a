// The sheet's shared state and its calls upward: the circuit window, page
// and grid settings, and the table through which the sheet reaches the
// application, the digital simulator and the analog front end.
#include "schematic/sheet.h"

#include "model/hooks.h"
#include "schematic/devgeom.h"
#include "schematic/nodenum.h"

HWND MainWnd;
int16_t IsMainWnd;
int16_t ActiveTool;
int16_t fAutoStep = 1;
int16_t ScaleStep = 25;
int16_t ClearPushButton;
HCURSOR IDC_ZoomIn, IDC_ZoomOut, IDC_Zoom;

int16_t gratsX = 10, gratsY = 10;
float PrintScaling = 100.0f;
int32_t XmmPrintArea = 215, YmmPrintArea = 279;
int16_t nodesSwitched;

namespace {

bool noCommand(HWND, int)
{
    return false;
}
void nothing() {}
BOOL no()
{
    return FALSE;
}
int noSteps()
{
    return -1;
}
void noProbe(HWND, int, int) {}
void noMarks(HDC, int, int) {}
HWND noWindow(int)
{
    return nullptr;
}

const SheetHookTable kNeutral = {
    {noCommand, nothing, DefWindowProc},
    {no, noSteps, noProbe, no},
    {noMarks, nothing, noWindow},
};

HWND circuitWindow()
{
    return IsMainWnd ? MainWnd : nullptr;
}
void objectRect(ObjListNode *device, int x, int y, RECT *rect)
{
    DetermineObjectsRect(device, x, y, rect, false);
}
void numberNodes()
{
    FillPinToNode();
}

} // namespace

SheetHookTable SheetHooks = kNeutral;

void SheetResetHooks()
{
    SheetHooks = kNeutral;
}

void SheetInstallModelHooks()
{
    ModelHooks.sheet.circuitWindow = circuitWindow;
    ModelHooks.sheet.objectRect = objectRect;
    ModelHooks.sheet.fillPinToNode = numberNodes;
}
