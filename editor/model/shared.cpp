// Shared editor state held by the data model: the analog records of the
// circuit file's trailer and their field access.
#include "model/shared.h"

#include "model/binio.h"
#include "model/heldnames.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>
#include <utility>

// Holds the trailer records in one global and reaches window fields at fixed byte offsets of the
// stored image. The records own their options text and probe nodes, which ResetTrailer frees. A
// separate list of foreign names is set whole and then shrinks as names are noted as held.
TrailerState Trailer;

namespace {
// The foreign names of the circuit.
std::vector<std::string> foreignNames;
} // namespace

int16_t PlotWindowHandleWord(const PlotWindowRec &rec)
{
    return getI16(rec.image);
}
int32_t PlotWindowFlags(const PlotWindowRec &rec)
{
    return getI32(rec.image + 6);
}
// Replaces the whole word: to change one bit, start from PlotWindowFlags.
void SetPlotWindowFlags(PlotWindowRec &rec, int32_t flags)
{
    putI32(rec.image + 6, flags);
}

void FreeShadowProbes(int index)
{
    if (index < 0 || index >= kPlotWindows) return;
    ProbeNode *p = Trailer.WindowListShadow[index].probes;
    while (p) {
        // The link must be read before its node is freed.
        ProbeNode *next = p->next;
        std::free(p);
        p = next;
    }
    Trailer.WindowListShadow[index].probes = nullptr;
}

void ResetTrailer()
{
    std::free(Trailer.CircuitAnalysis.optionsText);
    for (int i = 0; i < kPlotWindows; i++)
        FreeShadowProbes(i);
    // This clears the pointers without freeing them, so both frees come first.
    Trailer = {};
}

void SetForeignNames(std::vector<std::string> names)
{
    foreignNames = std::move(names);
}

bool IsForeignName(const char *name)
{
    for (const std::string &f : foreignNames)
        if (name && strcasecmp(f.c_str(), name) == 0) return true;
    return false;
}

void NoteNameHeld(const char *name)
{
    if (!name || !*name) return;
    std::vector<std::string> &f = foreignNames;
    // Ignores case as IsForeignName does, and drops duplicates too.
    f.erase(
        std::remove_if(f.begin(), f.end(),
                       [name](const std::string &n) { return strcasecmp(n.c_str(), name) == 0; }),
        f.end());
}

bool AnyForeignName()
{
    return !foreignNames.empty();
}
