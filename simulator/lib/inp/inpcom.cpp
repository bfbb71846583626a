// Netlist reading: lines, .include files within the reading's limits,
// continuation lines and case folding outside double quotes.
#include "cpdefs.h"
#include "inpdefs.h"
#include "simfaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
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

INPlimits inp_limits;

namespace {

// One file being read: its stream, its name for messages, and how far the
// reading has come.
struct Source {
    FILE *fp;
    std::string name;
    long line = 0;              // physical lines read so far, empty ones included
    unsigned char head[2] = {}; // the file's first two bytes
    int headLen = 0;
    std::string buf; // the line being read, its room kept from line to line
};

// The whole tree of one reading: what it has read so far, and whether a
// limit or a broken file has stopped it.
struct Tree {
    long bytes = 0;
    long lines = 0;
    int files = 0;
    bool failed = false;
    std::string reason; // the message that stopped it
};
Tree tree;

// Stops the whole reading with one message, kept for the program to show.
void fail(const char *format, ...) __attribute__((format(printf, 1, 2)));
void fail(const char *format, ...)
{
    if (tree.failed) return;
    tree.failed = true;
    va_list ap;
    va_start(ap, format);
    char *text = nullptr;
    if (vasprintf(&text, format, ap) < 0) text = nullptr;
    va_end(ap);
    tree.reason = text ? text : format;
    free(text);
    fputs(tree.reason.c_str(), cp_errstream());
}

// The next non-empty line with its newline (CR LF read as LF); null at the
// end of the file or when the reading is stopped.
char *source_line(Source &src)
{
    if (tree.failed) return nullptr;
    // The file is read a character at a time without locking it for each.
    std::string &buf = src.buf;
    buf.clear();
    FILE *fp = src.fp;
    int c;
    while ((c = getc_unlocked(fp)) != EOF) {
        if (src.headLen < 2) src.head[src.headLen++] = static_cast<unsigned char>(c);
        if (++tree.bytes > inp_limits.maxBytes) {
            fail("Error: the netlist and its include files hold more than %ld bytes; "
                 "reading stopped at line %ld of %s\n",
                 inp_limits.maxBytes, src.line + 1, src.name.c_str());
            return nullptr;
        }
        if (c == '\r') {
            // CR LF ends a line as LF does, and so does a CR that ends the file.
            int next = getc_unlocked(fp);
            if (next == '\n' || next == EOF)
                c = '\n';
            else
                ungetc(next, fp);
        }
        if (c == '\n') {
            src.line++;
            if (buf.empty()) continue;
        }
        if (c == '\0') c = '_'; // a NUL byte (a binary file) must not end the text
        if (static_cast<long>(buf.size()) >= inp_limits.maxLine) {
            fail("Error: line %ld of %s is longer than %ld characters\n", src.line + 1,
                 src.name.c_str(), inp_limits.maxLine);
            return nullptr;
        }
        buf += static_cast<char>(c);
        if (c == '\n') break;
    }
    if (buf.empty()) return nullptr;
    if (++tree.lines > inp_limits.maxLines) {
        long at = buf.back() == '\n' ? src.line : src.line + 1;
        fail("Error: the netlist and its include files hold more than %ld lines; "
             "reading stopped at line %ld of %s\n",
             inp_limits.maxLines, at, src.name.c_str());
        return nullptr;
    }
    char *text = static_cast<char *>(cp_alloc(buf.size() + 1));
    memcpy(text, buf.data(), buf.size());
    return text;
}

// A file whose first two bytes are a UTF-16 byte order mark, or a character
// and a zero byte, is not plain text: every line would read as garbage.
bool wide_text(const Source &src)
{
    if (src.headLen < 2) return false;
    unsigned char a = src.head[0], b = src.head[1];
    return (a == 0xff && b == 0xfe) || (a == 0xfe && b == 0xff) || ((a == 0) != (b == 0));
}

// Why a file of this kind cannot be read, or written when `write`; null
// when it can. Only a regular file is read; a device such as /dev/null
// also takes what is written.
const char *unusable(const struct stat &st, bool write)
{
    if (S_ISREG(st.st_mode)) return nullptr;
    if (S_ISDIR(st.st_mode)) return "is a directory";
    if (S_ISFIFO(st.st_mode)) return "is a FIFO, not a file";
    if (S_ISSOCK(st.st_mode)) return "is a socket, not a file";
    if (write && S_ISCHR(st.st_mode)) return nullptr;
    return "is a device, not a file";
}

} // namespace

const char *inp_notafile(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 ? unusable(st, false) : nullptr;
}

FILE *inp_openfile(const char *path, const char *mode, const char **why, bool empty)
{
    bool write = mode[0] == 'w';
    int flags = (write ? O_WRONLY | O_CREAT : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = SIM_CALL(open, open)(path, flags, 0666);
    struct stat st;
    if (fd < 0) {
        int error = errno;
        // A FIFO that no one reads cannot be opened for writing at once.
        *why = error == ENXIO && stat(path, &st) == 0 ? unusable(st, write) : nullptr;
        if (!*why) *why = strerror(error);
        errno = error;
        return nullptr;
    }
    const char *bad = fstat(fd, &st) != 0 ? strerror(errno) : unusable(st, write);
    // Only now that it is known to be a file is it emptied, and blocking
    // reads and writes are what the rest of the run expects.
    if (!bad && write && empty && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)
        bad = strerror(errno);
    if (!bad && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) bad = strerror(errno);
    FILE *f = bad ? nullptr : fdopen(fd, mode);
    if (!f) {
        if (!bad) bad = strerror(errno);
        close(fd);
        *why = bad;
        return nullptr;
    }
    return f;
}

/* ---------------------------------------------------------------- file identity */

std::vector<INPoutput> inp_outputs;

namespace {

INPfileId fileid(const std::string &path, int links)
{
    INPfileId id;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        id.known = true;
        id.device = S_ISCHR(st.st_mode);
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        return id;
    }
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
    // A link to a file still to be made leads to where that file will be.
    char target[4096];
    ssize_t n = links < 40 && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)
                    ? readlink(path.c_str(), target, sizeof target - 1)
                    : -1;
    if (n > 0) {
        std::string to(target, static_cast<size_t>(n));
        return fileid(to[0] == '/' || slash == std::string::npos ? to : folder + "/" + to,
                      links + 1);
    }
    id.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (stat(folder.c_str(), &st) == 0) {
        id.known = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
    } else {
        id.name = path; // nothing found: the spelling alone
    }
    return id;
}

} // namespace

INPfileId inp_fileid(const std::string &path)
{
    return fileid(path, 0);
}

bool inp_samefile(const INPfileId &a, const INPfileId &b)
{
    if (a.device || b.device || a.known != b.known) return false;
    return a.dev == b.dev && a.ino == b.ino && a.name == b.name;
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

// Joins continuation lines ("+" in the first column after blanks) to the
// last non-comment card before them. A card's joined text is gathered and
// set once its last continuation is read, and its physical lines are linked
// at a kept end, so that a card of very many lines joins in linear time.
void join_continuations(card *deck)
{
    card *target = nullptr;
    card *lastLine = nullptr; // the last physical line of a card being joined
    std::string joined;       // that card's text so far
    auto finish = [&]() {
        if (lastLine) {
            target->li_line = cp_copy(joined.c_str());
            lastLine = nullptr;
        }
    };
    card *prev = deck; // card before the one examined
    for (card *c = deck->li_next; c; c = prev->li_next) {
        const char *s = c->li_line;
        while (*s && static_cast<unsigned char>(*s) <= ' ')
            s++;
        if (!*s || *s == '#' || *s == '$' || *s == '*') {
            prev = c;
            continue;
        }
        if (*s != '+') {
            finish();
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
        if (!lastLine) {
            joined = target->li_line;
            if (!target->li_actual)
                target->li_actual = card_new(target->li_linenum, target->li_line);
            else
                cp_free(target->li_line);
            target->li_line = nullptr;
            lastLine = target->li_actual;
            while (lastLine->li_next)
                lastLine = lastLine->li_next;
        }
        joined += ' ';
        joined += s + 1;
        card *after = c->li_next;
        // Comments between the target and this card leave the deck.
        for (card *k = target->li_next; k != c;) {
            card *n = k->li_next;
            k->li_next = nullptr;
            free_deck(k);
            k = n;
        }
        c->li_next = nullptr;
        lastLine->li_next = c;
        lastLine = c;
        target->li_next = after;
        prev = target;
    }
    finish();
}

card *readall(Source &src, int depth);

// Reads the file named on an include request into *included; false when
// it is refused or cannot be opened (the request then leaves no cards).
bool read_include(const std::string &name, const Source &from, int depth, card **included)
{
    *included = nullptr;
    if (depth >= inp_limits.maxDepth) {
        fail("Error: .include nesting deeper than %d levels: %s at line %ld of %s\n",
             inp_limits.maxDepth, name.c_str(), from.line, from.name.c_str());
        return false;
    }
    if (++tree.files > inp_limits.maxFiles) {
        fail("Error: the netlist includes more than %d files; reading stopped at line %ld "
             "of %s\n",
             inp_limits.maxFiles, from.line, from.name.c_str());
        return false;
    }
    // One of the run's own files is never read as a part of the circuit.
    INPfileId id = inp_fileid(name);
    for (const INPoutput &out : inp_outputs)
        if (inp_samefile(id, inp_fileid(out.path))) {
            fail("Error: the include %s at line %ld of %s and the %s %s are one file\n",
                 name.c_str(), from.line, from.name.c_str(), out.what, out.path.c_str());
            return false;
        }
    // A file that cannot be read leaves the circuit incomplete: the reading
    // stops, with the reason.
    const char *why = nullptr;
    FILE *inc = inp_openfile(name.c_str(), "r", &why);
    if (!inc) {
        fail("Error: .include %s at line %ld of %s: %s\n", name.c_str(), from.line,
             from.name.c_str(), why);
        return false;
    }
    Source src{inc, name};
    *included = readall(src, depth + 1);
    fclose(inc);
    return true;
}

// The include request in buffer becomes its two comment cards with the
// included cards between them.
void add_include(DeckBuilder &deck, int &linenum, const char *buffer, size_t reqlen, card *included)
{
    // The request line keeps everything up to the end of the name, its own
    // spacing included; what follows the name is dropped.
    std::string req(buffer, reqlen);
    std::string head = req;
    head[0] = '*';
    std::string tail = req;
    tail[0] = '*';
    tail.replace(1, 7, "end of:");
    deck.add(card_new(linenum++, cp_copy(head.c_str())));
    for (card *c = included; c; c = c->li_next)
        c->li_linenum = linenum++;
    if (included) deck.add(included);
    deck.add(card_new(linenum++, cp_copy(tail.c_str())));
}

// True for a line that goes on after a carriage return, which ends no line
// here.
bool cr_line_ends(const char *line)
{
    const char *cr = strchr(line, '\r');
    if (!cr) return false;
    for (const char *s = cr; *s; s++)
        if (static_cast<unsigned char>(*s) > ' ') return true;
    return false;
}

card *readall(Source &src, int depth)
{
    DeckBuilder deck;
    int linenum = 1;
    char *buffer;
    bool first = true;
    while ((buffer = source_line(src)) != nullptr) {
        if (first && wide_text(src)) {
            fail("Error: %s is not plain text (it reads as UTF-16); save it as plain text\n",
                 src.name.c_str());
            cp_free(buffer);
            break;
        }
        bool firstLine = first;
        first = false;
        if (buffer[0] == '@') {
            cp_free(buffer);
            break;
        }
        char *nl = strchr(buffer, '\n');
        if (nl) *nl = '\0';
        // A first line that runs to the end of the file and goes on after a
        // carriage return: the file ends its lines with CR alone.
        if (firstLine && feof(src.fp) && cr_line_ends(buffer)) {
            fail("Error: %s ends its lines with CR alone (no line feed); save it with LF or "
                 "CR LF line ends\n",
                 src.name.c_str());
            cp_free(buffer);
            break;
        }
        if (!nl) fputs("Warning: premature EOF\n", cp_errstream());
        if (strncasecmp(buffer, ".include", 8) == 0) {
            size_t reqlen = 0;
            std::string name = second_word(buffer, &reqlen);
            if (name.empty()) {
                cp_error(".include filename missing");
                cp_free(buffer);
                continue;
            }
            card *included = nullptr;
            if (read_include(name, src, depth, &included) && !tree.failed)
                add_include(deck, linenum, buffer, reqlen, included);
            cp_free(buffer);
            continue;
        }
        deck.add(card_new(linenum++, buffer));
    }
    if (tree.failed) {
        free_deck(deck.head);
        return nullptr;
    }
    if (deck.head) join_continuations(deck.head);
    return deck.head;
}

} // namespace

const char *inp_stopreason()
{
    return tree.reason.c_str();
}

bool inp_readfile(FILE *fp, const char *name, card **data)
{
    tree = Tree{};
    Source src{fp, name && *name ? name : "the netlist"};
    *data = readall(src, 0);
    return !tree.failed;
}

void inp_readall(FILE *fp, card **data)
{
    inp_readfile(fp, nullptr, data);
}

void inp_casefix(char *text)
{
    if (!text) return;
    for (char *s = text; *s; s++) {
        // Bytes above 127 (a name in UTF-8, say) stay as written: folded or
        // replaced, two names differing only there would become one node.
        if (static_cast<unsigned char>(*s) > 127) continue;
        if (*s == '"') {
            char *close = strchr(s + 1, '"');
            *s = ' ';
            if (!close) return;
            *close = ' ';
            s = close;
            continue;
        }
        *s = inp_shown(*s, true);
        if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s - 'A' + 'a');
    }
}

char inp_shown(char c, bool keepBlanks)
{
    unsigned char u = static_cast<unsigned char>(c);
    if (keepBlanks && u >= 9 && u <= 13) return c;
    return u < 32 || u == 127 ? '_' : c;
}
