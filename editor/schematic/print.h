// Printing the circuit and the waveforms page by page: the print and set-up
// dialogs, the default printer, the abort dialog and the page loop.
#pragma once

#include "model/winapi.h"
#include "schematic/sheet.h"

#include <cstdint>

// Prints the circuit, or with the waveforms flag the waveforms, page by page;
// true when the job was sent to the end. The user's colours, zoom and scroll
// offsets are back whichever way it ends.
bool PrintCircuit(HWND window, int waveforms);
// Runs the print dialog for a job of the given number of pages and returns a
// context of the chosen printer, or none (after its message, when one is
// due; the device text is then empty).
HDC OpenPrinterContext(HWND window, PrintJobChoices *job, int pages);
// Runs the printer set-up dialog and takes the printable area of the choice;
// false when the user cancelled it.
bool GetPrinterSetup(HWND owner);
// The default printer named by the device key of WIN.INI's windows section
// ("device,driver,port"); false when none is named in that form. Each
// output holds at least 81 characters.
bool GetTempPrinterInfo(char *device, char *driver, char *port);
// At start-up: the printable area and the settings of the default printer,
// when one is known.
void InitDefaultPrinter();
// Beeps and shows a print message (ids 10 to 4030, else 320) in an "Alert" box.
void printError(HWND window, int id, int value1, int value2);
// The message id of a common dialog failure's extended error code.
int PrintDialogErrorId(DWORD code);

BOOL ABORTDLGFUNC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABORTFUNC(HDC dc, int code);
