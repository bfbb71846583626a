// Fixtures of the sheet tests: the model's scratch folder and library with
// the sheet's colours, pens and fonts; a frame holding the circuit window; a
// circuit of our own that shows every kind of element the sheet draws.
#pragma once

#include "../model/fixtures.h"

#include "model/winapi.h"

#include <string>

// The model's fixture with the sheet's records and the node-state ring at
// their start values, the colours, pens and fonts filled as start-up fills
// them, and bus labels and pin dots shown as the editor starts.
class SheetTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A frame filling the screen with the circuit window inside it.
    void OpenCircuitWindow();
    // Paints the circuit window now.
    void Paint();
    HWND frame = nullptr;
};

// A view point of the circuit window (world units less the scroll offsets)
// in screen pixels, where posted mouse input lands on it.
POINT ViewToScreen(int x, int y);
// Posted mouse input: the pointer moved onto a view point of the circuit
// window, and a click of the left button where the pointer is.
void MouseToView(POINT p);
void MouseClick();
// The end of a placed device's pin line, in world units, rotation applied.
POINT PinTip(ObjListNode *device, int pin);
// A wire between two pin tips through the given corners.
WireListNode *Wire(ObjListNode *from, int fromPin, ObjListNode *to, int toPin,
                   std::vector<std::pair<int, int>> corners = {});
// A device placed with its library flags, rotation word and state words.
ObjListNode *Put(const char *libName, int x, int y, int rotation = 0);

// The scene of the golden pictures, built, saved and loaded again.
void BuildScene(const std::string &path);

// Compares the screen with a golden picture (written instead when
// SHEET_UPDATE_GOLDEN is set); a failure names the picture drawn.
void ExpectScreen(const std::string &name);
