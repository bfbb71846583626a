// Node-state ring: the logic level of every circuit node over the last sixteen
// ticks, the ring positions, the state tables and the pin access operations.
#pragma once

#include <cstdint>

struct ObjListNode;

typedef int16_t NodeState;
constexpr NodeState Low = 0, High = 1, Unknown = 2, OffLow = 3, OffHigh = 4;

// Highest node number the table holds: node numbers are signed 16-bit, so the
// table covers every number they can take; column 0 belongs to no node.
constexpr int kMaxNode = 32767;
constexpr int kNodeColumns = kMaxNode + 1;
// Row 0 is written only when a value is forced into every row; rows 1..16 are
// the ring.
constexpr int kNodeRows = 17;
constexpr int kRingRows = 16;

// Row of ring position p, for p from -1 to 32: IndexTable[p]. Positions -1
// and 0, then 1..16, then 17..32.
inline constexpr int16_t IndexTableArray[34] = {15, 16, 1,  2,  3,  4,  5,  6,  7,  8, 9, 10,
                                                11, 12, 13, 14, 15, 16, 1,  2,  3,  4, 5, 6,
                                                7,  8,  9,  10, 11, 12, 13, 14, 15, 16};
inline constexpr const int16_t *IndexTable = IndexTableArray + 1;

// The node table, 1.1 MB: it lives outside the record, whose start values are
// not all zero, so that the program file carries no image of it.
extern NodeState NodeStateTable[kNodeRows][kNodeColumns];

// The ring: the node table (NodeStates[row][node]), the ring position of the
// tick being computed (1..16) and the rows it reads and writes.
// InitNodeStateRing resets the positions and rows; the table keeps its values.
struct NodeRingState {
    NodeState (*NodeStates)[kNodeColumns] = NodeStateTable;
    int16_t NodeStatesInd = 1;
    int16_t OldState = 1, PrevOldState = 1, NewState = 1, PrevNewState = 1;
};
extern NodeRingState NodeRing;

// State tables indexed by a NodeState (0..4).
extern const NodeState Inv[5];
extern const NodeState NoInv[5];
extern const NodeState TSReg[5];
extern const NodeState DeTSReg[5];

// Sets the ring positions and rows to their start values.
void InitNodeStateRing();
// The layer's record to its start values and every node of every row 0 (Low),
// as the program has them before start-up (which clears the nodes to
// Unknown).
void NodeStateResetState();
// Every node of every row (row 0 included) Unknown: no state is shown until
// a run gives one.
void ClearNodeStates();
// Sets OldState and PrevOldState for the tick at NodeStatesInd.
void SetTickRows();
// Sets NewState and PrevNewState for a device of delay word d; words outside
// 0..13 count as the nearest of them, so no device writes a row read this tick.
void SetDeviceRows(int delay);
// Writes one value into a node's column in every row (row 0 included).
void ForceNodeState(int node, NodeState value);
// The row of a ring position; positions outside -1..32 give row 0, which no
// tick reads.
int16_t RingRow(int position);

// Column of a device pin's node in the table: 0 when the pin number or the
// node number it holds is out of range.
int PinNode(const ObjListNode *device, int pin);

int16_t GetOldPinState(const ObjListNode *device, int pin);
int16_t GetPrevOldPinState(const ObjListNode *device, int pin);
NodeState GetWithSetup(const ObjListNode *device, int pin);
bool SetClocked(const ObjListNode *device, int pin);
bool SetHLClocked(const ObjListNode *device, int pin);
int GetAddress(const ObjListNode *device, int first, int last);
void SetNewStates(const ObjListNode *device, int first, int last, NodeState value);
void StoreData(const ObjListNode *device, int first, int last, int number);
