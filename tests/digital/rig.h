// Test rig of the digital simulator: empty circuit lists and a fresh ring per
// test, bare devices on nodes of their own, inputs held as sources would
// hold them, and ticks run through the real tick.
#pragma once

#include "../schematic/sheetfix.h"

#include "nodestate/nodestate.h"
#include "model/records.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

constexpr NodeState L = Low, H = High, U = Unknown, OL = OffLow, OH = OffHigh;

inline NodeState Level(bool high)
{
    return high ? High : Low;
}

// Every digital test starts with empty lists, an empty scope list, the ring
// at its start, the simulation stopped and the neutral shell.
class DigitalTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// What DigitalTest starts each test with, past the window layer, the layers
// below the simulator (at their start values) and the list heads: the
// simulator's records at their start values (DigitalResetState), its hooks,
// an empty scope list and the editor's simulation speed.
void ResetDigitalState();

// A bare device at the end of the device list, its library record listing
// pins 1..pins; until the next reset numbers the nodes, each pin is on a
// fresh node of its own.
ObjListNode *AddDevice(int16_t type, int pins, int delay = 0);
// A fresh node number.
int16_t NewNode();
// A wire joining two device pins (the second pin takes the first one's node
// at once; the reset's numbering gives the net its number).
WireListNode *Join(ObjListNode *a, int pinA, ObjListNode *b, int pinB);
// A logic switch (source) wired to pin 1 of a contact device, whose pin 2 is
// wired to a buffer's input (observer).
struct Chain {
    ObjListNode *source, *contact, *observer;
};
Chain Contact(int16_t type);
// The value every device sees for a pin's node in the coming tick.
NodeState Seen(const ObjListNode *d, int pin);
// Outputs first, first - 1, ..., last read as a number (first is bit 0); a
// bit counts when exactly High.
int SeenNumber(const ObjListNode *d, int first, int last);
// The value the models of the last tick read for a pin (what the sources
// wrote in that tick).
NodeState LastRead(const ObjListNode *d, int pin);
int LastReadNumber(const ObjListNode *d, int first, int last);

// Inputs a test holds on pins, written before every tick into the row the
// tick reads as current, as a source without delay writes them.
class Inputs {
public:
    void Set(const ObjListNode *d, int pin, NodeState v) { held[{d, pin}] = v; }
    void Release(const ObjListNode *d, int pin) { held.erase({d, pin}); }
    void Clear() { held.clear(); }
    void Apply() const;
    // Applies the inputs and runs n ticks.
    void Tick(int n = 1) const;

private:
    std::map<std::pair<const ObjListNode *, int>, NodeState> held;
};

// The inputs of every device of a test, emptied when the test starts.
extern Inputs TestInputs;

// One device under test; its inputs go with those of the other devices.
struct Chip {
    ObjListNode *d;
    Inputs &in = TestInputs;
    Chip(int16_t type, int pins, int delay = 0) : d(AddDevice(type, pins, delay)) {}
    void Set(std::initializer_list<std::pair<int, NodeState>> values)
    {
        for (auto [pin, v] : values)
            in.Set(d, pin, v);
    }
    void Tick(int n = 1) const { in.Tick(n); }
    // A clock pulse on a pin: a tick Low, then a tick High (the rising edge).
    void Rise(int pin)
    {
        Set({{pin, L}});
        Tick();
        Set({{pin, H}});
        Tick();
    }
    // A tick High, then a tick Low (the falling edge).
    void Fall(int pin)
    {
        Set({{pin, H}});
        Tick();
        Set({{pin, L}});
        Tick();
    }
    NodeState Q(int pin) const { return Seen(d, pin); }
    int Number(int first, int last) const { return SeenNumber(d, first, last); }
};

// Resets the simulation as the Reset command does.
void Reset();

// The simulator on the sheet: the device library, the circuit window in a
// frame filling the screen at 100 %, and the simulator's start state.
class SheetSimTest : public SheetTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The screen pixel at a world point of the circuit window.
COLORREF SheetPixel(int x, int y);
// Paints a world point of the circuit window in a colour no drawing uses,
// so that a later look shows whether anything drew there since.
void MarkSheetPixel(int x, int y);
constexpr COLORREF kMark = RGB(1, 2, 3);
// The colour a display item is drawn in.
COLORREF ItemRGB(int item);
