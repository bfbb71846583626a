// The application's dialogs: the runners of its modal dialogs, built on the
// dialog skeleton, and the routines only they use.
#pragma once

#include "dialog/dlgskel.h"
#include "schematic/colors.h"

#include <cstdint>
#include <string>

struct ObjListNode;
struct WireListNode;
struct SelNode;

// The pulser's values between its dialog's start and OK: words 6, 7, 8 and
// 11.
struct PulserValues {
    int16_t inverted, low, high, trigger;
};

// What the application's dialogs hold between a dialog's start and its end:
// the device or wire each edits and the values as filled or typed.
struct AppDialogState {
    // Colours: the working colours (0..31 the items, 32 "All Items"), the
    // item chosen in the list, the item that stands for the selection and
    // its first device.
    int16_t working[kColorItems + 1] = {};
    int currentItem = 0, specialItem = 0, chosenColor = 0;
    SelNode *specialDevice = nullptr;
    // Device data: the device edited, whether "Save..." was confirmed and the
    // controls as they were filled; the pins' device and the row being typed
    // into.
    ObjListNode *dataDevice = nullptr;
    bool saveToLibrary = false;
    std::string dataShown;
    ObjListNode *pinDevice = nullptr;
    int pinRow = -1;
    // Macros: the new macro's package style, name and its Show box; the
    // utilities' macro; the copier's libraries and whether the first was
    // read; the symbol named and its names; the connector named.
    int16_t packageStyle = 0;
    std::string newMacroName;
    bool showNewName = false;
    std::string utilityName;
    std::string fromName, toName;
    bool fromLoaded = false;
    ObjListNode *symbol = nullptr;
    std::string symbolName, symbolBare;
    ObjListNode *connector = nullptr;
    // Options: run speed and step, grid, print scale, circuit scale and its
    // step (and whether the step was read).
    long runSpeed = 0, runStep = 0;
    long gridX = 0, gridY = 0;
    long printScale = 0;
    long newScale = 0, newStep = 0;
    bool stepRead = false;
    // Device parameters: the delay, the pulser, the data row being typed
    // into, the sequencer and its addresses, the PROM, the scope and its
    // name, the bus wire and its value, the vehicle and its travel.
    long delayValue = 0;
    PulserValues pulser = {};
    int dataRow = -1;
    ObjListNode *sequencer = nullptr;
    long seqPresent = 0, seqStart = 0, seqStop = 0, seqIncrement = 0;
    ObjListNode *prom = nullptr;
    ObjListNode *scope = nullptr;
    std::string scopeName;
    WireListNode *busWire = nullptr;
    long busValue = 0;
    ObjListNode *vehicle = nullptr;
    long travel = 0;
};
extern AppDialogState AppDialogs;

/* ---------------------------------------------------------------------------
 * Runners (DialogRunner): 1 after OK, 2 after Cancel, -1 when not created.
 * ------------------------------------------------------------------------- */

// Device data and display
int BLD_EditDeviceDataDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_PinsDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_DeviceDisplayDataDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_CircuitDisplayDataDlgFunc(HWND, UINT, UINT, UINT, UINT);
// Macros
int BLD_DefineNewMacroDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_MacroUtilitiesDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_MacroCopierDlgFunc(HWND, UINT, UINT, UINT, UINT);
// The controls of the macro dialogs, which their tests drive too: Define
// New Macro (NEWMACRO), Macro Utilities (MACROUTILITIES) and the Macro
// Copier (MACROCOPIER).
enum : int { idNewName = 10037, idShowNew = 10116, idFirstStyle = 10577, idUserDefined = 10584 };
enum : int {
    idUtilList = 10044,
    idUtilExpand = 10039,
    idUtilSaveMacro = 10040,
    idUtilDelete = 10041,
    idUtilHelp = 10042,
    idUtilExit = 10043,
};
enum : int {
    idFromOpen = 10067,
    idToOpen = 10068,
    idToNew = 10105,
    idFromName = 10098,
    idToName = 10099,
    idFromList = 10096,
    idToList = 10097,
    idCopy = 10095,
    idCopyHelp = 101,
};
int BLD_EditMacroNameDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditMacroPinDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditInOutPinDlgFunc(HWND, UINT, UINT, UINT, UINT);
// Device parameters
int BLD_EditDelayDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditPulserDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditDataSeqDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditPROMDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditScopeNameDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditBusConnectionDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditBusWireNumberDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditTravelDistanceDlgFunc(HWND, UINT, UINT, UINT, UINT);
// Options
int BLD_TitleBoxDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_RevertDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_RunOptionsDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_ImportExportDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_GridSetupDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_PageSetupDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_CircuitScaleDlgFunc(HWND, UINT, UINT, UINT, UINT);
// Colours
int BLD_SelectColorsDlgFunc(HWND, UINT, UINT, UINT, UINT);
// Help dialogs
int BLD_MacroHelpDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_HelpDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_FunctionDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_Function2DlgFunc(HWND, UINT, UINT, UINT, UINT);

// The macro copier's user library files: the file dialog on a reference,
// the chosen file's macros listed (open) or the file deleted so that the
// first copy makes it anew (new); 1 when a library was chosen.
struct FileReply;
int GetMacroFile(HWND dialog, FileReply *reply, int nameField, int list, bool open);
// Lists every macro name of a user library file; 1 when all were listed.
int GetMacroNamesFromFile(HWND dialog, FileReply *reply, int list);

// The names the colour dialog shows: of a palette code, and of a display
// item (the selection's own name for the item that stands for it).
const char *NameOfColor(int code);
const char *NameOfItem(int item, int special);

// Runs the device dialog a click or a placing on the sheet asks for
// (SheetDialog), with the circuit window as owner.
int RunSheetDialog(int dialog);
