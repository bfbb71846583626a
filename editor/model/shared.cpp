// Shared editor state held by the data model: the analog records of the
// circuit file's trailer and their field access.
#include "model/shared.h"

#include "model/binio.h"

#include <cstdlib>

AnalysisSettings CircuitAnalysis;
PlotWindowRec WindowListShadow[kPlotWindows];

int16_t PlotWindowHandleWord(const PlotWindowRec &rec)
{
    return getI16(rec.image);
}
int32_t PlotWindowFlags(const PlotWindowRec &rec)
{
    return getI32(rec.image + 6);
}
void SetPlotWindowFlags(PlotWindowRec &rec, int32_t flags)
{
    putI32(rec.image + 6, flags);
}

void FreeShadowProbes(int index)
{
    if (index < 0 || index >= kPlotWindows) return;
    ProbeNode *p = WindowListShadow[index].probes;
    while (p) {
        ProbeNode *next = p->next;
        std::free(p);
        p = next;
    }
    WindowListShadow[index].probes = nullptr;
}
