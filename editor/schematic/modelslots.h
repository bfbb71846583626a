// The sheet's entries in the data model's hook table: device bounds, the
// circuit window, undo, text editing, the selection and the library records.
#pragma once

// Fills the data model's slots that the sheet serves (device bounds, the
// circuit window, undo, text editing, the selection, the library records);
// InstallEditorHooks calls it once at start-up.
void SheetInstallModelHooks();
