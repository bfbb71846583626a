// Deleting devices, wires and text fields: the Delete command and tool. A
// deleted item is erased and flagged, and freed only when undo commits it.
#pragma once

#include "model/winapi.h"

struct ObjListNode;
struct WireListNode;
struct TextNode;

void DeleteCmd();
// A click with the Delete tool at the pointer.
void DeleteToolClick();
void DeleteObj(ObjListNode *device);
// Deletes the selected devices (and the insides of selected macros).
void DeleteObjects();
void DeleteWires();
// The Delete tool's press and release on a wire.
void DoDeleteWire(WireListNode *wire);
void DeleteText(TextNode *text);
// Deletes the selected text fields and empties their selection.
void DeleteFields();
// Clears every pointer the editor keeps to a device that is deleted or freed:
// the keyboard device, the held push button, the selected macro pin.
void ClearDevicePointers(ObjListNode *device);
