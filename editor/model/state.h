// The editor's state in one place: the view of the sheet (zoom, scroll, grid
// and display settings), the current plot windows and the circuit's lists.
//
// Every window of the editor shares this one set of state. Readers read the
// globals directly; a global with a rule (a range, a "none" value) has one
// setter that keeps the rule and is its only writer.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;
struct WireListNode;
struct TextNode;
struct ObjLibNode;

/* ---------------------------------------------------------------------------
 * Zoom and scroll position of the sheet
 * ------------------------------------------------------------------------- */

constexpr int kMinCircuitScale = 10, kMaxCircuitScale = 2000;

extern int16_t CircuitScale; // zoom in percent, 10..2000; set by SetCircuitScale only
// Sets the zoom, limited to kMinCircuitScale..kMaxCircuitScale; returns the
// zoom now in force.
int SetCircuitScale(int percent);

extern int16_t fAutoStep;    // zoom through the fixed series (else by ScaleStep)
extern int16_t ScaleStep;    // zoom step in percent
extern int XOffset, YOffset; // sheet scroll position in world units
extern int ScopeYOffset;     // waveform window scroll position

/* ---------------------------------------------------------------------------
 * Grid, display and mode settings
 * ------------------------------------------------------------------------- */

extern int16_t gratsX, gratsY;  // grid pitch in world units
extern int16_t SimulationSpeed; // digital ticks per wait, 1..10

// Display and mode settings saved in the circuit file's flags word.
extern BOOL fAutoDesignation, fShowDeviceName, fHideDeviceName, fShowDeviceLabel, fHideDeviceLabel,
    fShowDesignation, fHideDesignation, fShowPackage, fHidePackage, fShowPinNames, fHidePinNames,
    fShowPinNumbers, fHidePinNumbers, fShowNodeNumbers, BusLabels, PageBreaks, Grid, PinDots;
extern BOOL fToolBar, fToolBox, fAnalogMode, fPropDelays, AutoRefresh, RepeatOn;
extern BOOL Waves, Trace; // digital waveform window shown; wire states traced
extern BOOL AnalogWaves;  // analog plot windows shown

/* ---------------------------------------------------------------------------
 * Current plot windows and run state a load or a disposal resets
 * ------------------------------------------------------------------------- */

constexpr int kPlotWindows = 6;

// Current plot window: an index of the six plot window records, or negative
// when none (-2; -1 after the last shown one was closed). Set by
// SetPlotWindowIndex only.
extern int PlotWindowIndex;
// Sets the current plot window; a value outside -2..5 means none (-2).
void SetPlotWindowIndex(int index);
// The plot window last activated other than the operating-point box, while
// it is open and shown; -2 when none. Waveforms print and export from it.
extern int WavePlotWindowIndex;
// The plot window whose waveforms print and export: the one last activated
// other than the operating-point box, else the current one.
inline int WaveformPlotIndex()
{
    return WavePlotWindowIndex >= 0 ? WavePlotWindowIndex : PlotWindowIndex;
}

extern BOOL shiftClick;  // Shift was held at the current click
extern int32_t SimCount; // digital ticks since the last reset

/* ---------------------------------------------------------------------------
 * The circuit: list heads and edit counters
 * ------------------------------------------------------------------------- */

extern ObjListNode *ObjListHead;   // placed devices
extern WireListNode *WireListHead; // wires
extern TextNode *TextListHead;     // free texts
extern ObjLibNode *ObjLibListHead; // device library

extern int32_t Changes;              // edits since load, save or clear
extern int32_t SimChanges;           // Changes at the last good analog run
extern int32_t MacroNumber;          // placed macro instance counter
extern int32_t MacroLevel;           // nesting depth of the circuit reader
extern ObjListNode *MacroObjListPtr; // the macro device being defined or edited; else null
