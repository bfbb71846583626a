// Landing a transient step on a crossing: where in a step a quantity
// crossed a level, the step cut to end there, and the point made a breakpoint.
#include "devland.h"

#include <algorithm>
#include <cmath>

namespace {

// A crossing that ends a step counts as on the step's end when it lies
// within this part of the step (and at least LAND_DELMINS smallest steps)
// before it; a cut aims at half that much past the crossing.
constexpr double LAND_FRACTION = 1e-3;
constexpr double LAND_DELMINS = 10.0;
// A cut step must be rejected: the transient takes a proposal above 0.9 of
// the step as the point's acceptance.
constexpr double CUT_MOST = 0.875;
// A control that jumps (driven by another device that changed at the
// step's start) crosses at an interpolated place that moves with every cut;
// after this many cuts from one accepted point the point stands, and the
// change takes effect at the next step's start.
constexpr int MAX_CUTS = 4;

double landingTolerance(double step, const CKTcircuit *ckt)
{
    return std::max(LAND_FRACTION * step, LAND_DELMINS * ckt->CKTopt.delmin);
}

} // namespace

double DEVcrossingPlace(double level, double before, double now)
{
    double f = (level - before) / (now - before);
    return f > 0.0 ? std::min(f, 1.0) : 0.0; // also 0 for no number (now == before)
}

void DEVlandingCut(CKTcircuit *ckt, DEVlanding *landing, double f, double *timeStep)
{
    if (f < 0.0) return;
    // A crossing within the tolerance of the step's end: the point stands.
    double delta = ckt->CKTdelta;
    if ((1.0 - f) * delta <= landingTolerance(delta, ckt)) return;
    double start = ckt->CKTtime - delta;
    if (!(std::fabs(start - landing->cutFrom) <= ckt->CKTopt.delmin)) {
        landing->cutFrom = start;
        landing->cuts = 0;
    }
    if (landing->cuts >= MAX_CUTS) return;
    // The order test asks a second time for the same point.
    if (landing->cutAt != ckt->CKTtime || landing->cuts == 0) {
        landing->cutAt = ckt->CKTtime;
        landing->cuts++;
    }
    double to = f * delta;
    to += 0.5 * landingTolerance(to, ckt);
    *timeStep = std::min(*timeStep, std::min(to, CUT_MOST * delta));
}

int DEVlandingBreak(CKTcircuit *ckt)
{
    // A breakpoint at hand (at most the smallest distance ahead) is left to
    // do the same rather than moved here.
    const double *breaks = ckt->CKTbreaks;
    int i = 0;
    while (i < ckt->CKTbreakSize && breaks[i] <= ckt->CKTtime)
        i++;
    if (i < ckt->CKTbreakSize && breaks[i] - ckt->CKTtime <= ckt->CKTopt.minBreak) return 0;
    return CKTsetBreak(ckt, ckt->CKTtime);
}
