// Start-up and main loop of the editor: the frame and the palettes, the
// global defaults, the libraries, the circuit window, and the message loop
// into which the digital simulation ticks are woven.
#include "plot/plotrec.h"
#include "plot/plotwin.h"
#include "analog/analysis.h"
#include "analog/results.h"
#include "analog/shellhooks.h"
#include "analog/simrun.h"
#include "app/app.h"
#include "app/commands.h"
#include "app/devcheck.h"
#include "app/dialogs.h"
#include "app/libmenus.h"
#include "app/menustate.h"
#include "app/settings.h"
#include "btndeck.h"
#include "nodestate/nodestate.h"
#include "dialog/dlgskel.h"
#include "digital/scope.h"
#include "digital/simctl.h"
#include "digital/simshell.h"
#include "digital/stimulus.h"
#include "digital/wave.h"
#include "model/cirfile.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/library.h"
#include "model/message.h"
#include "model/records.h"
#include "model/reset.h"
#include "model/resids.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/childwin.h"
#include "schematic/colors.h"
#include "schematic/copypaste.h"
#include "schematic/devdraw.h"
#include "schematic/devgeom.h"
#include "schematic/macropins.h"
#include "schematic/picture.h"
#include "schematic/print.h"
#include "schematic/reset.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"
#include "schematic/undo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <new>
#include <string>
#include <vector>

AppState App;

namespace {

// The palette tables: command id and style (2: a gap before the button).
ToolButtonSpec toolSpec(int id, bool gap)
{
    return ToolButtonSpec{(int16_t)id, 0, (int16_t)(gap ? 2 : 0), {}};
}

const ToolButtonSpec kToolBarTable[kToolBarButtons] = {
    toolSpec(cmdArrow, true),       toolSpec(cmdWire, false),       toolSpec(cmdText, false),
    toolSpec(cmdDeleteTool, false), toolSpec(cmdNameItem, false),   toolSpec(cmdZoom, true),
    toolSpec(cmdRotate, false),     toolSpec(cmdMirror, false),     toolSpec(cmdSimMode, true),
    toolSpec(cmdReset, false),      toolSpec(cmdStep, false),       toolSpec(cmdRun, false),
    toolSpec(cmdProbe, true),       toolSpec(cmdTrace, false),      toolSpec(cmdWaveforms, false),
    toolSpec(cmdMacroButton, true), toolSpec(cmdPinToolbox, false),
};
const ToolButtonSpec kToolBoxTable[kToolBoxTools] = {
    toolSpec(cmdPinLeft, false),  toolSpec(cmdPinRight, false),   toolSpec(cmdPinUp, false),
    toolSpec(cmdPinDown, false),  toolSpec(cmdBubbleLeft, false), toolSpec(cmdBubbleRight, false),
    toolSpec(cmdBubbleUp, false), toolSpec(cmdBubbleDown, false),
};

HCURSOR cursor(int id)
{
    return LoadCursor(App.hInst, MAKEINTRESOURCE(id));
}

/* ---- Start-up pieces ------------------------------------------------------- */

// The probe mark of the analog plots: a pinless record of a scope with a
// blue rounded rectangle.
void buildAnalogProbeSymbol()
{
    App.AnalogLibNode = ObjLibNode{};
    App.AnalogShapeNode = ShapeNode{};
    App.AnalogLibNode.type = dtScope;
    App.AnalogLibNode.pinTable[1].direction = 'n';
    App.AnalogLibNode.nameX = 0;
    App.AnalogLibNode.nameY = 4;
    App.AnalogShapeNode.kind = shRoundRect;
    App.AnalogShapeNode.color = ccBlue;
    const int16_t corners[] = {-16, -6, 16, 6, 8, 8};
    std::copy(std::begin(corners), std::end(corners), App.AnalogShapeNode.pts);
    App.AnalogLibNode.shapes = &App.AnalogShapeNode;
}

bool allocateListHeads()
{
    bool ok = InitListHeads() && InitScopeList();
    if (!Clipboard.copyObjectListHead) Clipboard.copyObjectListHead = NewObjHead();
    if (!Clipboard.copyWireListHead) Clipboard.copyWireListHead = NewWireHead();
    if (!Clipboard.copyTextListHead) Clipboard.copyTextListHead = NewTextHead();
    return ok && Clipboard.copyObjectListHead && Clipboard.copyWireListHead &&
           Clipboard.copyTextListHead;
}

// The text font the font dialog starts from: the title box font as measured.
void defaultTextFont()
{
    HDC dc = GetDC(nullptr);
    SheetMapping(dc, 100);
    HFONT font = CreateFontIndirect(&Drawing.hFontTitleBox);
    HFONT old = (HFONT)SelectObject(dc, font);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    TextEdit.defLogfont = LOGFONT{};
    TextEdit.defLogfont.lfHeight = tm.tmHeight;
    TextEdit.defLogfont.lfWidth = tm.tmAveCharWidth;
    TextEdit.defLogfont.lfPitchAndFamily = tm.tmPitchAndFamily;
    GetTextFace(dc, sizeof TextEdit.defLogfont.lfFaceName, TextEdit.defLogfont.lfFaceName);
    TextEdit.lf = TextEdit.defLogfont;
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
}

void screenMeasures()
{
    HDC dc = GetDC(nullptr);
    Sheet.ScreenXRes = 1.0 / GetDeviceCaps(dc, LOGPIXELSX);
    Sheet.ScreenYRes = 1.0 / GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    GetClientRect(App.MainhWnd, &App.ScreenArea);
}

// The settings the editor starts with where they differ from the records'
// start values (ResetEditorState gives every other its own), and the nodes
// shown as unknown until a run gives them a state.
void startSettings()
{
    Settings.fToolBar = 1;
    Settings.fAutoDesignation = 1;
    Settings.BusLabels = 1;
    Settings.PinDots = 1;
    Settings.AutoRefresh = 1;
    Settings.SimulationSpeed = 10;
    ClearNodeStates();
    SetSimVarsToStopped();
}

// The key of Run (F10), which types no character: while a keyboard device
// takes the typed keys of a run, it still reaches the frame and stops the
// run, where the menu bar would otherwise take it.
bool runKey(const MSG *msg)
{
    return (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) && msg->wParam == VK_F10;
}

// One message of the loop: the menu shortcuts unless told to skip them (all
// but the run's key), then the window keys, else translated and dispatched.
void handleMessage(MSG *msg, bool menuKeys)
{
    if ((menuKeys || runKey(msg)) && BLDKeyTranslation(msg)) return;
    if (TranslateAccelerator(App.MainhWnd, App.hAccelKeys, msg)) return;
    TranslateMessage(msg);
    DispatchMessage(msg);
}

} // namespace

/* ---------------------------------------------------------------------------
 * Start-up
 * ------------------------------------------------------------------------- */

void ResetEditorState()
{
    // The hook tables first: freeing a list may call through them, and no
    // call may reach the windows of an editor that has gone.
    ModelResetHooks();
    SheetResetHooks();
    DialogResetHooks();
    AnalogResetShell();
    simShell = kNeutralSimShell;
    // The records from the top layer down, so that what names a lower
    // layer's records is freed before them.
    App = {};
    AppDialogs = {};
    LibMenus = {};
    PlotResetState();
    AnalogResetState();
    AnalogResultsResetState();
    SimRunResetState();
    DigitalResetState();
    SheetResetState();
    NodeStateResetState();
    ModelResetState();
}

void InitTools(HWND frame)
{
    App.hMainWindow = frame;
    App.hMainMenu = GetMenu(frame);
    HDC dc = GetDC(frame);
    Drawing.fColor = GetDeviceCaps(dc, NUMCOLORS) > 2 ? 1 : 0;
    ReleaseDC(frame, dc);
    App.hToolBarBitmap =
        LoadBitmap(App.hInst, MAKEINTRESOURCE(Drawing.fColor ? bmpToolBar : bmpToolBarMono));
    App.hToolBar = CREATETOOLBAR(frame, App.hToolBarBitmap, kToolBarButtons, TRUE, kToolBarTable);
    if (!App.hToolBar) DisplayMessage(msgNoToolBar, MB_OK);
    App.hToolBoxBitmap =
        LoadBitmap(App.hInst, MAKEINTRESOURCE(Drawing.fColor ? bmpToolBox : bmpToolBoxMono));
    RECT bar{0, 0, 0, 0};
    if (App.hToolBar) GetClientRect(App.hToolBar, &bar);
    App.hToolBox = CREATETOOLBOX(frame, App.hToolBoxBitmap, kToolBoxTools, 10, bar.bottom + 5, 2, 4,
                                 FALSE, kToolBoxTable);
    if (!App.hToolBox)
        MessageBox(MessageOwner(frame), "Unable to create tool box.", nullptr, MB_OK);
    App.IDC_Delete = cursor(curDelete);
    Stimulus.IDC_Probe = cursor(curProbe);
    Stimulus.IDC_ProbeLo = cursor(curProbeLo);
    Stimulus.IDC_ProbeHi = cursor(curProbeHi);
    Drawing.IDC_Zoom = cursor(curZoom);
    Drawing.IDC_ZoomIn = cursor(curZoomIn);
    Drawing.IDC_ZoomOut = cursor(curZoomOut);
    App.IDC_PinTool = cursor(curPinTool);
    App.IDC_NameTool = cursor(curNameTool);
    Drawing.IDC_Blank = cursor(curBlank);
    CheckMenuItem(App.hMainMenu, cmdToolBar, MF_BYCOMMAND | MF_CHECKED);
    if (App.hToolBar) ENABLETOOL(App.hToolBar, cmdPinToolbox, FALSE);
    EnableMenuItem(App.hMainMenu, cmdPinToolbox, MF_BYCOMMAND | MF_GRAYED);
    if (App.hToolBar) TOGGLETOOLS(App.hToolBar, cmdArrow, cmdPinToolbox, cmdArrow);
    if (App.hToolBox) TOGGLETOOLS(App.hToolBox, cmdPinLeft, cmdBubbleDown, cmdPinLeft);
    Drawing.hMainCursor = LoadCursor(nullptr, IDC_ARROW);
}

LibraryRead InitApps()
{
    buildAnalogProbeSymbol();
    GetDefaultColors(Drawing.DefinedColors);
    ReadSettingsColors(Drawing.DefinedColors);
    startSettings();
    if (!allocateListHeads()) return {"malloc error", ""};
    if (LibraryRead read =
            LoadLib(llAll, &Files.DeviceLibReply, &Files.UserLibReply, Circuit.ObjLibListHead);
        !read.error.empty())
        return read;
    FillFontRecords();
    CheckMarkOptions();
    if (const char *err = InitializeUndoVars()) return {err, ""};
    screenMeasures();
    defaultTextFont();
    InitDefaultPrinter();
    return {};
}

bool StartEditor(HINSTANCE instance, HINSTANCE previous, int show, std::string *refusal)
{
    std::string unused;
    if (!refusal) refusal = &unused;
    refusal->clear();
    ResetEditorState();
    App.hInst = instance;
    InstallEditorHooks();
    if (!BLDInitApplication(instance, previous, show, "")) return false;
    if (!previous && !BLDRegisterClass(instance)) return false;
    ArmFrameCleanUp();
    App.MainhWnd = BLDCreateWindow(instance);
    if (!App.MainhWnd) return false;
    InitTools(App.MainhWnd);
    if (LibraryRead failed = InitApps(); !failed.error.empty()) {
        // Standard error names the library file and why it was refused.
        *refusal = !failed.refused.empty() ? "cannot read " + failed.refused : failed.error;
        std::string text = failed.error + "\rQuiting Schemtrax.";
        MessageBox(MessageOwner(App.MainhWnd), text.c_str(), nullptr, MB_OK | MB_ICONSTOP);
        return false;
    }
    // The pens and brushes of the colour settings just read, before any
    // window of the sheet paints with them.
    FillPenTable();
    ShowWindow(App.MainhWnd, show);
    UpdateWindow(App.MainhWnd);
    SetFocus(App.MainhWnd);
    if (!CHILDWIN(instance)) DisplayMessage(msgNoCircuitClass, MB_OK | MB_ICONEXCLAMATION);
    if (!PlotWin(instance)) DisplayMessage(msgNoWaveClass, MB_OK | MB_ICONEXCLAMATION);
    if (!InitChild(instance)) {
        DisplayMessage(msgNoCircuitWindow, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    ResultsOfCircuitNow();
    if (!WaveWindowInit(instance)) DisplayMessage(msgNoWaveClass, MB_OK | MB_ICONEXCLAMATION);
    BLDInitMainMenu(App.MainhWnd);
    App.hAccelKeys = LoadAccelerators(instance, "ACCEL_KEYS");
    // The menus as the state now stands: the printer, the windows and the
    // library read.
    SetOpenDim();
    // From here on a command that runs out of memory ends with the memory
    // message and the editor goes on; before, the start fails as a whole.
    plat_set_memory_report(ReportOutOfMemory);
    return true;
}

/* ---------------------------------------------------------------------------
 * Main loop
 * ------------------------------------------------------------------------- */

namespace {

// The loop until WM_QUIT, which is left in msg.
void runMessages(MSG *msg)
{
    while (GetMessage(msg, nullptr, 0, 0)) {
        handleMessage(msg, true);
        // While a digital run or step goes on, one tick, then at most one
        // waiting message; typed keys of a selected keyboard device reach it
        // instead of the menu shortcuts.
        while (!Settings.fAnalogMode && (DigitalRun.simRunning || DigitalRun.StepCount > 0)) {
            simCircuit();
            if (!PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) continue;
            if (msg->message == WM_QUIT) break;
            handleMessage(msg, Selection.KeyNodePtr == nullptr);
        }
        if (msg->message == WM_QUIT) break;
    }
}

} // namespace

void ReportOutOfMemory()
{
    try {
        DisplayMessage(msgNoMemory, MB_OK | MB_ICONEXCLAMATION);
    } catch (const std::bad_alloc &) {
    }
}

int EditorMessageLoop()
{
    MSG msg{};
    // A command's window procedure that runs out of memory ends under the
    // window layer's guard (see StartEditor); what runs out in the loop
    // itself (a tick, a key's translation) is reported here and the loop
    // goes on.
    for (;;) {
        try {
            runMessages(&msg);
            break;
        } catch (const std::bad_alloc &) {
            ReportOutOfMemory();
        }
    }
    BLDExitApplication();
    return (int)msg.wParam;
}

bool StartSchemtrx(const char *programDir, char *err, int size)
{
    if (!LoadEditorResources(programDir, err, size)) return false;
    if (!BTNDECKINIT()) {
        std::snprintf(err, (size_t)size, "the palette classes cannot be registered");
        return false;
    }
    // StartEditor has told the user why it ended the program; it gives the
    // reason for standard error.
    std::string refusal;
    bool started = StartEditor(plat_instance(), nullptr, plat_start_show(SW_SHOWNORMAL), &refusal);
    if (size > 0) std::snprintf(err, (size_t)size, "%s", refusal.c_str());
    return started;
}

bool LoadEditorResources(const char *dir, char *err, int size)
{
    std::vector<std::string> files;
    if (DIR *d = opendir(dir)) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".res") == 0)
                files.push_back(name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::snprintf(err, (size_t)size, "no resource files in %s", dir);
        return false;
    }
    for (const std::string &name : files) {
        std::string why;
        if (!plat_load_resources((std::string(dir) + "/" + name).c_str(), &why)) {
            std::snprintf(err, (size_t)size, "%s", why.c_str());
            return false;
        }
    }
    return true;
}
