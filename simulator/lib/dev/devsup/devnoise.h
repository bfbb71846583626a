// Noise of a conductance: the thermal noise source that the resistor and
// the switches put between their two terminals in a noise analysis.
#pragma once

#include "devframe.h"
#include "noisedef.h"

// What an instance keeps between the frequencies of a noise analysis.
struct DEVnoiseState {
    double lnLastDensity;   // logarithm of the density at the previous frequency
    double outNoiseTotal;   // integrated output-referred noise
    double inNoiseTotal;    // integrated input-referred noise
};

// One instance's part of a noise routine (mode, operation and data as the
// noise slot hands them over): the thermal noise of conductance g between
// the equations pos and neg, named after the instance in the output.
int DEVnoiseConductance(int mode, int operation, CKTcircuit *ckt, Ndata *data,
                        double *outNoise, IFuid name, int pos, int neg, double g,
                        DEVnoiseState *state);
