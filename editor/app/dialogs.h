// The application's dialogs: the runners of its modal dialogs, built on the
// dialog skeleton, and the routines only they use.
#pragma once

#include "dialog/dlgskel.h"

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
