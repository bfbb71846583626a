// Tests of wiring by posted mouse input: the direction threshold, attaching
// the ends to pins and wires, corners, joining, bus dialogs, cutting, and a
// circuit placed and wired by the mouse that is saved and read back.
#include "interactfix.h"

#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/hittest.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/wiring.h"

namespace {

// Posts mouse and key input while the wire tool is active and compares the resulting wire list
// with exact vertices and ends. A test queues a whole gesture through DrawWire, which also runs
// the editor on it, then fetches the result with OnlyWire or from the head of the list. Loops that
// reuse one sheet empty it between rounds, since OnlyWire expects a single wire. Cutting is tested
// mostly by calling CutWire directly, and memory failure and cancelled dialogs by setting fields
// of the fixture's recorder first.
class Wiring : public InteractTest {
protected:
    void SetUp() override
    {
        InteractTest::SetUp();
        Sheet.ActiveTool = toolWire;
    }
    // A wire from a press at a view point through corner clicks to a
    // double-click at the end.
    void DrawWire(POINT from, std::vector<POINT> corners, POINT to)
    {
        ClickAt(from.x, from.y);
        for (POINT c : corners) {
            // Together the two pauses put 600 between one press and the next, so a corner is kept
            // apart from the click before it; only the end arrives as a double-click.
            Later(300);
            MoveTo(c.x, c.y);
            Later(300);
            Down();
            Up();
        }
        Later(300);
        MoveTo(to.x, to.y);
        Later(300);
        DoubleClickAt(to.x, to.y);
        // The steps above only queue input, so results may be checked only after this.
        Run();
    }
    WireListNode *OnlyWire()
    {
        EXPECT_EQ(CountWires(0), 1);
        // The list is circular: a head that points to itself means no wire. The count check does
        // not stop the test, so callers test for null before using the result.
        return Circuit.WireListHead->next != Circuit.WireListHead ? Circuit.WireListHead->next
                                                                  : nullptr;
    }
};

TEST_F(Wiring, PlacedAndWiredByMouseIsSavedAndReadBack)
{
    // Replaces the wire tool chosen in SetUp, as devices are placed first.
    Sheet.ActiveTool = toolArrow;
    ChooseDevice("Logic Switch");
    ClickAt(100, 100);
    Run();
    ChooseDevice("LED");
    Later(1000);
    ClickAt(300, 100);
    Run();
    ASSERT_EQ(CountDevices(0), 2);
    // New items go in at the front of the list, so the LED, placed last, comes first.
    ObjListNode *led = Circuit.ObjListHead->next, *sw = led->next;
    ASSERT_EQ(led->type, dtLED);
    ASSERT_EQ(sw->type, dtLogicSwitch);
    EXPECT_EQ(sw->x, 100);
    EXPECT_EQ(led->x, 300);
    // Switch output tip at x 130, LED input tip at x 270.
    Sheet.ActiveTool = toolWire;
    Later(1000);
    DrawWire(POINT{130, 100}, {}, POINT{270, 100});
    WireListNode *w = OnlyWire();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Vertices(w), (Points{{130, 100}, {270, 100}}));
    // Two placements and one wire make three changes.
    EXPECT_EQ(Circuit.Changes, 3);
    ASSERT_EQ(SaveTo(dir + "/two.cir"), "");
    // Empties the sheet so that what is checked next can only come from the file. The device
    // pointers taken above are dead from here on.
    DisposeOfCircuit();
    ASSERT_EQ(LoadFrom(dir + "/two.cir"), "");
    ASSERT_EQ(CountDevices(0), 2);
    w = OnlyWire();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->startDev, nullptr);
    ASSERT_NE(w->endDev, nullptr);
    EXPECT_EQ(w->startDev->type, dtLogicSwitch);
    EXPECT_EQ(w->startPin, 1);
    EXPECT_EQ(w->endDev->type, dtLED);
    EXPECT_EQ(w->endPin, 1);
}

TEST_F(Wiring, DirectionIsTakenOnlyBeyondFiveUnits)
{
    // 96 pixels per inch: more than ceil(0.05 * 96) = 5 units decides.
    struct Case {
        int dx, dy;
        Points wire; // empty: no wire
    } cases[] = {
        {3, 0, {}},
        {6, 0, {{200, 200}, {206, 200}}},
        {0, 6, {{200, 200}, {200, 206}}},
        {-4, 5, {}},
    };
    // Each axis is measured by itself: -4, 5 covers more than 6 units diagonally, yet neither part
    // exceeds 5, so no wire is made.
    for (const Case &c : cases) {
        DrawWire(POINT{200, 200}, {}, POINT{200 + c.dx, 200 + c.dy});
        if (c.wire.empty()) {
            EXPECT_EQ(CountWires(0), 0) << c.dx << "," << c.dy;
        } else {
            WireListNode *w = OnlyWire();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(Vertices(w), c.wire);
            FreeCircuitLists(Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead);
        }
        Later(1000);
    }
}

TEST_F(Wiring, OneSegmentOffThePinStaysFreeTwoSegmentsAreStraightened)
{
    ObjListNode *led = Place("LED", 300, 100); // input tip at (270, 100)
    // The end is 2 units below the pin. A single horizontal segment could reach it only by tilting
    // or by moving its start, so it stays unattached.
    DrawWire(POINT{150, 102}, {}, POINT{270, 102});
    WireListNode *w = OnlyWire();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->endDev, nullptr);
    EXPECT_EQ(Vertices(w), (Points{{150, 102}, {270, 102}}));
    // Removes only the wires; the LED is needed again below.
    FreeListAfter(Circuit.WireListHead, Circuit.WireListHead);
    Later(1000);
    // Here the last segment is vertical, so moving it from x 268 to 270 takes the corner along and
    // both segments stay straight.
    DrawWire(POINT{150, 150}, {POINT{268, 150}}, POINT{268, 100});
    w = OnlyWire();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->endDev, led);
    EXPECT_EQ(w->endPin, 1);
    EXPECT_EQ(Vertices(w), (Points{{150, 150}, {270, 150}, {270, 100}}));
}

TEST_F(Wiring, StartingOnAFreeEndExtendsThatWire)
{
    ObjListNode *led = Place("LED", 300, 200);
    WireListNode *old = AddWire(nullptr, 0, nullptr, 0, {{100, 200}, {150, 200}});
    // The press is one unit off the free end in both directions. The old record is kept, the line
    // stays at y 200, and the joint at x 150 vanishes because both parts lie on one line.
    DrawWire(POINT{151, 201}, {}, POINT{270, 201});
    ASSERT_EQ(OnlyWire(), old);
    EXPECT_EQ(old->endDev, led);
    EXPECT_EQ(old->endPin, 1);
    EXPECT_EQ(Vertices(old), (Points{{100, 200}, {270, 200}}));
}

TEST_F(Wiring, JoiningBothEndsOfOneWireLeavesThemSeparate)
{
    WireListNode *old = AddWire(nullptr, 0, nullptr, 0, {{100, 300}, {200, 300}, {200, 350}});
    // The new path closes a rectangle with the old wire. One record remains whose first and last
    // vertices coincide, but neither end names a wire.
    DrawWire(POINT{100, 300}, {POINT{100, 350}}, POINT{200, 350});
    ASSERT_EQ(OnlyWire(), old);
    Points v = Vertices(old);
    ASSERT_GE(v.size(), 4u);
    EXPECT_EQ(v.front(), v.back());
    EXPECT_EQ(old->startWire, nullptr);
    EXPECT_EQ(old->endWire, nullptr);
}

TEST_F(Wiring, AKeyCancelsTheWire)
{
    ClickAt(200, 200);
    Later(300);
    // Moves 40 units, well past the direction threshold, so a wire is under way when the key
    // arrives.
    MoveTo(240, 200);
    Later(300);
    Key(VK_ESCAPE);
    Run();
    EXPECT_EQ(CountWires(0), 0);
}

TEST_F(Wiring, BusWiresAndTapsAskForTheirNumbers)
{
    // Shift is queued before the press and released after the double-click, so it is down for the
    // whole gesture. The release is posted after DrawWire has run the queue, hence the extra Run.
    plat_input_key(VK_SHIFT, TRUE, 0);
    DrawWire(POINT{100, 400}, {}, POINT{300, 400});
    plat_input_key(VK_SHIFT, FALSE, 0);
    Run();
    WireListNode *bus = OnlyWire();
    ASSERT_NE(bus, nullptr);
    EXPECT_TRUE(bus->flags & ifBusOrDigital);
    EXPECT_EQ(rec.commands, std::vector<int>{4035});
    EXPECT_EQ(Selection.selWireList, nullptr);
    // Cleared so that the next comparison sees only the tap's command.
    rec.commands.clear();
    Later(1000);
    // Ends one unit short of the bus at y 400; the tap's last vertex is pulled onto it.
    DrawWire(POINT{200, 450}, {}, POINT{200, 401});
    ASSERT_EQ(CountWires(0), 2);
    WireListNode *tap = Circuit.WireListHead->next;
    EXPECT_EQ(tap->endWire, bus);
    EXPECT_EQ(Vertices(tap), (Points{{200, 450}, {200, 400}}));
    EXPECT_EQ(rec.commands, std::vector<int>{4034});
    // A cancelled dialog takes the wire away again.
    rec.cancelBusDialogs = true;
    Later(1000);
    DrawWire(POINT{250, 450}, {}, POINT{250, 400});
    // Still the bus and the first tap.
    EXPECT_EQ(CountWires(0), 2);
}

TEST_F(Wiring, NoMemoryLeavesNoWireAndSaysSo)
{
    for (int room : {0, 2}) {
        // With 0 even the wire record cannot be had.
        rec.calloc = room; // 2: the wire and its first vertex, not its last
        DrawWire(POINT{200, 200}, {}, POINT{260, 200});
        EXPECT_EQ(CountWires(0), 0) << room;
        std::vector<std::string> boxes = TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << room;
        EXPECT_EQ(boxes[0], "OUT OF MEMORY\tNot enough memory for this operation");
        Later(1000);
    }
}

TEST_F(Wiring, CuttingLeavesAGapOfTheWireWidth)
{
    // Gap 4 (width 1 + 3): near the first vertex the new wire moves on,
    // elsewhere the old wire's end moves back.
    struct Case {
        int at;
        Points old, made;
    } cases[] = {
        {102, {{100, 500}, {102, 500}}, {{106, 500}, {200, 500}, {200, 550}}},
        {110, {{100, 500}, {106, 500}}, {{110, 500}, {200, 500}, {200, 550}}},
    };
    for (const Case &c : cases) {
        ObjListNode *led = Place("LED", 230, 550);
        WireListNode *w = AddWire(nullptr, 0, led, 1, {{100, 500}, {200, 500}, {200, 550}});
        int changes = Circuit.Changes;
        // A cut at 110 ends the old wire at 110 - 4 = 106. At 102 that would give 98, before the
        // first vertex at 100, so the new wire starts at 102 + 4 = 106 instead.
        CutWire(POINT{c.at, 501});
        ASSERT_EQ(CountWires(0), 2);
        WireListNode *made = Circuit.WireListHead->next;
        EXPECT_EQ(Vertices(w), c.old);
        EXPECT_EQ(Vertices(made), c.made);
        EXPECT_EQ(w->endDev, nullptr);
        // The far end, with its device and pin, passes to the new wire.
        EXPECT_EQ(made->endDev, led);
        EXPECT_EQ(made->endPin, 1);
        EXPECT_EQ(Circuit.Changes, changes + 1);
        FreeCircuitLists(Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead);
    }
    int beeps = plat_beep_count();
    // The sheet was emptied in the last round, so there is nothing to cut here.
    CutWire(POINT{400, 400});
    EXPECT_EQ(plat_beep_count(), beeps + 1);
}

TEST_F(Wiring, ShiftClickOfTheDeleteToolCutsAWire)
{
    AddWire(nullptr, 0, nullptr, 0, {{100, 500}, {200, 500}});
    Sheet.ActiveTool = toolDelete;
    plat_input_key(VK_SHIFT, TRUE, 0);
    ClickAt(150, 500);
    plat_input_key(VK_SHIFT, FALSE, 0);
    Run();
    // Two pieces show a cut; a deletion would leave none.
    EXPECT_EQ(CountWires(0), 2);
    EXPECT_GT(rec.stops, 0);
}

} // namespace
