// Hooks of the plot windows: the entry that fills the data model's, the
// sheet's and the analog front end's slots that the plot windows serve.
#pragma once

// Fills the slots the plot windows serve (the results' shadow list, the plot
// windows by index, deleting them, probes, cursors, their pictures, the meter
// readings); start-up calls it once.
void PlotInstallHooks();
