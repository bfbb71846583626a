// Entry points of editor parts not built yet, as the shell's commands call
// them: each family has its stand-ins in one file (stub_*.cpp) that does
// nothing, or answers as an empty editor would, until the family is built.
#pragma once

#include "model/fileio.h"
#include "model/records.h"
#include "model/winapi.h"
#include "schematic/editing.h" // the selected macro pin
#include "schematic/picture.h" // DoCopy, the picture export, DesiredClipType
#include "schematic/place.h"   // SelectDevice, AddToObjList
#include "schematic/print.h"   // PrintCircuit, the printer set-up, hPrintRecord
#include "schematic/select.h"  // the selection lists, DoSelectAll, DeselectObject

#include <cstdint>

/* ---------------------------------------------------------------------------
 * Editing: selection, copy lists, undo, placing, macros (stub_edit.cpp)
 * ------------------------------------------------------------------------- */

extern ObjListNode *copyObjectListHead;
extern WireListNode *copyWireListHead;
extern TextNode *copyTextListHead;
extern int16_t undoStatus;         // 18: nothing to undo
constexpr int16_t kNoUndo = 18;

const char *InitializeUndoVars();
void freeUndoVars();
void UndoCmd();
bool CutCmd();
bool CopyCmd();
void PasteCmd();
void DeleteCmd();
void Rotate90();
void MirrorDevice();
// Opens a macro's circuit for editing (the named one, or the given macro
// device's); true when its circuit is now in the circuit window.
bool ExpandMacroDevice(HWND window, FileReply *macroLib, const char *macroName,
                       ObjListNode *device);
// Starts the definition of a new macro on a package style (3..9 a DIP, 10 a
// clipboard picture); an error text, or null.
const char *DefineNewMacroDevice(int style, const char *name);
// Frees the items deleted but kept for undo.
void RemoveDeletedNodes();
// Empties the three copy lists.
void ClearLists();
// Drops what the pending undo state holds of a device about to be freed.
void ForgetUndoReferences(ObjListNode *device);

/* ---------------------------------------------------------------------------
 * Free text (stub_edit.cpp)
 * ------------------------------------------------------------------------- */

extern HWND TEXTWND;               // the text edit window while a field is edited
extern HFONT hTextFont;            // its font
// The default text font the font dialog starts from, and the current text
// font (the dialog's choice).
extern LOGFONT defLogfont, lf;
bool GetTextFont(HWND owner);
void ResizeTextWindow();

/* ---------------------------------------------------------------------------
 * Dialogs, device data checks, designations and the parts list
 * ------------------------------------------------------------------------- */

#include "app/devcheck.h"
#include "app/dialogs.h"
#include "app/partslist.h"
