// Settings file: the user's display colours kept in SCHEMTRX.DAT in the
// working directory, a 128-byte record stored scrambled.
#pragma once

#include <cstdint>

constexpr int kSettingsSize = 128;
constexpr int kSettingsColorAt = 65; // byte of colour item 0; 0 there: no colours stored
constexpr int kSettingsColors = 32;
extern const char kSettingsFile[]; // "SCHEMTRX.DAT"

// XORs the record with the fixed key sequence: scrambles plain bytes and
// unscrambles stored ones (the first count bytes).
void ScrambleSettings(uint8_t *record, int count);

// Start-up: puts the colours stored in the settings file into colors (32
// colour codes by item) when the file can be opened and holds colours; a
// stored code outside 10..24 gives White for the circuit background and
// Black for any other item. Without the file nothing changes and nothing is
// shown. True when colours were taken.
bool ReadSettingsColors(int16_t *colors);

// Save Selections: writes the 32 colour codes into the settings file,
// keeping its other bytes. The file must exist (msgSettingsNotOpened otherwise); a
// read-only file is not replaced (msgSettingsReadOnly), a failed save is
// reported with its reason (msgSettingsNotSaved); either leaves the old file
// as it was.
// True when the file was rewritten.
bool SaveSettingsColors(const int16_t *colors);
