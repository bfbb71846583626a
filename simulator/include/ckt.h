// Circuit database: the circuit record with its nodes, modes and solver state,
// the heads of every model and instance record, tasks, jobs and statistics.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "simif.h"
#include "recpool.h"

// ---------------------------------------------------------------------------
// Mode word CKTmode: low byte the analysis, bits 8-13 the Newton start state
// (exactly one set during an iteration), bit 16 the use of initial conditions
// ---------------------------------------------------------------------------

enum : int {
    MODE_TRANSIENT = 0x1,
    MODE_AC = 0x2,
    MODE_DC_OP = 0x10,
    MODE_TRANSIENT_OP = 0x20,
    MODE_DC_SWEEP = 0x40,
    MODE_DC_ANY = 0x70,
    INIT_MASK = 0x3f00,
    INIT_FLOAT = 0x100,
    INIT_JUNCTION = 0x200,
    INIT_FIX = 0x400,
    INIT_SMALL_SIGNAL = 0x800,
    INIT_TRANSIENT = 0x1000,
    INIT_PREDICT = 0x2000,
    MODE_USE_IC = 0x10000,
};

// Values of CKTcurrentAnalysis.
enum : int {
    RUNNING_DC = 0x3,
    RUNNING_AC = 0x4,
    RUNNING_TRANSIENT = 8,
};

// Solver state bits CKTniState.
enum : int {
    NI_SHOULD_REORDER = 0x1,
    NI_UNINITIALIZED = 0x4,
    NI_AC_SHOULD_REORDER = 0x10,
    NI_DID_PREORDER = 0x100,
    NI_PZ_SHOULD_REORDER = 0x200,
};

// Integration methods.
enum : int {
    METHOD_TRAPEZOIDAL = 1,
    METHOD_GEAR = 2,
};

// Node types.
enum : int {
    NODE_VOLTAGE = 3,
    NODE_CURRENT = 4,
};

// The circuit record has room for this many state vectors (highest order 6).
constexpr int CKT_MAX_STATES = 8;
constexpr int CKT_MAX_ORDER = CKT_MAX_STATES - 2;
// Entries of CKThead; the device table uses the first DEVmaxnum of them.
constexpr int CKT_MAX_TYPES = 32;

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// A node's nodeset and initial condition. Few nodes have them, and a large
// circuit has many nodes: a node has this record only once one is given.
struct CKTnodeInit {
    double ic;
    double nodeset;
    double *ptr; // diagonal element, made by CKTic for nodesets and ics
    unsigned icGiven : 1;
    unsigned nsGiven : 1;
};

// One node or branch equation. The list runs from ground (number 0) in
// equation order.
struct CKTnode {
    IFuid name; // NULL for an unnamed ground
    int type;   // NODE_VOLTAGE or NODE_CURRENT
    int number; // equation number
    CKTnode *next;
    CKTnodeInit *init; // null while neither is given
};

// Head of every model record: a device type's model record begins with
// these fields (declare them with GENmodelHead) and has DEVmodSize bytes.
struct GENmodel {
    int GENmodType;
    GENmodel *GENnextModel;
    GENinstance *GENinstances;
    IFuid GENmodName;
};

// Head of every instance record: GENmodPtr .. GENstate, then the terminal
// equation numbers (terminal n in the n-th int after GENstate), which a
// device's record names itself. Declare the head with GENinstanceHead.
struct GENinstance {
    GENmodel *GENmodPtr;
    GENinstance *GENnextInstance;
    IFuid GENname;
    int GENstate;
    int GENnode1;
    int GENnode2;
    int GENnode3;
    int GENnode4;
    int GENnode5;
};

// Run statistics of a circuit; they add up over all its runs. Counts are
// 64-bit so that runs of millions of points never overflow.
struct STATistics {
    long STATnumIter;
    long STATtranIter;
    long STAToldIter;
    long STATtimePts;
    long STATaccepted;
    long STATrejected;
    double STATtotAnalTime;
    double STATtranTime;
    double STATloadTime;
    double STATdecompTime;
    double STATsolveTime;
    double STATreorderTime;
    double STATtranDecompTime;
    double STATtranSolveTime;
    // The stages of the Newton iteration count ticks (TIMEticks), which
    // CKTstatPhase turns into the four times above at each phase boundary
    // (the start and end of a job and of a transient call), sharing out the
    // clock time of the phase in proportion: the clock is read per phase,
    // not per load or factorisation.
    std::uint64_t STATticks[4];   // STAT_LOAD ... STAT_REORDER
    std::uint64_t STATphaseTicks; // ticks and clock at the last boundary
    double STATphaseSeconds;
};

// The stages whose ticks STATistics counts.
enum : int { STAT_LOAD, STAT_DECOMP, STAT_SOLVE, STAT_REORDER };

// Head of every job record (an analysis' record begins with it and has the
// size its descriptor gives).
struct JOB {
    int JOBtype;
    JOB *JOBnextJob;
    IFuid JOBname;
};

// The options of a run, each with the value it has before any options card
// sets it: what the options card sets in a task (a row of OPTrows in
// cktopt.cpp stores into the task's record), and what the circuit takes
// whole from its task when a run begins (CKTcopyOptions). A new option is
// a field here and its row there.
struct CKToptions {
    double temp = 300.15;    // kelvin
    double nomTemp = 300.15; // kelvin
    int maxOrder = 2;
    int integrateMethod = METHOD_TRAPEZOIDAL;
    int bypass = 1;
    int dcMaxIter = 100;
    int dcTrcvMaxIter = 50;
    int tranMaxIter = 10;
    int numSrcSteps = 10;
    int numGminSteps = 10;
    // The smallest distance between breakpoints; 0 lets the transient
    // derive it.
    double minBreak = 0;
    double abstol = 1e-12;
    double pivotAbsTol = 1e-13;
    double pivotRelTol = 1e-3;
    double reltol = 1e-3;
    double chgtol = 1e-14;
    double voltTol = 1e-6;
    double gmin = 1e-12;
    double delmin = 0;
    double trtol = 7;
    double defaultMosL = 1e-4;
    double defaultMosW = 1e-4;
    double defaultMosAD = 0;
    double defaultMosAS = 0;
    bool fixLimit = false;
    bool noOpIter = false;
    bool tryToCompact = false;
    bool badMos3 = false;
    bool keepOpInfo = false;
};

// A task: the options (the task is itself the job of type 0) and the jobs.
struct TSKtask {
    JOB taskOptions;
    JOB *jobs; // newest first
    IFuid TSKname;
    CKToptions TSKopt;
    int TSKcurrentAnalysis;
};

// The circuit being simulated. Device routines read and write it directly.
// Equation numbers, counts and sizes are int, so that large circuits fit.
// Where a failed analysis stopped: "<analysis> stopped at <place> <at>,
// last step <step>", and the culprit; failedCode is the code of the load
// failure the note names (0 when it names none).
struct CKTstopNote {
    char text[256];
    int failedCode;
};

// A time step proposed by the truncation routines and what lowered it last:
// each routine only lowers step, and names the charge whose truncation error
// did (its state slot, which CKTterr fills) or the instance that did by
// other means (a switch landing on its crossing); CKTtrunc adds the type.
// -1 and null for none.
struct CKTstepProposal {
    double step;
    int type = -1;
    int state = -1;
    GENinstance *elt = nullptr;
};

struct CKTcircuit {
    CKToptions CKTopt;                // the run's options, taken whole from its task
    GENmodel *CKThead[CKT_MAX_TYPES]; // first model of each device type
    STATistics *CKTstat;
    double *CKTstates[CKT_MAX_STATES]; // [0] point being solved, [1] last accepted, ...
    double CKTtime;
    double CKTdelta;
    double CKTdeltaOld[7];
    double CKTvt;
    double CKTag[7];
    int CKTorder;
    SMPmatrix *CKTmatrix;
    int CKTniState;
    double *CKTrhs;    // rhs being assembled; after a solve the new solution
    double *CKTrhsOld; // previous solution, read by the devices
    double *CKTrhsSpare;
    double *CKTirhs;
    double *CKTirhsOld;
    double *CKTirhsSpare;
    double *CKTrhsOp;   // kept NULL
    double *CKTsenRhs;  // kept NULL
    double *CKTseniRhs; // kept NULL
    int CKTmaxEqNum;    // next free equation number
    int CKTcurrentAnalysis;
    CKTnode *CKTnodes;
    CKTnode *CKTlastNode;
    int CKTnumStates;
    int CKTmode;
    int CKTbreakSize;
    int CKTbreak;
    double CKTsaveDelta;
    double *CKTbreaks;
    int CKTbreakHead; // free entries of the table's allocation before CKTbreaks
    int CKTbreakRoom; // entries of that allocation; 0 when it holds just the table
    double CKTfinalTime;
    double CKTstep;
    double CKTmaxStep;
    double CKTinitTime;
    double CKTomega;
    // The source factor of the solve that is running, which every
    // independent source multiplies its value by during the load: NIiter
    // sets it from its modes (NImodes::srcFact) for the length of the solve
    // and puts back what was there, 1 outside any solve.
    double CKTsrcFact;
    // How far the rounding of a solve may move any current: set by NIiter
    // after each load; the convergence tests take it for abstol where it is
    // the larger (0 until the first load).
    double CKTcurrentFloor;
    int CKTnoncon;
    unsigned CKThadNodeset : 1;
    unsigned CKTisSetup : 1;
    JOB *CKTcurJob;
    void *CKTsenInfo; // kept NULL
    double *CKTtimePoints;
    double *CKTdeltaList; // kept NULL
    int CKTtimeListSize;
    int CKTtimeIndex;
    int CKTsizeIncr;
    // Junctions start and limit their steps from the critical voltage of
    // their own temperature and size: set, as CKTsrcFact, by NIiter from its
    // modes (NImodes::ownVcrit) for the length of one solve; 0 outside.
    unsigned CKTownVcrit : 1;
    int CKTtroubleNode;
    GENinstance *CKTtroubleElt;
    // The element whose last load found no finite value (an expression at
    // exp(1000)), with the code of that failure and the reason; while it is
    // the trouble element it is named with that reason, not as a
    // convergence trouble. Set by CKTnoteFailure, cleared by the element
    // once it loads again.
    struct {
        GENinstance *elt;
        int code;
        char why[160];
    } CKTfailed;
    // Where and why the last failed analysis stopped, until the front end
    // takes it (CKTtakeStopNote): the note, empty for none, and the code of
    // the load failure the note names, 0 for none.
    CKTstopNote CKTstop;
    // Highest index of the six solver vectors (they have CKTvecSize + 1
    // entries): the larger of the matrix size and the last equation number,
    // so every equation in use has an entry. Set by NIreinit.
    int CKTvecSize;
    // The equations of the node list, in its order, with 1 for a current
    // (else a voltage): what the convergence test reads, kept as an array
    // by NIreinit and NIgrow so that the test streams through memory.
    // The right-hand side of the last solve, as loaded (NIiter): a system
    // loaded again with the same matrix and this same side has the same
    // solution, which is not solved again.
    double *CKTrhsLoaded;
    struct CKTconvNode {
        int number;
        int current;
    } * CKTconvNodes;
    int CKTconvCount;
    // Index of the instances by model and name, so that creating and finding
    // instances stays fast in circuits of many elements (ckt/cktdev).
    void *CKTinstIndex;
    // The instance and node records: they live as long as the circuit and are
    // released with it (ckt/cktinit).
    RecordPool CKTrecords;
};

// The absolute part of every current tolerance, the Newton iteration's own
// test of the branch currents as the devices' tests of theirs: abstol, or
// the rounding floor of the solve's currents (CKTcurrentFloor, set at the
// time points of a transient) where that is the larger; a current that
// moves within the floor has converged as far as the arithmetic allows.
inline double CKTcurrentAbsTol(const CKTcircuit *ckt)
{
    return ckt->CKTopt.abstol < ckt->CKTcurrentFloor ? ckt->CKTcurrentFloor : ckt->CKTopt.abstol;
}

// ---------------------------------------------------------------------------
// Circuit and nodes (ckt/cktinit, ckt/cktnode)
// ---------------------------------------------------------------------------

int CKTinit(CKTcircuit **ckt);
int CKTdestroy(CKTcircuit *ckt);
int CKTnewNode(CKTcircuit *ckt, CKTnode **node, IFuid name);
int CKTground(CKTcircuit *ckt, CKTnode **node, IFuid name);
int CKTbindNode(CKTcircuit *ckt, GENinstance *inst, int term, CKTnode *node);
int CKTfndNode(CKTcircuit *ckt, CKTnode **node, IFuid name);
int CKTinst2Node(CKTcircuit *ckt, GENinstance *inst, int term, CKTnode **node, IFuid *name);
int CKTsetNodPm(CKTcircuit *ckt, CKTnode *node, int parm, IFvalue *value, IFvalue *selector);
int CKTaskNodQst(CKTcircuit *ckt, CKTnode *node, int parm, IFvalue *value, IFvalue *selector);
int CKTdltNod(CKTcircuit *ckt, CKTnode *node);
// Internal node / branch equation named "<base>#<suffix>" (devices' set-up).
int CKTmkVolt(CKTcircuit *ckt, CKTnode **node, IFuid base, const char *suffix);
int CKTmkCur(CKTcircuit *ckt, CKTnode **node, IFuid base, const char *suffix);
CKTnode *CKTnum2nod(CKTcircuit *ckt, int number);
// True when the circuit's devices use the equation: a terminal of an
// instance, or an equation the set-up matrix reaches. Ground always is; a
// node that no device uses (one only an analysis names) is not.
bool CKTnodeInUse(CKTcircuit *ckt, int number);
const char *CKTnodName(CKTcircuit *ckt, int number);
// Output column names: the nodes after ground in list order.
int CKTnames(CKTcircuit *ckt, int *count, IFuid **names);

// ---------------------------------------------------------------------------
// Models, instances and parameters (ckt/cktdev)
// ---------------------------------------------------------------------------

int CKTmodCrt(CKTcircuit *ckt, int type, GENmodel **model, IFuid name);
int CKTcrtElt(CKTcircuit *ckt, GENmodel *model, GENinstance **inst, IFuid name);
int CKTfndMod(CKTcircuit *ckt, int *type, GENmodel **model, IFuid name);
int CKTfndDev(CKTcircuit *ckt, int *type, GENinstance **inst, IFuid name, GENmodel *model,
              IFuid modelName);
int CKTtypelook(const char *typeName);
int CKTfndBranch(CKTcircuit *ckt, IFuid name);
int CKTparam(CKTcircuit *ckt, GENinstance *inst, int parm, IFvalue *value, IFvalue *selector);
int CKTask(CKTcircuit *ckt, GENinstance *inst, int parm, IFvalue *value, IFvalue *selector);
int CKTmodParam(CKTcircuit *ckt, GENmodel *model, int parm, IFvalue *value, IFvalue *selector);
int CKTmodAsk(CKTcircuit *ckt, GENmodel *model, int parm, IFvalue *value, IFvalue *selector);
int CKTpName(const char *keyword, IFvalue *value, CKTcircuit *ckt, int type, IFuid name,
             GENinstance **inst);
int CKTpModName(const char *keyword, IFvalue *value, CKTcircuit *ckt, int type, IFuid name,
                GENmodel **model);
int CKTdltInst(CKTcircuit *ckt, GENinstance *inst);
int CKTdltMod(CKTcircuit *ckt, GENmodel *model);
// Gives the instance index room for the given number of instances at once,
// so that reading a deck sized from its cards does not grow it step by step.
void CKTreserveInstances(CKTcircuit *ckt, std::size_t count);
// Releases the instance index; a lookup that follows makes it again from the
// model lists.
void CKTfreeInstIndex(CKTcircuit *ckt);

// ---------------------------------------------------------------------------
// Tasks, jobs, options and the run (ckt/ckttask)
// ---------------------------------------------------------------------------

int CKTnewTask(CKTcircuit *ckt, TSKtask **task, IFuid name);
// Copies the task's options into the circuit (the first step of a run).
void CKTcopyOptions(CKTcircuit *ckt, const TSKtask *task);
int CKTnewAnal(CKTcircuit *ckt, int type, IFuid name, JOB **job, TSKtask *task);
int CKTsetAnalPm(CKTcircuit *ckt, JOB *job, int parm, IFvalue *value, IFvalue *selector);
int CKTaskAnalQ(CKTcircuit *ckt, JOB *job, int parm, IFvalue *value, IFvalue *selector);
int CKTfndAnal(CKTcircuit *ckt, int *index, JOB **job, const char *name, TSKtask *task,
               IFuid taskName);
int CKTfndTask(CKTcircuit *ckt, TSKtask **task, IFuid name);
int CKTdelTask(TSKtask *task);
int CKTsetOpt(CKTcircuit *ckt, JOB *task, int opt, IFvalue *value);
int CKTacct(CKTcircuit *ckt, JOB *job, int which, IFvalue *value);
// Refuses an option's value: a warning "option <keyword> must <range>;
// <outcome>"; returns ERR_PARAMETER_VALUE.
int CKTrefuseOption(const char *keyword, const char *range, const char *outcome);
int CKTdoJob(CKTcircuit *ckt, int reset, TSKtask *task);

// Refuses the job before it solves anything: a fatal message naming the
// job and the reason; returns ERR_PARAMETER_VALUE.
int CKTrefuse(JOB *job, const char *reason);
// A node an analysis names, by its equation number, and the part it plays
// there ("output node").
struct CKTnodeRole {
    const char *role;
    int number;
};
// Refuses the job when any of the nodes is not in the circuit
// (CKTnodeInUse): the one message names every such node and its part;
// returns ERR_NOT_FOUND, or 0 when every node is in the circuit.
int CKTcheckNodes(CKTcircuit *ckt, JOB *job, std::initializer_list<CKTnodeRole> nodes);
// Refuses the job when the circuit has no voltage or current source of the
// name, as CKTcheckNodes refuses a node: the message names the source and
// its part ("input source"); returns ERR_NOT_FOUND, or 0.
int CKTcheckSource(CKTcircuit *ckt, JOB *job, const char *role, IFuid name);
// Refuses the job for a source that is not of the kind its part needs: the
// message says the name is not given, is not in the circuit, or names an
// element that is no `kind` ("voltage source"). Returns ERR_NOT_FOUND.
int CKTrefuseSource(CKTcircuit *ckt, JOB *job, const char *role, IFuid name, const char *kind);
// Refuses a sweep of more than ANAL_MAX_POINTS points; 0 otherwise.
int CKTcheckPoints(JOB *job, double points);
// The fewest points a transient of these times takes: its stop over its
// largest step (tmax, or the default one when tmax is 0, and no longer than
// the span the run writes).
double TRANleastPoints(double step, double stop, double start, double maxStep);
// Why a transient of these times takes more points than a plot holds when
// it is the span from tstart to tstop that sets its largest step (the span
// itself, or a fiftieth of it when tmax is 0): that span, the steps it
// leaves and the smallest step a run to tstop can take. "" when the run's
// points fit, or its step or tmax sets the largest step (its count of
// points then tells why).
std::string TRANspanRefusal(double step, double stop, double start, double maxStep);
// A linear sweep from start by step towards stop: how many values
// start + k*step do not pass stop (0 when start already does), a stop within
// a millionth of a step past the grid counting as on it; a start equal to
// the stop is one value, whatever the step.
double CKTsweepCount(double start, double stop, double step);
// Value k of such a sweep of count values, computed from the start and the
// index so that no rounding builds up; the last value on the grid is the
// stop exactly as given.
double CKTsweepValue(double start, double stop, double step, double k, double count);

// ---------------------------------------------------------------------------
// Set-up, temperature, load, initial conditions, output (ckt/cktsetup, ni/niinit)
// ---------------------------------------------------------------------------

int NIinit(CKTcircuit *ckt);
int NIreinit(CKTcircuit *ckt);
void NIdestroy(CKTcircuit *ckt);
// Grows the solution vectors (keeping their contents) when equations were
// added after NIreinit; call before a solve. 0 or ERR_NO_MEMORY.
int NIgrow(CKTcircuit *ckt);
int CKTsetup(CKTcircuit *ckt);
int CKTunsetup(CKTcircuit *ckt);
int CKTtemp(CKTcircuit *ckt);
int CKTload(CKTcircuit *ckt);
// A phase boundary of the statistics: the ticks counted since the last one
// become seconds of STATloadTime, STATdecompTime, STATsolveTime and
// STATreorderTime.
void CKTstatPhase(CKTcircuit *ckt);
int CKTic(CKTcircuit *ckt);
// Fills v (CKTvecSize + 1 entries) with a guess of the first time point of a
// transient from initial conditions: each node that independent voltage
// sources tie to ground (a chain of them included) at the sum of their
// present values, every other equation at the value it starts from (its
// initial condition or nodeset, else 0). 0 or ERR_NO_MEMORY.
int CKTicGuess(CKTcircuit *ckt, double *v);
void CKTdump(CKTcircuit *ckt, double ref, IFplot plot);
// Rotate the state vectors by pointer: the one at CKTmaxOrder + 1 becomes
// vector 0, every other moves up one (transient steps and sweep points).
void CKTrotateStates(CKTcircuit *ckt);
// Copy state vector `from` into state vector `to` (CKTnumStates doubles).
void CKTcopyState(CKTcircuit *ckt, int from, int to);

// ---------------------------------------------------------------------------
// Newton iteration and the operating point (ni/niiter, ckt/cktop)
// ---------------------------------------------------------------------------

// When NIiter searches its pivots: where its stages and the matrix ask for
// it, or anew at every iteration, as the matrix of the iteration before may
// hold pivots that its gains have made tiny (the operating point's retry
// with adaptive source steps).
enum NIpivots : int { NI_PIVOT_AS_NEEDED, NI_PIVOT_EACH_ITERATION };

// Where the second iteration of a first time point starts: from the first
// iteration's solution, or, for a start from initial conditions, from the
// guess of CKTicGuess. The first iteration then only loads, so that the
// devices take their history from their initial state, and is not solved:
// a state far from the point's answer (a junction held 5 V forward by the
// initial conditions) linearised there gives a solution from which Newton
// creeps by a thermal voltage an iteration.
enum NIstart : int { NI_START_SOLVED, NI_START_GUESSED };

// A conductance from every node to a voltage of its own, added to the
// node's row at each load (a node without a diagonal element is left
// alone): the operating point's relaxation ties each node to its last
// solved voltage. The voltages are indexed by equation number.
struct NIanchor {
    double conductance;
    const double *voltages;
};

// How one Newton solve runs, a field per mode; the defaults make the plain
// solve. The operating point's fall-backs and the transient's first point
// ask for the others, for one call at a time. The stage the iteration
// starts in is not one of them: it is the circuit's CKTmode, which the
// devices read and the iteration itself moves on.
struct NImodes {
    NIpivots pivots = NI_PIVOT_AS_NEEDED;
    NIstart start = NI_START_SOLVED;
    const NIanchor *anchor = nullptr; // none: the nodes are not tied
    // Added to every diagonal element at each factorisation: raised only by
    // gmin stepping.
    double diagGmin = 0;
    // Independent sources at this fraction of their values: lowered only by
    // source stepping. The sources read it during the load as CKTsrcFact.
    double srcFact = 1;
    // Junctions start from the critical voltage of their own temperature
    // and size (the operating point's last resort); read during the load as
    // CKTownVcrit.
    bool ownVcrit = false;
};

// Newton iteration to convergence, at most maxIter iterations, in the
// modes given. The circuit's CKTsrcFact and CKTownVcrit are the modes' for
// the length of the call and are put back as they were after it.
int NIiter(CKTcircuit *ckt, int maxIter, const NImodes &modes = {});
int NIconvTest(CKTcircuit *ckt);
int CKTconvTest(CKTcircuit *ckt);
// The operating point with its fall-backs; when every way fails, the stop
// note says so and names the node or device whose convergence failed last.
int CKTop(CKTcircuit *ckt, int firstMode, int continueMode, int maxIter);
int DCop(CKTcircuit *ckt, int restart);
int DCOsetParm(CKTcircuit *ckt, JOB *job, int which, IFvalue *value);
int DCOaskQuest(CKTcircuit *ckt, JOB *job, int which, IFvalue *value);
// A new text describing a convergence failure, or NULL.
char *CKTtrouble(CKTcircuit *ckt, const char *message);
// Notes in the circuit where a failing analysis stopped, for the user to
// find the place: "<analysis> stopped at <place> <at>, last step <step>".
void CKTnoteStop(CKTcircuit *ckt, const char *analysis, const char *place, double at, double step);
// Adds to the note the node or the device whose convergence failed last,
// when the circuit records one: ": trouble with node "x"", or the element
// whose load failed with its reason: ": b1: 1000 out of range for exp".
void CKTnoteTrouble(CKTcircuit *ckt);
// The circuit's last note (empty text when none), which it forgets. The
// note's failedCode is the code of the load failure it names (0 when it
// names none): the run's code is then no reason of its own, the note says
// why.
CKTstopNote CKTtakeStopNote(CKTcircuit *ckt);
// An element's load failed with code for the reason why: the element
// becomes the trouble element, named with its reason.
void CKTnoteFailure(CKTcircuit *ckt, GENinstance *elt, int code, const char *why);
// The element loaded again: when its last load was the recorded failure,
// the circuit forgets it.
void CKTclearFailure(CKTcircuit *ckt, GENinstance *elt);

// ---------------------------------------------------------------------------
// Integration, truncation error, breakpoints and accepting a time point
// (ni/nicomcof, ni/niinteg, ckt/cktterr, ckt/ckttrunc, ckt/cktbreak, ckt/cktaccept)
// ---------------------------------------------------------------------------

int NIcomCof(CKTcircuit *ckt);
int NIintegrate(CKTcircuit *ckt, double *geq, double *ceq, double cap, int qcap);
// NIintegrate of count charges at once (state slots qcaps, capacitances
// caps), into geq[i] and ceq[i]: the same results as one call each.
int NIintegrateMany(CKTcircuit *ckt, const int *qcaps, const double *caps, int count, double *geq,
                    double *ceq);
// Lowers proposal->step to the step the truncation error of the charge in
// state slot qcap allows, naming the charge when it does.
void CKTterr(int qcap, CKTcircuit *ckt, CKTstepProposal *proposal);
// CKTterr of many charges at once (state slots qcaps[0..count-1]), with the
// same result as one call each, in less time.
void CKTterrMany(CKTcircuit *ckt, const int *qcaps, int count, CKTstepProposal *proposal);
// Charges gathered for CKTterrMany, so that a device can hand over its
// instances' charges one by one and still have them estimated many at a
// time: CKTterrAdd each state slot, then CKTterrFlush once at the end.
struct CKTterrBatch {
    CKTcircuit *ckt;
    CKTstepProposal *proposal;
    int count;
    int qcaps[256];
};
void CKTterrBegin(CKTterrBatch *batch, CKTcircuit *ckt, CKTstepProposal *proposal);
void CKTterrFlush(CKTterrBatch *batch);
// Inline: the devices call it once a charge.
inline void CKTterrAdd(CKTterrBatch *batch, int qcap)
{
    batch->qcaps[batch->count++] = qcap;
    if (batch->count == int(sizeof batch->qcaps / sizeof batch->qcaps[0])) CKTterrFlush(batch);
}
// The next step from the truncation errors of every device type, at most
// double *timeStep; *limit, when given, gets the step with what lowered it.
int CKTtrunc(CKTcircuit *ckt, double *timeStep, CKTstepProposal *limit = nullptr);
// The instance that lowered a proposal of CKTtrunc: the one it names, else
// the owner of the charge it names; null when none did, or the type that
// did has no instance owning that charge.
GENinstance *CKTtruncCulprit(const CKTcircuit *ckt, const CKTstepProposal &limit);
int CKTsetBreak(CKTcircuit *ckt, double time);
int CKTclrBreak(CKTcircuit *ckt);
// Frees the breakpoint table's allocation and leaves no table.
void CKTfreeBreaks(CKTcircuit *ckt);
int CKTaccept(CKTcircuit *ckt);
