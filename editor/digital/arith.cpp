// Adders, arithmetic logic unit, look-ahead carry, comparator and parity:
// combinational models that read current values and write every output.
#include "digital/logic.h"
#include "digital/pinio.h"

namespace {

// The two four-bit operands of the adders and the comparator: A on pins 4..1,
// B on pins 8..5 (bit 0 first).
int operandA(const ObjListNode *d)
{
    return CurCode(d, {4, 3, 2, 1});
}
int operandB(const ObjListNode *d)
{
    return CurCode(d, {8, 7, 6, 5});
}

// Four-bit full adder: sum bit 0..3 on pins 13..10, carry out on pin 14.
void adder(ObjListNode *d)
{
    int s = operandA(d) + operandB(d) + Cur(d, 9);
    OutLevel(d, 14, s > 15);
    StoreData(d, 13, 10, s & 15);
}

} // namespace

void SimLS83(ObjListNode *d)
{
    adder(d);
}
void SimLS283(ObjListNode *d)
{
    adder(d);
}

void SimLS85(ObjListNode *d)
{
    int a = operandA(d), b = operandB(d);
    bool lt = a<b, eq = false, gt = a> b;
    if (a == b) {
        bool inLt = Cur(d, 9), inEq = Cur(d, 10), inGt = Cur(d, 11);
        if (inEq)
            eq = true;
        else if (inLt != inGt)
            lt = inLt, gt = inGt;
        else if (!inLt)
            lt = gt = true;
    }
    OutLevel(d, 12, lt);
    OutLevel(d, 13, eq);
    OutLevel(d, 14, gt);
}

// The equations of the four-bit ALU over its select, mode and carry inputs.
void SimLS181(ObjListNode *d)
{
    bool s0 = Cur(d, 4), s1 = Cur(d, 3), s2 = Cur(d, 2), s3 = Cur(d, 1);
    bool cn = Cur(d, 13), n = !Cur(d, 14);
    bool x[4], y[4];
    for (int i = 0; i < 4; i++) {
        bool a = Cur(d, 8 - i), b = Cur(d, 12 - i);
        x[i] = !(a || (b && s0) || (!b && s1));
        y[i] = !((a && !b && s2) || (a && b && s3));
    }
    bool c[4];
    c[0] = !(n && cn);
    c[1] = !((n && x[0]) || (n && y[0] && cn));
    c[2] = !((n && x[1]) || (n && x[0] && y[1]) || (n && y[1] && y[0] && cn));
    c[3] = !((n && x[2]) || (n && x[1] && y[2]) || (n && x[0] && y[2] && y[1]) ||
             (n && y[2] && y[1] && y[0] && cn));
    bool all = true;
    for (int i = 0; i < 4; i++) {
        bool f = x[i] ^ y[i] ^ c[i];
        all = all && f;
        OutLevel(d, 22 - i, f);
    }
    bool g = !((x[0] && y[1] && y[2] && y[3]) || (x[1] && y[2] && y[3]) || (x[2] && y[3]) || x[3]);
    OutLevel(d, 16, all);
    OutLevel(d, 18, !(y[0] && y[1] && y[2] && y[3]));
    OutLevel(d, 17, g);
    OutLevel(d, 15, !(!(cn && y[0] && y[1] && y[2] && y[3]) && g));
}

void SimLS182(ObjListNode *d)
{
    bool p0 = Cur(d, 7), p1 = Cur(d, 5), p2 = Cur(d, 3), p3 = Cur(d, 1);
    bool g0 = Cur(d, 8), g1 = Cur(d, 6), g2 = Cur(d, 4), g3 = Cur(d, 2);
    bool cn = Cur(d, 9);
    OutLevel(d, 14, !g0 || (!p0 && cn));
    OutLevel(d, 13, !g1 || (!g0 && !p1) || (!p0 && !p1 && cn));
    OutLevel(d, 12, !g2 || (!g1 && !p2) || (!g0 && !p1 && !p2) || (!p0 && !p1 && !p2 && cn));
    OutLevel(d, 10, p0 && p1 && p2 && p3);
    OutLevel(d, 11, g3 && (g2 || p3) && (g1 || p2 || p3) && (g0 || p1 || p2 || p3));
}

void SimLS280(ObjListNode *d)
{
    int high = 0;
    for (int pin = 1; pin <= 9; pin++)
        high += Cur(d, pin);
    OutLevel(d, 10, high % 2 == 0);
    OutLevel(d, 11, high % 2 == 1);
}
