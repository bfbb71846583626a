// Tests of node numbering: named supply, ground and connector nets, bus taps,
// unconnected pins, the numbering order, label wires and too large circuits.
#include "sheetfix.h"

#include "nodestate/nodestate.h"
#include "model/devdata.h"
#include "plat.h"
#include "schematic/nodenum.h"

#include <cstring>

namespace {

class NodeTest : public SheetTest {
protected:
    ObjListNode *Supply(const char *lib, const char *name, int x, int y)
    {
        ObjListNode *d = Put(lib, x, y);
        SaveDeviceData(d, nullptr, nullptr, nullptr, name, nullptr);
        return d;
    }
};

TEST_F(NodeTest, EmptyCircuitHandsOutNothing)
{
    Sheet.VccNode = Sheet.GndNode = 7;
    EXPECT_EQ(FillPinToNode(), 0);
    EXPECT_EQ(Sheet.VccNode, 0);
    EXPECT_EQ(Sheet.GndNode, 0);
}

TEST_F(NodeTest, GroundsWiredApartShareTheGroundNode)
{
    ObjListNode *g1 = Supply("Ground~", "GND;", 100, 100);
    ObjListNode *r1 = Put("Resistor~", 100, 50);
    ObjListNode *g2 = Supply("Ground~", "GND;", 400, 100);
    ObjListNode *r2 = Put("Resistor~", 400, 50);
    WireListNode *a = Wire(r1, 2, g1, 1);
    WireListNode *b = Wire(r2, 2, g2, 1);
    int count = FillPinToNode();
    EXPECT_EQ(Sheet.GndNode, 2);
    EXPECT_EQ(a->node, 2);
    EXPECT_EQ(b->node, 2);
    EXPECT_EQ(g1->pins[1], 2);
    EXPECT_EQ(g2->pins[1], 2);
    // The resistors' other pins are unconnected: a node each.
    EXPECT_EQ(r1->pins[1], 3);
    EXPECT_EQ(r2->pins[1], 4);
    EXPECT_EQ(count, 3);
}

TEST_F(NodeTest, SupplyWithoutWireUsesNoNumber)
{
    ObjListNode *vcc = Supply("+V~", "VCC;", 100, 100);
    ObjListNode *r = Put("Resistor~", 200, 100);
    EXPECT_EQ(FillPinToNode(), 2);
    EXPECT_EQ(vcc->pins[1], 0);
    EXPECT_EQ(Sheet.VccNode, 0);
    EXPECT_EQ(r->pins[1], 2);
    EXPECT_EQ(r->pins[2], 3);
}

TEST_F(NodeTest, SupplyNamesMakeTheirOwnNodes)
{
    ObjListNode *vcc = Supply("+V~", "VCC;", 100, 100);
    ObjListNode *vdd = Supply("+V~", "VDD;", 300, 100);
    ObjListNode *r1 = Put("Resistor~", 100, 150);
    ObjListNode *r2 = Put("Resistor~", 300, 150);
    Wire(vcc, 1, r1, 1);
    Wire(vdd, 1, r2, 1);
    FillPinToNode();
    EXPECT_EQ(vcc->pins[1], 2);
    EXPECT_EQ(vdd->pins[1], 3);
    EXPECT_EQ(Sheet.VccNode, 2);
}

TEST_F(NodeTest, NamesThatCannotMatchAreNotJoined)
{
    // A blank in a supply name, or a name longer than thirty characters.
    const char *names[] = {"MY NET;", "A_SUPPLY_NAME_FAR_LONGER_THAN_THIRTY;"};
    for (const char *name : names) {
        DisposeOfCircuit();
        ObjListNode *s1 = Supply("+V~", name, 100, 100);
        ObjListNode *s2 = Supply("+V~", name, 300, 100);
        ObjListNode *r1 = Put("Resistor~", 100, 150);
        ObjListNode *r2 = Put("Resistor~", 300, 150);
        Wire(s1, 1, r1, 1);
        Wire(s2, 1, r2, 1);
        FillPinToNode();
        EXPECT_NE(s1->pins[1], s2->pins[1]) << name;
        EXPECT_NE(s1->pins[1], 0);
    }
}

TEST_F(NodeTest, ConnectorsJoinByName)
{
    ObjListNode *in = Put("Macro Input", 100, 100);
    ObjListNode *out = Put("Macro Output", 400, 100);
    ObjListNode *r1 = Put("Resistor~", 200, 100);
    ObjListNode *r2 = Put("Resistor~", 300, 200);
    for (ObjListNode *d : {in, out}) {
        d->pins[10] = 'C';
        d->pins[11] = 'K';
    }
    Wire(in, 1, r1, 1);
    Wire(r2, 2, out, 1);
    FillPinToNode();
    EXPECT_EQ(in->pins[1], 2);
    EXPECT_EQ(out->pins[1], 2);
    EXPECT_EQ(r1->pins[1], 2);
    EXPECT_EQ(r2->pins[2], 2);
}

// Two connectors of one name, each wired to a resistor, in the places a
// circuit gives them: on the circuit itself, or inside a copy of a macro (its
// macro number) in a body the reader read (a macro nested in another has a
// body of its own in each copy). They join only in the same copy and body.
TEST_F(NodeTest, ConnectorsJoinByNameOnlyWithinTheirCopyOfAMacro)
{
    struct Place {
        int16_t level, macro;
        int32_t body;
    };
    const Place top{0, 0, 0};
    const struct {
        const char *what;
        Place a, b;
        bool joined;
    } cases[] = {
        {"both on the circuit", top, top, true},
        {"both in one copy", {-1, 3, 7}, {-1, 3, 7}, true},
        {"in two copies (a pasted copy keeps the body)", {-1, 3, 7}, {-1, 4, 7}, false},
        {"in two copies of a nested macro in one copy", {-1, 3, 8}, {-1, 3, 9}, false},
        {"on the circuit and in a copy", top, {-1, 3, 7}, false},
        {"in a copy and on the circuit", {-1, 3, 7}, top, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DisposeOfCircuit();
        ObjListNode *in = Put("Macro Input", 100, 100);
        ObjListNode *out = Put("Macro Output", 400, 100);
        ObjListNode *r1 = Put("Resistor~", 200, 100);
        ObjListNode *r2 = Put("Resistor~", 300, 200);
        const Place *places[] = {&c.a, &c.b};
        ObjListNode *connectors[] = {in, out};
        ObjListNode *resistors[] = {r1, r2};
        for (int i = 0; i < 2; i++)
            for (ObjListNode *d : {connectors[i], resistors[i]}) {
                d->level = places[i]->level;
                d->macroNumber = places[i]->macro;
                d->body = places[i]->body;
            }
        for (ObjListNode *d : {in, out}) {
            d->pins[10] = 'C';
            d->pins[11] = 'K';
        }
        Wire(in, 1, r1, 1);
        Wire(r2, 2, out, 1);
        // Each named net takes its number in the order the devices list
        // their names; the resistors' free pins follow.
        EXPECT_EQ(FillPinToNode(), c.joined ? 3 : 4);
        EXPECT_EQ(in->pins[1], 2);
        EXPECT_EQ(r1->pins[1], 2);
        EXPECT_EQ(out->pins[1], c.joined ? 2 : 3);
        EXPECT_EQ(r2->pins[2], c.joined ? 2 : 3);
        EXPECT_EQ(r2->pins[1], c.joined ? 4 : 5);
    }
}

// Bus wires of numbers 3 and 4; taps with line numbers.
TEST_F(NodeTest, BusTapsJoinByBusAndLine)
{
    auto bus = [](int number, int y) {
        WireListNode *b = AddWire(nullptr, number, nullptr, 0, {{0, y}, {500, y}});
        b->flags = ifBusOrDigital;
        return b;
    };
    WireListNode *b3 = bus(3, 100), *b4 = bus(4, 300), *b3again = bus(3, 500);
    ObjListNode *r[4];
    for (int i = 0; i < 4; i++)
        r[i] = Put("Resistor~", 100 + 100 * i, 200);
    auto tap = [](WireListNode *b, int line, ObjListNode *d, int x) {
        WireListNode *w = AddWire(nullptr, line, d, 1, {{x, b->vertices->y}, {x, 200}});
        w->startWire = b;
        return w;
    };
    WireListNode *t0 = tap(b3, 5, r[0], 70);
    WireListNode *t1 = tap(b3again, 5, r[1], 170); // same bus number and line
    WireListNode *t2 = tap(b4, 5, r[2], 270);      // another bus, same line
    WireListNode *t3 = tap(b3, 6, r[3], 370);      // same bus, another line
    FillPinToNode();
    EXPECT_EQ(b3->node, 1);
    EXPECT_EQ(b4->node, 1);
    EXPECT_EQ(t0->node, t1->node);
    EXPECT_NE(t0->node, t2->node);
    EXPECT_NE(t0->node, t3->node);
    EXPECT_NE(t2->node, t3->node);
    EXPECT_EQ(r[1]->pins[1], t0->node);
    // A tap after its partner in the list joins it too.
    EXPECT_EQ(t0->node, 2);
    EXPECT_EQ(t1->node, 2);
}

TEST_F(NodeTest, UnconnectedPinGetsAnUnknownNode)
{
    for (int row = 0; row < kNodeRows; row++)
        NodeRing.NodeStates[row][2] = High;
    ObjListNode *gate = Put("AND", 100, 100);
    EXPECT_EQ(FillPinToNode(), 3);
    EXPECT_EQ(gate->pins[1], 2);
    EXPECT_EQ(gate->pins[3], 4);
    for (int row = 0; row < kNodeRows; row++)
        EXPECT_EQ(NodeRing.NodeStates[row][2], Unknown) << row;
}

// The order of numbers on a small fixture worked by hand: named power nets
// first (in device order of their names), then connectors, then the other
// wires in list order, then unconnected pins in device order.
TEST_F(NodeTest, NumberingOrder)
{
    ObjListNode *r1 = Put("Resistor~", 100, 100); // pins -> 4, 2 (GND)
    ObjListNode *gnd = Supply("Ground~", "GND;", 200, 160);
    ObjListNode *r2 = Put("Resistor~", 300, 100);      // pins -> 4, 5
    ObjListNode *vcc = Supply("+V~", "VCC;", 400, 40); // no wire
    ObjListNode *gate = Put("INVERTER", 500, 100);     // pins -> 6, 7
    WireListNode *w1 = Wire(r1, 2, gnd, 1);
    WireListNode *w2 = Wire(r1, 1, r2, 1, {{70, 60}, {270, 60}});
    EXPECT_EQ(FillPinToNode(), 5);
    EXPECT_EQ(w1->node, 2);
    EXPECT_EQ(Sheet.GndNode, 2);
    EXPECT_EQ(Sheet.VccNode, 0);
    EXPECT_EQ(w2->node, 3);
    EXPECT_EQ(r1->pins[1], 3);
    EXPECT_EQ(r1->pins[2], 2);
    EXPECT_EQ(r2->pins[1], 3);
    EXPECT_EQ(r2->pins[2], 4);
    EXPECT_EQ(vcc->pins[1], 0);
    EXPECT_EQ(gate->pins[1], 5);
    EXPECT_EQ(gate->pins[2], 6);
}

TEST_F(NodeTest, LabelGoesToTheLongestSegmentOfTheNode)
{
    ObjListNode *r1 = Put("Resistor~", 100, 100);
    ObjListNode *r2 = Put("Resistor~", 300, 100);
    WireListNode *shortWire = Wire(r1, 2, r2, 1);
    std::vector<std::pair<int, int>> zigzag;
    for (int i = 0; i < 17; i++)
        zigzag.push_back({20 + 2 * i, i % 2 ? 40 : 42});
    zigzag.push_back({20 + 34, 300}); // the 17th segment is the longest
    WireListNode *w = AddWire(r1, 1, nullptr, 0, zigzag);
    w->vertices->x = 70;
    FillPinToNode();
    EXPECT_TRUE(shortWire->flags & ifShowName);
    EXPECT_TRUE(w->flags & ifShowName);
    EXPECT_EQ((static_cast<uint16_t>(w->flags) >> 12) & 0xF, 1);
    int length, segment;
    maxSegLenNum(w->vertices, &length, &segment);
    EXPECT_EQ(segment, 17);
}

TEST_F(NodeTest, TooLargeCircuitIsRefused)
{
    // Each 64-pin device needs 64 nodes of its own.
    ObjLibNode *lib = AddLibRecord("BIG", 40);
    for (int pin = 1; pin <= 64; pin++)
        lib->pinTable[pin] = LibPin{0, static_cast<int16_t>(pin), "", 0, 'l'};
    ObjListNode *last = nullptr;
    for (int i = 0; i <= kMaxNode / 64; i++)
        last = Place("BIG", 0, 0);
    QuietBoxes quiet;
    EXPECT_EQ(FillPinToNode(), -1);
    EXPECT_EQ(last->pins[64], 0);
    EXPECT_EQ(Circuit.ObjListHead->next->pins[1], 0);
}

} // namespace
