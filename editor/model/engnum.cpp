// Engineering numbers and small shared helpers: numbers written and read with
// the scale suffixes of the netlist language, waits, limits and bitmap sizes.
#include "model/engnum.h"

#include "model/binio.h"
#include "model/winapi.h"

#include <cctype>
#include <cstdio>
#include <cstring>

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

} // namespace

char *floatToEng(float value, char *buffer, int mode)
{
    char sign = value >= 0 ? ' ' : '-';
    if (value < 0) value = -value;
    const char *suffix = "";
    bool scaled = false;
    for (const Scale &s : scales) {
        if (value >= s.threshold) {
            value = (float)(value / s.divisor);
            suffix = s.suffix;
            scaled = true;
            break;
        }
    }
    if (!scaled) value = 0;
    int decimals = value >= 100 ? 1 : value >= 10 ? 2 : 3;
    if (mode == 1 || mode == 2 || mode == 0)
        std::snprintf(buffer, 32, "%c%5.*f%s", sign, decimals, (double)value, suffix);
    else
        std::snprintf(buffer, 32, "%c%5.*f%s%c", sign, decimals, (double)value, suffix, (char)mode);
    if (mode == 1 || mode == 2) EliminatePadding(buffer);
    if (mode == 2) dropTrailingZeros(buffer);
    return buffer;
}

std::string EngText(float value, int mode)
{
    char buffer[32];
    return floatToEng(value, buffer, mode);
}

float engToFloat(const char *text)
{
    float value = 0;
    char suffix = 0;
    int exponent = 0;
    if (!text) return 0;
    int got = std::sscanf(text, "%f%c%d", &value, &suffix, &exponent);
    if (got != 2) return value;
    switch (std::tolower((unsigned char)suffix)) {
    case 't': return (float)(value * 1e12);
    case 'g': return (float)(value * 1e9);
    case 'k': return (float)(value * 1e3);
    case 'u': return (float)(value * 1e-6);
    case 'n': return (float)(value * 1e-9);
    case 'p': return (float)(value * 1e-12);
    case 'f': return (float)(value * 1e-15);
    case 'm': {
        const char *m = std::strpbrk(text, "mM");
        if (m && (m[1] == 'e' || m[1] == 'E')) return (float)(value * 1e6);
        return (float)(value * 1e-3);
    }
    default: return value;
    }
}

void EliminatePadding(char *text)
{
    if (!text) return;
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    size_t start = 0;
    while (text[start] && blank(text[start]))
        start++;
    size_t end = std::strlen(text);
    while (end > start && blank(text[end - 1]))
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
