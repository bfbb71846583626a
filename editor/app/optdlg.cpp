// Option dialogs: the title block, reverting to the saved circuit, the
// digital run options, the picture format, the grid, the print scale and
// colour, and the zoom.
#include "app/dialogs.h"

#include "app/app.h"
#include "app/menustate.h"
#include "digital/scope.h"
#include "digital/simctl.h"
#include "model/cirfile.h"
#include "model/fileio.h"
#include "model/message.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/childwin.h"
#include "schematic/picture.h"
#include "schematic/print.h"
#include "schematic/sheet.h"
#include "schematic/undo.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Reads a number field that must lie in low..high; reports the field with
// the range message (a beep for null) when it does not.
bool fieldIn(HWND dialog, int id, long low, long high, const char *format, long *value)
{
    // The range is tested only after DlgNumber has succeeded, so a field that could not be read
    // never has its value compared.
    if (DlgNumber(dialog, id, value) && *value >= low && *value <= high) return true;
    // The format must take two ints, low first. The string is a named local because FieldError is
    // handed a pointer into it.
    std::string text = format ? FormatMessageText(format, (int)low, (int)high) : "";
    FieldError(dialog, id, format ? text.c_str() : nullptr);
    return false;
}

// The format takes low first and then high: "Enter from %d to %d." with 10 and 2000 shows "Enter
// from 10 to 2000."
void setRangeText(HWND dialog, int id, const char *format, int low, int high)
{
    SetDlgItemText(dialog, id, FormatMessageText(format, low, high).c_str());
}

/* ---------------------------------------------------------------------------
 * TITLEINFOBOX
 * ------------------------------------------------------------------------- */

enum : int { idNoTitle = 10100, idAllPages = 10101, idFirstPage = 10102, idTitle = 10007 };
// Characters kept of each title text. One more is read for the terminator, so every TitleBox
// buffer must hold at least 34.
constexpr int kTitleKept = 33;

// Gives the header's own buffer for field i, which must be 0..4. The order has to match the edit
// controls, whose ids run on from idTitle: field 3, the last date, is control 10010.
char *titleField(int i)
{
    char *fields[5] = {FileHeader.TitleBox.title, FileHeader.TitleBox.drawnBy,
                       FileHeader.TitleBox.startDate, FileHeader.TitleBox.lastDate,
                       FileHeader.TitleBox.comments};
    return fields[i];
}

void startTitle(HWND dialog)
{
    // Indexed by the stored mode. The ids are not in mode order (mode 1 is 10102, mode 2 is
    // 10101), so the button cannot be computed from the mode.
    const int radio[3] = {idNoTitle, idFirstPage, idAllPages};
    // A mode outside 0..2 checks no button and keeps the index inside the table.
    if (FileHeader.TitleBox.mode >= 0 && FileHeader.TitleBox.mode <= 2)
        CheckDlgButton(dialog, radio[FileHeader.TitleBox.mode], 1);
    for (int i = 0; i < 5; i++)
        SetDlgItemText(dialog, idTitle + i, titleField(i));
}

void applyTitle(HWND dialog)
{
    // Must stay in the same order as the table in startTitle, or a mode would come back as another
    // one. With no button checked the old mode stays.
    const int radio[3] = {idNoTitle, idFirstPage, idAllPages};
    for (int mode = 0; mode < 3; mode++)
        if (IsDlgButtonChecked(dialog, radio[mode])) {
            FileHeader.TitleBox.mode = (int16_t)mode;
            break;
        }
    // Reads straight into the file header; text beyond 33 characters is cut off.
    for (int i = 0; i < 5; i++)
        GetDlgItemText(dialog, idTitle + i, titleField(i), kTitleKept + 1);
    RepaintCircuit();
}

// The slots are the sub-dialogs and their count, then start, accept, apply, command, cancel and
// other messages. A null slot means that the dialog has no work of its own there; this one has
// nothing to validate.
const DialogWork kTitle = {nullptr, 0, startTitle, nullptr, applyTitle, nullptr, nullptr, nullptr};

/* ---------------------------------------------------------------------------
 * REVERTBOX
 * ------------------------------------------------------------------------- */

constexpr int idRevertPath = 10052;

void startRevert(HWND dialog)
{
    char path[kPathMax];
    limitFileName(path, Files.FileName.path, 30);
    SetDlgItemText(dialog, idRevertPath, path);
}

// Replaces the whole circuit window instead of reloading into the old one. The order matters: the
// old window goes, InitChild makes a new one, and only then can the circuit be read into it.
void applyRevert(HWND)
{
    ChangeUndo(usNothing);
    // The result files beside the circuit stay: the read takes them only when
    // their netlist is the one the circuit read from the file writes.
    if (Sheet.IsMainWnd) DestroyWindow(Sheet.MainWnd);
    InitChild(App.hInst);
    // Tested again because the load needs the window that InitChild was to make; without one
    // nothing is read.
    if (Sheet.IsMainWnd) LoadCircuit(Sheet.MainWnd, lcRevert);
    SetOpenDim();
}

const DialogWork kRevert = {nullptr,     0,       startRevert, nullptr,
                            applyRevert, nullptr, nullptr,     nullptr};

/* ---------------------------------------------------------------------------
 * DB_RUNOPTIONS
 * ------------------------------------------------------------------------- */

enum : int {
    // CheckRadioButton clears every id from first to last, so the two ids of each choice must stay
    // adjacent: 10154 and 10155, 10156 and 10157, 10058 and 10059.
    idLevel = 10154,
    idEdge = 10155,
    idAnd = 10156,
    idOr = 10157,
    idCycles = 10058,
    idTicks = 10059,
    idSpeed = 10057,
    idStepSize = 10056,
    idSpeedSpin = 10120,
    idStepSpin = 10121,
};
// Each entry is the spin control, its number field and the limits. The limits repeat those in
// acceptRunOptions and must change together with them.
const Spin kRunSpins[] = {{idSpeedSpin, idSpeed, 1, 10}, {idStepSpin, idStepSize, 1, 100}};

void startRunOptions(HWND dialog)
{
    CheckRadioButton(dialog, idAnd, idOr, Scopes.andBreak ? idAnd : idOr);
    CheckRadioButton(dialog, idLevel, idEdge, Scopes.levelBreak ? idLevel : idEdge);
    CheckRadioButton(dialog, idCycles, idTicks, DigitalRun.cycleStep ? idCycles : idTicks);
    SetDlgItemInt(dialog, idSpeed, (UINT)Settings.SimulationSpeed, TRUE);
    SetDlgItemInt(dialog, idStepSize, (UINT)DigitalRun.stepSize, TRUE);
}

// Stops at the first bad field, so one message is shown at a time. The numbers wait in AppDialogs
// until applyRunOptions, so a refused speed does not leave a new step size in force.
bool acceptRunOptions(HWND dialog)
{
    return fieldIn(dialog, idStepSize, 1, 100, "Step Size must be\nfrom %d to %d",
                   &AppDialogs.runStep) &&
           fieldIn(dialog, idSpeed, 1, 10, "Simulation Speed must\nbe from %d to %d",
                   &AppDialogs.runSpeed);
}

void applyRunOptions(HWND dialog)
{
    SetStepSize(AppDialogs.runStep);
    Settings.SimulationSpeed = (int16_t)AppDialogs.runSpeed;
    // One button of each pair is enough to read: when And is not checked, the choice is Or and the
    // flag becomes 0. The same goes for level and edge, and for cycles and ticks.
    Scopes.andBreak = IsDlgButtonChecked(dialog, idAnd) ? 1 : 0;
    Scopes.levelBreak = IsDlgButtonChecked(dialog, idLevel) ? 1 : 0;
    DigitalRun.cycleStep = IsDlgButtonChecked(dialog, idCycles) ? 1 : 0;
}

BOOL runSpin(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The last argument is the number of entries in kRunSpins and must follow the array.
    return message == WM_VSCROLL && SpinField(dialog, wParam, lParam, kRunSpins, 2);
}

const DialogWork kRunOptions = {nullptr,         0,       startRunOptions, acceptRunOptions,
                                applyRunOptions, nullptr, nullptr,         runSpin};

/* ---------------------------------------------------------------------------
 * IMPORTEXPORTBOX
 * ------------------------------------------------------------------------- */

enum : int { idBitmap = 10060, idDib = 10061, idMetafile = 10062 };

void startImportExport(HWND dialog)
{
    // The stored codes do not follow the order of the buttons: 2 is the bitmap, 0 the DIB, and
    // everything else shows as the metafile.
    int id = Print.DesiredClipType == 2   ? idBitmap
             : Print.DesiredClipType == 0 ? idDib
                                          : idMetafile;
    CheckRadioButton(dialog, idBitmap, idMetafile, id);
}

void applyImportExport(HWND dialog)
{
    // The reverse of startImportExport, with the metafile stored as 1.
    Print.DesiredClipType = IsDlgButtonChecked(dialog, idBitmap) ? 2
                            : IsDlgButtonChecked(dialog, idDib)  ? 0
                                                                 : 1;
}

const DialogWork kImportExport = {nullptr,           0,       startImportExport, nullptr,
                                  applyImportExport, nullptr, nullptr,           nullptr};

/* ---------------------------------------------------------------------------
 * GRIDSETUP
 * ------------------------------------------------------------------------- */

enum : int {
    idShowGrid = 10084,
    idSnap = 10085,
    idVertical = 10087,
    idHorizontal = 10088,
    idVerticalSpin = 10090,
    idHorizontalSpin = 10091,
};
// The limits 2..100 are also those acceptGrid enforces for typed numbers.
const Spin kGridSpins[] = {{idHorizontalSpin, idHorizontal, 2, 100},
                           {idVerticalSpin, idVertical, 2, 100}};

void startGrid(HWND dialog)
{
    SetDlgItemInt(dialog, idHorizontal, (UINT)View.gratsX, TRUE);
    SetDlgItemInt(dialog, idVertical, (UINT)View.gratsY, TRUE);
    CheckDlgButton(dialog, idShowGrid, Settings.Grid ? 1 : 0);
    CheckDlgButton(dialog, idSnap, Sheet.SnapToGrid ? 1 : 0);
}

// Both fields share one message; FieldError is given the id of the one at fault. Neither increment
// reaches View until both have passed.
bool acceptGrid(HWND dialog)
{
    const char *message = "Increment must be\nfrom %d to %d";
    return fieldIn(dialog, idHorizontal, 2, 100, message, &AppDialogs.gridX) &&
           fieldIn(dialog, idVertical, 2, 100, message, &AppDialogs.gridY);
}

void applyGrid(HWND dialog)
{
    View.gratsX = (int16_t)AppDialogs.gridX;
    View.gratsY = (int16_t)AppDialogs.gridY;
    Settings.Grid = IsDlgButtonChecked(dialog, idShowGrid) ? 1 : 0;
    Sheet.SnapToGrid = IsDlgButtonChecked(dialog, idSnap) ? 1 : 0;
    // Repaints even when nothing was changed, since the old values are not compared.
    RepaintCircuit();
}

BOOL gridSpin(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_VSCROLL && SpinField(dialog, wParam, lParam, kGridSpins, 2);
}

const DialogWork kGrid = {nullptr, 0, startGrid, acceptGrid, applyGrid, nullptr, nullptr, gridSpin};

/* ---------------------------------------------------------------------------
 * PRINTSCALE
 * ------------------------------------------------------------------------- */

enum : int { idPrintScale = 10162, idBW = 10163, idColor = 10164, idRange = 10172 };
// Percent limits shared by the print scale and the circuit scale dialogs. Both also use idRange
// for the text that shows them.
constexpr int kScaleMin = 10, kScaleMax = 2000;

// PrintScaling holds the inverse of the percentage, 10000 / percent: a stored 200 shows as 50. A
// zero or negative value shows as 100, which also avoids the division by zero.
void startPrintScale(HWND dialog)
{
    // Rounded: 100 / (100 / 30 * 100) * 100 is 29.99... in single precision.
    long shown = Print.PrintScaling > 0 ? std::lround(100.0 / Print.PrintScaling * 100.0) : 100;
    SetDlgItemInt(dialog, idPrintScale, (UINT)shown, FALSE);
    CheckRadioButton(dialog, idBW, idColor, Print.PrintColor ? idColor : idBW);
    setRangeText(dialog, idRange, "Enter from %d to %d.", kScaleMin, kScaleMax);
}

// The read flag tells a field that failed to convert from a number. Out of range or unreadable,
// the field is reported without a text of its own.
bool acceptPrintScale(HWND dialog)
{
    BOOL read = FALSE;
    AppDialogs.printScale = (long)GetDlgItemInt(dialog, idPrintScale, &read, FALSE);
    if (read && AppDialogs.printScale >= kScaleMin && AppDialogs.printScale <= kScaleMax)
        return true;
    FieldError(dialog, idPrintScale, nullptr);
    return false;
}

void applyPrintScale(HWND dialog)
{
    // 400 percent is stored as 25 and 50 percent as 200. The divisor cannot be zero because
    // acceptPrintScale demands at least 10.
    Print.PrintScaling = 100.0f / (float)AppDialogs.printScale * 100.0f;
    Print.PrintColor = IsDlgButtonChecked(dialog, idColor) ? 1 : 0;
}

const DialogWork kPrintScale = {nullptr,         0,       startPrintScale, acceptPrintScale,
                                applyPrintScale, nullptr, nullptr,         nullptr};

/* ---------------------------------------------------------------------------
 * EDITCIRCUITSCALE
 * ------------------------------------------------------------------------- */

enum : int { idScale = 10166, idScaleStep = 10167, idAutoStep = 10241 };

void startCircuitScale(HWND dialog)
{
    SetDlgItemInt(dialog, idScale, (UINT)View.CircuitScale, TRUE);
    SetDlgItemInt(dialog, idScaleStep, (UINT)View.ScaleStep, TRUE);
    setRangeText(dialog, idRange, "Enter %d to %d:", kScaleMin, kScaleMax);
    CheckDlgButton(dialog, idAutoStep, View.fAutoStep ? 1 : 0);
    // The step can be typed only while automatic stepping is off; circuitScaleCommand keeps this
    // up to date as the box is clicked.
    EnableWindow(GetDlgItem(dialog, idScaleStep), !View.fAutoStep);
}

BOOL circuitScaleCommand(HWND dialog, int id, int)
{
    // FALSE reports every other control's command as not handled here.
    if (id != idAutoStep) return FALSE;
    EnableWindow(GetDlgItem(dialog, idScaleStep), !IsDlgButtonChecked(dialog, idAutoStep));
    return TRUE;
}

// stepRead tells applyCircuitScale whether newStep holds a number. The scale itself must always be
// valid.
bool acceptCircuitScale(HWND dialog)
{
    if (!fieldIn(dialog, idScale, kScaleMin, kScaleMax, nullptr, &AppDialogs.newScale))
        return false;
    // With automatic stepping the step field is greyed, so an unreadable step must not keep the
    // dialog open; it only leaves stepRead false.
    if (IsDlgButtonChecked(dialog, idAutoStep)) {
        AppDialogs.stepRead = DlgNumber(dialog, idScaleStep, &AppDialogs.newStep);
        return true;
    }
    // The assignment is intended: the result of the check is both remembered and returned.
    return AppDialogs.stepRead =
               fieldIn(dialog, idScaleStep, kScaleMin, kScaleMax, nullptr, &AppDialogs.newStep);
}

void applyCircuitScale(HWND dialog)
{
    if (AppDialogs.stepRead) View.ScaleStep = (int16_t)AppDialogs.newStep;
    View.fAutoStep = IsDlgButtonChecked(dialog, idAutoStep) ? 1 : 0;
    // The step and the automatic flag are already stored here, so changing only those costs no
    // rescaling or repaint.
    if (AppDialogs.newScale == View.CircuitScale) return;
    // The new scale has to be set before the title is updated and the circuit is repainted.
    SetCircuitScale(AppDialogs.newScale);
    UpdateCircuitTitle();
    RepaintCircuit();
}

const DialogWork kCircuitScale = {
    nullptr, 0,      startCircuitScale, acceptCircuitScale, applyCircuitScale, circuitScaleCommand,
    nullptr, nullptr};

} // namespace

// Each procedure below only binds its table to the shared BLDDialogProc. They are separate
// functions because BLDRunDialog takes a dialog procedure, which has no room for the table.
BOOL BLD_TITLEBOXDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kTitle, d, m, w, l);
}
BOOL BLD_REVERTDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kRevert, d, m, w, l);
}
BOOL BLD_RUNOPTIONSDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kRunOptions, d, m, w, l);
}
BOOL BLD_IMPORTEXPORTDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kImportExport, d, m, w, l);
}
BOOL BLD_GRIDSETUPDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kGrid, d, m, w, l);
}
BOOL BLD_PAGESETUPDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kPrintScale, d, m, w, l);
}
BOOL BLD_CIRCUITSCALEDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kCircuitScale, d, m, w, l);
}

// The runners ignore their four UINT arguments and return what BLDRunDialog returns. The resource
// name and the procedure must belong together, because the control ids in the table are those of
// that template.
int BLD_TitleBoxDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "TITLEINFOBOX", BLD_TITLEBOXDLGPROC);
}
int BLD_RevertDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "REVERTBOX", BLD_REVERTDLGPROC);
}
int BLD_RunOptionsDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "DB_RUNOPTIONS", BLD_RUNOPTIONSDLGPROC);
}
int BLD_ImportExportDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "IMPORTEXPORTBOX", BLD_IMPORTEXPORTDLGPROC);
}
int BLD_GridSetupDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "GRIDSETUP", BLD_GRIDSETUPDLGPROC);
}
// Page setup is the PRINTSCALE dialog: it sets the print scale and colour.
int BLD_PageSetupDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "PRINTSCALE", BLD_PAGESETUPDLGPROC);
}
int BLD_CircuitScaleDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITCIRCUITSCALE", BLD_CIRCUITSCALEDLGPROC);
}
