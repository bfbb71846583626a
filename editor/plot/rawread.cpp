// Raw data file reader: the plots and data vectors of a simulator run read
// back from its raw file, text or binary, one or many plots per file.
#include "plot/rawread.h"

#include "cpdefs.h"
#include "ftetypes.h"
#include "model/faults.h"
#include "model/fileio.h"
#include "plat.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

RawReadState RawRead;

/* ---------------------------------------------------------------------------
 * Dimension lists
 * ------------------------------------------------------------------------- */

namespace {

// The first character of the text at p that is no white space.
const char *pastSpace(const char *p)
{
    while (std::isspace((unsigned char)*p))
        p++;
    return p;
}

// A line's text without its line end (LF or CR LF).
void dropLineEnd(std::string &text)
{
    text.erase(text.find_last_not_of("\r\n") + 1);
}

int32_t readCount(const char *&p)
{
    int64_t n = 0;
    while (std::isdigit((unsigned char)*p)) {
        if (n <= INT32_MAX) n = n * 10 + (*p - '0');
        p++;
    }
    return n > INT32_MAX ? INT32_MAX : (int32_t)n;
}

} // namespace

int atodims(const char *text, int32_t *dims, int *count)
{
    *count = 0;
    if (!text) return 0;
    const char *p = pastSpace(text);
    bool bracketed = *p == '[';
    if (bracketed) p = pastSpace(p + 1);
    int n = 0;
    char separator = 0;
    bool closed = false;
    for (;;) {
        int32_t value = readCount(p);
        if (n == MAXDIMS) return 2;
        dims[n++] = value;
        p = pastSpace(p);
        if (!*p) break;
        if (!separator) separator = *p;
        if (*p != separator || (*p != ']' && *p != ',')) return 1;
        p = pastSpace(p + 1);
        if (separator == ']') {
            closed = true;
            if (*p != '[') break;
            closed = false;
            p = pastSpace(p + 1);
        }
    }
    if (bracketed ? !closed : separator == ']') return 1;
    *count = n;
    return 0;
}

/* ---------------------------------------------------------------------------
 * Plot kinds
 * ------------------------------------------------------------------------- */

PlotKind PlotKindOfName(const char *name)
{
    static const struct {
        const char *name;
        PlotKind kind;
    } kinds[] = {
        {"Operating Point", pkOperatingPoint},
        {"Transient Analysis", pkTransient},
        {"AC Analysis", pkAcSweep},
        {"DC transfer characteristic", pkDcSweep},
    };
    for (const auto &k : kinds)
        if (name && strcasecmp(name, k.name) == 0) return k.kind;
    return pkOther;
}

/* ---------------------------------------------------------------------------
 * Freeing
 * ------------------------------------------------------------------------- */

void FreePlots(plot *list)
{
    while (list) {
        plot *next = list->pl_next;
        for (dvec *v = list->pl_dvecs; v;) {
            dvec *nv = v->v_next;
            std::free(v->v_name);
            std::free(v->v_realdata);
            std::free(v->v_compdata);
            std::free(v->v_defcolor);
            std::free(v);
            v = nv;
        }
        std::free(list->pl_title);
        std::free(list->pl_date);
        std::free(list->pl_name);
        std::free(list->pl_typename);
        wl_free(list->pl_commands);
        free_variables(list->pl_env);
        std::free(list->pl_ccom);
        std::free(list);
        list = next;
    }
}

/* ---------------------------------------------------------------------------
 * Reading
 * ------------------------------------------------------------------------- */

namespace {

constexpr int32_t kFirstBlock = 1024; // points held before a vector first grows
// The longest line the reader takes, and the longest run of white space
// between two plots. The simulator's are far shorter; a longer one, as a
// line holding a NUL byte, is no text of a raw file.
constexpr size_t kLineLimit = 65536;
// The longest number the reader takes; the simulator's have 22 characters.
constexpr size_t kNumberLimit = 512;
// Bytes taken between two looks for a termination signal.
constexpr int64_t kSignalStride = 4096;

// The line keywords, tested in this order at the start of a line without
// regard to case.
enum Key {
    keyTitle,
    keyDate,
    keyPlotname,
    keyFlags,
    keyVariableCount,
    keyPointCount,
    keyDimensions,
    keyCommand,
    keyOption,
    keyVariables,
    keyValues,
    keyBinary,
    keyNone,
};
const char *const kKeywords[keyNone] = {
    "title:",      "date:",    "plotname:", "flags:",     "no. variables:", "no. points:",
    "dimensions:", "command:", "option:",   "variables:", "values:",        "binary:",
};

// White space as the C library's isspace tells it, without its call for
// every byte of a long run.
bool isBlank(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

Key keyOf(const std::string &line)
{
    int first = std::tolower((unsigned char)line[0]);
    for (int k = 0; k < keyNone; k++)
        if (kKeywords[k][0] == first &&
            strncasecmp(line.c_str(), kKeywords[k], std::strlen(kKeywords[k])) == 0)
            return Key(k);
    return keyNone;
}

// Whether some keyword begins with the text.
bool beginsKeyword(const std::string &text)
{
    for (const char *word : kKeywords)
        if (text.size() <= std::strlen(word) && strncasecmp(text.c_str(), word, text.size()) == 0)
            return true;
    return false;
}

// The line after its first word and the white space that follows it.
std::string afterFirstWord(const std::string &line)
{
    size_t i = 0;
    while (i < line.size() && !std::isspace((unsigned char)line[i]))
        i++;
    while (i < line.size() && std::isspace((unsigned char)line[i]))
        i++;
    return line.substr(i);
}

std::vector<std::string> whiteWords(const std::string &line)
{
    std::vector<std::string> words;
    size_t i = 0;
    for (;;) {
        i = line.find_first_not_of(" \t\r\n\f\v", i);
        if (i == std::string::npos) return words;
        size_t end = line.find_first_of(" \t\r\n\f\v", i);
        words.push_back(line.substr(i, end - i));
        i = end;
    }
}

// Tokens of a flags line: words end at white space or at a comma outside
// parentheses.
std::vector<std::string> tokens(const std::string &line)
{
    std::vector<std::string> words;
    size_t i = 0, n = line.size();
    for (;;) {
        while (i < n && std::isspace((unsigned char)line[i]))
            i++;
        if (i >= n) return words;
        std::string word;
        int depth = 0;
        while (i < n && !std::isspace((unsigned char)line[i]) && !(line[i] == ',' && depth <= 0)) {
            depth += line[i] == '(' ? 1 : line[i] == ')' ? -1 : 0;
            word += line[i++];
        }
        words.push_back(word);
        while (i < n && (std::isspace((unsigned char)line[i]) || line[i] == ','))
            i++;
    }
}

int scanNumber(const std::string &word)
{
    const char *p = word.c_str();
    return readCount(p);
}

int64_t product(const int32_t *d, int n)
{
    int64_t p = 1;
    for (int i = 0; i < n; i++)
        p = p * d[i] > INT32_MAX ? (int64_t)INT32_MAX + 1 : p * d[i];
    return p;
}

// The file and where the reader stands in it. Every byte is taken here, one
// at a time through the fault table's getc, and counted; the byte that ends
// a word may be given back, to be taken again next. A termination signal, looked for every few
// thousand bytes, ends the file there.
struct Source {
    static constexpr int kNothing = -2;
    FILE *fp = nullptr;
    long long at = 0;                  // the offset of the next byte to be taken
    int ahead = kNothing;              // the byte at `at`, given back
    int64_t untilLook = kSignalStride; // bytes to read before the next look
    bool signalled = false;
    char text[kNumberLimit + 1]; // the word of the values last taken
    size_t length = 0;           // its length

    bool signal()
    {
        if (!signalled && plat_termination_signal()) signalled = true;
        return signalled;
    }
    int fetch()
    {
        if (--untilLook == 0) {
            untilLook = kSignalStride;
            signal();
        }
        if (signalled) return EOF;
        return EDITOR_CALL(rawGetc, getc_unlocked)(fp);
    }
    int take()
    {
        int c = ahead == kNothing ? fetch() : ahead;
        ahead = kNothing;
        at += c != EOF;
        return c;
    }
    // Gives back the byte just taken: it is taken again next.
    void putBack(int c)
    {
        ahead = c;
        at -= c != EOF;
    }
    // Passes white space; false at the end of the file.
    bool skipWhite()
    {
        int c;
        while (isBlank(c = take())) {
        }
        putBack(c);
        return c != EOF;
    }
    // A word of the values into text, up to white space, the end of the
    // file, or a stop byte, which is left to be taken: false when it is
    // longer than any number.
    bool word(int stop)
    {
        length = 0;
        for (int c;;) {
            c = take();
            if (c == EOF || c == stop || isBlank(c)) {
                putBack(c);
                break;
            }
            if (length >= kNumberLimit) return false;
            text[length++] = (char)c;
        }
        text[length] = 0;
        return true;
    }
    // A number written in text, after white space: the whole word up to the
    // next white space or the stop byte.
    bool number(double *value, int stop = EOF)
    {
        if (!skipWhite() || !word(stop) || length == 0) return false;
        char *end = nullptr;
        *value = std::strtod(text, &end);
        return end == text + length;
    }
    // A point's number: digits, a sign before them allowed.
    bool pointNumber()
    {
        if (!skipWhite() || !word(EOF)) return false;
        size_t sign = text[0] == '+' || text[0] == '-';
        return length > sign && std::strspn(text + sign, "0123456789") == length - sign;
    }
    // Eight bytes of a double in the binary form, least significant first.
    bool binary(double *value)
    {
        uint64_t bits = 0;
        for (int i = 0; i < 8; i++) {
            int c = take();
            if (c == EOF) return false;
            bits |= (uint64_t)(unsigned char)c << (8 * i);
        }
        std::memcpy(value, &bits, sizeof bits);
        return true;
    }
};

// Where the reader stands among the plots.
enum class Stage {
    start,        // before the first plot's name
    header,       // a plot's header, from its name
    columns,      // a plot's header after its Variables: line
    betweenPlots, // after a plot's values: each line must begin with a
                  // keyword, or the bytes from it on begin no plot
};

// How the reading ended.
enum class Outcome {
    reading,     // it goes on
    whole,       // the file ended after whole plots
    cutValues,   // a value could not be read: the plot keeps its whole points
    cutHeader,   // the file ended inside a plot's header: that plot is left out
    tail,        // bytes after the plots begin no plot: the plots are kept
    unfinished,  // a plot whose count was never written: the run is not done
    signal,      // a termination signal came
    refused,     // a line no raw file holds
    outOfMemory, // memory ran out
};

// What reading a line gave.
enum Got {
    gotLine, // a line, with its line end when it has one
    gotEnd,  // the end of the file, or of the reading
};

// One column of the plot being read: its vector (null when its line was bad
// and the column is skipped), the scale it names, the points its line
// promises and the room it has. The vector's own length counts only the
// points read, so a plot without values has empty vectors.
struct Column {
    dvec *v = nullptr;
    std::string scaleName;
    int32_t length = 0;
    int32_t room = 0;
};

struct Reader {
    Source in;
    Stage stage = Stage::start;
    Outcome outcome = Outcome::reading;
    bool damaged = false;  // an error was written, and the reading went on
    long long tailAt = -1; // where bytes that begin no plot start
    plot *list = nullptr;
    plot *cur = nullptr;
    std::string title = "default title", date = "Today";
    bool padded = true;
    // The last line read was the Values: or Binary: line of a plot that
    // counts no points: the simulator writes the count when its run ends.
    bool uncounted = false;
    // Of the plot being read.
    int flags = 0;
    int32_t nvars = 0, npoints = 0;
    bool pointsSeen = false;
    // The count of points is no count (a sign, a letter): the file is
    // damaged, and a text plot's points are read as far as they go.
    bool countDamaged = false;
    int ndims = 0;
    int32_t dims[MAXDIMS] = {};
    std::vector<Column> columns;
    dvec *lastVec = nullptr;

    FILE *err() { return cp_errstream(); }
    bool reading() const { return outcome == Outcome::reading; }
    void end(Outcome how)
    {
        if (reading()) outcome = how;
    }

    void error(const char *format, const std::string &text = "")
    {
        std::fprintf(err(), format, text.c_str());
        damaged = true;
    }

    void *allocate(size_t size)
    {
        void *block = EDITOR_CALL(rawRealloc, std::realloc)(nullptr, size);
        if (!block) {
            end(Outcome::outOfMemory);
            return nullptr;
        }
        std::memset(block, 0, size);
        return block;
    }

    char *copy(const std::string &text)
    {
        char *c = static_cast<char *>(allocate(text.size() + 1));
        if (c) std::memcpy(c, text.c_str(), text.size() + 1);
        return c;
    }

    Got noText(size_t held);
    Got restOfLine(std::string &line);
    Got nextLine(std::string &line);
    Got nextPlotLine(std::string &line);
    void newPlot(const std::string &name);
    void flagsLine(const std::string &rest);
    void dimensionsLine(const std::string &rest);
    void optionLine(const std::string &rest);
    void variablesLine(const std::string &rest);
    void columnLine(const std::string &line);
    void vectorParameter(dvec *v, Column &column, const std::string &word);
    void valuesLine(bool binary);
    bool grow(Column &column, int32_t point);
    bool readValue(Column &column, int32_t point, bool binary);
    void line(const std::string &text);
    void read();
    void finish();
};

// Bytes that are no raw file text, found with the held bytes of them
// already taken: the reading stops, and where they begin is kept. After
// the values of a plot whose points were never counted they are the
// points of a run still being written, or left unfinished.
Got Reader::noText(size_t held)
{
    tailAt = in.at - (long long)held;
    end(uncounted ? Outcome::unfinished : Outcome::tail);
    return gotEnd;
}

// Appends the rest of a line, up to its line end, to the line.
Got Reader::restOfLine(std::string &line)
{
    for (int c; (c = in.take()) != EOF;) {
        if (c == 0 || line.size() >= kLineLimit) return noText(line.size() + 1);
        line += (char)c;
        if (c == '\n') return gotLine;
    }
    return line.empty() || in.signalled ? gotEnd : gotLine;
}

// The next line that is not blank. The white space that begins the line
// found stays with it.
Got Reader::nextLine(std::string &line)
{
    int c;
    while (isBlank(c = in.take())) {
        if (c == '\n')
            line.clear();
        else if (line.size() >= kLineLimit)
            return noText(line.size() + 1);
        else
            line += (char)c;
    }
    if (c == EOF) return gotEnd;
    if (c == 0) return noText(line.size() + 1);
    line += (char)c;
    return restOfLine(line);
}

// The next line after a plot's values: white space is passed, and the line
// must begin with a keyword. Only as many bytes are taken as show that it
// does not.
Got Reader::nextPlotLine(std::string &line)
{
    size_t blanks = 0;
    int c;
    while (isBlank(c = in.take()))
        if (++blanks > kLineLimit) return noText(blanks);
    for (; c != EOF; c = in.take()) {
        line += (char)c;
        if (keyOf(line) != keyNone) return restOfLine(line);
        if (!beginsKeyword(line)) break;
    }
    if (line.empty() || in.signalled) return gotEnd;
    // A keyword the file ends in begins the next plot: points do not follow.
    if (c == EOF) uncounted = false;
    return noText(line.size());
}

void Reader::newPlot(const std::string &name)
{
    plot *pl = static_cast<plot *>(allocate(sizeof(plot)));
    if (!pl) return;
    pl->pl_next = list;
    list = cur = pl;
    pl->pl_title = copy(title);
    pl->pl_date = copy(date);
    pl->pl_name = copy(name);
    pl->pl_kind = PlotKindOfName(name.c_str());
    stage = Stage::header;
    flags = VF_PERMANENT;
    nvars = npoints = 0;
    pointsSeen = false;
    countDamaged = false;
    ndims = 0;
    columns.clear();
    lastVec = nullptr;
}

void Reader::flagsLine(const std::string &rest)
{
    for (const std::string &t : tokens(rest)) {
        if (strcasecmp(t.c_str(), "real") == 0)
            flags |= VF_REAL;
        else if (strcasecmp(t.c_str(), "complex") == 0)
            flags |= VF_COMPLEX;
        else if (strcasecmp(t.c_str(), "unpadded") == 0)
            padded = false;
        else if (strcasecmp(t.c_str(), "padded") == 0)
            padded = true;
        else
            std::fprintf(err(), "Warning: unknown flag %s\n", t.c_str());
    }
}

void Reader::dimensionsLine(const std::string &rest)
{
    if (!pointsSeen) {
        error("Error: misplaced Dimensions: line\n");
        return;
    }
    int result = atodims(rest.c_str(), dims, &ndims);
    if (result == 1) std::fprintf(err(), "Warning: syntax error in dimensions, ignored.\n");
    if (result) return;
    if (product(dims, ndims) != npoints) {
        std::fprintf(err(), "Warning: dimensions inconsistent with no. of points, ignored.\n");
        ndims = 0;
    }
}

void Reader::optionLine(const std::string &rest)
{
    if (!cur) {
        error("Error: misplaced Option: line\n");
        return;
    }
    wordlist *words = cp_lexer(rest.c_str());
    variable *vars = cp_setparse(words);
    wl_free(words);
    variable **last = &cur->pl_env;
    while (*last)
        last = &(*last)->va_next;
    *last = vars;
}

void Reader::vectorParameter(dvec *v, Column &column, const std::string &word)
{
    size_t eq = word.find('=');
    std::string key = eq == std::string::npos ? word : word.substr(0, eq + 1);
    std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
    auto is = [&](const char *k) { return strcasecmp(key.c_str(), k) == 0; };
    if (is("min=") || is("max=")) {
        double d;
        if (std::sscanf(value.c_str(), "%lf", &d) != 1) {
            error("Error: bad arg %s\n", word);
        } else if (is("min=")) {
            v->v_minsignal = d;
            v->v_flags |= VF_MINGIVEN;
        } else {
            v->v_maxsignal = d;
            v->v_flags |= VF_MAXGIVEN;
        }
    } else if (is("color=")) {
        std::free(v->v_defcolor);
        v->v_defcolor = copy(value);
    } else if (is("scale=")) {
        column.scaleName = value;
    } else if (is("grid=")) {
        v->v_gridtype = scanNumber(value);
    } else if (is("plot=")) {
        v->v_plottype = scanNumber(value);
    } else if (is("dims=")) {
        int result = atodims(value.c_str(), v->v_dims, &v->v_numdims);
        if (result == 1)
            std::fprintf(err(), "Warning: syntax error in dimensions, ignored.\n");
        else if (result == 0 && product(v->v_dims, v->v_numdims) > v->v_length)
            v->v_numdims = 0;
        else if (result == 0)
            v->v_length = (int32_t)product(v->v_dims, v->v_numdims);
    } else {
        std::fprintf(err(), "Warning: bad var param %s\n", word.c_str());
    }
}

void Reader::columnLine(const std::string &text)
{
    Column column;
    std::vector<std::string> words = whiteWords(text);
    if (words.size() < 3) {
        // The column keeps its place among the values but has no vector.
        error("Error: bad var line %s\n", text);
        columns.push_back(column);
        return;
    }
    dvec *v = static_cast<dvec *>(allocate(sizeof(dvec)));
    if (!v) return;
    (lastVec ? lastVec->v_next : cur->pl_dvecs) = v;
    lastVec = v;
    if (!cur->pl_scale) cur->pl_scale = v;
    v->v_flags = flags;
    v->v_plot = cur;
    v->v_length = npoints;
    v->v_type = ft_typnum(words[2].c_str());
    std::string name = words[1];
    if (std::isdigit((unsigned char)name[0])) {
        const char *abbrev = ft_typabbrev(v->v_type);
        name = std::string(abbrev ? abbrev : words[2]) + "(" + name + ")";
    }
    v->v_name = copy(name);
    for (size_t i = 3; i < words.size() && reading(); i++)
        vectorParameter(v, column, words[i]);
    if (!v->v_numdims) {
        v->v_numdims = ndims;
        std::memcpy(v->v_dims, dims, sizeof dims);
    }
    column.v = v;
    column.length = v->v_length;
    v->v_length = 0;
    columns.push_back(column);
}

void Reader::variablesLine(const std::string &rest)
{
    if (!cur) {
        error("Error: no plot name given\n");
        end(Outcome::refused);
        return;
    }
    if (stage == Stage::header) stage = Stage::columns;
    if (!ndims) {
        ndims = 1;
        dims[0] = npoints;
    }
    std::string text = rest, raw;
    for (int32_t i = 0; i < nvars && reading(); i++) {
        if (i > 0 || text.empty()) {
            raw.clear();
            if (restOfLine(raw) != gotLine) return;
            text = raw;
            dropLineEnd(text);
        }
        columnLine(text);
    }
}

// Makes room for one more point in a column's vector, growing it in steps
// up to its length, so that a points line promising more than the file
// holds costs nothing.
bool Reader::grow(Column &column, int32_t point)
{
    if (point < column.room) return true;
    dvec *v = column.v;
    int64_t room = std::max<int64_t>(kFirstBlock, 2 * (int64_t)column.room);
    room = std::min<int64_t>(room, column.length);
    bool isComplex = v->v_flags & VF_COMPLEX;
    size_t size = (size_t)room * (isComplex ? sizeof(complex) : sizeof(double));
    void **data = isComplex ? reinterpret_cast<void **>(&v->v_compdata)
                            : reinterpret_cast<void **>(&v->v_realdata);
    void *block = EDITOR_CALL(rawRealloc, std::realloc)(*data, size);
    if (!block) {
        end(Outcome::outOfMemory);
        return false;
    }
    *data = block;
    column.room = (int32_t)room;
    return true;
}

// Reads one value of a column for a point; false when it could not be read.
// A complex value in text is its two parts with a comma right after the
// first.
bool Reader::readValue(Column &column, int32_t point, bool binary)
{
    dvec *v = column.v;
    bool isComplex = (v ? v->v_flags : flags) & VF_COMPLEX;
    int32_t length = v ? column.length : npoints;
    if (point >= length && !padded) return true;
    double value[2] = {0, 0};
    bool read;
    if (binary)
        read = in.binary(&value[0]) && (!isComplex || in.binary(&value[1]));
    else if (isComplex)
        read = in.number(&value[0], ',') && in.take() == ',' && in.number(&value[1]);
    else
        read = in.number(&value[0]);
    if (!read || !v || point >= length) return read;
    if (!grow(column, point)) return false;
    if (isComplex)
        v->v_compdata[point] = complex{value[0], value[1]};
    else
        v->v_realdata[point] = value[0];
    return true;
}

void Reader::valuesLine(bool binary)
{
    if (!cur) {
        error("Error: no plot name given\n");
        end(Outcome::refused);
        return;
    }
    for (Column &c : columns) {
        if (!c.v || c.scaleName.empty()) continue;
        for (Column &s : columns)
            if (s.v && strcasecmp(s.v->v_name, c.scaleName.c_str()) == 0) {
                c.v->v_scale = s.v;
                break;
            }
        if (!c.v->v_scale) error("Error: no such vector %s\n", c.scaleName);
    }
    // A value that cannot be read ends the reading: the points read whole
    // are kept, and nothing is made up for the rest.
    int32_t complete = 0;
    // Binary points of no count cannot be told from what follows them:
    // none is read, and the bytes begin no plot.
    if (countDamaged && binary) npoints = 0;
    for (; complete < npoints && reading(); complete++) {
        if (in.signal()) {
            end(Outcome::signal);
            break;
        }
        // Of no count, the text points end with the file, or where a line
        // begins no point (the next plot's first keyword).
        if (countDamaged) {
            if (!in.skipWhite()) break;
            int c = in.take();
            in.putBack(c);
            if (!std::isdigit(c) && c != '+' && c != '-') break;
        }
        long long from = in.at;
        bool ok = binary || in.pointNumber();
        for (size_t c = 0; ok && c < columns.size(); c++)
            ok = readValue(columns[c], complete, binary);
        // A binary point without a column to read takes nothing from the
        // file, nor will any after it: the count is not run through.
        if (ok && in.at == from) break;
        if (!ok) {
            if (in.signalled)
                end(Outcome::signal);
            else if (reading())
                error("Error: bad rawfile\n");
            end(Outcome::cutValues);
            break;
        }
    }
    for (Column &c : columns) {
        if (!c.v) continue;
        c.v->v_length = std::min(c.length, complete);
        if (c.length > complete) {
            c.v->v_numdims = 1;
            c.v->v_dims[0] = complete;
        }
    }
    stage = Stage::betweenPlots;
    uncounted = pointsSeen && npoints == 0 && !countDamaged && !columns.empty();
}

void Reader::line(const std::string &text)
{
    Key key = keyOf(text);
    std::string rest = afterFirstWord(text);
    uncounted = false;
    switch (key) {
    case keyTitle: title = rest; break;
    case keyDate: date = rest; break;
    case keyPlotname: newPlot(rest); break;
    case keyFlags: flagsLine(rest); break;
    case keyVariableCount:
    case keyPointCount: {
        std::vector<std::string> words = whiteWords(text);
        int32_t n = words.size() > 2 ? scanNumber(words[2]) : 0;
        if (key == keyVariableCount) {
            nvars = n;
            break;
        }
        npoints = n;
        pointsSeen = true;
        // The simulator writes digits alone; a count that is none is not the
        // 0 of a run still writing the file.
        countDamaged =
            words.size() < 3 || words[2].find_first_not_of("0123456789") != std::string::npos;
        if (countDamaged) {
            npoints = INT32_MAX;
            std::string plotName = cur && cur->pl_name ? cur->pl_name : "";
            error("%s", "Error: the point count of plot " + plotName + " reads \"" +
                            (words.size() < 3 ? std::string() : words[2]) +
                            "\", which is no count: the file is damaged.\n");
        }
        break;
    }
    case keyDimensions: dimensionsLine(rest); break;
    case keyCommand: break;
    case keyOption: optionLine(rest); break;
    case keyVariables: variablesLine(rest); break;
    case keyValues:
    case keyBinary: valuesLine(key == keyBinary); break;
    case keyNone:
        if (rest.find_first_not_of(" \t\f\v") != std::string::npos) {
            error("Error: strange line in rawfile;\n\t\"%s\"\nload aborted.\n", rest);
            end(Outcome::refused);
        }
        break;
    }
}

// Reads the file line by line up to its end or the outcome that ends it.
void Reader::read()
{
    std::string text;
    while (reading()) {
        text.clear();
        Got got = stage == Stage::betweenPlots ? nextPlotLine(text) : nextLine(text);
        // A last line that the file ends in before its line end is where the
        // file was cut, and no strange line, unless a keyword begins it.
        if (got == gotEnd || (text.back() != '\n' && keyOf(text) == keyNone)) break;
        dropLineEnd(text);
        line(text);
    }
    if (in.signalled) outcome = Outcome::signal;
    // The simulator ends a plot whose run gave no point after its
    // Variables: line, with the count 0: that header is whole. A header
    // that bytes of no text break off is cut as well.
    bool headerOpen = stage == Stage::header || (stage == Stage::columns && npoints != 0);
    if (headerOpen && (reading() || outcome == Outcome::tail)) outcome = Outcome::cutHeader;
    end(Outcome::whole);
}

// The end of the reading told in the error stream: bytes that begin no
// plot, a plot left out because its header was not read whole, a run that
// is not finished.
void Reader::finish()
{
    bool told = outcome == Outcome::tail || outcome == Outcome::cutHeader;
    if (told && tailAt >= 0) {
        struct stat st;
        long long size = fstat(fileno(in.fp), &st) == 0 ? (long long)st.st_size : tailAt;
        std::fprintf(err(), "Warning: %lld bytes from offset %lld begin no plot, ignored.\n",
                     size - tailAt, tailAt);
    }
    if (outcome == Outcome::cutHeader) {
        std::fprintf(err(), "Error: the header of plot %s is cut short; plot left out.\n",
                     cur->pl_name ? cur->pl_name : "");
        list = cur->pl_next;
        cur->pl_next = nullptr;
        FreePlots(cur);
        cur = nullptr;
    } else if (outcome == Outcome::unfinished && !cur) {
        std::fprintf(err(), "Error: a run is writing the file; nothing read.\n");
    } else if (outcome == Outcome::unfinished) {
        std::fprintf(err(),
                     "Error: plot %s counts no points, yet points follow: its run is not "
                     "finished; nothing read.\n",
                     cur->pl_name ? cur->pl_name : "");
    }
}

RawReadStatus statusOf(Outcome outcome, bool damaged)
{
    switch (outcome) {
    case Outcome::signal: return rawStopped;
    case Outcome::outOfMemory: return rawOutOfMemory;
    case Outcome::unfinished: return rawUnfinished;
    case Outcome::cutHeader: return rawHeaderCut;
    case Outcome::tail: return damaged ? rawDamaged : rawJunkAfter;
    default: return damaged ? rawDamaged : rawComplete;
    }
}

} // namespace

plot *raw_read(const char *path)
{
    RawRead.RawStatus = rawComplete;
    Reader r;
    r.in.fp = FSOpenRegular(path, "r");
    if (!r.in.fp) return nullptr;
    FILE *in = cp_curin, *out = cp_curout, *errs = cp_curerr;
    cp_curin = cp_in;
    cp_curout = cp_out;
    cp_curerr = cp_err;
    // A file whose lock cannot be taken at all is read: a plot that counts
    // no points with points after it still shows a run not finished.
    if (FSHeldByWriter(r.in.fp) == RunSetHold::held)
        r.outcome = Outcome::unfinished;
    else
        r.read();
    r.finish();
    cp_curin = in;
    cp_curout = out;
    cp_curerr = errs;
    std::fclose(r.in.fp);
    if (r.outcome == Outcome::outOfMemory)
        std::fprintf(cp_errstream(), "Error: out of memory, load abandoned.\n");
    RawRead.RawStatus = statusOf(r.outcome, r.damaged);
    // Plots of a reading that did not come to its end, or whose run did not,
    // are no results.
    switch (r.outcome) {
    case Outcome::signal:
    case Outcome::refused:
    case Outcome::outOfMemory:
    case Outcome::unfinished: FreePlots(r.list); return nullptr;
    default: return r.list;
    }
}
