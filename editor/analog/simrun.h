// The analog run: the simulator started on the netlist and waited for, the
// run judged from the files it leaves beside the circuit, and its results read.
#pragma once

#include "model/winapi.h"

// Starts the simulator on a netlist and a raw file path (an argument vector,
// no shell) and waits until it has ended; the start result (32 and up when
// it ran, 2 when no simulator program was found). A run that ends with a
// non-zero exit code leaves an error line in its message file.
UINT StartSimulator(const char *netlist, const char *rawFile);
// The netlist written beside the circuit, the simulator run on it and the run
// judged asking the user: 1 usable results, -1 usable with warnings (the user
// chose to read them), 0 none. Failures are told to the user.
int RunAnalogSimulation(HWND window);
// Judges the last run from the circuit's message file and tidies the result
// files: 1 usable results, -1 usable with warnings, 0 none. With ask set the
// user is told about a run without results and offered the messages.
int ValidRawFile(int ask);
// Reads the circuit's raw file into tPlot (freeing the plots read before),
// with the reader's messages in raw.txt in the working directory; the number
// of plots read. A file that could not be read whole is told to the user.
int ReadAnalogResults();

// The position where word starts a word of line (any case), or -1.
int WordInString(const char *word, const char *line);
// Whether the first count characters of text and word agree in any case.
bool CharsMatch(const char *text, const char *word, int count);
