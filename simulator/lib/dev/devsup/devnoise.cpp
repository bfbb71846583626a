// Device noise: output names, densities and their integration over the sweep
// for an instance with one conductance, or a few sources and their total.
#include "devnoise.h"

#include <cmath>
#include <string>

namespace {

// The noise state of one instance: three rows (ln of the last density,
// integrated output and input noise) of ncol columns each.
struct Rows {
    double *lastLn;
    double *outInt;
    double *inInt;
};

// The sources of one instance: nsrc of them, and with `total` a last
// column that sums them.
struct Sources {
    const char *const *suffixes; // one per column
    const DEVnoiseSrc *src;
    int nsrc;
    bool total;
    double temp; // kelvin, of the thermal sources
    int columns() const { return nsrc + (total ? 1 : 0); }
};

int openNames(int mode, CKTcircuit *ckt, Ndata *data, IFuid name, const Sources &s)
{
    const std::string inst = name ? name : "(null)";
    for (int i = 0; i < s.columns(); i++) {
        int error;
        if (mode == NOISE_MODE_DENSITY) {
            error = NOISEaddName(ckt, data, ("onoise_" + inst + s.suffixes[i]).c_str());
        } else {
            error = NOISEaddName(ckt, data, ("onoise_total_" + inst + s.suffixes[i]).c_str());
            if (!error)
                error = NOISEaddName(ckt, data, ("inoise_total_" + inst + s.suffixes[i]).c_str());
        }
        if (error) return error;
    }
    return 0;
}

// Densities and logarithms at the present frequency; with a total its entry
// follows the sources.
void densities(CKTcircuit *ckt, const Ndata *data, const Sources &s, double *dens, double *lnDens)
{
    double sum = 0;
    for (int i = 0; i < s.nsrc; i++) {
        const DEVnoiseSrc &src = s.src[i];
        if (src.kind == DEV_NOISE_FLICKER) {
            double gain, unused;
            NevalSrc(&gain, &unused, ckt, NOISE_GAIN, src.node1, src.node2, 0.0);
            dens[i] = gain * src.param / data->freq;
            lnDens[i] = std::log(std::fmax(dens[i], 1e-38));
        } else if (src.kind == NOISE_THERMAL) {
            NevalThermal(&dens[i], &lnDens[i], ckt, src.node1, src.node2, src.param, s.temp);
        } else {
            NevalSrc(&dens[i], &lnDens[i], ckt, src.kind, src.node1, src.node2, src.param);
        }
        sum += dens[i];
    }
    if (s.total) {
        dens[s.nsrc] = sum;
        lnDens[s.nsrc] = std::log(std::fmax(sum, 1e-38));
    }
}

void calcDensity(CKTcircuit *ckt, Ndata *data, double *outNoise, const Sources &s, const Rows &r,
                 const NOISEAN *job)
{
    constexpr int MAXCOL = 16;
    double dens[MAXCOL], lnDens[MAXCOL];
    const int ncol = s.columns();
    densities(ckt, data, s, dens, lnDens);
    for (int i = 0; i < s.nsrc; i++)
        *outNoise += dens[i];

    if (data->delFreq == 0.0) {
        // The first point only seeds the last densities.
        for (int i = 0; i < ncol; i++)
            r.lastLn[i] = lnDens[i];
        if (data->freq == job->NstartFreq) {
            for (int i = 0; i < ncol; i++)
                r.outInt[i] = r.inInt[i] = 0.0;
        }
    } else {
        for (int i = 0; i < s.nsrc; i++) {
            // Each end of the interval is referred to the input by the gain
            // at its own frequency.
            double out = Nintegrate(dens[i], lnDens[i], r.lastLn[i], data);
            double in = Nintegrate(dens[i] * data->GainSqInv, lnDens[i] + data->lnGainInv,
                                   r.lastLn[i] + data->lnLastGainInv, data);
            r.lastLn[i] = lnDens[i];
            data->outNoiz += out;
            data->inNoise += in;
            if (job->NStpsSm != 0) {
                r.outInt[i] += out;
                r.inInt[i] += in;
                if (s.total) {
                    r.outInt[s.nsrc] += out;
                    r.inInt[s.nsrc] += in;
                }
            }
        }
    }
    if (data->prtSummary) {
        for (int i = 0; i < ncol; i++)
            data->outpVector[data->outNumber++] = dens[i];
    }
}

// One instance's share of a noise pass.
int noiseInstance(int mode, int operation, CKTcircuit *ckt, Ndata *data, double *outNoise,
                  IFuid name, const Sources &s, const Rows &r)
{
    const NOISEAN *job = reinterpret_cast<const NOISEAN *>(ckt->CKTcurJob);
    if (s.columns() > 16) return ERR_INTERNAL;
    if (operation == NOISE_OP_OPEN)
        return job->NStpsSm != 0 ? openNames(mode, ckt, data, name, s) : 0;
    if (operation != NOISE_OP_CALC) return 0;
    if (mode == NOISE_MODE_DENSITY) {
        calcDensity(ckt, data, outNoise, s, r, job);
    } else if (job->NStpsSm != 0) {
        for (int i = 0; i < s.columns(); i++) {
            data->outpVector[data->outNumber++] = r.outInt[i];
            data->outpVector[data->outNumber++] = r.inInt[i];
        }
    }
    return 0;
}

} // namespace

int DEVnoiseConductance(int mode, int operation, CKTcircuit *ckt, Ndata *data, double *outNoise,
                        IFuid name, int pos, int neg, double g, double temp, DEVnoiseState *state)
{
    static const char *const bare[1] = {""};
    const DEVnoiseSrc src = {NOISE_THERMAL, pos, neg, g};
    return noiseInstance(mode, operation, ckt, data, outNoise, name, {bare, &src, 1, false, temp},
                         {&state->lnLastDensity, &state->outNoiseTotal, &state->inNoiseTotal});
}

double DEVflickerCoeff(double kf, double af, double current)
{
    return kf * std::exp(af * std::log(std::fmax(std::fabs(current), 1e-38)));
}

int DEVnoiseInstance(int mode, int operation, CKTcircuit *ckt, Ndata *data, double *outNoise,
                     IFuid name, const char *const *suffixes, const DEVnoiseSrc *src, int nsrc,
                     double temp, double *nVar)
{
    const int ncol = nsrc + 1;
    return noiseInstance(mode, operation, ckt, data, outNoise, name,
                         {suffixes, src, nsrc, true, temp}, {nVar, nVar + ncol, nVar + 2 * ncol});
}
