// Entry points of editor parts not built yet, as the shell's commands call
// them: each family has its stand-ins in one file (stub_*.cpp) that does
// nothing, or answers as an empty editor would, until the family is built.
#pragma once

#include "model/fileio.h"
#include "model/records.h"
#include "model/winapi.h"
#include "schematic/editing.h" // editing, undo, copy lists, free text, macro pins
#include "schematic/picture.h" // DoCopy, the picture export, DesiredClipType
#include "schematic/place.h"   // SelectDevice, AddToObjList
#include "schematic/print.h"   // PrintCircuit, the printer set-up, hPrintRecord
#include "schematic/select.h"  // the selection lists, DoSelectAll, DeselectObject

#include <cstdint>

/* ---------------------------------------------------------------------------
 * Dialogs, device data checks, designations and the parts list
 * ------------------------------------------------------------------------- */

#include "app/devcheck.h"
#include "app/dialogs.h"
#include "app/partslist.h"
