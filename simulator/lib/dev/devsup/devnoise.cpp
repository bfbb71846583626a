// Noise of the semiconductor devices: output names, densities and their
// integration over the sweep for one instance with a few sources and a total.
#include "devsup.h"

#include <cmath>
#include <string>

#include "noisedef.h"

namespace {

// Densities and logarithms of one instance at the present frequency; the
// last entry is the total.
void densities(CKTcircuit *ckt, const Ndata *data, const DEVnoiseSrc *src, int nsrc,
               double *dens, double *lnDens)
{
    double total = 0;
    for (int i = 0; i < nsrc; i++) {
        const DEVnoiseSrc &s = src[i];
        if (s.kind == DEV_NOISE_FLICKER) {
            double gain, unused;
            NevalSrc(&gain, &unused, ckt, NOISE_GAIN, s.node1, s.node2, 0.0);
            dens[i] = gain * s.param / data->freq;
            lnDens[i] = std::log(std::fmax(dens[i], 1e-38));
        } else {
            NevalSrc(&dens[i], &lnDens[i], ckt, s.kind, s.node1, s.node2, s.param);
        }
        total += dens[i];
    }
    dens[nsrc] = total;
    lnDens[nsrc] = std::log(std::fmax(total, 1e-38));
}

int openNames(int mode, CKTcircuit *ckt, Ndata *data, IFuid name,
              const char *const *suffixes, int ncol)
{
    const std::string inst = name ? name : "(null)";
    for (int i = 0; i < ncol; i++) {
        int error;
        if (mode == NOISE_MODE_DENSITY) {
            error = NOISEaddName(ckt, data, ("onoise_" + inst + suffixes[i]).c_str());
        } else {
            error = NOISEaddName(ckt, data, ("onoise_total_" + inst + suffixes[i]).c_str());
            if (!error)
                error = NOISEaddName(ckt, data, ("inoise_total_" + inst + suffixes[i]).c_str());
        }
        if (error)
            return error;
    }
    return 0;
}

} // namespace

double DEVflickerCoeff(double kf, double af, double current)
{
    return kf * std::exp(af * std::log(std::fmax(std::fabs(current), 1e-38)));
}

int DEVnoiseInstance(int mode, int operation, CKTcircuit *ckt, Ndata *data, double *outNoise,
                     IFuid name, const char *const *suffixes, const DEVnoiseSrc *src,
                     int nsrc, double *nVar)
{
    const NOISEAN *job = reinterpret_cast<const NOISEAN *>(ckt->CKTcurJob);
    const int ncol = nsrc + 1;
    double *lastLn = nVar, *outInt = nVar + ncol, *inInt = nVar + 2 * ncol;

    if (operation == NOISE_OP_OPEN)
        return job->NStpsSm != 0 ? openNames(mode, ckt, data, name, suffixes, ncol) : 0;
    if (operation != NOISE_OP_CALC)
        return 0;
    if (mode != NOISE_MODE_DENSITY) {
        if (job->NStpsSm != 0) {
            for (int i = 0; i < ncol; i++) {
                data->outpVector[data->outNumber++] = outInt[i];
                data->outpVector[data->outNumber++] = inInt[i];
            }
        }
        return 0;
    }

    constexpr int MAXCOL = 16;
    if (ncol > MAXCOL)
        return ERR_INTERNAL;
    double dens[MAXCOL], lnDens[MAXCOL];
    densities(ckt, data, src, nsrc, dens, lnDens);
    *outNoise += dens[nsrc];

    if (data->delFreq == 0.0) {
        // The first point only seeds the last densities.
        for (int i = 0; i < ncol; i++)
            lastLn[i] = lnDens[i];
        if (data->freq == job->NstartFreq) {
            for (int i = 0; i < ncol; i++)
                outInt[i] = inInt[i] = 0.0;
        }
    } else {
        for (int i = 0; i < nsrc; i++) {
            double out = Nintegrate(dens[i], lnDens[i], lastLn[i], data);
            double in = Nintegrate(dens[i] * data->GainSqInv, lnDens[i] + data->lnGainInv,
                                   lastLn[i] + data->lnGainInv, data);
            lastLn[i] = lnDens[i];
            data->outNoiz += out;
            data->inNoise += in;
            if (job->NStpsSm != 0) {
                outInt[i] += out;
                outInt[nsrc] += out;
                inInt[i] += in;
                inInt[nsrc] += in;
            }
        }
    }
    if (data->prtSummary) {
        for (int i = 0; i < ncol; i++)
            data->outpVector[data->outNumber++] = dens[i];
    }
    return 0;
}
