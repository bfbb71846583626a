// Tests of the device type table: its lookups, that every line's pins and
// words lie within a device, and traits the editor's behaviour rests on.
#include "model/devtypes.h"
#include "model/library.h"
#include "model/records.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

TEST(DevTypes, LookupFindsEveryLineAndNothingElse)
{
    int count = 0;
    const DevType *table = DevTypeTable(&count);
    ASSERT_GT(count, 100);
    for (int i = 0; i < count; i++) {
        EXPECT_EQ(&DevTypeOf(table[i].type), &table[i]);
        if (i > 0) {
            EXPECT_LT(table[i - 1].type, table[i].type) << "lines out of code order";
        }
    }
    // Codes without a line (plain library devices, garbage in a damaged file)
    // get the line of no traits.
    std::set<int> lined;
    for (int i = 0; i < count; i++)
        lined.insert(table[i].type);
    std::vector<int> codes = {-32768, -1, 256, 32767};
    for (int code = 0; code < 300; code++)
        if (!lined.count(code)) codes.push_back(code);
    ASSERT_GT(codes.size(), 100u);
    for (int code : codes) {
        const DevType &t = DevTypeOf(code);
        EXPECT_EQ(t.type, -1) << code;
        EXPECT_EQ(t.flags, 0) << code;
        EXPECT_EQ(t.memory, 0) << code;
        EXPECT_EQ(t.colour, tcNone) << code;
        EXPECT_EQ(t.floating[0].first, 0) << code;
    }
}

// A run or fill outside a device's words would write past its pin table.
TEST(DevTypes, PinsAndWordsLieWithinADevice)
{
    int count = 0;
    const DevType *table = DevTypeTable(&count);
    for (int i = 0; i < count; i++) {
        const DevType &t = table[i];
        for (const TypePins &run : t.floating)
            if (run.first != 0) {
                EXPECT_GE(run.first, 1) << t.type;
                EXPECT_LE(run.first, run.last) << t.type;
                EXPECT_LT(run.last, kPins) << t.type;
            }
        for (const TypeFill &f : t.fill)
            if (f.first != 0) {
                EXPECT_GE(f.first, 1) << t.type;
                EXPECT_LE(f.first, f.last) << t.type;
                EXPECT_LT(f.last, kPins) << t.type;
            }
        EXPECT_GE(t.start.count, 0) << t.type;
        if (t.start.count > 0) {
            EXPECT_GE(t.start.first, 1) << t.type;
        }
        EXPECT_LT(t.start.first + t.start.count, kPins) << t.type;
        EXPECT_GE(t.contacts, 0) << t.type;
        EXPECT_LT(t.contacts, kPins) << t.type;
        EXPECT_GE(t.memory, 0) << t.type;
    }
}

// The model's own queries answer from the table.
TEST(DevTypes, ModelQueriesFollowTheTable)
{
    struct Case {
        int16_t type;
        int memory, stored;
        bool netlist, macro;
    };
    const Case cases[] = {
        {dtRAM, 1025, 0, true, false},
        {dtPROM, 32, 32, true, false},
        {dtSequencer, 1025, 1025, false, false},
        {dtGround, 0, 0, false, false},
        {dtSupply, 0, 0, true, false},
        {dtSymbol, 0, 0, true, true},
        {dtPicture, 0, 0, true, true},
        {dtAND, 0, 0, true, false},
        {300, 0, 0, true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DeviceMemorySize(c.type), c.memory) << c.type;
        EXPECT_EQ(DeviceMemoryStored(c.type), c.stored) << c.type;
        EXPECT_EQ(ValidZirovObject(c.type), c.netlist) << c.type;
        EXPECT_EQ(IsMacroType(c.type), c.macro) << c.type;
    }
    ObjListNode d = {};
    for (int16_t type : {dtPulser, dtSymbol, dtPicture, dtLED2, dtSupply, dtButtonClosed}) {
        d.type = type;
        EXPECT_FALSE(DelayDevice(&d)) << type;
    }
    for (int16_t type : {dtAND, dtFlipFlop74, dtRelay, dtAsciiDisplay, dtMultimeter}) {
        d.type = type;
        EXPECT_TRUE(DelayDevice(&d)) << type;
    }
}

} // namespace
