// AC small-signal analysis: the job record, the sweep types shared with the
// noise analysis, and the complex load, solve and output routines.
#pragma once

#include "simif.h"
#include "ckt.h"

// Frequency sweep types (AC and noise).
enum : int {
    STEP_DECADE = 1,
    STEP_OCTAVE = 2,
    STEP_LINEAR = 3,
};

// The AC job; begins with the fields of JOB.
struct ACjob {
    JOB head;
    double ACJstartFreq;
    double ACJstopFreq;
    double ACJfreqDelta; // ratio (decade, octave) or increment (linear)
    double ACJsaveFreq;  // frequency of a paused run; 0 when not paused
    int ACJstepType;     // STEP_*, 0 when no type was set
    int ACJnumSteps;
};

// Parameter ids of ACparms.
enum : int {
    AC_DEC = 1,
    AC_OCT = 2,
    AC_LIN = 3,
    AC_START = 4,
    AC_STOP = 5,
    AC_STEPS = 6,
};

int ACsetParm(CKTcircuit *ckt, JOB *anal, int which, IFvalue *value);
int ACaskQuest(CKTcircuit *ckt, JOB *anal, int which, IFvalue *value);
int ACan(CKTcircuit *ckt, int restart);

// The set-up the AC, noise and pole-zero analyses share: solves the operating
// point and has every device store its small-signal values at it.
int CKTsmallSignalOp(CKTcircuit *ckt);
// With the option "keepopinfo": writes the operating point as an output run
// of its own under the title; 0 or the code of an engine or output call.
int CKTopInfoRun(CKTcircuit *ckt, JOB *job, const char *title);

// Stores a start or stop frequency of a sweep; a value not above 0 sets the
// field to 1.0 and is refused with "Frequency of 0 is invalid".
int ACsetFrequency(double value, double *field);
// Ratio between successive frequencies of a decade or octave sweep.
double ACsweepRatio(int stepType, int numSteps);
// Frequency k of a sweep from start, computed from the index so that no
// rounding builds up: start + k * delta for a linear sweep, start times 10
// (or 2) to the power k / numSteps for a decade (octave) one. A frequency
// within a millionth of a step of the stop is the stop as given.
double ACsweepFreq(int stepType, double start, double stop, double delta, int numSteps, double k);
// Refuses a frequency sweep whose limits are not finite numbers or that has
// more points than a plot can hold (CKTrefuse); 0 otherwise. numSteps is the
// points per decade or octave, or all the points of a linear sweep.
int ACcheckSweep(JOB *job, int stepType, double numSteps, double start, double stop);

// Zeroes the real and imaginary right-hand sides (entries 0 .. matrix size).
void CKTclearComplexRhs(CKTcircuit *ckt);

// The complex load pass over every device's small-signal stamps.
int CKTacLoad(CKTcircuit *ckt);
// One complex factor and solve; the solution is left in CKTrhsOld and
// CKTirhsOld.
int NIacIter(CKTcircuit *ckt);
