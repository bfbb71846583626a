// What the plot windows call of their cursors, probes and settings dialog:
// the entry points of the mouse and key handling inside a plot, the cursor
// drawing and readouts, the probe marks on the sheet and the settings.
//
// The cursors and input are in plotcursor.cpp and plotinput.cpp, the probe
// marks in probe.cpp and the settings dialog in plotset.cpp.
#pragma once

#include "plot/plotrec.h"

/* ---------------------------------------------------------------------------
 * Cursors
 * ------------------------------------------------------------------------- */

// Puts the four cursor handles at the pixels of their values.
void SetPlotCursorByValue(PlotWindow &rec);
// Moves cursors whose values left the visible plot back onto it.
void SetTheCursorValues(int index);
// Draws the cursors Yb, Ya, Xb, Xa (modes 0 and 20 normal, 1 exclusive-or,
// 22 erase).
void DrawCursors(HDC dc, HWND window, int mode, int print);
// Draws readout 1..8 of window index (mode 0 normal, 22 erase).
void DrawCursorVal(int index, HDC dc, int mode, int readout, int withLabel, int metafile);
// Invalidates (validate 0) or validates both rectangles of a cursor.
void InvalCursor(int cursor, int index, int validate);

/* ---------------------------------------------------------------------------
 * Input in a plot window
 * ------------------------------------------------------------------------- */

// Arrow keys of the window (or of the frame, meaning the current plot
// window); 1 when the key was used.
int HandleKeyDown(HWND window, UINT message, WPARAM key, LPARAM data);
// The left button pressed in a plot window's client area, client point:
// traces, cursors and zoom.
void PlotLeftButtonDown(HWND window, POINT point);
// A double click in a plot window's client area.
void PlotDoubleClick(HWND window, POINT point);

/* ---------------------------------------------------------------------------
 * Probe marks and the settings dialog (probe.h, plotset.h)
 * ------------------------------------------------------------------------- */

#include "plot/plotset.h"
#include "plot/probe.h"
