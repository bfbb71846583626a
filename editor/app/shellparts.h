// The editor parts the shell's commands call, in one include: the model's
// files and records, the sheet's editing, picture, print and selection calls,
// and the application's dialogs, device checks and parts list.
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

// Dialogs, device data checks, designations and the parts list

#include "app/devcheck.h"
#include "app/dialogs.h"
#include "app/partslist.h"
