// Fixtures of the editing tests: the interaction fixture with the copy and
// undo lists made as start-up makes them, an Undo item in the frame's menu,
// and drags posted as real mouse input.
#include "editfix.h"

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

#include <cstdlib>

void EditingTest::SetUp()
{
    InteractTest::SetUp();
    Clipboard.copyObjectListHead = NewObjHead();
    Clipboard.copyWireListHead = NewWireHead();
    Clipboard.copyTextListHead = NewTextHead();
    ASSERT_EQ(InitializeUndoVars(), nullptr);
    HMENU edit = GetSubMenu(GetMenu(frame), 1);
    AppendMenu(edit, MF_STRING, 4019, "&Undo\tCtrl+Z");
    Settings.AutoRefresh = FALSE;
    plat_clear_message_boxes();
}

void EditingTest::TearDown()
{
    DisposeOfTextWnd();
    PurgeSelTextList(true);
    DisposeOfCircuit();
    DisposeOfLists(&Clipboard.copyObjectListHead, &Clipboard.copyWireListHead,
                   &Clipboard.copyTextListHead);
    freeUndoVars();
    InteractTest::TearDown();
}

void EditingTest::Drag(POINT from, std::vector<POINT> through)
{
    MoveTo(from.x, from.y);
    Down();
    Later(300);
    for (POINT p : through) {
        MoveTo(p.x, p.y);
        Later(20);
        // Moves in a row would be merged into one: a key between them keeps
        // each its own pointer event, as a desktop delivers them.
        plat_input_key(VK_SHIFT, TRUE, 0);
        plat_input_key(VK_SHIFT, FALSE, 0);
    }
    Up();
    Run();
}

void EditingTest::Select(int x, int y)
{
    Later(1000);
    ClickAt(x, y);
    Run();
    Later(1000);
}

std::string EditingTest::UndoText()
{
    char text[64] = "";
    GetMenuString(GetMenu(frame), 4019, text, sizeof text, MF_BYCOMMAND);
    return text;
}

void EditingTest::Command(int id)
{
    switch (id) {
    case 4019: UndoCmd(); break;
    case 4020: CutCmd(); break;
    case 4021: CopyCmd(); break;
    case 4022: PasteCmd(); break;
    case 4024: DeleteCmd(); break;
    case 4030: Rotate90(); break;
    case 4031: MirrorDevice(); break;
    default: ADD_FAILURE() << "no command " << id; break;
    }
    Run();
}

WireListNode *FreeWire(Points points)
{
    return AddWire(nullptr, 0, nullptr, 0, points);
}

int LiveDevices()
{
    int n = 0;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        n += d->level == 0 && !(d->flags & ifDeleted);
    return n;
}

int LiveWires()
{
    int n = 0;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        n += w->level == 0 && !(w->flags & ifDeleted);
    return n;
}
