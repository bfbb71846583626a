// Hooks into later subsystems: the globals and calls that loading, saving and
// the libraries use of the schematic editor, the application shell, the digital
// simulator and the analog front end, neutral until those subsystems land.
#include "model/hooks.h"

#include "model/binio.h"
#include "model/records.h"

#include <cstdlib>

/* ---------------------------------------------------------------------------
 * Schematic editor
 * ------------------------------------------------------------------------- */

int16_t IsMainWnd;
HWND MainWnd;
int16_t CircuitScale = 100;
int XOffset, YOffset;
BOOL fAutoDesignation, fShowDeviceName, fHideDeviceName, fShowDeviceLabel, fHideDeviceLabel,
    fShowDesignation, fHideDesignation, fShowPackage, fHidePackage, fShowPinNames,
    fHidePinNames, fShowPinNumbers, fHidePinNumbers, fShowNodeNumbers, BusLabels, PageBreaks,
    Grid, PinDots;

void DetermineObjectsRect(ObjListNode *device, int x, int y, RECT *rect)
{
    *rect = RECT{x, y, x, y};
}
void FillPinToNode() {}
void ChangeUndo() {}
void EndTextEdit() {}
void DeselectActiveItems() {}
void DeselectAllLists() {}
void ClearSelectedPin() {}
void ReflowText(TextNode *) {}
void SetCircuitWindowTitle(const char *title)
{
    if (MainWnd)
        SetWindowText(MainWnd, title);
}
void RepaintCircuitWindow()
{
    if (MainWnd)
        InvalidateRect(MainWnd, nullptr, TRUE);
}

/* ---------------------------------------------------------------------------
 * Application shell
 * ------------------------------------------------------------------------- */

HINSTANCE hInst;
HWND hMainWindow;
HWND hToolBar;
HCURSOR hMainCursor;
BOOL fToolBar, fToolBox, fAnalogMode, fPropDelays, AutoRefresh, RepeatOn, shiftClick;
int16_t SimulationSpeed = 1;

void CheckTools() {}
void CheckMarkOptions() {}
void BeginWaitCursor() { SetCursor(LoadCursor(nullptr, IDC_WAIT)); }
void EndWaitCursor() { SetCursor(hMainCursor ? hMainCursor : LoadCursor(nullptr, IDC_ARROW)); }
void ShowToolBar(BOOL show)
{
    if (hToolBar)
        ShowWindow(hToolBar, show ? SW_RESTORE : SW_HIDE);
}

/* ---------------------------------------------------------------------------
 * Digital simulator
 * ------------------------------------------------------------------------- */

BOOL Waves, Trace;
int ScopeYOffset;
int32_t SimCount;

void BuildScopeList() {}
void DisposeOfScopeList() {}
int32_t ScopeRecordCount() { return 0; }
HWND WaveWindow;
int16_t WaveWindowMake(HINSTANCE) { return 0; }
void SetSimVarsToStopped() {}
void UpdateWaveWindow() {}
int InitializeSimulation() { return 0; }

/* ---------------------------------------------------------------------------
 * Analog front end
 * ------------------------------------------------------------------------- */

AnalysisSettings CircuitAnalysis;
PlotWindowRec WindowList[kPlotWindows];
PlotWindowRec WindowListShadow[kPlotWindows];
int PlotWindowIndex = -2;
BOOL AnalogWaves;

int16_t PlotWindowHandleWord(const PlotWindowRec &rec) { return getI16(rec.image); }
int32_t PlotWindowFlags(const PlotWindowRec &rec) { return getI32(rec.image + 6); }
void SetPlotWindowFlags(PlotWindowRec &rec, int32_t flags) { putI32(rec.image + 6, flags); }

void UpdateShadowList() {}

void FreeShadowProbes(int index)
{
    if (index < 0 || index >= kPlotWindows)
        return;
    ProbeNode *p = WindowListShadow[index].probes;
    while (p) {
        ProbeNode *next = p->next;
        std::free(p);
        p = next;
    }
    WindowListShadow[index].probes = nullptr;
}

int ValidRawFile(int) { return 0; }

