// Stand-ins for the waveform window's class and labels until the waveform
// window is built.
#include "app/stubs.h"

bool WaveWindowInit(HINSTANCE) { return true; }
void LabelWaveWindow(HDC) {}
