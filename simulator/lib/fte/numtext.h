// The raw data file's numbers as text: "%.15e" with an exponent of at least
// three digits, correctly rounded as printf rounds, without a format parsed.
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

// Kept in a header so that the output's loop over a point's columns takes
// the whole conversion inline.
namespace ft_numtext {

// The sixteen significant digits of a and its decimal exponent, rounded to
// nearest as printf rounds them, by a way of scaling a positive double by
// 10^k: scale(a, k, n, up) sets n to the whole part of a 10^k and up to 1
// when the part after it rounds up, 0 when down, -1 when that cannot be
// told; it returns false when it cannot scale by 10^k. The answer is false
// then, and for subnormals; the caller then takes another way.
template <class Scale>
inline bool sixteen_digits_by(double a, uint64_t &digits, int &exp10, Scale scale)
{
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    int e2 = static_cast<int>((bits >> 52) & 0x7ff) - 1022; // a in [2^(e2-1), 2^e2)
    if (e2 <= -1021) return false;                          // subnormal
    // floor((e2 - 1) * log10(2)): the decimal exponent or one less, so that
    // a 10^(15 - d) stays below 2e17 at every try.
    int d = ((e2 - 1) * 78913) >> 18;
    for (int tries = 0; tries < 3; tries++) {
        uint64_t n;
        int up;
        if (!scale(a, 15 - d, n, up)) return false;
        if (n >= 10000000000000000u) {
            d++;
            continue;
        }
        if (n < 1000000000000000u) {
            d--;
            continue;
        }
        if (up < 0) return false;
        n += static_cast<uint64_t>(up);
        if (n == 10000000000000000u) {
            n = 1000000000000000u;
            d++;
        }
        digits = n;
        exp10 = d;
        return true;
    }
    return false;
}

// Scaling in long double: by at most two exact powers of ten up to 10^27,
// so the scaled value is off by at most two roundings of 64 bits (about
// 0.0011 at 10^16). When its fraction lies that near one half the rounding
// cannot be told (nor where the scaling would need more factors, or long
// double is no wider than double).
inline bool scale_long_double(double a, int k, uint64_t &n, int &up)
{
    if constexpr (std::numeric_limits<long double>::digits < 64) return false;
    static constexpr long double tens[28] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                             1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                             1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                             1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
    if (k > 54 || k < -27) return false;
    long double y = a;
    if (k < 0)
        y /= tens[-k];
    else if (k > 27)
        y = y * tens[27] * tens[k - 27];
    else
        y *= tens[k];
    n = static_cast<uint64_t>(y);
    long double frac = y - static_cast<long double>(n);
    constexpr long double margin = 1.0L / 256;
    up = frac > 0.5L - margin && frac < 0.5L + margin ? -1 : frac > 0.5L;
    return true;
}

// The powers of five up to 5^27, the largest below 2^64.
constexpr auto fives = [] {
    struct {
        uint64_t p[28];
    } t{};
    t.p[0] = 1;
    for (int i = 1; i < 28; i++)
        t.p[i] = t.p[i - 1] * 5;
    return t;
}();

// Scaling in whole numbers, exactly, for the values a circuit mostly gives
// (1e-12 to 1e16, where at most 27 powers of ten scale them): a is m 2^e,
// so a 10^k is m 5^k 2^(e + k), and m 5^k fits in 128 bits. The bits
// shifted out round it; where they are exactly one half, printf's rule for
// a tie is left to the other ways.
inline bool scale_exact(double a, int k, uint64_t &n, int &up)
{
    if (k < 0 || k > 27) return false;
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int shift = -(static_cast<int>((bits >> 52) & 0x7ff) - 1075 + k);
    unsigned __int128 p = static_cast<unsigned __int128>(m) * fives.p[k];
    up = 0;
    if (shift <= 0) {
        n = static_cast<uint64_t>(p << -shift); // whole already: below 2e17
        return true;
    }
    if (shift >= 120) return false;
    n = static_cast<uint64_t>(p >> shift);
    // The bits shifted out, moved to the top: one half is the top bit alone.
    unsigned __int128 out = p << (128 - shift);
    auto top = static_cast<uint64_t>(out >> 64);
    up = top == uint64_t(1) << 63 && static_cast<uint64_t>(out) == 0 ? -1 : int(top >> 63);
    return true;
}

// The eight decimal digits of x (below 10^8) as characters, the first in
// the lowest byte of the word: split into halves of four digits, each half
// into pairs, each pair into digits, all at once in the word's fields. The
// divisions by 100 and 10 are multiplications that are exact for the
// fields' values (below 10^4 and 100), and no field's product reaches the
// next field. Each split puts the quotient q in the low field and the
// remainder x - q d one field up as x << s plus q (1 - (d << s)): the same
// word in arithmetic modulo 2^64, one operation fewer than forming the
// remainder first.
inline uint64_t eight_digits(uint32_t x)
{
    const uint64_t upper = x / 10000;
    uint64_t v = (uint64_t(x) << 32) + upper * (1 - (uint64_t(10000) << 32));
    const uint64_t hundreds = (v * 5243 >> 19) & 0x0000007f0000007fu;
    v = (v << 16) + hundreds * (1 - (uint64_t(100) << 16));
    const uint64_t tens = (v * 103 >> 10) & 0x000f000f000f000fu;
    v = (v << 8) + tens * (1 - (uint64_t(10) << 8));
    return v + 0x3030303030303030u;
}

// The eight bytes of w at p, lowest first, whatever the machine's order.
inline void store_word(char *p, uint64_t w)
{
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(p, &w, sizeof w);
    else
        for (int i = 0; i < 8; i++)
            p[i] = static_cast<char>(w >> 8 * i);
}

// The exponents of finite doubles' sixteen digits, -324 to 308, each as
// "e+ddd" in the low five bytes of a word, the first lowest: a number's
// exponent is one word stored whole.
constexpr int LEAST_EXP10 = -324, MOST_EXP10 = 308;
constexpr auto exponents = [] {
    struct {
        uint64_t w[MOST_EXP10 - LEAST_EXP10 + 1];
    } t{};
    for (int x = LEAST_EXP10; x <= MOST_EXP10; x++) {
        const unsigned e = static_cast<unsigned>(x < 0 ? -x : x);
        const char text[5] = {'e', x < 0 ? '-' : '+', static_cast<char>('0' + e / 100),
                              static_cast<char>('0' + e / 10 % 10),
                              static_cast<char>('0' + e % 10)};
        for (int i = 0; i < 5; i++)
            t.w[x - LEAST_EXP10] |= uint64_t(static_cast<unsigned char>(text[i])) << 8 * i;
    }
    return t;
}();

// The text form of a raw-file number at p (room for 32 characters): "%.15e"
// with an exponent of at least three digits, the same correctly rounded
// digits as printf gives, without parsing a format. Most numbers take the
// whole-number path above, most of the rest the long double one; the rest
// std::to_chars, and a value that is not finite keeps printf's words.
// Returns the end of the text. Inline in the loop over a point's columns,
// which then keeps its registers across numbers rather than saving the
// function's at every call.
[[gnu::always_inline]] inline char *format_number(char *p, double value)
{
    if (!std::isfinite(value)) {
        int n = std::snprintf(p, 32, "%.*e", 15, value);
        return p + n;
    }
    if (value == 0) {
        static constexpr char zero[] = "-0.000000000000000e+000";
        bool minus = std::signbit(value);
        std::memcpy(p, zero + !minus, sizeof zero - 1);
        return p + sizeof zero - 1 - !minus;
    }
    uint64_t digits;
    int exp10;
    if (sixteen_digits_by(std::fabs(value), digits, exp10, scale_exact) ||
        sixteen_digits_by(std::fabs(value), digits, exp10, scale_long_double)) {
        if (value < 0) *p++ = '-';
        // Two words of eight digits, the first digit in the lowest byte.
        const uint64_t first = eight_digits(static_cast<uint32_t>(digits / 100000000)),
                       second = eight_digits(static_cast<uint32_t>(digits % 100000000));
        // "d.ddddddd" then eight more: the point goes in after the first.
        store_word(p, (first & 0xff) | uint64_t('.') << 8 | (first << 8 & ~uint64_t(0xffff)));
        p[8] = static_cast<char>(first >> 56);
        store_word(p + 9, second);
        // The exponent's word, of which three bytes past the text are
        // written over later or left beyond its end (within the 32).
        store_word(p + 17, exponents.w[exp10 - LEAST_EXP10]);
        return p + 22;
    }
    char *end = std::to_chars(p, p + 32, value, std::chars_format::scientific, 15).ptr;
    // to_chars writes at least two exponent digits: widen two to three.
    if (end[-3] == '+' || end[-3] == '-') {
        end[0] = end[-1];
        end[-1] = end[-2];
        end[-2] = '0';
        end++;
    }
    return end;
}

} // namespace ft_numtext
