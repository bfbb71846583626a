// Noise of a conductance: the thermal noise source that the resistor and
// the switches put between their two terminals in a noise analysis.
#include "devnoise.h"

#include <cstdio>
#include <string>

namespace {

int addNoiseName(CKTcircuit *ckt, Ndata *data, const char *prefix, IFuid inst)
{
    std::string name = std::string(prefix) + inst;
    return NOISEaddName(ckt, data, name.c_str());
}

void density(CKTcircuit *ckt, Ndata *data, double *outNoise, int pos, int neg, double g,
             DEVnoiseState *state, const NOISEAN *job)
{
    double d, lnD;
    NevalSrc(&d, &lnD, ckt, NOISE_THERMAL, pos, neg, g);
    *outNoise += d;
    if (data->delFreq == 0.0) {
        state->lnLastDensity = lnD;
        if (data->freq == job->NstartFreq)
            state->outNoiseTotal = state->inNoiseTotal = 0.0;
    } else {
        double out = Nintegrate(d, lnD, state->lnLastDensity, data);
        double in = Nintegrate(d * data->GainSqInv, lnD + data->lnGainInv,
                               state->lnLastDensity + data->lnGainInv, data);
        state->outNoiseTotal += out;
        data->outNoiz += out;
        state->inNoiseTotal += in;
        data->inNoise += in;
        state->lnLastDensity = lnD;
    }
    if (data->prtSummary)
        data->outpVector[data->outNumber++] = d;
}

} // namespace

int DEVnoiseConductance(int mode, int operation, CKTcircuit *ckt, Ndata *data,
                        double *outNoise, IFuid name, int pos, int neg, double g,
                        DEVnoiseState *state)
{
    const NOISEAN *job = reinterpret_cast<const NOISEAN *>(ckt->CKTcurJob);
    switch (operation) {
    case NOISE_OP_OPEN:
        if (job->NStpsSm == 0)
            return 0;
        if (mode == NOISE_MODE_DENSITY)
            return addNoiseName(ckt, data, "onoise_", name);
        if (int error = addNoiseName(ckt, data, "onoise_total_", name))
            return error;
        return addNoiseName(ckt, data, "inoise_total_", name);
    case NOISE_OP_CALC:
        if (mode == NOISE_MODE_DENSITY) {
            density(ckt, data, outNoise, pos, neg, g, state, job);
        } else if (job->NStpsSm != 0) {
            data->outpVector[data->outNumber++] = state->outNoiseTotal;
            data->outpVector[data->outNumber++] = state->inNoiseTotal;
        }
        return 0;
    default:
        return 0;
    }
}
