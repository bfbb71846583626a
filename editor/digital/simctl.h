// Simulation control and tick: the reset, the preset pass, one tick, the tick
// driver with its speed throttle, and the Run, Step and stop entry points.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;

// The state of the digital run (Trace, Waves, SimCount and SimulationSpeed
// are kept with the circuit's settings in the data model).
struct DigitalRunState {
    BOOL simRunning = FALSE;    // a run is under way (continuous ticks)
    int16_t SimInProgress = 0;  // reset done and no edit since; 0: the next Run or Step resets
    int16_t StepCount = -1;     // ticks left in a step; -1 while idle or running
    int16_t Tick = 0;           // 0 after a reset, then 1..10 cyclically
    int16_t lastTick = 0;       // Tick of the last waveform update
    int16_t stepSize = 1;       // length of a step, 1..100
    BOOL cycleStep = FALSE;     // a step counts cycles of 10 ticks
    BOOL breakPointSet = FALSE; // a scope had a break mode when the run or step started
    int pauseCounter = 0;       // ticks since the driver's last pause
};
extern DigitalRunState DigitalRun;
// Sets the length of a step, kept to 1..100; the only writer of stepSize.
void SetStepSize(int ticks);

// The reset; returns the node count of the numbering.
int InitializeSimulation();
// The preset pass, first in every tick.
void Set3States();
// One tick.
void DoSimulationTick();
// The tick driver, called by the main loop while a run or a step is under way.
void simCircuit();
// Starts or stops a run; starts a step.
void RunClick();
void StepClick();
// Stops the simulation so that the next Run or Step resets it.
void SetSimVarsToStopped();
// Every record of the digital simulator to its start values, as the
// program has it before start-up: the scope list is freed with its head,
// the window and cursors forgotten (the window layer frees them when it
// stops). The hook table simShell is put back apart.
void DigitalResetState();

// Fills the data model's and the sheet's hooks that the simulator serves
// (scope list, waveform window, stop and reset; run state, probe, push
// buttons); start-up calls it once.
void DigitalInstallHooks();
