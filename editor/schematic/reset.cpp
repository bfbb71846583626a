// Start values of the sheet: every record of the sheet put back as the
// program has it before start-up, with the memory the records hold freed.
#include "schematic/reset.h"

#include "schematic/colors.h"
#include "schematic/copypaste.h"
#include "schematic/rotation.h"
#include "schematic/sellist.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"
#include "schematic/undo.h"

void SheetResetState()
{
    // The lists name devices, wires and texts that may be gone: only their
    // own nodes are freed.
    PurgeSelObjectList(false);
    PurgeSelWireList(false);
    PurgeSelTextList(false);
    DisposeOfLists(&Clipboard.copyObjectListHead, &Clipboard.copyWireListHead,
                   &Clipboard.copyTextListHead);
    freeUndoVars();
    Sheet = {};
    Print = {};
    Drawing = {};
    Selection = {};
    Rotation = {};
    Clipboard = {};
    Edit = {};
    TextEdit = {};
}
