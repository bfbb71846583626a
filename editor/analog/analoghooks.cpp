// Hooks of the analog front end: the entry that fills the sheet's slot that
// the front end serves.
#include "analog/analoghooks.h"

#include "analog/gendlg.h"
#include "schematic/sheet.h"

void AnalogInstallHooks()
{
    SheetHooks.analog.editSignalGen = EditSignalGen;
}
