// The print dialog and its set-up form: printer, page range, copies, print
// to file, orientation and paper; printer settings kept in DEVMODE and
// DEVNAMES blocks; a printer context made for the choice.
#include "cdlg_int.h"
#include "plat_dialogs.h"

#include <cstdio>
#include <cstring>

namespace {

// Runs the print dialog or its set-up form and hands the choice back in the caller's PRINTDLG.
// PrintDlg reads the starting Settings from the DEVMODE block, or takes defaults, and runs one of
// two templates through runTemplate. Both forms work on the same PrintRun, so a set-up form opened
// from the print form changes the settings that form will return. After OK, finish rebuilds both
// blocks and makes a device context if asked; after Cancel the edited Settings are dropped.
enum {
    ID_PRINTER = 1093,
    ID_ALL = 1056,
    ID_SELECTION = 1057,
    ID_PAGES = 1058,
    ID_FROM = 1152,
    ID_TO = 1153,
    ID_COPIES = 1154,
    ID_TOFILE = 1040,
    ID_SETUP = 1024,
    ID_PRINTERS = 1136,
    // Orientation buttons get numbers of their own, 1066 and 1067, next to each other because
    // CheckRadioButton works on a range.
    ID_PORTRAIT = 1056 + 10,
    ID_LANDSCAPE = 1057 + 10,
    ID_PAPER = 1137
};

// The numbers must match the enum. The range buttons 1056 to 1058 have to stay consecutive, as
// CheckRadioButton clears all from ID_ALL to ID_PAGES.
const char *kPrint = R"(dialog PRINTDLG 20 20 220 130 "Print" DS_MODALFRAME
  ltext "Printer:" -1 6 6 40 9
  ltext "" 1093 48 6 110 9 SS_NOPREFIX
  groupbox "Print Range" -1 6 20 150 60
  autoradiobutton "&All" 1056 12 32 60 10 WS_GROUP WS_TABSTOP
  autoradiobutton "S&election" 1057 12 44 60 10 WS_DISABLED
  autoradiobutton "&Pages" 1058 12 56 40 10
  ltext "&From:" 1089 20 68 22 9 WS_GROUP
  edittext 1152 42 66 26 12
  ltext "&To:" 1090 76 68 14 9
  edittext 1153 92 66 26 12
  ltext "&Copies:" 1091 6 88 34 9
  edittext 1154 42 86 26 12
  autocheckbox "Print to Fi&le" 1040 6 106 80 10
  defpushbutton "OK" 1 164 6 50 14 WS_GROUP
  pushbutton "Cancel" 2 164 24 50 14
  pushbutton "&Setup..." 1024 164 46 50 14
end)";

// The paper list has no sort style, which keeps its entries in kPapers order; setupProc relies on
// that to turn an index into a paper.
const char *kSetup = R"(dialog PRINTSETUP 20 20 220 110 "Print Setup" DS_MODALFRAME
  groupbox "Printer" -1 6 4 150 34
  combobox 1136 12 18 136 50 CBS_DROPDOWNLIST WS_VSCROLL
  groupbox "Orientation" -1 6 42 70 44
  autoradiobutton "Po&rtrait" 1066 12 54 60 10 WS_GROUP WS_TABSTOP
  autoradiobutton "&Landscape" 1067 12 68 60 10
  groupbox "Paper" -1 82 42 74 44
  combobox 1137 88 56 62 50 CBS_DROPDOWNLIST WS_VSCROLL WS_GROUP
  defpushbutton "OK" 1 164 6 50 14 WS_GROUP
  pushbutton "Cancel" 2 164 24 50 14
end)";

// Sizes are in tenths of a millimetre, so 2159 is 215.9 mm.
struct Paper {
    const char *name;
    short code, widthTenthMm, lengthTenthMm;
};
const Paper kPapers[] = {
    {"Letter", DMPAPER_LETTER, 2159, 2794},
    {"A4", DMPAPER_A4, 2100, 2970},
    {"Legal", DMPAPER_LEGAL, 2159, 3556},
};

// The initial values stand when the caller passes no DEVMODE; fromBlocks fills in the device
// separately.
struct Settings {
    std::string device;
    short orientation = DMORIENT_PORTRAIT;
    short paper = DMPAPER_LETTER;
    short copies = 1;
};

// Takes the text before the first comma of the "device" profile entry, or all of it when there is
// no comma. The name counts if cdlg_Printers lists it; otherwise "PDF Printer" is the answer.
std::string defaultDevice()
{
    char buf[81];
    GetProfileString("windows", "device", "", buf, sizeof buf);
    std::string v = buf;
    std::string dev = v.substr(0, v.find(','));
    for (const std::string &p : cdlg_Printers())
        if (p == dev) return dev;
    return "PDF Printer";
}

Settings fromBlocks(const PRINTDLG *pd)
{
    Settings s;
    s.device = defaultDevice();
    if (const DEVMODE *dm = (const DEVMODE *)GlobalLock(pd->hDevMode)) {
        // The name may fill the whole field without a closing NUL, hence the bounded length.
        std::string name(dm->dmDeviceName, strnlen(dm->dmDeviceName, CCHDEVICENAME));
        // A printer that is no longer listed leaves the default device in place.
        for (const std::string &p : cdlg_Printers())
            if (p == name) s.device = name;
        s.orientation =
            dm->dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        // An unlisted paper code keeps Letter, so s.paper is a code that kPapers holds.
        for (const Paper &p : kPapers)
            if (p.code == dm->dmPaperSize) s.paper = p.code;
        s.copies = dm->dmCopies > 0 ? dm->dmCopies : 1;
        GlobalUnlock(pd->hDevMode);
    }
    return s;
}

// Takes over the old handle: it is reused when large enough and freed otherwise, so the caller
// must store the returned handle in its place. The result can be a handle that could not be
// locked, in which case nothing was written.
HGLOBAL makeDevMode(HGLOBAL old, const Settings &s)
{
    HGLOBAL h =
        old && GlobalSize(old) >= sizeof(DEVMODE) ? old : GlobalAlloc(GHND, sizeof(DEVMODE));
    if (h != old && old) GlobalFree(old);
    auto *dm = (DEVMODE *)GlobalLock(h);
    if (!dm) return h;
    memset(dm, 0, sizeof *dm);
    snprintf(dm->dmDeviceName, CCHDEVICENAME, "%s", s.device.c_str());
    dm->dmSpecVersion = 0x30A;
    dm->dmSize = sizeof(DEVMODE);
    // Tells readers of the block which members carry a value; a new setting needs its flag here as
    // well.
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR;
    dm->dmOrientation = s.orientation;
    dm->dmPaperSize = s.paper;
    for (const Paper &p : kPapers)
        if (p.code == s.paper) {
            dm->dmPaperWidth = p.widthTenthMm;
            dm->dmPaperLength = p.lengthTenthMm;
        }
    dm->dmScale = 100;
    dm->dmCopies = s.copies;
    dm->dmPrintQuality = 150;
    dm->dmColor = DMCOLOR_COLOR;
    GlobalUnlock(h);
    return h;
}

// DEVNAMES: four words, then the driver, device and port texts.
HGLOBAL makeDevNames(HGLOBAL old, const Settings &s)
{
    std::string driver = s.device == "PDF Printer" ? "pdf" : "lp";
    std::string port = s.device == "PDF Printer" ? "FILE:" : "LP:";
    // The 3 is one closing NUL for each text. "pdf", "PDF Printer" and "FILE:" need 3 + 11 + 5 + 3
    // = 22 bytes after the header.
    size_t need = sizeof(DEVNAMES) + driver.size() + s.device.size() + port.size() + 3;
    // The old block is not reused, since the length depends on the names; its handle is dead from
    // here on.
    if (old) GlobalFree(old);
    HGLOBAL h = GlobalAlloc(GHND, (DWORD)need);
    auto *dn = (DEVNAMES *)GlobalLock(h);
    if (!dn) return h;
    char *base = (char *)dn;
    WORD at = sizeof(DEVNAMES);
    // Offsets count bytes from the start of the block. With an 8-byte header and the PDF printer,
    // the driver is at 8, the device at 12 and the port at 24.
    dn->wDriverOffset = at;
    strcpy(base + at, driver.c_str());
    at = WORD(at + driver.size() + 1);
    dn->wDeviceOffset = at;
    strcpy(base + at, s.device.c_str());
    at = WORD(at + s.device.size() + 1);
    dn->wOutputOffset = at;
    strcpy(base + at, port.c_str());
    dn->wDefault = s.device == defaultDevice() ? DN_DEFAULTPRN : 0;
    GlobalUnlock(h);
    return h;
}

// Links a running form to the caller's structure and to the working settings, which reach the
// caller's blocks through finish.
struct PrintRun {
    PRINTDLG *pd;
    Settings s;
};

PrintRun *self(HWND dlg)
{
    return (PrintRun *)GetWindowLong(dlg, DWL_USER);
}

// Serves both as the whole dialog under PD_PRINTSETUP and as a form on top of the print dialog. It
// writes to Settings on OK alone, so Cancel needs no undoing.
BOOL setupProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLong(dlg, DWL_USER, lp);
        Settings &s = ((PrintRun *)lp)->s;
        for (const std::string &p : cdlg_Printers())
            SendDlgItemMessage(dlg, ID_PRINTERS, CB_ADDSTRING, 0, (LPARAM)p.c_str());
        SendDlgItemMessage(dlg, ID_PRINTERS, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)s.device.c_str());
        CheckRadioButton(dlg, ID_PORTRAIT, ID_LANDSCAPE,
                         s.orientation == DMORIENT_LANDSCAPE ? ID_LANDSCAPE : ID_PORTRAIT);
        for (const Paper &p : kPapers) {
            int i = (int)SendDlgItemMessage(dlg, ID_PAPER, CB_ADDSTRING, 0, (LPARAM)p.name);
            if (p.code == s.paper) SendDlgItemMessage(dlg, ID_PAPER, CB_SETCURSEL, (WPARAM)i, 0);
        }
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    if (LOWORD(wp) == IDOK) {
        Settings &s = self(dlg)->s;
        char buf[64];
        GetDlgItemText(dlg, ID_PRINTERS, buf, sizeof buf);
        // With no printer selected the text is empty and the earlier device stays.
        if (*buf) s.device = buf;
        s.orientation =
            IsDlgButtonChecked(dlg, ID_LANDSCAPE) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        int i = (int)SendDlgItemMessage(dlg, ID_PAPER, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL gives a negative value when nothing is selected, which keeps the earlier
        // paper.
        if (i >= 0 && i < (int)(sizeof kPapers / sizeof kPapers[0])) s.paper = kPapers[i].code;
        EndDialog(dlg, TRUE);
        return TRUE;
    }
    if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, FALSE);
        return TRUE;
    }
    return FALSE;
}

// Returns -1 when the dialog cannot be built, apart from the TRUE and FALSE that the forms pass to
// EndDialog. run must outlive the call, as the form keeps its address.
int runTemplate(const char *text, HWND owner, DLGPROC proc, PrintRun &run)
{
    DlgTemplate t;
    std::string err;
    if (!dlgt_FromText(text, &t, &err)) return -1;
    HWND dlg = dlg_CreateIndirect(t, owner, proc, (LPARAM)&run, true);
    return dlg ? dlg_RunModal(dlg, owner) : -1;
}

// Reads and checks the page range, writing from and to when both are good. On a bad value it shows
// a message, moves the focus and leaves them untouched.
bool readPages(HWND dlg, PRINTDLG *pd, WORD *from, WORD *to)
{
    BOOL ok1, ok2;
    UINT f = GetDlgItemInt(dlg, ID_FROM, &ok1, FALSE), t = GetDlgItemInt(dlg, ID_TO, &ok2, FALSE);
    // The comparison uses the full UINT values, before the cast to WORD could cut a large number
    // down into the range.
    if (!ok1 || !ok2 || f < pd->nMinPage || t > pd->nMaxPage || f > t) {
        char msg[160];
        snprintf(
            msg, sizeof msg,
            "This value is not within the page range.\nPlease type a number between %u and %u.",
            (unsigned)pd->nMinPage, (unsigned)pd->nMaxPage);
        MessageBox(dlg, msg, "Print", MB_OK | MB_ICONEXCLAMATION);
        // Focus goes to the field at fault: with pages 1 to 10 allowed, 5 to 3 sends it to To,
        // while 0 to 3 sends it to From.
        SetFocus(GetDlgItem(dlg, ok1 && f >= pd->nMinPage ? ID_TO : ID_FROM));
        return false;
    }
    *from = (WORD)f;
    *to = (WORD)t;
    return true;
}

BOOL printProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLong(dlg, DWL_USER, lp);
        PrintRun &r = *(PrintRun *)lp;
        SetDlgItemText(dlg, ID_PRINTER, r.s.device.c_str());
        SetDlgItemInt(dlg, ID_FROM, r.pd->nFromPage, FALSE);
        SetDlgItemInt(dlg, ID_TO, r.pd->nToPage, FALSE);
        // A count of 0 is shown as 1, since OK refuses anything below 1.
        SetDlgItemInt(dlg, ID_COPIES, r.pd->nCopies ? r.pd->nCopies : 1, FALSE);
        CheckRadioButton(dlg, ID_ALL, ID_PAGES, (r.pd->Flags & PD_PAGENUMS) ? ID_PAGES : ID_ALL);
        CheckDlgButton(dlg, ID_TOFILE, (r.pd->Flags & PD_PRINTTOFILE) ? 1 : 0);
        if (r.pd->Flags & PD_NOPAGENUMS) EnableWindow(GetDlgItem(dlg, ID_PAGES), FALSE);
        if (r.pd->Flags & PD_DISABLEPRINTTOFILE) EnableWindow(GetDlgItem(dlg, ID_TOFILE), FALSE);
        if (r.pd->Flags & PD_HIDEPRINTTOFILE) ShowWindow(GetDlgItem(dlg, ID_TOFILE), SW_HIDE);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    PrintRun &r = *self(dlg);
    switch (LOWORD(wp)) {
    case ID_FROM:
    case ID_TO:
        // Typing a page number selects Pages. The focus test keeps out changes made by code, such
        // as the SetDlgItemInt calls at start-up.
        if ((int16_t)HIWORD(lp) == EN_CHANGE && GetFocus() == GetDlgItem(dlg, LOWORD(wp)))
            CheckRadioButton(dlg, ID_ALL, ID_PAGES, ID_PAGES);
        return TRUE;
    case ID_SETUP:
        // The nested form edits the same r.s, so after its OK just the printer name shown here
        // needs refreshing.
        if (runTemplate(kSetup, dlg, setupProc, r) == TRUE)
            SetDlgItemText(dlg, ID_PRINTER, r.s.device.c_str());
        return TRUE;
    case IDOK: {
        WORD from = r.pd->nFromPage, to = r.pd->nToPage;
        bool pages = IsDlgButtonChecked(dlg, ID_PAGES);
        // Both checks come before the first write to r.pd, so a refused value leaves the caller's
        // structure as it was.
        if (pages && !readPages(dlg, r.pd, &from, &to)) return TRUE;
        BOOL ok;
        UINT copies = GetDlgItemInt(dlg, ID_COPIES, &ok, FALSE);
        if (!ok || copies < 1 || copies > 999) {
            MessageBox(dlg, "The number of copies must be between 1 and 999.", "Print",
                       MB_OK | MB_ICONEXCLAMATION);
            SetFocus(GetDlgItem(dlg, ID_COPIES));
            return TRUE;
        }
        // Clears the choices the caller came in with, so that a box now unticked does not come
        // back as set.
        r.pd->Flags &= ~(DWORD)(PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE);
        if (pages) {
            r.pd->Flags |= PD_PAGENUMS;
            r.pd->nFromPage = from;
            r.pd->nToPage = to;
        }
        if (IsDlgButtonChecked(dlg, ID_TOFILE)) r.pd->Flags |= PD_PRINTTOFILE;
        r.pd->nCopies = (WORD)copies;
        // makeDevMode takes the count from Settings, so it has to be stored there as well as in
        // nCopies.
        r.s.copies = (short)copies;
        EndDialog(dlg, TRUE);
        return TRUE;
    }
    case IDCANCEL: EndDialog(dlg, FALSE); return TRUE;
    }
    return FALSE;
}

// Replaces the caller's two handles with the rebuilt blocks. The DEVMODE must come first, because
// the context below is created from it.
void finish(PRINTDLG *pd, const Settings &s)
{
    pd->hDevMode = makeDevMode(pd->hDevMode, s);
    pd->hDevNames = makeDevNames(pd->hDevNames, s);
    pd->hDC = nullptr;
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
        const DEVMODE *dm = (const DEVMODE *)GlobalLock(pd->hDevMode);
        std::string driver = s.device == "PDF Printer" ? "pdf" : "lp";
        // PD_RETURNDC wins when both flags are set; PD_RETURNIC alone gives an information
        // context.
        pd->hDC = (pd->Flags & PD_RETURNDC)
                      ? CreateDC(driver.c_str(), s.device.c_str(), nullptr, dm)
                      : CreateIC(driver.c_str(), s.device.c_str(), nullptr, dm);
        GlobalUnlock(pd->hDevMode);
        if (!pd->hDC) cdlg_SetError(PDERR_CREATEICFAILURE);
    }
}

} // namespace

BOOL PrintDlg(PRINTDLG *pd)
{
    cdlg_SetError(0);
    if (!pd || (pd->lStructSize != sizeof(PRINTDLG) && pd->lStructSize != PRINTDLG_SIZE16)) {
        cdlg_SetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    PrintRun run{pd, fromBlocks(pd)};
    if (pd->Flags & PD_RETURNDEFAULT) {
        // The default settings are returned without a dialog, and the caller must pass both
        // handles as null.
        if (pd->hDevMode || pd->hDevNames) {
            cdlg_SetError(PDERR_RETDEFFAILURE);
            return FALSE;
        }
        finish(pd, run.s);
        return TRUE;
    }
    HWND owner = pd->hwndOwner && IsWindow(pd->hwndOwner) ? pd->hwndOwner : nullptr;
    // Template and procedure are chosen by the same flag, as each procedure knows the control
    // numbers of its own form.
    int r = runTemplate((pd->Flags & PD_PRINTSETUP) ? kSetup : kPrint, owner,
                        (pd->Flags & PD_PRINTSETUP) ? setupProc : printProc, run);
    if (r == -1) {
        cdlg_SetError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    // On Cancel the error stays 0 and the caller's blocks are not touched.
    if (r != TRUE) return FALSE;
    finish(pd, run.s);
    return TRUE;
}
