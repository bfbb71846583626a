// Netlist export: every placed device as one line through its template, the
// analysis cards, and the model and subcircuit blocks its devices name.
#pragma once

#include "model/winapi.h"

#include <cstdint>
#include <string>
#include <vector>

struct ObjListNode;

// DeviceDataError: problems of device data and of the netlist.
enum : int {
    ddNoTemplate = 0x0001,
    ddNoBusData = 0x0002,
    ddNoLabel = 0x0004,
    ddBadDesignation = 0x0008,
    ddNoPackage = 0x0010,
    ddBadPin = 0x0020, // a pin without a node, or an invalid % command
    ddNoNameOrLabel = 0x0040,
    ddMissingModel = 0x0100,
    ddMissingSubcircuit = 0x0200,
    ddNoLibrary = 0x0400,
    ddTooManyModels = 0x0800,
    ddNoAcSource = 0x1000,
    ddBadDcSource = 0x2000,
    ddSupplyConflict = 0x4000, // +V symbols of different values on one net
};

// Writes the netlist: ask set lets the user choose the file, otherwise it goes
// beside the circuit with the extension .NET. 1 when it was written whole
// without a problem; 0 when cancelled, without ground, on a write failure or
// with any problem (each told to the user).
int SaveNetlist(HWND owner, int ask);
// Writes the netlist to path without asking anything beforehand; the
// DeviceDataError bits it found, with *written (when given) telling whether
// every line reached the file.
int WriteNetlist(const char *path, bool *written = nullptr);
// The netlist as WriteNetlist would write it now, made quietly: nothing is
// told to the user and no faulty device is selected; *problems (when given)
// the DeviceDataError bits it found.
std::string NetlistText(int *problems = nullptr);

// A text put on one line of the netlist (names of files, folders, devices
// and models, typed values, library lines): its control bytes, line ends
// among them, become '_', as the simulator shows them, so that no name
// starts a card of its own or stops the reading. Tabs and bytes above 127
// (UTF-8 names) stay.
std::string OneNetlistLine(std::string text);

// One device's netlist cards, without their line ends and without the
// comment mark a faulty device gets. The line breaks of the template make
// cards of their own, each ended by '\n' but the last; a line break or other
// control byte in a text the template pulls in (label-value, designation,
// package, bus data, library name) becomes '_', so that no typed text adds a
// card.
struct DeviceLine {
    std::string text;
    int problems = 0;                 // DeviceDataError bits raised
    bool acSource = false;            // the line is a V or I card with AC
    std::vector<std::string> entries; // models and subcircuits named, in order
};
DeviceLine NetlistLine(const ObjListNode *device);

// The name of the device's element in the netlist, as its card starts: the
// designation with the element's letter before it unless it starts with
// that letter (IN is VIN, V2 stays V2). The letter is the device's prefix
// letter, and V for a supply written without a template, whose card is a
// voltage source whatever its designation (IX is VIX); a supply merged into
// the source of its net (see SupplyConflict) has that source's name. Empty
// when the device has no designation starting with a letter or no prefix
// letter. The card is written with this name, and the sweeps, the probes and
// the meters' readings name devices through it.
std::string NetlistName(const ObjListNode *device);

// A supply net on which +V symbols (supplies written as a DC source) of
// different values stand: the net as the problem text names it (the first
// supply's name with the node, "VCC (node 2)", or the node alone), and the
// values in device list order, each once. A net's supplies of one value are
// written as one source; one of another value is a problem of the netlist.
struct SupplyConflict {
    std::string net;
    std::vector<std::string> values;
};
// The conflicts of the circuit as its nodes are numbered now.
std::vector<SupplyConflict> SupplyConflicts();
