// The dialog-command table: the menu commands that each open one modal
// dialog, run by their runners with the window and the message's values;
// and the device dialogs the sheet opens on a click or a placing.
#include "analog/gendlg.h"
#include "plot/meterdlg.h"
#include "analog/modeldlg.h"
#include "analog/optdlg.h"
#include "app/commands.h"
#include "app/dialogs.h"
#include "schematic/sheet.h"

#include <iterator>

namespace {

struct DialogCommand {
    UINT id;
    DialogRunner run;
};

const DialogCommand kDialogCommands[] = {
    {4004, BLD_RevertDlgFunc},
    {4008, BLD_ImportExportDlgFunc},
    {4032, BLD_EditDelayDlgFunc},
    {4034, BLD_EditBusWireNumbeDlgFunc},
    {4035, BLD_EditDataBusNumberDlgFunc},
    {4036, BLD_EditDeviceDataDlgFunc},
    // "Edit/Select Zirov Model..." opens the model selection the double-click
    // opens for a device that takes a model.
    {4037, BLD_SelectEditModelDlgFunc},
    {4038, BLD_EditPROMDlgFunc},
    {4039, BLD_EditPulserDlgFunc},
    {4040, BLD_EditMultiMeterDlgFunc},
    {4041, BLD_EditInOutPinDlgFunc},
    {4042, BLD_EditDataSeqDlgFunc},
    {4043, BLD_EditSignalGeneratoDlgFunc},
    {4044, BLD_EditScopeNameDlgFunc},
    {4046, BLD_DefineNewMacroDlgFunc},
    {4047, BLD_EditMacroNameDlgFunc},
    {4048, BLD_EditMacroPinDlgFunc},
    {4051, BLD_MacroUtilitiesDlgFunc},
    {4052, BLD_MacroCopierDlgFunc},
    {4082, BLD_RunOptionsDlgFunc},
    {4083, BLD_AnalogOptionsDlgFunc},
    {4084, BLD_AnalogAnalysesDlgFunc},
    {4085, BLD_SelectColorsDlgFunc},
    {4086, BLD_CircuitScaleDlgFunc},
    {4094, BLD_DeviceDisplayDataDlgFunc},
    {4095, BLD_CircuitDisplayDataDlgFunc},
    {4096, BLD_GridSetupDlgFunc},
    {4097, BLD_TitleBoxDlgFunc},
};

} // namespace

int BLDMenuCommand(HWND window, UINT message, UINT id, LPARAM lParam)
{
    for (const DialogCommand &c : kDialogCommands) {
        if (c.id == id) {
            c.run(window, message, id, LOWORD(lParam), HIWORD(lParam));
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
    if (dialog < 0 || dialog >= static_cast<int>(std::size(kRunners)))
        return -1;
    return kRunners[dialog](MainWnd, 0, 0, 0, 0);
}
