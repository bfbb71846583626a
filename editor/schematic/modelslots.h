// The sheet's entries in the data model's hook table: device bounds, node
// numbering, the circuit window, undo, text editing and the selection.
#pragma once

// Fills the data model's entries that the sheet serves (device bounds, node
// numbering, the circuit window); start-up calls it once.
void SheetInstallModelHooks();
