// Signal generator dialogs: the waveform selection, the five waveform pages
// and the editing of the selected generator, which writes its netlist
// template from the page's values.
#include "analog/gendlg.h"

#include "analog/analysis.h"
#include "dialog/dlgskel.h"
#include "model/devdata.h"
#include "model/engnum.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/state.h"
#include "schematic/select.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <iterator>

namespace {

/* ---------------------------------------------------------------------------
 * The pages
 * ------------------------------------------------------------------------- */

// How a field shows its value: plain, seconds, the output unit, hertz.
enum Display : char { dPlain = 0, dSeconds = 'S', dUnit = 'U', dHertz = 'H' };

struct PageField {
    int index; // signal value
    int id;    // edit control
    char display;
    float value; // default
};

} // namespace

struct GeneratorPage {
    int kind;
    const char *dialog;
    const char *label; // what the symbol's label reads for the waveform
    int templateId;
    PageField fields[16];
    int fieldCount;
    int order[7]; // the values the template takes, in order
    int orderCount;
};

namespace {

using Page = GeneratorPage;

constexpr int kVolts = 10268, kAmps = 10269;
constexpr int kWave = 10507;
constexpr int kPeriodField = 10254;

// The value fields of the waveform pages, named by their labels.
enum : int {
    kPulseField = 10251,     // "Pulse Amplitude"
    kInitialField = 10252,   // "Initial Amplitude"
    kDelayField = 10253,     // "Start Delay", "Delay To Start"
    kRiseField = 10255,      // "Rise Time"
    kFallField = 10256,      // "Fall Time"
    kWidthField = 10257,     // "Pulse Width"
    kOffsetField = 10258,    // "DC Offset"
    kFrequencyField = 10259, // "Frequency"
    kDampingField = 10260,   // "Damping Factor"
    kPeakField = 10261,      // "Peak Amplitude"
    kCarrierField = 10262,   // "Carrier Frequency"
    kRiseDelayField = 10264, // "Rise Time Delay"
    kRiseTauField = 10265,   // "Rise Time Constant"
    kFallDelayField = 10266, // "Fall Time Delay"
    kFallTauField = 10267,   // "Fall Time Constant"
    kSignalField = 10279,    // "Signal Frequency"
    kIndexField = 10510,     // "Modulation Index"
};

// Point k (1..8) of the piece-wise page: time field 10280 (k = 1) or
// 10280 + k, amplitude field 10281 (k = 1) or 10287 + k.
constexpr int kFirstTimeField = 10280, kFirstAmplitudeField = 10281, kAmplitudeFields = 10287;
constexpr int pointTimeField(int point)
{
    return point == 1 ? kFirstTimeField : kFirstTimeField + point;
}
constexpr int pointAmplitudeField(int point)
{
    return point == 1 ? kFirstAmplitudeField : kAmplitudeFields + point;
}

const Page kSine = {skSine,
                    "EDITSINEWAVEDATA",
                    "sine",
                    strSinTemplate,
                    {{2, kOffsetField, dUnit, 0},
                     {3, kPeakField, dUnit, 1},
                     {4, kDelayField, dSeconds, 0},
                     {1, kFrequencyField, dHertz, 1000},
                     {5, kDampingField, dPlain, 0}},
                    5,
                    {2, 3, 1, 4, 5},
                    5};
const Page kFM = {skFM,
                  "EDITFMSIGNALDATA",
                  "FM",
                  strSffmTemplate,
                  {{2, kOffsetField, dUnit, 0},
                   {3, kPeakField, dUnit, 1},
                   {1, kCarrierField, dHertz, 10000},
                   {4, kIndexField, dPlain, 5},
                   {5, kSignalField, dHertz, 1000}},
                  5,
                  {2, 3, 1, 4, 5},
                  5};
const Page kPulse = {skPulse,
                     "EDITPULSEDATA",
                     "pulse",
                     strPulseTemplate,
                     {{2, kInitialField, dUnit, 0},
                      {3, kPulseField, dUnit, 5},
                      {4, kDelayField, dSeconds, 0},
                      {5, kRiseField, dSeconds, 1e-7f},
                      {6, kFallField, dSeconds, 1e-7f},
                      {7, kWidthField, dSeconds, 3e-7f},
                      {8, kPeriodField, dSeconds, 1e-6f}},
                     7,
                     {2, 3, 4, 5, 6, 7, 8},
                     7};
const Page kExponential = {skExponential,
                           "EDITEXPONENTIALDATA",
                           "exp",
                           strExpTemplate,
                           {{2, kInitialField, dUnit, 0},
                            {3, kPulseField, dUnit, 5},
                            {4, kRiseDelayField, dSeconds, 1e-6f},
                            {5, kRiseTauField, dPlain, 7e-7f},
                            {6, kFallDelayField, dSeconds, 2e-6f},
                            {7, kFallTauField, dPlain, 3e-7f}},
                           6,
                           {2, 3, 4, 5, 6, 7},
                           6};
// Point k (1..8): time in value 2k, amplitude in 2k + 1.
const Page kPieceWise = {skPieceWise,
                         "EDITPIECEWISEDATA",
                         "pwl",
                         strPwlTemplate,
                         {{2, pointTimeField(1), dSeconds, 0},
                          {3, pointAmplitudeField(1), dUnit, 0},
                          {4, pointTimeField(2), dSeconds, 1e-6f},
                          {5, pointAmplitudeField(2), dUnit, 0},
                          {6, pointTimeField(3), dSeconds, 2e-6f},
                          {7, pointAmplitudeField(3), dUnit, 1},
                          {8, pointTimeField(4), dSeconds, 3e-6f},
                          {9, pointAmplitudeField(4), dUnit, 2},
                          {10, pointTimeField(5), dSeconds, 4e-6f},
                          {11, pointAmplitudeField(5), dUnit, -0.5f},
                          {12, pointTimeField(6), dSeconds, 5e-6f},
                          {13, pointAmplitudeField(6), dUnit, 0.5f},
                          {14, pointTimeField(7), dSeconds, 6e-6f},
                          {15, pointAmplitudeField(7), dUnit, 0},
                          {16, pointTimeField(8), dSeconds, 7e-6f},
                          {17, pointAmplitudeField(8), dUnit, 0}},
                         16,
                         {},
                         0};

const Page *const kPages[] = {&kPulse, &kSine, &kFM, &kExponential, &kPieceWise};

const Page *pageOf(int kind)
{
    for (const Page *p : kPages)
        if (p->kind == kind) return p;
    return nullptr;
}

// The waveform buttons of the selection.
enum : int {
    kSineButton = 10270,
    kFMButton = 10271,
    kPulseButton = 10272,
    kPieceWiseButton = 10273,
    kExponentialButton = 10276,
};
struct WaveButton {
    int id;
    int kind;
};
const WaveButton kWaveButtons[] = {
    {kSineButton, skSine},
    {kFMButton, skFM},
    {kPulseButton, skPulse},
    {kPieceWiseButton, skPieceWise},
    {kExponentialButton, skExponential},
};

constexpr int kAcSource = 10411, kAcMagnitude = 10412, kAcPhase = 10413;

std::string compact(float value)
{
    return EngText(value, 2);
}

} // namespace

/* ---------------------------------------------------------------------------
 * The rules of the pages
 * ------------------------------------------------------------------------- */

void LoadSignalDefaults(int kind, float *values)
{
    std::fill(values, values + kSignalValues, 0.0f);
    if (const Page *page = pageOf(kind))
        for (int i = 0; i < page->fieldCount; i++)
            values[page->fields[i].index] = page->fields[i].value;
}

std::string SignalTemplate(int kind, const float *values, int points)
{
    const Page *page = pageOf(kind);
    if (!page) return "";
    if (kind == skPieceWise) {
        std::string text = LoadText(strPwlTemplate);
        for (int k = 1; k <= points; k++)
            text += compact(values[2 * k]) + " " + compact(values[2 * k + 1]) + " ";
        if (!text.empty() && text.back() == ' ') text.back() = ')';
        return text;
    }
    std::string texts[7];
    for (int i = 0; i < page->orderCount; i++)
        texts[i] = compact(values[page->order[i]]);
    return FillTemplate(LoadText(page->templateId), texts, page->orderCount);
}

namespace {

// Where the AC part of a template starts: the first character that is no
// letter or digit followed by "AC" (any case) and a blank; npos for none.
size_t acPartAt(const std::string &text)
{
    for (size_t i = 0; i + 3 < text.size(); i++)
        if (!std::isalnum((unsigned char)text[i]) &&
            std::toupper((unsigned char)text[i + 1]) == 'A' &&
            std::toupper((unsigned char)text[i + 2]) == 'C' && text[i + 3] == ' ')
            return i;
    return std::string::npos;
}

} // namespace

bool AcPart(const std::string &text, float *magnitude, int *phase)
{
    *magnitude = 0;
    *phase = 0;
    size_t at = acPartAt(text);
    if (at == std::string::npos) return false;
    char number[32] = "";
    int degrees = 0;
    int read = std::sscanf(text.c_str() + at + 4, "%31s %d", number, &degrees);
    if (read >= 1) *magnitude = engToFloat(number);
    if (read == 2) *phase = degrees;
    return *magnitude != 0;
}

std::string WithAcSource(const std::string &text, float magnitude, int phase)
{
    std::string out = text;
    size_t at = acPartAt(out);
    if (at != std::string::npos) out.erase(std::isspace((unsigned char)out[at]) ? at : at + 1);
    // The AC part follows after one blank, however the cut left the end.
    while (!out.empty() && std::isspace((unsigned char)out.back()))
        out.pop_back();
    if (magnitude != 0) out += " AC " + compact(magnitude) + " " + std::to_string(phase);
    return out;
}

void PulseShape(const float *values, int16_t *rise, int16_t *fall)
{
    double up = values[5], width = values[7], down = values[6];
    double total = up + width + down;
    if (!(total > 0) || !std::isfinite(total)) {
        // Nothing to divide by: the symbol shows a square pulse.
        *rise = -10;
        *fall = 10;
        return;
    }
    auto twentieths = [total](double part) {
        return (int)std::trunc(std::clamp(part / total * 20, -100.0, 100.0));
    };
    int r = std::clamp(twentieths(up) - 10, -10, 10);
    int f = std::max(std::min(10 - twentieths(down), 10), r);
    *rise = (int16_t)r;
    *fall = (int16_t)f;
}

int PieceWisePoints(const float *values, int *badPoint, float *largest)
{
    *largest = 0;
    for (int k = 1; k <= 8; k++) {
        float t = values[2 * k];
        if (t < 0 || (k > 1 && t < values[2 * k - 2])) {
            if (t > 0) {
                *badPoint = k;
                return -1;
            }
            return k - 1;
        }
        *largest = std::max(*largest, t);
    }
    return 8;
}

/* ---------------------------------------------------------------------------
 * Fields and the output unit
 * ------------------------------------------------------------------------- */

namespace {

void SetSignalValue(HWND dialog, int id, int index, int mode, const char *suffix)
{
    SetAnalysisValue(dialog, id, AnalogDialogs.SignalValues[index], (char)mode, suffix);
}

// Reads a field into signal value index; false, with the field's error
// shown, when its text is no number or its number does not fit a value.
bool GetSignalGenValue(HWND dialog, int id, int index)
{
    float value;
    if (!GetEngField(dialog, id, &value)) return false;
    AnalogDialogs.SignalValues[index] = value;
    return true;
}

char GetSignalGenUnits(HWND dialog)
{
    char unit = (char)AnalogDialogs.currentGen->pins[seUnit];
    // A generator whose output word was never set reads its output from its
    // netlist prefix, so that OK does not turn a voltage source into a
    // current source.
    if (unit != 'V' && unit != 'A')
        unit =
            std::toupper((unsigned char)AnalogDialogs.currentGen->s.zirovPrefix) == 'I' ? 'A' : 'V';
    CheckRadioButton(dialog, kVolts, kAmps, unit == 'V' ? kVolts : kAmps);
    CenterWindow(dialog);
    return unit;
}

void SetSignalGenOutput(HWND dialog)
{
    bool volts = IsDlgButtonChecked(dialog, kVolts) == BST_CHECKED;
    AnalogDialogs.currentGen->pins[seUnit] = volts ? 'V' : 'A';
    std::memset(AnalogDialogs.currentGen->s.desigPrefix, 0,
                sizeof AnalogDialogs.currentGen->s.desigPrefix);
    AnalogDialogs.currentGen->s.desigPrefix[0] = volts ? 'V' : 'I';
    AnalogDialogs.currentGen->s.zirovPrefix = volts ? 'V' : 'I';
}

void showPage(HWND dialog, const Page &page)
{
    // Another waveform starts from its defaults; the AC source is no part of
    // the waveform and stays as the generator has it.
    if (AnalogDialogs.currentGen->pins[seKind] != page.kind) {
        float acMagnitude = AnalogDialogs.SignalValues[0];
        LoadSignalDefaults(page.kind, AnalogDialogs.SignalValues);
        AnalogDialogs.SignalValues[0] = acMagnitude;
    }
    char unit = GetSignalGenUnits(dialog);
    for (int i = 0; i < page.fieldCount; i++) {
        const PageField &f = page.fields[i];
        switch (f.display) {
        case dUnit: SetSignalValue(dialog, f.id, f.index, unit, nullptr); break;
        case dHertz: SetSignalValue(dialog, f.id, f.index, 0, "Hz"); break;
        default: SetSignalValue(dialog, f.id, f.index, f.display, nullptr); break;
        }
    }
}

// Reads every field; false, with the problem shown on its field, when the
// values cannot make the waveform.
bool readPage(HWND dialog, const Page &page)
{
    for (int i = 0; i < page.fieldCount; i++)
        if (!GetSignalGenValue(dialog, page.fields[i].id, page.fields[i].index)) return false;
    if (page.kind == skPulse && !(AnalogDialogs.SignalValues[8] > 0)) {
        // The frequency is 1 / period: a period of 0 or less makes none.
        DisplayErrorMessage(dialog, nullptr, msgPeriodPositive, kPeriodField);
        return false;
    }
    int bad;
    float largest;
    if (page.kind == skPieceWise &&
        PieceWisePoints(AnalogDialogs.SignalValues, &bad, &largest) < 0) {
        DisplayErrorMessage(dialog, nullptr, msgPointTimes, pointTimeField(bad));
        return false;
    }
    return true;
}

// The label the symbol shows for the page's waveform: a label that names
// another waveform (as the library's "sine" does) follows the new one; a
// label of the user's own stays. Null when the label stays as it is.
const char *waveformLabel(const Page &page)
{
    const char *label =
        AnalogDialogs.currentGen->s.labelOffset
            ? DeviceString(AnalogDialogs.currentGen->s, AnalogDialogs.currentGen->s.labelOffset)
            : "";
    if (std::strcmp(label, page.label) == 0) return nullptr;
    for (const Page *p : kPages)
        if (strcasecmp(label, p->label) == 0) return page.label;
    return nullptr;
}

// Stores the page's waveform in the generator (after its OK was accepted).
void applyPage(HWND dialog, const Page &page)
{
    const char *label = waveformLabel(page);
    AnalogDialogs.currentGen->pins[seKind] = (int16_t)page.kind;
    SetSignalGenOutput(dialog);
    int points = 8;
    if (page.kind == skPulse) {
        AnalogDialogs.SignalValues[1] = 1 / AnalogDialogs.SignalValues[8];
        PulseShape(AnalogDialogs.SignalValues, &AnalogDialogs.currentGen->pins[seRiseShape],
                   &AnalogDialogs.currentGen->pins[seFallShape]);
    } else if (page.kind == skPieceWise) {
        int bad;
        float largest;
        points = PieceWisePoints(AnalogDialogs.SignalValues, &bad, &largest);
        AnalogDialogs.currentGen->pins[sePwlCount] = (int16_t)(points + 1);
        for (int i = 2 * points + 2; i <= 17; i++)
            AnalogDialogs.SignalValues[i] = 0;
        // A waveform whose times are all 0 has no period to take a
        // frequency from.
        AnalogDialogs.SignalValues[1] = largest > 0 ? 1 / largest : 0;
    }
    SaveSignalValues(AnalogDialogs.SignalValues, AnalogDialogs.currentGen);
    std::string text = SignalTemplate(page.kind, AnalogDialogs.SignalValues, points);
    SaveDeviceData(AnalogDialogs.currentGen, label, nullptr, nullptr, nullptr, text.c_str());
    // The old label's text goes from the sheet with the whole picture.
    if (label) RepaintCircuit();
}

// "Netlist...": the device data dialog edits the generator in place. What
// it changes is part of this editing: counted at the editing's final OK,
// taken back by its Cancel (EditSignalGen keeps the data it started with).
int runNetlist(HWND owner, UINT message, UINT id, UINT lo, UINT hi)
{
    const int32_t changes = Circuit.Changes;
    int code = RunDeviceDataDialog(owner, message, id, lo, hi);
    if (Circuit.Changes != changes) {
        AnalogDialogs.edited = true;
        Circuit.Changes = changes;
        if (changes == 0) UpdateCircuitTitle();
    }
    return code;
}

const SubDialog kNetlistButton = {idAnalogNetlist, runNetlist};

void startPage(HWND dialog)
{
    AnalogDialogs.pageFresh =
        AnalogDialogs.currentGen->pins[seKind] != AnalogDialogs.openPage->kind;
    showPage(dialog, *AnalogDialogs.openPage);
    AnalogDialogs.pageShown = DialogControls(dialog);
}

bool acceptPage(HWND dialog)
{
    AnalogDialogs.pageChanged =
        AnalogDialogs.pageFresh || DialogControls(dialog) != AnalogDialogs.pageShown;
    return readPage(dialog, *AnalogDialogs.openPage);
}

// A page left as it was shown writes nothing: its template is not made
// anew from the numbers it shows.
void applyOpenPage(HWND dialog)
{
    if (!AnalogDialogs.pageChanged) return;
    AnalogDialogs.edited = true;
    applyPage(dialog, *AnalogDialogs.openPage);
}

BOOL pageCommand(HWND dialog, int id, int)
{
    if (id != kWave) return FALSE;
    if (BLD_EditSignalGeneratoDlgFunc(dialog, 0, 0, 0, 0) == 0) EndDialog(dialog, 0);
    return TRUE;
}

// Every page works alike; "Netlist..." opens the device data dialog.
constexpr DialogWork kPage = {&kNetlistButton, 1,           startPage, acceptPage,
                              applyOpenPage,   pageCommand, nullptr,   nullptr};

BOOL pageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return BLDDialogProc(kPage, dialog, message, wParam, lParam);
}

int runPage(HWND owner, const Page &page, DLGPROC proc)
{
    // A page edits the generator of EditSignalGen and no other.
    if (!AnalogDialogs.currentGen) return IDCANCEL;
    const Page *outer = AnalogDialogs.openPage;
    AnalogDialogs.openPage = &page;
    int result = BLDRunDialog(owner, page.dialog, proc);
    AnalogDialogs.openPage = outer;
    return result;
}

/* ---------------------------------------------------------------------------
 * The waveform selection
 * ------------------------------------------------------------------------- */

void showSelection(HWND dialog)
{
    float values[kSignalValues];
    GetSignalValues(values, AnalogDialogs.currentGen);
    if (values[0] != 0) {
        CheckDlgButton(dialog, kAcSource, BST_CHECKED);
        SetAnalysisValue(dialog, kAcMagnitude, values[0],
                         (char)AnalogDialogs.currentGen->pins[seUnit], nullptr);
        SetDlgItemInt(dialog, kAcPhase, (UINT)(uint16_t)AnalogDialogs.currentGen->pins[sePhase],
                      FALSE);
    }
    CenterWindow(dialog);
    AnalogDialogs.selectionShown = DialogControls(dialog);
}

// Takes the AC settings of the selection (its OK, or a waveform button):
// false, with the problem shown on its field, when they cannot be taken.
// The change is counted only when the whole editing ends with OK, so a
// later Cancel leaves the circuit as unchanged as it finds it.
bool okSelection(HWND dialog)
{
    if (DialogControls(dialog) == AnalogDialogs.selectionShown) return true;
    // Each refusal says what is wrong with what was typed. An empty phase is
    // 0; text that is no whole number of degrees (1.5, 90deg), and a whole
    // number outside the range however large or negative, are refused.
    long phase = 0;
    bool whole = ReadWholeField(dialog, kAcPhase, &phase) != engNoNumber;
    bool source = IsDlgButtonChecked(dialog, kAcSource) == BST_CHECKED;
    if (source && (!whole || phase < 0 || phase > 360)) {
        DisplayErrorMessage(dialog, nullptr, whole ? msgAcPhase : msgAcPhaseWhole, kAcPhase);
        return false;
    }
    // The magnitude's text must be a number that fits a value (its own
    // refusals), and one other than 0 (an empty field reads 0): a magnitude
    // of 0 makes no AC source, and the box ticked asks for one.
    float magnitude = 0;
    if (source && !GetEngField(dialog, kAcMagnitude, &magnitude)) return false;
    if (source && magnitude == 0) {
        DisplayErrorMessage(dialog, nullptr, msgAcMagnitude, kAcMagnitude);
        return false;
    }
    AnalogDialogs.edited = true;
    GetSignalValues(AnalogDialogs.SignalValues, AnalogDialogs.currentGen);
    AnalogDialogs.SignalValues[0] = magnitude;
    SaveSignalValues(AnalogDialogs.SignalValues, AnalogDialogs.currentGen);
    AnalogDialogs.currentGen->pins[sePhase] = source ? (int16_t)phase : 0;
    AnalogDialogs.acTaken = true;
    AnalogDialogs.acTakenMagnitude = magnitude;
    AnalogDialogs.acTakenPhase = AnalogDialogs.currentGen->pins[sePhase];
    AnalogDialogs.selectionShown = DialogControls(dialog);
    return true;
}

// A waveform button takes the AC settings as OK does, then: the waveform of
// the page the selection was opened from (the generator's own without one)
// ends the selection with 1, another kind is stored and ends it with 0.
BOOL waveButton(HWND dialog, int id, int)
{
    for (const WaveButton &b : kWaveButtons) {
        if (b.id != id) continue;
        if (!okSelection(dialog)) return TRUE;
        int shown = AnalogDialogs.openPage ? AnalogDialogs.openPage->kind
                                           : AnalogDialogs.currentGen->pins[seKind];
        if (shown == b.kind) {
            EndDialog(dialog, IDOK);
        } else {
            AnalogDialogs.currentGen->pins[seKind] = (int16_t)b.kind;
            EndDialog(dialog, 0);
        }
        return TRUE;
    }
    return FALSE;
}

constexpr DialogWork kSelection = {nullptr, 0,          showSelection, okSelection,
                                   nullptr, waveButton, nullptr,       nullptr};

BOOL BLD_EDITSIGNALGENERATODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return BLDDialogProc(kSelection, dialog, message, wParam, lParam);
}

// The page procedures, one per waveform; they share one default handler.
BOOL BLD_SINEWAVEDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return pageProc(d, m, w, l);
}
BOOL BLD_FMSINEDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return pageProc(d, m, w, l);
}
BOOL BLD_PULSETRIANGLESAWTODLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return pageProc(d, m, w, l);
}
BOOL BLD_EXPONENTDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return pageProc(d, m, w, l);
}
BOOL BLD_PIECEWISEDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return pageProc(d, m, w, l);
}

} // namespace

/* ---------------------------------------------------------------------------
 * Runners
 * ------------------------------------------------------------------------- */

int BLD_EditSignalGeneratoDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    // From the menu, outside the editing of a generator: the whole editing,
    // so the selection never works on a generator that is not being edited.
    if (!AnalogDialogs.currentGen) {
        EditSignalGen();
        return IDOK;
    }
    return BLDRunDialog(owner, "EDITSIGNALGEN", BLD_EDITSIGNALGENERATODLGPROC);
}

int BLD_SineWaveDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return runPage(owner, kSine, BLD_SINEWAVEDLGPROC);
}
int BLD_FMSineDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return runPage(owner, kFM, BLD_FMSINEDLGPROC);
}
int BLD_PulseTriangleSawtoDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return runPage(owner, kPulse, BLD_PULSETRIANGLESAWTODLGPROC);
}
int BLD_ExponentDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return runPage(owner, kExponential, BLD_EXPONENTDLGPROC);
}
int BLD_PieceWiseDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return runPage(owner, kPieceWise, BLD_PIECEWISEDLGPROC);
}

/* ---------------------------------------------------------------------------
 * Editing a generator
 * ------------------------------------------------------------------------- */

namespace {

// The generator's AC source as its template has it, the one the netlist
// gets: the magnitude (value 0; 0 for none) and the phase the dialogs show
// and write. A new generator keeps a magnitude without an AC part in its
// template, which is no AC source. An AC source confirmed earlier in this
// editing stands in for the template's.
void acSourceFromTemplate(ObjListNode *gen)
{
    float values[kSignalValues];
    GetSignalValues(values, gen);
    const char *zirov = gen->s.zirovOffset ? DeviceString(gen->s, gen->s.zirovOffset) : "";
    float magnitude = 0;
    int phase = 0;
    AcPart(zirov, &magnitude, &phase);
    if (AnalogDialogs.acTaken) {
        magnitude = AnalogDialogs.acTakenMagnitude;
        phase = AnalogDialogs.acTakenPhase;
    }
    values[0] = magnitude;
    SaveSignalValues(values, gen);
    gen->pins[sePhase] = (int16_t)phase;
}

// The page of a waveform kind; the selection (its end code taken as 0,
// but Cancel kept) for a generator without one.
int runKind(HWND owner, int kind)
{
    static int (*const kRunners[])(HWND, UINT, UINT, UINT, UINT) = {
        BLD_PulseTriangleSawtoDlgFunc, BLD_SineWaveDlgFunc,  BLD_FMSineDlgFunc,
        BLD_ExponentDlgFunc,           BLD_PieceWiseDlgFunc,
    };
    if (kind >= skPulse && kind <= skPieceWise) return kRunners[kind - 1](owner, 0, 0, 0, 0);
    int code = BLD_EditSignalGeneratoDlgFunc(owner, 0, 0, 0, 0);
    return code == IDCANCEL || code == -1 ? code : 0;
}

} // namespace

void EditSignalGen()
{
    ObjListNode *gen = FirstSelectedDevice();
    if (!gen || gen->type != dtSignalGen) {
        DisplayMessage(msgNoSignalGen, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    HWND owner = ModelFrameWindow();
    int16_t kept[kPins];
    std::memcpy(kept, gen->pins, sizeof kept);
    // The device data "Netlist..." may edit: strings, flags, prefixes.
    ObjListNode keptData{};
    CopyListDeviceData(&keptData, gen);
    const int16_t keptFlags = gen->flags;
    AnalogDialogs.currentGen = gen;
    AnalogDialogs.edited = false;
    AnalogDialogs.acTaken = false;
    for (;;) {
        int kind = gen->pins[seKind];
        std::memcpy(gen->pins, kept, sizeof kept);
        acSourceFromTemplate(gen);
        GetSignalValues(AnalogDialogs.SignalValues, gen);
        int code = runKind(owner, kind);
        if (code != -1 && (code == 0 || gen->pins[seKind] != kind)) continue;
        if (code != IDOK || !AnalogDialogs.edited) {
            // Cancel, a page that could not be made, or OK without a change:
            // the generator as it was.
            std::memcpy(gen->pins, kept, sizeof kept);
            if (AnalogDialogs.edited) {
                CopyListDeviceData(gen, &keptData);
                gen->flags = keptFlags;
                RepaintCircuit();
            }
            break;
        }
        IndicateChange();
        const char *zirov = DeviceString(gen->s, gen->s.zirovOffset);
        std::string text = WithAcSource(zirov, AnalogDialogs.SignalValues[0], gen->pins[sePhase]);
        SaveDeviceData(gen, nullptr, nullptr, nullptr, nullptr, text.c_str());
        DrawDeviceInWindow(gen, 0);
        break;
    }
    std::free(keptData.s.data);
    AnalogDialogs.currentGen = nullptr;
}
