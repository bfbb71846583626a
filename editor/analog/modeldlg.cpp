// Model selection and editing dialogs: the models of the library that suit
// the selected device, given to it, deleted or edited, and the library
// rewritten with one model replaced or removed.
#include "analog/modeldlg.h"

#include "analog/analysis.h"
#include "analog/modellib.h"
#include "analog/paramlist.h"
#include "dialog/dlgskel.h"
#include "model/devdata.h"
#include "model/engnum.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "schematic/click.h"
#include "schematic/select.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Dialog controls.
constexpr int kModelList = 10402, kEdit = 10399, kDelete = 10400, kSelect = 10541;
constexpr int kNameField = 10406, kDescriptionField = 10410;
constexpr size_t kNameLimit = 15;

// What the card of the model being edited held beyond its rows' values.
CardWords cardRead;

// The word of a line that starts at or after from; from moves past it.
std::string nextWord(const std::string &line, size_t &from)
{
    size_t start = line.find_first_not_of(" \t\r\n", from);
    if (start == std::string::npos) {
        from = line.size();
        return "";
    }
    size_t end = line.find_first_of(" \t\r\n", start);
    if (end == std::string::npos) end = line.size();
    from = end;
    return line.substr(start, end - start);
}

// A "*" description's text, trimmed; "" for a line that is none.
std::string descriptionText(const std::string &line)
{
    return !line.empty() && line[0] == '*' ? TrimmedText(line.substr(1)) : "";
}

// The blanks a description line holds between its "*" and its text: a
// description written back keeps them, as its library wrote it.
std::string descriptionLead(const std::string &line)
{
    if (line.empty() || line[0] != '*') return "";
    size_t text = line.find_first_not_of(" \t", 1);
    return text == std::string::npos ? "" : line.substr(1, text - 1);
}

// The kinds whose models come in N and P forms.
bool hasPolarity(char prefix)
{
    return std::strchr("DOSUWX", prefix) == nullptr;
}

int captionId(int first)
{
    return AnalogDialogs.ModelPolarity == 'P' ? first - 1 : first;
}

void setSelectedModel(const std::string &name)
{
    std::memset(AnalogDialogs.SelectedModel, 0, sizeof AnalogDialogs.SelectedModel);
    std::strncpy(AnalogDialogs.SelectedModel, name.c_str(), sizeof AnalogDialogs.SelectedModel - 1);
}

// The name part of a list entry: up to its first white space.
std::string entryName(const std::string &entry)
{
    return entry.substr(0, entry.find_first_of(" \t"));
}

std::string listEntry(HWND list, int index)
{
    LRESULT length = SendMessage(list, LB_GETTEXTLEN, (WPARAM)index, 0);
    if (length == LB_ERR || length < 0) return "";
    std::vector<char> text((size_t)length + 1, 0);
    SendMessage(list, LB_GETTEXT, (WPARAM)index, (LPARAM)text.data());
    return text.data();
}

// Writes text with its line feeds as the library's line ends.
bool putLines(FILE *file, const char *text)
{
    for (const char *p = text; *p; p++) {
        if (*p == '\n' && std::fputc('\r', file) == EOF) return false;
        if (std::fputc(*p, file) == EOF) return false;
    }
    return true;
}

// Copies the library into the temporary file with the model replaced by
// text (or left out); 0, or msgModelNotFound when the model is not there to delete.
int copyAround(FILE *library, FILE *temporary, const std::string &fullName, const char *text)
{
    std::string line, description;
    if (FindModel(library, temporary, line, description, fullName.c_str())) {
        if (text) putLines(temporary, text);
        // The model's continuation lines go; everything after them stays.
        bool inModel = true;
        while (ReadTextLine(library, line)) {
            if (inModel && line[0] == '+') continue;
            inModel = false;
            WriteTextLine(temporary, line);
        }
        return 0;
    }
    if (!text) return msgModelNotFound;
    // A last line without its line end must not run into the new model.
    if (!description.empty() && description.back() != '\n') WriteTextLine(temporary, "\r\n");
    putLines(temporary, text);
    return 0;
}

// The model library open at its start with its lock taken; null when there
// is none (*problem msgNoModelLibrary) or its lock cannot be had (*problem
// msgModelLibraryKept, the library and why in *kept).
FILE *openLocked(FSLock &lock, int *problem, ModelLibraryKept *kept)
{
    for (;;) {
        // A library that is not there is looked for without a lock (the
        // user may choose another); the one found is then locked and opened
        // again.
        const std::string path = Files.ModelLib.path;
        struct stat st;
        const bool there = stat(path.c_str(), &st) == 0;
        std::string why;
        if (there && FSLockFile(path.c_str(), &lock, &why)) {
            *kept = {path, why};
            *problem = msgModelLibraryKept;
            return nullptr;
        }
        FILE *library = OpenModelLib();
        if (!library) {
            *problem = msgNoModelLibrary;
            return nullptr;
        }
        if (there && path == Files.ModelLib.path) return library;
        std::fclose(library);
        FSUnlock(&lock);
    }
}

} // namespace

std::string FullModelName()
{
    return std::string(1, AnalogDialogs.ModelPrefix) + AnalogDialogs.SelectedModel;
}

/* ---------------------------------------------------------------------------
 * The library
 * ------------------------------------------------------------------------- */

std::vector<std::string> ModelEntries(FILE *library, const char *keyword, char prefix,
                                      char polarity, bool zenerDevice)
{
    std::vector<std::string> entries;
    std::string line, pending;
    while (ReadTextLine(library, line)) {
        if (line[0] != '.') {
            pending = line;
            continue;
        }
        size_t at = 0;
        if (strcasecmp(nextWord(line, at).c_str(), keyword) != 0) continue;
        std::string name = nextWord(line, at);
        std::string type = nextWord(line, at);
        size_t letter = pending.find_first_not_of("* \t");
        bool zenerModel = !pending.empty() && pending[0] == '*' && letter != std::string::npos &&
                          std::toupper((unsigned char)pending[letter]) == 'Z';
        bool suits = (!type.empty() && type[0] == polarity) || (prefix != 'D' && polarity == 0) ||
                     (prefix == 'D' && zenerModel == zenerDevice);
        // A name longer than a label-value can hold cannot be given to a device.
        if (name.empty() || name[0] != prefix || !suits || name.size() - 1 > kNameLimit) continue;
        std::string entry = name.substr(1);
        if (!pending.empty() && pending[0] == '*') (entry += '\t') += descriptionText(pending);
        entries.push_back(entry);
    }
    return entries;
}

int UpdateModelSelection(HWND dialog)
{
    ObjListNode *device = FirstSelectedDevice();
    if (!device || !UseModelSubcircuit(device)) return msgTakesNoModel;
    char own = device->s.zirovPrefix;
    AnalogDialogs.ModelPrefix = (char)std::toupper((unsigned char)own);
    AnalogDialogs.ModelPolarity = !hasPolarity(AnalogDialogs.ModelPrefix) ? 0
                                  : std::islower((unsigned char)own)      ? 'P'
                                                                          : 'N';
    bool zenerDevice = own == 'd';
    setSelectedModel("");
    bool subcircuit = AnalogDialogs.ModelPrefix == 'X';
    FILE *library =
        subcircuit ? OpenSubCircuitLib(device->lib ? device->lib->name : "") : OpenModelLib();
    if (!library) return msgNoModelLibrary;
    std::vector<std::string> entries =
        ModelEntries(library, subcircuit ? ".SUBCKT" : ".MODEL", AnalogDialogs.ModelPrefix,
                     AnalogDialogs.ModelPolarity, zenerDevice);
    std::fclose(library);
    for (const std::string &entry : entries)
        SendDlgItemMessage(dialog, kModelList, LB_ADDSTRING, 0, (LPARAM)entry.c_str());
    return 0;
}

void ShowModelProblem(int problem, const ModelLibraryKept &kept)
{
    DisplayMessage(problem, MB_OK | MB_ICONEXCLAMATION, kept.library.c_str(), kept.reason.c_str());
}

int UpdateModelData(const std::string &fullName, const char *text, ModelLibraryKept *kept)
{
    ModelLibraryKept unused;
    if (!kept) kept = &unused;
    *kept = {};
    if (!text && fullName.size() > 1 && fullName.compare(1, std::string::npos, "DEFAULT") == 0)
        return msgDefaultModelKept;
    // The library is read and replaced under its lock: what another
    // program wrote before is in what is read, and nothing it writes comes
    // between the read and the replacement.
    FSLock lock;
    int problem = 0;
    FILE *library = openLocked(lock, &problem, kept);
    if (!library) return problem;
    // The new library is put together in memory, then saved as every other
    // file is: through a temporary file of its own beside the file a link
    // names, which takes the old file's place and permissions only when
    // written whole.
    char *bytes = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&bytes, &size);
    if (!out) {
        std::fclose(library);
        return msgNoModelLibrary;
    }
    int result = copyAround(library, out, fullName, text);
    bool whole = !std::ferror(library) && !std::ferror(out);
    std::fclose(library);
    whole = std::fclose(out) == 0 && whole;
    // A model that was not there to delete leaves the library as it is.
    if (result == 0 && !whole) {
        *kept = {Files.ModelLib.path, "it could not be read whole"};
        result = msgModelLibraryKept;
    }
    if (result == 0) {
        bool opened;
        std::string why;
        OSErr err = FSSaveBytes(Files.ModelLib.path, bytes, size, &opened, &why);
        // The library stands as this rewrite left it: other programs go on
        // while the user is asked.
        FSUnlock(&lock);
        // A library the save may not replace (read-only, an owner or group
        // the new file cannot be given, a folder the user may not write) is
        // not replaced: the user is told why and may save it under another
        // name, which is then the model library.
        FileReply other = Files.ModelLib;
        while (FSSaveRefused(err)) {
            if (DisplayMessage(err == fLckdErr ? msgModelLibraryReadOnly
                                               : msgModelLibraryNotReplaced,
                               MB_YESNO | MB_ICONEXCLAMATION, other.path, why.c_str()) != IDYES ||
                !GetFile(ModelFrameWindow(), &other, "Model (*.dat)|*.dat|", msgSaveModelLibrary,
                         false, false)) {
                std::free(bytes);
                return kModelLibraryLeft;
            }
            // The file chosen is replaced whole, under its lock too, so that no
            // rewrite by another program puts back what it held.
            err = FSLockFile(other.path, &lock, &why);
            if (!err) err = FSSaveBytes(other.path, bytes, size, &opened, &why);
            FSUnlock(&lock);
            if (!err) Files.ModelLib = other;
        }
        // Any other failure leaves the library as it was, and says why
        // (no room, a limit on file sizes, the temporary file not made).
        if (err) {
            *kept = {other.path, FSFailureReason(err, why)};
            result = msgModelLibraryKept;
        }
    }
    std::free(bytes);
    return result;
}

/* ---------------------------------------------------------------------------
 * The editor's rules
 * ------------------------------------------------------------------------- */

int CheckModelName(const std::string &name)
{
    if (name.empty() || name.size() > 7) return msgBadModelName;
    for (char c : name)
        if (!std::isalnum((unsigned char)c)) return msgBadModelName;
    return name == "DEFAULT" ? msgDefaultModelFixed : 0;
}

std::string ModelText(const std::string &description, const std::string &header,
                      const std::vector<std::string> &rows, const CardWords &read)
{
    std::string start = description.empty() ? "\n" : "*" + description + "\n";
    CardLines card{start + header, 1 + header.size(), "\n+ "};
    for (size_t i = 0; i < rows.size(); i++) {
        const std::string &row = rows[i];
        bool asRead = i < read.taken.size() && !read.taken[i].empty() && row == read.rowsRead[i];
        if (IsFlagRow(row)) {
            if (strncasecmp(RowValue(row).c_str(), "YES", 3) == 0)
                card.add(asRead ? read.taken[i] : RowKey(row));
        } else if (!RowHasMarker(row)) {
            // A value from the card or the user is written, also when it
            // equals the default: the card says what it said, with every
            // digit it had.
            card.add(asRead ? read.taken[i]
                            : RowKey(row) + "=" + EngText(ParameterNumber(RowValue(row)), 1));
        }
    }
    for (const std::string &item : read.unknown)
        card.add(item);
    card.text.back() = ')';
    return card.text + "\n";
}

/* ---------------------------------------------------------------------------
 * The selection dialog
 * ------------------------------------------------------------------------- */

namespace {

const SubDialog kNetlistButton = {idAnalogNetlist, RunDeviceDataDialog};

void enableEditing(HWND dialog, bool found, const std::string &name)
{
    bool editable = found && AnalogDialogs.ModelPrefix != 'X';
    EnableWindow(GetDlgItem(dialog, kEdit), editable);
    EnableWindow(GetDlgItem(dialog, kDelete), editable && strcasecmp(name.c_str(), "DEFAULT") != 0);
}

void listClicked(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kModelList);
    LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return;
    setSelectedModel(entryName(listEntry(list, (int)index)));
    enableEditing(dialog, true, AnalogDialogs.SelectedModel);
}

void startSelection(HWND dialog)
{
    int problem = UpdateModelSelection(dialog);
    if (problem == msgNoModelLibrary) {
        RunDeviceDataDialog(dialog, 0, 0, 0, 0);
        EndDialog(dialog, IDCANCEL);
        return;
    }
    if (problem) {
        DisplayMessage(problem, MB_OK | MB_ICONEXCLAMATION);
        EndDialog(dialog, IDCANCEL);
        return;
    }
    int first, last;
    GetZirovStringNums(AnalogDialogs.ModelPrefix, &first, &last);
    SetWindowText(dialog, (LoadText(captionId(first)) + LoadText(strSelections)).c_str());
    // Room for the longest name before the description.
    static const int kNameColumn[] = {48};
    SendDlgItemMessage(dialog, kModelList, LB_SETTABSTOPS, 1, (LPARAM)kNameColumn);
    ObjListNode *device = FirstSelectedDevice();
    std::string label = GetDeviceLabel(device);
    HWND list = GetDlgItem(dialog, kModelList);
    int found = -1;
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; !label.empty() && i < (int)count && found < 0; i++)
        if (strcasecmp(entryName(listEntry(list, i)).c_str(), label.c_str()) == 0) found = i;
    enableEditing(dialog, false, "");
    if (found >= 0) {
        SendMessage(list, LB_SETCURSEL, (WPARAM)found, 0);
        listClicked(dialog);
        if (label == "DEFAULT") EnableWindow(GetDlgItem(dialog, kDelete), FALSE);
    }
    CenterWindow(dialog);
}

void giveModel(ObjListNode *device)
{
    if (!AnalogDialogs.SelectedModel[0]) {
        DisplayMessage(msgNoModelSelected, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The model the device has already: nothing changes.
    if (std::strcmp(GetDeviceLabel(device), AnalogDialogs.SelectedModel) == 0) return;
    IndicateChange();
    DrawDeviceInWindow(device, 22);
    SaveDeviceData(device, AnalogDialogs.SelectedModel, nullptr, nullptr, nullptr, nullptr);
    DrawDeviceInWindow(device, 20);
}

void deleteModel(HWND dialog)
{
    ModelLibraryKept kept;
    int result = UpdateModelData(FullModelName(), nullptr, &kept);
    if (result) {
        if (result != kModelLibraryLeft) ShowModelProblem(result, kept);
        return;
    }
    HWND list = GetDlgItem(dialog, kModelList);
    LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (index != LB_ERR) SendMessage(list, LB_DELETESTRING, (WPARAM)index, 0);
}

void editModel(HWND dialog)
{
    BLD_EditModelDlgFunc(dialog, 0, 0, 0, 0);
    if (AnalogDialogs.ModelPrefix != 0) return;
    // A changed model was saved: the list shows the library as it is now.
    IndicateChange();
    SendDlgItemMessage(dialog, kModelList, LB_RESETCONTENT, 0, 0);
    int result = UpdateModelSelection(dialog);
    if (result) {
        if (result != msgNoModelLibrary) DisplayMessage(result, MB_OK | MB_ICONEXCLAMATION);
        EndDialog(dialog, IDCANCEL);
    }
}

BOOL selectionCommand(HWND dialog, int id, int code)
{
    switch (id) {
    case kModelList:
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK) listClicked(dialog);
        return TRUE;
    case kSelect:
        if (ObjListNode *device = FirstSelectedDevice()) giveModel(device);
        return TRUE;
    case kDelete: deleteModel(dialog); return TRUE;
    case kEdit: editModel(dialog); return TRUE;
    default: return FALSE;
    }
}

constexpr DialogWork kSelection = {&kNetlistButton,  1,       startSelection, nullptr, nullptr,
                                   selectionCommand, nullptr, nullptr};

BOOL BLD_SELECTEDITMODELDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return BLDDialogProc(kSelection, dialog, message, wParam, lParam);
}

/* ---------------------------------------------------------------------------
 * The model editor
 * ------------------------------------------------------------------------- */

// Fills the editor from the library; 0, or the problem that ends it.
int startEditor(HWND dialog)
{
    AnalogDialogs.ModelEdited = 0;
    cardRead = CardWords{};
    if (!AnalogDialogs.SelectedModel[0]) return msgTakesNoModel;
    FILE *library = OpenModelLib();
    if (!library) return 0;
    int first, last;
    GetZirovStringNums(AnalogDialogs.ModelPrefix, &first, &last);
    SetWindowText(dialog, (LoadText(captionId(first)) + LoadText(strParameters)).c_str());
    SetDlgItemText(dialog, kNameField, AnalogDialogs.SelectedModel);
    SetupListBox(dialog, first, last);
    int problem = msgModelNotInFile;
    std::string line;
    if (FindModel(library, nullptr, line, AnalogDialogs.ModelDescription,
                  FullModelName().c_str())) {
        UpdateListBox(dialog, line, true, &cardRead);
        while (ReadTextLine(library, line) && line[0] == '+')
            UpdateListBox(dialog, line, false, &cardRead);
        if (std::strcmp(AnalogDialogs.SelectedModel, "DEFAULT") != 0)
            SetDlgItemText(dialog, kDescriptionField,
                           descriptionText(AnalogDialogs.ModelDescription).c_str());
        problem = 0;
    }
    std::fclose(library);
    return problem;
}

bool saveModel(HWND dialog)
{
    char field[kNameLimit + 1];
    GetDlgTextOnly(dialog, kNameField, field, sizeof field);
    std::string name = field;
    if (int problem = CheckModelName(name)) {
        DisplayErrorMessage(dialog, nullptr, problem, kNameField);
        return false;
    }
    char described[255];
    GetDlgTextOnly(dialog, kDescriptionField, described, sizeof described);
    std::string description = described;
    if (name != AnalogDialogs.SelectedModel ||
        description != descriptionText(AnalogDialogs.ModelDescription))
        AnalogDialogs.ModelEdited = 1;
    if (!AnalogDialogs.ModelEdited) return true;
    setSelectedModel(name);
    int first, last;
    GetZirovStringNums(AnalogDialogs.ModelPrefix, &first, &last);
    std::string header =
        FillTemplate(LoadText(AnalogDialogs.ModelPolarity == 'P' ? last + 2 : last + 1), &name, 1);
    // A new model takes its description as the model it was made from
    // wrote its own, "* small-signal ..." with its blank.
    std::string lead = description.empty() ? "" : descriptionLead(AnalogDialogs.ModelDescription);
    std::string text = ModelText(lead + description, header, ListRows(dialog), cardRead);
    ModelLibraryKept kept;
    if (int problem = UpdateModelData(FullModelName(), text.c_str(), &kept)) {
        if (problem == msgModelLibraryKept)
            ShowModelProblem(problem, kept);
        else if (problem != kModelLibraryLeft)
            DisplayErrorMessage(dialog, nullptr, problem, kNameField);
        return false;
    }
    AnalogDialogs.ModelPrefix = 0;
    return true;
}

void openEditor(HWND dialog)
{
    if (int problem = startEditor(dialog)) {
        DisplayMessage(problem, MB_OK | MB_ICONEXCLAMATION);
        EndDialog(dialog, IDCANCEL);
        return;
    }
    CenterWindow(dialog);
}

BOOL editorCommand(HWND dialog, int id, int code)
{
    int first, last;
    GetZirovStringNums(AnalogDialogs.ModelPrefix, &first, &last);
    return ListBoxCommand(dialog, id, nullptr, code, first, last) ? TRUE : FALSE;
}

constexpr DialogWork kEditor = {nullptr,       0,       openEditor, saveModel, nullptr,
                                editorCommand, nullptr, nullptr};

BOOL BLD_EDITMODELDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return BLDDialogProc(kEditor, dialog, message, wParam, lParam);
}

} // namespace

int BLD_SelectEditModelDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "SELECTMODEL", BLD_SELECTEDITMODELDLGPROC);
}

int BLD_EditModelDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITMODELDATA", BLD_EDITMODELDLGPROC);
}
