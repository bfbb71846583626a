// The clipboard commands Cut, Copy and Paste, which record their undo state,
// and the library hooks of the copy lists and of the undo's saved copies.
#include "schematic/clipboard.h"

#include "model/hooks.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/copypaste.h"
#include "schematic/deleting.h"
#include "schematic/picture.h"
#include "schematic/place.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"
#include "schematic/tracking.h"
#include "schematic/undo.h"

/* ---------------------------------------------------------------------------
 * Commands
 * ------------------------------------------------------------------------- */

namespace {

// The selection into the emptied copy lists: fields, wires, then devices
// (which map the copied wires' device links). When memory runs out the
// lists are emptied again, no half copy kept, and then (with the memory of
// the half copy back) the memory message is shown; a field that could not
// be copied has said so itself.
bool copySelection()
{
    auto clear = [] {
        ClearLists(Clipboard.copyWireListHead, Clipboard.copyObjectListHead,
                   Clipboard.copyTextListHead);
    };
    clear();
    if (!CopyTextFields(Selection.selTextList, Clipboard.copyTextListHead)) {
        clear();
        return false;
    }
    if (CopyWires() && CopyObjects()) return true;
    clear();
    SheetOutOfMemory();
    return false;
}

} // namespace

bool CutCmd()
{
    if (!Selection.selTextList && !Selection.selObjectList && !Selection.selWireList) return false;
    ModelHooks.digital.setSimVarsToStopped();
    ChangeUndo(usCut);
    DoCopy(picSelection, 0);
    // All is copied before anything is deleted: a cut whose copy runs out
    // of memory leaves the circuit whole.
    if (!copySelection()) return false;
    if (Selection.selTextList) {
        DeleteFields();
        IndicateChange();
    }
    DeleteWires();
    DeleteObjects();
    IndicateChange();
    return true;
}

bool CopyCmd()
{
    if (!Selection.selTextList && !Selection.selObjectList && !Selection.selWireList) return false;
    // Copy changes nothing in the circuit, so the pending undo stays. An
    // undo of a cut gives back the copy lists it replaced: from now on those
    // are the lists just copied, which the cut's undo then leaves in place.
    if (!copySelection()) return false;
    if (Edit.undoStatus == usCut || Edit.undoStatus == usCutUndone) CreateUndoCopyLists();
    DoCopy(picSelection, 0);
    return true;
}

void PasteCmd()
{
    int x, y;
    do {
        if (CopyListsEmpty()) return;
        DeselectActiveItems();
        int refX = 0, refY = 0;
        HideTheCursor();
        WalkObj(nullptr, &x, &y, &refX, &refY, true, false);
        ShowTheCursor();
        if (x != 0 && y != 0) {
            ChangeUndo(usPaste);
            ModelHooks.digital.setSimVarsToStopped();
            POINT drop{x, y};
            PasteTextFields(Clipboard.copyTextListHead, Circuit.TextListHead, drop, refX, refY);
            if (HDC dc = CircuitDC()) {
                ShowText(dc, false);
                ReleaseCircuitDC(dc);
            }
            PasteWiresAndObjects(Clipboard.copyWireListHead, Clipboard.copyObjectListHead, drop,
                                 refX, refY);
            IndicateChange();
        }
        if (Settings.RepeatOn) WaitLeftButtonUp();
    } while (Settings.RepeatOn && (x != 0 || y != 0));
    IndicateChange();
}

/* ---------------------------------------------------------------------------
 * Library records
 * ------------------------------------------------------------------------- */

void LibraryChanging(ObjLibNode *lib)
{
    LetGoOfLibrary(Clipboard.copyObjectListHead, lib);
    LetGoOfLibrary(Edit.undoCopyObjectListHead, lib);
}

void LibraryChanged()
{
    ObjListNode *const objHeads[] = {Clipboard.copyObjectListHead, Edit.undoCopyObjectListHead};
    WireListNode *const wireHeads[] = {Clipboard.copyWireListHead, Edit.undoCopyWireListHead};
    TakeLibraryAgain(objHeads, wireHeads, 2);
}
