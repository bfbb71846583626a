// MOSFET family: the shared load, the sequence of mosloadseq.h calling the
// level's drain-current block through its description, and the junction charge.
#include "mosdefs.h"

#include "mosloadseq.h"

void MOSjunctionCharge(const MOSmodel *m, const MOSloadConsts *p, double v, double c0, double csw0,
                       double intercept, double slope, double offset, double *q, double *cap)
{
    junctionCharge(gradingOf(m), p, v, c0, csw0, intercept, slope, offset, q, cap);
}

int MOSload(GENmodel *models, CKTcircuit *ckt, const MOSlevel &lev)
{
    return MOSloadWith<nullptr>(models, ckt, lev);
}
