// Hooks of the analog front end: the entry that fills the data model's and
// the sheet's slots that the front end serves.
#include "analog/analoghooks.h"

#include "analog/gendlg.h"
#include "analog/simrun.h"
#include "model/hooks.h"
#include "schematic/sheet.h"

void AnalogInstallHooks()
{
    ModelHooks.analog.validRawFile = ValidRawFile;
    SheetHooks.analog.editSignalGen = EditSignalGen;
}
