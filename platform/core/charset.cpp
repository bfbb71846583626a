// Character sets: the Windows Western code page the program's texts, files
// and fonts use, and UTF-8, in which the host gives names and typed text.
#include "core_int.h"

#include <cstring>

namespace {
// The characters of the code page's bytes 0x80-0x9F; the bytes the code
// page leaves unused stand for the C1 controls of the same number.
const uint16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                            0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
const uint32_t kNotUtf8 = 0xFFFFFFFFu;
} // namespace

uint32_t plat_ansi_code(unsigned char c)
{
    return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c;
}

int plat_ansi_byte(uint32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return (int)code;
    for (int i = 0; i < 32; i++)
        if (kHigh[i] == code) return 0x80 + i;
    return -1;
}

uint32_t plat_utf8_char(const char *text, int n, int *len)
{
    const auto *s = (const unsigned char *)text;
    *len = 1;
    if (n < 1) return kNotUtf8;
    unsigned c = s[0];
    if (c < 0x80) return c;
    // Length and the range of the second byte, which rules out overlong
    // forms, surrogates and codes past U+10FFFF.
    int k = 0;
    unsigned lo = 0x80, hi = 0xBF, code = 0;
    if (c >= 0xC2 && c <= 0xDF)
        k = 2, code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        k = 3, code = c & 0x0F, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4)
        k = 4, code = c & 0x07, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    if (k == 0 || k > n) return kNotUtf8;
    for (int i = 1; i < k; i++) {
        unsigned b = s[i];
        if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return kNotUtf8;
        code = (code << 6) | (b & 0x3F);
    }
    *len = k;
    return code;
}

std::string plat_utf8_of(uint32_t code)
{
    std::string out;
    if (code < 0x80) {
        out += (char)code;
    } else if (code < 0x800) {
        out += (char)(0xC0 | (code >> 6));
        out += (char)(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += (char)(0xE0 | (code >> 12));
        out += (char)(0x80 | ((code >> 6) & 0x3F));
        out += (char)(0x80 | (code & 0x3F));
    } else {
        out += (char)(0xF0 | (code >> 18));
        out += (char)(0x80 | ((code >> 12) & 0x3F));
        out += (char)(0x80 | ((code >> 6) & 0x3F));
        out += (char)(0x80 | (code & 0x3F));
    }
    return out;
}

std::string plat_host_text(const char *text)
{
    std::string out;
    for (const char *c = text; c && *c; c++)
        out += plat_utf8_of(plat_ansi_code((unsigned char)*c));
    return out;
}

std::string plat_program_text(const char *host, bool *whole)
{
    std::string out;
    if (whole) *whole = true;
    int n = host ? (int)strlen(host) : 0;
    for (int i = 0; i < n;) {
        int len;
        uint32_t code = plat_utf8_char(host + i, n - i, &len);
        int byte = code == kNotUtf8 ? -1 : plat_ansi_byte(code);
        if (byte < 0 && whole) *whole = false;
        out += byte < 0 ? '?' : (char)byte;
        i += len;
    }
    return out;
}
