// Node-state ring: the logic level of every circuit node over the last sixteen
// ticks, the ring positions, the state tables and the pin access operations.
#include "nodestate/nodestate.h"

#include "model/records.h"

#include <cstring>

// Keeps node levels in a ring of rows, so that a device reads past ticks and writes its outputs
// some ticks ahead. SetTickRows picks the rows read and SetDeviceRows the row written, both from
// NodeStatesInd, so they must follow any change of it and precede the pin operations. Pins reach
// the table through PinNode.
NodeState NodeStateTable[kNodeRows][kNodeColumns];
NodeRingState NodeRing;

// An input driven by a disabled registered output is undriven: inverting or
// passing it on gives Unknown, never an Off state of the reading device.
const NodeState Inv[5] = {High, Low, Unknown, Unknown, Unknown};
const NodeState NoInv[5] = {Low, High, Unknown, Unknown, Unknown};
// Low and High take their Off forms here, and DeTSReg turns them back.
const NodeState TSReg[5] = {OffLow, OffHigh, Unknown, OffLow, OffHigh};
const NodeState DeTSReg[5] = {Low, High, Unknown, Low, High};

namespace {

// A row index as the ring globals hold it, kept inside the table.
int row(int16_t index)
{
    return index >= 0 && index < kNodeRows ? index : 0;
}

NodeState oldValue(const ObjListNode *device, int pin)
{
    return NodeRing.NodeStates[row(NodeRing.OldState)][PinNode(device, pin)];
}

NodeState prevOldValue(const ObjListNode *device, int pin)
{
    return NodeRing.NodeStates[row(NodeRing.PrevOldState)][PinNode(device, pin)];
}

void writeNew(const ObjListNode *device, int pin, NodeState value)
{
    int node = PinNode(device, pin);
    // Pins without a node share column 0, so a write there would show on the others.
    if (node != 0) NodeRing.NodeStates[row(NodeRing.NewState)][node] = value;
}

} // namespace

/* ---------------------------------------------------------------------------
 * Ring
 * ------------------------------------------------------------------------- */

void InitNodeStateRing()
{
    NodeRing.NodeStatesInd = 1;
    NodeRing.OldState = NodeRing.PrevOldState = NodeRing.NewState = NodeRing.PrevNewState = 1;
}

void NodeStateResetState()
{
    NodeRing = {};
    std::memset(NodeStateTable, 0, sizeof NodeStateTable);
}

void ClearNodeStates()
{
    // Starts at 1, so column 0 keeps the Low that pins without a node read.
    for (int node = 1; node <= kMaxNode; node++)
        ForceNodeState(node, Unknown);
}

int16_t RingRow(int position)
{
    return position >= -1 && position <= 32 ? IndexTable[position] : 0;
}

void SetTickRows()
{
    // At position 1 these are rows 16 and 15.
    NodeRing.OldState = RingRow(NodeRing.NodeStatesInd - 1);
    NodeRing.PrevOldState = RingRow(NodeRing.NodeStatesInd - 2);
}

void SetDeviceRows(int delay)
{
    // At position 1 a delay of 13 writes row 14; 14 would reach row 15, which is PrevOldState.
    int d = delay < 0 ? 0 : delay > 13 ? 13 : delay;
    NodeRing.NewState = RingRow(NodeRing.NodeStatesInd + d);
    NodeRing.PrevNewState = RingRow(NodeRing.NodeStatesInd + d - 1);
}

void ForceNodeState(int node, NodeState value)
{
    if (node <= 0 || node > kMaxNode) return;
    for (int row = 0; row < kNodeRows; row++)
        NodeRing.NodeStates[row][node] = value;
}

int PinNode(const ObjListNode *device, int pin)
{
    if (!device || pin < 1 || pin >= kPins) return 0;
    int node = device->pins[pin];
    return node > 0 && node <= kMaxNode ? node : 0;
}

/* ---------------------------------------------------------------------------
 * Pin access
 * ------------------------------------------------------------------------- */

int16_t GetOldPinState(const ObjListNode *device, int pin)
{
    // Every state but Low counts as 1, Unknown included.
    return oldValue(device, pin) == Low ? 0 : 1;
}

int16_t GetPrevOldPinState(const ObjListNode *device, int pin)
{
    return prevOldValue(device, pin) == Low ? 0 : 1;
}

NodeState GetWithSetup(const ObjListNode *device, int pin)
{
    // One tick older than the level SetClocked needs High, so data changing together with the
    // clock is not yet seen.
    return prevOldValue(device, pin);
}

bool SetClocked(const ObjListNode *device, int pin)
{
    // Unknown to High is no edge.
    return oldValue(device, pin) == High && prevOldValue(device, pin) == Low;
}

bool SetHLClocked(const ObjListNode *device, int pin)
{
    return oldValue(device, pin) == Low && prevOldValue(device, pin) == High;
}

int GetAddress(const ObjListNode *device, int first, int last)
{
    int value = 0;
    // Pin first is the lowest bit: for first 5 and last 3, pins 5 and 3 High and 4 Low give 1 + 4
    // = 5.
    for (int pin = first, bit = 0; pin >= last && bit < 31; pin--, bit++)
        if (GetWithSetup(device, pin) == High) value |= 1 << bit;
    return value;
}

void SetNewStates(const ObjListNode *device, int first, int last, NodeState value)
{
    for (int pin = first < 1 ? 1 : first; pin <= last && pin < kPins; pin++)
        writeNew(device, pin, value);
}

void StoreData(const ObjListNode *device, int first, int last, int number)
{
    // Bit order as in GetAddress: 6 into pins 5 to 3 writes Low, High, High. Bits from 31 up are
    // Low.
    for (int pin = first, bit = 0; pin >= last; pin--, bit++)
        writeNew(device, pin, bit < 31 && (number >> bit) & 1 ? High : Low);
}
