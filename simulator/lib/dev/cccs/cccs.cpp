// Current-controlled current source: drives gain x the current of a named
// voltage-defined source from F+ through the source to F-.
#include "cccsdefs.h"
#include "devshare.h"
#include "frontend.h"

namespace {

// A row only announces a name: an id marked PARM_SET also needs a case in CCCSparam, and one
// marked PARM_ASK a case in CCCSask or acceptance by DEVsensQuery, or the request ends in
// ERR_BAD_PARAMETER.
IFparm CCCSpTable[] = {
    {"gain", CCCS_GAIN, PARM_REAL | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr},
    {"control", CCCS_CONTROL, PARM_INSTANCE | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr},
    {"sens_gain", CCCS_GAIN_SENS, PARM_FLAG | PARM_SET, nullptr},
    {"neg_node", CCCS_NEG_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"pos_node", CCCS_POS_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"i", CCCS_CURRENT, PARM_REAL | PARM_ASK, nullptr},
    {"v", CCCS_VOLTS, PARM_REAL | PARM_ASK, nullptr},
    {"p", CCCS_POWER, PARM_REAL | PARM_ASK, nullptr},
    DEV_SENS_QUERY_ROWS,
};

const char *CCCSnames[] = {"F+", "F-"};
// Serves as both the terminal count and the name count below, so it must match the length of
// CCCSnames.
int CCCSnSize = 2;
int CCCSpTSize = static_cast<int>(sizeof(CCCSpTable) / sizeof(IFparm));
int CCCSiSize = sizeof(CCCSinstance);
int CCCSmSize = sizeof(CCCSmodel);

} // namespace

// The routines below reinterpret_cast generic records to these types, which works only while both
// begin with the same layout.
GENcheckHeads(CCCS, CCCSmodel, CCCSinstance, CCCSposNode);

// CCCSload serves AC as well because the gain is a real constant, the same at every frequency.
static ZIROVdev CCCSinfo = {
    .DEVpublic = {.name = "CCCS",
                  .description = "Current controlled current source",
                  .terms = &CCCSnSize,
                  .numNames = &CCCSnSize,
                  .termNames = CCCSnames,
                  .numInstanceParms = &CCCSpTSize,
                  .instanceParms = CCCSpTable,
                  .flags = 1},
    .DEVparam = CCCSparam,
    .DEVload = CCCSload,
    .DEVsetup = CCCSsetup,
    .DEVpzSetup = CCCSsetup,
    .DEVacLoad = CCCSload,
    .DEVdestroy = DEVdestroyList,
    .DEVask = CCCSask,
    .DEVpzLoad = CCCSpzLoad,
    .DEVinstSize = &CCCSiSize,
    .DEVmodSize = &CCCSmSize,
};

extern const DEVdescriptor CCCSdesc = {
    .slot = 4,
    .dev = &CCCSinfo,
    .card = {'f', DEV_CARD_CONTROL, "gain"},
};

int CCCSparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    CCCSinstance *here = reinterpret_cast<CCCSinstance *>(inst);
    switch (id) {
    case CCCS_GAIN:
        here->CCCSgain = value->rValue;
        here->CCCSgiven |= 0x1;
        return 0;
    // Only the name is stored. CCCSsetup turns it into an equation number, so a new name has no
    // effect on the matrix until set-up runs again.
    case CCCS_CONTROL: here->CCCScontName = value->uValue; return 0;
    case CCCS_GAIN_SENS: here->CCCSsensParm = value->iValue; return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int CCCSask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    CCCSinstance *here = reinterpret_cast<CCCSinstance *>(inst);
    const double *v = ckt->CKTrhsOld;
    switch (id) {
    case CCCS_GAIN: value->rValue = here->CCCSgain; return 0;
    case CCCS_CONTROL: value->uValue = here->CCCScontName; return 0;
    case CCCS_POS_NODE: value->iValue = here->CCCSposNode; return 0;
    case CCCS_NEG_NODE: value->iValue = here->CCCSnegNode; return 0;
    // The source has no current unknown of its own, so the current is rebuilt from the controlling
    // one: gain 3 and 2 mA give 6 mA.
    case CCCS_CURRENT: value->rValue = here->CCCSgain * v[here->CCCScontBranch]; return 0;
    case CCCS_VOLTS: value->rValue = v[here->CCCSposNode] - v[here->CCCSnegNode]; return 0;
    case CCCS_POWER:
        // Positive means absorbed power, since the current enters at F+: 5 V across the terminals
        // and 6 mA give 30 mW.
        value->rValue = (v[here->CCCSposNode] - v[here->CCCSnegNode]) * v[here->CCCScontBranch] *
                        here->CCCSgain;
        return 0;
    default: return DEVsensQuery(id) ? 0 : ERR_BAD_PARAMETER;
    }
}

// Must run before any load, which writes through the pointers made here. The first error ends the
// walk, leaving later instances without elements.
int CCCSsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *)
{
    for (CCCSmodel *model = reinterpret_cast<CCCSmodel *>(models); model;
         model = model->CCCSnextModel) {
        for (CCCSinstance *here = model->CCCSinstances; here; here = here->CCCSnextInstance) {
            int error =
                DEVcontrolBranch(ckt, here->CCCSname, here->CCCScontName, &here->CCCScontBranch);
            if (error) return error;
            int c = here->CCCScontBranch;
            error = DEVmakeElts(matrix, {{&here->CCCSposContBrptr, here->CCCSposNode, c},
                                         {&here->CCCSnegContBrptr, here->CCCSnegNode, c}});
            if (error) return error;
        }
    }
    return 0;
}

// Adds to the elements, since other devices may share them, so the matrix has to be cleared before
// each round of loads. A gain of 3 puts +3 in row F+ and -3 in row F-, both in the control column.
// The source is linear with no constant term, so the right-hand side is untouched.
int CCCSload(GENmodel *models, CKTcircuit *)
{
    for (CCCSmodel *model = reinterpret_cast<CCCSmodel *>(models); model;
         model = model->CCCSnextModel) {
        for (CCCSinstance *here = model->CCCSinstances; here; here = here->CCCSnextInstance) {
            *here->CCCSposContBrptr += here->CCCSgain;
            *here->CCCSnegContBrptr -= here->CCCSgain;
        }
    }
    return 0;
}

int CCCSpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *)
{
    // The gain does not depend on s, so the ordinary stamp holds.
    return CCCSload(models, ckt);
}
