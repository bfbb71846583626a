// Options, analyses and value window dialogs: the .OPTIONS text and the
// analyses of the circuit's analysis record, and what the readouts of
// results show.
#include "analog/optdlg.h"

#include "analog/analysis.h"
#include "analog/paramlist.h"
#include "dialog/dlgskel.h"
#include "model/engnum.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

/* ---------------------------------------------------------------------------
 * Options
 * ------------------------------------------------------------------------- */

constexpr int kGear = 10533, kTrapezoidal = 10534;
constexpr int kBadMos3 = 10530, kKeepOpInfo = 10531, kTryToCompact = 10535;

// The check boxes and the Gear button with the words they write.
struct OptionFlag {
    int control;
    int word;
};
const OptionFlag kFlags[kOptionFlags] = {{kBadMos3, strBadMos3},
                                         {kKeepOpInfo, strKeepOpInfo},
                                         {kTryToCompact, strTryToCompact},
                                         {kGear, strMethodGear}};

// Rows the list shows in another unit than the card's: DEFL and DEFW in
// micrometres, as their rows say, which the card gives in metres.
struct RowUnit {
    const char *key;
    double toCard; // the card's value of 1 in the row's unit
};
const RowUnit kRowUnits[] = {{"DEFL", 1e-6}, {"DEFW", 1e-6}};

double toCard(const std::string &key)
{
    for (const RowUnit &u : kRowUnits)
        if (strcasecmp(key.c_str(), u.key) == 0) return u.toCard;
    return 1;
}

bool isOn(HWND dialog, int control)
{
    return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}

// Writes the rows of the stored options text into the list, each in its
// row's unit.
void readOptionsText(HWND dialog, const char *text)
{
    CardWords words;
    UpdateListBox(dialog, text, false, &words);
    for (size_t i = 0; i < words.rowsRead.size(); i++) {
        const std::string &row = words.rowsRead[i];
        double factor = toCard(RowKey(row));
        if (words.taken[i].empty() || factor == 1) continue;
        const std::string &word = words.taken[i];
        float value = (float)(CardNumber(word.substr(word.find('=') + 1)) / factor);
        std::string shown = RowWithValue(row, WholeEngText(value, 1));
        SendDlgItemMessage(dialog, kParamList, LB_DELETESTRING, (WPARAM)i, 0);
        SendDlgItemMessage(dialog, kParamList, LB_INSERTSTRING, (WPARAM)i, (LPARAM)shown.c_str());
    }
}

void startOptions(HWND dialog)
{
    SetupListBox(dialog, strOptionsCard, strOptionsLast);
    bool on[kOptionFlags] = {};
    if (Trailer.CircuitAnalysis.optionsText) {
        OptionFlagsOf(Trailer.CircuitAnalysis.optionsText, on);
        for (int i = 0; i < 3; i++)
            CheckDlgButton(dialog, kFlags[i].control, on[i] ? BST_CHECKED : BST_UNCHECKED);
        readOptionsText(dialog, Trailer.CircuitAnalysis.optionsText);
    }
    CheckRadioButton(dialog, kGear, kTrapezoidal, on[3] ? kGear : kTrapezoidal);
    CenterWindow(dialog);
}

bool okOptions(HWND dialog)
{
    bool on[kOptionFlags];
    for (int i = 0; i < kOptionFlags; i++)
        on[i] = isOn(dialog, kFlags[i].control);
    if (!StoreOptionsText(OptionsText(on, ListRows(dialog))))
        DisplayMessage(msgNoMemory, MB_OK | MB_ICONEXCLAMATION);
    return true;
}

BOOL optionsCommand(HWND dialog, int id, int code)
{
    return ListBoxCommand(dialog, id, nullptr, code, strOptionsCard, strOptionsLast) ? TRUE : FALSE;
}

constexpr DialogWork kOptions = {nullptr,        0,       startOptions, okOptions, nullptr,
                                 optionsCommand, nullptr, nullptr};

BOOL BLD_ANALOGOPTIONSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return BLDDialogProc(kOptions, dialog, message, wParam, lParam);
}

/* ---------------------------------------------------------------------------
 * Analyses
 * ------------------------------------------------------------------------- */

constexpr int kOpEnabled = 10414, kDcEnabled = 10417, kAcEnabled = 10495, kTranEnabled = 10420;
constexpr int kUic = 10511;
constexpr int kLinear = 10453, kDecade = 10454, kOctave = 10455;
constexpr int kAcStart = 10450, kAcStop = 10451, kAcPoints = 10452;
constexpr int kTranStart = 10438, kTranStop = 10439, kTranStep = 10440, kTranMax = 10494;
constexpr int kDefaultSetup = 10151, kValueWindowId = 10569;

// One row of a DC sweep: source, start, stop and step fields with their
// places in the record, and the row's name as its refusals give it.
struct SweepRow {
    int source, start, stop, step;
    AnalysisField sourceAt, startAt, stopAt, stepAt;
    const char *name;
};
// The rows' fields, each of the secondary row one after the primary row's.
enum : int {
    kPrimarySource = 10496,
    kSecondarySource = 10497,
    kPrimaryStart = 10498,
    kSecondaryStart = 10499,
    kPrimaryStop = 10500,
    kSecondaryStop = 10501,
    kPrimaryStep = 10502,
    kSecondaryStep = 10503,
};
const SweepRow kPrimary = {kPrimarySource, kPrimaryStart, kPrimaryStop, kPrimaryStep, afDcSource1,
                           afDcStart1,     afDcStop1,     afDcStep1,    "Primary"};
const SweepRow kSecondary = {kSecondarySource, kSecondaryStart, kSecondaryStop,
                             kSecondaryStep,   afDcSource2,     afDcStart2,
                             afDcStop2,        afDcStep2,       "Secondary"};

struct ValueField {
    int id;
    AnalysisField at;
};
const ValueField kTranFields[] = {
    {kTranStart, afTranStart},
    {kTranStop, afTranStop},
    {kTranStep, afTranStep},
    {kTranMax, afTranMaxStep},
};

void check(HWND dialog, int id, bool on)
{
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void showTransient(HWND dialog, const AnalysisSettings &a)
{
    for (const ValueField &f : kTranFields)
        SetAnalysisValue(dialog, f.id, AnalysisValue(a, f.at), 'S', nullptr, true);
}

void showSweepRow(HWND dialog, const AnalysisSettings &a, const SweepRow &row)
{
    SetDlgItemText(dialog, row.source, AnalysisSource(a, row.sourceAt).c_str());
    SetAnalysisValue(dialog, row.start, AnalysisValue(a, row.startAt), 0, nullptr, true);
    SetAnalysisValue(dialog, row.stop, AnalysisValue(a, row.stopAt), 0, nullptr, true);
    SetAnalysisValue(dialog, row.step, AnalysisValue(a, row.stepAt), 0, nullptr, true);
}

void startAnalyses(HWND dialog)
{
    const AnalysisSettings &a = Trailer.CircuitAnalysis;
    int16_t analyses = AnalysisWord(a, afAnalyses);
    check(dialog, kOpEnabled, analyses & amOperatingPoint);
    check(dialog, kDcEnabled, analyses & amDcSweep);
    check(dialog, kAcEnabled, analyses & amAcSweep);
    check(dialog, kTranEnabled, analyses & amTransient);
    check(dialog, kUic, AnalysisWord(a, afFlags) & anUseInitialConditions);
    showSweepRow(dialog, a, kPrimary);
    const bool secondaryShown = !AnalysisSource(a, afDcSource2).empty();
    if (secondaryShown) showSweepRow(dialog, a, kSecondary);
    SetDlgItemInt(dialog, kAcPoints, (UINT)(uint16_t)AnalysisWord(a, afAcPoints), FALSE);
    SetAnalysisValue(dialog, kAcStart, AnalysisValue(a, afAcStart), 0, "Hz", true);
    SetAnalysisValue(dialog, kAcStop, AnalysisValue(a, afAcStop), 0, "Hz", true);
    int16_t sweep = AnalysisWord(a, afAcSweep);
    CheckRadioButton(dialog, kLinear, kOctave,
                     sweep == 1   ? kDecade
                     : sweep == 2 ? kOctave
                                  : kLinear);
    showTransient(dialog, a);
    CenterWindow(dialog);
    AnalogDialogs.analysesShown = DialogControls(dialog);
    AnalogDialogs.valuesShown.clear();
    // The secondary row's numbers count as shown only when the row showed
    // them: fields left empty keep no value the user did not see.
    for (const SweepRow &row : {kPrimary, kSecondary})
        for (int id : {row.start, row.stop, row.step})
            if (&row == &kPrimary || secondaryShown)
                AnalogDialogs.valuesShown.emplace_back(id, FieldText(dialog, id));
    for (int id : {kAcStart, kAcStop})
        AnalogDialogs.valuesShown.emplace_back(id, FieldText(dialog, id));
    for (const ValueField &f : kTranFields)
        AnalogDialogs.valuesShown.emplace_back(f.id, FieldText(dialog, f.id));
}

bool unchanged(HWND dialog, int id)
{
    for (const auto &[shownId, text] : AnalogDialogs.valuesShown)
        if (shownId == id) return FieldText(dialog, id) == text;
    return false;
}

void defaultSetup(HWND dialog)
{
    AnalysisSettings scratch = Trailer.CircuitAnalysis;
    GetDefaultAnalysis(&scratch);
    check(dialog, kTranEnabled, true);
    check(dialog, kOpEnabled, true);
    showTransient(dialog, scratch);
}

// Reads a number field into the record; false, with the field's error
// shown, when its text is no number or does not fit a value. A field the
// user left as it was shown keeps the record's value.
bool readValue(HWND dialog, int id, AnalysisSettings &a, AnalysisField at)
{
    if (unchanged(dialog, id)) return true;
    float value;
    if (!GetEngField(dialog, id, &value)) return false;
    SetAnalysisValue(a, at, value);
    return true;
}

// How a sweep row's empty number field is read: a row without a source
// writes no card and keeps what it holds; one whose source the enabled
// sweep takes refuses it, by its row and name, as the card would carry a
// value the field does not show.
enum class RowUse { unnamed, named, swept };

bool readSweepValue(HWND dialog, const SweepRow &row, AnalysisSettings &a, RowUse use, int id,
                    AnalysisField at, const char *what)
{
    const bool empty = FieldText(dialog, id).find_first_not_of(" \t") == std::string::npos;
    if (empty && use == RowUse::unnamed) return true;
    if (empty && use == RowUse::swept) {
        DisplayMessage(msgDcValueEmpty, MB_OK | MB_ICONEXCLAMATION, row.name, what);
        SendDlgItemMessage(dialog, id, EM_SETSEL, 0, MAKELPARAM(0, -1));
        SetFocus(GetDlgItem(dialog, id));
        return false;
    }
    return readValue(dialog, id, a, at);
}

// A source name field: at most 7 characters, trimmed, stored whatever it
// holds; isName tells whether it is a name (begins with a letter). Then the
// row's numbers; false when one of them is refused.
bool readSweep(HWND dialog, AnalysisSettings &a, const SweepRow &row, bool dcOn, bool *isName)
{
    char name[8];
    *isName = GetProbeName(dialog, row.source, name) > 0;
    SetAnalysisSource(a, row.sourceAt, name);
    const RowUse use = !*name ? RowUse::unnamed : dcOn && *isName ? RowUse::swept : RowUse::named;
    return readSweepValue(dialog, row, a, use, row.start, row.startAt, "Start Value") &&
           readSweepValue(dialog, row, a, use, row.stop, row.stopAt, "Stop Value") &&
           readSweepValue(dialog, row, a, use, row.step, row.stepAt, "Step Value");
}

// The test points: a whole number the record's word holds, whether the AC
// sweep is enabled or not (its own check asks 1 to 5000 of an enabled one).
// Text that is no whole number (1.5, 4k7) is told so; a whole number the
// word cannot hold gets the range.
bool readPoints(HWND dialog, AnalysisSettings &a)
{
    long points;
    const bool whole = ReadWholeField(dialog, kAcPoints, &points) != engNoNumber;
    if (!whole || points < 0 || points > 32767) {
        DisplayErrorMessage(dialog, nullptr, whole ? msgAcPoints : msgAcPointsWhole, kAcPoints);
        return false;
    }
    SetAnalysisWord(a, afAcPoints, (int16_t)points);
    return true;
}

// Reads every field, whether its analysis is enabled or not (each is
// stored), into the working record a; false when a field is refused, its
// error shown. Also whether the two source names are names.
bool readAnalyses(HWND dialog, AnalysisSettings &a, bool *primaryName, bool *secondaryName)
{
    int16_t analyses = 0;
    if (isOn(dialog, kDcEnabled)) analyses |= amDcSweep;
    if (isOn(dialog, kAcEnabled)) analyses |= amAcSweep;
    if (isOn(dialog, kTranEnabled)) analyses |= amTransient;
    SetAnalysisWord(a, afAnalyses, analyses);
    const bool dcOn = analyses & amDcSweep;
    if (!readSweep(dialog, a, kPrimary, dcOn, primaryName) ||
        !readSweep(dialog, a, kSecondary, dcOn, secondaryName) ||
        !readValue(dialog, kAcStart, a, afAcStart) || !readValue(dialog, kAcStop, a, afAcStop) ||
        !readPoints(dialog, a))
        return false;
    int16_t sweep = isOn(dialog, kDecade) ? 1 : isOn(dialog, kOctave) ? 2 : 0;
    SetAnalysisWord(a, afAcSweep, sweep);
    for (const ValueField &f : kTranFields)
        if (!readValue(dialog, f.id, a, f.at)) return false;
    return true;
}

bool okAnalyses(HWND dialog)
{
    // Nothing changed: the record stays as it was, .PROBE request and all,
    // and the circuit counts no change.
    if (DialogControls(dialog) == AnalogDialogs.analysesShown) return true;
    bool primaryName, secondaryName;
    AnalysisSettings a = Trailer.CircuitAnalysis;
    if (!readAnalyses(dialog, a, &primaryName, &secondaryName)) return false;
    AnalysisProblem problem = CheckAnalyses(a, primaryName, secondaryName);
    if (problem.field) {
        DisplayErrorMessage(dialog, nullptr, problem.message, problem.field);
        return false;
    }
    IndicateChange();
    // The .PROBE request is not kept: the dialog has no control for it.
    SetAnalysisWord(a, afFlags, isOn(dialog, kUic) ? anUseInitialConditions : 0);
    if (isOn(dialog, kOpEnabled))
        SetAnalysisWord(a, afAnalyses, (int16_t)(AnalysisWord(a, afAnalyses) | amOperatingPoint));
    std::memcpy(Trailer.CircuitAnalysis.image, a.image, sizeof a.image);
    return true;
}

const SubDialog kValueWindowButton = {kValueWindowId, BLD_ValueWindowDlgFunc};

BOOL analysesCommand(HWND dialog, int id, int)
{
    if (id != kDefaultSetup) return FALSE;
    defaultSetup(dialog);
    return TRUE;
}

constexpr DialogWork kAnalyses = {&kValueWindowButton, 1,       startAnalyses, okAnalyses, nullptr,
                                  analysesCommand,     nullptr, nullptr};

BOOL BLD_ANALOGANALYSESDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return BLDDialogProc(kAnalyses, dialog, message, wParam, lParam);
}

/* ---------------------------------------------------------------------------
 * Value window
 * ------------------------------------------------------------------------- */

constexpr int kShowDc = 10570, kShowAcRms = 10571, kShowOp = 10572;

void startValueWindow(HWND dialog)
{
    int shown = AnalogDialogs.fOpDisplayValue == 1   ? kShowDc
                : AnalogDialogs.fOpDisplayValue == 2 ? kShowAcRms
                                                     : kShowOp;
    CheckRadioButton(dialog, kShowDc, kShowOp, shown);
    MoveWndToXY(dialog);
}

bool okValueWindow(HWND dialog)
{
    AnalogDialogs.fOpDisplayValue = isOn(dialog, kShowDc) ? 1 : isOn(dialog, kShowAcRms) ? 2 : 0;
    return true;
}

constexpr DialogWork kValueDialog = {nullptr, 0,       startValueWindow, okValueWindow,
                                     nullptr, nullptr, nullptr,          nullptr};

BOOL BLD_VALUEWINDOWDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return BLDDialogProc(kValueDialog, dialog, message, wParam, lParam);
}

} // namespace

/* ---------------------------------------------------------------------------
 * The rules
 * ------------------------------------------------------------------------- */

void OptionFlagsOf(const char *text, bool *on)
{
    for (int i = 0; i < kOptionFlags; i++)
        on[i] = false;
    std::string word;
    for (const char *p = text;; p++) {
        if (*p && *p != ' ' && *p != '\t' && *p != '\n') {
            word += *p;
            continue;
        }
        for (int i = 0; i < kOptionFlags; i++)
            if (!word.empty() && strcasecmp(word.c_str(), LoadText(kFlags[i].word).c_str()) == 0)
                on[i] = true;
        word.clear();
        if (!*p) break;
    }
}

std::string OptionsText(const bool *on, const std::vector<std::string> &rows)
{
    std::string start = LoadText(strOptionsCard);
    std::string continuation = "\n" + start + " ";
    CardLines card{start, start.size(), continuation.c_str()};
    for (int i = 0; i < kOptionFlags; i++)
        if (on[i]) card.add(LoadText(kFlags[i].word));
    for (size_t i = 0; i < rows.size(); i++) {
        std::string table = LoadText(strOptionsCard + 1 + (int)i);
        float value = ParameterNumber(RowValue(rows[i]));
        // Both sides are read from the text the list shows, so a default
        // never differs from itself by the rounding of its notation.
        bool differs = table.empty() || value != ParameterNumber(RowValue(ListRowOf(table)));
        if (differs) card.add(OptionCardWord(rows[i]));
    }
    if (card.text.size() < 10) return "";
    card.text.back() = '\n';
    return card.text;
}

std::string OptionCardWord(const std::string &row)
{
    // Every digit the row holds, in the card's unit.
    std::string key = RowKey(row);
    double factor = toCard(key);
    float value =
        factor == 1 ? ParameterNumber(RowValue(row)) : (float)(CardNumber(RowValue(row)) * factor);
    return key + "=" + WholeEngText(value, 1);
}

bool StoreOptionsText(const std::string &text)
{
    char *old = Trailer.CircuitAnalysis.optionsText;
    char *made = nullptr;
    bool stored = true;
    if (!text.empty()) {
        made = static_cast<char *>(std::malloc(text.size() + 1));
        if (made) {
            std::memcpy(made, text.c_str(), text.size() + 1);
            if (!old || std::strcmp(old, made) != 0) IndicateChange();
        } else {
            stored = false;
        }
    }
    if (old) {
        std::free(old);
        if (!made) IndicateChange();
    }
    Trailer.CircuitAnalysis.optionsText = made;
    return stored;
}

namespace {

// A sweep's step: above 0, within the range and at most 5000 points.
bool goodStep(float start, float stop, float step)
{
    double range = (double)stop - start;
    return step > 0 && step <= range && range / step <= 5000;
}

AnalysisProblem checkSweep(const AnalysisSettings &a, const SweepRow &row)
{
    if (!ExistingIndependentSource(AnalysisSource(a, row.sourceAt).c_str()))
        return {row.source, msgNoSuchSource};
    float start = AnalysisValue(a, row.startAt), stop = AnalysisValue(a, row.stopAt);
    if (!(stop > start)) return {row.stop, msgDcStop};
    if (!goodStep(start, stop, AnalysisValue(a, row.stepAt))) return {row.step, msgDcStep};
    return {0, 0};
}

} // namespace

AnalysisProblem CheckAnalyses(const AnalysisSettings &a, bool primaryName, bool secondaryName)
{
    int16_t analyses = AnalysisWord(a, afAnalyses);
    if (analyses & amDcSweep) {
        if (!primaryName) return {kPrimary.source, msgDcSourceName};
        AnalysisProblem p = checkSweep(a, kPrimary);
        if (!p.field && secondaryName) p = checkSweep(a, kSecondary);
        if (p.field) return p;
    }
    if (analyses & amAcSweep) {
        int16_t points = AnalysisWord(a, afAcPoints);
        if (points < 1 || points > 5000) return {kAcPoints, msgAcPoints};
        float start = AnalysisValue(a, afAcStart), stop = AnalysisValue(a, afAcStop);
        if (!(start > 0)) return {kAcStart, msgAcStart};
        if (!(stop > start)) return {kAcStop, msgAcStop};
    }
    if (analyses & amTransient) {
        float start = AnalysisValue(a, afTranStart), stop = AnalysisValue(a, afTranStop);
        float step = AnalysisValue(a, afTranStep), most = AnalysisValue(a, afTranMaxStep);
        if (!(start >= 0)) return {kTranStart, msgTranStart};
        if (!(stop > start)) return {kTranStop, msgTranStop};
        if (!goodStep(start, stop, step)) return {kTranStep, msgTranStep};
        if (!(most >= step && most <= (double)stop - start)) return {kTranMax, msgTranMaxStep};
    }
    return {0, 0};
}

/* ---------------------------------------------------------------------------
 * Runners
 * ------------------------------------------------------------------------- */

int BLD_AnalogOptionsDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITZIROVOPTINS", BLD_ANALOGOPTIONSDLGPROC);
}

int BLD_AnalogAnalysesDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "LIMITEDANALYSIS", BLD_ANALOGANALYSESDLGPROC);
}

int BLD_ValueWindowDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "VALUEWINDOW", BLD_VALUEWINDOWDLGPROC);
}
