// Command dispatch: the command switch of the menu, accelerator and palette
// commands (File, Edit, Macros, Options and View), run by id.
#include "app/commands.h"

#include "analog/gendlg.h"
#include "analog/modellib.h"
#include "analog/netlist.h"
#include "analog/plotarrange.h"
#include "app/app.h"
#include "app/devcheck.h"
#include "app/menustate.h"
#include "app/stubs.h"
#include "digital/scope.h"
#include "digital/simctl.h"
#include "digital/stimulus.h"
#include "digital/wave.h"
#include "model/cirfile.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/library.h"
#include "model/message.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/childwin.h"
#include "schematic/colors.h"
#include "schematic/editing.h"
#include "schematic/sheet.h"
#include "analog/plotrec.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

void repaint()
{
    if (IsMainWnd)
        SendMessage(MainWnd, WM_PAINT, 0, 0);
}

// Scrolls the circuit window to the offsets and repaints it.
void showOffsets()
{
    UpdateCircuitTitle();
    if (!IsMainWnd)
        return;
    SendMessage(MainWnd, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(XOffset, 0));
    SendMessage(MainWnd, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(YOffset, 0));
    repaint();
}

void flip(BOOL &option)
{
    option = !option;
    CheckMarkOptions();
}

void flipAndRepaint(BOOL &option)
{
    flip(option);
    repaint();
}

/* ---- File commands -------------------------------------------------------- */

void about()
{
    MessageBox(MainhWnd,
               "Schemtrax\r\rSchematic editor with digital simulation on the sheet "
               "and analog simulation through SIMANA.",
               "About Schemtrax", MB_OK | MB_ICONINFORMATION);
}

// New and Open: the old circuit given up (after asking), a new circuit
// window; true when the command goes on.
bool freshCircuitWindow()
{
    ScopeProbePtr = nullptr;
    if (IsMainWnd) {
        if (!EmptyCircuit()) {
            if (AskSaveChanges(MainWnd, nullptr) == IDCANCEL)
                return false;
            DisposeOfCircuit();
            DeletePlotWindows();
        }
        DestroyWindow(MainWnd);
    }
    InitChild(hInst);
    return true;
}

void newCircuit()
{
    InputFileVersion = kCircuitFileVersion;
    if (!freshCircuitWindow())
        return;
    SetReplyPath(&FileName, "UNTITLED.CIR");
    CheckMarkOptions();
}

void closeCircuit()
{
    if (IsMainWnd) {
        if (AskSaveChanges(MainWnd, nullptr) == IDCANCEL)
            return;
        DisposeOfCircuit();
        DestroyWindow(MainWnd);
        IsMainWnd = 0;
    }
    SetCloseDim();
}

void openCircuit()
{
    bool hadWindow = IsMainWnd;
    if (!freshCircuitWindow() || !IsMainWnd)
        return;
    LoadCircuit(MainWnd, lcOpen);
    // Open cancelled (or nothing read) with no circuit open before: the
    // window made for it goes again, rather than stand empty as UNTITLED.
    if (!hadWindow && IsMainWnd && EmptyCircuit() && Changes == 0)
        closeCircuit();
}

void mergeCircuit()
{
    ChangeUndo(usNothing);
    if (IsMainWnd)
        LoadCircuit(MainWnd, lcMerge);
    SetSimVarsToStopped();
}

// Save takes the way of Save As while the circuit has no name of its own, or
// its name is that of a file that could not be read whole.
void saveCircuit()
{
    SaveCircuitCmd(SaveNeedsName());
}

void exportPicture(HWND source, int waveforms)
{
    EndTextEdit();
    if (DesiredClipType == 1)
        SaveMetaFileCircuit(source, 1, waveforms);
    else if (DesiredClipType == 0 || DesiredClipType == 2)
        SaveDIBCircuit(source, 1, waveforms);
}

void exportWaveforms()
{
    if (!Waves && !fAnalogMode) {
        DisplayMessage(5001, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    HWND source = Waves ? WaveWindow : nullptr;
    if (!source && WaveformPlotIndex() >= 0)
        source = PlotWindowAt(WaveformPlotIndex());
    if (source)
        exportPicture(source, 1);
}

void printSetup(HWND window)
{
    // Cancel in the printer set-up ends the command there.
    if (!GetPrinterSetup(window))
        return;
    BLD_PageSetupDlgFunc(window, 0, 0, 0, 0);
    repaint();
}

// Asks for the model library until a valid one is chosen or the user stops.
void chooseModelLibrary(HWND window)
{
    for (;;) {
        if (!GetFile(window, &ModelLib, "Model (*.dat)|*.dat|", 5069, true, false))
            return;
        FILE *f = std::fopen(ModelLib.path, "r");
        if (!f)
            return;
        if (ValidModelFile(f)) {
            std::fclose(f);
            return;
        }
        if (DisplayMessage(5047, MB_YESNO | MB_ICONQUESTION, ModelLib.path) != IDYES)
            return;
    }
}

/* ---- Edit commands ---------------------------------------------------------- */

// Cut, Copy, Move and Duplicate leave out the package of a macro being
// edited, after asking; false when the user stops the command.
bool packageCheck()
{
    if (!MacroObjListPtr || !(MacroObjListPtr->flags & ifSelected))
        return true;
    if (DisplayMessage(5027, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return false;
    DeselectObject(MacroObjListPtr);
    return true;
}

void turnDevice(void (*turn)())
{
    turn();
    SetSimVarsToStopped();
    IndicateChange();
}

void selectFont(HWND window)
{
    if (GetTextFont(window) && TEXTWND)
        ReplaceTextFont(lf);
}

/* ---- Macro and option commands ---------------------------------------------- */

void macroButton(HWND window)
{
    ObjListNode *first = FirstSelectedDevice();
    if (first && IsMacroType(first->type)) {
        ExpandMacroDevice(MainWnd, &UserLibReply, "", first);
        return;
    }
    if (!IsMainWnd) {
        InputFileVersion = kCircuitFileVersion;
        ScopeProbePtr = nullptr;
        InitChild(hInst);
        SetReplyPath(&FileName, "UNTITLED.CIR");
        CheckMarkOptions();
    }
    BLD_DefineNewMacroDlgFunc(window, 0, 0, 0, 0);
}

void circuitInfo()
{
    char text[1024];
    CircuitInfo(text, sizeof text);
    MessageBox(IsMainWnd ? MainWnd : MainhWnd, text, "Circuit Information", MB_OK);
}

void normalSize()
{
    SetCircuitScale(100);
    YOffset = XOffset = 0;
    showOffsets();
}

// Tool commands 4060..4075: the tool number and its cursor.
void selectTool(int id)
{
    int16_t tool;
    HCURSOR cursor;
    switch (id) {
    case cmdArrow: tool = toolArrow, cursor = LoadCursor(nullptr, IDC_ARROW); break;
    case 4061: tool = toolWire, cursor = LoadCursor(nullptr, IDC_CROSS); break;
    case 4062: tool = 4, cursor = LoadCursor(nullptr, IDC_IBEAM); break;
    case 4063: tool = toolDelete, cursor = IDC_Delete; break;
    case 4064: tool = 9, cursor = IDC_NameTool; break;
    case 4065: tool = toolZoom, cursor = IDC_ZoomIn; break;
    case 4066: tool = toolProbe, cursor = IDC_Probe; break;
    case cmdPinToolbox: tool = 10, cursor = IDC_PinTool; break;
    default: tool = (int16_t)(10 + id - cmdPinLeft), cursor = IDC_PinTool; break;
    }
    SelectActiveTool((UINT)id, tool, cursor);
}

/* ---- The command table ------------------------------------------------------ */

// Runs a command of the menu range; false when the id has no case here.
bool runCommand(HWND window, int id)
{
    switch (id) {
    case cmdMacroButton: macroButton(window); break;
    case cmdAbout: about(); break;
    case 4001: newCircuit(); break;
    case 4002: openCircuit(); break;
    case 4003: closeCircuit(); break;
    case 4005: mergeCircuit(); break;
    case 4006: saveCircuit(); break;
    case 4007: SaveCircuitCmd(true); break;
    case 4009: exportPicture(window, 0); break;
    case 4010: exportWaveforms(); break;
    case 4011: printSetup(window); break;
    case 4012: PrintCircuit(MainWnd, 0); break;
    case 4013: PrintCircuit(MainWnd, 1); break;
    case 4014: chooseModelLibrary(window); break;
    case 4015: SaveNetlist(window, 1); break;
    case 4016: SavePartsList(window); break;
    // Exit asks about unsaved changes as closing the frame does.
    case cmdExit: SendMessage(MainhWnd, WM_CLOSE, 0, 0); break;
    case 4019: UndoCmd(); break;
    case 4020:
        if (packageCheck()) {
            CutCmd();
            repaint();
        }
        break;
    case 4021:
        if (packageCheck())
            CopyCmd();
        break;
    case 4022: PasteCmd(); break;
    case 4023:
        if (packageCheck() && CutCmd())
            PasteCmd();
        break;
    case 4024: DeleteCmd(); break;
    case 4025:
        if (packageCheck() && CopyCmd())
            PasteCmd();
        break;
    case 4026: DoSelectAll(); break;
    case 4027: DoCopy(1, 0); break;
    case 4028: DoCopy(2, 1); break;
    case 4029: repaint(); break;
    case 4030: turnDevice(Rotate90); break;
    case 4031: turnDevice(MirrorDevice); break;
    case 4033:
        if (DisplayMessage(5000, MB_YESNO | MB_ICONQUESTION) == IDYES)
            SetAutoDesignation(1);
        break;
    case 4043: EditSignalGen(); break;
    case 4045: selectFont(window); break;
    case 4049:
        fSaveMacro = 1;
        BLD_MacroUtilitiesDlgFunc(window, 0, 0, 0, 0);
        fSaveMacro = 0;
        break;
    case 4050: ExpandMacroDevice(MainWnd, &UserLibReply, "", FirstSelectedDevice()); break;
    case 4053: circuitInfo(); break;
    case 4054: flip(RepeatOn); break;
    case 4055: flip(AutoRefresh); break;
    case 4056: flip(fAutoDesignation); break;
    case 4058: SelectScopeProbe(); break;
    case 4059: flip(ArrowWire); break;
    case cmdSimMode: SimulationModeCmd(); break;
    case 4077: ResetSimulationCmd(); break;
    case 4078: StepSimulationCmd(); break;
    case 4079: RunSimulationCmd(window); break;
    case 4080: TraceCmd(); break;
    case cmdWaveforms: WaveformsCmd(); break;
    case 4087: normalSize(); break;
    case 4088: FitCircuitToWindow(); break;
    case 4089: flipAndRepaint(PinDots); break;
    case 4090: flipAndRepaint(BusLabels); break;
    case 4091:
        PageBreaks = !PageBreaks;
        CheckMenuItem(FrameMenu(), 4091, MF_BYCOMMAND | (PageBreaks ? MF_CHECKED : MF_UNCHECKED));
        repaint();
        break;
    case 4092: flipAndRepaint(fShowNodeNumbers); break;
    case 4093: flipAndRepaint(fPropDelays); break;
    case 4098: CascadeWindows(); break;
    case 4099: TileWindows(); break;
    default:
        if (id >= cmdArrow && id <= cmdPinLast) {
            selectTool(id);
            break;
        }
        return false;
    }
    return true;
}

} // namespace

void ReplaceTextFont(const LOGFONT &font)
{
    HFONT old = hTextFont;
    hTextFont = CreateFontIndirect(&font);
    ResizeTextWindow();
    SendMessage(TEXTWND, WM_SETFONT, (WPARAM)hTextFont, 1);
    if (old)
        DeleteObject(old);
}

int USERMenuCommand(HWND window, int id)
{
    bool done = id >= cmdMacroButton && id <= 4099 && runCommand(window, id);
    if (!done) {
        if (id >= 1 && id <= LastItemNum)
            SelectDevice(id);
        else
            SelectAnalogWindow(id);
    }
    SetOpenDim();
    return 1;
}
