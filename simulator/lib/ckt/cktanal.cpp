// The analysis registry: one descriptor per analysis in the fixed order in
// which a run takes them, and the start-up that fills the analysis table.
#include "devframe.h"

// The descriptors the analysis files export.
extern const ANALdescriptor OPTdesc, ACdesc, DCTdesc, DCOdesc, TRANdesc, PZdesc, TFdesc, NOISEdesc;

// Entry i is the descriptor of slot i: the job type of its jobs and its
// place in the run order.
static const ANALdescriptor *const ANALregistry[ANALMAXNUM] = {
    &OPTdesc,   // 0 options: the task's own job
    &ACdesc,    // 1 AC: small-signal frequency sweep
    &DCTdesc,   // 2 DC: transfer curve
    &DCOdesc,   // 3 OP: operating point
    &TRANdesc,  // 4 TRAN: transient
    &PZdesc,    // 5 PZ: poles and zeros
    &TFdesc,    // 6 TF: transfer function
    &NOISEdesc, // 7 NOISE: noise spectrum
};

ZIROVanalysis *analInfo[ANALMAXNUM];
int ANALmaxnum = ANALMAXNUM;
static const ANALdescriptor *installed[ANALMAXNUM];

void ANALinit()
{
    for (const ANALdescriptor *desc : ANALregistry) {
        installed[desc->slot] = desc;
        analInfo[desc->slot] = desc->an;
    }
}

const ANALdescriptor *ANALdescriptorOf(int type)
{
    return type >= 0 && type < ANALmaxnum && installed[type] && installed[type]->an
               ? installed[type]
               : nullptr;
}
