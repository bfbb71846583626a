// The options analysis: the task's own job (type 0), whose parameters are the
// options of a run and the statistics it keeps.
#include <array>
#include <climits>
#include <cstddef>
#include <cstring>

#include "ckt.h"
#include "devframe.h"
#include "frontend.h"

// ---------------------------------------------------------------------------
// Ranges
// ---------------------------------------------------------------------------

// The values a settable real or integer option takes, and the words that
// finish "option <keyword> must ..." when one is given outside them.
struct OPTrange {
    bool (*fits)(double value);
    const char *text;
};

// A conductance or a tolerance below 0 cannot be meant (a negative gmin
// makes every junction a negative conductance; a negative tolerance is
// never met), nor a negative smallest distance between breakpoints (a
// transient ends within it of its stop), nor a relative tolerance of 0 or
// above 1, nor a truncation factor of 0, which admits no time step. The
// pivots' thresholds take what the sparse package honours: it replaces a
// negative absolute one, and a relative one of 0 or above 1, by the one it
// had, without a word. A large value is taken: no bound tells a large value
// that is meant from one that is not. Every test but anyValue's is false
// for NaN.
static constexpr OPTrange notNegative = {[](double v) { return v >= 0; }, "not be negative"};
static constexpr OPTrange positive = {[](double v) { return v > 0; }, "lie above 0"};
static constexpr OPTrange aboveZeroUpToOne = {[](double v) { return v > 0 && v <= 1; },
                                              "lie above 0 and not above 1"};
// The circuit holds state vectors for orders up to CKT_MAX_ORDER only, and
// the transient's error estimate reads vectors 0 to 3, which exist from a
// highest order of 2 on.
static constexpr OPTrange integrationOrder = {[](double v) { return v >= 2 && v <= CKT_MAX_ORDER; },
                                              "lie between 2 and 6"};
static_assert(CKT_MAX_ORDER == 6, "the order's range says 6");
// Temperatures, iteration and step counts and the MOSFET defaults are taken
// as given.
static constexpr OPTrange anyValue = {[](double) { return true; }, nullptr};

// ---------------------------------------------------------------------------
// The rows
// ---------------------------------------------------------------------------

// One row per option, in the order of the options table: the keyword row
// the front end reads (keyword, id, data type, description), the range of a
// settable real or integer, and how the value goes into the task (nullptr:
// the row cannot be set). A second keyword for the same option is a row of
// its own with the same id and no store; the setter takes the first row of
// an id that stores.
struct OPTrow {
    IFparm parm;
    const OPTrange *range = nullptr;
    int (*store)(TSKtask *task, const IFvalue *value) = nullptr;
};

static constexpr int FLAG_SET = PARM_FLAG | PARM_SET;
static constexpr int REAL_SET = PARM_REAL | PARM_SET;
static constexpr int INT_SET = PARM_INTEGER | PARM_SET;
static constexpr int INT_ASK = PARM_INTEGER | PARM_ASK;
static constexpr int REAL_ASK = PARM_REAL | PARM_ASK;

// A row whose store is one statement on the task t and the value v.
#define OPT_STORED(keyword, id, type, range, description, statement)                               \
    {                                                                                              \
        {keyword, id, type, description}, range, [](TSKtask *t, const IFvalue *v) {                \
            statement;                                                                             \
            return 0;                                                                              \
        }                                                                                          \
    }
// A real stored as given, within its range.
#define OPT_REAL(keyword, id, field, range, description)                                           \
    OPT_STORED(keyword, id, REAL_SET, &range, description, t->TSKopt.field = v->rValue)
// A temperature given in degrees Celsius, kept in kelvin; it can be asked.
#define OPT_CELSIUS(keyword, id, field, description)                                               \
    OPT_STORED(keyword, id, PARM_REAL | PARM_ASK | PARM_SET, &anyValue, description,               \
               t->TSKopt.field = v->rValue + 273.15)
// An integer stored as given, within its range.
#define OPT_INT(keyword, id, field, range, description)                                            \
    OPT_STORED(keyword, id, INT_SET, &range, description, t->TSKopt.field = v->iValue)
// A flag: bit 0 of the value.
#define OPT_FLAG(keyword, id, field, description)                                                  \
    OPT_STORED(keyword, id, FLAG_SET, nullptr, description, t->TSKopt.field = v->iValue & 1)

// "method": 1 when the text begins with "trap", 2 when it is "gear".
static int storeMethod(TSKtask *task, const IFvalue *value)
{
    if (value->sValue && std::strncmp(value->sValue, "trap", 4) == 0)
        task->TSKopt.integrateMethod = METHOD_TRAPEZOIDAL;
    else if (value->sValue && std::strcmp(value->sValue, "gear") == 0)
        task->TSKopt.integrateMethod = METHOD_GEAR;
    else
        return ERR_BAD_METHOD;
    return 0;
}

// itl3 and itl5 are taken and have no effect.
static int storeNothing(TSKtask *, const IFvalue *)
{
    return 0;
}

static constexpr OPTrow OPTrows[] = {
    OPT_FLAG("noopiter", 39, noOpIter, "Go directly to gmin stepping"),
    OPT_REAL("gmin", 1, gmin, notNegative, "Minimum conductance"),
    OPT_REAL("reltol", 2, reltol, aboveZeroUpToOne, "Relative error tolerence"),
    OPT_REAL("abstol", 3, abstol, notNegative, "Absolute error tolerence"),
    OPT_REAL("vntol", 4, voltTol, notNegative, "Voltage error tolerence"),
    OPT_REAL("trtol", 5, trtol, positive, "Truncation error overestimation factor"),
    OPT_REAL("chgtol", 6, chgtol, notNegative, "Charge error tolerence"),
    OPT_REAL("pivtol", 7, pivotAbsTol, notNegative, "Minimum acceptable pivot"),
    OPT_REAL("pivrel", 8, pivotRelTol, aboveZeroUpToOne, "Minimum acceptable ratio of pivot"),
    OPT_CELSIUS("tnom", 9, nomTemp, "Nominal temperature"),
    OPT_CELSIUS("temp", 33, temp, "Operating temperature"),
    OPT_INT("itl1", 10, dcMaxIter, anyValue, "DC iteration limit"),
    OPT_INT("itl2", 11, dcTrcvMaxIter, anyValue, "DC transfer curve iteration limit"),
    {{"itl3", 12, PARM_INTEGER, "Lower transient iteration limit"}, nullptr, storeNothing},
    OPT_INT("itl4", 13, tranMaxIter, anyValue, "Upper transient iteration limit"),
    {{"itl5", 14, PARM_INTEGER, "Total transient iteration limit"}, nullptr, storeNothing},
    OPT_INT("itl6", 36, numSrcSteps, anyValue, "number of source steps"),
    {{"srcsteps", 36, INT_SET, "number of source steps"}},
    OPT_INT("gminsteps", 37, numGminSteps, anyValue, "number of Gmin steps"),
    {{"acct", 0, PARM_FLAG, "Print accounting"}},
    {{"list", 0, PARM_FLAG, "Print a listing"}},
    {{"nomod", 0, PARM_FLAG, "Don't print a model summary"}},
    {{"nopage", 0, PARM_FLAG, "Don't insert page breaks"}},
    {{"node", 0, PARM_FLAG, "Print a node connection summary"}},
    {{"opts", 0, PARM_FLAG, "Print a list of the options"}},
    OPT_FLAG("oldlimit", 34, fixLimit, "use ZIROV2 MOSfet limiting"),
    {{"numdgt", 0, PARM_INTEGER, "Set number of digits printed"}},
    {{"cptime", 0, PARM_REAL, "Total cpu time in seconds"}},
    {{"limtim", 0, PARM_INTEGER, "Time to reserve for output"}},
    {{"limpts", 0, PARM_INTEGER, "Maximum points per analysis"}},
    {{"lvlcod", 0, PARM_INTEGER, "Generate machine code"}},
    {{"lvltim", 0, PARM_INTEGER, "Type of timestep control"}},
    {{"method", 42, PARM_STRING | PARM_SET, "Integration method"}, nullptr, storeMethod},
    OPT_INT("maxord", 20, maxOrder, integrationOrder, "Maximum integration order"),
    OPT_REAL("defl", 15, defaultMosL, anyValue, "Default MOSfet length"),
    OPT_REAL("defw", 16, defaultMosW, anyValue, "Default MOSfet width"),
    // 0 lets the transient derive the distance from its largest step or its
    // span (deriveMinBreak); a distance that swallows a transient's whole
    // span is refused there.
    OPT_REAL("minbreak", 38, minBreak, notNegative, "Minimum time between breakpoints"),
    OPT_REAL("defad", 17, defaultMosAD, anyValue, "Default MOSfet area of drain"),
    OPT_REAL("defas", 18, defaultMosAS, anyValue, "Default MOSfet area of source"),
    OPT_INT("bypass", 19, bypass, anyValue, "Allow bypass of unchanging elements"),
    {{"totiter", 21, INT_ASK, "Total iterations"}},
    {{"traniter", 22, INT_ASK, "Transient iterations"}},
    {{"equations", 40, INT_ASK, "Circuit Equations"}},
    {{"tranpoints", 23, INT_ASK, "Transient timepoints"}},
    {{"accept", 24, INT_ASK, "Accepted timepoints"}},
    {{"rejected", 25, INT_ASK, "Rejected timepoints"}},
    {{"time", 26, REAL_ASK, "Total Analysis Time"}},
    {{"trantime", 27, REAL_ASK, "Transient time"}},
    {{"reordertime", 41, REAL_ASK, "matrix reordering time"}},
    {{"lutime", 29, REAL_ASK, "L-U decomposition time"}},
    {{"solvetime", 30, REAL_ASK, "Matrix solve time"}},
    {{"tranlutime", 31, REAL_ASK, "transient L-U decomp time"}},
    {{"transolvetime", 32, REAL_ASK, "Transient solve time"}},
    {{"trancuriters", 35, INT_ASK, "Transient iters per point"}},
    {{"loadtime", 28, REAL_ASK, "Load time"}},
    OPT_FLAG("trytocompact", 43, tryToCompact, "Try compaction for LTRA lines"),
    OPT_FLAG("badmos3", 44, badMos3, "use old mos3 model (discontinuous with respect to kappa)"),
    OPT_FLAG("keepopinfo", 45, keepOpInfo, "Record operating point for each small-signal analysis"),
};

#undef OPT_STORED
#undef OPT_REAL
#undef OPT_CELSIUS
#undef OPT_INT
#undef OPT_FLAG

// The first row of the id that stores a value, or nullptr.
static constexpr const OPTrow *storingRow(int id)
{
    for (const OPTrow &r : OPTrows)
        if (r.store && r.parm.id == id) return &r;
    return nullptr;
}

// Whether every row the front end may set reaches a store under its id
// (its own, or that of an earlier row of the same id), no row that stores
// is hidden by an earlier one of its id, and every settable real or integer
// row that stores names its range.
static constexpr bool rowsComplete()
{
    for (const OPTrow &r : OPTrows) {
        if ((r.parm.dataType & PARM_SET) && !storingRow(r.parm.id)) return false;
        if (r.store && storingRow(r.parm.id) != &r) return false;
        bool ranged = r.parm.dataType & (PARM_REAL | PARM_INTEGER);
        if ((r.parm.dataType & PARM_SET) && r.store && ranged && !r.range) return false;
    }
    return true;
}
static_assert(rowsComplete(), "an option row lacks its store or its range, or shares its id");

// The keyword table the front end reads: the rows' keyword rows, in order.
static constexpr auto keywordRows()
{
    std::array<IFparm, std::size(OPTrows)> table{};
    for (std::size_t i = 0; i < table.size(); i++)
        table[i] = OPTrows[i].parm;
    return table;
}
static std::array<IFparm, std::size(OPTrows)> OPTtbl = keywordRows();

// ---------------------------------------------------------------------------
// Setting and asking
// ---------------------------------------------------------------------------

int CKTrefuseOption(const char *keyword, const char *range, const char *outcome)
{
    IFuid names[3] = {const_cast<char *>(keyword), const_cast<char *>(range),
                      const_cast<char *>(outcome)};
    SPfrontEnd->IFerror(SEVERITY_WARNING, "option %s must %s; %s", names);
    return ERR_PARAMETER_VALUE;
}

int CKTsetOpt(CKTcircuit *ckt, JOB *anal, int opt, IFvalue *val)
{
    // The options job is the first member of its task.
    TSKtask *task = reinterpret_cast<TSKtask *>(anal);
    const OPTrow *row = storingRow(opt);
    // An id of no settable row is a bad parameter: answering it with the
    // code of a pause would make a caller take a failure for a paused run.
    if (!row) return ERR_BAD_PARAMETER;
    // A value that cannot be meant is refused, and the task keeps the value
    // it had.
    if (row->range) {
        double value = row->parm.dataType & PARM_REAL ? val->rValue : val->iValue;
        if (!row->range->fits(value))
            return CKTrefuseOption(row->parm.keyword, row->range->text, "it keeps its value");
    }
    return row->store(task, val);
}

static int countValue(long n)
{
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

int CKTacct(CKTcircuit *ckt, JOB *anal, int which, IFvalue *val)
{
    const STATistics *s = ckt->CKTstat;
    switch (which) {
    case 21: val->iValue = countValue(s->STATnumIter); break;
    case 22: val->iValue = countValue(s->STATtranIter); break;
    case 40: val->iValue = ckt->CKTmaxEqNum; break;
    case 23: val->iValue = countValue(s->STATtimePts); break;
    case 24: val->iValue = countValue(s->STATaccepted); break;
    case 25: val->iValue = countValue(s->STATrejected); break;
    case 26: val->rValue = s->STATtotAnalTime; break;
    case 27: val->rValue = s->STATtranTime; break;
    case 41: val->rValue = s->STATreorderTime; break;
    case 29: val->rValue = s->STATdecompTime; break;
    case 30: val->rValue = s->STATsolveTime; break;
    case 31: val->rValue = s->STATtranDecompTime; break;
    case 32: val->rValue = s->STATtranSolveTime; break;
    case 35: val->iValue = countValue(s->STATnumIter - s->STAToldIter); break;
    case 28: val->rValue = s->STATloadTime; break;
    case 9: val->rValue = ckt->CKTopt.nomTemp - 273.15; break;
    case 33: val->rValue = ckt->CKTopt.temp - 273.15; break;
    default: return ERR_BAD_PARAMETER; // as in CKTsetOpt: never the pause code
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The analysis
// ---------------------------------------------------------------------------

static ZIROVanalysis OPTinfo = {
    .public_ = {"options", "Task option selection", static_cast<int>(OPTtbl.size()), OPTtbl.data()},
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
