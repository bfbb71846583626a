// MOSFET level 1: the drain-current block its load runs in the family's
// shared sequence.
#pragma once

#include "mosdefs.h"

// The square-law drain current with channel-length modulation and body
// effect, its conductances, threshold and saturation voltage.
void MOS1drain(const MOSmodel *model, const MOSloadConsts *p, const MOSbias &b, MOSchannel &out);
