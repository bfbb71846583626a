// Uniform RC line: records, parameter ids and routines of the distributed
// RC line that set-up replaces by a ladder of lumped elements.
#pragma once

#include "devframe.h"

struct URCinstance;

struct URCmodel {
    GENmodelHead(URC, URCmodel, URCinstance);
    double URCratio;        // k: ratio of successive lump values
    double URCfmax;         // highest frequency of interest
    double URCresPerLen;    // rperl
    double URCcapPerLen;    // cperl
    double URCsatCurPerLen; // isperl: diodes replace the capacitors when given
    double URCserResPerLen; // rsperl
    int URCmodGiven;        // URC_MOD_*_GIVEN
};

struct URCinstance {
    GENinstanceHead(URC, URCmodel, URCinstance);
    int URCposNode; // P1
    int URCnegNode; // P2
    int URCgndNode; // Ref
    double URClength;
    int URClumps;     // the lump count of the last set-up
    int URCgiven;     // URC_*_GIVEN
    bool URCexpanded; // the ladder exists in the circuit
};

enum : int {
    URC_LEN_GIVEN = 0x1,
    URC_LUMPS_GIVEN = 0x2,
    URC_MOD_K_GIVEN = 0x1,
    URC_MOD_FMAX_GIVEN = 0x2,
    URC_MOD_RPERL_GIVEN = 0x4,
    URC_MOD_CPERL_GIVEN = 0x8,
    URC_MOD_ISPERL_GIVEN = 0x10,
    URC_MOD_RSPERL_GIVEN = 0x20,
};

// Instance parameter ids.
enum : int {
    URC_LEN = 1,
    URC_LUMPS = 2,
    URC_POS_NODE = 3,
    URC_NEG_NODE = 4,
    URC_GND_NODE = 5,
};

// Model parameter ids.
enum : int {
    URC_MOD_K = 101,
    URC_MOD_FMAX = 102,
    URC_MOD_RPERL = 103,
    URC_MOD_CPERL = 104,
    URC_MOD_ISPERL = 105,
    URC_MOD_RSPERL = 106,
    URC_MOD_URC = 107,
};

int URCparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int URCmParam(int id, IFvalue *value, GENmodel *model);
int URCask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int URCmAsk(CKTcircuit *ckt, GENmodel *model, int id, IFvalue *value);
int URCsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
