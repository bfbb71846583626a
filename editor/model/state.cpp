// The editor's state in a few records: the view of the sheet, the display
// settings, the current plot windows and the circuit's lists, with the setters
// that keep their rules.
#include "model/state.h"

#include <algorithm>

ViewState View;
SettingsState Settings;
SessionState Session;
CircuitState Circuit;

int SetCircuitScale(int percent)
{
    View.CircuitScale = (int16_t)std::clamp(percent, kMinCircuitScale, kMaxCircuitScale);
    return View.CircuitScale;
}

void SetPlotWindowIndex(int index)
{
    Session.PlotWindowIndex = index >= -2 && index < kPlotWindows ? index : -2;
}
