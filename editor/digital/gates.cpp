// Gates, decoders and multiplexers: combinational models that read current
// values and write every output in every tick (three-state selectors excepted).
#include "digital/logic.h"
#include "digital/pinio.h"

namespace {

enum GateKind { gAnd, gOr, gNand, gNor, gXor };

// A gate with inputs 1..n and its output on pin n + 1.
void gate(ObjListNode *d, int n, GateKind kind)
{
    int high = 0;
    for (int pin = 1; pin <= n; pin++)
        high += Cur(d, pin);
    bool out = false;
    switch (kind) {
    case gAnd: out = high == n; break;
    case gOr: out = high > 0; break;
    case gNand: out = high < n; break;
    case gNor: out = high == 0; break;
    case gXor: out = high == 1; break;
    }
    OutLevel(d, n + 1, out);
}

/* ---------------------------------------------------------------------------
 * Decoders
 * ------------------------------------------------------------------------- */

// One decoder section: every output High, then output k (pin top - k) Low
// when the section is enabled and k is one of its outputs.
void decode(ObjListNode *d, int top, int outputs, int code, bool enabled)
{
    for (int k = 0; k < outputs; k++)
        Out(d, top - k, High);
    if (enabled && code < outputs) Out(d, top - code, Low);
}

/* ---------------------------------------------------------------------------
 * Selectors
 * ------------------------------------------------------------------------- */

// What a disabled selector output does.
enum Disabled { dLow, dHigh, dFloat };

// Drives one selector output: the selected value (inverted when asked) while
// enabled, else the disabled level or nothing.
void select(ObjListNode *d, int pin, bool enabled, bool value, bool invert, Disabled off)
{
    if (enabled)
        OutLevel(d, pin, value != invert);
    else if (off != dFloat)
        OutLevel(d, pin, off == dHigh);
}

// The dual 4-to-1 selectors: shared selects 6 (bit 0) and 5, section 1 data
// Ck = pin 4 - k with strobe 11 and output 13, section 2 Ck = pin 10 - k with
// strobe 12 and output 14.
void dualFour(ObjListNode *d, bool invert, Disabled off)
{
    int k = CurCode(d, {6, 5});
    select(d, 13, !Cur(d, 11), Cur(d, 4 - k), invert, off);
    select(d, 14, !Cur(d, 12), Cur(d, 10 - k), invert, off);
}

// The quad 2-to-1 selectors: select 1, enable 10 Low, outputs 11..14 from
// pins 3, 5, 7, 9 (select Low) or 2, 4, 6, 8 (select High).
void quadTwo(ObjListNode *d, bool invert, Disabled off)
{
    bool enabled = !Cur(d, 10);
    int from = Cur(d, 1) ? 2 : 3;
    for (int i = 0; i < 4; i++)
        select(d, 11 + i, enabled, Cur(d, from + 2 * i), invert, off);
}

} // namespace

/* ---------------------------------------------------------------------------
 * Gates
 * ------------------------------------------------------------------------- */

void SimAnd(ObjListNode *d)
{
    gate(d, 2, gAnd);
}
void SimOr(ObjListNode *d)
{
    gate(d, 2, gOr);
}
void SimNand(ObjListNode *d)
{
    gate(d, 2, gNand);
}
void SimNor(ObjListNode *d)
{
    gate(d, 2, gNor);
}
void SimInverter(ObjListNode *d)
{
    gate(d, 1, gNand);
}
void SimNand10(ObjListNode *d)
{
    gate(d, 3, gNand);
}
void SimAnd11(ObjListNode *d)
{
    gate(d, 3, gAnd);
}
void SimXor(ObjListNode *d)
{
    gate(d, 2, gXor);
}
void SimNand20(ObjListNode *d)
{
    gate(d, 4, gNand);
}
void SimAnd21(ObjListNode *d)
{
    gate(d, 4, gAnd);
}
void SimBuffer(ObjListNode *d)
{
    gate(d, 1, gAnd);
}
void SimNor4(ObjListNode *d)
{
    gate(d, 4, gNor);
}
void SimOr4(ObjListNode *d)
{
    gate(d, 4, gOr);
}
void SimNor3(ObjListNode *d)
{
    gate(d, 3, gNor);
}
void SimOr3(ObjListNode *d)
{
    gate(d, 3, gOr);
}
void SimLS133(ObjListNode *d)
{
    gate(d, 13, gNand);
}

/* ---------------------------------------------------------------------------
 * Decoders
 * ------------------------------------------------------------------------- */

void SimDecoder138(ObjListNode *d)
{
    bool enabled = Cur(d, 4) && !Cur(d, 5) && !Cur(d, 6);
    decode(d, 14, 8, CurCode(d, {3, 2, 1}), enabled);
}

void SimLS154(ObjListNode *d)
{
    decode(d, 22, 16, CurCode(d, {6, 5, 4, 3}), !Cur(d, 1) && !Cur(d, 2));
}

void SimLS42(ObjListNode *d)
{
    decode(d, 14, 10, CurCode(d, {4, 3, 2, 1}), true);
}

void SimLS139(ObjListNode *d)
{
    decode(d, 10, 4, CurCode(d, {2, 1}), !Cur(d, 3));
    decode(d, 14, 4, CurCode(d, {5, 4}), !Cur(d, 6));
}

void SimLS155(ObjListNode *d)
{
    int code = CurCode(d, {4, 3});
    decode(d, 10, 4, code, Cur(d, 1) && !Cur(d, 2));
    decode(d, 14, 4, code, !Cur(d, 5) && !Cur(d, 6));
}

/* ---------------------------------------------------------------------------
 * Multiplexers
 * ------------------------------------------------------------------------- */

void SimMux151(ObjListNode *d)
{
    if (Cur(d, 9)) {
        Out(d, 13, Low);
        Out(d, 14, High);
        return;
    }
    bool v = Cur(d, 8 - CurCode(d, {12, 11, 10}));
    OutLevel(d, 13, v);
    OutLevel(d, 14, !v);
}

void SimLS251(ObjListNode *d)
{
    if (Cur(d, 12)) return;
    bool v = Cur(d, 8 - CurCode(d, {11, 10, 9}));
    OutLevel(d, 14, v);
    OutLevel(d, 13, !v);
}

void SimLS153(ObjListNode *d)
{
    dualFour(d, false, dLow);
}
void SimLS253(ObjListNode *d)
{
    dualFour(d, false, dFloat);
}
void SimLS352(ObjListNode *d)
{
    dualFour(d, true, dHigh);
}
void SimLS353(ObjListNode *d)
{
    dualFour(d, true, dFloat);
}
void SimLS157(ObjListNode *d)
{
    quadTwo(d, false, dLow);
}
void SimLS158(ObjListNode *d)
{
    quadTwo(d, true, dHigh);
}
void SimLS257(ObjListNode *d)
{
    quadTwo(d, false, dFloat);
}
void SimLS258(ObjListNode *d)
{
    quadTwo(d, true, dFloat);
}

void SimCD4512(ObjListNode *d)
{
    if (Cur(d, 12))
        Out(d, 14, Unknown);
    else if (Cur(d, 13))
        Out(d, 14, Low);
    else
        Out(d, 14, Raw(d, 8 - CurCode(d, {11, 10, 9})));
}
