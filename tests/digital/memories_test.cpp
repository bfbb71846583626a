// Memories and seven-segment drivers: RAM write and read at the top address,
// Unknown address and select pins, PROM reads, and the drivers' segment codes,
// lamp test and ripple blanking in both output polarities.
#include "rig.h"

namespace {

class MemoryTest : public DigitalTest {};

void PutAddress(Chip &ram, int address)
{
    for (int bit = 0; bit < 10; bit++)
        ram.Set({{10 - bit, Level((address >> bit) & 1)}});
}

TEST_F(MemoryTest, RamWritesAndReadsTheTopAddress)
{
    Chip ram(79, 20);
    Chip bus(143, 18); // a buffer drives the data pins while writing
    for (int k = 0; k < 8; k++)
        Join(bus.d, 9 + k, ram.d, 11 + k);
    Reset();
    PutAddress(ram, 1023);
    ram.Set({{19, L}, {20, L}});
    bus.Set({{17, L}, {18, L}});
    const int value = 0xA5;
    for (int bit = 0; bit < 8; bit++)
        bus.Set({{8 - bit, Level((value >> bit) & 1)}});
    bus.Tick(3);
    EXPECT_EQ(ram.d->memory[1023], 0xA5);
    bus.Set({{17, H}, {18, H}}); // the buffer lets go
    ram.Set({{20, H}});
    bus.Tick(2);
    const NodeState want[8] = {H, L, H, L, L, H, L, H}; // pins 11..18
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(ram.Q(11 + k), want[k]) << "pin " << 11 + k;
    // Contents survive a reset.
    Reset();
    ram.Tick(2);
    EXPECT_EQ(ram.Number(18, 11), 0xA5);
}

TEST_F(MemoryTest, RamReadsUnknownAddressBitsAsZeroAndIsDeselectedByUnknown)
{
    Chip ram(79, 20);
    ram.d->memory[0] = 0x0F;
    ram.d->memory[1] = 0x3C;
    Reset();
    ram.Set({{19, L}, {20, H}});
    PutAddress(ram, 1);
    ram.in.Release(ram.d, 10); // address bit 0 unconnected
    ram.Tick(2);
    EXPECT_EQ(ram.Number(18, 11), 0x0F);
    ram.Set({{10, H}});
    ram.Tick(2);
    EXPECT_EQ(ram.Number(18, 11), 0x3C);
    ram.in.Release(ram.d, 19); // chip select unconnected: deselected
    ram.Tick();
    EXPECT_EQ(ram.Q(11), U);
    ram.Set({{19, L}, {20, U}}); // read/write neither: nothing
    ram.Tick(2);
    EXPECT_EQ(ram.Q(11), U);
    EXPECT_EQ(ram.d->memory[1], 0x3C);
}

TEST_F(MemoryTest, PromReadsItsBytes)
{
    Chip prom(80, 14);
    prom.d->memory[31] = 0x81;
    Reset();
    prom.Set({{1, L}, {2, H}, {3, H}, {4, H}, {5, H}, {6, H}});
    prom.Tick(2);
    EXPECT_EQ(prom.Number(14, 7), 0x81);
    prom.Set({{1, H}});
    prom.Tick();
    EXPECT_EQ(prom.Q(7), U);
}

// The segments a..g as a bit mask from the driver's pins (a 13 .. g 7): lit
// is Low for the active-Low drivers and High for the others.
int Lit(const Chip &c, bool activeHigh)
{
    int mask = 0;
    for (int s = 0; s < 7; s++)
        if (c.Q(13 - s) == (activeHigh ? H : L)) mask |= 1 << s;
    return mask;
}

void PutCode(Chip &c, int code)
{
    for (int bit = 0; bit < 4; bit++)
        c.Set({{4 - bit, Level((code >> bit) & 1)}});
}

TEST_F(MemoryTest, SevenSegmentDriversLightTheirCodes)
{
    enum { a = 1, b = 2, c = 4, d = 8, e = 16, f = 32, g = 64 };
    const int plain[16] = {a | b | c | d | e | f,
                           b | c,
                           a | b | d | e | g,
                           a | b | c | d | g,
                           b | c | f | g,
                           a | c | d | f | g,
                           c | d | e | f | g,
                           a | b | c,
                           127,
                           a | b | c | f | g,
                           d | e | g,
                           c | d | g,
                           b | f | g,
                           a | d | f | g,
                           d | e | f | g,
                           0};
    struct Driver {
        int16_t type;
        bool activeHigh, tails;
    };
    for (Driver drv : {Driver{187, false, false}, Driver{188, true, false}, Driver{189, true, true},
                       Driver{190, false, true}}) {
        Chip dec(drv.type, 14);
        Reset();
        dec.Set({{5, H}, {6, H}, {14, H}});
        for (int code = 0; code < 16; code++) {
            PutCode(dec, code);
            dec.Tick();
            int want = plain[code];
            if (drv.tails && code == 6) want |= a;
            if (drv.tails && code == 9) want |= d;
            EXPECT_EQ(Lit(dec, drv.activeHigh), want) << drv.type << " code " << code;
            for (int s = 0; s < 7 && !drv.activeHigh; s++)
                if (!((want >> s) & 1)) {
                    EXPECT_EQ(dec.Q(13 - s), U) << "unlit segments float";
                }
        }
        dec.Set({{5, L}});
        dec.Tick();
        EXPECT_EQ(Lit(dec, drv.activeHigh), 127) << drv.type << " lamp test";
    }
}

TEST_F(MemoryTest, BlankingAndRippleBlanking)
{
    Chip d47(187, 14);
    Chip d48(188, 14);
    Reset();
    for (Chip *c : {&d47, &d48}) {
        c->Set({{5, H}, {6, H}, {14, L}});
        PutCode(*c, 8);
    }
    d47.Tick();
    EXPECT_EQ(d47.Q(13), U); // blanked: the active-Low outputs float
    EXPECT_EQ(d48.Q(13), L); // the active-High ones are driven Low
    for (Chip *c : {&d47, &d48}) {
        c->in.Release(c->d, 14);
        c->Set({{6, L}});
        PutCode(*c, 0);
    }
    d47.Tick();
    EXPECT_EQ(d47.Q(14), L); // ripple-blanking output
    EXPECT_EQ(d47.Q(13), U);
    d47.Set({{6, H}});
    d47.Tick(2);
    EXPECT_EQ(Lit(d47, false), 63); // the 0 shows with RBI High
}

} // namespace
