// Transient analysis: the job record, its parameters and the analysis entry
// points that the analysis table holds.
#pragma once

#include "simif.h"
#include "ckt.h"

// A place whose rejections cut the step: a node, or an instance (neither
// when the rejection recorded no cause), and by how much its cuts together
// shortened the step (the sum of the logarithms of old step / new step).
struct TRANcut {
    int node;
    GENinstance *elt;
    double cut;
};

// The cuts of the step since it last stood at the size from which they
// began: the places that took the step down, of which a stop names the one
// that cut most.
struct TRANcollapse {
    double from; // the step the first cut shortened; 0 while there is none
    int count;
    TRANcut places[8];
};

// The transient job; begins with the fields of JOB.
struct TRANjob {
    JOB head;
    double TRJfinalTime; // "tstop"
    double TRJstep;      // "tstep"
    double TRJmaxStep;   // "tmax"; 0 when not given
    double TRJinitTime;  // "tstart"
    int TRJmode;         // 0 or MODE_USE_IC
    IFplot TRJplot;      // the open output run
    TRANcollapse TRJcollapse;
};

// Parameter ids of TRANparms.
enum : int {
    TRAN_TSTART = 1,
    TRAN_TSTOP = 2,
    TRAN_TSTEP = 3,
    TRAN_TMAX = 4,
    TRAN_UIC = 5,
};

int TRANsetParm(CKTcircuit *ckt, JOB *anal, int which, IFvalue *value);
int TRANaskQuest(CKTcircuit *ckt, JOB *anal, int which, IFvalue *value);
int TRANinit(CKTcircuit *ckt, JOB *job);
int DCtran(CKTcircuit *ckt, int restart);
