// Registers and latches: clear against the clock, enables that must be exact,
// the three-state register's stored bits, bistable and addressable latches.
#include "rig.h"

namespace {

class RegisterTest : public DigitalTest {};

TEST_F(RegisterTest, DRegistersLoadOnTheEdgeAndClearFirst)
{
    struct Case {
        const char *what;
        int16_t type;
        int clock, clear, enable, data, q, step;
    };
    const Case cases[] = {
        {"174", 130, 1, 8, 0, 2, 9, 1},  {"175", 131, 2, 1, 0, 3, 7, 2},
        {"273", 150, 2, 1, 0, 3, 11, 1}, {"377", 159, 2, 0, 1, 3, 11, 1},
        {"378", 160, 1, 0, 8, 2, 9, 1},  {"quad", 47, 9, 0, 0, 1, 5, 1},
    };
    for (const Case &c : cases) {
        Chip reg(c.type, 18);
        Reset();
        if (c.clear) reg.Set({{c.clear, H}});
        if (c.enable) reg.Set({{c.enable, L}});
        reg.Set({{c.data, H}, {c.data + 1, L}});
        reg.Tick(16);
        reg.Rise(c.clock);
        EXPECT_EQ(reg.Q(c.q), H) << c.what;
        EXPECT_EQ(reg.Q(c.q + c.step), L) << c.what;
        reg.Set({{c.data, L}});
        reg.Tick(3);
        EXPECT_EQ(reg.Q(c.q), H) << c.what << " holds";
        if (c.clear) {
            reg.Set({{c.clock, L}});
            reg.Tick();
            reg.Set({{c.clear, L}, {c.clock, H}, {c.data, H}});
            reg.Tick();
            EXPECT_EQ(reg.Q(c.q), L) << c.what << " clear wins over the edge";
        }
        if (c.enable) {
            reg.Set({{c.enable, U}, {c.data, L}});
            reg.Rise(c.clock);
            EXPECT_EQ(reg.Q(c.q), H) << c.what << " an Unknown enable ignores edges";
        }
    }
}

TEST_F(RegisterTest, ComplementOutputsFollowQ)
{
    Chip reg(131, 14);
    Reset();
    reg.Set({{1, H}, {3, H}, {4, L}});
    reg.Rise(2);
    EXPECT_EQ(reg.Q(7), H);
    EXPECT_EQ(reg.Q(8), L);
    EXPECT_EQ(reg.Q(9), L);
    EXPECT_EQ(reg.Q(10), H);
}

TEST_F(RegisterTest, DelayedRegisterHoldsFromItsOwnPreviousRow)
{
    Chip reg(130, 14, 3);
    Reset();
    reg.Set({{8, H}, {2, H}});
    reg.Tick(16);
    reg.Rise(1);
    reg.Set({{2, L}});
    reg.Tick(3);
    for (int i = 0; i < 20; i++) {
        reg.Tick();
        EXPECT_EQ(reg.Q(9), H) << i;
    }
}

TEST_F(RegisterTest, ThreeStateRegisterLoadsWhileOff)
{
    Chip reg(129, 14);
    Reset();
    reg.Set({{1, H}, {2, L}, {3, L}, {9, H}, {10, L}, {5, H}, {6, L}, {7, U}, {8, H}});
    reg.Rise(4);
    EXPECT_EQ(reg.Q(11), U); // outputs off: they float
    EXPECT_EQ(reg.d->pins[53], H);
    EXPECT_EQ(reg.d->pins[51], U); // an Unknown input is stored as it is
    reg.Set({{9, L}});
    reg.Tick();
    EXPECT_EQ(reg.Q(11), H); // shown without another clock
    EXPECT_EQ(reg.Q(12), L);
    EXPECT_EQ(reg.Q(13), U);
    reg.Set({{2, H}, {5, L}});
    reg.Rise(4);
    EXPECT_EQ(reg.Q(11), H); // a data enable not Low keeps the bits
    reg.Set({{1, L}});
    reg.Tick();
    EXPECT_EQ(reg.Q(11), L);
}

TEST_F(RegisterTest, ThreeStateRegisterRangeChecksItsStoredBits)
{
    Chip reg(129, 14);
    reg.d->pins[53] = 7; // a circuit file can hold anything here
    reg.d->pins[52] = -3;
    reg.d->pins[51] = OH;
    Reset();
    reg.Set({{1, H}, {9, L}, {10, L}});
    reg.Tick();
    EXPECT_EQ(reg.Q(11), L);
    EXPECT_EQ(reg.Q(12), L);
    EXPECT_EQ(reg.Q(13), OH);
    EXPECT_EQ(reg.d->pins[53], L);
}

TEST_F(RegisterTest, BistableLatchPassesAndKeeps)
{
    for (int16_t type : {103, 158}) {
        Chip latch(type, 14);
        Reset();
        latch.Set({{3, H}, {1, H}});
        latch.Tick();
        EXPECT_EQ(latch.Q(7), H);
        EXPECT_EQ(latch.Q(8), L);
        latch.Set({{1, L}});
        latch.Tick();
        EXPECT_EQ(latch.Q(7), L);
        latch.Tick(16);
        latch.Set({{1, H}});
        latch.Tick();
        latch.Set({{3, L}, {1, L}});
        latch.Tick(3);
        EXPECT_EQ(latch.Q(7), H);
        EXPECT_EQ(latch.Q(13), H); // enable 6 unconnected: passes data 5 (Unknown reads High)
    }
}

TEST_F(RegisterTest, AddressableLatchModes)
{
    Chip latch(149, 14);
    Reset();
    // Demultiplexer: clear Low, G Low; address 5 (A High, B Low, C High).
    latch.Set({{1, L}, {2, L}, {3, H}, {4, L}, {5, H}, {6, H}});
    latch.Tick(2);
    for (int pin = 7; pin <= 14; pin++)
        EXPECT_EQ(latch.Q(pin), pin == 9 ? H : L) << pin;
    // Addressable latch: address 0 takes the data; the others keep theirs.
    latch.Tick(16);
    latch.Set({{1, H}, {3, L}, {5, L}});
    latch.Tick(2);
    EXPECT_EQ(latch.Q(14), H);
    EXPECT_EQ(latch.Q(9), H);
    // Memory: nothing changes.
    latch.Set({{2, H}, {6, L}});
    latch.Tick(3);
    EXPECT_EQ(latch.Q(14), H);
    // Clear.
    latch.Set({{1, L}});
    latch.Tick();
    EXPECT_EQ(latch.Q(14), L);
    EXPECT_EQ(latch.Q(9), L);

    Chip dual(146, 14);
    Reset();
    dual.Set({{1, L}, {2, L}, {3, L}, {4, H}, {5, H}, {6, H}});
    dual.Tick(2);
    EXPECT_EQ(dual.Q(8), H);  // section 1, address 2
    EXPECT_EQ(dual.Q(12), H); // section 2, address 2
    EXPECT_EQ(dual.Q(7), L);
}

} // namespace
