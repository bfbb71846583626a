// Device layer: the registry of every device type and the start-up that
// installs it in the engine's device table before binding the front end.
#pragma once

#include "devframe.h"

// Every device type of the simulator, in the table's fixed order: entry i
// is the descriptor of slot i (devtable.cpp).
extern const DEVdescriptor *const DEVregistry[DEVMAXNUM];

// Installs every descriptor of the registry with DEVinstall.
void DEVinit();
// The front end's start-up: installs the registry (DEVinit), then binds the
// front end with SPIinit and hands out the simulator descriptor.
int SIMinit(IFfrontEnd *frontEnd, IFsimulator **simulator);
