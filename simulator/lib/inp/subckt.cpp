// Subcircuit expansion: takes the .subckt definitions out of a deck and
// replaces every invocation card by a translated copy of its definition.
#include "cpdefs.h"
#include "inpdefs.h"

#include <cctype>
#include <cstring>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

const char start[] = ".subckt";
const char sbend[] = ".ends";
const char model[] = ".model";

struct subs {
    std::string su_name;
    std::string su_args;
    int su_numargs = 0;
    card *su_def = nullptr;
};

// The definitions, model names and translated model names of the level
// being expanded; each level sets the enclosing level's lists aside.
struct Level {
    std::vector<subs> defs;                         // most recently found last
    std::unordered_map<std::string, size_t> byName; // the last definition of each name
    std::unordered_set<std::string> modnames;       // model names known at this level
    std::unordered_set<std::string> submod;         // models found in copies, as written
};
Level cur;

// Node pairs of the copy being translated: connection node -> actual node.
std::vector<std::pair<std::string, std::string>> table;
// The nodes the copy being translated makes of its own: the name each takes
// outside and its name inside the definition.
std::vector<std::pair<std::string, std::string>> madeNodes;

bool prefix(const char *p, const char *s)
{
    return strncasecmp(p, s, strlen(p)) == 0;
}

bool is_white(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Words separated by white space.
std::vector<std::string> blank_words(const char *s)
{
    std::vector<std::string> w;
    while (*s) {
        while (*s && is_white(*s))
            s++;
        const char *e = s;
        while (*e && !is_white(*e))
            e++;
        if (e > s) w.emplace_back(s, e);
        s = e;
    }
    return w;
}

// Next word as the word splitter delivers it: blanks and commas separate,
// commas inside parentheses do not. Moves s past the word and the blanks
// and commas after it; false at the end of the text.
bool next_tok(const char *&s, std::string &word)
{
    while (*s && (is_white(*s) || *s == ','))
        s++;
    if (!*s) return false;
    int paren = 0;
    const char *e = s;
    while (*e && !is_white(*e) && !(*e == ',' && paren <= 0)) {
        if (*e == '(')
            paren++;
        else if (*e == ')')
            paren--;
        e++;
    }
    word.assign(s, e);
    s = e;
    while (*s && (is_white(*s) || *s == ','))
        s++;
    return true;
}

const subs *find_def(const std::string &name)
{
    auto it = cur.byName.find(name);
    return it == cur.byName.end() ? nullptr : &cur.defs[it->second];
}

bool on(const std::unordered_set<std::string> &set, const std::string &w)
{
    return set.count(w) != 0;
}

std::string last_word(const char *s)
{
    auto w = blank_words(s);
    return w.empty() ? std::string() : w.back();
}

// The number of nodes of a card of this first letter; -1 for a letter no
// device has.
int node_count(char c)
{
    switch (toupper(static_cast<unsigned char>(c))) {
    case '\t':
    case ' ':
    case '*':
    case '.':
    case 'K':
    case 'X': return 0;
    case 'B':
    case 'C':
    case 'D':
    case 'F':
    case 'H':
    case 'I':
    case 'L':
    case 'R':
    case 'V':
    case 'W': return 2;
    case 'J':
    case 'U':
    case 'Z': return 3;
    case 'E':
    case 'G':
    case 'M':
    case 'O':
    case 'Q':
    case 'S':
    case 'T': return 4;
    default: return -1;
    }
}

/* ---------------------------------------------------------------- preparing */

// Removes the "(" at p and the next ")" after it, closing the gaps.
void drop_parens(char *p)
{
    char *close = strchr(p + 1, ')');
    if (close) {
        memmove(close, close + 1, strlen(close + 1) + 1);
    }
    memmove(p, p + 1, strlen(p + 1) + 1);
}

void prepare(card *deck)
{
    for (card *c = deck; c; c = c->li_next) {
        char *t = c->li_line;
        if (prefix(start, t)) {
            if (char *p = strchr(t, '(')) drop_parens(p);
            continue;
        }
        char *s = t;
        while (*s && is_white(*s))
            s++;
        while (*s && !is_white(*s))
            s++;
        while (*s && is_white(*s))
            s++;
        if (*s == '(') drop_parens(s);
    }
}

/* ---------------------------------------------------------------- node counts */

int numnodes(const char *text)
{
    const char *s = text;
    while (*s && is_white(*s))
        s++;
    char c = static_cast<char>(tolower(static_cast<unsigned char>(*s)));
    if (c == 'x') {
        std::string name = last_word(text);
        const subs *d = find_def(name);
        if (!d) {
            cp_error("no such subcircuit: %s", name.c_str());
            return 0;
        }
        return d->su_numargs;
    }
    if (c == 'q') {
        auto w = blank_words(text);
        if (w.size() < 3) {
            cp_error("too few nodes for BJT: %s", text);
            return 0;
        }
        if (w.size() == 3) return 3;
        if (w.size() >= 5 && on(cur.modnames, w[4])) return 3;
        return 4;
    }
    return inp_numnodes(c);
}

int numdevs(const char *text)
{
    const char *s = text;
    while (*s && is_white(*s))
        s++;
    switch (tolower(static_cast<unsigned char>(*s))) {
    case 'f':
    case 'h':
    case 'w': return 1;
    case 'k': return 2;
    default: return 0;
    }
}

/* ---------------------------------------------------------------- translating */

bool modtranslate(card *deck, const std::string &inst)
{
    bool found = false;
    for (card *c = deck; c; c = c->li_next) {
        if (!prefix(model, c->li_line)) continue;
        const char *s = c->li_line;
        std::string kw, name;
        while (*s && !is_white(*s))
            s++;
        while (*s && is_white(*s))
            s++;
        const char *e = s;
        while (*e && !is_white(*e))
            e++;
        name.assign(s, e);
        while (*e && is_white(*e))
            e++;
        std::string line = std::string(model) + " " + inst + ":" + name + " " + e;
        cur.submod.insert(name);
        cur.modnames.insert(inst + ":" + name);
        cp_free(c->li_line);
        c->li_line = cp_copy(line.c_str());
        found = true;
    }
    return found;
}

void devmodtranslate(card *deck, const std::string &inst)
{
    for (card *c = deck; c; c = c->li_next) {
        std::vector<int> pos;
        switch (tolower(static_cast<unsigned char>(c->li_line[0]))) {
        case 'c':
        case 'r': pos = {4, 5}; break;
        case 'd': pos = {4}; break;
        case 'j':
        case 'u':
        case 'w':
        case 'z': pos = {5}; break;
        case 'm':
        case 'o':
        case 's': pos = {6}; break;
        case 'q': pos = {5, 6}; break;
        default: continue;
        }
        const char *s = c->li_line;
        std::string out, word;
        int last = pos.back();
        for (int k = 1; k <= last && next_tok(s, word); k++) {
            bool examined = k == pos.front() || k == last;
            if (examined && on(cur.submod, word)) word = inst + ":" + word;
            out += word + " ";
        }
        out += s;
        cp_free(c->li_line);
        c->li_line = cp_copy(out.c_str());
    }
}

bool settrans(const std::string &formal, const char *actual, const std::string &inst,
              const std::string &subname)
{
    auto f = blank_words(formal.c_str());
    auto a = blank_words(actual);
    if (!a.empty()) a.pop_back(); // the subcircuit's own name ends the actual list
    if (a.size() < f.size()) {
        cp_message("Too few parameters for subcircuit type \"%s\" (instance: x%s)", subname.c_str(),
                   inst.c_str());
        return false;
    }
    if (a.size() > f.size()) {
        cp_message("Too many parameters for subcircuit type \"%s\" (instance: x%s)",
                   subname.c_str(), inst.c_str());
        return false;
    }
    table.clear();
    madeNodes.clear();
    for (size_t i = 0; i < f.size(); i++)
        table.emplace_back(f[i], a[i]);
    return true;
}

const std::string *lookup(const std::string &node)
{
    for (const auto &p : table)
        if (p.first == node) return &p.second;
    return nullptr;
}

std::string node_name(const std::string &node, const std::string &inst)
{
    if (const std::string *t = lookup(node)) return *t;
    if (node == "0") return node;
    return inst + ":" + node;
}

std::string elem_name(const std::string &word, const std::string &inst)
{
    std::string rest = word.substr(1);
    if (!rest.empty() && rest[0] == ':') rest.erase(0, 1);
    std::string out(1, word[0]);
    out += ":" + inst;
    if (!rest.empty()) out += ":" + rest;
    return out + " ";
}

// The rest of a card with its v(...) and i(...) references translated.
std::string finish_line(const char *s, const std::string &inst)
{
    std::string out;
    char prev = 0;
    while (*s) {
        char c = *s;
        char lc = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        const char *p = s + 1;
        while (*p && is_white(*p))
            p++;
        if ((lc == 'v' || lc == 'i') && !isalpha(static_cast<unsigned char>(prev)) && *p == '(') {
            out += c;
            out += '(';
            p++;
            while (*p && is_white(*p))
                p++;
            const char *e = p;
            while (*e && !is_white(*e) && *e != ',' && *e != ')')
                e++;
            std::string arg(p, e);
            if (lc == 'v') {
                out += node_name(arg, inst);
                p = e;
                while (*p && (is_white(*p) || *p == ','))
                    p++;
                if (*p && *p != ')') {
                    e = p;
                    while (*e && !is_white(*e) && *e != ')')
                        e++;
                    out += ',';
                    out += node_name(std::string(p, e), inst);
                    p = e;
                }
            } else {
                if (!arg.empty() && tolower(static_cast<unsigned char>(arg[0])) == 'v')
                    out += arg.substr(0, 1) + ":" + inst + ":" + arg.substr(1);
                else
                    out += inst + ":" + arg;
                p = e;
            }
            s = p;
            prev = '(';
            continue;
        }
        out += c;
        prev = c;
        s++;
    }
    return out;
}

bool translate(card *deck, const std::string &formal, const char *actual, const std::string &inst,
               const std::string &subname)
{
    if (!settrans(formal, actual, inst, subname)) return false;
    for (card *c = deck; c; c = c->li_next) {
        const char *s = c->li_line;
        if (!*s || *s == '*' || *s == '.') continue;
        std::string word;
        if (!next_tok(s, word)) continue;
        std::string out = elem_name(word, inst);
        int nn = numnodes(c->li_line);
        for (int i = 0; i < nn; i++) {
            if (!next_tok(s, word)) {
                cp_error("too few nodes: %s", c->li_line);
                return false;
            }
            std::string name = node_name(word, inst);
            if (!lookup(word) && word != "0") madeNodes.emplace_back(name, word);
            out += name + " ";
        }
        int nd = numdevs(c->li_line);
        for (int i = 0; i < nd; i++) {
            if (!next_tok(s, word)) {
                cp_error("too few devs: %s", c->li_line);
                return false;
            }
            out += elem_name(word, inst);
        }
        out += finish_line(s, inst);
        cp_free(c->li_line);
        c->li_line = cp_copy(out.c_str());
    }
    return true;
}

/* ---------------------------------------------------------------- levels */

std::vector<card *> to_vector(card *deck)
{
    std::vector<card *> v;
    for (; deck; deck = deck->li_next)
        v.push_back(deck);
    return v;
}

card *relink(const std::vector<card *> &v)
{
    for (size_t i = 0; i + 1 < v.size(); i++)
        v[i]->li_next = v[i + 1];
    if (!v.empty()) v.back()->li_next = nullptr;
    return v.empty() ? nullptr : v.front();
}

void free_cards(std::vector<card *> &v)
{
    for (card *c : v) {
        c->li_next = nullptr;
        free_deck(c);
    }
    v.clear();
}

bool is_invocation(const card *c)
{
    return tolower(static_cast<unsigned char>(c->li_line[0])) == 'x';
}

std::string instance_name(const char *text)
{
    const char *s = text + 1;
    while (*s == ' ' || *s == '\t' || *s == ':')
        s++;
    const char *e = s;
    while (*e && !is_white(*e))
        e++;
    return std::string(s, e);
}

card *doit(card *deck);

// Takes the definitions out of the cards; false after an error, when the
// cards left hold every card not yet taken into a definition.
bool take_definitions(std::vector<card *> &cards)
{
    std::vector<card *> kept;
    for (size_t i = 0; i < cards.size(); i++) {
        card *c = cards[i];
        if (prefix(sbend, c->li_line)) {
            cp_error("misplaced %s line: %s", sbend, c->li_line);
            kept.insert(kept.end(), cards.begin() + static_cast<long>(i), cards.end());
            cards.swap(kept);
            return false;
        }
        if (!prefix(start, c->li_line)) {
            kept.push_back(c);
            continue;
        }
        size_t end = i + 1;
        int nest = 0;
        for (; end < cards.size(); end++) {
            if (prefix(start, cards[end]->li_line))
                nest++;
            else if (prefix(sbend, cards[end]->li_line) && nest-- == 0)
                break;
        }
        if (end >= cards.size()) {
            cp_error("no %s line.", sbend);
            kept.insert(kept.end(), cards.begin() + static_cast<long>(i), cards.end());
            cards.swap(kept);
            return false;
        }
        subs def;
        auto w = blank_words(c->li_line);
        def.su_name = w.size() > 1 ? w[1] : "";
        for (size_t k = 2; k < w.size(); k++) {
            def.su_args += (k > 2 ? " " : "") + w[k];
            def.su_numargs++;
        }
        std::vector<card *> body(cards.begin() + static_cast<long>(i) + 1,
                                 cards.begin() + static_cast<long>(end));
        def.su_def = relink(body);
        cur.byName[def.su_name] = cur.defs.size();
        cur.defs.push_back(def);
        cur.submod.clear();
        std::vector<card *> ends = {c, cards[end]};
        free_cards(ends);
        i = end;
    }
    cards.swap(kept);
    return true;
}

void free_defs()
{
    for (auto &d : cur.defs)
        free_deck(d.su_def);
    cur.defs.clear();
    cur.byName.clear();
}

const subs *callee(const card *c)
{
    return is_invocation(c) ? find_def(last_word(c->li_line)) : nullptr;
}

// Walks the calls among this level's definitions from the invocations among
// the cards and finds the cards each reachable definition expands to, its
// own calls expanded in turn (held just above the limit so that a fan-out
// cannot overflow the count). The walk keeps its own stack, so that a chain
// of calls of any length takes time in its length and no room on the
// program's stack. False when a definition calls itself, directly or through
// others: such a deck would expand without end.
bool walk_calls(const std::vector<card *> &cards, std::unordered_map<const subs *, long> &sizes)
{
    const long over = inp_limits.maxCards + 1;
    std::unordered_set<const subs *> open; // definitions on the stack
    struct Frame {
        const subs *def;
        const card *next; // next card of its body to look at
        long size;        // cards of the body looked at so far
    };
    std::vector<Frame> stack;
    auto enter = [&](const subs *d) {
        open.insert(d);
        stack.push_back({d, d->su_def, 0});
    };
    for (const card *top : cards) {
        const subs *root = callee(top);
        if (!root || sizes.count(root)) continue;
        enter(root);
        while (!stack.empty()) {
            Frame &f = stack.back();
            if (!f.next) {
                const subs *done = f.def;
                long size = f.size;
                stack.pop_back();
                open.erase(done);
                sizes[done] = size;
                if (!stack.empty()) stack.back().size = std::min(stack.back().size + size, over);
                continue;
            }
            const card *c = f.next;
            f.next = c->li_next;
            const subs *inner = callee(c);
            if (!inner) {
                f.size = std::min(f.size + 1, over);
            } else if (open.count(inner)) {
                return false;
            } else if (auto known = sizes.find(inner); known != sizes.end()) {
                f.size = std::min(f.size + known->second, over);
            } else {
                enter(inner);
            }
        }
    }
    return true;
}

// False, with the message, when the invocations among the cards would
// expand into more cards than the limit allows.
bool within_size(const std::vector<card *> &cards,
                 const std::unordered_map<const subs *, long> &sizes)
{
    long total = 0;
    for (card *c : cards) {
        const subs *d = callee(c);
        if (d) total += sizes.at(d);
        if (total > inp_limits.maxCards) {
            cp_error("subcircuit calls expand to more than %ld cards", inp_limits.maxCards);
            return false;
        }
    }
    return true;
}

// The nodes a card names: an element's by the count of its letter, an
// invocation's every word between its name and its subcircuit's.
void card_nodes(const card *c, std::unordered_set<std::string> &nodes)
{
    const char *s = c->li_line;
    std::string word;
    if (is_invocation(c)) {
        auto w = blank_words(s);
        for (size_t i = 1; i + 1 < w.size(); i++)
            nodes.insert(w[i]);
        return;
    }
    int count = isalpha(static_cast<unsigned char>(*s)) ? node_count(*s) : -1;
    if (tolower(static_cast<unsigned char>(*s)) == 'q') count = numnodes(s);
    if (count <= 0 || !next_tok(s, word)) return;
    for (int i = 0; i < count && next_tok(s, word); i++)
        nodes.insert(word);
}

// The nodes of a level: those its cards name and those its copies made,
// each with the call and the node inside it that made it. A made node that
// takes a name already in use is one node with it; the message file says
// so, once for each name.
struct LevelNodes {
    std::unordered_set<std::string> named;
    std::unordered_map<std::string, std::string> made; // name -> "x1's node m"
    std::unordered_set<std::string> told;

    void add_copy(const std::string &inst)
    {
        for (const auto &[name, inside] : madeNodes) {
            std::string owner = "x" + inst + "'s node " + inside;
            auto [it, fresh] = made.emplace(name, owner);
            bool clash = fresh ? on(named, name) : it->second != owner;
            if (!clash || !told.insert(name).second) continue;
            if (fresh)
                fprintf(cp_errstream(),
                        "Warning: node %s named on a card is also %s; they are one node\n",
                        name.c_str(), owner.c_str());
            else
                fprintf(cp_errstream(), "Warning: node %s is both %s and %s; they are one node\n",
                        name.c_str(), it->second.c_str(), owner.c_str());
        }
    }
};

// Replaces invocation cards by translated copies; false after an error.
bool replace_invocations(std::vector<card *> &cards)
{
    LevelNodes nodes;
    for (const card *c : cards)
        card_nodes(c, nodes.named);
    bool failed = false;
    for (int pass = 0; pass < SUBCKT_MAX_PASSES; pass++) {
        bool expanded = false;
        std::vector<card *> next;
        next.reserve(cards.size());
        for (card *c : cards) {
            if (!is_invocation(c)) {
                next.push_back(c);
                continue;
            }
            std::string name = last_word(c->li_line);
            const subs *d = find_def(name);
            if (!d) {
                next.push_back(c);
                continue;
            }
            expanded = true;
            std::string inst = instance_name(c->li_line);
            card *copy = inp_deckcopy(d->su_def);
            if (modtranslate(copy, inst)) devmodtranslate(copy, inst);
            const char *actual = c->li_line;
            while (*actual && !is_white(*actual))
                actual++;
            if (!translate(copy, d->su_args, actual, inst, d->su_name))
                failed = true;
            else
                nodes.add_copy(inst);
            for (card *k = copy; k; k = k->li_next)
                next.push_back(k);
            c->li_next = nullptr;
            free_deck(c);
        }
        cards.swap(next);
        if (!expanded || failed) break;
    }
    // Invocations of this level's definitions left after the last pass are
    // nested deeper than the passes reach: said once, with the limit.
    bool unknown = false, deep = false;
    for (card *c : cards) {
        if (!is_invocation(c)) continue;
        std::string name = last_word(c->li_line);
        if (!find_def(name)) {
            cp_error("unknown subckt: %s", c->li_line);
            unknown = true;
        } else if (!deep && !failed) {
            cp_error("subcircuits nested more than %d levels deep: %s", SUBCKT_MAX_PASSES,
                     c->li_line);
            deep = true;
        }
    }
    return !failed && !unknown && !deep;
}

card *doit(card *deck)
{
    Level outer = std::move(cur);
    cur = Level{};
    std::vector<card *> cards = to_vector(deck);
    auto fail = [&]() -> card * {
        free_cards(cards);
        free_defs();
        cur = std::move(outer);
        return nullptr;
    };
    if (!take_definitions(cards)) return fail();
    if (cur.defs.empty()) {
        cur = std::move(outer);
        return relink(cards);
    }
    for (auto &d : cur.defs) {
        card *body = d.su_def;
        d.su_def = nullptr;
        if (body) d.su_def = doit(body);
        if (!d.su_def) return fail();
    }
    for (card *c : cards)
        if (prefix(model, c->li_line)) {
            auto w = blank_words(c->li_line);
            if (w.size() > 1) cur.modnames.insert(w[1]);
        }
    std::unordered_map<const subs *, long> sizes;
    if (!walk_calls(cards, sizes)) {
        cp_error("infinite subckt recursion");
        return fail();
    }
    if (!within_size(cards, sizes) || !replace_invocations(cards)) return fail();
    free_defs();
    cur = std::move(outer);
    return relink(cards);
}

} // namespace

int inp_numnodes(char c)
{
    int n = node_count(c);
    if (n >= 0) return n;
    fprintf(cp_errstream(), "Warning: unknown device type: %c\n", c);
    return 2;
}

namespace {

// False, with the message, when definitions stand inside one another deeper
// than the limit; each such level is expanded by a level of recursion.
bool nesting_within_limit(const card *deck)
{
    int depth = 0;
    for (; deck; deck = deck->li_next) {
        if (prefix(start, deck->li_line)) {
            if (++depth > SUBCKT_MAX_NESTING) {
                cp_error("subcircuit definitions nested more than %d levels deep: %s",
                         SUBCKT_MAX_NESTING, deck->li_line);
                return false;
            }
        } else if (prefix(sbend, deck->li_line) && depth > 0) {
            depth--;
        }
    }
    return true;
}

} // namespace

card *inp_subcktexpand(card *deck)
{
    if (!nesting_within_limit(deck)) {
        free_deck(deck);
        return nullptr;
    }
    prepare(deck);
    table.clear();
    return doit(deck);
}
