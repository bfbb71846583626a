// Drawing by the models: the display and animated devices redraw themselves
// inside the tick, while running only the tail of their library drawing.
#pragma once

#include "model/winapi.h"

struct ObjListNode;
struct ShapeNode;

// The simulation counts as running while a run is under way or steps are left.
bool SimulationRunning();

// The shape `skip` elements on from first; a shorter list stops at its last
// shape (an empty list gives null), so no skip reaches past the end.
ShapeNode *ShapesFrom(ShapeNode *first, int skip);
// The first control shape of a list; null when it has none.
ShapeNode *FirstControlShape(ShapeNode *first);

// Draws a device at its place in the circuit window with its library
// record's shape list started at `from` (put back afterwards), into dc or,
// with none, into a context of its own. Nothing without a circuit window or
// for a device inside a macro.
void DrawDeviceFrom(HDC dc, ObjListNode *device, ShapeNode *from, int mode);
// The same with the whole drawing.
void DrawDevice(ObjListNode *device, int mode);
// While running, the drawing from `skip` shapes on; else the whole drawing.
void DrawDeviceTail(ObjListNode *device, int skip, int mode);
