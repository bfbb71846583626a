// Plot window arrangement and the View menu: tiling and cascading the circuit,
// waveform and plot windows, and bringing forward the window of a menu item.
#pragma once

// Tile Windows (cmdTile) and Cascade Windows (cmdCascade): the circuit window, the
// waveform window and the visible plot windows over the frame's work area;
// the operating-point window keeps its size at the work area's corner.
void TileWindows();
void CascadeWindows();
// Brings forward the window named by a View menu item (command id).
void SelectAnalogWindow(int id);
// Plot windows that exist and are marked visible; with withoutOp set the
// operating-point window is not counted.
int VisibleAnalogPlotWindows(int withoutOp);
