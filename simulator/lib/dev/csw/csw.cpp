// Current-controlled switch: the on- or off-conductance between W+ and W-,
// chosen by the branch current of a named element with hysteresis.
#include "cswdefs.h"
#include "devshare.h"

namespace {

constexpr int MODEL_IO = PARM_ASK | PARM_SET | PARM_SECONDARY;

// "on" and "off" can be set but not asked, and CSWask has no case for them.
IFparm CSWpTable[] = {
    {"control", CSW_CONTROL, PARM_INSTANCE | PARM_ASK | PARM_SET, nullptr},
    {"on", CSW_IC_ON, PARM_FLAG | PARM_SET, nullptr},
    {"off", CSW_IC_OFF, PARM_FLAG | PARM_SET, nullptr},
    {"pos_node", CSW_POS_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"neg_node", CSW_NEG_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"i", CSW_CURRENT, PARM_REAL | PARM_ASK, nullptr},
    {"p", CSW_POWER, PARM_REAL | PARM_ASK, nullptr},
};

// The ids are those of the shared switch code, which is why CSWmParam and CSWmAsk can pass them on
// unchanged. "gon" and "goff" lack PARM_SET: a user gives resistances and can only read the
// conductances.
IFparm CSWmPTable[] = {
    {"csw", DEV_SW_MOD_TYPE, PARM_FLAG | MODEL_IO, nullptr},
    {"it", DEV_SW_MOD_THRESHOLD, PARM_REAL | MODEL_IO, nullptr},
    {"ih", DEV_SW_MOD_HYSTERESIS, PARM_REAL | MODEL_IO, nullptr},
    {"ron", DEV_SW_MOD_RON, PARM_REAL | MODEL_IO, nullptr},
    {"roff", DEV_SW_MOD_ROFF, PARM_REAL | MODEL_IO, nullptr},
    {"gon", DEV_SW_MOD_GON, PARM_REAL | PARM_ASK | PARM_SECONDARY, nullptr},
    {"goff", DEV_SW_MOD_GOFF, PARM_REAL | PARM_ASK | PARM_SECONDARY, nullptr},
};

const char *CSWnames[] = {"W+", "W-"};
int CSWnSize = 2;
int CSWpTSize = static_cast<int>(sizeof(CSWpTable) / sizeof(IFparm));
int CSWmPTSize = static_cast<int>(sizeof(CSWmPTable) / sizeof(IFparm));
int CSWiSize = sizeof(CSWinstance);
int CSWmSize = sizeof(CSWmodel);

// This cast and the one below rely on the common head at the start of both records, which
// GENcheckHeads ties together.
CSWinstance *asInstance(GENinstance *inst)
{
    return reinterpret_cast<CSWinstance *>(inst);
}
GENinstance *asGen(CSWinstance *here)
{
    return reinterpret_cast<GENinstance *>(here);
}

// Every instance of the list with its model; stops at the first error.
template <typename F> int each(GENmodel *models, F f)
{
    // A non-zero result from f ends the walk and is returned, so callbacks that cannot fail must
    // end with return 0.
    return DEVswitchEach<CSWmodel, CSWinstance>(models, f);
}

} // namespace

GENcheckHeads(CSW, CSWmodel, CSWinstance, CSWposNode);

static ZIROVdev CSWinfo = {
    .DEVpublic = {.name = "CSwitch",
                  .description = "Current controlled ideal switch",
                  .terms = &CSWnSize,
                  .numNames = &CSWnSize,
                  .termNames = CSWnames,
                  .numInstanceParms = &CSWpTSize,
                  .instanceParms = CSWpTable,
                  .numModelParms = &CSWmPTSize,
                  .modelParms = CSWmPTable},
    .DEVparam = CSWparam,
    .DEVmodParam = CSWmParam,
    .DEVload = CSWload,
    .DEVsetup = CSWsetup,
    .DEVpzSetup = CSWsetup,
    .DEVtrunc = CSWtrunc,
    .DEVacLoad = CSWacLoad,
    .DEVaccept = CSWaccept,
    .DEVdestroy = DEVdestroyList,
    .DEVask = CSWask,
    .DEVmodAsk = CSWmAsk,
    .DEVpzLoad = CSWpzLoad,
    .DEVnoise = CSWnoise,
    .DEVinstSize = &CSWiSize,
    .DEVmodSize = &CSWmSize,
};

extern const DEVdescriptor CSWdesc = {
    .slot = 6,
    .dev = &CSWinfo,
    .card = {'w', DEV_CARD_CONTROL_MODEL, nullptr},
    .modelTypes = {{"csw"}},
};

// ------------------------------------------------------------ parameters

int CSWparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    CSWinstance *here = asInstance(inst);
    switch (id) {
    case CSW_CONTROL: here->CSWcontName = value->uValue; return 0;
    // Both keywords act on the same switch record, differing only in the state they name.
    case CSW_IC_ON: DEVswitchInitial(&here->CSWsw, true, value); return 0;
    case CSW_IC_OFF: DEVswitchInitial(&here->CSWsw, false, value); return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int CSWmParam(int id, IFvalue *value, GENmodel *model)
{
    return DEVswitchModParam(id, value, &reinterpret_cast<CSWmodel *>(model)->CSWparms);
}

int CSWask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    CSWinstance *here = asInstance(inst);
    switch (id) {
    case CSW_CONTROL: value->uValue = here->CSWcontName; return 0;
    case CSW_POS_NODE: value->iValue = here->CSWposNode; return 0;
    case CSW_NEG_NODE: value->iValue = here->CSWnegNode; return 0;
    case CSW_CURRENT:
    case CSW_POWER:
        // One shared call answers both ids, and its last argument selects power instead of
        // current.
        value->rValue =
            DEVswitchAskIV(ckt, &here->CSWsw, here->CSWposNode, here->CSWnegNode, id == CSW_POWER);
        return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int CSWmAsk(CKTcircuit *, GENmodel *model, int id, IFvalue *value)
{
    return DEVswitchModAsk(id, value, &reinterpret_cast<CSWmodel *>(model)->CSWparms);
}

// ------------------------------------------------------------ set-up and loads

int CSWsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states)
{
    // The defaults get a pass of their own over the models, so that a model without instances is
    // completed too and each model is ready before its first instance is set up.
    for (GENmodel *m = models; m; m = m->GENnextModel)
        DEVswitchDefaults(&reinterpret_cast<CSWmodel *>(m)->CSWparms, ckt);
    return each(models, [&](CSWmodel *, CSWinstance *here) {
        // Finds the equation whose current CSWload reads. An unresolved control ends set-up before
        // this instance gets its matrix elements or state slots.
        int error = DEVcontrolBranch(ckt, here->CSWname, here->CSWcontName, &here->CSWcontBranch);
        if (error) return error;
        // CSWstate goes in by address to receive the instance's first state slot, and states is
        // the running slot count shared by the whole circuit.
        return DEVswitchSetup(matrix, &here->CSWsw, here->CSWposNode, here->CSWnegNode,
                              &here->CSWstate, states);
    });
}

// The controlling current is taken from the previous solution, not the one being solved for. The
// switch therefore needs no matrix element in the control column, unlike the linear controlled
// sources, and a change of state shows up only in a later iteration.
int CSWload(GENmodel *models, CKTcircuit *ckt)
{
    return each(models, [&](CSWmodel *model, CSWinstance *here) {
        DEVswitchLoad(ckt, asGen(here), &here->CSWsw, &model->CSWparms,
                      ckt->CKTrhsOld[here->CSWcontBranch]);
        return 0;
    });
}

// The instances share one proposal, each working on the step left by those before it. If one cuts
// 1 us to 0.4 us, the next starts from 0.4 us.
int CSWtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal)
{
    return each(models, [&](CSWmodel *, CSWinstance *here) {
        // Saved before the call because DEVswitchTrunc works on the step in place.
        // DEVnameStepLimit needs the old value to tell whether this instance was the one that
        // shortened it.
        double before = proposal->step;
        DEVswitchTrunc(ckt, asGen(here), &here->CSWsw, &proposal->step);
        DEVnameStepLimit(proposal, before, asGen(here));
        return 0;
    });
}

int CSWaccept(CKTcircuit *ckt, GENmodel *models)
{
    // The callback passes on the result of DEVswitchAccept, so a failure there leaves the
    // remaining instances unvisited. Note that the circuit comes first in this signature, unlike
    // in the loads.
    return each(models,
                [&](CSWmodel *, CSWinstance *here) { return DEVswitchAccept(ckt, asGen(here)); });
}

// No controlling current is passed, in contrast to CSWload: the small-signal conductance follows
// from the state the switch already has, so an operating point must have been found first.
int CSWacLoad(GENmodel *models, CKTcircuit *ckt)
{
    return each(models, [&](CSWmodel *model, CSWinstance *here) {
        DEVswitchAcLoad(ckt, asGen(here), &here->CSWsw, &model->CSWparms);
        return 0;
    });
}

int CSWpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *)
{
    // A switch in a fixed state is a plain conductance with no dependence on s, so the AC stamp
    // serves here too.
    return CSWacLoad(models, ckt);
}

int CSWnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
             double *outNoise)
{
    return each(models, [&](CSWmodel *model, CSWinstance *here) {
        // The conductance is looked up from the stored switch state, so the noise belongs to the
        // state in force at the operating point.
        double g = DEVswitchStateConductance(ckt, asGen(here), &model->CSWparms);
        // The temperature is the circuit-wide one, as the switch has none of its own. The noise
        // record lies in the instance, which keeps the figures of different switches apart between
        // calls.
        return DEVnoiseConductance(mode, operation, ckt, data, outNoise, here->CSWname,
                                   here->CSWposNode, here->CSWnegNode, g, ckt->CKTopt.temp,
                                   &here->CSWsw.noise);
    });
}
