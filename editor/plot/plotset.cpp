// Plot settings dialog: the X vector of a plot window, how its X and Y values
// are shown, linear or logarithmic axes, the grid and bold traces.
#include "plot/plotset.h"

#include "dialog/dlgskel.h"
#include "plot/plotdraw.h"
#include "plot/plotrec.h"
#include "plot/plotscale.h"
#include "plot/rawread.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns the settings dialog's radio buttons, check boxes and X vector list into the flag words of
// a plot window's record, and the record back into button states when the dialog opens.
// BLD_AnalogSettingsDlgFunc notes the current window in Plots.settingsIndex and runs the dialog;
// startSettings fills the controls, and okSettings stores what they say. The two tables of axis
// modes serve both directions. After OK the window is laid out again and redrawn, because new
// modes or a new X vector change the ranges.
constexpr int32_t kDecibelsYBit = KindInFlags(akDecibelsY);
constexpr int32_t kKeptLowBits = vmTooSmall | vmLineXa | vmLineXb | vmLineYa | vmLineYb;

PlotWindow *settingsWindow()
{
    // Outside a run of the dialog settingsIndex is -1, so callers get null then, as they do once
    // the window has been destroyed.
    if (Plots.settingsIndex < 0 || Plots.settingsIndex >= kPlotWindows ||
        !Plots.WindowList[Plots.settingsIndex].window)
        return nullptr;
    return &Plots.WindowList[Plots.settingsIndex];
}

bool isOn(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void check(HWND dialog, int id, bool on)
{
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void enable(HWND dialog, int id, bool on)
{
    EnableWindow(GetDlgItem(dialog, id), on);
}

bool complexX(const PlotWindow &rec)
{
    const dvec *x = rec.shownPlot ? rec.shownPlot->pl_scale : nullptr;
    return x && (x->v_flags & VF_COMPLEX);
}

// The flag bits of an axis's six modes, in the order of its controls from
// Magnitude: magnitude, real, imaginary, decibels, degrees, radians.
struct AxisModes {
    // Mode m sits at control first + m, so the six controls need consecutive ids in the order of
    // bits.
    int first;
    int32_t bits[6];
};
constexpr AxisModes kXModes = {
    psXMagnitude, {vmMagnitudeX, vmRealX, vmImagX, vmDecibelsX, vmPhaseX, vmPhaseX | vmRadiansX}};
// Decibels on Y are a kind bit, from KindInFlags, where X has a vm bit of its own. The last entry
// of each table holds the phase bit as well as the radians bit.
constexpr AxisModes kYModes = {
    psYMagnitude, {vmMagnitudeY, vmRealY, vmImagY, kDecibelsYBit, vmPhaseY, vmPhaseY | vmRadiansY}};

// The mode control of an axis shown by the flags: a phase only with a
// complex X vector, then real, imaginary and decibels, else Magnitude.
int modeOf(int32_t flags, bool complex, const AxisModes &a)
{
    // Taking the phase bit out of entry 5 leaves the radians bit alone: Y flags 0x000A give 0x0008
    // and so psYRadians, while 0x0002 gives psYDegrees.
    if (complex && (flags & a.bits[4])) return a.first + ((flags & a.bits[5] & ~a.bits[4]) ? 5 : 4);
    for (int m = 1; m <= 3; m++)
        if (flags & a.bits[m]) return a.first + m;
    return a.first;
}

// The bits of the mode control chosen; an unknown one is Magnitude.
int32_t bitsOf(int control, const AxisModes &a)
{
    int m = control - a.first;
    return a.bits[m >= 0 && m < 6 ? m : 0];
}

void fillVectors(HWND dialog, const PlotWindow &rec)
{
    const plot *p = rec.shownPlot;
    if (!p) return;
    int selected = -1, row = 0;
    for (const dvec *v = p->pl_dvecs; v; v = v->v_next, row++) {
        SendDlgItemMessage(dialog, psXVector, CB_ADDSTRING, 0,
                           (LPARAM)(v->v_name ? v->v_name : ""));
        // Rows are counted along the vector list, so selecting by row needs a combo box that keeps
        // the order in which strings were added.
        if (v == p->pl_scale) selected = row;
    }
    if (selected >= 0) SendDlgItemMessage(dialog, psXVector, CB_SETCURSEL, (WPARAM)selected, 0);
}

// An axis's linear and log buttons; a log axis that cannot be shown is
// offered linear only.
void showAxis(HWND dialog, int linear, bool barred, bool log)
{
    enable(dialog, linear + 1, !barred);
    CheckRadioButton(dialog, linear, linear + 1, !barred && log ? linear + 1 : linear);
}

void startSettings(HWND dialog)
{
    PlotWindow *rec = settingsWindow();
    if (!rec) {
        EndDialog(dialog, IDCANCEL);
        return;
    }
    fillVectors(dialog, *rec);
    // Refreshes the bars on log axes from the present vectors and traces before showAxis reads
    // them; a window without traces has log Y barred.
    SetVarFlags(Plots.settingsIndex);
    bool complex = complexX(*rec);
    for (int id : {psXDecibels, psXDegrees, psXRadians, psYReal, psYImaginary, psYDecibels,
                   psYDegrees, psYRadians})
        enable(dialog, id, complex);
    enable(dialog, psXReal, false);
    enable(dialog, psXImaginary, false);
    CheckRadioButton(dialog, psXMagnitude, psXRadians, modeOf(rec->windowFlags, complex, kXModes));
    CheckRadioButton(dialog, psYMagnitude, psYRadians, modeOf(rec->windowFlags, complex, kYModes));
    showAxis(dialog, psXLinear, rec->gridFlags & gfNoLogX, rec->gridFlags & gfLogX);
    showAxis(dialog, psYLinear, rec->gridFlags & gfNoLogY, rec->gridFlags & gfLogY);
    check(dialog, psSolidX, rec->gridFlags & gfSolidX);
    check(dialog, psSolidY, rec->gridFlags & gfSolidY);
    check(dialog, psShowGrid, rec->gridFlags & gfGrid);
    check(dialog, psBold, rec->gridFlags & gfBold);
    CenterWindow(dialog);
}

int checkedOf(HWND dialog, int first, int last)
{
    for (int id = first; id <= last; id++)
        if (isOn(dialog, id)) return id;
    return first;
}

PlotSettings readSettings(HWND dialog)
{
    PlotSettings s{};
    s.xMode = checkedOf(dialog, psXMagnitude, psXRadians);
    s.yMode = checkedOf(dialog, psYMagnitude, psYRadians);
    s.logX = isOn(dialog, psXLog);
    s.logY = isOn(dialog, psYLog);
    s.grid = isOn(dialog, psShowGrid);
    s.bold = isOn(dialog, psBold);
    s.solidX = isOn(dialog, psSolidX);
    s.solidY = isOn(dialog, psSolidY);
    return s;
}

// The vector chosen in the combo box becomes the plot's X vector; without a
// choice the X vector stays.
void takeXVector(HWND dialog, PlotWindow &rec)
{
    LRESULT row = SendDlgItemMessage(dialog, psXVector, CB_GETCURSEL, 0, 0);
    if (row == CB_ERR || !rec.shownPlot) return;
    LRESULT length = SendDlgItemMessage(dialog, psXVector, CB_GETLBTEXTLEN, (WPARAM)row, 0);
    if (length == CB_ERR) return;
    std::vector<char> name((size_t)length + 1, 0);
    SendDlgItemMessage(dialog, psXVector, CB_GETLBTEXT, (WPARAM)row, (LPARAM)name.data());
    // The lookup is by name, so of several vectors with the same name the first in the plot is
    // taken.
    if (dvec *v = PlotVectorNamed(rec.shownPlot, name.data())) rec.shownPlot->pl_scale = v;
}

bool okSettings(HWND dialog)
{
    PlotWindow *rec = settingsWindow();
    if (!rec) return true;
    PlotSettings s = readSettings(dialog);
    int32_t flags = SettingsWindowFlags(rec->windowFlags, s);
    // The cursor values are converted while the record still holds its old flags, as only the old
    // and new bits together show that an axis leaves decibels.
    if ((rec->windowFlags & vmDecibelsX) && !(flags & vmDecibelsX)) {
        rec->valueXa = FromDecibels(rec->valueXa);
        rec->valueXb = FromDecibels(rec->valueXb);
    }
    if ((rec->windowFlags & kDecibelsYBit) && !(flags & kDecibelsYBit)) {
        rec->valueYa = FromDecibels(rec->valueYa);
        rec->valueYb = FromDecibels(rec->valueYb);
    }
    rec->windowFlags = flags;
    rec->gridFlags = SettingsGridFlags(rec->gridFlags, s);
    // This only marks the window for painting; the new X vector is in place before a paint message
    // is handled.
    InvalidateRect(rec->window, nullptr, TRUE);
    takeXVector(dialog, *rec);
    return true;
}

constexpr DialogWork kSettings = {nullptr, 0,       startSettings, okSettings,
                                  nullptr, nullptr, nullptr,       nullptr};

} // namespace

int32_t SettingsWindowFlags(int32_t old, const PlotSettings &s)
{
    // Old mode bits are dropped, so one mode per axis remains. An old low word of 0x7840 with X
    // decibels and Y radians becomes 0x7800 | 0x8000 | 0x000A, that is 0xF80A.
    int32_t flags = (old & kKeptLowBits) | (old & (int32_t)0xFFFF0000 & ~kDecibelsYBit);
    return flags | bitsOf(s.xMode, kXModes) | bitsOf(s.yMode, kYModes);
}

int16_t SettingsGridFlags(int16_t old, const PlotSettings &s)
{
    // Old flags 0x19 (grid and both log bars) with only bold checked become 0x18 here and 0x98 at
    // the end.
    int flags = old & ~(gfGrid | gfLogX | gfLogY | gfSolidX | gfSolidY | gfBold);
    if (s.logX) flags |= gfLogX;
    if (s.logY) flags |= gfLogY;
    if (s.grid) flags |= gfGrid;
    if (s.bold) flags |= gfBold;
    if (s.solidX) flags |= gfSolidX;
    if (s.solidY) flags |= gfSolidY;
    return (int16_t)flags;
}

double FromDecibels(double value)
{
    // 20 becomes 10 and -20 becomes 0.1. Zero is passed through, matching DecibelValue, which
    // gives 0 for a magnitude of 0.
    return value != 0 ? std::pow(10.0, value / 20) : value;
}

BOOL BLD_AnalogSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return BLDDialogProc(kSettings, dialog, message, wParam, lParam);
}

int BLD_AnalogSettingsDlgFunc(HWND owner)
{
    Plots.settingsIndex = Session.PlotWindowIndex;
    int result = BLDRunDialog(owner, "ANALOGSETTINGS", BLD_AnalogSettingsDlgProc);
    PlotWindow *rec = settingsWindow();
    if (result == IDOK && rec) {
        GetThePlotInfoStruct(rec->window, *rec);
        RECT client;
        GetClientRect(rec->window, &client);
        DrawPlotGrid(rec->window, nullptr, &client, 0, 1, 0, 0);
    }
    Plots.settingsIndex = -1;
    return result;
}
