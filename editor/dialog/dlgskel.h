// Dialog skeleton: the runner, the default handler and the procedure every
// modal dialog of the editor follows, and the routines the dialogs share.
//
// The skeleton sits below the analog front end and the application, which
// both build their dialogs on it. The dialog-command table and the device
// data dialog are the application's: the skeleton calls them through
// DialogHooks, which start-up fills (InstallEditorHooks); until then they do
// nothing.
#pragma once

#include "model/engnum.h"
#include "model/winapi.h"

#include <cstdint>
#include <string>

struct FileReply;
struct ObjListNode;

/* ---------------------------------------------------------------------------
 * Runners: owner and the four values the dialog table passes on (only the
 * owner is used); 1 after OK, 2 after Cancel, -1 when not created.
 * ------------------------------------------------------------------------- */

typedef int (*DialogRunner)(HWND owner, UINT message, UINT id, UINT lo, UINT hi);

/* ---------------------------------------------------------------------------
 * The application's dialogs the skeleton reaches
 * ------------------------------------------------------------------------- */

struct DialogHookTable {
    // The dialog-command table: runs the dialog of a menu or accelerator
    // command; non-zero when it handled the command (default: 0).
    int (*menuCommand)(HWND window, UINT message, UINT id, LPARAM lParam);
    // The device data dialog (EDITDEVICEDATA) over the owner, for the first
    // selected device (default: 0, nothing shown).
    DialogRunner editDeviceData;
};

extern DialogHookTable DialogHooks;
// The table as it is before start-up fills it.
extern const DialogHookTable kNeutralDialogHooks;
// Puts every slot back to its default.
void DialogResetHooks();

// The runner of the "Netlist..." buttons: the device data dialog.
int RunDeviceDataDialog(HWND owner, UINT message, UINT id, UINT lo, UINT hi);

// The program's name: the caption of its frame window and of its messages.
extern const char ProductCaption[];
// A string of the skeleton (ids 4000..4030) with a blank and the name
// appended, in a message box with the product caption; 0 when the string
// cannot be loaded.
int16_t BLDDisplayMessage(HWND owner, int16_t stringId, const char *name, UINT style);

/* ---------------------------------------------------------------------------
 * The pattern every dialog follows
 * ------------------------------------------------------------------------- */

// A button of a dialog that opens another dialog (through the default
// handler), with the current dialog as owner.
struct SubDialog {
    int id;
    DialogRunner run;
};

// The buttons that open the device data dialog from a device's own dialog:
// "Ne&tlist" of the digital devices' dialogs, "&Netlist..." of the analog.
enum : int { idDeviceNetlist = 10244, idAnalogNetlist = 10407 };

// The runner's work: the dialog from its template, modal over the owner;
// a dialog that cannot be made is reported ("Cannot create dialog box "
// and its name) and gives -1.
int BLDRunDialog(HWND owner, const char *name, DLGPROC proc);

// The default handler every dialog's own one is built on: TRUE for
// WM_INITDIALOG; a command from a menu or an accelerator (no control) to the
// dialog table; a sub-dialog button runs its dialog; FALSE for the rest.
BOOL BLDDialogDefault(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                      const SubDialog *subs, int count);
template <int N>
BOOL BLDDialogDefault(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                      const SubDialog (&subs)[N])
{
    return BLDDialogDefault(dialog, message, wParam, lParam, subs, N);
}

// What differs between dialogs; a null member does nothing (accept: every
// field is good).
struct DialogWork {
    const SubDialog *subs;
    int subCount;
    // Fills the controls (after the default handler took WM_INITDIALOG); a
    // dialog with nothing to edit ends itself here.
    void (*start)(HWND dialog);
    // Checks the fields in order; reports the first bad one and answers
    // false. A dialog whose values are taken as they are checked stores
    // them here and has no apply.
    bool (*accept)(HWND dialog);
    // Applies the values, after EndDialog(1).
    void (*apply)(HWND dialog);
    // The dialog's own controls; FALSE when the command is not one of them.
    BOOL (*command)(HWND dialog, int id, int code);
    // Cancel, before EndDialog(2).
    void (*cancel)(HWND dialog);
    // Other messages the dialog takes (spin arrows, typing into a list);
    // FALSE leaves them to the default handler.
    BOOL (*other)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};

// The dialog procedure of the pattern: WM_INITDIALOG, OK (checks, then
// EndDialog(1) and the values applied), Cancel (EndDialog(2)), the dialog's
// own controls and messages, everything else to the default handler.
BOOL BLDDialogProc(const DialogWork &work, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* ---------------------------------------------------------------------------
 * Routines the dialogs share
 * ------------------------------------------------------------------------- */

// The controls of a dialog as they stand (each one's text and check state,
// in order): taken when the dialog is filled and again at OK, it tells
// whether the user changed anything.
std::string DialogControls(HWND dialog);
// A field's text with leading and trailing blanks removed; its length.
int GetDlgTextOnly(HWND dialog, int id, char *buffer, int size);
// A probe name of at most 7 characters starting with a letter: its length,
// else 0.
int GetProbeName(HWND dialog, int id, char *buffer);
// Places the window in the middle of the screen (not above or left of it).
BOOL CenterWindow(HWND window);
// Places a dialog at the mouse inside the circuit window and shows it.
void MoveWndToXY(HWND window);
// One check box applied to one bit of a flags word: cleared when the thing
// is not available or the box is clear, set when checked, left alone when
// indeterminate (state 2).
void SetObjFlags(UINT state, BOOL available, int16_t *flags, int16_t bit);

// A field's text, at most size - 1 characters, as it stands.
std::string DlgText(HWND dialog, int id, int size);
// A field's whole text, however long, as it stands.
std::string FieldText(HWND dialog, int id);
// A number field's whole text read with ReadEngNumber, into value; nothing
// is shown.
EngRead ReadEngField(HWND dialog, int id, float *value);
// A number field read into value (an empty field reads 0); false when its
// text is no number (msgNotANumber) or its number does not fit a value
// (msgNumberDoesNotFit): the field then shows that error and has the focus.
bool GetEngField(HWND dialog, int id, float *value);
// Shows value in the field in engineering notation, with unit (0: none,
// untrimmed; 'S' and other letters are appended) and then the unit text;
// whole shows every digit the value holds (floatToEngWhole), so that the
// field reads back as the value itself.
void SetAnalysisValue(HWND dialog, int id, float value, char unit, const char *unitText,
                      bool whole = false);
// A field read as a decimal number; false when it holds no number.
bool DlgNumber(HWND dialog, int id, long *value);
// A field read as a decimal number into value: engValue, engEmpty (value 0)
// or, for any other text, engNoNumber.
EngRead ReadWholeField(HWND dialog, int id, long *value);
// A field error: a beep for a negative id, else text in a warning box over
// the dialog, or string-table message id when text is null; then the field
// controlId's text selected and the field focused.
void DisplayErrorMessage(HWND dialog, const char *text, int id, int controlId);
// A field error: text shown in a warning box (or a beep for null), then the
// field's text selected and the field focused.
void FieldError(HWND dialog, int id, const char *text);
// The same with a string of the string table; a string with a caption part
// ("CAPTION\t...") is shown under that caption.
void FieldErrorId(HWND dialog, int id, int stringId);
// The open (open true) or save dialog on a reply's path, its filter pieces
// separated by the filter's last character and its title string-table
// message titleId; the chosen path is stored in the reply, and with
// updateTitle shown in the circuit window's title. False when cancelled.
bool GetFile(HWND owner, FileReply *reply, const char *filter, int titleId, bool open,
             bool updateTitle);
// The text of a string-table entry as it stands ("" when there is none).
std::string LoadText(int stringId);
// A template of the string table with each "%s" replaced by the next text
// and "%%" by "%"; other characters are kept.
std::string FillTemplate(const std::string &format, const std::string *texts, int count);

// Spin arrows: a line-up click on the scroll bar adds 1 to its field, a
// line-down click subtracts 1, only when the result lies in low..high.
struct Spin {
    int scrollId, fieldId, low, high;
};
// True when the WM_VSCROLL message came from one of the spins (handled).
bool SpinField(HWND dialog, WPARAM wParam, LPARAM lParam, const Spin *spins, int count);

// Typing into a list of rows that end in a number: the key (a digit or
// letter already accepted by the caller) is appended to the row's text and,
// when the text is then longer than maxLength, the character at dropAt is
// removed, so the last digits typed stay; the row is replaced in place.
void TypeIntoRow(HWND list, int row, char key, int maxLength, int dropAt);
// A list notification: the current row when its text is not empty, else the
// remembered row as it was.
int RememberRow(HWND list, int remembered);
// A list row's text.
std::string ListRow(HWND list, int row);

// Draws a device at its place in the circuit window (mode of DrawMode);
// nothing without the circuit window or for a macro's internal part, which
// has no place on the sheet.
void DrawDeviceInWindow(ObjListNode *device, int mode);
// Redraws the whole circuit window, when it exists.
void RepaintCircuit();
