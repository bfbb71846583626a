// Plot window records: the six live records of the analog plot windows, the
// plot list they show, reading the raw file into it, and counting, showing,
// hiding and deleting the windows.
#include "plot/plotrec.h"

#include "plot/rawread.h"
#include "cpdefs.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/records.h"

#include <cstdio>

PlotWindow WindowList[kPlotWindows];
plot *tPlot;

HWND PlotWindowAt(int index)
{
    return index >= 0 && index < kPlotWindows ? WindowList[index].window : nullptr;
}

int NumPlotWindows()
{
    int n = 0;
    for (const PlotWindow &w : WindowList)
        if (w.window) n++;
    return n;
}

void ShowVisiblePlotWindows()
{
    if (!AnalogWaves) return;
    for (const PlotWindow &w : WindowList)
        if (w.window && ((w.windowFlags >> 16) & akVisible)) ShowWindow(w.window, SW_SHOW);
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
        if (w.window) ShowWindow(w.window, SW_HIDE);
}

/* ---------------------------------------------------------------------------
 * Reading the results
 * ------------------------------------------------------------------------- */

namespace {

// Reads the raw file with the reader's messages in raw.txt; false when no
// file for them can be opened at all.
bool readResults(const char *raw)
{
    cp_curin = cp_curout = cp_curerr = cp_inp_cur = nullptr;
    FILE *saved = cp_err;
    cp_err = std::fopen("raw.txt", "w");
    // Without raw.txt the plots are read all the same; the reader's messages
    // then go to a scratch file.
    if (!cp_err) cp_err = std::tmpfile();
    if (!cp_err) {
        cp_err = saved;
        return false;
    }
    tPlot = raw_read(raw);
    std::fclose(cp_err);
    cp_err = saved;
    return true;
}

} // namespace

int InitAnalogPlots()
{
    if (EmptyCircuit()) return 0;
    char raw[kPathMax];
    GetFileWithNewExt(raw, ".RAW");
    ModelBeginWait();
    // Plots that no window took, and any traces left, are freed before new
    // plots are read.
    ClearPlots();
    for (PlotWindow &w : WindowList) {
        w.window = nullptr;
        w.shownPlot = nullptr;
    }
    bool read = readResults(raw);
    ModelEndWait();
    if (read && RawStatus == rawOutOfMemory)
        DisplayMessage(5128, MB_OK | MB_ICONEXCLAMATION, raw);
    else if (read && RawStatus == rawDamaged)
        DisplayMessage(5127, MB_OK | MB_ICONEXCLAMATION, raw);
    if (!tPlot) return 0;
    return MakePlotWindows();
}
