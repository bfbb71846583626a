// The bundled example circuit examples/counter.cir: made here by our own
// code (rewritten only with APP_UPDATE_EXAMPLE=1), and checked as the
// editor loads it: its devices, its nets and a counter that counts.
#include "appfix.h"

#include "app/app.h"
#include "nodestate/nodestate.h"
#include "digital/simctl.h"
#include "model/cirfile.h"
#include "model/records.h"
#include "model/library.h"
#include "model/shared.h"
#include "model/words.h"
#include "schematic/nodenum.h"
#include "schematic/sheet.h"
#include "schematic/wiredraw.h"
#include "plat.h"

#include "../schematic/sheetfix.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

const std::string kExample = std::string(PKG_SOURCE_DIR) + "/examples/counter.cir";

// A pulser clocking a 74LS93 whose four outputs light four LEDs, and two
// logic switches into an AND gate that lights a fifth; placed as the
// library menu places them (the pulser five ticks High, five Low).
void buildExample()
{
    ObjListNode *clock = PlaceLikeMenu("Pulser", 100, 100);
    ObjListNode *counter = PlaceLikeMenu("74LS93", 250, 120);
    ObjListNode *ground = PlaceLikeMenu("Ground~", 170, 160);
    ObjListNode *leds[4];
    // LEDs stand close together, so their names are not shown.
    for (int i = 0; i < 4; i++) {
        leds[i] = PlaceLikeMenu("LED", 380, 80 + 20 * i);
        leds[i]->flags &= ~ifShowName;
    }
    // Every wire ends on its pin's tip.
    AddWire(clock, 4, counter, 3, {{140, 110}, {160, 110}, {160, 130}, {190, 130}});
    AddWire(counter, 8, counter, 4, {{310, 140}, {310, 165}, {185, 165}, {185, 140}, {190, 140}});
    AddWire(counter, 1, counter, 2, {{190, 110}, {180, 110}, {180, 120}, {190, 120}});
    AddWire(counter, 2, ground, 1, {{190, 120}, {180, 120}, {180, 135}, {170, 135}, {170, 140}});
    AddWire(counter, 5, leds[0], 1, {{310, 110}, {320, 110}, {320, 80}, {350, 80}});
    AddWire(counter, 6, leds[1], 1, {{310, 120}, {330, 120}, {330, 100}, {350, 100}});
    AddWire(counter, 7, leds[2], 1, {{310, 130}, {340, 130}, {340, 120}, {350, 120}});
    AddWire(counter, 8, leds[3], 1, {{310, 140}, {350, 140}});

    ObjListNode *a = PlaceLikeMenu("Logic Switch", 100, 220);
    ObjListNode *b = PlaceLikeMenu("Logic Switch", 100, 260);
    ObjListNode *gate = PlaceLikeMenu("AND", 200, 240);
    ObjListNode *lit = PlaceLikeMenu("LED", 280, 240);
    lit->flags &= ~ifShowName;
    AddWire(a, 1, gate, 1, {{130, 220}, {140, 220}, {140, 230}, {160, 230}});
    AddWire(b, 1, gate, 2, {{130, 260}, {140, 260}, {140, 250}, {160, 250}});
    AddWire(gate, 3, lit, 1, {{240, 240}, {250, 240}});
}

ObjListNode *nth(int16_t type, int n)
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->type == type && n-- == 0) return d;
    return nullptr;
}

} // namespace

TEST_F(StartedEditor, BundledExampleLoadsAndCounts)
{
    if (std::getenv("APP_UPDATE_EXAMPLE")) {
        buildExample();
        ASSERT_EQ(SaveTo(kExample), "");
        DisposeOfCircuit();
    }
    ASSERT_EQ(LoadFrom(kExample), "");
    std::map<int16_t, int> types;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        types[d->type]++;
    EXPECT_EQ(
        types,
        (std::map<int16_t, int>{
            {dtAND, 1}, {dtPulser, 1}, {dtLogicSwitch, 2}, {dtLED, 5}, {109, 1}, {dtGround, 1}}));
    EXPECT_EQ(CountWires(0), 11);

    // Nets: the clock into CKA, QA into CKB, both resets on ground, each
    // output on its LED.
    ASSERT_GT(FillPinToNode(), 0);
    ObjListNode *clock = nth(dtPulser, 0), *counter = nth(109, 0);
    ASSERT_TRUE(clock && counter);
    EXPECT_EQ(clock->pins[4], counter->pins[3]);
    EXPECT_EQ(counter->pins[8], counter->pins[4]);
    EXPECT_EQ(counter->pins[1], Sheet.GndNode);
    EXPECT_EQ(counter->pins[2], Sheet.GndNode);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(nth(dtLED, i)->pins[1], counter->pins[5 + i]) << "LED " << i;

    // Run: every output of the counter takes both levels.
    InitializeSimulation();
    bool seen[4][2] = {};
    for (int tick = 0; tick < 400; tick++) {
        DoSimulationTick();
        for (int q = 0; q < 4; q++) {
            int16_t v = GetOldPinState(counter, 5 + q);
            if (v == Low || v == High) seen[q][v] = true;
        }
    }
    for (int q = 0; q < 4; q++)
        EXPECT_TRUE(seen[q][Low] && seen[q][High]) << "output " << 5 + q;
}

// The demo as a user runs it: the example opened, Trace on (F11), then Step
// (F9) again and again; the four LEDs, read QD QC QB QA after each step, show
// every count from 0 to 15 in turn. A carry ripples through the stages one
// tick each, so the counts between (shown for a step or two) are passed over:
// a count is one the LEDs hold for at least three steps.
TEST_F(StartedEditor, DemoCounterShowsAllSixteenCountsOnItsLeds)
{
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, kExample.c_str()), "");
    Pump();
    ObjListNode *leds[4];
    for (int i = 0; i < 4; i++)
        ASSERT_TRUE(leds[i] = nth(dtLED, i));
    Stroke(VK_F11);
    std::vector<int> counts;
    int shown = -1, held = 0;
    for (int step = 0; step < 400 && counts.size() < 20; step++) {
        Stroke(VK_F9);
        int count = 0;
        for (int i = 0; i < 4; i++) {
            int16_t v = GetOldPinState(leds[i], 1);
            ASSERT_TRUE(v == Low || v == High) << "step " << step << " LED " << i;
            count = count * 2 + (v == High);
        }
        held = count == shown ? held + 1 : 1;
        shown = count;
        if (held == 3 && (counts.empty() || counts.back() != count)) counts.push_back(count);
    }
    ASSERT_GE(counts.size(), 17u);
    for (size_t i = 1; i < 17; i++)
        EXPECT_EQ(counts[i], (counts[0] + (int)i) % 16) << "count " << i;
}

// Node numbers shown (F8) while the demo counts with Trace on: after each
// step every node label reads as a repaint draws it, in its wire's colour
// of the moment, not the colour of an earlier state.
TEST_F(StartedEditor, DemoNodeNumbersFollowTheirWiresColour)
{
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, kExample.c_str()), "");
    Pump();
    Stroke(VK_F8);
    Stroke(VK_F11);
    ASSERT_TRUE(Settings.fShowNodeNumbers && Settings.Trace);
    // The screen box of every label: from its bottom-left corner up and on
    // by the height and width of its digits.
    auto boxes = [] {
        std::vector<std::vector<POINT>> all;
        for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
            POINT at;
            char text[16];
            if (!(w->flags & ifShowName) || !NodeNumberAt(w, &at, text, sizeof text)) continue;
            POINT p = ViewToScreen(at.x - View.XOffset, at.y - View.YOffset);
            std::vector<POINT> box;
            for (int y = p.y - 12; y < p.y; y++)
                for (int x = p.x; x < p.x + 8 * (int)std::strlen(text); x++)
                    box.push_back(POINT{x, y});
            all.push_back(box);
        }
        return all;
    };
    auto read = [](const std::vector<std::vector<POINT>> &all) {
        std::vector<std::vector<uint32_t>> seen;
        for (const auto &box : all) {
            seen.emplace_back();
            for (POINT p : box)
                seen.back().push_back(plat_screen_pixel(p.x, p.y));
        }
        return seen;
    };
    auto all = boxes();
    ASSERT_GE(all.size(), 5u) << "labelled nets";
    int changed = 0;
    std::vector<std::vector<uint32_t>> last;
    for (int step = 0; step < 60; step++) {
        Stroke(VK_F9);
        auto stepped = read(all);
        InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
        Pump();
        auto repainted = read(all);
        Stroke(VK_F8); // numbers hidden: what differs is the labels' text
        auto bare = read(all);
        Stroke(VK_F8);
        for (size_t i = 0; i < all.size(); i++) {
            int text = 0;
            for (size_t k = 0; k < all[i].size(); k++) {
                if (repainted[i][k] == bare[i][k]) continue;
                text++;
                EXPECT_EQ(stepped[i][k], repainted[i][k])
                    << std::hex << "label " << i << " after step " << std::dec << step;
            }
            ASSERT_GT(text, 3) << "label " << i << " drawn";
        }
        changed += !last.empty() && last != repainted;
        last = repainted;
    }
    EXPECT_GT(changed, 5) << "the labels took new colours as the count went on";
}

namespace {

// A counter of the library wired as a user wires it to count up (or down):
// a pulser on its clock, the inputs that enable counting on the supply or
// on ground, a ripple counter's first stage into its second, and LEDs on
// its outputs; the counts the LEDs must show over a whole cycle.
struct CounterCase {
    const char *name;
    int clock;
    std::vector<int> high, low;
    std::vector<std::pair<int, int>> joined; // output pin -> input pin
    std::vector<int> outputs;                // most significant first
    std::vector<int> counts;                 // one cycle, in order
};

std::vector<int> Upto(int last)
{
    std::vector<int> v;
    for (int i = 0; i <= last; i++)
        v.push_back(i);
    return v;
}
std::vector<int> Downfrom(int first)
{
    std::vector<int> v;
    for (int i = first; i >= 0; i--)
        v.push_back(i);
    return v;
}

const std::vector<CounterCase> kCounters = {
    {"74LS161", 3, {1, 2, 8, 9}, {4, 5, 6, 7}, {}, {11, 12, 13, 14}, Upto(15)},
    {"74LS160", 3, {1, 2, 4, 9}, {5, 6, 7, 8}, {}, {11, 12, 13, 14}, Upto(9)},
    {"74LS162", 3, {1, 2, 4, 9}, {5, 6, 7, 8}, {}, {11, 12, 13, 14}, Upto(9)},
    {"74LS163", 3, {1, 2, 4, 9}, {5, 6, 7, 8}, {}, {11, 12, 13, 14}, Upto(15)},
    {"74LS168", 3, {8, 9}, {1, 2, 4, 5, 6, 7}, {}, {11, 12, 13, 14}, Upto(9)},
    {"74LS169", 3, {8, 9}, {1, 2, 4, 5, 6, 7}, {}, {11, 12, 13, 14}, Upto(15)},
    {"74LS168", 3, {8}, {1, 2, 4, 5, 6, 7, 9}, {}, {11, 12, 13, 14}, Downfrom(9)},
    {"74LS190", 2, {3}, {1, 4, 5, 6, 7, 8}, {}, {11, 12, 13, 14}, Upto(9)},
    {"74LS191", 2, {3}, {1, 4, 5, 6, 7, 8}, {}, {11, 12, 13, 14}, Upto(15)},
    {"74LS191", 2, {3, 4}, {1, 5, 6, 7, 8}, {}, {11, 12, 13, 14}, Downfrom(15)},
    {"74LS192", 1, {2, 3}, {4, 5, 6, 7, 8}, {}, {11, 12, 13, 14}, Upto(9)},
    {"74LS193", 1, {2, 3}, {4, 5, 6, 7, 8}, {}, {11, 12, 13, 14}, Upto(15)},
    {"74LS192", 2, {1, 3}, {4, 5, 6, 7, 8}, {}, {11, 12, 13, 14}, Downfrom(9)},
    {"74LS568", 4, {1, 5, 6, 11}, {2, 3, 7, 8, 9, 10, 12}, {}, {15, 16, 17, 18}, Upto(9)},
    {"74LS569", 4, {1, 5, 6, 11}, {2, 3, 7, 8, 9, 10, 12}, {}, {15, 16, 17, 18}, Upto(15)},
    {"74LS197", 3, {1, 2}, {5, 6, 7, 8}, {{12, 4}}, {9, 10, 11, 12}, Upto(15)},
    {"74LS90", 5, {}, {1, 2, 3, 4}, {{10, 6}}, {7, 8, 9, 10}, Upto(9)},
    {"74LS290", 5, {}, {1, 2, 3, 4}, {{10, 6}}, {7, 8, 9, 10}, Upto(9)},
    {"74LS92", 3, {}, {1, 2}, {{8, 4}}, {5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13}},
    {"74LS93", 3, {}, {1, 2}, {{8, 4}}, {5, 6, 7, 8}, Upto(15)},
    {"74LS293", 3, {}, {1, 2}, {{8, 4}}, {5, 6, 7, 8}, Upto(15)},
    {"CD4022", 2, {}, {1, 3}, {}, {5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 4, 8, 16, 32, 64, 128}},
    {"CD4520", 1, {2, 6}, {3}, {}, {7, 8, 9, 10}, Upto(15)},
};

void wire(ObjListNode *from, int fromPin, ObjListNode *to, int toPin)
{
    POINT a = PinTip(from, fromPin), b = PinTip(to, toPin);
    AddWire(from, fromPin, to, toPin, {{a.x, a.y}, {b.x, b.y}});
}

} // namespace

// Each counter of the library, wired, saved, opened and stepped (F9) with
// Trace on (F11) as a user steps it: its LEDs show its whole cycle in order.
// Counts a ripple passes through are shown for a step or two; a count is
// one the LEDs hold for at least three steps.
TEST_F(StartedEditor, EveryCounterShowsItsWholeCycleOnLeds)
{
    for (const CounterCase &c : kCounters) {
        SCOPED_TRACE(c.name);
        ObjListNode *counter = PlaceLikeMenu(c.name, 300, 200);
        ASSERT_TRUE(counter);
        ObjListNode *clock = PlaceLikeMenu("Pulser", 100, 150);
        ObjListNode *supply = PlaceLikeMenu("+V~", 150, 60);
        ObjListNode *ground = PlaceLikeMenu("Ground~", 150, 360);
        wire(clock, 4, counter, c.clock);
        for (int p : c.high)
            wire(supply, 1, counter, p);
        for (int p : c.low)
            wire(counter, p, ground, 1);
        for (auto [out, in] : c.joined)
            wire(counter, out, counter, in);
        for (size_t i = 0; i < c.outputs.size(); i++) {
            ObjListNode *led = PlaceLikeMenu("LED", 500, 60 + 20 * (int)i);
            led->flags &= ~ifShowName;
            wire(counter, c.outputs[i], led, 1);
        }
        std::string file = dir + "/counter.cir";
        ASSERT_EQ(SaveTo(file), "");
        DisposeOfCircuit();
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, file.c_str()), "");
        Pump();
        std::vector<ObjListNode *> leds;
        for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
            if (d->type == dtLED) leds.push_back(d);
        ASSERT_EQ(leds.size(), c.outputs.size());
        if (!Settings.Trace) Stroke(VK_F11);
        std::vector<int> shown;
        int now = -1, held = 0;
        const size_t wanted = c.counts.size() + 2;
        for (int step = 0; step < 40 * (int)wanted && shown.size() < wanted; step++) {
            Stroke(VK_F9);
            int count = 0;
            bool known = true;
            for (ObjListNode *led : leds) {
                int16_t v = GetOldPinState(led, 1);
                known = known && (v == Low || v == High);
                count = count * 2 + (v == High);
            }
            if (!known) continue;
            held = count == now ? held + 1 : 1;
            now = count;
            if (held == 3 && (shown.empty() || shown.back() != count)) shown.push_back(count);
        }
        ASSERT_GE(shown.size(), wanted) << "counts shown: " << ::testing::PrintToString(shown);
        // The counts after the first, which may come from the power-up state.
        auto at = std::find(c.counts.begin(), c.counts.end(), shown[1]);
        ASSERT_NE(at, c.counts.end()) << shown[1] << " is not a count of the cycle";
        size_t first = (size_t)(at - c.counts.begin());
        for (size_t i = 1; i < shown.size(); i++)
            EXPECT_EQ(shown[i], c.counts[(first + i - 1) % c.counts.size()])
                << "count " << i << " of " << ::testing::PrintToString(shown);
        DisposeOfCircuit();
    }
}

// The inputs of the OR-shaped gates, placed from the library and drawn: from
// each input's tip the line runs unbroken to the gate's curved back (how far
// the back stands in from where the pin's stub ends is given per case).
TEST_F(StartedEditor, OrGateInputsMeetTheirCurvedBacks)
{
    struct Case {
        const char *name;
        int pin, gap;
    };
    const Case cases[] = {{"OR", 1, 13},   {"OR", 2, 13},   {"NOR", 1, 13},  {"NOR", 2, 13},
                          {"OR3", 1, 19},  {"OR3", 2, 21},  {"OR3", 3, 19},  {"NOR3", 1, 19},
                          {"NOR3", 2, 21}, {"NOR3", 3, 19}, {"OR4", 1, 25},  {"OR4", 2, 28},
                          {"OR4", 3, 28},  {"OR4", 4, 25},  {"NOR4", 1, 25}, {"NOR4", 2, 28},
                          {"NOR4", 3, 28}, {"NOR4", 4, 25}};
    std::map<std::string, ObjListNode *> placed;
    int x = 100;
    for (const Case &c : cases)
        if (!placed.count(c.name)) placed[c.name] = PlaceLikeMenu(c.name, x += 120, 200);
    InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
    Pump();
    for (const Case &c : cases) {
        POINT tip = PinTip(placed[c.name], c.pin);
        for (int along = 1; along < Library.PinXLength + c.gap; along++) {
            POINT p = ViewToScreen(tip.x + along - View.XOffset, tip.y - View.YOffset);
            EXPECT_NE(plat_screen_pixel(p.x, p.y), 0xFFFFFFu)
                << c.name << " pin " << c.pin << ": a gap " << along << " in from the tip";
        }
    }
}

namespace {

// One stage of a ripple counter: its Q (and Q-bar, 0 when it has none on a
// pin) and its clock input on the same device, whose falling edges toggle it.
struct Stage {
    ObjListNode *device;
    int q, qbar, clock;
};

// The state of a pin's net in a row of the ring: the row the last tick's
// models wrote (back 1), or the one they read as current (back 2), which
// holds what the sources drove in that tick.
NodeState InRow(const ObjListNode *d, int pin, int back)
{
    return NodeRing.NodeStates[RingRow(NodeRing.NodeStatesInd - back)][PinNode(d, pin)];
}

// Steps (F9) a ripple counter, reset (Ctrl+Q) with Trace on (F11), one tick
// at a time, and checks every output after every tick against the truth
// table of toggling stages: from Low (the stages' start), a stage toggles in
// the tick in which its models see its clock fall, and holds in every other
// tick; each Q-bar is the complement of its Q. Returns the clock's falls.
int StepRippleCounter(const std::vector<Stage> &stages, int ticks)
{
    if (!Settings.Trace) Stroke(VK_F11);
    Stroke('Q', true);
    EXPECT_EQ(DigitalRun.stepSize, 1);
    std::vector<NodeState> expected(stages.size(), Low), clockBefore(stages.size(), Unknown);
    int falls = 0;
    for (int tick = 1; tick <= ticks; tick++) {
        Stroke(VK_F9);
        for (size_t s = 0; s < stages.size(); s++) {
            const Stage &st = stages[s];
            NodeState clock = InRow(st.device, st.clock, 2);
            bool fell = clockBefore[s] == High && clock == Low;
            clockBefore[s] = clock;
            if (fell) expected[s] = Inv[expected[s]];
            if (fell && s == 0) falls++;
            SCOPED_TRACE(::testing::Message() << "tick " << tick << ", stage " << s);
            EXPECT_EQ(InRow(st.device, st.q, 1), expected[s]);
            if (st.qbar) EXPECT_EQ(InRow(st.device, st.qbar, 1), Inv[expected[s]]);
        }
        if (::testing::Test::HasFailure()) return falls;
    }
    // The count the stages show once the ripple has settled: the falls of
    // the first clock.
    int count = 0;
    for (size_t s = stages.size(); s-- > 0;)
        count = count * 2 + (InRow(stages[s].device, stages[s].q, 1) == High);
    EXPECT_EQ(count, falls % (1 << stages.size()));
    return falls;
}

void Join(ObjListNode *from, int fromPin, ObjListNode *to, int toPin)
{
    POINT a = PinTip(from, fromPin), b = PinTip(to, toPin);
    AddWire(from, fromPin, to, toPin, {{a.x, a.y}, {b.x, b.y}});
}

} // namespace

// The lab's ripple counter of two 74LS112: J, K, PR and CLR of all four
// flip-flops High from a logic switch, a pulser on the first one's clock,
// each Q clocking the next, an LED on each Q; saved, opened, reset and
// stepped. Each clock edge counts one from the first on: the first stage
// keeps the High its first edge gave it (it once fell back Low in the tick
// after, its fall clocking the next stage, so that the first clock took
// the count from 0 to 8).
TEST_F(StartedEditor, RippleCounterOfTwoJKFlipFlopsCountsFromTheFirstEdgeAfterReset)
{
    ObjListNode *clock = PlaceLikeMenu("Pulser", 100, 100);
    ObjListNode *low = PlaceLikeMenu("74LS112", 300, 200);
    ObjListNode *high = PlaceLikeMenu("74LS112", 600, 200);
    ObjListNode *level = PlaceLikeMenu("Logic Switch", 100, 400);
    ASSERT_TRUE(clock && low && high && level);
    level->pins[pwContact] = 1; // switched High, as a click on it does
    for (ObjListNode *ff : {low, high})
        for (int pin : {1, 2, 4, 5, 6, 7, 9, 10})
            Join(level, 1, ff, pin);
    Join(clock, 3, low, 3);
    Join(low, 11, low, 8);
    Join(low, 13, high, 3);
    Join(high, 11, high, 8);
    const std::pair<ObjListNode *, int> outputs[] = {{low, 11}, {low, 13}, {high, 11}, {high, 13}};
    for (int i = 0; i < 4; i++) {
        ObjListNode *led = PlaceLikeMenu("LED", 800, 100 + 40 * i);
        Join(outputs[i].first, outputs[i].second, led, 1);
    }
    std::string file = dir + "/ripple.cir";
    ASSERT_EQ(SaveTo(file), "");
    for (int opening = 0; opening < 2; opening++) {
        SCOPED_TRACE(opening ? "opened again" : "opened");
        DisposeOfCircuit();
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, file.c_str()), "");
        Pump();
        ASSERT_TRUE((low = nth(113, 0)) && (high = nth(113, 1)));
        std::vector<Stage> stages = {
            {low, 11, 12, 3}, {low, 13, 14, 8}, {high, 11, 12, 3}, {high, 13, 14, 8}};
        EXPECT_GE(StepRippleCounter(stages, 60), 4);
    }
}

// The bundled counter (a pulser into a 74LS93, QA into CKB) opened, reset
// and stepped: QA toggles on each fall of the clock from the first one on,
// QB on each fall of QA, QC of QB, QD of QC.
TEST_F(StartedEditor, BundledCounterCountsFromTheFirstEdgeAfterReset)
{
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, kExample.c_str()), "");
    Pump();
    ObjListNode *counter = nth(109, 0);
    ASSERT_TRUE(counter);
    std::vector<Stage> stages = {
        {counter, 8, 0, 3}, {counter, 7, 0, 4}, {counter, 6, 0, 7}, {counter, 5, 0, 6}};
    EXPECT_GE(StepRippleCounter(stages, 60), 4);
}
