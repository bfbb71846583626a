// Selection lists: the three lists of selected devices, wires and text
// fields, their first items and their freeing.
#include "schematic/sellist.h"

#include "model/records.h"
#include "model/shared.h"

#include <cstdlib>

// Holds the selection record and frees its lists through one template, purge, which takes the
// address of a link rather than a node: given a list's head it empties the list, given a next
// field it cuts the list there and keeps the nodes before it.
SelectionState Selection;

namespace {

template <typename Item> void purge(SelNode **list, bool clearFlags)
{
    while (SelNode *n = *list) {
        *list = n->next;
        // Without clearFlags the item is not touched, so nodes can be freed even when their items
        // are already gone.
        if (clearFlags) ClearFlag(&static_cast<Item *>(n->item)->flags, ifSelected);
        std::free(n);
    }
}

} // namespace

void SetSelectedPin(ObjListNode *device, int16_t pin)
{
    if (!device || pin == 0) {
        device = nullptr;
        pin = 0;
    }
    Selection.selPinObjPtr = device;
    Selection.selPinNum = pin;
}

void PurgeSelObjectList(bool clearFlags)
{
    purge<ObjListNode>(&Selection.selObjectList, clearFlags);
}

void PurgeSelWireList(bool clearFlags)
{
    purge<WireListNode>(&Selection.selWireList, clearFlags);
}

void PurgeSelTextList(bool clearFlags)
{
    purge<TextNode>(&Selection.selTextList, clearFlags);
}

void PurgeSelObjectsFrom(SelNode **from)
{
    purge<ObjListNode>(from, true);
}

void PurgeSelWiresFrom(SelNode **from)
{
    purge<WireListNode>(from, true);
}
