// Copies of a user's macro in one circuit: each copy, placed from the library
// menu or pasted, nested in another macro or not, works on its own nets in the
// digital simulation and in the netlist, before and after saving and reopening.
#include "dlgfix.h"
#include "usersheet.h"

#include "../schematic/sheetfix.h"

#include "analog/netlist.h"
#include "app/app.h"
#include "app/devcheck.h"
#include "model/ids.h"
#include "model/records.h"
#include "model/state.h"
#include "plat.h"
#include "schematic/nodenum.h"
#include "schematic/sheet.h"

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One copy of an adder with its own switches and LEDs, by their places, so
// that it is found again in a reopened circuit.
struct Rig {
    POINT adder;
    std::vector<POINT> switches, leds;
};

ObjListNode *liveAt(int16_t type, POINT at)
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->level == 0 && !(d->flags & ifDeleted) && d->type == type && d->x == at.x &&
            d->y == at.y)
            return d;
    return nullptr;
}

// The nodes of a copy's pins.
std::set<int> pinNodes(const ObjListNode *adder)
{
    std::set<int> nodes;
    for (int i = 1; i <= PinListLength(adder); i++)
        nodes.insert(adder->pins[i]);
    return nodes;
}

class MacroCopies : public UserAtTheSheet {
protected:
    // A wire between two pins that runs across and then along, as a user
    // draws one: out of the first pin, over at the middle, into the second.
    void Link(ObjListNode *from, int fromPin, ObjListNode *to, int toPin)
    {
        POINT a = PinTip(from, fromPin), b = PinTip(to, toPin);
        int middle = (a.x + b.x) / 2;
        ASSERT_NE(Wire(from, fromPin, to, toPin, {{middle, a.y}, {middle, b.y}}), nullptr);
        IndicateChange();
    }

    // A placed copy of an adder given its own switches on the left and LEDs
    // on the right, one to each pin, wired by the mouse.
    Rig Wired(ObjListNode *adder, int inputs, int outputs)
    {
        Rig rig{{adder->x, adder->y}, {}, {}};
        for (int i = 0; i < inputs; i++) {
            POINT at{adder->x - 150, adder->y - 10 + 40 * i};
            ObjListNode *sw = PlaceAt("Logic Switch", at);
            rig.switches.push_back({sw->x, sw->y});
            WireByMouse({PinTip(sw, 1),
                         {adder->x - 80 + 10 * i, PinTip(sw, 1).y},
                         {adder->x - 80 + 10 * i, PinTip(adder, 1 + i).y},
                         PinTip(adder, 1 + i)});
        }
        for (int i = 0; i < outputs; i++) {
            POINT at{adder->x + 150, adder->y - 10 + 40 * i};
            ObjListNode *led = PlaceAt("LED", at);
            rig.leds.push_back({led->x, led->y});
            WireByMouse({PinTip(adder, inputs + 1 + i),
                         {adder->x + 70 + 10 * i, PinTip(adder, inputs + 1 + i).y},
                         {adder->x + 70 + 10 * i, PinTip(led, 1).y},
                         PinTip(led, 1)});
        }
        return rig;
    }

    // The switches of each rig set to its inputs (bits, first switch the
    // lowest) by clicks, as a user sets them.
    void SetInputs(const std::vector<Rig> &rigs, const std::vector<int> &inputs)
    {
        for (size_t r = 0; r < rigs.size(); r++)
            for (size_t k = 0; k < rigs[r].switches.size(); k++) {
                ObjListNode *sw = liveAt(dtLogicSwitch, rigs[r].switches[k]);
                ASSERT_NE(sw, nullptr);
                const int wanted = (inputs[r] >> k) & 1;
                for (int tries = 0; tries < 2 && StateOf(sw->pins[1]) != wanted; tries++) {
                    ClickAt({sw->x, sw->y});
                    for (int t = 0; t < 3; t++)
                        Send(cmdStep);
                }
                ASSERT_EQ(StateOf(sw->pins[1]), wanted) << "copy " << r << " switch " << k;
            }
        for (int t = 0; t < 8; t++)
            Send(cmdStep);
    }

    // Runs every copy through every input state, each copy in a different
    // state from the others at each step, and checks each copy's LEDs with
    // `want` (the LEDs' bits, first LED the lowest) and that no two copies
    // share a node.
    void ExpectEachCopyWorks(const std::vector<Rig> &rigs, int states,
                             const std::function<int(int)> &want)
    {
        if (!Settings.Trace) Send(cmdTrace);
        Send(cmdArrow);
        Send(cmdReset);
        for (const Rig &rig : rigs)
            ASSERT_NE(liveAt(dtSymbol, rig.adder), nullptr);
        for (size_t i = 0; i < rigs.size(); i++)
            for (size_t j = i + 1; j < rigs.size(); j++) {
                std::set<int> a = pinNodes(liveAt(dtSymbol, rigs[i].adder));
                for (int n : pinNodes(liveAt(dtSymbol, rigs[j].adder)))
                    EXPECT_EQ(a.count(n), 0u) << "copies " << i << " and " << j << " share " << n;
            }
        for (int step = 0; step < states; step++) {
            std::vector<int> inputs;
            for (size_t r = 0; r < rigs.size(); r++)
                inputs.push_back((step + 3 * (int)r) % states);
            SetInputs(rigs, inputs);
            for (size_t r = 0; r < rigs.size(); r++)
                for (size_t k = 0; k < rigs[r].leds.size(); k++) {
                    ObjListNode *led = liveAt(dtLED, rigs[r].leds[k]);
                    ASSERT_NE(led, nullptr);
                    EXPECT_EQ(StateOf(led->pins[1]), (want(inputs[r]) >> k) & 1)
                        << "copy " << r << " LED " << k << " at inputs " << inputs[r];
                }
        }
    }
    // The same, then again with the circuit saved and opened.
    void ExpectEachCopyWorksAlsoReopened(const std::vector<Rig> &rigs, int states,
                                         const std::function<int(int)> &want)
    {
        ExpectEachCopyWorks(rigs, states, want);
        const std::string path = dir + "/COPIES.CIR";
        ASSERT_EQ(SaveTo(path), "");
        DisposeOfCircuit();
        ASSERT_EQ(LoadFrom(path), "");
        SCOPED_TRACE("reopened");
        ExpectEachCopyWorks(rigs, states, want);
    }
};

int halfAdder(int in)
{
    int a = in & 1, b = in >> 1 & 1;
    return (a ^ b) | (a & b) << 1;
}

int fullAdder(int in)
{
    return (in & 1) + (in >> 1 & 1) + (in >> 2 & 1);
}

} // namespace

// The half adder a user builds, placed twice from the library menu and once
// pasted, each copy with its own switches and LEDs: each adds its own inputs
// in every state, while the others are in other states, and no two copies
// share a node, also after saving and reopening. Before, every copy's
// connectors joined the same-named connectors of the other copies: all
// copies' pins were on the same four nodes, so the switches of one copy
// drove the LEDs of all.
TEST_F(MacroCopies, CopiesOfAHalfAdderEachAddTheirOwnInputs)
{
    BuildHalfAdder("HALFADD");
    Send(cmdNew);
    std::vector<Rig> rigs;
    rigs.push_back(Wired(PlaceAt("HALFADD", {250, 100}), 2, 2));
    rigs.push_back(Wired(PlaceAt("HALFADD", {250, 250}), 2, 2));
    ExpectEachCopyWorks(rigs, 4, halfAdder);

    // A third copy: copy 1 selected by a click, copied and pasted.
    Send(cmdArrow);
    ClickAt(rigs[0].adder);
    ObjListNode *first = liveAt(dtSymbol, rigs[0].adder);
    ASSERT_TRUE(first && (first->flags & ifSelected));
    Send(cmdCopy);
    POINT drop{250, 400};
    ClientToScreen(Sheet.MainWnd, &drop);
    plat_input_mouse_move(drop.x, drop.y);
    plat_input_click(drop.x, drop.y);
    Send(cmdPaste);
    ObjListNode *pasted = nullptr;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->level == 0 && d->type == dtSymbol && d->y > 300) pasted = d;
    ASSERT_NE(pasted, nullptr);
    Send(cmdArrow);
    ClickAt({20, 20});
    rigs.push_back(Wired(pasted, 2, 2));
    ExpectEachCopyWorksAlsoReopened(rigs, 4, halfAdder);
}

// A full adder made of two half adders (its own connectors named A, B, S
// like theirs), used twice: every copy at both depths keeps to its own nets,
// and each full adder adds its three inputs in every state.
TEST_F(MacroCopies, AFullAdderOfTwoHalfAddersUsedTwiceAdds)
{
    BuildHalfAdder("HALFADD");
    Send(cmdNew);
    ObjListNode *inA = Connector("Macro Input", "A", {100, 100});
    ObjListNode *inB = Connector("Macro Input", "B", {100, 160});
    ObjListNode *inC = Connector("Macro Input", "CI", {100, 300});
    ObjListNode *low = PlaceAt("HALFADD", {260, 130});
    ObjListNode *high = PlaceAt("HALFADD", {420, 260});
    ObjListNode *either = PlaceAt("OR", {600, 200});
    ObjListNode *outS = Connector("Macro Output", "S", {700, 320});
    ObjListNode *outC = Connector("Macro Output", "CO", {700, 200});
    Link(inA, 1, low, 1);
    Link(inB, 1, low, 2);
    Link(low, 3, high, 1);
    Link(inC, 1, high, 2);
    Link(high, 3, outS, 1);
    Link(low, 4, either, 1);
    Link(high, 4, either, 2);
    Link(either, 3, outC, 1);
    ObjListNode *symbol = DefineMacroAt("FULLADD", {400, 480});
    ASSERT_NE(symbol, nullptr);
    SymbolPin(cmdPinLeft, "A", {360, 470});
    SymbolPin(cmdPinLeft, "B", {360, 490});
    SymbolPin(cmdPinLeft, "CI", {360, 510});
    SymbolPin(cmdPinRight, "S", {440, 470});
    SymbolPin(cmdPinRight, "CO", {440, 490});
    ObjListNode *ends[] = {inA, inB, inC, outS, outC};
    for (int pin = 1; pin <= 5; pin++)
        Link(symbol, pin, ends[pin - 1], 1);
    ASSERT_TRUE(SaveMacro(IDNO).empty()) << "every pin tied";

    Send(cmdNew);
    std::vector<Rig> rigs;
    rigs.push_back(Wired(PlaceAt("FULLADD", {300, 120}), 3, 2));
    rigs.push_back(Wired(PlaceAt("FULLADD", {300, 340}), 3, 2));
    ExpectEachCopyWorksAlsoReopened(rigs, 8, fullAdder);
}

// A divider of the user's own (IN through a resistor to OUT, a resistor from
// OUT to ground) used twice, each copy fed by a source of its own: in the
// netlist each copy's resistors sit between its source's node, a node of its
// own and ground, and the two copies share no node but ground. Before, the
// connectors IN and OUT of both copies joined, so both sources drove one
// node.
TEST_F(MacroCopies, CopiesOfAMacroShareNoNodeInTheNetlist)
{
    Send(cmdNew);
    ObjListNode *in = Connector("Macro Input", "IN", {100, 100});
    ObjListNode *upper = PlaceAt("Resistor", {200, 100});
    ObjListNode *out = Connector("Macro Output", "OUT", {400, 100});
    ObjListNode *lower = PlaceAt("Resistor", {300, 200});
    ObjListNode *ground = PlaceAt("Ground", {360, 240});
    Link(in, 1, upper, 1);
    Link(upper, 2, out, 1);
    Link(lower, 1, upper, 2);
    Link(lower, 2, ground, 1);
    ObjListNode *symbol = DefineMacroAt("DIVIDER", {250, 350});
    ASSERT_NE(symbol, nullptr);
    SymbolPin(cmdPinLeft, "IN", {210, 340});
    SymbolPin(cmdPinRight, "OUT", {290, 340});
    Link(symbol, 1, in, 1);
    Link(symbol, 2, out, 1);
    ASSERT_TRUE(SaveMacro(IDNO).empty()) << "every pin tied";

    Send(cmdNew);
    for (int y : {120, 320}) {
        ObjListNode *divider = PlaceAt("DIVIDER", {300, y});
        ObjListNode *source = PlaceAt("DC Volts", {150, y + 40});
        ObjListNode *floor = PlaceAt("Ground", {150, y + 100});
        Link(source, 1, divider, 1);
        Link(source, 2, floor, 1);
    }
    SetAutoDesignation(1);
    int problems = -1;
    std::istringstream text(NetlistText(&problems));
    // Each line's designation and its two nodes, by the copy the
    // designation names (R<copy>m<n>) or the source.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> lines;
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        std::string name, a, b;
        if (!(words >> name >> a >> b) || (name[0] != 'R' && name[0] != 'V')) continue;
        std::string copy = name[0] == 'R' ? name.substr(0, name.find('m')) : "V";
        lines[copy].push_back({a, b});
    }
    ASSERT_EQ(lines.size(), 3u) << "two copies and the sources";
    std::vector<std::string> fed;
    for (auto &[a, b] : lines["V"]) {
        EXPECT_EQ(b, "0");
        fed.push_back(a);
    }
    ASSERT_EQ(fed.size(), 2u);
    EXPECT_NE(fed[0], fed[1]) << "each source its own node";
    std::set<std::string> seen;
    for (auto &[copy, resistors] : lines) {
        if (copy == "V") continue;
        SCOPED_TRACE(copy);
        ASSERT_EQ(resistors.size(), 2u);
        // The upper resistor from the source to the middle, the lower one
        // from the middle to ground, in either order.
        std::set<std::string> nodes;
        for (auto &[a, b] : resistors) {
            nodes.insert(a);
            nodes.insert(b);
        }
        EXPECT_EQ(nodes.size(), 3u);
        EXPECT_EQ(nodes.count("0"), 1u);
        EXPECT_EQ(nodes.count(fed[0]) + nodes.count(fed[1]), 1u) << "fed by one source";
        for (const std::string &n : nodes)
            if (n != "0") {
                EXPECT_TRUE(seen.insert(n).second) << "node " << n << " in two copies";
            }
    }
}
