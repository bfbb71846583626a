// Gates, decoders and multiplexers: truth tables with Unknown inputs, the
// decoders' enables and out-of-range codes, the selectors' strobes and floats.
#include "rig.h"

#include <string>

namespace {

using Pins = std::initializer_list<std::pair<int, NodeState>>;

class GatesTest : public DigitalTest {};

// One combinational case: inputs held for a tick, then the outputs seen.
struct Case {
    // Printed on a failure, since all the cases of a test fail at the same line in Check.
    const char *what;
    int16_t type;
    // The model's own pin count and numbering, not the package's: the '138 has 14 pins here,
    // though the real part has 16.
    int pins;
    // Only the pins to drive. A pin left out stays unconnected, which several cases rely on: the
    // 13-input NAND with an empty list must still give Low.
    Pins in;
    Pins out;
};

// Builds a new chip for each case, so no output level carries over from the case before. Behaviour
// that depends on an earlier state needs a test of its own, with one chip kept through several
// ticks.
void Check(const Case &c)
{
    Chip chip(c.type, c.pins);
    // The chip has to exist before the reset, and its inputs are set after it, the order the other
    // tests of models keep too.
    Reset();
    chip.Set(c.in);
    // One tick is the whole allowance: an output that came a tick later would fail.
    chip.Tick();
    // Only the listed outputs are compared. EXPECT lets the loop go on, so one run reports each
    // wrong pin of a case.
    for (auto [pin, want] : c.out)
        EXPECT_EQ(chip.Q(pin), want) << c.what << ": pin " << pin;
}

// For these gates whatever is not exactly Low counts as High, the off-low level OL included. So OR
// of OL and Low is High, XOR of High and Unknown is Low (two Highs), and the buffer turns Unknown
// into a driven High.
TEST_F(GatesTest, GatesReadUnknownInputsAsHigh)
{
    const Case cases[] = {
        {"AND both high", 0, 3, {{1, H}, {2, H}}, {{3, H}}},
        {"AND one low", 0, 3, {{1, H}, {2, L}}, {{3, L}}},
        {"AND unknown counts high", 0, 3, {{1, U}, {2, H}}, {{3, H}}},
        {"OR both low", 1, 3, {{1, L}, {2, L}}, {{3, L}}},
        {"OR off-low input counts high", 1, 3, {{1, OL}, {2, L}}, {{3, H}}},
        {"NAND with an unconnected input inverts the other", 2, 3, {{1, H}}, {{3, L}}},
        {"NAND unconnected, other low", 2, 3, {{1, L}}, {{3, H}}},
        {"NOR both low", 3, 3, {{1, L}, {2, L}}, {{3, H}}},
        {"NOR one unknown", 3, 3, {{1, L}, {2, U}}, {{3, L}}},
        {"inverter low", 13, 2, {{1, L}}, {{2, H}}},
        {"inverter unknown", 13, 2, {{1, U}}, {{2, L}}},
        {"3-NAND", 14, 4, {{1, H}, {2, H}, {3, H}}, {{4, L}}},
        {"3-AND one low", 15, 4, {{1, H}, {2, L}, {3, H}}, {{4, L}}},
        {"XOR one high", 16, 3, {{1, H}, {2, L}}, {{3, H}}},
        {"XOR both high", 16, 3, {{1, H}, {2, U}}, {{3, L}}},
        {"4-NAND one low", 50, 5, {{1, H}, {2, H}, {3, H}, {4, L}}, {{5, H}}},
        {"4-AND", 54, 5, {{1, H}, {2, H}, {3, H}, {4, H}}, {{5, H}}},
        {"buffer passes unknown as high", 58, 2, {{1, U}}, {{2, H}}},
        {"buffer low", 58, 2, {{1, L}}, {{2, L}}},
        {"4-NOR", 67, 5, {{1, L}, {2, L}, {3, L}, {4, L}}, {{5, H}}},
        {"4-OR", 71, 5, {{1, L}, {2, L}, {3, L}, {4, L}}, {{5, L}}},
        {"3-NOR", 82, 4, {{1, L}, {2, L}, {3, H}}, {{4, L}}},
        {"3-OR", 86, 4, {{1, L}, {2, L}, {3, L}}, {{4, L}}},
        {"13-NAND all unconnected", 117, 14, {}, {{14, L}}},
        {"13-NAND one low", 117, 14, {{7, L}}, {{14, H}}},
    };
    for (const Case &c : cases)
        Check(c);
}

// The outputs run downwards from the highest pin of a section: code n of the '138 is pin 14 - n,
// so code 5 is pin 9, and code 15 of the '154 is pin 22 - 15 = 7. On the '42 pin 1 is the highest
// code bit: High, High, Low, Low is 8 + 4 = 12, beyond its ten outputs, and none goes Low.
TEST_F(GatesTest, DecodersSelectOneLowOutput)
{
    const Case cases[] = {
        // '138: code 5 = A 1, B 0, C 1 (pins 3, 2, 1); output 5 is pin 9.
        {"138 code 5",
         19,
         14,
         {{1, H}, {2, L}, {3, H}, {4, H}, {5, L}, {6, L}},
         {{9, L}, {7, H}, {8, H}, {10, H}, {14, H}}},
        {"138 G1 unknown counts as enabled",
         19,
         14,
         {{1, L}, {2, L}, {3, L}, {5, L}, {6, L}},
         {{14, L}, {13, H}}},
        {"138 G2A high disables",
         19,
         14,
         {{1, L}, {2, L}, {3, L}, {4, H}, {5, H}, {6, L}},
         {{14, H}}},
        {"154 code 15",
         95,
         22,
         {{1, L}, {2, L}, {3, H}, {4, H}, {5, H}, {6, H}},
         {{7, L}, {22, H}}},
        {"154 disabled", 95, 22, {{1, H}, {2, L}, {3, L}, {4, L}, {5, L}, {6, L}}, {{22, H}}},
        {"42 code 9", 101, 14, {{1, H}, {2, L}, {3, L}, {4, H}}, {{5, L}, {14, H}}},
        {"42 code 12 holds all high",
         101,
         14,
         {{1, H}, {2, H}, {3, L}, {4, L}},
         {{5, H}, {6, H}, {7, H}, {8, H}, {9, H}, {10, H}, {11, H}, {12, H}, {13, H}, {14, H}}},
        {"139 two sections",
         118,
         14,
         {{1, H}, {2, L}, {3, L}, {4, L}, {5, L}, {6, H}},
         {{8, L}, {7, H}, {9, H}, {10, H}, {11, H}, {14, H}}},
        {"155 code 2 drives pins 8 and 12",
         120,
         14,
         {{1, H}, {2, L}, {3, H}, {4, L}, {5, L}, {6, L}},
         {{8, L}, {12, L}, {7, H}, {9, H}, {10, H}, {11, H}, {13, H}, {14, H}}},
        {"155 section 2 data high disables it",
         120,
         14,
         {{1, H}, {2, L}, {3, L}, {4, L}, {5, H}, {6, L}},
         {{10, L}, {14, H}}},
    };
    for (const Case &c : cases)
        Check(c);
}

// A disabled output differs by part: the '153 and '157 drive Low, the '158 and '352 drive High,
// and the '251, '253, '257 and '353 float, seen as Unknown. The '151 has the data on pin 13 and
// its complement on 14, the '251 the other way round. The 4512 hands on the level itself, so OH
// stays OH instead of becoming H, and its disable overrides the inhibit: Unknown, not Low.
TEST_F(GatesTest, SelectorsStrobesAndFloats)
{
    const Case cases[] = {
        // '151: D5 is pin 3; code 5 = A (12) High, B (11) Low, C (10) High.
        {"151 selects D5", 20, 14, {{3, L}, {9, L}, {10, H}, {11, L}, {12, H}}, {{13, L}, {14, H}}},
        {"151 unknown strobe counts high", 20, 14, {{3, L}, {9, U}}, {{13, L}, {14, H}}},
        {"153 section outputs",
         119,
         14,
         {{5, L}, {6, H}, {3, H}, {9, L}, {11, L}, {12, L}},
         {{13, H}, {14, L}}},
        {"153 disabled section is low",
         119,
         14,
         {{5, L}, {6, H}, {3, H}, {11, H}, {12, L}},
         {{13, L}}},
        {"157 select high takes pins 2..8",
         122,
         14,
         {{1, H}, {2, H}, {3, L}, {4, L}, {5, H}, {10, L}},
         {{11, H}, {12, L}}},
        {"157 strobe high gives low", 122, 14, {{1, H}, {2, H}, {10, H}}, {{11, L}, {14, L}}},
        {"158 inverts, strobe high gives high",
         123,
         14,
         {{1, L}, {3, H}, {10, H}},
         {{11, H}, {12, H}}},
        {"158 inverts", 123, 14, {{1, L}, {3, H}, {10, L}}, {{11, L}}},
        {"251 strobe high floats both", 144, 14, {{12, H}, {1, H}}, {{13, U}, {14, U}}},
        {"251 enabled", 144, 14, {{12, L}, {8, H}, {9, L}, {10, L}, {11, L}}, {{14, H}, {13, L}}},
        {"253 disabled section floats",
         145,
         14,
         {{11, H}, {12, L}, {10, H}, {5, L}, {6, L}},
         {{13, U}, {14, H}}},
        {"257 output control high floats", 147, 14, {{10, H}}, {{11, U}, {14, U}}},
        {"258 inverts", 148, 14, {{10, L}, {1, L}, {3, H}}, {{11, L}}},
        {"352 inverts, disabled high",
         156,
         14,
         {{11, H}, {12, L}, {10, H}, {5, L}, {6, L}},
         {{13, H}, {14, L}}},
        {"353 disabled floats", 157, 14, {{11, H}, {12, H}}, {{13, U}, {14, U}}},
        {"4512 passes the selected input raw",
         77,
         14,
         {{12, L}, {13, L}, {9, L}, {10, L}, {11, L}, {8, OH}},
         {{14, OH}}},
        {"4512 inhibit", 77, 14, {{12, L}, {13, H}, {8, H}}, {{14, L}}},
        {"4512 disable wins", 77, 14, {{12, H}, {13, H}, {8, H}}, {{14, U}}},
    };
    for (const Case &c : cases)
        Check(c);
}

// Needs one chip through three ticks, as the point is the step from floating back to driving,
// which Check cannot show.
TEST_F(GatesTest, ThreeStateSelectorDrivesAgainInTheSameTick)
{
    Chip mux(144, 14);
    Reset();
    // Select code 0 picks the data on pin 8, here High.
    mux.Set({{12, L}, {8, H}, {9, L}, {10, L}, {11, L}});
    mux.Tick();
    EXPECT_EQ(mux.Q(14), H);
    // Only the strobe changes; the data and select pins keep the levels set before.
    mux.Set({{12, H}});
    mux.Tick();
    EXPECT_EQ(mux.Q(14), U);
    mux.Set({{12, L}});
    mux.Tick();
    // A float that lingered for even one tick would still read Unknown here.
    EXPECT_EQ(mux.Q(14), H);
    EXPECT_EQ(mux.Q(13), L);
}

} // namespace
