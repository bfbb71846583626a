// MOSFET level 2: the drain-current block its load runs in the family's
// shared sequence.
#pragma once

#include "mosdefs.h"

// The charge-sheet drain current with its conductances, threshold and
// saturation voltage.
void MOS2drain(const MOSmodel *model, const MOSloadConsts *p, const MOSbias &b, MOSchannel &out);
