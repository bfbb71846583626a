// Entry points of editor parts not built yet, as the shell's commands call
// them: each family has its stand-ins in one file (stub_*.cpp) that does
// nothing, or answers as an empty editor would, until the family is built.
#pragma once

#include "model/fileio.h"
#include "model/records.h"
#include "model/winapi.h"
#include "schematic/editing.h" // the selected macro pin
#include "schematic/picture.h" // DoCopy, the picture export, DesiredClipType
#include "schematic/place.h"   // SelectDevice, AddToObjList
#include "schematic/print.h"   // PrintCircuit, the printer set-up, hPrintRecord
#include "schematic/select.h"  // the selection lists, DoSelectAll, DeselectObject

#include <cstdint>

/* ---------------------------------------------------------------------------
 * Editing: selection, copy lists, undo, placing, macros (stub_edit.cpp)
 * ------------------------------------------------------------------------- */

extern ObjListNode *copyObjectListHead;
extern WireListNode *copyWireListHead;
extern TextNode *copyTextListHead;
extern int16_t undoStatus;         // 18: nothing to undo
constexpr int16_t kNoUndo = 18;

const char *InitializeUndoVars();
void freeUndoVars();
void UndoCmd();
bool CutCmd();
bool CopyCmd();
void PasteCmd();
void DeleteCmd();
void Rotate90();
void MirrorDevice();
void ExpandMacroDevice(HWND window, FileReply *macroLib, const char *macroName,
                       ObjListNode *device);
// Empties the three copy lists.
void ClearLists();
// Drops what the pending undo state holds of a device about to be freed.
void ForgetUndoReferences(ObjListNode *device);

/* ---------------------------------------------------------------------------
 * Free text (stub_edit.cpp)
 * ------------------------------------------------------------------------- */

extern HWND TEXTWND;               // the text edit window while a field is edited
extern HFONT hTextFont;            // its font
// The default text font the font dialog starts from, and the current text
// font (the dialog's choice).
extern LOGFONT defLogfont, lf;
bool GetTextFont(HWND owner);
void ResizeTextWindow();

/* ---------------------------------------------------------------------------
 * Parts list (stub_parts.cpp)
 * ------------------------------------------------------------------------- */

void SavePartsList(HWND window);

/* ---------------------------------------------------------------------------
 * Dialog runners (stub_dialogs.cpp): owner and the four values the dialog
 * table passes on; 1 after OK, 2 after Cancel, -1 when not created.
 * ------------------------------------------------------------------------- */

typedef int (*DialogRunner)(HWND owner, UINT message, UINT id, UINT lo, UINT hi);
int BLD_RevertDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_ImportExportDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditDelayDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditBusWireNumbeDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditDataBusNumberDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditDeviceDataDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditPROMDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditPulserDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditMultiMeterDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditInOutPinDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditDataSeqDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditSignalGeneratoDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditScopeNameDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_DefineNewMacroDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditMacroNameDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditMacroPinDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_MacroUtilitiesDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_MacroCopierDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_RunOptionsDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_AnalogOptionsDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_AnalogAnalysesDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_SelectColorsDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_EditTravelDistanceDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_SelectEditModelDlgFunc(HWND, UINT, UINT, UINT, UINT);
// Runs the device dialog a click or a placing on the sheet asks for
// (SheetDialog), with the circuit window as owner.
int RunSheetDialog(int dialog);
int BLD_CircuitScaleDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_DeviceDisplayDataDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_CircuitDisplayDataDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_GridSetupDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_TitleBoxDlgFunc(HWND, UINT, UINT, UINT, UINT);
int BLD_PageSetupDlgFunc(HWND, UINT, UINT, UINT, UINT);
