// Transfer function job: the record of one DC small-signal transfer
// function analysis from an input source to an output.
#pragma once

#include "ckt.h"

struct TFjob {
    int JOBtype;
    JOB *JOBnextJob;
    IFuid JOBname;
    CKTnode *TFJoutPos;
    CKTnode *TFJoutNeg;
    IFuid TFJoutSrc;
    IFuid TFJinSrc;
    char *TFJoutName;
    int TFJflags; // TF_OUT_NODE | TF_OUT_SOURCE, TF_IN_VOLTAGE | TF_IN_CURRENT
};

enum : int {
    TF_OUT_NODE = 1,
    TF_OUT_SOURCE = 2,
    TF_IN_VOLTAGE = 4,
    TF_IN_CURRENT = 8,
};

int TFsetParm(CKTcircuit *ckt, JOB *job, int which, IFvalue *value);
int TFaskQuest(CKTcircuit *ckt, JOB *job, int which, IFvalue *value);
int TFanal(CKTcircuit *ckt, int restart);
