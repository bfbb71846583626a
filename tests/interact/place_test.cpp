// Tests of placing devices with the mouse: the grid snap, cancelling, the
// repeat option, each type's defaults, naming dialogs and their Cancel, macros
// read from the user macro library, and failures that leave nothing behind.
#include "interactfix.h"

#include "digital/scope.h"
#include "model/devdata.h"
#include "model/macrolib.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/place.h"
#include "schematic/sheet.h"

#include <cstdio>
#include <cstring>

namespace {

using Placing = InteractTest;

// Checks device placing by two routes: through the user's path, where a menu choice and clicks are
// queued and Run plays them out, and through direct calls of AddToObjList, where defaults and
// failures are easier to reach. Results are read from the circuit's lists, its change count and
// the fixture's records. Input in one test shares a virtual clock, so pauses between clicks decide
// whether they count as single or double. The macro tests first write a library file and reload
// it.
TEST(GridSnap, NearestPitchHalvesDown)
{
    // Value, pitch, result. 15 is midway between 10 and 20 and goes down, while 16 goes up; 7 is
    // nearer to 8 than to 4; a pitch of 0 leaves 33 as it is.
    const int cases[][3] = {{14, 10, 10}, {15, 10, 10}, {16, 10, 20},
                            {20, 10, 20}, {7, 4, 8},    {33, 0, 33}};
    for (const auto &c : cases)
        EXPECT_EQ(SnapToPitch(c[0], c[1]), c[2]) << c[0] << " pitch " << c[1];
}

TEST_F(Placing, OneClickPlacesOnTheGrid)
{
    Sheet.SnapToGrid = TRUE;
    ChooseDevice("LED");
    // Off the grid on both axes: 114 is 4 from 110 and 6 from 120, and 56 is 4 from 60 and 6 from
    // 50, so one coordinate goes down and the other up.
    ClickAt(114, 56);
    Run();
    ASSERT_EQ(CountDevices(0), 1);
    ObjListNode *d = Circuit.ObjListHead->next;
    EXPECT_EQ(d->x, 110);
    EXPECT_EQ(d->y, 60);
    EXPECT_EQ(Circuit.Changes, 1);
}

TEST_F(Placing, ADoubleClickOrAKeyPlacesNothing)
{
    ChooseDevice("LED");
    DoubleClickAt(100, 100);
    Run();
    // Moves the clock well past the double-click time, so the second attempt stands apart from the
    // first and ends by its key alone.
    Later(1000);
    ChooseDevice("LED");
    MoveTo(150, 100);
    Key(VK_ESCAPE);
    Run();
    EXPECT_EQ(CountDevices(0), 0);
}

// One menu choice serves three clicks. The pauses of 1000 ms keep neighbouring clicks from joining
// into a double-click, which would place nothing, and Escape ends the repeating.
TEST_F(Placing, RepeatPlacesUntilCancelled)
{
    Settings.RepeatOn = TRUE;
    ChooseDevice("AND");
    ClickAt(100, 100);
    Later(1000);
    ClickAt(200, 100);
    Later(1000);
    ClickAt(300, 100);
    Later(1000);
    Key(VK_ESCAPE);
    Run();
    EXPECT_EQ(CountDevices(0), 3);
    EXPECT_EQ(Circuit.ObjListHead->next->x, 300); // the newest first
}

TEST_F(Placing, EachTypeGetsItsDefaults)
{
    ObjListNode *gen = AddToObjList(Lib("Signal Gen~"), 0, 0);
    ASSERT_NE(gen, nullptr);
    EXPECT_EQ(gen->pins[3], 2);
    EXPECT_EQ(gen->pins[4], 'V');
    float params[4];
    // The generator's four float parameters lie in the pin words from 16 on, so their bytes are
    // copied out; reading the words as numbers would give meaningless values.
    std::memcpy(params, &gen->pins[16], sizeof params);
    EXPECT_EQ(params[0], 1.0f);
    EXPECT_EQ(params[1], 1000.0f);
    EXPECT_EQ(params[2], 0.0f);
    EXPECT_EQ(params[3], 1.0f);
    EXPECT_EQ(AddToObjList(Lib("Hex Keypad"), 0, 0)->pins[11], '0');
    EXPECT_EQ(AddToObjList(Lib("ASCII Keyboard"), 0, 0)->pins[11], 'A');
    EXPECT_EQ(AddToObjList(Lib("LED"), 0, 0)->pins[0], Drawing.DefinedColors[ciLED]);
    ObjListNode *hex = AddToObjList(Lib("Hex Display"), 0, 0);
    EXPECT_EQ(hex->pins[0], Drawing.DefinedColors[ciSevenSeg]);
    for (int segment = 11; segment <= 17; segment++)
        EXPECT_EQ(hex->pins[segment], 0) << "segment word " << segment << " dark";
    ObjListNode *in = AddToObjList(Lib("Macro Input"), 0, 0);
    EXPECT_EQ(in->pins[10], ' ');
    // The blank name is looked for in the library record the device points to, not in the device's
    // own words.
    EXPECT_STREQ(in->lib->pinTable[2].name, "    ");
    ObjListNode *rocket = AddToObjList(Lib("Rocket"), 0, 0);
    EXPECT_EQ(rocket->pins[20], -1000);
    // Every new device comes first in the list.
    EXPECT_EQ(Circuit.ObjListHead->next, rocket);
}

TEST_F(Placing, NoMemoryLinksNothing)
{
    AddLibRecord("Memory", dtRAM)->pinTable[1].direction = 'n';
    // The device takes the one allocation allowed and its memory block gets null, so the half-made
    // device must be given up.
    rec.calloc = 1; // the device, not its memory block
    EXPECT_EQ(AddToObjList(Lib("Memory"), 10, 10), nullptr);
    // Lifting the limit makes the next failure come from the full scope list and not from the
    // allocator.
    rec.calloc = -1;
    rec.scopeRoom = 0;
    EXPECT_EQ(AddToObjList(Lib("Scope Probe~"), 10, 10), nullptr);
    EXPECT_EQ(CountDevices(0), 0);
    EXPECT_EQ(rec.scopeRecords, 0);
    // One message for each of the two failures, with the same text.
    EXPECT_EQ(TakeMessageBoxes(),
              std::vector<std::string>(2, "OUT OF MEMORY\tNot enough memory for this operation"));
    EXPECT_EQ(Circuit.Changes, 0);
}

TEST_F(Placing, CancellingTheProbeNameTakesTheProbeAway)
{
    // Any dialog now answers 2, which the placing takes as Cancel. The probe's scope record was
    // already added by then, so it has to be removed along with the device.
    rec.dialogResult = 2;
    ChooseDevice("Scope Probe~");
    ClickAt(100, 100);
    Run();
    EXPECT_EQ(CountDevices(0), 0);
    EXPECT_EQ(rec.scopeRecords, 0);
    EXPECT_EQ(rec.dialogs, std::vector<int>{sdScopeName});
    rec.dialogResult = 1;
    Later(1000);
    ChooseDevice("Scope Probe~");
    ClickAt(100, 100);
    Run();
    EXPECT_EQ(CountDevices(0), 1);
    EXPECT_EQ(rec.scopeRecords, 1);
    // Still 1 after two attempts: the cancelled one leaves no change counted.
    EXPECT_EQ(Circuit.Changes, 1);
}

TEST_F(Placing, TheSimulatorsScopeListFollowsPlacedProbes)
{
    // Replaces the counting hooks with the simulator's own functions, so the real list is tested.
    // SetUp installs the counting ones again for the next test.
    SheetHooks.digital.addScopeRecord = AddScopeRecord;
    SheetHooks.digital.removeScopeRecord = RemoveScopeRecord;
    ASSERT_TRUE(InitScopeList());
    DisposeOfScopeList();
    rec.dialogResult = 2;
    ChooseDevice("Scope Probe~");
    ClickAt(100, 100);
    Run();
    EXPECT_EQ(ScopeRecordCount(), 0);
    rec.dialogResult = 1;
    Later(1000);
    ChooseDevice("Scope Probe~");
    ClickAt(100, 100);
    Run();
    EXPECT_EQ(CountDevices(0), 1);
    EXPECT_EQ(ScopeRecordCount(), 1);
    void *(*alloc)(size_t) = Scopes.ScopeRecordAlloc;
    Scopes.ScopeRecordAlloc = [](size_t) -> void * { return nullptr; };
    EXPECT_EQ(AddToObjList(Lib("Scope Probe~"), 10, 10), nullptr);
    // Put back before the counts are checked. The call above is tested with EXPECT, which carries
    // on after a failure, so this line is reached either way and later tests do not inherit the
    // failing allocator.
    Scopes.ScopeRecordAlloc = alloc;
    EXPECT_EQ(CountDevices(0), 1);
    EXPECT_EQ(ScopeRecordCount(), 1);
    DisposeOfScopeList();
}

class Macros : public InteractTest {
protected:
    // USER.LIB with AMP: a resistor and a wire to the symbol's second pin.
    void WriteAmp()
    {
        ObjListNode *sym = DefineMacro("AMP");
        ObjListNode *r = Place("Resistor~", 0, 0);
        AddWire(sym, 2, r, 1, {{20, 0}, {-20, 0}});
        // A failed ASSERT here leaves WriteAmp but not the test that called it, which then goes on
        // without a good library.
        ASSERT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, false, "")), "");
        Circuit.MacroObjListPtr = nullptr;
        DisposeOfCircuit();
        // Reads the file just written, so that AMP becomes a library record MenuId can find.
        ReloadLibraries();
    }
};

TEST_F(Macros, PlacedWithItsCircuitInside)
{
    WriteAmp();
    // Placing takes the next number: from 4 it goes to 5, and the symbol, the resistor and the
    // wire inside all carry 5, which ties them together.
    Circuit.MacroNumber = 4;
    ChooseDevice("AMP");
    ClickAt(200, 200);
    Run();
    ASSERT_EQ(CountDevices(0), 1);
    ObjListNode *symbol = Circuit.ObjListHead->next;
    EXPECT_EQ(symbol->x, 200);
    EXPECT_EQ(symbol->y, 200);
    EXPECT_EQ(symbol->macroNumber, 5);
    EXPECT_EQ(Circuit.MacroNumber, 5);
    // Counts at level -1, where the insides of a macro lie; the symbol itself is at level 0, and
    // no wire may show up there.
    ASSERT_EQ(CountDevices(-1), 1);
    EXPECT_EQ(symbol->next->macroNumber, 5);
    ASSERT_EQ(CountWires(-1), 1);
    EXPECT_EQ(Circuit.WireListHead->next->macroNumber, 5);
    EXPECT_EQ(CountWires(0), 0);
}

TEST_F(Macros, AMacroThatCannotBeReadPlacesNothing)
{
    WriteAmp();
    std::string path = dir + "/USER.LIB";
    std::vector<uint8_t> whole = ReadFileBytes(path);
    // Gone, or cut off after the symbol and the resistor were read.
    for (size_t keep : {size_t(0), whole.size() - 12}) {
        if (keep)
            WriteFileBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + keep));
        else
            std::remove(path.c_str());
        // Set again for each round, so that the check for 4 below shows the number taken for the
        // failed macro was given back.
        Circuit.MacroNumber = 4;
        ChooseDevice("AMP");
        ClickAt(200, 200);
        Run();
        // A head that points to itself is an empty list, so this also rules out leftovers at level
        // -1, which CountDevices(0) would miss.
        EXPECT_EQ(Circuit.ObjListHead->next, Circuit.ObjListHead) << keep;
        EXPECT_EQ(Circuit.WireListHead->next, Circuit.WireListHead) << keep;
        EXPECT_EQ(Circuit.MacroNumber, 4);
        // Taking the boxes also clears them, so the second round counts its own message alone.
        EXPECT_EQ(TakeMessageBoxes().size(), 1u); // the reader's own message
        Later(1000);
    }
}

TEST_F(Macros, TheMacroBeingEditedCannotBePlaced)
{
    WriteAmp();
    // The id is fetched before the definition begins and posted by hand below, because
    // ChooseDevice would rebuild the menu in between.
    int id = MenuId("AMP");
    DefineMacro("AMP");
    PostMessage(Sheet.MainWnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
    // After the refusal this click must find no placing under way, or a second device would
    // appear.
    ClickAt(200, 200);
    Run();
    EXPECT_EQ(CountDevices(0), 1); // the symbol under definition alone
    std::vector<std::string> boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ERROR\tThe selected macro can not be added to the\r"
                        "circuit because it is currently expanded.");
}

} // namespace
