// Tasks and jobs: the options a task carries, the job operations of the
// interface, and the run that copies the options and runs every job in order.
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "ckt.h"
#include "devframe.h"
#include "frontend.h"
#include "simutil.h"

// ---------------------------------------------------------------------------
// Tasks and jobs
// ---------------------------------------------------------------------------

int CKTnewTask(CKTcircuit *ckt, TSKtask **taskp, IFuid name)
{
    TSKtask *task = TMALLOC<TSKtask>(1);
    *taskp = task;
    if (task == nullptr) return ERR_NO_MEMORY;
    task->taskOptions.JOBtype = 0;
    task->jobs = nullptr;
    task->TSKname = name;
    CKTtaskDefaults(task);
    return 0;
}

void CKTtaskDefaults(TSKtask *task)
{
    task->TSKtemp = 300.15;
    task->TSKnomTemp = 300.15;
    task->TSKmaxOrder = 2;
    task->TSKintegrateMethod = METHOD_TRAPEZOIDAL;
    task->TSKbypass = 1;
    task->TSKdcMaxIter = 100;
    task->TSKdcTrcvMaxIter = 50;
    task->TSKtranMaxIter = 10;
    task->TSKnumSrcSteps = 10;
    task->TSKnumGminSteps = 10;
    task->TSKminBreak = 0;
    task->TSKabstol = 1e-12;
    task->TSKpivotAbsTol = 1e-13;
    task->TSKpivotRelTol = 1e-3;
    task->TSKreltol = 1e-3;
    task->TSKchgtol = 1e-14;
    task->TSKvoltTol = 1e-6;
    task->TSKgmin = 1e-12;
    task->TSKdelmin = 0;
    task->TSKtrtol = 7;
    task->TSKdefaultMosL = 1e-4;
    task->TSKdefaultMosW = 1e-4;
    task->TSKdefaultMosAD = 0;
    task->TSKdefaultMosAS = 0;
}

int CKTnewAnal(CKTcircuit *ckt, int type, IFuid name, JOB **jobp, TSKtask *task)
{
    if (type == 0) {
        // The task is itself the options job.
        task->taskOptions.JOBname = name;
        task->taskOptions.JOBtype = 0;
        *jobp = &task->taskOptions;
        return 0;
    }
    if (type < 0 || type >= ANALmaxnum || analInfo[type] == nullptr) return ERR_NO_ANALYSIS;
    JOB *job = static_cast<JOB *>(tmalloc(static_cast<std::size_t>(analInfo[type]->size)));
    *jobp = job;
    if (job == nullptr) return ERR_NO_MEMORY;
    job->JOBname = name;
    job->JOBtype = type;
    job->JOBnextJob = task->jobs;
    task->jobs = job;
    return 0;
}

static ZIROVanalysis *analysisOf(JOB *job)
{
    int t = job->JOBtype;
    return t >= 0 && t < ANALmaxnum ? analInfo[t] : nullptr;
}

int CKTsetAnalPm(CKTcircuit *ckt, JOB *job, int parm, IFvalue *value, IFvalue *selector)
{
    ZIROVanalysis *an = analysisOf(job);
    if (an == nullptr || an->setParm == nullptr) return ERR_BAD_PARAMETER;
    return an->setParm(ckt, job, parm, value);
}

int CKTaskAnalQ(CKTcircuit *ckt, JOB *job, int parm, IFvalue *value, IFvalue *selector)
{
    ZIROVanalysis *an = analysisOf(job);
    if (an == nullptr || an->askQuest == nullptr) return ERR_BAD_PARAMETER;
    return an->askQuest(ckt, job, parm, value);
}

int CKTfndAnal(CKTcircuit *ckt, int *index, JOB **jobp, const char *name, TSKtask *task,
               IFuid taskName)
{
    for (JOB *job = task->jobs; job; job = job->JOBnextJob) {
        if (job->JOBname && name && std::strcmp(job->JOBname, name) == 0) {
            if (jobp) *jobp = job;
            return 0;
        }
    }
    return ERR_NOT_FOUND;
}

int CKTfndTask(CKTcircuit *ckt, TSKtask **task, IFuid name)
{
    return ERR_UNSUPPORTED;
}

int CKTdelTask(TSKtask *task)
{
    if (task == nullptr) return 0;
    while (JOB *job = task->jobs) {
        task->jobs = job->JOBnextJob;
        txfree(job);
    }
    txfree(task);
    return 0;
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

// An option given a value that cannot be meant: a warning names it and says
// its range, and the task keeps the value it had.
static int refuseOption(const char *keyword, const char *range)
{
    IFuid names[2] = {const_cast<char *>(keyword), const_cast<char *>(range)};
    SPfrontEnd->IFerror(SEVERITY_WARNING, "option %s must %s; it keeps its value", names);
    return ERR_PARAMETER_VALUE;
}

static bool notNegative(double v)
{
    return v >= 0;
}

static bool positive(double v)
{
    return v > 0;
}

static bool aboveZeroBelowOne(double v)
{
    return v > 0 && v < 1;
}

static bool aboveZeroUpToOne(double v)
{
    return v > 0 && v <= 1;
}

// The range of each tolerance and conductance option. A conductance or a
// tolerance below 0 cannot be meant (a negative gmin makes every junction a
// negative conductance; a negative tolerance is never met), nor can a
// relative tolerance of 0 or of 1 and more, nor a truncation factor of 0,
// which admits no time step. The pivots' thresholds take what the sparse
// package honours: it replaces a negative absolute one, and a relative one
// of 0 or above 1, by the one it had, without a word. A large value is
// taken: no bound tells a large value that is meant from one that is not.
// Every test is false for NaN.
static const struct {
    int id;
    const char *keyword;
    bool (*fits)(double value);
    const char *range;
} realOptionRanges[] = {
    {1, "gmin", notNegative, "not be negative"},
    {2, "reltol", aboveZeroBelowOne, "lie above 0 and below 1"},
    {3, "abstol", notNegative, "not be negative"},
    {4, "vntol", notNegative, "not be negative"},
    {5, "trtol", positive, "lie above 0"},
    {6, "chgtol", notNegative, "not be negative"},
    {7, "pivtol", notNegative, "not be negative"},
    {8, "pivrel", aboveZeroUpToOne, "lie above 0 and not above 1"},
};

int CKTsetOpt(CKTcircuit *ckt, JOB *anal, int opt, IFvalue *val)
{
    // The options job is the first member of its task.
    TSKtask *task = reinterpret_cast<TSKtask *>(anal);
    for (const auto &r : realOptionRanges)
        if (r.id == opt && !r.fits(val->rValue)) return refuseOption(r.keyword, r.range);
    switch (opt) {
    case 39: task->TSKnoOpIter = val->iValue & 1; break;
    case 1: task->TSKgmin = val->rValue; break;
    case 2: task->TSKreltol = val->rValue; break;
    case 3: task->TSKabstol = val->rValue; break;
    case 4: task->TSKvoltTol = val->rValue; break;
    case 5: task->TSKtrtol = val->rValue; break;
    case 6: task->TSKchgtol = val->rValue; break;
    case 7: task->TSKpivotAbsTol = val->rValue; break;
    case 8: task->TSKpivotRelTol = val->rValue; break;
    case 9: task->TSKnomTemp = val->rValue + 273.15; break;
    case 33: task->TSKtemp = val->rValue + 273.15; break;
    case 10: task->TSKdcMaxIter = val->iValue; break;
    case 11: task->TSKdcTrcvMaxIter = val->iValue; break;
    case 12: break; // itl3: accepted, no effect
    case 13: task->TSKtranMaxIter = val->iValue; break;
    case 14: break; // itl5: accepted, no effect
    case 36: task->TSKnumSrcSteps = val->iValue; break;
    case 37: task->TSKnumGminSteps = val->iValue; break;
    case 34: task->TSKfixLimit = val->iValue & 1; break;
    case 42:
        if (val->sValue && std::strncmp(val->sValue, "trap", 4) == 0)
            task->TSKintegrateMethod = METHOD_TRAPEZOIDAL;
        else if (val->sValue && std::strcmp(val->sValue, "gear") == 0)
            task->TSKintegrateMethod = METHOD_GEAR;
        else
            return ERR_BAD_METHOD;
        break;
    case 20:
        // The circuit holds state vectors for orders up to CKT_MAX_ORDER
        // only, and the transient's error estimate reads vectors 0 to 3,
        // which exist from a highest order of 2 on. A value outside that
        // range is refused here, where the user sets it; the task keeps its
        // order and the transient runs with it.
        if (val->iValue < 2 || val->iValue > CKT_MAX_ORDER)
            return refuseOption("maxord", "lie between 2 and 6");
        task->TSKmaxOrder = val->iValue;
        break;
    case 15: task->TSKdefaultMosL = val->rValue; break;
    case 16: task->TSKdefaultMosW = val->rValue; break;
    case 38: task->TSKminBreak = val->rValue; break;
    case 17: task->TSKdefaultMosAD = val->rValue; break;
    case 18: task->TSKdefaultMosAS = val->rValue; break;
    case 19: task->TSKbypass = val->iValue; break;
    case 43: task->TSKtryToCompact = val->iValue & 1; break;
    case 44: task->TSKbadMos3 = val->iValue & 1; break;
    case 45: task->TSKkeepOpInfo = val->iValue & 1; break;
    // An id of no settable row is a bad parameter: answering it with the
    // code of a pause would make a caller take a failure for a paused run.
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

static int countValue(long n)
{
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

int CKTacct(CKTcircuit *ckt, JOB *anal, int which, IFvalue *val)
{
    const STATistics *s = ckt->CKTstat;
    switch (which) {
    case 21: val->iValue = countValue(s->STATnumIter); break;
    case 22: val->iValue = countValue(s->STATtranIter); break;
    case 40: val->iValue = ckt->CKTmaxEqNum; break;
    case 23: val->iValue = countValue(s->STATtimePts); break;
    case 24: val->iValue = countValue(s->STATaccepted); break;
    case 25: val->iValue = countValue(s->STATrejected); break;
    case 26: val->rValue = s->STATtotAnalTime; break;
    case 27: val->rValue = s->STATtranTime; break;
    case 41: val->rValue = s->STATreorderTime; break;
    case 29: val->rValue = s->STATdecompTime; break;
    case 30: val->rValue = s->STATsolveTime; break;
    case 31: val->rValue = s->STATtranDecompTime; break;
    case 32: val->rValue = s->STATtranSolveTime; break;
    case 35: val->iValue = countValue(s->STATnumIter - s->STAToldIter); break;
    case 28: val->rValue = s->STATloadTime; break;
    case 9: val->rValue = ckt->CKTnomTemp - 273.15; break;
    case 33: val->rValue = ckt->CKTtemp - 273.15; break;
    default: return ERR_BAD_PARAMETER; // as in CKTsetOpt: never the pause code
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------

void CKTcopyOptions(CKTcircuit *ckt, const TSKtask *task)
{
    ckt->CKTtemp = task->TSKtemp;
    ckt->CKTnomTemp = task->TSKnomTemp;
    ckt->CKTmaxOrder = task->TSKmaxOrder;
    ckt->CKTintegrateMethod = task->TSKintegrateMethod;
    ckt->CKTbypass = task->TSKbypass;
    ckt->CKTdcMaxIter = task->TSKdcMaxIter;
    ckt->CKTdcTrcvMaxIter = task->TSKdcTrcvMaxIter;
    ckt->CKTtranMaxIter = task->TSKtranMaxIter;
    ckt->CKTnumSrcSteps = task->TSKnumSrcSteps;
    ckt->CKTnumGminSteps = task->TSKnumGminSteps;
    ckt->CKTminBreak = task->TSKminBreak;
    ckt->CKTabstol = task->TSKabstol;
    ckt->CKTpivotAbsTol = task->TSKpivotAbsTol;
    ckt->CKTpivotRelTol = task->TSKpivotRelTol;
    ckt->CKTreltol = task->TSKreltol;
    ckt->CKTchgtol = task->TSKchgtol;
    ckt->CKTvoltTol = task->TSKvoltTol;
    ckt->CKTgmin = task->TSKgmin;
    ckt->CKTdelmin = task->TSKdelmin;
    ckt->CKTtrtol = task->TSKtrtol;
    ckt->CKTdefaultMosL = task->TSKdefaultMosL;
    ckt->CKTdefaultMosW = task->TSKdefaultMosW;
    ckt->CKTdefaultMosAD = task->TSKdefaultMosAD;
    ckt->CKTdefaultMosAS = task->TSKdefaultMosAS;
    ckt->CKTfixLimit = task->TSKfixLimit;
    ckt->CKTnoOpIter = task->TSKnoOpIter;
    ckt->CKTtryToCompact = task->TSKtryToCompact;
    ckt->CKTbadMos3 = task->TSKbadMos3;
    ckt->CKTkeepOpInfo = task->TSKkeepOpInfo;
    ckt->CKTtroubleNode = 0;
    ckt->CKTtroubleElt = nullptr;
    ckt->CKTfailed.elt = nullptr;
}

int CKTrefuse(JOB *job, const char *reason)
{
    IFuid names[2] = {job->JOBname, const_cast<char *>(reason)};
    SPfrontEnd->IFerror(SEVERITY_FATAL, "%s: %s; analysis not run", names);
    return ERR_PARAMETER_VALUE;
}

int CKTcheckNodes(CKTcircuit *ckt, JOB *job, std::initializer_list<CKTnodeRole> nodes)
{
    for (const CKTnodeRole &node : nodes) {
        if (CKTnodeInUse(ckt, node.number)) continue;
        std::string reason =
            std::string(node.role) + " " + CKTnodName(ckt, node.number) + " is not in the circuit";
        CKTrefuse(job, reason.c_str());
        return ERR_NOT_FOUND;
    }
    return 0;
}

int CKTcheckPoints(JOB *job, double points)
{
    if (!(points > ANAL_MAX_POINTS)) return 0;
    char text[96];
    std::snprintf(text, sizeof text, "%.10g points, more than the %.0f a plot can hold", points,
                  ANAL_MAX_POINTS);
    return CKTrefuse(job, text);
}

// How far past a grid value a stop may lie, in steps, and still be the
// grid's last value: more than the rounding of any count the point limit
// allows, far less than a step a user would type.
static constexpr double SWEEP_GRID_SLACK = 1e-6;

double CKTsweepCount(double start, double stop, double step)
{
    double n = std::floor((stop - start) / step + SWEEP_GRID_SLACK) + 1;
    return n > 0 ? n : 0;
}

double CKTsweepValue(double start, double stop, double step, double k, double count)
{
    if (k == count - 1 && std::fabs((stop - start) / step - k) <= SWEEP_GRID_SLACK) return stop;
    return start + k * step;
}

int CKTdoJob(CKTcircuit *ckt, int reset, TSKtask *task)
{
    // Values decaying below the smallest normal double count as zero while
    // the analyses run (see FPflushScope); the caller's mode comes back on return.
    FPflushScope flush;
    double start = SPfrontEnd->IFseconds();
    CKTstatPhase(ckt);
    CKTcopyOptions(ckt, task);
    // Analyses seldom look instances up by name: the index goes, so that it
    // does not add to the run's memory, and is made again if one does.
    CKTfreeInstIndex(ckt);

    if (reset) {
        ckt->CKTdelta = 0;
        ckt->CKTtime = 0;
        ckt->CKTcurrentAnalysis = 0;
        int error = CKTunsetup(ckt);
        if (error == 0) error = CKTsetup(ckt);
        if (error == 0) error = CKTtemp(ckt);
        if (error) return error;
    }

    int result = 0;
    for (int type = 0; type < ANALmaxnum; type++) {
        ZIROVanalysis *an = analInfo[type];
        if (an == nullptr) continue;
        for (JOB *job = task->jobs; job; job = job->JOBnextJob) {
            if (job->JOBtype != type) continue;
            ckt->CKTcurJob = job;
            int error = 0;
            if (an->an_init) error = an->an_init(ckt, job);
            if (error == 0 && an->do_ic) error = CKTic(ckt);
            if (error == 0 && an->an_func) error = an->an_func(ckt, reset);
            if (error) result = error;
        }
    }

    CKTstatPhase(ckt);
    ckt->CKTstat->STATtotAnalTime += SPfrontEnd->IFseconds() - start;
    return result;
}
