// Editing entry points that the window and the repaint call: the click
// dispatch, free text fields and the selected items drawn on top. They stay
// neutral here until the editing commands are built on the sheet.
#include "schematic/editing.h"

void MainWindowClick(int, int, bool) {}
void ShowText(HDC, bool) {}
void DrawSelectedObjects(HDC) {}
void DrawSelectedWires(HDC) {}
void ChangeUndo(int) {}
