// Card tokens, numbers and parameter binding: the lexical layer of the
// netlist parser and the routines that set parameters by keyword.
#include "cpdefs.h"
#include "inpdefs.h"
#include "simutil.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool is_sep(char c)
{
    return c == ' ' || c == '\t' || c == '=' || c == '(' || c == ')' || c == ',';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

char *make_token(const char *s, const char *e)
{
    char *t = static_cast<char *>(cp_alloc(static_cast<size_t>(e - s) + 1));
    memcpy(t, s, static_cast<size_t>(e - s));
    return t;
}

void skip_after(char *&s, int gobble)
{
    while (*s == ' ' || *s == '\t' || (gobble && (*s == '=' || *s == ',')))
        s++;
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The scale exponent of the letter at s; "mil" also sets a factor of 25.4.
// length is set to the characters of the scale: 1 for a letter, 3 for "meg"
// and "mil", 0 for none.
int scale_of(const char *s, double &factor, int &length)
{
    length = 1;
    switch (lower(*s)) {
    case 't': return 12;
    case 'g': return 9;
    case 'k': return 3;
    case 'u': return -6;
    case 'n': return -9;
    case 'p': return -12;
    case 'f': return -15;
    case 'm':
        if (lower(s[1]) == 'e' && lower(s[2]) == 'g') {
            length = 3;
            return 6;
        }
        if (lower(s[1]) == 'i' && lower(s[2]) == 'l') {
            length = 3;
            factor = 25.4;
            return -6;
        }
        return -3;
    default: length = 0; return 0;
    }
}

// The digits of a number and its power of ten, read exactly: used when
// the digits are too many to accumulate in a double (hundreds of them).
double exact_value(const char *first, const char *last, long power)
{
    std::string text;
    for (const char *p = first; p < last; p++)
        if (is_digit(*p)) text.push_back(*p);
    char exponent[24];
    snprintf(exponent, sizeof exponent, "e%ld", power);
    text.append(exponent);
    return strtod(text.c_str(), nullptr);
}

// Reads a number from the text at s (no further than end when given);
// sets ok and returns the value; s is left on the first character not used.
// A value too large for a double clears ok and sets overflow. scaleDigits
// tells that a digit follows the scale letter or word directly ("4k7",
// read as 4k: the rule ignores what follows the scale).
double read_number(const char *&s, const char *end, bool &ok, bool &colon, bool &overflow,
                   bool &scaleDigits)
{
    auto at_end = [&](const char *p) { return end ? p >= end : *p == '\0'; };
    ok = false;
    colon = false;
    overflow = false;
    scaleDigits = false;
    double sign = 1.0;
    if (!at_end(s) && *s == '+') s++;
    if (!at_end(s) && *s == '-') {
        s++;
        sign = -1.0;
    }
    if (at_end(s) || (!is_digit(*s) && *s != '.')) return 0.0;
    const char *first = s;
    double mantissa = 0.0;
    // The value of the digits so far, or no number when it is too large.
    auto whole = [&]() {
        double v = std::isfinite(mantissa) ? mantissa : exact_value(first, s, 0);
        if (std::isfinite(v)) return sign * v;
        ok = false;
        overflow = true;
        return 0.0;
    };
    while (!at_end(s) && is_digit(*s))
        mantissa = 10 * mantissa + (*s++ - '0');
    ok = true;
    if (at_end(s)) return whole();
    if (*s == ':') {
        ok = false;
        colon = true;
        return 0.0;
    }
    int fraction = 0;
    if (*s == '.') {
        s++;
        if (at_end(s)) return whole();
        while (!at_end(s) && is_digit(*s)) {
            mantissa = 10 * mantissa + (*s++ - '0');
            fraction++;
        }
    }
    const char *last = s;
    int expo = 0;
    if (!at_end(s) && (*s == 'e' || *s == 'E' || *s == 'd' || *s == 'D')) {
        s++;
        int esign = 1;
        if (!at_end(s) && *s == '+') s++;
        if (!at_end(s) && *s == '-') {
            s++;
            esign = -1;
        }
        while (!at_end(s) && is_digit(*s)) {
            expo = 10 * expo + (*s++ - '0');
            if (expo > 100000) expo = 100000;
        }
        expo *= esign;
    }
    double factor = 1.0;
    int length = 0;
    int scale = at_end(s) ? 0 : scale_of(s, factor, length);
    scaleDigits = length > 0 && !at_end(s + length) && is_digit(s[length]);
    long power = static_cast<long>(expo) + scale - fraction;
    double value = std::isfinite(mantissa)
                       ? factor * mantissa * pow(10.0, static_cast<double>(power))
                       : factor * exact_value(first, last, power);
    if (!std::isfinite(value)) {
        ok = false;
        overflow = true;
        return 0.0;
    }
    return sign * value;
}

// The first number too large for a double since the range error was last
// taken, as written.
std::string overflowed;
bool has_overflowed = false;

// The numbers with digits after their scale read since they were last
// taken.
std::vector<INPscaleDigits> scale_digits;

void note_overflow(const char *s, const char *e)
{
    if (has_overflowed) return;
    has_overflowed = true;
    overflowed.assign(s, e);
}

} // namespace

/* ---------------------------------------------------------------- tokens */

int INPgetTok(char **line, char **token, int gobble)
{
    char *s = *line;
    while (*s && is_sep(*s))
        s++;
    char *e = s;
    while (*e && !is_sep(*e))
        e++;
    *token = make_token(s, e);
    skip_after(e, gobble);
    *line = e;
    return 0;
}

bool INPkeywordNext(const char *line)
{
    const char *s = line;
    while (*s && is_sep(*s))
        s++;
    if (!*s) return false;
    while (*s && !is_sep(*s))
        s++;
    while (*s == ' ' || *s == '\t')
        s++;
    return *s == '=';
}

int INPgetStr(char **line, char **token, int gobble)
{
    char *s = *line;
    while (*s && is_sep(*s))
        s++;
    char quote = 0;
    if (*s == '"' || *s == '\'') quote = *s++;
    char *e = s;
    while (*e && *e != quote && !is_sep(*e))
        e++;
    *token = make_token(s, e);
    if (quote && *e == quote) e++;
    skip_after(e, gobble);
    *line = e;
    return 0;
}

int INPgetUTok(char **line, char **token, int gobble)
{
    char *s = *line;
    while (*s && is_sep(*s))
        s++;
    char quote = 0;
    char *e;
    if (*s == '"' || *s == '\'') {
        quote = *s++;
        e = s;
        while (*e && *e != quote)
            e++;
    } else {
        int state = 0;
        for (e = s; *e; e++) {
            char c = *e;
            if (is_sep(c)) break;
            if (c == '+') {
                if (state == 1 || state == 3) break;
                state = 3;
            } else if (c == '-') {
                if (state == 1 || state == 3) break;
                state++;
            } else if (c == '*' || c == '/' || c == '^') {
                break;
            } else if (is_digit(c) || c == '.') {
                state = state > 1 ? 3 : 1;
            } else if ((c == 'e' || c == 'E') && state == 1) {
                state = 2;
            } else {
                state = 3;
            }
        }
        if (e == s && *e) e++;
    }
    *token = make_token(s, e);
    while ((quote && *e == quote) || *e == ' ' || *e == '\t' ||
           (gobble && (*e == '=' || *e == ',')))
        e++;
    *line = e;
    return 0;
}

double INPevaluate(char **line, int *error, int gobble)
{
    char *entry = *line;
    bool ok, colon, overflow, scaleDigits;
    if (gobble) {
        char *token = nullptr;
        int status = INPgetUTok(line, &token, 1);
        if (status) {
            *error = status;
            return 0.0;
        }
        const char *s = token;
        double value = read_number(s, token + strlen(token), ok, colon, overflow, scaleDigits);
        if (overflow) note_overflow(token, token + strlen(token));
        if (ok && scaleDigits) scale_digits.push_back({token, value});
        cp_free(token);
        if (overflow) {
            // A number all the same: the cursor stays after it.
            *error = INP_NUMBER_RANGE;
            return 0.0;
        }
        if (!ok) {
            *error = 1;
            *line = entry;
            return 0.0;
        }
        *error = 0;
        return value;
    }
    const char *s = *line;
    double value = read_number(s, nullptr, ok, colon, overflow, scaleDigits);
    if (overflow) {
        note_overflow(*line, s);
        *error = INP_NUMBER_RANGE;
        *line = entry;
        return 0.0;
    }
    if (!ok) {
        *error = 1;
        if (colon)
            *line = entry;
        else {
            // Left just after the skipped signs.
            const char *p = entry;
            if (*p == '+') p++;
            if (*p == '-') p++;
            *line = const_cast<char *>(p);
        }
        return 0.0;
    }
    if (scaleDigits) {
        // As written: the number with its scale and the digits after it.
        const char *e = s;
        while (*e && (is_digit(*e) || (lower(*e) >= 'a' && lower(*e) <= 'z')))
            e++;
        scale_digits.push_back({std::string(static_cast<const char *>(*line), e), value});
    }
    *error = 0;
    *line = const_cast<char *>(s);
    return value;
}

std::vector<INPscaleDigits> INPscaleDigitsTaken()
{
    std::vector<INPscaleDigits> taken;
    taken.swap(scale_digits);
    return taken;
}

char *INPrangeError()
{
    if (!has_overflowed) return nullptr;
    has_overflowed = false;
    std::string msg = "number out of range: " + overflowed + "\n";
    return cp_copy(msg.c_str());
}

int INPtruncate(double value)
{
    return truncateToInt(value);
}

/* ---------------------------------------------------------------- messages */

char *INPmkTemp(const char *string)
{
    return cp_copy(string);
}

char *INPerrCat(char *a, char *b)
{
    if (!a) return b;
    if (!b) return a;
    size_t la = strlen(a), lb = strlen(b);
    char *c = static_cast<char *>(cp_alloc(la + lb + 2));
    memcpy(c, a, la);
    c[la] = '\n';
    memcpy(c + la + 1, b, lb);
    cp_free(a);
    cp_free(b);
    return c;
}

/* ---------------------------------------------------------------- parameters */

char *INPdevParse(char **line, CKTcircuit *ckt, int dev, GENinstance *fast, double *leading,
                  int *waslead, INPtables *tab)
{
    int error;
    *waslead = 0;
    *leading = INPevaluate(line, &error, 1);
    if (error == 0)
        *waslead = 1;
    else
        *leading = 0.0;
    IFdevice *device = ft_sim->devices[dev];
    while (**line) {
        char *parm = nullptr;
        INPgetTok(line, &parm, 1);
        if (!*parm) {
            cp_free(parm);
            continue;
        }
        IFparm *row = nullptr;
        int n = device->numInstanceParms ? *device->numInstanceParms : 0;
        for (int i = 0; i < n; i++) {
            if (!strcmp(parm, device->instanceParms[i].keyword)) {
                row = &device->instanceParms[i];
                break;
            }
        }
        if (!row) {
            std::string msg = std::string(" unknown parameter (") + parm + ") \n";
            cp_free(parm);
            return cp_copy(msg.c_str());
        }
        cp_free(parm);
        IFvalue *val = INPgetValue(ckt, line, row->dataType, tab);
        if (!val) return INPerror(ERR_PARAMETER_VALUE);
        error = ft_sim->setInstanceParm(ckt, fast, row->id, val, nullptr);
        if (error) return INPerror(error);
    }
    return nullptr;
}

int INPpName(const char *parm, IFvalue *val, CKTcircuit *ckt, int dev, GENinstance *fast)
{
    IFdevice *device = ft_sim->devices[dev];
    int n = device->numInstanceParms ? *device->numInstanceParms : 0;
    for (int i = 0; i < n; i++)
        if (!strcmp(parm, device->instanceParms[i].keyword))
            return ft_sim->setInstanceParm(ckt, fast, device->instanceParms[i].id, val, nullptr);
    return ERR_BAD_PARAMETER;
}

int INPapName(CKTcircuit *ckt, int type, JOB *analPtr, const char *parmname, IFvalue *value)
{
    if (!parmname || type < 0 || type >= ft_sim->numAnalyses || !ft_sim->analyses[type])
        return ERR_BAD_PARAMETER;
    IFanalysis *an = ft_sim->analyses[type];
    for (int i = 0; i < an->numParms; i++)
        if (!strcmp(parmname, an->analysisParms[i].keyword))
            return ft_sim->setAnalysisParm(ckt, analPtr, an->analysisParms[i].id, value, nullptr);
    return ERR_BAD_PARAMETER;
}
