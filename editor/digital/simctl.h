// Simulation control and tick: the reset, the preset pass, one tick, the tick
// driver with its speed throttle, and the Run, Step and stop entry points.
#pragma once

#include "digital/runstate.h"
#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;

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
