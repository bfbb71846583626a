// Shift registers: parallel-access, serial-in and parallel-in registers, the
// universal register and the multiplexer with storage.
#include "digital/logic.h"
#include "digital/pinio.h"

namespace {

// Shifts a chain of stages whose first stage is on pin first and stage i on
// pin first + i * step: each later stage takes the raw value of the stage
// before it as the other devices see it, the first takes the serial value.
void shiftIn(ObjListNode *d, int first, int step, int stages, NodeState serial)
{
    for (int i = stages - 1; i > 0; i--)
        Out(d, first + i * step, Raw(d, first + (i - 1) * step));
    Out(d, first, serial);
}

// Loads stage i (pin first + i * step) from the sampled value of pin data + i
// * dataStep, taken raw.
void load(ObjListNode *d, int first, int step, int stages, int data, int dataStep)
{
    for (int i = 0; i < stages; i++)
        Out(d, first + i * step, GetWithSetup(d, data + i * dataStep));
}

// The serial value of the J-K-bar input (J pin 1, K-bar pin 2) from the held
// first stage; a J or K-bar that is neither Low nor High gives Unknown.
NodeState serialJK(const ObjListNode *d, NodeState first)
{
    NodeState j = GetWithSetup(d, 1), kbar = GetWithSetup(d, 2);
    if (j == High && kbar == High) return High;
    if (j == Low && kbar == Low) return Low;
    if (j == High && kbar == Low) return Inv[first];
    if (j == Low && kbar == High) return first;
    return Unknown;
}

// The parallel-access registers: QA on pin qa and the later stages below it,
// QA loaded from pin dataA and the later stages from the pins below it.
void parallelAccess(ObjListNode *d, int qa, int stages, int dataA, int shiftLoad, int clear,
                    bool clock)
{
    NodeState held[8];
    TakeHeldLow(d, qa, stages, -1, held);
    NodeState serial = serialJK(d, held[0]);
    if (!Cur(d, clear))
        SetNewStates(d, qa - stages + 1, qa, Low);
    else if (clock && SampledLow(d, shiftLoad))
        load(d, qa, -1, stages, dataA, -1);
    else if (clock && SampledHigh(d, shiftLoad))
        shiftIn(d, qa, -1, stages, serial);
}

// A stage of the universal register taken from a sampled output: High unless
// it was Low.
NodeState notLow(const ObjListNode *d, int pin)
{
    return Level(!SampledLow(d, pin));
}

} // namespace

void SimLS195(ObjListNode *d)
{
    parallelAccess(d, 14, 4, 8, 4, 9, SetClocked(d, 3));
    Out(d, 10, Inv[PinValue(NodeRing.NewState, d, 11)]);
}

void SimLS199(ObjListNode *d)
{
    bool clock = (SetClocked(d, 3) && SampledLow(d, 4)) || (SetClocked(d, 4) && SampledLow(d, 3));
    parallelAccess(d, 22, 8, 12, 13, 14, clock);
}

void SimLS164(ObjListNode *d)
{
    NodeState held[8];
    TakeHeldLow(d, 12, 8, -1, held);
    if (!Cur(d, 4))
        SetNewStates(d, 5, 12, Low);
    else if (SetClocked(d, 3))
        shiftIn(d, 12, -1, 8, Level(SampledHigh(d, 1) && SampledHigh(d, 2)));
}

void SimLS95(ObjListNode *d)
{
    NodeState held[4];
    TakeHeldLow(d, 12, 4, -1, held);
    if (SampledHigh(d, 1) && SetHLClocked(d, 3))
        load(d, 12, -1, 4, 7, -1);
    else if (SampledLow(d, 1) && SetHLClocked(d, 2))
        shiftIn(d, 12, -1, 4, GetWithSetup(d, 8));
}

void SimLS96(ObjListNode *d)
{
    NodeState held[5];
    TakeHeldLow(d, 10, 5, 1, held);
    if (!Cur(d, 9)) {
        SetNewStates(d, 10, 14, Low);
        return;
    }
    bool preset = Cur(d, 2), edge = SetClocked(d, 3);
    for (int i = 0; i < 5; i++) {
        if (preset && SampledHigh(d, 4 + i))
            Out(d, 10 + i, High);
        else if (edge)
            Out(d, 10 + i, i == 0 ? GetWithSetup(d, 1) : Raw(d, 9 + i));
    }
}

void SimShift194(ObjListNode *d)
{
    static const int q[4] = {14, 13, 12, 11}; // QA..QD
    NodeState v[4];
    bool s1 = !SampledLow(d, 2), s0 = !SampledLow(d, 3);
    for (int i = 0; i < 4; i++)
        v[i] = Level(Held(d, q[i]) == High);
    if (!Cur(d, 6)) {
        for (NodeState &s : v)
            s = Low;
    } else if (SetClocked(d, 1)) {
        if (s0 && s1) {
            for (int i = 0; i < 4; i++)
                v[i] = Level(SampledHigh(d, 10 - i));
        } else if (s0) {
            v[0] = Level(Cur(d, 4));
            for (int i = 1; i < 4; i++)
                v[i] = notLow(d, q[i - 1]);
        } else if (s1) {
            v[3] = Level(Cur(d, 5));
            for (int i = 0; i < 3; i++)
                v[i] = notLow(d, q[i + 1]);
        }
    }
    for (int i = 0; i < 4; i++)
        Out(d, q[i], v[i]);
}

// Eight bits in word 30, QH on pin 14 from bit 7.
void SimLS165(ObjListNode *d)
{
    int bits = Word(d, 30, 0, 255);
    if (SetClocked(d, 12)) {
        if (SampledLow(d, 10))
            bits = GetAddress(d, 8, 1);
        else if (SampledHigh(d, 10) && SampledLow(d, 11))
            bits = ((bits << 1) & 255) | (SampledLow(d, 9) ? 0 : 1);
    }
    bool qh = bits & 128;
    OutLevel(d, 14, qh);
    OutLevel(d, 13, !qh);
    SetWord(d, 30, bits);
}

// Seven inner stages in words 50..56 (stage k in word 49 + k), the last
// stage on QH (pin 14); all of them held with Low start.
void SimLS166(ObjListNode *d)
{
    NodeState stage[8]; // stage[1..7]
    NodeState qh = HeldLow(d, 14);
    for (int k = 1; k <= 7; k++)
        stage[k] = HeldLowWord(d, 49 + k);
    if (!Cur(d, 13)) {
        qh = Low;
        for (int k = 1; k <= 7; k++)
            stage[k] = Low;
    } else if (SampledLow(d, 12) && SetClocked(d, 11)) {
        if (SampledLow(d, 10)) {
            qh = GetWithSetup(d, 1);
            for (int k = 1; k <= 7; k++)
                stage[k] = GetWithSetup(d, 9 - k);
        } else if (SampledHigh(d, 10)) {
            qh = stage[7];
            for (int k = 7; k > 1; k--)
                stage[k] = stage[k - 1];
            stage[1] = GetWithSetup(d, 9);
        }
    }
    Out(d, 14, qh);
    for (int k = 1; k <= 7; k++)
        SetWord(d, 49 + k, stage[k]);
}

void SimLS298(ObjListNode *d)
{
    NodeState held[4];
    TakeHeldLow(d, 14, 4, -1, held);
    if (!SetHLClocked(d, 10)) return;
    if (SampledLow(d, 9))
        load(d, 14, -1, 4, 4, -1);
    else if (SampledHigh(d, 9))
        load(d, 14, -1, 4, 8, -1);
}
