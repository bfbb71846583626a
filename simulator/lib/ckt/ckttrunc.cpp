// Time-step proposal from the truncation errors of every device type: the
// smallest step any charge allows, but at most double the present step.
#include <algorithm>
#include <cfloat>

#include "devframe.h"

int CKTtrunc(CKTcircuit *ckt, double *timeStep, CKTstepProposal *limit)
{
    // Every type only lowers the step it is handed, so starting from the
    // limit below rather than DBL_MAX gives the same answer, and lets the
    // truncation error pass over charges that cannot lower it.
    CKTstepProposal proposal;
    proposal.step = std::min(2 * *timeStep, DBL_MAX);
    // What lowered the step last: the type with the charge or the instance
    // its routine named (a type may lower it by other means: a switch
    // landing on its crossing).
    CKTstepProposal lowered;
    for (int i = 0; i < DEVmaxnum; i++) {
        if (!DEVices[i] || !DEVices[i]->DEVtrunc || !ckt->CKThead[i]) continue;
        double before = proposal.step;
        proposal.state = -1;
        proposal.elt = nullptr;
        int error = DEVices[i]->DEVtrunc(ckt->CKThead[i], ckt, &proposal);
        if (error) return error;
        if (proposal.step < before) {
            lowered = proposal;
            lowered.type = i;
        }
    }
    *timeStep = std::min(2 * *timeStep, proposal.step);
    if (limit) {
        *limit = lowered;
        limit->step = *timeStep;
    }
    return 0;
}

GENinstance *CKTtruncCulprit(const CKTcircuit *ckt, const CKTstepProposal &limit)
{
    if (limit.elt) return limit.elt;
    int type = limit.type;
    if (type < 0 || type >= DEVmaxnum || limit.state < 0) return nullptr;
    // The instance whose state slots begin last at or before the charge's.
    GENinstance *owner = nullptr;
    for (GENmodel *m = ckt->CKThead[type]; m; m = m->GENnextModel)
        for (GENinstance *i = m->GENinstances; i; i = i->GENnextInstance)
            if (i->GENstate <= limit.state && (!owner || i->GENstate > owner->GENstate)) owner = i;
    return owner;
}
