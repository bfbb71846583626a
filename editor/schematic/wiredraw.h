// Wire drawing: plain and bus wires, junction dots, bus taps with their line
// numbers, node number labels and wires in the colours of their logic state.
#pragma once

#include "model/winapi.h"

#include <cstddef>

struct WireListNode;

// Whether the digital simulation runs or has steps left.
bool SimulationActive();
// Draws one wire moved by (dx, dy) world units.
void DrawWire(HDC dc, WireListNode *wire, int mode, int dx, int dy);
// The junction dot or bus tap at a wire's end (1 start, 2 end).
void DotConnection(HDC dc, int x, int y, int code, WireListNode *wire, int end);
// Draws the wires: changed ones while tracing a run, else all; buses on top.
void DrawWireList(HDC dc, int mode);
// DrawWireList in mode 0 as if no simulation were running.
void DrawAllWires(HDC dc);
// Draws every live top-level wire of a node in the circuit window.
void DrawNodeWires(int node, int mode);
// Where the node number of a wire is written (the bottom-left corner of its
// text, in sheet units) and the text; false when the wire shows none.
bool NodeNumberAt(const WireListNode *w, POINT *at, char *text, size_t size);
