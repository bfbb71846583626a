// Plot windows: the window class, building one window per plot of the raw
// file, the window procedure and its two buttons, and deleting them again.
#pragma once

#include "plot/plotrec.h"

#include <cstdint>

// The font of all plot window texts and the operating-point value's font.
extern LOGFONT hPlotFont, hOpFont;
extern HFONT PlotFont, OpFont;
// One blank of PlotFont on the screen; everything in a plot window is sized
// from it.
extern int16_t PlotFontWidth, PlotFontHeight;
// The height of the button bar at the top of a plot window's client area.
extern int16_t PlotBarHeight;
// Plot windows made since the last deletion (window n has the View menu
// item cmdCircuitWindow + n), and the windows that exist.
extern int16_t plotWinOffset, openPlotWindows;
// A window was made without a saved place: tile them after building.
extern int16_t fTileAnalysisWindows;

constexpr const char *kPlotClass = "SchemtrxPlot";
constexpr const char *kPlotWindowsFailed = "Can't Create Plot Windows";

// Registers the plot window class; non-zero on success.
BOOL PlotWin(HINSTANCE instance);
// Makes the fonts, measures them and resets the window bookkeeping.
void InitializePlotWindow();
// Makes the window of record PlotWindowIndex with its buttons and its View
// menu item; 1 on success, 0 when six exist already or it cannot be made.
int InitPlot(HINSTANCE instance);
LRESULT CALLBACK PLOTWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The notifications of a window's two buttons; 1 when one of them sent it.
int PlotMenuCommand(HWND window, WPARAM wParam, LPARAM lParam);
// Brings a plot window forward and takes the active cursor from the others.
void SelectPlotWindow(HWND window);
// Frees the traces of one window; a negative index does nothing.
void DeletePlotList(int index);
// The first window (0..5) that exists and shares a low bit of its flags with
// lowBits or a high bit with highBits; -1 when none.
int AnalysisWindowIndex(int32_t lowBits, int32_t highBits);
// The index of the record whose window it is, or -1.
int DeterminePlotWindowIndex(HWND window);
// The vector of the window's plot named so (any case), or null.
dvec *FindPlotVariable(const char *name, int index);
// Whether a trace of the list has exactly that name.
bool IsVarInPlotList(const TraceNode *traces, const char *name);
// Moves a button of the window to its place in the button bar.
void PutButtonInCorrectPosition(HWND window, HWND button);
// Rescales the traces' offsets of a window to its present plot rectangle.
void UpdateVarOffsetValues(int index);
// Repaints the whole circuit window at once, when it exists.
void RepaintCircuitNow();
// The colour code of the selected trace of the first window (in record
// order) that has one; -1 when none has.
int SelectedTraceColor();
// The first shadow record, or window record, that has a window and shares an
// analysis kind with the high word of flags; -1 when none.
int GetShadowIndex(int32_t flags);
int GetWindowIndex(int32_t flags);
