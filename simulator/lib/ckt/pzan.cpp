// Pole-zero analysis driver: checks the ports, solves the operating point,
// shapes the matrix for the pole or the zero problem and writes the roots.
#include <cstdio>
#include <cstring>
#include <utility>

#include "acdefs.h"
#include "pzdefs.h"
#include "devframe.h"
#include "frontend.h"
#include "smpdefs.h"
#include "simutil.h"

// Carries a pole-zero job from its parameters to a plot of complex values. PZan runs a fixed chain
// that stops at the first error: PZinit, the operating point, CKTpzSetup and CKTpzFindZeros for
// each requested problem, then PZpost. Poles and zeros are both sought as roots of a determinant,
// and the two problems differ in which matrix column gives way to the drive. CKTpzSetup stores
// that choice in the job, and CKTpzLoad applies it at each complex frequency it is called for. The
// steps share the job through CKTcurJob, including the root lists and counts that PZpost reads.
static int PZpost(CKTcircuit *ckt);

// ------------------------------------------------------------ parameters

IFparm PZparms[] = {
    {"nodei", PZ_NODEI, PARM_SET | PARM_ASK | PARM_NODE, ""},
    {"nodeg", PZ_NODEG, PARM_SET | PARM_ASK | PARM_NODE, ""},
    {"nodej", PZ_NODEJ, PARM_SET | PARM_ASK | PARM_NODE, ""},
    {"nodek", PZ_NODEK, PARM_SET | PARM_ASK | PARM_NODE, ""},
    {"vol", PZ_V, PARM_SET | PARM_ASK | PARM_FLAG, ""},
    {"cur", PZ_I, PARM_SET | PARM_ASK | PARM_FLAG, ""},
    {"pol", PZ_POL, PARM_SET | PARM_ASK | PARM_FLAG, ""},
    {"zer", PZ_ZER, PARM_SET | PARM_ASK | PARM_FLAG, ""},
    {"pz", PZ_PZ, PARM_SET | PARM_ASK | PARM_FLAG, ""},
};

// The three functions named here cast their JOB to PZAN, so the size has to be that of the whole
// PZAN record, not of its JOB head.
static ZIROVanalysis PZinfo = {
    .public_ = {"PZ", "pole-zero analysis", static_cast<int>(sizeof(PZparms) / sizeof(IFparm)),
                PZparms},
    .size = sizeof(PZAN),
    .domain = DOMAIN_NONE,
    .do_ic = 1,
    .setParm = PZsetParm,
    .askQuest = PZaskQuest,
    .an_func = PZan,
};

extern const ANALdescriptor PZdesc = {
    .slot = 5,
    .an = &PZinfo,
    .card = {".pz", "Pole-Zero Analysis", ANAL_CARD_POLE_ZERO},
};

// A flag acts only when its value is nonzero; a zero leaves the earlier choice in place. Each flag
// overwrites its field, so the last one wins: "pol" followed by "zer" asks for zeros alone, and
// both need "pz". A null node pointer is stored as node 0.
int PZsetParm(CKTcircuit *, JOB *anal, int which, IFvalue *value)
{
    PZAN *job = reinterpret_cast<PZAN *>(anal);
    switch (which) {
    case PZ_NODEI: job->PZin_pos = value->nValue ? value->nValue->number : 0; break;
    case PZ_NODEG: job->PZin_neg = value->nValue ? value->nValue->number : 0; break;
    case PZ_NODEJ: job->PZout_pos = value->nValue ? value->nValue->number : 0; break;
    case PZ_NODEK: job->PZout_neg = value->nValue ? value->nValue->number : 0; break;
    case PZ_V:
        if (value->iValue) job->PZinput_type = PZ_IN_VOL;
        break;
    case PZ_I:
        if (value->iValue) job->PZinput_type = PZ_IN_CUR;
        break;
    case PZ_POL:
        if (value->iValue) job->PZwhich = PZ_DO_POLES;
        break;
    case PZ_ZER:
        if (value->iValue) job->PZwhich = PZ_DO_ZEROS;
        break;
    case PZ_PZ:
        if (value->iValue) job->PZwhich = PZ_DO_POLES | PZ_DO_ZEROS;
        break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

int PZaskQuest(CKTcircuit *ckt, JOB *anal, int which, IFvalue *value)
{
    PZAN *job = reinterpret_cast<PZAN *>(anal);
    switch (which) {
    case PZ_NODEI: value->nValue = CKTnum2nod(ckt, job->PZin_pos); break;
    case PZ_NODEG: value->nValue = CKTnum2nod(ckt, job->PZin_neg); break;
    case PZ_NODEJ: value->nValue = CKTnum2nod(ckt, job->PZout_pos); break;
    case PZ_NODEK: value->nValue = CKTnum2nod(ckt, job->PZout_neg); break;
    case PZ_V: value->iValue = job->PZinput_type == PZ_IN_VOL; break;
    case PZ_I: value->iValue = job->PZinput_type == PZ_IN_CUR; break;
    // The comparison is for equality, not for a bit: a job set with "pz" answers 1 to PZ_PZ and 0
    // to both PZ_POL and PZ_ZER.
    case PZ_POL: value->iValue = job->PZwhich == PZ_DO_POLES; break;
    case PZ_ZER: value->iValue = job->PZwhich == PZ_DO_ZEROS; break;
    case PZ_PZ: value->iValue = job->PZwhich == (PZ_DO_POLES | PZ_DO_ZEROS); break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

// ---------------------------------------------------------------- checks

// Neither kind of transmission line has a pole-zero load, so a circuit that
// holds either is refused rather than answered with wrong roots.
static int PZinit(CKTcircuit *ckt)
{
    PZAN *job = reinterpret_cast<PZAN *>(ckt->CKTcurJob);
    if (CKThasTrait(ckt, DEV_TRANSMISSION_LINE)) return ERR_TRANSMISSION_LINE;
    // PZpost reads both lists and both counts even when only one problem was run, so the one left
    // out must stand at null and 0.
    job->PZpoleList = nullptr;
    job->PZzeroList = nullptr;
    job->PZnPoles = 0;
    job->PZnZeros = 0;

    // A port on a node that no element uses has no transfer through it: the
    // message names every such node, before a port on one node twice (a
    // missing one, say) is taken as shorted.
    if (int refused = CKTcheckNodes(ckt, ckt->CKTcurJob,
                                    {{"input node", job->PZin_pos},
                                     {"input reference node", job->PZin_neg},
                                     {"output node", job->PZout_pos},
                                     {"output reference node", job->PZout_neg}}))
        return refused;
    // Shorted ports; a voltage input taken as the output, as it is (a
    // transfer function of 1) or reversed (-1).
    if (job->PZin_pos == job->PZin_neg || job->PZout_pos == job->PZout_neg) return ERR_SHORTED;
    // Only a voltage input is refused here. A current input with the output on its own two nodes
    // is a meaningful job, the impedance seen at that port.
    if (job->PZinput_type == PZ_IN_VOL && job->PZout_pos == job->PZin_pos &&
        job->PZout_neg == job->PZin_neg)
        return ERR_UNITY_TRANSFER;
    if (job->PZinput_type == PZ_IN_VOL && job->PZout_pos == job->PZin_neg &&
        job->PZout_neg == job->PZin_pos)
        return ERR_UNITY_TRANSFER;
    return 0;
}

// ------------------------------------------------------------- the matrix

static int CKTpzSetup(CKTcircuit *ckt, int type)
{
    PZAN *job = reinterpret_cast<PZAN *>(ckt->CKTcurJob);
    // The matrix goes, and with it the element pointers an earlier set-up left in the job. That is
    // why the operating point is solved before this call, and why the pole and the zero problem
    // each make their own drive elements.
    NIdestroy(ckt);
    int error = NIinit(ckt);
    if (error) return error;

    // The devices below are handed this counter by address, so it starts again from 0 for each
    // set-up.
    ckt->CKTnumStates = 0;
    for (int i = 0; i < DEVmaxnum; i++) {
        if (DEVices[i] && DEVices[i]->DEVpzSetup && ckt->CKThead[i]) {
            error =
                DEVices[i]->DEVpzSetup(ckt->CKTmatrix, ckt->CKThead[i], ckt, &ckt->CKTnumStates);
            if (error) return error;
        }
    }

    // The nodes' diagonal elements of nodesets and initial conditions
    // belonged to the old matrix; make them again in the new one.
    for (CKTnode *node = ckt->CKTnodes; node; node = node->next) {
        CKTnodeInit *init = node->init;
        if (init && (init->ptr || init->nsGiven || init->icGiven)) {
            init->ptr = SMPmakeElt(ckt->CKTmatrix, node->number, node->number);
            if (!init->ptr) return ERR_NO_MEMORY;
        }
    }

    int inPos = job->PZin_pos, inNeg = job->PZin_neg;
    int outPos, outNeg;
    if (type == PZ_DO_ZEROS) {
        outPos = job->PZout_pos;
        outNeg = job->PZout_neg;
    } else if (job->PZinput_type == PZ_IN_VOL) {
        // With a voltage input, Vout/Vin is (Vout/Iin)/(Vin/Iin), so its poles are sought as the
        // zeros of Vin/Iin: the input pair takes the place of the output.
        outPos = job->PZin_pos;
        outNeg = job->PZin_neg;
    } else {
        // For a current input the poles belong to the circuit matrix as it stands. With all four
        // at 0, no column is replaced and no drive element is made.
        outPos = outNeg = inPos = inNeg = 0;
    }

    int solution, balance;
    if (outPos) {
        solution = outPos;
        balance = outNeg;
    } else {
        // The positive node is ground, so the output is minus the voltage of outNeg. Swapping the
        // input nodes reverses the drive and keeps the sign: input (1,0) and output (0,3) give
        // solution column 3 with -1 in row 1.
        solution = outNeg;
        balance = 0;
        std::swap(inPos, inNeg);
    }
    // Node 0 gets no drive element; its null pointer tells CKTpzLoad to skip that side.
    job->PZdrive_pptr = inPos ? SMPmakeElt(ckt->CKTmatrix, inPos, solution) : nullptr;
    job->PZdrive_nptr = inNeg ? SMPmakeElt(ckt->CKTmatrix, inNeg, solution) : nullptr;
    if ((inPos && !job->PZdrive_pptr) || (inNeg && !job->PZdrive_nptr)) return ERR_NO_MEMORY;
    job->PZsolution_col = solution;
    job->PZbalance_col = balance;
    job->PZnumswaps = 1;
    return NIreinit(ckt);
}

int CKTpzLoad(CKTcircuit *ckt, SPcomplex *s)
{
    PZAN *job = reinterpret_cast<PZAN *>(ckt->CKTcurJob);
    CKTclearComplexRhs(ckt);
    SMPcClear(ckt->CKTmatrix);
    for (int i = 0; i < DEVmaxnum; i++) {
        if (DEVices[i] && DEVices[i]->DEVpzLoad && ckt->CKThead[i]) {
            int error = DEVices[i]->DEVpzLoad(ckt->CKThead[i], ckt, s);
            if (error) return error;
        }
    }
    // The order matters: the solution column must be added into the balance column before it is
    // cleared, and the drive written after that. For zeros with input (1,0) and output (3,2),
    // column 3 is added into column 2, column 3 is zeroed, and row 1 of column 3 becomes 1. By
    // Cramer's rule the determinant then stands for V3 - V2.
    if (job->PZbalance_col && job->PZsolution_col)
        SMPcAddCol(ckt->CKTmatrix, job->PZbalance_col, job->PZsolution_col);
    if (job->PZsolution_col) SMPcZeroCol(ckt->CKTmatrix, job->PZsolution_col);
    if (job->PZdrive_pptr) *job->PZdrive_pptr = 1.0;
    if (job->PZdrive_nptr) *job->PZdrive_nptr = -1.0;
    return 0;
}

// ------------------------------------------------------------------ run

int PZan(CKTcircuit *ckt, int)
{
    PZAN *job = reinterpret_cast<PZAN *>(ckt->CKTcurJob);

    int error = PZinit(ckt);
    if (error) return error;
    error = CKTsmallSignalOp(ckt);
    if (!error) error = CKTopInfoRun(ckt, &job->head, "Distortion Operating Point");
    if (error) return error;

    // Each problem rebuilds the matrix, so neither relies on what the other left. A failure in the
    // zeros returns before PZpost, and poles already found are then not written.
    if (job->PZwhich & PZ_DO_POLES) {
        error = CKTpzSetup(ckt, PZ_DO_POLES);
        if (error) return error;
        error = CKTpzFindZeros(ckt, &job->PZpoleList, &job->PZnPoles);
        if (error) return error;
    }
    if (job->PZwhich & PZ_DO_ZEROS) {
        error = CKTpzSetup(ckt, PZ_DO_ZEROS);
        if (error) return error;
        error = CKTpzFindZeros(ckt, &job->PZzeroList, &job->PZnZeros);
        if (error) return error;
    }
    return PZpost(ckt);
}

namespace {
// Appends a root list's values: each root multiplicity times, followed by
// its conjugate when it is complex.
void listRoots(const strial *list, const char *kind, IFcomplex *values, int *n, int max)
{
    for (const strial *r = list; r; r = r->next) {
        // A root (-1,2) of multiplicity 2 gives four values: -1+2i, -1-2i and the same pair again.
        // The tests against max keep the writes inside the array.
        for (int k = 0; k < r->multiplicity && *n < max; k++) {
            values[*n].real = r->s.real;
            values[*n].imag = r->s.imag;
            (*n)++;
            if (r->s.imag != 0.0 && *n < max) {
                values[*n].real = r->s.real;
                values[*n].imag = -r->s.imag;
                (*n)++;
            }
        }
        // The listing shows a root once with its multiplicity; the conjugate is not printed.
        std::fprintf(SPlisting(), "LIST %s: (%g,%g) x %d\n", kind, r->s.real, r->s.imag,
                     r->multiplicity);
    }
}
} // namespace

static int PZpost(CKTcircuit *ckt)
{
    PZAN *job = reinterpret_cast<PZAN *>(ckt->CKTcurJob);
    int total = job->PZnPoles + job->PZnZeros;
    // At least one entry is requested, so a run without roots does not ask for an empty block.
    IFuid *names = TMALLOC<IFuid>(static_cast<std::size_t>(total > 0 ? total : 1));
    IFcomplex *values = TMALLOC<IFcomplex>(static_cast<std::size_t>(total > 0 ? total : 1));
    char buf[32];
    for (int i = 0; i < job->PZnPoles; i++) {
        std::snprintf(buf, sizeof buf, "pole(%-u)", static_cast<unsigned>(i + 1));
        SPfrontEnd->IFnewUid(ckt, &names[i], nullptr, buf, UIDKIND_OTHER, nullptr);
    }
    // Zeros are named after the poles, from index PZnPoles on. The values must follow the same
    // order, so the pole list is passed to listRoots first below.
    for (int i = 0; i < job->PZnZeros; i++) {
        std::snprintf(buf, sizeof buf, "zero(%-u)", static_cast<unsigned>(i + 1));
        SPfrontEnd->IFnewUid(ckt, &names[job->PZnPoles + i], nullptr, buf, UIDKIND_OTHER, nullptr);
    }
    IFplot run = nullptr;
    int error = SPfrontEnd->OUTpBeginPlot(ckt, &job->head, job->head.JOBname, nullptr, 0, total,
                                          names, PARM_COMPLEX, &run);
    // Freed before the error test, so that both ways out release the names.
    txfree(names);
    if (error) {
        txfree(values);
        return error;
    }
    int n = 0;
    listRoots(job->PZpoleList, "pole", values, &n, total);
    listRoots(job->PZzeroList, "zero", values, &n, total);
    IFvalue data;
    data.v.numValue = n;
    data.v.vec.cVec = values;
    IFvalue noRef; // the run has no reference column
    noRef.cValue.real = noRef.cValue.imag = 0.0;
    SPfrontEnd->OUTpData(run, &noRef, &data);
    SPfrontEnd->OUTendPlot(run);
    txfree(values);
    return 0;
}
