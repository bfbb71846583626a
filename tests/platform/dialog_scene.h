// The dialog of every control type used by the dialog tests and by the
// real-window check: its procedure and the values it gives back.
#pragma once

#include "golden.h"
#include "plat.h"

#include <string>

struct AllControlsResult {
    std::string name, paper, text;
    int trace = -1, visible = -1, high = -1, listSel = -1, scrolls = 0, ownerDraws = 0;
};
extern AllControlsResult g_all;

BOOL AllControlsProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
// A plain visible frame window to own the dialogs.
HWND MakeFrame();
// Loads the test resources once per start of the layer.
bool LoadDialogResources();
