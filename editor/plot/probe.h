// Analog probes: clicks on the sheet turned into traces of the current plot
// window, their labelled marks on the sheet, and the probe lists saved with
// the circuit and put back into new plot windows.
#pragma once

#include "plot/plotrec.h"

#include <string>
#include <vector>

struct ObjListNode;

// What a probe found: whether a wire or pin lay under the point, whether it
// is ground (a wire on the ground net, the ground connector, or a pin
// without a vector on the ground net), and the vectors that show it.
struct ProbeTarget {
    bool hit = false;
    bool ground = false;
    POINT sheet{};                  // the point probed, world units
    std::vector<std::string> names; // the plot's vectors there, in plot order
};

// The name a pin of a device shows ("vs1#branch", "q1#collector"): the
// device's netlist name (NetlistName) in lower case with the pin's suffix, so
// a +V symbol merged into the source of its net shows that source's current.
// Empty when the pin has none: no netlist name, or no suffix for the pin.
std::string PinVectorName(const ObjListNode *device, int pin);
// Whether a vector name holds, at its first "(" followed by a digit, the
// node's number closed by ")", as V(3) holds node 3.
bool NameHoldsNode(const char *name, int node);
// What lies within 3 units of (x, y), view coordinates of the circuit
// window, and the vectors of window index's plot that show it.
ProbeTarget FindProbeTarget(int x, int y, int index);

// Probes at (x, y), view coordinates, into the current plot window: a wire's
// node voltages, a pin's current or internal node; Ctrl (setRef) sets the
// reference instead. report tells the user of failures; draw updates the
// marks on the sheet. Nothing is probed while the circuit has changed since
// its results were made (reported as such).
void ProbeAnalogNode(int x, int y, BOOL setRef, int report, int draw);
// The same for what was found already.
void ProbeTargetInto(const ProbeTarget &target, BOOL setRef, int report, int draw);

// The marks on the sheet (modes 0 normal, 22 erase); a null context draws on
// the circuit window's own.
void DrawAnalogProbe(HDC dc, const TraceNode *trace, int mode);
void DrawAnalogRef(HDC dc, int index, int mode);
// The reference and trace marks of window index, while the analog display is
// on, no restore is pending and the window is visible.
void DrawAnalogProbes(HDC dc, int index, int mode);
// Repaints the whole circuit window at once, when it exists.
void RepaintCircuitNow();

// Copies the six window records into the shadow records, with their window
// rectangles and the probes that still lie on a wire or pin.
void UpdateShadowList();
// Puts the saved probes, views and cursors back into the windows of the same
// analysis kinds; probes whose wire or pin is gone are dropped.
void AutoProbe();
// The active cursor of window index, cleared; 0 when none was active.
int TakePlotCursor(int index);
