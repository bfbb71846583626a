// Device data checks, automatic designations and the parts list: the data a
// device needs before export, the problem texts, numbering designations, the
// title line of exported text files and the parts list file (.PRT).
#pragma once

#include "model/fileio.h"
#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;

// The checks (DataCheckFlag bits).
enum : int16_t {
    dcZirov = 0x1,         // a netlist template; the other checks come from it
    dcBusData = 0x2,
    dcLabel = 0x4,
    dcDesignation = 0x8,
    dcPackage = 0x10,
    dcPinNumbers = 0x20,
    dcInternals = 0x80,    // also the internal parts of macros
};

// The problems (DataErrorFlag bits); 0x100 and up are found by the netlist
// export.
enum : int {
    deZirov = 0x1, deBusData = 0x2, deLabel = 0x4, deDesignation = 0x8, dePackage = 0x10,
    dePinNumbers = 0x20, deNameAndLabel = 0x40, deModels = 0x100, deSubcircuits = 0x200,
    deModelFile = 0x400, deTooManyModels = 0x800, deNoAcSource = 0x1000, deBadDcSource = 0x2000,
};

// The problem bits of one device, 0 when it is skipped or has none. mask: a
// flag bit that excludes a device (0x4000 netlist, 0x8000 parts list).
int16_t ValidObjectData(const ObjListNode *device, int16_t mask, int16_t checks);
// The problems of every device; with select the selection is cleared first
// and every device with problems is selected.
int16_t ValidCircuitData(int16_t mask, int16_t checks, int16_t select);
// Selects a device, or for an internal part of a macro the macro it belongs
// to (the nearest top-level device before it).
void selObjList(ObjListNode *device);
// The problem text of the bits: under the heading string, with the closing
// string when its id is not 0; empty for no bits. Cut to the buffer's size.
void GetDeviceErrors(char *buffer, int size, int bits, int16_t headingId, int16_t closingId);
// Designations numbered by prefix (all: every device with a prefix; else only
// the internal parts of macros and multimeters).
void SetAutoDesignation(int all);
// "Macro " while a macro is edited, "Circuit: " and the circuit's path, CR LF.
OSErr SaveCircuitTitle(int16_t refNum);
// The Save Parts List command.
void SavePartsList(HWND owner);
