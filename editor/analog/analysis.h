// Analysis settings: the fields of the circuit's analysis record, the default
// operating point and transient, the signal values of generators and sources.
#pragma once

#include "model/shared.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ObjListNode;
struct GeneratorPage;

/* ---------------------------------------------------------------------------
 * The analysis record (CircuitAnalysis, model/shared.h), field by field
 * ------------------------------------------------------------------------- */

// The fields' offsets (AnalysisField) are declared with the record.

// AnalysisMask: the analyses selected for the netlist.
enum : int16_t { amOperatingPoint = 1, amDcSweep = 4, amAcSweep = 8, amTransient = 16 };
// Bits of the flags field.
enum : int16_t { anProbeCard = 1, anUseInitialConditions = 2 };

int16_t AnalysisWord(const AnalysisSettings &a, AnalysisField field);
void SetAnalysisWord(AnalysisSettings &a, AnalysisField field, int16_t value);
float AnalysisValue(const AnalysisSettings &a, AnalysisField field);
void SetAnalysisValue(AnalysisSettings &a, AnalysisField field, float value);
// A source name field: the text up to its terminator, at most 15 characters.
std::string AnalysisSource(const AnalysisSettings &a, AnalysisField field);
// Stores at most 15 characters and the terminator; the rest of the field is
// cleared.
void SetAnalysisSource(AnalysisSettings &a, AnalysisField field, const char *name);

// The fields that name a device of the circuit by its designation: the
// sources of the two DC sweeps.
constexpr AnalysisField kDeviceNameFields[] = {afDcSource1, afDcSource2};
constexpr int kDeviceNames = sizeof kDeviceNameFields / sizeof kDeviceNameFields[0];

// The devices the fields of kDeviceNameFields name, in that order (null for
// a field that names no independent source of the circuit). Taken before
// designations are changed and handed to FollowNamedDevices after, an
// analysis goes on naming the device it named. While the DC sweep is
// selected, a field that names no device of the circuit (its source
// deleted, or renamed by hand; not a name no device of the circuit has
// held, which a new circuit's kept analyses bring) keeps that name in
// absent, and the numbering
// gives it to no device: the sweep is not moved to another source, but told
// of as naming none (and a deletion still undoable gives it its own back).
struct NamedDevices {
    const ObjListNode *device[kDeviceNames];
    std::string absent[kDeviceNames];
    // Whether a designation (any case) is one a field keeps.
    bool keeps(const char *desig) const;
};
NamedDevices DevicesNamed(const AnalysisSettings &a);
// A new circuit keeps the analyses of the circuit before it: the device
// names they hold are foreign to it (model/heldnames.h), and the
// numbering keeps them free for no one until a device of it holds them.
void KeepAnalysesForNewCircuit();
// Gives each field whose device now has another designation (compared
// without regard to case) that designation; whether any field changed.
bool FollowNamedDevices(AnalysisSettings &a, const NamedDevices &named);

// Fills the analyses and the four transient fields with the default operating
// point and transient, timed from the slowest signal generator.
void GetDefaultAnalysis(AnalysisSettings *a);
// The AC sweep keyword of a sweep value: "DEC", "OCT" or "LIN".
const char *SweepString(int16_t sweep);
// The independent source of the circuit with this designation (any case), or
// null; null or empty names give null. A deleted device is no source of the
// circuit, though it waits in the list for an undo.
ObjListNode *ExistingIndependentSource(const char *name);

/* ---------------------------------------------------------------------------
 * Signal values of a signal generator
 * ------------------------------------------------------------------------- */

constexpr int kSignalValues = 20;

/* ---------------------------------------------------------------------------
 * The analog dialogs' state
 * ------------------------------------------------------------------------- */

// What the reading of a card found beyond the rows' values: the word each
// row took (by row), the rows as the reading left them, and the words no
// row knows, in order.
struct CardWords {
    std::vector<std::string> taken;
    std::vector<std::string> rowsRead;
    std::vector<std::string> unknown;
};

struct AnalogDialogState {
    // The generator dialog's values: index 0 the AC magnitude (0: no AC
    // source), 1 the frequency, 2..19 the waveform's parameters.
    float SignalValues[kSignalValues]{};
    // What the readouts of results show: 0 the operating point, 1 the DC
    // value (mean) and 2 the AC RMS value of the transient results.
    int16_t fOpDisplayValue = 0;
    // The model dialogs: the device's netlist prefix letter, upper-cased (0
    // after the editor saved a changed model: the selection list is then
    // filled again); the model chosen in the list, without its prefix letter;
    // 'N', 'P' or 0 for the kinds without polarity; the line before the model
    // in the library, as it was found.
    char ModelPrefix = 0;
    char SelectedModel[16]{};
    char ModelPolarity = 0;
    std::string ModelDescription;
    // The parameter list: set when a row was changed by the user since the
    // editor opened; the names of the flag rows of the list shown, each
    // followed by a blank.
    int ModelEdited = 0;
    std::string FlagWords;
    // What the card of the model being edited held beyond its rows' values.
    CardWords cardRead;
    // The controls of the analyses dialog as it was filled, and its number
    // fields' texts then: a field still showing its text keeps the value the
    // record holds, whatever its text reads as.
    std::string analysesShown;
    std::vector<std::pair<int, std::string>> valuesShown;

    // The signal generator's editing: the generator being edited, for all
    // pages (null outside EditSignalGen), and the page being shown.
    ObjListNode *currentGen = nullptr;
    const GeneratorPage *openPage = nullptr;
    // The user changed something in a dialog of this editing: OK without
    // any change leaves the generator, and the circuit's change count, as
    // they were.
    bool edited = false;
    // The controls of the open page as it was filled, and whether it opened
    // on the defaults of another waveform; whether its OK found a change.
    std::string pageShown;
    bool pageFresh = false, pageChanged = false;
    // The controls of the waveform selection as it was filled.
    std::string selectionShown;
    // The AC source the user confirmed in the selection during this editing:
    // a change of waveform starts the generator again from its kept copy,
    // and takes this magnitude and phase with it rather than the kept ones.
    bool acTaken = false;
    float acTakenMagnitude = 0;
    int16_t acTakenPhase = 0;
};
extern AnalogDialogState AnalogDialogs;
// Every record of the analog front end to its start values, as the program
// has it before start-up. The hook table has its own reset (AnalogResetShell).
void AnalogResetState();

// The generator keeps its values as 32-bit floats in pin entries 16 to 55,
// two 16-bit entries each, low word first.
void GetSignalValues(float *values, const ObjListNode *device);
void SaveSignalValues(const float *values, ObjListNode *device);
