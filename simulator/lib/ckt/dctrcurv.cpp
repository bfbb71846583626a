// DC transfer curve: steps the DC value of one source, or of two nested ones,
// and solves the operating point at every value, one output point each.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ckt.h"
#include "devframe.h"
#include "frontend.h"
#include "simutil.h"
#include "trcvdefs.h"

static IFparm DCTparms[] = {
    {"start1", 1, PARM_REAL | PARM_SET, "starting voltage/current"},
    {"stop1", 2, PARM_REAL | PARM_SET, "ending voltage/current"},
    {"step1", 3, PARM_REAL | PARM_SET, "voltage/current step"},
    {"start2", 6, PARM_REAL | PARM_SET, "starting voltage/current"},
    {"stop2", 7, PARM_REAL | PARM_SET, "ending voltage/current"},
    {"step2", 8, PARM_REAL | PARM_SET, "voltage/current step"},
    {"name1", 4, PARM_INSTANCE | PARM_SET, "name of source to step"},
    {"name2", 9, PARM_INSTANCE | PARM_SET, "name of source to step"},
    {"type1", 5, PARM_INTEGER | PARM_SET, "type of source to step"},
    {"type2", 10, PARM_INTEGER | PARM_SET, "type of source to step"},
};

static ZIROVanalysis DCTinfo = {
    .public_ = {"DC", "D.C. Transfer curve analysis",
                static_cast<int>(sizeof DCTparms / sizeof DCTparms[0]), DCTparms},
    .size = static_cast<int>(sizeof(TRCV)),
    .domain = DOMAIN_SWEEP,
    .do_ic = 1,
    .setParm = DCTsetParm,
    .askQuest = DCTaskQuest,
    .an_func = DCtrCurv,
};

extern const ANALdescriptor DCTdesc = {
    .slot = 2,
    .an = &DCTinfo,
    .card = {".dc", "DC transfer characteristic", ANAL_CARD_SWEEP},
};

int DCTsetParm(CKTcircuit *ckt, JOB *anal, int which, IFvalue *value)
{
    TRCV *job = reinterpret_cast<TRCV *>(anal);
    int level = which <= 5 ? 0 : 1;
    switch (which) {
    case 1:
    case 6: job->TRCVvStart[level] = value->rValue; break;
    case 2:
    case 7: job->TRCVvStop[level] = value->rValue; break;
    case 3:
    case 8: job->TRCVvStep[level] = value->rValue; break;
    case 4:
    case 9: job->TRCVvName[level] = value->uValue; break;
    case 5:
    case 10: job->TRCVvType[level] = value->iValue; break;
    default: return ERR_BAD_PARAMETER;
    }
    if (job->TRCVnestLevel < level) job->TRCVnestLevel = level;
    job->TRCVset[level] = 1;
    return 0;
}

int DCTaskQuest(CKTcircuit *ckt, JOB *anal, int which, IFvalue *value)
{
    return ERR_BAD_PARAMETER;
}

// ---------------------------------------------------------------------------
// Swept sources
// ---------------------------------------------------------------------------

// The output run; one for all DC jobs, kept across a pause.
static IFplot dcPlot;

static double sourceValue(GENinstance *src)
{
    double value = 0;
    int given = 0;
    DEVsrcHooksOf(src)->getDc(src, &value, &given);
    return value;
}

static void setSourceValue(GENinstance *src, double value)
{
    DEVsrcHooksOf(src)->setDc(src, value, 1);
}

// Gives every source found so far its own DC value and flag back.
static void restoreSources(TRCV *job)
{
    for (int i = 0; i <= job->TRCVnestLevel && i < 2; i++) {
        GENinstance *src = job->TRCVvElt[i];
        if (src) DEVsrcHooksOf(src)->setDc(src, job->TRCVvSave[i], job->TRCVgSave[i]);
    }
}

// A sweep that ends early leaves the circuit as the netlist made it and
// closes its output run.
static int abandon(TRCV *job, int error)
{
    restoreSources(job);
    if (dcPlot) {
        SPfrontEnd->OUTendPlot(dcPlot);
        dcPlot = nullptr;
    }
    return error;
}

// A step that cannot move the value (zero, lost in rounding, or not a
// number) would never reach the stop value; a sweep that starts on its stop
// value has reached it, and is its one point whatever the step.
static bool stepMoves(double start, double stop, double step)
{
    if (!std::isfinite(step) || !std::isfinite(start) || !std::isfinite(stop)) return false;
    return start == stop || (step != 0.0 && start + step != start && stop + step != stop);
}

// The steps of the whole sweep: the values of every level multiplied (a
// level that has none still takes one step of its outer level).
static double sweepSteps(const TRCV *job)
{
    double steps = 1;
    for (int i = 0; i <= job->TRCVnestLevel; i++)
        steps *= std::max(job->TRCVcount[i], 1.0);
    return steps;
}

// Gives level i its value of index k.
static void setLevel(TRCV *job, int i, double k)
{
    job->TRCVindex[i] = k;
    setSourceValue(job->TRCVvElt[i], CKTsweepValue(job->TRCVvStart[i], job->TRCVvStop[i],
                                                   job->TRCVvStep[i], k, job->TRCVcount[i]));
}

// Whether some level's step leads away from its stop value: that level has
// no values, so neither has the sweep of which it is a factor.
static bool sweepEmpty(const TRCV *job)
{
    for (int i = 0; i <= job->TRCVnestLevel; i++)
        if (job->TRCVcount[i] == 0) return true;
    return false;
}

static void warn(const std::string &text)
{
    IFuid names[1] = {const_cast<char *>(text.c_str())};
    SPfrontEnd->IFerror(SEVERITY_WARNING, "%s", names);
}

static std::string number(double x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
}

// Says which values of the sweep's levels are not used: those of a level
// whose step leads away from its stop (the sweep then has no points, at
// whichever level that is), and the outer values of a source that both
// levels sweep (the inner level sets its value at every point).
static void warnUnusedLevels(const TRCV *job)
{
    for (int i = 0; i <= job->TRCVnestLevel; i++) {
        if (job->TRCVcount[i] != 0) continue;
        const char *name = job->TRCVvName[i] ? job->TRCVvName[i] : "";
        // The stop as it differs from the start, which lies past it.
        warn(std::string("DCtrCurv: step ") + number(job->TRCVvStep[i]) + " of source " + name +
             " leads away from its stop value " +
             numbersApart(job->TRCVvStop[i], job->TRCVvStart[i]).first +
             "; the sweep has no points");
    }
    if (job->TRCVnestLevel >= 1 && job->TRCVvElt[0] == job->TRCVvElt[1]) {
        const char *name = job->TRCVvName[0] ? job->TRCVvName[0] : "";
        warn(std::string("DCtrCurv: source ") + name +
             " is swept at both levels; the inner sweep sets its value at every point, and the "
             "outer values are not used");
    }
}

static int startSweep(CKTcircuit *ckt, TRCV *job)
{
    // A sweep left paused and now started afresh gives its sources back and
    // ends its run first.
    if (dcPlot) abandon(job, 0);
    for (int i = 0; i <= job->TRCVnestLevel; i++) {
        if (!stepMoves(job->TRCVvStart[i], job->TRCVvStop[i], job->TRCVvStep[i])) {
            IFuid names[1] = {job->TRCVvName[i]};
            SPfrontEnd->IFerror(SEVERITY_FATAL,
                                "DCtrCurv: step of source %s cannot reach its stop value", names);
            return ERR_PARAMETER_VALUE;
        }
        job->TRCVcount[i] = CKTsweepCount(job->TRCVvStart[i], job->TRCVvStop[i], job->TRCVvStep[i]);
    }
    if (int refused = CKTcheckPoints(ckt->CKTcurJob, sweepSteps(job))) return refused;
    ckt->CKTtime = 0;
    ckt->CKTdelta = job->TRCVvStep[0];
    ckt->CKTmode = (ckt->CKTmode & MODE_USE_IC) | MODE_DC_SWEEP | INIT_JUNCTION;
    ckt->CKTorder = 1;
    for (double &d : ckt->CKTdeltaOld)
        d = ckt->CKTdelta;

    job->TRCVvElt[0] = job->TRCVvElt[1] = nullptr;
    for (int i = 0; i <= job->TRCVnestLevel; i++) {
        // A voltage source of the name first, else a current source.
        GENinstance *src = CKTfindSrc(ckt, job->TRCVvName[i], 1);
        if (src == nullptr) src = CKTfindSrc(ckt, job->TRCVvName[i], 0);
        if (src == nullptr) {
            IFuid names[1] = {job->TRCVvName[i]};
            SPfrontEnd->IFerror(SEVERITY_FATAL, "DCtrCurv: source %s not in circuit", names);
            return abandon(job, ERR_NO_DEVICE);
        }
        job->TRCVvElt[i] = src;
        DEVsrcHooksOf(src)->getDc(src, &job->TRCVvSave[i], &job->TRCVgSave[i]);
        job->TRCVvType[i] = src->GENmodPtr->GENmodType;
        setLevel(job, i, 0);
    }

    warnUnusedLevels(job);

    int numNames;
    IFuid *nameList;
    int error = CKTnames(ckt, &numNames, &nameList);
    if (error) return abandon(job, error);
    IFuid varUid = nullptr;
    SPfrontEnd->IFnewUid(ckt, &varUid, nullptr, "sweep", UIDKIND_OTHER, nullptr);
    error = SPfrontEnd->OUTpBeginPlot(ckt, ckt->CKTcurJob, ckt->CKTcurJob->JOBname, varUid,
                                      PARM_REAL, numNames, nameList, PARM_REAL, &dcPlot);
    txfree(nameList);
    if (error) {
        dcPlot = nullptr;
        return abandon(job, error);
    }
    return 0;
}

int DCtrCurv(CKTcircuit *ckt, int restart)
{
    TRCV *job = reinterpret_cast<TRCV *>(ckt->CKTcurJob);
    int useIc = ckt->CKTmode & MODE_USE_IC;
    int i;
    bool firstPoint;

    if (restart || job->TRCVnestState < 0 || job->TRCVvElt[0] == nullptr || !dcPlot) {
        int error = startSweep(ckt, job);
        if (error) return error;
        i = 0;
        firstPoint = true;
        if (sweepEmpty(job)) i = job->TRCVnestLevel + 1;
    } else {
        i = job->TRCVnestState;
        firstPoint = false;
    }

    while (i <= job->TRCVnestLevel) {
        if (job->TRCVindex[i] >= job->TRCVcount[i]) {
            i++;
            firstPoint = true;
            ckt->CKTmode = useIc | MODE_DC_SWEEP | INIT_JUNCTION;
            if (i > job->TRCVnestLevel) break;
        } else {
            while (i > 0)
                setLevel(job, --i, 0);
            CKTrotateStates(ckt);
            int error = NIiter(ckt, ckt->CKTopt.dcTrcvMaxIter);
            if (error) {
                error = CKTop(ckt, useIc | MODE_DC_SWEEP | INIT_JUNCTION,
                              useIc | MODE_DC_SWEEP | INIT_FLOAT, ckt->CKTopt.dcMaxIter);
                if (error) {
                    std::string place = std::string("sweep value ") +
                                        (job->TRCVvName[0] ? job->TRCVvName[0] : "") + " =";
                    CKTnoteStop(ckt, "DC sweep", place.c_str(), sourceValue(job->TRCVvElt[0]),
                                job->TRCVvStep[0]);
                    CKTnoteTrouble(ckt);
                    return abandon(job, error);
                }
            }
            ckt->CKTmode = useIc | MODE_DC_SWEEP | INIT_PREDICT;
            ckt->CKTtime = sourceValue(job->TRCVvElt[0]);
            CKTdump(ckt, ckt->CKTtime, dcPlot);
            if (firstPoint) {
                firstPoint = false;
                CKTcopyState(ckt, 0, 1);
            }
        }

        // Advance level i: each value comes from the start and its index,
        // so that no rounding builds up and the last one is the stop.
        double next = job->TRCVindex[i] + 1;
        if (next < job->TRCVcount[i])
            setLevel(job, i, next);
        else
            job->TRCVindex[i] = next;

        if (SPfrontEnd->IFpauseTest()) {
            job->TRCVnestState = i;
            return ERR_PAUSE;
        }
    }

    restoreSources(job);
    SPfrontEnd->OUTendPlot(dcPlot);
    dcPlot = nullptr;
    return 0;
}
