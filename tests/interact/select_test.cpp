// Tests of the selection: the rubber band's rules for devices and wires, a
// band dragged with the mouse and past the window's edge, macros selected
// whole, Shift-clicks, select-all, and lists that stay true to the flags
// when memory runs out.
#include "interactfix.h"

#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

#include <set>

namespace {

class Selection : public InteractTest {
protected:
    // Every item is in its list exactly when its selected flag is set.
    void ExpectListsMatchFlags()
    {
        std::set<void *> listed;
        for (SelNode *n : {::Selection.selObjectList, ::Selection.selWireList})
            for (; n; n = n->next)
                EXPECT_TRUE(listed.insert(n->item).second) << "listed twice";
        for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
            EXPECT_EQ(listed.count(d) == 1, (d->flags & ifSelected) != 0);
        for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
            EXPECT_EQ(listed.count(w) == 1, (w->flags & ifSelected) != 0);
    }
    // A placed macro: its symbol (an AND) at x, y and its inside (LEDs at
    // 0, 0 inside the macro), all of the macro number.
    ObjListNode *PlaceMacro(int x, int y, int parts, int16_t number)
    {
        ObjListNode *symbol = Place("AND", x, y);
        symbol->macroNumber = number;
        for (int i = 0; i < parts; i++) {
            ObjListNode *inner = Place("LED", 0, 0);
            inner->level = -1;
            inner->macroNumber = number;
        }
        return symbol;
    }
    std::vector<int> SelectedX()
    {
        std::vector<int> xs;
        for (SelNode *n = ::Selection.selObjectList; n; n = n->next)
            xs.push_back(static_cast<ObjListNode *>(n->item)->x);
        for (SelNode *n = ::Selection.selWireList; n; n = n->next)
            xs.push_back(static_cast<WireListNode *>(n->item)->vertices->x);
        return xs;
    }
};

TEST_F(Selection, BandTakesOriginsInsideAndSegmentsTouching)
{
    for (int x : {9, 10, 19, 20, 30})
        Place("LED", x, 50);
    for (int x : {9, 10, 20, 21})
        AddWire(nullptr, 0, nullptr, 0, {{x, 20}, {x, 80}});
    RECT band{10, 0, 20, 100};
    SelectObjectsAndWires(&band, Circuit.ObjListHead, Circuit.WireListHead);
    // Devices by origin 10..19 (the LED at 30 reaches into the band with its
    // pin but its origin does not); vertical wires at 10..20.
    EXPECT_EQ(SelectedX(), (std::vector<int>{10, 19, 10, 20}));
    ExpectListsMatchFlags();
}

TEST_F(Selection, MacrosAreSelectedWhole)
{
    ObjListNode *symbol = PlaceMacro(100, 100, 2, 5);
    Place("LED", 100, 100); // another device on the same origin
    WireListNode *inside = AddWire(nullptr, 0, nullptr, 0, {{0, 0}, {0, 10}});
    inside->level = -1;
    inside->macroNumber = 5;
    SelectObjects(symbol);
    EXPECT_EQ(SelectedX(), (std::vector<int>{100, 0, 0, 100, 0}));
    ExpectListsMatchFlags();
    View.shiftClick = TRUE;
    DeselectObject(symbol);
    EXPECT_EQ(SelectedX(), (std::vector<int>{100, 0}));
    ExpectListsMatchFlags();
}

TEST_F(Selection, ShiftTogglesAPlainClickKeeps)
{
    WireListNode *w = AddWire(nullptr, 0, nullptr, 0, {{0, 0}, {50, 0}});
    SelectWire(w, &::Selection.selWireList);
    SelectWire(w, &::Selection.selWireList);
    EXPECT_EQ(FirstSelectedWire(), w);
    View.shiftClick = TRUE;
    SelectWire(w, &::Selection.selWireList);
    EXPECT_EQ(::Selection.selWireList, nullptr);
    EXPECT_FALSE(w->flags & ifSelected);
    // With Shift the selection is kept when another item is clicked.
    SelectWire(w, &::Selection.selWireList);
    int dims = rec.openDims;
    DeselectActiveItems();
    EXPECT_EQ(FirstSelectedWire(), w);
    View.shiftClick = FALSE;
    DeselectActiveItems();
    EXPECT_EQ(::Selection.selWireList, nullptr);
    EXPECT_EQ(rec.openDims, dims + 1);
}

TEST_F(Selection, SelectAllTakesTheSheet)
{
    for (int x : {0, 500, 32699})
        Place("LED", x, 10);
    Place("LED", 32700, 10);
    Place("LED", -1, 10);
    DoSelectAll();
    EXPECT_EQ(SelectedX(), (std::vector<int>{0, 500, 32699}));
}

// A selection that runs out of memory is taken back whole, what was
// selected before it kept: no macro is left with only some of its parts
// selected, none of the devices selected up to the failure stays so.
TEST_F(Selection, NoMemoryLinksNothingHalfWay)
{
    Place("LED", 500, 10);
    RECT first{490, 0, 510, 20};
    SelectObjectsAndWires(&first, Circuit.ObjListHead, Circuit.WireListHead);
    for (int x : {10, 20, 30})
        Place("LED", x, 10);
    for (int room : {1, 2}) {
        rec.calloc = room;
        RECT band{0, 0, 100, 100};
        SelectObjectsAndWires(&band, Circuit.ObjListHead, Circuit.WireListHead);
        EXPECT_EQ(SelectedX(), std::vector<int>{500});
        ExpectListsMatchFlags();
        EXPECT_EQ(TakeMessageBoxes().size(), 1u);
    }
    PlaceMacro(300, 300, 3, 5);
    rec.calloc = 2; // the symbol and one of its parts
    RECT macro{290, 290, 310, 310};
    SelectObjectsAndWires(&macro, Circuit.ObjListHead, Circuit.WireListHead);
    EXPECT_EQ(SelectedX(), std::vector<int>{500});
    ExpectListsMatchFlags();
    EXPECT_EQ(TakeMessageBoxes().size(), 1u);
}

TEST_F(Selection, BandDraggedWithTheMouse)
{
    Place("LED", 50, 50);
    Place("LED", 150, 150);
    MoveTo(20, 20);
    Down();
    Later(300);
    MoveTo(100, 100);
    Later(300);
    Up();
    Run();
    EXPECT_EQ(SelectedX(), std::vector<int>{50});
    EXPECT_EQ(::Selection.selectRect.left, 20);
    EXPECT_EQ(::Selection.selectRect.right, 100);
    EXPECT_GT(rec.openDims, 0);
}

TEST_F(Selection, BandPastTheEdgeScrollsAndKeepsItsAnchor)
{
    RECT client;
    GetClientRect(Sheet.MainWnd, &client);
    Place("LED", client.right + 10, 320);
    Place("LED", 390, 320);
    MoveTo(400, 300);
    Down();
    Later(300);
    POINT edge = Screen(client.right, 350);
    plat_input_mouse_move(edge.x + 8, edge.y);
    Later(300);
    Up();
    Run();
    EXPECT_EQ(View.XOffset, client.right / 32);
    EXPECT_EQ(::Selection.selectRect.left, 400);
    EXPECT_EQ(::Selection.selectRect.top, 300);
    EXPECT_GT(::Selection.selectRect.right, client.right + 10);
    EXPECT_EQ(SelectedX(), std::vector<int>{client.right + 10});
}

} // namespace
