// The analog dialogs' share of the dialog pattern: the application's dialog
// services reached through slots, the default handler, and fields read and
// shown as engineering numbers.
//
// The front end sits below the application: the runner that reports a
// missing template, the dialog-command table and the device data dialog are
// the application's, which fills the slots at start-up. Until it does, a
// dialog runs without a report and the other slots do nothing.
#pragma once

#include "model/winapi.h"

#include <string>

struct ObjListNode;

struct AnalogDialogShell {
    // Runs a modal dialog from its template over owner: its end code, or -1
    // (reported with the dialog's name) when it cannot be made.
    int (*runDialog)(HWND owner, const char *name, DLGPROC proc);
    // The dialog-command table: runs the dialog of a menu or accelerator
    // command; non-zero when it handled the command.
    int (*menuCommand)(HWND window, UINT message, UINT id, LPARAM lParam);
    // The device data dialog (EDITDEVICEDATA) over owner, for the first
    // selected device.
    int (*editDeviceData)(HWND owner);
    // Places a dialog in the middle of the screen.
    BOOL (*centerWindow)(HWND window);
    // Places a dialog at the mouse inside the circuit window and shows it.
    void (*moveWndToXY)(HWND window);
};

extern AnalogDialogShell AnalogDialogs;
// The table as it is before start-up fills it.
extern const AnalogDialogShell kNeutralAnalogDialogs;

// Puts every slot back to its default.
void AnalogResetDialogHooks();

// A dialog's button that opens another dialog over it.
struct AnalogSubDialog {
    int id;
    int (*run)(HWND owner);
};

// The default handler of the analog dialogs: TRUE for WM_INITDIALOG; a
// command without a control window (a menu or accelerator) goes to the
// dialog-command table; a sub-dialog button runs its dialog; FALSE else.
BOOL AnalogDlgDefault(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                      const AnalogSubDialog *sub = nullptr);
// The sub-dialog of the "Netlist..." buttons: the device data dialog.
int RunDeviceDataDialog(HWND owner);

// What differs between the analog dialogs; a null member does nothing.
struct AnalogDialogWork {
    // A button that opens another dialog over this one, or null.
    const AnalogSubDialog *sub;
    // Fills the controls, after the default handler took WM_INITDIALOG; a
    // dialog with nothing to edit ends itself here.
    void (*start)(HWND dialog);
    // OK: checks the fields, reporting the first bad one, and stores them;
    // true ends the dialog with 1.
    bool (*ok)(HWND dialog);
    // The dialog's own controls; FALSE when the command is not one of them.
    BOOL (*command)(HWND dialog, int id, int code);
};
// The procedure every analog dialog follows: WM_INITDIALOG, the dialog's own
// controls, OK, Cancel (ends with 2), and the rest to the default handler.
BOOL AnalogDialogProc(const AnalogDialogWork &work, HWND dialog, UINT message, WPARAM wParam,
                      LPARAM lParam);

// A field's text with white space removed at both ends, at most size - 1
// characters of it.
std::string DlgTrimmedText(HWND dialog, int id, int size);
// A field read as an engineering number (text that is no number reads 0).
float GetEngValue(HWND dialog, int id);
// Shows value in the field in engineering notation, with unit (0: none,
// untrimmed; 'S' and other letters are appended) and then the unit text.
void SetAnalysisValue(HWND dialog, int id, float value, char unit, const char *unitText);
// The device's drawing on the sheet in the given draw mode; nothing without
// the circuit window or for a macro's internal device.
void DrawDeviceOnSheet(ObjListNode *device, int mode);
// The text of a string-table entry ("" when it cannot be loaded).
std::string StringText(int id);
// A template of the string table with each "%s" replaced by the next text
// and "%%" by "%"; other characters are kept.
std::string FillTemplate(const std::string &format, const std::string *texts, int count);
