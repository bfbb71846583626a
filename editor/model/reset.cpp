// Start values of the data model: every record of the model put back as the
// program has it before start-up, with the memory the records hold freed.
#include "model/reset.h"

#include "model/cirfile.h"
#include "model/fileio.h"
#include "model/heldnames.h"
#include "model/library.h"
#include "model/records.h"
#include "model/shared.h"

#include <cstdlib>

void ModelResetState()
{
    // The devices go before the library records they name.
    FreeCircuitLists(Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead);
    DisposeOfObjLibList(Circuit.ObjLibListHead);
    std::free(Circuit.ObjListHead);
    std::free(Circuit.WireListHead);
    std::free(Circuit.TextListHead);
    std::free(Circuit.ObjLibListHead);
    ResetTrailer();
    SetForeignNames({});
    // A file a command left open is closed (a save's temporary file is
    // abandoned).
    for (int16_t slot = 0; slot < kFileSlots; slot++)
        if (Files.FilePtr[slot].stream) FSClose(slot);
    View = {};
    Settings = {};
    Session = {};
    Circuit = {};
    FileHeader = {};
    Files = {};
    Library = {};
}
