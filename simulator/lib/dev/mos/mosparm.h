// MOSFET family: runs of instance parameter rows that several levels' tables
// hold alike, the levels' model tables, and the descriptor fields the three
// levels fill the same way.
#pragma once

#include "devshare.h"
#include "mosdefs.h"

// Supplies the shared parts from which the descriptor of a MOSFET level is put together: macros
// that expand to runs of parameter table rows, and templates that tie a level's description to the
// family's routines. A level's table pairs names with ids, and MOSdevice puts that table beside
// function pointers whose wrappers pass the level L on. A query thus goes from a row's id through
// MOSaskOf to MOSask, and a setting through MOSparamOf to MOSparam. Row ids must therefore agree
// with what those two recognise once the level's instId, if it has one, has mapped them.
#define MOS_IO (PARM_REAL | PARM_ASK | PARM_SET)
// No PARM_SET here: set-up, the temperature pass or the load computes these values, and MOSparam
// answers ERR_BAD_PARAMETER for ids such as MOS_VON.
#define MOS_Q (PARM_REAL | PARM_ASK)
// Integer, because MOSask puts node numbers in iValue; a row marked PARM_REAL would send its
// reader to rValue, which the node queries do not write.
#define MOS_NODE_Q (PARM_INTEGER | PARM_ASK | PARM_SECONDARY)

// Channel geometry and junction areas, first in every level's table.
#define MOS_GEOMETRY_ROWS                                                                          \
    {"l", MOS_L, MOS_IO | PARM_SECONDARY, nullptr},                                                \
        {"w", MOS_W, MOS_IO | PARM_SECONDARY, nullptr},                                            \
        {"ad", MOS_AD, MOS_IO | PARM_SECONDARY, nullptr},                                          \
        {"as", MOS_AS, MOS_IO | PARM_SECONDARY, nullptr},                                          \
        {"pd", MOS_PD, MOS_IO | PARM_SECONDARY, nullptr},                                          \
    {                                                                                              \
        "ps", MOS_PS, MOS_IO | PARM_SECONDARY, nullptr                                             \
    }

// Levels 2 and 3: the terminal currents and voltages after the geometry.
// `sec` is PARM_SECONDARY where the level marks the currents so.
#define MOS_CURRENT_ROWS(sec)                                                                      \
    {"id", MOS_CD, MOS_Q, nullptr}, {"cd", MOS_CD, MOS_Q | PARM_REDUNDANT, nullptr},               \
        {"ibd", MOS_CBD, MOS_Q | (sec), nullptr}, {"ibs", MOS_CBS, MOS_Q | (sec), nullptr},        \
        {"is", MOS_CS, MOS_Q | (sec), nullptr}, {"ig", MOS_CG, MOS_Q | (sec), nullptr},            \
        {"ib", MOS_CB, MOS_Q | (sec), nullptr}, {"vgs", MOS_VGS, MOS_Q, nullptr},                  \
        {"vds", MOS_VDS, MOS_Q, nullptr}, {"vbs", MOS_VBS, MOS_Q, nullptr},                        \
        {"vbd", MOS_VBD, MOS_Q | PARM_SECONDARY, nullptr},                                         \
        {"nrd", MOS_NRD, MOS_IO | PARM_SECONDARY, nullptr},                                        \
        {"nrs", MOS_NRS, MOS_IO | PARM_SECONDARY, nullptr},                                        \
        {"off", MOS_OFF, PARM_FLAG | PARM_SET, nullptr},                                           \
        {"icvds", MOS_IC_VDS, MOS_IO | PARM_AC | PARM_SECONDARY, nullptr},                         \
        {"icvgs", MOS_IC_VGS, MOS_IO | PARM_AC | PARM_SECONDARY, nullptr},                         \
    {                                                                                              \
        "icvbs", MOS_IC_VBS, MOS_IO | PARM_AC | PARM_SECONDARY, nullptr                            \
    }

// Levels 2 and 3: the nodes and the operating point.
#define MOS_OPPOINT_ROWS                                                                           \
    {"dnode", MOS_DNODE, MOS_NODE_Q, nullptr}, {"gnode", MOS_GNODE, MOS_NODE_Q, nullptr},          \
        {"snode", MOS_SNODE, MOS_NODE_Q, nullptr}, {"bnode", MOS_BNODE, MOS_NODE_Q, nullptr},      \
        {"dnodeprime", MOS_DNODEPRIME, MOS_NODE_Q, nullptr},                                       \
        {"snodeprime", MOS_SNODEPRIME, MOS_NODE_Q, nullptr}, {"von", MOS_VON, MOS_Q, nullptr},     \
        {"vdsat", MOS_VDSAT, MOS_Q, nullptr},                                                      \
        {"sourcevcrit", MOS_SOURCEVCRIT, MOS_Q | PARM_SECONDARY, nullptr},                         \
        {"drainvcrit", MOS_DRAINVCRIT, MOS_Q | PARM_SECONDARY, nullptr},                           \
        {"rs", MOS_SOURCERESIST, MOS_Q, nullptr},                                                  \
        {"sourceconductance", MOS_SOURCECONDUCT, MOS_Q | PARM_SECONDARY, nullptr},                 \
        {"rd", MOS_DRAINRESIST, MOS_Q, nullptr},                                                   \
        {"drainconductance", MOS_DRAINCONDUCT, MOS_Q | PARM_SECONDARY, nullptr},                   \
        {"gm", MOS_GM, MOS_Q, nullptr}, {"gds", MOS_GDS, MOS_Q, nullptr},                          \
        {"gmb", MOS_GMBS, MOS_Q, nullptr}, {"gmbs", MOS_GMBS, MOS_Q | PARM_REDUNDANT, nullptr},    \
        {"gbd", MOS_GBD, MOS_Q | PARM_SECONDARY, nullptr},                                         \
        {"gbs", MOS_GBS, MOS_Q | PARM_SECONDARY, nullptr}, {"cbd", MOS_CAPBD, MOS_Q, nullptr},     \
        {"cbs", MOS_CAPBS, MOS_Q, nullptr}, {"cgs", MOS_CAPGS, MOS_Q, nullptr},                    \
        {"cgd", MOS_CAPGS + 3, MOS_Q, nullptr},                                                    \
    {                                                                                              \
        "cgb", MOS_CAPGS + 6, MOS_Q, nullptr                                                       \
    }

// Levels 2 and 3: zero-bias junction capacitances.
#define MOS_ZEROBIAS_ROWS                                                                          \
    {"cbd0", MOS_CAPZEROBIASBD, MOS_Q | PARM_SECONDARY, nullptr},                                  \
        {"cbdsw0", MOS_CAPZEROBIASBDSW, MOS_Q | PARM_SECONDARY, nullptr},                          \
        {"cbs0", MOS_CAPZEROBIASBS, MOS_Q | PARM_SECONDARY, nullptr},                              \
    {                                                                                              \
        "cbssw0", MOS_CAPZEROBIASBSSW, MOS_Q | PARM_SECONDARY, nullptr                             \
    }

// Levels 2 and 3: the currents of the charges (state slots 6, 9, 12, 14, 16).
#define MOS_CHARGE_CURRENT_ROWS                                                                    \
    {"cqgs", MOS_CAPGS + 2, MOS_Q | PARM_SECONDARY, nullptr},                                      \
        {"cqgd", MOS_CAPGS + 5, MOS_Q | PARM_SECONDARY, nullptr},                                  \
        {"cqgb", MOS_CAPGS + 8, MOS_Q | PARM_SECONDARY, nullptr},                                  \
        {"cqbd", MOS_CAPGS + 10, MOS_Q | PARM_SECONDARY, nullptr},                                 \
    {                                                                                              \
        "cqbs", MOS_CAPGS + 12, MOS_Q | PARM_SECONDARY, nullptr                                    \
    }

// Ids of the charge queries (state slots 5, 8, 11, 13, 15).
#define MOS_QGS (MOS_CAPGS + 1)
// stateSlotOf turns id MOS_CAPGS + k into slot MOScapgs + k, and MOScapgs is slot 4, so k = 4
// reads slot 8. Each gate pair holds capacitance, charge and current in turn, which is why the
// gate charges lie three apart: 1, 4, 7.
#define MOS_QGD (MOS_CAPGS + 4)
// k = 7 reads slot 11, between the capacitance at k = 6 and the current at k = 8.
#define MOS_QGB (MOS_CAPGS + 7)
// The step drops to two from here, since a junction keeps only charge and current among the
// states: k = 9 is slot 13 and its current, k = 10, is slot 14. The junction capacitances are
// answered from the load record instead.
#define MOS_QBD (MOS_CAPGS + 9)
// k = 11 reads slot 15. These ids must stay between MOS_CAPGS and MOS_CQBS, or stateSlotOf no
// longer takes them for consecutive slots.
#define MOS_QBS (MOS_CAPGS + 11)

// Levels 2 and 3: the sensitivity queries of the width (the levels number
// its DC row apart).
#define MOS_W_SENS_ROWS(dcId)                                                                      \
    {"sens_w_dc", (dcId), MOS_Q | PARM_SECONDARY, nullptr},                                        \
        {"sens_w_real", MOS_W_SENS_REAL, MOS_Q | PARM_SECONDARY, nullptr},                         \
        {"sens_w_imag", MOS_W_SENS_IMAG, MOS_Q | PARM_SECONDARY, nullptr},                         \
        {"sens_w_mag", MOS_W_SENS_MAG, MOS_Q | PARM_SECONDARY, nullptr},                           \
        {"sens_w_ph", MOS_W_SENS_PH, MOS_Q | PARM_SECONDARY, nullptr},                             \
    {                                                                                              \
        "sens_w_cplx", MOS_W_SENS_CPLX, PARM_COMPLEX | PARM_ASK | PARM_SECONDARY, nullptr          \
    }

// The model parameter table of each level (index level - 1), made from the
// family's parameter rows (mosmodpar.cpp), and its number of rows.
extern IFparm *const MOSmodelParms[MOS_LEVELS];
// Indexed by level - 1 like the tables. MOSdevice keeps the address of an entry, not its value, so
// a count changed later is still seen through the descriptor.
extern int MOSnumModelParms[MOS_LEVELS];

// The terminals of every level, and the record sizes.
extern int MOSnumTerms;
// MOSnumTerms serves as both the terminal count and the name count, so the two must change
// together.
extern const char *MOSnames[4];
// Taken from sizeof(MOSinstance), the one record type of all levels, so it follows when a field is
// added.
extern int MOSinstSize;
// The per-instance tables hang off the model by pointer, so this size does not depend on the
// number of instances.
extern int MOSmodSize;

// ---------------------------------------------------------------------------
// The routines of a level's descriptor: the shared ones with the level's
// description, in the exact types of the slots.
// ---------------------------------------------------------------------------

template <const MOSlevel &L> DEVrefusal MOSmCheckOf(GENmodel *model)
{
    return MOSmCheck(model, L);
}

// The unnamed last argument only completes the slot's signature; no instance parameter uses it.
template <const MOSlevel &L> int MOSparamOf(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    // For a short initial condition vector such as 5, 3, MOSparam sets vds = 5 and vgs = 3 with
    // their given bits; vbs stays not given, so MOSgetic may still fill it from the node voltages.
    return MOSparam(id, value, inst, L);
}

template <const MOSlevel &L>
int MOSaskOf(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    // The level matters beyond id mapping: when a current or power is asked during AC analysis,
    // MOSask sets errRtn to the level's askRoutine and returns an error code. State queries before
    // the state vectors exist answer 0.
    return MOSask(ckt, inst, id, value, L);
}

template <const MOSlevel &L> int MOSmParamOf(int id, IFvalue *value, GENmodel *model)
{
    return MOSmParam(id, value, model, L);
}

template <const MOSlevel &L> int MOSmAskOf(CKTcircuit *, GENmodel *model, int id, IFvalue *value)
{
    // The circuit is dropped here, as a model's answers are formed from the model and its level
    // alone.
    return MOSmAsk(model, id, value, L);
}

// Fills both DEVsetup and DEVpzSetup, so it can run twice on the same models; makeInstTable then
// carries each instance's load record over to the new table.
template <const MOSlevel &L>
int MOSsetupOf(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states)
{
    // Each instance moves *states on by MOSnumStates. An error returns at once and leaves the
    // tables made so far to MOSunsetup.
    return MOSsetup(matrix, models, ckt, states, L);
}

// Must follow set-up: makeConsts walks the instance table and writes into the load records, and
// makes no constants where these do not exist.
template <const MOSlevel &L> int MOStempOf(GENmodel *models, CKTcircuit *ckt)
{
    // Series conductances are formed here by the rule set-up used for internal nodes. With rd not
    // given, rsh = 50 and nrd = 2 the drain gets 1 / (50 * 2) = 0.01; with rd given as 0 it gets 0
    // and has no internal node.
    return MOStemp(models, ckt, L);
}

// The default for MOSdevice's Load argument, replaced when a level names its own routine there.
template <const MOSlevel &L> int MOSloadOf(GENmodel *models, CKTcircuit *ckt)
{
    return MOSload(models, ckt, L);
}

// The engine's descriptor of a level, with its instance parameter table and
// the model table of its level; Load is its load routine, the shared one
// unless the level compiles its own (MOSloadWith in mosloadseq.h).
template <const MOSlevel &L, int (*Load)(GENmodel *, CKTcircuit *) = MOSloadOf<L>>
ZIROVdev MOSdevice(const char *name, const char *description, IFparm *instParms, int *numInst)
{
    // Only addresses of the counts and tables are stored, so instParms and numInst must outlive
    // the descriptor. L.level must lie in 1 to MOS_LEVELS, level 3 for example taking entry 2.
    // Slots filled without <L> hold the same routine at every level, and the initialisers must
    // keep the order in which ZIROVdev declares its members.
    return {
        .DEVpublic = {.name = name,
                      .description = description,
                      .terms = &MOSnumTerms,
                      .numNames = &MOSnumTerms,
                      .termNames = MOSnames,
                      .numInstanceParms = numInst,
                      .instanceParms = instParms,
                      .numModelParms = &MOSnumModelParms[L.level - 1],
                      .modelParms = MOSmodelParms[L.level - 1],
                      .flags = 1},
        .DEVparam = MOSparamOf<L>,
        .DEVmodParam = MOSmParamOf<L>,
        .DEVload = Load,
        .DEVsetup = MOSsetupOf<L>,
        .DEVunsetup = MOSunsetup,
        .DEVpzSetup = MOSsetupOf<L>,
        .DEVtemperature = MOStempOf<L>,
        .DEVtrunc = MOStrunc,
        .DEVacLoad = MOSacLoad,
        .DEVdestroy = MOSdestroy,
        .DEVsetic = MOSgetic,
        .DEVask = MOSaskOf<L>,
        .DEVmodAsk = MOSmAskOf<L>,
        .DEVpzLoad = MOSpzLoad,
        .DEVconvTest = MOSconvTest,
        .DEVnoise = MOSnoise,
        .DEVinstSize = &MOSinstSize,
        .DEVmodSize = &MOSmodSize,
    };
}
