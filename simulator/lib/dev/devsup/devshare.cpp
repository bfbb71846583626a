// Device routines shared by several device types: destroy, set-up undo,
// truncation of one state, branch equations, matrix elements and queries.
#include "devshare.h"
#include "frontend.h"
#include "simutil.h"
#include "smpdefs.h"

void DEVdestroyList(GENmodel **head)
{
    for (GENmodel *model = *head; model;) {
        // The link is read first, because the record that holds it is freed on the next line.
        GENmodel *nextModel = model->GENnextModel;
        txfree(model);
        model = nextModel;
    }
    *head = nullptr;
}

int DEVtruncFirstState(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal)
{
    CKTterrBatch batch;
    CKTterrBegin(&batch, ckt, proposal);
    for (GENmodel *model = models; model; model = model->GENnextModel)
        for (GENinstance *inst = model->GENinstances; inst; inst = inst->GENnextInstance)
            CKTterrAdd(&batch, inst->GENstate);
    // One batch spans the whole model list, so it is flushed once, after the last instance has
    // been added.
    CKTterrFlush(&batch);
    return 0;
}

int DEVunsetupNothing(GENmodel *, CKTcircuit *)
{
    return 0;
}

int DEVmakeElts(SMPmatrix *matrix, std::initializer_list<DEVeltReq> reqs)
{
    for (const DEVeltReq &r : reqs) {
        *r.ptr = SMPmakeElt(matrix, r.row, r.col);
        // A failure leaves null in this request's pointer; earlier requests keep their elements
        // and later ones are not touched.
        if (!*r.ptr) return ERR_NO_MEMORY;
    }
    return 0;
}

int DEVcontrolBranch(CKTcircuit *ckt, IFuid instName, IFuid contName, int *branch)
{
    *branch = contName ? CKTfndBranch(ckt, contName) : 0;
    // 0 stands for no branch, so a missing contName is refused like an unknown one.
    if (*branch == 0) {
        IFuid names[2] = {instName, contName};
        SPfrontEnd->IFerror(SEVERITY_FATAL, "%s: unknown controlling source %s", names);
        return ERR_BAD_PARAMETER;
    }
    return 0;
}

int DEVmakeBranch(CKTcircuit *ckt, IFuid name, int *branch)
{
    // A number already set is kept, so set-up and DEVfindBranchOf share one equation whichever
    // comes first.
    if (*branch != 0) return 0;
    CKTnode *node = nullptr;
    int error = CKTmkCur(ckt, &node, name, "branch");
    if (error) return error;
    *branch = node->number;
    return 0;
}
