// Simulation control and tick: Run, Step and stop, steps in ticks and cycles,
// the Tick count, the reset's start states, pull resistors, the preset pass
// and the order of sources and models within a tick.
#include "rig.h"

#include "digital/scope.h"
#include "digital/simctl.h"
#include "digital/simshell.h"
#include "model/devdata.h"
#include "model/shared.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

class SimCtlTest : public DigitalTest {};

// Runs the main loop's share: the tick driver while a run or step is on,
// at most limit ticks.
int RunLoop(int limit = 1000)
{
    int ticks = 0;
    while ((DigitalRun.simRunning || DigitalRun.StepCount > 0) && ticks < limit) {
        simCircuit();
        ticks++;
    }
    return ticks;
}

TEST_F(SimCtlTest, StepRunsItsTicksAndEnds)
{
    AddDevice(13, 2);
    SetStepSize(5);
    StepClick();
    EXPECT_EQ(DigitalRun.SimInProgress, 1);
    EXPECT_EQ(RunLoop(), 5);
    EXPECT_EQ(Session.SimCount, 5);
    EXPECT_EQ(DigitalRun.StepCount, -1);
    EXPECT_FALSE(DigitalRun.simRunning);
    DigitalRun.cycleStep = TRUE;
    StepClick();
    EXPECT_EQ(RunLoop(), 50);
    EXPECT_EQ(Session.SimCount, 55); // no reset while the simulation is in progress
}

TEST_F(SimCtlTest, RunPausesAndAnEditMakesTheNextRunReset)
{
    std::vector<std::pair<int, BOOL>> buttons;
    static std::vector<std::pair<int, BOOL>> *record;
    record = &buttons;
    simShell.CheckToolButton = [](int command, BOOL on) { record->push_back({command, on}); };
    RunClick();
    EXPECT_TRUE(DigitalRun.simRunning);
    EXPECT_EQ(RunLoop(7), 7);
    RunClick();
    EXPECT_FALSE(DigitalRun.simRunning);
    EXPECT_EQ(Session.SimCount, 7);
    RunClick(); // a paused run goes on without a reset
    EXPECT_EQ(Session.SimCount, 7);
    SetSimVarsToStopped();
    EXPECT_EQ(DigitalRun.SimInProgress, 0);
    EXPECT_EQ(DigitalRun.StepCount, -1);
    RunClick();
    EXPECT_EQ(Session.SimCount, 0);
    const std::vector<std::pair<int, BOOL>> want = {
        {cmdRun, TRUE},  {cmdReset, TRUE}, {cmdReset, FALSE}, {cmdRun, FALSE},  {cmdRun, TRUE},
        {cmdRun, FALSE}, {cmdRun, TRUE},   {cmdReset, TRUE},  {cmdReset, FALSE}};
    EXPECT_EQ(buttons, want);
}

TEST_F(SimCtlTest, TickCountsOneToTenAfterAZeroTick)
{
    InitializeSimulation();
    EXPECT_EQ(DigitalRun.Tick, 0);
    std::vector<int> seen;
    for (int i = 0; i < 12; i++) {
        DoSimulationTick();
        seen.push_back(DigitalRun.Tick);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}));
    for (int i = 0; i < 17; i++)
        DoSimulationTick();
    EXPECT_EQ(NodeRing.NodeStatesInd, (1 + 29 - 1) % 16 + 1);
}

TEST_F(SimCtlTest, ResetStartStates)
{
    ObjListNode *pulser = AddDevice(4, 4);
    pulser->pins[6] = 1;
    pulser->pins[7] = 2;
    pulser->pins[8] = 3;
    ObjListNode *supply = AddDevice(167, 1);
    ObjListNode *ground = AddDevice(168, 1);
    Join(supply, 1, AddDevice(58, 2), 1); // a supply pin has a node only when wired
    Join(ground, 1, AddDevice(58, 2), 1);
    ObjListNode *elevator = AddDevice(186, 10, 4);
    elevator->pins[16] = 9;
    Reset();
    EXPECT_EQ(Seen(pulser, 3), H);
    EXPECT_EQ(Seen(pulser, 4), L);
    EXPECT_EQ(NodeRing.NodeStates[NodeRing.PrevOldState][pulser->pins[3]], H);
    EXPECT_EQ(pulser->pins[9], 3);
    EXPECT_EQ(pulser->pins[10], 7);
    EXPECT_EQ(Seen(supply, 1), H);
    EXPECT_EQ(Seen(ground, 1), L);
    EXPECT_EQ(elevator->pins[16], 0);
    EXPECT_EQ(elevator->pins[18], 4);
    EXPECT_EQ(elevator->pins[20], 15);
    EXPECT_EQ(Seen(elevator, 1), L);
    pulser->pins[11] = 1;
    Reset();
    EXPECT_EQ(pulser->pins[9], -1);
}

// A supply or ground device named as node numbering knows them.
ObjListNode *AddPower(int16_t type, const char *name)
{
    ObjListNode *d = AddDevice(type, 1);
    SaveDeviceData(d, nullptr, nullptr, nullptr, name, nullptr);
    return d;
}

// A resistor: a device whose library record is of analog kind 1.
ObjListNode *AddResistor()
{
    ObjListNode *r = AddDevice(94, 2);
    r->lib->analogKind = 1;
    return r;
}

TEST_F(SimCtlTest, PullResistorsStartAndHoldUndrivenNodes)
{
    ObjListNode *gnd = AddPower(168, "GND;");
    ObjListNode *vcc = AddPower(167, "VCC;");
    ObjListNode *down = AddResistor(), *up = AddResistor(), *load = AddResistor();
    ObjListNode *lowSide = AddDevice(58, 2), *highSide = AddDevice(58, 2);
    ObjListNode *inv = AddDevice(13, 2);
    Join(gnd, 1, down, 1);
    Join(down, 2, lowSide, 1); // ground on pin 1 pulls pin 2 Low
    Join(highSide, 1, up, 1);
    Join(up, 2, vcc, 1); // supply on pin 2 pulls pin 1 High
    Join(inv, 2, load, 1);
    Join(load, 2, vcc, 1);
    Reset();
    EXPECT_EQ(NodeRing.NodeStates[NodeRing.OldState][lowSide->pins[1]], L);
    EXPECT_EQ(NodeRing.NodeStates[NodeRing.OldState][highSide->pins[1]], H);
    Inputs in;
    in.Set(inv, 1, H);
    in.Tick(20);
    EXPECT_EQ(Seen(lowSide, 1), L);
    EXPECT_EQ(Seen(highSide, 1), H);
    EXPECT_EQ(Seen(inv, 2), L); // the driver wins over the pull
}

TEST_F(SimCtlTest, SourceValueReachesModelsInTheSameTick)
{
    ObjListNode *sw = AddDevice(5, 1);
    ObjListNode *inv = AddDevice(13, 2);
    ObjListNode *inv2 = AddDevice(13, 2, 2); // delay word 2: three ticks later
    Join(sw, 1, inv, 1);
    Join(sw, 1, inv2, 1);
    Reset();
    sw->pins[10] = 1;
    DoSimulationTick();
    EXPECT_EQ(Seen(inv, 2), L);
    EXPECT_EQ(Seen(inv2, 2), U);
    DoSimulationTick();
    EXPECT_EQ(Seen(inv2, 2), U);
    DoSimulationTick();
    EXPECT_EQ(Seen(inv2, 2), L);
}

TEST_F(SimCtlTest, OpenContactOfAnUndrivenNetReadsUnknown)
{
    Chain c = Contact(165);
    c.source->pins[10] = 0;
    Reset();
    for (int i = 0; i < 20; i++) {
        DoSimulationTick();
        EXPECT_EQ(Seen(c.contact, 2), U) << i;
    }
}

TEST_F(SimCtlTest, NoBreakpointWithAndAndNoBreakMode)
{
    ObjListNode *scope = AddDevice(12, 1);
    BuildScopeList();
    (void)scope;
    RunClick();
    EXPECT_FALSE(DigitalRun.breakPointSet);
    EXPECT_EQ(RunLoop(300), 300);
    EXPECT_TRUE(DigitalRun.simRunning);
}

TEST_F(SimCtlTest, StepSizeStaysInItsRange)
{
    for (auto [asked, kept] :
         {std::pair{0, 1}, {-5, 1}, {1, 1}, {37, 37}, {100, 100}, {101, 100}}) {
        SetStepSize(asked);
        EXPECT_EQ(DigitalRun.stepSize, kept) << asked;
    }
}

TEST_F(SimCtlTest, BreakpointInTheLastTickOfAStep)
{
    ObjListNode *sw = AddDevice(5, 1);
    ObjListNode *scope = AddDevice(12, 1);
    Join(sw, 1, scope, 1);
    BuildScopeList();
    Scopes.ScopeListHead->next->breakMode = bmHigh;
    sw->pins[10] = 1;
    SetStepSize(1);
    StepClick();
    EXPECT_EQ(RunLoop(), 1);
    EXPECT_EQ(DigitalRun.StepCount, -1);
    EXPECT_FALSE(DigitalRun.simRunning);
    SetStepSize(10);
    StepClick(); // the breakpoint stops the step at its first tick
    EXPECT_EQ(RunLoop(), 1);
    EXPECT_EQ(DigitalRun.StepCount, -1);
}

TEST_F(SimCtlTest, ResetKeepsTheRingPositionAndClearsHistories)
{
    AddDevice(12, 1);
    BuildScopeList();
    InitializeSimulation();
    for (int i = 0; i < 5; i++)
        DoSimulationTick();
    EXPECT_EQ(Scopes.ScopeStatesXInd, 6);
    int16_t ind = NodeRing.NodeStatesInd;
    Scopes.ScopeListHead->next->breakMode = bmLow;
    InitializeSimulation();
    EXPECT_EQ(NodeRing.NodeStatesInd, ind);
    EXPECT_EQ(Scopes.ScopeStatesXInd, 1);
    EXPECT_EQ(Scopes.ScopeListHead->next->history[3], 0);
    EXPECT_EQ(Scopes.ScopeListHead->next->breakMode, bmLow);
}

} // namespace
