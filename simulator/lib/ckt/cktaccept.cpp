// Acceptance of a transient time point: every device type that keeps history
// or sets breakpoints is told that the point at CKTtime stands.
#include "devframe.h"

int CKTaccept(CKTcircuit *ckt)
{
    for (int i = 0; i < DEVmaxnum; i++) {
        if (!DEVices[i] || !DEVices[i]->DEVaccept || !ckt->CKThead[i]) continue;
        int error = DEVices[i]->DEVaccept(ckt, ckt->CKThead[i]);
        if (error) return error;
    }
    return 0;
}
