// DC transfer curve job: the record of one DC sweep analysis of one or two
// nested independent sources.
#pragma once

#include "ckt.h"

struct TRCV {
    int JOBtype;
    JOB *JOBnextJob;
    IFuid JOBname;
    double TRCVvStart[2];
    double TRCVvStop[2];
    double TRCVvStep[2];
    double TRCVvSave[2]; // the source's own DC value, restored at the end
    int TRCVgSave[2];    // the source's own DC-given flag, restored at the end
    IFuid TRCVvName[2];
    GENinstance *TRCVvElt[2];
    int TRCVvType[2];
    int TRCVset[2];
    int TRCVnestLevel;   // 0 for one source, 1 for two
    int TRCVnestState;   // level at which a paused sweep stopped
    double TRCVindex[2]; // index of each level's present value
    double TRCVcount[2]; // values of each level (CKTsweepCount)
};

int DCTsetParm(CKTcircuit *ckt, JOB *job, int which, IFvalue *value);
int DCTaskQuest(CKTcircuit *ckt, JOB *job, int which, IFvalue *value);
int DCtrCurv(CKTcircuit *ckt, int restart);
