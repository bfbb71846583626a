// The operating-point window and single values: one number of a vector (the
// operating point, or the mean or RMS of a transient) and the window showing it.
#pragma once

#include "plot/rawread.h"
#include "model/winapi.h"

// The single value of vector v in the plot of window index, less the
// reference when both are voltages: the first value in the operating-point
// window, the mean (or with rms the RMS of the variation) of evenly spaced
// samples of a transient, the mean magnitude elsewhere. Nothing is written
// for a null vector.
void GetSingleValue(int index, const dvec *v, const dvec *reference, double *value, int rms);
// Draws the operating-point window's contents and brings its title up to date.
void DisplayOpValue(HDC dc, int metafile, int print);
