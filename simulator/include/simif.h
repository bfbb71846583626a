// Engine interface: the value types, parameter rows, result codes and the
// descriptor tables through which the front end, the engine and the devices meet.
#pragma once

#include <cstdint>

#include "smpdefs.h" // SMPmatrix, SPcomplex

// Handles. The front end treats every engine handle as opaque; inside the
// engine they are the records of ckt.h. Declared here so that every table
// below can name exact pointer types (calls through a table never convert
// between function types).
struct CKTcircuit;
struct CKTnode;
struct GENmodel;
struct GENinstance;
struct TSKtask;
struct JOB;
struct Ndata;
struct IFparseTree;

// A name made unique by the front end: equal names are equal pointers.
typedef char *IFuid;
// A node handle; inside the engine a CKTnode.
typedef CKTnode *IFnode;

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

struct IFcomplex {
    double real;
    double imag;
};

// One parameter value; the parameter's data type says which member is live.
// Integers and counts are held as int so that large circuits and long
// vectors work.
union IFvalue {
    int iValue;
    double rValue;
    IFcomplex cValue;
    char *sValue;
    IFuid uValue;
    IFnode nValue;
    IFparseTree *tValue;
    struct {
        int numValue;
        union {
            int *iVec;
            double *rVec;
            IFcomplex *cVec;
            char **sVec;
            IFuid *uVec;
            IFnode *nVec;
        } vec;
    } v;
};

// Data-type bits of a parameter row.
enum : int {
    PARM_FLAG = 0x1,
    PARM_INTEGER = 0x2,
    PARM_REAL = 0x4,
    PARM_COMPLEX = 0x8,
    PARM_NODE = 0x10,
    PARM_STRING = 0x20,
    PARM_INSTANCE = 0x40,
    PARM_PARSETREE = 0x80,
    PARM_VECTOR = 0x8000,
    PARM_BASE_MASK = 0xff,
    PARM_VALUE_MASK = 0x80ff,
    PARM_ASK = 0x1000,
    PARM_SET = 0x2000,
    PARM_REDUNDANT = 0x10000,
    PARM_PRINCIPAL = 0x20000,
    PARM_AC = 0x40000,
    PARM_AC_ONLY = 0x80000,
    PARM_SECONDARY = 0x2000000,
};

// One row of a parameter table (options, analyses, nodes, devices).
struct IFparm {
    const char *keyword;
    int id;
    int dataType;
    const char *description;
};

// The public head of a parsed expression; the arbitrary source evaluates it.
struct IFparseTree {
    int numVars;
    int *varTypes;
    IFvalue *vars;
    // (tree, gmin, out value, variable values, out derivatives) -> code
    int (*IFeval)(IFparseTree *tree, double gmin, double *result, double *vals, double *derivs);
    // Why the last IFeval of this tree failed, as its message said it (no
    // "Error: " word, no line end); empty after one that did not. The tree
    // holds the text, which changes with its next evaluation.
    const char *IFreason;
};

// ---------------------------------------------------------------------------
// Result codes and message severities
// ---------------------------------------------------------------------------

enum : int {
    ERR_PAUSE = -1,
    ERR_INTERNAL = 1,
    ERR_EXISTS = 2,
    ERR_NO_DEVICE = 3,
    ERR_NO_MODEL = 4,
    ERR_NO_ANALYSIS = 5,
    ERR_NO_TERMINAL = 6,
    ERR_BAD_PARAMETER = 7,
    ERR_NO_MEMORY = 8,
    ERR_NODE_CONNECTED = 9,
    ERR_UNSUPPORTED = 10,
    ERR_PARAMETER_VALUE = 11,
    ERR_NO_CHANGE = 13,
    ERR_NOT_FOUND = 14,
    ERR_BAD_MATRIX = 101,
    ERR_SINGULAR = 102,
    ERR_ITERATION_LIMIT = 103,
    ERR_BAD_ORDER = 104,
    ERR_BAD_METHOD = 105,
    ERR_TIMESTEP_TOO_SMALL = 106,
    ERR_TRANSMISSION_LINE = 107,
    ERR_OVERFLOW = 108,
    ERR_SHORTED = 109,
    ERR_UNITY_TRANSFER = 110,
    ERR_ASK_CURRENT = 111,
    ERR_ASK_POWER = 112,
    ERR_NO_AC_INPUT = 114,
    ERR_NO_F2_SOURCE = 115,
    ERR_NO_DISTORTION = 116,
    ERR_NO_NOISE = 117,
};

// Severity bits of IFerror.
enum : int {
    SEVERITY_WARNING = 0x1,
    SEVERITY_FATAL = 0x2,
    SEVERITY_PANIC = 0x4,
    SEVERITY_NOTE = 0x8,
};

// Uid kinds of IFnewUid / IFdelUid.
enum : int {
    UIDKIND_ANALYSIS = 1,
    UIDKIND_TASK = 2,
    UIDKIND_INSTANCE = 4,
    UIDKIND_MODEL = 8,
    UIDKIND_NODE = 16,
    UIDKIND_OTHER = 32,
};

// Column attribute codes of OUTattributes.
enum : int {
    SCALE_LINEAR = 1,
    SCALE_LOG = 2,
};

// Analysis domains.
enum : int {
    DOMAIN_NONE = 0,
    DOMAIN_TIME = 1,
    DOMAIN_FREQUENCY = 2,
    DOMAIN_SWEEP = 3,
};

// The device routine that reported the last error code: a query routine
// names itself ("BJTask") beside the code it returns, for the front end's
// error text. It points at static text.
extern const char *errRtn;

// ---------------------------------------------------------------------------
// Device and analysis descriptors (public parts)
// ---------------------------------------------------------------------------

struct IFdevice {
    const char *name;
    const char *description;
    int *terms;    // terminal count; NULL for a type without terminals
    int *numNames; // number of terminal names
    const char **termNames;
    int *numInstanceParms;
    IFparm *instanceParms;
    int *numModelParms; // NULL: the type has no model parameters
    IFparm *modelParms;
    int flags; // carried, read by nobody
};

// The most points one analysis may write: what the raw data file's point
// count field can hold. A sweep of more, or with limits that are not finite
// numbers, would run without end and fill the disk: the card reader and the
// analysis refuse it.
constexpr double ANAL_MAX_POINTS = 99999999;

struct IFanalysis {
    const char *name;
    const char *description;
    int numParms;
    IFparm *analysisParms;
};

// ---------------------------------------------------------------------------
// The simulator descriptor: the front end reaches the engine only through it
// ---------------------------------------------------------------------------

struct IFsimulator {
    const char *simulator;
    const char *description;
    const char *version;

    int (*newCircuit)(CKTcircuit **ckt);
    int (*deleteCircuit)(CKTcircuit *ckt);
    int (*newNode)(CKTcircuit *ckt, CKTnode **node, IFuid name);
    int (*groundNode)(CKTcircuit *ckt, CKTnode **node, IFuid name);
    int (*bindNode)(CKTcircuit *ckt, GENinstance *inst, int term, CKTnode *node);
    int (*findNode)(CKTcircuit *ckt, CKTnode **node, IFuid name);
    int (*instToNode)(CKTcircuit *ckt, GENinstance *inst, int term, CKTnode **node,
                      IFuid *nodeName);
    int (*setNodeParm)(CKTcircuit *ckt, CKTnode *node, int parm, IFvalue *value, IFvalue *selector);
    int (*askNodeQuest)(CKTcircuit *ckt, CKTnode *node, int parm, IFvalue *value,
                        IFvalue *selector);
    int (*deleteNode)(CKTcircuit *ckt, CKTnode *node);
    int (*newInstance)(CKTcircuit *ckt, GENmodel *model, GENinstance **inst, IFuid name);
    int (*setInstanceParm)(CKTcircuit *ckt, GENinstance *inst, int parm, IFvalue *value,
                           IFvalue *selector);
    int (*askInstanceQuest)(CKTcircuit *ckt, GENinstance *inst, int parm, IFvalue *value,
                            IFvalue *selector);
    int (*findInstance)(CKTcircuit *ckt, int *type, GENinstance **inst, IFuid name, GENmodel *model,
                        IFuid modelName);
    int (*deleteInstance)(CKTcircuit *ckt, GENinstance *inst);
    int (*newModel)(CKTcircuit *ckt, int type, GENmodel **model, IFuid name);
    int (*setModelParm)(CKTcircuit *ckt, GENmodel *model, int parm, IFvalue *value,
                        IFvalue *selector);
    int (*askModelQuest)(CKTcircuit *ckt, GENmodel *model, int parm, IFvalue *value,
                         IFvalue *selector);
    int (*findModel)(CKTcircuit *ckt, int *type, GENmodel **model, IFuid name);
    int (*deleteModel)(CKTcircuit *ckt, GENmodel *model);
    int (*newTask)(CKTcircuit *ckt, TSKtask **task, IFuid name);
    int (*newAnalysis)(CKTcircuit *ckt, int type, IFuid name, JOB **job, TSKtask *task);
    int (*setAnalysisParm)(CKTcircuit *ckt, JOB *job, int parm, IFvalue *value, IFvalue *selector);
    int (*askAnalysisQuest)(CKTcircuit *ckt, JOB *job, int parm, IFvalue *value, IFvalue *selector);
    int (*findAnalysis)(CKTcircuit *ckt, int *index, JOB **job, const char *name, TSKtask *task,
                        IFuid taskName);
    int (*findTask)(CKTcircuit *ckt, TSKtask **task, IFuid name);
    int (*deleteTask)(TSKtask *task);
    int (*doAnalyses)(CKTcircuit *ckt, int reset, TSKtask *task);
    char *(*nonconvErr)(CKTcircuit *ckt, const char *message);

    int numDevices;
    IFdevice **devices;
    int numAnalyses;
    IFanalysis **analyses;
    int numNodeParms;
    IFparm *nodeParms;
    int numSpecSigs;
    const char **specSigs;
};

// ---------------------------------------------------------------------------
// The front-end callback table: the engine reaches the front end only
// through SPfrontEnd (frontend.h)
// ---------------------------------------------------------------------------

// An output run handle; the front end owns what lies behind it.
typedef void *IFplot;

struct IFfrontEnd {
    // (circuit, out uid, old uid or NULL, suffix, kind, in/out node) -> code
    int (*IFnewUid)(CKTcircuit *ckt, IFuid *newUid, IFuid oldUid, const char *suffix, int kind,
                    IFnode *node);
    int (*IFdelUid)(CKTcircuit *ckt, IFuid uid, int kind);
    int (*IFpauseTest)();
    double (*IFseconds)();
    // (severity bits, format whose "%s" take the uids in turn, uids or NULL)
    void (*IFerror)(int flags, const char *format, IFuid *names);
    // (circuit, job, run name, reference name or NULL, reference type,
    //  column count, column names, data type, out run) -> code
    int (*OUTpBeginPlot)(CKTcircuit *ckt, JOB *job, IFuid runName, IFuid refName, int refType,
                         int numNames, IFuid *names, int dataType, IFplot *plot);
    int (*OUTpData)(IFplot plot, IFvalue *refValue, IFvalue *values);
    // The windowed output slots: kept in their places, called by nobody.
    int (*OUTwBeginPlot)(CKTcircuit *ckt, JOB *job, IFuid runName, IFuid refName, int refType,
                         int numNames, IFuid *names, int dataType, IFplot *plot);
    int (*OUTwReference)(IFplot plot, IFvalue *value, void **ref);
    int (*OUTwData)(IFplot plot, int index, IFvalue *value, void *ref);
    int (*OUTwEnd)(IFplot plot);
    int (*OUTendPlot)(IFplot plot);
    int (*OUTbeginDomain)(IFplot plot, IFuid refName, int refType, IFvalue *outerValue);
    int (*OUTendDomain)(IFplot plot);
    // (run, column uid or NULL for the reference column, attribute, value)
    int (*OUTattributes)(IFplot plot, IFuid column, int attribute, IFvalue *value);
};
