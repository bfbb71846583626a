// Multimeters: the dialog that makes a meter a voltmeter or an ammeter with
// its measure mode and resistance, and the readings the meters show from
// the results on show.
#include "plot/meterdlg.h"

#include "analog/netlist.h"
#include "analog/results.h"
#include "dialog/dlgskel.h"
#include "plot/opwin.h"
#include "plot/plotrec.h"
#include "model/devdata.h"
#include "model/engnum.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/nodenum.h"
#include "schematic/select.h"

#include "ftetypes.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kAc = 10573, kDc = 10574, kOp = 10575;
constexpr int kVoltage = 10268, kCurrent = 10269, kResistance = 10536;
constexpr float kVoltmeterOhms = 1e6f, kAmmeterOhms = 0.001f;

bool isVoltage(const dvec *v)
{
    return v && std::strcmp(ft_typenames(v->v_type), "voltage") == 0;
}

// Whether analog results are on show in the plot windows.
bool resultsShown()
{
    return Settings.AnalogWaves && Session.PlotWindowIndex >= 0;
}

/* ---------------------------------------------------------------------------
 * The dialog
 * ------------------------------------------------------------------------- */

void showResistance(HWND dialog, float ohms)
{
    SetDlgItemText(dialog, kResistance, EngText(ohms, 1).c_str());
}

void startMeter(HWND dialog)
{
    Plots.meter = FirstSelectedDevice();
    if (!Plots.meter || Plots.meter->type != dtMultimeter) {
        DisplayMessage(msgNoMultimeter, MB_OK | MB_ICONEXCLAMATION);
        EndDialog(dialog, IDCANCEL);
        return;
    }
    int mode = Plots.meter->pins[mwMode];
    if (resultsShown()) {
        // The meter reads what the results hold; its kind stays as it was
        // made for them.
        int op = AnalysisWindowIndex(0, akOperatingPoint);
        int tran = AnalysisWindowIndex(0, akTransient);
        if (op < 0) {
            EnableWindow(GetDlgItem(dialog, kOp), FALSE);
            if (mode == 0 && tran >= 0) mode = 1;
        }
        if (tran < 0) {
            EnableWindow(GetDlgItem(dialog, kAc), FALSE);
            EnableWindow(GetDlgItem(dialog, kDc), FALSE);
            if ((mode == 1 || mode == 2) && op >= 0) mode = 0;
        }
        for (int id : {kVoltage, kCurrent, kResistance})
            EnableWindow(GetDlgItem(dialog, id), FALSE);
    }
    bool current = Plots.meter->s.zirovPrefix == 'V';
    CheckRadioButton(dialog, kVoltage, kCurrent, current ? kCurrent : kVoltage);
    CheckRadioButton(dialog, kAc, kOp, mode == 1 ? kDc : mode == 2 ? kAc : kOp);
    const char *label = GetDeviceLabel(Plots.meter);
    float ohms = *label ? engToFloat(label) : current ? kAmmeterOhms : kVoltmeterOhms;
    showResistance(dialog, ohms);
    MoveWndToXY(dialog);
    Plots.meterShown = DialogControls(dialog);
}

BOOL meterCommand(HWND dialog, int id, int)
{
    if (id != kVoltage && id != kCurrent) return FALSE;
    showResistance(dialog, id == kCurrent ? kAmmeterOhms : kVoltmeterOhms);
    SendDlgItemMessage(dialog, kResistance, EM_SETSEL, 0, MAKELPARAM(0, -1));
    SetFocus(GetDlgItem(dialog, kResistance));
    return TRUE;
}

bool okMeter(HWND dialog)
{
    float ohms;
    if (!GetEngField(dialog, kResistance, &ohms)) return false;
    if (!(ohms > 0)) {
        DisplayErrorMessage(dialog, nullptr, msgMeterResistance, kResistance);
        return false;
    }
    // A meter without its template (as placed from the library) is made
    // whole whatever it keeps, so its netlist lines exist; a whole one left
    // as shown stays as it was, its label-value as written.
    bool made = Plots.meter->s.zirovOffset != 0 &&
                *DeviceString(Plots.meter->s, Plots.meter->s.zirovOffset);
    if (made && DialogControls(dialog) == Plots.meterShown) return true;
    IndicateChange();
    bool current = IsDlgButtonChecked(dialog, kCurrent) == BST_CHECKED;
    char kind = current ? 'V' : 'R';
    std::memset(Plots.meter->s.desigPrefix, 0, sizeof Plots.meter->s.desigPrefix);
    Plots.meter->s.desigPrefix[0] = kind;
    int mode = IsDlgButtonChecked(dialog, kOp) == BST_CHECKED   ? 0
               : IsDlgButtonChecked(dialog, kAc) == BST_CHECKED ? 2
                                                                : 1;
    std::string resistance = EngText(ohms, 1);
    if (made && kind == Plots.meter->s.zirovPrefix && mode == Plots.meter->pins[mwMode]) {
        SaveDeviceData(Plots.meter, resistance.c_str(), nullptr, nullptr, nullptr, nullptr);
        return true;
    }
    Plots.meter->s.zirovPrefix = kind;
    Plots.meter->pins[mwMode] = (int16_t)mode;
    std::string zirov = LoadText(current ? strAmmeterCard : strVoltmeterCard);
    SaveDeviceData(Plots.meter, resistance.c_str(), nullptr, nullptr, nullptr, zirov.c_str());
    UpdateMultiMeters(Plots.meter, 0);
    return true;
}

constexpr DialogWork kMeter = {nullptr,      0,       startMeter, okMeter, nullptr,
                               meterCommand, nullptr, nullptr};

BOOL BLD_EDITMULTIMETERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return BLDDialogProc(kMeter, dialog, message, wParam, lParam);
}

} // namespace

int BLD_EditMultiMeterDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "MULTIMETERSELECTION", BLD_EDITMULTIMETERDLGPROC);
}

/* ---------------------------------------------------------------------------
 * Readings
 * ------------------------------------------------------------------------- */

std::string MeterReading(const ObjListNode *meter, int index)
{
    char name[40];
    char unit;
    const dvec *reference = nullptr;
    if (meter->s.zirovPrefix == 'V') {
        unit = 'A';
        // The current of the zero-volt source its cards write, by the name
        // the netlist gives it; without a designation the name is
        // "#branch", which no run writes.
        std::snprintf(name, sizeof name, "%.30s#branch", NetlistName(meter).c_str());
    } else {
        unit = 'V';
        std::snprintf(name, sizeof name, "V(%d)", meter->pins[1]);
        if (meter->pins[4] != Sheet.GndNode) {
            char refName[16];
            std::snprintf(refName, sizeof refName, "V(%d)", meter->pins[4]);
            reference = FindPlotVariable(refName, index);
            if (!reference) return "";
            if (!isVoltage(reference)) reference = nullptr;
        }
    }
    const dvec *v = FindPlotVariable(name, index);
    if (!v) return "";
    if (!isVoltage(v)) reference = nullptr;
    double value = 0;
    GetSingleValue(index, v, reference, &value, meter->pins[mwMode] == 2);
    char text[40];
    return floatToEng((float)value, text, unit);
}

void UpdateMultiMeters(ObjListNode *device, int record)
{
    if (!Circuit.ObjListHead) return;
    int op = AnalysisWindowIndex(0, akOperatingPoint);
    int tran = AnalysisWindowIndex(0, akTransient);
    // Results of another state of the circuit give no reading: their node
    // numbers and designations need not be those of the sheet now.
    bool current = AnalogResultsCurrent();
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (d->type != dtMultimeter || (device && d != device)) continue;
        if (record) d->pins[mwResultKind] = d->s.zirovPrefix;
        int mode = d->pins[mwMode];
        int source = mode == 1 || mode == 2 ? tran : op;
        // A meter whose kind changed after the run reads nothing until the
        // next run.
        std::string reading;
        if (current && source >= 0 && d->s.zirovPrefix == d->pins[mwResultKind])
            reading = MeterReading(d, source);
        reading.resize(8, ' ');
        bool changed = false;
        for (int i = 0; i < 8; i++) {
            auto c = (int16_t)(unsigned char)reading[i];
            changed |= d->pins[mwReading + i] != c;
            d->pins[mwReading + i] = c;
        }
        // The meter given is drawn whatever it reads (its mode may have
        // changed); the others only when their reading did, so that a
        // refresh after each change of the circuit draws nothing anew.
        if (device || changed) DrawDeviceInWindow(d, 0);
    }
}

void MetersAfterAChange()
{
    // The circuit is not yet as the edit leaves it (its old parts may be
    // freed already): nothing is worked out from it here.
    RecheckAnalogResults();
    if (Plots.editPending) return;
    HWND frame = ModelFrameWindow();
    Plots.editPending = frame && PostMessage(frame, kCircuitEdited, 0, 0);
}
