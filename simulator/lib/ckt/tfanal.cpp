// Transfer function: the DC small-signal gain from an input source to an
// output, with the input and output resistances, from the factored matrix
// that the operating point leaves behind.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ckt.h"
#include "devframe.h"
#include "frontend.h"
#include "simutil.h"
#include "tfdefs.h"

static IFparm TFparms[] = {
    {"outpos", 1, PARM_NODE | PARM_SET, "Positive output node"},
    {"outneg", 2, PARM_NODE | PARM_SET, "Negative output node"},
    {"outname", 5, PARM_STRING | PARM_SET, "Name of output variable"},
    {"outsrc", 3, PARM_INSTANCE | PARM_SET, "Output source"},
    {"insrc", 4, PARM_INSTANCE | PARM_SET, "Input source"},
};

static ZIROVanalysis TFinfo = {
    .public_ = {"TF", "transfer function analysis",
                static_cast<int>(sizeof TFparms / sizeof TFparms[0]), TFparms},
    .size = static_cast<int>(sizeof(TFjob)),
    .domain = DOMAIN_NONE,
    .do_ic = 0,
    .setParm = TFsetParm,
    .askQuest = TFaskQuest,
    .an_func = TFanal,
};

extern const ANALdescriptor TFdesc = {
    .slot = 6,
    .an = &TFinfo,
    .card = {".tf", "Transfer Function", ANAL_CARD_TRANSFER},
};

static void setOutputKind(TFjob *job, int kind)
{
    job->TFJflags = (job->TFJflags & ~(TF_OUT_NODE | TF_OUT_SOURCE)) | kind;
}

int TFsetParm(CKTcircuit *ckt, JOB *anal, int which, IFvalue *value)
{
    TFjob *job = reinterpret_cast<TFjob *>(anal);
    switch (which) {
    case 1:
        job->TFJoutPos = value->nValue;
        setOutputKind(job, TF_OUT_NODE);
        return 0;
    case 2:
        job->TFJoutNeg = value->nValue;
        setOutputKind(job, TF_OUT_NODE);
        return 0;
    case 5: job->TFJoutName = value->sValue; return 0;
    case 3:
        job->TFJoutSrc = value->uValue;
        setOutputKind(job, TF_OUT_SOURCE);
        return 0;
    case 4: job->TFJinSrc = value->uValue; return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int TFaskQuest(CKTcircuit *ckt, JOB *anal, int which, IFvalue *value)
{
    return ERR_BAD_PARAMETER;
}

static int numberOf(const CKTnode *node)
{
    return node ? node->number : 0;
}

static void clearRhs(CKTcircuit *ckt)
{
    std::fill(ckt->CKTrhs, ckt->CKTrhs + ckt->CKTvecSize + 1, 0.0);
}

static void solve(CKTcircuit *ckt)
{
    SMPsolve(ckt->CKTmatrix, ckt->CKTrhs, ckt->CKTrhsSpare);
    ckt->CKTrhs[0] = 0;
}

// Resistance seen by a voltage source from its branch current under a unit
// excitation: -1/I, or 1e20 when no current flows.
static double sourceResistance(double current)
{
    return std::fabs(current) < 1e-20 ? 1e20 : -1.0 / current;
}

// Refuses the job for a source that has no branch current to give.
static int noBranch(CKTcircuit *ckt, const char *role, IFuid name)
{
    return CKTrefuseSource(ckt, ckt->CKTcurJob, role, name, "voltage source");
}

int TFanal(CKTcircuit *ckt, int restart)
{
    TFjob *job = reinterpret_cast<TFjob *>(ckt->CKTcurJob);
    // An output node that no element uses has no voltage to transfer to.
    if (job->TFJflags & TF_OUT_NODE) {
        if (int refused = CKTcheckNodes(ckt, ckt->CKTcurJob,
                                        {{"output node", numberOf(job->TFJoutPos)},
                                         {"output reference node", numberOf(job->TFJoutNeg)}}))
            return refused;
    }
    // An input source the circuit does not have is refused as such a node
    // is, before the operating point is solved.
    if (int refused = CKTcheckSource(ckt, ckt->CKTcurJob, "input source", job->TFJinSrc))
        return refused;
    // So is an output source with no branch current, the output it names.
    bool outSource = job->TFJflags & TF_OUT_SOURCE;
    if (outSource && CKTfndBranch(ckt, job->TFJoutSrc) == 0)
        return noBranch(ckt, "output source", job->TFJoutSrc);
    int useIc = ckt->CKTmode & MODE_USE_IC;
    int error = CKTop(ckt, useIc | MODE_DC_OP | INIT_JUNCTION, useIc | MODE_DC_OP | INIT_FLOAT,
                      ckt->CKTopt.dcMaxIter);
    if (error) return error;

    // The input: a current source, else a voltage source.
    GENinstance *in = CKTfindSrc(ckt, job->TFJinSrc, 0);
    if (in) {
        job->TFJflags = (job->TFJflags | TF_IN_CURRENT) & ~TF_IN_VOLTAGE;
    } else {
        in = CKTfindSrc(ckt, job->TFJinSrc, 1);
        if (in == nullptr) {
            job->TFJflags &= ~TF_IN_VOLTAGE;
            return CKTrefuseSource(ckt, ckt->CKTcurJob, "input source", job->TFJinSrc,
                                   "independent source");
        }
        job->TFJflags = (job->TFJflags | TF_IN_VOLTAGE) & ~TF_IN_CURRENT;
    }
    bool inCurrent = job->TFJflags & TF_IN_CURRENT;

    int inPos = 0, inNeg = 0, inBranch = 0;
    if (inCurrent)
        DEVsrcHooksOf(in)->nodes(in, &inPos, &inNeg);
    else if ((inBranch = CKTfndBranch(ckt, job->TFJinSrc)) == 0)
        return noBranch(ckt, "input source", job->TFJinSrc);
    int outBranch = 0;
    if (outSource && (outBranch = CKTfndBranch(ckt, job->TFJoutSrc)) == 0)
        return noBranch(ckt, "output source", job->TFJoutSrc);
    if ((error = NIgrow(ckt))) return error;

    // Unit excitation of the input.
    clearRhs(ckt);
    if (inCurrent) {
        ckt->CKTrhs[inNeg] -= 1;
        ckt->CKTrhs[inPos] += 1;
    } else {
        ckt->CKTrhs[inBranch] += 1;
    }
    solve(ckt);

    IFuid uids[3] = {nullptr, nullptr, nullptr};
    SPfrontEnd->IFnewUid(ckt, &uids[0], nullptr, "Transfer_function", UIDKIND_OTHER, nullptr);
    SPfrontEnd->IFnewUid(ckt, &uids[1], job->TFJinSrc, "Input_impedance", UIDKIND_OTHER, nullptr);
    if (outSource) {
        SPfrontEnd->IFnewUid(ckt, &uids[2], job->TFJoutSrc, "Output_impedance", UIDKIND_OTHER,
                             nullptr);
    } else {
        char name[600];
        std::snprintf(name, sizeof name, "output_impedance_at_%s",
                      job->TFJoutName ? job->TFJoutName : "(null)");
        SPfrontEnd->IFnewUid(ckt, &uids[2], nullptr, name, UIDKIND_OTHER, nullptr);
    }
    IFplot plot = nullptr;
    error = SPfrontEnd->OUTpBeginPlot(ckt, ckt->CKTcurJob, ckt->CKTcurJob->JOBname, nullptr, 0, 3,
                                      uids, PARM_REAL, &plot);
    if (error) return error;

    int outPos = numberOf(job->TFJoutPos), outNeg = numberOf(job->TFJoutNeg);
    double results[3];
    results[0] = outSource ? ckt->CKTrhs[outBranch] : ckt->CKTrhs[outPos] - ckt->CKTrhs[outNeg];
    results[1] = inCurrent ? ckt->CKTrhs[inPos] - ckt->CKTrhs[inNeg]
                           : sourceResistance(ckt->CKTrhs[inBranch]);

    if (outSource && job->TFJoutSrc == job->TFJinSrc) {
        results[2] = results[1];
    } else {
        clearRhs(ckt);
        if (outSource) {
            ckt->CKTrhs[outBranch] += 1;
            solve(ckt);
            // The same sign rule as at the input.
            results[2] = sourceResistance(ckt->CKTrhs[outBranch]);
        } else {
            ckt->CKTrhs[outPos] -= 1;
            ckt->CKTrhs[outNeg] += 1;
            solve(ckt);
            results[2] = ckt->CKTrhs[outNeg] - ckt->CKTrhs[outPos];
        }
    }

    IFvalue ref;
    ref.rValue = 0;
    IFvalue values;
    values.v.numValue = 3;
    values.v.vec.rVec = results;
    SPfrontEnd->OUTpData(plot, &ref, &values);
    SPfrontEnd->OUTendPlot(plot);
    return 0;
}
