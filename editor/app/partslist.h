// The parts list: the title line of the exported text files and the parts
// list file (.PRT) with its groups of designations.
#pragma once

#include "model/fileio.h"
#include "model/winapi.h"

#include <cstdint>

// "Macro " while a macro is edited, "Circuit: " and the circuit's path, CR LF.
OSErr SaveCircuitTitle(int16_t refNum);
// The Save Parts List command.
void SavePartsList(HWND owner);
