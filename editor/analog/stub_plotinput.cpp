// Stand-ins for the cursors of the plot windows until they are built:
// nothing drawn, input not used.
#include "analog/plotinput.h"

#include "analog/plotscale.h"

#include <algorithm>

void SetPlotCursorByValue(PlotWindow &) {}
void SetTheCursorValues(int) {}
void DrawCursors(HDC, HWND, int, int) {}
void DrawCursorVal(int, HDC, int, int, int, int) {}
void InvalCursor(int, int, int) {}

// Only the recomputing of a value (no movement) is stood in for: the
// restored windows take their cursors' values from their pixels.
void UpdateACursorValue(int cursor, int index, int, int)
{
    if (index < 0 || index >= kPlotWindows || cursor < 1 || cursor > 4)
        return;
    PlotWindow &rec = WindowList[index];
    POINT *at[] = {&rec.cursorXa, &rec.cursorXb, &rec.cursorYa, &rec.cursorYb};
    double *value[] = {&rec.valueXa, &rec.valueXb, &rec.valueYa, &rec.valueYb};
    POINT &p = *at[cursor - 1];
    if (cursor <= 2) {
        p.x = std::clamp((int)p.x, (int)rec.plotLeft, (int)rec.plotRight);
        *value[cursor - 1] = PlotXValueAt(rec, p.x);
    } else {
        p.y = std::clamp((int)p.y, (int)rec.plotTop, (int)rec.plotBottom);
        *value[cursor - 1] = PlotYValueAt(rec, p.y);
    }
}

int HandleKeyDown(HWND, UINT, WPARAM, LPARAM) { return 0; }
void PlotLeftButtonDown(HWND, POINT) {}
void PlotDoubleClick(HWND, POINT) {}

