// Editing on the sheet: moving, deleting, cut, copy and paste, rotating,
// macros and their pins, free text and undo, gathered for their callers.
#pragma once

#include "schematic/clipboard.h"
#include "schematic/copypaste.h"
#include "schematic/deleting.h"
#include "schematic/macrodef.h"
#include "schematic/macropins.h"
#include "schematic/moving.h"
#include "schematic/textfield.h"
#include "schematic/turning.h"
#include "schematic/undo.h"
#include "schematic/wiremove.h"
