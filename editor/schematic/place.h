// Placing devices: a library menu item's device dragged as an outline and
// placed at the click, plain devices with their defaults, macros with their
// inner circuit from the user macro library.
#pragma once

#include "model/winapi.h"

struct ObjLibNode;
struct ObjListNode;

// The whole placing operation for a library menu item (command ids 1..n).
void SelectDevice(int menuId);
// The modal outline drag. x and y return the final view point, or 0 and 0
// when the user cancelled. In paste mode the outline is the copy lists and
// the centre of their box comes back in pasteX, pasteY (world units); with
// keepOutline the device is not drawn at the end.
void WalkObj(ObjLibNode *lib, int *x, int *y, int *pasteX, int *pasteY, bool paste,
             bool keepOutline);
// Creates a placed device from a library record at (x, y), world units, and
// links it first in the device list; null (with the out-of-memory message)
// when it or its memory block or scope record cannot be allocated.
ObjListNode *AddToObjList(ObjLibNode *lib, int x, int y);
// A coordinate snapped to the grid pitch (the nearest multiple, halves down).
int SnapToPitch(int c, int pitch);
