// Tests of Copy and Cut when memory runs out part way: the copy lists keep
// no half copy, a cut deletes nothing, and the selection stays.
#include "interactfix.h"

#include "model/records.h"
#include "model/shared.h"
#include "schematic/clipboard.h"
#include "schematic/copypaste.h"
#include "schematic/select.h"
#include "schematic/sellist.h"

namespace {

int live(ObjListNode *head)
{
    int n = 0;
    for (ObjListNode *d = head->next; d != head; d = d->next)
        n += !(d->flags & ifDeleted);
    return n;
}

int live(WireListNode *head)
{
    int n = 0;
    for (WireListNode *w = head->next; w != head; w = w->next)
        n += !(w->flags & ifDeleted);
    return n;
}

int listed(SelNode *n)
{
    int count = 0;
    for (; n; n = n->next)
        count++;
    return count;
}

// The sheet with the copy lists the editor's start makes.
class ClipboardMemory : public InteractTest {
protected:
    void SetUp() override
    {
        InteractTest::SetUp();
        Clipboard.copyObjectListHead = NewObjHead();
        Clipboard.copyWireListHead = NewWireHead();
        Clipboard.copyTextListHead = NewTextHead();
    }
    void TearDown() override
    {
        DisposeOfLists(&Clipboard.copyObjectListHead, &Clipboard.copyWireListHead,
                       &Clipboard.copyTextListHead);
        InteractTest::TearDown();
    }
};

} // namespace

// Every allocation of the copy in turn fails: the command gives false, the
// copy lists are empty, nothing is deleted and the selection is whole: the
// lists keep nothing copied up to the failure, and a cut deletes none of the
// fields and wires it copied before the devices ran out.
TEST_F(ClipboardMemory, ACopyOrCutThatRunsOutKeepsNoHalfCopyAndDeletesNothing)
{
    for (int x : {10, 20, 30})
        Place("LED", x, 10);
    AddWire(nullptr, 0, nullptr, 0, {{0, 50}, {100, 50}});
    AddWire(nullptr, 0, nullptr, 0, {{0, 60}, {100, 60}});
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copy");
        int failures = 0;
        for (int room = 0;; room++) {
            DeselectActiveItems();
            RECT all{-10, -10, 200, 200};
            SelectObjectsAndWires(&all, Circuit.ObjListHead, Circuit.WireListHead);
            ASSERT_EQ(listed(::Selection.selObjectList), 3);
            rec.calloc = room;
            bool done = cut ? CutCmd() : CopyCmd();
            rec.calloc = -1;
            if (done) break;
            failures++;
            EXPECT_TRUE(CopyListsEmpty()) << "room " << room;
            EXPECT_EQ(live(Circuit.ObjListHead), 3);
            EXPECT_EQ(live(Circuit.WireListHead), 2);
            EXPECT_EQ(listed(::Selection.selObjectList), 3);
            EXPECT_EQ(listed(::Selection.selWireList), 2);
            // The cut's undo record, when it cannot be made, says so too.
            std::vector<std::string> boxes = TakeMessageBoxes();
            EXPECT_EQ(boxes.size() == 1, !cut || room > 1) << "room " << room;
            for (const std::string &text : boxes)
                EXPECT_NE(text.find("Not enough memory"), std::string::npos) << text;
        }
        EXPECT_GE(failures, 5);
        int copied = 0;
        for (ObjListNode *d = Clipboard.copyObjectListHead->next; d != Clipboard.copyObjectListHead;
             d = d->next)
            copied++;
        EXPECT_EQ(copied, 3);
    }
    // The whole cut deleted what it copied.
    EXPECT_EQ(live(Circuit.ObjListHead), 0);
    EXPECT_EQ(live(Circuit.WireListHead), 0);
}
