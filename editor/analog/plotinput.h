// What the plot windows call of their cursors, probes and settings dialog:
// the entry points of the mouse and key handling inside a plot, the cursor
// drawing and readouts, the probe marks on the sheet and the settings.
//
// The cursors are built with their input; until then stub_plotinput.cpp
// stands in (no cursors drawn, keys and clicks not used).
#pragma once

#include "analog/plotrec.h"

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
// Moves cursor 1..4 of window index by pixels (direction 1: left or down,
// 0: right or up), kept on the plot, and takes the value of its pixel; 0
// pixels only recomputes the value.
void UpdateACursorValue(int cursor, int index, int direction, int pixels);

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

#include "analog/plotset.h"
#include "analog/probe.h"

