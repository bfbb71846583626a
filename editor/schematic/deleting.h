// Deleting devices, wires, text fields and macro pins: the Delete command and
// tool. A deleted item is erased, flagged, and freed when undo commits it.
#pragma once

#include "model/winapi.h"

#include <cstdint>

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
// Removes the pin of the macro symbol, deleting its wires and renumbering the
// later ones; the pending undo state is committed.
void DeletePin(int16_t pin, ObjListNode *device);
// Clears every pointer the editor keeps to a device that is deleted or freed:
// the keyboard device, the held push button, the selected macro pin.
void ClearDevicePointers(ObjListNode *device);
