// The started editor during a digital run, driven by posted mouse input on
// the bundled counter example: the probe reads and forces nodes, and a push
// button stays down while the mouse holds it.
#include "../app/appfix.h"
#include "../schematic/sheetfix.h"

#include "app/app.h"
#include "app/libmenus.h"
#include "nodestate/nodestate.h"
#include "digital/stimulus.h"
#include "model/cirfile.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/sheet.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

const std::string kCounter = std::string(PKG_SOURCE_DIR) + "/examples/counter.cir";

// The counter example's nodes and places (world units): the first logic
// switch, its wire into the AND gate, the pulser's unconnected trigger input
// (its first pin) and a place with nothing on it.
constexpr int kSwitched = 8, kTrigger = 11;
constexpr POINT kSwitch{100, 220}, kOnSwitched{150, 227}, kEmpty{500, 400};

// What the editor showed after a tick. The run loop hands on one message
// between two ticks; input comes in the order it was made, so a key of no
// meaning to the editor (Scroll Lock), released, marks where a look is taken: the
// windows that get it record, then pass it on.
struct Seen {
    int32_t tick;
    HCURSOR cursor;
    NodeState switched; // in the row the probe reads
    NodeState trigger[kNodeRows];
    int16_t button; // the push button's position word
    bool held;
};
std::vector<Seen> seen;
ObjListNode *button;
WNDPROC frameProc, sheetProc;

void record()
{
    Seen s{};
    s.tick = Session.SimCount;
    s.cursor = GetCursor();
    s.switched = NodeRing.NodeStates[NodeRing.OldState][kSwitched];
    for (int row = 0; row < kNodeRows; row++)
        s.trigger[row] = NodeRing.NodeStates[row][kTrigger];
    s.button = button ? button->pins[10] : -1;
    s.held = button && Stimulus.PushButtonPtr == button;
    seen.push_back(s);
}

LRESULT LookingFrame(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if ((m == WM_KEYUP || m == WM_SYSKEYUP) && wp == VK_SCROLL) record();
    return CallWindowProc(frameProc, w, m, wp, lp);
}

LRESULT LookingSheet(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if ((m == WM_KEYUP || m == WM_SYSKEYUP) && wp == VK_SCROLL) record();
    return CallWindowProc(sheetProc, w, m, wp, lp);
}

class RunningCounter : public StartedEditor {
protected:
    void SetUp() override
    {
        StartedEditor::SetUp();
        std::string path = dir + "/COUNTER.CIR";
        std::filesystem::copy_file(kCounter, path);
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, path.c_str()), "");
        Pump();
        ASSERT_EQ(View.XOffset, 0);
        ASSERT_EQ(View.YOffset, 0);
        frameProc = (WNDPROC)SetWindowLong(App.MainhWnd, GWL_WNDPROC, (LONG_PTR)LookingFrame);
        sheetProc = (WNDPROC)SetWindowLong(Sheet.MainWnd, GWL_WNDPROC, (LONG_PTR)LookingSheet);
        seen.clear();
        button = nullptr;
    }
    void TearDown() override
    {
        SetWindowLong(Sheet.MainWnd, GWL_WNDPROC, (LONG_PTR)sheetProc);
        SetWindowLong(App.MainhWnd, GWL_WNDPROC, (LONG_PTR)frameProc);
        StartedEditor::TearDown();
    }

    static void Command(int id) { PostMessage(App.MainhWnd, WM_COMMAND, (WPARAM)id, 0); }
    static void MoveTo(POINT world)
    {
        POINT p = ViewToScreen(world.x - View.XOffset, world.y - View.YOffset);
        plat_input_mouse_move(p.x, p.y);
    }
    static void Down() { plat_input_mouse_button(0, TRUE); }
    static void Up() { plat_input_mouse_button(0, FALSE); }
    static void ClickAt(POINT world)
    {
        MoveTo(world);
        Down();
        Up();
    }
    // Asks for n looks, one after every second tick of a run (the key goes
    // down in one, up in the next).
    static void Look(int n)
    {
        for (int i = 0; i < n; i++) {
            plat_input_key(VK_SCROLL, TRUE, 0);
            plat_input_key(VK_SCROLL, FALSE, 0);
        }
    }
    // F10: Run, or stop the run, in the order of the input.
    static void RunKey() { plat_input_key_stroke(VK_F10, 0, FALSE, FALSE, FALSE); }
    // Places a device from its library menu with a click, the run stopped.
    static ObjListNode *PlaceAt(const char *name, POINT world)
    {
        int id = 0;
        for (int i = 1; i <= LibMenus.LastItemNum && !id; i++) {
            char text[40] = "";
            GetMenuString(App.hMainMenu, (UINT)i, text, sizeof text, MF_BYCOMMAND);
            if (std::strcmp(text + 1, name) == 0) id = i;
        }
        EXPECT_NE(id, 0) << name << " has no menu item";
        Command(id);
        MoveTo(world);
        plat_clock_advance(300);
        ClickAt(world);
        EditorMessageLoop();
        plat_clock_advance(1000);
        for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
            if (d->x == world.x && d->y == world.y && !std::strcmp(d->lib->name, name)) return d;
        return nullptr;
    }
};

TEST_F(RunningCounter, TheProbeReadsAndForcesNodesDuringARun)
{
    ObjListNode *pulser = Circuit.ObjListHead->next;
    ASSERT_EQ(pulser->type, 4);
    ASSERT_EQ(pulser->pins[1], kTrigger);
    POINT tip = PinTip(pulser, 1);
    const POINT onTrigger{tip.x + 5, tip.y}; // on its pin line
    Command(4066);                           // the probe tool
    RunKey();
    MoveTo(kOnSwitched);
    Look(4);
    ClickAt(kSwitch); // the switch turns on; the probe stays a probe
    MoveTo(kOnSwitched);
    Look(4);
    ClickAt(onTrigger); // Unknown: forced High
    Look(3);
    ClickAt(onTrigger); // High: forced Low
    Look(3);
    plat_input_key(VK_SHIFT, TRUE, 0);
    ClickAt(onTrigger); // Shift: Unknown
    plat_input_key(VK_SHIFT, FALSE, 0);
    Look(3);
    int beeps = plat_beep_count();
    ClickAt(kEmpty);
    Look(1);
    RunKey(); // stops the run
    Pump();
    ASSERT_EQ(seen.size(), 18u);
    for (size_t i = 1; i < seen.size(); i++)
        ASSERT_GT(seen[i].tick, seen[i - 1].tick) << "every look during the run";
    // The readout over the switch's wire: the probe's cursor shows Low, and
    // High once the switch is on.
    for (int i = 0; i < 8; i++) {
        NodeState want = i < 4 ? Low : High;
        EXPECT_EQ(seen[i].switched, want) << "look " << i;
        EXPECT_EQ(seen[i].cursor, want == High ? Stimulus.IDC_ProbeHi : Stimulus.IDC_ProbeLo)
            << "look " << i;
    }
    // Clicks on the trigger input, which nothing drives, force it in every
    // row, and it keeps the value: High, Low, then Unknown with Shift; the
    // readout under the mouse shows each.
    const NodeState forced[3] = {High, Low, Unknown};
    const HCURSOR shown[3] = {Stimulus.IDC_ProbeHi, Stimulus.IDC_ProbeLo, Stimulus.IDC_Probe};
    for (int click = 0; click < 3; click++)
        for (int look = 0; look < 3; look++) {
            const Seen &s = seen[8 + 3 * click + look];
            EXPECT_EQ(s.cursor, shown[click]) << "click " << click << " look " << look;
            for (int row = 0; row < kNodeRows; row++)
                ASSERT_EQ(s.trigger[row], forced[click])
                    << "click " << click << " look " << look << " row " << row;
        }
    // A click where no wire or pin is: a beep, nothing forced.
    EXPECT_EQ(plat_beep_count(), beeps + 1);
    EXPECT_EQ(seen[17].trigger[0], Unknown);
}

TEST_F(RunningCounter, APushButtonStaysDownWhileTheMouseHoldsIt)
{
    const POINT place{300, 320}, onButton{300, 312}, below{300, 350};
    button = PlaceAt("Push Button", place);
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->pins[10], 0) << "open at rest";
    RunKey();
    MoveTo(onButton);
    Down();
    Look(6);
    Up();
    Look(2);
    Down(); // held again, then the mouse leaves it with the button down
    Look(2);
    MoveTo(below);
    Look(2);
    Up();
    RunKey();
    Pump();
    ASSERT_EQ(seen.size(), 12u);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(seen[i].button, 1) << "pressed, look " << i;
        EXPECT_TRUE(seen[i].held) << "look " << i;
    }
    // Let go: released in the first tick after the mouse button went up.
    EXPECT_EQ(seen[7].button, 0);
    EXPECT_FALSE(seen[7].held);
    EXPECT_EQ(seen[8].button, 1);
    EXPECT_EQ(seen[9].button, 1);
    // The mouse left it: released though the mouse button is still down.
    EXPECT_EQ(seen[11].button, 0);
    EXPECT_FALSE(seen[11].held);
}

} // namespace
