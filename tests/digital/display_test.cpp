// Display models: LEDs drawn only on change and kept through a repaint, the
// hexadecimal and ASCII displays, the opto-isolator, latched generic displays,
// seven-segment displays lit by the decoder drivers, sound devices, and
// drawings shorter than the shapes a model skips.
#include "rig.h"

#include "digital/drawdev.h"
#include "digital/logic.h"
#include "digital/simctl.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

#include <cstring>
#include <string>

namespace {

/* ---------------------------------------------------------------------------
 * On the sheet
 * ------------------------------------------------------------------------- */

class DisplaySheet : public SheetSimTest {
protected:
    // A logic switch wired to a pin of a device.
    ObjListNode *Switch(ObjListNode *d, int pin, int y)
    {
        ObjListNode *sw = Put("Logic Switch", 40, y);
        Wire(sw, 1, d, pin, {{80, y}, {80, PinTip(d, pin).y}});
        return sw;
    }
    static void Ticks(int n)
    {
        for (int i = 0; i < n; i++)
            simCircuit();
    }
};

TEST_F(DisplaySheet, LedIsDrawnOnceAndThenOnlyOnChange)
{
    ObjListNode *led = Put("LED", 200, 100);
    ObjListNode *sw = Switch(led, 1, 100);
    sw->pins[10] = 1;
    RunClick();
    Ticks(1); // Unknown at the reset, High from the first tick
    EXPECT_EQ(SheetPixel(200, 100), ItemRGB(ciLED));
    EXPECT_EQ(led->pins[11], 1);
    MarkSheetPixel(200, 100);
    Ticks(5);
    EXPECT_EQ(SheetPixel(200, 100), kMark) << "drawn again without a change";
    sw->pins[10] = 0;
    Ticks(1);
    EXPECT_EQ(SheetPixel(200, 100), ItemRGB(ciCircuitBkgnd));
    EXPECT_EQ(led->pins[11], 0);
    MarkSheetPixel(200, 100);
    InitializeSimulation();
    EXPECT_NE(SheetPixel(200, 100), kMark) << "the reset draws every display";
}

TEST_F(DisplaySheet, RepaintShowsTheLedsAsTheyAre)
{
    ObjListNode *on = Put("LED", 200, 100), *off = Put("LED", 200, 160);
    Switch(on, 1, 100)->pins[10] = 1;
    Switch(off, 1, 160)->pins[10] = 0;
    RunClick();
    Ticks(2);
    Paint();
    EXPECT_EQ(SheetPixel(200, 100), ItemRGB(ciLED));
    EXPECT_EQ(SheetPixel(200, 160), ItemRGB(ciCircuitBkgnd));
}

TEST_F(DisplaySheet, OptoIsolatorInsideAMacroIsNeverDrawn)
{
    ObjListNode *opto = Put("Opto-Isolator", 300, 200);
    opto->level = -1;
    Paint();
    MarkSheetPixel(290, 200); // inside its light
    RunClick();
    Ticks(3);
    EXPECT_EQ(SheetPixel(290, 200), kMark);
}

TEST_F(DisplaySheet, LatchedBarDisplayRedrawsOnlyWhileItsLatchIsLow)
{
    ObjListNode *bar = Put("Bar Display", 300, 200);
    ObjListNode *in = Switch(bar, 1, 160);
    ObjListNode *latch = Switch(bar, 9, 240);
    bar->delay = 1;
    latch->pins[10] = 1;
    RunClick();
    Ticks(2);
    MarkSheetPixel(300, 160); // the first cell
    in->pins[10] = 1;
    Ticks(3);
    EXPECT_EQ(SheetPixel(300, 160), kMark) << "latched: not drawn";
    EXPECT_EQ(bar->pins[10], H) << "its words follow the inputs all the same";
    latch->pins[10] = 0;
    Ticks(3);
    EXPECT_EQ(SheetPixel(300, 160), ItemRGB(ciSevenSeg));

    bar->delay = 0; // without a delay every change redraws
    latch->pins[10] = 1;
    Ticks(3);
    MarkSheetPixel(300, 160);
    in->pins[10] = 0;
    Ticks(3);
    EXPECT_NE(SheetPixel(300, 160), kMark);
}

// The four decoder drivers, each fed by four logic switches and wired
// segment by segment to a seven-segment display: the common-anode one
// (segments lit Low) behind the '47 and '247, the common-cathode one (lit
// High) behind the '48 and '248. Stepped through 0 to 9, each display lights
// the segments of the driver's table, on the sheet and in its words.
TEST_F(DisplaySheet, DecoderDriversLightTheSevenSegmentDisplays)
{
    // Segments a..g as bits 0..6, lit for the digits 0 to 9; the '247 and
    // '248 add the tails a on 6 and d on 9.
    const int plain[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7C, 0x07, 0x7F, 0x67};
    const int tails[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    struct Pair {
        const char *driver, *display;
        NodeState lit;
        const int *table;
        ObjListNode *d = nullptr, *shown = nullptr;
        ObjListNode *bits[4] = {};
    };
    Pair pairs[] = {{"74LS47", "7-Segment CA", L, plain},
                    {"74LS48", "7-Segment CC", H, plain},
                    {"74LS247", "7-Segment CA", L, tails},
                    {"74LS248", "7-Segment CC", H, tails}};
    for (int k = 0; k < 4; k++) {
        Pair &p = pairs[k];
        int ox = 480 * (k % 2), oy = 330 * (k / 2);
        p.d = Put(p.driver, ox + 200, oy + 150);
        p.shown = Put(p.display, ox + 380, oy + 150);
        ASSERT_EQ(p.shown->type, k % 2 ? dtDisplayHigh : dtDisplayLow) << p.display;
        for (int bit = 0; bit < 4; bit++) { // A on pin 4 .. D on pin 1
            p.bits[bit] = Put("Logic Switch", ox + 40, oy + 120 + 20 * bit);
            Wire(p.bits[bit], 1, p.d, 4 - bit);
        }
        for (int seg = 0; seg < 7; seg++) // a on pin 13 .. g on pin 7
            Wire(p.d, 13 - seg, p.shown, 1 + seg);
    }
    // Dark segments are filled with the stock dark grey brush.
    const COLORREF kDark = RGB(0x40, 0x40, 0x40);
    // The middle of each segment, from the display's position.
    const POINT middle[7] = {{5, -37}, {16, -20}, {16, 12}, {5, 28}, {-7, 12}, {-7, -20}, {5, -5}};
    RunClick();
    for (int digit = 0; digit <= 9; digit++) {
        for (Pair &p : pairs)
            for (int bit = 0; bit < 4; bit++)
                p.bits[bit]->pins[10] = (int16_t)((digit >> bit) & 1);
        Ticks(4);
        for (Pair &p : pairs) {
            COLORREF lit = RGBColor(p.shown->pins[0]);
            EXPECT_EQ(lit, ItemRGB(ciSevenSeg)) << p.display;
            for (int seg = 0; seg < 7; seg++) {
                bool on = (p.table[digit] >> seg) & 1;
                EXPECT_EQ(p.shown->pins[10 + seg] == p.lit, on)
                    << p.driver << " digit " << digit << " segment "
                    << "abcdefg"[seg];
                COLORREF pixel = SheetPixel(p.shown->x + middle[seg].x, p.shown->y + middle[seg].y);
                if (on)
                    EXPECT_EQ(pixel, lit) << p.driver << " digit " << digit << " segment "
                                          << "abcdefg"[seg];
                else
                    EXPECT_EQ(pixel, kDark) << p.driver << " digit " << digit << " segment "
                                            << "abcdefg"[seg];
            }
            // The point's pin is not wired: never lit.
            EXPECT_EQ(SheetPixel(p.shown->x + 23, p.shown->y + 28), kDark);
        }
    }
}

TEST_F(DisplaySheet, ShortDrawingsStopAtTheirLastShape)
{
    // The display skips three shapes while running; its drawing cut to one.
    ObjListNode *ascii = Put("ASCII Display", 300, 200);
    ShapeNode *rest = ascii->lib->shapes->next;
    ascii->lib->shapes->next = nullptr;
    RunClick();
    Ticks(2);
    ascii->lib->shapes->next = rest;
    EXPECT_EQ(SheetPixel(300, 200 - 46), ItemRGB(ciDevice)) << "the outline, its only shape";

    ShapeNode a{}, b{};
    a.next = &b;
    EXPECT_EQ(ShapesFrom(&a, 0), &a);
    EXPECT_EQ(ShapesFrom(&a, 1), &b);
    EXPECT_EQ(ShapesFrom(&a, 13), &b);
    EXPECT_EQ(ShapesFrom(nullptr, 3), nullptr);
    EXPECT_EQ(FirstControlShape(&a), nullptr);
}

/* ---------------------------------------------------------------------------
 * Models alone
 * ------------------------------------------------------------------------- */

using Displays = DigitalTest;

TEST_F(Displays, HexDisplayTakesExactHighsAsOnes)
{
    struct Case {
        NodeState pins[4];
        int value;
        int segments; // a..g from bit 0
    };
    const Case cases[] = {
        {{H, L, H, U}, 5, 0x6D},  // a c d f g
        {{U, U, U, U}, 0, 0x3F},  // a b c d e f
        {{H, H, L, H}, 11, 0x7C}, // b: c d e f g
        {{OH, H, H, H}, 14, 0x79},
    };
    for (const Case &c : cases) {
        Chip hex(7, 4);
        hex.Set({{1, c.pins[0]}, {2, c.pins[1]}, {3, c.pins[2]}, {4, c.pins[3]}});
        Reset(); // the reset shows every display once
        hex.Tick();
        EXPECT_EQ(hex.d->pins[18], c.value);
        int seg = 0;
        for (int s = 0; s < 7; s++)
            seg |= (hex.d->pins[11 + s] & 1) << s;
        EXPECT_EQ(seg, c.segments) << c.value;
        TestInputs.Clear();
    }
}

class AsciiDisplay : public DigitalTest {
protected:
    void SetUp() override
    {
        DigitalTest::SetUp();
        d = AddDevice(172, 8);
        for (int w = 11; w <= 42; w++)
            d->pins[w] = 0x2020; // as placing leaves it
    }
    // One character: its bits with the strobe High, then the strobe falls.
    void Send(int c)
    {
        for (int bit = 0; bit < 7; bit++)
            TestInputs.Set(d, 7 - bit, Level((c >> bit) & 1));
        TestInputs.Set(d, 8, H);
        TestInputs.Tick();
        TestInputs.Set(d, 8, L);
        TestInputs.Tick();
    }
    void Send(const std::string &text)
    {
        for (char c : text)
            Send(c);
    }
    char At(int p) const
    {
        int16_t w = d->pins[11 + p / 2];
        return (char)(p % 2 == 0 ? (w >> 8) & 0xFF : w & 0xFF);
    }
    std::string Line(int n) const
    {
        std::string s;
        for (int p = 16 * n; p < 16 * n + 16; p++)
            s += At(p);
        return s;
    }
    int Cursor() const { return d->pins[10]; }
    ObjListNode *d = nullptr;
};

TEST_F(AsciiDisplay, CarriageReturnStartsTheNextLine)
{
    Send("ABC\rD");
    EXPECT_EQ(Line(0), "ABC             ");
    EXPECT_EQ(Line(1), "D               ");
    EXPECT_EQ(At(16), 'D');
    EXPECT_EQ(Cursor(), 17);
}

TEST_F(AsciiDisplay, TheSixtyFifthCharacterScrolls)
{
    std::string text;
    for (int i = 0; i < 65; i++)
        text += (char)('a' + i % 26);
    Send(text);
    EXPECT_EQ(Line(0), text.substr(16, 16));
    EXPECT_EQ(Line(2), text.substr(48, 16));
    EXPECT_EQ(Line(3), "m               ");
    EXPECT_EQ(Cursor(), 49);
    d->pins[10] = 64; // saved with a full screen: the next character scrolls
    Send("!");
    EXPECT_EQ(Line(2), "m               ");
    EXPECT_EQ(At(48), '!');
}

TEST_F(AsciiDisplay, ControlCharacters)
{
    d->pins[11] = (int16_t)('Q' << 8 | ' ');
    Send(8); // backspace at 0: a space at 0
    EXPECT_EQ(At(0), ' ');
    EXPECT_EQ(Cursor(), 0);
    Send("xy\b");
    EXPECT_EQ(Line(0).substr(0, 3), "x  ");
    EXPECT_EQ(Cursor(), 1);
    int beeps = plat_beep_count();
    Send(7);
    EXPECT_EQ(plat_beep_count(), beeps + 1);
    d->pins[10] = 50;
    Send(13); // a return on the last line scrolls and blanks it
    EXPECT_EQ(Cursor(), 48);
    Send("z");
    Send(12); // form feed
    for (int n = 0; n < 4; n++)
        EXPECT_EQ(Line(n), std::string(16, ' '));
    EXPECT_EQ(Cursor(), 0);
}

TEST_F(AsciiDisplay, ACursorOutsideTheScreenIsTakenAsZero)
{
    for (int16_t bad : {65, 500, -3}) {
        d->pins[10] = bad;
        Send("Z");
        EXPECT_EQ(At(0), 'Z') << bad;
        EXPECT_EQ(Cursor(), 1) << bad;
    }
}

TEST_F(Displays, OptoIsolatorPassesItsInputOnlyWhileLit)
{
    struct Case {
        NodeState anode, cathode, input, output;
    };
    const Case cases[] = {
        {L, L, H, U}, {H, H, L, U}, {H, L, L, L}, {H, L, H, H}, {H, L, U, U}, {H, L, OL, U},
    };
    for (const Case &c : cases) {
        Chip opto(173, 4);
        opto.Set({{1, c.anode}, {2, c.cathode}, {4, c.input}});
        opto.Tick(2);
        EXPECT_EQ(opto.Q(3), c.output) << c.anode << c.cathode << c.input;
        TestInputs.Clear();
    }
}

TEST_F(Displays, SoundDevicesBeep)
{
    Chip speaker(174, 2), buzzer(175, 2);
    speaker.Set({{1, H}, {2, L}});
    buzzer.Set({{1, L}, {2, L}});
    int beeps = plat_beep_count();
    speaker.Tick(3);
    EXPECT_EQ(plat_beep_count(), beeps + 3) << "the speaker in every tick";
    EXPECT_EQ(speaker.d->pins[10], 0);
    buzzer.Set({{1, H}});
    speaker.Set({{1, L}});
    speaker.Tick(3);
    EXPECT_EQ(plat_beep_count(), beeps + 4) << "the buzzer once, on the change";
}

} // namespace
