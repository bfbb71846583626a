// Hooks of the analog front end: the calls it makes into the application's
// device checks and designations and into the plot windows.
//
// The front end sits below the application and the plot windows and never
// links against them. Called by the front end (the checks, designations and
// meter readings of a run) and by the plot windows (the arrow tool, the
// bitmaps, the colour dialog and the probe mark, which are the
// application's). Start-up fills it once (InstallEditorHooks): the
// application's slots there, the meter readings through PlotInstallHooks;
// until then each slot holds a neutral default.
#pragma once

#include "model/winapi.h"

#include <cstdint>
#include <string>

struct ObjLibNode;
struct ObjListNode;

struct AnalogShellHooks {
    // Numbers the nodes and gives devices their designations (all: every
    // device with a designation prefix, not only macro parts and meters).
    // Default: numbers the nodes only.
    void (*setAutoDesignation)(int all);
    // The DeviceDataError bits of the circuit's devices; with select set the
    // faulty devices are selected. Default: 0.
    int (*validCircuitData)(int skipMask, int checkFlags, int select);
    // The text of a problem word under a heading string, with a closing
    // string when its id is not 0; empty for no problems. Default: empty.
    std::string (*getDeviceErrors)(int problems, int headingId, int closingId);
    // Selects a device (for a macro's internal part, the visible device before
    // it). Default: nothing.
    void (*selObjList)(ObjListNode *device);
    // Makes the arrow tool current with the arrow cursor, as its command
    // does (after the plot windows are built). Default: nothing.
    void (*selectArrowTool)();
    // Draws a bitmap resource into an owner-drawn button's rectangle, at its
    // own size unless stretch is set; 0 when it cannot. Default: 0.
    int16_t (*drawBitmap)(const DRAWITEMSTRUCT *item, const char *name, int16_t stretch);
    // Runs the colour dialog over owner (on the Waveform item with the
    // selected trace's colour); IDOK when it ended with OK. Default: IDCANCEL.
    int (*selectColors)(HWND owner);
    // The probe mark's library record, made at start-up; null (the default):
    // no marks are drawn.
    ObjLibNode *probeSymbol;
    // Refreshes the reading of the multimeter given, or of every one for
    // null, from the results on show (filled by the plot windows).
    // Default: nothing.
    void (*updateMultiMeters)(ObjListNode *device, int record);
};

extern AnalogShellHooks AnalogShell;
// The table as it is before start-up fills it.
extern const AnalogShellHooks kNeutralAnalogShell;

// Puts every slot of AnalogShell back to its neutral default.
void AnalogResetShell();