// Pins on the grid: a circuit saved with the earlier library's pin tips opens
// with every wire on its pin and its nets unchanged, and a wire drawn on the
// grid lands on a bubbled pin.
#include "interactfix.h"

#include "model/records.h"
#include "model/shared.h"
#include "schematic/devgeom.h"
#include "schematic/nodenum.h"
#include "schematic/pinmove.h"
#include "schematic/sheet.h"

#include <utility>
#include <vector>

namespace {

std::pair<int, int> Tip(ObjListNode *d, int pin)
{
    POINT p = PinTip(d, pin);
    return {p.x, p.y};
}

// Every wire's vertices and node, and every device's pin nodes, in list order.
struct Snapshot {
    std::vector<Points> wires;
    std::vector<int> wireNodes;
    std::vector<std::vector<int>> pinNodes;
};

Snapshot Take()
{
    FillPinToNode();
    Snapshot s;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        s.wires.push_back(Vertices(w));
        s.wireNodes.push_back(w->node);
    }
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        s.pinNodes.push_back(std::vector<int>(d->pins + 1, d->pins + 1 + LibPinCount(d->lib)));
    return s;
}

class PinsOnGrid : public InteractTest {
protected:
    // Saves the circuit as it stands, with its wires at the earlier tips,
    // opens it: the wires are as wanted, every attached end on its pin, the
    // nets unchanged; saved and opened again, nothing moves.
    void ExpectReopenedOnThePins(const std::vector<Points> &want)
    {
        Snapshot before = Take();
        // One file a test: the tests run side by side in one temporary folder.
        std::string file = ::testing::TempDir() + "/" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".cir";
        ASSERT_EQ(SaveTo(file), "");
        DisposeOfCircuit();
        ASSERT_EQ(LoadFrom(file), "");
        Snapshot after = Take();
        EXPECT_EQ(after.wires, want);
        for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
            if (w->startDev) {
                EXPECT_EQ(Vertices(w).front(), Tip(w->startDev, w->startPin));
            }
            if (w->endDev) {
                EXPECT_EQ(Vertices(w).back(), Tip(w->endDev, w->endPin));
            }
        }
        EXPECT_EQ(after.wireNodes, before.wireNodes);
        EXPECT_EQ(after.pinNodes, before.pinNodes);
        ASSERT_EQ(SaveTo(file), "");
        DisposeOfCircuit();
        ASSERT_EQ(LoadFrom(file), "");
        Snapshot again = Take();
        EXPECT_EQ(again.wires, after.wires);
        EXPECT_EQ(again.wireNodes, before.wireNodes);
        EXPECT_EQ(MovePinEnds(Circuit.ObjListHead, Circuit.WireListHead), 0);
    }
};

// Two decoders and a flip-flop wired as the earlier library placed their pin
// tips: bubbled pins stood 16 units out from a body edge on the grid (tips at
// x 66 from the origin), and turning a decoder a quarter took its pins about
// a pivot 5 units off the grid. The tips are worked out by hand.
TEST_F(PinsOnGrid, OldFileOpensWithWiresOnTheirPinsAndTheSameNets)
{
    ObjListNode *u1 = Put("74LS138", 200, 200);
    ObjListNode *u2 = Put("74LS74", 400, 200);
    ObjListNode *u3 = Put("74LS138", 200, 400, 90);
    ASSERT_TRUE(u1 && u2 && u3);
    // Y7 (bubbled, right) of U1 at 200 + 66 to 1PR (bubbled, left) of U2 at
    // 400 - 66: both ends move along their wire.
    AddWire(u1, 7, u2, 3, {{266, 170}, {330, 170}, {330, 190}, {334, 190}});
    // Y7 of the turned U3: old pivot (0, 5), so the tip (66, -30) turned to
    // (-35, -61); it leaves upwards to 1CLK of U2, whose tip did not move.
    AddWire(u3, 7, u2, 1, {{165, 339}, {165, 300}, {340, 300}, {340, 170}});
    // A wire from Y6 of U1 (tip 266, 180) straight across to a second wire.
    WireListNode *across = AddWire(u1, 8, nullptr, 0, {{266, 180}, {300, 180}});
    AddWire(nullptr, 0, nullptr, 0, {{300, 180}, {300, 240}})->startWire = across;
    // The new tips: U1's Y7 at (260, 170) and Y6 at (260, 180); U2's 1PR at
    // (340, 190); U3 turned about (0, 10) puts Y7 (60, -30) at (-40, -50).
    ExpectReopenedOnThePins({
        {{260, 170}, {330, 170}, {330, 190}, {340, 190}},
        {{160, 350}, {160, 300}, {340, 300}, {340, 170}},
        {{260, 180}, {300, 180}},
        {{300, 180}, {300, 240}},
    });
}

// The keyboard, the display, a meter turned a quarter and a mirrored window
// wired at the earlier tips. Keyboard: outputs at x 26, y -35 to 35 in steps
// of 10; display: data inputs at x -26, y -28 to 28 in steps of 8. The meter's
// earlier bounds (-24, -24)-(25, 34) turned about (0, 5) gave the pivot
// (0, 4), so its + probe (-10, 34) stood at (30, 14) and the other (10, 34)
// at (30, -6). The window's earlier pivot (5, -12) mirrored its upper contact
// (-4, -40) to x 14.
TEST_F(PinsOnGrid, DisplaysMeterAndWindowFollowTheirPins)
{
    ObjListNode *keys = Put("ASCII Keyboard", 100, 200);
    ObjListNode *screen = Put("ASCII Display", 300, 200);
    ObjListNode *meter = Put("Multimeter", 500, 200, 90);
    ObjListNode *window = Put("Window", 300, 400, 0x200);
    ASSERT_TRUE(keys && screen && meter && window);
    AddWire(keys, 1, screen, 7, {{126, 165}, {150, 165}, {150, 220}, {274, 220}}); // D0
    AddWire(meter, 1, nullptr, 0, {{530, 214}, {570, 214}, {570, 260}});
    AddWire(meter, 4, nullptr, 0, {{530, 194}, {570, 194}, {570, 140}});
    AddWire(window, 2, nullptr, 0, {{314, 360}, {314, 330}, {380, 330}});
    // Keyboard D0 now at (30, -40), display D0 at (-30, 20); the meter's
    // probes at (-20, 30) and (20, 30) turned about (0, 0) stand at (30, 20)
    // and (30, -20); the window's contact (0, -40) mirrored about x 5 is at 10.
    ExpectReopenedOnThePins({
        {{130, 160}, {150, 160}, {150, 220}, {270, 220}},
        {{530, 220}, {570, 220}, {570, 260}},
        {{530, 180}, {570, 180}, {570, 140}},
        {{310, 360}, {310, 330}, {380, 330}},
    });
}

// A rotary switch turned a quarter and an elevator wired at the earlier
// library's tips: the switch's rows and columns stood 5 units off the grid and
// the elevator's call inputs 4 units left of it, its middle floor output at
// -105. The tips are worked out by hand.
TEST_F(PinsOnGrid, OldAnimatedAndSwitchDevicesOpenWithWiresOnTheirPins)
{
    ObjListNode *sw = Put("Rotary Switch", 600, 200, 90);
    ObjListNode *lift = Put("Elevator", 800, 400);
    ASSERT_TRUE(sw && lift);
    // The switch's old bounds (-30, -20, 21, 30) turn about (-5, 5) to
    // (-30, -21, 20, 30), whose pivot (-5, 4) takes row 1's tip (-30, -15) to
    // (-24, 29) and column A's tip (-15, 30) to (21, 14). The elevator's call
    // button 1 stood at (-44, -75), its middle floor at (62, -105).
    AddWire(sw, 1, nullptr, 0, {{576, 229}, {576, 300}, {500, 300}});
    AddWire(sw, 5, lift, 6, {{621, 214}, {700, 214}, {700, 295}, {862, 295}});
    AddWire(lift, 1, nullptr, 0, {{756, 325}, {720, 325}, {720, 360}});
    // The switch's new bounds (-30, -20, 30, 40) turn onto themselves about
    // (0, 10): row 1's tip (-30, -10) goes to (-20, 40), column A's (-10, 40)
    // to (30, 20). The elevator's call button 1 is at (-40, -80), its middle
    // floor at (60, -110). Each end segment is carried across to the new tip.
    ExpectReopenedOnThePins({
        {{580, 240}, {580, 300}, {500, 300}},
        {{630, 220}, {700, 220}, {700, 290}, {860, 290}},
        {{760, 320}, {720, 320}, {720, 360}},
    });
}

// A wire drawn with the grid on, from a grid point to a decoder's bubbled
// enable input, ends on the pin and is attached to it.
TEST_F(PinsOnGrid, WireDrawnOnTheGridLandsOnABubbledPin)
{
    ChooseDevice("74LS138");
    Later(300);
    MoveTo(200, 200);
    Later(300);
    ClickAt(200, 200);
    Run();
    ASSERT_EQ(CountDevices(0), 1);
    ObjListNode *u = Circuit.ObjListHead->next;
    ASSERT_EQ(u->x, 200);
    ASSERT_EQ(u->y, 200);
    Sheet.ActiveTool = toolWire;
    Later(1000);
    // G2A: pin 5, bubbled, tip at (140, 210).
    ClickAt(90, 210);
    Later(300);
    MoveTo(140, 210);
    Later(300);
    DoubleClickAt(140, 210);
    Run();
    ASSERT_EQ(CountWires(0), 1);
    WireListNode *w = Circuit.WireListHead->next;
    EXPECT_EQ(Vertices(w), (Points{{90, 210}, {140, 210}}));
    EXPECT_EQ(w->endDev, u);
    EXPECT_EQ(w->endPin, 5);
}

} // namespace
