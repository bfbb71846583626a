// Mutual inductance: binds two inductors at set-up and stamps their coupling
// in AC and pole-zero analysis (the inductor load stamps it otherwise).
#include <cmath>
#include <cstddef>

#include "inddefs.h"
#include "devshare.h"
#include "frontend.h"
#include "smpdefs.h"

namespace {

// Couples two inductors through a pair of off-diagonal matrix elements, one in each inductor's
// branch row. MUTparam only stores the coefficient and the two names; MUTsetup turns the names
// into instances, computes the mutual inductance M and makes the elements, so the inductors must
// already have their branches. The AC and pole-zero loads subtract M times the frequency variable
// from both elements. INDload reads the same bound pointers and M for the time-domain coupling.
IFparm MUTpTable[] = {
    {"k", MUT_COEFF, PARM_REAL | PARM_ASK | PARM_SET | PARM_PRINCIPAL | PARM_AC, nullptr},
    {"coefficient", MUT_COEFF, PARM_REAL | PARM_ASK | PARM_SET | PARM_REDUNDANT, nullptr},
    {"inductor1", MUT_IND1, PARM_INSTANCE | PARM_ASK | PARM_SET, nullptr},
    {"inductor2", MUT_IND2, PARM_INSTANCE | PARM_ASK | PARM_SET, nullptr},
    {"sens_coeff", MUT_COEFF_SENS, PARM_FLAG | PARM_SET, nullptr},
    {"sens_dc", MUT_QUEST_SENS_DC, PARM_REAL | PARM_ASK | PARM_SECONDARY, nullptr},
    {"sens_real", MUT_QUEST_SENS_REAL, PARM_REAL | PARM_ASK | PARM_SECONDARY, nullptr},
    {"sens_imag", MUT_QUEST_SENS_IMAG, PARM_REAL | PARM_ASK | PARM_SECONDARY, nullptr},
    {"sens_mag", MUT_QUEST_SENS_MAG, PARM_REAL | PARM_ASK | PARM_SECONDARY, nullptr},
    {"sens_ph", MUT_QUEST_SENS_PH, PARM_REAL | PARM_ASK | PARM_SECONDARY, nullptr},
    {"sens_cplx", MUT_QUEST_SENS_CPLX, PARM_COMPLEX | PARM_ASK | PARM_SECONDARY, nullptr},
};

int MUTpTSize = static_cast<int>(sizeof(MUTpTable) / sizeof(IFparm));
int MUTiSize = sizeof(MUTinstance);
int MUTmSize = sizeof(MUTmodel);

// Valid because the asserts on MUTmodel below pin its list fields to the offsets of GENmodel.
MUTmodel *firstModel(GENmodel *models)
{
    return reinterpret_cast<MUTmodel *>(models);
}

// Finds the named inductor; a missing one is reported and answered with
// ERR_BAD_PARAMETER so that the coupling never touches it.
int findInductor(CKTcircuit *ckt, MUTinstance *here, IFuid name, INDinstance **found)
{
    *found = nullptr;
    // Must match the inductor's public name in its descriptor.
    int type = CKTtypelook("Inductor");
    GENinstance *inst = nullptr;
    // A coupling card that never received a name takes the same path as a name that matches no
    // device.
    int error = name ? CKTfndDev(ckt, &type, &inst, name, nullptr, nullptr) : ERR_NO_DEVICE;
    if (error == ERR_NO_DEVICE || error == ERR_NO_MODEL) {
        IFuid names[2] = {here->MUTname, name};
        SPfrontEnd->IFerror(SEVERITY_WARNING, "%s: coupling to non-existant inductor %s.", names);
        return ERR_BAD_PARAMETER;
    }
    // Other errors go back unchanged and without a message; *found is then still null.
    if (error) return error;
    *found = reinterpret_cast<INDinstance *>(inst);
    return 0;
}

} // namespace

// A mutual inductance has no state word: only the first three head fields match.
static_assert(offsetof(MUTinstance, MUTmodPtr) == offsetof(GENinstance, GENmodPtr));
// Generic code walks instances through GENnextInstance, so the link has to sit at the same offset
// in both records.
static_assert(offsetof(MUTinstance, MUTnextInstance) == offsetof(GENinstance, GENnextInstance));
static_assert(offsetof(MUTinstance, MUTname) == offsetof(GENinstance, GENname));
// The model's instance list and next link are reached through GENmodel too; moving either field
// would break the generic walk and the cast in firstModel.
static_assert(offsetof(MUTmodel, MUTinstances) == offsetof(GENmodel, GENinstances));
static_assert(offsetof(MUTmodel, MUTnextModel) == offsetof(GENmodel, GENnextModel));

// There is no DEVload and no DEVtrunc: INDload adds the coupled flux and its matrix terms, and the
// coupling owns no state to check. The name "mutual" is the key INDload uses to find these models,
// so both must change together.
static ZIROVdev MUTinfo = {
    .DEVpublic = {.name = "mutual",
                  .description = "Mutual inductors",
                  .numInstanceParms = &MUTpTSize,
                  .instanceParms = MUTpTable,
                  .flags = 0},
    .DEVparam = MUTparam,
    .DEVsetup = MUTsetup,
    .DEVpzSetup = MUTsetup,
    .DEVacLoad = MUTacLoad,
    .DEVdestroy = DEVdestroyList,
    .DEVask = MUTask,
    .DEVpzLoad = MUTpzLoad,
    .DEVinstSize = &MUTiSize,
    .DEVmodSize = &MUTmSize,
};

extern const DEVdescriptor MUTdesc = {
    .slot = 9,
    .dev = &MUTinfo,
    .card = {'k', DEV_CARD_COUPLING, "coefficient"},
};

// Inductor names are kept as given and not looked up here, so the order in which the coupling and
// its inductors are defined does not matter to this routine.
int MUTparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    MUTinstance *here = reinterpret_cast<MUTinstance *>(inst);
    switch (id) {
    case MUT_COEFF:
        here->MUTcoupling = value->rValue;
        here->MUTgiven |= MUT_COEFF_GIVEN;
        break;
    case MUT_IND1: here->MUTindName1 = value->uValue; break;
    case MUT_IND2: here->MUTindName2 = value->uValue; break;
    case MUT_COEFF_SENS: here->MUTsensParm = value->iValue; break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

int MUTask(CKTcircuit *, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    MUTinstance *here = reinterpret_cast<MUTinstance *>(inst);
    switch (id) {
    case MUT_COEFF: value->rValue = here->MUTfactor; break;
    case MUT_IND1: value->uValue = here->MUTindName1; break;
    case MUT_IND2: value->uValue = here->MUTindName2; break;
    // These ids succeed without writing to value, so the caller must not read a result from it.
    case MUT_QUEST_SENS_REAL:
    case MUT_QUEST_SENS_IMAG:
    case MUT_QUEST_SENS_MAG:
    case MUT_QUEST_SENS_PH:
    case MUT_QUEST_SENS_CPLX:
    case MUT_QUEST_SENS_DC: break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

// The states argument goes unused because a coupling reserves no slots. The first failure ends
// set-up, leaving the couplings after it unprocessed.
int MUTsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *)
{
    for (MUTmodel *model = firstModel(models); model; model = model->MUTnextModel) {
        for (MUTinstance *here = model->MUTinstances; here; here = here->MUTnextInstance) {
            int error = findInductor(ckt, here, here->MUTindName1, &here->MUTind1);
            // The second lookup runs only after the first succeeds, so the first error is the one
            // returned.
            if (!error) error = findInductor(ckt, here, here->MUTindName2, &here->MUTind2);
            if (error) {
                // Clears even an inductor that was found, so no half-bound coupling remains:
                // INDload tests the inductor pointers, the AC and pole-zero loads test the element
                // pointers.
                here->MUTind1 = here->MUTind2 = nullptr;
                here->MUTbr1br2ptr = here->MUTbr2br1ptr = nullptr;
                return error;
            }
            // For k = 0.5, L1 = 4 and L2 = 9 this is 0.5 * sqrt(36) = 3. The loads use the stored
            // factor and do not recompute it.
            here->MUTfactor = here->MUTcoupling * std::sqrt(here->MUTind1->INDinductance *
                                                            here->MUTind2->INDinductance);
            // The branch numbers become matrix indices, so they must be valid by now: INDbranch is
            // 0 until the inductor's own set-up has run.
            int b1 = here->MUTind1->INDbranch, b2 = here->MUTind2->INDbranch;
            error =
                DEVmakeElts(matrix, {{&here->MUTbr1br2ptr, b1, b2}, {&here->MUTbr2br1ptr, b2, b1}});
            if (error) return error;
        }
    }
    return 0;
}

// Each branch row gains -j*omega*M times the other current. With M = 3 and omega = 2, both
// imaginary parts drop by 6; the real parts stay as they are.
int MUTacLoad(GENmodel *models, CKTcircuit *ckt)
{
    for (MUTmodel *model = firstModel(models); model; model = model->MUTnextModel) {
        for (MUTinstance *here = model->MUTinstances; here; here = here->MUTnextInstance) {
            // Elements are missing after a failed set-up, and such a coupling contributes nothing.
            if (!here->MUTbr1br2ptr || !here->MUTbr2br1ptr) continue;
            *SMPimagOf(here->MUTbr1br2ptr) -= ckt->CKTomega * here->MUTfactor;
            *SMPimagOf(here->MUTbr2br1ptr) -= ckt->CKTomega * here->MUTfactor;
        }
    }
    return 0;
}

// Subtracts s*M from both elements: for M = 3 and s = -1 + 2j the real parts rise by 3 and the
// imaginary parts fall by 6.
int MUTpzLoad(GENmodel *models, CKTcircuit *, SPcomplex *s)
{
    for (MUTmodel *model = firstModel(models); model; model = model->MUTnextModel) {
        for (MUTinstance *here = model->MUTinstances; here; here = here->MUTnextInstance) {
            if (!here->MUTbr1br2ptr || !here->MUTbr2br1ptr) continue;
            *here->MUTbr1br2ptr -= here->MUTfactor * s->real;
            *SMPimagOf(here->MUTbr1br2ptr) -= here->MUTfactor * s->imag;
            *here->MUTbr2br1ptr -= here->MUTfactor * s->real;
            *SMPimagOf(here->MUTbr2br1ptr) -= here->MUTfactor * s->imag;
        }
    }
    return 0;
}
