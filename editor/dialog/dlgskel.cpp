// Dialog skeleton: the runner, the default handler and the procedure pattern
// every modal dialog follows, and the routines the dialogs share.
#include "dialog/dlgskel.h"

#include "model/engnum.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/sheet.h"
#include "schematic/tracking.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

/* ---------------------------------------------------------------------------
 * The application's dialogs
 * ------------------------------------------------------------------------- */

namespace {

// Runs modal dialogs from a set of optional steps: BLDRunDialog opens the template, and
// BLDDialogProc calls the start, accept, apply, cancel and command steps of a DialogWork, falling
// back to BLDDialogDefault. The fallback sends menu commands through the DialogHooks table, whose
// neutral entries do nothing, and control commands to the sub-dialog with the same id. The
// remaining routines serve such steps: they read and check fields, report an error and return the
// focus to its field, edit list rows, place a dialog and ask for a file.
int noMenuCommand(HWND, UINT, UINT, LPARAM)
{
    return 0;
}
int noDeviceData(HWND, UINT, UINT, UINT, UINT)
{
    return 0;
}

constexpr int kMessageMax = 200;

} // namespace

const DialogHookTable kNeutralDialogHooks = {noMenuCommand, noDeviceData};

DialogHookTable DialogHooks = kNeutralDialogHooks;

void DialogResetHooks()
{
    DialogHooks = kNeutralDialogHooks;
}

// The table is looked up at each call, so a replaced hook works from the next call on; the neutral
// entry gives 0.
int RunDeviceDataDialog(HWND owner, UINT message, UINT id, UINT lo, UINT hi)
{
    return DialogHooks.editDeviceData(owner, message, id, lo, hi);
}

/* ---------------------------------------------------------------------------
 * Messages of the skeleton
 * ------------------------------------------------------------------------- */

const char ProductCaption[] = "Schemtrax";

// Gives the button MessageBox reports, or 0 when the string cannot be loaded. A stringId of 0
// skips the loading, so just the name is shown.
int16_t BLDDisplayMessage(HWND owner, int16_t stringId, const char *name, UINT style)
{
    char text[kMessageMax + 1] = "";
    if (stringId != 0 &&
        LoadString(ModelHooks.app.instance(), (UINT)stringId, text, sizeof text) <= 0) {
        MessageBox(MessageOwner(owner), "Cannot load string.", ProductCaption,
                   MB_OK | MB_SYSTEMMODAL | MB_ICONSTOP);
        return 0;
    }
    // The 1 counts the joining space: after a text of 150 characters a name of up to 49 fits into
    // the 200. A longer name is left out whole, not cut.
    if (name && std::strlen(text) + 1 + std::strlen(name) <= kMessageMax) {
        std::strcat(text, " ");
        std::strcat(text, name);
    }
    return (int16_t)MessageBox(MessageOwner(owner), text, ProductCaption, style);
}

/* ---------------------------------------------------------------------------
 * Runner, default handler, procedure
 * ------------------------------------------------------------------------- */

int BLDRunDialog(HWND owner, const char *name, DLGPROC proc)
{
    HINSTANCE program = ModelHooks.app.instance();
    DLGPROC instance = MakeProcInstance(proc, program);
    // The -1 stands until a dialog has run, so a failed MakeProcInstance and a failed DialogBox
    // end in the same message. A dialog must not use -1 as its own result, or it is reported as
    // missing.
    int result = -1;
    if (instance) {
        result = DialogBox(program, name, owner, instance);
        FreeProcInstance(instance);
    }
    if (result == -1) BLDDisplayMessage(owner, msgNoDialogBox, name, MB_ICONERROR);
    return result;
}

BOOL BLDDialogDefault(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                      const SubDialog *subs, int count)
{
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_DRAWITEM: return FALSE;
    case WM_COMMAND: {
        // Commands come packed the 16-bit way: the id in wParam, the control in the low word of
        // lParam and its notification code in the high word.
        UINT id = LOWORD(wParam);
        // No control: the command came from a menu or an accelerator.
        if (LOWORD(lParam) == 0)
            return DialogHooks.menuCommand(dialog, WM_COMMAND, id, lParam) ? TRUE : FALSE;
        // Finding an entry is enough to count as handled, whatever its run does. Of two entries
        // with the same id the first one is run.
        for (int i = 0; i < count; i++)
            if ((UINT)subs[i].id == id) {
                subs[i].run(dialog, message, id, LOWORD(lParam), HIWORD(lParam));
                return TRUE;
            }
        return FALSE;
    }
    default: return FALSE;
    }
}

BOOL BLDDialogProc(const DialogWork &work, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto fallBack = [&] {
        return BLDDialogDefault(dialog, message, wParam, lParam, work.subs, work.subCount);
    };
    if (message == WM_INITDIALOG) {
        // The default answer is taken before start runs and returned unchanged, so start cannot
        // alter it.
        BOOL result = fallBack();
        if (work.start) work.start(dialog);
        return result;
    }
    if (message != WM_COMMAND) {
        // A list's key answer (-2: handled) goes back as it is.
        BOOL handled = work.other ? work.other(dialog, message, wParam, lParam) : FALSE;
        return handled ? handled : fallBack();
    }
    int id = LOWORD(wParam);
    if (id == IDOK) {
        // The default handler goes first: if a menu command or a sub-dialog takes this id, the
        // dialog stays open and neither accept nor apply is called.
        if (fallBack()) return TRUE;
        // A refusal by accept still counts as handled and leaves the dialog open, so the user can
        // correct the entry.
        if (work.accept && !work.accept(dialog)) return TRUE;
        // EndDialog just marks the dialog for closing once this procedure returns, so apply can
        // still read the controls.
        EndDialog(dialog, IDOK);
        if (work.apply) work.apply(dialog);
        return TRUE;
    }
    if (id == IDCANCEL) {
        if (fallBack()) return TRUE;
        // Here the step comes before EndDialog, the reverse of the order for IDOK.
        if (work.cancel) work.cancel(dialog);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    // Commands of controls only: a menu command (no control) is the default
    // handler's.
    if (LOWORD(lParam) != 0 && work.command && work.command(dialog, id, HIWORD(lParam)))
        return TRUE;
    return fallBack();
}

/* ---------------------------------------------------------------------------
 * Fields
 * ------------------------------------------------------------------------- */

int GetDlgTextOnly(HWND dialog, int id, char *buffer, int size)
{
    // The length is counted after EliminatePadding has worked on the buffer, so it may differ from
    // what the field holds.
    GetDlgItemText(dialog, id, buffer, size);
    EliminatePadding(buffer);
    return (int)std::strlen(buffer);
}

// The buffer must hold 8 bytes, seven characters and the terminator. The result is 0 for an empty
// field and also for a text that does not start with a letter: "A1" gives 2, "1A" gives 0, though
// the buffer is filled in both cases.
int GetProbeName(HWND dialog, int id, char *buffer)
{
    int length = GetDlgTextOnly(dialog, id, buffer, 8);
    return length >= 1 && std::isalpha((unsigned char)buffer[0]) ? length : 0;
}

// Two results are equal as long as the controls keep their order, texts, check states and list
// rows. Which row of a list is selected does not show in them, and a control's text counts up to
// 255 characters.
std::string DialogControls(HWND dialog)
{
    std::string state;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char text[256] = "", kind[32] = "";
        GetWindowText(c, text, sizeof text);
        (state += text) += '\n';
        // The messages of one class mean other things to another: each
        // control is asked only what its class keeps.
        GetClassName(c, kind, sizeof kind);
        if (strcasecmp(kind, "button") == 0) {
            // The check state becomes one digit: 0 for unchecked, 1 for checked, 2 for the third
            // state.
            state += (char)('0' + (int)SendMessage(c, BM_GETCHECK, 0, 0));
        } else if (strcasecmp(kind, "listbox") == 0) {
            int rows = (int)SendMessage(c, LB_GETCOUNT, 0, 0);
            for (int row = 0; row < rows; row++)
                (state += ListRow(c, row)) += '\n';
        }
        state += '\n';
    }
    return state;
}

// The size counts the terminator and must be at least 1: a size of 8 gives up to seven characters.
std::string DlgText(HWND dialog, int id, int size)
{
    std::vector<char> buffer((size_t)size, 0);
    GetDlgItemText(dialog, id, buffer.data(), size);
    return buffer.data();
}

std::string FieldText(HWND dialog, int id)
{
    HWND field = GetDlgItem(dialog, id);
    // Sized by the field's own length, so a long text is not cut. A missing field gets room for
    // the terminator alone and reads as empty.
    return DlgText(dialog, id, field ? GetWindowTextLength(field) + 1 : 1);
}

EngRead ReadEngField(HWND dialog, int id, float *value)
{
    return ReadEngNumber(FieldText(dialog, id).c_str(), value);
}

// An empty field passes as well as a number. A caller that needs a value must tell the two apart
// with ReadEngField.
bool GetEngField(HWND dialog, int id, float *value)
{
    switch (ReadEngField(dialog, id, value)) {
    case engValue:
    case engEmpty: return true;
    case engNoNumber: DisplayErrorMessage(dialog, nullptr, msgNotANumber, id); return false;
    case engDoesNotFit:
        // Taken, such a number would be stored as infinity or as 0.
        DisplayErrorMessage(dialog, nullptr, msgNumberDoesNotFit, id);
        return false;
    }
    return false;
}

void SetAnalysisValue(HWND dialog, int id, float value, char unit, const char *unitText, bool whole)
{
    char text[48];
    if (whole)
        floatToEngWhole(value, text, unit);
    else
        floatToEng(value, text, unit);
    std::string shown = text;
    if (unitText) shown += unitText;
    SetDlgItemText(dialog, id, shown.c_str());
}

// Accepts one decimal whole number with spaces around it: " 12 " gives 12, while "12a", "1.5" and
// an empty field give false and leave the value as it was.
bool DlgNumber(HWND dialog, int id, long *value)
{
    std::string text = FieldText(dialog, id);
    const char *p = text.c_str();
    while (*p == ' ')
        p++;
    char *end = nullptr;
    long v = std::strtol(p, &end, 10);
    // strtol sets end back to p when it finds no digits, which covers the empty field too.
    if (end == p) return false;
    while (*end == ' ')
        end++;
    if (*end) return false;
    *value = v;
    return true;
}

// The value is 0 unless a number was read, so it is defined for every result.
EngRead ReadWholeField(HWND dialog, int id, long *value)
{
    *value = 0;
    if (DlgNumber(dialog, id, value)) return engValue;
    // The field is read again to tell blanks from wrong input: "  " gives engEmpty, "abc" gives
    // engNoNumber.
    std::string text = FieldText(dialog, id);
    return text.find_first_not_of(" \t") == std::string::npos ? engEmpty : engNoNumber;
}

std::string LoadText(int stringId)
{
    char text[1025] = "";
    if (LoadString(ModelHooks.app.instance(), (UINT)stringId, text, sizeof text) <= 0) return "";
    return text;
}

// Works in one pass, so a "%s" inside an inserted text is not filled in turn. "%s of 50%%" with
// the text "3" gives "3 of 50%". A "%s" beyond the count vanishes, and any other percent sign is
// copied as it stands.
std::string FillTemplate(const std::string &format, const std::string *texts, int count)
{
    std::string out;
    int next = 0;
    for (size_t i = 0; i < format.size(); i++) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i++;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (next < count) out += texts[next++];
            i++;
        } else {
            out += format[i];
        }
    }
    return out;
}

// A negative id beeps and shows nothing, even if a text is given; otherwise the text wins over the
// string id.
void DisplayErrorMessage(HWND dialog, const char *text, int id, int controlId)
{
    if (id < 0)
        MessageBeep((UINT)-1);
    else if (text)
        MessageBox(MessageOwner(dialog), text, nullptr, MB_OK | MB_ICONEXCLAMATION);
    else
        DisplayMessage(id, MB_OK | MB_ICONEXCLAMATION);
    // From 0 to -1 selects the whole text, so the next typing replaces it. Selection and focus
    // follow the message box, which holds the focus while it is open.
    SendDlgItemMessage(dialog, controlId, EM_SETSEL, 0, MAKELPARAM(0, -1));
    SetFocus(GetDlgItem(dialog, controlId));
}

void FieldError(HWND dialog, int id, const char *text)
{
    // Without a text the -1 asks for the beep; with one, the id merely has to be not negative.
    DisplayErrorMessage(dialog, text, text ? 0 : -1, id);
}

void FieldErrorId(HWND dialog, int id, int stringId)
{
    // A string with a tab is passed on by its id and left to DisplayMessage; one without is shown
    // as loaded here.
    std::string text = LoadText(stringId);
    if (text.find('\t') != std::string::npos)
        DisplayErrorMessage(dialog, nullptr, stringId, id);
    else
        DisplayErrorMessage(dialog, text.c_str(), stringId, id);
}

// With flags 5 and bit 4, unchecked or unavailable gives 1 and checked gives 5. The third state of
// a check box matches neither branch and leaves the flags alone.
void SetObjFlags(UINT state, BOOL available, int16_t *flags, int16_t bit)
{
    if (!available || state == BST_UNCHECKED)
        *flags = (int16_t)(*flags & ~bit);
    else if (state == BST_CHECKED)
        *flags = (int16_t)(*flags | bit);
}

/* ---------------------------------------------------------------------------
 * Placing a dialog
 * ------------------------------------------------------------------------- */

BOOL CenterWindow(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    // A window larger than the screen starts at 0, so its top left corner stays in view: 1000 wide
    // on a screen of 800 would otherwise start at -100.
    return MoveWindow(window, x < 0 ? 0 : x, y < 0 ? 0 : y, w, h, FALSE);
}

namespace {

// One axis of MoveWndToXY: the dialog's start kept inside low..high.
int clampAxis(int p, int size, int low, int high)
{
    if (p < low) return low;
    // In the range 0 to 500 a size of 200 starting at 400 moves back to 300. A size of 600 cannot
    // fit and starts at low, so its end is cut off rather than its beginning.
    if (p + size > high) return high - size < low ? low : high - size;
    return p;
}

} // namespace

void MoveWndToXY(HWND window)
{
    // Without the circuit window there is no mouse place on the sheet: the
    // dialog is centred instead.
    if (!Sheet.IsMainWnd || !IsWindow(Sheet.MainWnd)) {
        CenterWindow(window);
        ShowWindow(window, SW_SHOW);
        return;
    }
    RECT r;
    GetWindowRect(window, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    RECT client;
    GetClientRect(Sheet.MainWnd, &client);
    POINT p;
    GetMouse(Sheet.MainWnd, &p);
    // Half the size is taken off to put the dialog's middle at the mouse, before it is pushed back
    // into the client area.
    p.x = clampAxis(p.x - w / 2, w, client.left, client.right);
    p.y = clampAxis(p.y - h / 2, h, client.top, client.bottom);
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    // The order matters: LPtoDP turns the sheet's logical point into client pixels, and from those
    // ClientToScreen makes the screen position MoveWindow is given.
    LPtoDP(dc, &p, 1);
    ReleaseDC(Sheet.MainWnd, dc);
    ClientToScreen(Sheet.MainWnd, &p);
    MoveWindow(window, p.x, p.y, w, h, TRUE);
    ShowWindow(window, SW_SHOW);
}

/* ---------------------------------------------------------------------------
 * Spin arrows and typing into lists
 * ------------------------------------------------------------------------- */

bool SpinField(HWND dialog, WPARAM wParam, LPARAM lParam, const Spin *spins, int count)
{
    for (int i = 0; i < count; i++) {
        const Spin &s = spins[i];
        HWND bar = GetDlgItem(dialog, s.scrollId);
        // The message carries 16 bits of the scroll bar's handle, so the handle is cut to a WORD
        // before the two are compared.
        if (!bar || (WORD)(UINT_PTR)bar != HIWORD(lParam)) continue;
        // Codes other than the two arrows give 0: the field stays as it is, but the message still
        // counts as handled.
        int step = LOWORD(wParam) == SB_LINEUP ? 1 : LOWORD(wParam) == SB_LINEDOWN ? -1 : 0;
        long value;
        // Both limits are allowed values: with a high of 9, the up arrow changes 8 to 9 and then
        // does nothing. A field without a whole number is not touched either.
        if (step && DlgNumber(dialog, s.fieldId, &value) && value + step >= s.low &&
            value + step <= s.high)
            SetDlgItemInt(dialog, s.fieldId, (UINT)(value + step), TRUE);
        return true;
    }
    return false;
}

std::string ListRow(HWND list, int row)
{
    LRESULT length = SendMessage(list, LB_GETTEXTLEN, (WPARAM)row, 0);
    // A row that does not exist gives the same empty text as an empty row.
    if (length == LB_ERR || length < 0) return "";
    // LB_GETTEXTLEN does not count the terminator, hence the 1.
    std::vector<char> text((size_t)length + 1, 0);
    SendMessage(list, LB_GETTEXT, (WPARAM)row, (LPARAM)text.data());
    return text.data();
}

int RememberRow(HWND list, int remembered)
{
    LRESULT row = SendMessage(list, LB_GETCURSEL, 0, 0);
    // No selection or an empty row keeps the earlier choice, so the result is a row with text or
    // the remembered one.
    if (row == LB_ERR || ListRow(list, (int)row).empty()) return remembered;
    return (int)row;
}

void TypeIntoRow(HWND list, int row, char key, int maxLength, int dropAt)
{
    std::string text = ListRow(list, row) + key;
    // A text grown too long loses the character at dropAt. With maxLength 8 and dropAt 3, typing 6
    // after "ABC12345" makes "ABC123456" and leaves "ABC23456", so the first three characters
    // stay.
    if ((int)text.size() > maxLength && (int)text.size() > dropAt) text.erase((size_t)dropAt, 1);
    // The new text goes in front of the old row, which thereby moves to row + 1 and is deleted
    // there.
    SendMessage(list, LB_INSERTSTRING, (WPARAM)row, (LPARAM)text.c_str());
    SendMessage(list, LB_DELETESTRING, (WPARAM)row + 1, 0);
    // The row stays the selected one, so typing goes on where the user sees.
    SendMessage(list, LB_SETCURSEL, (WPARAM)row, 0);
}

/* ---------------------------------------------------------------------------
 * Drawing from the dialogs
 * ------------------------------------------------------------------------- */

void DrawDeviceInWindow(ObjListNode *device, int mode)
{
    if (!Sheet.IsMainWnd || !device || device->level == -1) return;
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    // The view's offset is taken off the device's position: x 300 with an XOffset of 100 is drawn
    // at 200.
    DrawObj(dc, device->lib, device, device->x - View.XOffset, device->y - View.YOffset, mode);
    ReleaseDC(Sheet.MainWnd, dc);
}

void RepaintCircuit()
{
    // Sent rather than posted, so the window procedure has dealt with it before this returns.
    if (Sheet.IsMainWnd) SendMessage(Sheet.MainWnd, WM_PAINT, 0, 0);
}

/* ---------------------------------------------------------------------------
 * File dialog
 * ------------------------------------------------------------------------- */

bool GetFile(HWND owner, FileReply *reply, const char *filter, int titleId, bool open,
             bool updateTitle)
{
    // The length is bounded, so a path without a terminator is not read past the reply's field.
    std::string path(reply->path, strnlen(reply->path, kPathMax - 1));
    size_t slash = path.rfind('/');
    // "work/amp.cir" splits into "work" and "amp.cir". Without a slash all of it is the name, and
    // the dialog gets no starting folder.
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The filter's last character separates its pieces.
    std::string pieces = filter;
    if (!pieces.empty()) {
        // For "Circuit|*.cir*|" the separator is the bar; each one becomes the null that ends a
        // piece in lpstrFilter.
        char separator = pieces.back();
        for (char &c : pieces)
            if (c == separator) c = 0;
    }
    pieces.push_back(0);
    // A name typed without an extension gets the one of the first type
    // ("*.cir*" gives cir), so the file is found again under its type.
    std::string extension;
    size_t pattern = pieces.find('\0');
    if (pattern != std::string::npos && pieces.compare(pattern + 1, 2, "*.") == 0) {
        // The 3 skips the null after the first label and the "*." itself. In the example above the
        // null is at 7, so the extension starts at 10.
        size_t from = pattern + 3;
        // The set of end characters contains a null, so its length of 4 must be given or the set
        // would stop before it.
        extension = pieces.substr(from, pieces.find_first_of(std::string("*?;\0", 4), from) - from);
    }
    char title[65] = {};
    HINSTANCE instance = ModelHooks.app.instance();
    bool hasTitle = LoadString(instance, (UINT)titleId, title, sizeof title) > 0;
    // Room for a path longer than the reply keeps, so that one is refused
    // whole rather than cut to what fits.
    char file[PATH_MAX];
    std::snprintf(file, sizeof file, "%s", name.c_str());
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = pieces.data();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
    ofn.lpstrTitle = hasTitle ? title : nullptr;
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    ofn.Flags = OFN_SHOWHELP | (open ? OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    BOOL chosen = open ? GetOpenFileName(&ofn) : GetSaveFileName(&ofn);
    // A chosen path is too long when it leaves no room for the terminator in the reply, hence the
    // >=. One too long even for the larger buffer comes back as not chosen, with the dialog's
    // error code.
    bool tooLong = chosen ? std::strlen(file) >= sizeof reply->path
                          : CommDlgExtendedError() == FNERR_BUFFERTOOSMALL;
    if (tooLong) {
        MessageBox(MessageOwner(owner), PathTooLongText(chosen ? file : "", "a file's").c_str(),
                   open ? "Open" : "Save As", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!chosen) return false;
    // The reply is first changed here, so a cancelled or refused choice leaves the old path in
    // place.
    SetReplyPath(reply, file);
    if (updateTitle && CircuitWindow()) UpdateCircuitTitle();
    return true;
}
