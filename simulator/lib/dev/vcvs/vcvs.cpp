// Voltage-controlled voltage source: its own branch row holds
// V(V+) - V(V-) = gain x (V(VC+) - V(VC-)) in every analysis.
#include "vcvsdefs.h"
#include "devshare.h"
#include "frontend.h"

namespace {

// Implements the source with one extra unknown, the current through its branch. VCVSsetup obtains
// the branch number and reserves six matrix entries, and VCVSload writes the voltage equation into
// the branch row and the current into the two output node rows. Set-up must therefore come before
// any load. The solved current is then read straight from CKTrhsOld by VCVSask.
IFparm VCVSpTable[] = {
    {"gain", VCVS_GAIN, PARM_REAL | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr},
    {"sens_gain", VCVS_GAIN_SENS, PARM_FLAG | PARM_SET, nullptr},
    {"pos_node", VCVS_POS_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"neg_node", VCVS_NEG_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"cont_p_node", VCVS_CONT_P_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"cont_n_node", VCVS_CONT_N_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"ic", VCVS_IC, PARM_REAL | PARM_SET, nullptr},
    {"i", VCVS_CURRENT, PARM_REAL | PARM_ASK, nullptr},
    {"v", VCVS_VOLTS, PARM_REAL | PARM_ASK, nullptr},
    {"p", VCVS_POWER, PARM_REAL | PARM_ASK, nullptr},
    DEV_SENS_QUERY_ROWS,
};

const char *VCVSnames[] = {"V+", "V-", "VC+", "VC-"};
int VCVSnSize = 4;
int VCVSpTSize = static_cast<int>(sizeof(VCVSpTable) / sizeof(IFparm));
int VCVSiSize = sizeof(VCVSinstance);
int VCVSmSize = sizeof(VCVSmodel);

} // namespace

GENcheckHeads(VCVS, VCVSmodel, VCVSinstance, VCVSposNode);

// The normal and the AC load are the same routine because every stamp is real and constant. Unlike
// a pure current source, this device also offers DEVfindBranch, as it has a branch current that
// can be looked up.
static ZIROVdev VCVSinfo = {
    .DEVpublic = {.name = "VCVS",
                  .description = "Voltage controlled voltage source",
                  .terms = &VCVSnSize,
                  .numNames = &VCVSnSize,
                  .termNames = VCVSnames,
                  .numInstanceParms = &VCVSpTSize,
                  .instanceParms = VCVSpTable,
                  .flags = 1},
    .DEVparam = VCVSparam,
    .DEVload = VCVSload,
    .DEVsetup = VCVSsetup,
    .DEVunsetup = VCVSunsetup,
    .DEVpzSetup = VCVSsetup,
    .DEVfindBranch = VCVSfindBr,
    .DEVacLoad = VCVSload,
    .DEVdestroy = DEVdestroyList,
    .DEVask = VCVSask,
    .DEVpzLoad = VCVSpzLoad,
    .DEVinstSize = &VCVSiSize,
    .DEVmodSize = &VCVSmSize,
};

extern const DEVdescriptor VCVSdesc = {
    .slot = 21,
    .dev = &VCVSinfo,
    .card = {'e', DEV_CARD_NODES, "gain"},
};

int VCVSparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    VCVSinstance *here = reinterpret_cast<VCVSinstance *>(inst);
    switch (id) {
    case VCVS_GAIN:
        here->VCVSgain = value->rValue;
        here->VCVSgiven |= 0x1;
        return 0;
    case VCVS_GAIN_SENS: here->VCVSsensParm = value->iValue; return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int VCVSask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    VCVSinstance *here = reinterpret_cast<VCVSinstance *>(inst);
    const double *v = ckt->CKTrhsOld;
    switch (id) {
    case VCVS_GAIN: value->rValue = here->VCVSgain; return 0;
    case VCVS_POS_NODE: value->iValue = here->VCVSposNode; return 0;
    case VCVS_NEG_NODE: value->iValue = here->VCVSnegNode; return 0;
    case VCVS_CONT_P_NODE: value->iValue = here->VCVScontPosNode; return 0;
    case VCVS_CONT_N_NODE: value->iValue = here->VCVScontNegNode; return 0;
    // The branch unknown is itself the current, counted from V+ through the source to V-. A source
    // that feeds a load thus shows a negative value.
    case VCVS_CURRENT: value->rValue = v[here->VCVSbranch]; return 0;
    case VCVS_VOLTS: value->rValue = v[here->VCVSposNode] - v[here->VCVSnegNode]; return 0;
    // Positive when the source absorbs power. A gain of 10 with 0.5 V of control puts 5 V on a 1
    // kOhm load: the branch current is -5 mA and the power -25 mW.
    case VCVS_POWER:
        value->rValue = (v[here->VCVSposNode] - v[here->VCVSnegNode]) * v[here->VCVSbranch];
        return 0;
    // For a recognised sensitivity id the call succeeds without writing to value.
    default: return DEVsensQuery(id) ? 0 : ERR_BAD_PARAMETER;
    }
}

int VCVSsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *)
{
    for (VCVSmodel *model = reinterpret_cast<VCVSmodel *>(models); model;
         model = model->VCVSnextModel) {
        for (VCVSinstance *here = model->VCVSinstances; here; here = here->VCVSnextInstance) {
            // The branch must exist before the elements are made, since its number is the row or
            // column of all six.
            int error = DEVmakeBranch(ckt, here->VCVSname, &here->VCVSbranch);
            if (error) return error;
            int p = here->VCVSposNode, n = here->VCVSnegNode, b = here->VCVSbranch;
            int cp = here->VCVScontPosNode, cn = here->VCVScontNegNode;
            // No (b, b) element is requested: the source is ideal, so its own current has no place
            // in its voltage equation. This device therefore leaves the diagonal of the branch row
            // empty, which matters to the choice of pivots.
            error = DEVmakeElts(matrix, {{&here->VCVSposIbrptr, p, b},
                                         {&here->VCVSnegIbrptr, n, b},
                                         {&here->VCVSibrNegptr, b, n},
                                         {&here->VCVSibrPosptr, b, p},
                                         {&here->VCVSibrContPosptr, b, cp},
                                         {&here->VCVSibrContNegptr, b, cn}});
            if (error) return error;
        }
    }
    return 0;
}

// Only forwards to the shared routine; the device adds no clean-up step of its own.
int VCVSunsetup(GENmodel *models, CKTcircuit *ckt)
{
    return DEVunsetupNothing(models, ckt);
}

int VCVSload(GENmodel *models, CKTcircuit *)
{
    for (VCVSmodel *model = reinterpret_cast<VCVSmodel *>(models); model;
         model = model->VCVSnextModel) {
        // Column b carries the branch current out of V+ and into V-. Row b reads V(V+) - V(V-) -
        // gain x (V(VC+) - V(VC-)) = 0, which is why the gain enters with reversed signs and no
        // right-hand side is needed. All stamps add to what other devices put in shared elements.
        for (VCVSinstance *here = model->VCVSinstances; here; here = here->VCVSnextInstance) {
            *here->VCVSposIbrptr += 1.0;
            *here->VCVSibrPosptr += 1.0;
            *here->VCVSnegIbrptr -= 1.0;
            *here->VCVSibrNegptr -= 1.0;
            *here->VCVSibrContPosptr -= here->VCVSgain;
            *here->VCVSibrContNegptr += here->VCVSgain;
        }
    }
    return 0;
}

// The complex frequency is dropped, as none of the stamps depends on it.
int VCVSpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *)
{
    return VCVSload(models, ckt);
}

// The pointer to member tells the shared search which field of this instance type holds the branch
// number.
int VCVSfindBr(CKTcircuit *ckt, GENmodel *models, IFuid name)
{
    return DEVfindBranchOf(ckt, models, name, &VCVSinstance::VCVSbranch);
}
