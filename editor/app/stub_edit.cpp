// Stand-ins for the editing commands until they are built: selection, copy
// lists, one-level undo, placing, rotating, macros and free text. The lists
// they own stay empty, so every command that needs a selection stays greyed.
#include "app/stubs.h"

ObjListNode *copyObjectListHead;
WireListNode *copyWireListHead;
TextNode *copyTextListHead;
int16_t undoStatus = kNoUndo;

HWND TEXTWND;
HFONT hTextFont;
LOGFONT defLogfont, lf;

const char *InitializeUndoVars()
{
    undoStatus = kNoUndo;
    return nullptr;
}
void freeUndoVars() {}
void UndoCmd() {}
bool CutCmd() { return false; }
// The copy lists are not kept yet; the picture of the selection already
// goes to the clipboard.
bool CopyCmd()
{
    if (selObjectList || selWireList || selTextList)
        DoCopy(picSelection, 0);
    return false;
}
void PasteCmd() {}
void DeleteCmd() {}

void Rotate90() {}
void MirrorDevice() {}
bool ExpandMacroDevice(HWND, FileReply *, const char *, ObjListNode *) { return false; }
const char *DefineNewMacroDevice(int, const char *) { return nullptr; }
void RemoveDeletedNodes() {}

void ClearLists()
{
    if (copyObjectListHead && copyWireListHead && copyTextListHead)
        FreeCircuitLists(copyObjectListHead, copyWireListHead, copyTextListHead);
}

void ForgetUndoReferences(ObjListNode *) {}

bool GetTextFont(HWND) { return false; }
void ResizeTextWindow() {}
