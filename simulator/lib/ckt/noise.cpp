// Noise analysis: sweeps the frequency, sums every device's noise density at
// the output through the adjoint system, and integrates it over the band.
#include <cmath>
#include <cstring>

#include "acdefs.h"
#include "noisedef.h"
#include "devframe.h"
#include "frontend.h"
#include "smpdefs.h"
#include "simutil.h"

// ------------------------------------------------------------ parameters

IFparm Nparms[] = {
    {"output", N_OUTPUT, PARM_SET | PARM_STRING, "output noise summation node"},
    {"outputref", N_OUTREF, PARM_SET | PARM_STRING, "output noise reference node"},
    {"input", N_INPUT, PARM_SET | PARM_STRING, "input noise source"},
    {"dec", N_DEC, PARM_SET | PARM_FLAG, "step by decades"},
    {"oct", N_OCT, PARM_SET | PARM_FLAG, "step by octaves"},
    {"lin", N_LIN, PARM_SET | PARM_FLAG, "step linearly"},
    {"numsteps", N_STEPS, PARM_SET | PARM_INTEGER, "number of frequencies"},
    {"start", N_START, PARM_SET | PARM_REAL, "starting frequency"},
    {"stop", N_STOP, PARM_SET | PARM_REAL, "ending frequency"},
    {"ptspersum", N_PTSPERSUM, PARM_SET | PARM_INTEGER, "frequency points per summary report"},
};

static ZIROVanalysis NOISEinfo = {
    .public_ = {"NOISE", "Noise analysis", static_cast<int>(sizeof(Nparms) / sizeof(IFparm)),
                Nparms},
    .size = sizeof(NOISEAN),
    .domain = DOMAIN_FREQUENCY,
    .do_ic = 1,
    .setParm = NsetParm,
    .askQuest = NaskQuest,
    .an_func = NOISEan,
};

extern const ANALdescriptor NOISEdesc = {
    .slot = 7,
    .an = &NOISEinfo,
    .card = {".noise", "Noise Analysis", ANAL_CARD_NOISE},
};

// Apart from the two frequencies, values are stored unchecked; noiseSweep tests them together
// before it solves. The three step flags share one field, so the last one set wins, and the value
// passed with a flag is not read.
int NsetParm(CKTcircuit *, JOB *anal, int which, IFvalue *value)
{
    NOISEAN *job = reinterpret_cast<NOISEAN *>(anal);
    switch (which) {
    case N_OUTPUT: job->output = value->nValue; break;
    case N_OUTREF: job->outputRef = value->nValue; break;
    case N_INPUT: job->input = value->uValue; break;
    case N_START: return ACsetFrequency(value->rValue, &job->NstartFreq);
    case N_STOP: return ACsetFrequency(value->rValue, &job->NstopFreq);
    case N_STEPS: job->NnumSteps = value->iValue; break;
    case N_PTSPERSUM: job->NStpsSm = value->iValue; break;
    case N_DEC: job->NstpType = STEP_DECADE; break;
    case N_OCT: job->NstpType = STEP_OCTAVE; break;
    case N_LIN: job->NstpType = STEP_LINEAR; break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

// The single step type is read back as three flags, of which at most one is 1.
int NaskQuest(CKTcircuit *, JOB *anal, int which, IFvalue *value)
{
    NOISEAN *job = reinterpret_cast<NOISEAN *>(anal);
    switch (which) {
    case N_OUTPUT: value->nValue = job->output; break;
    case N_OUTREF: value->nValue = job->outputRef; break;
    case N_INPUT: value->uValue = job->input; break;
    case N_START: value->rValue = job->NstartFreq; break;
    case N_STOP: value->rValue = job->NstopFreq; break;
    case N_STEPS: value->iValue = job->NnumSteps; break;
    case N_PTSPERSUM: value->iValue = job->NStpsSm; break;
    case N_DEC: value->iValue = job->NstpType == STEP_DECADE; break;
    case N_OCT: value->iValue = job->NstpType == STEP_OCTAVE; break;
    case N_LIN: value->iValue = job->NstpType == STEP_LINEAR; break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

// -------------------------------------------------------------- services

// The squared transfer from a unit current between the two equations to
// the output: the adjoint solution that NInzIter left.
static double adjointGain(const CKTcircuit *ckt, int node1, int node2)
{
    // NInzIter sets entry 0 to zero, so a terminal on ground adds nothing. A difference of 3 + 4i
    // gives 25.
    double re = ckt->CKTrhs[node1] - ckt->CKTrhs[node2];
    double im = ckt->CKTirhs[node1] - ckt->CKTirhs[node2];
    return re * re + im * im;
}

// The floor applies to the logarithm alone: zero noise stays zero, while its logarithm stays
// finite.
static void thermal(double *noise, double *lnNoise, double gain, double temp, double g)
{
    *noise = 4.0 * gain * 1.3806226e-23 * temp * g;
    *lnNoise = std::log(std::fmax(*noise, 1e-38));
}

// What param means depends on the type: shot noise uses its magnitude, thermal noise takes it as
// the conductance at the circuit temperature. For NOISE_GAIN the bare squared transfer is returned
// and lnNoise is not written, so a caller must not read it then.
void NevalSrc(double *noise, double *lnNoise, CKTcircuit *ckt, int type, int node1, int node2,
              double param)
{
    double gain = adjointGain(ckt, node1, node2);
    switch (type) {
    case NOISE_SHOT:
        *noise = 2.0 * gain * 1.6021918e-19 * std::fabs(param);
        *lnNoise = std::log(std::fmax(*noise, 1e-38));
        break;
    case NOISE_THERMAL: thermal(noise, lnNoise, gain, ckt->CKTopt.temp, param); break;
    case NOISE_GAIN: *noise = gain; break;
    default: break;
    }
}

// Differs from the thermal case of NevalSrc in that the caller gives the temperature, for a device
// that is not at that of the circuit.
void NevalThermal(double *noise, double *lnNoise, CKTcircuit *ckt, int node1, int node2, double g,
                  double temp)
{
    thermal(noise, lnNoise, adjointGain(ckt, node1, node2), temp, g);
}

// Integrates the density from the last frequency to the present one, taking it as a power law a *
// f^exponent between them. Needs a nonzero delLnFreq, so it does not apply to the first point of a
// fresh sweep, where both frequencies are the same.
double Nintegrate(double noizDens, double lnNdens, double lnNlstDens, Ndata *data)
{
    double exponent = (lnNdens - lnNlstDens) / data->delLnFreq;
    // Flat noise: density times bandwidth is enough.
    if (std::fabs(exponent) < 1e-10) return noizDens * data->delFreq;
    // The factor a is the density that the power law gives at 1 Hz. A density of 4 at 1 Hz and
    // 0.25 at 4 Hz has exponent -2 and a = 4, and the last formula gives 4 * (0.25 - 1) / -1 = 3.
    double a = std::exp(lnNdens - exponent * data->lnFreq);
    exponent += 1.0;
    // For 1/f noise the general formula would be zero over zero; the integral is a logarithm
    // instead. A density of 4 at 1 Hz and 1 at 4 Hz gives 4 * ln 4, about 5.55.
    if (std::fabs(exponent) < 1e-10) return a * (data->lnFreq - data->lnLastFreq);
    return a * (std::exp(exponent * data->lnFreq) - std::exp(exponent * data->lnLastFreq)) /
           exponent;
}

// Adjoint solve with +1 at posDrive and -1 at negDrive.
static void NInzIter(CKTcircuit *ckt, int posDrive, int negDrive)
{
    // The solve works on the matrix that NIacIter left for this frequency, so it must follow that
    // call. The vector is cleared first so that the two drives are its sole entries.
    CKTclearComplexRhs(ckt);
    ckt->CKTrhs[posDrive] = 1.0;
    ckt->CKTrhs[negDrive] = -1.0;
    SMPcaSolve(ckt->CKTmatrix, ckt->CKTrhs, ckt->CKTirhs, ckt->CKTrhsSpare, ckt->CKTirhsSpare);
    // Entry 0 is ground, and may have been a drive. It is set back to zero because adjointGain
    // reads it like any other node.
    ckt->CKTrhs[0] = 0.0;
    ckt->CKTirhs[0] = 0.0;
}

// The list grows by one entry per name. The count goes up only once the identifier exists, so a
// failed name is never counted; the new entry is null until then.
int NOISEaddName(CKTcircuit *ckt, Ndata *data, const char *name)
{
    IFuid *grown = static_cast<IFuid *>(
        trealloc(data->namelist, sizeof(IFuid) * static_cast<std::size_t>(data->numPlots + 1)));
    if (!grown) return ERR_NO_MEMORY;
    data->namelist = grown;
    data->namelist[data->numPlots] = nullptr;
    int error = SPfrontEnd->IFnewUid(ckt, &data->namelist[data->numPlots], nullptr, name,
                                     UIDKIND_OTHER, nullptr);
    if (error) return error;
    data->numPlots += 1;
    return 0;
}

// Runs one operation for each device type present in the circuit, then does the part that concerns
// the totals. The devices go first, so the totals come last in both the names and the values, and
// the two orders must stay alike for the output run to match them. The first error ends the call.
static int CKTnoise(CKTcircuit *ckt, int mode, int operation, Ndata *data)
{
    double outNdens = 0.0;
    for (int i = 0; i < DEVmaxnum; i++) {
        if (DEVices[i] && DEVices[i]->DEVnoise && ckt->CKThead[i]) {
            int error =
                DEVices[i]->DEVnoise(mode, operation, ckt->CKThead[i], ckt, data, &outNdens);
            if (error) return error;
        }
    }

    switch (operation) {
    case NOISE_OP_OPEN: {
        const char *first = mode == NOISE_MODE_DENSITY ? "onoise_spectrum" : "onoise_total";
        const char *second = mode == NOISE_MODE_DENSITY ? "inoise_spectrum" : "inoise_total";
        int error = NOISEaddName(ckt, data, first);
        if (!error) error = NOISEaddName(ckt, data, second);
        if (error) return error;
        // The value vector is sized only now, when the devices and the two totals have all been
        // counted in numPlots.
        txfree(data->outpVector);
        data->outpVector = TMALLOC<double>(static_cast<std::size_t>(data->numPlots));
        break;
    }
    case NOISE_OP_CALC: {
        NOISEAN *job = reinterpret_cast<NOISEAN *>(ckt->CKTcurJob);
        IFvalue ref, values;
        if (mode == NOISE_MODE_DENSITY) {
            // With a summary interval set, the points between summaries give no output. The
            // devices have already been called for them, so they still see each frequency.
            if (job->NStpsSm != 0 && !data->prtSummary) break;
            data->outpVector[data->outNumber++] = outNdens;
            // Dividing by the squared gain refers the noise to the input: with a squared gain of
            // 100, 4e-16 at the output is 4e-18 at the input.
            data->outpVector[data->outNumber++] = outNdens * data->GainSqInv;
            ref.rValue = data->freq;
        } else {
            // The totals come from data, not from outNdens, so they must still be there after the
            // sweep. One point is written, with a reference value of 0.
            data->outpVector[data->outNumber++] = data->outNoiz;
            data->outpVector[data->outNumber++] = data->inNoise;
            ref.rValue = 0.0;
        }
        values.v.numValue = data->outNumber;
        values.v.vec.rVec = data->outpVector;
        SPfrontEnd->OUTpData(data->NplotPtr, &ref, &values);
        break;
    }
    // Frees the names and values of this run but leaves the counts alone; noiseSweep sets them to
    // zero before it opens the next run on the same data.
    case NOISE_OP_CLOSE:
        SPfrontEnd->OUTendPlot(data->NplotPtr);
        data->NplotPtr = nullptr;
        FREE(data->namelist);
        FREE(data->outpVector);
        break;
    default: return ERR_INTERNAL;
    }
    return 0;
}

// ------------------------------------------------------------------ run

namespace {

Ndata *noiseData; // kept across a pause

// The input source must exist and have an AC value.
int checkInput(CKTcircuit *ckt, NOISEAN *job)
{
    // The lookups below rely on this check to refuse a name that belongs to no source.
    if (int refused = CKTcheckSource(ckt, ckt->CKTcurJob, "input source", job->input))
        return refused;
    // A voltage source of the name is preferred to a current source.
    GENinstance *inst = CKTfindSrc(ckt, job->input, 1);
    if (inst == nullptr) inst = CKTfindSrc(ckt, job->input, 0);
    if (!DEVsrcHooksOf(inst)->acGiven(inst)) {
        return ERR_NO_AC_INPUT;
    }
    return 0;
}

// The two arrays go before the structure that holds their pointers. With no data there is nothing
// to do, so it can be called at the start of a first run.
void freeData()
{
    if (noiseData) {
        txfree(noiseData->namelist);
        txfree(noiseData->outpVector);
        FREE(noiseData);
    }
}

// The sweep and its integrated run; see NOISEan.
int noiseSweep(CKTcircuit *ckt, int restart)
{
    NOISEAN *job = reinterpret_cast<NOISEAN *>(ckt->CKTcurJob);
    const int useIc = ckt->CKTmode & MODE_USE_IC;
    // A node that was not given counts as ground, so leaving out the reference measures the output
    // against node 0.
    int posOutNode = job->output ? job->output->number : 0;
    int negOutNode = job->outputRef ? job->outputRef->number : 0;
    int step;
    bool resumed = false;

    // An output node that no element uses has no noise to sum.
    int error = CKTcheckNodes(ckt, ckt->CKTcurJob,
                              {{"output node", posOutNode}, {"output reference node", negOutNode}});
    if (error) return error;
    error = checkInput(ckt, job);
    if (error) return error;

    // A sweep without points per decade or octave, or without a start and
    // stop, would never advance: refuse it before anything is solved.
    bool logSweep = job->NstpType == STEP_DECADE || job->NstpType == STEP_OCTAVE;
    // A linear sweep may have 0 steps, since NnumSteps counts just the points between start and
    // stop. The logarithmic types need at least one point per decade or octave.
    if ((logSweep && job->NnumSteps < 1) || (job->NstpType == STEP_LINEAR && job->NnumSteps < 0)) {
        return ERR_PARAMETER_VALUE;
    }
    // Written as a negated comparison so that a value that is not a number is refused too. An
    // unset step type passes here and is refused by the switch below.
    if (job->NstpType != 0 && (!(job->NstartFreq > 0.0) || !(job->NstopFreq > 0.0))) {
        return ERR_PARAMETER_VALUE;
    }
    // The linear count adds the two end points: 3 steps from 1 to 5 make 5 points, 1 apart.
    double points = job->NstpType == STEP_LINEAR ? job->NnumSteps + 2.0 : job->NnumSteps;
    error = ACcheckSweep(ckt->CKTcurJob, job->NstpType, points, job->NstartFreq, job->NstopFreq);
    if (error) return error;

    // A saved step of 0 means there is nothing to resume, so the sweep starts from its first
    // frequency.
    if (restart || job->NsavFstp == 0.0) {
        switch (job->NstpType) {
        case STEP_DECADE:
        case STEP_OCTAVE: job->NfreqDelta = ACsweepRatio(job->NstpType, job->NnumSteps); break;
        case STEP_LINEAR:
            job->NfreqDelta = (job->NstopFreq - job->NstartFreq) / (job->NnumSteps + 1);
            break;
        default: return ERR_BAD_PARAMETER;
        }

        // The AC solves below work on the circuit linearised at its operating point, so that has
        // to be found first.
        error = CKTsmallSignalOp(ckt);
        if (error) return error;

        // Data left by a paused sweep that is not resumed are dropped before new ones are made.
        freeData();
        noiseData = TMALLOC<Ndata>(1);
        step = 0;
        noiseData->freq = job->NstartFreq;
        noiseData->outNoiz = 0.0;
        noiseData->inNoise = 0.0;

        IFuid freqUid = nullptr;
        SPfrontEnd->IFnewUid(ckt, &freqUid, nullptr, "frequency", UIDKIND_OTHER, nullptr);
        noiseData->numPlots = 0;
        // Must come before the output run is begun, as it gathers the names and the count that the
        // run is given.
        error = CKTnoise(ckt, NOISE_MODE_DENSITY, NOISE_OP_OPEN, noiseData);
        if (error) return error;
        error = SPfrontEnd->OUTpBeginPlot(
            ckt, &job->head, const_cast<char *>("Noise Spectral Density Curves - (V^2 or A^2)/Hz"),
            freqUid, PARM_REAL, noiseData->numPlots, noiseData->namelist, PARM_REAL,
            &noiseData->NplotPtr);
        if (error) return error;
        if (job->NstpType != STEP_LINEAR)
            SPfrontEnd->OUTattributes(noiseData->NplotPtr, nullptr, SCALE_LOG, nullptr);
    } else {
        resumed = true;
        // The frequency is worked out again from the saved index, and NfreqDelta still holds the
        // increment from the start of the sweep.
        step = static_cast<int>(job->NsavFstp);
        noiseData->freq = ACsweepFreq(job->NstpType, job->NstartFreq, job->NstopFreq,
                                      job->NfreqDelta, job->NnumSteps, step);
        // Cleared once used, so that a later call does not take this sweep for a paused one.
        job->NsavFstp = 0.0;
        noiseData->outNoiz = job->NsavOnoise;
        noiseData->inNoise = job->NsavInoise;
    }

    Ndata *data = noiseData;
    // Lets the last frequency exceed the stop by a rounding error without losing the point. With a
    // linear increment of 1 and a reltol of 0.001, the margin is 0.001.
    double freqTol = job->NstpType == STEP_LINEAR
                         ? job->NfreqDelta * ckt->CKTopt.reltol
                         : job->NfreqDelta * job->NstopFreq * ckt->CKTopt.reltol;
    // A resumed run keeps the frequency before the pause as the previous
    // one, so the interval up to the first point it solves is integrated.
    if (!resumed) data->lstFreq = data->freq;

    while (data->freq <= job->NstopFreq + freqTol) {
        // The pause is taken before the point is solved, so the saved step is the next one due and
        // no point is skipped or solved twice.
        if (SPfrontEnd->IFpauseTest()) {
            job->NsavFstp = step;
            job->NsavOnoise = data->outNoiz;
            job->NsavInoise = data->inNoise;
            return ERR_PAUSE;
        }
        ckt->CKTomega = 2.0 * M_PI * data->freq;
        ckt->CKTmode = useIc | MODE_AC;
        error = NIacIter(ckt);
        if (error) return error;

        // The AC solution is the transfer from the input source to the output. An output of 3 + 4i
        // has a squared gain of 25, so GainSqInv is 0.04; the floor limits it to 1e20 when the
        // gain vanishes.
        double re = ckt->CKTrhsOld[posOutNode] - ckt->CKTrhsOld[negOutNode];
        double im = ckt->CKTirhsOld[posOutNode] - ckt->CKTirhsOld[negOutNode];
        data->GainSqInv = 1.0 / std::fmax(re * re + im * im, 1e-20);
        data->lnGainInv = std::log(data->GainSqInv);

        // These widths are what Nintegrate works with. At the first point of a fresh sweep they
        // are all zero.
        data->delFreq = data->freq - data->lstFreq;
        data->lnFreq = std::log(std::fmax(data->freq, 1e-38));
        data->lnLastFreq = std::log(std::fmax(data->lstFreq, 1e-38));
        data->delLnFreq = data->lnFreq - data->lnLastFreq;

        // With NStpsSm at 5, steps 0, 5 and 10 are summary points. At 0 the flag stays 0, but
        // CKTnoise then writes every point.
        data->prtSummary = (job->NStpsSm != 0 && step % job->NStpsSm == 0) ? 1 : 0;
        // Each point fills the value vector from its beginning.
        data->outNumber = 0;

        // Must run before the devices are asked for their noise, since they are given the circuit
        // with this solution in it.
        NInzIter(ckt, posOutNode, negOutNode);
        error = CKTnoise(ckt, NOISE_MODE_DENSITY, NOISE_OP_CALC, data);
        if (error) return error;

        // The present point becomes the left end of the next interval, so this must wait until the
        // devices have used the old one.
        data->lstFreq = data->freq;
        data->lnLastGainInv = data->lnGainInv;
        // Each frequency from the start and its index, so that no rounding
        // builds up. Start equal to stop (no increment), or an increment
        // below the rounding of the frequency: the sweep cannot advance.
        data->freq = ACsweepFreq(job->NstpType, job->NstartFreq, job->NstopFreq, job->NfreqDelta,
                                 job->NnumSteps, step + 1);
        if (job->NstpType == STEP_LINEAR && !(data->freq > data->lstFreq)) break;
        step++;
    }

    // The density run is closed first because the integrated run uses the same names, values and
    // plot pointer in data.
    error = CKTnoise(ckt, NOISE_MODE_DENSITY, NOISE_OP_CLOSE, data);
    if (error) return error;
    data->numPlots = 0;
    data->outNumber = 0;

    // A band of no width has nothing to integrate, so it gets no second run.
    if (job->NstopFreq != job->NstartFreq) {
        error = CKTnoise(ckt, NOISE_MODE_INTEGRATED, NOISE_OP_OPEN, data);
        if (error) return error;
        error = SPfrontEnd->OUTpBeginPlot(
            ckt, &job->head, const_cast<char *>("Integrated Noise - V^2 or A^2"), nullptr, 0,
            data->numPlots, data->namelist, PARM_REAL, &data->NplotPtr);
        if (error) return error;
        error = CKTnoise(ckt, NOISE_MODE_INTEGRATED, NOISE_OP_CALC, data);
        if (error) return error;
        error = CKTnoise(ckt, NOISE_MODE_INTEGRATED, NOISE_OP_CLOSE, data);
        if (error) return error;
    }
    freeData();
    return 0;
}

} // namespace

int NOISEan(CKTcircuit *ckt, int restart)
{
    // The data outlive a call only across a pause; a run that fails drops
    // them, so that nothing refers to them once the circuit is released.
    int error = noiseSweep(ckt, restart);
    // After a pause the next call needs the data to carry on, so that code alone keeps them.
    if (error && error != ERR_PAUSE) freeData();
    return error;
}
