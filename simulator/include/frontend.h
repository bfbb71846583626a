// The engine's side of the front-end interface: the callback table pointer,
// the start-up routine that binds the front end, and the physical constants.
#pragma once

#include "simif.h"
#include "simutil.h"

// The front end's callback table; set once by SPIinit. The engine and the
// device models reach the front end through it and in no other way.
extern IFfrontEnd *SPfrontEnd;

// The engine's descriptor (the one IFsimulator).
extern IFsimulator SIMinfo;
// The version text written into every output.
extern const char *const Zirov_Version;

// Stores the callback table and hands out SIMinfo.
int SPIinit(IFfrontEnd *frontEnd, IFsimulator **simulator);
// The shell starts through SIMinit (devices.h), which installs the device
// registry first. The listing stream and the fatal exit reach the engine
// through SPservices (simutil.h).

// Physical and mathematical constants.
extern const double CONSTroot2;  // sqrt(2)
extern const double CONSTvt0;    // thermal voltage at the nominal temperature
extern const double CONSTKoverQ; // Boltzmann's constant over the electron charge
extern const double CONSTe;      // exp(1)
