// Newton-Raphson iteration: load, factor (re-pivoting only when needed),
// solve and test, stepping the start state that tells the devices how to
// choose their junction voltages at each stage.
#include <cmath>
#include <utility>

#include "ckt.h"
#include "frontend.h"
#include "simutil.h"

static void setInitState(CKTcircuit *ckt, int state)
{
    ckt->CKTmode = (ckt->CKTmode & ~INIT_MASK) | state;
}

static double now()
{
    return SPfrontEnd->IFseconds();
}

// Names the row and column at which the pivot search failed.
static void reportSingular(CKTcircuit *ckt)
{
    int row = 0, col = 0;
    SMPgetError(ckt->CKTmatrix, &row, &col);
    // The node names are passed as names to the message, never as format.
    IFuid names[2] = {const_cast<char *>(CKTnodName(ckt, row)),
                      const_cast<char *>(CKTnodName(ckt, col))};
    SPfrontEnd->IFerror(SEVERITY_WARNING, "singular matrix:  check nodes %s and %s\n", names);
}

int NIiter(CKTcircuit *ckt, int maxIter)
{
    int iterno = 0;
    int ipass = 0;
    STATistics *stat = ckt->CKTstat;

    if ((ckt->CKTmode & MODE_TRANSIENT_OP) && (ckt->CKTmode & MODE_USE_IC)) {
        std::swap(ckt->CKTrhs, ckt->CKTrhsOld);
        return CKTload(ckt);
    }
    if (ckt->CKTniState & NI_UNINITIALIZED) {
        int error = NIreinit(ckt);
        if (error)
            return error;
    }
    if (int error = NIgrow(ckt))
        return error;

    for (;;) {
        ckt->CKTnoncon = 0;
        int error = CKTload(ckt);
        iterno++;
        if (error) {
            stat->STATnumIter += iterno;
            return error;
        }
        if (!(ckt->CKTniState & NI_DID_PREORDER)) {
            error = SMPpreOrder(ckt->CKTmatrix);
            if (error) {
                stat->STATnumIter += iterno;
                return error;
            }
            ckt->CKTniState |= NI_DID_PREORDER;
        }
        if ((ckt->CKTmode & INIT_JUNCTION) || ((ckt->CKTmode & INIT_TRANSIENT) && iterno == 1))
            ckt->CKTniState |= NI_SHOULD_REORDER;

        if (ckt->CKTniState & NI_SHOULD_REORDER) {
            double start = now();
            error = SMPreorder(ckt->CKTmatrix, ckt->CKTpivotAbsTol, ckt->CKTpivotRelTol,
                               ckt->CKTdiagGmin);
            stat->STATreorderTime += now() - start;
            if (error) {
                reportSingular(ckt);
                stat->STATnumIter += iterno;
                return error;
            }
            ckt->CKTniState &= ~NI_SHOULD_REORDER;
        } else {
            double start = now();
            error = SMPluFac(ckt->CKTmatrix, ckt->CKTpivotAbsTol, ckt->CKTdiagGmin);
            stat->STATdecompTime += now() - start;
            if (error == ERR_SINGULAR) {
                ckt->CKTniState |= NI_SHOULD_REORDER;
                continue;
            }
            if (error) {
                stat->STATnumIter += iterno;
                return error;
            }
        }

        double start = now();
        SMPsolve(ckt->CKTmatrix, ckt->CKTrhs, ckt->CKTrhsSpare);
        stat->STATsolveTime += now() - start;
        ckt->CKTrhs[0] = 0;
        ckt->CKTrhsSpare[0] = 0;
        ckt->CKTrhsOld[0] = 0;

        if (iterno > maxIter) {
            stat->STATnumIter += iterno;
            errMsg = "Too many iterations without convergence";
            return ERR_ITERATION_LIMIT;
        }

        if (ckt->CKTnoncon == 0 && iterno != 1)
            ckt->CKTnoncon = NIconvTest(ckt);
        else
            ckt->CKTnoncon = 1;

        int mode = ckt->CKTmode;
        if (mode & INIT_FLOAT) {
            if ((mode & MODE_DC_ANY) && ckt->CKThadNodeset && ipass) {
                ckt->CKTnoncon = ipass;
                ipass = 0;
            }
            if (ckt->CKTnoncon == 0) {
                stat->STATnumIter += iterno;
                return 0;
            }
        } else if (mode & INIT_JUNCTION) {
            setInitState(ckt, INIT_FIX);
            ckt->CKTniState |= NI_SHOULD_REORDER;
        } else if (mode & INIT_FIX) {
            if (ckt->CKTnoncon == 0)
                setInitState(ckt, INIT_FLOAT);
            ipass = 1;
        } else if (mode & INIT_SMALL_SIGNAL) {
            setInitState(ckt, INIT_FLOAT);
        } else if (mode & INIT_TRANSIENT) {
            if (iterno <= 1)
                ckt->CKTniState |= NI_SHOULD_REORDER;
            setInitState(ckt, INIT_FLOAT);
        } else if (mode & INIT_PREDICT) {
            setInitState(ckt, INIT_FLOAT);
        } else {
            stat->STATnumIter += iterno;
            return ERR_INTERNAL;
        }
        std::swap(ckt->CKTrhs, ckt->CKTrhsOld);
    }
}

int NIconvTest(CKTcircuit *ckt)
{
    for (CKTnode *node = ckt->CKTnodes ? ckt->CKTnodes->next : nullptr; node; node = node->next) {
        int i = node->number;
        if (i <= 0 || i > ckt->CKTvecSize)
            continue;
        double newValue = ckt->CKTrhs[i];
        double oldValue = ckt->CKTrhsOld[i];
        double tol = ckt->CKTreltol * std::fmax(std::fabs(newValue), std::fabs(oldValue)) +
                     (node->type == NODE_CURRENT ? ckt->CKTabstol : ckt->CKTvoltTol);
        // A value that is not finite never agrees with anything (every
        // comparison with NaN is false, so it must be caught explicitly).
        if (!std::isfinite(newValue) || !(std::fabs(newValue - oldValue) <= tol)) {
            ckt->CKTtroubleNode = i;
            ckt->CKTtroubleElt = nullptr;
            return 1;
        }
    }
    int code = CKTconvTest(ckt);
    if (code)
        ckt->CKTtroubleNode = 0;
    return code;
}
