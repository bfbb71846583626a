// Test front end: records the engine's messages and output runs in memory and
// builds circuits through the simulator descriptor as the netlist reader would.
#include "testfe.h"

#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "cpdefs.h"
#include "simutil.h"

namespace testfe {

// Connects tests to the engine in both directions. The engine calls back through one static table,
// and those callbacks put messages, output runs and clock reads into the shared recorder, which
// tests then inspect. TestCircuit goes the other way: it calls the engine's descriptor to create
// nodes, models, instances and jobs, leaving result codes in lastCode. Interned names and the node
// table are shared by the whole file, so the code counts on one circuit at a time. install()
// clears the recorder; constructing a TestCircuit does not.
Recorder rec;

// Interned names live for the whole test program, as the front end's do.
static std::map<std::string, std::unique_ptr<char[]>> names;
// Filled from two sides: by newUid when a node is named, and by TestCircuit::node. The entries
// point into a circuit, so its destructor and install() empty the table; otherwise a later circuit
// would get an earlier one's node for the same name.
static std::map<std::string, IFnode> nodeTable;

IFuid uid(const std::string &t)
{
    auto it = names.find(t);
    if (it == names.end()) {
        // Each text gets its own heap block, so the pointer handed out stays put while the map
        // grows. The + 1 carries the terminating zero along: "out" takes 4 bytes.
        auto buf = std::make_unique<char[]>(t.size() + 1);
        std::memcpy(buf.get(), t.c_str(), t.size() + 1);
        it = names.emplace(t, std::move(buf)).first;
    }
    return it->second.get();
}

// ---------------------------------------------------------------------------
// The callback table
// ---------------------------------------------------------------------------

static int newUid(CKTcircuit *, IFuid *newUid, IFuid oldUid, const char *suffix, int kind,
                  IFnode *node)
{
    // An old name and the suffix are joined with "#": "q1" and "base" give "q1#base". Without an
    // old name the suffix stands alone.
    std::string t = oldUid ? std::string(oldUid) + "#" + suffix : std::string(suffix);
    switch (kind) {
    case UIDKIND_ANALYSIS:
    case UIDKIND_TASK:
    case UIDKIND_INSTANCE:
    case UIDKIND_MODEL:
    case UIDKIND_OTHER: *newUid = uid(t); return 0;
    case UIDKIND_NODE: {
        *newUid = uid(t);
        auto it = nodeTable.find(t);
        // A known name overwrites the caller's *node with the recorded node; a new name records
        // the caller's. With a null node the table is left as it is.
        if (it != nodeTable.end()) {
            if (node) *node = it->second;
        } else if (node) {
            nodeTable[t] = *node;
        }
        return 0;
    }
    default: return ERR_BAD_PARAMETER;
    }
}

static int delUid(CKTcircuit *, IFuid, int kind)
{
    return kind == UIDKIND_NODE || kind == UIDKIND_OTHER || kind <= UIDKIND_MODEL
               ? 0
               : ERR_BAD_PARAMETER;
}

static int pauseTest()
{
    if (rec.pauseCountdown < 0) return 0;
    // The comparison comes before the decrement, so a countdown of 2 answers 0, 0, 1. That last
    // answer leaves the counter at -1, which makes later calls return 0: the pause is asked for
    // once.
    return rec.pauseCountdown-- == 0;
}

static double clock()
{
    rec.clockReads++;
    return rec.stepClock ? rec.clockReads : seconds();
}

static void error(int flags, const char *format, IFuid *uids)
{
    std::string t;
    int next = 0;
    for (const char *p = format; *p; p++) {
        // Only "%s" is filled in, and each one uses up the next uid, so the array needs as many
        // entries as the format has placeholders. The look back at p[-1] leaves "%%s" in the text
        // unchanged and uses no uid.
        if (p[0] == '%' && p[1] == 's' && (p == format || p[-1] != '%')) {
            const char *u = uids ? uids[next++] : nullptr;
            t += u ? u : "(null)";
            p++;
        } else {
            t += *p;
        }
    }
    rec.messages.push_back({flags, t});
}

static int beginPlot(CKTcircuit *, JOB *, IFuid runName, IFuid refName, int refType, int numNames,
                     IFuid *colNames, int dataType, IFplot *plot)
{
    // Returns before anything is recorded, so neither the list of runs nor the caller's handle
    // changes.
    if (rec.beginPlotError) return rec.beginPlotError;
    Plot p;
    p.name = runName ? runName : "";
    p.hasRef = refName != nullptr;
    p.refName = refName ? refName : "";
    p.refType = refType;
    p.dataType = dataType;
    for (int i = 0; i < numNames; i++)
        p.columns.push_back(colNames[i] ? colNames[i] : "");
    rec.plots.push_back(p);
    // The handle is the run's index plus one, so that no handle is NULL.
    *plot = reinterpret_cast<IFplot>(static_cast<std::intptr_t>(rec.plots.size()));
    return 0;
}

static Plot &plotOf(IFplot plot)
{
    // Reverses the numbering of beginPlot: handle 1 is plots[0]. A null handle wraps round to a
    // huge index, and at() throws. The reference holds only until the next beginPlot, whose
    // push_back may move the runs.
    return rec.plots.at(static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(plot)) - 1);
}

static int data(IFplot plot, IFvalue *ref, IFvalue *values)
{
    Plot &p = plotOf(plot);
    // The type given at beginPlot decides which member of the values is read and whether the point
    // goes to crows or rows; refs grows by one either way. ref must not be null, even for a run
    // without a named reference.
    if (p.dataType == PARM_COMPLEX) {
        p.refs.push_back(ref->cValue.real);
        p.crows.emplace_back(values->v.vec.cVec, values->v.vec.cVec + values->v.numValue);
    } else {
        p.refs.push_back(ref->rValue);
        p.rows.emplace_back(values->v.vec.rVec, values->v.vec.rVec + values->v.numValue);
    }
    return 0;
}

static int endPlot(IFplot plot)
{
    plotOf(plot).ended = true;
    return 0;
}

static int attributes(IFplot plot, IFuid column, int attribute, IFvalue *)
{
    if (attribute != SCALE_LINEAR && attribute != SCALE_LOG) return ERR_UNSUPPORTED;
    plotOf(plot).scales[column ? column : ""] = attribute;
    return 0;
}

// From here to endDomain the callbacks report success and record nothing. This one also leaves the
// caller's plot handle unset.
static int wBeginPlot(CKTcircuit *, JOB *, IFuid, IFuid, int, int, IFuid *, int, IFplot *)
{
    return 0;
}
static int wReference(IFplot, IFvalue *, void **)
{
    return 0;
}
static int wData(IFplot, int, IFvalue *, void *)
{
    return 0;
}
static int wEnd(IFplot)
{
    return 0;
}
static int beginDomain(IFplot, IFuid, int, IFvalue *)
{
    return 0;
}
static int endDomain(IFplot)
{
    return 0;
}

// Filled by position, so the order must follow the fields of IFfrontEnd: endPlot stands after wEnd
// although it is defined earlier.
static IFfrontEnd table = {newUid,    delUid,  pauseTest,   clock,      error,
                           beginPlot, data,    wBeginPlot,  wReference, wData,
                           wEnd,      endPlot, beginDomain, endDomain,  attributes};

// The engine's listing goes to the command layer's listing stream, as in
// the program, so that a test can capture it.
static const IFservices services = {cp_outstream, nullptr};

// Hands the engine the listing stream, installs the devices and binds the
// engine to the test front end.
static void bind(IFsimulator **sim)
{
    SPservices = &services;
    SIMinit(&table, sim);
}

void install()
{
    IFsimulator *sim;
    bind(&sim);
    init_time();
    // Cleared after binding, so that messages and clock reads made during initialisation do not
    // count in a test. Interned names are kept.
    rec = Recorder();
    nodeTable.clear();
}

int countMessages(const std::string &part)
{
    int n = 0;
    for (const Message &m : rec.messages)
        if (m.text.find(part) != std::string::npos) n++;
    return n;
}

bool allPlotsEnded()
{
    // With no runs recorded the answer is true, so it does not show by itself that there was
    // output.
    for (const Plot &p : rec.plots)
        if (!p.ended) return false;
    return true;
}

int Plot::column(const std::string &col) const
{
    for (std::size_t i = 0; i < columns.size(); i++)
        if (columns[i] == col) return static_cast<int>(i);
    return -1;
}

double Plot::at(std::size_t i, const std::string &col) const
{
    int c = column(col);
    // An unknown column or a point past the end gives NaN, which compares unequal to every number.
    // Complex runs do too, since their points are in crows.
    if (c < 0 || i >= rows.size()) return std::nan("");
    return rows[i][static_cast<std::size_t>(c)];
}

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

IFvalue real(double x)
{
    IFvalue v{};
    v.rValue = x;
    return v;
}

IFvalue integer(int n)
{
    IFvalue v{};
    v.iValue = n;
    return v;
}

IFvalue name(const std::string &t)
{
    IFvalue v{};
    v.uValue = uid(t);
    return v;
}

IFvalue text(const char *s)
{
    IFvalue v{};
    // The characters are not copied, so s must outlive the uses of the value.
    v.sValue = const_cast<char *>(s);
    return v;
}

// ---------------------------------------------------------------------------
// Circuit builder
// ---------------------------------------------------------------------------

TestCircuit::TestCircuit()
{
    bind(&sim);
    lastCode = sim->newCircuit(&ckt);
    sim->newTask(ckt, &task, uid("task"));
}

TestCircuit::~TestCircuit()
{
    sim->deleteTask(task);
    sim->deleteCircuit(ckt);
    nodeTable.clear();
}

CKTnode *TestCircuit::node(const std::string &nodeName)
{
    CKTnode *n = nullptr;
    // Ground is asked of the engine on each call. Other names are created once and then found in
    // the table, which is how two instances naming the same node become connected. A hit leaves
    // lastCode alone.
    if (nodeName == "0") {
        lastCode = sim->groundNode(ckt, &n, uid("0"));
        return n;
    }
    auto it = nodeTable.find(nodeName);
    if (it != nodeTable.end()) return it->second;
    lastCode = sim->newNode(ckt, &n, uid(nodeName));
    nodeTable[nodeName] = n;
    return n;
}

static int typeOf(const char *typeName)
{
    return CKTtypelook(typeName);
}

GENmodel *TestCircuit::model(const char *typeName, const std::string &modelName,
                             const std::vector<std::pair<std::string, IFvalue>> &params)
{
    int type = typeOf(typeName);
    GENmodel *m = nullptr;
    lastCode = sim->newModel(ckt, type, &m, uid(modelName));
    // The pair is copied because the engine takes a non-const address. A failing parameter does
    // not stop the later ones, and the last failing code is the one kept.
    for (auto [kw, value] : params) {
        int code = CKTpModName(kw.c_str(), &value, ckt, type, uid(modelName), &m);
        if (code) lastCode = code;
    }
    return m;
}

GENinstance *TestCircuit::add(const char *typeName, const std::string &instName,
                              const std::vector<std::string> &nodes,
                              const std::vector<std::pair<std::string, IFvalue>> &params,
                              const std::string &modelName)
{
    int type = typeOf(typeName);
    if (type < 0) {
        lastCode = ERR_NO_DEVICE;
        return nullptr;
    }
    // Instances added without a model name share one model per type: "Isource" uses
    // "default_Isource", made by the first add() and found by later ones.
    std::string mname = modelName.empty() ? std::string("default_") + typeName : modelName;
    GENmodel *m = nullptr;
    if (sim->findModel(ckt, &type, &m, uid(mname)) != 0) m = model(typeName, mname);
    GENinstance *inst = nullptr;
    lastCode = sim->newInstance(ckt, m, &inst, uid(instName));
    if (lastCode) return inst;
    for (std::size_t i = 0; i < nodes.size(); i++) {
        // Terminals count from 1, so nodes[0] is bound to terminal 1.
        int code = sim->bindNode(ckt, inst, static_cast<int>(i) + 1, node(nodes[i]));
        if (code) lastCode = code;
    }
    for (auto [kw, value] : params) {
        int code = CKTpName(kw.c_str(), &value, ckt, type, uid(instName), &inst);
        if (code) lastCode = code;
    }
    return inst;
}

static const IFparm *findRow(const IFparm *table, int count, const std::string &keyword)
{
    for (int i = 0; i < count; i++)
        if (keyword == table[i].keyword) return &table[i];
    return nullptr;
}

int TestCircuit::option(const std::string &keyword, IFvalue value)
{
    const IFanalysis *opt = sim->analyses[0];
    const IFparm *row = findRow(opt->analysisParms, opt->numParms, keyword);
    // Options are handled as analysis type 0. The keyword is looked up first, so an unknown one
    // creates no job.
    if (row == nullptr) return lastCode = ERR_BAD_PARAMETER;
    JOB *job = nullptr;
    sim->newAnalysis(ckt, 0, uid("options"), &job, task);
    return lastCode = sim->setAnalysisParm(ckt, job, row->id, &value, nullptr);
}

int analysisType(const char *analName)
{
    for (int i = 0; i < ANALmaxnum; i++)
        if (analInfo[i] && std::strcmp(analInfo[i]->public_.name, analName) == 0) return i;
    return -1;
}

JOB *TestCircuit::analysis(const char *analName, const std::string &jobName,
                           const std::vector<std::pair<std::string, IFvalue>> &params)
{
    int type = analysisType(analName);
    if (type < 0) {
        lastCode = ERR_NO_ANALYSIS;
        return nullptr;
    }
    JOB *job = nullptr;
    lastCode = sim->newAnalysis(ckt, type, uid(jobName), &job, task);
    // Without a job the result is null. A bad parameter further down still returns the job, with
    // the error in lastCode.
    if (lastCode) return nullptr;
    const IFanalysis *an = sim->analyses[type];
    for (auto [kw, value] : params) {
        const IFparm *row = findRow(an->analysisParms, an->numParms, kw);
        int code =
            row ? sim->setAnalysisParm(ckt, job, row->id, &value, nullptr) : ERR_BAD_PARAMETER;
        if (code) lastCode = code;
    }
    return job;
}

int TestCircuit::setNodeset(const std::string &nodeName, double v)
{
    IFvalue value = real(v);
    // node() creates a node that does not exist yet and may set lastCode itself; the assignment
    // here comes last and keeps the result of setNodeParm.
    return lastCode = sim->setNodeParm(ckt, node(nodeName), 1, &value, nullptr);
}

int TestCircuit::setIc(const std::string &nodeName, double v)
{
    IFvalue value = real(v);
    return lastCode = sim->setNodeParm(ckt, node(nodeName), 2, &value, nullptr);
}

int TestCircuit::run(int reset)
{
    // The code is only returned; lastCode keeps its earlier value.
    return sim->doAnalyses(ckt, reset, task);
}

} // namespace testfe
