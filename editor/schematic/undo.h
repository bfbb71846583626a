// One-level undo: the pending undo state and its menu text, the commit that
// every edit makes first, the Undo/Redo command and what a state keeps.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;
struct WireListNode;
struct TextNode;
struct UndoMoveDevice;
struct UndoMoveWire;
struct UndoMoveText;

// The values of undoStatus.
enum UndoState : int16_t {
    usCut = 8,       // a Cut is pending
    usCutUndone = 9, // the Cut was undone
    usCopy = 10,
    usCopyUndone = 11,
    usPaste = 12,
    usPasteUndone = 13,
    usDelete = 14,
    usDeleteUndone = 15,
    usMove = 16,
    usMoveUndone = 17,
    usNothing = 18, // nothing to undo
};

// What the Edit menu's Undo keeps: the pending undo state and the clipboard
// copy lists as they were before the pending Cut or Copy.
struct EditState {
    int16_t undoStatus = usNothing;

    // The clipboard copy lists as they were before the pending Cut or Copy.
    ObjListNode *undoCopyObjectListHead = nullptr;
    WireListNode *undoCopyWireListHead = nullptr;
    TextNode *undoCopyTextListHead = nullptr;

    // Saved positions of the pending move, each list newest first.
    UndoMoveDevice *undoMoveObjects = nullptr;
    UndoMoveWire *undoMoveWires = nullptr;
    UndoMoveText *undoMoveTexts = nullptr;
};
extern EditState Edit;

// Sets the state to nothing and allocates the saved clipboard heads; an
// error text naming the head that could not be allocated, or null.
const char *InitializeUndoVars();
// Empties and frees what InitializeUndoVars made (shutdown).
void freeUndoVars();

// Commits the pending state and enters the new one (usNothing: commit only).
void ChangeUndo(int state);
// The Undo/Redo command.
void UndoCmd();
// Gives the Edit menu's Undo item the text of a state.
void SetUndoMenuItem(int state);

// Saved positions of a move; each returns an error text, or null.
const char *BuildUndoMoveObjectList(ObjListNode *device);
// With a device: every wire attached to it; without: the wire, the wires its
// ends lie on and the wires whose ends lie on it.
void BuildUndoMoveWireList(WireListNode *wire, ObjListNode *device);
const char *AddToUndoMoveWireList(WireListNode *wire);
const char *BuildUndoMoveTextList(TextNode *text);
// Exchanges the saved and the present positions (undo and redo alike).
void DoUndoMove();
void ClearUndoLists();

// For every item of the circuit lists that has the from bit: clears it and
// sets the to bit (0: none).
void ChangeFlagInAllListNodes(int16_t from, int16_t to);
// Frees every deleted item for good.
void RemoveDeletedNodes();

// Saves the clipboard copy lists into the undo copy lists.
void CreateUndoCopyLists();
// Exchanges the clipboard copy lists with the saved ones.
void ExecuteUndoCopy();

// Drops every saved position that names an item about to be freed.
void ForgetUndoReferences(ObjListNode *device);
void ForgetUndoWire(WireListNode *wire);
// Whether a saved position names the text field.
bool UndoMoveHoldsText(const TextNode *text);
