// The analog dialogs' share of the dialog pattern: the application's dialog
// services reached through slots, the default handler, and fields read and
// shown as engineering numbers.
#include "analog/dlgshell.h"

#include "model/engnum.h"
#include "model/hooks.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/sheet.h"

#include <cstring>
#include <vector>

namespace {

// Hands back DialogBox's own result, so a dialog that cannot be made gives -1 and the user sees no
// message.
int runWithoutReport(HWND owner, const char *name, DLGPROC proc)
{
    return DialogBox(ModelHooks.app.instance(), name, owner, proc);
}
// Zero means not handled: AnalogDlgDefault then answers FALSE for a menu or accelerator command.
int noMenuCommand(HWND, UINT, UINT, LPARAM)
{
    return 0;
}
int noDeviceData(HWND)
{
    return 0;
}
BOOL leaveInPlace(HWND)
{
    return TRUE;
}
// The slot has to show the window as well as place it, so the neutral entry still shows it where
// it stands.
void showInPlace(HWND window)
{
    ShowWindow(window, SW_SHOW);
}

} // namespace

const AnalogDialogShell kNeutralAnalogDialogs = {runWithoutReport, noMenuCommand, noDeviceData,
                                                 leaveInPlace, showInPlace};

// Has to stay below kNeutralAnalogDialogs: objects in one source file are initialised in order of
// definition, and this one copies its slots.
AnalogDialogShell AnalogDialogs = kNeutralAnalogDialogs;

void AnalogResetDialogHooks()
{
    AnalogDialogs = kNeutralAnalogDialogs;
}

/* ---------------------------------------------------------------------------
 * Default handler
 * ------------------------------------------------------------------------- */

BOOL AnalogDlgDefault(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                      const AnalogSubDialog *sub)
{
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND: {
        UINT id = LOWORD(wParam);
        // No control window: the command came from a menu or an accelerator.
        if (LOWORD(lParam) == 0)
            return AnalogDialogs.menuCommand(dialog, WM_COMMAND, id, lParam) ? TRUE : FALSE;
        // The sub-dialog's end code is dropped; its button counts as handled however that dialog
        // ended.
        if (sub && (UINT)sub->id == id) {
            sub->run(dialog);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

int RunDeviceDataDialog(HWND owner)
{
    return AnalogDialogs.editDeviceData(owner);
}

BOOL AnalogDialogProc(const AnalogDialogWork &work, HWND dialog, UINT message, WPARAM wParam,
                      LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        BOOL result = AnalogDlgDefault(dialog, message, wParam, lParam, work.sub);
        if (work.start) work.start(dialog);
        return result;
    }
    // Menu and accelerator commands come without a control window.
    if (message != WM_COMMAND || LOWORD(lParam) == 0)
        return AnalogDlgDefault(dialog, message, wParam, lParam, work.sub);
    int id = LOWORD(wParam);
    // The dialog's own handler comes before OK and Cancel, so by returning TRUE for IDOK or
    // IDCANCEL it replaces the standard ending below.
    if (work.command && work.command(dialog, id, HIWORD(lParam))) return TRUE;
    if (id == IDOK) {
        // When ok returns false the dialog stays open for correction, yet the command still counts
        // as handled. Without an ok member, OK simply closes.
        if (!work.ok || work.ok(dialog)) EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return AnalogDlgDefault(dialog, message, wParam, lParam, work.sub);
}

/* ---------------------------------------------------------------------------
 * Fields
 * ------------------------------------------------------------------------- */

std::string DlgTrimmedText(HWND dialog, int id, int size)
{
    // size counts the terminator and must be at least 1: a size of 16 reads up to 15 characters,
    // and trimming comes after that cut.
    std::vector<char> text((size_t)size, 0);
    GetDlgItemText(dialog, id, text.data(), size);
    EliminatePadding(text.data());
    return text.data();
}

float GetEngValue(HWND dialog, int id)
{
    // At most 31 characters of the field take part in the conversion.
    char text[32] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return engToFloat(text);
}

void SetAnalysisValue(HWND dialog, int id, float value, char unit, const char *unitText)
{
    char text[48];
    floatToEng(value, text, unit);
    std::string shown = text;
    if (unitText) shown += unitText;
    SetDlgItemText(dialog, id, shown.c_str());
}

void DrawDeviceOnSheet(ObjListNode *device, int mode)
{
    if (!device || device->level == -1 || !IsMainWnd) return;
    HDC dc;
    GetaDC(MainWnd, &dc);
    // Sheet coordinates become window coordinates by subtracting the offsets: x 120 with XOffset
    // 100 is drawn at 20.
    DrawObj(dc, device->lib, device, device->x - XOffset, device->y - YOffset, mode);
    ReleaseDC(MainWnd, dc);
}

std::string StringText(int id)
{
    char text[1025] = "";
    // LoadString returns 0 for a missing entry; a longer text is cut to 1024 characters.
    if (LoadString(ModelHooks.app.instance(), (UINT)id, text, sizeof text) <= 0) return "";
    return text;
}

// One pass from left to right, so inserted texts are not searched for placeholders. With the
// single text "R1", "%s: 5%% of %s" gives "R1: 5% of ", since a "%s" beyond count is replaced by
// nothing.
std::string FillTemplate(const std::string &format, const std::string *texts, int count)
{
    std::string out;
    int next = 0;
    for (size_t i = 0; i < format.size(); i++) {
        // Both characters of the pair are consumed, so the second "%" cannot start a placeholder:
        // "%%s" gives "%s".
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
