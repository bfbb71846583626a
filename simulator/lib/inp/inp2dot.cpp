// Dot cards: analysis cards create jobs in the circuit's task, .nodeset and
// .ic set node values, obsolete cards attach a message, .end ends the pass.
#include "ckt.h"
#include "cpdefs.h"
#include "devframe.h"
#include "inpdefs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A node value of a .ic or .nodeset card, set when the card pass ends.
struct NodeValue {
    card *c;
    std::string node;
    int id;
    double value;
    const char *parm;
};
std::vector<NodeValue> nodeValues;

struct Dot {
    CKTcircuit *ckt;
    INPtables *tab;
    card *c;
    char *line; // cursor into the card's text
    CKTnode *gnode;
    int which = -1; // analysis index
    JOB *job = nullptr;

    void error(const char *text) { c->li_error = INPerrCat(c->li_error, INPmkTemp(text)); }
    void code(int err)
    {
        if (err) c->li_error = INPerrCat(c->li_error, INPerror(err));
    }

    char *word()
    {
        char *w = nullptr;
        INPgetTok(&line, &w, 1);
        return w;
    }

    void set(const char *name, IFvalue *v) { code(INPapName(ckt, which, job, name, v)); }

    // A number field; one too large for a double ("1e999", an error of the
    // card already) is handed on as infinite, which the analysis refuses.
    double number(int *err)
    {
        double v = INPevaluate(&line, err, 1);
        return *err == INP_NUMBER_RANGE ? HUGE_VAL : v;
    }

    double real(const char *name)
    {
        IFvalue v;
        int err;
        v.rValue = number(&err);
        set(name, &v);
        return v.rValue;
    }

    void integer(const char *name)
    {
        IFvalue v;
        int err;
        v.iValue = INPtruncate(number(&err));
        set(name, &v);
    }

    // A word set as a flag must name a flag of the analysis: one naming a
    // node or a number ("nodeg", "start") would have its value read from
    // the flag's, so it is as unknown as any other word.
    void flag(const char *name)
    {
        IFanalysis *an = ft_sim->analyses[which];
        for (int i = 0; i < an->numParms; i++) {
            const IFparm &p = an->analysisParms[i];
            if (!strcmp(name, p.keyword) && (p.dataType & PARM_VALUE_MASK) != PARM_FLAG) {
                code(ERR_BAD_PARAMETER);
                return;
            }
        }
        IFvalue v;
        v.iValue = 1;
        set(name, &v);
    }

    // The next word entered in the name table, set as an identifier.
    void instance(const char *name)
    {
        IFvalue v;
        char *w = word();
        INPinsert(&w, tab);
        v.uValue = w;
        set(name, &v);
    }

    CKTnode *node(char *w)
    {
        CKTnode *n = nullptr;
        INPtermInsert(ckt, &w, tab, &n);
        return n;
    }

    void nodeparm(const char *name)
    {
        IFvalue v;
        v.nValue = node(word());
        set(name, &v);
    }

    bool begin(const char *analysis, const char *jobname, TSKtask *task)
    {
        which = -1;
        for (int i = 0; i < ft_sim->numAnalyses; i++)
            if (ft_sim->analyses[i] && !strcmp(ft_sim->analyses[i]->name, analysis)) which = i;
        if (which < 0) {
            code(ERR_NO_ANALYSIS);
            return false;
        }
        IFuid uid = nullptr;
        IFnewUid(ckt, &uid, nullptr, jobname, UIDKIND_ANALYSIS, nullptr);
        code(ft_sim->newAnalysis(ckt, which, uid, &job, task));
        return true;
    }

    bool text_left() const
    {
        const char *s = line;
        while (*s == ' ' || *s == '\t')
            s++;
        return *s != '\0';
    }

    // A sweep of more points than a plot can hold is refused on its card
    // (and again by the analysis, which does not run it).
    void points(double n)
    {
        // An endless count comes from a field the card or the analysis
        // refuses on its own (a number out of range, a zero step).
        if (!(n > ANAL_MAX_POINTS) || !std::isfinite(n)) return;
        char text[96];
        snprintf(text, sizeof text, "too many points: %.10g (a plot holds at most %.0f)\n", n,
                 ANAL_MAX_POINTS);
        error(text);
    }

    // The sweep word, the point count and the two frequencies.
    void frequencies(double extra)
    {
        char *sweep = word();
        flag(sweep);
        int err;
        double n = INPtruncate(number(&err));
        IFvalue v;
        v.iValue = static_cast<int>(n);
        set("numsteps", &v);
        double start = number(&err);
        v.rValue = start;
        set("start", &v);
        double stop = number(&err);
        v.rValue = stop;
        set("stop", &v);
        double span = stop > start ? log(stop / start) : 0.0;
        if (!strcmp(sweep, "dec"))
            points(n * span / log(10.0) + 1);
        else if (!strcmp(sweep, "oct"))
            points(n * span / log(2.0) + 1);
        else
            points(n + extra);
        cp_free(sweep);
    }

    void ac() { frequencies(0); }

    // Source, start, stop and step; the values of the level it sweeps.
    double level(int k)
    {
        std::string n = std::to_string(k);
        instance(("name" + n).c_str());
        double v[3];
        const char *fields[3] = {"start", "stop", "step"};
        for (int i = 0; i < 3; i++) {
            int err;
            IFvalue val;
            val.rValue = v[i] = number(&err);
            set((fields[i] + n).c_str(), &val);
        }
        return std::max(CKTsweepCount(v[0], v[1], v[2]), 1.0);
    }

    void dc()
    {
        double n = level(1);
        if (text_left()) n *= level(2);
        points(n);
    }

    void tran()
    {
        double t[4] = {0, 0, 0, 0}; // tstep, tstop, tstart, tmax
        t[0] = real("tstep");
        t[1] = real("tstop");
        tranRest(t);
        // A span from tstart to tstop that leaves too short a step is named;
        // otherwise the count of points tells why the run cannot be held.
        const std::string span = TRANspanRefusal(t[0], t[1], t[2], t[3]);
        if (span.empty() || !std::isfinite(TRANleastPoints(t[0], t[1], t[2], t[3])))
            points(TRANleastPoints(t[0], t[1], t[2], t[3]));
        else
            error((span + "\n").c_str());
    }

    // The optional start time, largest step and "uic" of a .tran card.
    void tranRest(double *t)
    {
        if (!text_left()) return;
        int err;
        char *save = line;
        double v = number(&err);
        if (!err || err == INP_NUMBER_RANGE) {
            IFvalue val;
            val.rValue = t[2] = v;
            set("tstart", &val);
            v = number(&err);
            if (!err || err == INP_NUMBER_RANGE) {
                val.rValue = t[3] = v;
                set("tmax", &val);
            }
        } else {
            line = save;
        }
        if (!text_left()) return;
        char *w = word();
        if (!strcmp(w, "uic"))
            flag("uic");
        else
            error(" Error: unknown parameter on .tran - ignored\n");
        cp_free(w);
    }

    // v(pos) or v(pos,neg) after the letter; returns the output name.
    std::string vnodes(const char *pos_name, const char *neg_name)
    {
        char *pos = word();
        std::string pname = pos;
        IFvalue v;
        v.nValue = node(pos);
        set(pos_name, &v);
        while (*line == ' ' || *line == '\t')
            line++;
        if (*line == ')') {
            line++;
            v.nValue = gnode;
            set(neg_name, &v);
            return "V(" + pname + ")";
        }
        char *neg = word();
        std::string nname = neg;
        v.nValue = node(neg);
        set(neg_name, &v);
        return "V(" + pname + "," + nname + ")";
    }

    void tf()
    {
        char *w = word();
        if (!strcmp(w, "v")) {
            std::string name = vnodes("outpos", "outneg");
            // The engine keeps the text: it lives in the name table.
            IFvalue v;
            char *text = cp_copy(name.c_str());
            INPinsert(&text, tab);
            v.sValue = text;
            set("outname", &v);
        } else if (!strcmp(w, "i")) {
            instance("outsrc");
        } else {
            error("Syntax error: voltage or current expected.\n");
            cp_free(w);
            return;
        }
        cp_free(w);
        instance("insrc");
    }

    void noise()
    {
        char *w = word();
        bool ok = !strcmp(w, "v") || !strcmp(w, "V");
        cp_free(w);
        if (!ok) {
            error("bad syntax [.noise v(OUT) SRC {DEC OCT LIN} NP FSTART FSTOP <PTSPRSUM>]\n");
            return;
        }
        vnodes("output", "outputref");
        instance("input");
        frequencies(2);
        if (text_left()) {
            integer("ptspersum");
        } else {
            IFvalue v;
            v.iValue = 0;
            set("ptspersum", &v);
        }
    }

    void pz()
    {
        nodeparm("nodei");
        nodeparm("nodeg");
        nodeparm("nodej");
        nodeparm("nodek");
        for (int i = 0; i < 2; i++) {
            char *w = word();
            flag(w);
            cp_free(w);
        }
    }

    // Node values are set after the card pass, in card order, when every
    // node of the circuit exists: a name that no card made a node of is
    // reported on its card and left out, instead of becoming a node of its
    // own that nothing connects (its row of the matrix would be empty).
    void nodevalues(const char *parm, const char *syntax)
    {
        int id = -1;
        for (int i = 0; i < ft_sim->numNodeParms; i++)
            if (!strcmp(ft_sim->nodeParms[i].keyword, parm)) id = ft_sim->nodeParms[i].id;
        for (;;) {
            char *w = word();
            if (strcmp(w, "v") && strcmp(w, "V")) {
                if (*w) error(syntax);
                cp_free(w);
                return;
            }
            cp_free(w);
            char *name = word();
            int err;
            double value = INPevaluate(&line, &err, 1);
            nodeValues.push_back({c, name, id, value, parm});
            cp_free(name);
        }
    }
};

// The reader of each card shape, in the order of ANALcardShape.
void (Dot::*const cardReaders[])() = {
    nullptr,     // ANAL_CARD_NONE
    &Dot::ac,    // ANAL_CARD_FREQUENCY
    &Dot::dc,    // ANAL_CARD_SWEEP
    &Dot::tran,  // ANAL_CARD_TIME
    &Dot::tf,    // ANAL_CARD_TRANSFER
    &Dot::noise, // ANAL_CARD_NOISE
    &Dot::pz,    // ANAL_CARD_POLE_ZERO
};
static_assert(std::size(cardReaders) == ANAL_CARD_POLE_ZERO + 1);

// The analysis whose card has this keyword, or NULL.
const ANALdescriptor *analysisOfCard(const char *keyword)
{
    for (int i = 0; i < ANALmaxnum; i++) {
        const ANALdescriptor *d = ANALdescriptorOf(i);
        if (d && d->card.keyword && !strcmp(keyword, d->card.keyword)) return d;
    }
    return nullptr;
}

} // namespace

int INP2dot(CKTcircuit *ckt, INPtables *tab, card *current, TSKtask *task, CKTnode *gnode)
{
    Dot d{ckt, tab, current, current->li_line, gnode};
    char *kw = d.word();
    int result = 0;
    if (!strcmp(kw, ".model") || !strcmp(kw, ".probe")) {
    } else if (!strcmp(kw, ".end")) {
        result = 1;
    } else if (!strcmp(kw, ".temp")) {
        d.error(" Warning: .TEMP card obsolete - use .options TEMP and TNOM\n");
    } else if (!strcmp(kw, ".disto")) {
        d.error("Small signal distortion analysis unsupported.\n");
    } else if (!strcmp(kw, ".sens")) {
        d.error("Sensitivity unsupported.\n");
    } else if (!strcmp(kw, ".nodeset")) {
        d.nodevalues("nodeset", " Error: .nodeset syntax error.\n");
    } else if (!strcmp(kw, ".ic")) {
        d.nodevalues("ic", " Error: .ic syntax error.\n");
    } else {
        const ANALdescriptor *a = analysisOfCard(kw);
        if (!a)
            d.error(" unimplemented control card - error \n");
        else if (d.begin(a->an->public_.name, a->card.jobName, task) && cardReaders[a->card.shape])
            (d.*cardReaders[a->card.shape])();
    }
    cp_free(kw);
    return result;
}

void INPsetNodeValues(CKTcircuit *ckt, INPtables *tab)
{
    for (const NodeValue &v : nodeValues) {
        CKTnode *node = INPfindTerm(v.node.c_str(), tab);
        if (node == nullptr) {
            std::string text = std::string(" Warning: .") + v.parm + ": node " + v.node +
                               " is not in the circuit - ignored\n";
            v.c->li_error = INPerrCat(v.c->li_error, INPmkTemp(text.c_str()));
            continue;
        }
        IFvalue value;
        value.rValue = v.value;
        if (int err = ft_sim->setNodeParm(ckt, node, v.id, &value, nullptr))
            v.c->li_error = INPerrCat(v.c->li_error, INPerror(err));
    }
    nodeValues.clear();
}
