// Voltage-controlled switch: the on- or off-conductance between S+ and S-,
// chosen by V(SC+) - V(SC-) with hysteresis.
#include "swdefs.h"
#include "devshare.h"

namespace {

// Flags of a model parameter that can be both set and asked. The conductances gon and goff are
// written out without it because they can only be asked.
constexpr int MODEL_IO = PARM_ASK | PARM_SET | PARM_SECONDARY;

IFparm SWpTable[] = {
    {"on", SW_IC_ON, PARM_FLAG | PARM_SET, nullptr},
    {"off", SW_IC_OFF, PARM_FLAG | PARM_SET, nullptr},
    {"pos_node", SW_POS_NODE, PARM_INTEGER | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr},
    {"neg_node", SW_NEG_NODE, PARM_INTEGER | PARM_ASK | PARM_SET | PARM_SECONDARY, nullptr},
    {"cont_p_node", SW_POS_CONT_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"cont_n_node", SW_NEG_CONT_NODE, PARM_INTEGER | PARM_ASK | PARM_SECONDARY, nullptr},
    {"i", SW_CURRENT, PARM_REAL | PARM_ASK, nullptr},
    {"p", SW_POWER, PARM_REAL | PARM_ASK, nullptr},
};

// The ids are those of the shared switch code, not of swdefs.h, so SWmParam and SWmAsk can pass an
// id straight on without translating it.
IFparm SWmPTable[] = {
    {"sw", DEV_SW_MOD_TYPE, PARM_FLAG | MODEL_IO, nullptr},
    {"vt", DEV_SW_MOD_THRESHOLD, PARM_REAL | MODEL_IO, nullptr},
    {"vh", DEV_SW_MOD_HYSTERESIS, PARM_REAL | MODEL_IO, nullptr},
    {"ron", DEV_SW_MOD_RON, PARM_REAL | MODEL_IO, nullptr},
    {"gon", DEV_SW_MOD_GON, PARM_REAL | PARM_ASK | PARM_SECONDARY, nullptr},
    {"roff", DEV_SW_MOD_ROFF, PARM_REAL | MODEL_IO, nullptr},
    {"goff", DEV_SW_MOD_GOFF, PARM_REAL | PARM_ASK | PARM_SECONDARY, nullptr},
};

// The order matches the node fields of SWinstance: the switched pair first, then the controlling
// pair.
const char *SWnames[] = {"S+", "S-", "SC+", "SC-"};
int SWnSize = 4;
// Sizes are taken from the tables themselves, so a new row needs no count changed. They are
// variables because the device record holds their addresses.
int SWpTSize = static_cast<int>(sizeof(SWpTable) / sizeof(IFparm));
int SWmPTSize = static_cast<int>(sizeof(SWmPTable) / sizeof(IFparm));
int SWiSize = sizeof(SWinstance);
int SWmSize = sizeof(SWmodel);

// This cast and the two below convert between the generic and the switch's own view of a record in
// place. They rely on each record starting with its generic head, so no field may go ahead of that
// head.
SWmodel *firstModel(GENmodel *models)
{
    return reinterpret_cast<SWmodel *>(models);
}
SWinstance *asInstance(GENinstance *inst)
{
    return reinterpret_cast<SWinstance *>(inst);
}
GENinstance *asGen(SWinstance *here)
{
    return reinterpret_cast<GENinstance *>(here);
}

} // namespace

GENcheckHeads(SW, SWmodel, SWinstance, SWposNode);

// One set-up routine serves the ordinary and the pole-zero analysis, so both work on the same
// matrix elements. Entries not named here are null, among them the one for a temperature pass.
static ZIROVdev SWinfo = {
    .DEVpublic = {.name = "Switch",
                  .description = "Ideal voltage controlled switch",
                  .terms = &SWnSize,
                  .numNames = &SWnSize,
                  .termNames = SWnames,
                  .numInstanceParms = &SWpTSize,
                  .instanceParms = SWpTable,
                  .numModelParms = &SWmPTSize,
                  .modelParms = SWmPTable},
    .DEVparam = SWparam,
    .DEVmodParam = SWmParam,
    .DEVload = SWload,
    .DEVsetup = SWsetup,
    .DEVpzSetup = SWsetup,
    .DEVtrunc = SWtrunc,
    .DEVacLoad = SWacLoad,
    .DEVaccept = SWaccept,
    .DEVdestroy = DEVdestroyList,
    .DEVask = SWask,
    .DEVmodAsk = SWmAsk,
    .DEVpzLoad = SWpzLoad,
    .DEVnoise = SWnoise,
    .DEVinstSize = &SWiSize,
    .DEVmodSize = &SWmSize,
};

// A const object at namespace scope is private to its file by default; extern makes the descriptor
// visible to the others.
extern const DEVdescriptor SWdesc = {
    .slot = 18,
    .dev = &SWinfo,
    .card = {'s', DEV_CARD_MODEL, nullptr},
    .modelTypes = {{"sw"}},
};

// ------------------------------------------------------------ parameters

int SWparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    SWinstance *here = asInstance(inst);
    switch (id) {
    // The flag's value is handed on along with the state it names, so both ids share one routine
    // and differ only in the bool.
    case SW_IC_ON: DEVswitchInitial(&here->SWsw, true, value); return 0;
    case SW_IC_OFF: DEVswitchInitial(&here->SWsw, false, value); return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int SWmParam(int id, IFvalue *value, GENmodel *model)
{
    return DEVswitchModParam(id, value, &reinterpret_cast<SWmodel *>(model)->SWparms);
}

int SWask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    SWinstance *here = asInstance(inst);
    switch (id) {
    case SW_POS_NODE: value->iValue = here->SWposNode; return 0;
    case SW_NEG_NODE: value->iValue = here->SWnegNode; return 0;
    case SW_POS_CONT_NODE: value->iValue = here->SWcontPosNode; return 0;
    case SW_NEG_CONT_NODE: value->iValue = here->SWcontNegNode; return 0;
    case SW_CURRENT:
    case SW_POWER:
        // Current and power take the same path; the last argument is true for power only.
        value->rValue =
            DEVswitchAskIV(ckt, &here->SWsw, here->SWposNode, here->SWnegNode, id == SW_POWER);
        return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int SWmAsk(CKTcircuit *, GENmodel *model, int id, IFvalue *value)
{
    return DEVswitchModAsk(id, value, &reinterpret_cast<SWmodel *>(model)->SWparms);
}

// ------------------------------------------------------------ set-up and loads

namespace {

// Every instance of the list with its model; stops at the first error.
template <typename F> int each(GENmodel *models, F f)
{
    return DEVswitchEach<SWmodel, SWinstance>(models, f);
}

} // namespace

int SWsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states)
{
    // Defaults go in by a walk over the models, not inside each(), because each() calls back per
    // instance and would pass over a model that has none.
    for (SWmodel *model = firstModel(models); model; model = model->SWnextModel)
        DEVswitchDefaults(&model->SWparms, ckt);
    return each(models, [&](SWmodel *, SWinstance *here) {
        // Only the switched nodes are handed over for matrix elements. The controlling pair is
        // read as a voltage in SWload and is not passed here.
        return DEVswitchSetup(matrix, &here->SWsw, here->SWposNode, here->SWnegNode, &here->SWstate,
                              states);
    });
}

// The control voltage comes from the previous solution, not the one being solved for: with 3 V at
// SC+ and 1 V at SC- there, the switch is judged at 2 V. The callback's 0 lets the walk go on to
// the next instance.
int SWload(GENmodel *models, CKTcircuit *ckt)
{
    const double *v = ckt->CKTrhsOld;
    return each(models, [&](SWmodel *model, SWinstance *here) {
        DEVswitchLoad(ckt, asGen(here), &here->SWsw, &model->SWparms,
                      v[here->SWcontPosNode] - v[here->SWcontNegNode]);
        return 0;
    });
}

int SWtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal)
{
    return each(models, [&](SWmodel *, SWinstance *here) {
        // Kept because DEVswitchTrunc gets the address of the step and can change it.
        // DEVnameStepLimit needs the earlier value to tell whether this instance set the limit.
        // The next instance starts from whatever step is left here.
        double before = proposal->step;
        DEVswitchTrunc(ckt, asGen(here), &here->SWsw, &proposal->step);
        DEVnameStepLimit(proposal, before, asGen(here));
        return 0;
    });
}

// An error from one instance ends the walk, so the instances after it are not accepted.
int SWaccept(CKTcircuit *ckt, GENmodel *models)
{
    return each(models,
                [&](SWmodel *, SWinstance *here) { return DEVswitchAccept(ckt, asGen(here)); });
}

// No control voltage is passed here, unlike in SWload: the small-signal load does not judge the
// control input afresh.
int SWacLoad(GENmodel *models, CKTcircuit *ckt)
{
    return each(models, [&](SWmodel *model, SWinstance *here) {
        DEVswitchAcLoad(ckt, asGen(here), &here->SWsw, &model->SWparms);
        return 0;
    });
}

// The complex frequency is ignored, since a switch is a plain conductance with no
// frequency-dependent part; the AC stamps serve as they are.
int SWpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *)
{
    return SWacLoad(models, ckt);
}

int SWnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
            double *outNoise)
{
    return each(models, [&](SWmodel *model, SWinstance *here) {
        // The noise follows the conductance of the state the switch is in, so an open switch is
        // treated as a resistor of its off-conductance. The circuit's temperature is used because
        // the switch has no temperature parameter of its own.
        double g = DEVswitchStateConductance(ckt, asGen(here), &model->SWparms);
        return DEVnoiseConductance(mode, operation, ckt, data, outNoise, here->SWname,
                                   here->SWposNode, here->SWnegNode, g, ckt->CKTopt.temp,
                                   &here->SWsw.noise);
    });
}
