// Macro dialogs: defining a new macro, the macro utilities (expand, save,
// delete), the macro copier between user libraries, and renaming the macro,
// a pin of its symbol and a macro input or output pin.
#include "app/dialogs.h"

#include "app/app.h"
#include "app/menustate.h"
#include "dialog/dlgskel.h"
#include "digital/simctl.h"
#include "model/images.h"
#include "model/engnum.h"
#include "model/fileio.h"
#include "model/library.h"
#include "model/macrolib.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/childwin.h"
#include "schematic/colors.h"
#include "schematic/copypaste.h"
#include "schematic/devgeom.h"
#include "schematic/macrodef.h"
#include "schematic/macropins.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/undo.h"

#include "plat_kernel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kMacroNameMax = 13;

// A user macro: a symbol or picture record read from a user library (the
// device library has symbol records of its own, its analog primitives).
bool userMacro(const ObjLibNode *lib)
{
    return lib && IsMacroType(lib->type) &&
           (lib->origin == loSymbolMacro || lib->origin == loCircuitMacro);
}

// A library record's name without a trailing '~' or '-'.
std::string bareName(const char *name)
{
    return StrMinusTildeAndMinus(name);
}

// A list row as a macro name: at most a name's length, always terminated.
std::string rowName(HWND list)
{
    LRESULT row = SendMessage(list, LB_GETCURSEL, 0, 0);
    std::string text = row == LB_ERR ? "" : ListRow(list, (int)row);
    return text.substr(0, kNameLen);
}

void warn(const char *text)
{
    MessageBox(MessageOwner(Sheet.IsMainWnd ? Sheet.MainWnd : App.MainhWnd), text, nullptr,
               MB_OK | MB_ICONEXCLAMATION);
}

/* ---------------------------------------------------------------------------
 * NEWMACRO
 * ------------------------------------------------------------------------- */

constexpr int kFirstStyle = 3;

void startNewMacro(HWND dialog)
{
    AppDialogs.packageStyle = 0;
    CheckDlgButton(dialog, idShowNew, 1);
    CheckRadioButton(dialog, idFirstStyle, idUserDefined, idFirstStyle);
    EnableWindow(GetDlgItem(dialog, idUserDefined), TRUE);
}

BOOL newMacroCommand(HWND dialog, int id, int)
{
    if (id < idFirstStyle || id > idUserDefined) return FALSE;
    CheckRadioButton(dialog, idFirstStyle, idUserDefined, id);
    SetFocus(GetDlgItem(dialog, idNewName));
    return TRUE;
}

// Whether a library record other than skip has the bare name; its record.
ObjLibNode *libraryNamed(const std::string &bare, const ObjLibNode *skip)
{
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
        if (l != skip && bareName(l->name) == bare) return l;
    return nullptr;
}

bool acceptNewMacro(HWND dialog)
{
    for (int id = idFirstStyle; id <= idUserDefined; id++)
        if (IsDlgButtonChecked(dialog, id)) {
            AppDialogs.packageStyle = (int16_t)(kFirstStyle + id - idFirstStyle);
            break;
        }
    if (IsDlgButtonChecked(dialog, idUserDefined)) BLD_ImportExportDlgFunc(dialog, 0, 0, 0, 0);
    std::string name = DlgText(dialog, idNewName, kMacroNameMax + 1);
    if (name.empty()) {
        FieldError(dialog, idNewName, "A macro name must be entered");
        return false;
    }
    name = bareName(name.c_str());
    if (Library.MacroNotSavedPtr) {
        RemoveDeletedNodes();
        Library.MacroNotSavedPtr = nullptr;
    }
    if (ObjLibNode *l = libraryNamed(name, nullptr)) {
        FieldErrorId(dialog, idNewName, userMacro(l) ? msgMacroNameExists : msgMacroNameIsDevice);
        return false;
    }
    AppDialogs.newMacroName = name;
    AppDialogs.showNewName = IsDlgButtonChecked(dialog, idShowNew) != 0;
    return true;
}

// After the dialog's OK, once the dialog is gone: the symbol follows the
// mouse to its place in a loop that paints nothing, so the windows the
// dialog covered are painted first.
void defineNewMacro()
{
    UpdateWindow(App.MainhWnd);
    std::string name = AppDialogs.newMacroName;
    if (!AppDialogs.showNewName) name += '~';
    if (const char *error = DefineNewMacroDevice(AppDialogs.packageStyle, name.c_str())) {
        warn(error);
        return;
    }
    // A placement the user cancelled (a key while the symbol follows the
    // mouse) defines nothing: the open circuit keeps its file name and title.
    if (!Library.MacroNotSavedPtr || EmptyCircuit()) return;
    EnableMenuItem(FrameMenu(), cmdDefineMacro, MF_BYCOMMAND | MF_GRAYED);
    SetReplyPath(&Files.FileName, AppDialogs.newMacroName.c_str());
    UpdateCircuitTitle();
    SetOpenDim();
}

const DialogWork kNewMacro = {nullptr,         0,       startNewMacro, acceptNewMacro, nullptr,
                              newMacroCommand, nullptr, nullptr};

/* ---------------------------------------------------------------------------
 * Before the library list is read again
 * ------------------------------------------------------------------------- */

bool copyListsEmpty()
{
    return !Clipboard.copyObjectListHead ||
           (Clipboard.copyObjectListHead->next == Clipboard.copyObjectListHead &&
            Clipboard.copyWireListHead->next == Clipboard.copyWireListHead &&
            Clipboard.copyTextListHead->next == Clipboard.copyTextListHead);
}

// Placed devices, the copy lists and the undo state point at library
// records, which a reload of the library list frees: they go first. With
// ask, the user is asked before anything is lost (false: refused).
bool clearWorkArea(bool ask)
{
    bool empty = EmptyCircuit() && copyListsEmpty();
    if (!empty && ask) {
        if (DisplayMessage(msgWorkAreaCleared, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
        if (AskSaveChanges(Sheet.IsMainWnd ? Sheet.MainWnd : App.MainhWnd, nullptr) == IDCANCEL)
            return false;
    }
    DisposeOfCircuit();
    ClearLists(Clipboard.copyWireListHead, Clipboard.copyObjectListHead,
               Clipboard.copyTextListHead);
    if (!empty) {
        SetReplyPath(&Files.FileName, "UNTITLED.CIR");
        UpdateCircuitTitle();
        RepaintCircuit();
    }
    return true;
}

/* ---------------------------------------------------------------------------
 * MACROUTILITIES
 * ------------------------------------------------------------------------- */

void enableUtilities(HWND dialog)
{
    EnableWindow(GetDlgItem(dialog, idUtilExpand), !AppDialogs.utilityName.empty());
    EnableWindow(GetDlgItem(dialog, idUtilDelete), !AppDialogs.utilityName.empty());
}

void startUtilities(HWND dialog)
{
    AppDialogs.utilityName.clear();
    if (App.fSaveMacro) {
        HWND save = GetDlgItem(dialog, idUtilSaveMacro);
        SendMessage(dialog, WM_COMMAND, idUtilSaveMacro, MAKELPARAM((UINT_PTR)save, BN_CLICKED));
        return;
    }
    HWND list = GetDlgItem(dialog, idUtilList);
    const ObjLibNode *defining = Circuit.MacroObjListPtr ? Circuit.MacroObjListPtr->lib : nullptr;
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
        if (userMacro(l) && !DeletedDefiningMacroObjLibNode(l) && l != defining)
            SendMessage(list, LB_ADDSTRING, 0, (LPARAM)bareName(l->name).c_str());
    ObjListNode *first = FirstSelectedDevice();
    if (first && userMacro(first->lib))
        AppDialogs.utilityName = std::string(first->name).substr(0, kNameLen);
    enableUtilities(dialog);
    EnableWindow(GetDlgItem(dialog, idUtilSaveMacro), Circuit.MacroObjListPtr != nullptr);
}

std::string nameList(const std::vector<std::string> &names)
{
    std::string list;
    for (const std::string &name : names)
        list += (list.empty() ? "'" : ", '") + name + "'";
    return list;
}

// A macro's pins join its circuit only through wires drawn to them; a
// connector of a pin's name does not join it. Before the save the user is
// told of the pins and connectors no wire ties together, and may go back
// to draw the wires (No) or save the macro as it is (Yes).
bool untiedEndsAccepted()
{
    UntiedMacroEnds untied = FindUntiedMacroEnds();
    if (untied.pins.empty() && untied.connectors.empty()) return true;
    std::string lines;
    if (!untied.pins.empty()) lines += MessageText(msgUntiedPins, nameList(untied.pins).c_str());
    if (!untied.connectors.empty())
        lines += MessageText(msgUntiedConnectors, nameList(untied.connectors).c_str());
    return DisplayMessage(msgMacroUntied, MB_YESNO | MB_ICONEXCLAMATION,
                          StrMinusTildeAndMinus(Circuit.MacroObjListPtr->name),
                          lines.c_str()) == IDYES;
}

void saveMacro(HWND dialog)
{
    if (Circuit.MacroObjListPtr && !untiedEndsAccepted()) {
        EndDialog(dialog, IDOK);
        return;
    }
    if (Circuit.Changes == 0 &&
        DisplayMessage(msgMacroUnchanged, MB_YESNO | MB_ICONQUESTION) == IDYES)
        IndicateChange();
    if (AskSaveChanges(Sheet.IsMainWnd ? Sheet.MainWnd : App.MainhWnd,
                       AppDialogs.utilityName.c_str()) == IDYES) {
        SetReplyPath(&Files.FileName, "UNTITLED.CIR");
        UpdateCircuitTitle();
    }
    EndDialog(dialog, IDOK);
}

// Whether a device of the circuit's own level is the named macro: a file
// of the circuit leaves it out once the library lacks it, where macros
// that hold it are read without it.
bool onSheet(const char *name)
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (d->level != 0 || !IsMacroType(d->type)) continue;
        std::string own(d->name, strnlen(d->name, sizeof d->name));
        if (StrMinusTildeCmp(own.c_str(), name) == 0) return true;
    }
    return false;
}

// Delete Macro asks first, and warns in one box when the circuit in the
// work area uses the macro (its file is read without it again) or other
// macros of the library do (they are read without it); then a
// changed circuit is offered for saving, as the work area is cleared. A
// refusal keeps the macro and its row.
void deleteMacro(HWND dialog)
{
    if (AppDialogs.utilityName.empty()) return;
    HWND owner = Sheet.IsMainWnd ? Sheet.MainWnd : App.MainhWnd;
    const char *name = AppDialogs.utilityName.c_str();
    std::string uses;
    if (MacroUser(Circuit.ObjListHead->next, name, nullptr)) {
        uses = FormatMessageText("The circuit in the work area uses the macro '%s':\r", name) +
               (onSheet(name) ? "once it is deleted, the circuit's file cannot be read whole.\r\r"
                              : "once it is deleted, the circuit is read without it.\r\r");
    }
    if (std::vector<std::string> users = LibraryMacroUsers(&Files.UserLibReply, name);
        !users.empty()) {
        std::string list;
        for (const std::string &user : users)
            list += (list.empty() ? "'" : ", '") + user + "'";
        uses += FormatMessageText("The macro(s) %s of the library use the macro '%s':\r",
                                  list.c_str(), name) +
                "once it is deleted, they are placed and opened without it.\r\r";
    }
    int answer;
    if (!uses.empty()) {
        std::string cleared = MessageText(msgWorkAreaCleared);
        cleared.erase(0, cleared.find('\t') + 1);
        answer = MessageBox(MessageOwner(owner), (uses + cleared).c_str(), "WARNING",
                            MB_YESNO | MB_ICONEXCLAMATION);
    } else {
        answer = DisplayMessage(msgWorkAreaCleared, MB_YESNOCANCEL | MB_ICONQUESTION);
    }
    if (answer != IDYES || AskSaveChanges(owner, nullptr) == IDCANCEL) return;
    Library.MacroNotSavedPtr = nullptr;
    clearWorkArea(false);
    if (std::string error = MacroLibraryText(
            RewriteMacroLibrary(&Files.UserLibReply, true, true, AppDialogs.utilityName.c_str()));
        !error.empty()) {
        warn(error.c_str());
        return;
    }
    HWND list = GetDlgItem(dialog, idUtilList);
    LRESULT row =
        SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)AppDialogs.utilityName.c_str());
    if (row != LB_ERR) SendMessage(list, LB_DELETESTRING, (WPARAM)row, 0);
    AppDialogs.utilityName.clear();
    enableUtilities(dialog);
}

void endUtilities(HWND dialog)
{
    SetOpenDim();
    CheckMarkOptions();
    EndDialog(dialog, IDCANCEL);
}

BOOL utilitiesCommand(HWND dialog, int id, int)
{
    switch (id) {
    case idUtilList: {
        std::string name = rowName(GetDlgItem(dialog, idUtilList));
        if (!name.empty()) AppDialogs.utilityName = name;
        enableUtilities(dialog);
        return TRUE;
    }
    case idUtilExpand:
        if (ExpandMacroDevice(dialog, &Files.UserLibReply, AppDialogs.utilityName.c_str(), nullptr))
            EndDialog(dialog, IDOK);
        return TRUE;
    case idUtilSaveMacro: saveMacro(dialog); return TRUE;
    case idUtilDelete: deleteMacro(dialog); return TRUE;
    case idUtilExit: endUtilities(dialog); return TRUE;
    default: return FALSE;
    }
}

const SubDialog kUtilitySubs[] = {{idUtilHelp, BLD_MacroHelpDlgFunc}};
const DialogWork kUtilities = {kUtilitySubs,     1,       startUtilities, nullptr, nullptr,
                               utilitiesCommand, nullptr, nullptr};

// Closing the window is Exit: the menus are brought up to date.
BOOL utilitiesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL &&
        !BLDDialogDefault(dialog, message, wParam, lParam, kUtilitySubs)) {
        endUtilities(dialog);
        return TRUE;
    }
    return BLDDialogProc(kUtilities, dialog, message, wParam, lParam);
}

/* ---------------------------------------------------------------------------
 * MACROCOPIER
 * ------------------------------------------------------------------------- */

void copierButtons(HWND dialog)
{
    EnableWindow(GetDlgItem(dialog, idCopy),
                 Files.MacroToLib.path[0] && !AppDialogs.fromName.empty());
}

void startCopier(HWND dialog)
{
    AppDialogs.fromName.clear();
    AppDialogs.toName.clear();
    AppDialogs.fromLoaded = false;
    Files.MacroFromLib.path[0] = Files.MacroToLib.path[0] = 0;
    copierButtons(dialog);
}

void reloadLibrary(FileReply *macroLib)
{
    LibraryRead read = LoadLib(llAll, &Files.DeviceLibReply, macroLib, Circuit.ObjLibListHead);
    if (!read.error.empty()) warn(read.error.c_str());
}

void openFrom(HWND dialog)
{
    AppDialogs.fromName.clear();
    if (!GetMacroFile(dialog, &Files.MacroFromLib, idFromName, idFromList, true)) return;
    if (!clearWorkArea(true)) {
        // Refused: the library list stays as it is, so this side has no file.
        Files.MacroFromLib.path[0] = 0;
        SetDlgItemText(dialog, idFromName, "");
        SendDlgItemMessage(dialog, idFromList, LB_RESETCONTENT, 0, 0);
        return;
    }
    AppDialogs.fromLoaded = true;
    reloadLibrary(&Files.MacroFromLib);
}

void openTo(HWND dialog, bool open)
{
    AppDialogs.toName.clear();
    if (!GetMacroFile(dialog, &Files.MacroToLib, idToName, idToList, open))
        Files.MacroToLib.path[0] = 0;
}

void copyMacro(HWND dialog)
{
    if (!ExpandMacroDevice(dialog, &Files.MacroFromLib, AppDialogs.fromName.c_str(), nullptr))
        return;
    if (std::string error =
            SaveMacroCircuit(dialog, false, &Files.MacroToLib, false, AppDialogs.toName.c_str());
        !error.empty())
        warn(error.c_str());
    else
        GetMacroNamesFromFile(dialog, &Files.MacroToLib, idToList);
    DisposeOfCircuit();
    SetReplyPath(&Files.FileName, "UNTITLED.CIR");
    UpdateCircuitTitle();
    SetOpenDim();
}

BOOL copierCommand(HWND dialog, int id, int)
{
    switch (id) {
    case idFromOpen: openFrom(dialog); break;
    case idToOpen: openTo(dialog, true); break;
    case idToNew: openTo(dialog, false); break;
    case idFromList: {
        std::string name = rowName(GetDlgItem(dialog, idFromList));
        if (!name.empty()) AppDialogs.fromName = name;
        break;
    }
    case idToList: {
        std::string name = rowName(GetDlgItem(dialog, idToList));
        if (!name.empty()) AppDialogs.toName = name;
        break;
    }
    case idCopy: copyMacro(dialog); break;
    default: return FALSE;
    }
    copierButtons(dialog);
    return TRUE;
}

void exitCopier(HWND)
{
    if (AppDialogs.fromLoaded) {
        // Whatever the work area holds came from the copier's library.
        clearWorkArea(false);
        reloadLibrary(&Files.UserLibReply);
        AppDialogs.fromLoaded = false;
    }
    SetOpenDim();
}

const SubDialog kCopierSubs[] = {{idCopyHelp, BLD_HelpDlgFunc}};
const DialogWork kCopier = {kCopierSubs,   1,          startCopier, nullptr, nullptr,
                            copierCommand, exitCopier, nullptr};

/* ---------------------------------------------------------------------------
 * EDITMACROPACKAGE
 * ------------------------------------------------------------------------- */

enum : int { idMacroName = 10123, idShowMacroName = 10122 };

void startMacroName(HWND dialog)
{
    AppDialogs.symbol = FirstSelectedDevice();
    char name[kNameLen + 1];
    StrMinusTildeCpy(name, AppDialogs.symbol->lib->name);
    SetDlgItemText(dialog, idMacroName, name);
    CheckDlgButton(dialog, idShowMacroName,
                   NameEndsWith(AppDialogs.symbol->lib->name, '~') ? 0 : 1);
    MoveWndToXY(dialog);
}

bool acceptMacroName(HWND dialog)
{
    AppDialogs.symbolBare = DlgText(dialog, idMacroName, kMacroNameMax + 1);
    if (AppDialogs.symbolBare.empty()) {
        FieldError(dialog, idMacroName, "A macro name must be entered.");
        return false;
    }
    AppDialogs.symbolName =
        AppDialogs.symbolBare + (IsDlgButtonChecked(dialog, idShowMacroName) ? "" : "~");
    if (StrMinusTildeCmp(AppDialogs.symbolName.c_str(), AppDialogs.symbol->lib->name) == 0)
        return true;
    if (ObjLibNode *l = libraryNamed(AppDialogs.symbolBare, AppDialogs.symbol->lib)) {
        const char *format =
            userMacro(l) ? "'%s' already exists. It must be deleted before\na new macro with the "
                           "same name can "
                           "be created."
                         : "The name '%s' is already being\nused for a non-user defined device.";
        FieldError(dialog, idMacroName,
                   FormatMessageText(format, AppDialogs.symbolBare.c_str()).c_str());
        return false;
    }
    return true;
}

void applyMacroName(HWND)
{
    if (AppDialogs.symbolName != AppDialogs.symbol->lib->name) {
        IndicateChange();
        SetReplyPath(&Files.FileName, AppDialogs.symbolBare.c_str());
        UpdateCircuitTitle();
        std::snprintf(AppDialogs.symbol->lib->name, sizeof AppDialogs.symbol->lib->name, "%s",
                      AppDialogs.symbolName.c_str());
        std::snprintf(AppDialogs.symbol->name, sizeof AppDialogs.symbol->name, "%s",
                      AppDialogs.symbolName.c_str());
    }
    DrawDeviceInWindow(AppDialogs.symbol, dmSelected);
}

const SubDialog kMacroNameSubs[] = {{idAnalogNetlist, BLD_EditDeviceDataDlgFunc}};
const DialogWork kMacroName = {kMacroNameSubs, 1,       startMacroName, acceptMacroName,
                               applyMacroName, nullptr, nullptr,        nullptr};

/* ---------------------------------------------------------------------------
 * EDITMACROPIN
 * ------------------------------------------------------------------------- */

constexpr int idPinName = 10124, kPinNameMax = 4;

void startMacroPin(HWND dialog)
{
    char name[kPinNameMax + 1] = {};
    // The field takes the first kPinNameMax characters of the pin's name.
    std::snprintf(name, sizeof name, "%.*s", kPinNameMax,
                  Selection.selPinObjPtr->lib->pinTable[Selection.selPinNum].name);
    SetDlgItemText(dialog, idPinName, name);
    MoveWndToXY(dialog);
}

void drawSelectedPin(int mode)
{
    if (!Sheet.IsMainWnd) return;
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    DrawPin(dc, Selection.selPinObjPtr, Selection.selPinNum,
            Selection.selPinObjPtr->x - View.XOffset, Selection.selPinObjPtr->y - View.YOffset,
            mode);
    ReleaseDC(Sheet.MainWnd, dc);
}

void applyMacroPin(HWND dialog)
{
    std::string name = DlgText(dialog, idPinName, kPinNameMax + 1);
    LibPin &pin = Selection.selPinObjPtr->lib->pinTable[Selection.selPinNum];
    if (name == pin.name) return;
    IndicateChange();
    drawSelectedPin(dmErase);
    std::snprintf(pin.name, sizeof pin.name, "%s", name.c_str());
    drawSelectedPin(dmSelected);
}

const DialogWork kMacroPin = {nullptr,       0,       startMacroPin, nullptr,
                              applyMacroPin, nullptr, nullptr,       nullptr};

/* ---------------------------------------------------------------------------
 * EDITPINNAME: the name of a macro input or output, one character in each
 * of words 10 to 17, padded with blanks
 * ------------------------------------------------------------------------- */

constexpr int idInOutName = 10165, kNameWord = 10, kNameWords = 8;

std::string connectorName(const ObjListNode *d)
{
    char name[kNameWords + 1] = {};
    for (int i = 0; i < kNameWords; i++)
        name[i] = (char)d->pins[kNameWord + i];
    EliminatePadding(name);
    return name;
}

void startInOutPin(HWND dialog)
{
    AppDialogs.connector = FirstSelectedDevice();
    if (!AppDialogs.connector || !TypeHas(AppDialogs.connector->type, tfMacroPin)) {
        EndDialog(dialog, IDCANCEL);
        return;
    }
    SetDlgItemText(dialog, idInOutName, connectorName(AppDialogs.connector).c_str());
    MoveWndToXY(dialog);
}

void applyInOutPin(HWND dialog)
{
    char name[kNameWords + 1];
    GetDlgTextOnly(dialog, idInOutName, name, sizeof name);
    if (connectorName(AppDialogs.connector) == name) return;
    IndicateChange();
    DrawDeviceInWindow(AppDialogs.connector, dmErase);
    size_t length = std::strlen(name);
    for (int i = 0; i < kNameWords; i++)
        AppDialogs.connector->pins[kNameWord + i] = (int16_t)(i < (int)length ? name[i] : ' ');
    DrawDeviceInWindow(AppDialogs.connector, dmSelected);
    SetSimVarsToStopped();
    IndicateChange();
}

const SubDialog kInOutSubs[] = {{idDeviceNetlist, BLD_EditDeviceDataDlgFunc}};
const DialogWork kInOutPin = {kInOutSubs,    1,       startInOutPin, nullptr,
                              applyInOutPin, nullptr, nullptr,       nullptr};

} // namespace

/* ---------------------------------------------------------------------------
 * User library files of the copier
 * ------------------------------------------------------------------------- */

namespace {

// Two paths naming one file (they need not exist yet).
bool sameFile(const char *a, const char *b)
{
    std::error_code ec;
    auto ca = std::filesystem::weakly_canonical(a, ec);
    auto cb = std::filesystem::weakly_canonical(b, ec);
    return ec ? std::strcmp(a, b) == 0 : ca == cb;
}

void forgetFile(HWND dialog, FileReply *reply, int nameField)
{
    reply->path[0] = 0;
    SetDlgItemText(dialog, nameField, "");
}

} // namespace

int GetMacroFile(HWND dialog, FileReply *reply, int nameField, int list, bool open)
{
    if (!GetFile(dialog, reply, "Library (*.lib)|*.lib|", msgOpenUserLibrary, open, false))
        return 0;
    if (Files.MacroFromLib.path[0] && Files.MacroToLib.path[0] &&
        sameFile(Files.MacroFromLib.path, Files.MacroToLib.path)) {
        DisplayMessage(msgCopySameFile, MB_OK | MB_ICONEXCLAMATION);
        forgetFile(dialog, reply, nameField);
        return 0;
    }
    if (open) {
        if (!GetMacroNamesFromFile(dialog, reply, list)) {
            forgetFile(dialog, reply, nameField);
            return 0;
        }
    } else {
        // The first copy creates the file again; a file the user made
        // read-only is neither replaced nor removed, in the words every
        // other save gives for it.
        if (FSReadOnly(reply->path)) {
            warn(FormatMessageText("Could not save '%s': %s. ", reply->path,
                                   sfile_Reason(reply->path, SF_READ_ONLY, 0).c_str())
                     .c_str());
            forgetFile(dialog, reply, nameField);
            return 0;
        }
        FSDelete(reply->path);
        SendDlgItemMessage(dialog, list, LB_RESETCONTENT, 0, 0);
    }
    char shown[kPathMax];
    limitFileName(shown, reply->path, 19);
    SetDlgItemText(dialog, nameField, shown);
    return 1;
}

int GetMacroNamesFromFile(HWND dialog, FileReply *reply, int list)
{
    SendDlgItemMessage(dialog, list, LB_RESETCONTENT, 0, 0);
    int16_t ref;
    if (FSOpen(reply->path, &ref) != noErr) return 0;
    // The library is read whole, as every reader of it reads it; the version
    // read decides the record sizes, and the one of the library last loaded
    // is kept for the readers that follow.
    int16_t keptVersion = Library.MacroInputFileVersion;
    std::vector<std::string> names;
    OSErr err = WalkMacroLibrary(ref, [&](MacroEntry &e) {
        char name[kNameLen + 1];
        StrMinusTildeCpy(name, e.lib->name);
        names.push_back(name);
        return PassMacroEntry(ref, *e.lib);
    });
    FSClose(ref);
    Library.MacroInputFileVersion = keptVersion;
    if (err) {
        // The whole path, so that the box names the file however long it is.
        warn(("Invalid MACRO LIBRARY:\n" + std::string(reply->path)).c_str());
        return 0;
    }
    for (const std::string &name : names)
        SendDlgItemMessage(dialog, list, LB_ADDSTRING, 0, (LPARAM)name.c_str());
    return 1;
}

BOOL BLD_DEFINENEWMACRODLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kNewMacro, d, m, w, l);
}
BOOL BLD_MACROUTILITIESDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return utilitiesProc(d, m, w, l);
}
BOOL BLD_MACROCOPIERDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kCopier, d, m, w, l);
}
BOOL BLD_EDITMACRONAMEDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kMacroName, d, m, w, l);
}
BOOL BLD_EDITMACROPINDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kMacroPin, d, m, w, l);
}
BOOL BLD_EDITINOUTPINDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kInOutPin, d, m, w, l);
}

int BLD_DefineNewMacroDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    // The circuit becomes the new macro's inside and loses its file name:
    // its unsaved changes are offered for saving first, as every command
    // that replaces the circuit does; Cancel starts nothing.
    if (Sheet.IsMainWnd && AskSaveChanges(Sheet.MainWnd, nullptr) == IDCANCEL) return IDCANCEL;
    int result = BLDRunDialog(owner, "NEWMACRO", BLD_DEFINENEWMACRODLGPROC);
    if (result == IDOK) defineNewMacro();
    return result;
}
int BLD_MacroUtilitiesDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "MACROUTILITIES", BLD_MACROUTILITIESDLGPROC);
}
int BLD_MacroCopierDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "MACROCOPIER", BLD_MACROCOPIERDLGPROC);
}
int BLD_EditMacroNameDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    ObjListNode *first = FirstSelectedDevice();
    if (!Circuit.MacroObjListPtr || !first || !IsMacroType(first->type) || !first->lib) return -1;
    return BLDRunDialog(owner, "EDITMACROPACKAGE", BLD_EDITMACRONAMEDLGPROC);
}
int BLD_EditMacroPinDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    if (!Circuit.MacroObjListPtr || !Selection.selPinObjPtr || Selection.selPinNum <= 0 ||
        Selection.selPinNum >= kPins || !Selection.selPinObjPtr->lib)
        return -1;
    return BLDRunDialog(owner, "EDITMACROPIN", BLD_EDITMACROPINDLGPROC);
}
int BLD_EditInOutPinDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITPINNAME", BLD_EDITINOUTPINDLGPROC);
}
