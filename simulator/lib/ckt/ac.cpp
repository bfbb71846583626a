// AC small-signal analysis: the circuit linearised at its operating point
// and solved as a complex system at every frequency of a sweep.
#include <cfloat>
#include <cmath>
#include <utility>

#include "acdefs.h"
#include "devframe.h"
#include "frontend.h"
#include "smpdefs.h"
#include "simutil.h"

// ------------------------------------------------------------ parameters

IFparm ACparms[] = {
    {"start", AC_START, PARM_SET | PARM_ASK | PARM_REAL, "starting frequency"},
    {"stop", AC_STOP, PARM_SET | PARM_ASK | PARM_REAL, "ending frequency"},
    {"numsteps", AC_STEPS, PARM_SET | PARM_ASK | PARM_INTEGER, "number of frequencies"},
    {"dec", AC_DEC, PARM_SET | PARM_FLAG, "step by decades"},
    {"oct", AC_OCT, PARM_SET | PARM_FLAG, "step by octaves"},
    {"lin", AC_LIN, PARM_SET | PARM_FLAG, "step linearly"},
};

// The hooks receive a JOB and cast it to ACjob, which works because ACjob begins with its JOB
// member; size is therefore that of the larger record.
static ZIROVanalysis ACinfo = {
    .public_ = {"AC", "A.C. Small signal analysis",
                static_cast<int>(sizeof(ACparms) / sizeof(IFparm)), ACparms},
    .size = sizeof(ACjob),
    .domain = DOMAIN_FREQUENCY,
    .do_ic = 1,
    .setParm = ACsetParm,
    .askQuest = ACaskQuest,
    .an_func = ACan,
};

// A const object at namespace scope is private to its source file in C++; extern gives this one
// external linkage so that other files can refer to it.
extern const ANALdescriptor ACdesc = {
    .slot = 1,
    .an = &ACinfo,
    .card = {".ac", "AC Analysis", ANAL_CARD_FREQUENCY},
};

int ACsetFrequency(double value, double *field)
{
    // Written as a negated test so that NaN, which fails every comparison, is refused along with
    // zero and negative values. Infinity passes here and is caught by ACcheckSweep.
    if (!(value > 0.0)) {
        *field = 1.0;
        return ERR_PARAMETER_VALUE;
    }
    *field = value;
    return 0;
}

double ACsweepRatio(int stepType, int numSteps)
{
    // Ten steps per decade give exp(ln 10 / 10), about 1.2589. numSteps must not be 0; ACan raises
    // it to at least 1 before calling.
    return std::exp(std::log(stepType == STEP_DECADE ? 10.0 : 2.0) / numSteps);
}

double ACsweepFreq(int stepType, double start, double stop, double delta, int numSteps, double k)
{
    if (stepType == STEP_LINEAR) {
        double f = start + k * delta;
        // With start 100 and delta 100, a result within 0.0001 of the stop is replaced by the
        // stop, so the last point carries exactly the value the user gave.
        return std::fabs(f - stop) <= 1e-6 * delta ? stop : f;
    }
    double base = stepType == STEP_DECADE ? 10.0 : 2.0;
    double f = start * std::pow(base, k / numSteps);
    // Here delta plays no part. Neighbouring points lie log(base) / numSteps apart on a
    // logarithmic scale, so the closeness to the stop is measured in that unit. From 1 to 1000
    // with 10 steps per decade, k = 30 lands on 1000.
    return std::fabs(std::log(f / stop)) <= 1e-6 * std::log(base) / numSteps ? stop : f;
}

int ACcheckSweep(JOB *job, int stepType, double numSteps, double start, double stop)
{
    if (!std::isfinite(start) || !std::isfinite(stop))
        return CKTrefuse(job, "a frequency is not a finite number");
    // A stop at or below the start counts as a span of 0, which also keeps a negative logarithm
    // out of the point count.
    double span = stop > start ? std::log(stop / start) : 0.0;
    // The count stays a double, so a huge sweep reaches the limit check without overflowing an
    // int. Ten points per decade from 1 to 1e6 give 10 * 6 + 1 = 61.
    double points = numSteps;
    if (stepType == STEP_DECADE)
        points = numSteps * span / std::log(10.0) + 1;
    else if (stepType == STEP_OCTAVE)
        points = numSteps * span / std::log(2.0) + 1;
    return CKTcheckPoints(job, points);
}

int ACsetParm(CKTcircuit *, JOB *anal, int which, IFvalue *value)
{
    ACjob *job = reinterpret_cast<ACjob *>(anal);
    switch (which) {
    case AC_DEC:
    case AC_OCT:
    case AC_LIN:
        // The parameter ids AC_DEC, AC_OCT and AC_LIN equal the STEP_ values, so the id is stored
        // as the type. Clearing a flag takes effect only if that type is the selected one: turning
        // dec off after lin was turned on leaves the sweep linear.
        if (value->iValue)
            job->ACJstepType = which;
        else if (job->ACJstepType == which)
            job->ACJstepType = 0;
        break;
    case AC_START: return ACsetFrequency(value->rValue, &job->ACJstartFreq);
    case AC_STOP: return ACsetFrequency(value->rValue, &job->ACJstopFreq);
    // Stored unchecked; ACan raises a count below 1 to 1 when the run starts.
    case AC_STEPS: job->ACJnumSteps = value->iValue; break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

int ACaskQuest(CKTcircuit *, JOB *anal, int which, IFvalue *value)
{
    ACjob *job = reinterpret_cast<ACjob *>(anal);
    switch (which) {
    case AC_DEC:
    case AC_OCT:
    case AC_LIN: value->iValue = job->ACJstepType == which ? 1 : 0; break;
    case AC_START: value->rValue = job->ACJstartFreq; break;
    case AC_STOP: value->rValue = job->ACJstopFreq; break;
    case AC_STEPS: value->iValue = job->ACJnumSteps; break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

// ------------------------------------------------------ small-signal set-up

int CKTsmallSignalOp(CKTcircuit *ckt)
{
    // Only this bit survives from the old mode, since CKTmode is overwritten below.
    const int useIc = ckt->CKTmode & MODE_USE_IC;
    int error = CKTop(ckt, useIc | MODE_DC_OP | INIT_JUNCTION, useIc | MODE_DC_OP | INIT_FLOAT,
                      ckt->CKTopt.dcMaxIter);
    if (error) return error;
    // The devices store their small-signal values at this operating point,
    // so the loads that follow do not use those of an earlier run.
    ckt->CKTmode = useIc | MODE_DC_OP | INIT_SMALL_SIGNAL;
    return CKTload(ckt);
}

int CKTopInfoRun(CKTcircuit *ckt, JOB *job, const char *title)
{
    // Without the option this is a success, so callers need not test the option themselves.
    if (!ckt->CKTopt.keepOpInfo) return 0;
    int numNames = 0;
    IFuid *nameList = nullptr;
    int error = CKTnames(ckt, &numNames, &nameList);
    if (error) return error;
    IFplot run = nullptr;
    error = SPfrontEnd->OUTpBeginPlot(ckt, job, const_cast<char *>(title), nullptr, PARM_REAL,
                                      numNames, nameList, PARM_REAL, &run);
    // Freed before the error test, so that a refused plot does not leak the list.
    txfree(nameList);
    if (error) return error;
    CKTdump(ckt, 0.0, run);
    SPfrontEnd->OUTendPlot(run);
    return 0;
}

// ------------------------------------------------------------ complex solve

void CKTclearComplexRhs(CKTcircuit *ckt)
{
    int size = SMPmatSize(ckt->CKTmatrix);
    for (int i = 0; i <= size; i++) {
        ckt->CKTrhs[i] = 0.0;
        ckt->CKTirhs[i] = 0.0;
    }
}

int CKTacLoad(CKTcircuit *ckt)
{
    // Right-hand sides and matrix must be zeroed before the loop, because the devices add their
    // contributions to what is already there.
    CKTclearComplexRhs(ckt);
    SMPcClear(ckt->CKTmatrix);
    for (int i = 0; i < DEVmaxnum; i++) {
        if (DEVices[i] && DEVices[i]->DEVacLoad && ckt->CKThead[i]) {
            int error = DEVices[i]->DEVacLoad(ckt->CKThead[i], ckt);
            if (error) return error;
        }
    }
    return 0;
}

int NIacIter(CKTcircuit *ckt)
{
    // Runs at most twice. A singular result sets the reorder flag and goes round again; the second
    // pass then takes the reorder branch, which either returns or leaves the loop. The reload is
    // needed because factorisation works in place and has overwritten the matrix values.
    for (;;) {
        ckt->CKTnoncon = 0;
        int error = CKTacLoad(ckt);
        if (error) return error;
        if (ckt->CKTniState & NI_AC_SHOULD_REORDER) {
            int ignored;
            error = SMPcReorder(ckt->CKTmatrix, ckt->CKTopt.pivotAbsTol, ckt->CKTopt.pivotRelTol,
                                &ignored);
            // Cleared before the error test, so the request is used up even when the reordering
            // fails.
            ckt->CKTniState &= ~NI_AC_SHOULD_REORDER;
            if (error) return error;
            break;
        }
        error = SMPcLUfac(ckt->CKTmatrix, ckt->CKTopt.pivotAbsTol);
        if (error == ERR_SINGULAR) {
            ckt->CKTniState |= NI_AC_SHOULD_REORDER;
            continue;
        }
        if (error) return error;
        break;
    }
    SMPcSolve(ckt->CKTmatrix, ckt->CKTrhs, ckt->CKTirhs, ckt->CKTrhsSpare, ckt->CKTirhsSpare);
    // Entry 0 belongs to ground, whose value is 0 by definition. It is reset in all the vectors
    // before the swap, so whichever is read later holds 0 there.
    ckt->CKTrhs[0] = ckt->CKTrhsSpare[0] = ckt->CKTrhsOld[0] = 0.0;
    ckt->CKTirhs[0] = ckt->CKTirhsSpare[0] = ckt->CKTirhsOld[0] = 0.0;
    std::swap(ckt->CKTirhs, ckt->CKTirhsOld);
    std::swap(ckt->CKTrhs, ckt->CKTrhsOld);
    return 0;
}

// Sends the present complex solution as one output point.
static int CKTacDump(CKTcircuit *ckt, double freq, IFplot plot)
{
    // Entry 0, ground, is not sent: data[0] holds equation 1, and so on up to CKTmaxEqNum - 1.
    int count = ckt->CKTmaxEqNum - 1;
    IFcomplex *data = TMALLOC<IFcomplex>(static_cast<std::size_t>(count > 0 ? count : 1));
    for (int i = 0; i < count; i++) {
        data[i].real = ckt->CKTrhsOld[i + 1];
        data[i].imag = ckt->CKTirhsOld[i + 1];
    }
    IFvalue ref;
    ref.cValue.real = freq;
    ref.cValue.imag = 0.0;
    IFvalue values;
    values.v.numValue = count;
    values.v.vec.cVec = data;
    SPfrontEnd->OUTpData(plot, &ref, &values);
    txfree(data);
    return 0;
}

// ------------------------------------------------------------------ run

namespace {
// There is one plot and one index for the process, not one per job, so starting another AC run
// replaces what a paused one would need to resume.
IFplot acPlot;  // kept across a pause
double acIndex; // index of the present frequency, kept across a pause

// Frequency tolerance of the end test; 0 for an unknown sweep type.
bool freqTolerance(int type, double delta, double stop, double reltol, double *tol)
{
    // For a ratio of 1.2589, a stop of 1000 and a reltol of 0.001 the tolerance is about 1.26; for
    // a linear increment of 100 it is 0.1.
    switch (type) {
    case STEP_DECADE:
    case STEP_OCTAVE: *tol = delta * stop * reltol; return true;
    case STEP_LINEAR: *tol = delta * reltol; return true;
    default: return false;
    }
}
} // namespace

// A fresh start validates the sweep, solves the operating point and opens the plot; a resumed run
// skips all that and relies on acPlot, acIndex and ACJfreqDelta from before the pause. Both then
// share the frequency loop.
int ACan(CKTcircuit *ckt, int restart)
{
    ACjob *job = reinterpret_cast<ACjob *>(ckt->CKTcurJob);
    const int useIc = ckt->CKTmode & MODE_USE_IC;
    double freq;

    // Zero can mark "not paused" because accepted frequencies are above 0.
    if (restart || job->ACJsaveFreq == 0.0) {
        if (job->ACJnumSteps < 1) job->ACJnumSteps = 1;
        switch (job->ACJstepType) {
        case STEP_DECADE:
        case STEP_OCTAVE:
            // For these sweeps the ratio only feeds the end tolerance; ACsweepFreq works from the
            // index and the step count.
            job->ACJfreqDelta = ACsweepRatio(job->ACJstepType, job->ACJnumSteps);
            break;
        // For a single point, DBL_MAX pushes the second frequency beyond the stop plus tolerance,
        // so the loop ends after the start. Eleven points from 100 to 1100 give an increment of
        // 100.
        case STEP_LINEAR:
            // Two points and more take the ends and the points between;
            // one point is the start alone.
            if (job->ACJnumSteps > 1)
                job->ACJfreqDelta = (job->ACJstopFreq - job->ACJstartFreq) / (job->ACJnumSteps - 1);
            else
                job->ACJfreqDelta = DBL_MAX;
            break;
        default: return ERR_BAD_PARAMETER;
        }
        // A sweep that never set its frequencies would not advance from 0.
        if (!(job->ACJstartFreq > 0.0) || !(job->ACJstopFreq > 0.0)) {
            return ERR_PARAMETER_VALUE;
        }
        // Checked before the operating point is solved, so a refused sweep costs no solution and
        // opens no plot.
        int refused = ACcheckSweep(&job->head, job->ACJstepType, job->ACJnumSteps,
                                   job->ACJstartFreq, job->ACJstopFreq);
        if (refused) return refused;

        // The operating point's own plot is opened and closed here, before the AC plot begins.
        int error = CKTsmallSignalOp(ckt);
        if (!error) error = CKTopInfoRun(ckt, &job->head, "AC Operating Point");
        if (error) return error;

        int numNames = 0;
        IFuid *nameList = nullptr;
        error = CKTnames(ckt, &numNames, &nameList);
        if (error) return error;
        IFuid freqUid = nullptr;
        SPfrontEnd->IFnewUid(ckt, &freqUid, nullptr, "frequency", UIDKIND_OTHER, nullptr);
        error = SPfrontEnd->OUTpBeginPlot(ckt, &job->head, job->head.JOBname, freqUid, PARM_REAL,
                                          numNames, nameList, PARM_COMPLEX, &acPlot);
        txfree(nameList);
        if (error) return error;
        if (job->ACJstepType != STEP_LINEAR)
            SPfrontEnd->OUTattributes(acPlot, nullptr, SCALE_LOG, nullptr);
        freq = job->ACJstartFreq;
        acIndex = 0;
    } else {
        freq = job->ACJsaveFreq;
        // Reset so that the next call starts afresh unless this run pauses again.
        job->ACJsaveFreq = 0.0;
    }

    double freqTol;
    if (!freqTolerance(job->ACJstepType, job->ACJfreqDelta, job->ACJstopFreq, ckt->CKTopt.reltol,
                       &freqTol))
        return ERR_BAD_PARAMETER;
    while (freq <= job->ACJstopFreq + freqTol) {
        // Tested before solving, so the saved frequency has not been output yet and acIndex still
        // matches it; resuming neither skips nor repeats a point. The plot stays open meanwhile.
        if (SPfrontEnd->IFpauseTest()) {
            job->ACJsaveFreq = freq;
            return ERR_PAUSE;
        }
        ckt->CKTomega = 2.0 * M_PI * freq;
        ckt->CKTmode = useIc | MODE_AC;
        int error = NIacIter(ckt);
        if (error) return error;
        // The devices' queries see an AC point: a current the complex
        // solution holds is answered complex, one read from the real
        // solution or a power has no answer there.
        ckt->CKTcurrentAnalysis = RUNNING_AC;
        CKTacDump(ckt, freq, acPlot);
        ckt->CKTcurrentAnalysis = 0;
        // A step that does not advance the frequency (none, lost in its
        // rounding, a ratio of 1) would never reach the stop.
        double last = freq;
        acIndex += 1;
        // After the stop, the next value fails the loop test: from 1 to 1000 with 10 steps per
        // decade, index 31 gives about 1259, above 1001.26.
        freq = ACsweepFreq(job->ACJstepType, job->ACJstartFreq, job->ACJstopFreq, job->ACJfreqDelta,
                           job->ACJnumSteps, acIndex);
        if (!(freq > last)) break;
    }
    SPfrontEnd->OUTendPlot(acPlot);
    acPlot = nullptr;
    return 0;
}
