// Stimulus sources, switch nets and the probe tool: pulser patterns and the
// one-shot's countdown, the data sequencer with its damaged words, keys,
// contacts joined in either list order, push buttons, and forcing a node.
#include "rig.h"

#include "digital/simctl.h"
#include "digital/stimulus.h"
#include "model/devdata.h"
#include "model/hooks.h"
#include "schematic/nodenum.h"
#include "schematic/sheet.h"
#include "model/shared.h"

#include <plat.h>

#include <string>
#include <vector>

namespace {

class StimulusTest : public DigitalTest {};

// The pin's value over n ticks, as the models of each tick saw it.
std::string History(const ObjListNode *d, int pin, int n)
{
    std::string s;
    for (int i = 0; i < n; i++) {
        DoSimulationTick();
        s += "LHUlh"[NodeRing.NodeStates[RingRow(NodeRing.NodeStatesInd - 2)][PinNode(d, pin)]];
    }
    return s;
}

TEST_F(StimulusTest, FreeRunningPulser)
{
    ObjListNode *p = AddDevice(4, 4);
    p->pins[6] = 1;
    p->pins[7] = 2;
    p->pins[8] = 3;
    Reset();
    EXPECT_EQ(History(p, 3, 12), "HHLLLHHLLLHH");
    Reset();
    EXPECT_EQ(History(p, 4, 5), "LLHHH");
}

TEST_F(StimulusTest, OneShotPulserAndItsCountdownAtRest)
{
    ObjListNode *p = AddDevice(4, 4);
    p->pins[8] = 4;
    p->pins[11] = 1;
    Inputs in;
    Reset();
    in.Set(p, 1, L);
    for (int i = 0; i < 9; i++)
        in.Tick();
    in.Set(p, 1, H); // rises in tick 10
    std::string s;
    for (int i = 0; i < 8; i++) {
        in.Tick();
        s += "LHU"[LastRead(p, 3)];
    }
    EXPECT_EQ(s, "LHHHHLLL"); // the edge in tick 10, the pulse in ticks 11..14
    EXPECT_EQ(p->pins[9], -1);
    // At rest the countdown stays at -1, so no pulse appears however long
    // the pulser waits, nor from a count a file left below it.
    p->pins[9] = -32768;
    for (int i = 0; i < 40000; i++)
        DoSimulationTick();
    EXPECT_EQ(p->pins[9], -1);
    EXPECT_EQ(LastRead(p, 3), L);
    p->pins[6] = 1; // start level High: the pulse is Low
    in.Set(p, 2, H);
    in.Tick();
    in.Set(p, 2, L); // a falling edge on pin 2 triggers too
    in.Tick(2);
    EXPECT_EQ(LastRead(p, 3), L);
    EXPECT_EQ(LastRead(p, 4), H);
}

TEST_F(StimulusTest, DataSequencerAddressesAndRates)
{
    ObjListNode *seq = AddDevice(170, 10);
    for (int a = 0; a < 4; a++)
        seq->memory[a] = (uint8_t)(0x10 + a);
    seq->pins[12] = 0;
    seq->pins[13] = 2;
    seq->pins[14] = 1;
    Reset();
    std::vector<int> seen;
    for (int i = 0; i < 5; i++) {
        DoSimulationTick();
        seen.push_back(LastReadNumber(seq, 8, 1));
    }
    EXPECT_EQ(seen, (std::vector<int>{0x10, 0x11, 0x12, 0x10, 0x11}));
    seq->pins[14] = 3;
    Reset();
    EXPECT_EQ(SeenNumber(seq, 8, 1), 0x10); // the reset outputs the first byte
    seen.clear();
    for (int i = 0; i < 6; i++) {
        DoSimulationTick();
        seen.push_back(LastReadNumber(seq, 8, 1));
    }
    EXPECT_EQ(seen, (std::vector<int>{0x10, 0x10, 0x10, 0x11, 0x11, 0x11}));
}

TEST_F(StimulusTest, DataSequencerRangeChecksItsAddresses)
{
    ObjListNode *seq = AddDevice(170, 10);
    seq->memory[0] = 0x5A;
    seq->memory[1024] = 0x77;
    seq->pins[11] = 30000; // damaged words from a file
    seq->pins[12] = -5;
    seq->pins[13] = 5000;
    seq->pins[14] = 1;
    Reset();
    EXPECT_EQ(seq->pins[11], 0);
    for (int i = 0; i < 2000; i++) {
        DoSimulationTick();
        ASSERT_GE(seq->pins[11], 0);
        ASSERT_LE(seq->pins[11], 1024);
    }
    seq->pins[11] = 1024;
    seq->pins[13] = 1024;
    seq->pins[15] = 5;
    DoSimulationTick();
    EXPECT_EQ(LastReadNumber(seq, 8, 1), 0x77);
}

TEST_F(StimulusTest, DataSequencerExternalClock)
{
    ObjListNode *seq = AddDevice(170, 10);
    seq->memory[3] = 0x33;
    seq->memory[4] = 0x44;
    seq->pins[12] = 3;
    seq->pins[13] = 4;
    seq->pins[14] = 1;
    seq->pins[16] = 1;
    Inputs in;
    Reset();
    in.Set(seq, 9, L);
    in.Tick(5);
    EXPECT_EQ(LastReadNumber(seq, 8, 1), 0x33); // no advance without an edge
    in.Set(seq, 9, H);
    in.Tick();
    EXPECT_EQ(seq->pins[11], 4);
    EXPECT_EQ(SeenNumber(seq, 8, 1), 0x44); // written by the model for the next tick
    in.Tick();
    EXPECT_EQ(LastReadNumber(seq, 8, 1), 0x44);
    in.Set(seq, 10, H);
    in.Tick();
    in.Set(seq, 10, L); // falling edge on pin 10: back to the first
    in.Tick();
    EXPECT_EQ(seq->pins[11], 3);
}

TEST_F(StimulusTest, KeysAndSupplies)
{
    ObjListNode *sw = AddDevice(5, 1);
    ObjListNode *pad = AddDevice(166, 4);
    ObjListNode *kbd = AddDevice(169, 8);
    ObjListNode *elev = AddDevice(186, 10);
    Reset();
    sw->pins[10] = 7; // not 0 or 1: read as 0
    pad->pins[10] = 0xA;
    kbd->pins[11] = 'A';
    kbd->pins[10] = 1;
    DoSimulationTick();
    EXPECT_EQ(LastRead(sw, 1), L);
    EXPECT_EQ(LastReadNumber(pad, 1, 1) + 2 * LastReadNumber(pad, 2, 2) +
                  4 * LastReadNumber(pad, 3, 3) + 8 * LastReadNumber(pad, 4, 4),
              0xA);
    EXPECT_EQ(LastRead(kbd, 8), H);
    int code = 0;
    for (int bit = 0; bit < 7; bit++)
        code |= (LastRead(kbd, 1 + bit) == H) << bit;
    EXPECT_EQ(code, 'A');
    DoSimulationTick();
    EXPECT_EQ(LastRead(kbd, 8), L); // the strobe lasts one tick
    elev->pins[16] = 2;             // call button 2 pressed for two ticks
    DoSimulationTick();
    EXPECT_EQ(LastRead(elev, 2), H);
    DoSimulationTick();
    DoSimulationTick();
    EXPECT_EQ(LastRead(elev, 2), L);
}

// Two switches in series: common of the second on the throw net of the first.
struct Series {
    ObjListNode *source, *first, *second, *observer;
};

Series BuildSeries(bool firstInList)
{
    Series s{};
    s.source = AddDevice(5, 1);
    ObjListNode *a = AddDevice(165, 2);
    ObjListNode *b = AddDevice(165, 2);
    s.first = firstInList ? a : b;
    s.second = firstInList ? b : a;
    s.observer = AddDevice(58, 2);
    Join(s.source, 1, s.first, 1);
    Join(s.first, 2, s.second, 1);
    Join(s.second, 2, s.observer, 1);
    return s;
}

TEST_F(StimulusTest, SwitchesInSeriesJoinInEitherListOrder)
{
    for (bool order : {true, false}) {
        Series s = BuildSeries(order);
        s.source->pins[10] = 1;
        s.first->pins[10] = 1;
        s.second->pins[10] = 1;
        Reset();
        int16_t ownNode = 0; // the observer's net as numbered, kept while joined
        for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
            if (w->endDev == s.observer) ownNode = w->savedNode;
        ASSERT_NE(ownNode, 0);
        DoSimulationTick();
        EXPECT_EQ(s.observer->pins[1], s.source->pins[1]) << order;
        EXPECT_EQ(Seen(s.observer, 2), H) << order;
        // Opening the second switch: its throw net gets its own node back and,
        // with nothing driving it, reads Unknown again.
        RestoreNodeNumbers();
        s.second->pins[10] = 0;
        AdjustNodeNumbersForSwitches();
        EXPECT_EQ(s.observer->pins[1], ownNode);
        for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
            if (w->endDev == s.observer) {
                EXPECT_EQ(w->node, ownNode);
            }
        DoSimulationTick();
        EXPECT_EQ(Seen(s.observer, 1), U) << order;
        FreeCircuitLists(Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead);
    }
}

TEST_F(StimulusTest, ContactPositions)
{
    struct Case {
        int16_t type;
        int position;
        bool closed;
        int c, t;
    };
    const Case cases[] = {
        {164, 1, true, 1, 2}, {164, 0, true, 1, 3},  {176, 5, true, 1, 3},  {165, 0, false, 0, 0},
        {191, 1, true, 1, 2}, {192, 0, false, 0, 0}, {193, 0, false, 0, 0}, {193, 4, true, 5, 1},
        {193, 6, true, 7, 2}, {193, 11, true, 8, 3}, {193, 13, true, 6, 4}, {193, -2, false, 0, 0},
        {13, 1, false, 0, 0},
    };
    for (const Case &k : cases) {
        ObjListNode d{};
        d.type = k.type;
        d.pins[10] = (int16_t)k.position;
        int c = 0, t = 0;
        EXPECT_EQ(ContactClosed(&d, &c, &t), k.closed) << k.type << " " << k.position;
        if (k.closed) {
            EXPECT_EQ(c, k.c) << k.type << " " << k.position;
            EXPECT_EQ(t, k.t) << k.type << " " << k.position;
        }
    }
}

TEST_F(StimulusTest, JoiningMarksDevicesAndForcesSuppliesWhileTracing)
{
    ObjListNode *gnd = AddDevice(168, 1);
    SaveDeviceData(gnd, nullptr, nullptr, nullptr, "GND;", nullptr);
    ObjListNode *spst = AddDevice(165, 2);
    Join(gnd, 1, spst, 2);
    Reset();
    int16_t ground = gnd->pins[1];
    ASSERT_EQ(ground, Sheet.GndNode);
    Settings.Trace = TRUE;
    for (int row = 0; row < kNodeRows; row++)
        NodeRing.NodeStates[row][ground] = U;
    spst->pins[10] = 1;
    AdjustNodeNumbersForSwitches();
    EXPECT_TRUE(gnd->flags & ifRedraw);
    EXPECT_TRUE(spst->flags & ifRedraw);
    for (int row = 0; row < kNodeRows; row++)
        EXPECT_EQ(NodeRing.NodeStates[row][ground], L);
}

/* ---------------------------------------------------------------------------
 * The mouse over the sheet
 * ------------------------------------------------------------------------- */

// Push buttons and the probe find what lies under the pointer on the sheet,
// as the circuit window's clicks do.
class MouseOverSheet : public SheetSimTest {
protected:
    // The pointer at a world point of the circuit window.
    static void PointAt(int x, int y)
    {
        POINT p = ViewToScreen(x - View.XOffset, y - View.YOffset);
        SetCursorPos(p.x, p.y);
    }
};

TEST_F(MouseOverSheet, PushButtonReleasedWhenTheMouseLeavesOrGoesUp)
{
    ObjListNode *sw = Put("Logic Switch", 100, 200);
    ObjListNode *button = Put("Push Button", 200, 200);
    ObjListNode *buf = Put("BUFFER", 300, 200);
    Wire(sw, 1, button, 1);
    Wire(button, 2, buf, 1);
    sw->pins[10] = 1;
    Reset();
    PointAt(200, 195); // on the button's click area
    // Pressed during the run (the click handler's part).
    Stimulus.PushButtonPtr = button;
    button->pins[10] = 1;
    RestoreNodeNumbers();
    AdjustNodeNumbersForSwitches();
    DoSimulationTick();
    EXPECT_EQ(LastRead(buf, 1), H);
    DoSimulationTick();
    EXPECT_EQ(button->pins[10], 1); // held while over it
    EXPECT_EQ(Stimulus.PushButtonPtr, button);
    PointAt(200, 230); // below the button
    DoSimulationTick();
    EXPECT_EQ(button->pins[10], 0);
    EXPECT_EQ(Stimulus.PushButtonPtr, nullptr);
    EXPECT_NE(buf->pins[1], sw->pins[1]);
    // Released by the mouse button going up, though still over it.
    PointAt(200, 195);
    Stimulus.PushButtonPtr = button;
    button->pins[10] = 1;
    Sheet.ClearPushButton = 1;
    DoSimulationTick();
    EXPECT_EQ(button->pins[10], 0);
    EXPECT_EQ(Sheet.ClearPushButton, 0);
}

TEST_F(MouseOverSheet, ProbeForcesTheNodeUnderTheMouse)
{
    ObjListNode *inv = Put("INVERTER", 200, 300);
    ObjListNode *buf = Put("BUFFER", 300, 300);
    Wire(inv, 2, buf, 1);
    Reset();
    int16_t input = inv->pins[1], output = inv->pins[2];
    ASSERT_GT(input, 0);
    ASSERT_NE(input, output);
    POINT tip = PinTip(inv, 1);
    PointAt(tip.x + 5, tip.y + 1); // on the input's pin line: nothing drives it
    DoSimulationTick();
    ToggleNodeState(); // Unknown: forced High
    EXPECT_EQ(Stimulus.toggleNodeNum, input);
    EXPECT_EQ(Stimulus.toggleState, H);
    DoSimulationTick();
    for (int row = 0; row < kNodeRows; row++)
        EXPECT_EQ(NodeRing.NodeStates[row][input], H);
    DoSimulationTick();
    EXPECT_EQ(Seen(inv, 2), L);
    EXPECT_EQ(Seen(inv, 1), H); // an undriven node keeps the forced value
    ToggleNodeState();          // High: forced Low
    DoSimulationTick();
    DoSimulationTick();
    EXPECT_EQ(Seen(inv, 2), H);
    View.shiftClick = TRUE; // Shift: Unknown
    ToggleNodeState();
    EXPECT_EQ(Stimulus.toggleState, U);
    View.shiftClick = FALSE;
    DoSimulationTick();
    DoSimulationTick();
    EXPECT_EQ(Seen(inv, 2), L); // an Unknown input counts as High
    // A driven node keeps a forced value only until its driver writes again;
    // a wire within 3 units is found before the pins.
    PointAt(250, 302);
    ToggleNodeState();
    EXPECT_EQ(Stimulus.toggleNodeNum, output);
    EXPECT_EQ(Stimulus.toggleState, H);
    DoSimulationTick();
    EXPECT_EQ(Seen(buf, 1), H);
    DoSimulationTick();
    EXPECT_EQ(Seen(buf, 1), L);
    // Nothing under the mouse: a beep and nothing forced.
    PointAt(500, 500);
    int beeps = plat_beep_count();
    Stimulus.toggleNodeNum = 0;
    ToggleNodeState();
    EXPECT_EQ(plat_beep_count(), beeps + 1);
    EXPECT_EQ(Stimulus.toggleNodeNum, 0);
}

TEST_F(MouseOverSheet, ProbeReadsTheNodeUnderTheMouse)
{
    ObjListNode *sw = Put("Logic Switch", 100, 400);
    ObjListNode *buf = Put("BUFFER", 300, 400);
    Wire(sw, 1, buf, 1);
    Reset();
    PointAt(200, 400); // on the wire
    EXPECT_EQ(ProbeNodeState(), 2);
    sw->pins[10] = 1;
    DoSimulationTick();
    EXPECT_EQ(ProbeNodeState(), 1);
    sw->pins[10] = 0;
    DoSimulationTick();
    DoSimulationTick();
    EXPECT_EQ(ProbeNodeState(), 0);
    Settings.fAnalogMode = TRUE;
    EXPECT_EQ(ProbeNodeState(), 2);
    Settings.fAnalogMode = FALSE;
    PointAt(500, 500); // nothing there
    EXPECT_EQ(ProbeNodeState(), 2);
    // Outside the circuit window: the frame's caption.
    RECT client;
    GetClientRect(Sheet.MainWnd, &client);
    POINT outside{client.left + 5, client.top - 5};
    ClientToScreen(Sheet.MainWnd, &outside);
    PointAt(200, 400);
    SetCursorPos(outside.x, outside.y);
    EXPECT_EQ(ProbeNodeState(), 2);
}

} // namespace
