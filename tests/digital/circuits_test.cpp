// Whole circuits placed from the device library and wired as a loaded file
// would give them, numbered by the sheet and run from the clock pulser: a
// counter of '74 flip-flops beside a '161, and a traffic light.
#include "rig.h"

#include "../model/fixtures.h"

#include "digital/simctl.h"
#include "model/library.h"

#include <string>
#include <vector>

namespace {

class CircuitTest : public DigitalTest {
protected:
    void SetUp() override
    {
        DigitalTest::SetUp();
        FileReply dev{}, none{};
        SetReplyPath(&dev, BuiltDeviceLib().c_str());
        SetReplyPath(&none, "/nonexistent/USER.LIB");
        QuietBoxes quiet; // "Could not find USER.LIB ... look for it?" answers No
        ASSERT_EQ(ReadLibraries(llAll, &dev, &none, Circuit.ObjLibListHead).error, "");
    }
    void TearDown() override
    {
        FreeCircuitLists(Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead);
        DisposeOfObjLibList(Circuit.ObjLibListHead);
        DigitalTest::TearDown();
    }
    // Wires pin a of one device to pin b of another.
    static void Wire(ObjListNode *a, int pinA, ObjListNode *b, int pinB)
    {
        AddWire(a, pinA, b, pinB, {});
    }
    // A free-running pulser: phases of `low` and `high` ticks, Low first.
    static ObjListNode *Clock(int low, int high)
    {
        ObjListNode *p = Place("Pulser", 0, 0);
        p->pins[6] = 0;
        p->pins[7] = (int16_t)low;
        p->pins[8] = (int16_t)high;
        return p;
    }
    // Runs the tick driver for n ticks as the main loop would while running.
    static void Run(int n)
    {
        for (int i = 0; i < n; i++)
            simCircuit();
    }
};

TEST_F(CircuitTest, LibraryHoldsEveryTypeWithTheModelsPins)
{
    // Type code and the number of wired pins its model reads and writes.
    const int parts[][2] = {
        {0, 3},
        {1, 3},
        {2, 3},
        {3, 3},
        {4, 4},
        {5, 1},
        {8, 14},
        {9, 14},
        {12, 1},
        {13, 2},
        {14, 4},
        {15, 4},
        {16, 3},
        {17, 12},
        {18, 14},
        {19, 14},
        {20, 14},
        {47, 9},
        {48, 9},
        {49, 14},
        {50, 5},
        {54, 5},
        {58, 2},
        {62, 18},
        {63, 18},
        {64, 18},
        {65, 18},
        {66, 18},
        {67, 5},
        {71, 5},
        {75, 12},
        {77, 14},
        {78, 14},
        {79, 20},
        {80, 14},
        {82, 4},
        {86, 4},
        {95, 22},
        {96, 14},
        {97, 14},
        {101, 14},
        {102, 12},
        {103, 14},
        {104, 14},
        {105, 14},
        {106, 14},
        {107, 10},
        {108, 8},
        {109, 8},
        {110, 12},
        {111, 14},
        {112, 12},
        {113, 14},
        {114, 12},
        {115, 12},
        {116, 12},
        {117, 14},
        {118, 14},
        {119, 14},
        {120, 14},
        {122, 14},
        {123, 14},
        {124, 14},
        {125, 14},
        {126, 14},
        {127, 12},
        {128, 14},
        {129, 14},
        {130, 14},
        {131, 14},
        {132, 22},
        {133, 14},
        {134, 14},
        {135, 14},
        {136, 14},
        {137, 14},
        {138, 14},
        {139, 12},
        {140, 22},
        {141, 10},
        {142, 10},
        {143, 18},
        {144, 14},
        {145, 14},
        {146, 14},
        {147, 14},
        {148, 14},
        {149, 14},
        {150, 18},
        {151, 11},
        {152, 14},
        {153, 10},
        {154, 8},
        {155, 14},
        {156, 14},
        {157, 14},
        {158, 14},
        {159, 18},
        {160, 14},
        {161, 18},
        {162, 18},
        {164, 3},
        {165, 2},
        {166, 4},
        {167, 1},
        {168, 1},
        {169, 8},
        {170, 10},
        {187, 14},
        {188, 14},
        {189, 14},
        {190, 14},
        {191, 2},
        {192, 2},
        // Displays, animated and contact devices.
        {6, 1},
        {7, 4},
        {171, 2},
        {172, 8},
        {173, 4},
        {174, 2},
        {175, 2},
        {176, 5},
        {179, 4},
        {180, 2},
        {181, 3},
        {182, 2},
        {183, 9},
        {184, 9},
        {185, 6},
        {186, 10},
        {193, 8},
        {194, 0},
        {196, 1},
    };
    for (auto [type, pins] : parts) {
        ObjLibNode *found = nullptr;
        for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
            if (l->type == type) found = l;
        ASSERT_NE(found, nullptr) << "type " << type;
        int wired = 0;
        while (wired + 1 < kPins &&
               std::string("lrud").find(found->pinTable[wired + 1].direction) != std::string::npos)
            wired++;
        EXPECT_EQ(wired, pins) << found->name;
    }
    // Spot checks of pin order against the models.
    struct Pin {
        const char *device;
        int pin;
        const char *name;
    };
    const Pin order[] = {{"74LS161", 3, "CLK"},  {"74LS161", 10, "RCO"},     {"74LS161", 14, "QA"},
                         {"74LS181", 13, "CN"},  {"74LS181", 22, "F0"},      {"74LS74", 2, "1D"},
                         {"74LS374", 18, "CLK"}, {"RAM 1K", 19, "CS"},       {"74LS47", 13, "a"},
                         {"Pulser", 3, "Q"},     {"Data Sequencer", 8, "D0"}};
    for (const Pin &p : order) {
        ASSERT_NE(Lib(p.device), nullptr) << p.device;
        EXPECT_STREQ(Lib(p.device)->pinTable[p.pin].name, p.name) << p.device << " " << p.pin;
    }
}

TEST_F(CircuitTest, RippleCounterOfDFlipFlopsKeepsStepWithA161)
{
    ObjListNode *clock = Clock(5, 5);
    ObjListNode *clear = Place("Logic Switch", 0, 0);
    ObjListNode *vcc = Place("+V~", 0, 0);
    ObjListNode *low = Place("74LS74", 0, 0);  // bits 0 and 1
    ObjListNode *high = Place("74LS74", 0, 0); // bits 2 and 3
    ObjListNode *counter = Place("74LS161", 0, 0);
    // Each flip-flop toggles (D from its own Q-bar); the next one is clocked
    // by that Q-bar, so it toggles when the stage before falls.
    Wire(clock, 3, low, 1);
    Wire(low, 2, low, 10);
    Wire(low, 10, low, 5);
    Wire(low, 6, low, 12);
    Wire(low, 12, high, 1);
    Wire(high, 2, high, 10);
    Wire(high, 10, high, 5);
    Wire(high, 6, high, 12);
    for (ObjListNode *ff : {low, high}) {
        Wire(vcc, 1, ff, 3);
        Wire(vcc, 1, ff, 7);
        Wire(clear, 1, ff, 4);
        Wire(clear, 1, ff, 8);
    }
    Wire(clock, 3, counter, 3);
    for (int pin : {1, 2, 8})
        Wire(vcc, 1, counter, pin);
    Wire(clear, 1, counter, 9);

    RunClick();
    ASSERT_TRUE(DigitalRun.simRunning);
    Run(3); // cleared
    clear->pins[10] = 1;
    Run(11); // tick 14: the counts stand between the edges of ticks 6 and 16
    for (int k = 1; k <= 40; k++) {
        int ripple = SeenNumber(low, 9, 9) | SeenNumber(low, 11, 11) << 1 |
                     SeenNumber(high, 9, 9) << 2 | SeenNumber(high, 11, 11) << 3;
        EXPECT_EQ(ripple, k % 16) << "period " << k;
        EXPECT_EQ(counter->pins[30], k % 16) << "period " << k;
        EXPECT_EQ(SeenNumber(counter, 14, 11), k % 16) << "period " << k;
        EXPECT_EQ(Seen(counter, 10), Level(k % 16 == 15)) << "period " << k;
        Run(10);
    }
}

TEST_F(CircuitTest, TrafficLightRunsItsCycle)
{
    ObjListNode *clock = Clock(2, 2);
    ObjListNode *vcc = Place("+V~", 0, 0);
    ObjListNode *counter = Place("74LS161", 0, 0);
    ObjListNode *notD = Place("INVERTER", 0, 0);
    ObjListNode *amberGate = Place("AND3", 0, 0);
    ObjListNode *notAmber = Place("NAND3", 0, 0);
    ObjListNode *greenGate = Place("AND", 0, 0);
    ObjListNode *red = Place("LED", 0, 0);
    ObjListNode *amber = Place("LED", 0, 0);
    ObjListNode *green = Place("LED", 0, 0);
    Wire(clock, 3, counter, 3);
    for (int pin : {1, 2, 8, 9})
        Wire(vcc, 1, counter, pin);
    // Red for counts 0..7, amber on 7 and 15, green for 8..14.
    Wire(counter, 11, notD, 1);
    Wire(notD, 2, red, 1);
    const int abc[3] = {14, 13, 12}; // QA, QB, QC
    for (int i = 0; i < 3; i++) {
        Wire(counter, abc[i], amberGate, 1 + i);
        Wire(counter, abc[i], notAmber, 1 + i);
    }
    Wire(amberGate, 4, amber, 1);
    Wire(counter, 11, greenGate, 1);
    Wire(notAmber, 4, greenGate, 2);
    Wire(greenGate, 3, green, 1);

    RunClick();
    Run(5); // the first edge in tick 3; the gates settle by tick 5
    std::string cycle;
    for (int k = 1; k <= 32; k++) {
        int count = k % 16;
        EXPECT_EQ(counter->pins[30], count);
        std::string lamps;
        lamps += Seen(red, 1) == H ? 'R' : '-';
        lamps += Seen(amber, 1) == H ? 'A' : '-';
        lamps += Seen(green, 1) == H ? 'G' : '-';
        std::string want = std::string(count < 8 ? "R" : "-") +
                           (count == 7 || count == 15 ? "A" : "-") +
                           (count >= 8 && count <= 14 ? "G" : "-");
        EXPECT_EQ(lamps, want) << "count " << count;
        if (k <= 16)
            cycle += lamps[0] == 'R' ? (lamps[1] == 'A' ? 'r' : 'R') : lamps[1] == 'A' ? 'A' : 'G';
        Run(4);
    }
    EXPECT_EQ(cycle, "RRRRRRrGGGGGGGAR"); // red, red and amber, green, amber, red
}

} // namespace

// An inverter drives a named connector that the list holds behind it (the
// connector placed later, as in a macro whose gates feed the input
// connector of a macro nested after them); a connector of the same name
// feeds a second inverter. The net follows the clock through the inverter.
// Before, the connector behind the inverter wrote the net's old value back
// in every tick, so the net stayed Unknown from the reset on.
TEST_F(CircuitTest, AConnectorBehindItsDriverFollowsTheDriver)
{
    ObjListNode *clock = Clock(6, 6);
    ObjListNode *first = Place("INVERTER", 0, 0);
    ObjListNode *feed = Place("Macro Output", 0, 0);
    ObjListNode *take = Place("Macro Input", 0, 0);
    ObjListNode *second = Place("INVERTER", 0, 0);
    for (ObjListNode *c : {feed, take})
        c->pins[10] = 'X';
    Wire(clock, 3, first, 1);
    Wire(first, 2, feed, 1);
    Wire(take, 1, second, 1);
    RunClick();
    ASSERT_TRUE(DigitalRun.simRunning);
    Run(12);
    int lows = 0, highs = 0;
    for (int t = 0; t < 24; t++) {
        NodeState c = Seen(clock, 3), out = Seen(second, 2);
        if (c == Low || c == High) {
            lows += out == Low;
            highs += out == High;
        }
        Run(1);
    }
    EXPECT_GT(lows, 6);
    EXPECT_GT(highs, 6);
}
