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

bool CutCmd()
{
    if (!selTextList && !selObjectList && !selWireList) return false;
    ModelHooks.digital.setSimVarsToStopped();
    ChangeUndo(usCut);
    ClearLists(copyWireListHead, copyObjectListHead, copyTextListHead);
    DoCopy(picSelection, 0);
    if (selTextList) {
        CopyTextFields(selTextList, copyTextListHead);
        DeleteFields();
        IndicateChange();
    }
    if (selWireList) {
        CopyWires();
        DeleteWires();
    }
    // The copied wires' device links are mapped also when no device is cut.
    CopyObjects();
    DeleteObjects();
    IndicateChange();
    return true;
}

bool CopyCmd()
{
    if (!selTextList && !selObjectList && !selWireList) return false;
    // Copy changes nothing in the circuit, so the pending undo stays. An
    // undo of a cut gives back the copy lists it replaced: from now on those
    // are the lists just copied, which the cut's undo then leaves in place.
    ClearLists(copyWireListHead, copyObjectListHead, copyTextListHead);
    CopyTextFields(selTextList, copyTextListHead);
    CopyWires();
    CopyObjects();
    if (undoStatus == usCut || undoStatus == usCutUndone) CreateUndoCopyLists();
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
            PasteTextFields(copyTextListHead, Circuit.TextListHead, drop, refX, refY);
            if (HDC dc = CircuitDC()) {
                ShowText(dc, false);
                ReleaseCircuitDC(dc);
            }
            PasteWiresAndObjects(copyWireListHead, copyObjectListHead, drop, refX, refY);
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
    LetGoOfLibrary(copyObjectListHead, lib);
    LetGoOfLibrary(undoCopyObjectListHead, lib);
}

void LibraryChanged()
{
    ObjListNode *const objHeads[] = {copyObjectListHead, undoCopyObjectListHead};
    WireListNode *const wireHeads[] = {copyWireListHead, undoCopyWireListHead};
    TakeLibraryAgain(objHeads, wireHeads, 2);
}
