// Application shell: the editor's program entry, its start-up and message
// loop, the frame window and the window-skeleton routines the editor shares.
#pragma once

#include "model/library.h"
#include "model/records.h"
#include "model/winapi.h"
#include "schematic/sheet.h" // ArrowWire, ScreenXRes and ScreenYRes live with the sheet

#include <cstdint>
#include <string>

struct CircuitFileRead;
struct FileReply;

/* ---------------------------------------------------------------------------
 * Shell state
 * ------------------------------------------------------------------------- */

// The analog run in progress: the editor keeps painting and the user may
// stop the run (Run or Escape); closing the circuit or leaving the program
// stops it first.
struct AnalogRunState {
    bool active = false;
    bool stop = false;              // the user asked to stop the run
    bool closeAfter = false;        // close the frame once the run has stopped
    bool closeCircuitAfter = false; // close the circuit once the run has stopped
    bool quitAfter = false;         // WM_QUIT came meanwhile: it is posted again
    int quitCode = 0;
};

struct AppState {
    HINSTANCE hInst = nullptr;   // the program instance
    HWND MainhWnd = nullptr;     // the frame window
    HWND hMainWindow = nullptr;  // the frame, as handed to the palettes
    HMENU hMainMenu = nullptr;   // the frame's menu bar
    HACCEL hAccel = nullptr;     // menu shortcuts (SCHEMTRX)
    HACCEL hAccelKeys = nullptr; // window switching (ACCEL_KEYS)
    HWND hToolBar = nullptr;     // the palettes; null when they could not be made
    HWND hToolBox = nullptr;
    HBITMAP hToolBarBitmap = nullptr;
    HBITMAP hToolBoxBitmap = nullptr;
    // The tool cursors of the editor's resources (the zoom and blank cursors
    // are the sheet's and the probe cursors the digital simulator's, all
    // loaded here).
    HCURSOR IDC_Delete = nullptr;
    HCURSOR IDC_PinTool = nullptr;
    HCURSOR IDC_NameTool = nullptr;
    BOOL fSaveMacro = FALSE; // the macro utilities dialog saves the macro
    RECT ScreenArea{};       // the frame's client rectangle at start-up
    // The analog probe symbol the plot code draws its probes with.
    ObjLibNode AnalogLibNode{};
    ShapeNode AnalogShapeNode{};
    AnalogRunState analogRun;
    bool frameCleanedUp = false; // the destroy clean-up ran (WM_DESTROY may come more than once)
};
extern AppState App;

constexpr int kToolBarButtons = 17;
constexpr int kToolBoxTools = 8;

/* ---------------------------------------------------------------------------
 * Start-up, main loop and shutdown
 * ------------------------------------------------------------------------- */

// Every piece of the editor's module state to its start value, as the
// program has it before start-up: the hook tables neutral, and the records of
// every layer at their start values through the layer's own reset (each
// record is named once, where its layer's reset assigns it), with the memory
// they hold freed; handles of the window layer are forgotten,
// not destroyed (the layer frees its objects when it stops). Start-up begins
// with it, and each test of the started editor starts from it.
void ResetEditorState();
// Start-up up to the message loop; false when the program must end (its
// exit code is then 0). *refusal (when given) says why for standard error
// when the editor's data could not be set up (a refused library named with
// its file), else it is empty.
bool StartEditor(HINSTANCE instance, HINSTANCE previous, int show, std::string *refusal = nullptr);
// The program's start-up once the window layer runs: the editor's resources
// from the program's folder, the palette library, then StartEditor up to the
// message loop. False when the program must end: with the reason in err
// when the resources or the palette failed (exit code 1), with err empty when
// StartEditor ended it (exit code 0).
bool StartSchemtrx(const char *programDir, char *err, int size);
// The message loop with the digital ticks woven in; returns the exit code
// once WM_QUIT arrives (headless: also when no input can come).
int EditorMessageLoop();
// The memory message of a command that ran out of memory ("Not enough memory
// for this operation"); nothing is shown when even the box cannot be had.
void ReportOutOfMemory();
// Loads every resource file of the editor from a folder (the program's own
// resources and those of the subsystems); false, with the reason in err,
// when one cannot be read.
bool LoadEditorResources(const char *dir, char *err, int size);

void InitTools(HWND frame);
// Lets the next frame's destruction run its clean-up (once).
void ArmFrameCleanUp();
// Sets up the editor's state and reads its libraries: error empty when all
// went well, else the text for the user and, when a library file was the
// cause, which and why (see LibraryRead).
LibraryRead InitApps();
// Fills every slot of every hook table through which a lower layer calls up
// (hookup.cpp); start-up calls it once, before any window exists.
void InstallEditorHooks();

/* ---------------------------------------------------------------------------
 * Circuit files
 * ------------------------------------------------------------------------- */

// The Revert (lcRevert) and Merge (lcMerge) commands, and Open (lcOpen) once
// the present circuit may go: chooses the file for Open and Merge.
void LoadCircuit(HWND owner, int mode);
// The file dialog of Open and Merge, starting in the circuit's folder; false
// when the user cancels.
bool AskCircuitFile(HWND owner, FileReply *reply);
// Loads the file at path in the given mode, without a dialog: reads it,
// places the windows as the file saw them, shows what the read met and opens
// the plot windows of results beside it. The error text shown, or "".
std::string LoadCircuitFile(HWND owner, int mode, const char *path);
// The windows, menus and messages of a load whose data side is done (error:
// its error text, or null), as LoadCircuitFile shows them. The error.
const char *ShowCircuitLoad(HWND owner, int mode, CircuitFileRead &read, const char *error);

/* ---------------------------------------------------------------------------
 * The analog run, as the menus show it
 * ------------------------------------------------------------------------- */

// True while the analog simulator runs: the menus and tools show the run as
// a digital run shows.
bool AnalogRunActive();
// Whether the command is one the analog run takes (Run, Close and Exit, which
// stop it, and the few that only show); the menu offers only these meanwhile.
bool AnalogRunOffers(int id);

/* ---------------------------------------------------------------------------
 * Window skeleton
 * ------------------------------------------------------------------------- */

int BLDInitApplication(HINSTANCE instance, HINSTANCE previous, int show, const char *commandLine);
bool BLDRegisterClass(HINSTANCE instance);
HWND BLDCreateWindow(HINSTANCE instance);
int BLDInitMainMenu(HWND frame);
int BLDKeyTranslation(MSG *msg);
int BLDExitApplication();
LRESULT BLDDEFWINDOWPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT BLDMAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Draws a bitmap resource into an owner-drawn item; 1 when drawn.
int16_t BLDDrawBitmap(const DRAWITEMSTRUCT *item, const char *bitmapName, int16_t stretch);
