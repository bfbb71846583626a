// Tests of the node-state ring: ring rows for a tick and a device delay, the
// state tables, edges, addresses and stored numbers on pins.
#include "nodestate/nodestate.h"

#include "model/records.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a freshly reset ring and a device whose pins 1 to 8 lie on nodes 11 to 18. The
// ring is global, so without the reset, states written by one test would show up in the next. The
// remaining pins stay at node 0.
class NodeStateTest : public ::testing::Test {
protected:
    ObjListNode dev{};
    void SetUp() override
    {
        NodeStateResetState();
        for (int pin = 1; pin <= 8; pin++)
            dev.pins[pin] = static_cast<int16_t>(10 + pin);
        SetTickRows();
        SetDeviceRows(0);
    }
    // The pin's node in the current and the previous row.
    void Set(int pin, NodeState prev, NodeState now)
    {
        // The row indices are read at the time of the call, so a test that moves the tick must set
        // its rows before calling this.
        NodeRing.NodeStates[NodeRing.PrevOldState][dev.pins[pin]] = prev;
        NodeRing.NodeStates[NodeRing.OldState][dev.pins[pin]] = now;
    }
};

TEST_F(NodeStateTest, RingPositionsMapToRows)
{
    EXPECT_EQ(RingRow(-1), 15);
    EXPECT_EQ(RingRow(0), 16);
    for (int p = 1; p <= 16; p++) {
        EXPECT_EQ(RingRow(p), p);
        EXPECT_EQ(RingRow(p + 16), p);
    }
    // Positions one step past either end are not wrapped, which would give 1 and 14, but go to row
    // 0, outside the 16 rows of the ring.
    EXPECT_EQ(RingRow(33), 0);
    EXPECT_EQ(RingRow(-2), 0);
}

TEST_F(NodeStateTest, TickAndDeviceRows)
{
    struct Case {
        int ind, delay, old, prevOld, neu, prevNew;
    };
    // Old rows are ind - 1 and ind - 2, new rows ind + delay and ind + delay - 1, each passed
    // through the ring. For ind 16 and delay 13 that is 15 and 14, then 29 and 28, which wrap to
    // 13 and 12. A negative delay counts as 0.
    const Case cases[] = {
        {1, 13, 16, 15, 14, 13}, {16, 13, 15, 14, 13, 12}, {1, 0, 16, 15, 1, 16},
        {5, 2, 4, 3, 7, 6},      {1, 40, 16, 15, 14, 13}, // an impossible delay word counts as 13
        {1, -3, 16, 15, 1, 16},
    };
    for (const Case &c : cases) {
        NodeRing.NodeStatesInd = static_cast<int16_t>(c.ind);
        SetTickRows();
        SetDeviceRows(c.delay);
        EXPECT_EQ(NodeRing.OldState, c.old) << c.ind << " " << c.delay;
        EXPECT_EQ(NodeRing.PrevOldState, c.prevOld);
        EXPECT_EQ(NodeRing.NewState, c.neu);
        EXPECT_EQ(NodeRing.PrevNewState, c.prevNew);
    }
}

TEST_F(NodeStateTest, StateTablesCoverEveryState)
{
    // Entry 2 is Unknown in all four tables. Entries 3 and 4 become Unknown in Inv and NoInv,
    // whereas TSReg gives them OffLow and OffHigh, and DeTSReg gives Low and High.
    const NodeState inv[] = {High, Low, Unknown, Unknown, Unknown};
    const NodeState noInv[] = {Low, High, Unknown, Unknown, Unknown};
    const NodeState ts[] = {OffLow, OffHigh, Unknown, OffLow, OffHigh};
    const NodeState de[] = {Low, High, Unknown, Low, High};
    for (int s = 0; s < 5; s++) {
        EXPECT_EQ(Inv[s], inv[s]) << s;
        EXPECT_EQ(NoInv[s], noInv[s]) << s;
        EXPECT_EQ(TSReg[s], ts[s]) << s;
        EXPECT_EQ(DeTSReg[s], de[s]) << s;
    }
}

TEST_F(NodeStateTest, CurrentInputsAreTwoValued)
{
    const NodeState states[] = {Low, High, Unknown, OffLow, OffHigh};
    for (NodeState s : states) {
        Set(1, s, s);
        // Everything but Low reads as 1, even Unknown and OffLow. Code that must tell these apart
        // needs GetWithSetup, which hands back the state itself when both rows agree.
        EXPECT_EQ(GetOldPinState(&dev, 1), s == Low ? 0 : 1) << s;
        EXPECT_EQ(GetPrevOldPinState(&dev, 1), s == Low ? 0 : 1) << s;
        EXPECT_EQ(GetWithSetup(&dev, 1), s);
    }
}

TEST_F(NodeStateTest, EdgesOnlyBetweenLowAndHigh)
{
    struct Case {
        NodeState prev, now;
        bool rising, falling;
    };
    // The edge calls compare the states themselves, not their two-valued reading, so a change from
    // or to Unknown or OffLow clocks nothing.
    const Case cases[] = {
        {Low, High, true, false},     {High, Low, false, true},     {Unknown, High, false, false},
        {Low, Unknown, false, false}, {OffLow, High, false, false}, {High, OffLow, false, false},
        {High, High, false, false},
    };
    for (const Case &c : cases) {
        Set(2, c.prev, c.now);
        EXPECT_EQ(SetClocked(&dev, 2), c.rising) << c.prev << "->" << c.now;
        EXPECT_EQ(SetHLClocked(&dev, 2), c.falling) << c.prev << "->" << c.now;
    }
}

TEST_F(NodeStateTest, RisingEdgeSeenInExactlyOneTick)
{
    // The node is Low at position 1 and High from position 2 on.
    int node = dev.pins[3];
    NodeRing.NodeStates[RingRow(1)][node] = Low;
    for (int p = 2; p <= 5; p++)
        NodeRing.NodeStates[RingRow(p)][node] = High;
    int edges = 0;
    for (int ind = 2; ind <= 6; ind++) {
        NodeRing.NodeStatesInd = static_cast<int16_t>(ind);
        SetTickRows();
        // Adding the tick number instead of 1 checks count and place together: among 2 to 6, a sum
        // of 3 can only come from tick 3 alone. There the old row is 2 (High) and the one before
        // it 1 (Low).
        edges += SetClocked(&dev, 3) ? ind : 0;
    }
    EXPECT_EQ(edges, 3); // only the tick at position 3 sees it
}

TEST_F(NodeStateTest, AddressReadsSampledHighBits)
{
    // The two rows hold opposite patterns to show which one is sampled. The previous row has pins
    // 4 and 1 High, giving 1 + 8 = 9; the current row would give 2 + 4 = 6.
    Set(4, High, Low);
    Set(3, Low, High);
    Set(2, Low, High);
    Set(1, High, Low);
    EXPECT_EQ(GetAddress(&dev, 4, 1), 9);
    Set(1, Unknown, Low);
    EXPECT_EQ(GetAddress(&dev, 4, 1), 1); // pin 4 is bit 0
    // Pins are taken downwards from the first to the last, so a range given the other way round is
    // empty and yields 0, though pin 4 is High.
    EXPECT_EQ(GetAddress(&dev, 1, 4), 0);
}

TEST_F(NodeStateTest, StoreDataAndSetNewStatesWriteTheNewRow)
{
    // 6 is binary 0110 and the first pin named takes bit 0, as in GetAddress: pins 4 and 1 become
    // Low, pins 3 and 2 High.
    StoreData(&dev, 4, 1, 6);
    EXPECT_EQ(NodeRing.NodeStates[NodeRing.NewState][dev.pins[4]], Low);
    EXPECT_EQ(NodeRing.NodeStates[NodeRing.NewState][dev.pins[3]], High);
    EXPECT_EQ(NodeRing.NodeStates[NodeRing.NewState][dev.pins[2]], High);
    EXPECT_EQ(NodeRing.NodeStates[NodeRing.NewState][dev.pins[1]], Low);
    SetNewStates(&dev, 5, 7, Unknown);
    for (int pin = 5; pin <= 7; pin++)
        EXPECT_EQ(NodeRing.NodeStates[NodeRing.NewState][dev.pins[pin]], Unknown);
    NodeRing.NodeStates[NodeRing.NewState][dev.pins[8]] = High;
    // SetNewStates counts upwards, so 8 to 7 is an empty range and the High put on pin 8 must
    // remain.
    SetNewStates(&dev, 8, 7, Low);
    EXPECT_EQ(NodeRing.NodeStates[NodeRing.NewState][dev.pins[8]], High);
}

// Node 0 stands for no node. A pin number out of range, a null device and a bad node number in the
// pin table all lead there, so reads give a harmless value and writes must leave it alone.
TEST_F(NodeStateTest, BadPinsAndNodesTouchNoNode)
{
    dev.pins[5] = -99;
    dev.pins[6] = 0;
    EXPECT_EQ(PinNode(&dev, 5), 0);
    EXPECT_EQ(PinNode(&dev, 6), 0);
    EXPECT_EQ(PinNode(&dev, 0), 0);
    EXPECT_EQ(PinNode(&dev, kPins), 0);
    EXPECT_EQ(PinNode(&dev, -1), 0);
    EXPECT_EQ(PinNode(nullptr, 1), 0);
    // Unknown differs from what either call below would write, High or Low, so a stray write to
    // node 0 would show.
    NodeRing.NodeStates[NodeRing.NewState][0] = Unknown;
    SetNewStates(&dev, -5, 200, High); // pins 1..8 only
    StoreData(&dev, 200, -5, 0);
    EXPECT_EQ(NodeRing.NodeStates[NodeRing.NewState][0], Unknown);
    EXPECT_EQ(GetAddress(&dev, 100, -100), 0);
}

TEST_F(NodeStateTest, ForcedValueFillsEveryRow)
{
    // kMaxNode is the last node that can be forced, and the value must reach all rows, row 0
    // included, so that it reads the same at whatever tick.
    ForceNodeState(kMaxNode, Unknown);
    for (int row = 0; row < kNodeRows; row++)
        EXPECT_EQ(NodeRing.NodeStates[row][kMaxNode], Unknown);
    ForceNodeState(kMaxNode + 1, High); // ignored
    // Node 0 cannot be forced either: it keeps the Low that the reset in SetUp left.
    ForceNodeState(0, High);
    EXPECT_EQ(NodeRing.NodeStates[3][0], Low);
}

} // namespace
