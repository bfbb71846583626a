// Command dispatch: the dialog-command table, the command switch of the
// menu, accelerator and palette commands, and the simulation and save
// commands it runs.
#pragma once

#include "model/winapi.h"

// The dialog-command table: 1 when the id names a dialog and it has run,
// and the menus and tools were then brought up to date (SetOpenDim).
int BLDMenuCommand(HWND window, UINT message, UINT id, LPARAM lParam);
// Runs a command and then updates the menus; always 1.
int USERMenuCommand(HWND window, int id);
// Select Font while a text field is edited: the edit window gets a font made
// from the chosen one, and only then is its old font deleted.
void ReplaceTextFont(const LOGFONT &font);

/* ---- Simulation commands and analog results ------------------------------ */

void SimulationModeCmd();
void ResetSimulationCmd();
void StepSimulationCmd();
void RunSimulationCmd(HWND window);
// While the analog simulator runs: true when the command was taken here (Run,
// Close and Exit stop the run, Close then closing the circuit and Exit the
// frame; commands that would change the circuit are refused with a beep);
// false for the commands that go on as usual, and always when no run goes on.
bool AnalogRunTakesCommand(int id);
// While the analog simulator runs, closing the frame stops the run first and
// closes the frame after it (true); false when no run goes on.
bool AnalogRunTakesClose();
void TraceCmd();
void WaveformsCmd();
// Save (as false) and Save As (as true), after the command was chosen.
void SaveCircuitCmd(bool saveAs);
