// Counters: synchronous presettable and up/down counters that keep their count
// in a state word, ripple counters built from their own outputs, CMOS counters.
#include "digital/logic.h"
#include "digital/pinio.h"

namespace {

// Counting up and down with a maximum, as the up/down counters count: the
// maximum wraps to 0 and any other count goes one up, so a decade counter
// loaded above 9 counts on to 16, which its four outputs show as 0 and the
// next read of the word takes as 0; 0 wraps to the maximum.
int countUp(int count, int maximum)
{
    return count == maximum ? 0 : count + 1;
}
int countDown(int count, int maximum)
{
    return count == 0 ? maximum : count - 1;
}

/* ---------------------------------------------------------------------------
 * Synchronous counters with one clock: count in word 30
 * ------------------------------------------------------------------------- */

// The presettable counters: ENP 1, ENT 2, clock 3, RCO 10, QD..QA 11..14;
// data A..D on pins a, a - 1, ..., LOAD on pin load, CLEAR on pin 9.
struct SyncCounter {
    int load, dataA, maximum;
    bool syncClear;
};

void presettable(ObjListNode *d, const SyncCounter &c)
{
    int count = Word(d, 30, 0, 15);
    bool edge = SetClocked(d, 3);
    bool clear = c.syncClear ? edge && SampledLow(d, 9) : !Cur(d, 9);
    if (clear)
        count = 0;
    else if (edge && SampledLow(d, c.load))
        count = GetAddress(d, c.dataA, c.dataA - 3);
    else if (edge && SampledHigh(d, 1) && SampledHigh(d, 2) && SampledHigh(d, c.load))
        count = count >= c.maximum ? 0 : count + 1; // a loaded 12 counts to 0
    StoreData(d, 14, 11, count);
    OutLevel(d, 10, count == c.maximum && SampledHigh(d, 2));
    SetWord(d, 30, count);
}

/* ---------------------------------------------------------------------------
 * Up/down counters: count in word 50
 * ------------------------------------------------------------------------- */

// The single-clock up/down counters: CTEN 1, clock 2, LOAD 3, D/U 4, data
// A..D on 8..5, RCO 9, MAX/MIN 10, QD..QA 11..14.
void upDownOneClock(ObjListNode *d, int maximum)
{
    int count = Word(d, 50, 0, 15);
    bool up = SampledLow(d, 4), down = SampledHigh(d, 4);
    if (SampledLow(d, 3))
        count = GetAddress(d, 8, 5);
    else if (SampledHigh(d, 3) && SampledLow(d, 1) && SetClocked(d, 2))
        count = up ? countUp(count, maximum) : down ? countDown(count, maximum) : count;
    bool limit = (count == maximum && up) || (count == 0 && down);
    OutLevel(d, 10, limit);
    OutLevel(d, 9, !(limit && !Cur(d, 2) && SampledLow(d, 1)));
    StoreData(d, 14, 11, count);
    SetWord(d, 50, count);
}

// The two-clock up/down counters: UP 1, DOWN 2, LOAD 3, CLEAR 4, data A..D
// on 8..5, CARRY 9, BORROW 10, QD..QA 11..14; next is the count after an
// up edge.
void upDownTwoClocks(ObjListNode *d, int maximum, int (*next)(int))
{
    int count = Word(d, 50, 0, 15);
    if (Cur(d, 4))
        count = 0;
    else if (SampledLow(d, 3))
        count = GetAddress(d, 8, 5);
    else if (SampledHigh(d, 3) && SetClocked(d, 1))
        count = next(count);
    else if (SampledHigh(d, 3) && SetClocked(d, 2))
        count = countDown(count, maximum);
    bool carry = maximum == 9 ? count >= 9 && count % 2 == 1 : count == 15;
    OutLevel(d, 9, !(carry && !Cur(d, 1)));
    OutLevel(d, 10, !(count == 0 && !Cur(d, 2)));
    StoreData(d, 14, 11, count);
    SetWord(d, 50, count);
}

// The decade counter's up step, invalid states included.
int decadeUp(int count)
{
    switch (count) {
    case 9: return 0;
    case 11: return 6;
    case 13: return 4;
    case 15: return 2;
    default: return count + 1;
    }
}

int binaryUp(int count)
{
    return countUp(count, 15);
}

// The up/down counters with three-state outputs: SCLR 1, CEP 2, CET 3, clock
// 4, U/D 5, LOAD 6, data A..D on 10..7, ACLR 11, OE 12, CCO 13, TC 14, Q3..Q0
// on 15..18.
void upDownThreeState(ObjListNode *d, int maximum)
{
    int count = Word(d, 50, 0, 15);
    bool up = SampledHigh(d, 5), down = SampledLow(d, 5);
    if (!Cur(d, 11)) {
        count = 0;
    } else if (SetClocked(d, 4)) {
        if (SampledLow(d, 1))
            count = 0;
        else if (SampledLow(d, 6))
            count = GetAddress(d, 10, 7);
        else if (SampledHigh(d, 6) && SampledLow(d, 2) && SampledLow(d, 3))
            count = up ? countUp(count, maximum) : down ? countDown(count, maximum) : count;
    }
    bool tc = !(SampledLow(d, 3) && ((count == maximum && up) || (count == 0 && down)));
    OutLevel(d, 14, tc);
    OutLevel(d, 13, SampledHigh(d, 3) || SampledHigh(d, 2) || Cur(d, 4) || tc);
    if (!Cur(d, 12)) StoreData(d, 18, 15, count);
    SetWord(d, 50, count);
}

/* ---------------------------------------------------------------------------
 * Ripple counters: each stage is its output, held with Low start
 * ------------------------------------------------------------------------- */

// Writes a stage (one of the four held in q[] from pin first) flipped.
void flip(ObjListNode *d, int first, const NodeState *q, int pin)
{
    Out(d, pin, Inv[q[pin - first]]);
}

// The divide-by-twelve and binary ripple counters: R0 1, 2; CKA 3, CKB 4;
// QD 5, QC 6, QB 7, QA 8.
void rippleFour(ObjListNode *d, bool twelve)
{
    NodeState q[4];
    TakeHeldLow(d, 5, 4, 1, q);
    if (Cur(d, 1) && Cur(d, 2)) {
        SetNewStates(d, 5, 8, Low);
        return;
    }
    if (SetHLClocked(d, 3)) {
        flip(d, 5, q, 8);
    } else if (twelve && SetHLClocked(d, 4)) {
        // The divide-by-six stage: QB and QC divide by three (QC QB going
        // 00, 01, 10), QD halves QC, so QD QC QB QA show 0 to 5, then 8 to 13.
        if (q[1] == High) {
            Out(d, 6, Low);
        } else if (q[2] == High) {
            Out(d, 7, Low);
            Out(d, 6, High);
        } else {
            Out(d, 7, High);
        }
    } else if (twelve && SetHLClocked(d, 6)) {
        flip(d, 5, q, 5);
    } else if (!twelve && SetHLClocked(d, 4)) {
        flip(d, 5, q, 7);
    } else if (!twelve && SetHLClocked(d, 7)) {
        flip(d, 5, q, 6);
    } else if (!twelve && SetHLClocked(d, 6)) {
        flip(d, 5, q, 5);
    }
}

// The decade ripple counter: R9 1, 2; R0 3, 4; CKA 5, CKB 6; QD 7, QC 8,
// QB 9, QA 10.
void decade(ObjListNode *d)
{
    NodeState q[4];
    TakeHeldLow(d, 7, 4, 1, q);
    if (SampledHigh(d, 1) && SampledHigh(d, 2)) {
        StoreData(d, 10, 7, 9);
        return;
    }
    if (Cur(d, 3) && Cur(d, 4)) {
        SetNewStates(d, 7, 10, Low);
        return;
    }
    NodeState qd = q[0];
    if (SetHLClocked(d, 5))
        flip(d, 7, q, 10);
    else if (qd == Low && SetHLClocked(d, 6))
        flip(d, 7, q, 9);
    else if (qd == Low && SetHLClocked(d, 9))
        flip(d, 7, q, 8);
    else if (qd == Low && SetHLClocked(d, 8))
        flip(d, 7, q, 7);
    else if (qd == High && SetHLClocked(d, 6))
        Out(d, 7, Low);
}

} // namespace

void SimLS161(ObjListNode *d)
{
    presettable(d, {8, 7, 15, false});
}
void SimLS160(ObjListNode *d)
{
    presettable(d, {4, 8, 9, false});
}
void SimLS162(ObjListNode *d)
{
    presettable(d, {4, 8, 9, true});
}
void SimLS163(ObjListNode *d)
{
    presettable(d, {4, 8, 15, true});
}

void SimCounter168(ObjListNode *d, int maximum)
{
    int count = Word(d, 30, 0, 15);
    bool up = SampledHigh(d, 9), down = SampledLow(d, 9);
    bool entLow = SampledLow(d, 2);
    if (!SampledHigh(d, 2) && (!SampledHigh(d, 1) || !SampledHigh(d, 8)) && SetClocked(d, 3)) {
        if (SampledLow(d, 8))
            count = GetAddress(d, 7, 4);
        else if (SampledHigh(d, 8) && entLow)
            count = up ? countUp(count, maximum) : down ? countDown(count, maximum) : count;
    }
    OutLevel(d, 10, !(entLow && ((count == maximum && up) || (count == 0 && down))));
    StoreData(d, 14, 11, count);
    SetWord(d, 30, count);
}

void SimLS190(ObjListNode *d)
{
    upDownOneClock(d, 9);
}
void SimLS191(ObjListNode *d)
{
    upDownOneClock(d, 15);
}
void SimLS192(ObjListNode *d)
{
    upDownTwoClocks(d, 9, decadeUp);
}
void SimLS193(ObjListNode *d)
{
    upDownTwoClocks(d, 15, binaryUp);
}
void SimLS568(ObjListNode *d)
{
    upDownThreeState(d, 9);
}
void SimLS569(ObjListNode *d)
{
    upDownThreeState(d, 15);
}

void SimLS197(ObjListNode *d)
{
    int count = Word(d, 50, 0, 15);
    if (!Cur(d, 1))
        count = 0;
    else if (SampledLow(d, 2))
        count = GetAddress(d, 8, 5);
    else if (SampledHigh(d, 2) && SetHLClocked(d, 3))
        count ^= 1;
    if (SetHLClocked(d, 4)) count = (count + 2) & 15;
    StoreData(d, 12, 9, count);
    SetWord(d, 50, count);
}

void SimLS90(ObjListNode *d)
{
    decade(d);
}
void SimLS290(ObjListNode *d)
{
    decade(d);
}
void SimLS92(ObjListNode *d)
{
    rippleFour(d, true);
}
void SimLS93(ObjListNode *d)
{
    rippleFour(d, false);
}
void SimLS293(ObjListNode *d)
{
    rippleFour(d, false);
}

/* ---------------------------------------------------------------------------
 * CMOS counters
 * ------------------------------------------------------------------------- */

// Divide-by-eight with decoded outputs: the position is one-hot in word 30
// (0 before the first count; a value that is not 0 or one bit of 1..128
// restarts from 0).
void SimCD4022(ObjListNode *d)
{
    int v = Word(d, 30, 0, 128);
    if (v & (v - 1)) v = 0;
    if (Cur(d, 3))
        v = 1;
    else if ((SetClocked(d, 2) && SampledLow(d, 1)) || (SetHLClocked(d, 1) && SampledHigh(d, 2)))
        v = v == 0 ? 2 : v >= 128 ? 1 : v * 2;
    SetNewStates(d, 5, 12, Low);
    OutLevel(d, 4, v <= 15);
    for (int k = 0; k < 8; k++)
        if (v == 1 << k) Out(d, 12 - k, High);
    SetWord(d, 30, v);
}

// Dual four-bit binary up counter, counts in words 30 and 31.
void SimCD4520(ObjListNode *d)
{
    for (int s = 0; s < 2; s++) {
        int clock = 1 + 3 * s, enable = 2 + 3 * s, reset = 3 + 3 * s, word = 30 + s;
        int count = Word(d, word, 0, 15);
        if (Cur(d, reset))
            count = 0;
        else if ((SetClocked(d, clock) && SampledHigh(d, enable)) ||
                 (SetHLClocked(d, enable) && SampledLow(d, clock)))
            count = (count + 1) & 15;
        StoreData(d, 10 + 4 * s, 7 + 4 * s, count);
        SetWord(d, word, count);
    }
}
