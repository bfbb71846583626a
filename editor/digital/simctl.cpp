// Simulation control and tick: the reset, the preset pass, one tick, the tick
// driver with its speed throttle, and the Run, Step and stop entry points.
#include "digital/simctl.h"

#include "digital/logic.h"
#include "nodestate/nodestate.h"
#include "digital/scope.h"
#include "digital/simshell.h"
#include "digital/stimulus.h"
#include "digital/wave.h"
#include "model/engnum.h"
#include "model/hooks.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/editing.h"
#include "schematic/nodenum.h"
#include "schematic/sheet.h"
#include "schematic/wiredraw.h"

#include <cstdlib>

BOOL simRunning;
int16_t SimInProgress;
int16_t StepCount = -1;
int16_t Tick;
int16_t lastTick;
int16_t stepSize = 1;
BOOL cycleStep;
BOOL breakPointSet;

namespace {

// Ticks since the driver's last pause.
int pauseCounter;

// The undo state that commits what is pending (nothing to undo afterwards).
constexpr int kCommitUndo = 18;
// The Reset button stays pressed at least this long.
constexpr DWORD kResetShownMs = 300;

void writeRow(int row, int node, NodeState value)
{
    if (node > 0 && node <= kMaxNode) NodeRing.NodeStates[row][node] = value;
}

// A resistor to ground or supply pulls its other end there (the first rule
// that applies), in one row.
void pullResistor(const ObjListNode *d, int row)
{
    int a = d->pins[1], b = d->pins[2];
    int gnd = GndNode, vcc = VccNode;
    if (gnd > 0 && a == gnd)
        writeRow(row, b, Low);
    else if (vcc > 0 && a == vcc)
        writeRow(row, b, High);
    else if (gnd > 0 && b == gnd)
        writeRow(row, a, Low);
    else if (vcc > 0 && b == vcc)
        writeRow(row, a, High);
}

bool isResistor(const ObjListNode *d)
{
    return d->lib && d->lib->analogKind == 1;
}

// Writes values into pins of a device in a row.
void pinsTo(const ObjListNode *d, int row, int first, std::initializer_list<NodeState> values)
{
    int pin = first;
    for (NodeState v : values)
        writeRow(row, PinNode(d, pin++), v);
}

// The start state of one device at a reset.
void startDevice(ObjListNode *d)
{
    switch (d->type) {
    case dtPulser: {
        NodeState q = d->pins[6] != 0 ? High : Low;
        pinsTo(d, NodeRing.OldState, 3, {q, Inv[q]});
        pinsTo(d, NodeRing.PrevOldState, 3, {q, Inv[q]});
        d->pins[9] = (int16_t)(d->pins[11] != 0 ? -1 : d->pins[7] + 1);
        d->pins[10] = 7;
        break;
    }
    case dtLS73: pinsTo(d, NodeRing.OldState, 9, {Low, High, Low, High}); break;
    case dtLS76: pinsTo(d, NodeRing.OldState, 11, {Low, High, Low, High}); break;
    case dtSupply: pinsTo(d, NodeRing.OldState, 1, {High}); break;
    case dtGround: pinsTo(d, NodeRing.OldState, 1, {Low}); break;
    case dtSequencer: StartDataSeq(d); break;
    case dtRocket:
        d->pins[10] = -1;
        SimRocket(d);
        break;
    case dtCar:
        d->pins[14] = (int16_t)(std::rand() % 4 + 1);
        d->pins[10] = -1;
        SimCar(d);
        break;
    case dtElevator:
        for (int w = 15; w <= 18; w++)
            d->pins[w] = 0;
        pinsTo(d, NodeRing.OldState, 1, {Low, Low, Low, Low});
        d->pins[18] = (int16_t)DelayWord(d);
        d->pins[20] = 15;
        break;
    default: break;
    }
}

// The row of the ring position NodeStatesInd + offset.
int rowAhead(int offset)
{
    return RingRow(NodeRing.NodeStatesInd + offset);
}

// Three-state, open-collector and bidirectional outputs float at Unknown
// unless a model drives them in this tick: the pins preset per type.
struct Preset {
    int first, last;
};

int floatingPins(int type, Preset out[2])
{
    switch (type) {
    case dtQuad3State: out[0] = {5, 8}; return 1;
    case dtLS240:
    case dtLS241:
    case dtLS373:
    case dtLS374:
    case dtLS244: out[0] = {9, 16}; return 1;
    case dtLS245: out[0] = {1, 16}; return 1;
    case dtRAM: out[0] = {11, 18}; return 1;
    case dtPROM: out[0] = {7, 14}; return 1;
    case dtLS125:
    case dtLS126: out[0] = {9, 12}; return 1;
    case dtLS173:
    case dtLS257:
    case dtLS258: out[0] = {11, 14}; return 1;
    case dtLS242:
    case dtLS243:
        out[0] = {2, 5};
        out[1] = {7, 10};
        return 2;
    case dtLS251:
    case dtLS253:
    case dtLS353: out[0] = {13, 14}; return 1;
    case dtLS568:
    case dtLS569: out[0] = {15, 18}; return 1;
    case dtOpto: out[0] = {3, 3}; return 1;
    case dtLS47:
    case dtLS248:
    case dtLS247: out[0] = {7, 13}; return 1;
    default: return 0;
    }
}

// The contact pins of switch-like devices, which fill with Unknown one row
// per tick wherever nothing drives them.
int contactPins(int type)
{
    switch (type) {
    case dtSwitch1:
    case dtRelay:
    case dtWindow: return 3;
    case dtSwitch2:
    case dtButtonOpen:
    case dtButtonClosed: return 2;
    case dtRotary: return 9;
    case dtMacroIn:
    case dtMacroOut: return 1;
    default: return 0;
    }
}

void presetDevice(const ObjListNode *d)
{
    Preset runs[2];
    int n = floatingPins(d->type, runs);
    int contacts = contactPins(d->type);
    if (n == 0 && contacts == 0) return;
    SetDeviceRows(DelayWord(d));
    for (int i = 0; i < n; i++)
        SetNewStates(d, runs[i].first, runs[i].last, Unknown);
    for (int pin = 1; pin <= contacts; pin++)
        writeRow(rowAhead(13), PinNode(d, pin), Unknown);
    if (d->type == dtMacroIn || d->type == dtMacroOut) SetNewStates(d, 1, 1, Unknown);
}

void showToolButton(int command, BOOL checked)
{
    simShell.CheckToolButton(command, checked);
}

// Draws the wires whose node changed in this tick in their state colours.
void traceWires()
{
    if (!IsMainWnd) return;
    HDC dc;
    GetaDC(MainWnd, &dc);
    DrawWireList(dc, 2);
    ReleaseDC(MainWnd, dc);
}

} // namespace

/* ---------------------------------------------------------------------------
 * Reset
 * ------------------------------------------------------------------------- */

int InitializeSimulation()
{
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ChangeUndo(kCommitUndo);
    Session.SimCount = 0;
    SimInProgress = 1;
    showToolButton(cmdReset, TRUE);
    DWORD start = GetTickCount();
    int nodes = FillPinToNode();
    DWORD spent = GetTickCount() - start;
    if (ModelHooks.app.toolBar() && spent < kResetShownMs) Delay((int32_t)(kResetShownMs - spent));
    showToolButton(cmdReset, FALSE);
    ClearScopeHistories();
    for (int row = 1; row <= kRingRows; row++)
        for (int node = 1; node <= kMaxNode; node++)
            NodeRing.NodeStates[row][node] = Unknown;
    lastTick = 0;
    Tick = 0;
    ScopeStatesXInd = 1;
    SetTickRows();
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        startDevice(d);
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (isResistor(d)) pullResistor(d, NodeRing.OldState);
    StartLeds();
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        w->savedNode = 0;
        w->flags &= ~0x0F00;
    }
    AdjustNodeNumbersForSwitches();
    if (Settings.Waves && WaveWindow) InvalidateRect(WaveWindow, nullptr, TRUE);
    SetCursor(previous);
    return nodes;
}

/* ---------------------------------------------------------------------------
 * Tick
 * ------------------------------------------------------------------------- */

void Set3States()
{
    NodeRing.OldState = RingRow(NodeRing.NodeStatesInd - 1);
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        presetDevice(d);
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (!isResistor(d)) continue;
        SetDeviceRows(DelayWord(d));
        pullResistor(d, NodeRing.NewState);
    }
}

void DoSimulationTick()
{
    breakPointReached = andBreak && breakPointSet;
    Session.SimCount++;
    Set3States();
    UpdateStimulus();
    ScopeListYPtr = ScopeListHead ? ScopeListHead->next : nullptr;
    SetTickRows();
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        SetDeviceRows(DelayWord(d));
        SimulateObject(d);
    }
    if (Settings.Trace) traceWires();
    if (!ScopeProbePtr && ActiveTool == toolProbe) ProbeNodeState();
    if (Settings.Waves) DoWaveDisplay(Tick, WaveWindow);
    Tick = Tick >= 10 ? 1 : Tick + 1;
    ScopeStatesXInd = ScopeStatesXInd >= kScopeHistory - 1 ? 1 : ScopeStatesXInd + 1;
    NodeRing.NodeStatesInd = NodeRing.NodeStatesInd >= kRingRows ? 1 : NodeRing.NodeStatesInd + 1;
    if (breakPointReached || StepCount == 1) {
        simRunning = 0;
        showToolButton(cmdRun, FALSE);
        StepCount = 0;
        simShell.SetOpenDim();
    }
    if (StepCount > 0) StepCount--;
    if (toggleNodeNum != 0) {
        ForceNodeState(toggleNodeNum, toggleState);
        if (Settings.Trace) DrawNodeWires(toggleNodeNum, 2);
        toggleNodeNum = 0;
    }
}

void simCircuit()
{
    DoSimulationTick();
    if (simRunning || StepCount > 0) {
        if (++pauseCounter >= Settings.SimulationSpeed) {
            if (Settings.SimulationSpeed < 10) Delay(1);
            pauseCounter = 0;
        }
    } else {
        StepCount = -1;
    }
}

/* ---------------------------------------------------------------------------
 * Run, Step and stop
 * ------------------------------------------------------------------------- */

void RunClick()
{
    simRunning = !simRunning;
    showToolButton(cmdRun, simRunning);
    if (!simRunning) return;
    if (!SimInProgress) {
        InitializeSimulation();
        SimInProgress = 1;
    }
    breakPointSet = BreakPointIsSet();
    StepCount = -1;
}

void StepClick()
{
    breakPointSet = BreakPointIsSet();
    simRunning = 1;
    if (!SimInProgress) {
        InitializeSimulation();
        SimInProgress = 1;
    }
    StepCount = (int16_t)(cycleStep ? stepSize * 10 : stepSize);
    simRunning = 0;
}

void SetSimVarsToStopped()
{
    showToolButton(cmdRun, FALSE);
    SimInProgress = 0;
    simRunning = 0;
    StepCount = -1;
}

/* ---------------------------------------------------------------------------
 * The data model's hooks
 * ------------------------------------------------------------------------- */

namespace {

HWND currentWaveWindow()
{
    return WaveWindow;
}
BOOL simRunningNow()
{
    return simRunning;
}
int stepsLeft()
{
    return StepCount;
}
void probeAtMouse(HWND, int x, int y)
{
    ProbeNodeStateAt(POINT{x, y});
}
BOOL pushButtonHeld()
{
    return PushButtonPtr != nullptr;
}
BOOL makeWaveWindow()
{
    return WaveWindowMake(ModelHooks.app.instance()) != 0;
}

} // namespace

void DigitalInstallHooks()
{
    ModelDigitalHooks &h = ModelHooks.digital;
    h.buildScopeList = BuildScopeList;
    h.disposeOfScopeList = DisposeOfScopeList;
    h.scopeRecordCount = ScopeRecordCount;
    h.waveWindow = currentWaveWindow;
    h.makeWaveWindow = makeWaveWindow;
    h.setSimVarsToStopped = SetSimVarsToStopped;
    h.updateWaveWindow = UpdateWaveWindow;
    h.initializeSimulation = InitializeSimulation;
    SheetDigitalHooks &s = SheetHooks.digital;
    s.simRunning = simRunningNow;
    s.stepCount = stepsLeft;
    s.probeNodeState = probeAtMouse;
    s.pushButtonHeld = pushButtonHeld;
    s.holdPushButton = [](ObjListNode *d) { PushButtonPtr = d; };
    s.restoreNodeNumbers = RestoreNodeNumbers;
    s.adjustNodeNumbersForSwitches = AdjustNodeNumbersForSwitches;
    s.toggleNodeState = ToggleNodeState;
    s.simWindow = SimWindow;
    s.simRocket = SimRocket;
    s.simCar = SimCar;
    s.addScopeRecord = AddScopeRecord;
    s.removeScopeRecord = RemoveScopeRecord;
    s.forgetDevice = [](ObjListNode *d) {
        if (!d || PushButtonPtr == d) PushButtonPtr = nullptr;
    };
    s.drawWaveDisplay = DoCompleteWaveDisplay;
}
