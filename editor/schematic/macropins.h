// Macro pin tools: the pins of the symbol of a macro under definition,
// placed, dragged and selected (deleting.h deletes one).
#pragma once

#include "model/winapi.h"
#include "schematic/sellist.h"

#include <cstdint>

struct ObjListNode;

// Places a new pin of a kind (0 plain, '+' inverted) and direction on the
// macro symbol under the pointer and drags it.
void PlacePin(char kind, char direction);
// Drags pin n of the device from a view point; the wires at the pin follow.
void MovePin(int16_t pin, ObjListNode *device, POINT p);
// Makes the pin the selected one and draws it in the selection colour.
void SelectPin(int16_t pin, ObjListNode *device);
// Draws the selected pin normally again and clears the selection.
void DeselectPin();
// Draws pin n of the macro symbol in a drawing mode (dmSelected, dmErase, ...).
void DrawSymbolPin(ObjListNode *device, int pin, int mode);
