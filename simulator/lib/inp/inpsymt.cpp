// Identifiers: the name table and the node table of a circuit, and the
// front end's identifier callbacks that make and remove names.
#include "cpdefs.h"
#include "inpdefs.h"

#include <cstdint>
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

// Entries and names are many and small, and all live as long as the
// tables: they are cut from blocks of the tables rather than allocated one by
// one (a separate allocation cost more than the entry or the name itself).
char *table_copy(INPtables *tab, const char *name)
{
    std::size_t n = strlen(name) + 1;
    auto *copy = static_cast<char *>(poolGet(&tab->INPrecords, n));
    memcpy(copy, name, n);
    return copy;
}

// Frees the token and puts the table's own copy of the name in its place.
void keep_name(INPtables *tab, char **token)
{
    char *copy = table_copy(tab, *token);
    cp_free(*token);
    *token = copy;
}

// Slot of a name in the name table: a 64-bit FNV-1a hash of its
// characters, mixed so that its low bits (the slot) depend on all of them.
std::size_t home_slot(const char *name, std::size_t slots)
{
    uint64_t h = 14695981039346656037ull;
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(name); *s; s++) {
        h ^= *s;
        h *= 1099511628211ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h) & (slots - 1);
}

// The slot holding the name, or the empty slot where it would go.
std::size_t name_slot(const INPtables *tab, const char *name)
{
    std::size_t mask = tab->INPnameSlots - 1;
    std::size_t i = home_slot(name, tab->INPnameSlots);
    for (const char *n; (n = tab->INPnames[i]) != nullptr; i = (i + 1) & mask)
        if (!strcmp(n, name)) break;
    return i;
}

void grow_names(INPtables *tab)
{
    char **old = tab->INPnames;
    std::size_t oldSlots = tab->INPnameSlots;
    tab->INPnameSlots = 2 * oldSlots;
    tab->INPnames = static_cast<char **>(cp_alloc(sizeof(char *) * tab->INPnameSlots));
    std::size_t mask = tab->INPnameSlots - 1;
    for (std::size_t j = 0; j < oldSlots; j++) {
        if (!old[j]) continue;
        std::size_t i = home_slot(old[j], tab->INPnameSlots);
        while (tab->INPnames[i])
            i = (i + 1) & mask;
        tab->INPnames[i] = old[j];
    }
    cp_free(old);
}

INPnTab *find_term(const char *name, INPtables *tab, int &bucket)
{
    bucket = hash(name, tab->INPtermsize);
    for (INPnTab *t = tab->INPtermsymtab[bucket]; t; t = t->t_next)
        if (!strcmp(t->t_ent, name)) return t;
    return nullptr;
}

void add_term(char *name, CKTnode *node, INPtables *tab, int bucket)
{
    auto *t = static_cast<INPnTab *>(poolGet(&tab->INPrecords, sizeof(INPnTab)));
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
        if (node) *node = t->t_node;
        return ERR_EXISTS;
    }
    // The node is made under the table's copy of its name.
    char *name = table_copy(tab, *token);
    CKTnode *made = nullptr;
    int error = make(ckt, &made, name);
    if (error) return error;
    cp_free(*token);
    *token = name;
    add_term(name, made, tab, bucket);
    if (node) *node = made;
    return 0;
}

} // namespace

INPtables *INPtabInit(int numlines)
{
    if (numlines < 1) numlines = 1;
    auto *tab = static_cast<INPtables *>(cp_alloc(sizeof(INPtables)));
    // Room for a name on every card at most half full; more names grow it.
    tab->INPnameSlots = 16;
    while (tab->INPnameSlots < 2 * static_cast<std::size_t>(numlines))
        tab->INPnameSlots *= 2;
    tab->INPnames = static_cast<char **>(cp_alloc(sizeof(char *) * tab->INPnameSlots));
    tab->INPtermsize = numlines;
    tab->INPtermsymtab = static_cast<INPnTab **>(cp_alloc(sizeof(INPnTab *) * tab->INPtermsize));
    tab->INPrecords = {cp_alloc, cp_free, nullptr, nullptr, 0, 0};
    current = tab;
    return tab;
}

int INPinsert(char **token, INPtables *tab)
{
    std::size_t i = name_slot(tab, *token);
    if (char *found = tab->INPnames[i]) {
        cp_free(*token);
        *token = found;
        return ERR_EXISTS;
    }
    keep_name(tab, token);
    if (2 * (tab->INPnameCount + 1) > tab->INPnameSlots) {
        grow_names(tab);
        i = name_slot(tab, *token);
    }
    tab->INPnames[i] = *token;
    tab->INPnameCount++;
    return 0;
}

int INPtermInsert(CKTcircuit *ckt, char **token, INPtables *tab, CKTnode **node)
{
    return term_insert(ckt, token, tab, node, ft_sim->newNode);
}

CKTnode *INPfindTerm(const char *name, INPtables *tab)
{
    int bucket;
    INPnTab *t = find_term(name, tab, bucket);
    return t ? t->t_node : nullptr;
}

int INPgndInsert(CKTcircuit *ckt, char **token, INPtables *tab, CKTnode **node)
{
    return term_insert(ckt, token, tab, node, ft_sim->groundNode);
}

static int INPmkTerm(CKTcircuit *, char **token, INPtables *tab, CKTnode **node)
{
    int bucket;
    if (INPnTab *t = find_term(*token, tab, bucket)) {
        cp_free(*token);
        *token = t->t_ent;
        *node = t->t_node;
        return ERR_EXISTS;
    }
    keep_name(tab, token);
    add_term(*token, *node, tab, bucket);
    return 0;
}

// Empties the name's slot (the name itself stays in its block) and moves
// later names of its probe run back, so that every name stays reachable
// from its home slot.
int INPremove(char *token, INPtables *tab)
{
    std::size_t mask = tab->INPnameSlots - 1;
    std::size_t hole = home_slot(token, tab->INPnameSlots);
    for (; tab->INPnames[hole] != token; hole = (hole + 1) & mask)
        if (!tab->INPnames[hole]) return 0;
    tab->INPnames[hole] = nullptr;
    tab->INPnameCount--;
    for (std::size_t j = (hole + 1) & mask; tab->INPnames[j]; j = (j + 1) & mask) {
        std::size_t home = home_slot(tab->INPnames[j], tab->INPnameSlots);
        // Stays when its home lies cyclically after the hole, up to j.
        if (((j - home) & mask) < ((j - hole) & mask)) continue;
        tab->INPnames[hole] = tab->INPnames[j];
        tab->INPnames[j] = nullptr;
        hole = j;
    }
    return 0;
}

static int INPremTerm(char *token, INPtables *tab)
{
    INPnTab **link = &tab->INPtermsymtab[hash(token, tab->INPtermsize)];
    for (; *link; link = &(*link)->t_next) {
        if ((*link)->t_ent == token) {
            *link = (*link)->t_next; // entry and name stay in their block
            break;
        }
    }
    return 0;
}

void INPtabEnd(INPtables *tab)
{
    if (!tab) return;
    if (tab == current) current = nullptr;
    poolRelease(&tab->INPrecords);
    cp_free(tab->INPnames);
    cp_free(tab->INPtermsymtab);
    cp_free(tab);
}

/* ---------------------------------------------------------------- callbacks */

int IFnewUid(CKTcircuit *ckt, IFuid *newuid, IFuid olduid, const char *suffix, int type,
             IFnode *nodedata)
{
    INPtables *tab = current_tables();
    if (!tab) return ERR_NOT_FOUND;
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
    default: return ERR_BAD_PARAMETER;
    }
    if (error && error != ERR_EXISTS) return error;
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
    case UIDKIND_OTHER: return tab ? INPremove(uid, tab) : 0;
    case UIDKIND_NODE: return tab ? INPremTerm(uid, tab) : 0;
    default: return ERR_BAD_PARAMETER;
    }
}
