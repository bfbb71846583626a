// Stand-ins for picture export and printing until they are built: no printer
// set-up is known, so the print commands stay greyed.
#include "app/stubs.h"

HGLOBAL hPrintRecord;

bool GetTempPrinterInfo() { return false; }
void GetPrinterSetup(HWND) {}
void PrintCircuit(HWND, int) {}
void SaveMetaFileCircuit(HWND, int, int) {}
void SaveDIBCircuit(HWND, int, int) {}
void DoCopy(int, int) {}
