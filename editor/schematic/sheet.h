// The sheet's shared state and its calls upward: the circuit window, page
// and grid settings, and the table through which the sheet reaches the
// application, the digital simulator and the analog front end.
#pragma once

#include "model/winapi.h"

#include <cstdint>

/* ---------------------------------------------------------------------------
 * Circuit window and sheet settings
 * ------------------------------------------------------------------------- */

extern HWND MainWnd;            // the circuit window
extern int16_t IsMainWnd;       // 1 while the circuit window exists
extern int16_t ActiveTool;      // 0 arrow, 1 delete, 2 wire, 3 probe, 4 text, 5 zoom, ...
extern int16_t fAutoStep;       // zoom through the fixed series (else by ScaleStep)
extern int16_t ScaleStep;       // zoom step in percent
extern int16_t ClearPushButton; // the left button went up while a push button was held
extern HCURSOR IDC_ZoomIn, IDC_ZoomOut, IDC_Zoom;

extern int16_t gratsX, gratsY;             // grid pitch in world units
extern float PrintScaling;                 // world units per inch of paper
extern int32_t XmmPrintArea, YmmPrintArea; // printable area in millimetres
extern int16_t nodesSwitched;              // renumbered during a run: trace every wire again

// Tool numbers of ActiveTool.
enum : int16_t {
    toolArrow = 0,
    toolDelete = 1,
    toolWire = 2,
    toolProbe = 3,
    toolText = 4,
    toolZoom = 5
};

/* ---------------------------------------------------------------------------
 * Calls upward
 * ------------------------------------------------------------------------- */

// Filled by the application (editor/app).
struct SheetAppHooks {
    // Runs a menu command sent to the circuit window; false when the command
    // has no case there (default: false).
    bool (*menuCommand)(HWND window, int id);
    // Greys the menu items that need a circuit window, after it closed.
    void (*setCloseDim)();
    // The window skeleton's default procedure for the messages the circuit
    // window handles (default: the system's DefWindowProc).
    LRESULT (*defWindowProc)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// Filled by the digital simulator (editor/digital).
struct SheetDigitalHooks {
    // Whether the digital simulation runs (simRunning; default: no).
    BOOL (*simRunning)();
    // Steps left of a Step command (StepCount; default: -1, none pending).
    int (*stepCount)();
    // The probe tool over the sheet: shows the state under (x, y), view
    // coordinates of the circuit window.
    void (*probeNodeState)(HWND window, int x, int y);
    // Whether a push button is held down (PushButtonPtr set; default: no).
    BOOL (*pushButtonHeld)();
};

// Filled by the analog front end (editor/analog).
struct SheetAnalogHooks {
    // Draws the probe marks of plot window index on the sheet.
    void (*drawAnalogProbes)(HDC dc, int index, int mode);
    // Frees the plots and destroys every plot window.
    void (*deletePlotWindows)();
    // The plot window of an index 0..5 while it exists, else null.
    HWND (*plotWindow)(int index);
};

struct SheetHookTable {
    SheetAppHooks app;
    SheetDigitalHooks digital;
    SheetAnalogHooks analog;
};

extern SheetHookTable SheetHooks;

// Puts every slot back to its neutral default.
void SheetResetHooks();
// Fills the data model's entries that the sheet serves (device bounds, node
// numbering, the circuit window); start-up calls it once.
void SheetInstallModelHooks();
