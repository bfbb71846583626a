// Tests of the circuit records and lists and of the device string blocks.
#include "fixtures.h"

#include "model/devdata.h"
#include "model/shared.h"

#include <plat.h>

#include <cstring>

namespace {

// The helpers strip one trailing tilde, from either argument. "AMP~~" therefore still differs from
// "AMP", since one tilde is left after the strip, and a plain prefix such as "AMP" against
// "AMPLIFIER" is no match.
TEST(StrMinusTilde, ComparesAndCopiesWithoutTheTrailingTilde)
{
    EXPECT_EQ(StrMinusTildeCmp("AMP~", "AMP"), 0);
    EXPECT_EQ(StrMinusTildeCmp("AMP", "AMP~"), 0);
    EXPECT_NE(StrMinusTildeCmp("AMP", "AMPLIFIER"), 0);
    EXPECT_NE(StrMinusTildeCmp("AMPLIFIER~", "AMP"), 0);
    EXPECT_NE(StrMinusTildeCmp("AMP~~", "AMP"), 0);
    char out[16];
    StrMinusTildeCpy(out, "NPN~");
    EXPECT_STREQ(out, "NPN");
    // Unlike the two calls above, this one also takes a trailing minus off; a name with neither
    // ending comes back as it is.
    EXPECT_STREQ(StrMinusTildeAndMinus("HIDDEN-"), "HIDDEN");
    EXPECT_STREQ(StrMinusTildeAndMinus("SHOWN~"), "SHOWN");
    EXPECT_STREQ(StrMinusTildeAndMinus("PLAIN"), "PLAIN");
}

// The return value tells whether the bit was set before the call: the first call returns
// ifSelected, the second 0 because the bit is already gone. The neighbouring ifShowName must
// survive both.
TEST(Flags, ClearFlagReturnsTheBitItCleared)
{
    int16_t flags = 0;
    SetFlag(&flags, ifSelected | ifShowName);
    EXPECT_EQ(ClearFlag(&flags, ifSelected), ifSelected);
    EXPECT_EQ(ClearFlag(&flags, ifSelected), 0);
    EXPECT_EQ(flags, ifShowName);
}

class Records : public ModelTest {};

TEST_F(Records, EmptyCircuitIgnoresDeletedItems)
{
    MakeCircuitWindow();
    EXPECT_TRUE(EmptyCircuit());
    ObjListNode *r = Place("Resistor~", 0, 0);
    EXPECT_FALSE(EmptyCircuit());
    r->flags |= ifDeleted;
    EXPECT_TRUE(EmptyCircuit());
    DestroyTestWindows(); // no circuit window: nothing to lose
    // With the item live again, the window's absence is the one thing left that can make the
    // circuit count as empty.
    r->flags &= ~ifDeleted;
    EXPECT_TRUE(EmptyCircuit());
}

// With nothing to measure, the result is an inverted box, left 32695 and right 5, so its minimum
// lies above its maximum. A caller must expect this before taking a width from it.
TEST_F(Records, BoundingBoxOfAnEmptyCircuitIsTheWidenedStart)
{
    int l, t, r, b;
    GetMinMaxCircuitXY(false, &l, &t, &r, &b);
    EXPECT_EQ(l, 32695);
    EXPECT_EQ(t, 32695);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(b, 5);
    AddText("x", 100, 200);
    AddWire(nullptr, 0, nullptr, 0, {{3, 4}, {3, 400}});
    GetMinMaxCircuitXY(false, &l, &t, &r, &b);
    // The margin is 5 units and the low edges stop at 0: the wire's 3 - 5 and 4 - 5 would both be
    // negative. The bottom is the wire's 400 + 5. The right edge has to come from the text,
    // because the wire lies at x = 3.
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 185);
    EXPECT_EQ(b, 405);
}

// Parts of a macro instance are tied to their symbol by macroNumber alone and sit at level -1 in
// the same lists as everything else. Disposing of the symbol has to take its device, wire and text
// along, but leave those of another number.
TEST_F(Records, DisposingOfAMacroLeavesOtherInstances)
{
    // Builds one instance: a symbol at the level Place gives it, plus one device, one wire and one
    // text at level -1 that share its number. The symbol is returned, since it is the record to
    // dispose of.
    auto instance = [](int m) {
        ObjListNode *d = Place("Resistor~", 0, 0);
        d->type = dtSymbol;
        d->macroNumber = (int16_t)m;
        ObjListNode *part = Place("Capacitor~", 0, 0);
        part->level = -1;
        part->macroNumber = (int16_t)m;
        WireListNode *w = AddWire(nullptr, 0, nullptr, 0, {{0, 0}});
        w->level = -1;
        w->macroNumber = (int16_t)m;
        TextNode *t = AddText("inside", 0, 0);
        t->level = -1;
        t->macroNumber = (int16_t)m;
        return d;
    };
    ObjListNode *first = instance(1);
    instance(2);
    DisposeOfObjListNode(first);
    EXPECT_EQ(CountDevices(0), 1);
    EXPECT_EQ(CountDevices(-1), 1);
    EXPECT_EQ(CountWires(-1), 1);
    EXPECT_EQ(CountTexts(), 1);
    // The list starts with a head node, so the first real record is its next. Whichever record of
    // the second instance comes first, it carries number 2.
    EXPECT_EQ(Circuit.ObjListHead->next->macroNumber, 2);
}

TEST_F(Records, QueriesOverTheLists)
{
    ObjListNode *probe = Place("Scope Probe~", 0, 0);
    EXPECT_TRUE(ObjListHasScopes());
    SaveDeviceData(probe, "OUT", nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(UniqueDeviceLabel("OUT"));
    // "Probe" is refused although the only device placed is now labelled "OUT".
    EXPECT_FALSE(UniqueDeviceLabel("Probe"));
    EXPECT_TRUE(UniqueDeviceLabel("IN"));
    probe->flags |= ifDeleted;
    EXPECT_FALSE(ObjListHasScopes());
    // A deleted record stays in the list, but its label is free for use again, and it no longer
    // counts as a scope.
    EXPECT_TRUE(UniqueDeviceLabel("OUT"));
    EXPECT_FALSE(DelayDevice(nullptr));
    EXPECT_FALSE(DelayDevice(probe));
    EXPECT_TRUE(DelayDevice(Place("AND", 0, 0)));
    WireListNode *bus = AddWire(nullptr, 0, nullptr, 0, {{0, 0}});
    bus->flags = ifBusOrDigital;
    WireListNode *w = AddWire(nullptr, 0, nullptr, 0, {{0, 0}});
    // The bus is attached at the end of w, which gives the answer 2; a null wire gives 0.
    w->endWire = bus;
    EXPECT_EQ(BusWireConnection(w), 2);
    EXPECT_EQ(BusWireConnection(nullptr), 0);
}

TEST_F(Records, FirstChangeMarksTheWindowTitle)
{
    HWND circuit = MakeCircuitWindow();
    SetReplyPath(&Files.FileName, "/work/circuits/amp.cir");
    Circuit.Changes = 0;
    UpdateCircuitTitle();
    char title[128];
    GetWindowText(circuit, title, sizeof title);
    EXPECT_STREQ(title, "/work/circuits/amp.cir 100%(1)");
    IndicateChange();
    GetWindowText(circuit, title, sizeof title);
    EXPECT_STREQ(title, "/work/circuits/amp.cir* 100%(1)");
    // A marker text shows whether the title is written again. The second change must only raise
    // the count, as the star is already shown.
    SetWindowText(circuit, "later changes leave the title");
    IndicateChange();
    GetWindowText(circuit, title, sizeof title);
    EXPECT_STREQ(title, "later changes leave the title");
    EXPECT_EQ(Circuit.Changes, 2);
    // A set MacroObjListPtr adds the "Macro Circuit: " prefix. The long path is shortened to its
    // last folder and file name, and the star stays because Changes is still 2.
    Circuit.MacroObjListPtr = Place("Resistor~", 0, 0);
    SetReplyPath(&Files.FileName, "/a/very/long/path/to/some/circuits/amplifier.cir");
    UpdateCircuitTitle();
    GetWindowText(circuit, title, sizeof title);
    EXPECT_STREQ(title, "Macro Circuit: /.../circuits/amplifier.cir* 100%(1)");
    Circuit.MacroObjListPtr = nullptr;
}

/* ---------------------------------------------------------------------------
 * String blocks
 * ------------------------------------------------------------------------- */

TEST_F(Records, LabelAloneMakesTheSmallestBlock)
{
    ObjListNode *d = Place("Resistor~", 0, 0);
    SaveDeviceData(d, "10k", "", "", "", "");
    ASSERT_NE(d->s.data, nullptr);
    EXPECT_EQ(d->s.dataLen, 5);
    // The literal is split on purpose: written as one, "\010k" would be read as an octal escape.
    // The block is a zero byte, "10k" and its terminator, 5 bytes as dataLen says; the comparison
    // also covers one further zero after them.
    EXPECT_EQ(std::memcmp(d->s.data,
                          "\0"
                          "10k\0\0",
                          6),
              0);
    EXPECT_EQ(d->s.labelOffset, 1);
    // Offset 0 marks a string that is not there. It points at the block's leading zero byte, which
    // is why the first real string starts at 1.
    EXPECT_EQ(d->s.desigOffset + d->s.packageOffset + d->s.busOffset + d->s.zirovOffset, 0);
    EXPECT_EQ(GetListIndexSize(d), 5);
}

// SaveDeviceData treats its arguments in three ways: null keeps the stored string, an empty or
// blank one removes it, and other text replaces it, cut to 16 characters for the label and 7 for
// the designation.
TEST_F(Records, BlankItemsGoAndLongOnesAreCut)
{
    ObjListNode *d = Place("Resistor~", 0, 0);
    SaveDeviceData(d, "   ", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(d->s.labelOffset, 0);
    EXPECT_EQ(d->s.labelBox.right - d->s.labelBox.left, 0);
    SaveDeviceData(d, "ABCDEFGHIJKLMNOPQRST", "R12345678", nullptr, nullptr, nullptr);
    EXPECT_STREQ(GetDeviceLabel(d), "ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(DeviceString(d->s, d->s.desigOffset), "R123456");
    // The netlist template of the library is kept when not given.
    EXPECT_STREQ(DeviceString(d->s, d->s.zirovOffset), "%D %1 %2 %V");
    // Once all five strings are removed no block is kept, so code that reads s.data must allow for
    // null.
    SaveDeviceData(d, "", "", "", "", "");
    EXPECT_EQ(d->s.data, nullptr);
}

TEST_F(Records, NewDesignationSitsAboveTheLabel)
{
    ObjListNode *d = Place("Resistor~", 0, 0);
    // The library's own strings are cleared first, so that the designation saved below is a new
    // one and gets its place from the label.
    SaveDeviceData(d, "", "", "", "", "");
    SaveDeviceData(d, "47k", nullptr, nullptr, nullptr, nullptr);
    RECT label = d->s.labelBox;
    SaveDeviceData(d, nullptr, "R3", nullptr, nullptr, nullptr);
    // The box is placed upwards from the label with a gap of 2: for a label top of 40 it would run
    // from 30 to 38. The two characters of "R3" take 14 units of width.
    EXPECT_EQ(d->s.desigBox.bottom, label.top - 2);
    EXPECT_EQ(d->s.desigBox.bottom - d->s.desigBox.top, 8);
    EXPECT_EQ(d->s.desigBox.right - d->s.desigBox.left, 14);
    EXPECT_EQ(d->s.labelBox.top, label.top); // the label keeps its place
}

TEST_F(Records, CopyingStringsBetweenRecords)
{
    ObjListNode *probe = Place("Scope Probe~", 0, 0);
    SaveDeviceData(probe, "NODE7", nullptr, nullptr, nullptr, nullptr);
    CopyLibDeviceData(probe, probe->lib); // placing keeps a probe's own name
    EXPECT_STREQ(GetDeviceLabel(probe), "NODE7");
    ObjListNode *r = Place("Resistor~", 0, 0);
    SaveDeviceData(r, "220", "R9", nullptr, nullptr, nullptr);
    // These bits are set on the source so that the checks below can show that the low five flag
    // bits do not travel with the strings.
    r->flags |= ifSelected | ifDeleted;
    ObjListNode *copy = Place("Capacitor~", 0, 0);
    CopyListDeviceData(copy, r);
    EXPECT_STREQ(GetDeviceLabel(copy), "220");
    EXPECT_EQ(copy->flags & 0x1F, 0);
    // The prefix comes from the source too, replacing what the capacitor had.
    EXPECT_EQ(copy->s.zirovPrefix, 'R');
    // The copy needs a block of its own; with a shared one, saving new strings in one record could
    // pull them from under the other.
    EXPECT_NE(copy->s.data, r->s.data);
    ObjLibNode *lib = AddLibRecord("SAVED", dtSymbol);
    SaveLibDeviceData(lib, r);
    EXPECT_STREQ(DeviceString(lib->s, lib->s.desigOffset), "R9");
    // Saving to the library masks the same low five bits, so a stored part does not keep the
    // momentary state of the record it came from.
    EXPECT_EQ(lib->instanceFlags, (int16_t)(r->flags & ~0x1F));
}

} // namespace
