// Printing the circuit and the waveforms page by page: the print and set-up
// dialogs, the default printer, the abort dialog and the page loop.
#include "schematic/print.h"

#include "model/fileio.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devgeom.h"
#include "schematic/repaint.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"

#include "plat_kernel.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Print message ids.
enum {
    kNoContext = 230,
    kNoBitmaps = 310,
    kUnknownError = 320,
    kPrintFailure = 400,
    kNoDiskSpace = 430,
    kNoMemory = 440,
    kNotAFile = 450,
    kReadOnlyFile = 460,
    kFileDenied = 470,
    kFileFailed = 480,
    kNoDialog = 9999,
};
constexpr int kDialogPages = 12;

// The page geometry of a job.
struct Pages {
    int units;             // world units per inch
    int32_t width, height; // one page in world units
    int columns, rows;
    int viewWidth, viewHeight; // one page in printer pixels
};

HINSTANCE moduleOf(HWND window)
{
    return (HINSTANCE)(UINT_PTR)GetWindowWord(window, GWW_HINSTANCE);
}

void setText(char *dest, size_t size, const char *text)
{
    std::snprintf(dest, size, "%s", text ? text : "");
}

/* ---- Colours and view -------------------------------------------------------- */

// Black and white printing: every item black but the backgrounds.
void blackAndWhite()
{
    for (int16_t &c : Drawing.DefinedColors)
        c = ccBlack;
    Drawing.DefinedColors[ciCircuitBkgnd] = ccWhite;
    Drawing.DefinedColors[ciWaveBkgnd] = ccWhite;
    Drawing.DefinedColors[ciAsciiDisp] = ccWhite;
}

void restoreColors()
{
    std::memcpy(Drawing.DefinedColors, Print.job.colors, sizeof Print.job.colors);
}

void restoreOffsets()
{
    View.XOffset = Print.tempXOffset;
    View.YOffset = Print.tempYOffset;
    View.ScopeYOffset = Print.tempScopeYOffset;
}

// The zoom, the scroll offsets and the painting state as they were before
// the pages.
void restoreView()
{
    if (Print.job.zoomKept) SetCircuitScale(Print.job.scale);
    if (Print.job.offsetsKept) restoreOffsets();
    Print.job.zoomKept = Print.job.offsetsKept = false;
    Print.TempPrint = 0;
}

/* ---- The failure exit ---------------------------------------------------------- */

// A print message: the beep and the Alert box of the id's text.
void showPrintMessage(HWND window, int id, MsgArg a, MsgArg b)
{
    MessageBeep(0);
    char format[129];
    if (LoadString(moduleOf(window), (UINT)id, format, sizeof format) <= 0)
        setText(format, sizeof format, "Cannot load error message string");
    std::string text = FormatMessageText(format, a, b);
    MessageBox(MessageOwner(window), text.c_str(), "Alert", MB_OK);
}

// Leaves the job through the failure exit, after the message of the id (none
// for 0).
[[noreturn]] void fail(int id)
{
    if (id) printError(Print.job.window, id, 0, 0);
    Throw(Print.job.failure, 1);
}

// Says why a job's file could not be begun, written or saved when the file
// failed (a pipe or a folder at its name, a read-only file, a folder that may
// not be written, an owner or group the new file cannot be given, a full
// disk, a limit on file sizes, a read-only file system) or the printer could
// not make it: the file and the reason, and 0 after the message; else (the
// job failed elsewhere) the message id of the code (a full disk, any other)
// for fail.
int fileFailure(int code)
{
    std::string path;
    int reason;
    int id = kFileFailed;
    SfileResult result = (SfileResult)plat_printer_file(Print.job.printer, &path, &reason);
    // The printer's own trouble (its writer ended or silent, no process to
    // be had for it): the file is as it was, and the box says why.
    if (std::string trouble = plat_printer_trouble(Print.job.printer); !trouble.empty()) {
        showPrintMessage(Print.job.window, kFileFailed, path.c_str(), trouble.c_str());
        return 0;
    }
    switch (result) {
    case SF_OK: return code == SP_OUTOFDISK ? kNoDiskSpace : kPrintFailure;
    case SF_NOT_FILE: id = kNotAFile; break;
    case SF_READ_ONLY: id = kReadOnlyFile; break;
    case SF_DENIED: id = kFileDenied; break;
    default: break;
    }
    std::string why = id == kFileFailed ? sfile_Reason(path.c_str(), result, reason) : "";
    showPrintMessage(Print.job.window, id, path.c_str(), why.c_str());
    return 0;
}

// The message id of a page's or the document's failure code for fail: memory
// that ran out, the file's own failure (after its message, see fileFailure),
// any other failure; none where the program stopped the job.
int failureMessage(int code)
{
    switch (code) {
    case SP_OUTOFMEMORY: return kNoMemory;
    case SP_OUTOFDISK:
    case SP_ERROR: return fileFailure(code);
    case SP_APPABORT:
    case SP_USERABORT: return 0;
    default: return kPrintFailure;
    }
}

// Releases what the job holds and puts back what it changed.
void failureExit()
{
    // The frame is enabled before the abort dialog goes, so that it takes
    // the activation and the keys again, as after a job that ends well.
    if (Print.job.disabled) EnableWindow(GetAncestor(Print.job.window, GA_ROOT), TRUE);
    if (Print.hdlgAbort) DestroyWindow(Print.hdlgAbort);
    if (Print.job.started) AbortDoc(Print.job.printer);
    DeleteDC(Print.job.printer);
    restoreColors();
    restoreView();
    Print.job.printer = nullptr;
    Print.job.disabled = Print.job.started = false;
    InvalidateRect(Print.job.window, nullptr, FALSE);
}

/* ---- Steps of the job ------------------------------------------------------------ */

// Starts the document, named by the circuit's whole path so that a printer
// that makes a file of it puts the file beside the circuit.
void startJob(const PrintJobChoices &choice)
{
    if (SetAbortProc(Print.job.printer, ABORTFUNC) <= 0) fail(kPrintFailure);
    // The frame is disabled, not only the circuit window: its menus could
    // otherwise close or change the circuit while the pages are made.
    EnableWindow(GetAncestor(Print.job.window, GA_ROOT), FALSE);
    Print.job.disabled = true;
    DOCINFO info{sizeof(DOCINFO), Files.FileName.path, choice.toFile ? choice.device : nullptr};
    if (int started = StartDoc(Print.job.printer, &info); started <= 0)
        fail(failureMessage(started));
    Print.job.started = true;
}

void openAbortDialog(const char *docName, const PrintJobChoices &choice)
{
    HWND dialog =
        CreateDialog(moduleOf(Print.job.window), "CANCEL", Print.job.window, ABORTDLGFUNC);
    if (!dialog) fail(kNoDialog);
    if (*docName) SetDlgItemText(dialog, 10, docName);
    if (*choice.device) SetDlgItemText(dialog, 20, choice.device);
    if (*choice.port) SetDlgItemText(dialog, 30, choice.port);
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
}

Pages pageGeometry(int waveforms)
{
    Pages g{};
    int unitsY;
    GetXYPageData(&g.units, &unitsY, &g.width, &g.height);
    g.columns = g.rows = 1;
    if (!waveforms) GetXYPages(&g.columns, &g.rows, g.width, g.height, false);
    if (g.units <= 0) fail(kPrintFailure);
    g.viewWidth = (int)((int64_t)g.width * GetDeviceCaps(Print.job.printer, LOGPIXELSX) / g.units);
    g.viewHeight =
        (int)((int64_t)g.height * GetDeviceCaps(Print.job.printer, LOGPIXELSY) / g.units);
    return g;
}

void drawPage(int waveforms)
{
    HDC dc = Print.job.printer;
    if (!waveforms) {
        ReDraw(dc, false, true);
    } else if (Settings.fAnalogMode && Settings.AnalogWaves) {
        int index = WaveformPlotIndex();
        HWND plot = SheetHooks.analog.plotWindow(index);
        RECT area{0, 0, 0, 0};
        if (plot) GetClientRect(plot, &area);
        SheetHooks.analog.drawPlotGrid(index, dc, area, 0, 1);
    } else {
        SheetHooks.digital.drawWaveDisplay(dc);
    }
}

// One page: the mapping, the page's place on the sheet, the drawing; a page
// that cannot be ended ends the job.
void printPage(const Pages &g, int column, int row, int waveforms)
{
    HDC dc = Print.job.printer;
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExt(dc, g.width, g.height);
    SetViewportExt(dc, g.viewWidth, g.viewHeight);
    View.XOffset = g.width * (column - 1);
    View.YOffset = g.height * (row - 1);
    if (int started = StartPage(dc); started <= 0) fail(failureMessage(started));
    // Print colours go into the printer's context only: the screen, painted
    // while the dialogs are up and between pages, keeps the user's.
    if (!Print.PrintColor) blackAndWhite();
    drawPage(waveforms);
    restoreColors();
    if (int ended = EndPage(dc); ended < 0) fail(failureMessage(ended));
}

// Every copy of the chosen pages, rows down and columns across; the page
// number counts every page position, printed or not.
void printPages(const Pages &g, const PrintJobChoices &choice, int waveforms)
{
    for (int copy = 0; copy < choice.copies; copy++) {
        int page = 1;
        for (int row = 1; row <= g.rows; row++)
            for (int column = 1; column <= g.columns; column++, page++)
                if (page >= choice.fromPage && page <= choice.toPage)
                    printPage(g, column, row, waveforms);
    }
}

// Ends the job as the user left it: aborted after a cancel, else ended; a
// document that cannot be ended is a print failure. A file the printer
// named itself (no file was chosen) is named in a note afterwards, so that
// the user learns where the pages went.
void finishJob(const PrintJobChoices &choice)
{
    restoreColors();
    restoreView();
    if (Print.fAbort) {
        AbortDoc(Print.job.printer);
    } else if (int ended = EndDoc(Print.job.printer); ended < 0) {
        Print.job.started = false;
        fail(failureMessage(ended));
    }
    Print.job.started = false;
    std::string output =
        Print.fAbort || choice.toFile ? "" : plat_printer_output(Print.job.printer);
    EnableWindow(GetAncestor(Print.job.window, GA_ROOT), TRUE);
    Print.job.disabled = false;
    if (Print.hdlgAbort) DestroyWindow(Print.hdlgAbort);
    DeleteDC(Print.job.printer);
    Print.job.printer = nullptr;
    InvalidateRect(Print.job.window, nullptr, FALSE);
    if (!output.empty()) DisplayMessage(msgPrintedTo, MB_OK, output.c_str());
}

// The pages the circuit needs on the printer last chosen (the dialog's
// page numbers run to at least this).
int pagesBeforeTheDialog(int waveforms)
{
    if (waveforms) return 1;
    int units, unitsY, columns, rows;
    int32_t width, height;
    GetXYPageData(&units, &unitsY, &width, &height);
    GetXYPages(&columns, &rows, width, height, false);
    return columns * rows;
}

/* ---- Printer settings -------------------------------------------------------------- */

PRINTDLG printDialogRecord(HWND owner, DWORD flags, int pages)
{
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.hDevMode = Print.hPrintRecord;
    pd.Flags = flags;
    // The pages the job has (a one-page circuit offers page 1 alone).
    WORD most = (WORD)std::clamp(pages, 1, 0xFFFF);
    pd.nFromPage = 1;
    pd.nToPage = most;
    pd.nMinPage = 1;
    pd.nMaxPage = most;
    return pd;
}

// The printable area of a printer context, in millimetres.
void takePrintArea(HDC dc)
{
    Print.XmmPrintArea = GetDeviceCaps(dc, HORZSIZE);
    Print.YmmPrintArea = GetDeviceCaps(dc, VERTSIZE);
}

// A text of a DEVNAMES block at an offset, cut at the block's end.
void copyName(char *dest, size_t size, const char *block, DWORD blockSize, WORD offset)
{
    size_t n = 0;
    for (DWORD i = offset; i < blockSize && block[i] && n + 1 < size; i++)
        dest[n++] = block[i];
    dest[n] = 0;
}

// The device name of the settings and the driver and port of the names.
void takePrinterNames(const PRINTDLG &pd, PrintJobChoices *job)
{
    if (const auto *mode = static_cast<const DEVMODE *>(GlobalLock(pd.hDevMode))) {
        copyName(job->device, sizeof job->device, mode->dmDeviceName, CCHDEVICENAME, 0);
        GlobalUnlock(pd.hDevMode);
    }
    if (const auto *names = static_cast<const DEVNAMES *>(GlobalLock(pd.hDevNames))) {
        const char *base = reinterpret_cast<const char *>(names);
        DWORD size = GlobalSize(pd.hDevNames);
        copyName(job->driver, sizeof job->driver, base, size, names->wDriverOffset);
        copyName(job->port, sizeof job->port, base, size, names->wOutputOffset);
        GlobalUnlock(pd.hDevNames);
    }
}

void freeNames(PRINTDLG *pd)
{
    if (pd->hDevNames) GlobalFree(pd->hDevNames);
    pd->hDevNames = nullptr;
}

// The print file of a job printed to a file: "Disk" and its path, or an
// empty device text when the user cancels.
void choosePrintFile(HWND window, PrintJobChoices *job)
{
    FileReply reply{};
    SetReplyPath(&reply, "*.PRT");
    if (ModelHooks.app.getFile(window, &reply, "Print file (*.prt)|*.prt|", msgOpenPrintFile, false,
                               false)) {
        setText(job->port, sizeof job->port, "Disk");
        setText(job->device, sizeof job->device, reply.path);
    } else {
        job->device[0] = 0;
    }
}

// Reads the text up to a blank, a comma or the end; the stop is returned.
const char *word(const char *p, char *out, size_t size)
{
    size_t n = 0;
    while (*p && *p != ' ' && *p != ',') {
        if (n + 1 < size) out[n++] = *p;
        p++;
    }
    out[n] = 0;
    return p;
}

const char *skipBlanks(const char *p)
{
    while (*p == ' ')
        p++;
    return p;
}

} // namespace

/* ---------------------------------------------------------------------------
 * Messages
 * ------------------------------------------------------------------------- */

void printError(HWND window, int id, int value1, int value2)
{
    if (id < 10 || id > 4030) {
        id = kUnknownError;
        value1 = value2 = 0;
    }
    showPrintMessage(window, id, value1, value2);
}

int PrintDialogErrorId(DWORD code)
{
    if (code == CDERR_DIALOGFAILURE) return kNoDialog;
    if (code < 0x1000) return (int)code * 10 + 1000;
    if (code < 0x2000) return (int)(code - 0x1000) * 10 + 2000;
    if (code >= 0x3000 && code < 0x4000) return (int)(code - 0x3000) * 10 + 4000;
    return 0;
}

/* ---------------------------------------------------------------------------
 * Printers
 * ------------------------------------------------------------------------- */

bool GetTempPrinterInfo(char *device, char *driver, char *port)
{
    char value[81];
    GetProfileString("windows", "device", "", value, sizeof value);
    device[0] = driver[0] = port[0] = 0;
    const char *comma = std::strchr(value, ',');
    if (!*value || !comma) return false;
    std::snprintf(device, 81, "%.*s", (int)(comma - value), value);
    const char *p = skipBlanks(comma + 1);
    if (!*p) return false;
    p = word(p, driver, 81);
    if (!*p) return false; // the driver must be followed by a blank or a comma
    p = skipBlanks(p + 1);
    if (!*p) return false;
    word(p, port, 81);
    return true;
}

void InitDefaultPrinter()
{
    char device[81], driver[81], port[81];
    if (!GetTempPrinterInfo(device, driver, port)) return;
    HDC info = CreateIC(driver, device, port, nullptr);
    if (info) takePrintArea(info);
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT;
    if (PrintDlg(&pd)) {
        Print.hPrintRecord = pd.hDevMode;
        freeNames(&pd);
    }
    if (info) DeleteDC(info);
}

bool GetPrinterSetup(HWND owner)
{
    PRINTDLG pd = printDialogRecord(owner, PD_PRINTSETUP | PD_RETURNIC, kDialogPages);
    bool chosen = PrintDlg(&pd);
    Print.hPrintRecord = pd.hDevMode;
    freeNames(&pd);
    if (pd.hDC) {
        takePrintArea(pd.hDC);
        DeleteDC(pd.hDC);
    }
    return chosen;
}

HDC OpenPrinterContext(HWND window, PrintJobChoices *choice, int pages)
{
    *choice = PrintJobChoices{};
    // Print to File is offered as the last print dialog left it.
    PRINTDLG pd =
        printDialogRecord(window, PD_RETURNDC | (Print.PrintToFile ? PD_PRINTTOFILE : 0), pages);
    BOOL chosen = PrintDlg(&pd);
    Print.hPrintRecord = pd.hDevMode;
    if (!chosen) {
        freeNames(&pd);
        if (DWORD code = CommDlgExtendedError()) printError(window, PrintDialogErrorId(code), 0, 0);
        return nullptr;
    }
    choice->copies = std::max<int>(pd.nCopies, 1);
    // All pages are every page the job has, however many.
    bool range = pd.Flags & PD_PAGENUMS;
    choice->fromPage = range ? pd.nFromPage : 1;
    choice->toPage = range ? pd.nToPage : INT_MAX;
    choice->toFile = pd.Flags & PD_PRINTTOFILE;
    Print.PrintToFile = choice->toFile;
    takePrinterNames(pd, choice);
    freeNames(&pd);
    if (choice->toFile) choosePrintFile(window, choice);
    HDC dc = pd.hDC;
    // Each failure shows one message; the device text is emptied so that
    // the caller adds none.
    if (!dc) {
        printError(window, kNoContext, 0, 0);
        choice->device[0] = 0;
        return nullptr;
    }
    if (choice->toFile && !choice->device[0]) {
        DeleteDC(dc);
        return nullptr;
    }
    if (!(GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT)) {
        DeleteDC(dc);
        printError(window, kNoBitmaps, 0, 0);
        choice->device[0] = 0;
        return nullptr;
    }
    takePrintArea(dc);
    return dc;
}

/* ---------------------------------------------------------------------------
 * Printing
 * ------------------------------------------------------------------------- */

bool PrintCircuit(HWND window, int waveforms)
{
    EndTextEdit();
    std::memcpy(Print.job.colors, Drawing.DefinedColors, sizeof Print.job.colors);
    HDC printer = OpenPrinterContext(window, &Print.choice, pagesBeforeTheDialog(waveforms));
    if (!printer) {
        if (Print.choice.device[0]) printError(window, kNoContext, 0, 0);
        restoreColors();
        return false;
    }
    Print.job.window = window;
    Print.job.printer = printer;
    Print.job.disabled = Print.job.started = Print.job.offsetsKept = Print.job.zoomKept = false;
    if (Catch(Print.job.failure)) {
        failureExit();
        return false;
    }
    limitFileName(Print.docName, Files.FileName.path, 30);
    startJob(Print.choice);
    openAbortDialog(Print.docName, Print.choice);
    Print.tempXOffset = View.XOffset;
    Print.tempYOffset = View.YOffset;
    Print.tempScopeYOffset = View.ScopeYOffset;
    View.ScopeYOffset = 0;
    Print.job.offsetsKept = true;
    Pages g = pageGeometry(waveforms);
    Print.TempPrint = 1;
    Print.job.scale = View.CircuitScale;
    SetCircuitScale(100);
    Print.job.zoomKept = true;
    printPages(g, Print.choice, waveforms);
    finishJob(Print.choice);
    return true;
}

/* ---------------------------------------------------------------------------
 * The abort dialog and procedure
 * ------------------------------------------------------------------------- */

BOOL ABORTDLGFUNC(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        Print.fAbort = 0;
        Print.hdlgAbort = dialog;
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
        Print.fAbort = 1;
        Print.TempPrint = 0;
        restoreOffsets();
        return TRUE;
    case WM_DESTROY: Print.hdlgAbort = nullptr; return FALSE;
    default: return FALSE;
    }
}

BOOL ABORTFUNC(HDC, int)
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The program is to end (File > Exit, or a termination signal):
            // the job stops as cancelled, and the quit waits for the main loop.
            PostQuitMessage((int)msg.wParam);
            Print.fAbort = 1;
            break;
        }
        if (Print.hdlgAbort && IsDialogMessage(Print.hdlgAbort, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return !Print.fAbort;
}
