// Numbers with scale suffixes: a decimal mantissa, then an exponent or a
// one-letter scale factor; letters behind the number are skipped.
#include "cpdefs.h"

#include <cctype>
#include <cmath>

namespace {

double num; // the result; every call overwrites it

bool isdig(char c)
{
    return c >= '0' && c <= '9';
}

char low(char c)
{
    // The cast keeps a char with its high bit set from reaching tolower as a negative value, which
    // is undefined.
    return static_cast<char>(tolower(static_cast<unsigned char>(c)));
}

// Digits and an optional fraction, accumulated into value.
const char *digits(const char *s, double &value)
{
    while (isdig(*s))
        value = value * 10 + (*s++ - '0');
    if (*s == '.') {
        s++;
        // The k-th fraction digit is divided by 10^k, so "2.75" adds 7/10 and 5/100 to 2.
        for (int k = 1; isdig(*s); k++)
            value += (*s++ - '0') / pow10(k);
    }
    return s;
}

} // namespace

double pow10(int n)
{
    double p = 1.0;
    for (int i = 0; i < n; i++)
        p *= 10.0;
    return p;
}

// Returns null and leaves *position alone on failure; on success *position moves past the number
// and its trailing letters.
double *ft_numparse(char **position, bool whole)
{
    const char *s = *position;
    double sign = 1.0;
    if (*s == '+') {
        s++;
    } else if (*s == '-') {
        s++;
        sign = -1.0;
    }
    // A digit must come first, or a point with a digit behind it: ".5" and "5." pass, "." and "k"
    // do not.
    if (!isdig(*s) && !(*s == '.' && isdig(s[1]))) return nullptr;
    double mant = 0.0;
    s = digits(s, mant);
    double expo = 0.0;
    switch (low(*s)) {
    case 't':
        expo = 12;
        s++;
        break;
    case 'g':
        expo = 9;
        s++;
        break;
    case 'k':
        expo = 3;
        s++;
        break;
    case 'u':
        expo = -6;
        s++;
        break;
    case 'n':
        expo = -9;
        s++;
        break;
    case 'p':
        expo = -12;
        s++;
        break;
    case 'f':
        expo = -15;
        s++;
        break;
    case 'm':
        // The longer suffixes are tried before plain m: "3meg" gives 3e6, "3mil" 76.2e-6, "3m"
        // 3e-3.
        if (low(s[1]) == 'e' && low(s[2]) == 'g') {
            expo = 6;
            s += 3;
        } else if (low(s[1]) == 'i' && low(s[2]) == 'l') {
            mant *= 25.4;
            expo = -6;
            s += 3;
        } else {
            expo = -3;
            s++;
        }
        break;
    case 'e': {
        s++;
        double esign = 1.0;
        if (*s == '+') {
            s++;
        } else if (*s == '-') {
            s++;
            esign = -1.0;
        }
        // With no digits here the exponent stays 0, so "2e" reads as 2.
        s = digits(s, expo);
        expo *= esign;
        break;
    }
    default: break;
    }
    // Tested before letters are skipped, so "10kohm" fails when whole is set and otherwise gives
    // 1e4.
    if (whole && *s) return nullptr;
    double value = sign * mant * pow(10.0, expo);
    if (!std::isfinite(value)) return nullptr; // too large for a double: no number
    while (isalpha(static_cast<unsigned char>(*s)) || *s == '_')
        s++;
    *position = const_cast<char *>(s);
    num = value;
    return &num;
}
