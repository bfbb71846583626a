// The schematic folder's own interface: declarations its files share both
// ways and no other folder uses, each with the file that defines it.
#pragma once

#include "model/winapi.h"

/* ---------------------------------------------------------------------------
 * Selection (select.cpp)
 * ------------------------------------------------------------------------- */

// Draws the selected wires in a mode; the wire list's repaint draws them last,
// over the others.
void DrawSelectedWires(HDC dc, int mode);
