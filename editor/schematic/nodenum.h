// Node numbering: every net of the circuit gets a number, written into its
// wires and into the pin entries of the devices on it.
#pragma once

#include "schematic/sheet.h"

#include <cstdint>
#include <functional>

struct ObjListNode;
struct WireListNode;
struct XYPair;

// Numbers every net from 2 upward (bus wires 1); returns the count of numbers
// handed out, or -1 when the circuit needs more nodes than the node-state
// table holds (then every number is 0, bus wires 1, and the user is told).
int FillPinToNode();
// Calls look with every net numbered as the circuit stands now, then gives
// the devices and wires the numbers they had: nothing is shown, no undo step
// is taken and no node state changes, so that it may be asked at any time.
// False, without calling look, when the circuit needs more nodes than the
// node-state table holds or there is no circuit.
bool WithNetsNumberedNow(const std::function<void()> &look);
// The number of entries of the device's pin list, the pins that take nodes:
// those from pin 1 with a direction, up to an entry that ends the list.
int PinListLength(const ObjListNode *device);
// The analog kind of a user macro device from its netlist letter; 0 for others.
int16_t UserDeviceType(const ObjListNode *device);
// Length of the longest segment of a vertex list and its number from 1.
void maxSegLenNum(const XYPair *vertices, int *maxLength, int *segment);
// Marks the one wire of each node 0..count-1 that shows the node number;
// false when its working memory could not be had.
bool SetWireNodes(int count);
