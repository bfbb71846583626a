// Voltage-controlled current source: drives gain x V(VC+, VC-) from V+
// through the source to V-; the same real stamps in every analysis.
#include "vccsdefs.h"
#include "devshare.h"
#include "frontend.h"

namespace {

// Implements the source as four matrix entries and no unknown of its own. VCCSsetup reserves the
// entries and keeps their addresses in the instance, and VCCSload adds the gain through them, so
// set-up has to come before any load. Nothing goes to the right-hand side. VCCSask works out
// current, voltage and power afterwards from the node voltages in CKTrhsOld.
IFparm VCCSpTable[] = {
    {"gain", VCCS_TRANS, PARM_REAL | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr},
    {"sens_trans", VCCS_TRANS_SENS, PARM_FLAG | PARM_SET, nullptr},
    {"pos_node", VCCS_POS_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"neg_node", VCCS_NEG_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"cont_p_node", VCCS_CONT_P_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"cont_n_node", VCCS_CONT_N_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"ic", VCCS_IC, PARM_REAL | PARM_SET, nullptr},
    {"i", VCCS_CURRENT, PARM_REAL | PARM_ASK, nullptr},
    {"v", VCCS_VOLTS, PARM_REAL | PARM_ASK, nullptr},
    {"p", VCCS_POWER, PARM_REAL | PARM_ASK, nullptr},
    DEV_SENS_QUERY_ROWS,
};

const char *VCCSnames[] = {"V+", "V-", "VC+", "VC-"};
int VCCSnSize = 4;
int VCCSpTSize = static_cast<int>(sizeof(VCCSpTable) / sizeof(IFparm));
int VCCSiSize = sizeof(VCCSinstance);
int VCCSmSize = sizeof(VCCSmodel);

} // namespace

GENcheckHeads(VCCS, VCCSmodel, VCCSinstance, VCCSposNode);

// One load routine serves both the normal and the AC entry, since the gain is real and independent
// of frequency. The pole-zero entry needs a wrapper only because its signature has an extra
// argument.
static ZIROVdev VCCSinfo = {
    .DEVpublic = {.name = "VCCS",
                  .description = "Voltage controlled current source",
                  .terms = &VCCSnSize,
                  .numNames = &VCCSnSize,
                  .termNames = VCCSnames,
                  .numInstanceParms = &VCCSpTSize,
                  .instanceParms = VCCSpTable,
                  .flags = 1},
    .DEVparam = VCCSparam,
    .DEVload = VCCSload,
    .DEVsetup = VCCSsetup,
    .DEVpzSetup = VCCSsetup,
    .DEVacLoad = VCCSload,
    .DEVdestroy = DEVdestroyList,
    .DEVask = VCCSask,
    .DEVpzLoad = VCCSpzLoad,
    .DEVinstSize = &VCCSiSize,
    .DEVmodSize = &VCCSmSize,
};

extern const DEVdescriptor VCCSdesc = {
    .slot = 20,
    .dev = &VCCSinfo,
    .card = {'g', DEV_CARD_NODES, "gain"},
};

int VCCSparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    VCCSinstance *here = reinterpret_cast<VCCSinstance *>(inst);
    switch (id) {
    case VCCS_TRANS:
        here->VCCSgain = value->rValue;
        here->VCCSgiven |= 0x1;
        return 0;
    case VCCS_TRANS_SENS: here->VCCSsensParm = value->iValue; return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

// The electrical quantities are computed on demand from CKTrhsOld and not stored, so they follow
// whichever solution that vector holds at the time of the call.
int VCCSask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    VCCSinstance *here = reinterpret_cast<VCCSinstance *>(inst);
    const double *v = ckt->CKTrhsOld;
    switch (id) {
    case VCCS_TRANS: value->rValue = here->VCCSgain; return 0;
    case VCCS_POS_NODE: value->iValue = here->VCCSposNode; return 0;
    case VCCS_NEG_NODE: value->iValue = here->VCCSnegNode; return 0;
    case VCCS_CONT_P_NODE: value->iValue = here->VCCScontPosNode; return 0;
    case VCCS_CONT_N_NODE: value->iValue = here->VCCScontNegNode; return 0;
    case VCCS_CURRENT:
        value->rValue = here->VCCSgain * (v[here->VCCScontPosNode] - v[here->VCCScontNegNode]);
        return 0;
    case VCCS_VOLTS: value->rValue = v[here->VCCSposNode] - v[here->VCCSnegNode]; return 0;
    // Voltage across the source times the current from V+ through it to V-, so a positive result
    // is power absorbed. With 5 V across it, 2 V of control and a gain of 0.1 the current is 0.2 A
    // and the power 1 W.
    case VCCS_POWER:
        value->rValue = (v[here->VCCSposNode] - v[here->VCCSnegNode]) *
                        (v[here->VCCScontPosNode] - v[here->VCCScontNegNode]) * here->VCCSgain;
        return 0;
    // A sensitivity id that DEVsensQuery recognises counts as success, but value is not filled in
    // here.
    default: return DEVsensQuery(id) ? 0 : ERR_BAD_PARAMETER;
    }
}

int VCCSsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *, int *)
{
    for (VCCSmodel *model = reinterpret_cast<VCCSmodel *>(models); model;
         model = model->VCCSnextModel) {
        for (VCCSinstance *here = model->VCCSinstances; here; here = here->VCCSnextInstance) {
            int p = here->VCCSposNode, n = here->VCCSnegNode;
            int cp = here->VCCScontPosNode, cn = here->VCCScontNegNode;
            // Rows are the output nodes and columns the controlling nodes, because the current
            // leaves V+ and enters V- but depends on VC+ and VC-.
            int error = DEVmakeElts(matrix, {{&here->VCCSposContPosptr, p, cp},
                                             {&here->VCCSposContNegptr, p, cn},
                                             {&here->VCCSnegContPosptr, n, cp},
                                             {&here->VCCSnegContNegptr, n, cn}});
            if (error) return error;
        }
    }
    return 0;
}

int VCCSload(GENmodel *models, CKTcircuit *)
{
    for (VCCSmodel *model = reinterpret_cast<VCCSmodel *>(models); model;
         model = model->VCCSnextModel) {
        // The stamps accumulate, since other devices may share the same elements; plain assignment
        // would wipe out their part. Row V+ gets +gain at VC+ and -gain at VC-, and row V- the
        // opposite, so what leaves one node enters the other.
        for (VCCSinstance *here = model->VCCSinstances; here; here = here->VCCSnextInstance) {
            *here->VCCSposContPosptr += here->VCCSgain;
            *here->VCCSnegContNegptr += here->VCCSgain;
            *here->VCCSposContNegptr -= here->VCCSgain;
            *here->VCCSnegContPosptr -= here->VCCSgain;
        }
    }
    return 0;
}

// The complex frequency is ignored because the stamps do not depend on it.
int VCCSpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *)
{
    return VCCSload(models, ckt);
}
