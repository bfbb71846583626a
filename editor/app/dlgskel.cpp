// Dialog skeleton: the runner, the default handler and the procedure pattern
// every modal dialog follows, the help dialogs, and the routines they share.
#include "app/app.h"
#include "app/commands.h"
#include "app/dialogs.h"

#include "model/engnum.h"
#include "model/message.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/sheet.h"
#include "schematic/tracking.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

/* ---------------------------------------------------------------------------
 * Runner, default handler, procedure
 * ------------------------------------------------------------------------- */

int BLDRunDialog(HWND owner, const char *name, DLGPROC proc)
{
    // The procedure instance must outlive the dialog. DialogBox is modal and returns only after
    // EndDialog, so freeing the instance straight after it is in time.
    DLGPROC instance = MakeProcInstance(proc, hInst);
    int result = -1;
    if (instance) {
        result = DialogBox(hInst, name, owner, instance);
        FreeProcInstance(instance);
    }
    // A result of -1 covers both failures, no procedure instance and a DialogBox that could not
    // create the window, so the message stands in one place and the caller still gets the -1.
    if (result == -1)
        BLDDisplayMessage(owner, 4001, name, MB_ICONERROR);
    return result;
}

// Answers what a dialog leaves over. A command without a control goes to the menu table, and a
// control whose id is in subs runs that entry's dialog on top of this one. FALSE tells
// BLDDialogProc, or Windows, that nothing here took the message.
BOOL BLDDialogDefault(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                      const SubDialog *subs, int count)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_DRAWITEM:
        return FALSE;
    case WM_COMMAND: {
        UINT id = LOWORD(wParam);
        // No control: the command came from a menu or an accelerator.
        if (LOWORD(lParam) == 0)
            return BLDMenuCommand(dialog, WM_COMMAND, id, lParam) ? TRUE : FALSE;
        for (int i = 0; i < count; i++)
            if ((UINT)subs[i].id == id) {
                // The runner's result is dropped: the command counts as handled whether the inner
                // dialog ended with OK or Cancel or was never created.
                subs[i].run(dialog, message, id, LOWORD(lParam), HIWORD(lParam));
                return TRUE;
            }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// Drives one dialog through the hooks in work, each of which may be null. OK runs accept,
// EndDialog, then apply; Cancel runs cancel, then EndDialog; other control commands go to command
// first and to the default handler if it declines.
BOOL BLDDialogProc(const DialogWork &work, HWND dialog, UINT message, WPARAM wParam,
                   LPARAM lParam)
{
    auto fallBack = [&] {
        return BLDDialogDefault(dialog, message, wParam, lParam, work.subs, work.subCount);
    };
    if (message == WM_INITDIALOG) {
        BOOL result = fallBack();
        if (work.start)
            work.start(dialog);
        return result;
    }
    if (message != WM_COMMAND) {
        // A list's key answer (-2: handled) goes back as it is.
        BOOL handled = work.other ? work.other(dialog, message, wParam, lParam) : FALSE;
        return handled ? handled : fallBack();
    }
    int id = LOWORD(wParam);
    if (id == IDOK) {
        // When the default handler takes the id, as a sub-dialog's button or a menu command, the
        // dialog neither accepts nor closes.
        if (fallBack())
            return TRUE;
        // A false answer from accept keeps the dialog open with its controls as typed, and apply
        // is not reached.
        if (work.accept && !work.accept(dialog))
            return TRUE;
        // EndDialog only marks the dialog as ended; the window is destroyed after this procedure
        // returns, so apply can still read the controls. IDOK (1) becomes the runner's result.
        EndDialog(dialog, IDOK);
        if (work.apply)
            work.apply(dialog);
        return TRUE;
    }
    if (id == IDCANCEL) {
        if (fallBack())
            return TRUE;
        // Unlike apply, cancel runs before EndDialog, while the dialog is still fully active.
        if (work.cancel)
            work.cancel(dialog);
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
 * Help dialogs: static texts and an OK button
 * ------------------------------------------------------------------------- */

namespace {

// With no hooks and no sub-dialogs, OK and Cancel simply end the dialog.
constexpr DialogWork kHelp = {};

BOOL helpProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return BLDDialogProc(kHelp, dialog, message, wParam, lParam);
}

} // namespace

BOOL BLD_MACROHELPDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l) { return helpProc(d, m, w, l); }
BOOL BLD_HELPDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l) { return helpProc(d, m, w, l); }
BOOL BLD_FUNCTIONDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l) { return helpProc(d, m, w, l); }
BOOL BLD_FUNCTION2DLGPROC(HWND d, UINT m, WPARAM w, LPARAM l) { return helpProc(d, m, w, l); }

int BLD_MacroHelpDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "MACROHELP", BLD_MACROHELPDLGPROC);
}
int BLD_HelpDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "MACROCOPYHELP", BLD_HELPDLGPROC);
}
int BLD_FunctionDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITDATAHELP", BLD_FUNCTIONDLGPROC);
}
int BLD_Function2DlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITDATAHELP", BLD_FUNCTION2DLGPROC);
}

/* ---------------------------------------------------------------------------
 * Fields
 * ------------------------------------------------------------------------- */

int GetDlgTextOnly(HWND dialog, int id, char *buffer, int size)
{
    GetDlgItemText(dialog, id, buffer, size);
    EliminatePadding(buffer);
    // The length is measured again after the padding is removed, so the count GetDlgItemText
    // returns would not do.
    return (int)std::strlen(buffer);
}

// The buffer needs room for 8 characters, 7 and the terminator. A name must start with a letter:
// "A1" gives 2, "1A" gives 0, though the buffer holds the text either way.
int GetProbeName(HWND dialog, int id, char *buffer)
{
    int length = GetDlgTextOnly(dialog, id, buffer, 8);
    return length >= 1 && std::isalpha((unsigned char)buffer[0]) ? length : 0;
}

std::string DlgText(HWND dialog, int id, int size)
{
    // The size counts the terminator, so at most size - 1 characters come back, and it must be at
    // least 1.
    std::vector<char> buffer((size_t)size, 0);
    GetDlgItemText(dialog, id, buffer.data(), size);
    return buffer.data();
}

// Accepts one whole decimal number with spaces around it: " 12 " gives 12, while "12a" and an
// empty field give false and leave *value as it was.
bool DlgNumber(HWND dialog, int id, long *value)
{
    std::string text = DlgText(dialog, id, 32);
    const char *p = text.c_str();
    while (*p == ' ')
        p++;
    char *end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p)
        return false;
    while (*end == ' ')
        end++;
    if (*end)
        return false;
    *value = v;
    return true;
}

std::string LoadText(int stringId)
{
    // Starting empty makes a string number that is not in the resources come back as "".
    char text[1025] = "";
    LoadString(hInst, (UINT)stringId, text, sizeof text);
    return text;
}

void FieldError(HWND dialog, int id, const char *text)
{
    DisplayErrorMessage(dialog, text, text ? 0 : -1, id);
}

void FieldErrorId(HWND dialog, int id, int stringId)
{
    std::string text = LoadText(stringId);
    // A string containing a tab is passed by number only, with no text; other strings go as loaded
    // text together with their number.
    if (text.find('\t') != std::string::npos)
        DisplayErrorMessage(dialog, nullptr, stringId, id);
    else
        DisplayErrorMessage(dialog, text.c_str(), stringId, id);
}

// The third check state, neither checked nor unchecked, leaves the bit alone, so a mixed setting
// survives OK. With flags 5 and bit 4, unchecked gives 1 and checked gives 5. An unavailable
// control clears the bit whatever its state.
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
    // A dialog larger than the screen starts at 0 so its top left corner stays visible: 700 wide
    // on 640 gives -30, which becomes 0.
    return MoveWindow(window, x < 0 ? 0 : x, y < 0 ? 0 : y, w, h, FALSE);
}

namespace {

// One axis of MoveWndToXY: the dialog's start kept inside low..high.
int clampAxis(int p, int size, int low, int high)
{
    if (p < low)
        return low;
    // The low edge wins when the dialog does not fit. In 0..600, size 200 at 500 moves to 400, but
    // size 700 at 10 would need -100 and gets 0.
    if (p + size > high)
        return high - size < low ? low : high - size;
    return p;
}

} // namespace

void MoveWndToXY(HWND window)
{
    // Without the circuit window there is no mouse place on the sheet: the
    // dialog is centred instead.
    if (!IsMainWnd || !IsWindow(MainWnd)) {
        CenterWindow(window);
        ShowWindow(window, SW_SHOW);
        return;
    }
    RECT r;
    GetWindowRect(window, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    RECT client;
    GetClientRect(MainWnd, &client);
    POINT p;
    GetMouse(MainWnd, &p);
    p.x = clampAxis(p.x - w / 2, w, client.left, client.right);
    p.y = clampAxis(p.y - h / 2, h, client.top, client.bottom);
    HDC dc;
    GetaDC(MainWnd, &dc);
    // The point goes from logical to device units using the circuit window's DC, and only then to
    // the screen coordinates MoveWindow needs.
    LPtoDP(dc, &p, 1);
    ReleaseDC(MainWnd, dc);
    ClientToScreen(MainWnd, &p);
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
        // The message carries just 16 bits of the scroll bar's handle, so only the handle's low
        // word is compared.
        if (!bar || (WORD)(UINT_PTR)bar != HIWORD(lParam))
            continue;
        // Line up adds 1 and line down subtracts 1. Other scroll codes give 0 and leave the field
        // alone, yet still count as handled.
        int step = LOWORD(wParam) == SB_LINEUP ? 1 : LOWORD(wParam) == SB_LINEDOWN ? -1 : 0;
        long value;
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
    if (length == LB_ERR || length < 0)
        return "";
    // LB_GETTEXTLEN leaves out the terminator, hence the extra character.
    std::vector<char> text((size_t)length + 1, 0);
    SendMessage(list, LB_GETTEXT, (WPARAM)row, (LPARAM)text.data());
    return text.data();
}

int RememberRow(HWND list, int remembered)
{
    LRESULT row = SendMessage(list, LB_GETCURSEL, 0, 0);
    // With no selection or an empty row selected, the earlier row stays the remembered one.
    if (row == LB_ERR || ListRow(list, (int)row).empty())
        return remembered;
    return (int)row;
}

void TypeIntoRow(HWND list, int row, char key, int maxLength, int dropAt)
{
    std::string text = ListRow(list, row) + key;
    // A full row drops the character at dropAt to make room, keeping those before it: with
    // maxLength 8 and dropAt 3, "ABCDEFGH" plus "I" becomes "ABCEFGHI". The second test keeps
    // erase inside the string.
    if ((int)text.size() > maxLength && (int)text.size() > dropAt)
        text.erase((size_t)dropAt, 1);
    // The new text goes in before the old row, pushing that to row + 1, which is then deleted; the
    // other rows keep their places.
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
    if (!IsMainWnd || !device)
        return;
    HDC dc;
    GetaDC(MainWnd, &dc);
    DrawObj(dc, device->lib, device, device->x - XOffset, device->y - YOffset, mode);
    ReleaseDC(MainWnd, dc);
}

void RepaintCircuit()
{
    // SendMessage returns only after the circuit window has processed the message, so the drawing
    // is not left waiting in the queue.
    if (IsMainWnd)
        SendMessage(MainWnd, WM_PAINT, 0, 0);
}
