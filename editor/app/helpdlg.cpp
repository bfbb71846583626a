// Help dialogs: the macro, macro copier and device data help, static texts
// with an OK button, on the dialog skeleton.
#include "app/dialogs.h"

namespace {

// Opens four help dialogs, each opener pairing a template name with its own dialog procedure. The
// procedures all end in helpProc, which gives BLDDialogProc this one empty table, so no start,
// accept or command step is added here.
constexpr DialogWork kHelp = {};

BOOL helpProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return BLDDialogProc(kHelp, dialog, message, wParam, lParam);
}

} // namespace

BOOL BLD_MACROHELPDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return helpProc(d, m, w, l);
}
BOOL BLD_HELPDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return helpProc(d, m, w, l);
}
BOOL BLD_FUNCTIONDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return helpProc(d, m, w, l);
}
BOOL BLD_FUNCTION2DLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return helpProc(d, m, w, l);
}

// The unnamed numbers go unused; they give the function the shape that a SubDialog table entry
// such as kUtilitySubs takes.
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
    // Shares its template with BLD_FunctionDlgFunc, so a change to that template shows in both.
    return BLDRunDialog(owner, "EDITDATAHELP", BLD_FUNCTION2DLGPROC);
}
