// Plot windows: the window class, building one window per plot of the raw
// file, the window procedure and its two buttons, and deleting them again.
#pragma once

#include "plot/plotrec.h"

#include <cstdint>
#include <string>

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
// Every plot window's caption marked as its results stand, the
// operating-point window's value shown or taken away with it.
void ShowResultsStanding();
// Once an edit is done: the results' standing is worked out afresh, every
// meter reads or goes blank with it, and the plot windows show it.
void ResultsAfterAnEdit();
// Frees the traces of one window; a negative index does nothing.
void DeletePlotList(int index);
// Moves a button of the window to its place in the button bar.
void PutButtonInCorrectPosition(HWND window, HWND button);
// Rescales the traces' offsets of a window to its present plot rectangle.
void UpdateVarOffsetValues(int index);
// The colour code of the selected trace of the first window (in record
// order) that has one; -1 when none has.
int SelectedTraceColor();
