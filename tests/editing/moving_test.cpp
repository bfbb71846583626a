// Tests of moving devices by posted mouse drags: the wires that follow (dog-
// legs, junction splits), the grid steps, the clean-up of needless vertices,
// and undo and redo of a drag.
#include "editfix.h"

#include "model/records.h"
#include "model/shared.h"
#include "schematic/deleting.h"
#include "schematic/moving.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/undo.h"

namespace {

class Moving : public EditingTest {
protected:
    // Two inverters in a row joined output to input by a straight wire.
    void TwoInverters(int secondX)
    {
        first = Put("INVERTER", 100, 100);
        second = Put("INVERTER", secondX, 100);
        wire = ::Wire(first, 2, second, 1);
        a = PinTip(first, 2);
        b = PinTip(second, 1);
    }
    ObjListNode *first = nullptr, *second = nullptr;
    WireListNode *wire = nullptr;
    POINT a{}, b{};
};

TEST_F(Moving, AStraightWireBendsNearItsFixedEnd)
{
    // The bend lies 15 units from the end that stays, or halfway on a wire
    // shorter than 30.
    struct Case {
        int secondX, bendFromEnd;
    };
    for (Case c : {Case{300, 15}, Case{180, 10}}) {
        SCOPED_TRACE(c.secondX);
        DisposeOfCircuit();
        TwoInverters(c.secondX);
        Drag(POINT{100, 100}, {POINT{100, 110}, POINT{100, 120}});
        EXPECT_EQ(first->y, 120);
        int bend = b.x - c.bendFromEnd;
        EXPECT_EQ(Vertices(wire), (Points{{a.x, 120}, {bend, 120}, {bend, 100}, {b.x, 100}}));
        EXPECT_EQ(wire->startDev, first);
        EXPECT_EQ(wire->endDev, second);
    }
}

TEST_F(Moving, DraggingBackLeavesNoExtraVertices)
{
    TwoInverters(300);
    Drag(POINT{100, 100}, {POINT{100, 130}, POINT{130, 130}, POINT{100, 100}});
    EXPECT_EQ(first->x, 100);
    EXPECT_EQ(first->y, 100);
    EXPECT_EQ(Vertices(wire), (Points{{a.x, 100}, {b.x, 100}}));
}

TEST_F(Moving, AJunctionOnTheMovedSegmentStaysWhereItWas)
{
    TwoInverters(300);
    WireListNode *branch = FreeWire({{200, 160}, {200, 100}});
    branch->endWire = wire;
    Drag(POINT{100, 100}, {POINT{100, 120}});
    EXPECT_EQ(Vertices(wire), (Points{{a.x, 120}, {200, 120}, {200, 100}, {b.x, 100}}));
    EXPECT_EQ(Vertices(branch), (Points{{200, 160}, {200, 100}}));
    EXPECT_EQ(branch->endWire, wire);
}

TEST_F(Moving, GridStepsAreOnePitchAPointerEvent)
{
    Sheet.SnapToGrid = TRUE;
    struct Case {
        int dx, x;
    };
    // +5 is half a pitch and snaps forward, -5 does not, -6 does; a fast
    // move of 30 and the release there are two events of one pitch each.
    for (Case c : {Case{5, 110}, Case{-5, 100}, Case{-6, 90}, Case{30, 120}}) {
        SCOPED_TRACE(c.dx);
        DisposeOfCircuit();
        ObjListNode *d = Put("INVERTER", 100, 100);
        Drag(POINT{100, 100}, {POINT{100 + c.dx, 100}});
        EXPECT_EQ(d->x, c.x);
        EXPECT_EQ(d->y, 100);
    }
}

TEST_F(Moving, APressOnAWireOverADeviceDragsTheWire)
{
    ObjListNode *d = Put("INVERTER", 200, 100);
    // The vertical segment passes over the inverter's body.
    WireListNode *w = FreeWire({{200, 50}, {200, 150}, {300, 150}});
    Drag(POINT{200, 100}, {POINT{210, 100}});
    EXPECT_EQ(d->x, 200);
    EXPECT_EQ(Vertices(w), (Points{{210, 50}, {210, 150}, {300, 150}}));
}

TEST_F(Moving, UndoAndRedoOfADrag)
{
    TwoInverters(300);
    Drag(POINT{100, 100}, {POINT{100, 140}});
    Points moved = Vertices(wire);
    EXPECT_EQ(UndoText(), "Undo Move\tCtrl+Z");
    UndoCmd();
    EXPECT_EQ(first->y, 100);
    EXPECT_EQ(Vertices(wire), (Points{{a.x, 100}, {b.x, 100}}));
    EXPECT_EQ(UndoText(), "Redo Move\tCtrl+Z");
    UndoCmd();
    EXPECT_EQ(first->y, 140);
    EXPECT_EQ(Vertices(wire), moved);
    UndoCmd();
    EXPECT_EQ(first->y, 100);
}

TEST_F(Moving, NeedlessVerticesGoUnlessTheWireTurnsBack)
{
    struct Case {
        Points before, after;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {20, 0}}, {{0, 0}, {20, 0}}},
        {{{0, 0}, {0, 10}, {0, 20}, {10, 20}}, {{0, 0}, {0, 20}, {10, 20}}},
        {{{0, 0}, {0, 0}, {10, 0}}, {{0, 0}, {10, 0}}},
        // The wire turns back along its line at (20, 0): (10, 0) stays.
        {{{0, 0}, {10, 0}, {20, 0}, {5, 0}}, {{0, 0}, {10, 0}, {20, 0}, {5, 0}}},
        {{{0, 30}, {0, 20}, {0, 10}, {0, 25}}, {{0, 30}, {0, 20}, {0, 10}, {0, 25}}},
        {{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
    };
    for (const Case &c : cases) {
        DisposeOfCircuit();
        WireListNode *w = FreeWire(c.before);
        EliminateRedundantXYNodes();
        EXPECT_EQ(Vertices(w), c.after);
    }
}

TEST_F(Moving, ADeleteThenADragLeavesOnlyTheMoveToUndo)
{
    TwoInverters(300);
    ObjListNode *third = Put("INVERTER", 100, 250);
    Select(100, 250);
    DeleteCmd();
    EXPECT_EQ(UndoText(), "Undo Delete\tCtrl+Z");
    Drag(POINT{100, 100}, {POINT{100, 120}});
    EXPECT_EQ(UndoText(), "Undo Move\tCtrl+Z");
    EXPECT_EQ(LiveDevices(), 2);
    bool stillListed = false;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        stillListed = stillListed || d == third;
    EXPECT_FALSE(stillListed) << "the drag committed the Delete";
    UndoCmd();
    EXPECT_EQ(first->y, 100);
    EXPECT_EQ(LiveDevices(), 2);
}

} // namespace
