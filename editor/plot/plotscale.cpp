// Plot scaling and layout: the numbers a plot window shows of its vectors, their
// ranges, the plot rectangle and grid cells, and the mapping of values to pixels.
#include "plot/plotscale.h"

#include "ftetypes.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHuge = 3.4e38;

int lengthOf(const dvec *v)
{
    if (!v || v->v_length <= 0) return 0;
    if (v->v_compdata || v->v_realdata) return v->v_length;
    return 0;
}

bool isComplex(const dvec *v)
{
    return v && v->v_compdata;
}

// Value i of a vector as a complex number (a real vector's imaginary part 0).
complex valueAt(const dvec *v, int i)
{
    if (v->v_compdata) return v->v_compdata[i];
    return complex{v->v_realdata[i], 0.0};
}

// The reference is taken off voltages only, its own trace included (which
// then lies on zero).
const dvec *referenceFor(const PlotWindow &rec, const dvec *v)
{
    const dvec *ref = rec.reference;
    return ref && IsVoltage(v) && lengthOf(ref) > 0 ? ref : nullptr;
}

// The phase of a complex value in radians or degrees.
double phaseOf(const complex &c, bool radians)
{
    double a = std::atan2(c.cx_imag, c.cx_real);
    return radians ? a : a * 180.0 / kPi;
}

// The whole-number part of a double, kept a double.
double whole(double v)
{
    return std::trunc(v);
}

// A zoom of 0 or less (never set by the windows) counts as 100 %.
double zoomFactor(int16_t zoom)
{
    return zoom > 0 ? zoom / 100.0 : 1.0;
}

} // namespace

/* ---------------------------------------------------------------------------
 * Values
 * ------------------------------------------------------------------------- */

double logg10(double x)
{
    return x > 0 ? std::log10(x) : 1.0;
}

double MagnitudeValue(const complex &c)
{
    return std::sqrt(c.cx_real * c.cx_real + c.cx_imag * c.cx_imag);
}

double DecibelValue(const complex &c)
{
    double m = MagnitudeValue(c);
    return m == 0 ? 0.0 : 20.0 * logg10(m);
}

int GetPhaseAngleList(const dvec *v, int count, double *out, int radians)
{
    if (!isComplex(v)) return 0;
    count = std::min(count, lengthOf(v));
    for (int i = 0; i < count; i++)
        out[i] = phaseOf(v->v_compdata[i], radians);
    return 1;
}

bool IsVoltage(const dvec *v)
{
    const char *name = v ? ft_typenames(v->v_type) : nullptr;
    return name && std::strcmp(name, "voltage") == 0;
}

namespace {

// A vector's values into out, as the window shows them.
int fill(const ShownValues &values, std::vector<double> &out)
{
    out.assign((size_t)values.size(), 0.0);
    for (int i = 0; i < values.size(); i++)
        out[i] = values[i];
    return values.size();
}

} // namespace

double ShownValues::operator[](int i) const
{
    double y = 0;
    bool sub = i < refLength;
    switch (kind) {
    case svZero: break;
    case svPhase: y = phaseOf(v->v_compdata[i], radians); break;
    case svPlain: y = valueAt(v, i).cx_real - (sub ? valueAt(ref, i).cx_real : 0.0); break;
    case svReal: y = valueAt(v, i).cx_real - (sub ? valueAt(ref, i) : complex{0, 0}).cx_real; break;
    case svImag: y = valueAt(v, i).cx_imag - (sub ? valueAt(ref, i) : complex{0, 0}).cx_imag; break;
    case svDecibels:
        y = DecibelValue(valueAt(v, i)) - (sub ? DecibelValue(valueAt(ref, i)) : 0.0);
        break;
    case svMagnitude:
        y = MagnitudeValue(valueAt(v, i)) - (sub ? MagnitudeValue(valueAt(ref, i)) : 0.0);
        break;
    }
    if (decibels && y != 0) y = std::copysign(20.0 * std::log10(std::fabs(y)), y);
    return y;
}

ShownValues ShownVarValues(const PlotWindow &rec, const dvec *v)
{
    ShownValues values;
    values.v = v;
    values.n = lengthOf(v);
    int32_t low = rec.windowFlags;
    if (low & vmPhaseY) {
        // The phase of a vector that is not complex is not known: 0.
        values.kind = isComplex(v) ? svPhase : svZero;
        values.radians = (low & vmRadiansY) != 0;
        return values;
    }
    values.ref = referenceFor(rec, v);
    values.refLength = values.ref ? lengthOf(values.ref) : 0;
    values.kind = low & vmRealY                 ? svReal
                  : low & vmImagY               ? svImag
                  : KindBits(rec) & akDecibelsY ? svDecibels
                                                : svMagnitude;
    return values;
}

ShownValues ShownTraceValues(const PlotWindow &rec, const dvec *v)
{
    if (isComplex(v)) return ShownVarValues(rec, v);
    ShownValues values;
    values.v = v;
    values.n = lengthOf(v);
    values.ref = referenceFor(rec, v);
    values.refLength = values.ref ? lengthOf(values.ref) : 0;
    return values;
}

ShownValues ShownXValues(const PlotWindow &rec)
{
    ShownValues values;
    values.v = rec.shownPlot ? rec.shownPlot->pl_scale : nullptr;
    values.n = lengthOf(values.v);
    if (isComplex(values.v) && (rec.windowFlags & vmPhaseX)) {
        values.kind = svPhase;
        values.radians = (rec.windowFlags & vmRadiansX) != 0;
    }
    values.decibels = (rec.windowFlags & vmDecibelsX) != 0;
    return values;
}

int GetVarPlotValues(const PlotWindow &rec, const dvec *v, std::vector<double> &out)
{
    return fill(ShownVarValues(rec, v), out);
}

int GetTraceValues(const PlotWindow &rec, const dvec *v, std::vector<double> &out)
{
    return fill(ShownTraceValues(rec, v), out);
}

int GetXValues(const PlotWindow &rec, std::vector<double> &out)
{
    return fill(ShownXValues(rec), out);
}

dvec *PlotVectorNamed(const plot *p, const char *name)
{
    if (!p || !name) return nullptr;
    for (dvec *v = p->pl_dvecs; v; v = v->v_next)
        if (v->v_name && std::strcmp(v->v_name, name) == 0) return v;
    return nullptr;
}

/* ---------------------------------------------------------------------------
 * Ranges
 * ------------------------------------------------------------------------- */

namespace {

// A range of one value: half the value either side, or -5 to 5 around 0.
void widenSingle(double *min, double *max)
{
    double v = *min;
    if (v != 0) {
        *min = v - std::fabs(v) / 2;
        *max = v + std::fabs(v) / 2;
    } else {
        *min = -5;
        *max = 5;
    }
}

// Values beyond this size take no part in a range: the sums and spans of
// the scaling stay finite with them at either end.
constexpr double kReach = 1e300;

// Whether a value takes part in the range of an axis: finite, within reach,
// and above 0 on a logarithmic axis, which shows no other.
bool inRange(double value, bool log)
{
    return std::fabs(value) <= kReach && (!log || value > 0);
}

// Decades of a logarithmic axis from the ratio of its ends, both above 0;
// ends too far apart for their ratio take the difference of their
// logarithms. At least 1, and at most 32000: so many leave cells of no
// size, and nothing is drawn.
int16_t decades(double min, double max, bool exactPowers)
{
    double r = max / min;
    if (!(min > 0) || !(r >= 1)) return 1;
    double d = std::isfinite(r) ? std::ceil(std::log10(exactPowers ? r - r / 1e10 : r))
                                : std::ceil(std::log10(max) - std::log10(min));
    return (int16_t)std::clamp(d, 1.0, 32000.0);
}

// The ends of an axis that no value reached: 1 to 10 on a logarithmic
// axis, else the range of 0.
void emptyRange(double *min, double *max, bool log)
{
    *min = log ? 1 : 0;
    *max = log ? 10 : 0;
}

} // namespace

void GetMinMaxPlotVals(PlotWindow &rec, double *xMinOut, double *xMaxOut, double *yMinOut,
                       double *yMaxOut)
{
    double xMin = kHuge, xMax = -kHuge, yMin = kHuge, yMax = -kHuge;
    const plot *p = rec.shownPlot;
    int count = p ? lengthOf(p->pl_dvecs) : 0;
    bool logX = rec.gridFlags & gfLogX, logY = rec.gridFlags & gfLogY;
    // The values are read where they lie: no copy of a vector is made, so
    // the ranges of a run of any length take no memory. Values an axis
    // cannot show (NaN, infinite, not above 0 on a logarithmic axis) are
    // left out of its range; their points are not drawn.
    auto widen = [count](const ShownValues &values, bool log, double *min, double *max) {
        int n = std::min(values.size(), count);
        for (int i = 0; i < n; i++) {
            double value = values[i];
            if (!inRange(value, log)) continue;
            *min = std::min(*min, value);
            *max = std::max(*max, value);
        }
    };
    if (p)
        for (const dvec *v = p->pl_dvecs; v; v = v->v_next)
            if (IsVarInPlotList(rec.traces, v->v_name))
                widen(ShownTraceValues(rec, v), logY, &yMin, &yMax);
    widen(ShownXValues(rec), logX, &xMin, &xMax);
    // Without traces Y takes the X values, as its own axis can show them.
    if (!rec.traces) widen(ShownXValues(rec), logY, &yMin, &yMax);
    if (xMin > xMax) emptyRange(&xMin, &xMax, logX);
    if (yMin > yMax) emptyRange(&yMin, &yMax, logY);
    if (yMin == yMax)
        widenSingle(&yMin, &yMax);
    else if (!logY) {
        double margin = (yMax - yMin) / 25;
        yMin -= margin;
        yMax += margin;
    }
    if (xMin == xMax) widenSingle(&xMin, &xMax);
    Plots.LogYSteps = logY ? decades(yMin, yMax, false) : 6;
    Plots.LogXSteps = logX ? decades(xMin, xMax, true) : 6;
    rec.xMin = xMin;
    rec.xMax = xMax;
    rec.yMin = yMin;
    rec.yMax = yMax;
    if (xMinOut) *xMinOut = xMin;
    if (xMaxOut) *xMaxOut = xMax;
    if (yMinOut) *yMinOut = yMin;
    if (yMaxOut) *yMaxOut = yMax;
}

/* ---------------------------------------------------------------------------
 * Layout
 * ------------------------------------------------------------------------- */

void DetermineMinAndMaxForPlotRect(HWND window, int *left, int *right, int *top, int *bottom)
{
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    TEXTMETRIC tm = FontMetrics(dc, Drawing.hFontDevices);
    ReleaseDC(window, dc);
    *left = 11 * tm.tmAveCharWidth;
    *right = client.right - PlotFonts.PlotFontHeight - 1;
    *top = PlotFonts.PlotFontHeight * 6 / 4 + 41;
    *bottom = client.bottom - 2 * tm.tmHeight;
    int minWidth = (int)(0.6 / Sheet.ScreenXRes), minHeight = (int)(0.6 / Sheet.ScreenYRes);
    if (std::abs(*right - *left) < minWidth) *right = *left + minWidth;
    if (std::abs(*bottom - *top) < minHeight) *bottom = *top + minHeight;
}

int GetThePlotInfoStruct(HWND window, PlotWindow &rec)
{
    int index = DeterminePlotWindowIndex(window);
    if (index < 0 || (KindBits(rec) & akOperatingPoint)) return index;
    int l, r, t, b;
    DetermineMinAndMaxForPlotRect(window, &l, &r, &t, &b);
    GetMinMaxPlotVals(rec, nullptr, nullptr, nullptr, nullptr);
    bool logX = rec.gridFlags & gfLogX, logY = rec.gridFlags & gfLogY;
    int width = r - l, height = b - t;
    int cellX = Plots.LogXSteps > 0 ? width / Plots.LogXSteps / (logX ? 1 : 5) : 0;
    int cellY = Plots.LogYSteps > 0 ? height / Plots.LogYSteps / (logY ? 1 : 5) : 0;
    // Too many decades for the pixels leave cells of no size: nothing to draw.
    if (Plots.LogXSteps <= 0 || Plots.LogYSteps <= 0 || height <= 2 * PlotFonts.PlotFontHeight ||
        width <= 2 * PlotFonts.PlotFontWidth || cellX < 1 || cellY < 1) {
        rec.windowFlags |= vmTooSmall;
        return index;
    }
    rec.windowFlags &= ~vmTooSmall;
    rec.cellX = (int16_t)cellX;
    rec.cellY = (int16_t)cellY;
    r = l + (logX ? 1 : 5) * cellX * Plots.LogXSteps;
    b = t + (logY ? 1 : 5) * cellY * Plots.LogYSteps;
    rec.plotLeft = (int16_t)l;
    rec.plotRight = (int16_t)r;
    rec.plotTop = (int16_t)t;
    rec.plotBottom = (int16_t)b;
    rec.yPerPixel = (rec.yMax - rec.yMin) / (b - t);
    rec.xPerPixel = (rec.xMax - rec.xMin) / (r - l);
    return index;
}

int CanDisplayLogScale(const PlotWindow &rec, const char *name)
{
    const plot *p = rec.shownPlot;
    if (!p) return 0;
    auto allPositive = [](const dvec *v) {
        int n = lengthOf(v);
        for (int i = 0; i < n; i++)
            if (!(valueAt(v, i).cx_real > 0)) return false;
        return true;
    };
    if (!name) return allPositive(p->pl_scale) ? 0 : 2;
    for (const dvec *v = p->pl_dvecs; v; v = v->v_next)
        if (v->v_name && std::strcmp(v->v_name, name) == 0 && !allPositive(v)) return 4;
    return 0;
}

void SetVarFlags(int index)
{
    if (index < 0 || index >= kPlotWindows) return;
    PlotWindow &rec = Plots.WindowList[index];
    bool yFailed = !rec.traces;
    for (const TraceNode *t = rec.traces; t && !yFailed; t = t->next)
        yFailed = CanDisplayLogScale(rec, t->name) != 0;
    bool xFailed = CanDisplayLogScale(rec, nullptr) != 0;
    rec.gridFlags = (int16_t)((rec.gridFlags & ~(gfNoLogX | gfNoLogY)) | (xFailed ? gfNoLogX : 0) |
                              (yFailed ? gfNoLogY : 0));
}

void FitLogAxes(PlotWindow &rec)
{
    if ((rec.gridFlags & gfLogX) && CanDisplayLogScale(rec, nullptr))
        rec.gridFlags = (int16_t)((rec.gridFlags & ~gfLogX) | gfNoLogX);
    bool yFails = false;
    for (const TraceNode *t = rec.traces; t && !yFails; t = t->next)
        yFails = CanDisplayLogScale(rec, t->name) != 0;
    if ((rec.gridFlags & gfLogY) && yFails)
        rec.gridFlags = (int16_t)((rec.gridFlags & ~gfLogY) | gfNoLogY);
}

/* ---------------------------------------------------------------------------
 * Mapping
 * ------------------------------------------------------------------------- */

void UpdatePanFromFractions(PlotWindow &rec)
{
    double w = rec.plotRight - rec.plotLeft, h = rec.plotBottom - rec.plotTop;
    rec.panX = (int16_t)std::clamp(whole(rec.panXFraction * w), -32768.0, 32767.0);
    rec.panY = (int16_t)std::clamp(whole(rec.panYFraction * h), -32768.0, 32767.0);
}

double PlotXPixel(const PlotWindow &rec, double x, int dx)
{
    double zx = zoomFactor(rec.zoomX);
    if (rec.gridFlags & gfLogX)
        return rec.plotLeft + whole((logg10(x) - logg10(rec.xMin)) * rec.cellX * zx) -
               whole(dx * zx);
    double u = rec.xPerPixel != 0 ? rec.xPerPixel : 1;
    double x0 = rec.xMin + dx * u;
    return rec.plotLeft + whole((x - x0) / u * zx);
}

double PlotYPixel(const PlotWindow &rec, double y, int dy)
{
    double zy = zoomFactor(rec.zoomY);
    double b = rec.plotBottom;
    if (rec.gridFlags & gfLogY)
        return whole(b - (logg10(y) - logg10(rec.yMin)) * rec.cellY * zy + whole(dy * zy));
    double u = rec.yPerPixel != 0 ? rec.yPerPixel : 1;
    double y0 = rec.yMin + dy * u;
    return b - whole((y - y0) / u * zy);
}

double PlotXValueAt(const PlotWindow &rec, int px)
{
    double zx = zoomFactor(rec.zoomX);
    if (rec.gridFlags & gfLogX) {
        double k = whole((px - rec.plotLeft) / zx + rec.panX);
        return std::pow(10.0, k / std::max<int>(rec.cellX, 1) + logg10(rec.xMin));
    }
    double u = rec.xPerPixel != 0 ? rec.xPerPixel : 1;
    return rec.xMin + rec.panX * u + (px - rec.plotLeft) * u / zx;
}

double PlotYValueAt(const PlotWindow &rec, int py)
{
    double zy = zoomFactor(rec.zoomY);
    if (rec.gridFlags & gfLogY) {
        double k = whole((rec.plotBottom - py) / zy + rec.panY);
        return std::pow(10.0, k / std::max<int>(rec.cellY, 1) + logg10(rec.yMin));
    }
    double u = rec.yPerPixel != 0 ? rec.yPerPixel : 1;
    return rec.yMin + rec.panY * u + (rec.plotBottom - py) * u / zy;
}
