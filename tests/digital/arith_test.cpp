// Adders, arithmetic logic unit, look-ahead carry, comparator and parity: the
// ALU's equations against its function table, carries and cascade inputs.
#include "rig.h"

#include <functional>

namespace {

// Checks arithmetic devices by putting levels on their input pins, running a tick and comparing
// the output pins with values worked out in the test. Each test builds its chip and calls Reset
// before it repeats that cycle of set, tick and read. Operands reach the pins through PutNumber,
// which SetAlu also uses for the ALU's select code. Levels stay on the pins between ticks, so a
// later step may rely on inputs set by an earlier one.
class ArithTest : public DigitalTest {};

// Puts a four-bit number on pins given bit 0 first.
void PutNumber(Chip &chip, std::initializer_list<int> pins, int value)
{
    // The first pin listed takes bit 0, so the lists here run downwards: 9 (binary 1001) on {4, 3,
    // 2, 1} makes pins 4 and 1 High and pins 3 and 2 Low. Bits beyond the end of the list are
    // dropped.
    int bit = 0;
    for (int pin : pins)
        chip.Set({{pin, Level((value >> bit++) & 1)}});
}

// The ALU's inputs: select S3..S0, mode, carry in, operands.
struct AluIn {
    int s;
    // True stands for a High pin, not for an active signal: cn true means no carry in, because
    // that input is active Low.
    bool m, cn;
    int a, b;
};

void SetAlu(Chip &alu, const AluIn &in)
{
    PutNumber(alu, {4, 3, 2, 1}, in.s);
    PutNumber(alu, {8, 7, 6, 5}, in.a);
    PutNumber(alu, {12, 11, 10, 9}, in.b);
    alu.Set({{13, Level(in.cn)}, {14, Level(in.m)}});
}

TEST_F(ArithTest, AluFollowsItsFunctionTable)
{
    using F = std::function<int(int, int)>;
    // Rows S = 0..15 of the table: logic (M High) and arithmetic (M Low, no
    // carry in); results modulo 16.
    const F logic[16] = {
        [](int a, int) { return ~a; },         [](int a, int b) { return ~(a | b); },
        [](int a, int b) { return ~a & b; },   [](int, int) { return 0; },
        [](int a, int b) { return ~(a & b); }, [](int, int b) { return ~b; },
        [](int a, int b) { return a ^ b; },    [](int a, int b) { return a & ~b; },
        [](int a, int b) { return ~a | b; },   [](int a, int b) { return ~(a ^ b); },
        [](int, int b) { return b; },          [](int a, int b) { return a & b; },
        [](int, int) { return 15; },           [](int a, int b) { return a | ~b; },
        [](int a, int b) { return a | b; },    [](int a, int) { return a; },
    };
    // These rows return plain integers that may be negative or above 15; the mask at the
    // comparison wraps them. Row 3's -1 becomes 15, and row 9 with 15 and 15 gives 30, which
    // becomes 14.
    const F arith[16] = {
        [](int a, int) { return a; },
        [](int a, int b) { return a | b; },
        [](int a, int b) { return a | ~b; },
        [](int, int) { return -1; },
        [](int a, int b) { return a + (a & ~b); },
        [](int a, int b) { return (a | b) + (a & ~b); },
        [](int a, int b) { return a - b - 1; },
        [](int a, int b) { return (a & ~b) - 1; },
        [](int a, int b) { return a + (a & b); },
        [](int a, int b) { return a + b; },
        [](int a, int b) { return (a | ~b) + (a & b); },
        [](int a, int b) { return (a & b) - 1; },
        [](int a, int) { return a + a; },
        [](int a, int b) { return (a | b) + a; },
        [](int a, int b) { return (a | ~b) + a; },
        [](int a, int) { return a - 1; },
    };
    Chip alu(132, 22);
    Reset();
    const int operands[][2] = {{0, 0}, {9, 8}, {5, 10}, {15, 15}, {3, 12}, {7, 1}};
    for (int s = 0; s < 16; s++) {
        for (auto [a, b] : operands) {
            SetAlu(alu, {s, true, true, a, b});
            alu.Tick();
            EXPECT_EQ(alu.Number(22, 19), logic[s](a, b) & 15) << "logic S=" << s;
            SetAlu(alu, {s, false, true, a, b});
            alu.Tick();
            EXPECT_EQ(alu.Number(22, 19), arith[s](a, b) & 15) << "arith S=" << s;
            // A Low carry in adds one before the result wraps. At S=6, operands 9 and 8 give 9 - 8
            // - 1 = 0 without it and 1 with it; at S=3, -1 + 1 gives 0.
            SetAlu(alu, {s, false, false, a, b});
            alu.Tick();
            EXPECT_EQ(alu.Number(22, 19), (arith[s](a, b) + 1) & 15) << "carry in S=" << s;
        }
    }
}

TEST_F(ArithTest, AluCarryAndEqualityOutputs)
{
    Chip alu(132, 22);
    Reset();
    SetAlu(alu, {9, false, true, 9, 8}); // A plus B = 17
    alu.Tick();
    EXPECT_EQ(alu.Number(22, 19), 1);
    // Carry out is active Low as well: 17 leaves 1 in F and pulls this pin Low, while the sum 7
    // further down leaves it High.
    EXPECT_EQ(alu.Q(15), L); // carry out
    SetAlu(alu, {9, false, false, 9, 8});
    alu.Tick();
    EXPECT_EQ(alu.Number(22, 19), 2);
    SetAlu(alu, {9, false, true, 3, 4}); // 7: no carry
    alu.Tick();
    EXPECT_EQ(alu.Q(15), H);
    // Logic mode ignores the carry; A=B is High exactly when F is 15.
    for (bool cn : {false, true}) {
        // S=6 in logic mode is exclusive-or, so complementary operands fill F: 5 ^ 10 = 15, but 5
        // ^ 9 = 12. The A=B output is therefore High here although the operands differ.
        SetAlu(alu, {6, true, cn, 5, 10});
        alu.Tick();
        EXPECT_EQ(alu.Number(22, 19), 15);
        EXPECT_EQ(alu.Q(16), H);
        SetAlu(alu, {6, true, cn, 5, 9});
        alu.Tick();
        EXPECT_EQ(alu.Number(22, 19), 12);
        EXPECT_EQ(alu.Q(16), L);
    }
}

TEST_F(ArithTest, AddersCarryThroughAllFourBits)
{
    struct Case {
        int a, b;
        bool cin;
        int sum;
        bool cout;
    };
    // Both carries are active High here, unlike the ALU's. 15 + 15 + 1 = 31 leaves 15 and a carry,
    // 9 + 7 = 16 leaves 0 and a carry, and 9 + 6 = 15 still fits.
    const Case cases[] = {{15, 15, true, 15, true},
                          {0, 0, false, 0, false},
                          {9, 6, false, 15, false},
                          {9, 7, false, 0, true},
                          {1, 2, true, 4, false}};
    // The two types share one pin layout, so the same cases and pin numbers serve both.
    for (int16_t type : {105, 152}) {
        Chip add(type, 14);
        Reset();
        for (const Case &c : cases) {
            PutNumber(add, {4, 3, 2, 1}, c.a);
            PutNumber(add, {8, 7, 6, 5}, c.b);
            add.Set({{9, Level(c.cin)}});
            add.Tick();
            EXPECT_EQ(add.Number(13, 10), c.sum) << type << ": " << c.a << "+" << c.b;
            EXPECT_EQ(add.Q(14), Level(c.cout));
        }
    }
}

TEST_F(ArithTest, ComparatorAndItsCascadeInputs)
{
    struct Case {
        int a, b;
        NodeState lt, eq, gt; // cascade inputs
        NodeState outLt, outEq, outGt;
    };
    // The cascade inputs matter only for equal operands: 3 against 9 gives "less" even with the
    // A=B input High. When the operands are equal and that input is Low, each outer output is the
    // inverse of the opposite cascade input, so both Low gives both High, and both High gives both
    // Low.
    const Case cases[] = {
        {3, 9, L, H, L, H, L, L}, {9, 3, L, H, L, L, L, H},
        {5, 5, H, H, H, L, H, L}, // the A=B input is tested first
        {5, 5, H, L, L, H, L, L}, {5, 5, L, L, H, L, L, H},
        {5, 5, L, L, L, H, L, H}, {5, 5, H, L, H, L, L, L},
    };
    Chip cmp(106, 14);
    Reset();
    for (const Case &c : cases) {
        PutNumber(cmp, {4, 3, 2, 1}, c.a);
        PutNumber(cmp, {8, 7, 6, 5}, c.b);
        cmp.Set({{9, c.lt}, {10, c.eq}, {11, c.gt}});
        cmp.Tick();
        EXPECT_EQ(cmp.Q(12), c.outLt) << c.a << " " << c.b;
        EXPECT_EQ(cmp.Q(13), c.outEq) << c.a << " " << c.b;
        EXPECT_EQ(cmp.Q(14), c.outGt) << c.a << " " << c.b;
    }
}

TEST_F(ArithTest, LookAheadCarry)
{
    Chip la(133, 14);
    Reset();
    // All propagate and generate inactive (High), carry in High.
    la.Set({{1, H}, {2, H}, {3, H}, {4, H}, {5, H}, {6, H}, {7, H}, {8, H}, {9, H}});
    la.Tick();
    EXPECT_EQ(la.Q(10), H);
    EXPECT_EQ(la.Q(11), H);
    // The High carry in goes no further, because no propagate input is active to pass it on.
    EXPECT_EQ(la.Q(14), L);
    // G0 Low generates a carry into all three stages.
    la.Set({{8, L}});
    la.Tick();
    EXPECT_EQ(la.Q(14), H);
    EXPECT_EQ(la.Q(13), L); // needs P1 Low as well
    // Pin 8 is still Low from the step before, so the carry generated there can now travel on to
    // pins 13 and 12.
    la.Set({{5, L}, {3, L}});
    la.Tick();
    EXPECT_EQ(la.Q(13), H);
    EXPECT_EQ(la.Q(12), H);
    EXPECT_EQ(la.Q(10), L);
}

TEST_F(ArithTest, ParityCountsUnconnectedInputsAsHigh)
{
    Chip parity(151, 11);
    Reset();
    // No input has been set yet, so this tick sees all nine unconnected.
    parity.Tick();
    EXPECT_EQ(parity.Q(10), L); // nine High inputs: odd
    EXPECT_EQ(parity.Q(11), H);
    // One Low input leaves eight High, an even count, and the two complementary outputs swap.
    parity.Set({{4, L}});
    parity.Tick();
    EXPECT_EQ(parity.Q(10), H);
    EXPECT_EQ(parity.Q(11), L);
}

} // namespace
