// Selection lists: the three lists of selected devices, wires and text
// fields, their first items and their freeing.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;
struct WireListNode;

// One node of a selection list; the lists are null-terminated, no sentinel.
// An item is in its list exactly when its selected flag (0x1) is set.
struct SelNode {
    void *item;
    SelNode *next;
};

// What is selected: the three lists, the rubber band, the selected pin of a
// macro symbol, the keyboard device that takes typed keys and the times of
// the last clicks.
struct SelectionState {
    SelNode *selObjectList = nullptr, *selWireList = nullptr, *selTextList = nullptr;
    RECT selectRect = {}; // the last rubber band, world units
    // The selected pin of a macro symbol and its device, set together by
    // SetSelectedPin only.
    ObjListNode *selPinObjPtr = nullptr; // device of the selected macro pin; null when none
    int16_t selPinNum = 0;               // the selected pin 1..64; 0 when none
    // The keyboard device that takes typed keys; its key caps show selected.
    ObjListNode *KeyNodePtr = nullptr;
    // Message times of the last single clicks on a device, a pin, a wire, a
    // text field and a device label, for double-clicks.
    DWORD deviceClickTime = 0, pinClickTime = 0, wireClickTime = 0, textClickTime = 0;
    DWORD lastLabelClick = 0;
};
extern SelectionState Selection;

// Selects a pin of a macro symbol's device; no device or pin 0 selects none
// (both cleared), so a pin never stays without its device.
void SetSelectedPin(ObjListNode *device, int16_t pin);

// The first selected device or wire, or null.
inline ObjListNode *FirstSelectedDevice()
{
    return Selection.selObjectList ? static_cast<ObjListNode *>(Selection.selObjectList->item)
                                   : nullptr;
}
inline WireListNode *FirstSelectedWire()
{
    return Selection.selWireList ? static_cast<WireListNode *>(Selection.selWireList->item)
                                 : nullptr;
}

// Frees every node; with clearFlags each item's selected flag is cleared.
void PurgeSelObjectList(bool clearFlags);
void PurgeSelWireList(bool clearFlags);
void PurgeSelTextList(bool clearFlags);
// Frees the nodes from *from to the end of the device or wire selection
// list (from points at a next field of the list or at its head) and clears
// their items' selected flags: what a selection added is taken back.
void PurgeSelObjectsFrom(SelNode **from);
void PurgeSelWiresFrom(SelNode **from);
