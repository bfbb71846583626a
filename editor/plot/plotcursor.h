// Plot cursors: the two X and two Y cursors of a plot window, their handles,
// lines and readouts, and moving them by their values, the mouse and the keys.
#pragma once

#include "plot/plotrec.h"

// Cursor numbers.
enum : int {
    kCursorXa = 1,
    kCursorXb = 2,
    kCursorYa = 3,
    kCursorYb = 4,
};

// Puts the four cursor handles at the pixels of their values.
void SetPlotCursorByValue(PlotWindow &rec);
// Moves cursors whose values left the visible plot back onto it.
void SetTheCursorValues(int index);
// Puts the Y cursors at the ends of the Y range of the layout computed last:
// Ya at the top, Yb at the bottom.
void HomeYCursors(PlotWindow &rec);
// Draws the cursors Yb, Ya, Xb, Xa (modes 0 and 20 normal, 1 exclusive-or,
// 22 erase).
void DrawCursors(HDC dc, HWND window, int mode, int print);
// Draws readout 1..8 of window index (mode 0 normal, 22 erase).
void DrawCursorVal(int index, HDC dc, int mode, int readout, int withLabel, int metafile);
// Invalidates (validate 0) or validates both rectangles of a cursor.
void InvalCursor(int cursor, int index, int validate);
// The line and handle rectangles of cursor k of window index, in client
// pixels.
void GetCursorRect(int index, int k, RECT *line, RECT *handle);
// The first cursor (1..4) whose handle holds the client point; 0 for none.
int IsCursorAtPoint(HWND window, POINT point);
// Draws cursor k of a plot window (a null context means the window's own).
// Modes: 0 and 20 normal, 1 exclusive-or (no letter), 22 erase.
void DrawCursor(HDC dc, HWND window, int k, int mode, int line, int print);
// Moves cursor k of window index by pixels (X: direction 1 left, 0 right; Y:
// 1 down, 0 up) and takes the value at its new place; 0 pixels only takes
// the value at its place.
void UpdateACursorValue(int k, int index, int direction, int pixels);
// Drags the cursor whose handle lies at the client point until the button
// goes up; 1 when a handle was hit, else 0.
int MoveCursorAtPoint(HWND window, POINT point);
// The next pointer move of a drag with the left button held (client point);
// false when the button went up (at the point of its release) or no input
// can come any more. Other input met meanwhile is taken and dropped.
bool PlotDragMove(HWND window, POINT *at);
// The cursor-line bit of windowFlags of cursor k.
int32_t CursorLineBit(int k);
