// Macro pin tools: the pins of the symbol of a macro under definition,
// placed, dragged and selected (deleting.h deletes one).
#pragma once

#include "model/winapi.h"
#include "schematic/sellist.h"

#include <cstdint>
#include <string>
#include <vector>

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

// What of a macro's circuit no wire ties to the macro's symbol: its pins
// that share their net with no other pin (no connector, no device), and the
// connectors that share their net with no pin of the symbol. A pin joins the
// macro's circuit only through a wire at its number; a connector of the
// pin's name does not join it. Each pin by its name (an unnamed one by its
// number), each connector by its name.
struct UntiedMacroEnds {
    std::vector<std::string> pins, connectors;
};
// The untied ends of the macro under definition; none for a macro whose
// circuit holds no connector. Numbers the circuit's nodes.
UntiedMacroEnds FindUntiedMacroEnds();
