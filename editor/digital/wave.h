// Waveform window calls of the tick and of the scope list: the per-tick update
// of the traces and the rebuild after scope devices change.
#pragma once

#include "model/winapi.h"

extern HWND WaveWindow; // the waveform window; null while it is closed

// Draws the newest samples of every trace; called once per tick while the
// window is open, with the tick's Tick.
void DoWaveDisplay(int tick, HWND window);
// Rebuilds the scope list (histories and break modes restart) and, while the
// window is open, clears it.
void UpdateWaveWindow();
// Creates and shows the waveform window; 1 on success, else 0.
int16_t WaveWindowMake(HINSTANCE instance);
