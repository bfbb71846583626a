// Flip-flops: the dual D flip-flop and the dual J-K flip-flops with their
// clock edges, presets and clears; each bit lives in its Q output in the ring.
#include "digital/logic.h"
#include "digital/pinio.h"

namespace {

/* ---------------------------------------------------------------------------
 * J-K flip-flops with sampled inputs
 * ------------------------------------------------------------------------- */

// The pins of one J-K flip-flop; preset or clear 0 when the part has none.
struct JKPins {
    int j, k, clock, preset, clear, q, qbar;
};

// Q after a clock edge from sampled J and K and the held Q.
NodeState jKNext(const ObjListNode *d, const JKPins &p, NodeState held)
{
    NodeState j = GetWithSetup(d, p.j), k = GetWithSetup(d, p.k);
    if (j == High && k == High) return Inv[held];
    if (j == Low && k == High) return Low;
    if (j == High && k == Low) return High;
    return held;
}

bool edge(const ObjListNode *d, int pin, bool rising)
{
    return rising ? SetClocked(d, pin) : SetHLClocked(d, pin);
}

// A J-K flip-flop with both preset and clear (sampled), held with Low start.
void jKFull(ObjListNode *d, const JKPins &p, bool rising)
{
    NodeState q = HeldLow(d, p.q);
    bool pre = SampledLow(d, p.preset), clr = SampledLow(d, p.clear);
    if (pre && clr) {
        Out(d, p.q, High);
        Out(d, p.qbar, High);
        return;
    }
    if (pre || clr)
        q = Level(pre);
    else if (edge(d, p.clock, rising))
        q = jKNext(d, p, q);
    Out(d, p.q, q);
    Out(d, p.qbar, Inv[q]);
}

const JKPins kJKFull[2] = {{1, 2, 3, 4, 5, 11, 12}, {6, 7, 8, 9, 10, 13, 14}};

void dualJKFull(ObjListNode *d, bool rising)
{
    for (const JKPins &p : kJKFull)
        jKFull(d, p, rising);
}

// The J-K flip-flops with only a clear (or only a preset) on pins 4 and 8:
// while pin 4 samples Unknown both Q outputs start Low, else they are held;
// the control exactly Low forces Q to the control's level.
const JKPins kJKHalf[2] = {{1, 2, 3, 4, 4, 9, 10}, {5, 6, 7, 8, 8, 11, 12}};

void dualJKHalf(ObjListNode *d, bool rising, NodeState forced)
{
    bool lowStart = GetWithSetup(d, 4) == Unknown;
    for (const JKPins &p : kJKHalf) {
        NodeState q = lowStart ? Low : Held(d, p.q);
        if (SampledLow(d, p.clear))
            q = forced;
        else if (edge(d, p.clock, rising))
            q = jKNext(d, p, q);
        Out(d, p.q, q);
        Out(d, p.qbar, Inv[q]);
    }
}

/* ---------------------------------------------------------------------------
 * Asynchronous preset and clear read as current values
 * ------------------------------------------------------------------------- */

// Preset and clear of the 74 and 109 types: true when one of them is active
// (and then the outputs are written), false when both are inactive.
bool presetClear(ObjListNode *d, int preset, int clear, int q, int qbar)
{
    bool pre = !Cur(d, preset), clr = !Cur(d, clear);
    if (pre && clr) {
        Out(d, q, High);
        Out(d, qbar, High);
    } else if (pre || clr) {
        OutLevel(d, q, pre);
        OutLevel(d, qbar, clr);
    }
    return pre || clr;
}

// An input read as a current value now and one tick before: High, Low, or
// Unknown when it changed within the setup tick.
NodeState steady(const ObjListNode *d, int pin)
{
    bool now = Cur(d, pin);
    return now == PrevCur(d, pin) ? Level(now) : Unknown;
}

struct DPins {
    int clock, data, preset, clear, q, qbar;
};
const DPins kD74[2] = {{1, 2, 3, 4, 9, 10}, {5, 6, 7, 8, 11, 12}};

struct JKBarPins {
    int clock, preset, clear, j, kbar, q, qbar;
};
const JKBarPins kJK109[2] = {{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}};

} // namespace

void SimLS112(ObjListNode *d)
{
    dualJKFull(d, false);
}
void SimLS76(ObjListNode *d)
{
    dualJKFull(d, true);
}
void SimLS73(ObjListNode *d)
{
    dualJKHalf(d, false, Low);
}
void SimLS107(ObjListNode *d)
{
    dualJKHalf(d, true, Low);
}
void SimLS113(ObjListNode *d)
{
    dualJKHalf(d, false, High);
}

void SimFlipFlop74(ObjListNode *d)
{
    for (const DPins &p : kD74) {
        Out(d, p.q, Held(d, p.q));
        Out(d, p.qbar, Held(d, p.qbar));
    }
    for (const DPins &p : kD74) {
        if (presetClear(d, p.preset, p.clear, p.q, p.qbar) || !SetClocked(d, p.clock)) continue;
        NodeState v = steady(d, p.data);
        Out(d, p.q, v);
        Out(d, p.qbar, Inv[v]);
    }
}

void SimJK109(ObjListNode *d)
{
    for (const JKBarPins &p : kJK109) {
        Out(d, p.q, Held(d, p.q));
        Out(d, p.qbar, Held(d, p.qbar));
    }
    for (const JKBarPins &p : kJK109) {
        bool pre = !Cur(d, p.preset), clr = !Cur(d, p.clear);
        if (pre && clr) {
            Out(d, p.q, High);
            Out(d, p.qbar, High);
            continue;
        }
        NodeState q = Held(d, p.q);
        if (pre || clr) {
            q = Level(pre);
        } else if (SetClocked(d, p.clock)) {
            NodeState j = steady(d, p.j), kbar = steady(d, p.kbar);
            if (j == High && kbar == Low)
                q = Raw(d, p.qbar);
            else if (j == Low && kbar == Low)
                q = Low;
            else if (j == High && kbar == High)
                q = High;
        }
        Out(d, p.q, q);
        Out(d, p.qbar, Inv[q]);
    }
}
