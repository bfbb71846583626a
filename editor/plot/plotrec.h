// Plot window records: the six live records of the analog plot windows, their
// plot list and fonts, reading the raw file, and finding, counting, showing,
// hiding and deleting the windows.
#pragma once

#include "model/shared.h"
#include "model/winapi.h"

#include <cstdint>
#include <string>
#include <vector>

struct plot;
struct dvec;
struct ProbeNode;
struct ObjListNode;

// Room for a trace's name: a vector's whole name, however long the circuit's
// names make it; labels cut it only when they are drawn.
constexpr int kTraceNameSize = 128;

// One trace of a plot window; not stored in files.
struct TraceNode {
    char name[kTraceNameSize]; // the vector shown
    int16_t sheetX, sheetY;    // where the probe was placed, world units
    RECT labelRect;
    int16_t offsetX, offsetY;
    int16_t color;    // ColorCode
    int16_t penStyle; // 0 solid .. 4 dash-dot-dot
    int32_t reserved;
    int16_t lineNumber; // 1..8, marker shape in monochrome output
    TraceNode *next;
};

// One live plot window record; its stored image (PlotWindowRec, model/
// shared.h) is made from it when the circuit is saved. A record is in use
// while its window exists.
struct PlotWindow {
    HWND window;
    HWND settingsButton, restoreButton;
    int32_t windowFlags;  // value modes and cursor lines low, AnalysisKind high
    int16_t zoomX, zoomY; // percent
    int16_t panX, panY;   // pixels of the unzoomed plot
    RECT lastPlotRect;
    plot *shownPlot;
    dvec *reference; // subtracted from voltage traces; null for ground
    RECT windowRect;
    ProbeNode *probes;
    TraceNode *traces; // newest first
    POINT cursorXa, cursorXb, cursorYa, cursorYb;
    int16_t refX, refY;
    double valueXa, valueXb, valueYa, valueYb;
    double spanX, spanY;
    const char *xTitle, *yTitle; // the axes' quantities, set while drawing
    int16_t gridFlags;
    int16_t activeCursor; // 1 Xa, 2 Xb, 3 Ya, 4 Yb, 0 none
    TraceNode *selectedTrace;
    double xMin, xMax, yMin, yMax;
    double yPerPixel, xPerPixel;
    double panXFraction, panYFraction;
    int16_t cellX, cellY;
    int16_t plotLeft, plotRight, plotTop, plotBottom;
};

// The high word of windowFlags: the AnalysisKind and state bits.
inline int32_t KindBits(const PlotWindow &rec)
{
    return KindOfFlags(rec.windowFlags);
}
// True for the operating-point box, false for a plot of traces.
inline bool IsOpWindow(const PlotWindow &rec)
{
    return KindBits(rec) & akOperatingPoint;
}

// The plot windows' records, the plots they show and their bookkeeping.
struct PlotState {
    PlotWindow WindowList[kPlotWindows]{};
    // The plots read from the raw file, the file's last plot first; the plot
    // windows show them.
    plot *tPlot = nullptr;
    // Plot windows made since the last deletion (window n has the View menu
    // item cmdCircuitWindow + n), and the windows that exist.
    int16_t plotWinOffset = 0;
    int16_t openPlotWindows = 0;
    // A window was made without a saved place: tile them after building.
    int16_t fTileAnalysisWindows = 0;
    // The rotating marker number given when all eight are taken.
    int16_t nextLineNumber = 0;
    // Grid divisions of the window computed last: decades on a logarithmic
    // axis, 6 on a linear one.
    int16_t LogXSteps = 6;
    int16_t LogYSteps = 6;

    // Pixels an arrow key moves a cursor: 1 on a fresh press, one more each
    // repeat; the active cursor's rectangles at the fresh press, repainted
    // at release.
    int arrowKeyStep = 1;
    RECT keyLine = {}, keyHandle = {};
    // The window the plot settings dialog works on, the current one when it
    // opened.
    int settingsIndex = -1;
    // Traces whose vector is missing: "index:name" of every one reported,
    // and the windows whose report waits for the end of their painting.
    std::vector<std::string> reportedTraces;
    bool reportPending[kPlotWindows] = {};
    // The View menu item of window n (1..6), found by its text when deleted:
    // the digital waveform window's item shares the id of window 1.
    std::string itemTexts[kPlotWindows + 1];
    // The multimeter its dialog edits, and the dialog's controls as filled.
    ObjListNode *meter = nullptr;
    std::string meterShown;
    // kCircuitEdited was posted and has not come yet.
    bool editPending = false;
};
extern PlotState Plots;

// The plot windows' fonts and their measures.
struct PlotFontState {
    // The font of all plot window texts and the operating-point value's font,
    // made when the windows are built, and what they are made from.
    HFONT PlotFont = nullptr;
    HFONT OpFont = nullptr;
    LOGFONT hPlotFont{};
    LOGFONT hOpFont{};
    // One blank of PlotFont on the screen; everything in a plot window is
    // sized from it.
    int16_t PlotFontWidth = 7;
    int16_t PlotFontHeight = 13;
};
extern PlotFontState PlotFonts;

// The height of the button bar at the top of a plot window's client area.
constexpr int16_t PlotBarHeight = 40;

// Reads the circuit's raw file (its path with the extension .RAW) into
// tPlot, with the reader's messages in raw.txt in the working directory, and
// hands the plots to the plot windows; 1 when windows were built. A file that
// could not be read whole, or not for want of memory, or that ends in bytes
// that begin no plot, is told to the user; a reading that a termination
// signal ended shows nothing. With noPlotIsNone a file that gives no plot
// but for want of memory (a run did not finish it, it is empty or cut in
// its header) is not told either: RawRead.RawStatus says what it was.
int InitAnalogPlots(bool noPlotIsNone = false);
// Builds one plot window per plot of tPlot, at most six; 1 when built.
int MakePlotWindows();
// Frees every window's traces and the whole plot list.
void ClearPlots();
// Frees the plots and destroys every plot window; no window is current.
void DeletePlotWindows();
// Every record of the plot windows to its start values, as the program has
// it before start-up: the traces and the plots are freed (ClearPlots), the
// windows and fonts forgotten (the window layer frees them when it stops).
void PlotResetState();

// The number of records whose window exists.
int NumPlotWindows();
// The plot window of an index 0..5 while it exists, else null.
HWND PlotWindowAt(int index);
// While the analog display is on, shows every window marked visible, then
// activates and raises the current one.
void ShowVisiblePlotWindows();
// Hides every window; the current window stays current.
void HidePlotWindows();

// The first window (0..5) that exists and shares a low bit of its flags with
// lowBits or a high bit with highBits; -1 when none.
int AnalysisWindowIndex(int32_t lowBits, int32_t highBits);
// The title a plot's window and its menu item show: "DC Analysis" for a DC
// sweep, else the plot's name ("" for none).
const char *PlotTitle(const plot *p);
// The index of the record whose window it is, or -1.
int DeterminePlotWindowIndex(HWND window);
// The vector of the window's plot named so (any case), or null.
dvec *FindPlotVariable(const char *name, int index);
// Whether a trace of the list has exactly that name.
bool IsVarInPlotList(const TraceNode *traces, const char *name);
// The first shadow record, or window record, that has a window and shares an
// analysis kind with the high word of flags; -1 when none.
int GetShadowIndex(int32_t flags);
int GetWindowIndex(int32_t flags);
