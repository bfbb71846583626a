// Tests of the click dispatch with posted mouse input: interactive devices in
// edit mode and while the simulation runs, keypads, double-clicks opening the
// device editors, the name and probe tools, the arrow tool's wiring, and the
// zoom tool from the circuit window.
#include "interactfix.h"

#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/click.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

#include <cstdlib>
#include <cstring>

namespace {

class Clicks : public InteractTest {
protected:
    // A device of a type with one click area over its middle, (-10, -8) to
    // (10, 8), and pins left and right.
    ObjListNode *Interactive(const char *name, int16_t type, int x, int y)
    {
        ObjLibNode *lib = AddLibRecord(name, type);
        lib->pinTable[1] = LibPin{-20, 0, "A", 0, 'l'};
        lib->pinTable[2] = LibPin{20, 0, "B", 0, 'r'};
        lib->pinTable[3].direction = 'n';
        const int16_t shapes[2][6] = {{5, 0, -10, -8, 10, 8}, {5, 1, -10, -8, 10, 8}};
        ShapeNode **link = &lib->shapes;
        for (const auto &s : shapes) {
            auto *n = (ShapeNode *)std::calloc(1, sizeof(ShapeNode));
            n->kind = s[0];
            n->color = s[1];
            std::memcpy(n->pts, s + 2, 4 * sizeof(int16_t));
            *link = n;
            link = &n->next;
        }
        return Place(name, x, y);
    }
    void Click(int x, int y)
    {
        ClickAt(x, y);
        Run();
        Later(1000);
    }
};

TEST_F(Clicks, SwitchesToggleUnlessSelected)
{
    ObjListNode *sw = Interactive("Toggle", dtLogicSwitch, 100, 100);
    Click(100, 100);
    EXPECT_EQ(sw->pins[10], 1);
    Click(100, 100);
    EXPECT_EQ(sw->pins[10], 0);
    EXPECT_EQ(rec.restores, 2);
    EXPECT_EQ(rec.adjusts, 2);
    EXPECT_EQ(Selection.selObjectList, nullptr);
    // A selected switch is not worked: the click selects instead.
    SelectObjects(sw);
    Click(100, 100);
    EXPECT_EQ(sw->pins[10], 0);
    EXPECT_EQ(FirstSelectedDevice(), sw);
}

TEST_F(Clicks, WhileRunningDevicesWorkAndNothingIsSelected)
{
    ObjListNode *button = Interactive("Button", 191, 100, 100);
    Place("AND", 300, 100);
    rec.running = true;
    Click(100, 100);
    EXPECT_EQ(button->pins[10], 1);
    EXPECT_EQ(rec.held, button);
    Click(300, 100);
    EXPECT_EQ(Selection.selObjectList, nullptr);
    // Stopped, the button is pressed and released at once.
    rec = Recorded{};
    button->pins[10] = 0;
    Click(100, 100);
    EXPECT_EQ(button->pins[10], 0);
    EXPECT_EQ(rec.held, nullptr);
    EXPECT_EQ(rec.restores, 2);
    EXPECT_EQ(rec.adjusts, 2);
}

TEST_F(Clicks, KeypadsStepTheirValue)
{
    ObjListNode *pad = Interactive("Pad", dtHexKeypad, 100, 100);
    ObjListNode *keys = Interactive("Keys", dtKeyboard, 300, 100);
    pad->pins[10] = 14;
    Click(100, 100); // selects it for typing
    EXPECT_EQ(Selection.KeyNodePtr, pad);
    std::string digits;
    for (int i = 0; i < 4; i++) {
        Click(100, 100);
        digits += static_cast<char>(pad->pins[11]);
    }
    EXPECT_EQ(digits, "F012");
    EXPECT_EQ(pad->pins[10], 2);
    keys->pins[11] = 126;
    Click(300, 100);
    EXPECT_EQ(Selection.KeyNodePtr, keys);
    Click(300, 100);
    EXPECT_EQ(keys->pins[11], 32);
    EXPECT_EQ(keys->pins[10], 1);
    Click(500, 500); // an empty spot lets go of the keyboard
    EXPECT_EQ(Selection.KeyNodePtr, nullptr);
    // The library's keypad takes clicks on its key.
    ObjListNode *library = Place("Hex Keypad", 500, 300);
    Click(500, 300);
    EXPECT_EQ(Selection.KeyNodePtr, library);
}

TEST_F(Clicks, DoubleClicksOpenTheDeviceEditors)
{
    Place("AND", 100, 100);
    Place("LED", 300, 100);
    auto twice = [&](int x, int y, int ms) {
        ClickAt(x, y);
        Later(ms);
        ClickAt(x, y);
        Run();
        Later(1000);
    };
    twice(100, 100, 300);
    EXPECT_EQ(rec.commands, std::vector<int>{4036});
    twice(300, 100, 300);
    EXPECT_EQ(rec.dialogs, std::vector<int>{sdColors});
    twice(100, 100, 600); // too slow: no editor
    EXPECT_EQ(rec.commands.size(), 1u);
}

// A click is no second half of a double-click of the test before, even when
// it comes on its test's clock within the double-click time of that test's
// last click: the times of the last clicks are part of the state each test
// starts from.
TEST_F(Clicks, AClickOfTheTestBeforeMakesNoDoubleClick)
{
    Place("AND", 100, 100);
    ClickAt(100, 100);
    Run();
    ASSERT_TRUE(rec.commands.empty());
    // The next test, on a clock that starts again, clicks once on a device
    // it selected.
    TearDown();
    SetUp();
    SelectObjects(Place("AND", 100, 100));
    Later(100);
    ClickAt(100, 100);
    Run();
    EXPECT_TRUE(rec.commands.empty()) << "one click opened the device's editor";
}

TEST_F(Clicks, AFastDoubleClickIsNotTakenByTheDragTest)
{
    // Both presses and releases come within the drag test's wait: the second
    // press is still a click of its own, and with the first it opens the editor.
    Place("AND", 100, 100);
    Place("LED", 300, 100);
    auto fast = [&](int x, int y) {
        MoveTo(x, y);
        Down();
        Later(40);
        Up();
        Later(40);
        Down();
        Later(40);
        Up();
        Run();
        Later(1000);
    };
    fast(100, 100);
    EXPECT_EQ(rec.commands, std::vector<int>{4036});
    fast(300, 100);
    EXPECT_EQ(rec.dialogs, std::vector<int>{sdColors});
    // A fast double-click on a wire: the first click selects it, the second
    // is its double-click (a bus wire asks for its number).
    WireListNode *bus = AddWire(nullptr, 3, nullptr, 0, {{100, 300}, {200, 300}});
    bus->flags |= ifBusOrDigital;
    fast(150, 300);
    EXPECT_EQ(rec.commands, (std::vector<int>{4036, 4035}));
}

TEST_F(Clicks, MacrosOpenTheModelDialogByTheirLetter)
{
    struct Case {
        char letter;
        int dialogs, commands;
    } cases[] = {{'q', 1, 0}, {'X', 1, 0}, {'R', 0, 1}, {0, 0, 1}};
    for (const Case &c : cases) {
        ObjListNode *m = Place("AND", 100, 100);
        m->type = dtSymbol;
        m->s.zirovPrefix = c.letter;
        rec = Recorded{};
        ObjectDoubleClick(m);
        EXPECT_EQ(rec.dialogs.size(), static_cast<size_t>(c.dialogs)) << c.letter;
        EXPECT_EQ(rec.commands.size(), static_cast<size_t>(c.commands)) << c.letter;
    }
}

TEST_F(Clicks, NameToolOnWires)
{
    Sheet.ActiveTool = toolName;
    WireListNode *plain = AddWire(nullptr, 0, nullptr, 0, {{100, 100}, {200, 100}});
    WireListNode *bus = AddWire(nullptr, 3, nullptr, 0, {{100, 200}, {200, 200}});
    bus->flags |= ifBusOrDigital;
    int beeps = plat_beep_count();
    int16_t flags = plain->flags;
    Click(150, 100);
    EXPECT_EQ(plat_beep_count(), beeps + 1);
    EXPECT_EQ(plain->flags, flags);
    EXPECT_TRUE(rec.commands.empty());
    Click(150, 200);
    EXPECT_EQ(rec.commands, std::vector<int>{4035});
    EXPECT_EQ(Selection.selWireList, nullptr);
}

TEST_F(Clicks, ProbeToolForcesTheNodeEvenWhileRunning)
{
    Sheet.ActiveTool = toolProbe;
    rec.running = true;
    Click(100, 100);
    EXPECT_EQ(rec.toggles, 1);
}

TEST_F(Clicks, ArrowWireStartsAWireOnAPin)
{
    Sheet.ArrowWire = TRUE;
    ObjListNode *led = Place("LED", 300, 100);
    ClickAt(200, 100);
    Later(300);
    MoveTo(269, 100);
    Later(300);
    DoubleClickAt(269, 100);
    Run();
    EXPECT_EQ(CountWires(0), 0); // a click on nothing selects nothing
    Later(1000);
    ClickAt(270, 101);
    Later(300);
    MoveTo(200, 101);
    Later(300);
    DoubleClickAt(200, 101);
    Run();
    ASSERT_EQ(CountWires(0), 1);
    EXPECT_EQ(Circuit.WireListHead->next->startDev, led);
    EXPECT_GT(rec.stops, 0);
}

TEST_F(Clicks, DisplaysAreMarkedForRedraw)
{
    ObjListNode *led = Place("LED", 300, 100);
    Click(500, 500);
    EXPECT_TRUE(led->flags & ifRedraw);
}

TEST_F(Clicks, ZoomToolFromTheWindow)
{
    Sheet.ActiveTool = toolZoom;
    Drawing.IDC_ZoomIn = LoadCursor(nullptr, IDC_CROSS);
    Drawing.IDC_ZoomOut = LoadCursor(nullptr, IDC_UPARROW);
    Drawing.IDC_Zoom = LoadCursor(nullptr, IDC_SIZE);
    Drawing.hMainCursor = Drawing.IDC_ZoomIn;
    SetCircuitScale(130);
    Click(200, 200);
    EXPECT_EQ(View.CircuitScale, 200);
    char title[128];
    GetWindowText(Sheet.MainWnd, title, sizeof title);
    std::string t = title;
    EXPECT_EQ(t.substr(t.size() - 7), "200%(1)") << t;
    SetCircuitScale(2000);
    int beeps = plat_beep_count();
    for (int i = 0; i < 3; i++)
        Click(20, 20);
    EXPECT_EQ(Drawing.hMainCursor, Drawing.IDC_Zoom);
    EXPECT_EQ(plat_beep_count(), beeps + 3);
    EXPECT_EQ(View.CircuitScale, 2000);
}

} // namespace
