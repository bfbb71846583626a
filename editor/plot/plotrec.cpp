// Plot window records: the six live records of the analog plot windows, their
// plot list and fonts, reading the raw file, and finding, counting, showing,
// hiding and deleting the windows.
#include "plot/plotrec.h"

#include "plot/rawread.h"
#include "cpdefs.h"
#include "ftetypes.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "schematic/sheet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

PlotState Plots;
PlotFontState PlotFonts;

void PlotResetState()
{
    ClearPlots();
    Plots = {};
    PlotFonts = {};
    RawRead = {};
}

HWND PlotWindowAt(int index)
{
    return index >= 0 && index < kPlotWindows ? Plots.WindowList[index].window : nullptr;
}

int NumPlotWindows()
{
    int n = 0;
    for (const PlotWindow &w : Plots.WindowList)
        if (w.window) n++;
    return n;
}

void ShowVisiblePlotWindows()
{
    if (!Settings.AnalogWaves) return;
    // Shown without taking the activation: the operating-point window is a
    // pop-up, which showing would make the current window (and the target
    // of the probes) in place of the current plot.
    for (const PlotWindow &w : Plots.WindowList)
        if (w.window && (KindOfFlags(w.windowFlags) & akVisible)) ShowWindow(w.window, SW_SHOWNA);
    if (Session.PlotWindowIndex >= 0 && Session.PlotWindowIndex < kPlotWindows &&
        Plots.WindowList[Session.PlotWindowIndex].window) {
        HWND current = Plots.WindowList[Session.PlotWindowIndex].window;
        SetActiveWindow(current);
        BringWindowToTop(current);
        SendMessage(current, WM_NCACTIVATE, 1, 0);
    }
}

void HidePlotWindows()
{
    for (const PlotWindow &w : Plots.WindowList)
        if (w.window) ShowWindow(w.window, SW_HIDE);
    // The circuit window is the one window left to show an active caption.
    if (HWND circuit = CircuitWindow()) SendMessage(circuit, WM_NCACTIVATE, TRUE, 0);
}

/* ---------------------------------------------------------------------------
 * Lookups
 * ------------------------------------------------------------------------- */

int AnalysisWindowIndex(int32_t lowBits, int32_t highBits)
{
    for (int i = 0; i < kPlotWindows; i++) {
        const PlotWindow &rec = Plots.WindowList[i];
        if (rec.window && ((rec.windowFlags & 0xFFFF & lowBits) || (KindBits(rec) & highBits)))
            return i;
    }
    return -1;
}

const char *PlotTitle(const plot *p)
{
    if (p && p->pl_kind == pkDcSweep) return "DC Analysis";
    return p && p->pl_name ? p->pl_name : "";
}

int DeterminePlotWindowIndex(HWND window)
{
    if (!window) return -1;
    for (int i = 0; i < kPlotWindows; i++)
        if (Plots.WindowList[i].window == window) return i;
    return -1;
}

dvec *FindPlotVariable(const char *name, int index)
{
    if (!name || !*name || index < 0 || index >= kPlotWindows || !Plots.WindowList[index].shownPlot)
        return nullptr;
    for (dvec *v = Plots.WindowList[index].shownPlot->pl_dvecs; v; v = v->v_next)
        if (v->v_name && strcasecmp(v->v_name, name) == 0) return v;
    return nullptr;
}

bool IsVarInPlotList(const TraceNode *traces, const char *name)
{
    if (!name) return false;
    for (const TraceNode *t = traces; t; t = t->next)
        if (std::strcmp(t->name, name) == 0) return true;
    return false;
}

int GetShadowIndex(int32_t flags)
{
    int32_t kind = KindOfFlags(flags) & akKindMask;
    for (int i = 0; i < kPlotWindows; i++)
        if (PlotWindowHandleWord(Trailer.WindowListShadow[i]) != 0 &&
            (KindOfFlags(PlotWindowFlags(Trailer.WindowListShadow[i])) & kind))
            return i;
    return -1;
}

int GetWindowIndex(int32_t flags)
{
    int32_t kind = KindOfFlags(flags) & akKindMask;
    for (int i = 0; i < kPlotWindows; i++)
        if (Plots.WindowList[i].window && (KindBits(Plots.WindowList[i]) & kind)) return i;
    return -1;
}

/* ---------------------------------------------------------------------------
 * Reading the results
 * ------------------------------------------------------------------------- */

namespace {

// Reads the raw file with the reader's messages in raw.txt; false when no
// stream for them can be had at all. The messages are gathered in memory
// and raw.txt is saved whole after the reading (a pipe, a folder or a
// read-only file at the name keeps them from it; the plots are read all
// the same).
bool readResults(const char *raw)
{
    cp_curin = cp_curout = cp_curerr = cp_inp_cur = nullptr;
    FILE *saved = cp_err;
    char *text = nullptr;
    size_t size = 0;
    cp_err = open_memstream(&text, &size);
    if (!cp_err) {
        cp_err = saved;
        return false;
    }
    Plots.tPlot = raw_read(raw);
    bool gathered = std::fclose(cp_err) == 0;
    cp_err = saved;
    if (gathered) FSSaveBytes("raw.txt", text, size);
    std::free(text);
    return true;
}

} // namespace

int InitAnalogPlots(bool noPlotIsNone)
{
    if (EmptyCircuit()) return 0;
    std::string rawPath = RunFilePath(rfRaw);
    const char *raw = rawPath.c_str();
    ModelBeginWait();
    // Plots that no window took, and any traces left, are freed before new
    // plots are read.
    ClearPlots();
    for (PlotWindow &w : Plots.WindowList) {
        w.window = nullptr;
        w.shownPlot = nullptr;
    }
    bool read = readResults(raw);
    ModelEndWait();
    // A reading ended by a termination signal shows nothing: the editor ends.
    if (read && RawRead.RawStatus == rawStopped) return 0;
    // A data file without one plot (empty, or a heading alone) means that
    // no results came back, which the user learns rather than seeing nothing;
    // a file that ends inside its only plot's header was cut, and nothing of
    // it is shown; a run that has not finished writing its file gave no
    // results yet.
    RawReadStatus status = RawRead.RawStatus;
    if (read && status == rawOutOfMemory)
        DisplayMessage(msgRawFileNoMemory, MB_OK | MB_ICONEXCLAMATION, raw);
    else if (read && !Plots.tPlot && noPlotIsNone)
        return 0;
    else if (read && status == rawUnfinished)
        DisplayMessage(msgRawFileUnfinished, MB_OK | MB_ICONEXCLAMATION, raw);
    else if (read && !Plots.tPlot && status == rawHeaderCut)
        DisplayMessage(msgRawFileCutNothing, MB_OK | MB_ICONEXCLAMATION, raw);
    else if (read && !Plots.tPlot)
        DisplayMessage(msgRawFileEmpty, MB_OK | MB_ICONEXCLAMATION, raw);
    else if (read && (status == rawDamaged || status == rawHeaderCut))
        DisplayMessage(msgRawFileCut, MB_OK | MB_ICONEXCLAMATION, raw);
    else if (read && status == rawJunkAfter)
        DisplayMessage(msgRawFileJunk, MB_OK | MB_ICONEXCLAMATION, raw);
    if (!Plots.tPlot) return 0;
    return MakePlotWindows();
}
