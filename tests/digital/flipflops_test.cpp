// Flip-flops: toggling on the right edge, presets and clears read sampled or
// current, the start rules, setup-time violations and the reset's start values.
#include "rig.h"

namespace {

class FlipFlopTest : public DigitalTest {};

TEST_F(FlipFlopTest, JKTogglesOnFallingEdgesWithComplement)
{
    Chip ff(113, 14); // '112
    Reset();
    ff.Set({{1, H}, {2, H}, {4, H}, {5, H}});
    ff.Tick(16);
    EXPECT_EQ(ff.Q(11), L);
    NodeState q = L;
    for (int i = 0; i < 4; i++) {
        ff.Fall(3);
        q = q == L ? H : L;
        EXPECT_EQ(ff.Q(11), q) << i;
        EXPECT_EQ(ff.Q(12), q == L ? H : L);
    }
    ff.Rise(3); // a rising edge changes nothing
    EXPECT_EQ(ff.Q(11), q);
}

// Right after a reset the first edge holds: Q keeps the level each edge gave
// it in every later tick (it once fell back Low in the tick after, the hold
// reading the row ahead, which held the reset's Unknown for 16 ticks). Low
// start is the level of a Q that no edge has set yet. The same for a part
// with a delay, whose outputs go to a row further ahead.
TEST_F(FlipFlopTest, EveryEdgeAfterAResetHolds)
{
    Chip prompt(113, 14), late(113, 14, 3);
    Chip *both[] = {&prompt, &late};
    Reset();
    for (Chip *ff : both)
        ff->Set({{1, H}, {2, L}, {3, L}, {4, H}, {5, H}}); // J High, K Low
    prompt.Tick(5);
    for (Chip *ff : both) {
        EXPECT_EQ(ff->Q(11), L);
        EXPECT_EQ(ff->Q(12), H);
    }
    const struct {
        NodeState j, k, q;
    } edges[] = {{H, L, H}, {H, H, L}, {H, H, H}, {L, H, L}, {H, H, H}};
    for (const auto &e : edges) {
        for (Chip *ff : both)
            ff->Set({{1, e.j}, {2, e.k}, {3, H}});
        prompt.Tick();
        for (Chip *ff : both)
            ff->Set({{3, L}});
        prompt.Tick(4); // the edge, and the late part's delay of 3
        for (int tick = 0; tick < 20; tick++) {
            for (Chip *ff : both) {
                ASSERT_EQ(ff->Q(11), e.q) << "delay " << ff->d->delay << " tick " << tick;
                ASSERT_EQ(ff->Q(12), e.q == H ? L : H);
            }
            prompt.Tick();
        }
    }
}

TEST_F(FlipFlopTest, JKWithUnknownInputNeverChanges)
{
    Chip ff(113, 14);
    Reset();
    ff.Set({{2, H}, {4, H}, {5, H}}); // J unconnected: sampled Unknown
    for (int i = 0; i < 3; i++)
        ff.Fall(3);
    EXPECT_EQ(ff.Q(11), L);
}

TEST_F(FlipFlopTest, JKSetResetAndBothPresetAndClear)
{
    struct Case {
        int16_t type;
        bool rising;
    };
    for (Case c : {Case{113, false}, Case{104, true}}) {
        Chip ff(c.type, 14);
        Reset();
        ff.Set({{1, H}, {2, L}, {4, H}, {5, H}});
        ff.Tick(16);
        c.rising ? ff.Rise(3) : ff.Fall(3);
        EXPECT_EQ(ff.Q(11), H) << c.type; // J High, K Low sets
        ff.Set({{1, L}, {2, H}});
        c.rising ? ff.Rise(3) : ff.Fall(3);
        EXPECT_EQ(ff.Q(11), L) << c.type;
        ff.Set({{4, L}, {5, L}});
        ff.Tick(2);
        EXPECT_EQ(ff.Q(11), H);
        EXPECT_EQ(ff.Q(12), H);
        ff.Set({{4, H}, {5, H}}); // released together: Q stays High
        ff.Tick(2);
        EXPECT_EQ(ff.Q(11), H);
        EXPECT_EQ(ff.Q(12), L);
    }
}

TEST_F(FlipFlopTest, ClearOnlyPartsRestartLowWhileClearIsUnconnected)
{
    Chip ff(102, 12); // '73, clear of flip-flop 1 unconnected
    Reset();
    ff.Set({{1, H}, {2, H}, {5, H}, {6, H}, {8, H}});
    ff.Fall(3);
    EXPECT_EQ(ff.Q(9), H); // toggled from the Low start
    ff.Tick();
    EXPECT_EQ(ff.Q(9), L); // restarts Low: the toggle shows one tick
    ff.Set({{4, H}});
    ff.Tick();
    ff.Fall(3);
    EXPECT_EQ(ff.Q(9), H);
    ff.Tick(3);
    EXPECT_EQ(ff.Q(9), H); // plain hold once the clear is driven
    ff.Set({{4, L}});
    ff.Tick(2);
    EXPECT_EQ(ff.Q(9), L);
    EXPECT_EQ(ff.Q(10), H);
}

TEST_F(FlipFlopTest, EdgesAndForcedLevelsOfTheClearOrPresetOnlyParts)
{
    Chip ls107(112, 12);
    Chip ls113(114, 12);
    Reset();
    for (Chip *c : {&ls107, &ls113})
        c->Set({{4, H}, {1, H}, {2, L}});
    ls107.Rise(3);
    ls113.Fall(3);
    EXPECT_EQ(ls107.Q(9), H);
    EXPECT_EQ(ls113.Q(9), H);
    ls107.Set({{1, L}, {2, L}});
    ls113.Set({{1, L}, {2, L}});
    ls113.Set({{8, L}}); // preset of flip-flop 2
    ls113.Tick(2);
    EXPECT_EQ(ls113.Q(11), H);
}

TEST_F(FlipFlopTest, ResetStartsTheDualJKPartsLowHigh)
{
    Chip ls73(102, 12);
    Chip ls76(104, 14);
    Reset();
    EXPECT_EQ(ls73.Q(9), L);
    EXPECT_EQ(ls73.Q(10), H);
    EXPECT_EQ(ls73.Q(11), L);
    EXPECT_EQ(ls73.Q(12), H);
    EXPECT_EQ(ls76.Q(11), L);
    EXPECT_EQ(ls76.Q(14), H);
}

TEST_F(FlipFlopTest, DFlipFlopTakesStableDataAndFlagsSetupViolations)
{
    Chip ff(17, 12);
    Reset();
    ff.Set({{3, H}, {4, H}, {2, H}});
    ff.Rise(1);
    EXPECT_EQ(ff.Q(9), H);
    EXPECT_EQ(ff.Q(10), L);
    ff.Tick(20);
    EXPECT_EQ(ff.Q(9), H); // plain hold
    ff.Set({{1, L}});
    ff.Tick();
    ff.Set({{1, H}, {2, L}}); // data changes in the tick the clock rises
    ff.Tick();
    EXPECT_EQ(ff.Q(9), U);
    EXPECT_EQ(ff.Q(10), U);
    ff.Set({{3, L}});
    ff.Tick();
    EXPECT_EQ(ff.Q(9), H);
    ff.Set({{3, H}, {4, L}});
    ff.Tick();
    EXPECT_EQ(ff.Q(9), L);
    EXPECT_EQ(ff.Q(10), H);
    ff.Set({{3, L}});
    ff.Tick();
    EXPECT_EQ(ff.Q(9), H);
    EXPECT_EQ(ff.Q(10), H);
}

TEST_F(FlipFlopTest, ClockFromUnknownIsNoEdge)
{
    Chip ff(17, 12);
    Reset();
    ff.Set({{3, H}, {4, H}, {2, H}});
    ff.Tick(); // clock Unknown
    ff.Set({{1, H}});
    ff.Tick();
    EXPECT_EQ(ff.Q(9), U); // never clocked: still the reset's Unknown
}

TEST_F(FlipFlopTest, JKBarFlipFlop)
{
    Chip ff(18, 14);
    Reset();
    ff.Set({{2, L}, {3, H}});
    ff.Tick();
    EXPECT_EQ(ff.Q(6), H); // preset alone: Q High, Q-bar Low at once
    EXPECT_EQ(ff.Q(7), L);
    ff.Set({{2, H}, {4, H}, {5, L}}); // J High, K-bar Low: toggle
    ff.Tick();
    ff.Rise(1);
    EXPECT_EQ(ff.Q(6), L);
    ff.Rise(1);
    EXPECT_EQ(ff.Q(6), H);
    ff.Set({{4, L}, {5, L}});
    ff.Rise(1);
    EXPECT_EQ(ff.Q(6), L);
    ff.Set({{4, H}, {5, H}});
    ff.Rise(1);
    EXPECT_EQ(ff.Q(6), H);
    ff.Set({{1, L}, {4, L}, {5, L}});
    ff.Tick();
    ff.Set({{1, H}, {4, H}}); // J changes within the setup tick: held
    ff.Tick();
    EXPECT_EQ(ff.Q(6), H);
}

} // namespace
