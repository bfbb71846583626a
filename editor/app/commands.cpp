// Command dispatch: the command switch of the menu, accelerator and palette
// commands (File, Edit, Macros, Options and View), run by id.
#include "app/commands.h"

#include "analog/analysis.h"
#include "analog/gendlg.h"
#include "analog/modellib.h"
#include "analog/netlist.h"
#include "analog/results.h"
#include "plot/plotarrange.h"
#include "app/app.h"
#include "app/devcheck.h"
#include "app/dialogs.h"
#include "app/libmenus.h"
#include "app/menustate.h"
#include "app/partslist.h"
#include "dialog/dlgskel.h"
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
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/childwin.h"
#include "schematic/clipboard.h"
#include "schematic/colors.h"
#include "schematic/deleting.h"
#include "schematic/macrodef.h"
#include "schematic/picture.h"
#include "schematic/place.h"
#include "schematic/print.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"
#include "schematic/turning.h"
#include "schematic/undo.h"
#include "plot/plotrec.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

void repaint()
{
    if (Sheet.IsMainWnd) SendMessage(Sheet.MainWnd, WM_PAINT, 0, 0);
}

// Scrolls the circuit window to the offsets and repaints it.
void showOffsets()
{
    UpdateCircuitTitle();
    if (!Sheet.IsMainWnd) return;
    SendMessage(Sheet.MainWnd, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(View.XOffset, 0));
    SendMessage(Sheet.MainWnd, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(View.YOffset, 0));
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
    MessageBox(MessageOwner(App.MainhWnd),
               "Schemtrax\r\rSchematic editor with digital simulation on the sheet "
               "and analog simulation through SIMANA.",
               "About Schemtrax", MB_OK | MB_ICONINFORMATION);
}

// New and Open: true when the present circuit may go (nothing to lose, or
// the user saved it or said No to saving it).
bool mayGiveUpCircuit()
{
    return !Sheet.IsMainWnd || EmptyCircuit() || AskSaveChanges(Sheet.MainWnd, nullptr) != IDCANCEL;
}

// New and Open, once the user agreed: the present circuit goes without
// another question and a new circuit window takes its place.
void freshCircuitWindow()
{
    Scopes.ScopeProbePtr = nullptr;
    if (Sheet.IsMainWnd) {
        if (!EmptyCircuit()) {
            DisposeOfCircuit();
            DeletePlotWindows();
        }
        DestroyWindow(Sheet.MainWnd);
    }
    InitChild(App.hInst);
}

// A new circuit window holds a new circuit: untitled, its title showing the
// name and the zoom as every title does.
void untitledCircuit()
{
    SetReplyPath(&Files.FileName, "UNTITLED.CIR");
    UpdateCircuitTitle();
    CheckMarkOptions();
    ResultsOfCircuitNow();
}

void newCircuit()
{
    FileHeader.InputFileVersion = kCircuitFileVersion;
    if (!mayGiveUpCircuit()) return;
    freshCircuitWindow();
    untitledCircuit();
    KeepAnalysesForNewCircuit();
}

void closeCircuit()
{
    if (Sheet.IsMainWnd) {
        if (AskSaveChanges(Sheet.MainWnd, nullptr) == IDCANCEL) return;
        DisposeOfCircuit();
        DestroyWindow(Sheet.MainWnd);
        Sheet.IsMainWnd = 0;
    }
    SetCloseDim();
}

// Open asks for the file before the present circuit goes, so that Cancel in
// the file dialog leaves that circuit as it was.
void openCircuit()
{
    bool hadWindow = Sheet.IsMainWnd;
    if (!mayGiveUpCircuit()) return;
    FileReply reply;
    HWND owner = hadWindow ? Sheet.MainWnd : App.MainhWnd;
    if (!AskCircuitFile(owner, &reply)) return;
    // The file is read beside the present circuit: one refused at its
    // opening (no circuit file, too short, of a version this program cannot
    // read), or whose read runs out of memory, leaves that circuit and its
    // window as they are.
    CircuitFileRead read;
    CircuitLoad load;
    if (!ReadCircuitLoad(reply.path, load, read)) {
        ShowMessages(owner, read.messages);
        return;
    }
    freshCircuitWindow();
    if (!Sheet.IsMainWnd) {
        // No window to show it in: the read's wait cursor goes with it.
        FreeCircuitLoad(load);
        SetCursor(Drawing.hMainCursor);
        return;
    }
    const char *error = PlaceCircuitLoad(lcOpen, reply.path, load, read);
    ShowCircuitLoad(Sheet.MainWnd, lcOpen, read, error);
    // Nothing read with no circuit open before: the window made for it goes
    // again, rather than stand empty as UNTITLED.
    if (!hadWindow && Sheet.IsMainWnd && EmptyCircuit() && Circuit.Changes == 0) closeCircuit();
}

void mergeCircuit()
{
    ChangeUndo(usNothing);
    if (Sheet.IsMainWnd) LoadCircuit(Sheet.MainWnd, lcMerge);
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
    if (Print.DesiredClipType == 1)
        SaveMetaFileCircuit(source, 1, waveforms);
    else if (Print.DesiredClipType == 0 || Print.DesiredClipType == 2)
        SaveDIBCircuit(source, 1, waveforms);
}

void exportWaveforms()
{
    if (!Settings.Waves && !Settings.fAnalogMode) {
        DisplayMessage(msgNoWaveWindow, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    HWND source = Settings.Waves ? Wave.WaveWindow : nullptr;
    if (!source && WaveformPlotIndex() >= 0) source = PlotWindowAt(WaveformPlotIndex());
    if (source) exportPicture(source, 1);
}

void printSetup(HWND window)
{
    // Cancel in the printer set-up ends the command there.
    if (!GetPrinterSetup(window)) return;
    BLD_PageSetupDlgFunc(window, 0, 0, 0, 0);
    repaint();
}

// Asks for the model library until a valid one is chosen or the user stops.
void chooseModelLibrary(HWND window)
{
    for (;;) {
        if (!GetFile(window, &Files.ModelLib, "Model (*.dat)|*.dat|", msgSelectModelLibrary, true,
                     false))
            return;
        FILE *f = FSOpenRegular(Files.ModelLib.path, "r");
        if (!f) return;
        if (ValidModelFile(f)) {
            std::fclose(f);
            return;
        }
        if (DisplayMessage(msgBadModelFile, MB_YESNO | MB_ICONQUESTION, Files.ModelLib.path) !=
            IDYES)
            return;
    }
}

/* ---- Edit commands ---------------------------------------------------------- */

// Cut, Copy, Move and Duplicate leave out the package of a macro being
// edited, after asking; false when the user stops the command.
bool packageCheck()
{
    if (!Circuit.MacroObjListPtr || !(Circuit.MacroObjListPtr->flags & ifSelected)) return true;
    if (DisplayMessage(msgPackageNotCopiedQuestion, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return false;
    DeselectObject(Circuit.MacroObjListPtr);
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
    if (GetTextFont(window) && TextEdit.TEXTWND) ReplaceTextFont(TextEdit.lf);
}

/* ---- Macro and option commands ---------------------------------------------- */

void macroButton(HWND window)
{
    ObjListNode *first = FirstSelectedDevice();
    if (first && IsMacroType(first->type)) {
        ExpandMacroDevice(Sheet.MainWnd, &Files.UserLibReply, "", first);
        return;
    }
    if (!Sheet.IsMainWnd) {
        FileHeader.InputFileVersion = kCircuitFileVersion;
        Scopes.ScopeProbePtr = nullptr;
        InitChild(App.hInst);
        untitledCircuit();
    }
    BLD_DefineNewMacroDlgFunc(window, 0, 0, 0, 0);
}

void circuitInfo()
{
    char text[1024];
    CircuitInfo(text, sizeof text);
    MessageBox(MessageOwner(Sheet.IsMainWnd ? Sheet.MainWnd : App.MainhWnd), text,
               "Circuit Information", MB_OK);
}

void normalSize()
{
    SetCircuitScale(100);
    View.YOffset = View.XOffset = 0;
    showOffsets();
}

// Tool commands cmdArrow..cmdBubbleDown: the tool number and its cursor.
void selectTool(int id)
{
    int16_t tool;
    HCURSOR cursor;
    switch (id) {
    case cmdArrow: tool = toolArrow, cursor = LoadCursor(nullptr, IDC_ARROW); break;
    case cmdWire: tool = toolWire, cursor = LoadCursor(nullptr, IDC_CROSS); break;
    case cmdText: tool = toolText, cursor = LoadCursor(nullptr, IDC_IBEAM); break;
    case cmdDeleteTool: tool = toolDelete, cursor = App.IDC_Delete; break;
    case cmdNameItem: tool = toolName, cursor = App.IDC_NameTool; break;
    case cmdZoom: tool = toolZoom, cursor = Drawing.IDC_ZoomIn; break;
    case cmdProbe: tool = toolProbe, cursor = Stimulus.IDC_Probe; break;
    case cmdPinToolbox: tool = toolFirstPin, cursor = App.IDC_PinTool; break;
    default: tool = (int16_t)(toolFirstPin + id - cmdPinLeft), cursor = App.IDC_PinTool; break;
    }
    SelectActiveTool((UINT)id, tool, cursor);
}

/* ---- The command table ------------------------------------------------------ */

// Runs a command of the switch; false when the id has no case here.
bool runCommand(HWND window, int id)
{
    switch (id) {
    case cmdMacroButton: macroButton(window); break;
    case cmdAbout: about(); break;
    case cmdNew: newCircuit(); break;
    case cmdOpen: openCircuit(); break;
    case cmdClose: closeCircuit(); break;
    case cmdMerge: mergeCircuit(); break;
    case cmdSave: saveCircuit(); break;
    case cmdSaveAs: SaveCircuitCmd(true); break;
    case cmdExportCircuit: exportPicture(window, 0); break;
    case cmdExportWaveforms: exportWaveforms(); break;
    case cmdPrintSetup: printSetup(window); break;
    case cmdPrintCircuit: PrintCircuit(Sheet.MainWnd, 0); break;
    case cmdPrintWaveforms: PrintCircuit(Sheet.MainWnd, 1); break;
    case cmdModelLibrary: chooseModelLibrary(window); break;
    case cmdSaveNetlist: SaveNetlist(window, 1); break;
    case cmdSavePartsList: SavePartsList(window); break;
    // Exit asks about unsaved changes as closing the frame does.
    case cmdExit: SendMessage(App.MainhWnd, WM_CLOSE, 0, 0); break;
    case cmdUndo: UndoCmd(); break;
    case cmdCut:
        if (packageCheck()) {
            CutCmd();
            repaint();
        }
        break;
    case cmdCopy:
        if (packageCheck()) CopyCmd();
        break;
    case cmdPaste: PasteCmd(); break;
    case cmdMove:
        if (packageCheck() && CutCmd()) PasteCmd();
        break;
    case cmdDeleteItems: DeleteCmd(); break;
    case cmdDuplicate:
        if (packageCheck() && CopyCmd()) PasteCmd();
        break;
    case cmdSelectAll: DoSelectAll(); break;
    case cmdCopyCircuit: DoCopy(1, 0); break;
    case cmdCopyWaveforms: DoCopy(2, 1); break;
    case cmdRefresh: repaint(); break;
    case cmdRotate: turnDevice(Rotate90); break;
    case cmdMirror: turnDevice(MirrorDevice); break;
    case cmdSetAutoDesignation:
        if (DisplayMessage(msgRenumberDesignations, MB_YESNO | MB_ICONQUESTION) == IDYES)
            SetAutoDesignation(1);
        break;
    case cmdEditSignalGen: EditSignalGen(); break;
    case cmdSelectFont: selectFont(window); break;
    case cmdSaveMacro:
        App.fSaveMacro = 1;
        BLD_MacroUtilitiesDlgFunc(window, 0, 0, 0, 0);
        App.fSaveMacro = 0;
        break;
    case cmdExpandMacro:
        ExpandMacroDevice(Sheet.MainWnd, &Files.UserLibReply, "", FirstSelectedDevice());
        break;
    case cmdCircuitInfo: circuitInfo(); break;
    case cmdRepeatOn: flip(Settings.RepeatOn); break;
    case cmdAutoRefresh: flip(Settings.AutoRefresh); break;
    case cmdAutoDesignation: flip(Settings.fAutoDesignation); break;
    case cmdScopeProbe: SelectScopeProbe(); break;
    case cmdArrowWire: flip(Sheet.ArrowWire); break;
    case cmdSimMode: SimulationModeCmd(); break;
    case cmdReset: ResetSimulationCmd(); break;
    case cmdStep: StepSimulationCmd(); break;
    case cmdRun: RunSimulationCmd(window); break;
    case cmdTrace: TraceCmd(); break;
    case cmdWaveforms: WaveformsCmd(); break;
    case cmdNormalSize: normalSize(); break;
    case cmdFitToWindow: FitCircuitToWindow(); break;
    case cmdPinDots: flipAndRepaint(Settings.PinDots); break;
    case cmdBusLabels: flipAndRepaint(Settings.BusLabels); break;
    case cmdPageBreaks:
        Settings.PageBreaks = !Settings.PageBreaks;
        CheckMenuItem(FrameMenu(), cmdPageBreaks,
                      MF_BYCOMMAND | (Settings.PageBreaks ? MF_CHECKED : MF_UNCHECKED));
        repaint();
        break;
    case cmdNodeNumbers: flipAndRepaint(Settings.fShowNodeNumbers); break;
    case cmdPropDelays: flipAndRepaint(Settings.fPropDelays); break;
    case cmdCascade: CascadeWindows(); break;
    case cmdTile: TileWindows(); break;
    default:
        if (id >= cmdArrow && id <= cmdBubbleDown) {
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
    HFONT old = TextEdit.hTextFont;
    TextEdit.hTextFont = CreateFontIndirect(&font);
    ResizeTextWindow();
    SendMessage(TextEdit.TEXTWND, WM_SETFONT, (WPARAM)TextEdit.hTextFont, 1);
    if (old) DeleteObject(old);
}

int USERMenuCommand(HWND window, int id)
{
    // A library menu's item selects its device and an item of the window list
    // (cmdCircuitWindow and up) its window; every other id is offered to the
    // command switch, and one it has no case for to the window list.
    if (id >= 1 && id <= LibMenus.LastItemNum)
        SelectDevice(id);
    else if (id >= cmdCircuitWindow || !runCommand(window, id))
        SelectAnalogWindow(id);
    SetOpenDim();
    return 1;
}
