// Tests of dragging wire segments by posted mouse drags: stretching the
// neighbours and the wires that end on the segment, the stop at junctions,
// connectors at pins and at collinear wires, node labels, and undo.
#include "editfix.h"

#include "model/records.h"
#include "plat.h"
#include "schematic/sheet.h"
#include "schematic/undo.h"

namespace {

using WireMoving = EditingTest;

TEST_F(WireMoving, ASegmentStopsAtAJunctionWithABeep)
{
    WireListNode *w = FreeWire({{100, 100}, {200, 100}, {200, 200}, {300, 200}});
    WireListNode *branch = FreeWire({{150, 50}, {150, 100}});
    branch->endWire = w;
    int beeps = plat_beep_count();
    // Up to the junction's x exactly, then one unit past it.
    Drag(POINT{200, 150}, {POINT{150, 150}, POINT{149, 150}});
    EXPECT_EQ(plat_beep_count(), beeps + 1);
    EXPECT_EQ(Vertices(w), (Points{{100, 100}, {150, 100}, {150, 200}, {300, 200}}));
    EXPECT_EQ(Vertices(branch), (Points{{150, 50}, {150, 100}}));
    EXPECT_EQ(branch->endWire, w);
}

TEST_F(WireMoving, AWireEndingOnTheSegmentStretchesAndUndoRestoresIt)
{
    WireListNode *w = FreeWire({{100, 100}, {300, 100}});
    WireListNode *branch = FreeWire({{200, 200}, {200, 100}});
    branch->endWire = w;
    Drag(POINT{150, 100}, {POINT{150, 120}});
    EXPECT_EQ(Vertices(w), (Points{{100, 120}, {300, 120}}));
    EXPECT_EQ(Vertices(branch), (Points{{200, 200}, {200, 120}}));
    // The wire the drag carried comes back with the segment.
    UndoCmd();
    EXPECT_EQ(Vertices(w), (Points{{100, 100}, {300, 100}}));
    EXPECT_EQ(Vertices(branch), (Points{{200, 200}, {200, 100}}));
    UndoCmd();
    EXPECT_EQ(Vertices(branch), (Points{{200, 200}, {200, 120}}));
}

TEST_F(WireMoving, ACollinearWireGetsAConnectorAtTheOldJunction)
{
    WireListNode *w = FreeWire({{100, 100}, {200, 100}});
    WireListNode *next = FreeWire({{200, 100}, {300, 100}});
    next->startWire = w;
    Drag(POINT{150, 100}, {POINT{150, 120}});
    EXPECT_EQ(Vertices(w), (Points{{100, 120}, {200, 120}}));
    EXPECT_EQ(Vertices(next), (Points{{200, 120}, {200, 100}, {300, 100}}));
    UndoCmd();
    EXPECT_EQ(Vertices(next), (Points{{200, 100}, {300, 100}}));
}

TEST_F(WireMoving, ThePinEndStaysAndAConnectorOpensFromIt)
{
    ObjListNode *inv = Put("INVERTER", 100, 100);
    POINT a = PinTip(inv, 2);
    WireListNode *w = AddWire(inv, 2, nullptr, 0, {{a.x, a.y}, {200, 100}, {200, 200}});
    // Pressed and released without motion: the wire is as it was.
    Drag(POINT{170, 100}, {});
    EXPECT_EQ(Vertices(w), (Points{{a.x, 100}, {200, 100}, {200, 200}}));
    Drag(POINT{170, 100}, {POINT{170, 120}});
    EXPECT_EQ(Vertices(w), (Points{{a.x, 100}, {a.x, 120}, {200, 120}, {200, 200}}));
    EXPECT_EQ(w->startDev, inv);
}

TEST_F(WireMoving, AShownNodeLabelMovesToTheLongestSegment)
{
    WireListNode *w = FreeWire({{100, 100}, {140, 100}, {140, 300}});
    w->flags = static_cast<int16_t>(ifShowName | 2 << 12);
    // The vertical segment moves right; the first one grows to the longest.
    Drag(POINT{140, 200}, {POINT{400, 200}});
    EXPECT_EQ(Vertices(w), (Points{{100, 100}, {400, 100}, {400, 300}}));
    EXPECT_TRUE(w->flags & ifShowName);
    EXPECT_EQ((w->flags >> 12) & 0xF, 1);
}

} // namespace
