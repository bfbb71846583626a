// The clipboard commands Cut, Copy and Paste, which record their undo state,
// and the library hooks of the copy lists and of the undo's saved copies.
#pragma once

struct ObjLibNode;

// True when something was cut or copied; false when nothing was selected.
bool CutCmd();
bool CopyCmd();
void PasteCmd();

// Before a library record (null: all of them) is freed, the devices of the
// copy lists and saved copy lists let go of it.
void LibraryChanging(ObjLibNode *lib);
// They take the record of the same name again; those without one are dropped.
void LibraryChanged();
