// The settings file: the scrambled 128-byte record, the colour rules of the
// start-up read, the rewrite of Save Selections that keeps every other byte,
// and the files shipped with the program.
#include "appfix.h"

#include "app/app.h"
#include "app/settings.h"
#include "model/library.h"
#include "plat.h"
#include "schematic/colors.h"

#include <filesystem>
#include <memory>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A stored record from plain bytes.
std::vector<uint8_t> scrambled(std::vector<uint8_t> plain)
{
    // The call works in place on this by-value copy, so the caller's plain bytes stay as they
    // were. Applying it a second time restores them, which the tests below use to unscramble.
    ScrambleSettings(plain.data(), (int)plain.size());
    return plain;
}

// Plain bytes: a pattern everywhere, the colour codes at 65..96.
std::vector<uint8_t> record(const int16_t *colors)
{
    std::vector<uint8_t> plain(kSettingsSize);
    // Over 128 bytes the pattern runs from 100 to 227 without wrapping, so no two bytes are equal
    // and a moved or lost byte shows up in a comparison. Byte 64 holds 164 and byte 97 holds 197,
    // the neighbours of the colour codes.
    std::iota(plain.begin(), plain.end(), 100);
    for (int i = 0; i < kSettingsColors; i++)
        plain[kSettingsColorAt + i] = (uint8_t)colors[i];
    return plain;
}

// Each code lies in the valid range 10..24, so a read takes all of them unchanged. The first is
// not 0, which would mark the record as holding no colours.
const int16_t kUserColors[32] = {21, 22, 23, 24, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                 22, 23, 24, 10, 11, 12, 13, 24, 15, 16, 17, 18, 19, 20, 21, 22};

} // namespace

TEST(SettingsKey, KeyBytesOfTheFixedSequence)
{
    // The sequence state s' = s * 1103515245 + 12345 from the seed 0x5C7A;
    // each key byte is the low byte of bits 16..30 of the state.
    uint8_t zeros[4] = {};
    // Zero bytes come out as the key itself. The state is advanced before its first use: one step
    // from the seed gives 0x9CB0BC2B, whose bits 16..23 are the 0xB0 expected first.
    ScrambleSettings(zeros, 4);
    EXPECT_EQ(zeros[0], 0xB0);
    EXPECT_EQ(zeros[1], 0xD7);
    EXPECT_EQ(zeros[2], 0xC1);
    EXPECT_EQ(zeros[3], 0x27);
}

TEST_F(EditorTest, StoredColoursReplaceTheDefaultsAtStartUp)
{
    // The file has to be in place before Start(), which reads the colours.
    WriteFileBytes(kSettingsFile, scrambled(record(kUserColors)));
    ASSERT_TRUE(Start());
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(Drawing.DefinedColors[i], kUserColors[i]) << "item " << i;
}

TEST_F(EditorTest, ColourRulesOfTheRead)
{
    int16_t defaults[32];
    for (int i = 0; i < 32; i++)
        defaults[i] = (int16_t)(10 + i % 15);
    struct Case {
        const char *what;
        int item;
        // The stored byte counts as signed: 0xF0 is -16, which is below 10 and so invalid.
        uint8_t stored;
        int16_t expect;
    } cases[] = {
        {"a valid code", 3, 24, 24},
        {"below the range", 3, 9, 20},
        {"above the range", 3, 25, 20},
        {"a byte read as negative", 5, 0xF0, 20},
        {"the circuit background", 23, 0xF0, 16},
        {"the circuit background, too high", 23, 99, 16},
    };
    for (const Case &c : cases) {
        // A fresh record for each case keeps one case's bad byte out of the next.
        std::vector<uint8_t> plain = record(kUserColors);
        plain[kSettingsColorAt + c.item] = c.stored;
        WriteFileBytes(kSettingsFile, scrambled(plain));
        int16_t colors[32];
        std::copy(defaults, defaults + 32, colors);
        ASSERT_TRUE(ReadSettingsColors(colors)) << c.what;
        EXPECT_EQ(colors[c.item], c.expect) << c.what;
    }
    // Byte 65 at 0: no colours stored, even when later bytes hold codes.
    std::vector<uint8_t> plain = record(kUserColors);
    plain[kSettingsColorAt] = 0;
    WriteFileBytes(kSettingsFile, scrambled(plain));
    int16_t colors[32];
    std::copy(defaults, defaults + 32, colors);
    EXPECT_FALSE(ReadSettingsColors(colors));
    // A read that returns false must leave the caller's array untouched, so the defaults survive.
    EXPECT_TRUE(std::equal(colors, colors + 32, defaults));
}

TEST_F(EditorTest, RewritingKeepsEveryOtherByte)
{
    std::vector<uint8_t> stored = scrambled(record(kUserColors));
    WriteFileBytes(kSettingsFile, stored);
    int16_t colors[32];
    ASSERT_TRUE(ReadSettingsColors(colors));
    ASSERT_TRUE(SaveSettingsColors(colors));
    EXPECT_EQ(ReadFileBytes(kSettingsFile), stored)
        << "an unchanged rewrite is byte for byte the same";

    int16_t changed[32];
    std::copy(kUserColors, kUserColors + 32, changed);
    // Items 0 and 31 sit at bytes 65 and 96, the two ends of the colour block, so a rewrite that
    // is off by one place would also disturb the pattern beside it.
    changed[0] = 10;
    changed[31] = 15;
    ASSERT_TRUE(SaveSettingsColors(changed));
    std::vector<uint8_t> now = ReadFileBytes(kSettingsFile);
    ASSERT_EQ(now.size(), 128u);
    std::vector<uint8_t> plain = now;
    ScrambleSettings(plain.data(), 128);
    std::vector<uint8_t> expect = record(changed);
    EXPECT_EQ(plain, expect);
}

TEST_F(EditorTest, AShortFileReadsWhatItHoldsAndIsRewrittenWhole)
{
    std::vector<uint8_t> plain = record(kUserColors);
    // 70 bytes less the 65 before the colours leave 5 codes. The key depends on a byte's position
    // alone, so the cut record scrambles to the first 70 bytes of the whole one.
    plain.resize(70); // colours of items 0..4 only
    WriteFileBytes(kSettingsFile, scrambled(plain));
    int16_t colors[32];
    ASSERT_TRUE(ReadSettingsColors(colors));
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(colors[i], kUserColors[i]) << i;
    EXPECT_EQ(colors[5], 20) << "a missing byte counts as 0, an invalid code";
    // Item 23 would be byte 88, also past the end, and takes the circuit background's own fallback
    // instead of 20.
    EXPECT_EQ(colors[23], 16);
    ASSERT_TRUE(SaveSettingsColors(colors));
    EXPECT_EQ(ReadFileBytes(kSettingsFile).size(), 128u);
}

TEST_F(EditorTest, WithoutTheFileNothingIsReadAndNothingWritten)
{
    ASSERT_TRUE(Start());
    int16_t colors[32] = {};
    EXPECT_FALSE(ReadSettingsColors(colors));
    EXPECT_TRUE(plat_message_boxes().empty()) << "start-up says nothing";
    EXPECT_FALSE(SaveSettingsColors(kUserColors));
    // The list was empty after start-up, so this one box comes from the save.
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_EQ(plat_message_boxes()[0].text, "Unable to open SCHEMTRX.DAT");
    EXPECT_FALSE(fs::exists(kSettingsFile)) << "the editor never creates the file";
}

TEST_F(EditorTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    ASSERT_TRUE(Start());
    // Start() ran without a settings file; clearing here makes the count below that of the save
    // alone.
    plat_clear_message_boxes();
    std::vector<uint8_t> stored = scrambled(record(kUserColors));
    WriteFileBytes(kSettingsFile, stored);
    int16_t changed[32];
    std::copy(kUserColors, kUserColors + 32, changed);
    // The stored code is 21, so a record that did get replaced would differ from the old bytes
    // compared at the end.
    changed[0] = 10;
    {
        FileSizeLimit limit(64); // the record is written only in part
        EXPECT_FALSE(SaveSettingsColors(changed));
    }
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_EQ(plat_message_boxes()[0].text,
              "SCHEMTRX.DAT could not be saved:\rFile too large.\rThe colours were not saved.");
    EXPECT_EQ(plat_message_boxes()[0].caption, "ERROR");
    EXPECT_EQ(ReadFileBytes(kSettingsFile), stored);
}

// A settings file the user has made read-only is read, its colours and all,
// and is not replaced by a save, which says why. As root, whom a file's mode
// does not stop, a read-only file system holds the file.
TEST_F(EditorTest, AReadOnlySettingsFileIsReadAndNotReplaced)
{
    const std::vector<uint8_t> stored = scrambled(record(kUserColors));
    // Declared outside the branch so that the mounted disk lasts until the test ends.
    std::unique_ptr<TinyDisk> disk;
    std::string file = kSettingsFile;
    if (geteuid() == 0) {
        disk = std::make_unique<TinyDisk>(scratch.path() + "/readonly", 64);
        if (!disk->mounted()) GTEST_SKIP() << "no file system can be mounted here";
        file = disk->path() + "/" + kSettingsFile;
    }
    WriteFileBytes(file, stored);
    // The mode is changed after the write, since an ordinary user could not write the file
    // afterwards.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    if (disk) {
        // The disk turns read-only last, once the file and its mode are set. The link then lets
        // the editor find the file under its usual name in the working folder.
        ASSERT_TRUE(disk->MakeReadOnly());
        ASSERT_EQ(symlink(file.c_str(), kSettingsFile), 0);
    }
    ASSERT_TRUE(Start());
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(Drawing.DefinedColors[i], kUserColors[i]) << "item " << i;
    plat_clear_message_boxes();
    int16_t changed[32];
    std::copy(kUserColors, kUserColors + 32, changed);
    changed[0] = 10;
    EXPECT_FALSE(SaveSettingsColors(changed));
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_EQ(plat_message_boxes()[0].text,
              "SCHEMTRX.DAT is read-only:\rthe colours were not saved.");
    EXPECT_EQ(ReadFileBytes(kSettingsFile), stored);
    plat_clear_message_boxes();
}

TEST_F(EditorTest, ShippedFilesHoldNoColoursAndAnEmptyMacroLibrary)
{
    const std::string shipped = std::string(PKG_BINARY_DIR) + "/bin/";
    std::vector<uint8_t> settings = ReadFileBytes(shipped + kSettingsFile);
    ASSERT_EQ(settings.size(), 128u);
    ScrambleSettings(settings.data(), 128);
    // Byte 65 is 0 as well, which a read takes as no colours stored, so the defaults checked below
    // remain.
    EXPECT_EQ(settings, std::vector<uint8_t>(128, 0)) << "no colours stored yet";
    fs::copy_file(shipped + kSettingsFile, kSettingsFile);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(plat_message_boxes().empty()) << "USER.LIB is found and valid";
    EXPECT_EQ(Drawing.DefinedColors[0], 13) << "the defaults stay";
    // The list is circular with its head as a sentinel: the walk starts after the head and ends on
    // coming back to it.
    for (ObjLibNode *lib = Circuit.ObjLibListHead->next; lib != Circuit.ObjLibListHead;
         lib = lib->next)
        EXPECT_FALSE(IsMacroOrigin(lib->origin)) << lib->name << ": no macros";
}
