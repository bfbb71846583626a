// Plot scaling and layout: the numbers a plot window shows of its vectors, their
// ranges, the plot rectangle and grid cells, and the mapping of values to pixels.
#pragma once

#include "plot/plotrec.h"
#include "plot/rawread.h"

#include <cstdint>
#include <vector>

// Value-mode and state bits of the low word of windowFlags.
enum : int32_t {
    vmPhaseX = 0x0001,
    vmPhaseY = 0x0002,
    vmRadiansX = 0x0004,
    vmRadiansY = 0x0008,
    vmRealX = 0x0010,
    vmImagX = 0x0020,
    vmMagnitudeX = 0x0040,
    vmRealY = 0x0080,
    vmImagY = 0x0100,
    vmMagnitudeY = 0x0200,
    vmTooSmall = 0x0400,
    vmLineXa = 0x0800,
    vmLineXb = 0x1000,
    vmLineYa = 0x2000,
    vmLineYb = 0x4000,
    vmDecibelsX = 0x8000,
};

// gridFlags bits.
enum : int16_t {
    gfGrid = 0x01,
    gfLogX = 0x02,
    gfLogY = 0x04,
    gfNoLogX = 0x08,
    gfNoLogY = 0x10,
    gfSolidX = 0x20,
    gfSolidY = 0x40,
    gfBold = 0x80,
};

/* ---------------------------------------------------------------------------
 * Values
 * ------------------------------------------------------------------------- */

// log10 of x above 0; 1.0 for any other x.
double logg10(double x);
double MagnitudeValue(const complex &c);
// 20 log10 of the magnitude; 0 for a magnitude of 0.
double DecibelValue(const complex &c);
// Phases of the first count values of a complex vector, in radians or
// degrees; 1, or 0 (nothing written) for a vector that is not complex.
int GetPhaseAngleList(const dvec *v, int count, double *out, int radians);
// A vector's values as a window shows them, read one at a time where they
// lie (no copy is made): values[i] for i below size().
enum ShownKind { svPlain, svZero, svPhase, svReal, svImag, svDecibels, svMagnitude };
struct ShownValues {
    const dvec *v = nullptr;
    const dvec *ref = nullptr; // taken off the first refLength values
    int n = 0, refLength = 0;
    ShownKind kind = svPlain;
    bool radians = false;  // phases in radians, else degrees
    bool decibels = false; // then each value v != 0 as 20 log10 |v| with v's sign
    int size() const { return n; }
    double operator[](int i) const;
};
// The Y values of GetVarPlotValues, GetTraceValues and the X values of
// GetXValues, read one at a time.
ShownValues ShownVarValues(const PlotWindow &rec, const dvec *v);
ShownValues ShownTraceValues(const PlotWindow &rec, const dvec *v);
ShownValues ShownXValues(const PlotWindow &rec);
// Y values of a complex vector as the window's Y mode shows them, with the
// reference taken off voltages; the vector's length.
int GetVarPlotValues(const PlotWindow &rec, const dvec *v, std::vector<double> &out);
// Y values of any vector: complex ones by the Y mode, real ones as they are;
// the reference is taken off voltages either way. The number of values.
int GetTraceValues(const PlotWindow &rec, const dvec *v, std::vector<double> &out);
// The X values of the window's plot by its X mode; the number of values.
int GetXValues(const PlotWindow &rec, std::vector<double> &out);
// The plot's vector of exactly that name (case kept), or null.
dvec *PlotVectorNamed(const plot *p, const char *name);
// Whether the vector's type is "voltage".
bool IsVoltage(const dvec *v);

/* ---------------------------------------------------------------------------
 * Ranges and layout
 * ------------------------------------------------------------------------- */

// The X and Y ranges of the window's traces into its plot information (and
// the out values when given), with LogXSteps and LogYSteps.
void GetMinMaxPlotVals(PlotWindow &rec, double *xMin, double *xMax, double *yMin, double *yMax);
// The raw plot rectangle of a plot window, in its client coordinates.
void DetermineMinAndMaxForPlotRect(HWND window, int *left, int *right, int *top, int *bottom);
// The whole layout of a plot window into rec; the window's index, or -1 for
// a window without a record. Nothing for the operating-point window.
int GetThePlotInfoStruct(HWND window, PlotWindow &rec);
// 0 when a logarithmic axis can show the values; 4 when the named Y vector,
// 2 when (name null) the X vector has a value not above 0.
int CanDisplayLogScale(const PlotWindow &rec, const char *name);
// Sets or clears the gridFlags bits that bar a logarithmic axis.
void SetVarFlags(int index);
// Turns a logarithmic axis that the window's vectors cannot show (the X
// vector, or a trace's on Y) linear, and bars the log choice of it.
void FitLogAxes(PlotWindow &rec);

/* ---------------------------------------------------------------------------
 * Mapping between values and pixels
 * ------------------------------------------------------------------------- */

// panX and panY from the pan fractions and the present plot size.
void UpdatePanFromFractions(PlotWindow &rec);
// The pixel of a value with a shift in unzoomed pixels (pan less the trace's
// offset, or the pan alone). Whole numbers as doubles: far off the plot a
// pixel can lie beyond any integer.
double PlotXPixel(const PlotWindow &rec, double x, int dx);
double PlotYPixel(const PlotWindow &rec, double y, int dy);
// The values at a pixel, with the window's pan (the cursors' inverse).
double PlotXValueAt(const PlotWindow &rec, int px);
double PlotYValueAt(const PlotWindow &rec, int py);
