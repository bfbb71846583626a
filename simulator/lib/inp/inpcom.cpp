// Netlist reading: lines of any length, .include files, continuation lines
// and case folding outside double quotes.
#include "cpdefs.h"
#include "inpdefs.h"

#include <cctype>
#include <cstring>
#include <string>

/* ---------------------------------------------------------------- cards */

card *card_new(int linenum, char *text)
{
    auto *c = static_cast<card *>(cp_alloc(sizeof(card)));
    c->li_linenum = linenum;
    c->li_line = text;
    return c;
}

void free_deck(card *deck)
{
    while (deck) {
        card *next = deck->li_next;
        cp_free(deck->li_line);
        cp_free(deck->li_error);
        free_deck(deck->li_actual);
        cp_free(deck);
        deck = next;
    }
}

card *inp_deckcopy(const card *deck)
{
    card *head = nullptr, *tail = nullptr;
    for (; deck; deck = deck->li_next) {
        card *c = card_new(deck->li_linenum, cp_copy(deck->li_line));
        c->li_error = cp_copy(deck->li_error);
        c->li_actual = inp_deckcopy(deck->li_actual);
        if (tail)
            tail->li_next = c;
        else
            head = c;
        tail = c;
    }
    return head;
}

/* ---------------------------------------------------------------- lines */

char *readline(FILE *fp)
{
    std::string buf;
    int c;
    while ((c = getc(fp)) != EOF) {
        if (c == '\r') {
            // CR LF ends a line as LF does.
            int next = getc(fp);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                ungetc(next, fp);
        }
        if (c == '\n' && buf.empty())
            continue;
        if (c == '\0')
            c = '_';  // a NUL byte (a binary file) must not end the text
        buf += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    if (buf.empty())
        return nullptr;
    char *text = static_cast<char *>(cp_alloc(buf.size() + 1));
    memcpy(text, buf.data(), buf.size());
    return text;
}

FILE *inp_pathopen(const char *name, const char *mode)
{
    return fopen(name, mode);
}

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The second white-space separated word of the text, or ""; *end is set
// to the length of the text up to the end of that word.
std::string second_word(const char *text, size_t *end)
{
    const char *s = text;
    while (*s && !is_blank(*s))
        s++;
    while (*s && is_blank(*s))
        s++;
    const char *e = s;
    while (*e && !is_blank(*e))
        e++;
    *end = static_cast<size_t>(e - text);
    return std::string(s, e);
}

struct DeckBuilder {
    card *head = nullptr;
    card *tail = nullptr;
    void add(card *c)
    {
        if (tail)
            tail->li_next = c;
        else
            head = c;
        tail = c;
        while (tail->li_next)
            tail = tail->li_next;
    }
};

// An include file that cannot be opened: its name and "Error 0" on the
// message stream, as the front end reports a file it cannot open.
void cant_open(const std::string &name)
{
    if (!name.empty())
        fprintf(cp_err, "%s: ", name.c_str());
    fputs("Error 0", cp_err);
}

// Joins continuation lines ("+" in the first column after blanks) to the
// last non-comment card before them.
void join_continuations(card *deck)
{
    card *target = nullptr;
    card *prev = deck;  // card before the one examined
    for (card *c = deck->li_next; c; c = prev->li_next) {
        const char *s = c->li_line;
        while (*s && static_cast<unsigned char>(*s) <= ' ')
            s++;
        if (!*s || *s == '#' || *s == '$' || *s == '*') {
            prev = c;
            continue;
        }
        if (*s != '+') {
            target = c;
            prev = c;
            continue;
        }
        if (!target) {
            cp_free(c->li_error);
            c->li_error = cp_copy("Illegal continuation line: ignored.");
            prev = c;
            continue;
        }
        std::string joined = std::string(target->li_line) + " " + (s + 1);
        card *after = c->li_next;
        // Comments between the target and this card leave the deck.
        for (card *k = target->li_next; k != c;) {
            card *n = k->li_next;
            k->li_next = nullptr;
            free_deck(k);
            k = n;
        }
        if (!target->li_actual) {
            target->li_actual = card_new(target->li_linenum, target->li_line);
        } else {
            cp_free(target->li_line);
        }
        card *last = target->li_actual;
        while (last->li_next)
            last = last->li_next;
        c->li_next = nullptr;
        last->li_next = c;
        target->li_line = cp_copy(joined.c_str());
        target->li_next = after;
        prev = target;
    }
}

void readall(FILE *fp, card **data, int depth)
{
    DeckBuilder deck;
    int linenum = 1;
    char *buffer;
    while ((buffer = readline(fp)) != nullptr) {
        if (buffer[0] == '@') {
            cp_free(buffer);
            break;
        }
        char *nl = strchr(buffer, '\n');
        if (nl) {
            *nl = '\0';
        } else {
            fputs("Warning: premature EOF\n", cp_errstream());
        }
        if (strncasecmp(buffer, ".include", 8) == 0) {
            size_t reqlen = 0;
            std::string name = second_word(buffer, &reqlen);
            if (name.empty()) {
                fputs("Error: .include filename missing\n", cp_errstream());
                cp_free(buffer);
                continue;
            }
            if (depth >= INP_INCLUDE_DEPTH) {
                fprintf(cp_errstream(), "Error: .include nesting too deep: %s\n", name.c_str());
                cp_free(buffer);
                continue;
            }
            FILE *inc = inp_pathopen(name.c_str(), "r");
            if (!inc) {
                cant_open(name);
                cp_free(buffer);
                continue;
            }
            card *included = nullptr;
            readall(inc, &included, depth + 1);
            fclose(inc);
            // The request line keeps everything up to the end of the name,
            // its own spacing included; what follows the name is dropped.
            std::string req(buffer, reqlen);
            cp_free(buffer);
            std::string head = req;
            head[0] = '*';
            std::string tail = req;
            tail[0] = '*';
            tail.replace(1, 7, "end of:");
            deck.add(card_new(linenum++, cp_copy(head.c_str())));
            for (card *c = included; c; c = c->li_next)
                c->li_linenum = linenum++;
            if (included)
                deck.add(included);
            deck.add(card_new(linenum++, cp_copy(tail.c_str())));
            continue;
        }
        char *text = cp_copy(buffer);
        cp_free(buffer);
        deck.add(card_new(linenum++, text));
    }
    if (deck.head)
        join_continuations(deck.head);
    *data = deck.head;
}

}  // namespace

void inp_readall(FILE *fp, card **data)
{
    readall(fp, data, 0);
}

void inp_casefix(char *text)
{
    if (!text)
        return;
    for (char *s = text; *s; s++) {
        *s = static_cast<char>(*s & 0x7f);
        if (*s == '"') {
            char *close = strchr(s + 1, '"');
            *s = ' ';
            if (!close)
                return;
            *close = ' ';
            s = close;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(*s);
        bool white = (c >= 9 && c <= 13) || c == 32;
        if (!white && !(c >= 32 && c <= 126))
            *s = '_';
        else if (c >= 'A' && c <= 'Z')
            *s = static_cast<char>(c - 'A' + 'a');
    }
}
