// Pole-zero root search: trial records, scaled values and the state shared
// between the search driver and its parabola and Muller step formulas.
#ifndef PZSEARCH_H
#define PZSEARCH_H

#include "pzdefs.h"

// ---------------------------------------------------------------- trials

#define TRIAL_ROOT 0x2
#define TRIAL_MINIMUM 0x10

// Strategies: 2-6 only move the window, 7-14 make one new trial.
#define STRAT_SLIDE_LEFT 2
#define STRAT_SLIDE_RIGHT 3
#define STRAT_WIDEN_LEFT 4
#define STRAT_WIDEN_RIGHT 5
#define STRAT_FILL 6
#define STRAT_NEW_POINT 7
#define STRAT_THIRD_LEFT 8
#define STRAT_THIRD_RIGHT 9
#define STRAT_COMPLEX_MULLER 10
#define STRAT_PARABOLA_MIN 11
#define STRAT_PARABOLA_SIGN 12
#define STRAT_COMPLEX_START 13
#define STRAT_COMPLEX_PROBE 14

// Bracket state: 0 none, 1 sign change between set[0] and set[1], 2 between
// set[1] and set[2], 3 a minimum of the magnitude at set[1].
extern int CKTpzTrapped;
// Scaled imaginary part of the first complex pair of parabola roots met
// since the last complex start; 0.0 when none is pending.
extern double NIpzK;
extern int NIpzK_mag;

// ---------------------------------------------------------- scaled values

// Real mantissa into [0.5, 1], exponent counting the steps; 0 has exponent 0.
void PZnormReal(double *m, int *e);
// Complex mantissa: larger part into (0.5, 1].
void PZnormComplex(SPcomplex *m, int *e);
// Sum of two real scaled values.
void zaddeq(double *out, int *outmag, double x, int xmag, double y, int ymag);

// --------------------------------------------------------------- steps

int NIpzSym(strial **set, strial *newTrial);
int NIpzMuller(strial **set, strial *newTrial);

#endif
