// Analysis settings: the fields of the circuit's analysis record, the default
// operating point and transient, the signal values of generators and sources.
#include "analog/analysis.h"

#include "model/binio.h"
#include "model/devdata.h"
#include "model/devtypes.h"
#include "model/heldnames.h"
#include "model/records.h"

#include <cstring>
#include <strings.h>
#include <utility>

AnalogDialogState AnalogDialogs;

void AnalogResetState()
{
    AnalogDialogs = {};
}

/* ---------------------------------------------------------------------------
 * Record fields
 * ------------------------------------------------------------------------- */

namespace {

constexpr int kSourceField = 16;

} // namespace

int16_t AnalysisWord(const AnalysisSettings &a, AnalysisField field)
{
    return getI16(a.image + field);
}

void SetAnalysisWord(AnalysisSettings &a, AnalysisField field, int16_t value)
{
    putI16(a.image + field, value);
}

float AnalysisValue(const AnalysisSettings &a, AnalysisField field)
{
    return getF32(a.image + field);
}

void SetAnalysisValue(AnalysisSettings &a, AnalysisField field, float value)
{
    putF32(a.image + field, value);
}

std::string AnalysisSource(const AnalysisSettings &a, AnalysisField field)
{
    const char *text = reinterpret_cast<const char *>(a.image + field);
    return std::string(text, strnlen(text, kSourceField - 1));
}

void SetAnalysisSource(AnalysisSettings &a, AnalysisField field, const char *name)
{
    std::memset(a.image + field, 0, kSourceField);
    if (name) std::memcpy(a.image + field, name, strnlen(name, kSourceField - 1));
}

/* ---------------------------------------------------------------------------
 * Default analysis, sweep keyword, sources
 * ------------------------------------------------------------------------- */

void GetDefaultAnalysis(AnalysisSettings *a)
{
    // The lowest frequency of the generators; generators without a positive
    // frequency (exponential waveforms, unset values) do not time anything.
    float f = -1;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (d->type != dtSignalGen || (d->flags & ifDeleted)) continue;
        GetSignalValues(AnalogDialogs.SignalValues, d);
        float value = AnalogDialogs.SignalValues[1];
        if (!(value > 0)) continue;
        if (!(f > 0) || value < f) f = value;
    }
    SetAnalysisWord(*a, afAnalyses, amOperatingPoint | amTransient);
    SetAnalysisValue(*a, afTranStart, 0);
    // Worked out in double and rounded once, so that a step of 25u and a
    // stop of 5m are the singles nearest to them and their cards say so.
    double step = f > 0 ? 0.025 / f : 1e-8;
    SetAnalysisValue(*a, afTranStep, (float)step);
    SetAnalysisValue(*a, afTranMaxStep, (float)step);
    SetAnalysisValue(*a, afTranStop, (float)(200 * step));
}

const char *SweepString(int16_t sweep)
{
    if (sweep & 1) return "DEC";
    if (sweep & 2) return "OCT";
    return "LIN";
}

namespace {

bool isIndependentSource(const ObjListNode *d)
{
    if (TypeHas(d->type, tfIndepSource)) return true;
    return d->lib && (d->lib->analogKind == 26 || d->lib->analogKind == 20);
}

// The first device of the circuit with this designation (any case) that
// the test accepts. Deleted devices, which wait in the list until the
// deletion can no longer be undone, are no part of the circuit.
template <typename Test> ObjListNode *firstNamed(const char *name, Test accepts)
{
    if (!name || !*name) return nullptr;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (!d->s.data || !d->s.desigOffset || (d->flags & ifDeleted)) continue;
        if (accepts(d) && strcasecmp(DeviceString(d->s, d->s.desigOffset), name) == 0) return d;
    }
    return nullptr;
}

bool deviceNamed(const char *name)
{
    return firstNamed(name, [](const ObjListNode *) { return true; }) != nullptr;
}

// A foreign name that a device of the circuit holds, deleted or not (a
// pasted one, say), is held.
void noteNamesHeld()
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->s.data && d->s.desigOffset) NoteNameHeld(DeviceString(d->s, d->s.desigOffset));
}

} // namespace

ObjListNode *ExistingIndependentSource(const char *name)
{
    return firstNamed(name, isIndependentSource);
}

NamedDevices DevicesNamed(const AnalysisSettings &a)
{
    NamedDevices named{};
    const bool swept = AnalysisWord(a, afAnalyses) & amDcSweep;
    if (AnyForeignName()) noteNamesHeld();
    for (int i = 0; i < kDeviceNames; i++) {
        std::string name = AnalysisSource(a, kDeviceNameFields[i]);
        named.device[i] = ExistingIndependentSource(name.c_str());
        if (swept && !named.device[i] && !deviceNamed(name.c_str()) && !IsForeignName(name.c_str()))
            named.absent[i] = name;
    }
    return named;
}

void KeepAnalysesForNewCircuit()
{
    std::vector<std::string> names;
    for (AnalysisField field : kDeviceNameFields) {
        std::string name = AnalysisSource(Trailer.CircuitAnalysis, field);
        if (!name.empty()) names.push_back(name);
    }
    SetForeignNames(std::move(names));
}

bool NamedDevices::keeps(const char *desig) const
{
    for (const std::string &name : absent)
        if (!name.empty() && strcasecmp(name.c_str(), desig) == 0) return true;
    return false;
}

bool FollowNamedDevices(AnalysisSettings &a, const NamedDevices &named)
{
    bool changed = false;
    for (int i = 0; i < kDeviceNames; i++) {
        const ObjListNode *d = named.device[i];
        if (!d || !d->s.data || !d->s.desigOffset) continue;
        const char *now = DeviceString(d->s, d->s.desigOffset);
        if (strcasecmp(AnalysisSource(a, kDeviceNameFields[i]).c_str(), now) == 0) continue;
        SetAnalysisSource(a, kDeviceNameFields[i], now);
        changed = true;
    }
    return changed;
}

/* ---------------------------------------------------------------------------
 * Signal values
 * ------------------------------------------------------------------------- */

namespace {

constexpr int kFirstSignalEntry = 16;

} // namespace

void GetSignalValues(float *values, const ObjListNode *device)
{
    for (int i = 0; i < kSignalValues; i++) {
        const int16_t *w = &device->pins[kFirstSignalEntry + 2 * i];
        uint32_t bits = (uint32_t)(uint16_t)w[0] | (uint32_t)(uint16_t)w[1] << 16;
        std::memcpy(&values[i], &bits, 4);
    }
}

void SaveSignalValues(const float *values, ObjListNode *device)
{
    for (int i = 0; i < kSignalValues; i++) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], 4);
        int16_t *w = &device->pins[kFirstSignalEntry + 2 * i];
        w[0] = (int16_t)(uint16_t)bits;
        w[1] = (int16_t)(uint16_t)(bits >> 16);
    }
}
