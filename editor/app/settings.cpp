// Settings file: the user's display colours kept in SCHEMTRX.DAT in the
// working directory, a 128-byte record stored scrambled.
#include "app/settings.h"

#include "model/fileio.h"
#include "model/message.h"
#include "model/resids.h"

#include <cstdio>
#include <cstring>

const char kSettingsFile[] = "SCHEMTRX.DAT";

namespace {

constexpr uint32_t kSettingsSeed = 0x5C7A;
constexpr int16_t kWhite = 16, kBlack = 20;
constexpr int kCircuitBkgnd = 23;

// A generator of 15-bit values, restarted from the one fixed seed for every
// read and write so that both use the same key bytes.
struct KeySequence {
    uint32_t state = kSettingsSeed;
    uint8_t next()
    {
        state = state * 1103515245u + 12345u;
        return (uint8_t)((state >> 16) & 0x7FFF);
    }
};

// Reads up to the record's size from the file, unscrambled; bytes the file
// lacks stay 0. False when the file cannot be read, or is no regular file (a
// pipe there would hold start-up for ever). Reading needs no write access.
bool readRecord(uint8_t *record)
{
    std::memset(record, 0, kSettingsSize);
    FILE *f = FSOpenRegular(kSettingsFile, "rb");
    if (!f) return false;
    size_t got = std::fread(record, 1, kSettingsSize, f);
    std::fclose(f);
    ScrambleSettings(record, (int)got);
    return true;
}

} // namespace

void ScrambleSettings(uint8_t *record, int count)
{
    KeySequence key;
    for (int k = 0; k < count && k < kSettingsSize; k++)
        record[k] ^= key.next();
}

bool ReadSettingsColors(int16_t *colors)
{
    uint8_t record[kSettingsSize];
    if (!readRecord(record) || record[kSettingsColorAt] == 0) return false;
    for (int i = 0; i < kSettingsColors; i++) {
        int c = (int8_t)record[kSettingsColorAt + i];
        colors[i] = c >= 10 && c <= 24 ? (int16_t)c : i == kCircuitBkgnd ? kWhite : kBlack;
    }
    return true;
}

bool SaveSettingsColors(const int16_t *colors)
{
    uint8_t record[kSettingsSize];
    if (!readRecord(record)) {
        DisplayMessage(msgSettingsNotOpened, MB_OK);
        return false;
    }
    for (int i = 0; i < kSettingsColors; i++)
        record[kSettingsColorAt + i] = (uint8_t)colors[i];
    ScrambleSettings(record, kSettingsSize);
    // Written beside the old file and put in its place only when every byte
    // is on the disk, so a failed write keeps the old colours.
    std::string why;
    if (OSErr err = FSSaveBytes(kSettingsFile, record, kSettingsSize, nullptr, &why)) {
        if (err == fLckdErr)
            DisplayMessage(msgSettingsReadOnly, MB_OK);
        else
            DisplayMessage(msgSettingsNotSaved, MB_OK, FSFailureReason(err, why).c_str());
        return false;
    }
    return true;
}
