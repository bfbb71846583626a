// Stored circuits brought to the pins of the present device library: a wire
// end that sits on a pin's lead, of the earlier library or of this one, moves
// to its tip now.
#pragma once

#include <cstdint>

struct ObjListNode;
struct WireListNode;

// A library device as the earlier library drew it: the bounds of its shapes
// and pin lines about its origin, unturned (these fix its rotation pivot), and
// the tips of its pins 1..count.
struct OldPins {
    const char *name;
    int16_t left, top, right, bottom;
    int16_t count;
    const int16_t (*tips)[2];
};

// The earlier drawing of a library device whose pin tips have moved since, or
// null when none of them has.
const OldPins *FindOldPins(const char *name);

// Every wire end of the lists that is attached to a pin and sits anywhere on
// the pin's lead short of its tip, as it runs now or as the earlier library
// ran it, moves to the pin's tip, and the ends of wires joined to it there
// follow: no moved wire runs along the pin's lead or back over itself, nor is
// laid along another where a clear way is open. A one-pin symbol hanging on
// its only wire whose tip lies on another wire moves to meet its wire
// instead. Connections stay as they are; ends on the tip already or anywhere
// else are left alone, so a second pass moves nothing. Returns the number of
// ends and symbols moved.
int MovePinEnds(ObjListNode *objs, WireListNode *wires);
