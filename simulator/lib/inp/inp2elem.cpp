// Element cards: the shared reader frame and one reader per card shape, each
// driven by the descriptor of the device type whose letter begins the card.
#include "cpdefs.h"
#include "devframe.h"
#include "inpdefs.h"

#include <cctype>
#include <cstring>
#include <string>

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
    bool missingNode = false;

    void error(char *text) { c->li_error = INPerrCat(c->li_error, text); }
    void code(int err)
    {
        if (err) error(INPerror(err));
    }

    // The element name.
    void begin()
    {
        INPgetTok(&line, &name, 1);
        INPinsert(&name, tab);
    }

    // The type's terminals, one node name each.
    void read_nodes()
    {
        const int *terms = DEVices[type]->DEVpublic.terms;
        read_nodes(terms ? *terms : 0);
    }

    // A card that ends before its last node makes no element: a node with
    // an empty name would corrupt every list of nodes.
    void read_nodes(int n)
    {
        numnodes = n;
        for (int i = 0; i < n; i++) {
            char *tok = nullptr;
            INPgetTok(&line, &tok, 1);
            if (!*tok) {
                cp_free(tok);
                std::string msg =
                    std::string("too few nodes: ") + name + " needs " + std::to_string(n) + "\n";
                error(cp_copy(msg.c_str()));
                missingNode = true;
                return;
            }
            INPtermInsert(ckt, &tok, tab, &nodes[i]);
        }
    }

    // The next token as a model name: empty when the card ends there or
    // when the next word is a keyword (temp=100), which is a parameter of the
    // tail and never a model name.
    char *model_token()
    {
        char *tok = nullptr;
        if (INPkeywordNext(line))
            tok = cp_copy("");
        else
            INPgetTok(&line, &tok, 1);
        return tok;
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
    // is of a type without this card's letter.
    GENmodel *named_model(char *tok, bool &wrong)
    {
        wrong = missingNode;
        if (missingNode) {
            cp_free(tok);
            return nullptr;
        }
        INPinsert(&tok, tab);
        INPmodel *m = nullptr;
        char *msg = INPgetMod(ckt, tok, &m, tab);
        cp_free(c->li_error);
        c->li_error = msg;
        if (!m) return nullptr;
        const DEVdescriptor *of = DEVdescriptorOf(m->INPmodType);
        if (!of || of->card.letter != letter) {
            error(INPmkTemp("incorrect model type"));
            wrong = true;
            return nullptr;
        }
        // Types that share the letter (the MOSFET levels): the instance and
        // its parameters take the model's type.
        type = m->INPmodType;
        return m->INPmodfast;
    }

    // The instance under the model named by tok (the letter's default when
    // none is found); false when that model is of another type.
    bool create_named(char *tok)
    {
        bool wrong;
        GENmodel *model = named_model(tok, wrong);
        return !wrong && create(model);
    }

    bool create(GENmodel *model)
    {
        if (missingNode) return false;
        if (!model) model = default_model();
        if (!model) return false;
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
        if (waslead && leadparm) set(leadparm, leading);
    }
};

Elem start(CKTcircuit *ckt, INPtables *tab, card *c, const DEVdescriptor *d)
{
    Elem e{ckt, tab, c, d->card.letter, c->li_line};
    e.type = d->slot;
    e.begin();
    return e;
}

// Nodes, parameters.
void read_nodes_card(CKTcircuit *ckt, INPtables *tab, card *c, const DEVdescriptor *d, CKTnode *)
{
    Elem e = start(ckt, tab, c, d);
    e.read_nodes();
    if (!e.create(nullptr)) return;
    e.bind();
    e.tail(d->card.leading);
}

// Nodes and a model name: the instance made and bound, or false when the
// model was of another type.
bool model_instance(Elem &e)
{
    e.read_nodes();
    if (!e.create_named(e.model_token())) return false;
    e.bind();
    return true;
}

// Nodes, a model name, parameters.
void read_model_card(CKTcircuit *ckt, INPtables *tab, card *c, const DEVdescriptor *d, CKTnode *)
{
    Elem e = start(ckt, tab, c, d);
    if (model_instance(e)) e.tail(d->card.leading);
}

// Nodes, an optional value, an optional model name: the word after the
// value is taken as a model name unless it is a keyword.
void read_value_model_card(CKTcircuit *ckt, INPtables *tab, card *c, const DEVdescriptor *d,
                           CKTnode *)
{
    Elem e = start(ckt, tab, c, d);
    e.read_nodes();
    int err;
    double value = INPevaluate(&e.line, &err, 1);
    char *tok = e.model_token();
    GENmodel *model = nullptr;
    if (*tok) {
        bool wrong;
        model = e.named_model(tok, wrong);
        if (wrong) return;
    } else {
        cp_free(tok);
    }
    if (!e.create(model)) return;
    if (!err) e.set(d->card.leading, value);
    e.bind();
    e.tail(d->card.leading);
}

// Nodes, then a value (on the default model) or else a model name.
void read_value_or_model_card(CKTcircuit *ckt, INPtables *tab, card *c, const DEVdescriptor *d,
                              CKTnode *)
{
    Elem e = start(ckt, tab, c, d);
    e.read_nodes();
    int err;
    double value = INPevaluate(&e.line, &err, 1);
    if (!err) {
        if (!e.create(nullptr)) return;
        e.set(d->card.leading, value);
    } else if (!e.create_named(e.model_token())) {
        return;
    }
    e.bind();
    e.tail(d->card.leading);
}

// Nodes, then the controlling source's name.
void read_control_card(CKTcircuit *ckt, INPtables *tab, card *c, const DEVdescriptor *d, CKTnode *)
{
    Elem e = start(ckt, tab, c, d);
    e.read_nodes();
    if (!e.create(nullptr)) return;
    e.bind();
    e.set_instance("control");
    e.tail(d->card.leading);
}

// Nodes, the controlling source's name, a model name: the name is set as
// "control" once the instance exists.
void read_control_model_card(CKTcircuit *ckt, INPtables *tab, card *c, const DEVdescriptor *d,
                             CKTnode *)
{
    Elem e = start(ckt, tab, c, d);
    e.read_nodes();
    IFvalue control = *INPgetValue(ckt, &e.line, PARM_INSTANCE, tab);
    if (!e.create_named(e.model_token())) return;
    e.code(INPpName("control", &control, ckt, e.type, e.fast));
    e.bind();
    e.tail(d->card.leading);
}

// Nodes but the last, then one token: a recorded model's name, or nothing
// (the last terminal is then the ground node gnode), or else the last node,
// with the model's name after it. A node may thus not share its name with a
// model.
void read_substrate_card(CKTcircuit *ckt, INPtables *tab, card *c, const DEVdescriptor *d,
                         CKTnode *gnode)
{
    Elem e = start(ckt, tab, c, d);
    const int *terms = DEVices[e.type]->DEVpublic.terms;
    const int n = terms ? *terms : 0;
    e.read_nodes(n - 1);
    e.numnodes = n;
    char *tok = e.model_token();
    if (!*tok || INPlookMod(tok)) {
        e.nodes[n - 1] = gnode;
    } else {
        INPtermInsert(ckt, &tok, tab, &e.nodes[n - 1]);
        tok = e.model_token();
    }
    if (!e.create_named(tok)) return;
    e.bind();
    e.tail(d->card.leading);
}

// As a model card, but a number before the parameters is refused.
void read_model_labeled_card(CKTcircuit *ckt, INPtables *tab, card *c, const DEVdescriptor *d,
                             CKTnode *)
{
    Elem e = start(ckt, tab, c, d);
    if (!model_instance(e)) return;
    double leading;
    int waslead;
    e.error(INPdevParse(&e.line, ckt, e.type, e.fast, &leading, &waslead, tab));
    if (waslead) e.error(INPmkTemp(" error:  no unlabeled parameter permitted on mosfet\n"));
}

// No nodes: the two coupled inductors' names.
void read_coupling_card(CKTcircuit *ckt, INPtables *tab, card *c, const DEVdescriptor *d, CKTnode *)
{
    Elem e = start(ckt, tab, c, d);
    if (!e.create(nullptr)) return;
    e.set_instance("inductor1");
    e.set_instance("inductor2");
    e.tail(d->card.leading);
}

// A card shape's reader, given the circuit's ground node for the terminals a
// card may leave out.
using ShapeReader = void (*)(CKTcircuit *, INPtables *, card *, const DEVdescriptor *,
                             CKTnode *gnode);

// The reader of each card shape; a shape without one reads as an unknown
// device type.
ShapeReader readerOf(DEVcardShape shape)
{
    switch (shape) {
    case DEV_CARD_NODES: return read_nodes_card;
    case DEV_CARD_MODEL: return read_model_card;
    case DEV_CARD_VALUE_MODEL: return read_value_model_card;
    case DEV_CARD_VALUE_OR_MODEL: return read_value_or_model_card;
    case DEV_CARD_CONTROL: return read_control_card;
    case DEV_CARD_COUPLING: return read_coupling_card;
    case DEV_CARD_CONTROL_MODEL: return read_control_model_card;
    case DEV_CARD_SUBSTRATE: return read_substrate_card;
    case DEV_CARD_MODEL_LABELED: return read_model_labeled_card;
    default: return nullptr;
    }
}

// The first built type, in table order, whose card has this letter.
const DEVdescriptor *typeOfLetter(char letter)
{
    for (int t = 0; t < DEVmaxnum; t++) {
        const DEVdescriptor *d = DEVdescriptorOf(t);
        if (d && DEVices[t] && d->card.letter == letter) return d;
    }
    return nullptr;
}

} // namespace

bool INPelement(CKTcircuit *ckt, INPtables *tab, card *c, CKTnode *gnode)
{
    auto first = static_cast<unsigned char>(c->li_line[0]);
    char letter = static_cast<char>(tolower(first));
    const DEVdescriptor *d = isalpha(first) && letter != 'x' ? typeOfLetter(letter) : nullptr;
    ShapeReader read = d ? readerOf(d->card.shape) : nullptr;
    if (!read) return false;
    read(ckt, tab, c, d, gnode);
    return true;
}
