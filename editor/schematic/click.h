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
