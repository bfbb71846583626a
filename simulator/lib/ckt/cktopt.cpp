// The options analysis: the task's own job (type 0), whose parameters are the
// options of a run and the statistics it keeps.
#include "ckt.h"
#include "devframe.h"

static constexpr int FLAG_SET = PARM_FLAG | PARM_SET;
static constexpr int REAL_SET = PARM_REAL | PARM_SET;
static constexpr int INT_SET = PARM_INTEGER | PARM_SET;
static constexpr int INT_ASK = PARM_INTEGER | PARM_ASK;
static constexpr int REAL_ASK = PARM_REAL | PARM_ASK;

IFparm OPTtbl[] = {
    {"noopiter", 39, FLAG_SET, "Go directly to gmin stepping"},
    {"gmin", 1, REAL_SET, "Minimum conductance"},
    {"reltol", 2, REAL_SET, "Relative error tolerence"},
    {"abstol", 3, REAL_SET, "Absolute error tolerence"},
    {"vntol", 4, REAL_SET, "Voltage error tolerence"},
    {"trtol", 5, REAL_SET, "Truncation error overestimation factor"},
    {"chgtol", 6, REAL_SET, "Charge error tolerence"},
    {"pivtol", 7, REAL_SET, "Minimum acceptable pivot"},
    {"pivrel", 8, REAL_SET, "Minimum acceptable ratio of pivot"},
    {"tnom", 9, PARM_REAL | PARM_ASK | PARM_SET, "Nominal temperature"},
    {"temp", 33, PARM_REAL | PARM_ASK | PARM_SET, "Operating temperature"},
    {"itl1", 10, INT_SET, "DC iteration limit"},
    {"itl2", 11, INT_SET, "DC transfer curve iteration limit"},
    {"itl3", 12, PARM_INTEGER, "Lower transient iteration limit"},
    {"itl4", 13, INT_SET, "Upper transient iteration limit"},
    {"itl5", 14, PARM_INTEGER, "Total transient iteration limit"},
    {"itl6", 36, INT_SET, "number of source steps"},
    {"srcsteps", 36, INT_SET, "number of source steps"},
    {"gminsteps", 37, INT_SET, "number of Gmin steps"},
    {"acct", 0, PARM_FLAG, "Print accounting"},
    {"list", 0, PARM_FLAG, "Print a listing"},
    {"nomod", 0, PARM_FLAG, "Don't print a model summary"},
    {"nopage", 0, PARM_FLAG, "Don't insert page breaks"},
    {"node", 0, PARM_FLAG, "Print a node connection summary"},
    {"opts", 0, PARM_FLAG, "Print a list of the options"},
    {"oldlimit", 34, FLAG_SET, "use ZIROV2 MOSfet limiting"},
    {"numdgt", 0, PARM_INTEGER, "Set number of digits printed"},
    {"cptime", 0, PARM_REAL, "Total cpu time in seconds"},
    {"limtim", 0, PARM_INTEGER, "Time to reserve for output"},
    {"limpts", 0, PARM_INTEGER, "Maximum points per analysis"},
    {"lvlcod", 0, PARM_INTEGER, "Generate machine code"},
    {"lvltim", 0, PARM_INTEGER, "Type of timestep control"},
    {"method", 42, PARM_STRING | PARM_SET, "Integration method"},
    {"maxord", 20, INT_SET, "Maximum integration order"},
    {"defl", 15, REAL_SET, "Default MOSfet length"},
    {"defw", 16, REAL_SET, "Default MOSfet width"},
    {"minbreak", 38, REAL_SET, "Minimum time between breakpoints"},
    {"defad", 17, REAL_SET, "Default MOSfet area of drain"},
    {"defas", 18, REAL_SET, "Default MOSfet area of source"},
    {"bypass", 19, INT_SET, "Allow bypass of unchanging elements"},
    {"totiter", 21, INT_ASK, "Total iterations"},
    {"traniter", 22, INT_ASK, "Transient iterations"},
    {"equations", 40, INT_ASK, "Circuit Equations"},
    {"tranpoints", 23, INT_ASK, "Transient timepoints"},
    {"accept", 24, INT_ASK, "Accepted timepoints"},
    {"rejected", 25, INT_ASK, "Rejected timepoints"},
    {"time", 26, REAL_ASK, "Total Analysis Time"},
    {"trantime", 27, REAL_ASK, "Transient time"},
    {"reordertime", 41, REAL_ASK, "matrix reordering time"},
    {"lutime", 29, REAL_ASK, "L-U decomposition time"},
    {"solvetime", 30, REAL_ASK, "Matrix solve time"},
    {"tranlutime", 31, REAL_ASK, "transient L-U decomp time"},
    {"transolvetime", 32, REAL_ASK, "Transient solve time"},
    {"trancuriters", 35, INT_ASK, "Transient iters per point"},
    {"loadtime", 28, REAL_ASK, "Load time"},
    {"trytocompact", 43, FLAG_SET, "Try compaction for LTRA lines"},
    {"badmos3", 44, FLAG_SET, "use old mos3 model (discontinuous with respect to kappa)"},
    {"keepopinfo", 45, FLAG_SET, "Record operating point for each small-signal analysis"},
};

static ZIROVanalysis OPTinfo = {
    .public_ = {"options", "Task option selection",
                static_cast<int>(sizeof OPTtbl / sizeof OPTtbl[0]), OPTtbl},
    .size = static_cast<int>(sizeof(TSKtask)),
    .domain = DOMAIN_NONE,
    .do_ic = 0,
    .setParm = CKTsetOpt,
    .askQuest = CKTacct,
};

// No card asks for the options: the front end sets them in the task's own
// options job.
extern const ANALdescriptor OPTdesc = {
    .slot = 0,
    .an = &OPTinfo,
};
