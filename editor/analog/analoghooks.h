// Hooks of the analog front end: the entry that fills the data model's and
// the sheet's slots that the front end serves.
#pragma once

// Fills the data model's and the sheet's slots that the front end serves
// (the run check, the signal generator); start-up calls it once.
void AnalogInstallHooks();
