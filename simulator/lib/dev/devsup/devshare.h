// Device routines shared by several device types: destroy, set-up undo,
// truncation of one state, branch equations, matrix elements, queries and
// the one current tolerance of the convergence tests.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "devframe.h"

// Counts one more instance not converged and names it the circuit's
// trouble element.
template <typename Inst> void DEVnonconverged(CKTcircuit *ckt, Inst *inst)
{
    ckt->CKTnoncon++;
    ckt->CKTtroubleElt = reinterpret_cast<GENinstance *>(inst);
}

// Whether an instance marked off is held at 0 V in this load (the fix
// stage of a Newton run): its load then counts it as converged, and so does
// its convergence test, which would otherwise compare its currents at 0 V
// with those the solution's voltages predict (a nodeset or initial
// condition across it) and hold the run in the fix stage without end.
inline bool DEVheldOff(const CKTcircuit *ckt, bool off)
{
    return off && (ckt->CKTmode & INIT_FIX);
}

// ---------------------------------------------------------------------------
// The current tolerance of the devices' convergence tests: every device that
// tests its own currents takes it from here, and none reads abstol or the
// rounding floor itself.
// ---------------------------------------------------------------------------

// How far apart two solutions that agree to the last few digits may put a
// terminal voltage: the rounding of the solve, as a multiple of the
// precision of the largest terminal voltage. A junction's capacitance at a
// short step (C/h) turns that rounding into a current far above abstol; a
// current within it says nothing about convergence.
constexpr double DEV_ROUNDING_ULPS = 1024.0;

// The tolerance of a device current: reltol of the larger of its two
// magnitudes (larger), the absolute part, and what the rounding of the
// terminal voltages (the largest of which is volts) moves through the
// conductances that carry the current (their magnitudes summed in
// conductance): nothing that matters for a junction or a channel, only for
// the companions of large capacitances. T is double, or a vector of doubles
// for instances tested side by side.
template <typename T> T DEVcurrentTol(const CKTcircuit *ckt, T larger, T conductance, T volts)
{
    return ckt->CKTopt.reltol * larger + CKTcurrentAbsTol(ckt) +
           conductance * (volts * (DEV_ROUNDING_ULPS * DBL_EPSILON));
}

// Whether a device current moved from old to now beyond its tolerance
// (DEVcurrentTol); false when either is NaN.
inline bool DEVcurrentMoved(const CKTcircuit *ckt, double now, double old, double conductance,
                            double volts)
{
    double larger = std::max(std::fabs(now), std::fabs(old));
    return std::fabs(now - old) > DEVcurrentTol(ckt, larger, conductance, volts);
}

// Whether it stayed strictly within that tolerance (a bypass's test); false
// when either is NaN.
inline bool DEVcurrentWithin(const CKTcircuit *ckt, double now, double old, double conductance,
                             double volts)
{
    double larger = std::max(std::fabs(now), std::fabs(old));
    return std::fabs(now - old) < DEVcurrentTol(ckt, larger, conductance, volts);
}

// Frees every model of a type's list (the shared destroy of the devices) and
// clears the list head; the instance records go with the circuit's pool.
void DEVdestroyList(GENmodel **head);

// Names inst as what lowered the proposal when its step fell below before:
// a step limited by other means than a charge's truncation error (a
// landing on a crossing).
inline void DEVnameStepLimit(CKTstepProposal *proposal, double before, GENinstance *inst)
{
    if (proposal->step < before) {
        proposal->state = -1;
        proposal->elt = inst;
    }
}

// Lowers the proposal to step when that is smaller, naming inst.
inline void DEVlimitStep(CKTstepProposal *proposal, GENinstance *inst, double step)
{
    double before = proposal->step;
    proposal->step = std::min(proposal->step, step);
    DEVnameStepLimit(proposal, before, inst);
}

// Lowers proposal->step from the truncation error of the charge at GENstate of
// every instance of every model in the list.
int DEVtruncFirstState(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal);

// The unsetup of types whose set-up leaves nothing to undo; answers 0.
int DEVunsetupNothing(GENmodel *models, CKTcircuit *ckt);

// Makes the branch equation "<name>#branch" into *branch unless it has one;
// 0 or the code of CKTmkCur.
int DEVmakeBranch(CKTcircuit *ckt, IFuid name, int *branch);

// The find-branch routine of the voltage-output sources: the branch equation
// of the instance named `name` (the same uid), made with CKTmkCur on first
// request; 0 when no instance of the list has that name.
template <typename Inst>
int DEVfindBranchOf(CKTcircuit *ckt, GENmodel *models, IFuid name, int Inst::*branch)
{
    for (GENmodel *model = models; model; model = model->GENnextModel) {
        for (GENinstance *inst = model->GENinstances; inst; inst = inst->GENnextInstance) {
            if (inst->GENname != name) continue;
            Inst *here = reinterpret_cast<Inst *>(inst);
            int error = DEVmakeBranch(ckt, name, &(here->*branch));
            return error ? error : here->*branch;
        }
    }
    return 0;
}

// The ids of the sensitivity queries of the linear devices' tables.
enum : int {
    DEV_SENS_REAL = 201,
    DEV_SENS_IMAG = 202,
    DEV_SENS_MAG = 203,
    DEV_SENS_PH = 204,
    DEV_SENS_CPLX = 205,
    DEV_SENS_DC = 206,
};

// The sensitivity queries: answered with success and no value, since the
// simulator has no sensitivity analysis.
inline bool DEVsensQuery(int id)
{
    return id >= DEV_SENS_REAL && id <= DEV_SENS_DC;
}

// The six sensitivity query rows that close the parameter tables.
#define DEV_SENS_QUERY_ROWS                                                                        \
    {"sens_dc", DEV_SENS_DC, PARM_REAL | PARM_ASK | PARM_SECONDARY, nullptr},                      \
        {"sens_real", DEV_SENS_REAL, PARM_REAL | PARM_ASK | PARM_SECONDARY, nullptr},              \
        {"sens_imag", DEV_SENS_IMAG, PARM_REAL | PARM_ASK | PARM_SECONDARY, nullptr},              \
        {"sens_mag", DEV_SENS_MAG, PARM_REAL | PARM_ASK | PARM_SECONDARY, nullptr},                \
        {"sens_ph", DEV_SENS_PH, PARM_REAL | PARM_ASK | PARM_SECONDARY, nullptr},                  \
    {                                                                                              \
        "sens_cplx", DEV_SENS_CPLX, PARM_COMPLEX | PARM_ASK | PARM_SECONDARY, nullptr              \
    }

// One matrix position a device's set-up asks for, and where its pointer goes.
struct DEVeltReq {
    double **ptr;
    int row;
    int col;
};
// Obtains the element pointers in order; ERR_NO_MEMORY at the first failure.
int DEVmakeElts(SMPmatrix *matrix, std::initializer_list<DEVeltReq> reqs);

// The branch equation of a current-controlled source's controlling source;
// when no device knows the name, reports "%s: unknown controlling source %s"
// (fatal) and answers ERR_BAD_PARAMETER.
int DEVcontrolBranch(CKTcircuit *ckt, IFuid instName, IFuid contName, int *branch);
