// Voltage-controlled current source: records, parameter ids and routines.
#pragma once

#include "devframe.h"

// The instance record carries the source from parsing to solution: terminals and gain come first,
// then the addresses of the matrix elements, which link VCCSsetup to VCCSload.
struct VCCSinstance;

struct VCCSmodel {
    GENmodelHead(VCCS, VCCSmodel, VCCSinstance);
};

struct VCCSinstance {
    GENinstanceHead(VCCS, VCCSmodel, VCCSinstance);
    int VCCSposNode;
    int VCCSnegNode;
    int VCCScontPosNode;
    int VCCScontNegNode;
    double VCCSgain;
    // Filled in by VCCSsetup and written through by VCCSload, so they must not be used before
    // set-up. Each pair names the row, then the column.
    double *VCCSposContPosptr; // (V+, VC+)
    double *VCCSposContNegptr; // (V+, VC-)
    double *VCCSnegContPosptr; // (V-, VC+)
    double *VCCSnegContNegptr; // (V-, VC-)
    int VCCSgiven;             // 0x1 gain
    int VCCSsensParm;
};

enum : int {
    VCCS_TRANS = 1,
    VCCS_IC = 2,
    VCCS_POS_NODE = 3,
    VCCS_NEG_NODE = 4,
    VCCS_CONT_P_NODE = 5,
    VCCS_CONT_N_NODE = 6,
    VCCS_TRANS_SENS = 8,
    VCCS_CURRENT = 9,
    VCCS_POWER = 10,
    VCCS_VOLTS = 11,
};

int VCCSparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int VCCSask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int VCCSsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int VCCSload(GENmodel *models, CKTcircuit *ckt);
int VCCSpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
