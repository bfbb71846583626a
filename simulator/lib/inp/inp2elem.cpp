// Element cards of the passive elements and sources: the shared reader
// frame and the readers of the letters R, C, L, K, V, I, E, G, F, H and B.
#include "cpdefs.h"
#include "ftedefs.h"
#include "inpdefs.h"

#include <cstring>

namespace {

// One element card being read.
struct Elem {
    CKTcircuit *ckt;
    INPtables *tab;
    card *c;
    char letter;
    char *line;
    int type = -1;
    char *name = nullptr;
    CKTnode *nodes[4] = {};
    int numnodes = 0;
    GENinstance *fast = nullptr;

    void error(char *text) { c->li_error = INPerrCat(c->li_error, text); }
    void code(int err)
    {
        if (err)
            error(INPerror(err));
    }

    // Device type and element name; false when the type is not available.
    bool begin(const char *device)
    {
        type = INPtypelook(device);
        if (type < 0) {
            error(INPmkTemp(" unknown device type - error \n"));
            return false;
        }
        INPgetTok(&line, &name, 1);
        INPinsert(&name, tab);
        return true;
    }

    void read_nodes(int n)
    {
        numnodes = n;
        for (int i = 0; i < n; i++) {
            char *tok = nullptr;
            INPgetTok(&line, &tok, 1);
            INPtermInsert(ckt, &tok, tab, &nodes[i]);
        }
    }

    GENmodel *default_model()
    {
        GENmodel *&m = tab->defmod[letter - 'a'];
        if (!m) {
            IFuid uid = nullptr;
            char upper[2] = {static_cast<char>(letter - 'a' + 'A'), '\0'};
            code(IFnewUid(ckt, &uid, nullptr, upper, UIDKIND_MODEL, nullptr));
            code(ft_sim->newModel(ckt, type, &m, uid));
        }
        return m;
    }

    // The model named by the next token, replacing the card's messages with
    // those of the lookup; null for the default. Sets wrong when the model
    // is of another device type.
    GENmodel *named_model(char *tok, bool &wrong)
    {
        wrong = false;
        INPinsert(&tok, tab);
        INPmodel *m = nullptr;
        char *msg = INPgetMod(ckt, tok, &m, tab);
        cp_free(c->li_error);
        c->li_error = msg;
        if (!m)
            return nullptr;
        if (m->INPmodType != type) {
            error(INPmkTemp("incorrect model type"));
            wrong = true;
            return nullptr;
        }
        return m->INPmodfast;
    }

    bool create(GENmodel *model)
    {
        if (!model)
            model = default_model();
        if (!model)
            return false;
        code(ft_sim->newInstance(ckt, model, &fast, name));
        return fast != nullptr;
    }

    void set(const char *parm, double value)
    {
        IFvalue v;
        v.rValue = value;
        code(INPpName(parm, &v, ckt, type, fast));
    }

    void set_instance(const char *parm)
    {
        IFvalue *v = INPgetValue(ckt, &line, PARM_INSTANCE, tab);
        code(INPpName(parm, v, ckt, type, fast));
    }

    void bind()
    {
        for (int i = 0; i < numnodes; i++)
            code(ft_sim->bindNode(ckt, fast, i + 1, nodes[i]));
    }

    void tail(const char *leadparm)
    {
        double leading;
        int waslead;
        error(INPdevParse(&line, ckt, type, fast, &leading, &waslead, tab));
        if (waslead && leadparm)
            set(leadparm, leading);
    }
};

Elem start(CKTcircuit *ckt, INPtables *tab, card *c, char letter)
{
    return Elem{ckt, tab, c, letter, c->li_line};
}

// The shared frame: name, nodes, default model, instance, terminals, tail.
void frame(CKTcircuit *ckt, INPtables *tab, card *c, char letter, const char *device,
           int nodes, const char *leadparm)
{
    Elem e = start(ckt, tab, c, letter);
    if (!e.begin(device))
        return;
    e.read_nodes(nodes);
    if (!e.create(nullptr))
        return;
    e.bind();
    e.tail(leadparm);
}

void INP2R(CKTcircuit *ckt, INPtables *tab, card *c)
{
    Elem e = start(ckt, tab, c, 'r');
    if (!e.begin("Resistor"))
        return;
    e.read_nodes(2);
    int err;
    double value = INPevaluate(&e.line, &err, 1);
    char *tok = nullptr;
    INPgetTok(&e.line, &tok, 1);
    GENmodel *model = nullptr;
    if (*tok) {
        bool wrong;
        model = e.named_model(tok, wrong);
        if (wrong)
            return;
    } else {
        cp_free(tok);
    }
    if (!e.create(model))
        return;
    if (!err)
        e.set("resistance", value);
    e.bind();
    e.tail("resistance");
}

void INP2C(CKTcircuit *ckt, INPtables *tab, card *c)
{
    Elem e = start(ckt, tab, c, 'c');
    if (!e.begin("Capacitor"))
        return;
    e.read_nodes(2);
    int err;
    double value = INPevaluate(&e.line, &err, 1);
    if (!err) {
        if (!e.create(nullptr))
            return;
        e.set("capacitance", value);
    } else {
        char *tok = nullptr;
        INPgetTok(&e.line, &tok, 1);
        bool wrong;
        GENmodel *model = e.named_model(tok, wrong);
        if (wrong || !e.create(model))
            return;
    }
    e.bind();
    e.tail("capacitance");
}

void INP2K(CKTcircuit *ckt, INPtables *tab, card *c)
{
    Elem e = start(ckt, tab, c, 'k');
    if (!e.begin("mutual") || !e.create(nullptr))
        return;
    e.set_instance("inductor1");
    e.set_instance("inductor2");
    e.tail("coefficient");
}

// F and H: two nodes, then the controlling source's name.
void controlled(CKTcircuit *ckt, INPtables *tab, card *c, char letter, const char *device)
{
    Elem e = start(ckt, tab, c, letter);
    if (!e.begin(device))
        return;
    e.read_nodes(2);
    if (!e.create(nullptr))
        return;
    e.bind();
    e.set_instance("control");
    e.tail("gain");
}

void INP2F(CKTcircuit *ckt, INPtables *tab, card *c) { controlled(ckt, tab, c, 'f', "CCCS"); }
void INP2H(CKTcircuit *ckt, INPtables *tab, card *c) { controlled(ckt, tab, c, 'h', "CCVS"); }
void INP2L(CKTcircuit *ckt, INPtables *tab, card *c) { frame(ckt, tab, c, 'l', "Inductor", 2, "inductance"); }
void INP2V(CKTcircuit *ckt, INPtables *tab, card *c) { frame(ckt, tab, c, 'v', "Vsource", 2, "dc"); }
void INP2I(CKTcircuit *ckt, INPtables *tab, card *c) { frame(ckt, tab, c, 'i', "Isource", 2, "dc"); }
void INP2E(CKTcircuit *ckt, INPtables *tab, card *c) { frame(ckt, tab, c, 'e', "VCVS", 4, "gain"); }
void INP2G(CKTcircuit *ckt, INPtables *tab, card *c) { frame(ckt, tab, c, 'g', "VCCS", 4, "gain"); }
void INP2B(CKTcircuit *ckt, INPtables *tab, card *c) { frame(ckt, tab, c, 'b', "ASRC", 2, nullptr); }

}  // namespace

// Readers by letter; a letter without one is an unknown device type.
INPelemReader INPreaders[26] = {
    nullptr, INP2B,   INP2C,   nullptr, INP2E,   INP2F,   INP2G,   INP2H,   INP2I,
    nullptr, INP2K,   INP2L,   nullptr, nullptr, nullptr, nullptr, nullptr, INP2R,
    nullptr, nullptr, nullptr, INP2V,   nullptr, nullptr, nullptr, nullptr,
};
void (*INPreaderQ)(CKTcircuit *, INPtables *, card *, CKTnode *) = nullptr;
