// Simulation commands and analog results: Simulation Mode, Reset, Step, Run,
// Trace and Waveforms in both modes, the simulator run, and the Save steps
// that keep analog results tied to the circuit they were made from.
#include "analog/simrun.h"
#include "analog/netlist.h"
#include "analog/results.h"
#include "plot/plotrec.h"
#include "plot/probe.h"
#include "plot/rawread.h"
#include "app/app.h"
#include "app/commands.h"
#include "app/menustate.h"
#include "btndeck.h"
#include "dialog/dlgskel.h"
#include "digital/simctl.h"
#include "digital/stimulus.h"
#include "digital/wave.h"
#include "model/cirfile.h"
#include "model/engnum.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/childwin.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"
#include "schematic/wiredraw.h"
#include "schematic/select.h"
#include "schematic/undo.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void paintToolBar()
{
    if (App.hToolBar) {
        InvalidateRect(App.hToolBar, nullptr, FALSE);
        UpdateWindow(App.hToolBar);
    }
}

void checkTool(int id, bool on)
{
    if (App.hToolBar) CHECKTOOL(App.hToolBar, (UINT)id, on);
}

// The Step button's flash: pressed for this long after each step while the
// editor goes on, so that held F9 steps as fast as the key repeats.
constexpr UINT kStepFlashTimer = 4078;
constexpr UINT kStepFlashMs = 300;

void endStepFlash(HWND window, UINT, UINT id, DWORD)
{
    KillTimer(window, id);
    checkTool(cmdStep, false);
    paintToolBar();
}

void repaintCircuit()
{
    if (Sheet.IsMainWnd) SendMessage(Sheet.MainWnd, WM_PAINT, 0, 0);
}

// Every wire drawn again in its normal colours.
void drawAllWires()
{
    if (!Sheet.IsMainWnd) return;
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    DrawAllWires(dc);
    ReleaseDC(Sheet.MainWnd, dc);
}

// The Arrow tool (plots hidden) or the Probe tool (plots shown) in the
// toolbar and as the cursor; the menu's radio marks stay as they are.
void probeOrArrow(bool probe)
{
    Sheet.ActiveTool = probe ? toolProbe : toolArrow;
    checkTool(cmdProbe, probe);
    checkTool(cmdArrow, !probe);
    Drawing.hMainCursor = probe ? Stimulus.IDC_Probe : LoadCursor(nullptr, IDC_ARROW);
    // The pointer over the frame takes the tool's cursor at once, so the
    // probe does not stay on screen after the run stops.
    POINT p;
    RECT client;
    GetCursorPos(&p);
    ScreenToClient(App.MainhWnd, &p);
    GetClientRect(App.MainhWnd, &client);
    if (PtInRect(&client, p)) SetCursor(Drawing.hMainCursor);
}

// The common end of Run and Waveforms.
void toolTail(bool switchTool)
{
    CheckTools();
    CheckMarkOptions();
    if (switchTool) probeOrArrow(DigitalRun.simRunning);
    paintToolBar();
}

void showPlots()
{
    Settings.AnalogWaves = 1;
    DigitalRun.simRunning = 1;
    ShowVisiblePlotWindows();
}

/* ---- While the simulator runs ---------------------------------------------- */

constexpr DWORD kRunLookMs = 20; // how often the run is looked at, at most

// Input aimed at the circuit window, which would edit the circuit.
bool sheetInput(const MSG &msg)
{
    if (!Sheet.IsMainWnd || (msg.hwnd != Sheet.MainWnd && !IsChild(Sheet.MainWnd, msg.hwnd)))
        return false;
    return (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
           (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST);
}

// Alt+F4, which closes the window it is typed in, and Ctrl+F4, which closes
// the child window it is typed in (the circuit window's close, as the
// frame's, stops the run first).
bool closeKey(const MSG &msg)
{
    if (msg.wParam != VK_F4) return false;
    if (msg.message == WM_SYSKEYDOWN) return (msg.lParam & (1 << 29)) != 0;
    return msg.message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0;
}

// One message while the simulator runs: Escape stops the run, the menu
// shortcuts become commands (which the frame refuses, except Run, which
// stops, Close and Exit, which stop and close, and the few that only show),
// the circuit window takes no input and other keys go nowhere but Alt+F4
// and Ctrl+F4;
// everything else (painting, the palettes, moving, sizing and closing
// windows) is handled as usual.
void duringRun(MSG &msg)
{
    if (msg.message == WM_QUIT) {
        App.analogRun.stop = App.analogRun.quitAfter = true;
        App.analogRun.quitCode = (int)msg.wParam;
        return;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        App.analogRun.stop = true;
        return;
    }
    if (BLDKeyTranslation(&msg)) return;
    if (closeKey(msg)) {
        DispatchMessage(&msg);
        return;
    }
    if (sheetInput(msg)) return;
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

// The simulator's wait: a short wait for messages, then every message there.
bool waitForUser()
{
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, kRunLookMs, QS_ALLINPUT) == WAIT_OBJECT_0) {
        MSG msg;
        while (!App.analogRun.stop && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            duringRun(msg);
    }
    return !App.analogRun.stop;
}

// The menus and tools as the run's state has them.
void showRunState()
{
    SetOpenDim();
    CheckMarkOptions();
}

// Runs the simulator with the editor alive meanwhile; the start result, with
// how the run ended in *run and *stopped set when the user stopped it.
UINT runSimulator(const char *netlist, const char *raw, RunOutcome *run, bool *stopped)
{
    App.analogRun = AnalogRunState{};
    App.analogRun.active = true;
    showRunState();
    HCURSOR toolCursor = Drawing.hMainCursor;
    Drawing.hMainCursor = LoadCursor(nullptr, IDC_WAIT);
    SetCursor(Drawing.hMainCursor);
    UINT started = StartSimulator(netlist, raw, run, waitForUser, stopped);
    Drawing.hMainCursor = toolCursor;
    App.analogRun.active = false;
    showRunState();
    if (App.analogRun.closeAfter)
        PostMessage(App.MainhWnd, WM_CLOSE, 0, 0);
    else if (App.analogRun.closeCircuitAfter)
        PostMessage(App.MainhWnd, WM_COMMAND, cmdClose, 0);
    if (App.analogRun.quitAfter) PostQuitMessage(App.analogRun.quitCode);
    return started;
}

// A start that failed for another reason than a missing program: the
// program file and the system's reason.
void startFailed(UINT started)
{
    char program[kPathMax];
    int err = GetProgramStartError(program, sizeof program);
    std::string reason = err ? std::strerror(err) : "error " + std::to_string(started);
    DisplayMessage(msgSimulatorNotRun, MB_OK | MB_ICONEXCLAMATION, program, reason.c_str());
}

// The analog run proper: netlist, simulator, result check.
void runAnalog(HWND window)
{
    DeletePlotWindows();
    checkTool(cmdRun, true);
    if (Settings.fToolBar) paintToolBar();
    // A run never writes into the circuit: a file of the run at a name that
    // leads to the circuit file is refused, and nothing is written.
    if (const std::string atCircuit = RunFileAtCircuit(); !atCircuit.empty()) {
        DisplayMessage(msgRunFileIsCircuit, MB_OK | MB_ICONEXCLAMATION, atCircuit.c_str(),
                       Files.FileName.path);
        return;
    }
    if (!SaveNetlist(window, 0)) return;
    std::string netlist = GetFileWithNewExt(".NET"), raw = RunFilePath(rfRaw);
    bool stopped = false;
    RunOutcome run;
    UINT started = runSimulator(netlist.c_str(), raw.c_str(), &run, &stopped);
    SetCursor(Drawing.hMainCursor);
    if (stopped) return;
    if (started == 2) {
        DisplayMessage(msgNoSimulator, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (started < 32) {
        startFailed(started);
        return;
    }
    int v = ValidRawFile(1, run);
    if (v == 0) return;
    ResultsOfCircuitNow();
    if (v > 0 && InitAnalogPlots()) {
        Settings.AnalogWaves = 1;
        DigitalRun.simRunning = 1;
        AutoProbe();
        ShowVisiblePlotWindows();
        // The marks of the current window's probes go on the sheet.
        repaintCircuit();
    } else if (v > 0 && !Plots.tPlot && RawRead.RawStatus != rawStopped &&
               RawRead.RawStatus != rawUnfinished) {
        // A data file without a plot is no result to offer again; one whose
        // reading a termination signal ended stays for the next editor, and
        // one that a run is still writing is that run's.
        RunSetChange change;
        BeginRunSetChange(&change, &run.own);
        SayRunFolderLocked(change.folders.waited);
        if (RunFileMayChange(change, rfRaw)) FSDelete(raw.c_str());
        EndRunSetChange(&change);
    }
}

// Run in analog mode: hide shown plots, show current ones, reuse usable old
// results, or run the simulator.
void runAnalogCmd(HWND window)
{
    UpdateShadowList();
    // Whether to run is decided on the circuit and its libraries as they are
    // at this moment.
    RecheckAnalogResults();
    bool current = AnalogResultsCurrent();
    if (DigitalRun.simRunning) {
        Settings.AnalogWaves = 0;
        DigitalRun.simRunning = 0;
        HidePlotWindows();
        repaintCircuit();
        return;
    }
    if (current && NumPlotWindows() > 0) {
        showPlots();
        repaintCircuit();
        return;
    }
    // Results a run still writes are none to show again: this run writes
    // files of its own at their names, and that run keeps the ones it holds.
    int e = current && !RunHoldsRawFile() ? ValidRawFile(0) : 0;
    bool reuse = e > 0;
    if (e < 0) reuse = DisplayMessage(msgRunDespiteWarnings, MB_YESNO | MB_ICONQUESTION) == IDNO;
    if (reuse) {
        if (InitAnalogPlots(true)) {
            showPlots();
            return;
        }
        // Results that give no plot, which no live run holds, are a dead
        // run's (one killed outright, by a crash or a power cut, before it
        // counted its points or wrote any): the circuit runs anew, into
        // files of its own. A file too large for the memory is told, and a
        // reading a termination signal ended ends the editor.
        if (Plots.tPlot || RawRead.RawStatus == rawOutOfMemory || RawRead.RawStatus == rawStopped)
            return;
    }
    runAnalog(window);
}

void waveformsDigital()
{
    if (Settings.Waves && Wave.WaveWindow) {
        if (GetWindow(App.MainhWnd, GW_CHILD) != Wave.WaveWindow) {
            BringWindowToTop(Wave.WaveWindow);
        } else {
            DestroyWindow(Wave.WaveWindow);
            Settings.Waves = 0;
        }
    } else {
        WaveWindowMake(App.hInst);
    }
}

void waveformsAnalog()
{
    if (Settings.AnalogWaves) {
        DigitalRun.simRunning = 0;
        Settings.AnalogWaves = 0;
        HidePlotWindows();
        if (Session.PlotWindowIndex >= 0)
            if (HWND plot = PlotWindowAt(Session.PlotWindowIndex)) BringWindowToTop(plot);
        return;
    }
    RecheckAnalogResults();
    if (!AnalogResultsCurrent()) {
        DisplayMessage(msgCircuitChanged, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!(NumPlotWindows() > 0 || (ValidRawFile(1) > 0 && InitAnalogPlots()))) return;
    Settings.AnalogWaves = 1;
    DigitalRun.simRunning = 1;
    // Plot windows restored from a circuit file: their probes are placed
    // again, and they stay shown only when they were shown at saving.
    int32_t flags = PlotWindowFlags(Trailer.WindowListShadow[0]);
    if (flags & KindInFlags(akRestorePending)) {
        AutoProbe();
        Circuit.Changes = 0;
        if (!(flags & KindInFlags(akShownAtSaving))) {
            DigitalRun.simRunning = 0;
            Settings.AnalogWaves = 0;
        }
        SetPlotWindowFlags(Trailer.WindowListShadow[0],
                           PlotWindowFlags(Trailer.WindowListShadow[0]) &
                               ~KindInFlags(akShownAtSaving));
    }
    ShowVisiblePlotWindows();
    repaintCircuit();
}

} // namespace

/* ---------------------------------------------------------------------------
 * Commands cmdSimMode to cmdWaveforms
 * ------------------------------------------------------------------------- */

void SimulationModeCmd()
{
    Settings.fAnalogMode = !Settings.fAnalogMode;
    if (Settings.fAnalogMode && Settings.Trace) {
        if (Settings.Waves && Wave.WaveWindow) DestroyWindow(Wave.WaveWindow);
        Settings.Waves = 0;
        Settings.Trace = 0;
        drawAllWires();
    }
    CheckTools();
    CheckMarkOptions();
}

void ResetSimulationCmd()
{
    HDC dc = nullptr;
    if (Sheet.IsMainWnd && Settings.fShowNodeNumbers) {
        GetaDC(Sheet.MainWnd, &dc);
        DrawWireList(dc, dmErase);
        ReleaseDC(Sheet.MainWnd, dc);
    }
    InitializeSimulation();
    drawAllWires();
}

void StepSimulationCmd()
{
    ChangeUndo(usNothing);
    if (DigitalRun.simRunning) checkTool(cmdRun, false);
    StepClick();
    // The Step button flashes: a timer lets it go again (a further step
    // starts the flash afresh), where waiting here would hold up every key
    // and menu behind each step.
    checkTool(cmdStep, true);
    paintToolBar();
    CheckMarkOptions();
    if (!App.hToolBar || !SetTimer(App.MainhWnd, kStepFlashTimer, kStepFlashMs, endStepFlash))
        endStepFlash(App.MainhWnd, WM_TIMER, kStepFlashTimer, 0);
}

void RunSimulationCmd(HWND window)
{
    ChangeUndo(usNothing);
    if (!Settings.fAnalogMode) {
        if (DigitalRun.StepCount == -1)
            RunClick();
        else
            DigitalRun.StepCount = -1;
        View.shiftClick = 0;
        DeselectActiveItems();
        toolTail(false);
        return;
    }
    runAnalogCmd(window);
    toolTail(true);
}

bool AnalogRunTakesCommand(int id)
{
    if (!App.analogRun.active) return false;
    if (!AnalogRunOffers(id)) {
        MessageBeep(MB_ICONEXCLAMATION);
        return true;
    }
    switch (id) {
    case cmdRun: App.analogRun.stop = true; break;
    case cmdClose: App.analogRun.stop = App.analogRun.closeCircuitAfter = true; break;
    case cmdExit: App.analogRun.stop = App.analogRun.closeAfter = true; break;
    // What only shows goes on as usual.
    default: return false;
    }
    return true;
}

bool AnalogRunActive()
{
    return App.analogRun.active;
}

bool AnalogRunOffers(int id)
{
    switch (id) {
    case cmdRun:
    case cmdClose:
    case cmdExit:
    case cmdToolBar:
    case cmdAbout:
    case cmdRefresh: return true;
    default: return false;
    }
}

bool AnalogRunTakesClose()
{
    if (!App.analogRun.active) return false;
    App.analogRun.stop = App.analogRun.closeAfter = true;
    return true;
}

void TraceCmd()
{
    Settings.Trace = !Settings.Trace;
    drawAllWires();
    checkTool(cmdTrace, Settings.Trace);
    CheckMarkOptions();
}

void WaveformsCmd()
{
    if (Settings.fAnalogMode)
        waveformsAnalog();
    else
        waveformsDigital();
    toolTail(true);
}

/* ---------------------------------------------------------------------------
 * Save and Save As
 * ------------------------------------------------------------------------- */

void SaveCircuitCmd(bool saveAs)
{
    // Results of another state of the circuit are no results of the one
    // saved: they go, with their files, whether the save lands or not.
    RecheckAnalogResults();
    const bool stale = !AnalogResultsCurrent();
    HWND owner = Sheet.IsMainWnd ? Sheet.MainWnd : App.MainhWnd;
    const FileReply before = Files.FileName;
    if (saveAs &&
        !GetFile(owner, &Files.FileName, "Circuit (*.cir)|*.cir*|", msgSaveCircuit, false, true))
        return;
    std::string err;
    bool saved = SaveCircuitOfferingSaveAs(owner, &err, before);
    if (!saved) {
        if (err.empty()) return; // the user kept the read-only file and chose no other
        MessageBox(MessageOwner(owner), err.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    }
    if (stale) {
        bool shown = Settings.fAnalogMode && DigitalRun.simRunning;
        DeletePlotWindows();
        if (shown) {
            probeOrArrow(false);
            Settings.AnalogWaves = 0;
            DigitalRun.simRunning = 0;
        }
    }
    // A Save As that did not land leaves the circuit, and its results, under
    // the name it had; one that did finds no results of its own at the new
    // name. The results on hand stay as current as they were: the circuit is
    // the one they were made from, or not, whatever its file.
    if ((saveAs && saved) || stale) SayRunFolderLocked(DeleteSimFiles());
}
