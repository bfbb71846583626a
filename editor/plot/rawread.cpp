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

const char *skipWhite(const char *p)
{
    while (std::isspace((unsigned char)*p))
        p++;
    return p;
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
    const char *p = skipWhite(text);
    bool bracketed = *p == '[';
    if (bracketed) p = skipWhite(p + 1);
    int n = 0;
    char separator = 0;
    bool closed = false;
    for (;;) {
        int32_t value = readCount(p);
        if (n == MAXDIMS) return 2;
        dims[n++] = value;
        p = skipWhite(p);
        if (!*p) break;
        if (!separator) separator = *p;
        if (*p != separator || (*p != ']' && *p != ',')) return 1;
        p = skipWhite(p + 1);
        if (separator == ']') {
            closed = true;
            if (*p != '[') break;
            closed = false;
            p = skipWhite(p + 1);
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
// Bytes taken one at a time between two looks for a termination signal.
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

// What reading a line gave.
enum Got {
    gotLine, // a line, with its line end when it has one
    gotEnd,  // the end of the file, or of the reading
    gotJunk, // bytes that are no text of a raw file; the reading stops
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

std::string stripLineEnd(const std::string &line)
{
    size_t end = line.find_last_not_of("\r\n");
    return end == std::string::npos ? "" : line.substr(0, end + 1);
}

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

struct Reader {
    FILE *fp = nullptr;
    plot *list = nullptr;
    plot *cur = nullptr;
    std::string title = "default title", date = "Today";
    bool padded = true;
    bool stop = false, refused = false, outOfMemory = false, damaged = false;
    bool stopped = false;  // a termination signal ended the reading
    bool consumed = false; // a value of the present point was taken from the file
    int64_t taken = 0;     // bytes taken one at a time
    // After a plot's values, up to the next plot's name: each line must
    // begin with a keyword, or the bytes from it on begin no plot.
    bool betweenPlots = false;
    long long junkAt = -1; // where bytes that are no raw file text begin
    // Of the plot being read.
    int flags = 0;
    int32_t nvars = 0, npoints = 0;
    bool pointsSeen = false;
    bool headerOpen = false;    // from its name up to its values
    bool variablesSeen = false; // its Variables: line was read
    int ndims = 0;
    int32_t dims[MAXDIMS] = {};
    std::vector<Column> columns;
    dvec *lastVec = nullptr;

    FILE *err() { return cp_errstream(); }

    void error(const char *format, const std::string &text = "")
    {
        std::fprintf(err(), format, text.c_str());
        damaged = true;
    }

    void *allocate(size_t size)
    {
        void *block = EDITOR_CALL(rawRealloc, std::realloc)(nullptr, size);
        if (!block) {
            outOfMemory = stop = true;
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

    bool signalled();
    int next();
    Got junk(size_t held);
    Got readLine(std::string &line);
    Got nextLine(std::string &line);
    Got nextPlotLine(std::string &line);
    bool skipWhite();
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
    bool finish();
};

bool Reader::signalled()
{
    if (plat_termination_signal()) stopped = stop = true;
    return stopped;
}

// The next byte, or EOF at the end of the file or once a termination
// signal has come.
int Reader::next()
{
    if (++taken % kSignalStride == 0 && signalled()) return EOF;
    return EDITOR_CALL(rawGetc, getc_unlocked)(fp);
}

// Bytes that are no raw file text, found with the held bytes of them
// already taken: the reading stops, and where they begin is kept.
Got Reader::junk(size_t held)
{
    junkAt = (long long)std::ftell(fp) - (long long)held;
    stop = true;
    return gotJunk;
}

// Appends the rest of a line, up to its line end, to the line.
Got Reader::readLine(std::string &line)
{
    for (int c; (c = next()) != EOF;) {
        if (c == 0 || line.size() >= kLineLimit) return junk(line.size() + 1);
        line += (char)c;
        if (c == '\n') return gotLine;
    }
    return line.empty() || stopped ? gotEnd : gotLine;
}

// The next line that is not blank. Blank lines say nothing, and are passed
// a byte at a time rather than taken as lines; the white space that begins
// the line found stays with it.
Got Reader::nextLine(std::string &line)
{
    int c;
    while (isBlank(c = next())) {
        if (c == '\n')
            line.clear();
        else if (line.size() >= kLineLimit)
            return junk(line.size() + 1);
        else
            line += (char)c;
    }
    if (c == EOF) return gotEnd;
    if (c == 0) return junk(line.size() + 1);
    line += (char)c;
    return readLine(line);
}

// The next line after a plot's values: white space is passed, and the line
// must begin with a keyword. Only as many bytes are taken as show that it
// does not.
Got Reader::nextPlotLine(std::string &line)
{
    size_t blanks = 0;
    int c;
    while (isBlank(c = next()))
        if (++blanks > kLineLimit) return junk(blanks);
    for (; c != EOF; c = next()) {
        line += (char)c;
        if (keyOf(line) != keyNone) return readLine(line);
        if (!beginsKeyword(line)) break;
    }
    if (line.empty() || stopped) return gotEnd;
    return junk(line.size());
}

// Passes the white space before a value a byte at a time, so that a
// termination signal is seen in a long run of it; false at the end of the
// file.
bool Reader::skipWhite()
{
    int c;
    do
        c = next();
    while (isBlank(c));
    return c != EOF && std::ungetc(c, fp) != EOF;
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
    flags = VF_PERMANENT;
    nvars = npoints = 0;
    pointsSeen = false;
    headerOpen = true;
    variablesSeen = false;
    betweenPlots = false;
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

int64_t product(const int32_t *d, int n)
{
    int64_t p = 1;
    for (int i = 0; i < n; i++)
        p = p * d[i] > INT32_MAX ? (int64_t)INT32_MAX + 1 : p * d[i];
    return p;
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
    variable **end = &cur->pl_env;
    while (*end)
        end = &(*end)->va_next;
    *end = vars;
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
    for (size_t i = 3; i < words.size() && !stop; i++)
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
        refused = stop = true;
        return;
    }
    variablesSeen = true;
    if (!ndims) {
        ndims = 1;
        dims[0] = npoints;
    }
    std::string text = rest, raw;
    for (int32_t i = 0; i < nvars && !stop; i++) {
        if (i > 0 || text.empty()) {
            raw.clear();
            if (readLine(raw) != gotLine) return;
            text = stripLineEnd(raw);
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
        outOfMemory = stop = true;
        return false;
    }
    *data = block;
    column.room = (int32_t)room;
    return true;
}

// Reads one value of a column for a point; false when it could not be read.
bool Reader::readValue(Column &column, int32_t point, bool binary)
{
    dvec *v = column.v;
    bool isComplex = (v ? v->v_flags : flags) & VF_COMPLEX;
    int32_t length = v ? column.length : npoints;
    if (point >= length && !padded) return true;
    double value[2];
    bool read;
    if (binary)
        read = std::fread(value, sizeof(double), isComplex ? 2 : 1, fp) == (isComplex ? 2u : 1u);
    else if (isComplex)
        read = skipWhite() && std::fscanf(fp, "%lf, %lf", &value[0], &value[1]) == 2;
    else
        read = skipWhite() && std::fscanf(fp, "%lf", &value[0]) == 1;
    consumed = consumed || read;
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
        refused = stop = true;
        return;
    }
    headerOpen = false;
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
    for (; complete < npoints && !stop && !signalled(); complete++) {
        int number;
        bool ok = binary || (skipWhite() && std::fscanf(fp, "%d", &number) == 1);
        consumed = false;
        for (size_t c = 0; ok && c < columns.size(); c++)
            ok = readValue(columns[c], complete, binary);
        // A binary point without a column to read takes nothing from the
        // file, nor will any after it: the count is not run through.
        if (ok && binary && !consumed) break;
        if (!ok) {
            if (!outOfMemory && !stopped) error("Error: bad rawfile\n");
            stop = true;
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
    betweenPlots = !stop;
}

void Reader::line(const std::string &text)
{
    Key key = keyOf(text);
    std::string rest = afterFirstWord(text);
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
        } else {
            npoints = n;
            pointsSeen = true;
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
            refused = stop = true;
        }
        break;
    }
}

// The end of the reading: bytes that begin no plot are told of, and a plot
// whose header was not read whole is left out (true). The simulator ends a
// plot whose run gave no point after its Variables: line, with the count 0.
bool Reader::finish()
{
    if (junkAt >= 0) {
        struct stat st;
        long long size = fstat(fileno(fp), &st) == 0 ? (long long)st.st_size : junkAt;
        std::fprintf(err(), "Warning: %lld bytes from offset %lld begin no plot, ignored.\n",
                     size - junkAt, junkAt);
    }
    if (!headerOpen || (npoints == 0 && variablesSeen)) return false;
    std::fprintf(err(), "Error: the header of plot %s is cut short; plot left out.\n",
                 cur->pl_name ? cur->pl_name : "");
    damaged = true;
    list = cur->pl_next;
    cur->pl_next = nullptr;
    FreePlots(cur);
    cur = nullptr;
    return true;
}

} // namespace

plot *raw_read(const char *path)
{
    RawRead.RawStatus = rawComplete;
    Reader r;
    r.fp = FSOpenRegular(path, "r");
    if (!r.fp) return nullptr;
    FILE *in = cp_curin, *out = cp_curout, *errs = cp_curerr;
    cp_curin = cp_in;
    cp_curout = cp_out;
    cp_curerr = cp_err;
    std::string text;
    while (!r.stop) {
        text.clear();
        if ((r.betweenPlots ? r.nextPlotLine(text) : r.nextLine(text)) != gotLine) break;
        // A last line that the file ends in before its line end is where the
        // file was cut, and no strange line, unless a keyword begins it.
        if (text.back() != '\n' && keyOf(text) == keyNone) break;
        text.erase(text.find_last_not_of("\r\n") + 1);
        r.line(text);
    }
    bool cut = !r.refused && !r.outOfMemory && !r.stopped && r.finish();
    cp_curin = in;
    cp_curout = out;
    cp_curerr = errs;
    std::fclose(r.fp);
    if (r.stopped) {
        RawRead.RawStatus = rawStopped;
    } else if (r.outOfMemory) {
        std::fprintf(cp_errstream(), "Error: out of memory, load abandoned.\n");
        RawRead.RawStatus = rawOutOfMemory;
    } else if (cut) {
        RawRead.RawStatus = rawHeaderCut;
    } else if (r.damaged) {
        RawRead.RawStatus = rawDamaged;
    } else if (r.junkAt >= 0) {
        RawRead.RawStatus = rawJunkAfter;
    }
    if (r.refused || r.outOfMemory || r.stopped) {
        FreePlots(r.list);
        return nullptr;
    }
    return r.list;
}
