// Plot cursors and input: the two X and two Y cursors of a plot window, their
// handles, lines and readouts, and the mouse and keys on cursors, traces and zoom.
#pragma once

#include "plot/plotinput.h"
#include "plot/plotrec.h"

// Cursor numbers.
enum : int {
    kCursorXa = 1,
    kCursorXb = 2,
    kCursorYa = 3,
    kCursorYb = 4,
};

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
// Drags the selected trace from the client point until the button goes up;
// 1 when the point lay in the plot, else 0 (nothing done).
int TrackVar(HWND window, TraceNode *trace, POINT point);
// Follows the pointer with a rubber-band frame from the client point until
// the button goes up; the frame with its corners in order.
void DrawPlotZoomRect(HWND window, RECT *frame, POINT start);
// The next pointer move of a drag with the left button held (client point);
// false when the button went up (at the point of its release) or no input
// can come any more. Other input met meanwhile is taken and dropped.
bool PlotDragMove(HWND window, POINT *at);
// The cursor-line bit of windowFlags of cursor k.
int32_t CursorLineBit(int k);
