// Front-end services the engine uses: the callback table pointer, the start-up
// routine that binds the engine, the physical constants, streams and exits.
#pragma once

#include <cstdio>

#include "simif.h"
#include "simutil.h"

// The front end's callback table; set once by SPIinit. The engine and the
// device models reach the front end through it and in no other way.
extern IFfrontEnd *SPfrontEnd;

// The engine's descriptor (the one IFsimulator).
extern IFsimulator SIMinfo;
// The version text written into every output.
extern const char *const Zirov_Version;

// Stores the callback table, hands out SIMinfo and sets the CONST globals.
int SPIinit(IFfrontEnd *frontEnd, IFsimulator **simulator);
// The shell starts through SIMinit (devices.h), which installs the device
// registry first.

// Physical constants, set by SPIinit and only read afterwards.
extern double CONSTroot2;   // sqrt(2)
extern double CONSTvt0;     // thermal voltage at the nominal temperature
extern double CONSTKoverQ;  // Boltzmann's constant over the electron charge
extern double CONSTe;       // exp(1)

// ---------------------------------------------------------------------------
// Owned by the front end (the shell); the engine only uses them.
// ---------------------------------------------------------------------------

// Start of the run, for the engine's clock `seconds`.
extern TIMEstamp timebegin;
// Sets timebegin to now.
void init_time();
// The listing stream (the run's .SIM file).
extern FILE *cp_out;
// Writes the message to the error stream and a warning box, then ends the
// process with exit code 1.
[[noreturn]] void wnd_exit(const char *format, ...);
