// Identifiers: the name table and the node table of a circuit, and the
// front end's identifier callbacks that make and remove names.
#include "cpdefs.h"
#include "inpdefs.h"

#include <cstring>
#include <string>

namespace {

// Bucket of a name. A plain sum of character codes crowds names such as
// r1 ... r999999 into a few buckets; an FNV-1a hash spreads them so that
// lookups stay constant-time on large decks.
int hash(const char *name, int size)
{
    uint32_t h = 2166136261u;
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(name); *s; s++) {
        h ^= *s;
        h *= 16777619u;
    }
    return static_cast<int>(h % static_cast<uint32_t>(size));
}

// The tables INPtabInit made last, until INPtabEnd releases them: those of
// the circuit being read or run, where IFnewUid and IFdelUid enter names.
INPtables *current = nullptr;

INPtables *current_tables()
{
    return current;
}

INPnTab *find_term(const char *name, INPtables *tab, int &bucket)
{
    bucket = hash(name, tab->INPtermsize);
    for (INPnTab *t = tab->INPtermsymtab[bucket]; t; t = t->t_next)
        if (!strcmp(t->t_ent, name))
            return t;
    return nullptr;
}

void add_term(char *name, CKTnode *node, INPtables *tab, int bucket)
{
    auto *t = static_cast<INPnTab *>(cp_alloc(sizeof(INPnTab)));
    t->t_ent = name;
    t->t_node = node;
    t->t_next = tab->INPtermsymtab[bucket];
    tab->INPtermsymtab[bucket] = t;
}

// Enters a node name, making its node with the given engine routine when new.
int term_insert(CKTcircuit *ckt, char **token, INPtables *tab, CKTnode **node,
                int (*make)(CKTcircuit *, CKTnode **, IFuid))
{
    int bucket;
    if (INPnTab *t = find_term(*token, tab, bucket)) {
        cp_free(*token);
        *token = t->t_ent;
        if (node)
            *node = t->t_node;
        return ERR_EXISTS;
    }
    CKTnode *made = nullptr;
    int error = make(ckt, &made, *token);
    if (error)
        return error;
    add_term(*token, made, tab, bucket);
    if (node)
        *node = made;
    return 0;
}

}  // namespace

INPtables *INPtabInit(int numlines)
{
    if (numlines < 1)
        numlines = 1;
    auto *tab = static_cast<INPtables *>(cp_alloc(sizeof(INPtables)));
    tab->INPsize = numlines / 4 + 1;
    tab->INPtermsize = numlines;
    tab->INPsymtab = static_cast<INPtab **>(cp_alloc(sizeof(INPtab *) * tab->INPsize));
    tab->INPtermsymtab = static_cast<INPnTab **>(cp_alloc(sizeof(INPnTab *) * tab->INPtermsize));
    current = tab;
    return tab;
}

int INPinsert(char **token, INPtables *tab)
{
    int bucket = hash(*token, tab->INPsize);
    for (INPtab *t = tab->INPsymtab[bucket]; t; t = t->t_next) {
        if (!strcmp(t->t_ent, *token)) {
            cp_free(*token);
            *token = t->t_ent;
            return ERR_EXISTS;
        }
    }
    auto *t = static_cast<INPtab *>(cp_alloc(sizeof(INPtab)));
    t->t_ent = *token;
    t->t_next = tab->INPsymtab[bucket];
    tab->INPsymtab[bucket] = t;
    return 0;
}

int INPtermInsert(CKTcircuit *ckt, char **token, INPtables *tab, CKTnode **node)
{
    return term_insert(ckt, token, tab, node, ft_sim->newNode);
}

int INPgndInsert(CKTcircuit *ckt, char **token, INPtables *tab, CKTnode **node)
{
    return term_insert(ckt, token, tab, node, ft_sim->groundNode);
}

int INPmkTerm(CKTcircuit *, char **token, INPtables *tab, CKTnode **node)
{
    int bucket;
    if (INPnTab *t = find_term(*token, tab, bucket)) {
        cp_free(*token);
        *token = t->t_ent;
        *node = t->t_node;
        return ERR_EXISTS;
    }
    add_term(*token, *node, tab, bucket);
    return 0;
}

int INPremove(char *token, INPtables *tab)
{
    INPtab **link = &tab->INPsymtab[hash(token, tab->INPsize)];
    for (; *link; link = &(*link)->t_next) {
        if ((*link)->t_ent == token) {
            INPtab *t = *link;
            *link = t->t_next;
            cp_free(t->t_ent);
            cp_free(t);
            break;
        }
    }
    return 0;
}

int INPremTerm(char *token, INPtables *tab)
{
    INPnTab **link = &tab->INPtermsymtab[hash(token, tab->INPtermsize)];
    for (; *link; link = &(*link)->t_next) {
        if ((*link)->t_ent == token) {
            INPnTab *t = *link;
            *link = t->t_next;
            cp_free(t->t_ent);
            cp_free(t);
            break;
        }
    }
    return 0;
}

void INPtabEnd(INPtables *tab, bool freenames)
{
    if (!tab)
        return;
    if (tab == current)
        current = nullptr;
    for (int i = 0; i < tab->INPsize; i++) {
        for (INPtab *t = tab->INPsymtab[i], *n; t; t = n) {
            n = t->t_next;
            if (freenames)
                cp_free(t->t_ent);
            cp_free(t);
        }
    }
    for (int i = 0; i < tab->INPtermsize; i++) {
        for (INPnTab *t = tab->INPtermsymtab[i], *n; t; t = n) {
            n = t->t_next;
            if (freenames)
                cp_free(t->t_ent);
            cp_free(t);
        }
    }
    cp_free(tab->INPsymtab);
    cp_free(tab->INPtermsymtab);
    cp_free(tab);
}

/* ---------------------------------------------------------------- callbacks */

int IFnewUid(CKTcircuit *ckt, IFuid *newuid, IFuid olduid, const char *suffix, int type,
             IFnode *nodedata)
{
    INPtables *tab = current_tables();
    if (!tab)
        return ERR_NOT_FOUND;
    std::string name = olduid ? std::string(olduid) + "#" + (suffix ? suffix : "")
                              : std::string(suffix ? suffix : "");
    char *text = nullptr;
    int error;
    switch (type) {
    case UIDKIND_ANALYSIS:
    case UIDKIND_TASK:
    case UIDKIND_INSTANCE:
    case UIDKIND_MODEL:
    case UIDKIND_OTHER:
        text = cp_copy(name.c_str());
        error = INPinsert(&text, tab);
        break;
    case UIDKIND_NODE: {
        text = cp_copy(name.c_str());
        CKTnode *dummy = nullptr;
        error = INPmkTerm(ckt, &text, tab, nodedata ? nodedata : &dummy);
        break;
    }
    default:
        return ERR_BAD_PARAMETER;
    }
    if (error && error != ERR_EXISTS)
        return error;
    *newuid = text;
    return 0;
}

int IFdelUid(CKTcircuit *, IFuid uid, int type)
{
    INPtables *tab = current_tables();
    switch (type) {
    case UIDKIND_ANALYSIS:
    case UIDKIND_TASK:
    case UIDKIND_INSTANCE:
    case UIDKIND_MODEL:
    case UIDKIND_OTHER:
        return tab ? INPremove(uid, tab) : 0;
    case UIDKIND_NODE:
        return tab ? INPremTerm(uid, tab) : 0;
    default:
        return ERR_BAD_PARAMETER;
    }
}
