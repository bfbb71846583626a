// Fixtures of the plot window tests: the editor started headless on a small
// circuit, raw files written beside it and read into plot windows, plots and
// traces built by hand, and a drawing context that records what is drawn.
#include "plotfix.h"

#include "analog/netlist.h"
#include "analog/results.h"

#include "plot/plotdraw.h"
#include "plot/plotwin.h"
#include "app/app.h"
#include "ftetypes.h"
#include "model/fileio.h"
#include "model/shared.h"
#include "plat_objects.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

// Supplies plot data in two ways: as raw files that the editor loads, or as dvec, plot and
// TraceNode structures linked directly in memory. The builders return RawPlot tables, WriteRaw
// puts them on disk, and ShowResults then has the editor open windows and counts them, so WriteRaw
// comes before ShowResults. AddTrace and WindowTitled work on the slots of the shared
// Plots.WindowList. Separately, RecordingDC hooks recordCall into a memory context, which sorts
// the drawing calls into the object's DrawRecord.
void PlotTest::SetUp()
{
    StartedEditor::SetUp();
    // The base name has to stay PLOTS, since WriteRaw writes PLOTS.NET and PLOTS.RAW by fixed
    // names.
    SetReplyPath(&Files.FileName, (dir + "/PLOTS.CIR").c_str());
    PlaceDevice("Resistor~", 200, 200);
    PostMessage(App.MainhWnd, WM_COMMAND, cmdSimMode, 0);
    Pump();
    ASSERT_TRUE(Settings.fAnalogMode);
    // Boxes raised during the setup are dropped, so a test that counts boxes starts from none.
    plat_clear_message_boxes();
}

void PlotTest::TearDown()
{
    DeletePlotWindows();
    StartedEditor::TearDown();
}

/* ---------------------------------------------------------------------------
 * Raw files
 * ------------------------------------------------------------------------- */

void WriteRaw(const std::vector<RawPlot> &plots)
{
    // The netlist of the circuit as it is goes first, its nets numbered as a
    // run numbers them (the pins keep the numbers a test gave them), as a
    // run reads it before it writes its results.
    std::ofstream("PLOTS.NET", std::ios::binary) << "*title\r\n" << CircuitNetlistNow();
    std::ofstream out("PLOTS.RAW", std::ios::binary);
    for (const RawPlot &p : plots) {
        out << "Title: plots\r\nDate: Mon Dec 14 10:00:00  2026\r\n";
        out << "Plotname: " << p.name << "\r\nFlags: " << (p.complex ? "complex" : "real")
            << "\r\n";
        // The counts come from columns and values, while the rows below are written at their own
        // length. Each row therefore needs one value per column, or the header contradicts the
        // data.
        out << "No. Variables: " << p.columns.size() << "\r\nNo. Points: " << p.values.size()
            << "\r\nVariables:\r\n";
        for (size_t i = 0; i < p.columns.size(); i++)
            out << "\t" << i << "\t" << p.columns[i].name << "\t" << p.columns[i].type
                << (p.columns[i].params.empty() ? "" : "\t" + p.columns[i].params) << "\r\n";
        out << "Values:\r\n";
        char number[64];
        for (size_t k = 0; k < p.values.size(); k++) {
            // The point's index stands only before its first value; the others follow on lines of
            // their own that begin with a tab.
            out << k;
            for (size_t i = 0; i < p.values[k].size(); i++) {
                std::snprintf(number, sizeof number, "%.15e", p.values[k][i]);
                out << "\t" << number;
                if (p.complex) {
                    double im = k < p.imag.size() && i < p.imag[k].size() ? p.imag[k][i] : 0.0;
                    std::snprintf(number, sizeof number, "%.15e", im);
                    out << "," << number;
                }
                out << "\r\n";
            }
        }
    }
}

RawPlot OpPlot()
{
    return RawPlot{"Operating Point",
                   false,
                   {{"V(1)", "voltage", ""}, {"V(3)", "voltage", ""}, {"v1#branch", "current", ""}},
                   {{2.0, 0.5, -1e-3}},
                   {}};
}

RawPlot TranPlot(int n)
{
    RawPlot p{"Transient Analysis",
              false,
              {{"time", "time", ""}, {"V(1)", "voltage", ""}, {"V(2)", "voltage", ""}},
              {},
              {}};
    for (int k = 0; k < n; k++) {
        // n has to be at least 2, as n - 1 is the divisor. With 101 points the step is 10 us: k =
        // 25 gives t = 0.25 ms, V(1) = 2 + sin(pi / 2) = 3 and V(2) = 0.25.
        double t = 1e-3 * k / (n - 1);
        p.values.push_back({t, 2 + std::sin(2 * M_PI * 1000 * t), t * 1000});
    }
    return p;
}

RawPlot AcPlot(int decades)
{
    RawPlot p{
        "AC Analysis",
        true,
        {{"frequency", "frequency", "grid=3"}, {"V(1)", "voltage", ""}, {"out", "voltage", ""}},
        {},
        {}};
    // The end is included, so 5 decades give 51 points, from 10 Hz to 1 MHz. At k = 20, f is 1000
    // and x is 1, so out is 0.5 - 0.5j, a magnitude of 0.707.
    for (int k = 0; k <= decades * 10; k++) {
        double f = 10 * std::pow(10.0, k / 10.0), x = f / 1000;
        // 1 / (1 + jx) = (1 - jx) / (1 + x^2)
        p.values.push_back({f, 1.0, 1 / (1 + x * x)});
        p.imag.push_back({0.0, 0.0, -x / (1 + x * x)});
    }
    return p;
}

RawPlot DcPlot()
{
    RawPlot p{"DC transfer characteristic",
              false,
              {{"sweep", "voltage", ""}, {"V(2)", "voltage", ""}},
              {},
              {}};
    // The outer value has no column: only the sweep's fall from 5 back to 0 shows where the second
    // of the two 11-point runs begins.
    for (double v2 : {1.0, 2.0})
        for (int k = 0; k <= 10; k++)
            p.values.push_back({k * 0.5, k * 0.5 * v2});
    return p;
}

int ShowResults()
{
    ResultsOfCircuitNow();
    PostMessage(App.MainhWnd, WM_COMMAND, 4081, 0);
    plat_run_until_idle();
    int n = 0;
    // Slots without an open window are not counted.
    for (const PlotWindow &w : Plots.WindowList)
        n += w.window != nullptr;
    return n;
}

/* ---------------------------------------------------------------------------
 * Plots and traces by hand
 * ------------------------------------------------------------------------- */

dvec *MakeVector(const char *name, const char *type, const std::vector<double> &re,
                 const std::vector<double> *im)
{
    auto *v = (dvec *)std::calloc(1, sizeof(dvec));
    v->v_name = strdup(name);
    v->v_type = ft_typnum(type);
    v->v_length = (int32_t)re.size();
    if (im) {
        v->v_flags = VF_COMPLEX | VF_PERMANENT;
        // The spare element keeps the request above zero bytes, for which calloc may return null,
        // so an empty vector still gets an array.
        v->v_compdata = (complex *)std::calloc(re.size() + 1, sizeof(complex));
        for (size_t i = 0; i < re.size(); i++)
            v->v_compdata[i] = complex{re[i], i < im->size() ? (*im)[i] : 0.0};
    } else {
        v->v_flags = VF_REAL | VF_PERMANENT;
        v->v_realdata = (double *)std::calloc(re.size() + 1, sizeof(double));
        for (size_t i = 0; i < re.size(); i++)
            v->v_realdata[i] = re[i];
    }
    return v;
}

plot *MakePlot(const char *name, std::vector<dvec *> vectors)
{
    auto *p = (plot *)std::calloc(1, sizeof(plot));
    p->pl_name = strdup(name);
    p->pl_kind = PlotKindOfName(name);
    p->pl_title = strdup("plots");
    p->pl_date = strdup("Today");
    // Linking overwrites v_plot and v_next, so a vector can belong to one plot only.
    for (size_t i = 0; i < vectors.size(); i++) {
        vectors[i]->v_plot = p;
        vectors[i]->v_next = i + 1 < vectors.size() ? vectors[i + 1] : nullptr;
    }
    p->pl_dvecs = vectors.empty() ? nullptr : vectors[0];
    p->pl_scale = p->pl_dvecs;
    return p;
}

TraceNode *AddTrace(int index, const char *name)
{
    PlotWindow &rec = Plots.WindowList[index];
    auto *t = (TraceNode *)std::calloc(1, sizeof(TraceNode));
    // The looks are chosen before the new trace is linked in, so the list passed here holds just
    // the earlier traces.
    GetNextPlotLine(rec.traces, t);
    std::snprintf(t->name, sizeof t->name, "%s", name);
    // Adding at the head reverses the order: after V(1) and then V(2), the list starts with V(2).
    t->next = rec.traces;
    rec.traces = t;
    return t;
}

int WindowTitled(const char *text)
{
    for (int i = 0; i < kPlotWindows; i++) {
        char title[80] = "";
        if (Plots.WindowList[i].window)
            GetWindowText(Plots.WindowList[i].window, title, sizeof title);
        // A prefix is enough, so "Transient" finds "Transient Analysis (2)"; with several matches
        // the lowest index wins.
        if (Plots.WindowList[i].window && std::strncmp(title, text, std::strlen(text)) == 0)
            return i;
    }
    return -1;
}

void PaintNow(HWND window)
{
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    plat_run_until_idle();
}

/* ---------------------------------------------------------------------------
 * Recording context
 * ------------------------------------------------------------------------- */

namespace {

// Shared by all recording contexts and not reset by a new one, so a LineTo needs a MoveTo before
// it on the same context.
POINT lastPoint;

void recordCall(PlatDC *dc, const char *op, const LONG *args, int nargs, const void *data,
                size_t ndata)
{
    auto *r = (DrawRecord *)dc->hookData;
    if (std::strcmp(op, "SelectObject") == 0) {
        auto *o = (const PlatGdiObj *)data;
        if (o && o->type == GT_PEN)
            r->pens.push_back(
                DrawnPen{o->pen.lopnColor, (int)o->pen.lopnStyle, (int)o->pen.lopnWidth.x});
    } else if (std::strcmp(op, "TextOut") == 0) {
        // The length comes from ndata, not from a terminator. texts and textAt grow together, so
        // the same index gives a text and its position.
        r->texts.emplace_back((const char *)data, ndata);
        r->textAt.push_back(POINT{args[0], args[1]});
    } else if (std::strcmp(op, "MoveTo") == 0 && nargs >= 2) {
        lastPoint = POINT{args[0], args[1]};
    } else if (std::strcmp(op, "LineTo") == 0 && nargs >= 2) {
        POINT p{args[0], args[1]};
        r->lines.emplace_back(lastPoint, p);
        lastPoint = p;
    } else if (std::strcmp(op, "Polyline") == 0) {
        auto *pts = (const POINT *)data;
        int n = (int)(ndata / sizeof(POINT));
        // n points give n - 1 segments; a polyline of one point adds none but still counts in
        // polylines.
        for (int i = 0; i + 1 < n; i++)
            r->segments.emplace_back(pts[i], pts[i + 1]);
        r->polylines++;
    } else if (std::strcmp(op, "Ellipse") == 0) {
        r->ellipses++;
    } else if (std::strcmp(op, "Polygon") == 0) {
        r->polygons++;
    } else if (std::strcmp(op, "Rectangle") == 0) {
        r->rectangles++;
    }
}

} // namespace

RecordingDC::RecordingDC()
{
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, PLAT_SCREEN_W, PLAT_SCREEN_H);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    PlatDC *p = plat_dc(dc);
    p->hook = recordCall;
    // The context keeps this address, so the object must stay where it was built; a copy would
    // also delete the same handles twice.
    p->hookData = &record;
}

RecordingDC::~RecordingDC()
{
    // Unhooked first, so the cleanup calls below are not recorded.
    plat_dc(dc)->hook = nullptr;
    // The bitmap has to be out of the context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
