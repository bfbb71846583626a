// Engineering numbers and small shared helpers: numbers written and read with
// the scale suffixes of the netlist language, waits, limits and bitmap sizes.
#pragma once

#include <cstdint>
#include <string>

// Writes value in engineering notation into buffer (at least 32 bytes: the
// largest values take 29 with the suffix, the unit and the terminator).
// Mode 1 trims the blanks, mode 2 also drops trailing zeros of the number;
// any other mode is a character appended after the suffix (0: none).
char *floatToEng(float value, char *buffer, int mode);
// The same as a string.
std::string EngText(float value, int mode);
// As floatToEng, with more decimals where the value needs them: the text
// reads back (ReadEngNumber) as the very same value, so a number the user
// typed whole stays whole (1.8434Meg, 100.05m). A value below 1e-18, which
// floatToEng writes as 0, gets an exponent (1e-20).
char *floatToEngWhole(float value, char *buffer, int mode);
std::string WholeEngText(float value, int mode);
// Reads a number with an optional scale suffix; 0 for text that is no number.
// Text the program stored itself is read this way; what a user types into a
// field is read with ReadEngNumber.
float engToFloat(const char *text);

// What the text of a number field holds.
enum EngRead {
    engValue,      // a number that fits a value
    engEmpty,      // nothing but blanks
    engNoNumber,   // no number, or more than letters after its scale letter
    engDoesNotFit, // a number past -3.4e38..3.4e38 once scaled, NaN or Inf
};
// Reads a field's whole text: blanks around it, a number (a sign, digits
// with a point, an exponent), an optional scale letter (t, g, k, m, u, n, p,
// f; m followed by e is meg) and after it only letters, a unit as in 1.0GHz
// or 10kohm. value gets the scaled number for engValue, else 0.
EngRead ReadEngNumber(const char *text, float *value);

// Removes leading and trailing white space in place.
void EliminatePadding(char *text);

// Busy-waits the given milliseconds on the tick count.
void Delay(int32_t milliseconds);

// Sizes of a packed device-independent bitmap (header, colour table, bits);
// header points at the bitmap's 40-byte little-endian header.
int32_t GetNumColors(const uint8_t *header);
int16_t GetClrTableSize(const uint8_t *header);
int32_t GetDIBImageSize(const uint8_t *header);
// Also fills in the header's image size when it is 0.
int32_t GetDIBSize(uint8_t *header);
