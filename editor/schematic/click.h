// Mouse click dispatch: what a left press in the circuit window does, by the
// interactive device under it and by the active tool; the double-click table.
#pragma once

#include "model/winapi.h"

struct ObjListNode;

// A left press of any tool but zoom at (x, y), view coordinates.
void MainWindowClick(int x, int y, bool ctrl);
// Opens the editor of a device (its dialog or command), on the first
// selected device.
void ObjectDoubleClick(ObjListNode *device);
// Makes a keypad or keyboard the device that takes typed keys, or steps its
// value when it already is; null deselects.
void SelectKeyNode(ObjListNode *device);
// 1 when the device takes a netlist model or subcircuit.
int UseModelSubcircuit(const ObjListNode *device);

// The arrow tool's press, in view coordinates. A click on a shown device
// label: a double-click opens the device's editor, else the label is dragged;
// 1 when handled.
int LabelAtXY(POINT p, DWORD messageTime);
// The click selection; 0 when the click went to wiring instead.
int DoSelect(POINT p);
// Drags what lies under the point: a pin of the macro symbol under
// definition, a wire segment or a device. 1 when one was there (moved or
// not), 0 when nothing was.
int DoMove(POINT p);
