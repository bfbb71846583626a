// Opening circuit files: the Open, Revert and Merge commands read the file
// through the data model, then place the windows and show what the read met.
#include "analog/results.h"
#include "analog/simrun.h"
#include "plot/plotrec.h"
#include "app/app.h"
#include "app/commands.h"
#include "app/menustate.h"
#include "dialog/dlgskel.h"
#include "digital/logic.h"
#include "digital/simctl.h"
#include "digital/wave.h"
#include "model/cirfile.h"
#include "model/message.h"
#include "model/resids.h"
#include "model/shared.h"
#include "nodestate/nodestate.h"
#include "schematic/colors.h"
#include "schematic/nodenum.h"
#include "schematic/sheet.h"

#include <cstring>

namespace {

// True when rc lies inside the frame window, below the toolbar while it is
// shown.
bool insideFrame(const RECT &rc)
{
    if (!App.MainhWnd || !IsWindow(App.MainhWnd)) return false;
    RECT frame;
    GetWindowRect(App.MainhWnd, &frame);
    if (Settings.fToolBar && App.hToolBar && IsWindowVisible(App.hToolBar)) {
        RECT bar;
        GetWindowRect(App.hToolBar, &bar);
        frame.top += bar.bottom;
    }
    return rc.left >= frame.left && rc.top >= frame.top && rc.right <= frame.right &&
           rc.bottom <= frame.bottom;
}

void placeWindow(HWND window, const RECT &rc)
{
    POINT tl{rc.left, rc.top};
    ScreenToClient(App.MainhWnd, &tl);
    MoveWindow(window, tl.x, tl.y, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

// Open and revert: the circuit window goes where the file saw it and scrolls
// as it did, the waveform window opens where it was when the file had it
// open, and the toolbar is shown as the file's flags say.
void placeWindows(const CircuitFileRead &read)
{
    const HeaderWindows &h = read.windows;
    if (HWND circuit = CircuitWindow()) {
        if (insideFrame(h.circuitRect)) placeWindow(circuit, h.circuitRect);
        SendMessage(circuit, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(h.scrollH, 0));
        SendMessage(circuit, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(h.scrollV, 0));
    }
    if (Settings.Waves && WaveWindowMake(App.hInst)) {
        if (HWND wave = Wave.WaveWindow) {
            if (insideFrame(h.waveRect)) placeWindow(wave, h.waveRect);
            BringWindowToTop(wave);
        }
    }
    if (App.hToolBar) ShowWindow(App.hToolBar, Settings.fToolBar ? SW_RESTORE : SW_HIDE);
}

} // namespace

std::string LoadCircuitFile(HWND owner, int mode, const char *path)
{
    CircuitFileRead read;
    const char *error = LoadCircuitRecords(mode, path, read);
    ShowCircuitLoad(owner, mode, read, error);
    return error ? error : "";
}

const char *ShowCircuitLoad(HWND owner, int mode, CircuitFileRead &read, const char *error)
{
    if (!read.opened) {
        // Refused before anything changed: the file could not be opened or
        // read, or memory ran out while it was read.
        ShowMessages(owner, read.messages);
        return error;
    }
    if (read.headerRead) {
        CheckTools();
        if (mode != lcMerge) placeWindows(read);
    }
    ShowMessages(owner, read.messages);
    SetSimVarsToStopped();
    // The wires and the displays show no state of an earlier run until
    // this circuit runs.
    ClearNodeStates();
    DarkenDisplays();
    UpdateCircuitTitle();
    SetCursor(Drawing.hMainCursor);
    CheckMarkOptions();
    // Every menu item and tool follows the circuit just read, whoever opened
    // it (Fit, Save and Select All among them).
    SetOpenDim();
    UpdateWaveWindow();
    FillPinToNode();
    RestorePlotState();
    // The results beside a circuit read are taken as its own only when their
    // netlist is the one it writes (ValidRawFile). Results still on hand in
    // plot windows stay judged by the netlist of their run, as a merge leaves
    // them to the netlist the circuit writes with what it added.
    if (mode != lcMerge && NumPlotWindows() == 0) ResultsOfCircuitNow();
    if (ValidRawFile(0) != 0)
        SendMessage(App.MainhWnd, WM_COMMAND, cmdWaveforms, 0);
    else
        InvalidateCircuitWindow();
    return error;
}

bool AskCircuitFile(HWND owner, FileReply *reply)
{
    *reply = Files.FileName;
    char *slash = std::strrchr(reply->path, '/');
    if (slash)
        slash[1] = 0;
    else
        reply->path[0] = 0;
    return GetFile(owner, reply, "Circuit (*.cir)|*.cir|", msgOpenCircuit, true, false);
}

void LoadCircuit(HWND owner, int mode)
{
    FileReply reply = Files.FileName;
    if ((mode == lcOpen || mode == lcMerge) && !AskCircuitFile(owner, &reply)) return;
    LoadCircuitFile(owner, mode, reply.path);
}
