// Plot window records: the six live records of the analog plot windows, the
// plot list they show, and counting, showing and hiding the windows.
#include "analog/plotrec.h"

PlotWindow WindowList[kPlotWindows];
plot *tPlot;

int NumPlotWindows()
{
    int n = 0;
    for (const PlotWindow &w : WindowList)
        if (w.window)
            n++;
    return n;
}

void ShowVisiblePlotWindows()
{
    if (!AnalogWaves)
        return;
    for (const PlotWindow &w : WindowList)
        if (w.window && ((w.windowFlags >> 16) & akVisible))
            ShowWindow(w.window, SW_SHOW);
    if (PlotWindowIndex >= 0 && PlotWindowIndex < kPlotWindows &&
        WindowList[PlotWindowIndex].window) {
        HWND current = WindowList[PlotWindowIndex].window;
        SetActiveWindow(current);
        BringWindowToTop(current);
    }
}

void HidePlotWindows()
{
    for (const PlotWindow &w : WindowList)
        if (w.window)
            ShowWindow(w.window, SW_HIDE);
}
