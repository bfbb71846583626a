// Circuit fixture for the analysis and device tests: builds circuits through
// the engine's database calls and captures every output run in memory.
#include "simbench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace simtest {

namespace {

Bench *current = nullptr;

IFfrontEnd benchFrontEnd = {
    Bench::newUid, Bench::delUid, Bench::pauseTest, Bench::secondsNow, Bench::error,
    Bench::beginPlot, Bench::data, nullptr, nullptr, nullptr, nullptr, Bench::endPlot,
    nullptr, nullptr, Bench::attributes,
};

int analysisType(const char *name)
{
    for (int i = 0; i < ANALmaxnum; i++)
        if (analInfo[i] && std::strcmp(analInfo[i]->public_.name, name) == 0)
            return i;
    return -1;
}

const IFparm *findParm(const IFparm *table, int count, const char *keyword)
{
    for (int i = 0; i < count; i++)
        if (std::strcmp(table[i].keyword, keyword) == 0)
            return &table[i];
    return nullptr;
}

const IFparm *analysisParm(JOB *job, const char *keyword)
{
    const IFanalysis &a = analInfo[job->JOBtype]->public_;
    return findParm(a.analysisParms, a.numParms, keyword);
}

} // namespace

int typeOf(const char *name) { return CKTtypelook(name); }

// ------------------------------------------------------------------ runs

int OutRun::column(const std::string &col) const
{
    for (size_t i = 0; i < columns.size(); i++)
        if (columns[i] == col)
            return static_cast<int>(i);
    return -1;
}

std::complex<double> OutRun::at(size_t i, const std::string &col) const
{
    int c = column(col);
    if (c < 0 || i >= points.size())
        return std::complex<double>(std::nan(""), std::nan(""));
    return points[i][static_cast<size_t>(c)];
}

// ----------------------------------------------------------------- bench

Bench::Bench()
{
    current = this;
    SPfrontEnd = &benchFrontEnd;
    CONSTKoverQ = 8.617086918058125e-05;
    CONSTroot2 = std::sqrt(2.0);
    CONSTvt0 = 0.02586418638455146;
    CONSTe = std::exp(1.0);
    listing_ = open_memstream(&listingBuf_, &listingSize_);
    cp_out = listing_;
    CKTinit(&ckt);
    CKTnewTask(ckt, &task, uid("task"));
    CKTground(ckt, nullptr, uid("0"));
    nodes_["0"] = ckt->CKTnodes;
}

Bench::~Bench()
{
    CKTdelTask(task);
    CKTdestroy(ckt);
    cp_out = stdout;
    std::fclose(listing_);
    std::free(listingBuf_);
    freeMemUsed(nullptr);
    current = nullptr;
}

std::string Bench::listing() const
{
    std::fflush(listing_);
    return std::string(listingBuf_ ? listingBuf_ : "", listingSize_);
}

IFuid Bench::uid(const std::string &text)
{
    return const_cast<char *>(names_.insert(text).first->c_str());
}

CKTnode *Bench::node(const std::string &name)
{
    auto it = nodes_.find(name);
    if (it != nodes_.end())
        return it->second;
    CKTnode *n = nullptr;
    CKTnewNode(ckt, &n, uid(name));
    nodes_[name] = n;
    return n;
}

GENmodel *Bench::model(const char *type, const std::string &name)
{
    GENmodel *m = nullptr;
    CKTmodCrt(ckt, typeOf(type), &m, uid(name));
    return m;
}

GENinstance *Bench::add(const char *type, const std::string &name, std::vector<std::string> nodes,
                        const std::string &modelName)
{
    GENmodel *m;
    if (modelName.empty()) {
        GENmodel *&dflt = defaultModels_[type];
        if (!dflt)
            dflt = model(type, std::string("default_") + type);
        m = dflt;
    } else {
        m = model(type, modelName);
    }
    GENinstance *inst = nullptr;
    CKTcrtElt(ckt, m, &inst, uid(name));
    int term = 1;
    for (const std::string &n : nodes)
        CKTbindNode(ckt, inst, term++, node(n));
    return inst;
}

int Bench::set(GENinstance *inst, const char *keyword, double value)
{
    IFvalue v;
    v.rValue = value;
    return CKTpName(keyword, &v, ckt, inst->GENmodPtr->GENmodType, inst->GENname, &inst);
}

int Bench::setFlag(GENinstance *inst, const char *keyword, int value)
{
    IFvalue v;
    v.iValue = value;
    return CKTpName(keyword, &v, ckt, inst->GENmodPtr->GENmodType, inst->GENname, &inst);
}

int Bench::setName(GENinstance *inst, const char *keyword, const std::string &name)
{
    IFvalue v;
    v.uValue = uid(name);
    return CKTpName(keyword, &v, ckt, inst->GENmodPtr->GENmodType, inst->GENname, &inst);
}

int Bench::setModel(GENmodel *m, const char *keyword, double value)
{
    IFvalue v;
    v.rValue = value;
    return CKTpModName(keyword, &v, ckt, m->GENmodType, m->GENmodName, &m);
}

double Bench::ask(GENinstance *inst, const char *keyword)
{
    const IFdevice &d = DEVices[inst->GENmodPtr->GENmodType]->DEVpublic;
    const IFparm *p = findParm(d.instanceParms, *d.numInstanceParms, keyword);
    IFvalue v;
    v.rValue = std::nan("");
    if (!p || CKTask(ckt, inst, p->id, &v, nullptr) != 0)
        return std::nan("");
    return v.rValue;
}

GENinstance *Bench::R(const std::string &name, const std::string &a, const std::string &b, double ohms)
{
    GENinstance *r = add("Resistor", name, {a, b});
    set(r, "resistance", ohms);
    return r;
}

GENinstance *Bench::C(const std::string &name, const std::string &a, const std::string &b, double farads)
{
    GENinstance *c = add("Capacitor", name, {a, b});
    set(c, "capacitance", farads);
    return c;
}

GENinstance *Bench::L(const std::string &name, const std::string &a, const std::string &b, double henries)
{
    GENinstance *l = add("Inductor", name, {a, b});
    set(l, "inductance", henries);
    return l;
}

JOB *Bench::analysis(const char *type, const std::string &name)
{
    JOB *job = nullptr;
    CKTnewAnal(ckt, analysisType(type), uid(name.empty() ? std::string(type) : name), &job, task);
    return job;
}

int Bench::setA(JOB *job, const char *keyword, double value)
{
    const IFparm *p = analysisParm(job, keyword);
    if (!p)
        return ERR_BAD_PARAMETER;
    IFvalue v;
    if ((p->dataType & PARM_BASE_MASK) == PARM_INTEGER || (p->dataType & PARM_BASE_MASK) == PARM_FLAG)
        v.iValue = static_cast<int>(value);
    else
        v.rValue = value;
    return CKTsetAnalPm(ckt, job, p->id, &v, nullptr);
}

int Bench::setAint(JOB *job, const char *keyword, int value) { return setA(job, keyword, value); }

int Bench::setAnode(JOB *job, const char *keyword, const std::string &nodeName)
{
    const IFparm *p = analysisParm(job, keyword);
    if (!p)
        return ERR_BAD_PARAMETER;
    IFvalue v;
    v.nValue = node(nodeName);
    return CKTsetAnalPm(ckt, job, p->id, &v, nullptr);
}

int Bench::setAuid(JOB *job, const char *keyword, const std::string &name)
{
    const IFparm *p = analysisParm(job, keyword);
    if (!p)
        return ERR_BAD_PARAMETER;
    IFvalue v;
    v.uValue = uid(name);
    return CKTsetAnalPm(ckt, job, p->id, &v, nullptr);
}

int Bench::option(const char *keyword, IFvalue value)
{
    const IFanalysis &a = analInfo[0]->public_;
    const IFparm *p = findParm(a.analysisParms, a.numParms, keyword);
    if (!p)
        return ERR_BAD_PARAMETER;
    return CKTsetAnalPm(ckt, &task->taskOptions, p->id, &value, nullptr);
}

int Bench::run() { return CKTdoJob(ckt, 1, task); }

const OutRun *Bench::find(const std::string &runName) const
{
    for (const auto &r : runs)
        if (r->name == runName)
            return r.get();
    return nullptr;
}

// ------------------------------------------------------------ callbacks

int Bench::newUid(CKTcircuit *, IFuid *out, IFuid old, const char *suffix, int kind, IFnode *node)
{
    std::string text = old ? std::string(old) + "#" + suffix : std::string(suffix);
    *out = current->uid(text);
    if (kind == UIDKIND_NODE && node) {
        auto it = current->nodes_.find(text);
        if (it != current->nodes_.end()) {
            *node = it->second;
            return ERR_EXISTS;
        }
        current->nodes_[text] = *node;
    }
    return 0;
}

int Bench::delUid(CKTcircuit *, IFuid, int) { return 0; }

int Bench::pauseTest() { return 0; }

double Bench::secondsNow()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Bench::error(int flags, const char *format, IFuid *names)
{
    std::string text;
    if (flags & SEVERITY_WARNING)
        text += "Warning: ";
    if (flags & SEVERITY_FATAL)
        text += "Fatal error: ";
    if (flags & SEVERITY_PANIC)
        text += "Panic: ";
    if (flags & SEVERITY_NOTE)
        text += "Note: ";
    int k = 0;
    for (const char *p = format; *p; p++) {
        if (p[0] == '%' && p[1] == 's') {
            IFuid n = names ? names[k++] : nullptr;
            text += n ? n : "(null)";
            p++;
        } else {
            text += *p;
        }
    }
    current->messages.push_back(text);
}

int Bench::beginPlot(CKTcircuit *, JOB *, IFuid runName, IFuid refName, int, int numNames, IFuid *names,
                     int dataType, IFplot *plot)
{
    auto run = std::make_unique<OutRun>();
    run->name = runName ? runName : "";
    run->refName = refName ? refName : "";
    run->dataType = dataType;
    for (int i = 0; i < numNames; i++)
        run->columns.push_back(names[i] ? names[i] : "");
    *plot = run.get();
    current->runs.push_back(std::move(run));
    return 0;
}

int Bench::data(IFplot plot, IFvalue *ref, IFvalue *values)
{
    OutRun *run = static_cast<OutRun *>(plot);
    if (ref)
        run->refs.push_back(run->dataType == PARM_COMPLEX && !run->refName.empty() ? ref->cValue.real
                                                                                  : ref->rValue);
    std::vector<std::complex<double>> row;
    for (int i = 0; i < values->v.numValue; i++) {
        if (run->dataType == PARM_COMPLEX)
            row.emplace_back(values->v.vec.cVec[i].real, values->v.vec.cVec[i].imag);
        else
            row.emplace_back(values->v.vec.rVec[i], 0.0);
    }
    run->points.push_back(std::move(row));
    return 0;
}

int Bench::endPlot(IFplot plot)
{
    static_cast<OutRun *>(plot)->ended = true;
    return 0;
}

int Bench::attributes(IFplot plot, IFuid column, int attribute, IFvalue *)
{
    if (!column)
        static_cast<OutRun *>(plot)->refAttributes.push_back(attribute);
    return 0;
}

} // namespace simtest
