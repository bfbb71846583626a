// Shared editor state held by the data model: the settings circuit files save,
// the view and run state a load resets, and the analog records of the trailer.
//
// Every window of the editor shares this one set of state; the model keeps
// it because it saves, loads or resets each item, and the sheet, the
// application, the digital simulator and the analog front end read and set
// it directly.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;
struct WireListNode;

/* ---------------------------------------------------------------------------
 * View of the sheet and run settings
 * ------------------------------------------------------------------------- */

extern int16_t CircuitScale;     // zoom in percent, 10..2000
extern int XOffset, YOffset;     // sheet scroll position in world units
extern int16_t SimulationSpeed;  // digital ticks per wait, 1..10

// Display and mode settings saved in the circuit file's flags word.
extern BOOL fAutoDesignation, fShowDeviceName, fHideDeviceName, fShowDeviceLabel,
    fHideDeviceLabel, fShowDesignation, fHideDesignation, fShowPackage, fHidePackage,
    fShowPinNames, fHidePinNames, fShowPinNumbers, fHidePinNumbers, fShowNodeNumbers,
    BusLabels, PageBreaks, Grid, PinDots;
extern BOOL fToolBar, fToolBox, fAnalogMode, fPropDelays, AutoRefresh, RepeatOn;
extern BOOL Waves, Trace;        // digital waveform window shown; wire states traced
extern BOOL AnalogWaves;         // analog plot windows shown

/* ---------------------------------------------------------------------------
 * State a load or a disposal resets
 * ------------------------------------------------------------------------- */

extern BOOL shiftClick;          // Shift was held at the current click
extern int32_t SimCount;         // digital ticks since the last reset
extern int ScopeYOffset;         // waveform window scroll position
extern int PlotWindowIndex;      // current plot window; -2 when none
// The plot window last activated other than the operating-point box, while
// it is open and shown; -2 when none. Waveforms print and export from it.
extern int WavePlotWindowIndex;
// The plot window whose waveforms print and export: the one last activated
// other than the operating-point box, else the current one.
inline int WaveformPlotIndex()
{
    return WavePlotWindowIndex >= 0 ? WavePlotWindowIndex : PlotWindowIndex;
}

/* ---------------------------------------------------------------------------
 * Analog records of the circuit file's trailer
 * ------------------------------------------------------------------------- */

constexpr int kAnalysisSize = 254;
constexpr int kPlotWindowSize = 210;
constexpr int kProbeSize = 28;
constexpr int kPlotWindows = 6;

// The analysis record, kept as its stored image; the options text pointer
// (image bytes 6..9) lives beside it.
struct AnalysisSettings {
    uint8_t image[kAnalysisSize];
    char *optionsText;
};

// One saved probe: its stored image, with the device, wire and link held as
// pointers (image bytes 16..27 mean nothing in memory).
struct ProbeNode {
    uint8_t image[kProbeSize];
    ObjListNode *device;
    WireListNode *wire;
    ProbeNode *next;
};

// One plot window record as stored; its saved probe list beside it.
struct PlotWindowRec {
    uint8_t image[kPlotWindowSize];
    ProbeNode *probes;
};

// Field access of the plot window record.
int16_t PlotWindowHandleWord(const PlotWindowRec &rec);
int32_t PlotWindowFlags(const PlotWindowRec &rec);
void SetPlotWindowFlags(PlotWindowRec &rec, int32_t flags);

extern AnalysisSettings CircuitAnalysis;
// The saved copy of the six plot window records, written to and read from
// the trailer.
extern PlotWindowRec WindowListShadow[kPlotWindows];

// Frees the probe list of shadow record index (0..5) and leaves it empty.
void FreeShadowProbes(int index);
