// Shift registers: parallel load and shift, the J-K-bar serial input and its
// undefined pairs, serial-in and parallel-in registers, the universal register.
#include "rig.h"

#include <iterator>

namespace {

class ShiftTest : public DigitalTest {};

TEST_F(ShiftTest, ParallelAccessLoadsShiftsAndToggles)
{
    Chip sr(138, 14); // '195
    Reset();
    sr.Set({{9, H}, {4, L}, {8, H}, {7, L}, {6, H}, {5, L}});
    sr.Tick(16);
    sr.Rise(3);
    EXPECT_EQ(sr.Number(14, 11), 0b0101); // QA..QD = 1, 0, 1, 0
    EXPECT_EQ(sr.Q(10), H);               // Q-bar D
    // J High, K-bar Low toggles QA at each shift.
    sr.Set({{4, H}, {1, H}, {2, L}});
    sr.Rise(3);
    EXPECT_EQ(sr.Q(14), L);
    EXPECT_EQ(sr.Q(13), H);
    sr.Rise(3);
    EXPECT_EQ(sr.Q(14), H);
    // J Low, K-bar High copies QA into QB while QA stays.
    sr.Set({{1, L}, {2, H}});
    sr.Rise(3);
    EXPECT_EQ(sr.Q(14), H);
    EXPECT_EQ(sr.Q(13), H);
    sr.Set({{9, L}});
    sr.Tick();
    EXPECT_EQ(sr.Number(14, 11), 0);
}

TEST_F(ShiftTest, SerialValueOfAnUndefinedJKPairIsUnknown)
{
    Chip sr(138, 14);
    Reset();
    sr.Set({{9, H}, {4, H}, {2, H}}); // J unconnected
    sr.Tick(16);
    sr.Rise(3);
    EXPECT_EQ(sr.Q(14), U);
    sr.Rise(3);
    EXPECT_EQ(sr.Q(13), U); // and it shifts on as Unknown

    Chip wide(140, 22); // '199
    Reset();
    wide.Set({{14, H}, {13, H}, {1, H}, {2, OL}, {4, L}});
    wide.Tick(16);
    wide.Rise(3);
    EXPECT_EQ(wide.Q(22), U);
}

TEST_F(ShiftTest, DelayedRegisterKeepsItsLoadedValue)
{
    Chip sr(138, 14, 3);
    Reset();
    sr.Set({{9, H}, {4, L}, {8, H}, {7, H}, {6, L}, {5, H}});
    sr.Tick(16);
    sr.Rise(3);
    sr.Set({{3, L}, {8, L}, {7, L}, {5, L}});
    sr.Tick(3);
    for (int i = 0; i < 20; i++) {
        sr.Tick();
        EXPECT_EQ(sr.Number(14, 11), 0b1011) << i;
    }
}

TEST_F(ShiftTest, EightBitParallelAccessClocksOnEitherClockInput)
{
    Chip sr(140, 22);
    Reset();
    sr.Set({{14, H}, {13, L}, {12, H}, {5, H}});
    for (int pin = 6; pin <= 11; pin++)
        sr.Set({{pin, L}});
    sr.Tick(16);
    sr.Set({{3, L}});
    sr.Rise(4); // the clock inhibit rises while the clock is Low
    EXPECT_EQ(sr.Q(22), H);
    EXPECT_EQ(sr.Q(15), H);
    EXPECT_EQ(sr.Q(21), L);
    sr.Set({{13, H}, {1, L}, {2, L}});
    sr.Set({{4, L}});
    sr.Rise(3);
    EXPECT_EQ(sr.Q(22), L);
    EXPECT_EQ(sr.Q(21), H);
    sr.Set({{14, L}});
    sr.Tick();
    EXPECT_EQ(sr.Number(22, 15), 0);
}

TEST_F(ShiftTest, SerialInParallelOut)
{
    Chip sr(127, 12); // '164
    Reset();
    sr.Set({{4, H}, {1, H}, {2, H}});
    sr.Tick(16);
    sr.Rise(3);
    EXPECT_EQ(sr.Q(12), H); // QA after the first edge
    for (int i = 1; i < 8; i++)
        sr.Rise(3);
    EXPECT_EQ(sr.Q(5), H); // QH after the eighth
    sr.Set({{2, U}});
    sr.Rise(3);
    EXPECT_EQ(sr.Q(12), L); // A and B must both be exactly High
    sr.Set({{4, L}});
    sr.Tick();
    EXPECT_EQ(sr.Number(12, 5), 0);
}

TEST_F(ShiftTest, FourBitRegisterWithShiftAndLoadClocks)
{
    Chip sr(110, 12); // '95
    Reset();
    sr.Set({{1, H}, {7, H}, {6, L}, {5, L}, {4, H}});
    sr.Tick(16);
    sr.Fall(3);
    EXPECT_EQ(sr.Number(12, 9), 0b1001);
    sr.Set({{1, L}, {8, L}});
    sr.Fall(2);
    EXPECT_EQ(sr.Number(12, 9), 0b0010);
    sr.Fall(3); // the load clock does nothing in shift mode
    EXPECT_EQ(sr.Number(12, 9), 0b0010);
}

TEST_F(ShiftTest, FiveBitRegisterPresetsStageByStage)
{
    Chip sr(111, 14); // '96
    Reset();
    sr.Set({{9, H}, {2, H}, {4, H}, {5, L}, {6, H}, {7, L}, {8, L}, {1, L}});
    sr.Tick(16);
    sr.Rise(3);
    EXPECT_EQ(sr.Q(10), H); // preset
    EXPECT_EQ(sr.Q(12), H);
    EXPECT_EQ(sr.Q(11), H); // shifted from QA, preset already in the tick before
    sr.Set({{2, L}});
    sr.Rise(3);
    EXPECT_EQ(sr.Q(10), L); // serial
    EXPECT_EQ(sr.Q(11), H);
    sr.Set({{9, L}});
    sr.Tick();
    EXPECT_EQ(sr.Number(14, 10), 0);
}

TEST_F(ShiftTest, UniversalRegisterModes)
{
    Chip sr(49, 14);
    Reset();
    sr.Set({{6, H}, {10, H}, {9, L}, {8, H}, {7, U}});
    sr.Rise(1); // S0 and S1 unconnected count as set: load
    EXPECT_EQ(sr.Number(14, 11), 0b0101);
    sr.Set({{2, L}, {3, H}, {4, L}}); // shift towards QD, serial right Low
    sr.Rise(1);
    EXPECT_EQ(sr.Number(14, 11), 0b1010);
    sr.Set({{2, H}, {3, L}, {5, H}}); // shift towards QA, serial left High
    sr.Rise(1);
    EXPECT_EQ(sr.Number(14, 11), 0b1101);
    sr.Set({{2, L}, {3, L}});
    sr.Rise(1);
    EXPECT_EQ(sr.Number(14, 11), 0b1101); // hold
    sr.Set({{6, L}});
    sr.Tick();
    EXPECT_EQ(sr.Number(14, 11), 0);
}

TEST_F(ShiftTest, ParallelInSerialOut)
{
    Chip sr(97, 14); // '165
    Reset();
    sr.Set({{1, H}, {2, L}, {10, L}, {11, L}, {9, L}});
    sr.Rise(12);
    EXPECT_EQ(sr.Q(14), H); // bit 7 at once
    EXPECT_EQ(sr.Q(13), L);
    sr.Set({{10, H}});
    sr.Rise(12);
    EXPECT_EQ(sr.Q(14), L); // what pin 2 held
    sr.Set({{11, H}});
    sr.d->pins[30] = 0x40;
    sr.Rise(12);
    EXPECT_EQ(sr.Q(14), L); // inhibited
    sr.d->pins[30] = 300;
    sr.Tick();
    EXPECT_EQ(sr.Q(14), L); // out of range: 0
}

TEST_F(ShiftTest, ParallelInSerialOutWithClear)
{
    Chip sr(128, 14);   // '166
    sr.d->pins[55] = 9; // damaged state word
    Reset();
    sr.Tick();
    EXPECT_EQ(sr.Q(14), L); // placed and run: every stage Low
    EXPECT_EQ(sr.d->pins[55], L);
    sr.Set({{13, H}, {12, L}, {10, L}, {1, L}, {2, H}, {8, H}});
    sr.Tick(16);
    sr.Rise(11);
    EXPECT_EQ(sr.Q(14), L);
    EXPECT_EQ(sr.d->pins[56], H); // stage 7 from pin 2
    sr.Set({{10, H}, {9, H}});
    sr.Rise(11);
    EXPECT_EQ(sr.Q(14), H);       // QH from stage 7
    EXPECT_EQ(sr.d->pins[50], H); // stage 1 from the serial input
    sr.Set({{13, L}});
    sr.Tick();
    EXPECT_EQ(sr.Q(14), L);
    EXPECT_EQ(sr.d->pins[50], L);
}

// Loaded on the first edge after a reset and shifted on every edge after it,
// QH keeps each stage until the next edge in every tick, through the sixteen
// ticks in which the rows still hold the reset's Unknown; a part with a delay
// of three shows the same three ticks later.
TEST_F(ShiftTest, ParallelInSerialOutWithClearLoadsAndShiftsRightAfterAReset)
{
    Chip prompt(128, 14), late(128, 14, 3);
    Reset();
    // CLEAR High, the inhibit Low, the serial input High; the data for QH,
    // then for stages 7 to 1: H, then L H H L L H L.
    for (Chip *sr : {&prompt, &late}) {
        sr->Set({{13, H}, {12, L}, {9, H}, {1, H}});
        sr->Set({{2, L}, {3, H}, {4, H}, {5, L}, {6, L}, {7, H}, {8, L}});
    }
    const struct {
        NodeState clock, shiftLoad, qh;
    } ticks[] = {
        {L, L, L},            // the first tick after the reset: QH starts Low
        {H, L, H},            // load: QH from pin 1
        {L, H, H}, {H, H, L}, // shift: stage 7 (pin 2)
        {L, H, L}, {H, H, H}, // stage 6 (pin 3)
        {L, H, H}, {H, H, H}, // stage 5 (pin 4)
        {L, H, H}, {H, H, L}, // stage 4 (pin 5)
        {L, H, L}, {H, H, L}, // stage 3 (pin 6)
        {L, H, L}, {H, H, H}, // stage 2 (pin 7)
        {L, H, H}, {H, H, L}, // stage 1 (pin 8)
        {L, H, L}, {H, H, H}, // the first serial High
        {L, H, H}, {H, H, H}, // the second
        {L, L, H}, {L, L, H}, // no edge: held
    };
    const int count = (int)std::size(ticks);
    for (int t = 0; t < count; t++) {
        for (Chip *sr : {&prompt, &late})
            sr->Set({{11, ticks[t].clock}, {10, ticks[t].shiftLoad}});
        prompt.Tick();
        EXPECT_EQ(prompt.Q(14), ticks[t].qh) << "tick " << t;
        EXPECT_EQ(late.Q(14), t < 3 ? U : ticks[t - 3].qh) << "delayed, tick " << t;
    }
}

TEST_F(ShiftTest, MultiplexerWithStorage)
{
    Chip mux(155, 14); // '298
    Reset();
    mux.Set({{4, H}, {3, L}, {8, L}, {7, H}, {9, L}});
    mux.Tick(16);
    mux.Fall(10);
    EXPECT_EQ(mux.Q(14), H);
    EXPECT_EQ(mux.Q(13), L);
    mux.Set({{9, H}});
    mux.Fall(10);
    EXPECT_EQ(mux.Q(14), L);
    EXPECT_EQ(mux.Q(13), H);
    mux.Set({{9, U}});
    mux.Fall(10);
    EXPECT_EQ(mux.Q(13), H); // word select neither: held
}

} // namespace
