// Calls of the digital simulator into the program around it that are not
// linked below it: the sheet's mouse and hit tests, the menus and the
// toolbar. The layers that provide them fill the slots; until then each slot
// does nothing or answers as an empty sheet would.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;

struct SimShell {
    // The mouse in view coordinates; false when it cannot be had.
    BOOL (*MousePoint)(POINT *view);
    // True when the mouse is inside the client area of the circuit window.
    BOOL (*MouseInCircuitWindow)();
    // The node of a wire within 3 units of a view point, else of a pin within
    // 3 units; 0 when there is none.
    int16_t (*NodeAtPoint)(POINT view);
    // True when a view point lies on one of a device's click areas.
    BOOL (*OnClickArea)(ObjListNode *device, POINT view);
    // Recomputes the menu and palette state.
    void (*SetOpenDim)();
    // Checks or unchecks a toolbar button and repaints the toolbar.
    void (*CheckToolButton)(int command, BOOL checked);
};

extern SimShell simShell;

// Toolbar commands the simulator shows as pressed.
enum { cmdReset = 4077, cmdRun = 4079 };
