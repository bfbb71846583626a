// The user at the started editor's sheet: menu commands as the menus send
// them, the mouse on the circuit window, and the half adder a user builds.
#pragma once

#include "dlgfix.h"

#include "model/records.h"

#include <functional>
#include <string>
#include <vector>

// Places a library device as a user does: its library menu item, then a
// click on the sheet at the client point; pump runs the editor's loop.
void placeFromMenu(const char *name, int x, int y, const std::function<void()> &pump);

// While one lives, the build's program folder leads PATH, so that the
// editor's analog Run finds the simulator the build made, as it finds it
// beside the editor.
struct SimulatorOnPath {
    SimulatorOnPath();
    ~SimulatorOnPath();
    std::string saved;
};

// The level a node reads now in the digital simulation.
int StateOf(int16_t node);

// The parts of the half adder's inside as the user draws them.
struct HalfAdderParts {
    ObjListNode *inA, *inB, *sum, *carry, *outS, *outC;
};

// A user at the started editor: menu commands as the menus send them, and
// the mouse on the circuit window at world points (offsets 0, 100 %).
class UserAtTheSheet : public DialogTest {
protected:
    void SetUp() override;
    void Send(int id);
    void ClickAt(POINT p);
    // The Wire tool: a click at the start, a click at each corner, a
    // double-click at the end.
    void WireByMouse(std::vector<POINT> path);
    // A device from its library menu, put down by a click; the device.
    ObjListNode *PlaceAt(const char *name, POINT at);
    // A connector from its menu, named in the dialog its placing opens.
    ObjListNode *Connector(const char *kind, const char *name, POINT at);
    // A pin put on the symbol with a pin tool and named with the name tool.
    void SymbolPin(int tool, const char *name, POINT at);
    // Save Macro, the box it shows answered; the boxes' texts.
    std::vector<std::string> SaveMacro(int answer);
    // Define New Macro with that name, the symbol put down at a point; the
    // symbol, or null.
    ObjListNode *DefineMacroAt(const char *name, POINT at);

    // The half adder: on a new sheet the connectors A and B into an XOR and
    // an AND whose outputs go to the connectors S and C, all wired.
    HalfAdderParts DrawHalfAdderInside();
    // Its symbol, named, with the pins A, B (left) and S, C (right).
    ObjListNode *HalfAdderSymbol(const char *name);
    // Ties pin 1..4 of the symbol to its connector by a wire.
    void TieHalfAdderPin(ObjListNode *symbol, int pin);
    // All of it, saved into the user library under that name.
    void BuildHalfAdder(const char *name);
};
