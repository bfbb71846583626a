// MOSFET level 3: the drain-current block its load runs in the family's
// shared sequence.
#pragma once

#include "mosdefs.h"

// The semi-empirical short-channel drain current with its conductances,
// threshold and saturation voltage.
void MOS3drain(const MOSmodel *model, const MOSloadConsts *p, const MOSbias &b, MOSchannel &out);
