// Tests of cut, copy and paste: the links a pasted group keeps, macro
// numbers and probe labels of pastes, the older clipboard after an undone
// Cut, repeated pastes, and library records that go away under the copy lists.
#include "editfix.h"

#include "model/devdata.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/clipboard.h"
#include "schematic/copypaste.h"
#include "schematic/deleting.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"
#include "schematic/turning.h"
#include "schematic/undo.h"

#include <cstring>
#include <string>

namespace {

// The fixture's helpers hand over input and selection in the order the commands need. PasteAt
// gives the mouse click before it starts the command, so the drop is already waiting when the
// paste runs. Band replaces the selection with whatever a rectangle takes in. Newest relies on
// pastes going to the front of the device list.
class CopyPaste : public EditingTest {
protected:
    // Pastes with a drop at a view point (the outline is dropped by a click).
    void PasteAt(int x, int y)
    {
        MoveTo(x, y);
        Down();
        Up();
        PasteCmd();
        Run();
    }
    // The first devices of the list (a paste puts its devices in front).
    std::vector<ObjListNode *> Newest(int count)
    {
        // Deleted devices are not skipped, and the result is shorter than count when the list ends
        // first, so a test must know what stands at the front before it indexes the result.
        std::vector<ObjListNode *> v;
        for (ObjListNode *d = Circuit.ObjListHead->next;
             d != Circuit.ObjListHead && (int)v.size() < count; d = d->next)
            v.push_back(d);
        return v;
    }
    void Band(RECT r)
    {
        // Shift is cleared and the old selection dropped first, so the rectangle alone decides
        // what is selected.
        View.shiftClick = FALSE;
        DeselectActiveItems();
        SelectObjectsAndWires(&r, Circuit.ObjListHead, Circuit.WireListHead);
        SelectTextFields(&r, Circuit.TextListHead);
    }
};

ObjListNode *Probe(const char *label, int x, int y)
{
    ObjListNode *d = Put("Scope Probe~", x, y);
    SaveDeviceData(d, label, nullptr, nullptr, nullptr, nullptr);
    return d;
}

// Two wires loop from the gate's output back to its own input, one below and one above, and a
// third runs to a second gate. After copying the first gate, the pasted loops must join the new
// gate at both ends, while the third wire must not stay tied to the gate left behind.
TEST_F(CopyPaste, APastedGroupKeepsItsOwnLinksOnly)
{
    ObjListNode *a = Put("INVERTER", 100, 100);
    ObjListNode *b = Put("INVERTER", 300, 100);
    POINT in = PinTip(a, 1), out = PinTip(a, 2);
    ::Wire(a, 2, a, 1, {{out.x, 150}, {in.x, 150}});
    ::Wire(a, 2, a, 1, {{out.x, 60}, {in.x, 60}});
    ::Wire(a, 2, b, 1);
    // The band takes in the gate at 100,100 and the bends at y 60 and 150 but ends at x 200, short
    // of the second gate at x 300.
    Band(RECT{50, 40, 200, 170});
    int16_t pending = Edit.undoStatus;
    ASSERT_TRUE(CopyCmd());
    EXPECT_EQ(Edit.undoStatus, pending) << "a Copy is no undo step";
    PasteAt(150, 400);
    ASSERT_EQ(LiveDevices(), 3);
    ObjListNode *copy = Circuit.ObjListHead->next;
    EXPECT_EQ(copy->lib, a->lib);
    EXPECT_NE(copy, a);
    int loops = 0, free = 0;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        // Pasted wires carry ifRestored; the three originals do not and are passed over.
        if (!(w->flags & ifRestored)) continue;
        EXPECT_EQ(w->startDev, copy);
        if (w->endDev == copy)
            loops++;
        else if (!w->endDev)
            free++;
        // Comparing the two displacements, not fixed coordinates, keeps the check independent of
        // where exactly the outline was dropped.
        EXPECT_EQ(w->vertices->x - out.x, copy->x - a->x) << "moved with the device";
    }
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(free, 1) << "the far end on the device not copied is free";
    EXPECT_EQ(UndoText(), "Undo Paste\tCtrl+Z");
    UndoCmd();
    EXPECT_EQ(LiveDevices(), 2);
    EXPECT_EQ(LiveWires(), 3);
}

TEST_F(CopyPaste, ACopiedWireOutlivesTheDeviceItEndedOn)
{
    ObjListNode *a = Put("INVERTER", 100, 100);
    ObjListNode *b = Put("INVERTER", 300, 100);
    WireListNode *w = ::Wire(a, 2, b, 1);
    // The wire alone is copied, without either of its gates, so neither end has a device in the
    // copy to join.
    SelectWire(w, &Selection.selWireList);
    ASSERT_TRUE(CopyCmd());
    Band(RECT{50, 50, 150, 150});
    // The band may have picked up the wire along with the first gate; only the gate is to be
    // deleted.
    DeselectWires();
    DeleteCmd();
    // Ends the undo step of the Delete, so the gate is no longer kept for an Undo when the paste
    // follows.
    ChangeUndo(usNothing);
    PasteAt(200, 300);
    WireListNode *pasted = Circuit.WireListHead->next;
    ASSERT_NE(pasted, w);
    EXPECT_EQ(pasted->startDev, nullptr);
    EXPECT_EQ(pasted->endDev, nullptr);
}

TEST_F(CopyPaste, ProbeLabelsContinueFromPasteToPaste)
{
    Probe("TP1", 100, 100);
    Band(RECT{50, 50, 150, 150});
    ASSERT_TRUE(CopyCmd());
    // The number is moved on at the Copy already: the circuit holds TP1, so the clipboard's probe
    // becomes TP2. The first paste uses TP2, and the second has to find TP3.
    EXPECT_STREQ(GetDeviceLabel(Clipboard.copyObjectListHead->next), "TP2");
    PasteAt(200, 300);
    EXPECT_STREQ(GetDeviceLabel(Circuit.ObjListHead->next), "TP2");
    Later(1000);
    PasteAt(300, 300);
    EXPECT_STREQ(GetDeviceLabel(Circuit.ObjListHead->next), "TP3");
}

TEST_F(CopyPaste, PastLabelNineThousandNineHundredNinetyNineTheSmallestFreeNumberIsTaken)
{
    Probe("TP9999", 100, 100);
    Probe("TP1", 150, 100);
    Probe("TP2", 200, 100);
    ObjListNode *fresh = Put("Scope Probe~", 250, 100);
    // Counting on from the highest label would give 10000. The search starts from the bottom
    // instead: 1 and 2 are taken, so 3 is the answer.
    GetUniqueLabel(false, fresh);
    EXPECT_STREQ(GetDeviceLabel(fresh), "TP3");
}

TEST_F(CopyPaste, EachPastedMacroTakesOneNumberAboveAllPresent)
{
    ObjListNode *macro = Put("INVERTER", 100, 100);
    macro->macroNumber = 3;
    ObjListNode *inner = Put("INVERTER", 0, 0);
    // Level -1 with the macro's number 3 marks this device, and the wire below, as the macro's
    // contents. Only the macro itself is selected, and the contents have to follow it by that
    // number.
    inner->level = -1;
    inner->macroNumber = 3;
    WireListNode *innerWire = FreeWire({{0, 0}, {10, 0}});
    innerWire->level = -1;
    innerWire->macroNumber = 3;
    Circuit.MacroNumber = 3;
    SelectObjects(macro);
    ASSERT_TRUE(CopyCmd());
    PasteAt(200, 300);
    std::vector<ObjListNode *> first = Newest(2);
    ASSERT_EQ(first[0]->lib, macro->lib);
    int16_t n1 = first[0]->macroNumber;
    EXPECT_GT(n1, 3);
    EXPECT_EQ(first[1]->macroNumber, n1);
    EXPECT_EQ(Circuit.WireListHead->next->macroNumber, n1);
    Later(1000);
    PasteAt(300, 300);
    std::vector<ObjListNode *> second = Newest(2);
    int16_t n2 = second[0]->macroNumber;
    EXPECT_GT(n2, n1);
    EXPECT_EQ(second[1]->macroNumber, n2);
    EXPECT_EQ(Circuit.WireListHead->next->macroNumber, n2);
    // If the counter lagged behind the pasted number, the next macro could share it, and their
    // contents could no longer be told apart.
    EXPECT_GE(Circuit.MacroNumber, n2) << "a macro placed next takes a number of its own";
}

TEST_F(CopyPaste, CutUndoPastePastesTheOlderClipboard)
{
    ObjListNode *older = Put("INVERTER", 100, 100);
    ObjListNode *newer = Put("BUFFER", 300, 100);
    Band(RECT{50, 50, 150, 150});
    ASSERT_TRUE(CopyCmd());
    Band(RECT{250, 50, 350, 150});
    int stops = rec.stops;
    ASSERT_TRUE(CutCmd());
    EXPECT_GT(rec.stops, stops) << "a Cut stops the simulation";
    EXPECT_TRUE(newer->flags & ifDeleted);
    EXPECT_EQ(Clipboard.copyObjectListHead->next->lib, newer->lib);
    UndoCmd();
    EXPECT_FALSE(newer->flags & ifDeleted);
    // The Cut set the earlier copy aside, and its Undo restores both the circuit and that copy.
    EXPECT_EQ(Clipboard.copyObjectListHead->next->lib, older->lib);
    EXPECT_EQ(UndoText(), "Redo Cut\tCtrl+Z");
    PasteAt(200, 300);
    EXPECT_EQ(Circuit.ObjListHead->next->lib, older->lib);
}

// Copy changes nothing in the circuit: it leaves no undo step of its own,
// and Undo after it leaves the clipboard with the last copy.
TEST_F(CopyPaste, CopyIsNoUndoStepAndTheClipboardKeepsTheLastCopy)
{
    Put("INVERTER", 100, 100);
    ObjListNode *newer = Put("BUFFER", 300, 100);
    Band(RECT{50, 50, 150, 150});
    CopyCmd();
    Band(RECT{250, 50, 350, 150});
    int stops = rec.stops, changes = Circuit.Changes;
    CopyCmd();
    EXPECT_EQ(rec.stops, stops) << "a Copy does not stop the simulation";
    EXPECT_EQ(Circuit.Changes, changes);
    EXPECT_EQ(UndoText(), "&Undo\tCtrl+Z") << "as the menu first reads";
    UndoCmd();
    EXPECT_EQ(Clipboard.copyObjectListHead->next->lib, newer->lib);
    EXPECT_EQ(LiveDevices(), 2);
}

TEST_F(CopyPaste, RepeatedPastesEndAtACancelAndOnlyTheLastIsUndone)
{
    Put("INVERTER", 100, 100);
    Band(RECT{50, 50, 150, 150});
    CopyCmd();
    Settings.RepeatOn = TRUE;
    // Both drops and the Escape are queued before PasteCmd runs. With RepeatOn each drop begins
    // another paste, and the Escape ends the third.
    for (int x : {200, 300}) {
        MoveTo(x, 300);
        Down();
        Up();
        Later(1000);
    }
    Key(VK_ESCAPE);
    PasteCmd();
    Run();
    Settings.RepeatOn = FALSE;
    // One original and two pastes make three; Undo takes back just the second paste.
    EXPECT_EQ(LiveDevices(), 3);
    UndoCmd();
    EXPECT_EQ(LiveDevices(), 2);
}

TEST_F(CopyPaste, RotateAndMirrorTurnTheSelectedDevices)
{
    ObjListNode *d = Put("INVERTER", 100, 100);
    ObjListNode *b = Put("INVERTER", 300, 100);
    WireListNode *w = ::Wire(d, 2, b, 1);
    Points before = Vertices(w);
    SelectObjects(d);
    int angles[4];
    for (int &a : angles) {
        Rotate90();
        a = d->rotation;
    }
    EXPECT_EQ(angles[0], 90);
    EXPECT_EQ(angles[3], 0) << "four quarter turns";
    EXPECT_EQ(w->startDev, nullptr) << "the wires are cut loose";
    EXPECT_EQ(Vertices(w), before);
    MirrorDevice();
    // Bit 0x200 holds the mirroring and the rest the angle, so mirroring leaves the angle alone.
    EXPECT_EQ(d->rotation, 0x200);
    Rotate90();
    // On a mirrored device the stored angle runs backwards: 0 less 90 wraps to 270.
    EXPECT_EQ(d->rotation, 0x200 | 270) << "a mirrored device turns the same way";
    MirrorDevice();
    EXPECT_EQ(d->rotation, 270);
    // A picture symbol is mirrored but not rotated.
    ObjLibNode *picture = AddLibRecord("PICT", dtPicture);
    d->lib = picture;
    d->rotation = 0;
    Rotate90();
    EXPECT_EQ(d->rotation, 0);
    MirrorDevice();
    EXPECT_EQ(d->rotation, 0x200);
}

TEST_F(CopyPaste, TheCopyListsFollowTheLibraryByName)
{
    AddLibRecord("GONE", 94)->instanceFlags = 0;
    ObjListNode *gone = Put("GONE", 300, 100);
    ObjListNode *kept = Put("INVERTER", 100, 100);
    WireListNode *w = ::Wire(kept, 2, gone, 1);
    Band(RECT{50, 50, 350, 150});
    CopyCmd();
    Band(RECT{50, 50, 150, 150});
    CutCmd(); // the copy goes to the saved clipboard, the cut to the clipboard
    // The circuit goes without committing the undo state.
    View.shiftClick = FALSE;
    // The selection is dropped before the nodes it refers to are freed.
    DeselectActiveItems();
    FreeCircuitLists(Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead);
    (void)w;
    // Reading the libraries again frees every record: the copies take the
    // new record of their name, and a name the files lack is dropped.
    ReloadLibraries();
    // Looked up only after the reload, because record pointers taken earlier are no longer valid.
    ObjLibNode *inverter = Lib("INVERTER");
    ASSERT_NE(Clipboard.copyObjectListHead->next, Clipboard.copyObjectListHead);
    EXPECT_EQ(Clipboard.copyObjectListHead->next->lib, inverter);
    int saved = 0;
    for (ObjListNode *d = Edit.undoCopyObjectListHead->next; d != Edit.undoCopyObjectListHead;
         d = d->next) {
        EXPECT_EQ(d->lib, inverter);
        saved++;
    }
    EXPECT_EQ(saved, 1) << "the device of GONE was dropped";
    WireListNode *savedWire = Edit.undoCopyWireListHead->next;
    ASSERT_NE(savedWire, Edit.undoCopyWireListHead);
    // The wire's far end was on the dropped copy of GONE; the wire stays, but that link has to be
    // cleared.
    EXPECT_EQ(savedWire->endDev, nullptr);
    // Undoing the Cut makes the saved copy the clipboard again, so this paste uses the list that
    // lost a device.
    UndoCmd();
    PasteAt(200, 300);
    EXPECT_EQ(Circuit.ObjListHead->next->lib, inverter);
}

} // namespace
