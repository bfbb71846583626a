// The sheet's shared state and its calls upward: the circuit window, page
// and grid settings, and the table through which the sheet reaches the
// application, the digital simulator and the analog front end.
#include "schematic/sheet.h"

#include "model/faults.h"
#include "model/message.h"
#include "model/state.h"
#include "model/resids.h"
#include "schematic/colors.h"

#include <cstdlib>

SheetState Sheet;
PrintState Print;

// Callers test the result for null and release it with std::free, so the function called here has
// to return memory that free accepts.
void *SheetCalloc(size_t count, size_t size)
{
    return EDITOR_CALL(sheetCalloc, std::calloc)(count, size);
}

HWND CircuitWindow()
{
    return Sheet.IsMainWnd ? Sheet.MainWnd : nullptr;
}

void InvalidateCircuitWindow()
{
    if (Sheet.IsMainWnd) InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
}

void RefreshIfAuto()
{
    // SendMessage returns after the window procedure has run, so the repaint is done before the
    // caller goes on; InvalidateRect would leave it for later.
    if (Settings.AutoRefresh && Sheet.IsMainWnd) SendMessage(Sheet.MainWnd, WM_PAINT, 0, 0);
}

HDC CircuitDC()
{
    if (!Sheet.IsMainWnd) return nullptr;
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    return dc;
}

void ReleaseCircuitDC(HDC dc)
{
    if (dc) ReleaseDC(Sheet.MainWnd, dc);
}

void SheetOutOfMemory()
{
    DisplayMessage(msgNoMemory, MB_OK | MB_ICONEXCLAMATION);
}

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

int noDialog(int)
{
    // Differs from 1 (OK) and 2 (Cancel), so a caller sees that no dialog ran.
    return -1;
}
void noDevice(ObjListNode *) {}
int noScopeList(ObjListNode *, bool)
{
    return 0;
}
void noScopeRecord(bool) {}
int noPlotWindow(int, int)
{
    // 0 would name the first plot window.
    return -1;
}
int noCursor(int)
{
    return 0;
}
void noInval(int, int, int) {}
void noAnalogProbe(int, int, BOOL, int, int) {}
void noWaves(HDC) {}
void noPlot(int, HDC, RECT, int, int) {}

} // namespace

// A slot left out here would be null and crash its first caller, so a new hook needs an entry too.
const SheetHookTable kNeutralSheetHooks = {
    .app = {.menuCommand = noCommand,
            .setCloseDim = nothing,
            .defWindowProc = DefWindowProc,
            .setOpenDim = nothing,
            .runDialog = noDialog},
    .digital = {.simRunning = no,
                .stepCount = noSteps,
                .probeNodeState = noProbe,
                .pushButtonHeld = no,
                .holdPushButton = noDevice,
                .restoreNodeNumbers = nothing,
                .adjustNodeNumbersForSwitches = nothing,
                .toggleNodeState = nothing,
                .simWindow = noDevice,
                .simRocket = noDevice,
                .simCar = noDevice,
                .addScopeRecord = noScopeList,
                .removeScopeRecord = noScopeRecord,
                .forgetDevice = noDevice,
                .drawWaveDisplay = noWaves},
    .analog = {.drawAnalogProbes = noMarks,
               .deletePlotWindows = nothing,
               .plotWindow = noWindow,
               .analysisWindowIndex = noPlotWindow,
               .takePlotCursor = noCursor,
               .invalCursor = noInval,
               .probeAnalogNode = noAnalogProbe,
               .editSignalGen = nothing,
               .drawPlotGrid = noPlot},
};

SheetHookTable SheetHooks = kNeutralSheetHooks;

void SheetResetHooks()
{
    SheetHooks = kNeutralSheetHooks;
}
