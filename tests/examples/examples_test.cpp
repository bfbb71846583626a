// The example circuits: each is built in the editor from the library menus
// with the mouse, as a user builds it, and must come out as the shipped file
// (which the test writes only when EXAMPLES_UPDATE is set); each shipped file
// runs 200 ticks headless against its golden node states and screenshot.
#include "../app/appfix.h"
#include "../platform/golden.h"
#include "../schematic/sheetfix.h"

#include "app/app.h"
#include "app/libmenus.h"
#include "nodestate/nodestate.h"
#include "digital/simctl.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/sheet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kExamples = std::string(PKG_SOURCE_DIR) + "/examples/";
const std::string kGolden = std::string(PKG_TEST_DIR) + "/golden/";

/* ---------------------------------------------------------------------------
 * A user at the mouse
 * ------------------------------------------------------------------------- */

void MoveTo(int x, int y)
{
    POINT p = ViewToScreen(x, y);
    plat_input_mouse_move(p.x, p.y);
}

void Later(int ms)
{
    plat_clock_advance((DWORD)ms);
}

void ClickAt(int x, int y)
{
    MoveTo(x, y);
    plat_input_mouse_button(0, TRUE);
    plat_input_mouse_button(0, FALSE);
}

void Command(int id)
{
    PostMessage(App.MainhWnd, WM_COMMAND, (WPARAM)id, 0);
}

// The command of a device's library menu item.
int MenuId(const char *libName)
{
    char wanted[kNameLen + 2];
    StrMinusTildeCpy(wanted, libName);
    for (int id = 1; id <= LibMenus.LastItemNum; id++) {
        char text[32] = {};
        GetMenuString(GetMenu(App.MainhWnd), (UINT)id, text, sizeof text, MF_BYCOMMAND);
        if (std::strcmp(text + 1, wanted) == 0) return id;
    }
    ADD_FAILURE() << libName << " has no menu item";
    return 0;
}

// Chooses the device from its library menu and places it with a click.
void PlaceAt(const char *libName, int x, int y)
{
    Command(MenuId(libName));
    MoveTo(x, y);
    Later(300);
    ClickAt(x, y);
    EditorMessageLoop();
    Later(1000);
}

// A wire with the wire tool: a click on its start, a click at each corner and
// a double-click at its end.
void DrawWire(std::vector<POINT> points)
{
    Command(4061);
    EditorMessageLoop();
    ClickAt(points.front().x, points.front().y);
    for (size_t i = 1; i + 1 < points.size(); i++) {
        Later(300);
        MoveTo(points[i].x, points[i].y);
        Later(300);
        ClickAt(points[i].x, points[i].y);
    }
    Later(300);
    MoveTo(points.back().x, points.back().y);
    Later(300);
    ClickAt(points.back().x, points.back().y);
    Later(50);
    plat_input_mouse_button(0, TRUE);
    plat_input_mouse_button(0, FALSE);
    EditorMessageLoop();
    Later(1000);
    Command(4060);
    EditorMessageLoop();
}

/* ---------------------------------------------------------------------------
 * The examples, as a user builds them
 * ------------------------------------------------------------------------- */

// A pulser clocking a 74LS160 decade counter, enabled and never loaded or
// cleared, whose outputs drive a hexadecimal display: it counts 0 to 9.
void BuildCounter()
{
    PlaceAt("Pulser", 120, 230);
    PlaceAt("74LS160", 260, 240);
    PlaceAt("+V~", 180, 170);
    PlaceAt("Hex Display", 420, 190);
    DrawWire({{160, 220}, {200, 220}});                         // clock
    DrawWire({{180, 190}, {180, 200}, {200, 200}});             // ENP High
    DrawWire({{200, 200}, {200, 210}});                         // ENT
    DrawWire({{200, 230}, {170, 230}, {170, 190}, {180, 190}}); // LOAD High
    DrawWire({{200, 280}, {182, 280}, {182, 230}});             // CLR High
    DrawWire({{320, 240}, {340, 240}, {340, 170}, {400, 170}}); // QA to bit 0
    DrawWire({{320, 230}, {350, 230}, {350, 180}, {400, 180}}); // QB to bit 1
    DrawWire({{320, 220}, {360, 220}, {360, 190}, {400, 190}}); // QC to bit 2
    DrawWire({{320, 210}, {370, 210}, {370, 200}, {400, 200}}); // QD to bit 3
}

// A 74LS161 counting the pulser's periods; its three low bits run the
// lights: red while QC is Low, amber on QB and QA (counts 3 and 7), green
// on QC without amber. Red, red and amber, green, amber, round again.
void BuildTrafficLight()
{
    PlaceAt("Pulser", 60, 230);
    PlaceAt("74LS161", 200, 240);
    PlaceAt("+V~", 120, 170);
    PlaceAt("INVERTER", 360, 140);
    PlaceAt("AND", 360, 200);
    PlaceAt("NAND", 360, 260);
    PlaceAt("AND", 460, 250);
    PlaceAt("Traffic Light", 560, 200);
    DrawWire({{100, 220}, {140, 220}});                                     // clock
    DrawWire({{120, 190}, {120, 200}, {140, 200}});                         // ENP High
    DrawWire({{140, 200}, {140, 210}});                                     // ENT
    DrawWire({{140, 270}, {140, 280}});                                     // LOAD and CLR
    DrawWire({{140, 270}, {110, 270}, {110, 190}, {120, 190}});             // High too
    DrawWire({{260, 220}, {280, 220}, {280, 140}, {330, 140}});             // QC: red
    DrawWire({{260, 230}, {295, 230}, {295, 190}, {330, 190}});             // QB: amber
    DrawWire({{260, 240}, {310, 240}, {310, 210}, {330, 210}});             // QA: amber
    DrawWire({{330, 250}, {288, 250}, {288, 230}});                         // QB: not amber
    DrawWire({{330, 270}, {303, 270}, {303, 240}});                         // QA: not amber
    DrawWire({{420, 240}, {410, 240}, {410, 110}, {300, 110}, {300, 140}}); // QC: green
    DrawWire({{400, 260}, {420, 260}});                                     // not amber: green
    DrawWire({{390, 140}, {500, 140}, {500, 180}, {530, 180}});             // red lamp
    DrawWire({{400, 200}, {530, 200}});                                     // amber lamp
    DrawWire({{500, 250}, {510, 250}, {510, 220}, {530, 220}});             // green lamp
}

// The ASCII keyboard typing into the ASCII display: seven data lines and
// the strobe, whose fall hands the display each character. The display
// stands lower, so that no wire turns on a row where another one runs.
void BuildTerminal()
{
    PlaceAt("ASCII Keyboard", 100, 200);
    PlaceAt("ASCII Display", 300, 300);
    for (int i = 0; i < 7; i++) {
        int from = 160 + 10 * i, to = 320 - 10 * i, column = 150 + 10 * i;
        DrawWire({{130, from}, {column, from}, {column, to}, {270, to}}); // D0..D6
    }
    DrawWire({{130, 230}, {230, 230}, {230, 330}, {270, 330}}); // strobe
}

/* ---------------------------------------------------------------------------
 * What each example does, worked out by hand
 * ------------------------------------------------------------------------- */

ObjListNode *First(int16_t type)
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->type == type) return d;
    return nullptr;
}

// The value a display shows after each tick of a run from a reset.
std::vector<int> Watch(int ticks, int (*shown)(const ObjListNode *), const ObjListNode *d)
{
    RunClick();
    std::vector<int> seen;
    for (int i = 0; i < ticks; i++) {
        simCircuit();
        seen.push_back(shown(d));
    }
    RunClick();
    return seen;
}

// Runs of equal values: (value, length) in order.
std::vector<std::pair<int, int>> Runs(const std::vector<int> &seen)
{
    std::vector<std::pair<int, int>> runs;
    for (int v : seen)
        if (!runs.empty() && runs.back().first == v)
            runs.back().second++;
        else
            runs.push_back({v, 1});
    return runs;
}

// The runs with the passing values counted into the value they lead to: a
// change of the counter's outputs reaches a display through gates a tick
// or two apart, showing something else meanwhile.
std::vector<std::pair<int, int>> Settled(const std::vector<std::pair<int, int>> &runs)
{
    std::vector<std::pair<int, int>> settled;
    int passing = 0;
    for (auto [value, length] : runs) {
        if (length < 3) {
            passing += length;
            continue;
        }
        settled.push_back({value, length + passing});
        passing = 0;
    }
    return settled;
}

// The pulser's phases are 5 ticks, so each rising edge at CLK comes 10
// ticks after the last: from 0 the display counts up by one every 10 ticks,
// 9 wrapping to 0.
void CheckCounter()
{
    std::vector<std::pair<int, int>> runs = Settled(Runs(Watch(
        200, [](const ObjListNode *d) { return (int)d->pins[18]; }, First(7))));
    ASSERT_GE(runs.size(), 15u);
    EXPECT_EQ(runs[0].first, 0);
    for (size_t i = 1; i + 1 < runs.size(); i++) {
        EXPECT_EQ(runs[i].first, (runs[i - 1].first + 1) % 10) << i;
        EXPECT_EQ(runs[i].second, 10) << i;
    }
}

// Counts 0 to 7 of the counter's low bits, 10 ticks each: red for 0 to 3
// (red and amber on 3), green for 4 to 6, amber alone on 7.
void CheckTrafficLight()
{
    std::vector<std::pair<int, int>> runs = Settled(Runs(Watch(
        200,
        [](const ObjListNode *d) { return d->pins[10] * 100 + d->pins[11] * 10 + d->pins[12]; },
        First(181))));
    // After the first (shortened) red: red and amber, green, amber, red, ...
    const std::pair<int, int> cycle[4] = {{110, 10}, {1, 30}, {10, 10}, {100, 30}};
    ASSERT_GE(runs.size(), 6u);
    EXPECT_EQ(runs[0].first, 100);
    for (size_t i = 1; i + 1 < runs.size(); i++)
        EXPECT_EQ(runs[i], cycle[(i - 1) % 4]) << i;
}

// Each typed character comes out on the display two ticks later (the
// keyboard's strobe High for a tick, then its fall); a return starts line 2.
void CheckTerminal()
{
    ObjListNode *keyboard = First(169), *display = First(172);
    auto line = [&](int n) {
        std::string s;
        for (int w = 11 + 8 * n; w < 19 + 8 * n; w++)
            s += {(char)((display->pins[w] >> 8) & 0xFF), (char)(display->pins[w] & 0xFF)};
        return s;
    };
    RunClick();
    for (int i = 0; i < 5; i++)
        simCircuit();
    for (char c : std::string("HI\rYOU")) {
        keyboard->pins[10] = 1; // a key, as the frame stores it
        keyboard->pins[11] = c;
        simCircuit();
        EXPECT_EQ(NodeRing.NodeStates[RingRow(NodeRing.NodeStatesInd - 2)][PinNode(keyboard, 8)],
                  High);
        int cursor = display->pins[10];
        simCircuit();
        EXPECT_NE(display->pins[10], cursor) << c;
    }
    RunClick();
    EXPECT_EQ(line(0), "HI              ");
    EXPECT_EQ(line(1), "YOU             ");
    EXPECT_EQ(display->pins[10], 19);
}

struct Example {
    const char *file;
    void (*build)();
    const char *typed; // keys typed during the golden run
    void (*byHand)();  // checks against values worked out by hand
};

// Shown by its file name in test names and messages: the default would dump
// the pointers it holds, which differ from build to build.
void PrintTo(const Example &e, std::ostream *os)
{
    *os << e.file;
}

const Example kExamplesList[] = {
    {"counter7.cir", BuildCounter, "", CheckCounter},
    {"traffic.cir", BuildTrafficLight, "", CheckTrafficLight},
    {"terminal.cir", BuildTerminal, "HELLO\rWORLD", CheckTerminal},
};

/* ---------------------------------------------------------------------------
 * Running and looking
 * ------------------------------------------------------------------------- */

constexpr int kTicks = 200;

// Runs the circuit as the user would: a keyboard device clicked (so typed
// keys reach it), then one step of 200 ticks with the keys typed meanwhile.
void RunTwoHundredTicks(const char *typed)
{
    if (ObjListNode *kb = First(169)) {
        ClickAt(kb->x - View.XOffset, kb->y - View.YOffset);
        EditorMessageLoop();
        ASSERT_EQ(Selection.KeyNodePtr, kb);
    }
    SetStepSize(kTicks / 10);
    DigitalRun.cycleStep = TRUE;
    int32_t before = Session.SimCount;
    plat_input_key_stroke(VK_F9, 0, FALSE, FALSE, FALSE);
    for (const char *c = typed; *c; c++) {
        int vk = *c == '\r' ? VK_RETURN : *c;
        plat_input_key_stroke(vk, *c, FALSE, *c >= 'A' && *c <= 'Z', FALSE);
    }
    EditorMessageLoop();
    ASSERT_EQ(DigitalRun.StepCount, -1) << "the step ran out";
    ASSERT_EQ(Session.SimCount - before, kTicks);
}

char StateLetter(NodeState s)
{
    return "LHUlh"[s >= 0 && s <= 4 ? s : 2];
}

// What the run left: every device with the states of its wired pins, and
// what the displays show.
std::string Dump()
{
    std::ostringstream out;
    out << "tick " << Session.SimCount << "\r\n";
    int row = RingRow(NodeRing.NodeStatesInd - 1);
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        out << d->lib->name << " at " << d->x << "," << d->y << ":";
        for (int pin = 1; pin < kPins && d->lib->pinTable[pin].direction != 'n'; pin++)
            if (std::strchr("lrud", d->lib->pinTable[pin].direction))
                out << ' ' << StateLetter(NodeRing.NodeStates[row][PinNode(d, pin)]);
        if (d->type == 7) out << " shows " << d->pins[18];
        if (d->type == 181) out << " lamps " << d->pins[10] << d->pins[11] << d->pins[12];
        if (d->type == 172)
            for (int line = 0; line < 4; line++) {
                out << "\r\n  |";
                for (int w = 11 + 8 * line; w < 19 + 8 * line; w++)
                    out << (char)((d->pins[w] >> 8) & 0xFF) << (char)(d->pins[w] & 0xFF);
                out << '|';
            }
        out << "\r\n";
    }
    return out.str();
}

std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The devices and wires of a circuit, in list order, as text.
std::string Layout()
{
    std::ostringstream out;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        out << d->lib->name << ' ' << d->x << ',' << d->y << '\n';
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        out << "wire";
        for (XYPair *v = w->vertices; v; v = v->next)
            out << ' ' << v->x << ',' << v->y;
        out << '\n';
    }
    return out.str();
}

class Examples : public StartedEditor, public ::testing::WithParamInterface<Example> {
protected:
    std::string Shipped() const { return kExamples + GetParam().file; }
};

TEST_P(Examples, BuiltFromTheLibraryMenusAndRun)
{
    const Example &e = GetParam();
    Settings.Trace = TRUE; // the shipped files show their wires in state colours
    e.build();
    std::string built = Layout();
    if (std::getenv("EXAMPLES_UPDATE")) {
        ASSERT_EQ(SaveTo(Shipped()), "");
    }
    RunTwoHundredTicks(e.typed);
    // What the user built is the shipped file.
    DisposeOfCircuit();
    ASSERT_EQ(LoadFrom(Shipped()), "") << Shipped();
    EXPECT_EQ(Layout(), built);
    EXPECT_TRUE(Settings.Trace);
}

TEST_P(Examples, RunsTwoHundredTicksAsItsGoldens)
{
    const Example &e = GetParam();
    std::string name = fs::path(e.file).stem().string();
    fs::copy_file(Shipped(), e.file);
    ASSERT_EQ(LoadFrom(e.file), "");
    EditorMessageLoop();
    RunTwoHundredTicks(e.typed);
    std::string dump = Dump(), golden = kGolden + name + ".txt";
    if (std::getenv("EXAMPLES_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << dump;
    ASSERT_TRUE(fs::exists(golden)) << golden;
    EXPECT_EQ(dump, ReadText(golden));
    if (std::getenv("EXAMPLES_UPDATE_GOLDEN")) setenv("PLAT_UPDATE_GOLDEN", "1", 1);
    EXPECT_EQ(GoldenDiff((name + ".png").c_str(), plat_screen_pixels()), 0) << name;
    unsetenv("PLAT_UPDATE_GOLDEN");
}

TEST_P(Examples, DoesWhatItsSchematicSays)
{
    ASSERT_EQ(LoadFrom(Shipped()), "");
    GetParam().byHand();
}

INSTANTIATE_TEST_SUITE_P(Shipped, Examples, ::testing::ValuesIn(kExamplesList),
                         [](const ::testing::TestParamInfo<Example> &info) {
                             return fs::path(info.param.file).stem().string();
                         });

} // namespace
