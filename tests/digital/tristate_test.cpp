// Three-state buffers, transceivers and the registered octal devices: floating
// outputs through the tick's preset, enables that must be exact, Off states.
#include "rig.h"

namespace {

class TriStateTest : public DigitalTest {};

TEST_F(TriStateTest, BuffersFloatUnlessEnabledExactly)
{
    struct Case {
        const char *what;
        int16_t type;
        std::initializer_list<std::pair<int, NodeState>> in;
        int outPin;
        NodeState want;
    };
    const Case cases[] = {
        {"240 inverts", 62, {{17, L}, {1, H}}, 9, L},
        {"240 keeps unknown", 62, {{17, L}}, 9, U},
        {"240 unknown enable floats", 62, {{17, U}, {1, L}}, 9, U},
        {"241 group 2 needs exactly high", 63, {{18, U}, {5, H}}, 13, U},
        {"241 group 2 enabled", 63, {{18, H}, {5, H}}, 13, H},
        {"244 passes off states", 143, {{17, L}, {2, OH}}, 10, OH},
        {"quad buffer", 48, {{9, L}, {3, L}}, 7, L},
        {"quad buffer off", 48, {{9, OL}, {3, L}}, 7, U},
        {"125 per-buffer enable", 115, {{5, L}, {6, H}, {1, H}, {2, H}}, 11, H},
        {"125 other buffer floats", 115, {{5, L}, {6, H}, {1, H}, {2, H}}, 9, U},
        {"126 active high", 116, {{7, H}, {8, L}}, 12, L},
    };
    for (const Case &c : cases) {
        Chip chip(c.type, 18);
        Reset();
        chip.Set(c.in);
        chip.Tick();
        EXPECT_EQ(chip.Q(c.outPin), c.want) << c.what;
    }
}

TEST_F(TriStateTest, DisabledBufferFloatsInTheNextTick)
{
    Chip buf(62, 18);
    Reset();
    buf.Set({{17, L}, {1, L}});
    buf.Tick();
    EXPECT_EQ(buf.Q(9), H);
    buf.Set({{17, H}});
    buf.Tick();
    EXPECT_EQ(buf.Q(9), U);
}

TEST_F(TriStateTest, TransceiversDriveOneSideOrBoth)
{
    Chip t245(64, 18);
    Reset();
    t245.Set({{17, L}, {18, U}, {1, H}, {9, L}});
    t245.Tick();
    EXPECT_EQ(t245.Q(9), H); // DIR Unknown drives A to B
    t245.Set({{18, L}});
    t245.in.Release(t245.d, 9);
    t245.Set({{16, L}});
    t245.Tick();
    EXPECT_EQ(t245.Q(8), L); // B to A
    EXPECT_EQ(t245.Q(9), U); // the B side is not driven now
    t245.Set({{17, H}});
    t245.Tick();
    EXPECT_EQ(t245.Q(8), U);

    // '242: both directions at once, each from the other side's current value.
    Chip t242(141, 10);
    Reset();
    t242.Set({{1, L}, {6, H}, {5, H}, {10, L}});
    t242.Tick();
    EXPECT_EQ(t242.Q(10), L); // from A (pin 5) High, inverted
    EXPECT_EQ(t242.Q(5), H);  // from B (pin 10) Low, inverted
    t242.Set({{2, U}, {7, U}});
    t242.Tick();
    EXPECT_EQ(t242.Q(7), L); // an Unknown input gives Low on the inverting part

    Chip t243(142, 10);
    Reset();
    t243.Set({{1, L}, {6, L}, {3, U}});
    t243.Tick();
    EXPECT_EQ(t243.Q(8), H); // Unknown gives High on the true part
    EXPECT_EQ(t243.Q(2), U); // B to A is off: A floats
}

TEST_F(TriStateTest, RegisterKeepsItsValueWhileDisabled)
{
    Chip reg(66, 18);
    Reset();
    reg.Set({{17, L}, {1, H}, {2, U}});
    reg.Rise(18);
    EXPECT_EQ(reg.Q(9), H);
    EXPECT_EQ(reg.Q(10), U); // an Unknown data input stores Unknown
    reg.Set({{1, L}, {17, H}});
    reg.Tick(3);
    EXPECT_EQ(reg.Q(9), OH);
    reg.Set({{17, L}});
    reg.Tick();
    EXPECT_EQ(reg.Q(9), H); // enabled again without a clock edge
    // Sixteen ticks on, the outputs still hold from their own previous row.
    reg.Tick(20);
    EXPECT_EQ(reg.Q(9), H);
}

TEST_F(TriStateTest, RegisterTakesDataOfTheTickBeforeTheEdge)
{
    Chip reg(66, 18);
    Reset();
    reg.Set({{17, L}, {1, L}, {18, L}});
    reg.Tick();
    reg.Set({{1, H}, {18, H}}); // data changes in the same tick as the edge
    reg.Tick();
    EXPECT_EQ(reg.Q(9), L);
}

TEST_F(TriStateTest, LatchFollowsWhileEnabledAndKeepsOnTheFall)
{
    Chip latch(65, 18);
    Reset();
    latch.Set({{17, L}, {18, H}, {1, L}});
    latch.Tick();
    EXPECT_EQ(latch.Q(9), L);
    latch.Set({{1, H}});
    latch.Tick();
    EXPECT_EQ(latch.Q(9), H);
    latch.Set({{18, L}, {1, L}}); // LE falls: keeps the value of the tick before
    latch.Tick();
    EXPECT_EQ(latch.Q(9), H);
    latch.Tick(3);
    EXPECT_EQ(latch.Q(9), H);
    latch.Set({{17, H}});
    latch.Tick();
    EXPECT_EQ(latch.Q(9), OH);
}

TEST_F(TriStateTest, DisabledRegisterLaterInTheListWinsTheNode)
{
    Chip buf(143, 18);
    Chip reg(66, 18);
    Join(buf.d, 9, reg.d, 9);
    Reset();
    buf.Set({{17, L}, {1, L}});
    reg.Set({{17, H}});
    buf.Tick(2);
    EXPECT_NE(buf.Q(9), L); // the register's Off state overwrote the buffer
}

} // namespace
