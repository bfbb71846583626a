// Hit tests: what lies under a point of the circuit window. Points are view
// coordinates (world units less the scroll offsets); rectangles are half-open.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;
struct WireListNode;
struct XYPair;

constexpr int kHitTolerance = 3; // what every editing caller passes

// Wiring mode of PinAtXY and WireAtXY: mode 1 with direction 1 (horizontal)
// or 2 (vertical); callers outside wiring pass mode 99 and direction 0.
constexpr int kPlainTest = 99;

BOOL EqualPt(POINT a, POINT b);
// True when the rectangle is a vertical or horizontal line (zero width or
// zero height) and the point lies on it, both ends included.
bool PtOnRect(POINT topLeft, POINT bottomRight, POINT p);
void GetTheRect(POINT a, POINT b, RECT *rect);
void OffsetPt(POINT *p, int dx, int dy);
// Offsets the rectangle and draws it with the context's pen and brush.
void OffsetAndFrameRect(HDC dc, RECT *rect, int dx, int dy);
// Inside the half-open rectangle, or on it when it is a line.
bool PtWithin(const RECT &r, POINT p);

// Whether a device or wire is drawn (not inside a placed macro, not deleted).
bool Eligible(const ObjListNode *device);
bool Eligible(const WireListNode *wire);

// The first device whose bounds hold the point; else 0 and the list head.
int ObjectAtXY(int x, int y, ObjListNode **device);
// A pin line of a device within the tolerances: the device, its pin (1..64)
// and node; x and y move to the pin's connection point.
int PinAtXY(int *x, int *y, int tolX, int tolY, int mode, int direction, ObjListNode **device,
            int *pin, int16_t *node);
// The same test on one device's pins only.
int PinOfDeviceAtXY(ObjListNode *device, int *x, int *y, int tolX, int tolY, int mode,
                    int direction, int *pin);
// The number from 1 of the wire segment hit, with the wire and its node; 0 and
// no wire when none. The point moves onto the segment.
int WireAtXY(int *x, int *y, int tolX, int tolY, int mode, int direction, WireListNode **wire,
             int16_t *node);
// A segment within 3 units: its two vertices and direction (1 horizontal,
// 2 vertical); 0 and no wire when none.
int WireSegmentAtXY(POINT p, WireListNode **wire, XYPair **from, XYPair **to, int *direction);
// A top-level wire with a free end within 3 units: the end (1 start, 2 end),
// the point moved onto it, and wasAttached set to 1 when that end had been
// attached to a deleted device or wire; null and end 0 when none.
WireListNode *EndOfWireAtXY(int *x, int *y, int *end, int *wasAttached);
// The node of a wire within 3 units of a view point, else of a pin within
// 3 units; 0 when there is none (what the probe tool reads and forces).
int16_t NodeAtXY(POINT p);
// The number from 1 of the device's click area holding the point; 0 when none.
int ShapeRectAtXY(POINT p, ObjListNode *device);
// The click area of the first device (not a picture symbol) that has one under
// the point, with the device; 0 when none.
int ShapeAtXY(POINT p, ObjListNode **device);

// Where pin 1..64 of a device meets its wires, in view coordinates.
POINT PinConnection(ObjListNode *device, int pin);
// The ends of the line drawn for pin 1..64 (its bubble included): the inner
// end at the pin's place and the tip where wires meet it, view coordinates.
void PinLead(ObjListNode *device, int pin, POINT *base, POINT *tip);
