// The sheet's shared state and its calls upward: the circuit window, page
// and grid settings, and the table through which the sheet reaches the
// application, the digital simulator and the analog front end.
#pragma once

#include "model/state.h"
#include "model/fileio.h"
#include "model/winapi.h"
#include "schematic/colors.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ObjListNode;
struct WireListNode;
struct XYPair;

/* ---------------------------------------------------------------------------
 * Circuit window and sheet settings
 * ------------------------------------------------------------------------- */

// The circuit window while it exists, else null.
HWND CircuitWindow();
// Has the whole circuit window repainted, its background erased, when it
// exists.
void InvalidateCircuitWindow();
// With Auto Refresh on, repaints the whole circuit window at once, so that
// what an edit's erasing took from the items around it is drawn again.
void RefreshIfAuto();
// A context of the circuit window with the sheet mapping; null while there is
// no circuit window. ReleaseCircuitDC gives it back (null: nothing).
HDC CircuitDC();
void ReleaseCircuitDC(HDC dc);

// Shows the out-of-memory message of an editing step that could not be done.
void SheetOutOfMemory();

// The allocator of every record the editing makes (zero-filled, as calloc).
void *SheetCalloc(size_t count, size_t size);

// Tool numbers of Sheet.ActiveTool.
enum : int16_t {
    toolArrow = 0,
    toolDelete = 1,
    toolWire = 2,
    toolProbe = 3,
    toolText = 4,
    toolZoom = 5,
    toolName = 9,
    toolFirstPin = 10,
    toolLastPin = 17
};

// One wire a device drag takes along, with the directions of its first and
// last segments when the drag started.
struct AttachedWire {
    WireListNode *wire;
    int16_t first, last;
};

// One segment of another wire that stretches with a wire drag: the vertex
// that follows the dragged segment and the one that stays.
struct Stretch {
    XYPair *moving, *fixed;
};

// The circuit window, the tool in use, the editing options the application
// sets and the sheet's editing reads, the nets the numbering found, and the
// drag or wiring operation in progress.
struct SheetState {
    HWND MainWnd = nullptr;           // the circuit window
    int16_t IsMainWnd = 0;            // 1 while the circuit window exists
    int16_t ActiveTool = toolArrow;   // 0 arrow, 1 delete, 2 wire, 3 probe, 4 text, 5 zoom, ...
    int16_t ClearPushButton = 0;      // the left button went up while a push button was held
    int16_t nodesSwitched = 0;        // renumbered during a run: trace every wire again
    int16_t VccNode = 0, GndNode = 0; // nets of the supply "VCC;" and ground "GND;"

    BOOL ArrowWire = FALSE;      // the arrow tool starts a wire on a pin or free wire end
    BOOL SnapToGrid = FALSE;     // a device being placed snaps to the grid pitch
    BOOL fCancelBusWire = FALSE; // the bus dialogs were cancelled: the wire drawn goes again
    // Inches per screen pixel, taken at each wire's start.
    double ScreenXRes = 1.0 / 96, ScreenYRes = 1.0 / 96;
    HBRUSH classBrush = nullptr; // the class background brush the circuit window made

    int NextNodeNumber = 0; // the next net number the numbering gives
    bool tooLarge = false;  // a net number past the table was asked for

    // The device drag in progress: the wires it takes along (the table grows
    // as needed), and whether a vertex could not be allocated.
    std::vector<AttachedWire> attached;
    bool moveVertexLost = false;
    // The wire drag in progress: the segments that stretch with it, and
    // whether a vertex could not be allocated.
    std::vector<Stretch> stretch;
    bool stretchVertexLost = false;

    HDC wireDC = nullptr;                // the circuit window's context during one wiring operation
    POINT segStart = {}, rubberEnd = {}; // the segment being drawn, view coordinates
    int segDirection = 0;                // 0 undecided, 1 horizontal, 2 vertical
};
extern SheetState Sheet;

// What the print dialog step chose.
struct PrintJobChoices {
    int copies;
    int fromPage, toPage;
    bool toFile;
    char port[81];    // the printer port, or "Disk" for a file
    char device[256]; // the printer's device name, or the print file's path
    char driver[81];
};

// The job in progress: what the failure exit releases and puts back. Plain
// data, since the failure exit is reached by Throw.
struct PrintJob {
    CATCHBUF failure;
    HWND window;
    HDC printer;
    bool disabled, started, offsetsKept, zoomKept;
    int16_t scale;
    int16_t colors[kColorItems];
};

// The page settings, the print job under way and the picture format.
struct PrintState {
    float PrintScaling = 100.0f;                    // world units per inch of paper
    int32_t XmmPrintArea = 215, YmmPrintArea = 279; // printable area in millimetres
    HGLOBAL hPrintRecord = nullptr; // the printer settings (DEVMODE) between dialogs; none at start
    int16_t PrintColor = 0;         // print in colour; clear: black and white
    BOOL PrintToFile = FALSE;       // the print dialog's Print to File, offered again next time

    BOOL TempPrint = FALSE;   // a print job is running
    int16_t fAbort = 0;       // the user cancelled the print job
    HWND hdlgAbort = nullptr; // the abort dialog while it exists
    // The scroll offsets kept for the duration of a print job.
    int tempXOffset = 0, tempYOffset = 0, tempScopeYOffset = 0;

    BOOL DoMetaStuff = FALSE; // a metafile is being recorded
    // The import and export format: 0 a device-independent bitmap, 1 a
    // metafile, 2 a device-dependent bitmap.
    int16_t DesiredClipType = 0;

    // The job under way, what its print dialog chose and the document name
    // its abort dialog shows; kept here, not on the stack, for the failure
    // exit reached by Throw.
    PrintJob job = {};
    PrintJobChoices choice = {};
    char docName[kPathMax] = {};
};
extern PrintState Print;

// The device dialogs a click or a placing opens, on the first selected device
// with the circuit window as owner.
enum SheetDialog : int {
    sdPulser,         // EDITPULSERBOX
    sdColors,         // SELECTCOLORS
    sdPROM,           // EDITPROMDATA
    sdDataSeq,        // EDITDATASEQ
    sdTravelDistance, // EDITTRAVELDISTANCE
    sdMultimeter,     // MULTIMETERSELECTION
    sdSelectModel,    // SELECTMODEL
    sdScopeName,      // the scope name dialog of a new probe
    sdInOutPin,       // the name dialog of a new input or output connector
};

/* ---------------------------------------------------------------------------
 * Calls upward: the sheet's table, called by the sheet (and by the digital
 * simulator for the window skeleton's default procedure), filled once at
 * start-up (InstallEditorHooks, app/hookup.cpp); until then each slot holds
 * a neutral default. The layers that serve a slot, and those above them,
 * call the function by name.
 * ------------------------------------------------------------------------- */

// Filled by the application (InstallEditorHooks); called by the sheet, and
// defWindowProc by the digital simulator's waveform window too.
struct SheetAppHooks {
    // Runs a menu command sent to the circuit window; false when the command
    // has no case there (default: false).
    bool (*menuCommand)(HWND window, int id);
    // Greys the menu items that need a circuit window, after it closed.
    void (*setCloseDim)();
    // The window skeleton's default procedure for the messages the circuit
    // window handles (default: the system's DefWindowProc).
    LRESULT (*defWindowProc)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Recomputes every menu and palette state after an edit (SetOpenDim).
    void (*setOpenDim)();
    // Runs a device dialog (SheetDialog); 1 after OK, 2 after Cancel, -1 when
    // the dialog could not be made (default: -1, no dialog).
    int (*runDialog)(int dialog);
};

// Filled by the digital simulator (DigitalInstallHooks); called by the sheet.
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
    // Makes the device the push button held with the mouse (PushButtonPtr).
    void (*holdPushButton)(ObjListNode *device);
    // Switch nets: every joined net gets its own numbers back, and the nets of
    // the closed contacts are joined again.
    void (*restoreNodeNumbers)();
    void (*adjustNodeNumbersForSwitches)();
    // The probe tool's click: forces the node under the mouse.
    void (*toggleNodeState)();
    // One step of the animated devices: window, rocket and car.
    void (*simWindow)(ObjListNode *device);
    void (*simRocket)(ObjListNode *device);
    void (*simCar)(ObjListNode *device);
    // Gives a new probe device its zeroed scope record (break mode 0), linked
    // after the head of the scope list or at its end: 1 when one was linked,
    // 0 when the device keeps none, -1 when it could not be allocated
    // (default: 0, there is no list to keep).
    int (*addScopeRecord)(ObjListNode *device, bool atEnd);
    // Unlinks and frees the first, or the last, scope record.
    void (*removeScopeRecord)(bool atEnd);
    // A device is deleted or freed: whatever the simulator keeps of it (the
    // held push button) lets go; null: every device.
    void (*forgetDevice)(ObjListNode *device);
    // Draws the whole waveform display into a context, with the waveform
    // window's client rectangle as geometry (pictures and printing; default:
    // nothing).
    void (*drawWaveDisplay)(HDC dc);
};

// Filled by the plot windows (PlotInstallHooks), editSignalGen by the analog
// front end (AnalogInstallHooks); called by the sheet.
struct SheetAnalogHooks {
    // Draws the probe marks of plot window index on the sheet.
    void (*drawAnalogProbes)(HDC dc, int index, int mode);
    // Frees the plots and destroys every plot window.
    void (*deletePlotWindows)();
    // The plot window of an index 0..5 while it exists, else null.
    HWND (*plotWindow)(int index);
    // The first plot window in use whose flags have any of the low bits in
    // their low word or the high bits in their high word; -1 when none.
    int (*analysisWindowIndex)(int lowBits, int highBits);
    // The cursor field of plot window index, cleared; 0 when it was clear.
    int (*takePlotCursor)(int index);
    // Invalidates (validate 0) or validates the lines of a plot cursor.
    void (*invalCursor)(int cursor, int index, int validate);
    // Probes the wire or pin within 3 units of (x, y), view coordinates, for
    // the current plot window.
    void (*probeAnalogNode)(int x, int y, BOOL ctrl, int show, int draw);
    // Edits the first selected device when it is a signal generator.
    void (*editSignalGen)();
    // Draws the graph of plot window index into a context within the
    // rectangle; metafile is set while a metafile is recorded, printing on a
    // printer page (default: nothing).
    void (*drawPlotGrid)(int index, HDC dc, RECT area, int metafile, int printing);
};

struct SheetHookTable {
    SheetAppHooks app;
    SheetDigitalHooks digital;
    SheetAnalogHooks analog;
};

extern SheetHookTable SheetHooks;
// The table as it is before start-up fills it.
extern const SheetHookTable kNeutralSheetHooks;

// Puts every slot back to its neutral default.
void SheetResetHooks();
