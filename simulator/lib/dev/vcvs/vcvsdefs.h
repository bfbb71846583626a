// Voltage-controlled voltage source: records, parameter ids and routines.
#pragma once

#include "devframe.h"

// Lays out the data of a source that holds its output voltage at a gain times a controlling
// voltage, with its branch current as an extra unknown, and declares the routines that set it up,
// load it and answer queries.
struct VCVSinstance;

struct VCVSmodel {
    GENmodelHead(VCVS, VCVSmodel, VCVSinstance);
};

struct VCVSinstance {
    GENinstanceHead(VCVS, VCVSmodel, VCVSinstance);
    int VCVSposNode;
    int VCVSnegNode;
    int VCVScontPosNode;
    int VCVScontNegNode;
    int VCVSbranch; // own current equation
    double VCVSgain;
    double *VCVSposIbrptr;     // (V+, branch)
    double *VCVSnegIbrptr;     // (V-, branch)
    double *VCVSibrPosptr;     // (branch, V+)
    double *VCVSibrNegptr;     // (branch, V-)
    // The controlling nodes appear only in the branch row and have no entry in the branch column,
    // so the source draws no current from them.
    double *VCVSibrContPosptr; // (branch, VC+)
    double *VCVSibrContNegptr; // (branch, VC-)
    int VCVSgiven;             // 0x1 gain
    int VCVSsensParm;
};

// The ids have gaps at 6 and 8.
enum : int {
    VCVS_GAIN = 1,
    VCVS_POS_NODE = 2,
    VCVS_NEG_NODE = 3,
    VCVS_CONT_P_NODE = 4,
    VCVS_CONT_N_NODE = 5,
    VCVS_IC = 7,
    VCVS_GAIN_SENS = 9,
    VCVS_CURRENT = 10,
    VCVS_POWER = 11,
    VCVS_VOLTS = 12,
};

int VCVSparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int VCVSask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int VCVSsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int VCVSunsetup(GENmodel *models, CKTcircuit *ckt);
int VCVSload(GENmodel *models, CKTcircuit *ckt);
int VCVSpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
int VCVSfindBr(CKTcircuit *ckt, GENmodel *models, IFuid name);
