// The shell's calls into the analog front end: the netlist, the results and
// the plot window records, and stand-ins for the plot windows' own commands.
//
// The plot windows' commands (probes, arrangement, keys, the window class)
// stand in until they are built; the window items of the circuit and
// waveform windows already work. The analog dialogs run through the shell's
// dialog runner, dialog-command table and device data dialog.
#include "app/analoghooks.h"

#include "analog/dlgshell.h"
#include "analog/gendlg.h"
#include "analog/modellib.h"
#include "analog/netlist.h"
#include "analog/plotrec.h"
#include "app/app.h"
#include "app/commands.h"
#include "app/menustate.h"
#include "app/stubs.h"
#include "digital/wave.h"
#include "model/shared.h"
#include "schematic/sheet.h"

#include <cstdio>
#include <cstring>

namespace {

void nothing() {}
int keyNotUsed(HWND, UINT, WPARAM, LPARAM) { return 0; }
BOOL classReady(HINSTANCE) { return TRUE; }
int noTrace() { return -1; }

// The text of a window menu item up to its tab, from its first letter on.
void itemText(int id, char *text, int size)
{
    char item[80] = "";
    GetMenuString(FrameMenu(), (UINT)id, item, sizeof item, MF_BYCOMMAND);
    const char *p = item;
    while (*p && !((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')))
        p++;
    std::snprintf(text, (size_t)size, "%.*s", (int)std::strcspn(p, "\t"), p);
}

void selectWindow(int id)
{
    char text[80];
    itemText(id, text, sizeof text);
    if (std::strcmp(text, "Circuit") == 0 && IsMainWnd) {
        ShowWindow(MainWnd, SW_SHOW);
        BringWindowToTop(MainWnd);
    } else if (std::strcmp(text, "WaveForms") == 0 && Waves && WaveWindow) {
        BringWindowToTop(WaveWindow);
    }
}

int modelFile(FILE *file) { return ValidModelFile(file) ? 1 : 0; }

constexpr AppAnalogHooks kDefaults = {
    SaveNetlist, InitAnalogPlots, NumPlotWindows, ShowVisiblePlotWindows, HidePlotWindows,
    nothing,     nothing,         nothing,        selectWindow,           keyNotUsed,
    classReady,  EditSignalGen,   modelFile,      noTrace,
};


int menuCommand(HWND window, UINT message, UINT id, LPARAM lParam)
{
    return BLDMenuCommand(window, message, id, lParam);
}

int deviceData(HWND owner) { return BLD_EditDeviceDataDlgFunc(owner, 0, 0, 0, 0); }

} // namespace

AppAnalogHooks AnalogHooks = kDefaults;

void AnalogResetHooks() { AnalogHooks = kDefaults; }

void InstallAnalogDialogs()
{
    AnalogDialogs.runDialog = BLDRunDialog;
    AnalogDialogs.menuCommand = menuCommand;
    AnalogDialogs.editDeviceData = deviceData;
    AnalogDialogs.centerWindow = CenterWindow;
    AnalogDialogs.moveWndToXY = MoveWndToXY;
}
