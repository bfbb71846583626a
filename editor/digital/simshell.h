// Calls of the digital simulator up into the application: the menu and
// palette state and the toolbar. Called by the digital simulator; the
// application fills both slots at start-up (InstallEditorHooks); until then
// each does nothing.
#pragma once

#include "model/winapi.h"

struct SimShell {
    // Recomputes the menu and palette state.
    void (*SetOpenDim)();
    // Checks or unchecks a toolbar button and repaints the toolbar.
    void (*CheckToolButton)(int command, BOOL checked);
};

extern SimShell simShell;
// The table as it is before start-up fills it: every slot does nothing.
extern const SimShell kNeutralSimShell;
