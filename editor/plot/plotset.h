// Plot settings dialog: the X vector of a plot window, how its X and Y values
// are shown, linear or logarithmic axes, the grid and bold traces.
#pragma once

#include "model/winapi.h"

#include <cstdint>

// Controls of the dialog ANALOGSETTINGS.
enum : int {
    psXVector = 10526,
    psShowGrid = 10528,
    psBold = 10544,
    psSolidY = 10545,
    psSolidX = 10546,
    // X axis modes, then its grid.
    psXMagnitude = 10551,
    psXReal,
    psXImaginary,
    psXDecibels,
    psXDegrees,
    psXRadians,
    psXLinear,
    psXLog,
    // Y axis modes, then its grid.
    psYMagnitude,
    psYReal,
    psYImaginary,
    psYDecibels,
    psYDegrees,
    psYRadians,
    psYLinear,
    psYLog,
};

// What the dialog's buttons say: a mode of each axis (its Magnitude..Radians
// control), a log axis each, and the four check boxes.
struct PlotSettings {
    int xMode, yMode;
    bool logX, logY;
    bool grid, bold, solidX, solidY;
};

// The window flags of the chosen modes: of the old flags the too-small and
// cursor-line bits and the high word (less the Y decibel bit) are kept.
int32_t SettingsWindowFlags(int32_t old, const PlotSettings &s);
// The grid flags of the chosen axes and boxes; the bits that bar log axes,
// and any above the eight known, are kept.
int16_t SettingsGridFlags(int16_t old, const PlotSettings &s);
// A cursor value of an axis that leaves decibels: 10 to the value / 20; 0
// stays 0.
double FromDecibels(double value);

// Runs the dialog for the current plot window over owner: 1 OK, 2 Cancel, -1
// when it cannot be made (reported).
int BLD_AnalogSettingsDlgFunc(HWND owner);
BOOL BLD_AnalogSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
