// Deleting devices, wires, text fields and macro pins: the Delete command and
// tool. A deleted item is erased, flagged, and freed when undo commits it.
#include "schematic/deleting.h"

#include "model/fileio.h"
#include "model/hooks.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/hittest.h"
#include "schematic/macropins.h"
#include "schematic/schematic.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"
#include "schematic/tracking.h"
#include "schematic/undo.h"
#include "schematic/wiredraw.h"

namespace {

// Draws the device once more in dmErase mode at its sheet position less the view offset. With no
// DC nothing is painted, and the callers still flag the device as deleted.
void erase(HDC dc, ObjListNode *d)
{
    if (dc) DrawObj(dc, d->lib, d, d->x - View.XOffset, d->y - View.YOffset, dmErase);
}

// Deleting the macro under definition ends its editing until undone.
void leaveDefiningMacro(ObjListNode *d)
{
    // The flag goes on the device while the circuit still knows it as the macro being defined. The
    // pointer is cleared next, so the title update no longer finds a macro under definition.
    SetFlag(&d->flags, ifDefiningMacro);
    Circuit.MacroObjListPtr = nullptr;
    SetReplyPath(&Files.FileName, "UNTITLED.CIR");
    UpdateCircuitTitle();
}

void stop()
{
    ModelHooks.digital.setSimVarsToStopped();
}

// The last entry of a pin table.
constexpr int kLastPin = kPins - 1;

// A wire end at a deleted pin goes; later pins move down by one.
void dropOrRenumber(WireListNode *w, int16_t *pin, int16_t n, HDC dc)
{
    // Called once for each wire end, with pin pointing at that end's number. When pin 5 is
    // deleted, a wire at 5 goes, one at 7 becomes 6 and one at 3 stays.
    if (*pin == n)
        DeleteWire(dc, w);
    else if (*pin > n)
        (*pin)--;
}

} // namespace

/* ---------------------------------------------------------------------------
 * Commands
 * ------------------------------------------------------------------------- */

void DeleteCmd()
{
    bool items = Selection.selTextList || Selection.selWireList || Selection.selObjectList;
    if (!items && Selection.selPinNum == 0) return;
    stop();
    // The undo state changes before any item is flagged. A pin alone skips this, because DeletePin
    // sets the undo state itself.
    if (items) ChangeUndo(usDelete);
    DeleteFields();
    DeleteWires();
    DeleteObjects();
    // selPinNum is read again here and not remembered from the top, since DeleteObjects can drop
    // the pin selection through ClearDevicePointers when the pin's device is deleted.
    if (Selection.selPinNum != 0) DeletePin(Selection.selPinNum, Selection.selPinObjPtr);
    RefreshIfAuto();
    SheetHooks.app.setOpenDim();
}

void DeleteToolClick()
{
    View.shiftClick = FALSE;
    DeselectActiveItems();
    if (!Sheet.IsMainWnd) return;
    POINT p;
    GetMouse(Sheet.MainWnd, &p);
    // WireAtXY takes its point by address, so it gets copies. ObjectAtXY below tests the original
    // pointer position.
    int x = p.x, y = p.y;
    int16_t node;
    WireListNode *wire;
    ObjListNode *device;
    TextNode *text = TextAtPoint(p);
    // TextAtPoint answers with the list head when no field is hit. Text is tried first, then
    // wires, then devices, so a field lying over a device is the one deleted.
    if (text != Circuit.TextListHead) {
        ChangeUndo(usDelete);
        DeleteText(text);
    } else if (WireAtXY(&x, &y, kHitTolerance, kHitTolerance, kPlainTest, 0, &wire, &node)) {
        ChangeUndo(usDelete);
        DoDeleteWire(wire);
        stop();
    } else if (ObjectAtXY(p.x, p.y, &device)) {
        if (Selection.KeyNodePtr == device) Selection.KeyNodePtr = nullptr;
        ChangeUndo(usDelete);
        DeleteObj(device);
        stop();
        SheetHooks.app.setOpenDim();
    } else {
        return;
    }
    RefreshIfAuto();
}

/* ---------------------------------------------------------------------------
 * Devices
 * ------------------------------------------------------------------------- */

void DeleteObj(ObjListNode *device)
{
    // Level -1 marks the inside of a macro, which is not drawn on the sheet. A device already
    // flagged is not erased a second time, which could damage whatever is drawn there now.
    if (device->level != -1 && !(device->flags & ifDeleted)) {
        HDC dc = CircuitDC();
        erase(dc, device);
        ReleaseCircuitDC(dc);
        ClearFlag(&device->flags, ifSelected);
        if (device == Circuit.MacroObjListPtr) leaveDefiningMacro(device);
    }
    // Only the flag is set. The record stays in the list and wires keep their links to it;
    // DisconnectDevice is what cuts those links and frees the record.
    SetFlag(&device->flags, ifDeleted);
    ClearDevicePointers(device);
    if (device->type == dtScope) ModelHooks.digital.updateWaveWindow();
    IndicateChange();
}

void DeleteObjects()
{
    if (!Selection.selObjectList) return;
    IndicateChange();
    HDC dc = CircuitDC();
    // Remembers whether a scope was among the devices, so the wave window is updated once after
    // the loop, when all the flags are set.
    bool scope = false;
    for (SelNode *n = Selection.selObjectList; n; n = n->next) {
        auto *d = static_cast<ObjListNode *>(n->item);
        if (d->level != -1 && !(d->flags & ifDeleted)) erase(dc, d);
        ClearFlag(&d->flags, ifSelected);
        SetFlag(&d->flags, ifDeleted);
        ClearDevicePointers(d);
        scope = scope || d->type == dtScope;
    }
    ReleaseCircuitDC(dc);
    // The selection nodes are purged only after the loop, which is still walking them.
    PurgeSelObjectList(false);
    if (Circuit.MacroObjListPtr && (Circuit.MacroObjListPtr->flags & ifDeleted))
        leaveDefiningMacro(Circuit.MacroObjListPtr);
    if (scope) ModelHooks.digital.updateWaveWindow();
}

void DisconnectDevice(bool dispose, ObjListNode *device)
{
    // The list is circular with a sentinel head, so the walk ends on reaching the head again. Both
    // ends are tested, as one wire may start and end at the same device.
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (w->level == -1) continue;
        if (w->startDev == device) {
            w->startDev = nullptr;
            w->startPin = 0;
        }
        if (w->endDev == device) {
            w->endDev = nullptr;
            w->endPin = 0;
        }
    }
    if (!dispose) return;
    // The insides of a macro follow it and go with it.
    for (ObjListNode *d = device; d != Circuit.ObjListHead; d = d->next) {
        // The walk stops at the first device that is not an inside of this macro. For a macro
        // numbered 3 followed by two level -1 devices numbered 3, three devices lose their
        // references; for a plain device, only itself.
        if (d != device &&
            (d->level != -1 || d->macroNumber != device->macroNumber || !IsMacroType(device->type)))
            break;
        ClearDevicePointers(d);
        ForgetUndoReferences(d);
    }
    DisposeOfObjListNode(device);
}

void ClearDevicePointers(ObjListNode *device)
{
    if (Selection.KeyNodePtr == device) Selection.KeyNodePtr = nullptr;
    if (Selection.selPinObjPtr == device) SetSelectedPin(nullptr, 0);
    SheetHooks.digital.forgetDevice(device);
}

/* ---------------------------------------------------------------------------
 * Wires
 * ------------------------------------------------------------------------- */

void DeleteWire(HDC dc, WireListNode *wire)
{
    // A missing DC skips only the painting; the wire is flagged either way. It stays in the list,
    // so code walking the wires must test ifDeleted.
    if (dc && wire->level != -1 && !(wire->flags & ifDeleted)) DrawWire(dc, wire, dmErase, 0, 0);
    ClearFlag(&wire->flags, ifSelected);
    SetFlag(&wire->flags, ifDeleted);
    IndicateChange();
}

void DeleteWires()
{
    if (!Selection.selWireList) return;
    HDC dc = CircuitDC();
    for (SelNode *n = Selection.selWireList; n; n = n->next)
        DeleteWire(dc, static_cast<WireListNode *>(n->item));
    ReleaseCircuitDC(dc);
    PurgeSelWireList(false);
}

void DoDeleteWire(WireListNode *wire)
{
    HDC dc = CircuitDC();
    // The pressed wire is shown selected while the button is held; each way out of this function
    // must repaint or erase it.
    if (dc) DrawWire(dc, wire, dmSelected, 0, 0);
    WireListNode *under = wire;
    int state = 1;
    while (state == 1) {
        int x, y;
        WaitMoveOrButtonUp(Sheet.MainWnd, &state, &x, &y, true);
        int16_t node;
        // The hit test updates under as the pointer moves, so the wire at the release is deleted,
        // not the one pressed. Leaving all wires ends the function at once, even with the button
        // still down.
        if (!WireAtXY(&x, &y, kHitTolerance, kHitTolerance, kPlainTest, 0, &under, &node)) {
            // Off every wire: nothing is deleted.
            if (dc) DrawWire(dc, wire, dmNormal, 0, 0);
            ReleaseCircuitDC(dc);
            return;
        }
    }
    // Pressing on one wire and releasing on another restores the first to normal and deletes the
    // second.
    if (under != wire && dc) DrawWire(dc, wire, dmNormal, 0, 0);
    DeleteWire(dc, under);
    ReleaseCircuitDC(dc);
}

/* ---------------------------------------------------------------------------
 * Text fields
 * ------------------------------------------------------------------------- */

void DeleteText(TextNode *text)
{
    if (HDC dc = CircuitDC()) {
        DrawTextNodeSeparate(dc, text, ciCircuitBkgnd);
        ReleaseCircuitDC(dc);
    }
    SetFlag(&text->flags, ifDeleted);
    IndicateChange();
}

void DeleteFields()
{
    for (SelNode *n = Selection.selTextList; n; n = n->next)
        DeleteText(static_cast<TextNode *>(n->item));
    PurgeSelTextList(true);
}

void DeletePin(int16_t pin, ObjListNode *device)
{
    // The pin table is shifted from this index below, so the number must lie in 1..kLastPin.
    if (!device || !device->lib || pin < 1 || pin > kLastPin) return;
    View.shiftClick = FALSE;
    DeselectActiveItems();
    // The pin is erased while the table still describes it; after the shift this index belongs to
    // the next pin.
    DrawSymbolPin(device, pin, dmErase);
    HDC dc = CircuitDC();
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (w->level == -1 || (w->flags & ifDeleted)) continue;
        if (w->startDev == Circuit.MacroObjListPtr) dropOrRenumber(w, &w->startPin, pin, dc);
        // The flag is tested again because handling the start end may just have deleted this wire.
        if (!(w->flags & ifDeleted) && w->endDev == Circuit.MacroObjListPtr)
            dropOrRenumber(w, &w->endPin, pin, dc);
    }
    ReleaseCircuitDC(dc);
    LibPin *table = device->lib->pinTable;
    // Closes the gap: for pin 5, entry 6 moves to 5, then 7 to 6, up to the last. Stopping before
    // kLastPin keeps table[k + 1] inside the table.
    for (int k = pin; k < kLastPin; k++)
        table[k] = table[k + 1];
    table[kLastPin].direction = 'n';
    SetSelectedPin(nullptr, 0);
    // A pin deletion cannot be undone; it also ends what was pending.
    RemoveDeletedNodes();
    // By now RemoveDeletedNodes has dealt with the wires flagged above. Their old pin numbers no
    // longer match the table, so no undo state may be left that would bring them back.
    ChangeUndo(usNothing);
    IndicateChange();
    ModelHooks.digital.setSimVarsToStopped();
}
