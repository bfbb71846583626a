// Device library and user macro library: their readers and the library
// record reader and writer; the application builds the menus from them.
#pragma once

#include "model/fileio.h"
#include "model/records.h"
#include "model/winapi.h"

#include <functional>
#include <string>

// What the device library and the user macro library read last left.
struct LibraryState {
    // Pin geometry from the device library heading, in world units.
    int16_t PinXLength = 0, PinYLength = 0, BubbleXDiameter = 0, BubbleYDiameter = 0,
            BubbleXRadius = 0, BubbleYRadius = 0;
    float DeviceLibVersion = 0;        // 0 for a heading without version
    int16_t MacroInputFileVersion = 0; // version of the macro library read last
    bool MacroLibOpen = false;
    int16_t UserLibRefNum = -999; // -999 when the macro library is not open
    // The library record of a newly defined macro not yet saved; null when none.
    ObjLibNode *MacroNotSavedPtr = nullptr;
};
extern LibraryState Library;

extern const int16_t MacroOutputFileVersion; // 5, the version written

extern const char kDeviceLibHeading[];    // "SCHEMTRAX LAB DEVICE LIB"
extern const char kDeviceLibVerHeading[]; // "SCHEMTRAX LAB DEVICE VER"
extern const char kUserLibHeading[];      // "SCHEMTRAX LAB USER LIB"

// LoadLib flags.
enum { llPinGeometry = 1, llDeviceLib = 2, llMenus = 4, llAll = 7 };

// What a read of the libraries ended with.
struct LibraryRead {
    // The text the user is shown; empty after a read that went well.
    std::string error;
    // Which library file was refused and why, for standard error ("the
    // device library /home/u/DEVICE.LIB: File not found"); empty when the
    // read refused none.
    std::string refused;
};
LibraryRead LoadLib(int flags, FileReply *deviceLib, FileReply *macroLib, ObjLibNode *head);
// Reads both libraries into the list (LoadLib without the frame and menus).
LibraryRead ReadLibraries(int flags, FileReply *deviceLib, FileReply *macroLib, ObjLibNode *head);
bool ValidFileHeading(int16_t refNum, const char *heading);
OSErr FSReadLibNode(int16_t refNum, ObjLibNode *lib, bool fromMacroLib);
// One entry of a user macro library as the walk over the library hands it
// to its reader.
struct MacroEntry {
    ObjLibNode *lib;   // the entry's record, read with its string block
    bool last;         // the last of the counted entries
    bool keep = false; // the reader keeps lib; the walk frees it otherwise
    bool stop = false; // the walk ends after this entry
};
// The walk over a user macro library open at refNum, from the file's start,
// with one set of bounds for every reader of the library: the start (its
// version, read into MacroInputFileVersion, one of 1 to 5; its macro count,
// not negative; its heading), then for each counted entry its next offset,
// which points forward and inside the file or is 0 (allowed only for the last
// entry), so that no chain of offsets runs in a circle, and its record,
// handed to read, which reads what follows the record (the drawing and the
// body); what it read may not run into the next entry. Once every counted
// entry is read the file must end there. The first error (badFormatErr for a
// library that breaks these bounds, eofErr for one cut short, libMemErr when
// a record cannot be had, or the reader's own), or 0; a reader's stop ends
// the walk without the end's check.
constexpr OSErr libMemErr = -104;
// The text that refuses a damaged library: the invalid-file text and the
// file's path below it.
std::string InvalidLibraryText(const char *invalid, const char *path);
OSErr WalkMacroLibrary(int16_t refNum, const std::function<OSErr(MacroEntry &)> &read);
OSErr FSWriteLibNode(int16_t refNum, const ObjLibNode *lib);
bool ValidZirovObject(int16_t type);

// Reads a shape count and the shapes into a list in file order. These two
// readers report a failed allocation by codes of their own, which the
// library readers turn into their allocation texts.
OSErr ReadShapeList(int16_t refNum, ShapeNode **first);
OSErr WriteShapeList(int16_t refNum, const ShapeNode *first);
// Reads a picture size and the picture bytes of a dtPicture record.
OSErr ReadPicture(int16_t refNum, ObjLibNode *lib);
// Writes a device library of the current format from a library list, with
// the pin geometry in force; through a temporary file beside path. Versions
// up to kVersionPrefixFields (3.39), whose readers expect shorter records,
// are refused (15).
OSErr WriteDeviceLibrary(const char *path, float version, ObjLibNode *head);
