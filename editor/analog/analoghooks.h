// Hooks of the analog front end: the entry that fills the sheet's slot that
// the front end serves.
#pragma once

// Fills the sheet's slot that the front end serves (the signal generator's
// dialog); InstallEditorHooks calls it once at start-up.
void AnalogInstallHooks();
