// Selection lists: the three lists of selected devices, wires and text
// fields, their first items and their freeing.
#pragma once

struct ObjListNode;
struct WireListNode;

// One node of a selection list; the lists are null-terminated, no sentinel.
// An item is in its list exactly when its selected flag (0x1) is set.
struct SelNode {
    void *item;
    SelNode *next;
};

extern SelNode *selObjectList, *selWireList, *selTextList;

// The first selected device or wire, or null.
inline ObjListNode *FirstSelectedDevice()
{
    return selObjectList ? static_cast<ObjListNode *>(selObjectList->item) : nullptr;
}
inline WireListNode *FirstSelectedWire()
{
    return selWireList ? static_cast<WireListNode *>(selWireList->item) : nullptr;
}

// Frees every node; with clearFlags each item's selected flag is cleared.
void PurgeSelObjectList(bool clearFlags);
void PurgeSelWireList(bool clearFlags);
void PurgeSelTextList(bool clearFlags);
