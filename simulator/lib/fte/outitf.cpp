// Output interface: the front-end callback table, the output runs that the
// engine begins, feeds and ends, and the raw data file they write.
#include "ckt.h"
#include "cpdefs.h"
#include "frontend.h"
#include "ftedefs.h"
#include "inpdefs.h"
#include "numtext.h"
#include "simfaults.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

static int OUTwBeginPlot(CKTcircuit *ckt, JOB *job, IFuid plotName, IFuid refName, int refType,
                         int numNames, IFuid *names, int dataType, IFplot *plot);
static void fileAddComplexValue(FILE *, IFcomplex value);

namespace {

int add_reals(const runDesc *run, int i, const double *vec); // with the raw file's writing below
void note_whole_point(runDesc *run);
void put_points_on_disk(runDesc *run);

int OUTwReference(IFplot, IFvalue *, void **)
{
    return 0;
}
int OUTwData(IFplot, int, IFvalue *, void *)
{
    return 0;
}
int OUTwEnd(IFplot)
{
    return 0;
}
int OUTbeginDomain(IFplot, IFuid, int, IFvalue *)
{
    return 0;
}
int OUTendDomain(IFplot)
{
    return 0;
}

// The front end's circuit a run writes for: the current circuit when the
// run is of its engine circuit, else none. The circuit keeps the stop the
// output asks for, and why.
circ *owner(const runDesc *run)
{
    return ft_curckt && run->circuit == ft_curckt->ci_ckt ? ft_curckt : nullptr;
}

// Asks the run of the circuit to stop at its next pause test; error, when
// not 0, is the error number of the write of results that failed.
void ask_stop(const runDesc *run, int error)
{
    circ *ct = owner(run);
    if (!ct) return;
    ct->ci_stopAsked = true;
    if (error && !ct->ci_outputError) ct->ci_outputError = error;
}

// Output runs begun since the program started.
long runs_begun = 0;

// The runs begun and not yet ended, in the order they began.
std::vector<runDesc *> open_runs;

// The name of the first plot a signal kept from beginning, "" while none.
std::string refused_plot;

// Takes the run off the open list; false when it is not on it.
bool forget_run(runDesc *run)
{
    for (size_t i = 0; i < open_runs.size(); i++) {
        if (open_runs[i] == run) {
            open_runs.erase(open_runs.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

// Columns named one by one when their values leave the finite numbers; the
// rest are counted when the plot ends.
constexpr int RANGE_LINES = 10;

// The name a column has in the raw data file.
std::string written_name(const char *name)
{
    std::string n = name ? name : "";
    if (!n.empty() && n[0] >= '0' && n[0] <= '9') return "V(" + n + ")";
    return n;
}

// Says, once a column, from which point its values are no finite numbers
// (an overflowing gain, a division by zero): the raw data file keeps the
// values as computed, and the message file tells they are out of range.
void check_range(runDesc *run, const IFvalue *refValue, const IFvalue *values)
{
    for (int i = 0; i < run->numData; i++) {
        dataDesc *d = &run->data[i];
        if (i == run->refIndex || !d->regular || d->outOfRange) continue;
        bool finite;
        if (d->type == PARM_REAL) {
            finite = std::isfinite(values->v.vec.rVec[d->outIndex]);
        } else if (d->type == PARM_COMPLEX) {
            const IFcomplex &c = values->v.vec.cVec[d->outIndex];
            finite = std::isfinite(c.real) && std::isfinite(c.imag);
        } else {
            continue;
        }
        if (finite) continue;
        d->outOfRange = true;
        if (++run->outOfRangeCount > RANGE_LINES) continue;
        std::string at = std::to_string(run->pointCount - 1);
        if (run->refIndex != -1) {
            double ref = run->isComplex ? refValue->cValue.real : refValue->rValue;
            char value[64];
            snprintf(value, sizeof value, " (%s = %g)",
                     written_name(run->data[run->refIndex].name).c_str(), ref);
            at += value;
        }
        fprintf(cp_err,
                "Warning: the plot %s: %s is out of range (not a finite number) from point %s on\n",
                run->type, written_name(d->name).c_str(), at.c_str());
    }
}

// Ends the run's plot in the raw data file so that a reader takes it as it
// is: a plot without points still gets its column lines and keyword line,
// and for a sweep (a plot with a reference column) the message file says
// that it is empty.
void finish_file(runDesc *run)
{
    if (run->outOfRangeCount > RANGE_LINES)
        fprintf(cp_err, "Warning: the plot %s: %d more vectors out of range\n", run->type,
                run->outOfRangeCount - RANGE_LINES);
    run->outOfRangeCount = 0;
    if (!run->writeOut) return;
    if (run->pointCount == 0) {
        fileInit_pass2(run);
        if (run->refIndex != -1) fprintf(cp_err, "Warning: the plot %s has no points\n", run->type);
    }
    fileEnd(run);
    run->writeOut = false;
}

struct mesg {
    const char *string;
    int flag;
};

const mesg msgs[] = {
    {"Warning", SEVERITY_WARNING},
    {"Fatal error", SEVERITY_FATAL},
    {"Panic", SEVERITY_PANIC},
    {"Note", SEVERITY_NOTE},
    {nullptr, 0},
};

bool printinfo()
{
    bool flag = false;
    cp_getvar("printinfo", VT_BOOL, &flag);
    return flag;
}

// The part of a name that names are compared by: the name, or for a name
// holding "(" its text from the "(" up to the next ")"; false when that ")"
// is missing (such a name equals none).
bool reduce(const char *n, std::string_view &out)
{
    const char *p = strchr(n, '(');
    if (!p) {
        out = n;
        return true;
    }
    const char *q = strchr(p, ')');
    if (!q) return false;
    out = std::string_view(p, static_cast<size_t>(q - p));
    return true;
}

bool name_eq(const char *n1, const char *n2)
{
    std::string_view a, b;
    return reduce(n1, a) && reduce(n2, b) && a == b;
}

// Names by the part they are compared by, each with an index: a request is
// found at once among any number of names, as a walk comparing it with each
// in turn would find it.
struct NameIndex {
    std::unordered_map<std::string_view, int> at;
    bool made = false;

    // Notes name with index: the first index noted for its part stays, or
    // with `last` the last one replaces it. The name outlives the index.
    void note(const char *name, int index, bool last)
    {
        std::string_view part;
        if (!reduce(name, part)) return;
        if (last)
            at[part] = index;
        else
            at.emplace(part, index);
    }

    // The index noted for the part of name, or -1.
    int find(const char *name) const
    {
        std::string_view part;
        if (!reduce(name, part)) return -1;
        auto it = at.find(part);
        return it == at.end() ? -1 : it->second;
    }
};

void add_column(runDesc *run, std::vector<dataDesc> &cols, const char *name, int type, int outIndex)
{
    dataDesc d{};
    // The engine's column names live as long as its circuit: not copied.
    d.name = const_cast<char *>(name);
    d.type = static_cast<unsigned char>(type);
    d.gtype = GRID_LIN;
    d.regular = true;
    d.outIndex = outIndex;
    if (outIndex == -1) run->refIndex = static_cast<int>(cols.size());
    cols.push_back(d);
}

// @name[param] or @name[param,dependency]; false when it does not parse.
bool parseSpecial(const char *name, std::string &dev, std::string &param, std::string &ind)
{
    if (*name != '@') return false;
    const char *s = name + 1;
    const char *e = s;
    while (*e && *e != '[')
        e++;
    dev.assign(s, e);
    param.clear();
    ind.clear();
    if (!*e) return true;
    s = ++e;
    while (*e && *e != ',' && *e != ']')
        e++;
    param.assign(s, e);
    if (*e == ']') return e[1] == '\0';
    if (!*e) return false;
    s = ++e;
    while (*e && *e != ']')
        e++;
    ind.assign(s, e);
    return *e == ']' && e[1] == '\0';
}

// A request of a node's voltage or of a branch's current whose name the
// circuit's node table lacks has a column in none of its plots: the
// message file says so, once a plot for each name. A request of a name as
// it stands may name a column of another plot, and is left out unsaid.
void tell_not_in_circuit(const runDesc *run, const save_info &save,
                         std::unordered_set<std::string_view> &told)
{
    const circ *ct = owner(run);
    if (save.kind == SAVE_NAME || !ct || !ct->ci_symtab) return;
    if (INPfindTerm(save.name, ct->ci_symtab) || !told.insert(save.name).second) return;
    if (save.kind == SAVE_NODE) {
        fprintf(cp_err,
                "Warning: the plot %s: v(%s) names no node of the circuit; its column is left "
                "out\n",
                run->type, save.name);
        return;
    }
    std::string_view branch = save.name;
    branch.remove_suffix(std::min(branch.size(), strlen("#branch")));
    fprintf(cp_err,
            "Warning: the plot %s: i(%.*s) names no branch current of the circuit; its column is "
            "left out\n",
            run->type, static_cast<int>(branch.size()), branch.data());
}

void free_run(runDesc *run)
{
    for (int i = 0; i < run->numData; i++) {
        if (run->data[i].ownsName) cp_free(run->data[i].name);
        if (dataSpec *spec = run->data[i].spec) {
            cp_free(spec->specParamName);
            cp_free(spec);
        }
    }
    cp_free(run->data);
    cp_free(run->type);
    cp_free(run->name);
    cp_free(run);
}

int beginPlot(CKTcircuit *ckt, JOB *job, IFuid plotName, IFuid refName, int refType, int numNames,
              IFuid *names, int dataType, IFplot *plotp, bool windowed)
{
    // A run a signal ends begins no further plot: the analysis stops
    // before its work, as at a pause. The first plot so refused is where
    // the run stood, when no plot was open.
    if (ft_stop_signal()) {
        if (refused_plot.empty()) refused_plot = plotName ? plotName : "";
        return ERR_PAUSE;
    }
    if (printinfo()) fputs("(debug printing enabled)\n", cp_err);
    auto *run = static_cast<runDesc *>(cp_alloc(sizeof(runDesc)));
    run->analysis = job;
    run->circuit = ckt;
    const char *cname =
        (ft_curckt && ckt == ft_curckt->ci_ckt) ? ft_curckt->ci_name : "circuit name";
    run->name = cp_copy(windowed ? "circuit name" : cname);
    run->type = cp_copy(plotName);
    run->windowed = windowed;
    run->refIndex = -1;
    IFanalysis *an = ft_sim->analyses[job->JOBtype];
    const char *anname = an->name;

    save_info *saves = nullptr;
    int numsaves = ft_getSaves(&saves);
    bool saveall = true;
    if (numsaves) {
        saveall = false;
        for (int i = 0; i < numsaves; i++) {
            if (!strcasecmp(saves[i].name, "all")) {
                saveall = true;
                saves[i].used = true;
            }
            if (saves[i].analysis && strcasecmp(saves[i].analysis, anname)) saves[i].used = true;
        }
    }

    // Room for every column at once: a million columns grown by doubling
    // touched twice the memory they finally hold.
    std::vector<dataDesc> cols;
    cols.reserve(static_cast<size_t>(std::max(numNames, 0)) + 2 * static_cast<size_t>(numsaves) +
                 1);
    if (refName) {
        add_column(run, cols, refName, refType, -1);
        for (int i = 0; i < numsaves; i++)
            if (!saves[i].used && name_eq(saves[i].name, refName)) saves[i].used = true;
    }
    // The first of the engine's names a request names, and the output index
    // of the last column it names; each index is made when first asked.
    NameIndex byName, byColumn;
    auto firstName = [&](const char *request) {
        if (!byName.made) {
            for (int j = 0; j < numNames; j++)
                byName.note(names[j], j, false);
            byName.made = true;
        }
        return byName.find(request);
    };
    if (numsaves && !saveall) {
        for (int i = 0; i < numsaves; i++) {
            if (saves[i].used) continue;
            int j = firstName(saves[i].name);
            if (j == -1) continue;
            add_column(run, cols, names[j], dataType, j);
            saves[i].used = true;
        }
    } else {
        for (int j = 0; j < numNames; j++)
            if (!refName || !name_eq(names[j], refName))
                add_column(run, cols, names[j], dataType, j);
    }
    std::unordered_set<std::string_view> told;
    for (int i = 0; i < numsaves; i++) {
        if (saves[i].used) continue;
        std::string dev, param, ind;
        if (!parseSpecial(saves[i].name, dev, param, ind)) {
            tell_not_in_circuit(run, saves[i], told);
            continue;
        }
        int selector = 0;
        if (!ind.empty()) {
            if (!byColumn.made) {
                for (const dataDesc &d : cols)
                    byColumn.note(d.name, d.outIndex, true);
                byColumn.made = true;
            }
            int found = byColumn.find(ind.c_str());
            if (found == -1) {
                found = firstName(ind.c_str());
                if (found != -1) {
                    add_column(run, cols, names[found], dataType, found);
                    byColumn.note(names[found], found, true);
                    saves[i].used = true;
                }
            }
            if (found == -1) {
                fprintf(cp_err, "Warning: can't find '%s': value '%s' ignored\n", ind.c_str(),
                        saves[i].name);
                continue;
            }
            selector = found;
        }
        dataDesc d{};
        d.name = cp_copy(saves[i].name);
        d.ownsName = true;
        d.spec = static_cast<dataSpec *>(cp_alloc(sizeof(dataSpec)));
        // The device name lives in the circuit's name table.
        if (ft_curckt && ft_curckt->ci_symtab) {
            char *devname = cp_copy(dev.c_str());
            INPinsert(&devname, ft_curckt->ci_symtab);
            d.spec->specName = devname;
        }
        d.spec->specParamName = cp_copy(param.c_str());
        d.spec->specIndex = selector;
        d.spec->specType = -1;
        // In a plot of complex values a device's column holds pairs too,
        // also where it is the only column saved.
        d.type = static_cast<unsigned char>(dataType == PARM_COMPLEX ? PARM_COMPLEX : 0);
        d.gtype = GRID_LIN;
        d.regular = false;
        d.outIndex = -1;
        cols.push_back(d);
        if (byColumn.made) byColumn.note(d.name, -1, true);
    }
    for (int i = 0; i < numsaves; i++) {
        cp_free(saves[i].name);
        cp_free(saves[i].analysis);
    }
    cp_free(saves);

    run->numData = static_cast<int>(cols.size());
    run->data = static_cast<dataDesc *>(cp_alloc(sizeof(dataDesc) * (cols.size() + 1)));
    for (size_t i = 0; i < cols.size(); i++)
        run->data[i] = cols[i];

    if (numNames > 0 &&
        ((run->numData == 1 && run->refIndex == 0) || (run->numData == 0 && run->refIndex == -1))) {
        cp_error("no data saved for %s; analysis not run", an->description);
        free_run(run);
        return ERR_NOT_FOUND;
    }
    void *plot = nullptr;
    if (ft_getOutReq(&run->fp, &plot, run->type, run->name)) {
        run->writeOut = true;
        fileInit(run);
    }
    open_runs.push_back(run);
    runs_begun++;
    *plotp = run;
    return 0;
}

// The value of a device-parameter column at this point, real or complex by
// the column's type; "" when it has one, else what the message file says of
// the request instead.
std::string getSpecial(runDesc *run, dataDesc *d, IFvalue *val)
{
    IFvalue selector;
    dataSpec *spec = d->spec;
    selector.iValue = spec->specIndex;
    int type = 0;
    int error = INPaName(spec->specParamName, val, run->circuit, &spec->specType, spec->specName,
                         &spec->specFast, ft_sim, &type, &selector);
    if (error == 0) {
        d->type = static_cast<unsigned char>(type & (PARM_REAL | PARM_COMPLEX));
        return d->type ? "" : "has no value: it is no number";
    }
    if (variable *v = if_getstat(run->circuit, d->name + 1)) {
        bool ok = true;
        if (v->va_type == VT_BOOL)
            val->rValue = v->va_bool ? 1.0 : 0.0;
        else if (v->va_type == VT_NUM)
            val->rValue = v->va_num;
        else if (v->va_type == VT_REAL)
            val->rValue = v->va_real;
        else
            ok = false;
        free_variables(v);
        d->type = PARM_REAL;
        return ok ? "" : "has no value: it is no number";
    }
    const char *dev = spec->specName ? spec->specName : "";
    switch (error) {
    case ERR_ASK_CURRENT:
        return std::string("has no value: ") + dev + " has no current in this analysis";
    case ERR_ASK_POWER:
        return std::string("has no value: ") + dev + " has no power in this analysis";
    case ERR_BAD_PARAMETER:
        // The parameter's row gives its type when the device has it.
        if (type == 0) return std::string("names no parameter of ") + dev;
        return std::string("has no value: ") + dev + " gives none";
    default:
        if (!spec->specFast) return "names no device";
        return std::string("has no value: ") + dev + " gives none";
    }
}

// Writes the value of a device-parameter column at this point. A column
// without a value still needs one for the file's layout: it gets 0, and
// the message file says once why. In a complex plot every value is a pair.
void addSpecial(runDesc *run, dataDesc *d)
{
    IFvalue val;
    val.cValue = {0.0, 0.0};
    std::string why = getSpecial(run, d, &val);
    if (!why.empty()) {
        val.cValue = {0.0, 0.0};
        d->type = 0;
        if (!d->spec->noValueTold) {
            d->spec->noValueTold = true;
            fprintf(cp_err, "Warning: the plot %s: %s %s; its column holds 0\n", run->type, d->name,
                    why.c_str());
        }
    }
    // A real answer fills the real part of the cleared pair (the union's
    // real member is that part); a device that answers its current complex
    // in an AC analysis fills both.
    if (!run->isComplex)
        fileAddRealValue(run->fp, val.cValue.real);
    else
        fileAddComplexValue(run->fp, val.cValue);
}

} // namespace

IFfrontEnd vivizoinfo = {
    IFnewUid,      IFdelUid,   OUTstopnow,     seconds,       OUTerror,
    OUTpBeginPlot, OUTpData,   OUTwBeginPlot,  OUTwReference, OUTwData,
    OUTwEnd,       OUTendPlot, OUTbeginDomain, OUTendDomain,  OUTattributes,
};

int OUTpBeginPlot(CKTcircuit *ckt, JOB *job, IFuid plotName, IFuid refName, int refType,
                  int numNames, IFuid *names, int dataType, IFplot *plot)
{
    return beginPlot(ckt, job, plotName, refName, refType, numNames, names, dataType, plot, false);
}

static int OUTwBeginPlot(CKTcircuit *ckt, JOB *job, IFuid plotName, IFuid refName, int refType,
                         int numNames, IFuid *names, int dataType, IFplot *plot)
{
    return beginPlot(ckt, job, plotName, refName, refType, numNames, names, dataType, plot, true);
}

int OUTpData(IFplot plot, IFvalue *refValue, IFvalue *values)
{
    auto *run = static_cast<runDesc *>(plot);
    // A plot holds at most the points its count field can say: the run's
    // output stops there, and so does the run.
    if (run->pointCount >= static_cast<long>(ANAL_MAX_POINTS)) {
        ask_stop(run, 0);
        return 0;
    }
    run->pointCount++;
    if (run->pointCount == static_cast<long>(ANAL_MAX_POINTS)) {
        fprintf(cp_err,
                "Warning: the plot %s reached %.0f points, the most a plot holds; "
                "the run stops there\n",
                run->type, ANAL_MAX_POINTS);
        ask_stop(run, 0);
    }
    if (run->refIndex != -1)
        run->lastRef = run->isComplex ? refValue->cValue.real : refValue->rValue;
    if (!run->writeOut) return 0;
    if (values) check_range(run, refValue, values);
    if (run->pointCount == 1) fileInit_pass2(run);
    fileStartPoint(run->fp, run->pointCount);
    if (run->refIndex != -1) {
        if (run->isComplex)
            fileAddComplexValue(run->fp, refValue->cValue);
        else
            fileAddRealValue(run->fp, refValue->rValue);
    }
    for (int i = 0; i < run->numData; i++) {
        if (i == run->refIndex) continue;
        dataDesc *d = &run->data[i];
        if (d->regular) {
            if (d->type == PARM_REAL)
                i = add_reals(run, i, values->v.vec.rVec) - 1; // the column it stopped at next
            else if (d->type == PARM_COMPLEX)
                fileAddComplexValue(run->fp, values->v.vec.cVec[d->outIndex]);
            else
                cp_message("OUTpData: unsupported data type");
            continue;
        }
        addSpecial(run, d);
    }
    fileEndPoint(run->fp);
    note_whole_point(run);
#ifdef PKG_FAULTS
    // A test holds the run here, in its transient with the plot's first
    // point on the disk, as a long transient is seen while it writes.
    if (SimFaults.holdTran && run->pointCount == 1 && run->fp != cp_out &&
        !strcmp(ft_sim->analyses[run->analysis->JOBtype]->name, "TRAN")) {
        put_points_on_disk(run);
        ft_fault_hold(SimFaults.holdTran);
    }
#endif
    ft_bpcheck(run, static_cast<int>(run->pointCount));
    // Data the disk no longer takes end the run: its analyses stop here.
    // The circuit keeps the error number: such a run stopped because its
    // results could not be written.
    if (int failure = ft_stream_error(run->fp)) ask_stop(run, failure);
    return 0;
}

int OUTendPlot(IFplot plot)
{
    // A run that the end of the output already ended (one an analysis left
    // paused, say) is not ended again.
    auto *run = static_cast<runDesc *>(plot);
    if (!forget_run(run)) return 0;
    finish_file(run);
    free_run(run);
    return 0;
}

long OUTrunsBegun()
{
    return runs_begun;
}

void OUTfinishRuns()
{
    for (runDesc *run : open_runs) {
        finish_file(run);
        free_run(run);
    }
    open_runs.clear();
}

int OUTattributes(IFplot plot, IFuid column, int attribute, IFvalue *)
{
    auto *run = static_cast<runDesc *>(plot);
    int gtype;
    if (attribute == SCALE_LINEAR)
        gtype = GRID_LIN;
    else if (attribute == SCALE_LOG)
        gtype = GRID_XLOG;
    else
        return ERR_UNSUPPORTED;
    if (column) {
        for (int i = 0; i < run->numData; i++)
            if (!strcmp(run->data[i].name, column))
                run->data[i].gtype = static_cast<unsigned char>(gtype);
    } else if (run->refIndex != -1) {
        run->data[run->refIndex].gtype = static_cast<unsigned char>(gtype);
    }
    return 0;
}

int OUTstopnow()
{
    // A signal that ends the run stops every analysis still to come too.
    if (ft_stop_signal()) return 1;
    bool asked = ft_curckt && ft_curckt->ci_stopAsked;
    if (ft_intrpt || asked) {
        ft_intrpt = false;
        if (ft_curckt) ft_curckt->ci_stopAsked = false;
        return 1;
    }
    return 0;
}

int OUTtakeStopFailure(CKTcircuit *ckt)
{
    if (!ckt || !ft_curckt || ft_curckt->ci_ckt != ckt) return 0;
    int failure = ft_curckt->ci_outputError;
    ft_curckt->ci_outputError = 0;
    return failure;
}

std::string OUTstopPlace()
{
    if (open_runs.empty())
        return refused_plot.empty() ? " after its analyses" : " before the plot " + refused_plot;
    const runDesc *run = open_runs.back();
    std::string place = std::string(" in the plot ") + run->type + " after " +
                        std::to_string(run->pointCount) +
                        (run->pointCount == 1 ? " point" : " points");
    if (run->refIndex != -1 && run->pointCount > 0) {
        char value[64];
        snprintf(value, sizeof value, " (%s = %g)",
                 written_name(run->data[run->refIndex].name).c_str(), run->lastRef);
        place += value;
    }
    return place;
}

void OUTerror(int flags, const char *format, IFuid *names)
{
    if (flags == SEVERITY_NOTE && printinfo()) return;
    // One message of many elements (a warning for each) is written up to a
    // bound; the run's end says how many more came.
    if (!ft_message_allowed(format)) return;
    std::string words;
    const mesg *first = nullptr;
    for (const mesg *m = msgs; m->flag; m++)
        if (flags & m->flag) {
            if (!first) first = m;
            words += std::string(m->string) + ": ";
        }
    std::string text;
    int next = 0;
    for (const char *s = format ? format : ""; *s; s++) {
        if (*s == '%' && s[1] == 's' && (s == format || s[-1] != '%')) {
            const char *name = names ? names[next] : nullptr;
            next++;
            text += name ? name : "(null)";
            s++;
            continue;
        }
        text += *s;
    }
    fprintf(cp_err, "%s%s\n", words.c_str(), text.c_str());
    fflush(cp_err);
    // A fatal error or a panic is the run's reason by its first word; a
    // message without a word is a reason when no error comes.
    if (!first)
        cp_keepReason("", text.c_str(), false);
    else if (first->flag == SEVERITY_FATAL || first->flag == SEVERITY_PANIC) {
        std::string word = std::string(first->string) + ": ";
        cp_keepReason(word.c_str(), (words.substr(word.size()) + text).c_str(), true);
    }
}

/* ---------------------------------------------------------------- raw data file */

namespace {

using ft_numtext::format_number;

// The text of one point, gathered and written in large pieces: its bytes,
// how many are in use, and the stream they go to. A point of a million
// columns is written 64 kB at a time rather than held whole: larger pieces
// save no time worth having, and a megabyte's pages added to the peak
// memory of a run whose point is its last step. The buffer is static
// storage, so a run only touches the pages it fills (a vector was cleared
// whole at start-up, a megabyte for every run). On a
// CR LF stream the lines end in CR LF here already and the text goes to the
// file below the stream, which spares the stream a copy of every byte.
constexpr size_t POINT_PIECE = 1 << 16;
char point_text[POINT_PIECE + 128];
size_t point_used = 0;
size_t point_written = 0; // bytes of the point written so far
FILE *point_file = nullptr;
FILE *point_crlf = nullptr; // the file below point_file when it is a CR LF stream

void write_point_text()
{
    FILE *to = point_crlf ? point_crlf : point_file;
    if (point_used && to && fwrite(point_text, 1, point_used, to) != point_used)
        ft_stream_failed(point_file);
    point_written += point_used;
    point_used = 0;
}

// Room for n (at most 128) more bytes at the end of the point's text.
char *point_room(size_t n)
{
    if (point_used + n > sizeof point_text) write_point_text();
    return point_text + point_used;
}

// Adds text of any length to the point's text.
void add_text(const char *text)
{
    for (size_t n = strlen(text); n;) {
        if (point_used >= POINT_PIECE) write_point_text();
        size_t k = std::min(n, POINT_PIECE - point_used);
        memcpy(point_text + point_used, text, k);
        point_used += k;
        text += k;
        n -= k;
    }
}

char *end_line(char *e)
{
    if (point_crlf) *e++ = '\r';
    *e++ = '\n';
    return e;
}

void add_real(double value)
{
    char *p = point_room(40), *e = p;
    *e++ = '\t';
    e = format_number(e, value);
    e = end_line(e);
    point_used += static_cast<size_t>(e - p);
}

// The values of the regular real columns from column i on, in the text
// form, up to the first column of another kind: a line each as add_real
// writes it, with the line's end and the place in the buffer kept across
// them. Returns the column it stopped at.
int add_reals(const runDesc *run, int i, const double *vec)
{
    // In locals: the text's stores could be to anything as far as the
    // compiler knows, and would have the run's fields read again each time.
    // The line's end is stored as two bytes whichever it is, and p moves on
    // by its length: with LF alone, the second byte is written over next.
    const bool crlf = point_crlf != nullptr;
    const char ending[2] = {crlf ? '\r' : '\n', '\n'};
    const int count = run->numData, ref = run->refIndex;
    const dataDesc *const data = run->data;
    char *p = point_text + point_used;
    char *const full = point_text + sizeof point_text - 40; // past it, no room for a line
    for (; i < count; i++) {
        if (i == ref) continue;
        const dataDesc *d = &data[i];
        if (!d->regular || d->type != PARM_REAL) break;
        if (p > full) {
            point_used = static_cast<size_t>(p - point_text);
            write_point_text();
            p = point_text;
        }
        *p++ = '\t';
        p = format_number(p, vec[d->outIndex]);
        memcpy(p, ending, 2);
        p += 1 + crlf;
    }
    point_used = static_cast<size_t>(p - point_text);
    return i;
}

// The point just written is whole in the raw data file: a signal's last
// resort cuts the file after it, and counts it, once the disk holds it.
// Where the marks of such points would overflow, the file's buffered bytes
// go to the disk first, so that the marks always reach back to a point the
// disk holds.
void note_whole_point(runDesc *run)
{
    if (run->pointEnd < 0 || run->fp == cp_out) return;
    run->pointEnd += static_cast<long>(point_written);
    if (ft_signal_point(run->pointEnd, run->pointCount)) put_points_on_disk(run);
}

// The points written so far go to the disk, and the marks say so.
void put_points_on_disk(runDesc *run)
{
    ft_flush_text(run->fp);
    if (!ft_stream_error(run->fp)) ft_signal_points_on_disk();
}

void add_complex(IFcomplex value)
{
    char *p = point_room(72), *e = p;
    *e++ = '\t';
    e = format_number(e, value.real);
    *e++ = ',';
    e = format_number(e, value.imag);
    e = end_line(e);
    point_used += static_cast<size_t>(e - p);
}

} // namespace

void ft_format_real(char *buf, size_t size, double value)
{
    char text[40];
    *format_number(text, value) = '\0';
    snprintf(buf, size, "%s", text);
}

void fileInit(runDesc *run)
{
    run->isComplex = false;
    for (int i = 0; i < run->numData; i++)
        if (run->data[i].type == PARM_COMPLEX) run->isComplex = true;
    // Where the plot begins, for a signal's last resort, which cuts a raw
    // data file after its last whole point (the plot's count then written)
    // or before a plot none of whose points is whole.
    const bool raw = run->fp != cp_out;
    run->pointEnd = -1;
    long start = -1;
    if (raw) {
        fflush(run->fp);
        start = ftell(run->fp);
        if (start >= 0) ft_signal_plot(start, -1);
    }
    // Each header line is assembled first so that its length counts
    // towards the position of the point-count field.
    std::string head = std::string("Title: ") + run->name + "\n";
    head += std::string("Date: ") + datestring() + "\n";
    head += std::string("Plotname: ") + run->type + "\n";
    head += std::string("Flags: ") + (run->isComplex ? "complex" : "real") + "\n";
    head += "No. Variables: " + std::to_string(run->numData) + "\n";
    fputs(head.c_str(), run->fp);
    long written = static_cast<long>(head.size());
    fputs("No. Points: ", run->fp);
    written += 12;
    fflush(run->fp);
    if (run->fp == cp_out) {
        run->pointPos = written;
    } else {
        run->pointPos = ftell(run->fp);
        if (run->pointPos <= 0) run->pointPos = written;
        if (start >= 0) ft_signal_plot(start, run->pointPos);
    }
    fputs("0       \n", run->fp);
    fprintf(run->fp, "Command: version %s\n", ft_sim->version);
    fputs("Variables:\n", run->fp);
}

// The column lines, gathered in the point's buffer and written 64 kB at a
// time (a line each written by printf cost more than the names
// themselves). They go through the stream, which ends their lines.
void fileInit_pass2(runDesc *run)
{
    point_file = run->fp;
    point_crlf = nullptr;
    point_used = 0;
    for (int i = 0; i < run->numData; i++) {
        const char *name = run->data[i].name;
        // A bare node number is written as V(number).
        bool number = *name >= '0' && *name <= '9';
        int type = 3;
        if (strstr(name, "#branch"))
            type = 4;
        else if (!number && !strcasecmp(name, "time"))
            type = 1;
        else if (!number && !strcasecmp(name, "frequency"))
            type = 2;
        char *p = point_room(24);
        *p = '\t';
        char *e = std::to_chars(p + 1, p + 16, i).ptr;
        point_used += static_cast<size_t>(e - p);
        add_text(number ? "\tV(" : "\t");
        add_text(name);
        add_text(number ? ")\t" : "\t");
        add_text(ft_typenames(type));
        if (run->data[i].gtype == GRID_XLOG) add_text("\tgrid=3");
        add_text("\n");
    }
    add_text("Values:\n");
    write_point_text();
    // Where the points begin in a raw data file: the stream's own position
    // misses carriage returns (fileEnd), the file's below has them.
    if (run->fp != cp_out)
        if (FILE *below = ft_crlf_file(run->fp)) run->pointEnd = ftell(below);
}

// A point is gathered whole, from its number to its last value, and written
// when it ends.
void fileStartPoint(FILE *fp, long num)
{
    point_used = 0;
    point_written = 0;
    point_file = fp;
    point_crlf = ft_crlf_file(fp);
    char *p = point_room(24);
    char *e = std::to_chars(p, p + 23, num - 1).ptr;
    *e++ = '\t';
    point_used = static_cast<size_t>(e - p);
}

void fileAddRealValue(FILE *, double value)
{
    add_real(value);
}

static void fileAddComplexValue(FILE *, IFcomplex value)
{
    add_complex(value);
}

void fileEndPoint(FILE *fp)
{
    if (point_file != fp) point_crlf = ft_crlf_file(fp);
    point_file = fp;
    write_point_text();
    point_used = 0;
}

void fileEnd(runDesc *run)
{
    if (run->fp == cp_out) {
        fprintf(cp_err, "@@@ %ld %ld\n", run->pointPos, run->pointCount);
    } else {
        // The field holds eight characters. Back to the end by seeking
        // there: a position taken with ftell on the CR LF stream misses the
        // carriage returns written since its last seek, and the next run
        // would overwrite this one's last lines.
        if (fseek(run->fp, run->pointPos, SEEK_SET) != 0 ||
            fprintf(run->fp, "%ld", run->pointCount > 99999999 ? 99999999L : run->pointCount) < 0 ||
            fseek(run->fp, 0, SEEK_END) != 0)
            ft_stream_failed(run->fp);
    }
    if (fflush(run->fp) != 0) ft_stream_failed(run->fp);
    // The plot is on the disk whole, its count written.
    if (run->fp != cp_out) ft_signal_plot(-1, -1);
}
