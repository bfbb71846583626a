// Tests of deleting: the Delete command with undo, redo and commit, the
// Delete tool on wires and devices, the pointers that let go of a deleted
// device, and the macro under definition.
#include "editfix.h"

#include "model/fileio.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/deleting.h"
#include "schematic/devdraw.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/undo.h"

#include <cstring>

namespace {

using Deleting = EditingTest;

// Every device and wire still listed, deleted or not, inside macros too.
int AllDevices()
{
    return CountDevices(0) + CountDevices(-1);
}

int AllWires()
{
    return CountWires(0) + CountWires(-1);
}

TEST_F(Deleting, DeleteUndoRedoAndCommit)
{
    ObjListNode *a = Put("INVERTER", 100, 100);
    ObjListNode *b = Put("INVERTER", 300, 100);
    ::Wire(a, 2, b, 1);
    AddText("note", 100, 200);
    DoSelectAll();
    DeleteCmd();
    EXPECT_EQ(LiveDevices(), 0);
    EXPECT_EQ(LiveWires(), 0);
    EXPECT_TRUE(Circuit.TextListHead->next->flags & ifDeleted);
    EXPECT_EQ(AllDevices(), 2) << "kept until the undo state is committed";
    EXPECT_EQ(UndoText(), "Undo Delete\tCtrl+Z");
    UndoCmd();
    EXPECT_EQ(LiveDevices(), 2);
    EXPECT_EQ(LiveWires(), 1);
    EXPECT_TRUE(a->flags & ifRestored);
    EXPECT_EQ(UndoText(), "Redo Delete\tCtrl+Z");
    UndoCmd();
    EXPECT_EQ(LiveDevices(), 0);
    ChangeUndo(usNothing);
    EXPECT_EQ(AllDevices(), 0);
    EXPECT_EQ(AllWires(), 0);
    EXPECT_EQ(Circuit.TextListHead->next, Circuit.TextListHead);
    EXPECT_EQ(UndoText(), "Undo\tCtrl+Z");
}

TEST_F(Deleting, TheToolDeletesTheWireUnderTheRelease)
{
    WireListNode *upper = FreeWire({{100, 100}, {300, 100}});
    WireListNode *lower = FreeWire({{100, 105}, {300, 105}});
    Sheet.ActiveTool = toolDelete;
    // Off every wire before the release: nothing goes.
    Drag(POINT{200, 100}, {POINT{200, 150}});
    EXPECT_EQ(LiveWires(), 2);
    // Onto the other wire and released there: that one goes.
    Later(1000);
    Drag(POINT{200, 100}, {POINT{200, 105}});
    EXPECT_FALSE(upper->flags & ifDeleted);
    EXPECT_TRUE(lower->flags & ifDeleted);
    EXPECT_EQ(Edit.undoStatus, usDelete);
}

TEST_F(Deleting, ADeletedDeviceLetsGoOfEveryPointer)
{
    ObjListNode *keypad = Put("Hex Keypad", 100, 100);
    ObjListNode *button = Put("INVERTER", 300, 100);
    std::vector<ObjListNode *> forgotten;
    static std::vector<ObjListNode *> *record;
    record = &forgotten;
    SheetHooks.digital.forgetDevice = [](ObjListNode *d) {
        if (record) record->push_back(d);
    };
    Selection.KeyNodePtr = keypad;
    Sheet.ActiveTool = toolDelete;
    ClickAt(100, 100);
    Run();
    EXPECT_TRUE(keypad->flags & ifDeleted);
    EXPECT_EQ(Selection.KeyNodePtr, nullptr);
    Later(1000);
    Sheet.ActiveTool = toolArrow;
    Select(300, 100);
    DeleteCmd();
    // The keypad when it was deleted, again when the second Delete committed
    // the first and freed it, then the other device.
    EXPECT_EQ(forgotten, (std::vector<ObjListNode *>{keypad, keypad, button}));
    record = nullptr;
}

TEST_F(Deleting, TheMacroUnderDefinitionComesBackWithUndo)
{
    ObjListNode *symbol = DefineMacro("MYMAC");
    symbol->flags = 0;
    symbol->x = symbol->y = 200;
    SetReplyPath(&Files.FileName, "MYMAC");
    SelectObjects(symbol);
    DeleteCmd();
    EXPECT_EQ(Circuit.MacroObjListPtr, nullptr);
    EXPECT_STREQ(Files.FileName.path, "UNTITLED.CIR");
    EXPECT_TRUE(symbol->flags & ifDefiningMacro);
    UndoCmd();
    EXPECT_EQ(Circuit.MacroObjListPtr, symbol);
    EXPECT_STREQ(Files.FileName.path, "MYMAC");
    char title[128];
    GetWindowText(Sheet.MainWnd, title, sizeof title);
    EXPECT_EQ(std::string(title).rfind("Macro Circuit: MYMAC", 0), 0u) << title;
}

TEST_F(Deleting, AMacroGoesWithItsInsides)
{
    ObjListNode *macro = DefineMacro("PART");
    macro->flags = 0;
    macro->x = macro->y = 200;
    macro->macroNumber = 1;
    Circuit.MacroObjListPtr = nullptr;
    AppendLibNode(Circuit.ObjLibListHead, macro->lib); // a placed macro of the library
    // Its inside: a gate and a wire, level -1 with its number, after it.
    ObjListNode *inner = Put("INVERTER", 0, 0);
    inner->level = -1;
    inner->macroNumber = 1;
    WireListNode *innerWire = FreeWire({{0, 0}, {10, 0}});
    innerWire->level = -1;
    innerWire->macroNumber = 1;
    Put("INVERTER", 400, 100);
    SelectObjects(macro);
    EXPECT_TRUE(inner->flags & ifSelected);
    DeleteCmd();
    EXPECT_TRUE(inner->flags & ifDeleted);
    ChangeUndo(usNothing);
    EXPECT_EQ(AllDevices(), 1);
    EXPECT_EQ(AllWires(), 0);
}

} // namespace
