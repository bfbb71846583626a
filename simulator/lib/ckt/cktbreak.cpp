// Transient breakpoints: the ascending table of times the time step must land
// on, filled by the sources and lines and emptied as time passes them.
#include <cstring>

#include "ckt.h"
#include "frontend.h"

// Inserts the time as entry i, moving the later entries up by one.
static int insertAt(CKTcircuit *ckt, int i, double time)
{
    int size = ckt->CKTbreakSize;
    double *grown = (double *)trealloc(ckt->CKTbreaks, (size + 1) * sizeof(double));
    if (!grown) return ERR_NO_MEMORY;
    std::memmove(grown + i + 1, grown + i, (size - i) * sizeof(double));
    grown[i] = time;
    ckt->CKTbreaks = grown;
    ckt->CKTbreakSize = size + 1;
    return 0;
}

int CKTsetBreak(CKTcircuit *ckt, double time)
{
    if (ckt->CKTtime > time) {
        SPfrontEnd->IFerror(SEVERITY_PANIC, "breakpoint in the past - HELP!", nullptr);
        return ERR_INTERNAL;
    }
    int size = ckt->CKTbreakSize;
    double *breaks = ckt->CKTbreaks;
    for (int i = 0; i < size; i++) {
        if (breaks[i] <= time) continue;
        if (breaks[i] - time <= ckt->CKTminBreak) {
            breaks[i] = time; // the earlier of the two survives
            return 0;
        }
        if (i > 0 && time - breaks[i - 1] <= ckt->CKTminBreak) return 0;
        return insertAt(ckt, i, time);
    }
    if (size > 0 && time - breaks[size - 1] <= ckt->CKTminBreak) return 0;
    return insertAt(ckt, size, time);
}

int CKTclrBreak(CKTcircuit *ckt)
{
    int size = ckt->CKTbreakSize;
    double *breaks = ckt->CKTbreaks;
    if (size > 2) {
        std::memmove(breaks, breaks + 1, (size - 1) * sizeof(double));
        ckt->CKTbreakSize = size - 1;
    } else if (size == 2) {
        breaks[0] = breaks[1];
        breaks[1] = ckt->CKTfinalTime;
    }
    return 0;
}
