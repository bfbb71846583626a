// Benchmark of the plot windows: full redraws of a transient plot window of
// 100,000 points a trace, maximised on the virtual screen.
#include <benchmark/benchmark.h>

#include "../support/benchframe.h"

#include "plot/plotdraw.h"
#include "plot/plotrec.h"
#include "plot/plotscale.h"
#include "plot/plotwin.h"
#include "plot/rawread.h"
#include "ftetypes.h"
#include "model/hooks.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Times DrawPlotGrid on a plot window filled with synthetic data. Setup runs once: it builds a
// plot of five linked vectors, stores it in Plots.tPlot, opens the plot windows and maximises the
// first. BM_Redraw then gives window 0 the number of traces its argument asks for, refreshes the
// plot information and redraws in the timed loop. The window and its data live on between
// benchmark cases, while the trace list is made anew.
constexpr int kPoints = 100000;

// Wraps the handle in a function because the hook in ModelHooks holds a function, not a value.
HINSTANCE instance()
{
    return plat_instance();
}

dvec *Vector(const char *name, const char *type, double (*f)(int))
{
    // The zeroed allocation leaves the fields not set below at zero or null.
    auto *v = static_cast<dvec *>(std::calloc(1, sizeof(dvec)));
    v->v_name = strdup(name);
    v->v_type = ft_typnum(type);
    v->v_flags = VF_REAL | VF_PERMANENT;
    v->v_length = kPoints;
    v->v_realdata = static_cast<double *>(std::calloc(kPoints, sizeof(double)));
    for (int i = 0; i < kPoints; i++)
        v->v_realdata[i] = f(i);
    return v;
}

// A 10 ms transient: time, a 1 kHz sine with a little 97 kHz ripple, a ramp,
// a square wave and a decaying oscillation.
plot *Transient()
{
    auto *p = static_cast<plot *>(std::calloc(1, sizeof(plot)));
    p->pl_name = strdup("Transient Analysis");
    p->pl_title = strdup("bench");
    p->pl_date = strdup("Today");
    // Dividing by kPoints - 1 puts the last time, i = 99,999, at 10 ms. V(3) changes level every
    // 2,500 points, which makes 40 levels over the trace.
    dvec *v[] = {
        Vector("time", "time", [](int i) { return 1e-2 * i / (kPoints - 1); }),
        Vector("V(1)", "voltage",
               [](int i) {
                   double t = 1e-2 * i / (kPoints - 1);
                   return 2 + std::sin(2 * M_PI * 1e3 * t) + 0.05 * std::sin(2 * M_PI * 97e3 * t);
               }),
        Vector("V(2)", "voltage", [](int i) { return 3.0 * i / kPoints; }),
        Vector("V(3)", "voltage", [](int i) { return (i / 2500) % 2 ? 3.5 : 0.5; }),
        Vector("V(4)", "voltage",
               [](int i) {
                   double t = 1e-2 * i / (kPoints - 1);
                   // The envelope falls to exp(-3), about 0.05, at 10 ms, after 40 cycles of the 4
                   // kHz sine.
                   return 1.5 + std::exp(-300 * t) * std::sin(2 * M_PI * 4e3 * t);
               }),
    };
    // Chains the vectors in array order, ends the chain with null and points each one back to its
    // plot.
    for (int i = 0; i < 5; i++) {
        v[i]->v_plot = p;
        v[i]->v_next = i < 4 ? v[i + 1] : nullptr;
    }
    // The time vector is both the head of the list and the scale the others are drawn against.
    p->pl_dvecs = p->pl_scale = v[0];
    return p;
}

void Setup()
{
    plat_init(PLAT_BACKEND_HEADLESS);
    // The circuit lists exist from start-up on: opening the plot windows
    // writes the results into the multimeters on the sheet.
    InitListHeads();
    InitSheetDrawing();
    HMENU bar = CreateMenu();
    for (const char *name : {"&File", "&Edit", "&Macros", "&Options", "&View"})
        AppendMenu(bar, MF_POPUP, (UINT_PTR)CreatePopupMenu(), name);
    OpenBenchFrame(bar);
    ModelHooks.app.instance = instance;
    PlotWin(plat_instance());
    // Stored before MakePlotWindows, which takes no argument to receive the plot.
    Plots.tPlot = Transient();
    MakePlotWindows();
    HWND w = Plots.WindowList[0].window;
    ShowWindow(w, SW_SHOW);
    SendMessage(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    plat_run_until_idle();
}

void BM_Redraw(benchmark::State &state)
{
    // The library may enter this function several times, for each argument and while it settles
    // the iteration count; the static initialiser keeps Setup to one run.
    static bool ready = (Setup(), true);
    (void)ready;
    PlotWindow &rec = Plots.WindowList[0];
    DeletePlotList(0);
    const char *names[] = {"V(4)", "V(3)", "V(2)", "V(1)"};
    // Arg(1) starts at i = 3 and adds V(1) alone; Arg(4) starts at 0 and adds all four. Each trace
    // goes in at the front, so V(1) ends up at the head.
    for (int i = 4 - (int)state.range(0); i < 4; i++) {
        auto *t = static_cast<TraceNode *>(std::calloc(1, sizeof(TraceNode)));
        // Called before t is linked in, so the list it gets holds just the earlier traces.
        GetNextPlotLine(rec.traces, t);
        std::snprintf(t->name, sizeof t->name, "%s", names[i]);
        t->next = rec.traces;
        rec.traces = t;
    }
    rec.gridFlags = gfGrid;
    GetThePlotInfoStruct(rec.window, rec);
    RECT client;
    GetClientRect(rec.window, &client);
    for (auto _ : state)
        DrawPlotGrid(rec.window, nullptr, &client, 0, 1, 0, 0);
    state.counters["points"] = kPoints;
    state.counters["traces"] = (double)state.range(0);
    state.counters["plot_width"] = rec.plotRight - rec.plotLeft;
}
BENCHMARK(BM_Redraw)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
