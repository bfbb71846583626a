// Wiring: drawing wires as chains of horizontal and vertical segments with
// the mouse, joining them to the free ends of other wires, and cutting them.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;
struct WireListNode;
struct XYPair;

// The events (of WaitMoveOrClicks) that turn and finish a wire.
constexpr int16_t TurnWire = 1, FinishWire = 2;

// What one wiring operation keeps between its steps.
struct WiringState {
    int state;                   // 1 start, 2 add a corner, 3 finish, 0 cancel
    POINT current;               // view coordinates
    int16_t startPin, finishPin; // pins (1..64) the ends lie on
    ObjListNode *startDev, *finishDev;
    WireListNode *startWire, *finishWire; // wires the ends lie on
    int vertices;                         // vertices placed
    WireListNode *wire;                   // the wire being drawn
    XYPair *last;                         // its last placed vertex
    WireListNode *partner;                // free-end partner found at the last hit
    int partnerEnd;                       // which of its ends: 1 start, 2 end
    int wasAttached;                      // that end had been attached to a deleted item
};

// The whole interactive operation from a press at a view point.
void Wire(POINT start);
// State 1: resolves the start; otherwise runs the rubber segment until the
// next event and sets the state to 2, 3 or 0.
void WaitWireEvent(WiringState *ws);
// Draws the finished segment; at state 3 first aligns the last vertex so the
// final segment ends straight on the finish point (x, y).
void StraightenWire(WireListNode *wire, XYPair *last, int state, int direction, int x, int y);
// The guide line through the rubber end across the client rectangle.
void HVCursor(HDC dc, int direction, const RECT *client);
// Every segment of a wire with the context's pen.
void RedrawWire(HDC dc, const WireListNode *wire);
// Joins a wire whose start lies on a free end of the partner into the
// partner, which the argument then names; 1 when joined at its start.
int StartWireSeg(WireListNode **wire, WireListNode *partner, int partnerEnd);
// Joins a wire whose end lies on a free end of the partner into the partner.
void EndWireSeg(WireListNode *wire, WireListNode *partner, int partnerEnd);
// Tidies the kept wire after a join; unlinks and frees the removed one.
void RemoveCombinedWire(WireListNode *kept, WireListNode *removed);
// Splits the wire segment under a view point into two wires.
void CutWire(POINT q);
// Whether an end vertex of q lies on a segment of w.
bool WiresConnected(const WireListNode *q, const WireListNode *w);
