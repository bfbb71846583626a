// Moving devices: the device drag that keeps its wires attached and
// orthogonal, and the wire geometry both drags share.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;
struct WireListNode;
struct XYPair;

// The dog-leg length, and the margin that keeps the dragged pointer inside
// the window.
constexpr int kDragOffset = 15;

// Segment directions.
enum : int { segHorizontal = 1, segVertical = 2 };

// Drags the device from the press point (view coordinates) until the button
// goes up; the wires attached to it follow.
void MoveObject(ObjListNode *device, int x, int y);
// Draws the first count wires of the attached-wire table.
void DrawObjectsWires(int mode, int count);

void GetFirstXYSegment(WireListNode *wire, XYPair **start, XYPair **end);
void GetLastXYSegment(WireListNode *wire, XYPair **start, XYPair **end);
// 2 (vertical) when both vertices share x, else 1 (horizontal).
int WireOrientation(const XYPair *a, const XYPair *b);
int CountXYNodes(const XYPair *vertex);
// Whether the point lies on the segment, ends included; the point is
// written to the out arguments when it does.
bool IsPointOnWire(int x1, int y1, int x2, int y2, int px, int py, int *x, int *y);
// Orders a segment's ends: the smaller x (horizontal) or y (vertical) first;
// a when they are equal.
void SetSmallestLargestXYPair(XYPair *a, XYPair *b, XYPair **low, XYPair **high);
// Removes the middle vertices of straight runs from every wire, keeping those
// where a wire turns back along its own line.
void EliminateRedundantXYNodes();
// A new vertex at (x, y) linked after the given one; null when none could be
// allocated.
XYPair *InsertXYNode(XYPair *after, int x, int y);
