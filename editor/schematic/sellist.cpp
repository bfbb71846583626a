// Selection lists: the three lists of selected devices, wires and text
// fields, their first items and their freeing.
#include "schematic/sellist.h"

#include "model/records.h"
#include "model/shared.h"

#include <cstdlib>

SelNode *selObjectList, *selWireList, *selTextList;

namespace {

template <typename Item> void purge(SelNode **list, bool clearFlags)
{
    while (SelNode *n = *list) {
        *list = n->next;
        if (clearFlags) ClearFlag(&static_cast<Item *>(n->item)->flags, ifSelected);
        std::free(n);
    }
}

} // namespace

void PurgeSelObjectList(bool clearFlags)
{
    purge<ObjListNode>(&selObjectList, clearFlags);
}

void PurgeSelWireList(bool clearFlags)
{
    purge<WireListNode>(&selWireList, clearFlags);
}

void PurgeSelTextList(bool clearFlags)
{
    purge<TextNode>(&selTextList, clearFlags);
}
