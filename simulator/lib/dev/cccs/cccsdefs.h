// Current-controlled current source: records, parameter ids and routines.
#pragma once

#include "devframe.h"

struct CCCSinstance;

struct CCCSmodel {
    GENmodelHead(CCCS, CCCSmodel, CCCSinstance);
};

struct CCCSinstance {
    GENinstanceHead(CCCS, CCCSmodel, CCCSinstance);
    int CCCSposNode;
    int CCCSnegNode;
    int CCCScontBranch; // equation of the controlling current
    IFuid CCCScontName; // "control"
    double CCCSgain;
    double *CCCSposContBrptr; // (F+, control branch)
    double *CCCSnegContBrptr; // (F-, control branch)
    int CCCSgiven;            // 0x1 gain
    int CCCSsensParm;
};

enum : int {
    CCCS_GAIN = 1,
    CCCS_CONTROL = 2,
    CCCS_POS_NODE = 3,
    CCCS_NEG_NODE = 4,
    CCCS_GAIN_SENS = 6,
    CCCS_CURRENT = 7,
    CCCS_POWER = 8,
    CCCS_VOLTS = 9,
};

int CCCSparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int CCCSask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int CCCSsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int CCCSload(GENmodel *models, CKTcircuit *ckt);
int CCCSpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
