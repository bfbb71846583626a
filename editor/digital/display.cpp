// Display models: the two LEDs, the hexadecimal and ASCII displays, the
// opto-isolator, the sound devices and the generic displays; each redraws its
// device only when what it shows has changed.
#include "digital/drawdev.h"
#include "digital/logic.h"
#include "digital/pinio.h"
#include "digital/simctl.h"
#include "model/shared.h"
#include "model/words.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

namespace {

// ASCII display words: the cursor, then 64 characters two to a word.
constexpr int kCursor = 10, kFirstChar = 11;
constexpr int kColumns = 16, kScreen = 64, kLastLine = 48;
constexpr int kTwoBlanks = 0x2020;
// Sound devices: the word the drawing reads while the sound plays.
constexpr int kPlaying = 10;

// Shapes skipped while running.
constexpr int kLed2Skip = 3, kHexSkip = 1, kAsciiSkip = 3, kOptoSkip = 13, kDisplaySkip = 1;

// Segments a..g (bits 0..6) lit for the values 0..15.
constexpr uint8_t kHexFont[16] = {
    0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F, 0x77, 0x7C, 0x39, 0x5E, 0x79, 0x71,
};

bool inside(const ObjListNode *d)
{
    return d->level == -1;
}

// Reads and clears the redraw request.
bool takeRequest(ObjListNode *d)
{
    return ClearFlag(&d->flags, ifRedraw) != 0;
}

bool changed(const ObjListNode *d, int pin)
{
    return Raw(d, pin) != PinValue(NodeRing.PrevOldState, d, pin);
}

// The state of a light: lit mode or unlit mode, kept in the lit word.
int lightMode(ObjListNode *d, bool lit)
{
    SetWord(d, pwLit, lit ? 1 : 0);
    return lit ? dmLit : dmUnlit;
}

/* ASCII display screen */

// Puts a character at a screen position: an even position takes the high
// byte and blanks the next one, an odd position the low byte.
void putChar(ObjListNode *d, int p, int c)
{
    int16_t &word = d->pins[kFirstChar + p / 2];
    if (p % 2 == 0)
        word = (int16_t)((c << 8) | ' ');
    else
        word = (int16_t)((word & 0xFF00) | c);
}

void clearScreen(ObjListNode *d)
{
    for (int w = 0; w < kScreen / 2; w++)
        d->pins[kFirstChar + w] = kTwoBlanks;
}

// Lines 2 to 4 move up one line; the last line becomes blank.
void scrollUp(ObjListNode *d)
{
    constexpr int line = kColumns / 2;
    for (int w = 0; w < kScreen / 2 - line; w++)
        d->pins[kFirstChar + w] = d->pins[kFirstChar + w + line];
    for (int w = kScreen / 2 - line; w < kScreen / 2; w++)
        d->pins[kFirstChar + w] = kTwoBlanks;
}

// One character arriving at the display.
void receive(ObjListNode *d, int c)
{
    if (c == 12) {
        clearScreen(d);
        SetWord(d, kCursor, 0);
        return;
    }
    // The cursor stands at 64 after the 64th character, until the next one
    // scrolls; any other value outside the screen (a damaged file) reads 0.
    int p = Word(d, kCursor, 0, kScreen);
    bool control = c < 32;
    if (c == 8 && p > 0) p--;
    if (c == 13) p = p / kColumns * kColumns + kColumns;
    if (c == 7) MessageBeep(0);
    if (p > kScreen - 1) {
        scrollUp(d);
        p = kLastLine;
    }
    putChar(d, p, control ? ' ' : c);
    if (!control) p++;
    SetWord(d, kCursor, p);
}

} // namespace

/* ---------------------------------------------------------------------------
 * LEDs and the opto-isolator
 * ------------------------------------------------------------------------- */

void SimLed(ObjListNode *d)
{
    int mode = lightMode(d, Raw(d, 1) == High);
    if (inside(d)) return;
    bool request = takeRequest(d);
    if (DigitalRun.Tick == 0 || request || changed(d, 1)) DrawDevice(d, mode);
}

void SimLed2(ObjListNode *d)
{
    if (inside(d)) return;
    bool request = takeRequest(d);
    if (DigitalRun.Tick != 0 && !request && !changed(d, 1) && !changed(d, 2)) return;
    DrawDeviceTail(d, kLed2Skip, lightMode(d, Raw(d, 1) == High && Raw(d, 2) == Low));
}

void SimOptoIsolator(ObjListNode *d)
{
    bool light = Raw(d, 1) == High && Raw(d, 2) == Low;
    NodeState input = Raw(d, 4);
    if (light && (input == Low || input == High)) Out(d, 3, input);
    int mode = lightMode(d, light);
    if (inside(d)) return;
    bool request = takeRequest(d);
    if (DigitalRun.Tick == 0 || request || changed(d, 1) || changed(d, 2) || changed(d, 4))
        DrawDeviceTail(d, kOptoSkip, mode);
}

/* ---------------------------------------------------------------------------
 * Hexadecimal and ASCII displays
 * ------------------------------------------------------------------------- */

void SimSevenSeg(ObjListNode *d)
{
    int v = 0;
    for (int bit = 0; bit < 4; bit++)
        if (Raw(d, 1 + bit) == High) v |= 1 << bit;
    if (DigitalRun.Tick != 0 && !(d->flags & ifRedraw) && v == d->pins[pwShownValue]) return;
    SetWord(d, pwShownValue, v);
    takeRequest(d);
    for (int s = 0; s < 7; s++)
        SetWord(d, pwSegmentA + s, (kHexFont[v] >> s) & 1);
    if (!inside(d)) DrawDeviceTail(d, kHexSkip, dmNormal);
}

void SimAsciiDisp(ObjListNode *d)
{
    bool arrived = Raw(d, 8) == Low && PinValue(NodeRing.PrevOldState, d, 8) == High;
    if (arrived) {
        int c = 0;
        for (int bit = 0; bit < 7; bit++)
            if (Raw(d, 7 - bit) == High) c |= 1 << bit;
        receive(d, c);
    }
    if (inside(d)) return;
    bool request = takeRequest(d);
    if (arrived || DigitalRun.Tick == 0 || request) DrawDeviceTail(d, kAsciiSkip, dmNormal);
}

/* ---------------------------------------------------------------------------
 * Sound and generic displays
 * ------------------------------------------------------------------------- */

void SimSound(ObjListNode *d)
{
    ShapeNode *controls = d->lib ? FirstControlShape(d->lib->shapes) : nullptr;
    HDC dc = nullptr;
    if (Sheet.IsMainWnd) GetaDC(Sheet.MainWnd, &dc);
    SetWord(d, kPlaying, 1);
    if (dc) DrawDeviceFrom(dc, d, controls, dmNormal);
    MessageBeep(0);
    SetWord(d, kPlaying, 0);
    if (dc) {
        DrawDeviceFrom(dc, d, controls, dmNormal);
        ReleaseDC(Sheet.MainWnd, dc);
    }
}

void SimDisplay(ObjListNode *d, int first, int last, int latch)
{
    if (inside(d)) return;
    bool changed = false;
    for (int w = first; w <= last; w++) {
        NodeState v = Raw(d, w - 9);
        if (d->pins[w] != v) changed = true;
        d->pins[w] = v;
    }
    if ((d->type == dtDisplayLow || d->type == dtDisplayHigh) && d->delay > 0 && Raw(d, 9) != latch)
        changed = false;
    bool request = takeRequest(d);
    if (DigitalRun.Tick == 0 || changed || request) DrawDeviceTail(d, kDisplaySkip, dmNormal);
}

void DarkenDisplays()
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        DarkenTypeWords(d);
}

void StartLeds()
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        switch (d->type) {
        case dtLED: SimLed(d); break;
        case dtHexDisplay: SimSevenSeg(d); break;
        case dtLED2: SimLed2(d); break;
        case dtAsciiDisplay: SimAsciiDisp(d); break;
        case dtOpto: SimOptoIsolator(d); break;
        case dtTrafficLight: SimDisplay(d, 10, 12, -1); break;
        case dtDisplayLow: SimDisplay(d, 10, 18, 0); break;
        case dtDisplayHigh: SimDisplay(d, 10, 18, 1); break;
        default: break;
        }
    }
}
