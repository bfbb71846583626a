// The editor's state in one place: the view of the sheet, the current plot
// windows and the circuit's lists, with the setters that keep their rules.
#include "model/state.h"

#include <algorithm>

/* ---- Zoom and scroll position ------------------------------------------- */

int16_t CircuitScale = 100;
int16_t fAutoStep = 1;
int16_t ScaleStep = 25;
int XOffset, YOffset;
int ScopeYOffset;

int SetCircuitScale(int percent)
{
    CircuitScale = (int16_t)std::clamp(percent, kMinCircuitScale, kMaxCircuitScale);
    return CircuitScale;
}

/* ---- Grid, display and mode settings ------------------------------------ */

int16_t gratsX = 10, gratsY = 10;
int16_t SimulationSpeed = 1;
BOOL fAutoDesignation, fShowDeviceName, fHideDeviceName, fShowDeviceLabel, fHideDeviceLabel,
    fShowDesignation, fHideDesignation, fShowPackage, fHidePackage, fShowPinNames, fHidePinNames,
    fShowPinNumbers, fHidePinNumbers, fShowNodeNumbers, BusLabels, PageBreaks, Grid, PinDots;
BOOL fToolBar, fToolBox, fAnalogMode, fPropDelays, AutoRefresh, RepeatOn;
BOOL Waves, Trace;
BOOL AnalogWaves;

/* ---- Current plot windows and run state --------------------------------- */

int PlotWindowIndex = -2;
int WavePlotWindowIndex = -2;
BOOL shiftClick;
int32_t SimCount;

void SetPlotWindowIndex(int index)
{
    PlotWindowIndex = index >= -2 && index < kPlotWindows ? index : -2;
}

/* ---- The circuit --------------------------------------------------------- */

ObjListNode *ObjListHead;
WireListNode *WireListHead;
TextNode *TextListHead;
ObjLibNode *ObjLibListHead;

int32_t Changes;
int32_t SimChanges;
int32_t MacroNumber;
int32_t MacroLevel;
ObjListNode *MacroObjListPtr;
