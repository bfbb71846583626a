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
    for (int i = 0; i < DEVmaxnum; i++) {
        if (!DEVices[i] || !DEVices[i]->DEVtrunc || !ckt->CKThead[i]) continue;
        int error = DEVices[i]->DEVtrunc(ckt->CKThead[i], ckt, &timetemp);
        if (error) return error;
    }
    *timeStep = std::min(2 * *timeStep, timetemp);
    return 0;
}
