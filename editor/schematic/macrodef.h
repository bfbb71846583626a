// Macro definition and expansion: a new macro symbol from a package template
// or a clipboard picture, the inside circuit of a macro opened for editing,
// and the deep copy of library records.
#pragma once

#include "model/winapi.h"

struct FileReply;
struct ObjLibNode;
struct ObjListNode;

// Package styles of a new macro: the dual-in-line templates "DIP4-" ..
// "DIP40-", and a picture taken from the clipboard.
enum : int {
    psDIP4 = 3,
    psDIP8,
    psDIP14,
    psDIP16,
    psDIP20,
    psDIP24,
    psDIP40,
    psPicture,
};

// Starts the definition of a new macro: its symbol dragged and placed as
// the macro under definition. An error text, or null when it was placed or
// the placing cancelled.
const char *DefineNewMacroDevice(int style, const char *macroName);
// Opens the inside circuit of a macro for editing: the named one of the
// library at (0, 0), or with an empty name the macro device's own. True when
// the circuit window now holds it.
bool ExpandMacroDevice(HWND window, FileReply *macroLib, const char *macroName,
                       ObjListNode *device);
// A deep copy of a library record (strings, shapes or picture of its own);
// asSymbol copies a template of any type as a drawn symbol. False when
// memory ran out; the destination can then still be freed.
bool CopyObjLibNode(const ObjLibNode *source, ObjLibNode *destination, bool asSymbol);
