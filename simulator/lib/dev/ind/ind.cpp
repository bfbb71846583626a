// Inductor: a branch equation of its own carrying the current; its flux is
// integrated in transient analysis and it loads the couplings of mutuals.
#include "inddefs.h"
#include "devshare.h"
#include "frontend.h"
#include "smpdefs.h"

namespace {

// Models an inductor by a matrix row and column of its own whose unknown is the branch current:
// V(+) - V(-) minus an impedance term equals a source term. Set-up makes the branch, five matrix
// elements and two state slots, and the loads add into them. INDload works in three passes whose
// order matters: own flux, flux from the bound couplings, then integration and stamping. The AC
// and pole-zero loads need no flux and put the impedance straight on the branch diagonal. Queries
// read flux and voltage from the state and current from the solution.
IFparm INDpTable[] = {
    {"inductance", IND_IND, PARM_REAL | PARM_ASK | PARM_SET | PARM_PRINCIPAL | PARM_AC, nullptr},
    {"ic", IND_IC, PARM_REAL | PARM_ASK | PARM_SET | PARM_AC | PARM_SECONDARY, nullptr},
    {"sens_ind", IND_IND_SENS, PARM_FLAG | PARM_SET, nullptr},
    {"flux", IND_FLUX, PARM_REAL | PARM_ASK, nullptr},
    {"v", IND_VOLT, PARM_REAL | PARM_ASK, nullptr},
    {"volt", IND_VOLT, PARM_REAL | PARM_ASK | PARM_REDUNDANT, nullptr},
    {"i", IND_CURRENT, PARM_REAL | PARM_ASK, nullptr},
    {"current", IND_CURRENT, PARM_REAL | PARM_ASK | PARM_REDUNDANT, nullptr},
    {"p", IND_POWER, PARM_REAL | PARM_ASK, nullptr},
    DEV_SENS_QUERY_ROWS,
};

// The order follows the nodes: L+ is INDposNode, L- is INDnegNode. INDnSize serves as both the
// terminal count and the name count.
const char *INDnames[] = {"L+", "L-"};
int INDnSize = 2;
int INDpTSize = static_cast<int>(sizeof(INDpTable) / sizeof(IFparm));
int INDiSize = sizeof(INDinstance);
int INDmSize = sizeof(INDmodel);

// The cast holds only while INDmodel starts with the same head fields as GENmodel.
INDmodel *firstModel(GENmodel *models)
{
    return reinterpret_cast<INDmodel *>(models);
}

// The +-1 entries that tie the branch current to the terminal voltages.
void stampIncidence(INDinstance *here)
{
    *here->INDposIbrptr += 1.0;
    *here->INDnegIbrptr -= 1.0;
    *here->INDibrPosptr += 1.0;
    *here->INDibrNegptr -= 1.0;
}

// The string must equal the public name in the mutual device's descriptor. A negative type gives
// nullptr, so the coupling loop in INDload simply does not run.
MUTmodel *firstMutualModel(CKTcircuit *ckt)
{
    int type = CKTtypelook("mutual");
    return type >= 0 ? reinterpret_cast<MUTmodel *>(ckt->CKThead[type]) : nullptr;
}

} // namespace

GENcheckHeads(IND, INDmodel, INDinstance, INDposNode);

// Pole-zero analysis shares INDsetup, so both kinds of analysis use the same branch and elements.
static ZIROVdev INDinfo = {
    .DEVpublic = {.name = "Inductor",
                  .description = "Inductors",
                  .terms = &INDnSize,
                  .numNames = &INDnSize,
                  .termNames = INDnames,
                  .numInstanceParms = &INDpTSize,
                  .instanceParms = INDpTable,
                  .flags = 0},
    .DEVparam = INDparam,
    .DEVload = INDload,
    .DEVsetup = INDsetup,
    .DEVunsetup = INDunsetup,
    .DEVpzSetup = INDsetup,
    .DEVtrunc = INDtrunc,
    .DEVacLoad = INDacLoad,
    .DEVdestroy = DEVdestroyList,
    .DEVask = INDask,
    .DEVpzLoad = INDpzLoad,
    .DEVinstSize = &INDiSize,
    .DEVmodSize = &INDmSize,
};

extern const DEVdescriptor INDdesc = {
    .slot = 8,
    .dev = &INDinfo,
    .card = {'l', DEV_CARD_NODES, "inductance"},
};

// The given bits record that a value was set, which a stored 0 alone could not show.
int INDparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    INDinstance *here = reinterpret_cast<INDinstance *>(inst);
    switch (id) {
    case IND_IND:
        here->INDinductance = value->rValue;
        here->INDgiven |= IND_IND_GIVEN;
        break;
    case IND_IC:
        here->INDinitCond = value->rValue;
        here->INDgiven |= IND_IC_GIVEN;
        break;
    case IND_IND_SENS: here->INDsensParm = value->iValue; break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

// In an AC analysis, whose solution is complex, the branch current is
// answered complex; the power, which reads the real state, has no answer.
int INDask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    INDinstance *here = reinterpret_cast<INDinstance *>(inst);
    switch (id) {
    case IND_IND: value->rValue = here->INDinductance; break;
    case IND_IC: value->rValue = here->INDinitCond; break;
    case IND_FLUX:
    case IND_VOLT:
        // The comparison adds 0 for the flux and 1 for the voltage, matching the slot order;
        // without a state vector the answer is 0.
        value->rValue =
            ckt->CKTstates[0] ? ckt->CKTstates[0][here->INDflux + (id == IND_VOLT)] : 0.0;
        break;
    case IND_CURRENT:
        if (ckt->CKTcurrentAnalysis & RUNNING_AC) {
            // Zero is stored first and stays the answer when either half of the complex solution
            // is absent.
            value->cValue = {0.0, 0.0};
            if (ckt->CKTrhsOld && ckt->CKTirhsOld)
                value->cValue = {ckt->CKTrhsOld[here->INDbranch], ckt->CKTirhsOld[here->INDbranch]};
            break;
        }
        value->rValue = ckt->CKTrhsOld ? ckt->CKTrhsOld[here->INDbranch] : 0.0;
        break;
    case IND_POWER:
        if (ckt->CKTcurrentAnalysis & RUNNING_AC) return ERR_ASK_POWER;
        // Voltage from the second state slot times branch current; it needs both the state and the
        // solution, or the answer is 0.
        value->rValue = (ckt->CKTstates[0] && ckt->CKTrhsOld)
                            ? ckt->CKTstates[0][here->INDflux + 1] * ckt->CKTrhsOld[here->INDbranch]
                            : 0.0;
        break;
    default:
        // A sensitivity query is accepted but leaves value untouched.
        if (!DEVsensQuery(id)) return ERR_BAD_PARAMETER;
    }
    return 0;
}

// Claims the branch first, because its number is the row or column of all five elements. An error
// ends set-up at once, leaving later inductors without elements.
int INDsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states)
{
    for (INDmodel *model = firstModel(models); model; model = model->INDnextModel) {
        for (INDinstance *here = model->INDinstances; here; here = here->INDnextInstance) {
            int error = DEVmakeBranch(ckt, here->INDname, &here->INDbranch);
            if (error) return error;
            int p = here->INDposNode, n = here->INDnegNode, b = here->INDbranch;
            error = DEVmakeElts(matrix, {{&here->INDposIbrptr, p, b},
                                         {&here->INDnegIbrptr, n, b},
                                         {&here->INDibrNegptr, b, n},
                                         {&here->INDibrPosptr, b, p},
                                         {&here->INDibrIbrptr, b, b}});
            if (error) return error;
            // The instance keeps the index of its first slot and reserves two: with *states at 10,
            // flux is 10, voltage 11, and the next device starts at 12.
            here->INDstate = *states;
            *states += 2;
        }
    }
    return 0;
}

int INDunsetup(GENmodel *models, CKTcircuit *ckt)
{
    return DEVunsetupNothing(models, ckt);
}

// In DC req and veq stay 0, so the row reduces to V(+) - V(-) = 0, a short whose current is still
// solved for.
int INDload(GENmodel *models, CKTcircuit *ckt)
{
    const int mode = ckt->CKTmode;
    const bool dc = (mode & MODE_DC_ANY) != 0;
    double *s0 = ckt->CKTstates[0];
    double *s1 = ckt->CKTstates[1];

    // Flux of every inductor from its own current.
    if (!dc && !(mode & INIT_PREDICT)) {
        // A plain assignment, so every iteration starts from a fresh flux; the coupling pass below
        // adds with += and would otherwise be overwritten or pile up.
        for (INDmodel *model = firstModel(models); model; model = model->INDnextModel)
            for (INDinstance *here = model->INDinstances; here; here = here->INDnextInstance)
                s0[here->INDflux] = ((mode & MODE_USE_IC) && (mode & INIT_TRANSIENT))
                                        ? here->INDinductance * here->INDinitCond
                                        : here->INDinductance * ckt->CKTrhsOld[here->INDbranch];
    }

    // Couplings: each adds the flux the other current induces. In DC the
    // inductors are shorts, so no coupling term enters the branch rows
    // (an integration coefficient left from an earlier transient would).
    for (MUTmodel *mmodel = firstMutualModel(ckt); mmodel; mmodel = mmodel->MUTnextModel) {
        for (MUTinstance *mut = mmodel->MUTinstances; mut; mut = mut->MUTnextInstance) {
            // A coupling whose set-up failed has null inductors and is passed over.
            if (!mut->MUTind1 || !mut->MUTind2 || dc) continue;
            if (!(mode & INIT_PREDICT)) {
                // With L1 = 4, L2 = 9, M = 3 and currents 1 and 2, the first flux becomes 4 + 3 *
                // 2 = 10 and the second 18 + 3 * 1 = 21.
                s0[mut->MUTind1->INDflux] +=
                    mut->MUTfactor * ckt->CKTrhsOld[mut->MUTind2->INDbranch];
                s0[mut->MUTind2->INDflux] +=
                    mut->MUTfactor * ckt->CKTrhsOld[mut->MUTind1->INDbranch];
            }
            *mut->MUTbr1br2ptr -= mut->MUTfactor * ckt->CKTag[0];
            *mut->MUTbr2br1ptr -= mut->MUTfactor * ckt->CKTag[0];
        }
    }

    // Branch rows.
    for (INDmodel *model = firstModel(models); model; model = model->INDnextModel) {
        for (INDinstance *here = model->INDinstances; here; here = here->INDnextInstance) {
            double req = 0.0, veq = 0.0;
            // The total flux must be complete here, since integration works on the state slot. A
            // predicting load starts from the previous point's flux instead; the first transient
            // load copies the flux into the past, so no flux change appears at the start.
            if (!dc) {
                if (mode & INIT_PREDICT)
                    s0[here->INDflux] = s1[here->INDflux];
                else if (mode & INIT_TRANSIENT)
                    s1[here->INDflux] = s0[here->INDflux];
                int error = NIintegrate(ckt, &req, &veq, here->INDinductance, here->INDflux);
                if (error) return error;
            }
            ckt->CKTrhs[here->INDbranch] += veq;
            // Must follow the integration, which leaves the new voltage in the slot after the
            // flux; the copy gives the next step a past value.
            if (mode & INIT_TRANSIENT) s1[here->INDflux + 1] = s0[here->INDflux + 1];
            stampIncidence(here);
            *here->INDibrIbrptr -= req;
        }
    }
    return 0;
}

// The row becomes V(+) - V(-) - j*omega*L*i = 0. For L = 0.001 and omega = 1000 the diagonal's
// imaginary part drops by 1.
int INDacLoad(GENmodel *models, CKTcircuit *ckt)
{
    for (INDmodel *model = firstModel(models); model; model = model->INDnextModel) {
        for (INDinstance *here = model->INDinstances; here; here = here->INDnextInstance) {
            stampIncidence(here);
            *SMPimagOf(here->INDibrIbrptr) -= ckt->CKTomega * here->INDinductance;
        }
    }
    return 0;
}

// The same row with s*L as impedance; s = j*omega gives exactly the AC entries.
int INDpzLoad(GENmodel *models, CKTcircuit *, SPcomplex *s)
{
    for (INDmodel *model = firstModel(models); model; model = model->INDnextModel) {
        for (INDinstance *here = model->INDinstances; here; here = here->INDnextInstance) {
            stampIncidence(here);
            *here->INDibrIbrptr -= here->INDinductance * s->real;
            *SMPimagOf(here->INDibrIbrptr) -= here->INDinductance * s->imag;
        }
    }
    return 0;
}

// Relies on the flux being the instance's first state slot, so that order must not change.
int INDtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal)
{
    return DEVtruncFirstState(models, ckt, proposal);
}
