// The state of the digital run: whether it runs, its step and its tick, read
// by the models' hold rules as by the run control.
#pragma once

#include "model/winapi.h"

#include <cstdint>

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
