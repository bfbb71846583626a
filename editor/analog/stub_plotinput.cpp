// Stand-ins for the probes and settings dialog of the plot windows until they
// are built: nothing drawn, no dialog.
#include "analog/plotinput.h"

void DrawAnalogProbes(HDC, int, int) {}
int BLD_AnalogSettingsDlgFunc(HWND) { return -1; }
