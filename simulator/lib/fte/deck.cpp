// Deck processing and listing: from the opened netlist to a loaded circuit
// (option cards, control blocks, output requests, case folding, subcircuit
// expansion, card errors, options) and the deck listing after the run.
#include "cpdefs.h"
#include "ftedefs.h"
#include "inpdefs.h"

#include <algorithm>
#include <cstring>
#include <string>

static void inp_list(FILE *fp, card *deck, card *extras);

namespace {

bool ciprefix(const char *p, const char *s)
{
    return strncasecmp(p, s, strlen(p)) == 0;
}

const char *const request_words[] = {".width", ".plot", ".print", ".save", ".op", ".tf"};

bool is_request(const std::string &w)
{
    for (const char *r : request_words)
        if (w == r) return true;
    return w.compare(0, 5, ".four") == 0;
}

// The first word of a card (from its first 512 characters), case-folded.
std::string first_word(const char *text)
{
    size_t n = strnlen(text, 512), b = 0;
    while (b < n && (text[b] == ' ' || text[b] == '\t'))
        b++;
    size_t e = b;
    while (e < n && text[e] != ' ' && text[e] != '\t')
        e++;
    std::string folded(text + b, e - b);
    inp_casefix(folded.data());
    return folded;
}

void unlink_free(card *prev, card *c)
{
    prev->li_next = c->li_next;
    c->li_next = nullptr;
    free_deck(c);
}

// Keeps a card error as a reason of the run: "line N: " and the reason, as
// its tab-indented line under the card has it, without the blanks around it.
void keep_card_error(int line, const std::string &reason)
{
    size_t length = cp_lineLength(reason.c_str(), CP_MESSAGE_LINE - 1);
    size_t start = std::min(reason.find_first_not_of(" \t"), length);
    cp_keepError(
        ("line " + std::to_string(line) + ": " + reason.substr(start, length - start)).c_str());
}

// Lists every card error on the listing and message streams.
void list_errors(card *deck)
{
    for (card *c = deck; c; c = c->li_next) {
        if (!c->li_error) continue;
        std::string text = c->li_error;
        size_t nl = text.find('\n');
        std::string first = text.substr(0, nl);
        // The listing holds every error; the message file each one up to a
        // bound, and then how many more came.
        fprintf(cp_out, "Error on line %d : %s\n\t%s\n", c->li_linenum, c->li_line, first.c_str());
        if (ft_message_allowed(first.c_str())) {
            fprintf(cp_err, "Error on line %d : %s\n\t%s\n", c->li_linenum, c->li_line,
                    first.c_str());
            keep_card_error(c->li_linenum, first);
        }
        // Each further part goes to the listing; the empty part after a
        // closing line end is no message of its own.
        while (nl != std::string::npos && nl + 1 < text.size()) {
            size_t next = text.find('\n', nl + 1);
            fprintf(cp_out, "\t%s\n",
                    text.substr(nl + 1, next == std::string::npos ? next : next - nl - 1).c_str());
            nl = next;
        }
    }
    ft_message_summary(cp_err);
}

// Hands every option value of the option cards to the engine.
void apply_options(circ *ct, card *options)
{
    variable *tail = nullptr;
    for (card *o = options; o; o = o->li_next) {
        const char *s = o->li_line;
        while (*s && *s != ' ' && *s != '\t')
            s++;
        wordlist *wl = cp_lexer(s);
        if (!wl || !wl->wl_word || !*wl->wl_word) {
            wl_free(wl);
            continue;
        }
        variable *vars = cp_setparse(wl);
        wl_free(wl);
        for (variable *v = vars, *n; v; v = n) {
            n = v->va_next;
            v->va_next = nullptr;
            if (tail)
                tail->va_next = v;
            else
                ct->ci_vars = v;
            tail = v;
        }
    }
    for (variable *v = ct->ci_vars; v; v = v->va_next) {
        switch (v->va_type) {
        case VT_BOOL: {
            int one = 1;
            if_option(ct->ci_ckt, v->va_name, VT_BOOL, &one);
            break;
        }
        case VT_NUM: if_option(ct->ci_ckt, v->va_name, VT_NUM, &v->va_num); break;
        case VT_REAL: if_option(ct->ci_ckt, v->va_name, VT_REAL, &v->va_real); break;
        case VT_STRING: if_option(ct->ci_ckt, v->va_name, VT_STRING, v->va_string); break;
        default: break;
        }
    }
}

// The listing of the deck and the option cards as the run's end writes it.
// It is as large as the deck: an unnamed temporary file keeps it out of
// the program's memory through the run.
void deck_listing(circ *ct, card *deck, card *options)
{
    if (FILE *f = tmpfile()) {
        inp_list(f, deck, options);
        if (fflush(f) == 0 && !ferror(f)) {
            ct->ci_listFile = f;
            return;
        }
        fclose(f);
    }
    size_t size = 0;
    if (FILE *f = open_memstream(&ct->ci_listing, &size)) {
        inp_list(f, deck, options);
        fclose(f);
    }
}

void inp_dodeck(card *deck, const char *tt, wordlist *end, bool reuse, card *options,
                const char *filename, bool expandfailed)
{
    (void)reuse;
    for (card *c = deck; c; c = c->li_next) {
        cp_free(c->li_error);
        c->li_error = nullptr;
    }
    auto *ct = static_cast<circ *>(cp_alloc(sizeof(circ)));
    ft_curckt = ct;
    ct->ci_expandfailed = expandfailed;
    ct->ci_ckt = if_inpdeck(deck, &ct->ci_symtab);
    list_errors(deck);
    ct->ci_name = cp_copy(tt);
    ct->ci_options = options;
    ct->ci_commands = end;
    ct->ci_filename = cp_copy(filename);
    // Once the circuit is built the cards serve only the listing at the end
    // of the run: it is written now, and the cards are released, so that a
    // large circuit does not hold its deck through the run.
    deck_listing(ct, deck, options);
    free_deck(deck);
    apply_options(ct, options);
}

} // namespace

static card *inp_getopts(card *deck)
{
    card *opts = nullptr;
    if (!deck) return nullptr;
    card *prev = deck;
    for (card *c = deck->li_next; c; c = prev->li_next) {
        if (c->li_line[0] != '.' || !ciprefix(".opt", c->li_line)) {
            prev = c;
            continue;
        }
        inp_casefix(c->li_line);
        prev->li_next = c->li_next;
        c->li_next = opts;
        opts = c;
    }
    return opts;
}

void inp_spsource(FILE *fp, bool comfile, const char *filename)
{
    (void)comfile;
    card *deck = nullptr;
    // A reading stopped by a limit or by a file that cannot be read whole
    // has written its message and builds no circuit; standard error says
    // why too, as for a netlist that cannot be opened.
    if (!inp_readfile(fp, filename, &deck)) {
        std::string why = inp_stopreason();
        if (why.compare(0, 7, "Error: ") == 0) why.erase(0, 7);
        ft_say("%s", why.c_str());
    }
    // The stream is closed here in every case, also for an empty netlist.
    fclose(fp);
    if (!deck) return;
    card *options = inp_getopts(deck);
    char *tt = cp_copy(deck->li_line);
    if (!deck->li_next) fputs("Warning: no lines in input\n", cp_err);

    wordlist *end = nullptr, *endtail = nullptr;
    bool control = false;
    card *prev = deck;
    for (card *c = deck->li_next; c; c = prev->li_next) {
        const char *s = c->li_line;
        while (*s && static_cast<unsigned char>(*s) <= ' ')
            s++;
        if (*s == '*') {
            prev = c;
            continue;
        }
        // Only a card that starts with a dot can be a control card.
        bool dot = c->li_line[0] == '.';
        if (dot && ciprefix(".control", c->li_line)) {
            if (control) fputs("Warning: redundant .control card\n", cp_err);
            control = true;
            unlink_free(prev, c);
            continue;
        }
        if (dot && ciprefix(".endc", c->li_line)) {
            if (control)
                control = false;
            else
                fputs("Warning: misplaced .endc card\n", cp_err);
            unlink_free(prev, c);
            continue;
        }
        if (control || !*c->li_line) {
            if (control) cp_evloop(c->li_line);
            unlink_free(prev, c);
            continue;
        }
        std::string w = first_word(c->li_line);
        inp_casefix(c->li_line);
        if (is_request(w)) {
            wordlist *n = wl_new(c->li_line);
            if (endtail) {
                endtail->wl_next = n;
                n->wl_prev = endtail;
            } else {
                end = n;
            }
            endtail = n;
            if (w != ".op" && w != ".tf") {
                unlink_free(prev, c);
                continue;
            }
        }
        prev = c;
    }

    if (!deck->li_next) {
        free_deck(deck);
        free_deck(options);
        wl_free(end);
        cp_free(tt);
        return;
    }
    fprintf(cp_out, "\nCircuit: %s\n\n", tt);
    card *expanded = inp_subcktexpand(deck->li_next);
    deck->li_next = expanded;
    inp_dodeck(deck, tt, end, false, options, filename, expanded == nullptr);
    cp_free(tt);
}

/* ---------------------------------------------------------------- listing */

static const char *upper(const char *text)
{
    static char buf[512];
    if (!text) {
        strcpy(buf, "<null>");
        return buf;
    }
    size_t n = strnlen(text, 511);
    memcpy(buf, text, n);
    buf[n] = '\0';
    inp_casefix(buf);
    return buf;
}

namespace {

// ".end" followed by something that is not a letter (or nothing).
bool end_card(const char *t, bool letter_after)
{
    if (strncasecmp(t, ".end", 4) != 0) return false;
    bool letter = isalpha(static_cast<unsigned char>(t[4])) != 0;
    return letter == letter_after;
}

// The listed lines are gathered and written some 64 kB at a time.
struct ListText {
    FILE *fp;
    std::string text;
    void line(const char *card)
    {
        text += upper(card);
        text += '\n';
        if (text.size() >= 65536) flush();
    }
    void flush()
    {
        fwrite(text.data(), 1, text.size(), fp);
        text.clear();
    }
};

void list_cards(ListText &out, card *deck)
{
    for (card *c = deck; c; c = c->li_next) {
        if (c == deck || !c->li_actual) {
            if (!end_card(c->li_line, false)) out.line(c->li_line);
            continue;
        }
        if (end_card(c->li_line, true)) continue;
        for (card *a = c->li_actual; a; a = a->li_next)
            out.line(a->li_line);
    }
}

} // namespace

static void inp_list(FILE *fp, card *deck, card *extras)
{
    ListText out{fp, {}};
    list_cards(out, deck);
    list_cards(out, extras);
    out.text += ".end\n";
    out.flush();
}
