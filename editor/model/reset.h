// Start values of the data model: every record of the model put back as the
// program has it before start-up, with the memory the records hold freed.
#pragma once

// Every record of the data model to its start values: the circuit's lists
// and the library list are freed with their heads, the trailer as
// ResetTrailer frees it, the files left open are closed. The hook table has
// its own reset (ModelResetHooks); freeing the library list tells the sheet
// through it, so it goes first where the hooks may still be those of an
// editor that has gone.
void ModelResetState();
