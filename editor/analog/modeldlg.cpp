// Model selection and editing dialogs: the models of the library that suit
// the selected device, given to it, deleted or edited, what the library's
// rewrite came to shown, and a library refused offered another name.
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
#include <cstring>
#include <strings.h>

namespace {

// Dialog controls.
constexpr int kModelList = 10402, kEdit = 10399, kDelete = 10400, kSelect = 10541;
constexpr int kNameField = 10406, kDescriptionField = 10410;
// Bounds the name without its prefix letter: ModelEntries leaves out longer ones, and saveModel
// sizes its name buffer from it. CheckModelName sets a tighter limit for names the editor writes.
constexpr size_t kNameLimit = 15;

// The word of a line that starts at or after from; from moves past it.
std::string nextWord(const std::string &line, size_t &from)
{
    // Once the line is used up, from stays at its end, so further calls go on returning "" and a
    // card with words missing needs no check between calls.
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
    // For "* small-signal" text is 2 and the lead is the one blank; for "*small-signal" text is 1
    // and the lead is empty.
    size_t text = line.find_first_not_of(" \t", 1);
    return text == std::string::npos ? "" : line.substr(1, text - 1);
}

// The kinds whose models come in N and P forms.
bool hasPolarity(char prefix)
{
    // A prefix of 0 also comes out as having no polarity, since strchr finds the string's
    // terminator.
    return std::strchr("DOSUWX", prefix) == nullptr;
}

// The caption for the P form sits one string id below first; N forms and kinds without polarity
// use first itself. ModelPolarity must be set before this is called.
int captionId(int first)
{
    return AnalogDialogs.ModelPolarity == 'P' ? first - 1 : first;
}

// Clears the whole buffer first, so nothing of a longer earlier name remains, and copies one byte
// less than it holds, so the name stays terminated even when cut.
void setSelectedModel(const std::string &name)
{
    std::memset(AnalogDialogs.SelectedModel, 0, sizeof AnalogDialogs.SelectedModel);
    std::strncpy(AnalogDialogs.SelectedModel, name.c_str(), sizeof AnalogDialogs.SelectedModel - 1);
}

// The name part of a list entry: up to its first white space.
std::string entryName(const std::string &entry)
{
    // "2N3904\tFast switch" gives "2N3904"; an entry without a description has no tab and comes
    // back whole.
    return entry.substr(0, entry.find_first_of(" \t"));
}

// Asks for the length first and allows one more byte for the terminator that LB_GETTEXT writes. An
// index the list does not have gives "".
std::string listEntry(HWND list, int index)
{
    LRESULT length = SendMessage(list, LB_GETTEXTLEN, (WPARAM)index, 0);
    if (length == LB_ERR || length < 0) return "";
    std::vector<char> text((size_t)length + 1, 0);
    SendMessage(list, LB_GETTEXT, (WPARAM)index, (LPARAM)text.data());
    return text.data();
}

} // namespace

std::string FullModelName()
{
    // Prefix 'Q' with "2N3904" gives "Q2N3904". saveModel sets ModelPrefix to 0 once it has saved,
    // so the full name has to be taken before that.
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
        // ReadTextLine returns true only for a line of at least one character, so line[0] exists
        // here, for a blank line too.
        if (line[0] != '.') {
            // Remembers the last line that was not a dot card. A description therefore has to
            // stand directly above its card: any line between the two takes its place.
            pending = line;
            continue;
        }
        size_t at = 0;
        if (strcasecmp(nextWord(line, at).c_str(), keyword) != 0) continue;
        std::string name = nextWord(line, at);
        std::string type = nextWord(line, at);
        // A card counts as a zener model when the first character of its description after stars
        // and blanks is Z or z, as in "* Zener 5V". The type word plays no part in this.
        size_t letter = pending.find_first_not_of("* \t");
        bool zenerModel = !pending.empty() && pending[0] == '*' && letter != std::string::npos &&
                          std::toupper((unsigned char)pending[letter]) == 'Z';
        // With polarity 'N' a type such as "NPN" suits and "PNP" does not; the letter's case
        // counts. Polarity 0 accepts each type, except for prefix D, where zener devices get only
        // zener models and other diodes only the rest.
        bool suits = (!type.empty() && type[0] == polarity) || (prefix != 'D' && polarity == 0) ||
                     (prefix == 'D' && zenerModel == zenerDevice);
        // A name longer than a label-value can hold cannot be given to a device.
        if (name.empty() || name[0] != prefix || !suits || name.size() - 1 > kNameLimit) continue;
        std::string entry = name.substr(1);
        // The tab separates name from description twice over: the list box aligns the descriptions
        // at its tab stop, and entryName cuts the entry there.
        if (!pending.empty() && pending[0] == '*') (entry += '\t') += descriptionText(pending);
        entries.push_back(entry);
    }
    return entries;
}

int UpdateModelSelection(HWND dialog)
{
    ObjListNode *device = FirstSelectedDevice();
    if (!device || !UseModelSubcircuit(device)) return msgTakesNoModel;
    // The case of the device's prefix carries meaning: 'Q' is the N form and 'q' the P form, while
    // 'd' is a zener diode. It is kept in own because ModelPrefix holds only the upper-case
    // letter.
    char own = device->s.zirovPrefix;
    AnalogDialogs.ModelPrefix = (char)std::toupper((unsigned char)own);
    AnalogDialogs.ModelPolarity = !hasPolarity(AnalogDialogs.ModelPrefix) ? 0
                                  : std::islower((unsigned char)own)      ? 'P'
                                                                          : 'N';
    bool zenerDevice = own == 'd';
    // The old choice is dropped before the library is opened, so giveModel and startEditor find no
    // name left from another device if opening fails.
    setSelectedModel("");
    bool subcircuit = AnalogDialogs.ModelPrefix == 'X';
    // Subcircuits are looked up in a file named after the device's library entry, other kinds in
    // the one model library. Both openers may ask the user for another file; null means the user
    // gave up.
    FILE *library =
        subcircuit ? OpenSubCircuitLib(device->lib ? device->lib->name : "") : OpenModelLib();
    if (!library) return msgNoModelLibrary;
    std::vector<std::string> entries =
        ModelEntries(library, subcircuit ? ".SUBCKT" : ".MODEL", AnalogDialogs.ModelPrefix,
                     AnalogDialogs.ModelPolarity, zenerDevice);
    std::fclose(library);
    // Entries are added to what the list already holds, so a caller that refills it must empty it
    // first, as editModel does.
    for (const std::string &entry : entries)
        SendDlgItemMessage(dialog, kModelList, LB_ADDSTRING, 0, (LPARAM)entry.c_str());
    return 0;
}

void ShowModelProblem(const ModelLibraryRewrite &rewrite)
{
    DisplayMessage(rewrite.problem, MB_OK | MB_ICONEXCLAMATION, rewrite.library.c_str(),
                   rewrite.reason.c_str());
}

ModelLibraryRewrite ChangeModelLibrary(const std::string &fullName, const char *text)
{
    // A library missing or not valid is asked about once the rewrite has let
    // its lock go, so that no other editor waits on it while the user
    // decides; the one the user chooses is rewritten in its turn.
    ModelLibraryRewrite rewrite;
    for (;;) {
        // The path is read anew on each pass, because ChooseAnotherModelLib puts the user's choice
        // into Files.ModelLib.
        rewrite = RewriteModelLibrary(Files.ModelLib.path, fullName, text);
        if (!ModelLibraryUnusable(rewrite)) break;
        if (!ChooseAnotherModelLib(rewrite.problem)) return {{msgNoModelLibrary}};
    }
    // The user may save a library refused as it stands under another name,
    // and another, until one is saved or the user saves none.
    FileReply other = Files.ModelLib;
    // other is a copy, so cancelling leaves Files.ModelLib as it was; SaveModelLibraryAs changes
    // it only after a successful save.
    while (ModelLibraryRefused(rewrite)) {
        if (DisplayMessage(rewrite.problem, MB_YESNO | MB_ICONEXCLAMATION, rewrite.library.c_str(),
                           rewrite.reason.c_str()) != IDYES ||
            !GetFile(ModelFrameWindow(), &other, "Model (*.dat)|*.dat|", msgSaveModelLibrary, false,
                     false)) {
            return {{kModelLibraryLeft}};
        }
        // A second refusal carries the bytes again, so the next round can still save them. A
        // failure of another kind ends the loop and goes back to the caller as the rewrite's
        // problem.
        rewrite = SaveModelLibraryAs(rewrite.bytes, other);
    }
    return rewrite;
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
    // Without a description the text opens with a blank line. It parts the card from the library
    // line above, which would otherwise be read as its description if it began with "*".
    std::string start = description.empty() ? "\n" : "*" + description + "\n";
    // The starting count covers the header only, since the description stands on a line of its
    // own.
    CardLines card{start + header, 1 + header.size(), "\n+ "};
    for (size_t i = 0; i < rows.size(); i++) {
        const std::string &row = rows[i];
        // Rows and the words read from the card match by index. A row that still reads as it did
        // when the card was loaded is written in the card's own spelling, which avoids rounding
        // through the displayed value; rows past the end of taken count as new.
        bool asRead = i < read.taken.size() && !read.taken[i].empty() && row == read.rowsRead[i];
        if (IsFlagRow(row)) {
            // A flag is written as its bare key when its value begins with YES in either case;
            // with another value it is left out.
            if (strncasecmp(RowValue(row).c_str(), "YES", 3) == 0)
                card.add(asRead ? read.taken[i] : RowKey(row));
        } else if (!RowHasMarker(row)) {
            // A value from the card or the user is written, also when it
            // equals the default: the card says what it said, with every
            // digit it had.
            card.add(asRead ? read.taken[i]
                            : RowKey(row) + "=" + WholeEngText(ParameterNumber(RowValue(row)), 1));
        }
    }
    // Parameters the table does not know are put back untouched, so editing a model does not lose
    // them.
    for (const std::string &item : read.unknown)
        card.add(item);
    // Replaces the last character instead of adding one, so the text must end in a character that
    // can go, also when no parameter was added and the header ends it.
    card.text.back() = ')';
    return card.text + "\n";
}

/* ---------------------------------------------------------------------------
 * The selection dialog
 * ------------------------------------------------------------------------- */

namespace {

const SubDialog kNetlistButton = {idAnalogNetlist, RunDeviceDataDialog};

// Subcircuits can be given to a device but not edited or deleted here, since both actions work on
// the model library alone. DEFAULT can be opened for editing, as a start for a model of another
// name, but not deleted; RewriteModelLibrary refuses that too.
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
    // The user has already been asked about the library and declined, so no message follows; the
    // device data dialog is offered in place of this one.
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
    // Not null here: UpdateModelSelection returned 0 only after finding this same device.
    ObjListNode *device = FirstSelectedDevice();
    std::string label = GetDeviceLabel(device);
    HWND list = GetDlgItem(dialog, kModelList);
    int found = -1;
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    // Takes the first entry that matches the device's label, ignoring case. An empty label or one
    // not in the library leaves found at -1, and nothing is selected.
    for (int i = 0; !label.empty() && i < (int)count && found < 0; i++)
        if (strcasecmp(entryName(listEntry(list, i)).c_str(), label.c_str()) == 0) found = i;
    enableEditing(dialog, false, "");
    if (found >= 0) {
        SendMessage(list, LB_SETCURSEL, (WPARAM)found, 0);
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the click is handled by hand to set
        // SelectedModel and the buttons.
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
    // Drawn once while the device still has its old label and once after SaveDeviceData has given
    // it the new one.
    DrawDeviceInWindow(device, 22);
    SaveDeviceData(device, AnalogDialogs.SelectedModel, nullptr, nullptr, nullptr, nullptr);
    DrawDeviceInWindow(device, 20);
}

void deleteModel(HWND dialog)
{
    ModelLibraryRewrite rewrite = ChangeModelLibrary(FullModelName(), nullptr);
    // The list loses its entry only after the library was rewritten. With kModelLibraryLeft the
    // user has just seen the problem and declined another name, so it is not shown again.
    if (rewrite.problem) {
        if (rewrite.problem != kModelLibraryLeft) ShowModelProblem(rewrite);
        return;
    }
    HWND list = GetDlgItem(dialog, kModelList);
    LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (index != LB_ERR) SendMessage(list, LB_DELETESTRING, (WPARAM)index, 0);
}

void editModel(HWND dialog)
{
    BLD_EditModelDlgFunc(dialog, 0, 0, 0, 0);
    // ModelPrefix is the editor's signal: saveModel sets it to 0 only after writing the library.
    // Cancelling, or closing with nothing changed, leaves it set and the list stays as it is.
    // UpdateModelSelection below restores it from the device.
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
    // Both are reset before anything can fail, so words read from an earlier card cannot get into
    // this model's text.
    AnalogDialogs.ModelEdited = 0;
    AnalogDialogs.cardRead = CardWords{};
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
    // With no copy stream FindModel only searches. It leaves the card in line and the line above
    // it in ModelDescription, whether or not that is a "*" line; descriptionText sorts that out.
    if (FindModel(library, nullptr, line, AnalogDialogs.ModelDescription,
                  FullModelName().c_str())) {
        UpdateListBox(dialog, line, true, &AnalogDialogs.cardRead);
        // The model ends at the first line that does not begin with "+", or at the end of the
        // file.
        while (ReadTextLine(library, line) && line[0] == '+')
            UpdateListBox(dialog, line, false, &AnalogDialogs.cardRead);
        // The description of DEFAULT is not offered, because CheckModelName makes the user save
        // under another name, which then needs a description of its own.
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
    // A new name or description counts as an edit. The flag is set here but not cleared, so a save
    // tried again after a failed rewrite still writes, although SelectedModel already holds the
    // new name.
    if (name != AnalogDialogs.SelectedModel ||
        description != descriptionText(AnalogDialogs.ModelDescription))
        AnalogDialogs.ModelEdited = 1;
    if (!AnalogDialogs.ModelEdited) return true;
    // Must come before FullModelName below, which builds on it. Only a model of the new name is
    // replaced: "2N3904" saved as "MYNPN" adds QMYNPN, or replaces one already there, and leaves
    // Q2N3904 in the library.
    setSelectedModel(name);
    int first, last;
    GetZirovStringNums(AnalogDialogs.ModelPrefix, &first, &last);
    // The header templates follow the kind's parameter strings: last + 1 for N forms and kinds
    // without polarity, last + 2 for P forms.
    std::string header =
        FillTemplate(LoadText(AnalogDialogs.ModelPolarity == 'P' ? last + 2 : last + 1), &name, 1);
    // A new model takes its description as the model it was made from
    // wrote its own, "* small-signal ..." with its blank.
    std::string lead = description.empty() ? "" : descriptionLead(AnalogDialogs.ModelDescription);
    std::string text =
        ModelText(lead + description, header, ListRows(dialog), AnalogDialogs.cardRead);
    ModelLibraryRewrite rewrite = ChangeModelLibrary(FullModelName(), text.c_str());
    if (rewrite.problem) {
        // Only msgModelLibraryKept needs the library's name and the reason filled in; other
        // problems are shown against the name field, and kModelLibraryLeft was already answered by
        // the user.
        if (rewrite.problem == msgModelLibraryKept)
            ShowModelProblem(rewrite);
        else if (rewrite.problem != kModelLibraryLeft)
            DisplayErrorMessage(dialog, nullptr, rewrite.problem, kNameField);
        return false;
    }
    // Tells editModel that the library changed. It comes last because the caption, header and full
    // name all depend on the prefix.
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
    // The range of parameter strings is worked out from ModelPrefix at each command, so the prefix
    // must stay set while the editor is open.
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

// The model to edit comes from AnalogDialogs, not from the arguments: SelectedModel, ModelPrefix
// and ModelPolarity must be set first, as the selection dialog does.
int BLD_EditModelDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITMODELDATA", BLD_EDITMODELDLGPROC);
}
