// The user at the started editor's sheet: the library menus, the mouse on the
// circuit window, the macro commands and the half adder a user builds.
#include "usersheet.h"

#include "../schematic/sheetfix.h"

#include "app/app.h"
#include "model/ids.h"
#include "model/shared.h"
#include "model/state.h"
#include "nodestate/nodestate.h"
#include "plat.h"
#include "schematic/sheet.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

constexpr int idNewName = 10037;
constexpr int idInOutName = 10165;
constexpr int idPinName = 10124;

} // namespace

void placeFromMenu(const char *name, int x, int y, const std::function<void()> &pump)
{
    // The library menus' items are numbered from 1; each reads as a mark
    // and the name without its '~'.
    int item = 0;
    bool found = false;
    char text[64];
    while (!found &&
           GetMenuString(GetMenu(App.MainhWnd), (UINT)++item, text, sizeof text, MF_BYCOMMAND) > 0)
        found = StrMinusTildeCmp(text + 1, name) == 0;
    ASSERT_TRUE(found) << name;
    POINT p{x, y};
    ClientToScreen(Sheet.MainWnd, &p);
    // The input waits in the queue for the outline drag the item starts.
    plat_input_mouse_move(p.x, p.y);
    plat_input_click(p.x, p.y);
    SendMessage(App.MainhWnd, WM_COMMAND, (WPARAM)item, 0);
    pump();
}

SimulatorOnPath::SimulatorOnPath()
{
    const char *path = std::getenv("PATH");
    saved = path ? path : "";
    setenv("PATH", (PKG_BINARY_DIR "/bin:" + saved).c_str(), 1);
}

SimulatorOnPath::~SimulatorOnPath()
{
    setenv("PATH", saved.c_str(), 1);
}

int StateOf(int16_t node)
{
    return NodeRing.NodeStates[NodeRing.OldState][node];
}

void UserAtTheSheet::SetUp()
{
    DialogTest::SetUp();
    plat_clear_message_boxes();
    plat_clock_virtual(1000, 1);
}

void UserAtTheSheet::Send(int id)
{
    PostMessage(App.MainhWnd, WM_COMMAND, (WPARAM)id, 0);
    Pump();
}

void UserAtTheSheet::ClickAt(POINT p)
{
    MouseToView(p);
    MouseClick();
    Pump();
    plat_clock_advance(1000);
}

void UserAtTheSheet::WireByMouse(std::vector<POINT> path)
{
    // A corner on the point before it, or on the line through its
    // neighbours, is no corner: a second click there would end the wire, a
    // click on the line would turn it.
    path.erase(std::unique(path.begin(), path.end(),
                           [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; }),
               path.end());
    for (size_t i = 1; i + 1 < path.size();) {
        POINT a = path[i - 1], b = path[i], c = path[i + 1];
        if ((a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y))
            path.erase(path.begin() + (long)i);
        else
            i++;
    }
    Send(cmdWire);
    MouseToView(path.front());
    MouseClick();
    for (size_t i = 1; i < path.size(); i++) {
        plat_clock_advance(300);
        MouseToView(path[i]);
        plat_clock_advance(300);
        MouseClick();
    }
    plat_clock_advance(50);
    MouseClick();
    Pump();
    plat_clock_advance(1000);
}

ObjListNode *UserAtTheSheet::PlaceAt(const char *name, POINT at)
{
    // A device goes to the front of the list, a macro behind the last
    // device: the new one is the one on the circuit that was not there.
    std::set<ObjListNode *> before;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        before.insert(d);
    placeFromMenu(name, at.x, at.y, [this] { Pump(); });
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->level == 0 && !before.count(d)) return d;
    ADD_FAILURE() << name << " not placed";
    return nullptr;
}

ObjListNode *UserAtTheSheet::Connector(const char *kind, const char *name, POINT at)
{
    Script script({{"Edit Input/Output Name", [name](HWND d) {
                        SetText(d, idInOutName, name);
                        Click(d, IDOK);
                    }}});
    ObjListNode *d = PlaceAt(kind, at);
    EXPECT_EQ(script.done, 1u) << name;
    return d;
}

void UserAtTheSheet::SymbolPin(int tool, const char *name, POINT at)
{
    Send(tool);
    ClickAt(at);
    Script script({{"Edit Macro Pin", [name](HWND d) {
                        SetText(d, idPinName, name);
                        Click(d, IDOK);
                    }}});
    Send(cmdNameItem);
    ClickAt(at);
    EXPECT_EQ(script.done, 1u) << name;
    Send(cmdArrow);
}

std::vector<std::string> UserAtTheSheet::SaveMacro(int answer)
{
    plat_clear_message_boxes();
    plat_answer_message_box("names join no pin", answer);
    Send(cmdSaveMacro);
    return BoxTexts();
}

ObjListNode *UserAtTheSheet::DefineMacroAt(const char *name, POINT at)
{
    plat_answer_message_box("Save changes to the circuit", IDNO);
    Script define({{"Define New Macro", [name, at](HWND d) {
                        SetText(d, idNewName, name);
                        Click(d, IDOK);
                        MouseToView(at);
                        MouseClick();
                    }}});
    Send(cmdDefineMacro);
    EXPECT_EQ(define.done, 1u);
    return Circuit.MacroObjListPtr;
}

HalfAdderParts UserAtTheSheet::DrawHalfAdderInside()
{
    Send(cmdNew);
    HalfAdderParts h;
    h.inA = Connector("Macro Input", "A", {100, 100});
    h.inB = Connector("Macro Input", "B", {100, 220});
    h.sum = PlaceAt("XOR", {260, 110});
    h.carry = PlaceAt("AND", {260, 230});
    h.outS = Connector("Macro Output", "S", {360, 110});
    h.outC = Connector("Macro Output", "C", {360, 230});
    WireByMouse({PinTip(h.inA, 1), PinTip(h.sum, 1)});
    WireByMouse({PinTip(h.inB, 1), PinTip(h.carry, 1)});
    WireByMouse({{160, 100}, {160, 240}, PinTip(h.carry, 2)});
    WireByMouse({{190, 220}, {190, 120}, PinTip(h.sum, 2)});
    WireByMouse({PinTip(h.sum, 3), PinTip(h.outS, 1)});
    WireByMouse({PinTip(h.carry, 3), PinTip(h.outC, 1)});
    return h;
}

ObjListNode *UserAtTheSheet::HalfAdderSymbol(const char *name)
{
    ObjListNode *symbol = DefineMacroAt(name, {260, 350});
    if (!symbol) return nullptr;
    SymbolPin(cmdPinLeft, "A", {220, 340});
    SymbolPin(cmdPinLeft, "B", {220, 360});
    SymbolPin(cmdPinRight, "S", {300, 340});
    SymbolPin(cmdPinRight, "C", {300, 360});
    return symbol;
}

void UserAtTheSheet::TieHalfAdderPin(ObjListNode *symbol, int pin)
{
    // Each from the pin to a point of the wire at its connector.
    static const POINT kCorner[4][2] = {{{140, 340}, {140, 100}},
                                        {{150, 360}, {150, 220}},
                                        {{320, 340}, {320, 110}},
                                        {{330, 360}, {330, 230}}};
    WireByMouse({PinTip(symbol, pin), kCorner[pin - 1][0], kCorner[pin - 1][1]});
}

void UserAtTheSheet::BuildHalfAdder(const char *name)
{
    DrawHalfAdderInside();
    ObjListNode *symbol = HalfAdderSymbol(name);
    ASSERT_NE(symbol, nullptr);
    for (int pin = 1; pin <= 4; pin++)
        TieHalfAdderPin(symbol, pin);
    ASSERT_TRUE(SaveMacro(IDNO).empty()) << "every pin tied";
}
