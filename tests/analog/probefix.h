// Fixtures of the probe and plot settings tests: examples/lowpass.cir opened
// in the editor and run with the simulator the build made, and the probe
// tool's clicks posted on its wires and pins.
#pragma once

#include "plotfix.h"

#include "analogfix.h"

#include <string>
#include <vector>

constexpr int kTran = 0, kOp = 1, kAc = 2;

ObjListNode *DeviceOf(const char *libName);
// The first wire of a node that is not deleted, and the middle of its first
// segment (world units).
WireListNode *WireOn(int node);
POINT MiddleOf(const WireListNode *w);
// A point on a pin's line 5 units in from its tip, away from the wire that
// ends there (devices not turned).
POINT OnPinLine(ObjListNode *d, int pin);
std::vector<std::string> TraceNames(int index);
std::string NodeName(int node);
// A click of the probe tool on a sheet point (world units), with Shift or
// Ctrl held.
void ProbeAt(POINT world, bool shift = false, bool ctrl = false);
// Whether a pixel of the colour code lies within 20 pixels of a sheet point.
bool ColourNear(POINT world, int code);
// Makes a plot window current through its View menu item.
void MakeCurrent(int index);
// Clicks the Settings button of a plot window.
void OpenPlotSettings(int index);

// The example opened from the test's folder without the probes and plot
// views saved with it; run() runs it, makes the transient window current and
// chooses the probe tool.
class Probing : public StartedEditor {
protected:
    void SetUp() override;
    void TearDown() override;
    void run();
    // Makes a window current through its View menu item.
    void current(int index);
    std::string path;
    ObjListNode *source = nullptr, *cap = nullptr;
    int in = 0, out = 0;
    FirstOnPath simulator{PKG_BINARY_DIR "/bin"};
};
