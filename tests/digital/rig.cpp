// Test rig of the digital simulator: empty circuit lists and a fresh ring per
// test, bare devices on nodes of their own, inputs held as sources would
// hold them, and ticks run through the real tick.
#include "rig.h"

#include "../model/fixtures.h"

#include "digital/scope.h"
#include "digital/simctl.h"
#include "digital/simshell.h"
#include "digital/stimulus.h"
#include "model/hooks.h"
#include "model/reset.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/modelslots.h"
#include "schematic/reset.h"
#include "schematic/sheet.h"

#include <plat.h>

#include <cstdlib>
#include <vector>

namespace {

int16_t nextNode;
// The library records of the bare devices, freed when the test ends.
std::vector<ObjLibNode *> bareLibs;

// The list is circular through its head, so the last node is the one whose next is the head. With
// no devices the head points to itself, the loop does not run and d becomes the first.
void Append(ObjListNode *d)
{
    ObjListNode *last = Circuit.ObjListHead;
    while (last->next != Circuit.ObjListHead)
        last = last->next;
    d->next = Circuit.ObjListHead;
    last->next = d;
}

} // namespace

Inputs TestInputs;

void DigitalTest::SetUp()
{
    ASSERT_TRUE(plat_init(PLAT_BACKEND_HEADLESS));
    // The layers below the simulator as the program has them before
    // start-up, whatever an earlier test left.
    ModelResetHooks();
    SheetResetHooks();
    ModelResetState();
    SheetResetState();
    NodeStateResetState();
    ASSERT_TRUE(InitListHeads());
    ResetDigitalState();
}

void ResetDigitalState()
{
    // Held inputs are keyed by device address, so entries left by an earlier test would make Apply
    // go through records that are gone.
    TestInputs.Clear();
    simShell = kNeutralSimShell;
    DigitalResetState();
    ASSERT_TRUE(InitScopeList());
    DigitalInstallHooks();
    // Bare pins are numbered from 2: a first device with 14 pins gets nodes 2 to 15, the next one
    // starts at 16.
    nextNode = 2;
    SetSimVarsToStopped();
    Settings.SimulationSpeed = 10;
}

void DigitalTest::TearDown()
{
    DisposeOfScopeList();
    FreeCircuitLists(Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead);
    for (ObjLibNode *lib : bareLibs)
        std::free(lib);
    // Emptied so that the next test's TearDown does not free the same records again.
    bareLibs.clear();
    ModelResetHooks();
    SheetResetHooks();
    simShell = kNeutralSimShell;
    plat_shutdown();
}

int16_t NewNode()
{
    return nextNode++;
}

ObjListNode *AddDevice(int16_t type, int pins, int delay)
{
    auto *lib = (ObjLibNode *)std::calloc(1, sizeof(ObjLibNode));
    lib->type = type;
    for (int pin = 1; pin <= pins; pin++)
        lib->pinTable[pin].direction = 'l';
    // The entry after the last pin is marked too, so pinTable needs room for pins + 1.
    lib->pinTable[pins + 1].direction = 'n';
    bareLibs.push_back(lib);
    auto *d = (ObjListNode *)std::calloc(1, sizeof(ObjListNode));
    d->type = type;
    d->lib = lib;
    d->delay = (int16_t)delay;
    for (int pin = 1; pin <= pins; pin++)
        d->pins[pin] = NewNode();
    // Types with a memory size of 0 keep the null pointer left by calloc.
    if (int size = DeviceMemorySize(type)) d->memory = (uint8_t *)std::calloc(1, (size_t)size);
    Append(d);
    return d;
}

// Only b's pin changes node here; pins joined earlier to its old node keep that number until the
// reset numbers the nets.
WireListNode *Join(ObjListNode *a, int pinA, ObjListNode *b, int pinB)
{
    WireListNode *w = AddWire(a, pinA, b, pinB, {});
    w->node = a->pins[pinA];
    b->pins[pinB] = w->node;
    return w;
}

Chain Contact(int16_t type)
{
    Chain c{AddDevice(5, 1), AddDevice(type, 2), AddDevice(58, 2)};
    Join(c.source, 1, c.contact, 1);
    Join(c.contact, 2, c.observer, 1);
    return c;
}

// A tick moves NodeStatesInd on by one, so index - 1 is the row the coming tick reads and index -
// 2 the one the last tick read. The index runs from 1 to 16, and RingRow takes care of the step
// below the first row.
NodeState Seen(const ObjListNode *d, int pin)
{
    return NodeRing.NodeStates[RingRow(NodeRing.NodeStatesInd - 1)][PinNode(d, pin)];
}

namespace {

// Counts down from first to last: for pins 14 to 11 with 14 and 12 High the value is 1 + 4 = 5.
// Unknown, OffLow and OffHigh leave their bit 0, and first below last gives 0.
int RowNumber(int row, const ObjListNode *d, int first, int last)
{
    int value = 0;
    for (int pin = first, bit = 0; pin >= last; pin--, bit++)
        if (NodeRing.NodeStates[row][PinNode(d, pin)] == High) value |= 1 << bit;
    return value;
}

} // namespace

int SeenNumber(const ObjListNode *d, int first, int last)
{
    return RowNumber(RingRow(NodeRing.NodeStatesInd - 1), d, first, last);
}

NodeState LastRead(const ObjListNode *d, int pin)
{
    return NodeRing.NodeStates[RingRow(NodeRing.NodeStatesInd - 2)][PinNode(d, pin)];
}

int LastReadNumber(const ObjListNode *d, int first, int last)
{
    return RowNumber(RingRow(NodeRing.NodeStatesInd - 2), d, first, last);
}

// Overwrites whatever the devices left on these nodes for the coming tick. If two held pins share
// a node, the later one in map order wins.
void Inputs::Apply() const
{
    int row = RingRow(NodeRing.NodeStatesInd - 1);
    for (auto &[key, v] : held)
        NodeRing.NodeStates[row][PinNode(key.first, key.second)] = v;
}

void Inputs::Tick(int n) const
{
    for (int i = 0; i < n; i++) {
        // Repeated for each tick because every tick reads a new row; a value written once would
        // last a single tick.
        Apply();
        DoSimulationTick();
    }
}

void Reset()
{
    InitializeSimulation();
}

void SheetSimTest::SetUp()
{
    SheetTest::SetUp();
    ResetDigitalState();
    SheetInstallModelHooks();
    // Called again although ResetDigitalState has done so, so that the simulator's hooks go in
    // after the sheet's.
    DigitalInstallHooks();
    OpenCircuitWindow();
}

void SheetSimTest::TearDown()
{
    DisposeOfScopeList();
    SheetTest::TearDown();
}

namespace {

// A sheet point (world units) on the screen, the scroll offsets taken off.
POINT SheetToScreen(int x, int y)
{
    return ViewToScreen(x - View.XOffset, y - View.YOffset);
}

} // namespace

COLORREF SheetPixel(int x, int y)
{
    POINT p = SheetToScreen(x, y);
    return plat_screen_color(p.x, p.y);
}

void MarkSheetPixel(int x, int y)
{
    POINT p = SheetToScreen(x, y);
    // A window's device context draws in client coordinates, while SheetToScreen gives screen
    // ones.
    ScreenToClient(Sheet.MainWnd, &p);
    HDC dc = GetDC(Sheet.MainWnd);
    SetPixel(dc, p.x, p.y, kMark);
    ReleaseDC(Sheet.MainWnd, dc);
}

COLORREF ItemRGB(int item)
{
    return RGBColor(Drawing.DefinedColors[item]);
}
