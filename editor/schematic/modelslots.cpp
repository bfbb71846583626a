// The sheet's entries in the data model's hook table: device bounds, the
// circuit window, undo, text editing, the selection and the library records.
#include "schematic/modelslots.h"

#include "model/hooks.h"
#include "schematic/clipboard.h"
#include "schematic/devdraw.h"
#include "schematic/devgeom.h"
#include "schematic/macropins.h"
#include "schematic/pinmove.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"
#include "schematic/undo.h"

namespace {

void setCircuitTitle(const char *title)
{
    // Without a circuit window the title is dropped; nothing here keeps it for a window that opens
    // later.
    if (HWND w = CircuitWindow()) SetWindowText(w, title);
}
void objectRect(ObjListNode *device, int x, int y, RECT *rect)
{
    // The slot has no counterpart for the last argument, so callers from the data model always get
    // the false variant.
    DetermineObjectsRect(device, x, y, rect, false);
}
void changeUndo()
{
    ChangeUndo(usNothing);
}
void deselectAllLists()
{
    PurgeSelObjectList(true);
    PurgeSelWireList(true);
    PurgeSelTextList(true);
}
void movePinEnds(ObjListNode *objs, WireListNode *wires)
{
    MovePinEnds(objs, wires);
}
void clearSelectedPin()
{
    // Clears the record of the selected pin without the redraw through its device that DeselectPin
    // makes first, so this function asks for no drawing of the pin.
    SetSelectedPin(nullptr, 0);
    Selection.KeyNodePtr = nullptr;
    SheetHooks.digital.forgetDevice(nullptr);
}

} // namespace

void SheetInstallModelHooks()
{
    // These are plain assignments: none of the functions runs here, and a second call would store
    // the same pointers again. Wrappers stand in where a fixed argument, a guard or several calls
    // are needed.
    ModelHooks.sheet.circuitWindow = CircuitWindow;
    ModelHooks.sheet.setCircuitTitle = setCircuitTitle;
    ModelHooks.sheet.repaintCircuit = InvalidateCircuitWindow;
    ModelHooks.sheet.objectRect = objectRect;
    ModelHooks.sheet.changeUndo = changeUndo;
    ModelHooks.sheet.endTextEdit = EndTextEdit;
    ModelHooks.sheet.deselectActiveItems = DeselectActiveItems;
    ModelHooks.sheet.deselectAllLists = deselectAllLists;
    ModelHooks.sheet.clearSelectedPin = clearSelectedPin;
    ModelHooks.sheet.reflowText = ReflowText;
    ModelHooks.sheet.movePinEnds = movePinEnds;
    ModelHooks.sheet.libraryChanging = LibraryChanging;
    ModelHooks.sheet.libraryChanged = LibraryChanged;
}
