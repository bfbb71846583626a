// Dot cards: analysis cards create jobs in the circuit's task, .nodeset and
// .ic set node values, obsolete cards attach a message, .end ends the pass.
#include "cpdefs.h"
#include "inpdefs.h"

#include <cstring>
#include <string>

namespace {

struct Dot {
    CKTcircuit *ckt;
    INPtables *tab;
    card *c;
    char *line;  // cursor into the card's text
    CKTnode *gnode;
    int which = -1;  // analysis index
    JOB *job = nullptr;

    void error(const char *text) { c->li_error = INPerrCat(c->li_error, INPmkTemp(text)); }
    void code(int err)
    {
        if (err)
            c->li_error = INPerrCat(c->li_error, INPerror(err));
    }

    char *word()
    {
        char *w = nullptr;
        INPgetTok(&line, &w, 1);
        return w;
    }

    void set(const char *name, IFvalue *v) { code(INPapName(ckt, which, job, name, v)); }

    void real(const char *name)
    {
        IFvalue v;
        int err;
        v.rValue = INPevaluate(&line, &err, 1);
        set(name, &v);
    }

    void integer(const char *name)
    {
        IFvalue v;
        int err;
        v.iValue = INPtruncate(INPevaluate(&line, &err, 1));
        set(name, &v);
    }

    void flag(const char *name)
    {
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
            if (ft_sim->analyses[i] && !strcmp(ft_sim->analyses[i]->name, analysis))
                which = i;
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

    void ac()
    {
        char *sweep = word();
        flag(sweep);
        cp_free(sweep);
        integer("numsteps");
        real("start");
        real("stop");
    }

    void dc()
    {
        instance("name1");
        real("start1");
        real("stop1");
        real("step1");
        if (!text_left())
            return;
        instance("name2");
        real("start2");
        real("stop2");
        real("step2");
    }

    void tran()
    {
        real("tstep");
        real("tstop");
        if (!text_left())
            return;
        int err;
        char *save = line;
        double v = INPevaluate(&line, &err, 1);
        if (!err) {
            IFvalue val;
            val.rValue = v;
            set("tstart", &val);
            v = INPevaluate(&line, &err, 1);
            if (!err) {
                val.rValue = v;
                set("tmax", &val);
            }
        } else {
            line = save;
        }
        if (!text_left())
            return;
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
        char *sweep = word();
        flag(sweep);
        cp_free(sweep);
        integer("numsteps");
        real("start");
        real("stop");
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

    void nodevalues(const char *parm, const char *syntax)
    {
        int id = -1;
        for (int i = 0; i < ft_sim->numNodeParms; i++)
            if (!strcmp(ft_sim->nodeParms[i].keyword, parm))
                id = ft_sim->nodeParms[i].id;
        for (;;) {
            char *w = word();
            if (strcmp(w, "v") && strcmp(w, "V")) {
                if (*w)
                    error(syntax);
                cp_free(w);
                return;
            }
            cp_free(w);
            CKTnode *n = node(word());
            int err;
            IFvalue v;
            v.rValue = INPevaluate(&line, &err, 1);
            code(ft_sim->setNodeParm(ckt, n, id, &v, nullptr));
        }
    }
};

struct Analysis {
    const char *keyword, *analysis, *jobname;
    void (Dot::*fields)();
};

const Analysis analyses[] = {
    {".op", "OP", "Operating Point", nullptr},
    {".ac", "AC", "AC Analysis", &Dot::ac},
    {".dc", "DC", "DC transfer characteristic", &Dot::dc},
    {".tran", "TRAN", "Transient Analysis", &Dot::tran},
    {".tf", "TF", "Transfer Function", &Dot::tf},
    {".noise", "NOISE", "Noise Analysis", &Dot::noise},
    {".pz", "PZ", "Pole-Zero Analysis", &Dot::pz},
};

}  // namespace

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
        const Analysis *a = nullptr;
        for (const Analysis &x : analyses)
            if (!strcmp(kw, x.keyword))
                a = &x;
        if (!a)
            d.error(" unimplemented control card - error \n");
        else if (d.begin(a->analysis, a->jobname, task) && a->fields)
            (d.*(a->fields))();
    }
    cp_free(kw);
    return result;
}
