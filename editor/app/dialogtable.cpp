// The dialog-command table: the menu commands that each open one modal
// dialog, run by their runners with the window and the message's values;
// and the device dialogs the sheet opens on a click or a placing.
#include "analog/gendlg.h"
#include "plot/meterdlg.h"
#include "analog/modeldlg.h"
#include "analog/optdlg.h"
#include "app/commands.h"
#include "app/dialogs.h"
#include "app/menustate.h"
#include "model/ids.h"
#include "schematic/sheet.h"

#include <iterator>

AppDialogState AppDialogs;

namespace {

struct DialogCommand {
    UINT id;
    DialogRunner run;
};

const DialogCommand kDialogCommands[] = {
    {cmdRevert, BLD_RevertDlgFunc},
    {cmdImportExport, BLD_ImportExportDlgFunc},
    {cmdSetDelays, BLD_EditDelayDlgFunc},
    {cmdEditBusConnection, BLD_EditBusConnectionDlgFunc},
    {cmdEditBusWireNumber, BLD_EditBusWireNumberDlgFunc},
    {cmdEditDeviceData, BLD_EditDeviceDataDlgFunc},
    // "Edit/Select Zirov Model..." opens the model selection the double-click
    // opens for a device that takes a model.
    {cmdEditModel, BLD_SelectEditModelDlgFunc},
    {cmdEditPROM, BLD_EditPROMDlgFunc},
    {cmdEditPulser, BLD_EditPulserDlgFunc},
    {cmdEditMultimeter, BLD_EditMultiMeterDlgFunc},
    {cmdEditInOut, BLD_EditInOutPinDlgFunc},
    {cmdEditSequencer, BLD_EditDataSeqDlgFunc},
    {cmdEditSignalGen, BLD_EditSignalGeneratoDlgFunc},
    {cmdEditProbeName, BLD_EditScopeNameDlgFunc},
    {cmdDefineMacro, BLD_DefineNewMacroDlgFunc},
    {cmdEditMacroName, BLD_EditMacroNameDlgFunc},
    {cmdEditMacroPin, BLD_EditMacroPinDlgFunc},
    {cmdMacroUtilities, BLD_MacroUtilitiesDlgFunc},
    {cmdMacroCopier, BLD_MacroCopierDlgFunc},
    {cmdDigitalOptions, BLD_RunOptionsDlgFunc},
    {cmdAnalogOptions, BLD_AnalogOptionsDlgFunc},
    {cmdAnalogAnalyses, BLD_AnalogAnalysesDlgFunc},
    {cmdSelectColors, BLD_SelectColorsDlgFunc},
    {cmdDisplayScale, BLD_CircuitScaleDlgFunc},
    {cmdDeviceDisplay, BLD_DeviceDisplayDataDlgFunc},
    {cmdCircuitDisplay, BLD_CircuitDisplayDataDlgFunc},
    {cmdGrid, BLD_GridSetupDlgFunc},
    {cmdTitleBox, BLD_TitleBoxDlgFunc},
};

} // namespace

int BLDMenuCommand(HWND window, UINT message, UINT id, LPARAM lParam)
{
    for (const DialogCommand &c : kDialogCommands) {
        if (c.id == id) {
            c.run(window, message, id, LOWORD(lParam), HIWORD(lParam));
            // A dialog command ends as every command does, with the menus and
            // tools brought up to date: a dialog may fill or empty the sheet
            // (Expand Macro in Macro Utilities, Revert) or change what is
            // selected.
            SetOpenDim();
            return 1;
        }
    }
    return 0;
}

int RunSheetDialog(int dialog)
{
    static const DialogRunner kRunners[] = {
        BLD_EditPulserDlgFunc,         // sdPulser
        BLD_SelectColorsDlgFunc,       // sdColors
        BLD_EditPROMDlgFunc,           // sdPROM
        BLD_EditDataSeqDlgFunc,        // sdDataSeq
        BLD_EditTravelDistanceDlgFunc, // sdTravelDistance
        BLD_EditMultiMeterDlgFunc,     // sdMultimeter
        BLD_SelectEditModelDlgFunc,    // sdSelectModel
        BLD_EditScopeNameDlgFunc,      // sdScopeName
        BLD_EditInOutPinDlgFunc,       // sdInOutPin
    };
    if (dialog < 0 || dialog >= static_cast<int>(std::size(kRunners))) return -1;
    return kRunners[dialog](Sheet.MainWnd, 0, 0, 0, 0);
}
