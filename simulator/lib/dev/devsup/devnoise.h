// Device noise: the thermal noise of a conductance (resistor, switches) and
// the sources of the semiconductor devices with their total.
#pragma once

#include "devframe.h"
#include "noisedef.h"

// What an instance keeps between the frequencies of a noise analysis.
struct DEVnoiseState {
    double lnLastDensity; // logarithm of the density at the previous frequency
    double outNoiseTotal; // integrated output-referred noise
    double inNoiseTotal;  // integrated input-referred noise
};

// One instance's part of a noise routine (mode, operation and data as the
// noise slot hands them over): the thermal noise of conductance g at the
// instance's temperature temp (kelvin) between the equations pos and neg,
// named after the instance in the output.
int DEVnoiseConductance(int mode, int operation, CKTcircuit *ckt, Ndata *data, double *outNoise,
                        IFuid name, int pos, int neg, double g, double temp, DEVnoiseState *state);

// ---------------------------------------------------------------------------
// The semiconductor devices: each instance has a few sources and their
// total, kept in three rows of its noise state (ln of the last density,
// integrated output noise, integrated input noise), one column per source
// and a last column for the total.
// ---------------------------------------------------------------------------

// A flicker source: its density is the gain times `param` over the frequency.
constexpr int DEV_NOISE_FLICKER = 100;

struct DEVnoiseSrc {
    int kind; // NOISE_THERMAL, NOISE_SHOT or DEV_NOISE_FLICKER
    int node1;
    int node2;
    double param; // conductance, current, or the flicker coefficient
};

// kf times |current| to the power af, the current floored at 1e-38: the
// flicker coefficient of a DEV_NOISE_FLICKER source.
double DEVflickerCoeff(double kf, double af, double current);

// One instance's share of a noise pass: registers its output names
// ("onoise_<name><suffix>", or "onoise_total_..." then "inoise_total_..."),
// computes and integrates its densities, or hands out its integrated noise.
// suffixes has nsrc + 1 entries (the last is the total's, ""); nVar points at
// rows of nsrc + 1 doubles; the thermal sources are at the instance's
// temperature temp (kelvin). 0 or the code of a failed name registration.
int DEVnoiseInstance(int mode, int operation, CKTcircuit *ckt, Ndata *data, double *outNoise,
                     IFuid name, const char *const *suffixes, const DEVnoiseSrc *src, int nsrc,
                     double temp, double *nVar);
