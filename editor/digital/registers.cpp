// Registers and latches: D registers with clear or load enable, the four-bit
// register with three-state outputs, bistable and addressable latches.
#include "digital/logic.h"
#include "digital/pinio.h"

namespace {

// A clocked D register: data pins data, data + 1, ... to outputs q, q + step,
// ...; clear (current value, Low clears) and enable (sampled, loads only when
// exactly Low) are 0 when the part has none.
struct DReg {
    int clock, clear, enable, data, q, step, bits;
    bool lowStart;
};

void dRegister(ObjListNode *d, const DReg &r)
{
    for (int i = 0; i < r.bits; i++) {
        int q = r.q + i * r.step;
        Out(d, q, r.lowStart ? HeldLow(d, q) : Held(d, q));
    }
    if (r.clear && !Cur(d, r.clear)) {
        for (int i = 0; i < r.bits; i++)
            Out(d, r.q + i * r.step, Low);
        return;
    }
    if (r.enable && !SampledLow(d, r.enable)) return;
    if (!SetClocked(d, r.clock)) return;
    for (int i = 0; i < r.bits; i++)
        Out(d, r.q + i * r.step, GetWithSetup(d, r.data + i));
}

// The bistable latches: enable 3 for data 1, 2, enable 6 for data 4, 5; Q on
// 7, 9, 11, 13 and Q-bar on 8, 10, 12, 14.
void bistable(ObjListNode *d)
{
    static const int data[4] = {1, 2, 4, 5};
    for (int i = 0; i < 4; i++) {
        int q = 7 + 2 * i;
        NodeState v = HeldLow(d, q);
        if (Cur(d, i < 2 ? 3 : 6)) v = Level(Cur(d, data[i]));
        Out(d, q, v);
        Out(d, q + 1, Inv[v]);
    }
}

// An addressable latch section: outputs top - k for address k (count of
// them); clear pin 1 and enable pin 2 choose memory, latch, clear or
// demultiplexer mode.
void addressable(ObjListNode *d, int top, int count, int address, int dataPin)
{
    bool clear = !Cur(d, 1), enabled = !Cur(d, 2);
    for (int k = 0; k < count; k++)
        Out(d, top - k, clear ? Low : HeldLow(d, top - k));
    if (enabled && address < count) Out(d, top - address, GetWithSetup(d, dataPin));
}

} // namespace

void SimLS174(ObjListNode *d)
{
    dRegister(d, {1, 8, 0, 2, 9, 1, 6, true});
}
void SimLS273(ObjListNode *d)
{
    dRegister(d, {2, 1, 0, 3, 11, 1, 8, true});
}
void SimLS377(ObjListNode *d)
{
    dRegister(d, {2, 0, 1, 3, 11, 1, 8, true});
}
void SimLS378(ObjListNode *d)
{
    dRegister(d, {1, 0, 8, 2, 9, 1, 6, true});
}
void SimQuadFlop(ObjListNode *d)
{
    dRegister(d, {9, 0, 0, 1, 5, 1, 4, false});
}

void SimLS175(ObjListNode *d)
{
    dRegister(d, {2, 1, 0, 3, 7, 2, 4, true});
    for (int q = 7; q <= 13; q += 2)
        Out(d, q + 1, Inv[PinValue(NodeRing.NewState, d, q)]);
}

void SimLS75(ObjListNode *d)
{
    bistable(d);
}
void SimLS375(ObjListNode *d)
{
    bistable(d);
}

void SimLS259(ObjListNode *d)
{
    addressable(d, 14, 8, SampledCode(d, {3, 4, 5}), 6);
}

void SimLS256(ObjListNode *d)
{
    int address = SampledCode(d, {3, 4});
    addressable(d, 10, 4, address, 5);
    addressable(d, 14, 4, address, 6);
}

// Four bits kept in state words 53..50 (for data pins 5..8), so that they
// survive while the outputs are off.
void SimLS173(ObjListNode *d)
{
    NodeState bit[4];
    bool load = SampledLow(d, 2) && SampledLow(d, 3) && SetClocked(d, 4);
    for (int i = 0; i < 4; i++) {
        if (!Cur(d, 1))
            bit[i] = Low;
        else if (load)
            bit[i] = GetWithSetup(d, 5 + i);
        else
            bit[i] = StateWord(d, 53 - i);
    }
    bool enabled = !Cur(d, 9) && !Cur(d, 10);
    for (int i = 0; i < 4; i++) {
        if (enabled) Out(d, 11 + i, bit[i]);
        SetWord(d, 53 - i, bit[i]);
    }
}
