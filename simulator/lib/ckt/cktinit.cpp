// Circuit lifetime: creating a circuit record with its defaults and
// destroying it with every model, instance, node, vector and the matrix.
#include "ckt.h"
#include "devframe.h"
#include "simutil.h"

int CKTinit(CKTcircuit **cktp)
{
    CKTcircuit *ckt = TMALLOC<CKTcircuit>(1);
    *cktp = ckt;
    if (ckt == nullptr)
        return ERR_NO_MEMORY;
    for (int i = 0; i < DEVmaxnum; i++)
        ckt->CKThead[i] = nullptr;
    ckt->CKTmaxEqNum = 1;
    ckt->CKTnodes = nullptr;
    ckt->CKTlastNode = nullptr;
    ckt->CKTmatrix = nullptr;
    ckt->CKTtemp = 300.15;
    ckt->CKTnomTemp = 300.15;
    ckt->CKTorder = 1;
    ckt->CKTmaxOrder = 2;
    ckt->CKTintegrateMethod = METHOD_TRAPEZOIDAL;
    ckt->CKTbypass = 1;
    ckt->CKTdcMaxIter = 100;
    ckt->CKTdcTrcvMaxIter = 50;
    ckt->CKTtranMaxIter = 10;
    ckt->CKTabstol = 1e-12;
    ckt->CKTpivotAbsTol = 1e-13;
    ckt->CKTpivotRelTol = 1e-3;
    ckt->CKTreltol = 1e-3;
    ckt->CKTchgtol = 1e-14;
    ckt->CKTvoltTol = 1e-6;
    ckt->CKTgmin = 1e-12;
    ckt->CKTtrtol = 7;
    ckt->CKTsrcFact = 1;
    ckt->CKTdiagGmin = 0;
    ckt->CKTdefaultMosL = 1e-4;
    ckt->CKTdefaultMosW = 1e-4;
    ckt->CKTisSetup = 0;
    ckt->CKTtroubleNode = 0;
    ckt->CKTtroubleElt = nullptr;
    ckt->CKTtimePoints = nullptr;
    ckt->CKTstat = TMALLOC<STATistics>(1);
    if (ckt->CKTstat == nullptr)
        return ERR_NO_MEMORY;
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
    NIdestroy(ckt);   // the matrix and the solution vectors
    FREE(ckt->CKTbreaks);
    FREE(ckt->CKTtimePoints);
    for (CKTnode *node = ckt->CKTnodes; node;) {
        CKTnode *next = node->next;
        txfree(node);
        node = next;
    }
    ckt->CKTnodes = nullptr;
    ckt->CKTlastNode = nullptr;
    CKTfreeInstIndex(ckt);
    txfree(ckt);
    return 0;
}
