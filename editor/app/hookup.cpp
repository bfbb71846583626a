// Start-up's one filling of the hook tables: every slot through which the
// data model, the sheet, the dialog skeleton, the digital simulator or the
// analog front end calls a layer above it gets its entry here.
#include "analog/analoghooks.h"
#include "analog/results.h"
#include "analog/shellhooks.h"
#include "app/app.h"
#include "app/commands.h"
#include "app/devcheck.h"
#include "app/libmenus.h"
#include "app/dialogs.h"
#include "app/menustate.h"
#include "btndeck.h"
#include "dialog/dlgskel.h"
#include "digital/simctl.h"
#include "digital/simshell.h"
#include "model/hooks.h"
#include "plot/plothooks.h"
#include "schematic/colors.h"
#include "schematic/modelslots.h"
#include "schematic/sheet.h"

namespace {

/* ---- The application's entries ----------------------------------------- */

HINSTANCE instance()
{
    return App.hInst;
}
HWND frameWindow()
{
    // Read at the time of the call, so the hook can be installed before the frame exists.
    return App.MainhWnd;
}
HWND toolBar()
{
    return App.hToolBar;
}
void waitCursor()
{
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
}
void toolCursor()
{
    // Ends the wait cursor by putting back the cursor of the active tool, not the plain arrow.
    SetCursor(Drawing.hMainCursor);
}
bool circuitCommand(HWND window, int id)
{
    return USERMenuCommand(window, id) != 0;
}
void checkToolButton(int id, BOOL on)
{
    // Without a toolbar the call does nothing. With one, UpdateWindow paints the button at once
    // instead of when the message loop next gets to it.
    if (App.hToolBar) {
        CHECKTOOL(App.hToolBar, (UINT)id, on);
        UpdateWindow(App.hToolBar);
    }
}
void selectArrowTool()
{
    SelectActiveTool(cmdArrow, toolArrow, LoadCursor(nullptr, IDC_ARROW));
}
int selectColors(HWND owner)
{
    return BLD_SelectColorsDlgFunc(owner, 0, 0, 0, 0);
}

void installAppEntries()
{
    // A reference, as is sheet below: the assignments must write into the shared tables, and a
    // copy would leave the slots unfilled.
    ModelAppHooks &model = ModelHooks.app;
    model.instance = instance;
    model.frameWindow = frameWindow;
    model.toolBar = toolBar;
    model.checkTools = CheckTools;
    model.beginWaitCursor = waitCursor;
    model.endWaitCursor = toolCursor;
    model.getFile = GetFile;
    model.buildLibraryMenus = BuildLibraryMenus;
    model.analogResultsCurrent = AnalogResultsCurrent;
    SheetAppHooks &sheet = SheetHooks.app;
    // Circuit commands go to USERMenuCommand through the adapter, whereas the dialog skeleton's
    // slot of the same name below gets BLDMenuCommand, the handler that the frame tries first.
    sheet.menuCommand = circuitCommand;
    sheet.setCloseDim = SetCloseDim;
    sheet.defWindowProc = BLDDEFWINDOWPROC;
    sheet.setOpenDim = SetOpenDim;
    sheet.runDialog = RunSheetDialog;
    // SetOpenDim sits in the sheet's table too; replace it in both or the two layers call
    // different functions.
    simShell.SetOpenDim = SetOpenDim;
    simShell.CheckToolButton = checkToolButton;
    AnalogShell.setAutoDesignation = SetAutoDesignation;
    AnalogShell.validCircuitData = ValidCircuitData;
    AnalogShell.getDeviceErrors = GetDeviceErrors;
    AnalogShell.selObjList = selObjList;
    AnalogShell.selectArrowTool = selectArrowTool;
    AnalogShell.drawBitmap = BLDDrawBitmap;
    AnalogShell.selectColors = selectColors;
    // The address is stored, not the present value, so a symbol assigned to App.AnalogLibNode
    // later is seen through it.
    AnalogShell.probeSymbol = &App.AnalogLibNode;
    DialogHooks.menuCommand = BLDMenuCommand;
    DialogHooks.editDeviceData = BLD_EditDeviceDataDlgFunc;
}

} // namespace

// Call this before anything calls through the tables.
void InstallEditorHooks()
{
    SheetInstallModelHooks();
    DigitalInstallHooks();
    AnalogInstallHooks();
    PlotInstallHooks();
    installAppEntries();
}
