// Calls of the digital simulator into the program around it: node numbering,
// the sheet's drawing and hit tests, the menus, the toolbar and the tool in
// use. The layers that provide them fill the slots; until then each slot does
// nothing or answers as an empty sheet would.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;

struct SimShell {
    // Numbers every net (node numbering); the count of node numbers given
    // (by default the data model's numbering hook, counting 0).
    int16_t (*NumberNodes)();
    // The nets of the supply and ground devices named "VCC;" and "GND;"
    // (0 when there is none), as the last numbering left them.
    int16_t (*SupplyNode)();
    int16_t (*GroundNode)();
    // The mouse in view coordinates; false when it cannot be had.
    BOOL (*MousePoint)(POINT *view);
    // True when the mouse point is inside the client area of the circuit window.
    BOOL (*MouseInCircuitWindow)();
    // The node of a wire within 3 units of a view point, else of a pin within
    // 3 units; 0 when there is none.
    int16_t (*NodeAtPoint)(POINT view);
    // True when a view point lies on one of a device's click areas.
    BOOL (*OnClickArea)(ObjListNode *device, POINT view);
    // Draws a device at its place on the sheet in a draw mode.
    void (*DrawDevice)(ObjListNode *device, int mode);
    // Trace drawing: the wires whose node changed in this tick (every wire
    // after nets were joined), the wires of one node, every wire.
    void (*DrawChangedWires)();
    void (*DrawNodeWires)(int16_t node);
    void (*DrawAllWires)();
    // Recomputes the menu and palette state.
    void (*SetOpenDim)();
    // Checks or unchecks a toolbar button and repaints the toolbar.
    void (*CheckToolButton)(int command, BOOL checked);
    // The tool in use (ActiveTool: 3 is the Probe tool).
    int (*ActiveTool)();
    // The cursor the circuit window shows from now on (the probe cursors).
    void (*SetMainCursor)(HCURSOR cursor);
};

extern SimShell simShell;

// Toolbar commands the simulator shows as pressed.
enum { cmdReset = 4077, cmdRun = 4079 };
// The Probe tool.
enum { toolProbe = 3 };
