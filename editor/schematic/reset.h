// Start values of the sheet: every record of the sheet put back as the
// program has it before start-up, with the memory the records hold freed.
#pragma once

// Every record of the sheet to its start values: the selection lists, the
// copy lists and the undo lists are freed. Handles of the window layer
// (windows, fonts, the print record) are forgotten, not destroyed: the layer
// frees its objects when it stops. The hook table has its own reset
// (SheetResetHooks).
void SheetResetState();
