// Entry points of editor parts not built yet, as the shell's commands call
// them: each family has its stand-ins in one file (stub_*.cpp) that does
// nothing, or answers as an empty editor would, until the family is built.
#pragma once

#include "model/fileio.h"
#include "model/records.h"
#include "model/winapi.h"
#include "schematic/editing.h" // editing, undo, copy lists, free text, macro pins
#include "schematic/picture.h" // DoCopy, the picture export, DesiredClipType
#include "schematic/place.h"   // SelectDevice, AddToObjList
#include "schematic/print.h"   // PrintCircuit, the printer set-up, hPrintRecord
#include "schematic/select.h"  // the selection lists, DoSelectAll, DeselectObject

#include <cstdint>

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
