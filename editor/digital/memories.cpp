// Memories and seven-segment decoder drivers: the 1K x 8 RAM, the 32 x 8 PROM
// and the four BCD-to-seven-segment drivers.
#include "digital/logic.h"
#include "digital/pinio.h"

#include <cstdint>

namespace {

// Segments a..g as bits 0..6, and the pin of each (a 13 down to g 7).
enum : uint8_t { sa = 1, sb = 2, sc = 4, sd = 8, se = 16, sf = 32, sg = 64 };

// Lit segments of codes 0..15 on the drivers without tails.
const uint8_t kSegments[16] = {
    sa | sb | sc | sd | se | sf,
    sb | sc,
    sa | sb | sd | se | sg,
    sa | sb | sc | sd | sg,
    sb | sc | sf | sg,
    sa | sc | sd | sf | sg,
    sc | sd | se | sf | sg,
    sa | sb | sc,
    sa | sb | sc | sd | se | sf | sg,
    sa | sb | sc | sf | sg,
    sd | se | sg,
    sc | sd | sg,
    sb | sf | sg,
    sa | sd | sf | sg,
    sd | se | sf | sg,
    0,
};

int segmentPin(int segment)
{
    return 13 - segment;
}

} // namespace

void SimRAM1K(ObjListNode *d)
{
    if (Cur(d, 19) || !d->memory) return;
    int address = GetAddress(d, 10, 1);
    NodeState rw = GetWithSetup(d, 20);
    if (rw == High)
        StoreData(d, 18, 11, d->memory[address]);
    else if (rw == Low)
        d->memory[address] = (uint8_t)GetAddress(d, 18, 11);
}

void SimPROM32(ObjListNode *d)
{
    if (Cur(d, 1) || !d->memory) return;
    StoreData(d, 14, 7, d->memory[GetAddress(d, 6, 2)]);
}

void Sim7segDriver(ObjListNode *d, int variant)
{
    bool activeHigh = variant == 48 || variant == 248;
    NodeState lit = activeHigh ? High : Low;
    if (activeHigh) SetNewStates(d, 7, 13, Low);
    if (!Cur(d, 14)) return;
    unsigned segments;
    if (!Cur(d, 5)) {
        segments = 127;
    } else {
        int code = CurCode(d, {4, 3, 2, 1});
        if (!Cur(d, 6) && code == 0) {
            Out(d, 14, Low);
            return;
        }
        segments = kSegments[code];
        bool tails = variant == 247 || variant == 248;
        if (tails && code == 6) segments |= sa;
        if (tails && code == 9) segments |= sd;
    }
    for (int s = 0; s < 7; s++)
        if (segments & (1u << s)) Out(d, segmentPin(s), lit);
}
