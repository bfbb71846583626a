// Hooks into later subsystems: the globals and calls that loading, saving and
// the libraries use of the schematic editor, the application shell, the digital
// simulator and the analog front end, neutral until those subsystems land.
//
// Each subsystem that lands takes its own globals and calls out of this file
// and hooks.cpp into its own folder, with the same names, so nothing in the
// model changes when it does.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;
struct WireListNode;
struct TextNode;

/* ---------------------------------------------------------------------------
 * Schematic editor: circuit window, sheet view, drawing, selection, undo
 * ------------------------------------------------------------------------- */

extern int16_t IsMainWnd;        // 1 while the circuit window exists
extern HWND MainWnd;             // the circuit window
extern int16_t CircuitScale;     // zoom in percent, 10..2000
extern int XOffset, YOffset;     // sheet scroll position in world units

// Display settings saved in the circuit file's flags word.
extern BOOL fAutoDesignation, fShowDeviceName, fHideDeviceName, fShowDeviceLabel,
    fHideDeviceLabel, fShowDesignation, fHideDesignation, fShowPackage, fHidePackage,
    fShowPinNames, fHidePinNames, fShowPinNumbers, fHidePinNumbers, fShowNodeNumbers,
    BusLabels, PageBreaks, Grid, PinDots;

// The device's drawn rectangle at (x, y) in world units.
void DetermineObjectsRect(ObjListNode *device, int x, int y, RECT *rect);
void FillPinToNode();
void ChangeUndo();
void EndTextEdit();
void DeselectActiveItems();
// Empties the three selection lists, deselecting their items.
void DeselectAllLists();
// Clears the selected pin and the selected keyboard device.
void ClearSelectedPin();
// Re-wraps an old text field's lines in a hidden edit window over its box.
void ReflowText(TextNode *text);
void SetCircuitWindowTitle(const char *title);
void RepaintCircuitWindow();

/* ---------------------------------------------------------------------------
 * Application shell: frame, toolbar, menus, settings
 * ------------------------------------------------------------------------- */

extern HINSTANCE hInst;
extern HWND hMainWindow;         // the frame window
extern HWND hToolBar;
extern HCURSOR hMainCursor;
extern BOOL fToolBar, fToolBox, fAnalogMode, fPropDelays, AutoRefresh, RepeatOn, shiftClick;
extern int16_t SimulationSpeed;

void CheckTools();
void CheckMarkOptions();
// Shows the hourglass, and the editor's cursor again.
void BeginWaitCursor();
void EndWaitCursor();
// Shows or hides the toolbar as the saved flag says.
void ShowToolBar(BOOL show);

/* ---------------------------------------------------------------------------
 * Digital simulator: scope list, waveform window, simulation state
 * ------------------------------------------------------------------------- */

extern BOOL Waves, Trace;
extern int ScopeYOffset;
extern int32_t SimCount;

void BuildScopeList();
void DisposeOfScopeList();
int32_t ScopeRecordCount();
extern HWND WaveWindow;          // the waveform window; null while it is closed
// Creates and shows the waveform window (WaveWindow); 1 on success, else 0.
int16_t WaveWindowMake(HINSTANCE instance);
void SetSimVarsToStopped();
void UpdateWaveWindow();
// Resets the digital simulation; the number of nodes.
int InitializeSimulation();

/* ---------------------------------------------------------------------------
 * Analog front end: analysis record, plot windows and saved probes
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
extern PlotWindowRec WindowList[kPlotWindows];
extern PlotWindowRec WindowListShadow[kPlotWindows];
extern int PlotWindowIndex;
extern BOOL AnalogWaves;

void UpdateShadowList();
void FreeShadowProbes(int index);
int ValidRawFile(int ask);

