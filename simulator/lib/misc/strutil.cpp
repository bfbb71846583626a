// String helpers of the simulator: prefixes, copies, case-blind comparison,
// the token reader, pointer sorting and temporary file names.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "simutil.h"

// Returns 1 once p is used up, so an empty p is a prefix of any s. The end of s stops the loop
// too, since its terminator can't equal a non-zero *p.
int prefix(const char *p, const char *s)
{
    while (*p && *p == *s) {
        p++;
        s++;
    }
    return *p == '\0';
}

// The result is a fresh tmalloc block, separate from s; s must not be null.
char *copy(const char *s)
{
    std::size_t n = std::strlen(s) + 1;
    char *r = static_cast<char *>(tmalloc(n));
    std::memcpy(r, s, n);
    return r;
}

// Tries prefix() at each position of s. An empty sub is rejected first, because prefix() would
// accept it anywhere.
int substring(const char *sub, const char *s)
{
    if (*sub == '\0') return 0;
    for (; *s; s++) {
        if (*s == *sub && prefix(sub, s)) return 1;
    }
    return 0;
}

// The caller's buffer must have room for one character more than the present text and its
// terminator.
void appendc(char *s, char c)
{
    std::size_t n = std::strlen(s);
    s[n] = c;
    s[n + 1] = '\0';
}

int scannum(const char *s)
{
    // Digits accumulate in an unsigned type so an over-long number cannot
    // overflow a signed value; the result keeps the low bits.
    unsigned value = 0;
    while (std::isdigit(static_cast<unsigned char>(*s)))
        value = value * 10u + static_cast<unsigned>(*s++ - '0');
    // Clearing the top bit keeps the result from being negative: "2147483649" gives 1.
    return static_cast<int>(value & 0x7fffffffu);
}

static int lower(char c)
{
    // The cast matters where char is signed: tolower is undefined for negative values other than
    // EOF.
    return std::tolower(static_cast<unsigned char>(c));
}

int cieq(const char *p, const char *s)
{
    while (*p && *s && lower(*p) == lower(*s)) {
        p++;
        s++;
    }
    return *p == '\0' && *s == '\0';
}

int ciprefix(const char *p, const char *s)
{
    while (*p && lower(*p) == lower(*s)) {
        p++;
        s++;
    }
    return *p == '\0';
}

void strtolower(char *s)
{
    if (s == nullptr) return;
    for (; *s; s++)
        if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s - 'A' + 'a');
}

static bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Commas split only outside parentheses, blanks split everywhere: "v(1,2), x" gives "v(1,2)" and
// leaves *s at "x". Null means only blanks were left; a leading comma gives an empty token
// instead.
char *gettok(char **s)
{
    constexpr std::size_t MAXTOK = 511;
    char buf[MAXTOK + 1];
    std::size_t n = 0;
    int depth = 0;
    char *p = *s;
    while (isSpace(*p))
        p++;
    if (*p == '\0') {
        *s = p;
        return nullptr;
    }
    while (*p && !isSpace(*p) && !(*p == ',' && depth <= 0)) {
        if (*p == '(')
            depth++;
        else if (*p == ')')
            depth--;
        if (n < MAXTOK) // longer tokens are cut
            buf[n++] = *p;
        p++;
    }
    buf[n] = '\0';
    // A whole run of separators goes at once, so "a,,b" has no empty token in the middle.
    while (isSpace(*p) || *p == ',')
        p++;
    *s = p;
    return copy(buf);
}

static void zirov_swap(void **a, int i, int j)
{
    void *t = a[i];
    a[i] = a[j];
    a[j] = t;
}

// Sorts a[lo..hi], both ends included; equal elements may change order.
void zirov_qsort(void **a, int lo, int hi, int (*cmp)(void *, void *))
{
    while (lo < hi) {
        // Taking the middle element as pivot splits already sorted input evenly.
        zirov_swap(a, lo, lo + (hi - lo) / 2);
        int last = lo;
        // Entries lo + 1 to last compare below the pivot at lo; those after last, up to i, do not.
        for (int i = lo + 1; i <= hi; i++)
            if (cmp(a[i], a[lo]) < 0) zirov_swap(a, ++last, i);
        zirov_swap(a, lo, last);
        // Recurse into the smaller side and loop on the larger, so the depth
        // stays logarithmic on long arrays.
        if (last - lo < hi - last) {
            zirov_qsort(a, lo, last - 1, cmp);
            lo = last + 1;
        } else {
            zirov_qsort(a, last + 1, hi, cmp);
            hi = last - 1;
        }
    }
}

char *smktemp(const char *id)
{
    char buf[513];
    std::snprintf(buf, sizeof buf, "%s%d.tmp", id ? id : "sp", 0);
    return copy(buf);
}

// Adds digits until the texts differ: 1.0000001 and 1.0000002 both print as "1" until 8 digits.
// Equal values stop at 6.
NUMapart numbersApart(double first, double second, int most)
{
    NUMapart texts;
    for (int digits = 6; digits <= most; digits++) {
        std::snprintf(texts.first, sizeof texts.first, "%.*g", digits, first);
        std::snprintf(texts.second, sizeof texts.second, "%.*g", digits, second);
        if (first == second || std::strcmp(texts.first, texts.second) != 0) break;
    }
    return texts;
}
