// Device and analysis descriptors: the slot tables through which the engine
// reaches every device model and analysis, and the record heads devices use.
#pragma once

#include <cstddef>
#include <string>

#include "ckt.h"

// Noise modes and operations of the DEVnoise slot.
enum : int {
    NOISE_MODE_DENSITY = 1,
    NOISE_MODE_INTEGRATED = 2,
    NOISE_OP_OPEN = 1,
    NOISE_OP_CALC = 2,
    NOISE_OP_CLOSE = 3,
};

// ---------------------------------------------------------------------------
// Device descriptor. An empty (NULL) slot means the type does not support the
// operation: the engine skips the type in that pass, or answers
// ERR_BAD_PARAMETER where a result was asked for. Every routine returns a
// result code unless said otherwise. A device routine must have exactly the
// slot's type (the engine never calls through a converted pointer).
// ---------------------------------------------------------------------------

struct ZIROVdev {
    IFdevice DEVpublic;

    // set an instance parameter: (id, value, instance, selector)
    int (*DEVparam)(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
    // set a model parameter: (id, value, model)
    int (*DEVmodParam)(int id, IFvalue *value, GENmodel *model);
    // stamp every instance into the matrix and CKTrhs
    int (*DEVload)(GENmodel *models, CKTcircuit *ckt);
    // defaults, internal nodes, state slots (GENstate = *states; *states += n),
    // matrix element pointers
    int (*DEVsetup)(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
    int (*DEVunsetup)(GENmodel *models, CKTcircuit *ckt);
    // the same routine as DEVsetup for every type that fills it
    int (*DEVpzSetup)(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
    int (*DEVtemperature)(GENmodel *models, CKTcircuit *ckt);
    // lower proposal->step from the truncation error of every charge, naming
    // what lowered it
    int (*DEVtrunc)(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal);
    // branch equation of the named instance (made on demand), 0 when not of this type
    int (*DEVfindBranch)(CKTcircuit *ckt, GENmodel *models, IFuid name);
    int (*DEVacLoad)(GENmodel *models, CKTcircuit *ckt);
    int (*DEVaccept)(CKTcircuit *ckt, GENmodel *models);
    // free every model and instance of the type; sets *head to NULL
    void (*DEVdestroy)(GENmodel **head);
    int (*DEVmodDelete)(); // empty for every type
    int (*DEVdelete)();    // empty for every type
    int (*DEVsetic)(GENmodel *models, CKTcircuit *ckt);
    int (*DEVask)(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
    int (*DEVmodAsk)(CKTcircuit *ckt, GENmodel *model, int id, IFvalue *value);
    int (*DEVpzLoad)(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
    int (*DEVconvTest)(GENmodel *models, CKTcircuit *ckt);
    int (*DEVsenSetup)();  // empty for every type
    int (*DEVsenLoad)();   // empty for every type
    int (*DEVsenUpdate)(); // empty for every type
    int (*DEVsenAcLoad)(); // empty for every type
    int (*DEVsenPrint)();  // empty for every type
    int (*DEVsenTrunc)();  // empty for every type
    int (*DEVdisto)();     // empty for every type
    // (mode, operation, models, circuit, noise data, output density sum)
    int (*DEVnoise)(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
                    double *outNoise);

    int *DEVinstSize; // bytes of the instance record
    int *DEVmodSize;  // bytes of the model record
};

// The device table, indexed by device type number (GENmodType). Its order is
// fixed and every per-type pass walks it in that order. The engine owns the
// table; DEVinstall fills it from the device registry (dev/devtable.cpp).
// DEVMAXNUM is the number of types of the registry; the table has room for a
// few more so that a test can install a device of its own past them.
constexpr int DEVMAXNUM = 23;
constexpr int DEV_TABLE_ROOM = CKT_MAX_TYPES;
extern ZIROVdev *DEVices[DEV_TABLE_ROOM];
// One past the highest installed type number.
extern int DEVmaxnum;

// ---------------------------------------------------------------------------
// Analysis descriptor
// ---------------------------------------------------------------------------

struct ZIROVanalysis {
    IFanalysis public_; // the public part
    int size;           // bytes of the job record (begins with JOB)
    int domain;         // DOMAIN_*
    int do_ic;          // apply initial conditions before the run
    int (*setParm)(CKTcircuit *ckt, JOB *job, int which, IFvalue *value);
    int (*askQuest)(CKTcircuit *ckt, JOB *job, int which, IFvalue *value);
    int (*an_init)(CKTcircuit *ckt, JOB *job);
    // restart 1 starts afresh, 0 resumes a paused run
    int (*an_func)(CKTcircuit *ckt, int restart);
};

// The analysis table, indexed by job type; a run takes the analyses in this
// order. The engine owns it; ANALinit fills it from the analysis registry
// (ckt/cktanal.cpp). ANALMAXNUM is the number of analyses of the registry.
constexpr int ANALMAXNUM = 8;
extern ZIROVanalysis *analInfo[ANALMAXNUM];
extern int ANALmaxnum;

// ---------------------------------------------------------------------------
// Analysis descriptor: all that the engine and the netlist reader need of one
// analysis. Each analysis file exports one, written with designated
// initializers; the registry (ckt/cktanal.cpp) lists them in run order.
// ---------------------------------------------------------------------------

// The fields of an analysis card after its keyword; the netlist reader has
// one reader per shape.
enum ANALcardShape : int {
    ANAL_CARD_NONE,      // no fields
    ANAL_CARD_FREQUENCY, // sweep word, points, start, stop
    ANAL_CARD_SWEEP,     // source, start, stop, step, optionally a second such group
    ANAL_CARD_TIME,      // step, stop, optionally start and largest step, optionally "uic"
    ANAL_CARD_TRANSFER,  // output (v(node[,node]) or i source), input source
    ANAL_CARD_NOISE,     // output v(node[,node]), input source, as ANAL_CARD_FREQUENCY,
                         // optionally points per summary
    ANAL_CARD_POLE_ZERO, // four nodes, transfer type word, analysis type word
};

// The dot card that asks for the analysis.
struct ANALcard {
    const char *keyword; // ".ac", lower case; NULL: no card asks for it (the options)
    const char *jobName; // the job's name, which names its output plot
    ANALcardShape shape;
};

struct ANALdescriptor {
    int slot;          // index in analInfo: the job type and the place in the run order
    ZIROVanalysis *an; // the analysis; NULL: the slot is empty
    ANALcard card;
};

// Puts each analysis of the registry into its slot of analInfo.
void ANALinit();
// The descriptor of a job type, or NULL.
const ANALdescriptor *ANALdescriptorOf(int type);

// ---------------------------------------------------------------------------
// A two-terminal element's four matrix elements: (pos, pos), (neg, neg),
// (pos, neg), (neg, pos). Those in ground's row or column are the matrix's
// sink, which nothing reads; a device that keeps them as NULL (after
// DEVdropGroundElts) adds nothing there, so that its loads do not all
// write one shared place in turn.
// ---------------------------------------------------------------------------

inline void DEVdropGroundElts(int pos, int neg, double **posPos, double **negNeg, double **posNeg,
                              double **negPos)
{
    if (pos == 0) *posPos = nullptr;
    if (neg == 0) *negNeg = nullptr;
    if (pos == 0 || neg == 0) *posNeg = *negPos = nullptr;
}

// Adds the conductance g between the two terminals.
inline void DEVstampConductance(double *posPos, double *negNeg, double *posNeg, double *negPos,
                                double g)
{
    if (posPos) *posPos += g;
    if (negNeg) *negNeg += g;
    if (posNeg) *posNeg -= g;
    if (negPos) *negPos -= g;
}

// ---------------------------------------------------------------------------
// Record heads. A device declares its records with the same leading fields as
// GENmodel and GENinstance under its own prefix, e.g.
//   struct RESmodel    { GENmodelHead(RES, RESmodel, RESinstance); double RESnomTemp; ... };
//   struct RESinstance { GENinstanceHead(RES, RESmodel, RESinstance);
//                        int RESposNode; int RESnegNode; ... };
// and checks the layout with GENcheckHeads, naming its first terminal field
// (terminal n is the n-th int after the state word, where CKTbindNode writes).
// ---------------------------------------------------------------------------

#define GENmodelHead(P, Model, Inst)                                                               \
    int P##modType;                                                                                \
    Model *P##nextModel;                                                                           \
    Inst *P##instances;                                                                            \
    IFuid P##modName

#define GENinstanceHead(P, Model, Inst)                                                            \
    Model *P##modPtr;                                                                              \
    Inst *P##nextInstance;                                                                         \
    IFuid P##name;                                                                                 \
    int P##state

#define GENcheckHeads(P, Model, Inst, firstTerminal)                                               \
    static_assert(offsetof(Model, P##modType) == offsetof(GENmodel, GENmodType));                  \
    static_assert(offsetof(Model, P##nextModel) == offsetof(GENmodel, GENnextModel));              \
    static_assert(offsetof(Model, P##instances) == offsetof(GENmodel, GENinstances));              \
    static_assert(offsetof(Model, P##modName) == offsetof(GENmodel, GENmodName));                  \
    static_assert(offsetof(Inst, P##modPtr) == offsetof(GENinstance, GENmodPtr));                  \
    static_assert(offsetof(Inst, P##nextInstance) == offsetof(GENinstance, GENnextInstance));      \
    static_assert(offsetof(Inst, P##name) == offsetof(GENinstance, GENname));                      \
    static_assert(offsetof(Inst, P##state) == offsetof(GENinstance, GENstate));                    \
    static_assert(offsetof(Inst, firstTerminal) == offsetof(GENinstance, GENnode1))

// ---------------------------------------------------------------------------
// Independent sources as the analyses see them. The DC sweep, the transfer
// function and the noise analysis find a source by name, read and change its
// DC value, ask whether it has an AC value and find its terminals through
// these hooks, so that the engine needs no device record and names no
// device. A source type hands its hooks in its descriptor (below).
// ---------------------------------------------------------------------------

struct DEVsrcHooks {
    // 1 for a source that forces a voltage through a branch equation of its
    // own, 0 for one that drives a current into its terminals
    int voltage;
    // DC value and its given flag (DC value supplied)
    void (*getDc)(GENinstance *src, double *value, int *given);
    void (*setDc)(GENinstance *src, double value, int given);
    // whether an AC value was supplied
    int (*acGiven)(GENinstance *src);
    // the source's positive and negative equations: a positive DC value
    // pushes current out of `neg`, through the source, into `pos` (for a
    // current source, `pos` is its second terminal "I-" and `neg` its first)
    void (*nodes)(GENinstance *src, int *pos, int *neg);
    // the value its load drives in the present mode (at CKTtime in a
    // transient)
    double (*value)(GENinstance *src, const CKTcircuit *ckt);
    // 1, with the reason (naming the source) in `reason`, when the source's
    // time function describes no wave a transient of the circuit's step and
    // stop could follow; else 0
    int (*tranRefusal)(GENinstance *src, const CKTcircuit *ckt, char *reason, int size);
};
// The hooks of each installed type, NULL for a type that is no independent
// source.
extern DEVsrcHooks *DEVsrcAccess[DEV_TABLE_ROOM];

// The hooks of an instance's type, NULL when it is no independent source.
DEVsrcHooks *DEVsrcHooksOf(GENinstance *src);
// The independent source of this name among the types whose hooks have the
// given `voltage` value (in table order), or NULL.
GENinstance *CKTfindSrc(CKTcircuit *ckt, IFuid name, int voltage);

// Properties of a device type that the engine asks about without naming the
// type, from each installed descriptor.
enum : int {
    DEV_TRANSMISSION_LINE = 0x1, // no pole-zero load: the pole-zero analysis refuses it
    DEV_TIME_POINTS = 0x2,       // reads the transient's list of accepted time points
};
extern int DEVtraits[DEV_TABLE_ROOM];
// Whether the circuit holds a model of a type that has one of the traits.
bool CKThasTrait(const CKTcircuit *ckt, int traits);

// ---------------------------------------------------------------------------
// Device descriptor: all that the engine and the netlist reader need of one
// device type. Each device folder exports one, written with designated
// initializers; the registry (dev/devtable.cpp) lists them in the table's
// fixed order. A slot whose descriptor has a NULL `dev` reads its cards and
// models as of an unknown device type.
// ---------------------------------------------------------------------------

// The fields of an element card after the element name; the netlist reader
// has one reader per shape.
enum DEVcardShape : int {
    DEV_CARD_NONE,           // the type has no card letter of its own
    DEV_CARD_NODES,          // nodes, parameters
    DEV_CARD_MODEL,          // nodes, a model name, parameters
    DEV_CARD_VALUE_MODEL,    // nodes, an optional value, an optional model name, parameters
    DEV_CARD_VALUE_OR_MODEL, // nodes, a value or else a model name, parameters
    DEV_CARD_CONTROL,        // nodes, the controlling source's name ("control"), parameters
    DEV_CARD_COUPLING,       // no nodes: two inductor names ("inductor1", "inductor2"), parameters
    DEV_CARD_SUBSTRATE,      // nodes, an optional last node unless a model is named there,
                             // a model name, parameters
    DEV_CARD_CONTROL_MODEL,  // nodes, the controlling source's name, a model name, parameters
    DEV_CARD_MODEL_LABELED,  // as DEV_CARD_MODEL, but a leading number is refused
};

// How the type's element card reads.
struct DEVcard {
    // the card's first letter, lower case; 0 for none. Types that share a
    // letter (the MOSFET levels) share the card: a model of any of them may
    // be named on it, and the first of them in the table makes the default.
    char letter;
    DEVcardShape shape;
    // the instance parameter that a number leading the parameters sets;
    // NULL: such a number is read and dropped
    const char *leading;
};

// A type name of ".model" cards that makes models of this device type. A
// name that several types share (nmos, pmos) picks one of them by the
// model's "level"; `level` is 0 for a name of one type only.
struct DEVmodelType {
    const char *name;
    int level;
};
constexpr int DEV_MAX_MODEL_TYPES = 4;

// A check's answer on a model's or an instance's values: the code, 0 when
// they are taken (ERR_PARAMETER_VALUE when not), and the reason, which the
// refusal carries to whoever reports it.
struct DEVrefusal {
    int code;
    std::string text;
};

struct DEVdescriptor {
    int slot;      // index in DEVices: the type number of its models
    ZIROVdev *dev; // the engine's routines; NULL: the slot is empty
    DEVcard card;  // the element card
    // the ".model" type names, ending at the first empty name
    DEVmodelType modelTypes[DEV_MAX_MODEL_TYPES];
    int traits;            // DEV_TRANSMISSION_LINE, DEV_TIME_POINTS
    DEVsrcHooks *srcHooks; // an independent source's hooks, else NULL
    // Whether a model's values are ones its formulas can take (the
    // defaults of the values not given filled in): code 0, or a refusal
    // with its reason. NULL: every value is taken. The netlist reader
    // refuses such a model on its card; the set-up refuses it too.
    DEVrefusal (*modelCheck)(GENmodel *model);
};

// Puts the descriptor's routines, traits and source hooks into its slot of
// the engine's tables and the simulator descriptor's device list; a later
// descriptor for the same slot replaces the earlier one. ERR_BAD_PARAMETER
// for a slot outside the table.
int DEVinstall(const DEVdescriptor *desc);
// The installed descriptor of a type number, or NULL.
const DEVdescriptor *DEVdescriptorOf(int type);
