// Landing a transient step on a crossing: where in a step a quantity
// crossed a level, the step cut to end there, and the point made a breakpoint.
#pragma once

#include "devframe.h"

// A transient step landed on a crossing: a device whose behaviour changes
// where a quantity crosses a level, and which notes where in the step it
// crossed, has the step cut to end just past that place, and the point that
// ends there made a breakpoint, so that the step after it starts with the
// first order, as after a source's corner.

// Steps shortened in a row to land on one crossing: the accepted time they
// start from, the end of the last one, and how many.
struct DEVlanding {
    double cutFrom;
    double cutAt;
    int cuts;
};

// Where on the step (0 its start, 1 its end) a quantity, taken as a line
// from `before` (the accepted point) to `now`, reaches the level; 0 when it
// lay beyond it already.
double DEVcrossingPlace(double level, double before, double now);
// The step limit of a transient point whose quantity crossed at place f of
// the step (nothing for f < 0): a crossing well before the step's end cuts
// the step to end just past it, within a thousandth of the step; after four
// cuts from one accepted point the point stands.
void DEVlandingCut(CKTcircuit *ckt, DEVlanding *landing, double f, double *timeStep);
// After an accepted point that ends on a crossing: the point becomes a
// breakpoint, unless one lies within the smallest distance ahead; 0 or the
// code of CKTsetBreak.
int DEVlandingBreak(CKTcircuit *ckt);
