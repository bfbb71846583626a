// The operating-point window and single values: one number of a vector (the
// operating point, or the mean or RMS of a transient) and the window showing it.
#include "plot/opwin.h"

#include "analog/analysis.h"
#include "analog/optdlg.h"
#include "analog/results.h"
#include "plot/plotscale.h"
#include "ftetypes.h"
#include "model/engnum.h"
#include "schematic/colors.h"
#include "schematic/print.h"
#include "schematic/sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kNegligible = 1e-12;
constexpr double kLargest = 1e15, kCapped = 9.999e14;

int lengthOf(const dvec *v)
{
    return v && v->v_length > 0 && (v->v_realdata || v->v_compdata) ? v->v_length : 0;
}

// A value of a vector as one number: the magnitude of a complex value.
double scalarAt(const dvec *v, int i)
{
    if (v->v_compdata) return MagnitudeValue(v->v_compdata[i]);
    return v->v_realdata[i];
}

double realAt(const dvec *v, int i)
{
    return v->v_compdata ? v->v_compdata[i].cx_real : v->v_realdata[i];
}

// The value at time t on the segment from point j to j + 1.
double between(const dvec *v, const dvec *time, int j, double t)
{
    double a = scalarAt(v, j), b = scalarAt(v, j + 1);
    double ta = realAt(time, j), tb = realAt(time, j + 1);
    if (a == b || tb == ta) return a;
    return a + (b - a) * (t - ta) / (tb - ta);
}

// Samples of v less ref at n + 1 evenly spaced times from the first to the
// last; the mean, or with rms the RMS of the samples' variation.
double transientValue(const dvec *v, const dvec *ref, const dvec *time, int n, bool rms)
{
    double t0 = realAt(time, 0), tN = realAt(time, n - 1);
    double step = (tN - t0) / n;
    std::vector<double> samples;
    samples.reserve((size_t)n + 1);
    int j = 0;
    for (int k = 0; k <= n; k++) {
        double t = k == n ? tN : t0 + k * step;
        if (t > tN) break;
        while (j + 2 < n && realAt(time, j + 1) < t)
            j++;
        samples.push_back(between(v, time, j, t) - (ref ? between(ref, time, j, t) : 0.0));
    }
    double sum = 0;
    for (double s : samples)
        sum += s;
    double mean = sum / (double)samples.size();
    if (!rms) return mean;
    double squares = 0;
    for (double s : samples)
        squares += (s - mean) * (s - mean);
    return std::sqrt(squares / (double)samples.size());
}

double meanOf(const dvec *v, int n)
{
    double sum = 0;
    for (int i = 0; i < n; i++)
        sum += scalarAt(v, i);
    return n > 0 ? sum / n : 0.0;
}

double tidy(double r)
{
    if (!(r == r) || std::fabs(r) < kNegligible) return 0.0;
    if (std::fabs(r) >= kLargest) return std::copysign(kCapped, r);
    return r;
}

} // namespace

void GetSingleValue(int index, const dvec *v, const dvec *reference, double *value, int rms)
{
    if (!v || !value || index < 0 || index >= kPlotWindows) return;
    int n = lengthOf(v);
    if (n == 0) {
        *value = 0;
        return;
    }
    const dvec *ref = IsVoltage(v) && IsVoltage(reference) ? reference : nullptr;
    // A reference of other results (fewer points) cannot be taken point by point.
    if (ref && lengthOf(ref) < n) ref = nullptr;
    const dvec *time = FindPlotVariable("time", index);
    double result;
    if (KindBits(Plots.WindowList[index]) & akOperatingPoint) {
        result = scalarAt(v, 0) - (ref ? scalarAt(ref, 0) : 0.0);
    } else if (time) {
        n = std::min(n, lengthOf(time));
        // Fewer than two distinct times give no spacing: the first value.
        if (n < 2 || !(realAt(time, n - 1) > realAt(time, 0)))
            result = scalarAt(v, 0) - (ref ? scalarAt(ref, 0) : 0.0);
        else
            result = transientValue(v, ref, time, n, rms != 0);
    } else {
        result = meanOf(v, n) - (ref ? meanOf(ref, n) : 0.0);
    }
    *value = tidy(result);
}

/* ---------------------------------------------------------------------------
 * The window's contents
 * ------------------------------------------------------------------------- */

namespace {

// "OP ", "DC " or "AC " before the window number of the present title.
void retitle(HWND window, const char *prefix)
{
    char old[192] = "";
    GetWindowText(window, old, sizeof old);
    const char *number = std::strchr(old, '(');
    std::string title = ResultsCaption(std::string(prefix) + (number ? number : ""));
    if (title != old) SetWindowText(window, title.c_str());
}

void centredText(HDC dc, HDC measure, HFONT font, const std::string &text, int width, int y)
{
    HGDIOBJ old = SelectObject(dc, font);
    HGDIOBJ oldMeasure = measure != dc ? SelectObject(measure, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint(measure, text.c_str(), (int)text.size(), &size);
    if (measure != dc) SelectObject(measure, oldMeasure);
    TextOut(dc, (width - size.cx) / 2, y, text.c_str(), (int)text.size());
    SelectObject(dc, old);
}

} // namespace

void DisplayOpValue(HDC dc, int metafile, int print)
{
    int op = AnalysisWindowIndex(0, akOperatingPoint);
    if (op < 0) return;
    int source = op, tran = AnalysisWindowIndex(0, akTransient);
    const char *prefix = "OP ";
    bool rms = false;
    if (AnalogDialogs.fOpDisplayValue && tran >= 0) {
        source = tran;
        prefix = AnalogDialogs.fOpDisplayValue == 1 ? "DC " : "AC ";
        rms = AnalogDialogs.fOpDisplayValue == 2;
    }
    const PlotWindow &rec = Plots.WindowList[op];
    HWND window = rec.window;
    retitle(window, prefix);
    if (!rec.traces) return;
    // Results of another state of the circuit give no value, as they give
    // the meters none: the node the probe names need not be that node now.
    bool current = AnalogResultsCurrent();
    const dvec *v = current ? FindPlotVariable(rec.traces->name, source) : nullptr;
    if (current && !v) return;
    const dvec *ref = nullptr;
    std::string valueText, refText = "(Not Used)";
    if (v) {
        if (IsVoltage(v)) {
            const char *name = rec.reference ? rec.reference->v_name : nullptr;
            ref = name ? FindPlotVariable(name, source) : nullptr;
            refText = ref ? name : "Ground";
        }
        double value = 0;
        GetSingleValue(source, v, ref, &value, rms);
        char number[40];
        floatToEng((float)value, number, 1);
        const char *unit = ft_typabbrev(v->v_type);
        valueText = std::string(number) + (unit ? unit : "");
        refText = "Ref=" + refText;
    } else {
        refText = "Circuit changed";
    }
    RECT client;
    GetClientRect(window, &client);
    bool plain = print && !Print.PrintColor;
    HBRUSH brush =
        CreateSolidBrush(plain ? RGB(255, 255, 255) : RGBColor(Drawing.DefinedColors[ciWaveBkgnd]));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    HDC measure = metafile ? GetDC(window) : dc;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, plain ? RGB(0, 0, 0) : RGBColor(Drawing.DefinedColors[ciWaveText]));
    centredText(dc, measure, PlotFonts.OpFont, valueText, client.right, 0);
    if (!plain) SetTextColor(dc, RGBColor(Drawing.DefinedColors[ciSelect]));
    centredText(dc, measure, PlotFonts.PlotFont, refText, client.right, client.bottom / 2 + 2);
    if (metafile) ReleaseDC(window, measure);
}
