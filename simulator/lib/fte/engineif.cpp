// Engine interface of the front end: building the engine circuit from the
// deck, options, running the analyses, statistics, error texts and release.
#include "ckt.h"
#include "cpdefs.h"
#include "frontend.h"
#include "ftedefs.h"
#include "inpdefs.h"

#include <cstring>
#include <string>

namespace {

const char *const unsupported[] = {"itl3", "itl5", "lvltim"};
const char *const obsolete[] = {"limpts", "limtim", "lvlcod"};

IFanalysis *options_analysis()
{
    for (int i = 0; i < ft_sim->numAnalyses; i++)
        if (ft_sim->analyses[i] && !strcmp(ft_sim->analyses[i]->name, "options"))
            return ft_sim->analyses[i];
    return nullptr;
}

int options_index()
{
    for (int i = 0; i < ft_sim->numAnalyses; i++)
        if (ft_sim->analyses[i] && !strcmp(ft_sim->analyses[i]->name, "options")) return i;
    return -1;
}

const char *type_word(int type)
{
    switch (type) {
    case VT_BOOL: return "boolean";
    case VT_NUM: return "integer";
    case VT_REAL: return "real";
    case VT_STRING: return "string";
    default: return "something strange";
    }
}

const char *row_word(int type)
{
    switch (type & PARM_VALUE_MASK) {
    case PARM_FLAG: return "boolean.\n";
    case PARM_INTEGER: return "integer.\n";
    case PARM_REAL: return "real.\n";
    case PARM_STRING: return "string.\n";
    default: return "something strange.\n";
    }
}

bool in(const char *name, const char *const *list, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (!strcmp(name, list[i])) return true;
    return false;
}

} // namespace

CKTcircuit *if_inpdeck(card *deck, INPtables **tab)
{
    int count = 0;
    for (card *c = deck; c; c = c->li_next)
        count++;
    *tab = INPtabInit(count);
    ft_curckt->ci_symtab = *tab;
    CKTcircuit *ckt = nullptr;
    int err = ft_sim->newCircuit(&ckt);
    if (err) {
        ft_sperror(err, "CKTinit");
        return nullptr;
    }
    // At most an instance a card: the index is sized as the name table is.
    CKTreserveInstances(ckt, static_cast<std::size_t>(count));
    IFuid taskname = nullptr, optname = nullptr;
    err = IFnewUid(ckt, &taskname, nullptr, "default", UIDKIND_TASK, nullptr);
    if (err) {
        ft_sperror(err, "newUid");
        return nullptr;
    }
    err = ft_sim->newTask(ckt, &ft_curckt->ci_defTask, taskname);
    if (err) {
        ft_sperror(err, "newTask");
        return nullptr;
    }
    int which = options_index();
    if (which >= 0) {
        err = IFnewUid(ckt, &optname, nullptr, "options", UIDKIND_ANALYSIS, nullptr);
        if (err) {
            ft_sperror(err, "newUid");
            return nullptr;
        }
        err =
            ft_sim->newAnalysis(ckt, which, optname, &ft_curckt->ci_defOpt, ft_curckt->ci_defTask);
        if (err) {
            ft_sperror(err, "createOptions");
            return nullptr;
        }
        ft_curckt->ci_curOpt = ft_curckt->ci_defOpt;
    }
    ft_curckt->ci_curTask = ft_curckt->ci_defTask;
    INPpas1(ckt, deck->li_next, *tab);
    INPpas2(ckt, deck->li_next, *tab, ft_curckt->ci_defTask);
    INPkillMods();
    return ckt;
}

int if_option(CKTcircuit *ckt, const char *name, int type, void *value)
{
    // The listing's words, taken whatever their value: "acct" and "list"
    // turn on what they name; "node", "opts", "nopage" and "nomod" change
    // nothing.
    struct {
        const char *name;
        bool *flag;
    } prints[] = {{"acct", &ft_acctprint}, {"list", &ft_listprint}, {"node", nullptr},
                  {"opts", nullptr},       {"nopage", nullptr},     {"nomod", nullptr}};
    for (auto &p : prints) {
        if (!strcmp(name, p.name)) {
            if (p.flag) *p.flag = true;
            return 0;
        }
    }
    IFanalysis *opts = options_analysis();
    IFparm *row = nullptr;
    for (int i = 0; opts && i < opts->numParms; i++) {
        IFparm *r = &opts->analysisParms[i];
        if (!strcmp(r->keyword, name) && (r->dataType & PARM_SET)) {
            row = r;
            break;
        }
    }
    if (!row) {
        if (in(name, unsupported, 3)) {
            fprintf(cp_err, "Warning: option %s is currently unsupported.\n", name);
            return 1;
        }
        if (in(name, obsolete, 3)) {
            fprintf(cp_err, "Warning: option %s is obsolete.\n", name);
            return 1;
        }
        return 0;
    }
    IFvalue pval;
    int rtype = row->dataType & PARM_VALUE_MASK;
    bool ok = true;
    switch (rtype) {
    case PARM_FLAG:
        // A flag takes 1 from a flag and the number from an integer; from a
        // real it is set when the real is not zero, from a text it is set.
        if (type == VT_BOOL)
            pval.iValue = 1;
        else if (type == VT_NUM)
            pval.iValue = *static_cast<int *>(value);
        else if (type == VT_REAL)
            pval.iValue = *static_cast<double *>(value) != 0.0;
        else if (type == VT_STRING)
            pval.iValue = 1;
        else
            ok = false;
        break;
    case PARM_INTEGER:
        if (type == VT_NUM)
            pval.iValue = *static_cast<int *>(value);
        else if (type == VT_REAL)
            pval.iValue = INPtruncate(*static_cast<double *>(value));
        else
            ok = false;
        break;
    case PARM_REAL:
        if (type == VT_REAL)
            pval.rValue = *static_cast<double *>(value);
        else if (type == VT_NUM)
            pval.rValue = *static_cast<int *>(value);
        else
            ok = false;
        break;
    case PARM_STRING:
        if (type == VT_STRING)
            pval.sValue = cp_copy(static_cast<const char *>(value));
        else
            ok = false;
        break;
    default: ok = false; break;
    }
    if (!ok) {
        cp_error("bad type given for option %s --", name);
        fprintf(cp_err, "\ttype given was %s, type expected was %s", type_word(type),
                row_word(rtype));
        if (type == VT_BOOL)
            fputs("\t(Note that you must use an = to separate option name and value.)\n", cp_err);
        return 0;
    }
    if (ckt) {
        int err = ft_sim->setAnalysisParm(ckt, ft_curckt->ci_curOpt, row->id, &pval, nullptr);
        if (err) ft_sperror(err, "setAnalysisParm(options)");
    } else {
        cp_message("Simulation parameter \"%s\" can't be set until", name);
        fputs("a circuit has been loaded.\n", cp_err);
    }
    // The engine reads a text option while it is set and keeps nothing.
    if (rtype == PARM_STRING) cp_free(pval.sValue);
    return 1;
}

// The one command word is "run": it runs every analysis of the task afresh.
int if_run(CKTcircuit *ckt, const char *what, wordlist *, INPtables *)
{
    if (strcmp(what, "run")) return 2;
    ft_curckt->ci_curTask = ft_curckt->ci_defTask;
    ft_curckt->ci_curOpt = ft_curckt->ci_defOpt;
    int err = ft_sim->doAnalyses(ckt, 1, ft_curckt->ci_curTask);
    // A run a signal ended stopped where it was: the caller says so, and
    // nothing the analyses left on the way counts.
    if (ft_stop_signal()) {
        OUTtakeStopFailure(ckt);
        CKTtakeStopNote(ckt);
        return 4;
    }
    // A run the output stopped because its results could not be written
    // was paused by no one: the caller says why it failed.
    int writeFailure = OUTtakeStopFailure(ckt);
    if (err == ERR_PAUSE && writeFailure) return 3;
    if (!err) return 0;
    // Standard error and the listing also say where the run stopped, so
    // that the place in the circuit can be found. A run stopped by an
    // element that found no finite value (an expression at exp(1000)) has
    // that element and the reason in the note, which the message file gets
    // too (the guesses before it said nothing); where the run's code is
    // that failure's own, its text (a bare "parameter" text) says nothing
    // more and is left out.
    const CKTstopNote stop = CKTtakeStopNote(ckt);
    const char *note = stop.text;
    const int failedCode = stop.failedCode;
    if (!*note || failedCode != err) ft_sperror(err, "doAnalyses");
    if (*note) {
        std::string line = note;
        if (failedCode != err) line = if_errtext(err) + ": " + line;
        if (failedCode) cp_error("%s", line.c_str());
        ft_say("%s", line.c_str());
        if_addstopnote(line.c_str());
    }
    return err == ERR_PAUSE ? 1 : 2;
}

static variable *parmtovar(IFvalue *pv, IFparm *opt)
{
    auto *v = static_cast<variable *>(cp_alloc(sizeof(variable)));
    v->va_name = cp_copy(opt->description ? opt->description : opt->keyword);
    switch (opt->dataType & PARM_VALUE_MASK) {
    case PARM_FLAG:
        v->va_type = VT_BOOL;
        v->va_bool = pv->iValue ? 1 : 0;
        break;
    case PARM_INTEGER:
        v->va_type = VT_NUM;
        v->va_num = pv->iValue;
        break;
    case PARM_REAL:
        v->va_type = VT_REAL;
        v->va_real = pv->rValue;
        break;
    case PARM_STRING:
        v->va_type = VT_STRING;
        v->va_string = cp_copy(pv->sValue ? pv->sValue : "");
        break;
    default:
        v->va_type = VT_STRING;
        v->va_string = cp_copy("");
        break;
    }
    return v;
}

variable *if_getstat(CKTcircuit *ckt, const char *name)
{
    IFanalysis *opts = options_analysis();
    if (!opts || !ft_curckt || !ckt) return nullptr;
    JOB *task = ft_curckt->ci_curTask ? &ft_curckt->ci_curTask->taskOptions : nullptr;
    IFvalue val;
    if (name) {
        for (int i = 0; i < opts->numParms; i++) {
            IFparm *row = &opts->analysisParms[i];
            if (strcmp(row->keyword, name)) continue;
            if (ft_sim->askAnalysisQuest(ckt, task, row->id, &val, nullptr) == -1) {
                cp_message("if_getstat: Internal Error: can't get %s", name);
                return nullptr;
            }
            return parmtovar(&val, row);
        }
        return nullptr;
    }
    variable *head = nullptr, *tail = nullptr;
    for (int i = 0; i < opts->numParms; i++) {
        IFparm *row = &opts->analysisParms[i];
        if (!(row->dataType & PARM_ASK)) continue;
        if (ft_sim->askAnalysisQuest(ckt, task, row->id, &val, nullptr) == -1) {
            cp_message("if_getstat: Internal Error: can't get %s", row->keyword);
            break;
        }
        variable *v = parmtovar(&val, row);
        if (tail)
            tail->va_next = v;
        else
            head = v;
        tail = v;
    }
    return head;
}

void if_addstopnote(const char *line)
{
    if (!ft_curckt) return;
    const char *before = ft_curckt->ci_stopNotes ? ft_curckt->ci_stopNotes : "";
    std::string notes = std::string(before) + line + "\n";
    cp_free(ft_curckt->ci_stopNotes);
    ft_curckt->ci_stopNotes = cp_copy(notes.c_str());
}

const char *if_stopnotes()
{
    return ft_curckt && ft_curckt->ci_stopNotes ? ft_curckt->ci_stopNotes : "";
}

char *if_errstring(int code)
{
    return INPerror(code);
}

std::string if_errtext(int code)
{
    char *text = if_errstring(code);
    std::string line = text ? text : "";
    cp_free(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

void if_cktfree(CKTcircuit *ckt, INPtables *tab)
{
    if (ckt) ft_sim->deleteCircuit(ckt);
    INPtabEnd(tab);
}
