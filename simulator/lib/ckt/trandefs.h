// Transient analysis: the job record, its parameters and the analysis entry
// points that the analysis table holds.
#pragma once

#include "simif.h"
#include "ckt.h"

// The transient job; begins with the fields of JOB.
struct TRANjob {
    JOB head;
    double TRJfinalTime; // "tstop"
    double TRJstep;      // "tstep"
    double TRJmaxStep;   // "tmax"; 0 when not given
    double TRJinitTime;  // "tstart"
    int TRJmode;         // 0 or MODE_USE_IC
    IFplot TRJplot;      // the open output run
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
