// Simulation control and tick: the reset, the preset pass, one tick, the tick
// driver with its speed throttle, and the Run, Step and stop entry points.
#include "digital/simctl.h"

#include "digital/logic.h"
#include "nodestate/nodestate.h"
#include "digital/scope.h"
#include "digital/simshell.h"
#include "digital/stimulus.h"
#include "digital/wave.h"
#include "model/devtypes.h"
#include "model/engnum.h"
#include "model/hooks.h"
#include "model/records.h"
#include "model/shared.h"
#include "model/words.h"
#include "schematic/colors.h"
#include "schematic/nodenum.h"
#include "schematic/sheet.h"
#include "schematic/undo.h"
#include "schematic/wiredraw.h"

#include <algorithm>
#include <cstdlib>

namespace {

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
    int gnd = Sheet.GndNode, vcc = Sheet.VccNode;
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

// The start state of one device at a reset: a display's words dark, as when
// it is placed or opened (its first look then shows what its inputs give),
// the pins its line of the device type table drives, then what needs the
// device's own model.
void startDevice(ObjListNode *d)
{
    DarkenTypeWords(d);
    const TypeStart &s = DevTypeOf(d->type).start;
    for (int i = 0; i < s.count; i++)
        writeRow(NodeRing.OldState, PinNode(d, s.first + i), (s.high >> i) & 1 ? High : Low);
    switch (d->type) {
    case dtPulser: {
        NodeState q = d->pins[pwPulserInverted] != 0 ? High : Low;
        pinsTo(d, NodeRing.OldState, 3, {q, Inv[q]});
        pinsTo(d, NodeRing.PrevOldState, 3, {q, Inv[q]});
        d->pins[pwPulserCount] =
            (int16_t)(d->pins[pwPulserTrigger] != 0 ? -1 : d->pins[pwPulserLow] + 1);
        d->pins[pwPulserPhase] = pwPulserLow;
        break;
    }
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
// unless a model drives them in this tick; the contact pins of switch-like
// devices fill with Unknown one row per tick wherever nothing drives them.
void presetDevice(const ObjListNode *d)
{
    const DevType &t = DevTypeOf(d->type);
    if (t.floating[0].first == 0 && t.contacts == 0) return;
    SetDeviceRows(DelayWord(d));
    for (const TypePins &run : t.floating)
        if (run.first != 0) SetNewStates(d, run.first, run.last, Unknown);
    for (int pin = 1; pin <= t.contacts; pin++)
        writeRow(rowAhead(13), PinNode(d, pin), Unknown);
}

void showToolButton(int command, BOOL checked)
{
    simShell.CheckToolButton(command, checked);
}

// Draws the wires whose node changed in this tick in their state colours.
void traceWires()
{
    if (!Sheet.IsMainWnd) return;
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    DrawWireList(dc, 2);
    ReleaseDC(Sheet.MainWnd, dc);
}

} // namespace

/* ---------------------------------------------------------------------------
 * Reset
 * ------------------------------------------------------------------------- */

int InitializeSimulation()
{
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ChangeUndo(usNothing);
    Session.SimCount = 0;
    DigitalRun.SimInProgress = 1;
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
    DigitalRun.lastTick = 0;
    DigitalRun.Tick = 0;
    Scopes.ScopeStatesXInd = 1;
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
    if (Settings.Waves && Wave.WaveWindow) InvalidateRect(Wave.WaveWindow, nullptr, TRUE);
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
    Scopes.breakPointReached = Scopes.andBreak && DigitalRun.breakPointSet;
    Session.SimCount++;
    Set3States();
    UpdateStimulus();
    Scopes.ScopeListYPtr = Scopes.ScopeListHead ? Scopes.ScopeListHead->next : nullptr;
    SetTickRows();
    // The macro connectors carry their nets' values over first: a model that
    // drives such a net writes over the carried value, wherever the list
    // puts the connector. A connector behind its net's driver would
    // otherwise write the old value back in every tick, holding the net.
    for (bool connectors : {true, false})
        for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
            if (TypeHas(d->type, tfMacroPin) != connectors) continue;
            SetDeviceRows(DelayWord(d));
            SimulateObject(d);
        }
    if (Settings.Trace) traceWires();
    if (!Scopes.ScopeProbePtr && Sheet.ActiveTool == toolProbe) ProbeNodeState();
    if (Settings.Waves) DoWaveDisplay(DigitalRun.Tick, Wave.WaveWindow);
    DigitalRun.Tick = DigitalRun.Tick >= 10 ? 1 : DigitalRun.Tick + 1;
    Scopes.ScopeStatesXInd =
        Scopes.ScopeStatesXInd >= kScopeHistory - 1 ? 1 : Scopes.ScopeStatesXInd + 1;
    NodeRing.NodeStatesInd = NodeRing.NodeStatesInd >= kRingRows ? 1 : NodeRing.NodeStatesInd + 1;
    if (Scopes.breakPointReached || DigitalRun.StepCount == 1) {
        DigitalRun.simRunning = 0;
        showToolButton(cmdRun, FALSE);
        DigitalRun.StepCount = 0;
        simShell.SetOpenDim();
    }
    if (DigitalRun.StepCount > 0) DigitalRun.StepCount--;
    if (Stimulus.toggleNodeNum != 0) {
        ForceNodeState(Stimulus.toggleNodeNum, Stimulus.toggleState);
        if (Settings.Trace) DrawNodeWires(Stimulus.toggleNodeNum, 2);
        Stimulus.toggleNodeNum = 0;
    }
}

void simCircuit()
{
    DoSimulationTick();
    if (DigitalRun.simRunning || DigitalRun.StepCount > 0) {
        if (++DigitalRun.pauseCounter >= Settings.SimulationSpeed) {
            if (Settings.SimulationSpeed < 10) Delay(1);
            DigitalRun.pauseCounter = 0;
        }
    } else {
        DigitalRun.StepCount = -1;
    }
}

/* ---------------------------------------------------------------------------
 * Run, Step and stop
 * ------------------------------------------------------------------------- */

void RunClick()
{
    DigitalRun.simRunning = !DigitalRun.simRunning;
    showToolButton(cmdRun, DigitalRun.simRunning);
    if (!DigitalRun.simRunning) return;
    if (!DigitalRun.SimInProgress) {
        InitializeSimulation();
        DigitalRun.SimInProgress = 1;
    }
    DigitalRun.breakPointSet = BreakPointIsSet();
    DigitalRun.StepCount = -1;
}

void StepClick()
{
    DigitalRun.breakPointSet = BreakPointIsSet();
    DigitalRun.simRunning = 1;
    if (!DigitalRun.SimInProgress) {
        InitializeSimulation();
        DigitalRun.SimInProgress = 1;
    }
    DigitalRun.StepCount =
        (int16_t)(DigitalRun.cycleStep ? DigitalRun.stepSize * 10 : DigitalRun.stepSize);
    DigitalRun.simRunning = 0;
}

void SetStepSize(int ticks)
{
    DigitalRun.stepSize = (int16_t)std::clamp(ticks, 1, 100);
}

void SetSimVarsToStopped()
{
    showToolButton(cmdRun, FALSE);
    DigitalRun.SimInProgress = 0;
    DigitalRun.simRunning = 0;
    DigitalRun.StepCount = -1;
}

void DigitalResetState()
{
    DisposeOfScopeList();
    std::free(Scopes.ScopeListHead);
    DigitalRun = {};
    Scopes = {};
    Stimulus = {};
    Wave = {};
}

/* ---------------------------------------------------------------------------
 * The data model's hooks
 * ------------------------------------------------------------------------- */

namespace {

HWND currentWaveWindow()
{
    return Wave.WaveWindow;
}
BOOL simRunningNow()
{
    return DigitalRun.simRunning;
}
int stepsLeft()
{
    return DigitalRun.StepCount;
}
void probeAtMouse(HWND, int x, int y)
{
    ProbeNodeStateAt(POINT{x, y});
}
BOOL pushButtonHeld()
{
    return Stimulus.PushButtonPtr != nullptr;
}

} // namespace

void DigitalInstallHooks()
{
    ModelDigitalHooks &h = ModelHooks.digital;
    h.buildScopeList = BuildScopeList;
    h.disposeOfScopeList = DisposeOfScopeList;
    h.scopeRecordCount = ScopeRecordCount;
    h.waveWindow = currentWaveWindow;
    h.setSimVarsToStopped = SetSimVarsToStopped;
    h.updateWaveWindow = UpdateWaveWindow;
    h.initializeSimulation = InitializeSimulation;
    SheetDigitalHooks &s = SheetHooks.digital;
    s.simRunning = simRunningNow;
    s.stepCount = stepsLeft;
    s.probeNodeState = probeAtMouse;
    s.pushButtonHeld = pushButtonHeld;
    s.holdPushButton = [](ObjListNode *d) { Stimulus.PushButtonPtr = d; };
    s.restoreNodeNumbers = RestoreNodeNumbers;
    s.adjustNodeNumbersForSwitches = AdjustNodeNumbersForSwitches;
    s.toggleNodeState = ToggleNodeState;
    s.simWindow = SimWindow;
    s.simRocket = SimRocket;
    s.simCar = SimCar;
    s.addScopeRecord = AddScopeRecord;
    s.removeScopeRecord = RemoveScopeRecord;
    s.forgetDevice = [](ObjListNode *d) {
        if (!d || Stimulus.PushButtonPtr == d) Stimulus.PushButtonPtr = nullptr;
    };
    s.drawWaveDisplay = DoCompleteWaveDisplay;
}
