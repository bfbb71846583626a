// Plot drawing: a plot window's background, frame and grid, its titles, the
// trace labels and traces with their markers, for the screen, pictures and print.
#pragma once

#include "plot/plotrec.h"

#include <cstdint>

// The private message by which a plot window shows, after painting, that a
// trace's vector is missing from its plot.
constexpr UINT kReportBadTraces = WM_USER + 24;
constexpr const char *kInvalidVariable = "Invalid variable, unable to plot";

// Draws a plot window: with a null context its own is taken. eraseAll fills
// the whole client area first; metafile and print say where it goes.
void DrawPlotGrid(HWND window, HDC dc, const RECT *update, int reserved, int eraseAll, int metafile,
                  int print);
// Draws one trace and, with label set, its label. Modes: 0 normal, 1
// exclusive-or, 20 label framed (the selected trace), 22 erase.
void PlotAVar(HDC dc, PlotWindow &rec, TraceNode *trace, int mode, int label, int print);
// The colour, pen style and marker number of a new trace, not yet in the list.
void GetNextPlotLine(const TraceNode *traces, TraceNode *trace);

// Shows, once, that traces of the window name vectors its plot lacks; the
// window procedure calls it for kReportBadTraces.
void ReportBadTraces(HWND window);
// Forgets which missing vectors were reported (new results were read).
void ForgetBadTraces();
