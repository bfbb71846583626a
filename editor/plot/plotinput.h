// Input in a plot window: bringing it forward, the left button on trace labels,
// traces, cursor handles and zoom frames, double clicks, and the arrow keys.
#pragma once

#include "plot/plotrec.h"

// Brings a plot window forward and takes the active cursor from the others.
void SelectPlotWindow(HWND window);
// Arrow keys of the window (or of the frame, meaning the current plot
// window); 1 when the key was used.
int HandleKeyDown(HWND window, UINT message, WPARAM key, LPARAM data);
// The left button pressed in a plot window's client area, client point:
// traces, cursors and zoom.
void PlotLeftButtonDown(HWND window, POINT point);
// A double click in a plot window's client area.
void PlotDoubleClick(HWND window, POINT point);
// Drags the selected trace from the client point until the button goes up;
// 1 when the point lay in the plot, else 0 (nothing done).
int TrackVar(HWND window, TraceNode *trace, POINT point);
// Follows the pointer with a rubber-band frame from the client point until
// the button goes up; the frame with its corners in order.
void DrawPlotZoomRect(HWND window, RECT *frame, POINT start);
