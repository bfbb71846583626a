// Hooks of the circuit data model: the table of calls through which loading,
// saving, the libraries and the messages reach the later editor subsystems.
//
// The model sits below the sheet, the application, the digital simulator and
// the analog front end and never links against them. Start-up fills the
// table once (InstallEditorHooks, app/hookup.cpp, through each layer's own
// installer); until it does, every slot holds a neutral default that does
// nothing, or answers "no window" or 0. A slot is here only because a layer
// below the one that serves it calls it; the layer that serves a slot, and
// those above it, call the function by name instead. The model's message
// boxes and beeps are the window layer's, which it calls by name as every
// layer calls the one below it; its file prompts and library menus go
// through the application's slots, whose defaults show and build nothing.
// The shared state the model itself saves, loads and resets (settings,
// offsets, analog records) lives in model/shared.h instead.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct FileReply;
struct ObjLibNode;
struct ObjListNode;
struct TextNode;
struct WireListNode;

// Filled by the sheet (SheetInstallModelHooks); called by the model.
struct ModelSheetHooks {
    // The circuit window while it exists, else null (no circuit window).
    HWND (*circuitWindow)();
    // Gives the circuit window its title (default: nothing).
    void (*setCircuitTitle)(const char *title);
    // Has the circuit window repainted whole (default: nothing).
    void (*repaintCircuit)();
    // The device's drawn rectangle when placed at (x, y), world units
    // (default: the empty rectangle at (x, y)).
    void (*objectRect)(ObjListNode *device, int x, int y, RECT *rect);
    // Commits and empties the pending undo state.
    void (*changeUndo)();
    // Ends a free-text edit in progress.
    void (*endTextEdit)();
    // Deselects the active items before a body is written.
    void (*deselectActiveItems)();
    // Empties the three selection lists, deselecting their items.
    void (*deselectAllLists)();
    // Clears the selected pin and the selected keyboard device.
    void (*clearSelectedPin)();
    // Re-wraps an old text field's lines in a hidden edit window over its box.
    void (*reflowText)(TextNode *text);
    // Brings the wire ends of a circuit just read from pin tips of the earlier
    // device library to the tips now.
    void (*movePinEnds)(ObjListNode *objs, WireListNode *wires);
    // A library record (null: every record of the library list) is about to
    // be freed: the editor's own lists let go of it, keeping its name.
    void (*libraryChanging)(ObjLibNode *lib);
    // The library list has changed: what let go of a record takes the record
    // of the same name again, or is dropped when there is none.
    void (*libraryChanged)();
};

// Filled by the application (InstallEditorHooks); called by the model and by
// the layers below the application: the sheet, the dialog skeleton (the
// instance), the digital simulator, the analog front end (the frame window)
// and the plot windows.
struct ModelAppHooks {
    // The program's instance, for its resources (default: null).
    HINSTANCE (*instance)();
    // The frame window, owner of message boxes and of the menu bar; null
    // while there is none.
    HWND (*frameWindow)();
    // The toolbar window, or null.
    HWND (*toolBar)();
    // Refreshes the palette tools' states.
    void (*checkTools)();
    // Shows the hourglass (default: the wait cursor).
    void (*beginWaitCursor)();
    // Shows the editor's cursor again (default: the arrow).
    void (*endWaitCursor)();
    // The open (open true) or save dialog on a reply's path, its filter
    // pieces separated by the filter's last character and its title
    // string-table message titleId; the chosen path goes into the reply, and
    // with updateTitle into the circuit window's title. True when a file was
    // chosen (default: false, as if cancelled).
    bool (*getFile)(HWND owner, FileReply *reply, const char *filter, int titleId, bool open,
                    bool updateTitle);
    // Rebuilds the library device menus of the frame from the library list
    // and numbers the menu ids of its devices; null, or the text of what
    // stopped the menus (default: builds nothing and returns null).
    const char *(*buildLibraryMenus)(ObjLibNode *head);
    // Whether the analog results on hand were made from the circuit as it
    // is: the netlist it writes now is the one their run read (default:
    // false, no results are the circuit's). A save keeps the result files
    // beside the circuit only then.
    bool (*analogResultsCurrent)();
};

// Filled by the digital simulator (DigitalInstallHooks); called by the model,
// the sheet and the plot windows (the scope records and the waveform window).
struct ModelDigitalHooks {
    // Rebuilds the scope list from the probe devices after a load.
    void (*buildScopeList)();
    // Frees the scope list.
    void (*disposeOfScopeList)();
    // The number of scope records (0 by default).
    int32_t (*scopeRecordCount)();
    // The waveform window while it is open, else null.
    HWND (*waveWindow)();
    // Stops the digital simulation so that the next run starts with a reset.
    void (*setSimVarsToStopped)();
    // Redraws the waveform window.
    void (*updateWaveWindow)();
    // Resets the digital simulation; the number of nodes (0 by default).
    int (*initializeSimulation)();
};

// Filled by the plot windows (PlotInstallHooks); called by the model.
struct ModelAnalogHooks {
    // Refreshes WindowListShadow and its probes from the live plot windows
    // before a save.
    void (*updateShadowList)();
    // A change was counted: the meters let go of readings of results made
    // before it (default: nothing).
    void (*circuitChanged)();
};

struct ModelHookTable {
    ModelSheetHooks sheet;
    ModelAppHooks app;
    ModelDigitalHooks digital;
    ModelAnalogHooks analog;
};

extern ModelHookTable ModelHooks;
// The table as it is before start-up fills it.
extern const ModelHookTable kNeutralModelHooks;

// Puts every slot back to its neutral default.
void ModelResetHooks();

// The calls the model and the layers below the application make most,
// through the table.
inline HWND ModelFrameWindow()
{
    return ModelHooks.app.frameWindow();
}
inline HWND ModelCircuitWindow()
{
    return ModelHooks.sheet.circuitWindow();
}
inline void ModelBeginWait()
{
    ModelHooks.app.beginWaitCursor();
}
inline void ModelEndWait()
{
    ModelHooks.app.endWaitCursor();
}
// Sets the circuit window's title, when the window exists.
void ModelSetCircuitTitle(const char *title);
// Repaints the whole circuit window, when it exists.
void ModelRepaintCircuit();
