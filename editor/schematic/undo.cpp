// One-level undo: the pending undo state and its menu text, the commit that
// every edit makes first, the Undo/Redo command and what a state keeps.
#include "schematic/undo.h"

#include "model/fileio.h"
#include "model/hooks.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/copypaste.h"
#include "schematic/schematic.h"
#include "schematic/sheet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

// Keeps one pending edit that can be undone and redone again and again until the next edit makes
// it final. Deleted items stay in the circuit's lists flagged ifDeleted, and undoing flips them to
// ifRestored and back; moves and clipboard contents are undone by exchanging saved values with
// live ones. ChangeUndo commits the former state and then records the new one, so an edit calls it
// before it flags items or saves positions. UndoCmd switches the state to its counterpart without
// committing, which keeps the other side available. Edit holds the state, the saved positions and
// the saved clipboard lists.
EditState Edit;

// Saved positions of the pending move, each list newest first.
struct UndoMoveDevice {
    // Points into the circuit without owning the device, so the entry has to go before the device
    // is freed.
    ObjListNode *device;
    int16_t x, y;
    UndoMoveDevice *next;
};
struct UndoMoveWire {
    WireListNode *wire;
    // Owned by the entry: a separate copy of the corner list, freed with the entry by dropEntries.
    // After an undo it is the list the wire had after the move.
    XYPair *vertices;
    UndoMoveWire *next;
};
struct UndoMoveText {
    TextNode *text;
    RECT editBox, textBox;
    UndoMoveText *next;
};

namespace {

// The text names what the next command will do, so an undone state reads Redo. A state without a
// case of its own gives plain Undo.
const char *menuText(int state)
{
    switch (state) {
    case usCut: return "Undo Cut";
    case usCutUndone: return "Redo Cut";
    case usCopy: return "Undo Copy";
    case usCopyUndone: return "Redo Copy";
    case usPaste: return "Undo Paste";
    case usPasteUndone: return "Redo Paste";
    case usDelete: return "Undo Delete";
    case usDeleteUndone: return "Redo Delete";
    case usMove: return "Undo Move";
    case usMoveUndone: return "Redo Move";
    default: return "Undo";
    }
}

void repaint()
{
    // Sent rather than invalidated, so the window procedure runs before this returns, even when no
    // part of the window is marked for painting.
    if (Sheet.IsMainWnd) SendMessage(Sheet.MainWnd, WM_PAINT, 0, 0);
}

// Keeps the macro under definition in step with the flags of its device.
void followDefiningMacro(ObjListNode *d, int16_t to)
{
    // Deleting the device of the macro under definition leaves no macro to name the file after.
    // The ifDefiningMacro flag on the device is not touched here, and the restoring branch relies
    // on it to find the macro again.
    if (to == ifDeleted && d == Circuit.MacroObjListPtr) {
        Circuit.MacroObjListPtr = nullptr;
        SetReplyPath(&Files.FileName, "UNTITLED.CIR");
        UpdateCircuitTitle();
    } else if (to == ifRestored && (d->flags & ifDefiningMacro)) {
        Circuit.MacroObjListPtr = d;
        SetReplyPath(&Files.FileName, d->name);
        UpdateCircuitTitle();
    }
}

// Exchanges one flag for another; to is set only when ClearFlag returns true. With to 0 the flag
// is just cleared, which is how a commit turns restored items into ordinary ones.
void moveFlag(int16_t *flags, int16_t from, int16_t to)
{
    if (ClearFlag(flags, from) && to) SetFlag(flags, to);
}

void ChangeFlagInObjectListNodes(int16_t from, int16_t to, ObjListNode *head)
{
    for (ObjListNode *d = head->next; d != head; d = d->next) {
        // Skipping devices without the flag keeps followDefiningMacro from renaming the file for a
        // device whose state does not change.
        if (!(d->flags & from)) continue;
        followDefiningMacro(d, to);
        moveFlag(&d->flags, from, to);
    }
}

void ChangeFlagInWireListNodes(int16_t from, int16_t to, WireListNode *head)
{
    for (WireListNode *w = head->next; w != head; w = w->next)
        moveFlag(&w->flags, from, to);
}

void ChangeFlagInTextListNodes(int16_t from, int16_t to, TextNode *head)
{
    for (TextNode *t = head->next; t != head; t = t->next)
        moveFlag(&t->flags, from, to);
}

void RemoveDeletedObjectNodes(ObjListNode *head)
{
    // Disposing of a macro device also takes the internal parts that
    // follow it, never the device before it.
    for (ObjListNode *prev = head; prev->next != head;) {
        // Read afresh from prev each round, because one disposal can take several nodes and a
        // saved next pointer could be among them. prev advances only past a device that stays.
        ObjListNode *d = prev->next;
        if (d->flags & ifDeleted)
            DisconnectDevice(true, d);
        else
            prev = d;
    }
}

void RemoveDeletedWireNodes(WireListNode *head)
{
    for (WireListNode *prev = head; prev->next != head;) {
        WireListNode *w = prev->next;
        if (w->flags & ifDeleted) {
            DisconnectWires(w);
            // Must come before the wire is freed: DoUndoMove writes through the wire pointer of
            // every entry.
            ForgetUndoWire(w);
            DisposeOfWireListNode(w);
        } else {
            prev = w;
        }
    }
}

void RemoveDeletedTextNodes(TextNode *head)
{
    for (TextNode *prev = head; prev->next != head;) {
        TextNode *t = prev->next;
        if (t->flags & ifDeleted)
            DeleteTextFromList(t);
        else
            prev = t;
    }
}

// Drops the entries a test picks out.
template <typename Entry, typename Pick> void dropEntries(Entry **list, Pick pick)
{
    // link is the address of the pointer that leads to the current entry, so the first entry is
    // unlinked the same way as a later one. After a drop link stays put, as it already leads to
    // the next entry.
    for (Entry **link = list; *link;) {
        Entry *e = *link;
        if (pick(e)) {
            *link = e->next;
            // Only wire entries own further memory. The compile-time test is needed because the
            // other entry types have no vertices member.
            if constexpr (std::is_same_v<Entry, UndoMoveWire>) DisposeOfXYList(e->vertices);
            std::free(e);
        } else {
            link = &e->next;
        }
    }
}

template <typename Entry> void freeEntries(Entry **list)
{
    dropEntries(list, [](Entry *) { return true; });
}

bool wireRecorded(const WireListNode *wire)
{
    for (UndoMoveWire *e = Edit.undoMoveWires; e; e = e->next)
        if (e->wire == wire) return true;
    return false;
}

// Makes the given state final. After a cut, a delete or an undone paste the flagged items are
// really disposed of; after a paste, an undone cut or an undone delete the items stay and lose
// ifRestored, so that a later undo does not take them along. It leaves undoStatus for the caller
// to set.
void commit(int state)
{
    switch (state) {
    case usCut:
    case usPasteUndone:
    case usDelete: RemoveDeletedNodes(); break;
    case usCutUndone:
    case usPaste:
    case usDeleteUndone: ChangeFlagInAllListNodes(ifRestored, 0); break;
    case usCopy:
    case usCopyUndone:
        ClearLists(Edit.undoCopyWireListHead, Edit.undoCopyObjectListHead,
                   Edit.undoCopyTextListHead);
        break;
    case usMove:
    case usMoveUndone: ClearUndoLists(); break;
    default: break;
    }
}

} // namespace

/* ---------------------------------------------------------------------------
 * State
 * ------------------------------------------------------------------------- */

const char *InitializeUndoVars()
{
    // Returns null on success, else a text naming the allocation that failed. Heads that already
    // exist are kept, so a repeated call allocates only what is lacking.
    Edit.undoStatus = usNothing;
    if (!Edit.undoCopyObjectListHead && !(Edit.undoCopyObjectListHead = NewObjHead()))
        return "malloc undoCopyObjectListHead";
    if (!Edit.undoCopyTextListHead && !(Edit.undoCopyTextListHead = NewTextHead()))
        return "malloc undoCopyTextListHead";
    if (!Edit.undoCopyWireListHead && !(Edit.undoCopyWireListHead = NewWireHead()))
        return "malloc undoCopyWireListHead";
    return nullptr;
}

void freeUndoVars()
{
    ClearUndoLists();
    DisposeOfLists(&Edit.undoCopyObjectListHead, &Edit.undoCopyWireListHead,
                   &Edit.undoCopyTextListHead);
    // With no state pending, a later commit does not touch the lists just disposed of.
    Edit.undoStatus = usNothing;
}

// Call it before the edit does its work. With a delete pending, items flagged ifDeleted beforehand
// would be disposed of by the commit, and with a move pending, positions saved beforehand would be
// cleared.
void ChangeUndo(int state)
{
    // The commit walks these lists without testing their heads for null.
    if (!Circuit.ObjListHead || !Circuit.WireListHead || !Circuit.TextListHead) return;
    commit(Edit.undoStatus);
    // Saves the clipboard as it stands now, so a cut or copy must fill it afterwards. It follows
    // the commit because committing an earlier copy clears the same saved lists.
    if (state == usCut || state == usCopy) CreateUndoCopyLists();
    Edit.undoStatus = static_cast<int16_t>(state);
    SetUndoMenuItem(state);
}

void SetUndoMenuItem(int state)
{
    HWND frame = ModelFrameWindow();
    HMENU menu = frame ? GetMenu(frame) : nullptr;
    if (!menu) return;
    // The longest text, "Undo Delete", a tab and "Ctrl+Z", takes 18 characters and the terminating
    // null.
    char text[32];
    std::snprintf(text, sizeof text, "%s\tCtrl+Z", menuText(state));
    // The first cmdUndo finds the item, the second is its new command id; passing the same one
    // keeps the item working and findable next time.
    ModifyMenu(menu, cmdUndo, MF_BYCOMMAND | MF_STRING, cmdUndo, text);
}

void UndoCmd()
{
    UndoTyping();
    int next = Edit.undoStatus;
    bool paint = true;
    switch (Edit.undoStatus) {
    case usCut:
        // A cut changed both the circuit and the clipboard, so both go back: the items return and
        // the saved clipboard changes places with the cut's.
        ChangeFlagInAllListNodes(ifDeleted, ifRestored);
        ExecuteUndoCopy();
        next = usCutUndone;
        break;
    case usCutUndone:
        ChangeFlagInAllListNodes(ifRestored, ifDeleted);
        ExecuteUndoCopy();
        next = usCut;
        break;
    case usCopy:
    case usCopyUndone:
        ExecuteUndoCopy();
        next = Edit.undoStatus == usCopy ? usCopyUndone : usCopy;
        // Only the clipboard changed, so the sheet needs no painting.
        paint = false;
        break;
    case usPaste:
    case usDeleteUndone:
        ChangeFlagInAllListNodes(ifRestored, ifDeleted);
        // Tells the two cases apart by number: this holds as long as usPasteUndone directly
        // follows usPaste. An undone delete that is redone becomes usDelete again.
        next = Edit.undoStatus + 1 == usPasteUndone ? usPasteUndone : usDelete;
        break;
    case usPasteUndone:
    case usDelete:
        ChangeFlagInAllListNodes(ifDeleted, ifRestored);
        next = Edit.undoStatus == usPasteUndone ? usPaste : usDeleteUndone;
        break;
    case usMove:
    case usMoveUndone:
        DoUndoMove();
        next = Edit.undoStatus == usMove ? usMoveUndone : usMove;
        break;
    default: paint = false; break;
    }
    // Set directly, not through ChangeUndo, whose commit would dispose of the very items and
    // positions the opposite command needs.
    Edit.undoStatus = static_cast<int16_t>(next);
    // What is worked out from the circuit (the analog results' standing) is
    // worked out again, though an undo counts no change to save.
    IndicateEdit();
    if (paint) repaint();
    SetUndoMenuItem(Edit.undoStatus);
    ModelHooks.digital.updateWaveWindow();
}

/* ---------------------------------------------------------------------------
 * Saved positions
 * ------------------------------------------------------------------------- */

const char *BuildUndoMoveObjectList(ObjListNode *device)
{
    // Call it before the device moves, once per device. Like the other recording functions it
    // returns null on success or a text naming the failed allocation.
    auto *e = static_cast<UndoMoveDevice *>(SheetCalloc(1, sizeof(UndoMoveDevice)));
    if (!e) return "calloc tempObjPtr";
    e->device = device;
    e->x = device->x;
    e->y = device->y;
    e->next = Edit.undoMoveObjects;
    Edit.undoMoveObjects = e;
    return nullptr;
}

// Saves a copy of the wire's corners before they change. A null wire counts as success, so callers
// can pass startWire and endWire unchecked.
const char *AddToUndoMoveWireList(WireListNode *wire)
{
    // A wire is saved once: a second entry would exchange it back.
    if (!wire || wireRecorded(wire)) return nullptr;
    auto *e = static_cast<UndoMoveWire *>(SheetCalloc(1, sizeof(UndoMoveWire)));
    if (!e) return "malloc newWirePtr";
    // A temporary node that only receives the copied corners; the entry takes over the list, and
    // nothing else of the node is used.
    WireListNode copy{};
    if (!CopyXYList(wire, &copy, 0, 0)) {
        std::free(e);
        return "malloc newWirePtr";
    }
    e->wire = wire;
    e->vertices = copy.vertices;
    e->next = Edit.undoMoveWires;
    Edit.undoMoveWires = e;
    return nullptr;
}

// Records the wires a drag will change. A given device takes precedence over the wire: all wires
// attached to it are saved. Otherwise the wire itself, the wires it ends on and those ending on it
// are saved. Failure is reported here, not returned, and entries made before it stay in the list.
void BuildUndoMoveWireList(WireListNode *wire, ObjListNode *device)
{
    const char *err = nullptr;
    if (device) {
        for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead && !err;
             w = w->next)
            if (w->startDev == device || w->endDev == device) err = AddToUndoMoveWireList(w);
    } else if (wire) {
        err = AddToUndoMoveWireList(wire);
        if (!err) err = AddToUndoMoveWireList(wire->startWire);
        if (!err) err = AddToUndoMoveWireList(wire->endWire);
        // The wires whose ends lie on it are carried along by the drag.
        for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead && !err;
             w = w->next)
            if (w->startWire == wire || w->endWire == wire) err = AddToUndoMoveWireList(w);
    }
    if (err) SheetOutOfMemory();
}

const char *BuildUndoMoveTextList(TextNode *text)
{
    auto *e = static_cast<UndoMoveText *>(SheetCalloc(1, sizeof(UndoMoveText)));
    if (!e) return "malloc tempTextPtr";
    e->text = text;
    e->editBox = text->editBox;
    e->textBox = text->textBox;
    e->next = Edit.undoMoveTexts;
    Edit.undoMoveTexts = e;
    return nullptr;
}

// Exchanges saved and present positions, so the same call undoes and redoes. For a device moved
// from x 100 to 140 the entry holds 100; the first call puts the device at 100 and 140 in the
// entry, the second reverses that. Wires swap whole corner lists, and ownership goes with the
// pointers.
void DoUndoMove()
{
    for (UndoMoveWire *e = Edit.undoMoveWires; e; e = e->next)
        std::swap(e->vertices, e->wire->vertices);
    for (UndoMoveDevice *e = Edit.undoMoveObjects; e; e = e->next) {
        std::swap(e->x, e->device->x);
        std::swap(e->y, e->device->y);
    }
    for (UndoMoveText *e = Edit.undoMoveTexts; e; e = e->next) {
        std::swap(e->editBox, e->text->editBox);
        std::swap(e->textBox, e->text->textBox);
    }
}

void ClearUndoLists()
{
    freeEntries(&Edit.undoMoveWires);
    freeEntries(&Edit.undoMoveObjects);
    freeEntries(&Edit.undoMoveTexts);
}

// Drops the entries of a device without moving it back, so that no entry points to it once it is
// gone.
void ForgetUndoReferences(ObjListNode *device)
{
    dropEntries(&Edit.undoMoveObjects, [&](UndoMoveDevice *e) { return e->device == device; });
}

void ForgetUndoWire(WireListNode *wire)
{
    dropEntries(&Edit.undoMoveWires, [&](UndoMoveWire *e) { return e->wire == wire; });
}

// Tells whether a pending move still points to the field, which DoUndoMove would then write to.
bool UndoMoveHoldsText(const TextNode *text)
{
    for (UndoMoveText *e = Edit.undoMoveTexts; e; e = e->next)
        if (e->text == text) return true;
    return false;
}

/* ---------------------------------------------------------------------------
 * Flags and deleted items
 * ------------------------------------------------------------------------- */

void ChangeFlagInAllListNodes(int16_t from, int16_t to)
{
    ChangeFlagInObjectListNodes(from, to, Circuit.ObjListHead);
    ChangeFlagInWireListNodes(from, to, Circuit.WireListHead);
    ChangeFlagInTextListNodes(from, to, Circuit.TextListHead);
}

void RemoveDeletedNodes()
{
    // The insides of a macro go with their macro device, not one by one.
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->level == -1) ClearFlag(&d->flags, ifDeleted);
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        if (w->level == -1) ClearFlag(&w->flags, ifDeleted);
    for (TextNode *t = Circuit.TextListHead->next; t != Circuit.TextListHead; t = t->next)
        if (t->level == -1) ClearFlag(&t->flags, ifDeleted);
    // Runs after all three lists have lost the flags of their level -1 items, so the passes
    // dispose only of items flagged in their own right.
    RemoveDeletedObjectNodes(Circuit.ObjListHead);
    RemoveDeletedWireNodes(Circuit.WireListHead);
    RemoveDeletedTextNodes(Circuit.TextListHead);
}

/* ---------------------------------------------------------------------------
 * Saved clipboard lists
 * ------------------------------------------------------------------------- */

void CreateUndoCopyLists()
{
    ClearLists(Edit.undoCopyWireListHead, Edit.undoCopyObjectListHead, Edit.undoCopyTextListHead);
    // The copies lie where the originals do.
    WireListNode *wires = DuplicateWireList(Clipboard.copyWireListHead, 0, 0, View.XOffset,
                                            View.YOffset, false, false);
    ObjListNode *devices = wires ? DuplicateObjectList(Clipboard.copyObjectListHead, 0, 0,
                                                       View.XOffset, View.YOffset, false, false)
                                 : nullptr;
    if (wires && devices) {
        ConnectWiresToWires(wires);
        ConnectWiresToObjects(wires);
    }
    // The duplicating leaves links to the copies in the originals, used to join the new wires to
    // the new devices. They are cleared on failure too, so none outlives the copies.
    NilCopyObjectClonePtrs(Clipboard.copyObjectListHead);
    NilCopyWireClonePtrs(Clipboard.copyWireListHead);
    // In this branch devices is null in either case, so the wires are all there may be to dispose
    // of.
    if (!wires || !devices) {
        // Nothing half made is kept: the saved lists stay empty.
        DisposeOfList(wires);
        SheetOutOfMemory();
        return;
    }
    // ClearLists emptied the old lists above, so just their head nodes are left to free. The
    // duplicates bring their own heads, while the texts are copied into the existing one.
    std::free(Edit.undoCopyWireListHead);
    std::free(Edit.undoCopyObjectListHead);
    Edit.undoCopyWireListHead = wires;
    Edit.undoCopyObjectListHead = devices;
    CopyTextList(Clipboard.copyTextListHead, Edit.undoCopyTextListHead);
}

// Exchanges the list heads, so no item is copied and nothing can fail. A second call restores the
// former clipboard, which makes it serve both undo and redo.
void ExecuteUndoCopy()
{
    std::swap(Clipboard.copyObjectListHead, Edit.undoCopyObjectListHead);
    std::swap(Clipboard.copyWireListHead, Edit.undoCopyWireListHead);
    std::swap(Clipboard.copyTextListHead, Edit.undoCopyTextListHead);
}
