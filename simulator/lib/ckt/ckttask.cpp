// Tasks and jobs: the options a task carries, the job operations of the
// interface, and the run that copies the options and runs every job in order.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
    task->TSKopt = CKToptions{};
    return 0;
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
// The run
// ---------------------------------------------------------------------------

void CKTcopyOptions(CKTcircuit *ckt, const TSKtask *task)
{
    ckt->CKTopt = task->TSKopt;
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
    std::vector<std::string> missing;
    for (const CKTnodeRole &node : nodes)
        if (!CKTnodeInUse(ckt, node.number))
            missing.push_back(std::string(node.role) + " " + CKTnodName(ckt, node.number));
    if (missing.empty()) return 0;
    // "a is", "a and b are", "a, b and c are".
    std::string reason = missing[0];
    for (std::size_t i = 1; i < missing.size(); i++)
        reason += (i + 1 < missing.size() ? ", " : " and ") + missing[i];
    reason += missing.size() == 1 ? " is not in the circuit" : " are not in the circuit";
    CKTrefuse(job, reason.c_str());
    return ERR_NOT_FOUND;
}

int CKTrefuseSource(CKTcircuit *ckt, JOB *job, const char *role, IFuid name, const char *kind)
{
    // An element of the name that is of another kind is in the circuit: it
    // is told as such, not as missing.
    int type = -1;
    GENinstance *inst = nullptr;
    bool element = name && CKTfndDev(ckt, &type, &inst, name, nullptr, nullptr) == 0;
    std::string reason = std::string(role) + " " +
                         (!name     ? "is not given"
                          : element ? std::string(name) + " is no " + kind
                                    : std::string(name) + " is not in the circuit");
    CKTrefuse(job, reason.c_str());
    return ERR_NOT_FOUND;
}

int CKTcheckSource(CKTcircuit *ckt, JOB *job, const char *role, IFuid name)
{
    if (name && (CKTfindSrc(ckt, name, 1) || CKTfindSrc(ckt, name, 0))) return 0;
    return CKTrefuseSource(ckt, job, role, name, "independent source");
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
    // Start and stop alike are one value, whatever the step (0 included).
    if (start == stop) return 1;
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
