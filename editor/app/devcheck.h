// Device data checks and designations: what a device lacks for an export, the
// whole circuit checked with its faulty devices selected, the problem text,
// and automatic designations.
#pragma once

#include <string>

struct ObjListNode;

// DataCheckFlag: the checks asked for.
enum : int {
    dcTemplate = 0x01, // a netlist template, and what its % commands use
    dcBusData = 0x02,
    dcLabel = 0x04,
    dcDesignation = 0x08,
    dcPackage = 0x10,
    dcPinNumbers = 0x20,
    dcMacroParts = 0x80, // the internal parts of macros too
};

// The DeviceDataError bits (analog/netlist.h) of one device; 0 when it is
// skipped (macro parts without dcMacroParts, devices flagged with a bit of
// mask or deleted, the macro being edited, scopes, ground, macro pins) or has
// no problem.
int ValidObjectData(const ObjListNode *device, int mask, int checks);
// The bits of every device in list order (with dcTemplate, devices whose
// library record is a macro with its own circuit are skipped); with select
// the selection is cleared first and each faulty device is selected.
int ValidCircuitData(int mask, int checks, int select);
// Selects a device; a macro's internal part selects the top-level device
// before it in the list, the macro it belongs to (nothing when none).
void selObjList(ObjListNode *device);
// The problem text of the bits: the circuit-wide texts first, then the
// heading and the texts of the device problems, then the closing string
// when its id is not 0; empty for no bits.
std::string GetDeviceErrors(int bits, int headingId, int closingId);
// Numbers the nodes and gives macro parts and multimeters designations of
// their own ("R3m2"); with all set, every other device with a designation
// prefix is numbered too ("U1", "U2"), shown and redrawn. A field of the
// analyses that named a source names it by its new designation; a name a
// selected DC sweep gives that no device holds (its source deleted) is
// given to no device.
void SetAutoDesignation(int all);
