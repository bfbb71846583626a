// Menu and tool state: which menu items and palette buttons are enabled and
// checked, the current tool, the scope probe and fitting the circuit into
// the circuit window.
#pragma once

#include "model/winapi.h"

#include <cstdint>

// The menu for the editing state, or for a run or step while one is going.
void SetOpenDim();
// The menu while a digital run or step is going, or the analog plots are shown.
void SetRunDim();
// The menu after the circuit window was closed.
void SetCloseDim();
// The tool items, the palette buttons and the fallback to the Arrow tool.
void CheckTools();
// Enables or greys a toolbar button and its menu item together.
void SetupTool(HMENU menu, int id, bool enable);
// True when the circuit window exists and the first selected device has the type.
bool DeviceSelected(int16_t type);
// The check marks of the options and the Simulation Mode item's text.
void CheckMarkOptions();
// Radio check among the menu items first..last.
void ToggleMenuItems(HMENU menu, UINT first, UINT last, UINT id);
// Makes a tool current: the menu's radio mark, the toolbar, the cursor and
// the pin toolbox.
void SelectActiveTool(UINT id, int16_t tool, HCURSOR cursor);
// The Scope Probe command: removes every scope labelled "Probe", or places
// one when there was none.
void SelectScopeProbe();
// The Fit Circuit To Window command.
void FitCircuitToWindow();
// The frame's menu bar (the library loader may have replaced it).
HMENU FrameMenu();
