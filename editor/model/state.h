// The editor's state in a few records: the view of the sheet (zoom, scroll,
// grid), the display settings, the current plot windows and the circuit's lists.
//
// Every window of the editor shares this one set of state. Readers read the
// records' fields directly; a field with a rule (a range, a "none" value) has
// one setter that keeps the rule and is its only writer. ModelResetState
// (model/reset.h) gives every record of the data model its start values.
#pragma once

#include "model/winapi.h"

#include <cstdint>
#include <string>
#include <vector>

struct ObjListNode;
struct WireListNode;
struct TextNode;
struct ObjLibNode;

/* ---------------------------------------------------------------------------
 * The view of the sheet: zoom, scroll position, grid pitch and the click
 * ------------------------------------------------------------------------- */

constexpr int kMinCircuitScale = 10, kMaxCircuitScale = 2000;

struct ViewState {
    int16_t CircuitScale = 100;       // zoom in percent, 10..2000; set by SetCircuitScale only
    int16_t fAutoStep = 1;            // zoom through the fixed series (else by ScaleStep)
    int16_t ScaleStep = 25;           // zoom step in percent
    int XOffset = 0, YOffset = 0;     // sheet scroll position in world units
    int ScopeYOffset = 0;             // waveform window scroll position
    int16_t gratsX = 10, gratsY = 10; // grid pitch in world units
    BOOL shiftClick = FALSE;          // Shift was held at the current click
};
extern ViewState View;

// Sets the zoom, limited to kMinCircuitScale..kMaxCircuitScale; returns the
// zoom now in force.
int SetCircuitScale(int percent);

/* ---------------------------------------------------------------------------
 * Display and mode settings
 * ------------------------------------------------------------------------- */

struct SettingsState {
    int16_t SimulationSpeed = 1; // digital ticks per wait, 1..10
    // Display and mode settings saved in the circuit file's flags word.
    BOOL fAutoDesignation = FALSE, fShowDeviceName = FALSE, fHideDeviceName = FALSE,
         fShowDeviceLabel = FALSE, fHideDeviceLabel = FALSE, fShowDesignation = FALSE,
         fHideDesignation = FALSE, fShowPackage = FALSE, fHidePackage = FALSE,
         fShowPinNames = FALSE, fHidePinNames = FALSE, fShowPinNumbers = FALSE,
         fHidePinNumbers = FALSE, fShowNodeNumbers = FALSE, BusLabels = FALSE, PageBreaks = FALSE,
         Grid = FALSE, PinDots = FALSE;
    BOOL fToolBar = FALSE, fToolBox = FALSE, fAnalogMode = FALSE, fPropDelays = FALSE,
         AutoRefresh = FALSE, RepeatOn = FALSE;
    BOOL Waves = FALSE, Trace = FALSE; // digital waveform window shown; wire states traced
    BOOL AnalogWaves = FALSE;          // analog plot windows shown
};
extern SettingsState Settings;

/* ---------------------------------------------------------------------------
 * Current plot windows and run state a load or a disposal resets
 * ------------------------------------------------------------------------- */

constexpr int kPlotWindows = 6;

struct SessionState {
    // Current plot window: an index of the six plot window records, or
    // negative when none (-2; -1 after the last shown one was closed). Set by
    // SetPlotWindowIndex only.
    int PlotWindowIndex = -2;
    // The plot window last activated other than the operating-point box,
    // while it is open and shown; -2 when none. Waveforms print and export
    // from it.
    int WavePlotWindowIndex = -2;
    int32_t SimCount = 0; // digital ticks since the last reset
};
extern SessionState Session;

// Sets the current plot window; a value outside -2..5 means none (-2).
void SetPlotWindowIndex(int index);
// The plot window whose waveforms print and export: the one last activated
// other than the operating-point box, else the current one.
inline int WaveformPlotIndex()
{
    return Session.WavePlotWindowIndex >= 0 ? Session.WavePlotWindowIndex : Session.PlotWindowIndex;
}

/* ---------------------------------------------------------------------------
 * The circuit: list heads and edit counters
 * ------------------------------------------------------------------------- */

struct CircuitState {
    ObjListNode *ObjListHead = nullptr;   // placed devices
    WireListNode *WireListHead = nullptr; // wires
    TextNode *TextListHead = nullptr;     // free texts
    ObjLibNode *ObjLibListHead = nullptr; // device library

    int32_t Changes = 0; // edits since load, save or clear
    // Edits ever made to the circuit, loads and undos among them: never set
    // back, so that what is worked out from the circuit can tell it is out of
    // date.
    uint64_t Edits = 0;
    int32_t MacroNumber = 0;                // placed macro instance counter
    int32_t MacroLevel = 0;                 // nesting depth of the circuit reader
    ObjListNode *MacroObjListPtr = nullptr; // the macro device being defined or edited; else null
    int64_t readBudget = 0; // records the outermost read in progress may still create
    // Names of the macros whose bodies are being read, outermost first; a
    // macro met again inside itself is refused instead of expanded without
    // end.
    std::vector<std::string> expanding;
    int32_t bodiesRead = 0; // the last number given to a body read for a macro device
};
extern CircuitState Circuit;
