// Time-step proposal from the truncation errors of every device type: the
// smallest step any charge allows, but at most double the present step.
#include <algorithm>
#include <cfloat>

#include "devframe.h"

int CKTtrunc(CKTcircuit *ckt, double *timeStep)
{
    // Every type only lowers the step it is handed, so starting from the
    // limit below rather than DBL_MAX gives the same answer, and lets the
    // truncation error pass over charges that cannot lower it.
    double timetemp = std::min(2 * *timeStep, DBL_MAX);
    // The type that lowered the step last, and the charge, when one of its
    // charges did (a type may lower it by other means: a switch landing on
    // its crossing).
    int type = -1, state = -1;
    for (int i = 0; i < DEVmaxnum; i++) {
        if (!DEVices[i] || !DEVices[i]->DEVtrunc || !ckt->CKThead[i]) continue;
        double before = timetemp;
        ckt->CKTtruncState = -1;
        int error = DEVices[i]->DEVtrunc(ckt->CKThead[i], ckt, &timetemp);
        if (error) return error;
        if (timetemp < before) {
            type = i;
            state = ckt->CKTtruncState;
        }
    }
    ckt->CKTtruncType = type;
    ckt->CKTtruncState = state;
    *timeStep = std::min(2 * *timeStep, timetemp);
    return 0;
}

GENinstance *CKTtruncCulprit(CKTcircuit *ckt)
{
    int type = ckt->CKTtruncType;
    if (type < 0 || type >= DEVmaxnum || ckt->CKTtruncState < 0) return nullptr;
    // The instance whose state slots begin last at or before the charge's.
    GENinstance *owner = nullptr;
    for (GENmodel *m = ckt->CKThead[type]; m; m = m->GENnextModel)
        for (GENinstance *i = m->GENinstances; i; i = i->GENnextInstance)
            if (i->GENstate <= ckt->CKTtruncState && (!owner || i->GENstate > owner->GENstate))
                owner = i;
    return owner;
}
