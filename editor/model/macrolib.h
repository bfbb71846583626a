// User macro library writer: the library rewritten whole with a macro saved,
// replaced or deleted, and the macros that use a macro.
#pragma once

#include "model/fileio.h"
#include "model/library.h"
#include "model/records.h"
#include "model/winapi.h"

#include <string>
#include <vector>

// What follows an entry's record in a user macro library open at refNum,
// passed over and checked: its drawing, or its drawing and its body. 0 with
// the file at their end, else the first error (badFormatErr for counts or
// records that do not read).
OSErr PassMacroDrawing(int16_t refNum, const ObjLibNode &lib);
OSErr PassMacroEntry(int16_t refNum, const ObjLibNode &lib);

// What a rewrite of a user macro library came to (LibraryRewrite.problem;
// library names the file). reason holds the system's or the reader's why
// for mlNoRoom, mlNotOpened, mlNotCreated, mlNotSaved, mlFailed and mlReread, the
// macro's name for mlNameTaken, and the whole text for mlNoMacro and
// mlHoldsItself.
enum MacroLibraryProblem {
    mlNoMacro = 1, // save mode without a macro under definition
    mlHoldsItself, // the macro's circuit uses the macro
    mlNoRoom,      // the disk has no room for the new library
    mlNotOpened,   // delete mode: the library cannot be opened
    mlNotCreated,  // a library that is not there yet cannot be made
    mlNotSaved,    // its lock or its save failed
    mlNameTaken,   // another program saved a macro of the new macro's name
    mlInvalid,     // the library does not read as one
    mlFailed,      // a read or a write failed
    mlReread,      // the libraries read again after the save were refused
};
// The text the editor shows for a rewrite's problem; "" for none.
std::string MacroLibraryText(const LibraryRewrite &rewrite);
// Save mode (deleteMode false) writes the macro under definition into the
// library at macroLib; delete mode removes the named macro. The library is
// rewritten from what it holds at the time, under its lock (FSLockFile), so
// that no macro another program saves or deletes meanwhile is lost or
// brought back; when the lock stays another program's, or that program
// saved a macro of the new macro's name into the library in use (reload)
// since the editor read it, nothing is written and the macro stays in the
// work area. A new macro whose circuit cannot be written is not saved: why
// is shown in a warning once the lock is let go. After a save the work area
// is cleared and, with reload, both libraries are read again.
LibraryRewrite RewriteMacroLibrary(FileReply *macroLib, bool reload, bool deleteMode,
                                   const char *macroName);
// Asks before a deletion (the work area will be cleared), then rewrites the
// library (RewriteMacroLibrary): the text of its problem, or "" (also when
// the user does not confirm the deletion).
std::string SaveMacroCircuit(HWND owner, bool reload, FileReply *macroLib, bool deleteMode,
                             const char *macroName);
// The device of the circuit's own level that uses the named macro (a
// trailing '~' aside): a macro device of that name, or the macro device
// whose inside holds one. The search runs from first to the end of the
// circuit's device list and passes over skip; null when nothing uses it.
ObjListNode *MacroUser(ObjListNode *first, const char *name, const ObjListNode *skip);
// The macros of the user library file that use the named macro: their
// bodies place it, or place a macro that uses it. Their names without a
// trailing '~' or '-', in library order; what cannot be read of the file
// names none.
std::vector<std::string> LibraryMacroUsers(const FileReply *macroLib, const char *name);
