// Transient analysis: steps the circuit from time 0 to the stop time under
// truncation-error control, landing on breakpoints and writing every point.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "trandefs.h"
#include "devframe.h"
#include "frontend.h"
#include "smpdefs.h"
#include "simutil.h"

// ------------------------------------------------------------ parameters

IFparm TRANparms[] = {
    {"tstart", TRAN_TSTART, PARM_SET | PARM_REAL, "starting time"},
    {"tstop", TRAN_TSTOP, PARM_SET | PARM_REAL, "ending time"},
    {"tstep", TRAN_TSTEP, PARM_SET | PARM_REAL, "time step"},
    {"tmax", TRAN_TMAX, PARM_SET | PARM_REAL, "maximum time step"},
    {"uic", TRAN_UIC, PARM_SET | PARM_FLAG, "use initial conditions"},
};

static ZIROVanalysis TRANinfo = {
    .public_ = {"TRAN", "Transient analysis", static_cast<int>(sizeof(TRANparms) / sizeof(IFparm)),
                TRANparms},
    .size = sizeof(TRANjob),
    .domain = DOMAIN_TIME,
    .do_ic = 1,
    .setParm = TRANsetParm,
    .askQuest = TRANaskQuest,
    .an_init = TRANinit,
    .an_func = DCtran,
};

extern const ANALdescriptor TRANdesc = {
    .slot = 4,
    .an = &TRANinfo,
    .card = {".tran", "Transient Analysis", ANAL_CARD_TIME},
};

int TRANsetParm(CKTcircuit *, JOB *anal, int which, IFvalue *value)
{
    TRANjob *job = reinterpret_cast<TRANjob *>(anal);
    switch (which) {
    case TRAN_TSTART: job->TRJinitTime = value->rValue; break;
    case TRAN_TSTOP: job->TRJfinalTime = value->rValue; break;
    case TRAN_TSTEP: job->TRJstep = value->rValue; break;
    case TRAN_TMAX: job->TRJmaxStep = value->rValue; break;
    case TRAN_UIC:
        if (value->iValue) job->TRJmode |= MODE_USE_IC;
        break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

int TRANaskQuest(CKTcircuit *, JOB *anal, int which, IFvalue *value)
{
    TRANjob *job = reinterpret_cast<TRANjob *>(anal);
    switch (which) {
    case TRAN_TSTART: value->rValue = job->TRJinitTime; break;
    case TRAN_TSTOP: value->rValue = job->TRJfinalTime; break;
    case TRAN_TSTEP: value->rValue = job->TRJstep; break;
    case TRAN_TMAX: value->rValue = job->TRJmaxStep; break;
    case TRAN_UIC: value->iValue = (job->TRJmode & MODE_USE_IC) ? 1 : 0; break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

// The span of time the run writes: from its start, or from 0 when it starts
// before, to its stop.
static double writtenSpan(double stop, double start)
{
    return stop - std::max(start, 0.0);
}

static double writtenSpan(const CKTcircuit *ckt)
{
    return writtenSpan(ckt->CKTfinalTime, ckt->CKTinitTime);
}

// The largest step the run takes: tmax, or for 0 the lesser of the print
// step and a fiftieth of the run, and never more than the span the run
// writes. The smallest step, the smallest distance between breakpoints
// and the first steps' history derive from it: a largest step far beyond
// the span would make the smallest step longer than the circuit allows,
// or the distance that merges breakpoints wider than the run.
static double largestStep(double step, double stop, double start, double maxStep)
{
    if (maxStep == 0.0) maxStep = std::min(step, (stop - start) / 50.0);
    // Times that leave no span are refused before the run (TRANinit).
    double span = writtenSpan(stop, start);
    return span > 0.0 ? std::min(maxStep, span) : maxStep;
}

double TRANleastPoints(double step, double stop, double start, double maxStep)
{
    return stop / largestStep(step, stop, start, maxStep);
}

std::string TRANspanRefusal(double step, double stop, double start, double maxStep)
{
    const double largest = largestStep(step, stop, start, maxStep);
    const double unbounded = maxStep > 0.0 ? maxStep : step;
    if (!(stop / largest > ANAL_MAX_POINTS) || !(largest < unbounded)) return "";
    // The span the largest step was taken from: the fiftieth's, from
    // tstart, or the one the run writes, which is the same for a tstart
    // not before 0.
    const double fiftieth = (stop - start) / 50.0;
    const double span =
        maxStep == 0.0 && largest == fiftieth ? stop - start : writtenSpan(stop, start);
    // The span is the difference of two times alike in their first digits,
    // whose last digits are those of their reading: three digits tell it,
    // and the steps, unless the two steps would then read alike.
    const double least = stop / ANAL_MAX_POINTS;
    char steps[2][32];
    std::snprintf(steps[0], sizeof steps[0], "%.3g", largest);
    std::snprintf(steps[1], sizeof steps[1], "%.3g", least);
    if (!std::strcmp(steps[0], steps[1])) {
        NUMapart t = numbersApart(largest, least);
        std::snprintf(steps[0], sizeof steps[0], "%s", t.first);
        std::snprintf(steps[1], sizeof steps[1], "%s", t.second);
    }
    char text[256];
    std::snprintf(text, sizeof text,
                  "the span of %.3g s from tstart to tstop leaves steps of at most %s s, shorter "
                  "than the smallest step a run to %g s can take (%s s: a plot holds at most "
                  "%.0f points)",
                  span, steps[0], stop, steps[1], ANAL_MAX_POINTS);
    return text;
}

// Refuses the run when a source's time function describes no wave the run
// could follow, naming the source (a pulse whose period is below 0, or whose
// delay lies so far before time 0 that the shifted times blur its corners).
// Called once the run's step and stop, which the sources' defaults take,
// are the circuit's.
static int checkSources(CKTcircuit *ckt, JOB *anal)
{
    for (int type = 0; type < DEVmaxnum; type++) {
        DEVsrcHooks *hooks = DEVsrcAccess[type];
        if (!hooks || !hooks->tranRefusal) continue;
        for (GENmodel *model = ckt->CKThead[type]; model; model = model->GENnextModel) {
            for (GENinstance *inst = model->GENinstances; inst; inst = inst->GENnextInstance) {
                char reason[512];
                if (hooks->tranRefusal(inst, ckt, reason, sizeof reason))
                    return CKTrefuse(anal, reason);
            }
        }
    }
    return 0;
}

// Copies the job into the circuit. Times that could not lead to an end of
// the run (no positive print step, a stop time not after the start, a
// negative largest step), a highest order without its state vectors and a
// source the run could not follow are refused here, before anything is
// solved.
int TRANinit(CKTcircuit *ckt, JOB *anal)
{
    TRANjob *job = reinterpret_cast<TRANjob *>(anal);
    // A time that is no finite number would never be reached: the run
    // would go on and write points without end.
    const struct {
        const char *name;
        double value;
    } times[] = {{"tstep", job->TRJstep},
                 {"tstop", job->TRJfinalTime},
                 {"tstart", job->TRJinitTime},
                 {"tmax", job->TRJmaxStep}};
    for (const auto &t : times) {
        if (!std::isfinite(t.value)) {
            std::string reason = std::string(t.name) + " is not a finite number";
            return CKTrefuse(anal, reason.c_str());
        }
    }
    // Each refusal names the card's value and what it was held against.
    char reason[160];
    if (!(job->TRJstep > 0.0)) {
        std::snprintf(reason, sizeof reason, "tstep %g s is not positive", job->TRJstep);
        return CKTrefuse(anal, reason);
    }
    if (!(job->TRJfinalTime > 0.0)) {
        std::snprintf(reason, sizeof reason, "tstop %g s is not after time 0", job->TRJfinalTime);
        return CKTrefuse(anal, reason);
    }
    if (!(job->TRJfinalTime > job->TRJinitTime)) {
        NUMapart t = numbersApart(job->TRJinitTime, job->TRJfinalTime);
        std::snprintf(reason, sizeof reason, "tstart %s s is not before tstop %s s", t.first,
                      t.second);
        return CKTrefuse(anal, reason);
    }
    if (job->TRJmaxStep < 0.0) {
        std::snprintf(reason, sizeof reason, "tmax %g s is negative", job->TRJmaxStep);
        return CKTrefuse(anal, reason);
    }
    // The order steps between 1 and 2 and its error estimate reads state
    // vectors 0 to 3, which set-up allocates only for a highest order of 2 to
    // 6. The option refuses any other value; this guards the circuit record.
    if (ckt->CKTopt.maxOrder < 2 || ckt->CKTopt.maxOrder > CKT_MAX_ORDER) {
        return ERR_PARAMETER_VALUE;
    }
    // No step may exceed the largest step: a run whose largest step would
    // need more points than a plot holds to reach its stop is not begun.
    double maxStep =
        largestStep(job->TRJstep, job->TRJfinalTime, job->TRJinitTime, job->TRJmaxStep);
    const std::string tooShort =
        TRANspanRefusal(job->TRJstep, job->TRJfinalTime, job->TRJinitTime, job->TRJmaxStep);
    if (!tooShort.empty()) return CKTrefuse(anal, tooShort.c_str());
    if (int refused = CKTcheckPoints(anal, job->TRJfinalTime / maxStep)) return refused;
    ckt->CKTfinalTime = job->TRJfinalTime;
    ckt->CKTstep = job->TRJstep;
    ckt->CKTinitTime = job->TRJinitTime;
    ckt->CKTmaxStep = maxStep;
    ckt->CKTopt.delmin = 1e-9 * ckt->CKTmaxStep;
    ckt->CKTmode = job->TRJmode;
    if (int refused = checkSources(ckt, anal)) return refused;
    // Breakpoints closer than the smallest distance merge into one: a
    // distance that reaches across the span the run writes would merge any
    // two of the run's breakpoints, so that its sources' corners were no
    // longer kept apart. Such a distance is refused for this run, which
    // derives its own as for 0.
    double span = writtenSpan(ckt);
    if (!(ckt->CKTopt.minBreak < span)) {
        char range[96];
        std::snprintf(range, sizeof range, "lie below the transient's span of %s s",
                      numbersApart(span, ckt->CKTopt.minBreak).first);
        CKTrefuseOption("minbreak", range, "the transient derives its own");
        ckt->CKTopt.minBreak = 0.0;
    }
    return 0;
}

// ------------------------------------------------------------------ run

namespace {

// Kept across a pause.
double maxStepSize;
bool firstTime;

// Statistics at the start of the present call of DCtran.
struct TranStart {
    double seconds;
    long iters;
    double decomp;
    double solve;
};
TranStart start;

// The list of accepted time points (kept for the lossy lines) grows in
// chunks of at most this many entries, whatever the run's length promises.
constexpr int TIME_LIST_CHUNK = 1 << 20;

// Points of the given span at the given step, within 1 .. TIME_LIST_CHUNK,
// so that a span of very many steps cannot overflow the count.
int pointsIn(double span, double step)
{
    double n = span / step + 0.5;
    if (!(n >= 1.0)) return 1;
    return n >= TIME_LIST_CHUNK ? TIME_LIST_CHUNK : static_cast<int>(n);
}

void noteStart(CKTcircuit *ckt)
{
    CKTstatPhase(ckt);
    start.seconds = SPfrontEnd->IFseconds();
    start.iters = ckt->CKTstat->STATnumIter;
    start.decomp = ckt->CKTstat->STATdecompTime;
    start.solve = ckt->CKTstat->STATsolveTime;
}

void addStatistics(CKTcircuit *ckt)
{
    CKTstatPhase(ckt);
    STATistics *st = ckt->CKTstat;
    st->STATtranIter += st->STATnumIter - start.iters;
    st->STATtranTime += SPfrontEnd->IFseconds() - start.seconds;
    st->STATtranDecompTime += st->STATdecompTime - start.decomp;
    st->STATtranSolveTime += st->STATsolveTime - start.solve;
}

// Ends the call with an error: the run stays open for error texts.
int stopWith(CKTcircuit *ckt, int code)
{
    ckt->CKTcurrentAnalysis = RUNNING_TRANSIENT;
    addStatistics(ckt);
    return code;
}

// Counts a rejection that cut the step from `from` to `to` against the
// place that caused it: the node or the device whose convergence failed,
// or the instance whose truncation error (or landing) lowered the step.
void noteCut(TRANcollapse &c, int node, GENinstance *elt, double from, double to)
{
    if (!(from > 0) || !(to > 0) || !(to < from)) return;
    if (c.count == 0) c.from = from;
    if (node) elt = nullptr;
    const double cut = std::log(from / to);
    for (int k = 0; k < c.count; k++) {
        if (c.places[k].node == node && c.places[k].elt == elt) {
            c.places[k].cut += cut;
            return;
        }
    }
    if (c.count < static_cast<int>(std::size(c.places))) {
        c.places[c.count++] = {node, elt, cut};
        return;
    }
    // Full: the place that cut least so far gives way.
    TRANcut *least =
        std::min_element(std::begin(c.places), std::end(c.places),
                         [](const TRANcut &a, const TRANcut &b) { return a.cut < b.cut; });
    if (least->cut < cut) *least = {node, elt, cut};
}

// A point accepted with a step back at the size the cuts began from ends
// the collapse.
void noteAccepted(TRANcollapse &c, double step)
{
    if (c.count > 0 && step >= c.from) c = TRANcollapse{};
}

// Ends the call because time cannot advance: the step fell to the smallest
// one, or the points stopped moving time on (see stalled below). The note
// says where, with the last step, and names the place that cut the step
// most since it last stood at its size before the cuts: a node or device
// whose convergence failed, or a device whose truncation error rejected
// steps. Failures at the smallest steps that only follow the collapse (a
// floating node that moves by its roundings once the step is tiny) cut it
// by less than what brought it there. A run whose steps no rejection cut
// names what limited the last step (limit), if anything did.
int stopTooSmall(CKTcircuit *ckt, TRANjob *job, double step, const CKTstepProposal &limit)
{
    const TRANcollapse &c = job->TRJcollapse;
    int node = 0;
    GENinstance *elt = nullptr;
    if (c.count > 0) {
        const TRANcut *most =
            std::max_element(c.places, c.places + c.count,
                             [](const TRANcut &a, const TRANcut &b) { return a.cut < b.cut; });
        node = most->node;
        elt = most->elt;
    } else {
        elt = CKTtruncCulprit(ckt, limit);
    }
    ckt->CKTtroubleNode = node;
    ckt->CKTtroubleElt = elt;
    int code = stopWith(ckt, ERR_TIMESTEP_TOO_SMALL);
    CKTnoteStop(ckt, "transient analysis", "time", ckt->CKTtime, step);
    CKTnoteTrouble(ckt);
    return code;
}

// Every accepted step is at least the smallest step, yet a run can go on
// accepting steps of only a few smallest steps each, and then writes points
// for as long as a plot holds them without coming near its stop time. The
// run's pace is taken over each window of PACE_WINDOW accepted points; the
// run stops as if its step had fallen to the smallest when, over a window,
// both
// - time advanced by no more than PACE_STEPS smallest steps a point, and
// - at that pace the rest of the run would need more points than a plot
//   holds, so that it could never reach its stop time.
// A sound run does not meet both: a fast edge keeps the step that small
// for some tens of points before the step grows again (it may double at
// every point), and a run that kept the pace for good would be cut off by
// the plot's size anyway. The smallest step is a billionth of the largest,
// so the pace asks for a run that covers a largest step in no fewer than
// 1e8 points.
constexpr int PACE_WINDOW = 10000;
constexpr double PACE_STEPS = 10.0;

// The window in progress, kept across a pause.
struct Pace {
    double from; // time at the window's start
    int points;  // accepted points since
};
Pace pace;

void startPace(const CKTcircuit *ckt)
{
    pace.from = ckt->CKTtime;
    pace.points = 0;
}

// Counts the point just accepted; true when its window closes with the pace
// above.
bool stalled(const CKTcircuit *ckt)
{
    if (++pace.points < PACE_WINDOW) return false;
    double each = (ckt->CKTtime - pace.from) / PACE_WINDOW;
    startPace(ckt);
    return each <= PACE_STEPS * ckt->CKTopt.delmin &&
           ckt->CKTfinalTime - ckt->CKTtime > ANAL_MAX_POINTS * each;
}

// Whether the point just accepted ends the run: it lies on the stop, no
// more than the smallest step before it (where it counts as on the stop's
// breakpoint). Every step lands on the stop rather than pass it (nextBreak),
// so the run's last point is its stop time, whatever the smallest distance
// between breakpoints.
bool atStop(const CKTcircuit *ckt)
{
    return ckt->CKTfinalTime - ckt->CKTtime <= ckt->CKTopt.delmin;
}

// The breakpoint the next step must not pass: the first of the table, or
// the stop where the table's first lies beyond it. The stop heads the table
// unless a breakpoint closer before it than the smallest distance took its
// place (the earlier of two such survives); once that one is passed the
// table may hold only times after the stop.
double nextBreak(const CKTcircuit *ckt)
{
    return std::min(ckt->CKTbreaks[0], ckt->CKTfinalTime);
}

// The smallest distance between breakpoints, when the options leave it to
// the run (0): 5e-5 of the largest step, itself no longer than the span the
// run writes (largestStep).
void deriveMinBreak(CKTcircuit *ckt)
{
    if (ckt->CKTopt.minBreak != 0.0) return;
    ckt->CKTopt.minBreak = 5e-5 * ckt->CKTmaxStep;
}

int startRun(CKTcircuit *ckt, TRANjob *job, double *firstDelta)
{
    *firstDelta = std::min(ckt->CKTfinalTime / 50.0, ckt->CKTstep) / 10.0;

    FREE(ckt->CKTtimePoints);
    maxStepSize = ckt->CKTstep >= ckt->CKTmaxStep ? ckt->CKTstep : ckt->CKTmaxStep;
    ckt->CKTsizeIncr = 10;
    ckt->CKTtimeIndex = -1;
    ckt->CKTtimeListSize = pointsIn(ckt->CKTfinalTime, maxStepSize);
    if (CKThasTrait(ckt, DEV_TIME_POINTS))
        ckt->CKTtimePoints = TMALLOC<double>(static_cast<std::size_t>(ckt->CKTtimeListSize));

    CKTfreeBreaks(ckt);
    ckt->CKTbreaks = TMALLOC<double>(2);
    if (!ckt->CKTbreaks) return ERR_NO_MEMORY;
    ckt->CKTbreaks[0] = 0.0;
    ckt->CKTbreaks[1] = ckt->CKTfinalTime;
    ckt->CKTbreakSize = 2;
    deriveMinBreak(ckt);

    int numNames = 0;
    IFuid *nameList = nullptr;
    int error = CKTnames(ckt, &numNames, &nameList);
    if (error) return error;
    IFuid timeUid = nullptr;
    error = SPfrontEnd->IFnewUid(ckt, &timeUid, nullptr, "time", UIDKIND_OTHER, nullptr);
    if (error) {
        txfree(nameList);
        return error;
    }
    error = SPfrontEnd->OUTpBeginPlot(ckt, &job->head, job->head.JOBname, timeUid, PARM_REAL,
                                      numNames, nameList, PARM_REAL, &job->TRJplot);
    txfree(nameList);
    return error;
}

} // namespace

int DCtran(CKTcircuit *ckt, int restart)
{
    TRANjob *job = reinterpret_cast<TRANjob *>(ckt->CKTcurJob);
    const int useIc = ckt->CKTmode & MODE_USE_IC;
    // A first point from initial conditions whose Newton iteration failed
    // starts its retries from a guess (NI_START_GUESSED): from the initial
    // state the first iteration may never converge (a supply at 0 V and a
    // capacitor held at 5 V put a diode between them 5 V forward, however
    // short the step). The first try keeps the first iteration's solution,
    // exact for a linear circuit.
    NIstart firstStart = NI_START_SOLVED;
    bool acceptNow;
    CKTstepProposal limit; // what limited the step of the last truncation test

    if (restart || ckt->CKTtime == 0.0) {
        double firstDelta;
        int error = startRun(ckt, job, &firstDelta);
        if (error) return error;
        ckt->CKTtime = 0.0;
        ckt->CKTdelta = 0.0;
        ckt->CKTbreak = 1;
        firstTime = true;
        job->TRJcollapse = TRANcollapse{};
        // From here the devices' queries answer as in a transient, at its
        // operating point as at its time points.
        ckt->CKTcurrentAnalysis = RUNNING_TRANSIENT;

        error = CKTop(ckt, useIc | MODE_TRANSIENT_OP | INIT_JUNCTION,
                      useIc | MODE_TRANSIENT_OP | INIT_FLOAT, ckt->CKTopt.dcMaxIter);
        if (error) {
            CKTnoteStop(ckt, "transient analysis", "time", 0.0, 0.0);
            CKTnoteTrouble(ckt);
            // No point can follow an operating point that failed: the run
            // just begun is ended, empty, and no resume finds it open.
            SPfrontEnd->OUTendPlot(job->TRJplot);
            job->TRJplot = nullptr;
            return error;
        }

        ckt->CKTstat->STATtimePts += 1;
        ckt->CKTorder = 1;
        for (int i = 0; i < 7; i++)
            ckt->CKTdeltaOld[i] = ckt->CKTmaxStep;
        ckt->CKTdelta = firstDelta;
        ckt->CKTsaveDelta = ckt->CKTfinalTime / 50.0;
        ckt->CKTmode = useIc | MODE_TRANSIENT | INIT_TRANSIENT;
        ckt->CKTag[0] = ckt->CKTag[1] = 0.0;
        CKTcopyState(ckt, 0, 1);
        noteStart(ckt);
        startPace(ckt);
        acceptNow = true;
    } else {
        noteStart(ckt);
        maxStepSize = ckt->CKTstep >= ckt->CKTmaxStep ? ckt->CKTstep : ckt->CKTmaxStep;
        deriveMinBreak(ckt);
        firstTime = false;
        ckt->CKTmode = useIc | MODE_TRANSIENT | INIT_PREDICT;
        acceptNow = false;
    }

    for (;;) {
        if (acceptNow) {
            // ---- accept the point at CKTtime
            if (ckt->CKTtimePoints) {
                ckt->CKTtimeIndex += 1;
                if (ckt->CKTtimeIndex >= ckt->CKTtimeListSize) {
                    int need = pointsIn(ckt->CKTfinalTime - ckt->CKTtime, maxStepSize);
                    need = std::max(need, ckt->CKTsizeIncr);
                    ckt->CKTtimeListSize += need;
                    ckt->CKTtimePoints = static_cast<double *>(
                        trealloc(ckt->CKTtimePoints,
                                 sizeof(double) * static_cast<std::size_t>(ckt->CKTtimeListSize)));
                    ckt->CKTsizeIncr =
                        std::min(static_cast<int>(ckt->CKTsizeIncr * 1.4), TIME_LIST_CHUNK);
                }
                ckt->CKTtimePoints[ckt->CKTtimeIndex] = ckt->CKTtime;
            }
            int error = CKTaccept(ckt);
            if (ckt->CKTtime > ckt->CKTbreaks[0]) CKTclrBreak(ckt);
            ckt->CKTstat->STATaccepted += 1;
            ckt->CKTbreak = 0;
            if (error) return stopWith(ckt, error);
            if (ckt->CKTtime >= ckt->CKTinitTime) CKTdump(ckt, ckt->CKTtime, job->TRJplot);
            ckt->CKTstat->STAToldIter = ckt->CKTstat->STATnumIter;
            if (atStop(ckt)) {
                SPfrontEnd->OUTendPlot(job->TRJplot);
                job->TRJplot = nullptr;
                ckt->CKTcurrentAnalysis = 0;
                addStatistics(ckt);
                return 0;
            }
            noteAccepted(job->TRJcollapse, ckt->CKTdeltaOld[0]);
            if (stalled(ckt)) return stopTooSmall(ckt, job, ckt->CKTdeltaOld[0], limit);
            if (SPfrontEnd->IFpauseTest()) return stopWith(ckt, ERR_PAUSE);
        }
        acceptNow = true;

        // ---- prepare the next step
        ckt->CKTdelta = std::min(ckt->CKTdelta, ckt->CKTmaxStep);
        if (ckt->CKTtime == ckt->CKTbreaks[0] ||
            ckt->CKTbreaks[0] - ckt->CKTtime <= ckt->CKTopt.delmin) {
            ckt->CKTorder = 1;
            double mt = std::min(ckt->CKTsaveDelta, ckt->CKTbreaks[1] - ckt->CKTbreaks[0]);
            ckt->CKTdelta = std::min(ckt->CKTdelta, 0.1 * mt);
            if (firstTime) ckt->CKTdelta /= 10.0;
            ckt->CKTdelta = std::max(ckt->CKTdelta, 2.0 * ckt->CKTopt.delmin);
        } else if (ckt->CKTtime + ckt->CKTdelta >= nextBreak(ckt) - ckt->CKTopt.delmin) {
            // A step ending within delmin short of the breakpoint lands on it
            // too: such a point would count as on the breakpoint at the next
            // step, but the sources would not have seen it as one and would
            // schedule no further corner.
            ckt->CKTsaveDelta = ckt->CKTdelta;
            ckt->CKTdelta = nextBreak(ckt) - ckt->CKTtime;
            ckt->CKTbreak = 1;
        }
        for (int i = 5; i >= 0; i--)
            ckt->CKTdeltaOld[i + 1] = ckt->CKTdeltaOld[i];
        ckt->CKTdeltaOld[0] = ckt->CKTdelta;

        CKTrotateStates(ckt);

        // ---- solve time points until one is accepted
        for (;;) {
            double olddelta = ckt->CKTdelta;
            ckt->CKTtime += ckt->CKTdelta;
            ckt->CKTdeltaOld[0] = ckt->CKTdelta;
            NIcomCof(ckt);
            // The retries of a first point from initial conditions start, as
            // an operating point does, from a guess that need not be near the
            // answer (a junction the supplies put forward climbs to it from
            // its 0 V of time 0 by the limiter's logarithmic steps): they are
            // allowed the operating point's iterations.
            bool guessed = firstTime && firstStart == NI_START_GUESSED;
            int maxIter = guessed ? ckt->CKTopt.dcMaxIter : ckt->CKTopt.tranMaxIter;
            int converged =
                NIiter(ckt, maxIter, {.start = firstTime ? firstStart : NI_START_SOLVED});
            ckt->CKTstat->STATtimePts += 1;
            ckt->CKTmode = useIc | MODE_TRANSIENT | INIT_PREDICT;
            if (firstTime) {
                CKTcopyState(ckt, 1, 2);
                CKTcopyState(ckt, 1, 3);
            }
            // The place a rejection of this point names: the node or the
            // device whose convergence failed, or what lowered the step.
            int cutNode = ckt->CKTtroubleNode;
            GENinstance *cutElt = ckt->CKTtroubleElt;
            if (converged != 0) {
                ckt->CKTtime -= ckt->CKTdelta;
                ckt->CKTstat->STATrejected += 1;
                ckt->CKTdelta /= 8.0;
                if (firstTime) {
                    ckt->CKTmode = useIc | MODE_TRANSIENT | INIT_TRANSIENT;
                    if (useIc) firstStart = NI_START_GUESSED;
                }
                ckt->CKTorder = 1;
            } else if (firstTime) {
                firstTime = false;
                break;
            } else {
                double newdelta = ckt->CKTdelta;
                int error = CKTtrunc(ckt, &newdelta, &limit);
                if (error) return stopWith(ckt, error);
                // A solution gone non-finite gives no usable step: reject the
                // point so that the step falls to delmin and the run ends.
                if (!(newdelta > 0.0) || !std::isfinite(newdelta)) newdelta = 0.0;
                if (newdelta > 0.9 * ckt->CKTdelta) {
                    if (ckt->CKTorder == 1) {
                        newdelta = ckt->CKTdelta;
                        ckt->CKTorder = 2;
                        error = CKTtrunc(ckt, &newdelta, &limit);
                        if (error) return stopWith(ckt, error);
                        if (newdelta <= 1.05 * ckt->CKTdelta) ckt->CKTorder = 1;
                    }
                    ckt->CKTdelta = newdelta;
                    break;
                }
                cutNode = 0;
                cutElt = CKTtruncCulprit(ckt, limit);
                ckt->CKTtime -= ckt->CKTdelta;
                ckt->CKTstat->STATrejected += 1;
                ckt->CKTdelta = newdelta;
            }
            noteCut(job->TRJcollapse, cutNode, cutElt, olddelta,
                    ckt->CKTdelta > 0 ? ckt->CKTdelta : olddelta / 8);
            if (ckt->CKTdelta <= ckt->CKTopt.delmin) {
                if (olddelta > ckt->CKTopt.delmin) {
                    ckt->CKTdelta = ckt->CKTopt.delmin;
                } else {
                    return stopTooSmall(ckt, job, ckt->CKTdelta, limit);
                }
            }
        }
    }
}
