// Current-controlled voltage source: records, parameter ids and routines.
#pragma once

#include "devframe.h"

struct CCVSinstance;

struct CCVSmodel {
    GENmodelHead(CCVS, CCVSmodel, CCVSinstance);
};

struct CCVSinstance {
    GENinstanceHead(CCVS, CCVSmodel, CCVSinstance);
    int CCVSposNode;
    int CCVSnegNode;
    IFuid CCVScontName;       // "control"
    int CCVSbranch;           // own current equation
    int CCVScontBranch;       // equation of the controlling current
    double CCVSgain;          // transresistance
    double *CCVSposIbrptr;    // (H+, branch)
    double *CCVSnegIbrptr;    // (H-, branch)
    double *CCVSibrPosptr;    // (branch, H+)
    double *CCVSibrNegptr;    // (branch, H-)
    double *CCVSibrContBrptr; // (branch, control branch)
    int CCVSgiven;            // 0x1 gain
    int CCVSsensParm;
};

enum : int {
    CCVS_TRANS = 1,
    CCVS_CONTROL = 2,
    CCVS_POS_NODE = 3,
    CCVS_NEG_NODE = 4,
    CCVS_TRANS_SENS = 7,
    CCVS_CURRENT = 8,
    CCVS_POWER = 9,
    CCVS_VOLTS = 10,
};

int CCVSparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int CCVSask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int CCVSsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int CCVSunsetup(GENmodel *models, CKTcircuit *ckt);
int CCVSload(GENmodel *models, CKTcircuit *ckt);
int CCVSpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
int CCVSfindBr(CKTcircuit *ckt, GENmodel *models, IFuid name);
