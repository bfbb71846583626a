// Simulation control and tick: the reset, the preset pass, one tick, the tick
// driver with its speed throttle, and the Run, Step and stop entry points.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;

// The simulation globals (Trace, Waves, SimCount and SimulationSpeed are kept
// with the circuit's settings in the data model).
extern BOOL simRunning;       // a run is under way (continuous ticks)
extern int16_t SimInProgress; // reset done and no edit since; 0: the next Run or Step resets
extern int16_t StepCount;     // ticks left in a step; -1 while idle or running
extern int16_t Tick;          // 0 after a reset, then 1..10 cyclically
extern int16_t lastTick;      // Tick of the last waveform update
extern int16_t stepSize;      // length of a step, 1..100
extern BOOL cycleStep;        // a step counts cycles of 10 ticks
extern BOOL breakPointSet;    // a scope had a break mode when the run or step started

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

// Fills the data model's and the sheet's hooks that the simulator serves
// (scope list, waveform window, stop and reset; run state, probe, push
// buttons); start-up calls it once.
void DigitalInstallHooks();
