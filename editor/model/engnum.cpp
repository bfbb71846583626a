// Engineering numbers and small shared helpers: numbers written and read with
// the scale suffixes of the netlist language, waits, limits and bitmap sizes.
#include "model/engnum.h"

#include "model/binio.h"
#include "model/winapi.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

/* ---------------------------------------------------------------------------
 * Engineering notation
 * ------------------------------------------------------------------------- */

namespace {

struct Scale {
    float threshold;
    const char *suffix;
    double divisor;
};

const Scale scales[] = {
    {1e18f, "e18", 1e18},    {1e15f, "e15", 1e15}, {1e12f, "t", 1e12},   {1e9f, "g", 1e9},
    {1e6f, "Meg", 1e6},      {1e3f, "k", 1e3},     {1.0f, "", 1.0},      {1e-3f, "m", 1e-3},
    {1e-6f, "u", 1e-6},      {1e-9f, "n", 1e-9},   {1e-12f, "p", 1e-12}, {1e-15f, "f", 1e-15},
    {1e-18f, "e-18", 1e-18},
};

// Drops trailing zeros of the number part and then a bare decimal point; the
// number part ends at the text's last digit, so exponent suffixes stay whole.
void dropTrailingZeros(char *text)
{
    int last = -1;
    for (int i = 0; text[i]; i++)
        if (std::isdigit((unsigned char)text[i])) last = i;
    const char *dot = std::strchr(text, '.');
    if (last < 0 || !dot || dot - text > last) return;
    int end = last;
    while (end > 0 && text[end] == '0')
        end--;
    if (text[end] == '.') end--;
    std::memmove(text + end + 1, text + last + 1, std::strlen(text + last + 1) + 1);
}

constexpr int kMostDecimals = 9;

float toSingle(double x);

// Whether a number text with the scale of its suffix stands for value: read
// as a field reads it (ReadEngNumber, which rounds the number to a single
// before it scales it) or as a card's number is read (rounded once, after
// the scale). Values typed come by the first way, values of cards by the
// second; either reading of the text is within a unit of the last place.
bool readsBack(const char *text, double factor, float value)
{
    float back;
    if (ReadEngNumber(text, &back) == engValue && back == value) return true;
    return toSingle(std::strtod(text, nullptr) * factor) == value;
}

// floatToEng's work; whole asks for as many decimals as the value needs to
// read back as itself.
char *engText(float value, char *buffer, int mode, bool whole)
{
    const float original = value;
    whole = whole && std::isfinite(value) && value != 0;
    char sign = value >= 0 ? ' ' : '-';
    if (value < 0) value = -value;
    const char *suffix = "";
    bool scaled = false;
    double exact = value; // the scaled value before its rounding to a single
    double factor = 1;
    for (const Scale &s : scales) {
        if (value >= s.threshold) {
            factor = s.divisor;
            exact = value / s.divisor;
            value = (float)exact;
            suffix = s.suffix;
            scaled = true;
            break;
        }
    }
    char number[32];
    bool exponent = !scaled && whole;
    if (exponent) {
        // Below the smallest suffix: the fewest digits with an exponent.
        int digits = 0;
        do
            std::snprintf(number, sizeof number, "%c%.*e", sign, digits, (double)value);
        while (!readsBack(number, 1, original) && ++digits < kMostDecimals);
    } else {
        if (!scaled) value = 0;
        int decimals = value >= 100 ? 1 : value >= 10 ? 2 : 3;
        std::snprintf(number, sizeof number, "%c%5.*f%s", sign, decimals, (double)value, suffix);
        while (whole && !readsBack(number, factor, original) && decimals < kMostDecimals)
            std::snprintf(number, sizeof number, "%c%5.*f%s", sign, ++decimals, exact, suffix);
    }
    // The longest number (29 characters with a unit) fits the buffer.
    size_t length = std::strlen(number);
    std::memcpy(buffer, number, length);
    if (!(mode == 1 || mode == 2 || mode == 0)) buffer[length++] = (char)mode;
    buffer[length] = 0;
    if (mode == 1 || mode == 2) EliminatePadding(buffer);
    // The fewest digits with an exponent have no trailing zeros, and the
    // exponent's own are no decimals.
    if (mode == 2 && !exponent) dropTrailingZeros(buffer);
    return buffer;
}

} // namespace

char *floatToEng(float value, char *buffer, int mode)
{
    return engText(value, buffer, mode, false);
}

char *floatToEngWhole(float value, char *buffer, int mode)
{
    return engText(value, buffer, mode, true);
}

std::string EngText(float value, int mode)
{
    char buffer[32];
    return floatToEng(value, buffer, mode);
}

std::string WholeEngText(float value, int mode)
{
    char buffer[32];
    return floatToEngWhole(value, buffer, mode);
}

namespace {

// The factor of a scale letter c followed by next ('m' before 'e' is meg,
// so "2meg" and "2MEG" are mega and "2M" is milli); 0 when c is none.
double scaleFactor(char c, char next)
{
    switch (std::tolower((unsigned char)c)) {
    case 't': return 1e12;
    case 'g': return 1e9;
    case 'k': return 1e3;
    case 'm': return next == 'e' || next == 'E' ? 1e6 : 1e-3;
    case 'u': return 1e-6;
    case 'n': return 1e-9;
    case 'p': return 1e-12;
    case 'f': return 1e-15;
    default: return 0;
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The end of a decimal number at s (a sign, digits with an optional point,
// an exponent); s itself when no digit is there.
const char *numberEnd(const char *s)
{
    const char *p = s;
    if (*p == '+' || *p == '-') p++;
    int digits = 0;
    for (; isDigit(*p); p++)
        digits++;
    if (*p == '.')
        for (p++; isDigit(*p); p++)
            digits++;
    if (digits == 0) return s;
    if (*p == 'e' || *p == 'E') {
        // An e without digits after it is a letter of the unit.
        const char *e = p + 1;
        if (*e == '+' || *e == '-') e++;
        if (isDigit(*e)) {
            while (isDigit(*e))
                e++;
            p = e;
        }
    }
    return p;
}

// The single nearest x; infinity for a double past the largest single
// (the language leaves the cast of such a double undefined).
float toSingle(double x)
{
    // Half a unit in the last place above FLT_MAX: from there on a double
    // rounds to infinity.
    constexpr double kLimit = 3.4028235677973366e38;
    if (std::fabs(x) < kLimit) return (float)x;
    return x > 0 ? INFINITY : -INFINITY;
}

} // namespace

float engToFloat(const char *text)
{
    float value = 0;
    char suffix = 0;
    int exponent = 0, at = 0;
    if (!text) return 0;
    int got = std::sscanf(text, "%f%n%c%d", &value, &at, &suffix, &exponent);
    if (got != 2) return value;
    double factor = scaleFactor(suffix, text[at + 1]);
    return factor ? toSingle(value * factor) : value;
}

EngRead ReadEngNumber(const char *text, float *value)
{
    *value = 0;
    const char *s = text;
    while (isBlank(*s))
        s++;
    const char *end = s + std::strlen(s);
    while (end > s && isBlank(end[-1]))
        end--;
    if (s == end) return engEmpty;
    const char *unsignedPart = s + (*s == '+' || *s == '-');
    // Words that read as NaN or infinity are no value of a field.
    if (strncasecmp(unsignedPart, "nan", 3) == 0 || strncasecmp(unsignedPart, "inf", 3) == 0)
        return engDoesNotFit;
    const char *after = numberEnd(s);
    if (after == s) return engNoNumber;
    double number = std::strtod(std::string(s, after).c_str(), nullptr);
    // "mil" is a thousandth of an inch, as in a netlist; else one letter.
    double factor = 1;
    if (after < end && strncasecmp(after, "mil", 3) == 0) {
        factor = 25.4e-6;
        after += 3;
    } else if (after < end && scaleFactor(*after, after[1])) {
        factor = scaleFactor(*after, after[1]);
        after++;
    }
    for (const char *p = after; p < end; p++)
        if (!std::isalpha((unsigned char)*p)) return engNoNumber;
    // The number is rounded to a single before it is scaled, as engToFloat
    // reads it, so that a value the program wrote reads back the same; only
    // a number that its scale brings back into range is scaled whole.
    float single = toSingle(number);
    float scaled = toSingle(std::isfinite(single) ? single * factor : number * factor);
    if (!std::isfinite(scaled)) return engDoesNotFit;
    *value = scaled;
    return engValue;
}

void EliminatePadding(char *text)
{
    if (!text) return;
    size_t start = 0;
    while (text[start] && isBlank(text[start]))
        start++;
    size_t end = std::strlen(text);
    while (end > start && isBlank(text[end - 1]))
        end--;
    std::memmove(text, text + start, end - start);
    text[end - start] = 0;
}

/* ---------------------------------------------------------------------------
 * Small helpers
 * ------------------------------------------------------------------------- */

void Delay(int32_t milliseconds)
{
    DWORD start = GetTickCount();
    while ((int32_t)(GetTickCount() - start) < milliseconds) {
    }
}

/* ---------------------------------------------------------------------------
 * Bitmap sizes
 * ------------------------------------------------------------------------- */

// Offsets in the bitmap header.
enum { biSize = 0, biWidth = 4, biHeight = 8, biBitCount = 14, biSizeImage = 20, biClrUsed = 32 };

int32_t GetNumColors(const uint8_t *header)
{
    int32_t used = getI32(header + biClrUsed);
    if (used != 0) return used;
    switch (getI16(header + biBitCount)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

int16_t GetClrTableSize(const uint8_t *header)
{
    return header ? (int16_t)(4 * GetNumColors(header)) : 0;
}

int32_t GetDIBImageSize(const uint8_t *header)
{
    uint32_t width = (uint32_t)getI32(header + biWidth);
    uint32_t bits = (uint32_t)getI16(header + biBitCount);
    uint32_t height = (uint32_t)getI32(header + biHeight);
    return (int32_t)(((width * bits + 31) / 32) * 4 * height);
}

int32_t GetDIBSize(uint8_t *header)
{
    if (!header) return 0;
    if (getI32(header + biSizeImage) == 0) putI32(header + biSizeImage, GetDIBImageSize(header));
    return getI32(header + biSize) + GetClrTableSize(header) + getI32(header + biSizeImage);
}
