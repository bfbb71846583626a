// Time-step proposal from the truncation errors of every device type: the
// smallest step any charge allows, but at most double the present step.
#include <algorithm>
#include <cfloat>

#include "devframe.h"

int CKTtrunc(CKTcircuit *ckt, double *timeStep)
{
    double timetemp = DBL_MAX;
    for (int i = 0; i < DEVmaxnum; i++) {
        if (!DEVices[i] || !DEVices[i]->DEVtrunc || !ckt->CKThead[i]) continue;
        int error = DEVices[i]->DEVtrunc(ckt->CKThead[i], ckt, &timetemp);
        if (error) return error;
    }
    *timeStep = std::min(2 * *timeStep, timetemp);
    return 0;
}
