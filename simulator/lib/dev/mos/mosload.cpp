// MOSFET family: the load sequence of the three levels. Voltages, limiting,
// bulk junctions, Meyer gate charges, integration and the stamps are shared;
// each level brings its own drain-current block.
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
