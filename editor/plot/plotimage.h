// The stored image of a plot window record: the 210 bytes a circuit file keeps
// of each window, written from a live record and read back checked.
#pragma once

#include "plot/plotrec.h"

#include <cstdint>

// Writes the record's image, field by field, little-endian. The window and
// its buttons are stored as their handle words; pointers mean nothing in a
// file and are stored as 0, but for the probe list, which is marked.
void EncodePlotWindow(const PlotWindow &rec, uint8_t image[kPlotWindowSize]);
// Reads an image into a record: the fields a restore uses are checked (zoom
// 1 to 9999, finite pan fractions, a window rectangle on the screen, known
// grid bits and cursor numbers); handles and pointers are left null.
void DecodePlotWindow(const uint8_t image[kPlotWindowSize], PlotWindow &rec);
// Shadow record index (0..5) decoded and checked; false for a bad index.
bool ReadShadowRecord(int index, PlotWindow &rec);
// The window rectangle of a record read back, on the screen: an empty or
// inverted one gets the size of a new plot window, a larger one the
// screen's, and the rectangle is moved wholly onto the screen.
RECT ScreenRectOf(const RECT &saved);
