// Editing entry points that the window and the repaint call: the click
// dispatch, free text fields and the selected items drawn on top. They stay
// neutral here until the editing commands are built on the sheet.
#pragma once

#include "model/winapi.h"

// A left click of any tool but zoom at (x, y), view coordinates.
void MainWindowClick(int x, int y, bool ctrl);
// Draws the free text fields.
void ShowText(HDC dc, bool printing);
// Draws the selected devices and wires again in the selection colour.
void DrawSelectedObjects(HDC dc);
void DrawSelectedWires(HDC dc);
// Commits the pending one-level undo state in the given undo state.
void ChangeUndo(int state);
