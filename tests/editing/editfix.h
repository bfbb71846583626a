// Fixtures of the editing tests: the interaction fixture with the copy and
// undo lists made as start-up makes them, an Undo item in the frame's menu,
// and drags posted as real mouse input.
#pragma once

#include "../interact/interactfix.h"

#include <string>
#include <utility>
#include <vector>

struct XYPair;

class EditingTest : public InteractTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A press at one view point, held past the drag test, moves through the
    // given points (each its own pointer event) and is released at the last.
    void Drag(POINT from, std::vector<POINT> through);
    // A click with the arrow tool that selects what lies there alone.
    void Select(int x, int y);
    // The text of the frame menu's Undo item.
    std::string UndoText();
    // Runs a command of the Edit menu as its handler would (commands 4019
    // to 4031 of the shell).
    void Command(int id);
};

// A free wire (no devices) through the points, appended to the list.
WireListNode *FreeWire(Points points);
// Counts the live (not deleted) top-level items.
int LiveDevices();
int LiveWires();
