// Shared editor state held by the data model: the settings circuit files save,
// the view and run state a load resets, and the analog records of the trailer.
#include "model/shared.h"

#include "model/binio.h"

#include <cstdlib>

int16_t CircuitScale = 100;
int XOffset, YOffset;
int16_t SimulationSpeed = 1;
BOOL fAutoDesignation, fShowDeviceName, fHideDeviceName, fShowDeviceLabel, fHideDeviceLabel,
    fShowDesignation, fHideDesignation, fShowPackage, fHidePackage, fShowPinNames,
    fHidePinNames, fShowPinNumbers, fHidePinNumbers, fShowNodeNumbers, BusLabels, PageBreaks,
    Grid, PinDots;
BOOL fToolBar, fToolBox, fAnalogMode, fPropDelays, AutoRefresh, RepeatOn;
BOOL Waves, Trace;
BOOL AnalogWaves;

BOOL shiftClick;
int32_t SimCount;
int ScopeYOffset;
int PlotWindowIndex = -2;
int WavePlotWindowIndex = -2;

AnalysisSettings CircuitAnalysis;
PlotWindowRec WindowListShadow[kPlotWindows];

int16_t PlotWindowHandleWord(const PlotWindowRec &rec) { return getI16(rec.image); }
int32_t PlotWindowFlags(const PlotWindowRec &rec) { return getI32(rec.image + 6); }
void SetPlotWindowFlags(PlotWindowRec &rec, int32_t flags) { putI32(rec.image + 6, flags); }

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
