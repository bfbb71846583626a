// Counters: load, clear and count sequences of the synchronous counters, the
// decade counters' invalid states, carries, ripple chains, the CMOS counters,
// and counts kept across a reset or taken from a damaged state word.
#include "rig.h"

#include <vector>

namespace {

class CounterTest : public DigitalTest {};

// The '160..'163 and '161 pin sets: data A..D and LOAD differ.
struct Presettable {
    int16_t type;
    int load, a; // LOAD pin, data A pin (B, C, D follow downwards)
};

void PutData(Chip &c, int a, int value)
{
    for (int bit = 0; bit < 4; bit++)
        c.Set({{a - bit, Level((value >> bit) & 1)}});
}

TEST_F(CounterTest, SynchronousCountersLoadCountAndCarry)
{
    Chip c(96, 14); // '161
    Reset();
    c.Set({{1, H}, {2, H}, {8, H}, {9, H}});
    PutData(c, 7, 13);
    c.Set({{8, L}});
    c.Rise(3);
    EXPECT_EQ(c.Number(14, 11), 13);
    c.Set({{8, H}});
    c.Rise(3);
    c.Rise(3);
    EXPECT_EQ(c.Number(14, 11), 15);
    EXPECT_EQ(c.Q(10), H); // RCO at 15 with ENT High
    c.Rise(3);
    EXPECT_EQ(c.Number(14, 11), 0);
    EXPECT_EQ(c.Q(10), L);
    c.Set({{1, L}}); // ENP Low: no count
    c.Rise(3);
    EXPECT_EQ(c.Number(14, 11), 0);
    // CLEAR Low wins over a pending load, without a clock.
    c.Set({{1, H}, {8, L}});
    c.Rise(3);
    c.Set({{9, L}});
    c.Rise(3);
    EXPECT_EQ(c.Number(14, 11), 0);
}

TEST_F(CounterTest, DecadeCountersLeaveInvalidCountsToZero)
{
    for (Presettable p : {Presettable{124, 4, 8}, Presettable{125, 4, 8}}) {
        Chip c(p.type, 14);
        Reset();
        c.Set({{1, H}, {2, H}, {9, H}});
        PutData(c, p.a, 12);
        c.Set({{p.load, L}});
        c.Rise(3);
        EXPECT_EQ(c.Number(14, 11), 12) << p.type;
        c.Set({{p.load, H}});
        c.Rise(3);
        EXPECT_EQ(c.Number(14, 11), 0) << p.type;
        for (int i = 0; i < 9; i++)
            c.Rise(3);
        EXPECT_EQ(c.Number(14, 11), 9);
        EXPECT_EQ(c.Q(10), H);
    }
}

TEST_F(CounterTest, SynchronousClearActsOnlyOnTheEdge)
{
    Chip c(126, 14); // '163
    c.d->pins[30] = 6;
    Reset();
    c.Set({{1, L}, {2, L}, {4, H}, {9, L}});
    c.Tick(3);
    EXPECT_EQ(c.Number(14, 11), 6);
    c.Rise(3);
    EXPECT_EQ(c.Number(14, 11), 0);
}

TEST_F(CounterTest, UpDownCounterWithEnables)
{
    for (int max : {9, 15}) {
        Chip c(max == 9 ? 8 : 9, 14);
        Reset();
        c.Set({{1, L}, {2, L}, {8, H}, {9, H}});
        std::vector<int> seen;
        for (int i = 0; i <= max + 1; i++) {
            c.Rise(3);
            seen.push_back(c.Number(14, 11));
        }
        EXPECT_EQ(seen.front(), 1);
        EXPECT_EQ(seen[max - 1], max);
        EXPECT_EQ(c.Q(10), H);
        EXPECT_EQ(seen[max], 0);
        c.Set({{9, L}}); // down from 1: 0, then the maximum
        c.Rise(3);
        EXPECT_EQ(c.Number(14, 11), 0);
        EXPECT_EQ(c.Q(10), L); // RCO Low at 0 counting down with ENT Low
        c.Rise(3);
        EXPECT_EQ(c.Number(14, 11), max);
        c.Set({{9, U}}); // U/D neither: nothing changes
        c.Rise(3);
        EXPECT_EQ(c.Number(14, 11), max);
    }
}

TEST_F(CounterTest, DecadeUpDownCounterWithTwoClocks)
{
    Chip c(136, 14); // '192
    c.d->pins[50] = 10;
    Reset();
    c.Set({{2, H}, {3, H}, {4, L}});
    std::vector<int> seen;
    for (int i = 0; i < 6; i++) {
        c.Rise(1);
        seen.push_back(c.Number(14, 11));
    }
    EXPECT_EQ(seen, (std::vector<int>{11, 6, 7, 8, 9, 0}));
    c.Rise(2);
    EXPECT_EQ(c.Number(14, 11), 9);
    c.Set({{1, L}});
    c.Tick();
    EXPECT_EQ(c.Q(9), L); // CARRY at 9 while UP is Low
    c.Set({{1, H}});
    c.Tick();
    EXPECT_EQ(c.Q(9), H);
    c.Set({{4, U}}); // an Unknown CLEAR clears
    c.Tick();
    EXPECT_EQ(c.Number(14, 11), 0);
    c.Set({{4, L}, {2, L}});
    c.Tick();
    EXPECT_EQ(c.Q(10), L); // BORROW at 0 while DOWN is Low
}

TEST_F(CounterTest, BinaryUpDownCarryFollowsTheUpClock)
{
    Chip c(137, 14); // '193
    c.d->pins[50] = 15;
    Reset();
    c.Set({{1, H}, {2, H}, {3, H}, {4, L}});
    c.Tick();
    EXPECT_EQ(c.Q(9), H);
    c.Set({{1, L}});
    c.Tick();
    EXPECT_EQ(c.Q(9), L); // CARRY at 15 while UP is Low
    EXPECT_EQ(c.Number(14, 11), 15);
    // LOAD Low loads without a clock.
    PutData(c, 8, 5);
    c.Set({{3, L}});
    c.Tick(2);
    EXPECT_EQ(c.Number(14, 11), 5);
}

TEST_F(CounterTest, SingleClockUpDownCounters)
{
    Chip c(134, 14); // '190
    Reset();
    c.Set({{1, L}, {3, H}, {4, L}});
    for (int i = 0; i < 9; i++)
        c.Rise(2);
    EXPECT_EQ(c.Number(14, 11), 9);
    EXPECT_EQ(c.Q(10), H); // MAX/MIN
    EXPECT_EQ(c.Q(9), H);  // RCO only while the clock is Low
    c.Set({{2, L}});
    c.Tick();
    EXPECT_EQ(c.Q(9), L);
    c.Rise(2);
    EXPECT_EQ(c.Number(14, 11), 0);
    c.Set({{4, H}});
    c.Rise(2);
    EXPECT_EQ(c.Number(14, 11), 9); // down from 0

    Chip b(135, 14); // '191
    Reset();
    b.Set({{1, L}, {3, H}, {4, H}});
    b.Rise(2);
    EXPECT_EQ(b.Number(14, 11), 15);
}

// The decade up/down counters take only 9 to 0 counting up: a loaded 12
// counts to 13, a loaded 15 to 16, which the four outputs show as 0 and the
// next count reads as 0.
TEST_F(CounterTest, DecadeUpDownCountersCountOnFromAboveNine)
{
    struct UpDown {
        const char *name;
        int16_t type;
        int pins, a, load, clock, first, last, word;
        std::vector<std::pair<int, NodeState>> counting; // enables and direction
    };
    const UpDown counters[] = {
        {"74LS190", 134, 14, 8, 3, 2, 14, 11, 50, {{1, L}, {4, L}}},
        {"74LS168", 8, 14, 7, 8, 3, 14, 11, 30, {{1, L}, {2, L}, {9, H}}},
        {"74LS568",
         161,
         18,
         10,
         6,
         4,
         18,
         15,
         50,
         {{1, H}, {2, L}, {3, L}, {5, H}, {11, H}, {12, L}}},
    };
    const struct {
        int loaded, once, word, twice;
    } counts[] = {{12, 13, 13, 14}, {15, 0, 16, 1}};
    for (const UpDown &u : counters)
        for (auto n : counts) {
            Chip c(u.type, u.pins);
            Reset();
            for (auto [pin, v] : u.counting)
                c.in.Set(c.d, pin, v);
            PutData(c, u.a, n.loaded);
            c.Set({{u.load, L}});
            c.Rise(u.clock);
            EXPECT_EQ(c.Number(u.first, u.last), n.loaded) << u.name;
            c.Set({{u.load, H}});
            c.Rise(u.clock);
            EXPECT_EQ(c.Number(u.first, u.last), n.once) << u.name << " from " << n.loaded;
            EXPECT_EQ(c.d->pins[u.word], n.word) << u.name << " from " << n.loaded;
            c.Rise(u.clock);
            EXPECT_EQ(c.Number(u.first, u.last), n.twice) << u.name << " from " << n.loaded;
        }
}

TEST_F(CounterTest, ThreeStateUpDownCounter)
{
    Chip c(161, 18); // '568
    Reset();
    c.Set({{1, H}, {2, L}, {3, L}, {5, H}, {6, H}, {11, H}, {12, L}});
    c.Rise(4);
    EXPECT_EQ(c.Number(18, 15), 1);
    c.Set({{12, H}});
    c.Tick();
    EXPECT_EQ(c.Q(18), U); // outputs off
    for (int i = 0; i < 8; i++)
        c.Rise(4);
    EXPECT_EQ(c.d->pins[50], 9);
    EXPECT_EQ(c.Q(14), L); // TC at 9 counting up
    c.Set({{11, L}});
    c.Tick();
    EXPECT_EQ(c.d->pins[50], 0);
    c.Set({{11, H}, {12, L}, {1, L}});
    c.d->pins[50] = 4;
    c.Rise(4);
    EXPECT_EQ(c.Number(18, 15), 0); // synchronous clear
}

TEST_F(CounterTest, PresettableBinaryCounterWithTwoClocks)
{
    Chip c(139, 12); // '197
    c.d->pins[50] = 9;
    Reset();
    c.Set({{1, L}, {4, H}});
    c.Tick();
    c.Set({{4, L}}); // clear and a falling edge on clock 2 in one tick
    c.Tick();
    EXPECT_EQ(c.Number(12, 9), 2);
    c.Set({{1, H}, {2, H}});
    c.Fall(3);
    EXPECT_EQ(c.Number(12, 9), 3);
    c.Fall(3);
    EXPECT_EQ(c.Number(12, 9), 2);
    c.d->pins[50] = 14;
    c.Fall(4);
    EXPECT_EQ(c.Number(12, 9), 0);
}

TEST_F(CounterTest, DecadeRippleCounter)
{
    Chip c(107, 10); // '90 with QA (10) into CKB (6)
    Join(c.d, 10, c.d, 6);
    Reset();
    c.Set({{1, L}, {2, L}, {3, L}, {4, L}});
    c.Tick(16);
    std::vector<int> seen;
    for (int i = 0; i < 10; i++) {
        c.Fall(5);
        c.Tick(4); // let the carry ripple
        seen.push_back(c.Number(10, 7));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    c.Set({{1, H}, {2, H}});
    c.Fall(5);
    EXPECT_EQ(c.Number(10, 7), 9); // R9 wins over the clocks
    c.Set({{1, L}, {3, H}, {4, H}});
    c.Tick(2);
    EXPECT_EQ(c.Number(10, 7), 0);
}

TEST_F(CounterTest, BinaryAndDivideByTwelveRippleCounters)
{
    Chip bin(109, 8); // '93, QA (8) into CKB (4)
    Join(bin.d, 8, bin.d, 4);
    Chip twelve(108, 8); // '92
    Join(twelve.d, 8, twelve.d, 4);
    Reset();
    bin.Set({{1, L}, {2, L}});
    twelve.Set({{1, L}, {2, L}});
    bin.Tick(16);
    std::vector<int> b, t;
    for (int i = 0; i < 16; i++) {
        bin.Set({{3, H}});
        twelve.Set({{3, H}});
        bin.Tick();
        bin.Set({{3, L}});
        twelve.Set({{3, L}});
        bin.Tick(5);
        b.push_back(bin.Number(8, 5));
        t.push_back(twelve.Number(8, 5));
    }
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(b[i], (i + 1) % 16) << i;
    // The divide-by-six stage divides by three, then by two: 0 to 5, 8 to 13.
    const int twelveCounts[12] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(t[i], twelveCounts[(i + 1) % 12]) << i;
}

TEST_F(CounterTest, CmosDecodedCounter)
{
    Chip c(75, 12);
    Reset();
    c.Set({{1, L}, {3, L}});
    c.Rise(2);
    EXPECT_EQ(c.Q(11), H); // placed and clocked once: output 1
    EXPECT_EQ(c.Q(12), L);
    c.Set({{3, H}});
    c.Tick();
    EXPECT_EQ(c.Q(12), H); // reset: output 0
    c.Set({{3, L}});
    c.Rise(2);
    EXPECT_EQ(c.Q(11), H);
    EXPECT_EQ(c.Q(4), H); // carry out while at outputs 0..3
    for (int i = 0; i < 6; i++)
        c.Rise(2);
    EXPECT_EQ(c.Q(5), H); // output 7
    EXPECT_EQ(c.Q(4), L);
    c.Rise(2);
    EXPECT_EQ(c.Q(12), H); // past 7 back to 0
    c.d->pins[30] = 3;     // not one position: starts again from none
    c.Tick();
    for (int pin = 5; pin <= 12; pin++)
        EXPECT_EQ(c.Q(pin), L) << pin;
}

TEST_F(CounterTest, CmosDualCounter)
{
    Chip c(78, 14);
    Reset();
    c.Set({{2, H}}); // section 1 reset unconnected: never counts
    c.Rise(1);
    EXPECT_EQ(c.Number(10, 7), 0);
    c.Set({{3, L}});
    c.Rise(1);
    c.Rise(1);
    EXPECT_EQ(c.Number(10, 7), 2);
    c.Set({{4, L}, {6, L}, {5, H}});
    c.Tick();
    c.Set({{5, L}}); // enable falls while the clock is Low
    c.Tick();
    EXPECT_EQ(c.Number(14, 11), 1);
}

TEST_F(CounterTest, CountSurvivesAResetAndBadWordsReadZero)
{
    Chip c(96, 14);
    c.d->pins[30] = 7;
    Reset();
    c.Set({{9, H}, {3, L}});
    c.Tick();
    EXPECT_EQ(c.Number(14, 11), 7);
    Reset();
    c.Tick();
    EXPECT_EQ(c.Number(14, 11), 7);
    c.d->pins[30] = 99;
    c.Tick();
    EXPECT_EQ(c.Number(14, 11), 0);
    EXPECT_EQ(c.d->pins[30], 0);
}

} // namespace
