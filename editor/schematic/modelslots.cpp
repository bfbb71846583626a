// The sheet's entries in the data model's hook table: device bounds, node
// numbering, the circuit window, undo, text editing and the selection.
#include "schematic/modelslots.h"

#include "model/hooks.h"
#include "schematic/devdraw.h"
#include "schematic/devgeom.h"
#include "schematic/editing.h"
#include "schematic/nodenum.h"
#include "schematic/pinmove.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

namespace {

HWND circuitWindow()
{
    return Sheet.IsMainWnd ? Sheet.MainWnd : nullptr;
}
void setCircuitTitle(const char *title)
{
    if (HWND w = circuitWindow()) SetWindowText(w, title);
}
void repaintCircuit()
{
    if (HWND w = circuitWindow()) InvalidateRect(w, nullptr, TRUE);
}
void objectRect(ObjListNode *device, int x, int y, RECT *rect)
{
    DetermineObjectsRect(device, x, y, rect, false);
}
void numberNodes()
{
    FillPinToNode();
}
void changeUndo()
{
    ChangeUndo(18);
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
    SetSelectedPin(nullptr, 0);
    Selection.KeyNodePtr = nullptr;
    SheetHooks.digital.forgetDevice(nullptr);
}

} // namespace

void SheetInstallModelHooks()
{
    ModelHooks.sheet.circuitWindow = circuitWindow;
    ModelHooks.sheet.setCircuitTitle = setCircuitTitle;
    ModelHooks.sheet.repaintCircuit = repaintCircuit;
    ModelHooks.sheet.objectRect = objectRect;
    ModelHooks.sheet.fillPinToNode = numberNodes;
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
