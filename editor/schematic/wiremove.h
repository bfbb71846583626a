// Moving wire segments: one segment dragged perpendicular to itself, its
// neighbours and the wires that end on it stretching, stopped at junctions.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct WireListNode;
struct XYPair;

// Bounds the start values of the moving coordinate's range.
constexpr int kNoLowBound = -1;
constexpr int kNoHighBound = 32767;

// Drags the segment a-b (a first in the wire) from the press point (view
// coordinates) until the button goes up; direction 1 horizontal, 2 vertical.
void MoveWire(POINT press, WireListNode *wire, XYPair *a, XYPair *b, int direction);
// The nearest junctions of other wires on either side of (x, y) along a
// segment of the owner; a side without one gives -1 or 32767.
void FindClosestConnectionsToPointOnSegment(WireListNode *owner, XYPair *segLow, XYPair *segHigh,
                                            int x, int y, int *left, int *top, int *right,
                                            int *bottom);
// Narrows the bounds by the limits (x1, y1)-(x2, y2) around the point.
void SetNewBounds(int *minX, int *minY, int *maxX, int *maxY, POINT point, int x1, int y1, int x2,
                  int y2);
XYPair *SegmentsConnect(const WireListNode *wire, const WireListNode *attachment, XYPair *low,
                        XYPair *high, XYPair *point);
bool SegmentsExactlyParallel(const XYPair *a, const XYPair *b, const XYPair *c, const XYPair *d);
bool SegmentConnectsToWire(const WireListNode *attachment, WireListNode *wire, const XYPair *point,
                           XYPair **low, XYPair **high);
// Moves the moving vertex of every stretch entry by dx (axis 0) or dy (1).
void AdjustWires(int axis, int dx, int dy);
void DrawOtherSegments(HDC dc, int mode);
