// Stand-ins for the cursors, probes and settings dialog of the plot windows
// until they are built: nothing drawn, input not used.
#include "analog/plotinput.h"

void SetPlotCursorByValue(PlotWindow &) {}
void SetTheCursorValues(int) {}
void DrawCursors(HDC, HWND, int, int) {}
void DrawCursorVal(int, HDC, int, int, int, int) {}
void InvalCursor(int, int, int) {}

int HandleKeyDown(HWND, UINT, WPARAM, LPARAM) { return 0; }
void PlotLeftButtonDown(HWND, POINT) {}
void PlotDoubleClick(HWND, POINT) {}

void DrawAnalogProbes(HDC, int, int) {}
int BLD_AnalogSettingsDlgFunc(HWND) { return -1; }

