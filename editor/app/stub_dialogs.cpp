// Stand-ins for the dialog runners until the dialogs are built: each reports
// that its dialog cannot be created, as a runner without its template does.
#include "app/app.h"
#include "app/stubs.h"

#include <iterator>

namespace {

int notBuilt(HWND owner, const char *dialog)
{
    BLDDisplayMessage(owner, 4001, dialog, MB_ICONERROR);
    return -1;
}

} // namespace

int BLD_RevertDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "REVERTBOX"); }
int BLD_ImportExportDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "IMPORTEXPORTBOX"); }
int BLD_EditDelayDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITDELAYBOX"); }
int BLD_EditBusWireNumbeDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITBUSWIRE"); }
int BLD_EditDataBusNumberDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITBUSNUMBER"); }
int BLD_EditDeviceDataDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITDEVICEDATA"); }
int BLD_EditPROMDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITPROMDATA"); }
int BLD_EditPulserDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITPULSERBOX"); }
int BLD_EditMultiMeterDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "MULTIMETERSELECTION"); }
int BLD_EditInOutPinDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITPINNAME"); }
int BLD_EditDataSeqDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITDATASEQ"); }
int BLD_EditScopeNameDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITSCOPENAME"); }
int BLD_DefineNewMacroDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "NEWMACRO"); }
int BLD_EditMacroNameDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITMACROPACKAGE"); }
int BLD_EditMacroPinDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITMACROPIN"); }
int BLD_MacroUtilitiesDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "MACROUTILITIES"); }
int BLD_MacroCopierDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "MACROCOPIER"); }
int BLD_RunOptionsDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "DB_RUNOPTIONS"); }
int BLD_SelectColorsDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "SELECTCOLORS"); }
int BLD_CircuitScaleDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITCIRCUITSCALE"); }
int BLD_DeviceDisplayDataDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "DEVICEDISPLAYDATA"); }
int BLD_CircuitDisplayDataDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "CIRCUITDISPLAYDATA"); }
int BLD_GridSetupDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "GRIDSETUP"); }
int BLD_TitleBoxDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "TITLEINFOBOX"); }
int BLD_PageSetupDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "PRINTSCALE"); }
int BLD_EditTravelDistanceDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITTRAVELDISTANCE"); }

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
    return kRunners[dialog](MainWnd, 0, 0, 0, 0);
}
