// Command dispatch: the dialog-command table, the command switch of the
// menu, accelerator and palette commands, and the simulation and save
// commands it runs.
#pragma once

#include "model/winapi.h"

// The dialog-command table: 1 when the id names a dialog and it has run.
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
void TraceCmd();
void WaveformsCmd();
// Save (as false) and Save As (as true), after the command was chosen.
void SaveCircuitCmd(bool saveAs);
