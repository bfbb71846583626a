// The DC operating point: the device convergence test, the operating point
// with its gmin and source stepping fall-backs, the "OP" analysis, and the
// text that describes a convergence failure.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ckt.h"
#include "devframe.h"
#include "frontend.h"
#include "simutil.h"
#include "trcvdefs.h"

int CKTconvTest(CKTcircuit *ckt)
{
    for (int i = 0; i < DEVmaxnum; i++) {
        ZIROVdev *dev = DEVices[i];
        if (dev && dev->DEVconvTest && ckt->CKThead[i]) {
            int error = dev->DEVconvTest(ckt->CKThead[i], ckt);
            if (error) return error;
            if (ckt->CKTnoncon) return 1;
        }
    }
    return 0;
}

static void note(int severity, const char *text)
{
    SPfrontEnd->IFerror(severity, text, nullptr);
}

// ---------------------------------------------------------------------------
// The operating point
// ---------------------------------------------------------------------------

static int gminStepping(CKTcircuit *ckt, int firstMode, int continueMode, int maxIter)
{
    ckt->CKTmode = firstMode;
    note(SEVERITY_NOTE, "starting Gmin stepping");
    NImodes stepped;
    stepped.diagGmin = ckt->CKTopt.gmin;
    for (int i = 0; i < ckt->CKTopt.numGminSteps; i++)
        stepped.diagGmin *= 10;
    for (int i = 0; i <= ckt->CKTopt.numGminSteps; i++) {
        if (NIiter(ckt, maxIter, stepped)) {
            note(SEVERITY_WARNING, "Gmin step failed");
            break;
        }
        stepped.diagGmin /= 10;
        ckt->CKTmode = continueMode;
        note(SEVERITY_NOTE, "One successful Gmin step");
    }
    // The last solve adds nothing to the diagonal.
    int error = NIiter(ckt, maxIter);
    if (error == 0) {
        note(SEVERITY_NOTE, "Gmin stepping completed");
        return 0;
    }
    note(SEVERITY_WARNING, "Gmin stepping failed");
    return error;
}

static int sourceStepping(CKTcircuit *ckt, int firstMode, int continueMode, int maxIter)
{
    ckt->CKTmode = firstMode;
    note(SEVERITY_NOTE, "starting source stepping");
    for (int i = 0; i <= ckt->CKTopt.numSrcSteps; i++) {
        double srcFact = static_cast<double>(i) / ckt->CKTopt.numSrcSteps;
        int error = NIiter(ckt, maxIter, {.srcFact = srcFact});
        ckt->CKTmode = continueMode;
        if (error) {
            ckt->CKTcurrentAnalysis = RUNNING_TRANSIENT;
            note(SEVERITY_WARNING, "source stepping failed");
            return error;
        }
        note(SEVERITY_NOTE, "One successful source step");
    }
    note(SEVERITY_NOTE, "Source stepping completed");
    return 0;
}

// The last resort, once the steppings failed: one more direct attempt with
// every junction starting and limiting its steps from the critical voltage
// of its own temperature and size. A junction whose operating voltage lies
// above the critical voltage it limits from (a transistor far colder than
// its model's temperature) can be thrown back to that voltage by each Newton
// step of a high-gain loop, without end; from its own critical voltage it
// is not. Only a point that every other way failed to find is found here,
// so no point found before changes; an attempt that fails too says nothing,
// so a failing run tells what it told before.
static int ownVcritAttempt(CKTcircuit *ckt, int firstMode, int maxIter)
{
    ckt->CKTmode = firstMode;
    int error = NIiter(ckt, maxIter, {.ownVcrit = true});
    if (error) return error;
    note(SEVERITY_NOTE, "operating point found with each junction's own critical voltage");
    return 0;
}

// A solved point to go back to: the solution the devices read and the
// states they limit their steps from.
struct SolvedPoint {
    std::vector<double> rhs, states;

    void keep(const CKTcircuit *ckt)
    {
        rhs.assign(ckt->CKTrhsOld, ckt->CKTrhsOld + ckt->CKTvecSize + 1);
        states.assign(ckt->CKTstates[0], ckt->CKTstates[0] + ckt->CKTnumStates);
    }
    void restore(CKTcircuit *ckt) const
    {
        std::copy(rhs.begin(), rhs.end(), ckt->CKTrhsOld);
        std::copy(states.begin(), states.end(), ckt->CKTstates[0]);
    }
};

// What a failing run tells of the ways before a retry: the mode and the
// culprit. A retry that fails puts them back, so that it says nothing of
// its own.
struct FailureTold {
    int mode, troubleNode;
    GENinstance *troubleElt;
    decltype(CKTcircuit::CKTfailed) failed;

    explicit FailureTold(const CKTcircuit *ckt)
        : mode(ckt->CKTmode), troubleNode(ckt->CKTtroubleNode), troubleElt(ckt->CKTtroubleElt),
          failed(ckt->CKTfailed)
    {
    }
    void restore(CKTcircuit *ckt) const
    {
        ckt->CKTmode = mode;
        ckt->CKTtroubleNode = troubleNode;
        ckt->CKTtroubleElt = troubleElt;
        ckt->CKTfailed = failed;
    }
};

// The retry once every fixed way ran out of iterations: source stepping
// whose step adapts. A solved step lets the next one grow (up to the fixed
// step); a failed one goes back to the last solved point and is tried again
// a quarter as long. It gives up when the step falls below a ten-thousandth
// of the sources or once it has spent twenty times the iteration limit (a
// large circuit that fails pays for a fresh pivot order at each of them).
//
// Each iteration searches its pivots anew. In a loop of high gain (a ring
// of inverters as its supply passes twice the threshold, a latch held by
// leakage) the pivots of the order chosen while the transistors were off
// become tiny against the gains, and the factors overflow: the solution is
// lost however short the step. A fresh order pivots on the gains instead.
//
// Where the step falls below the smallest, the solution has turned back
// (a fold: a latch that leakage holds tips over as the supply rises, and
// the solution ahead lies on its other side), and a step of any size finds
// none near the last one: a run of ten times the iteration limit from the
// last solved point to a tenth of the fixed step ahead (or half of it)
// lets the latch tip over; the stepping goes on from there. An array of
// such latches, each tipping at its own supply, has a fold at each.
//
// Only a point that every other way failed to find is found here, so no
// point found before changes. An attempt that fails says nothing of its own
// and leaves the mode and the culprit of the ways before it, so a failing
// run tells what it told before.
static int adaptiveSourceStepping(CKTcircuit *ckt, int firstMode, int continueMode, int maxIter)
{
    constexpr double minStep = 1e-4;
    constexpr int FOLD_ITERATIONS = 10; // times the limit, to follow a latch over
    const double maxStep = 1.0 / ckt->CKTopt.numSrcSteps;
    const long long budget = 20LL * maxIter + ckt->CKTstat->STATnumIter;
    const FailureTold told(ckt);
    ckt->CKTmode = firstMode;
    NImodes stepped{.pivots = NI_PIVOT_EACH_ITERATION, .srcFact = 0};
    int error = NIiter(ckt, maxIter, stepped);
    ckt->CKTmode = continueMode;
    SolvedPoint last;
    double fact = 0, step = maxStep;
    while (error == 0 && fact < 1) {
        last.keep(ckt);
        double next = std::min(1.0, fact + step);
        stepped.srcFact = next;
        error = NIiter(ckt, maxIter, stepped);
        if (error == 0) {
            fact = next;
            step = std::min(maxStep, 2 * step);
            continue;
        }
        step /= 4;
        last.restore(ckt);
        if (step < minStep && error == ERR_ITERATION_LIMIT) {
            // A fold (see above): a long run over it, a tenth of the fixed
            // step ahead and, failing that, half of it.
            double over = fact;
            for (double ahead : {0.1, 0.5}) {
                last.restore(ckt);
                over = std::min(1.0, fact + ahead * maxStep);
                error = NIiter(ckt, FOLD_ITERATIONS * maxIter, {.srcFact = over});
                if (error == 0) break;
            }
            if (error == 0) {
                fact = over;
                step = maxStep;
                continue;
            }
        }
        if (step < minStep || ckt->CKTstat->STATnumIter >= budget) break;
        error = 0;
    }
    if (error) {
        told.restore(ckt);
        return error;
    }
    note(SEVERITY_NOTE, "operating point found by source stepping with adaptive steps");
    return 0;
}

// Whether the solution just found lies within the convergence tolerances of
// the anchor it was tied to at every voltage node.
static bool settledAt(const CKTcircuit *ckt, const std::vector<double> &anchor)
{
    for (CKTnode *node = ckt->CKTnodes; node; node = node->next) {
        if (node->number <= 0 || node->type != NODE_VOLTAGE) continue;
        double now = ckt->CKTrhsOld[node->number], before = anchor[node->number];
        double tol =
            ckt->CKTopt.reltol * std::max(std::fabs(now), std::fabs(before)) + ckt->CKTopt.voltTol;
        if (!(std::fabs(now - before) <= tol)) return false;
    }
    return true;
}

// The last retry, once source stepping with adaptive steps has failed too:
// the circuit relaxes to its operating point as if a capacitor tied every
// node to ground and time ran on in steps that grow. Each step solves the
// circuit with every node tied through a conductance to its voltage of the
// step before (the first to 0 V, as the first Gmin step); a step that
// converges in a few iterations lets the next tie be a quarter as strong, a
// failed one goes back and is tried again with a tie eight times stronger.
// Once a step under a tie no stronger than gmin has left every node where
// it was, the circuit is solved without ties from there; should that fail,
// the ties go on weakening a thousand times further before it is tried
// again. The retry ends at fifty times the iteration limit, or where a
// step fails under the strongest tie.
//
// The steppings follow their parameter along a branch of solutions; where
// that branch folds back (a latch that a leakage-held input or the supply
// holds tipped over, whose branch ends where a load transistor leaves
// saturation and its output conductance jumps), no solution lies near the
// last one and Newton's method, started from there, cycles. A tie as
// strong as the latch's gain keeps each step near the last, so the latch
// crosses over to where the circuit settles, a step at a time.
//
// As the retry before, it finds only points that every other way failed to
// find, and when it fails says nothing and leaves the mode and the culprit
// as they were.
static int relaxation(CKTcircuit *ckt, int firstMode, int continueMode, int maxIter)
{
    constexpr double FIRST_TIE = 1e-2;             // siemens
    constexpr double WEAKER = 4, STRONGER = 8;     // after a quick and after a failed step
    constexpr double FURTHER = 1e3;                // after a failed solve without ties
    constexpr int QUICK = 4, STEP_ITERATIONS = 12; // iterations of a step
    constexpr int BUDGET = 50;                     // times the iteration limit
    // A tie under which the nodes cannot leave their voltages: a step that
    // fails under it fails for another reason than its length.
    constexpr double STRONGEST = 1e4;
    const int stepLimit = std::min(STEP_ITERATIONS, maxIter);
    const long long budget = BUDGET * static_cast<long long>(maxIter) + ckt->CKTstat->STATnumIter;
    const FailureTold told(ckt);
    const std::vector<double> ground(static_cast<std::size_t>(ckt->CKTvecSize) + 1, 0.0);
    NIanchor tie{FIRST_TIE, ground.data()};
    const NImodes tied{.anchor = &tie};
    ckt->CKTmode = firstMode;
    int error = NIiter(ckt, stepLimit, tied);
    ckt->CKTmode = continueMode;
    SolvedPoint last;
    double untiedBelow = ckt->CKTopt.gmin; // the tie under which a solve without ties is tried
    bool settled = false;
    while (error == 0) {
        last.keep(ckt);
        tie.voltages = last.rhs.data();
        if (ckt->CKTstat->STATnumIter >= budget) {
            error = ERR_ITERATION_LIMIT;
            break;
        }
        if (settled && tie.conductance <= untiedBelow) {
            if (NIiter(ckt, maxIter) == 0) break;
            untiedBelow = tie.conductance / FURTHER;
            settled = false;
            last.restore(ckt);
            continue;
        }
        // Steps are tried, each from the last solved point, until one
        // converges or the budget is spent.
        for (;;) {
            long long before = ckt->CKTstat->STATnumIter;
            error = NIiter(ckt, stepLimit, tied);
            if (error == 0) {
                settled = settledAt(ckt, last.rhs);
                if (ckt->CKTstat->STATnumIter - before <= QUICK) tie.conductance /= WEAKER;
                break;
            }
            last.restore(ckt);
            tie.conductance *= STRONGER;
            if (ckt->CKTstat->STATnumIter >= budget || tie.conductance > STRONGEST) break;
        }
    }
    if (error) {
        told.restore(ckt);
        return error;
    }
    note(SEVERITY_NOTE, "operating point found by relaxation");
    return 0;
}

static void noteOpFailure(CKTcircuit *ckt);

int CKTop(CKTcircuit *ckt, int firstMode, int continueMode, int maxIter)
{
    ckt->CKTmode = firstMode;
    int error = 1; // a skipped direct attempt counts as failed
    if (!ckt->CKTopt.noOpIter) {
        error = NIiter(ckt, maxIter);
        if (error == 0) return 0;
    }
    if (ckt->CKTopt.numGminSteps > 1) {
        error = gminStepping(ckt, firstMode, continueMode, maxIter);
        if (error == 0) return 0;
    }
    int analysis = ckt->CKTcurrentAnalysis; // a failed source stepping changes it
    if (ckt->CKTopt.numSrcSteps > 1) {
        error = sourceStepping(ckt, firstMode, continueMode, maxIter);
        if (error == 0) return 0;
    }
    // With both steppings turned off no fall-back is wanted, nor any of the
    // attempts below; their own failures leave the code of the ways before.
    const bool fallBacks = ckt->CKTopt.numGminSteps > 1 || ckt->CKTopt.numSrcSteps > 1;
    if (fallBacks) {
        if (ownVcritAttempt(ckt, firstMode, maxIter) == 0) {
            ckt->CKTcurrentAnalysis = analysis;
            return 0;
        }
    }
    if (fallBacks && error == ERR_ITERATION_LIMIT &&
        ((ckt->CKTopt.numSrcSteps > 1 &&
          adaptiveSourceStepping(ckt, firstMode, continueMode, maxIter) == 0) ||
         relaxation(ckt, firstMode, continueMode, maxIter) == 0)) {
        ckt->CKTcurrentAnalysis = analysis;
        return 0;
    }
    noteOpFailure(ckt);
    return error;
}

// ---------------------------------------------------------------------------
// The "OP" analysis
// ---------------------------------------------------------------------------

int DCop(CKTcircuit *ckt, int restart)
{
    int numNames;
    IFuid *nameList;
    int error = CKTnames(ckt, &numNames, &nameList);
    if (error) return error;
    IFplot plot = nullptr;
    error = SPfrontEnd->OUTpBeginPlot(ckt, ckt->CKTcurJob, ckt->CKTcurJob->JOBname, nullptr,
                                      PARM_REAL, numNames, nameList, PARM_REAL, &plot);
    txfree(nameList);
    if (error) return error;

    int useIc = ckt->CKTmode & MODE_USE_IC;
    error = CKTop(ckt, useIc | MODE_DC_OP | INIT_JUNCTION, useIc | MODE_DC_OP | INIT_FLOAT,
                  ckt->CKTopt.dcMaxIter);
    if (error) {
        // The run was begun, so it is ended, empty.
        SPfrontEnd->OUTendPlot(plot);
        return error;
    }
    ckt->CKTmode = useIc | MODE_DC_OP | INIT_SMALL_SIGNAL;
    error = CKTload(ckt);
    CKTdump(ckt, 0.0, plot);
    SPfrontEnd->OUTendPlot(plot);
    return error;
}

int DCOsetParm(CKTcircuit *ckt, JOB *job, int which, IFvalue *value)
{
    return ERR_BAD_PARAMETER;
}

int DCOaskQuest(CKTcircuit *ckt, JOB *job, int which, IFvalue *value)
{
    return ERR_BAD_PARAMETER;
}

static ZIROVanalysis DCOinfo = {
    .public_ = {"OP", "D.C. Operating point analysis", 0, nullptr},
    .size = static_cast<int>(sizeof(JOB)),
    .domain = DOMAIN_NONE,
    .do_ic = 1,
    .setParm = DCOsetParm,
    .askQuest = DCOaskQuest,
    .an_func = DCop,
};

extern const ANALdescriptor DCOdesc = {
    .slot = 3,
    .an = &DCOinfo,
    .card = {".op", "Operating Point", ANAL_CARD_NONE},
};

// ---------------------------------------------------------------------------
// Non-convergence text
// ---------------------------------------------------------------------------

// Appends to a fixed buffer, cutting what does not fit.
struct TextBuf {
    char text[513];
    std::size_t used = 0;

    void add(const char *format, ...)
    {
        if (used >= sizeof text - 1) return;
        va_list ap;
        va_start(ap, format);
        int n = std::vsnprintf(text + used, sizeof text - used, format, ap);
        va_end(ap);
        if (n > 0) used = std::min(sizeof text - 1, used + static_cast<std::size_t>(n));
    }
};

static const char *nameOr(IFuid uid)
{
    return uid ? uid : "(null)";
}

// Whether the trouble element is the one whose last load failed, and so is
// named with the reason of that failure.
static bool troubleIsFailure(const CKTcircuit *ckt)
{
    return !ckt->CKTtroubleNode && ckt->CKTtroubleElt && ckt->CKTtroubleElt == ckt->CKTfailed.elt;
}

// The node or the device whose convergence failed last, or the element
// whose load failed with its reason; false when none is recorded.
static bool addCulprit(CKTcircuit *ckt, TextBuf &buf)
{
    if (ckt->CKTtroubleNode)
        buf.add("trouble with node \"%s\"", CKTnodName(ckt, ckt->CKTtroubleNode));
    else if (troubleIsFailure(ckt))
        buf.add("%s: %s", nameOr(ckt->CKTtroubleElt->GENname), ckt->CKTfailed.why);
    else if (ckt->CKTtroubleElt)
        buf.add("trouble with %s-instance %s", nameOr(ckt->CKTtroubleElt->GENmodPtr->GENmodName),
                nameOr(ckt->CKTtroubleElt->GENname));
    else
        return false;
    return true;
}

char *CKTtrouble(CKTcircuit *ckt, const char *message)
{
    if (ckt == nullptr || ckt->CKTcurJob == nullptr) return nullptr;
    int type = ckt->CKTcurJob->JOBtype;
    if (type < 0 || type >= ANALmaxnum || analInfo[type] == nullptr) return nullptr;
    const ZIROVanalysis *an = analInfo[type];

    TextBuf buf;
    buf.text[0] = '\0';
    if (message && *message)
        buf.add("%s:  %s; ", an->public_.name, message);
    else
        buf.add("%s:  ", an->public_.name);

    switch (an->domain) {
    case DOMAIN_TIME:
        if (ckt->CKTtime == 0.0)
            buf.add("initial timepoint: ");
        else
            buf.add("time = %g, timestep = %g: ", ckt->CKTtime, ckt->CKTdelta);
        break;
    case DOMAIN_FREQUENCY: buf.add("frequency = %g: ", ckt->CKTomega / 6.283185307179586); break;
    case DOMAIN_SWEEP: {
        const TRCV *job = reinterpret_cast<const TRCV *>(ckt->CKTcurJob);
        for (int i = 0; i <= job->TRCVnestLevel && i < 2; i++) {
            GENinstance *src = job->TRCVvElt[i];
            double value = 0;
            int given = 0;
            if (src && DEVsrcHooksOf(src)) DEVsrcHooksOf(src)->getDc(src, &value, &given);
            buf.add(" %s = %g: ", nameOr(job->TRCVvName[i]), value);
        }
        break;
    }
    default: break;
    }

    if (!addCulprit(ckt, buf)) buf.add("cause unrecorded.");
    buf.add("\n");
    return copy(buf.text);
}

// ---------------------------------------------------------------------------
// Where a failed analysis stopped
// ---------------------------------------------------------------------------

void CKTnoteStop(CKTcircuit *ckt, const char *analysis, const char *place, double at, double step)
{
    std::snprintf(ckt->CKTstop.text, sizeof ckt->CKTstop.text,
                  "%s stopped at %s %.10g, last step %.10g", analysis, place, at, step);
    ckt->CKTstop.failedCode = 0;
}

void CKTnoteTrouble(CKTcircuit *ckt)
{
    TextBuf buf;
    buf.text[0] = '\0';
    if (!addCulprit(ckt, buf)) return;
    CKTstopNote &stop = ckt->CKTstop;
    std::size_t used = std::strlen(stop.text);
    std::snprintf(stop.text + used, sizeof stop.text - used, ": %s", buf.text);
    stop.failedCode = troubleIsFailure(ckt) ? ckt->CKTfailed.code : 0;
}

void CKTnoteFailure(CKTcircuit *ckt, GENinstance *elt, int code, const char *why)
{
    ckt->CKTtroubleNode = 0;
    ckt->CKTtroubleElt = elt;
    ckt->CKTfailed.elt = elt;
    ckt->CKTfailed.code = code;
    std::snprintf(ckt->CKTfailed.why, sizeof ckt->CKTfailed.why, "%s", why && *why ? why : "?");
}

void CKTclearFailure(CKTcircuit *ckt, GENinstance *elt)
{
    if (ckt->CKTfailed.elt == elt) ckt->CKTfailed.elt = nullptr;
}

// An analysis whose operating point failed stops there; one that goes on to
// note its own place (a transient's time 0, a sweep's value) replaces this.
static void noteOpFailure(CKTcircuit *ckt)
{
    std::snprintf(ckt->CKTstop.text, sizeof ckt->CKTstop.text, "operating point not found");
    ckt->CKTstop.failedCode = 0;
    CKTnoteTrouble(ckt);
}

CKTstopNote CKTtakeStopNote(CKTcircuit *ckt)
{
    CKTstopNote taken = ckt->CKTstop;
    if (!taken.text[0]) taken.failedCode = 0;
    ckt->CKTstop = CKTstopNote{};
    return taken;
}
