// Current-controlled voltage source: its own branch row holds
// V(H+) - V(H-) = gain x the current of a named voltage-defined source.
#include "ccvsdefs.h"
#include "devshare.h"
#include "frontend.h"

namespace {

// The "gain" keyword maps to CCVS_TRANS, and the rows marked PARM_SET are the ones CCVSparam
// handles.
IFparm CCVSpTable[] = {
    {"gain", CCVS_TRANS, PARM_REAL | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr},
    {"control", CCVS_CONTROL, PARM_INSTANCE | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr},
    {"sens_trans", CCVS_TRANS_SENS, PARM_FLAG | PARM_SET, nullptr},
    {"pos_node", CCVS_POS_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"neg_node", CCVS_NEG_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"i", CCVS_CURRENT, PARM_REAL | PARM_ASK, nullptr},
    {"v", CCVS_VOLTS, PARM_REAL | PARM_ASK, nullptr},
    {"p", CCVS_POWER, PARM_REAL | PARM_ASK, nullptr},
    DEV_SENS_QUERY_ROWS,
};

const char *CCVSnames[] = {"H+", "H-"};
int CCVSnSize = 2;
int CCVSpTSize = static_cast<int>(sizeof(CCVSpTable) / sizeof(IFparm));
int CCVSiSize = sizeof(CCVSinstance);
int CCVSmSize = sizeof(CCVSmodel);

} // namespace

// Guards the casts between generic and CCVS records, which need both to start with the same
// layout.
GENcheckHeads(CCVS, CCVSmodel, CCVSinstance, CCVSposNode);

// Unlike the current-controlled current source, this device owns a branch equation, hence the
// entries for unsetup and for finding a branch by name.
static ZIROVdev CCVSinfo = {
    .DEVpublic = {.name = "CCVS",
                  .description = "Linear current controlled current source",
                  .terms = &CCVSnSize,
                  .numNames = &CCVSnSize,
                  .termNames = CCVSnames,
                  .numInstanceParms = &CCVSpTSize,
                  .instanceParms = CCVSpTable,
                  .flags = 1},
    .DEVparam = CCVSparam,
    .DEVload = CCVSload,
    .DEVsetup = CCVSsetup,
    .DEVunsetup = CCVSunsetup,
    .DEVpzSetup = CCVSsetup,
    .DEVfindBranch = CCVSfindBr,
    .DEVacLoad = CCVSload,
    .DEVdestroy = DEVdestroyList,
    .DEVask = CCVSask,
    .DEVpzLoad = CCVSpzLoad,
    .DEVinstSize = &CCVSiSize,
    .DEVmodSize = &CCVSmSize,
};

extern const DEVdescriptor CCVSdesc = {
    .slot = 5,
    .dev = &CCVSinfo,
    .card = {'h', DEV_CARD_CONTROL, "gain"},
};

int CCVSparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    CCVSinstance *here = reinterpret_cast<CCVSinstance *>(inst);
    switch (id) {
    case CCVS_TRANS:
        here->CCVSgain = value->rValue;
        here->CCVSgiven |= 0x1;
        return 0;
    // Kept as a name until CCVSsetup looks up its equation, so changing it later leaves the
    // existing matrix pointers on the old column.
    case CCVS_CONTROL: here->CCVScontName = value->uValue; return 0;
    case CCVS_TRANS_SENS: here->CCVSsensParm = value->iValue; return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int CCVSask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    CCVSinstance *here = reinterpret_cast<CCVSinstance *>(inst);
    const double *v = ckt->CKTrhsOld;
    switch (id) {
    case CCVS_TRANS: value->rValue = here->CCVSgain; return 0;
    case CCVS_CONTROL: value->uValue = here->CCVScontName; return 0;
    case CCVS_POS_NODE: value->iValue = here->CCVSposNode; return 0;
    case CCVS_NEG_NODE: value->iValue = here->CCVSnegNode; return 0;
    // The source's own current is an unknown of the system, so it is read straight from the last
    // solution instead of being computed from the gain.
    case CCVS_CURRENT: value->rValue = v[here->CCVSbranch]; return 0;
    case CCVS_VOLTS: value->rValue = v[here->CCVSposNode] - v[here->CCVSnegNode]; return 0;
    case CCVS_POWER:
        // Uses the source's own current, not the controlling one. The current is counted from H+
        // through the source to H-, so a positive result is absorbed power and a source feeding a
        // load shows a negative one.
        value->rValue = (v[here->CCVSposNode] - v[here->CCVSnegNode]) * v[here->CCVSbranch];
        return 0;
    default: return DEVsensQuery(id) ? 0 : ERR_BAD_PARAMETER;
    }
}

int CCVSsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *)
{
    for (CCVSmodel *model = reinterpret_cast<CCVSmodel *>(models); model;
         model = model->CCVSnextModel) {
        for (CCVSinstance *here = model->CCVSinstances; here; here = here->CCVSnextInstance) {
            // The branch number has to exist before the elements are made, because each of the
            // five uses it as row or column.
            int error = DEVmakeBranch(ckt, here->CCVSname, &here->CCVSbranch);
            // Skipped if making the branch failed, so the single test below reports whichever
            // error came first.
            if (!error)
                error = DEVcontrolBranch(ckt, here->CCVSname, here->CCVScontName,
                                         &here->CCVScontBranch);
            if (error) return error;
            int p = here->CCVSposNode, n = here->CCVSnegNode, b = here->CCVSbranch;
            // The first two elements let the branch current enter the node equations of H+ and H-.
            // The other three form the branch row, which ties the terminal voltages to the
            // controlling current.
            error = DEVmakeElts(matrix, {{&here->CCVSposIbrptr, p, b},
                                         {&here->CCVSnegIbrptr, n, b},
                                         {&here->CCVSibrNegptr, b, n},
                                         {&here->CCVSibrPosptr, b, p},
                                         {&here->CCVSibrContBrptr, b, here->CCVScontBranch}});
            if (error) return error;
        }
    }
    return 0;
}

int CCVSunsetup(GENmodel *models, CKTcircuit *ckt)
{
    return DEVunsetupNothing(models, ckt);
}

// The branch row reads V(H+) - V(H-) - gain x control current = 0, so its right-hand side stays
// zero and is not written. With gain 100 and 2 mA of control current the row forces 0.2 V. The +1
// and -1 in the branch column take the source's current out of node H+ and return it at H-. All
// five are additions, so the matrix must be cleared before each round of loads and CCVSsetup must
// have made the pointers.
int CCVSload(GENmodel *models, CKTcircuit *)
{
    for (CCVSmodel *model = reinterpret_cast<CCVSmodel *>(models); model;
         model = model->CCVSnextModel) {
        for (CCVSinstance *here = model->CCVSinstances; here; here = here->CCVSnextInstance) {
            *here->CCVSposIbrptr += 1.0;
            *here->CCVSibrPosptr += 1.0;
            *here->CCVSnegIbrptr -= 1.0;
            *here->CCVSibrNegptr -= 1.0;
            *here->CCVSibrContBrptr -= here->CCVSgain;
        }
    }
    return 0;
}

int CCVSpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *)
{
    // Nothing in the stamp varies with s, so the real load is reused as it stands.
    return CCVSload(models, ckt);
}

int CCVSfindBr(CKTcircuit *ckt, GENmodel *models, IFuid name)
{
    // The member pointer tells the shared search which field holds the equation number. It lets
    // this source be found by name as the owner of a branch current.
    return DEVfindBranchOf(ckt, models, name, &CCVSinstance::CCVSbranch);
}
