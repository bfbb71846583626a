// The data model's own declarations, shared by its files both ways and used
// by no other folder.
#pragma once

#include "model/fileio.h"

#include <cstdint>

// Passes over one macro body of the library open in refNum, at the body's
// start, checking every count and record in it; badFormatErr, a file code,
// or 0 with the file at the body's end. The library reader checks each body
// with it; the macro library writer, which owns the body layout, defines it.
OSErr PassMacroBody(int16_t refNum);
