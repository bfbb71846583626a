// The schematic folder's own interface: declarations its files share both
// ways and no other folder uses, each with the file that defines it.
#pragma once

#include "model/winapi.h"

struct ObjListNode;
struct TextNode;
struct WireListNode;

/* ---------------------------------------------------------------------------
 * Selection (select.cpp)
 * ------------------------------------------------------------------------- */

// Draws the selected wires in a mode; the wire list's repaint draws them last,
// over the others.
void DrawSelectedWires(HDC dc, int mode);

/* ---------------------------------------------------------------------------
 * Deleting (deleting.cpp)
 * ------------------------------------------------------------------------- */

// Erases a wire and flags it deleted (and no longer selected); deleting a
// macro pin deletes the wires at the pin with it.
void DeleteWire(HDC dc, WireListNode *wire);
// Cuts every top-level wire loose from the device; with dispose the device is
// then freed (undo's commit frees the deleted devices with it).
void DisconnectDevice(bool dispose, ObjListNode *device);

/* ---------------------------------------------------------------------------
 * Free text (textfield.cpp)
 * ------------------------------------------------------------------------- */

// Unlinks a field from the circuit list and frees it.
void DeleteTextFromList(TextNode *field);
// Undoes the last change typed into the field being edited; nothing while no
// field is edited.
void UndoTyping();

/* ---------------------------------------------------------------------------
 * Wiring (wiring.cpp)
 * ------------------------------------------------------------------------- */

// Detaches every wire attached to this one.
void DisconnectWires(WireListNode *wire);
