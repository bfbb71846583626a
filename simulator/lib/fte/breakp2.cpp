// Save requests: the deck's .save lines become the requests that decide
// which columns every output run keeps.
#include "cpdefs.h"
#include "ftedefs.h"

#include <cstring>
#include <string>

namespace {

// One save request.
struct dbcomm {
    int db_number;
    int db_type;
    char *db_nodename1;
    char *db_nodename2;
    char *db_analysis;
    int db_iteration;
    int db_op;
    double db_value1;
    double db_value2;
    int db_graphid;
    dbcomm *db_also;
    dbcomm *db_next;
    SaveKind db_kind;
};

constexpr int DB_SAVE = 7;

dbcomm *dbs = nullptr;
int debugnumber = 1;

// The next word: blanks and commas separate, commas inside parentheses do not.
bool next_word(const char *&s, std::string &w)
{
    while (*s && (*s == ' ' || *s == '\t' || *s == ','))
        s++;
    if (!*s) return false;
    int paren = 0;
    const char *e = s;
    while (*e && *e != ' ' && *e != '\t' && !(*e == ',' && paren <= 0)) {
        if (*e == '(')
            paren++;
        else if (*e == ')')
            paren--;
        e++;
    }
    w.assign(s, e);
    s = e;
    return true;
}

// Where the next save request goes: the end of the list.
dbcomm **requests_end()
{
    dbcomm **tail = &dbs;
    while (*tail)
        tail = &(*tail)->db_next;
    return tail;
}

// Appends a save request of the word, unquoted, at *tail, and moves *tail
// past it.
void add_request(dbcomm ***tail, const char *word, SaveKind kind)
{
    auto *d = static_cast<dbcomm *>(cp_alloc(sizeof(dbcomm)));
    d->db_number = debugnumber++;
    d->db_type = DB_SAVE;
    d->db_nodename1 = cp_unquote(word);
    d->db_kind = kind;
    **tail = d;
    *tail = &d->db_next;
}

void settrace(wordlist *wl)
{
    dbcomm **tail = requests_end();
    for (; wl; wl = wl->wl_next)
        add_request(&tail, wl->wl_word, SAVE_NAME);
}

// Links more (a list, or null) after *last, the last word of a list (null
// while the list is empty), and makes *last the new last word: a list built
// so costs its length, where appending at an end found by walking the whole
// list costs its length squared.
void append_at(wordlist **last, wordlist *more)
{
    if (!more) return;
    if (*last) {
        (*last)->wl_next = more;
        more->wl_prev = *last;
    }
    while (more->wl_next)
        more = more->wl_next;
    *last = more;
}

// Hands each name the text of a .save line requests to add, with its kind.
template <typename Add> void split_requests(const char *text, Add add)
{
    std::string t;
    const char *s = text;
    while (next_word(s, t)) {
        if (t[0] == '(') continue;
        size_t open = t.find('(');
        if (open == std::string::npos) {
            add(t, SAVE_NAME);
            continue;
        }
        size_t comma = t.find(',', open);
        if (comma == std::string::npos) {
            size_t close = t.find(')', open);
            std::string name = t.substr(open + 1, close == std::string::npos ? std::string::npos
                                                                             : close - open - 1);
            if (t[0] == 'i' || t[0] == 'I')
                add(name + "#branch", SAVE_BRANCH);
            else
                add(name, SAVE_NODE);
            continue;
        }
        size_t close = t.find(')', comma);
        add(t.substr(open + 1, comma - open - 1), SAVE_NODE);
        add(t.substr(comma + 1, close == std::string::npos ? std::string::npos : close - comma - 1),
            SAVE_NODE);
    }
}

} // namespace

wordlist *gettoks(const char *text)
{
    wordlist *list = nullptr, *last = nullptr;
    split_requests(text, [&](const std::string &word, SaveKind) {
        wordlist *w = wl_new(word.c_str());
        if (!list) list = w;
        append_at(&last, w);
    });
    return list;
}

void com_save(wordlist *wl)
{
    settrace(wl);
}

void ft_dotsaves()
{
    if (!ft_curckt) return;
    dbcomm **tail = requests_end();
    for (wordlist *w = ft_curckt->ci_commands; w; w = w->wl_next) {
        if (!w->wl_word || strncasecmp(w->wl_word, ".save", 5) != 0) continue;
        const char *s = w->wl_word;
        while (*s && *s != ' ' && *s != '\t')
            s++;
        split_requests(s, [&](const std::string &word, SaveKind kind) {
            add_request(&tail, word.c_str(), kind);
        });
    }
}

int ft_getSaves(save_info **saves)
{
    int count = 0;
    for (dbcomm *d = dbs; d; d = d->db_next)
        if (d->db_type == DB_SAVE) count++;
    *saves = nullptr;
    if (!count) return 0;
    auto *arr = static_cast<save_info *>(cp_alloc(sizeof(save_info) * count));
    int i = 0;
    for (dbcomm *d = dbs; d; d = d->db_next)
        if (d->db_type == DB_SAVE) {
            arr[i].name = cp_copy(d->db_nodename1);
            arr[i++].kind = d->db_kind;
        }
    *saves = arr;
    return count;
}

void ft_freesaves()
{
    for (dbcomm *d = dbs, *n; d; d = n) {
        n = d->db_next;
        cp_free(d->db_nodename1);
        cp_free(d->db_nodename2);
        cp_free(d->db_analysis);
        cp_free(d);
    }
    dbs = nullptr;
    debugnumber = 1;
}
