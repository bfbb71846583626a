// Circuit lifetime: creating a circuit record with its defaults and
// destroying it with every model, instance, node, vector and the matrix.
#include "ckt.h"
#include "devframe.h"
#include "simutil.h"

int CKTinit(CKTcircuit **cktp)
{
    CKTcircuit *ckt = TMALLOC<CKTcircuit>(1);
    *cktp = ckt;
    if (ckt == nullptr) return ERR_NO_MEMORY;
    for (int i = 0; i < DEVmaxnum; i++)
        ckt->CKThead[i] = nullptr;
    ckt->CKTmaxEqNum = 1;
    ckt->CKTnodes = nullptr;
    ckt->CKTlastNode = nullptr;
    ckt->CKTmatrix = nullptr;
    ckt->CKTrecords = {tmalloc, txfree, nullptr, nullptr, 0, 0};
    // The tolerances, limits and flags start as a new task's options.
    ckt->CKTopt = CKToptions{};
    ckt->CKTorder = 1;
    ckt->CKTsrcFact = 1;
    ckt->CKTisSetup = 0;
    ckt->CKTtimePoints = nullptr;
    ckt->CKTstat = TMALLOC<STATistics>(1);
    if (ckt->CKTstat == nullptr) return ERR_NO_MEMORY;
    return 0;
}

int CKTdestroy(CKTcircuit *ckt)
{
    FREE(ckt->CKTstat);
    for (int i = 0; i < DEVmaxnum; i++) {
        if (DEVices[i] && DEVices[i]->DEVdestroy && ckt->CKThead[i])
            DEVices[i]->DEVdestroy(&ckt->CKThead[i]);
    }
    // Every state vector that exists, whatever the highest order is now.
    for (int i = 0; i < CKT_MAX_STATES; i++)
        FREE(ckt->CKTstates[i]);
    NIdestroy(ckt); // the matrix and the solution vectors
    CKTfreeBreaks(ckt);
    FREE(ckt->CKTtimePoints);
    ckt->CKTnodes = nullptr;
    ckt->CKTlastNode = nullptr;
    CKTfreeInstIndex(ckt);
    poolRelease(&ckt->CKTrecords); // every instance and node
    txfree(ckt);
    return 0;
}
