// Calls of the shell's commands into the analog front end: the netlist, the
// plot windows and their arrangement.
//
// The slots start on the front end's entries (analoghooks.cpp); those of the
// plot windows not built yet do nothing, or answer as an editor without plot
// windows would. Tests put their own functions in the slots.
#pragma once

#include "model/winapi.h"

#include <cstdio>

struct AppAnalogHooks {
    // Writes the netlist (ask 1: the user chooses the file; 0: beside the
    // circuit with the extension .NET); non-zero only when it was written
    // without any problem (default: 0, nothing written).
    int (*saveNetlist)(HWND owner, int ask);
    // Reads the circuit's raw data file into plot windows; non-zero when at
    // least one plot window was made (default: 0).
    int (*initAnalogPlots)();
    // The number of plot windows that exist (default: 0).
    int (*numPlotWindows)();
    void (*showVisiblePlotWindows)();
    void (*hidePlotWindows)();
    // Places the saved probes again in new plot windows.
    void (*autoProbe)();
    void (*tileWindows)();
    void (*cascadeWindows)();
    // Brings the window of a window menu item to the front (default: the
    // circuit window and the waveform window by their item texts).
    void (*selectAnalogWindow)(int id);
    // Arrow keys for the cursors of the current plot window; 1 when used.
    int (*handleKeyDown)(HWND window, UINT message, WPARAM key, LPARAM lParam);
    // Registers the plot window class; non-zero on success (default: 1).
    BOOL (*plotWin)(HINSTANCE instance);
    // Edits the selected signal generator.
    void (*editSignalGen)();
    // 1 when a line of the open file begins with ".MODEL " (the file is
    // rewound and stays open), else 0 and the file has been closed.
    int (*validModelFile)(FILE *file);
    // The colour code of the selected trace of the first plot window (in
    // window order) that has one; -1 when none has (default: -1).
    int (*selectedTraceColor)();
};

extern AppAnalogHooks AnalogHooks;

// Puts every slot back to its default.
void AnalogResetHooks();
// Fills the plot windows' calls into the shell (the arrow tool, the button
// bitmaps); start-up calls it once.
void InstallPlotShell();
// Gives the analog dialogs the shell's dialog runner, dialog-command table,
// device data dialog and the placing of a dialog.
void InstallAnalogDialogs();
