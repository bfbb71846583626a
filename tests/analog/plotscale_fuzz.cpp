// Fuzz target of the plot scaling: each input is read as a raw data file, and
// every plot it gives is scaled as a window shows it, on each kind of axis.
#include "plot/plotscale.h"
#include "cpdefs.h"
#include "scratch.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string path;

void setUp()
{
    static ScratchDir dir("plotscale_fuzz");
    path = dir.file("input.raw");
    cp_err = std::fopen("/dev/null", "w");
}

// The value modes a window can show a plot in.
constexpr int32_t kModes[] = {
    vmMagnitudeX,
    vmPhaseX | vmPhaseY | vmDecibelsX,
    vmRealY | vmRadiansX,
    vmImagY | vmImagX | (akDecibelsY << 16),
};
constexpr int16_t kGrids[] = {0, gfLogX, gfLogY, gfLogX | gfLogY};

// Every range the scaling gives must be finite and ordered, and its decades
// a count the layout can divide by; each point maps to a pixel or to none.
void check(bool ok, int line = __builtin_LINE())
{
    if (ok) return;
    std::fprintf(stderr, "plotscale_fuzz.cpp:%d: the check failed\n", line);
    std::abort();
}

void scale(plot *p)
{
    std::vector<TraceNode> traces;
    for (dvec *v = p->pl_dvecs; v; v = v->v_next)
        traces.push_back(TraceNode{});
    size_t i = 0;
    for (dvec *v = p->pl_dvecs; v; v = v->v_next, i++) {
        std::snprintf(traces[i].name, sizeof traces[i].name, "%s", v->v_name ? v->v_name : "");
        traces[i].next = i + 1 < traces.size() ? &traces[i + 1] : nullptr;
    }
    for (int32_t mode : kModes)
        for (int16_t grid : kGrids)
            for (bool withTraces : {false, true}) {
                PlotWindow rec{};
                rec.shownPlot = p;
                rec.zoomX = rec.zoomY = 100;
                rec.windowFlags = mode;
                rec.gridFlags = grid;
                rec.traces = withTraces && !traces.empty() ? &traces[0] : nullptr;
                CanDisplayLogScale(rec, nullptr);
                GetMinMaxPlotVals(rec, nullptr, nullptr, nullptr, nullptr);
                check(std::isfinite(rec.xMin) && std::isfinite(rec.xMax) && rec.xMin <= rec.xMax);
                check(std::isfinite(rec.yMin) && std::isfinite(rec.yMax) && rec.yMin <= rec.yMax);
                check(Plots.LogXSteps >= 1 && Plots.LogYSteps >= 1);
                // A 500 x 300 plot laid out as the window's layout does.
                bool logX = grid & gfLogX, logY = grid & gfLogY;
                int cellX = 500 / Plots.LogXSteps / (logX ? 1 : 5);
                int cellY = 300 / Plots.LogYSteps / (logY ? 1 : 5);
                if (cellX < 1 || cellY < 1) continue;
                rec.cellX = (int16_t)cellX;
                rec.cellY = (int16_t)cellY;
                rec.plotLeft = 100;
                rec.plotTop = 50;
                rec.plotRight = (int16_t)(100 + (logX ? 1 : 5) * cellX * Plots.LogXSteps);
                rec.plotBottom = (int16_t)(50 + (logY ? 1 : 5) * cellY * Plots.LogYSteps);
                rec.xPerPixel = (rec.xMax - rec.xMin) / (rec.plotRight - rec.plotLeft);
                rec.yPerPixel = (rec.yMax - rec.yMin) / (rec.plotBottom - rec.plotTop);
                check(std::isfinite(rec.xPerPixel) && std::isfinite(rec.yPerPixel));
                // The ends of the ranges, where the cursors start, are pixels.
                check(std::isfinite(PlotXPixel(rec, rec.xMin, 0)));
                check(std::isfinite(PlotXPixel(rec, rec.xMax, 0)));
                check(std::isfinite(PlotYPixel(rec, rec.yMin, 0)));
                check(std::isfinite(PlotYPixel(rec, rec.yMax, 0)));
                ShownValues x = ShownXValues(rec);
                for (const TraceNode *t = rec.traces; t; t = t->next) {
                    ShownValues y = ShownTraceValues(rec, PlotVectorNamed(p, t->name));
                    for (int k = 0; k < std::min(x.size(), y.size()); k++) {
                        PlotXPixel(rec, x[k], 0);
                        PlotYPixel(rec, y[k], 0);
                    }
                }
                PlotXValueAt(rec, rec.plotRight);
                PlotYValueAt(rec, rec.plotTop);
            }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (path.empty()) setUp();
    WriteBytes(path, data, size);
    plot *p = raw_read(path.c_str());
    for (plot *q = p; q; q = q->pl_next)
        scale(q);
    FreePlots(p);
    return 0;
}
