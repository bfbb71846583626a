// Three-state buffers, bus transceivers and the octal latch and register whose
// disabled outputs carry their stored value in its Off form.
#include "digital/logic.h"
#include "digital/pinio.h"

namespace {

// Copies count raw inputs (from, from + step, ...) through a state table to
// outputs to, to + 1, ... when enabled; a disabled group is not written and
// floats at the tick's preset.
void group(ObjListNode *d, bool enabled, int from, int step, int to, int count,
           const NodeState *table)
{
    if (!enabled) return;
    for (int i = 0; i < count; i++)
        Out(d, to + i, table[Raw(d, from + i * step)]);
}

bool rawLow(const ObjListNode *d, int pin)
{
    return Raw(d, pin) == Low;
}
bool rawHigh(const ObjListNode *d, int pin)
{
    return Raw(d, pin) == High;
}

// The raw identity, passing the Off states on unchanged.
const NodeState kPass[5] = {Low, High, Unknown, OffLow, OffHigh};

// The four-buffer transceivers: A pins 2..5, B pins 7..10 (pin 10 from pin 5
// and so on); A to B enabled by pin 1 exactly Low, B to A by pin 6 exactly
// High; an Unknown input gives the stated level.
void transceiver(ObjListNode *d, const NodeState *table, NodeState unknown)
{
    NodeState a[4], b[4];
    for (int i = 0; i < 4; i++) {
        a[i] = Raw(d, 2 + i);
        b[i] = Raw(d, 7 + i);
    }
    auto drive = [&](int pin, NodeState in) { Out(d, pin, in == Unknown ? unknown : table[in]); };
    if (rawLow(d, 1))
        for (int i = 0; i < 4; i++)
            drive(7 + i, a[i]);
    if (rawHigh(d, 6))
        for (int i = 0; i < 4; i++)
            drive(2 + i, b[i]);
}

// Octal latch and register, outputs 9..16 from data 1..8: stored value taken
// in, or kept from the previous output row through DeTSReg; Off form while
// the output enable (pin 17) is not Low.
void registeredOctal(ObjListNode *d, bool edgeLoad, bool transparent)
{
    bool off = Cur(d, 17);
    for (int k = 1; k <= 8; k++) {
        NodeState q;
        if (edgeLoad)
            q = GetWithSetup(d, k);
        else if (transparent)
            q = Raw(d, k);
        else
            q = DeTSReg[Held(d, k + 8)];
        Out(d, k + 8, off ? TSReg[q] : q);
    }
}

} // namespace

void Sim240(ObjListNode *d)
{
    group(d, rawLow(d, 17), 1, 1, 9, 4, Inv);
    group(d, rawLow(d, 18), 5, 1, 13, 4, Inv);
}

void Sim241(ObjListNode *d)
{
    group(d, rawLow(d, 17), 1, 1, 9, 4, NoInv);
    group(d, rawHigh(d, 18), 5, 1, 13, 4, NoInv);
}

void SimLS244(ObjListNode *d)
{
    group(d, rawLow(d, 17), 1, 1, 9, 4, kPass);
    group(d, rawLow(d, 18), 5, 1, 13, 4, kPass);
}

void SimQuad3State(ObjListNode *d)
{
    group(d, rawLow(d, 9), 1, 1, 5, 4, kPass);
}

void SimLS125(ObjListNode *d)
{
    for (int i = 0; i < 4; i++)
        group(d, rawLow(d, 1 + 2 * i), 2 + 2 * i, 2, 9 + i, 1, kPass);
}

void SimLS126(ObjListNode *d)
{
    for (int i = 0; i < 4; i++)
        group(d, rawHigh(d, 1 + 2 * i), 2 + 2 * i, 2, 9 + i, 1, kPass);
}

void Sim245(ObjListNode *d)
{
    if (!rawLow(d, 17)) return;
    if (!rawLow(d, 18))
        group(d, true, 1, 1, 9, 8, NoInv);
    else
        group(d, true, 9, 1, 1, 8, NoInv);
}

void SimLS242(ObjListNode *d)
{
    transceiver(d, Inv, Low);
}
void SimLS243(ObjListNode *d)
{
    transceiver(d, kPass, High);
}

void Sim374(ObjListNode *d)
{
    registeredOctal(d, SetClocked(d, 18), false);
}

void Sim373(ObjListNode *d)
{
    registeredOctal(d, SetHLClocked(d, 18), Cur(d, 18));
}
