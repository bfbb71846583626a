// Fixtures of the probe and plot settings tests: examples/lowpass.cir opened
// in the editor and run with the simulator the build made, and the probe
// tool's clicks posted on its wires and pins.
#include "probefix.h"

#include "../schematic/sheetfix.h"

#include "plot/plotwin.h"
#include "app/app.h"
#include "model/cirfile.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"

#include <filesystem>

namespace {

// Drives the editor as a user would: menu commands are posted to the main window, while clicks and
// keys go in as platform input at screen positions, and the message loop then runs until idle so
// their effects can be checked. SetUp opens a copy of the example with its saved probes cleared,
// and run() simulates it and records the nodes the tests probe. The lookup helpers read the global
// circuit, view and plot state directly, so they need SetUp to have loaded the circuit first.
const std::string kExample = std::string(PKG_SOURCE_DIR) + "/examples/lowpass.cir";

} // namespace

ObjListNode *DeviceOf(const char *libName)
{
    // The list is a ring whose head holds no device, so the walk starts after the head and ends on
    // returning to it.
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (std::string(d->lib->name) == libName) return d;
    return nullptr;
}

WireListNode *WireOn(int node)
{
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        if (w->node == node && !(w->flags & ifDeleted)) return w;
    return nullptr;
}

POINT MiddleOf(const WireListNode *w)
{
    // Needs a wire with at least two vertices; the halves are whole units, so x from 10 to 15
    // gives 12.
    const XYPair *a = w->vertices, *b = a->next;
    return POINT{(a->x + b->x) / 2, (a->y + b->y) / 2};
}

POINT OnPinLine(ObjListNode *d, int pin)
{
    POINT tip = PinTip(d, pin);
    // The step runs against the pin's direction: a tip at (100,40) facing 'l' gives (105,40).
    switch (d->lib->pinTable[pin].direction) {
    case 'l': return POINT{tip.x + 5, tip.y};
    case 'r': return POINT{tip.x - 5, tip.y};
    case 'u': return POINT{tip.x, tip.y + 5};
    default: return POINT{tip.x, tip.y - 5};
    }
}

std::vector<std::string> TraceNames(int index)
{
    std::vector<std::string> names;
    for (const TraceNode *t = Plots.WindowList[index].traces; t; t = t->next)
        names.push_back(t->name);
    return names;
}

std::string NodeName(int node)
{
    return std::string("V(").append(std::to_string(node)) + ")";
}

void ProbeAt(POINT world, bool shift, bool ctrl)
{
    POINT s = ViewToScreen(world.x - View.XOffset, world.y - View.YOffset);
    // A failed assertion returns from this helper only; the calling test goes on.
    ASSERT_EQ(WindowFromPoint(s), Sheet.MainWnd) << "the sheet is covered at " << s.x << "," << s.y;
    // The modifiers go down before the click and come up after it, all before the queue runs, so
    // no key stays held for the next click.
    if (shift) plat_input_key(VK_SHIFT, TRUE, 0);
    if (ctrl) plat_input_key(VK_CONTROL, TRUE, 0);
    plat_input_click(s.x, s.y);
    if (ctrl) plat_input_key(VK_CONTROL, FALSE, 0);
    if (shift) plat_input_key(VK_SHIFT, FALSE, 0);
    plat_run_until_idle();
}

bool ColourNear(POINT world, int code)
{
    POINT s = ViewToScreen(world.x - View.XOffset, world.y - View.YOffset);
    COLORREF want = RGBColor(code);
    for (int y = s.y - 20; y <= s.y + 20; y++)
        for (int x = s.x - 20; x <= s.x + 20; x++)
            if (plat_screen_color(x, y) == want) return true;
    return false;
}

void MakeCurrent(int index)
{
    // The menu ids follow the window index: index 2 posts 4103.
    PostMessage(App.MainhWnd, WM_COMMAND, 4101 + index, 0);
    plat_run_until_idle();
    ASSERT_EQ(Session.PlotWindowIndex, index);
}

void OpenPlotSettings(int index)
{
    RECT r;
    GetWindowRect(Plots.WindowList[index].settingsButton, &r);
    plat_input_click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    plat_run_until_idle();
}

void Probing::SetUp()
{
    // The base comes first because the copy below goes into its folder.
    StartedEditor::SetUp();
    path = dir + "/LOWPASS.CIR";
    std::filesystem::copy_file(kExample, path);
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, path.c_str()), "");
    plat_run_until_idle();
    // The probes start from none, as in a circuit saved without plot windows.
    for (int i = 0; i < kPlotWindows; i++) {
        // Freed before the record is overwritten, which would lose what it holds.
        FreeShadowProbes(i);
        Trailer.WindowListShadow[i] = PlotWindowRec{};
    }
    SetPlotWindowIndex(-2);
    source = DeviceOf("Signal Gen~");
    cap = DeviceOf("Capacitor~");
    ASSERT_TRUE(source && cap);
}

void Probing::TearDown()
{
    DeletePlotWindows();
    StartedEditor::TearDown();
}

void Probing::run()
{
    PostMessage(App.MainhWnd, WM_COMMAND, 4079, 0);
    plat_run_until_idle();
    // The titles pin the kTran, kOp and kAc indices to the windows this run made.
    ASSERT_EQ(WindowTitled("Transient Analysis (2)"), kTran);
    ASSERT_EQ(WindowTitled("OP (3)"), kOp);
    ASSERT_EQ(WindowTitled("AC Analysis (4)"), kAc);
    current(kTran);
    PostMessage(App.MainhWnd, WM_COMMAND, 4066, 0); // the probe tool
    plat_run_until_idle();
    // Both nodes stay 0 until run() gets here.
    out = cap->pins[1];
    in = source->pins[1];
    plat_clear_message_boxes();
}

void Probing::current(int index)
{
    MakeCurrent(index);
}
