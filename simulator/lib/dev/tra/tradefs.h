// Lossless transmission line: records, parameter ids and routines of the
// ideal delay line with its table of past port waves.
#pragma once

#include "devframe.h"

struct TRAinstance;

struct TRAmodel {
    GENmodelHead(TRA, TRAmodel, TRAinstance);
};

struct TRAinstance {
    GENinstanceHead(TRA, TRAmodel, TRAinstance); // TRAstate is not used
    int TRAposNode1;
    int TRAnegNode1;
    int TRAposNode2;
    int TRAnegNode2;
    int TRAintNode1; // between z0 and the source of port 1
    int TRAintNode2;
    double TRAz0;
    double TRAconduct; // 1 / z0, set by the temperature pass
    double TRAtd;
    double TRAnl; // normalised length at frequency TRAf
    double TRAf;
    double TRAinput1; // present value of the source of port 1
    double TRAinput2;
    double TRAv1;
    double TRAi1;
    double TRAv2;
    double TRAi2;
    double TRArel;
    double TRAabs;
    // Delay table: entries of three doubles in time order: the time, the
    // wave V(P2+) - V(P2-) + z0 I2 that will drive port 1 and the wave
    // V(P1+) - V(P1-) + z0 I1 that will drive port 2. Entries 0 ..
    // TRAlastDelay hold values; entry k is stored at place TRAfirstDelay + k,
    // so that dropping the oldest entries only moves the start.
    double *TRAdelays;
    int TRAlastDelay;  // newest entry
    int TRAmaxDelay;   // highest place there is room for
    int TRAfirstDelay; // place of entry 0
    int TRAbranch1;
    int TRAbranch2;
    double *TRAelts[22]; // the matrix elements, in the order of TRAsetup
    int TRAgiven;        // TRA_*_GIVEN
};

enum : int {
    TRA_Z0_GIVEN = 0x1,
    TRA_TD_GIVEN = 0x2,
    TRA_NL_GIVEN = 0x4,
    TRA_F_GIVEN = 0x8,
    TRA_V1_GIVEN = 0x10,
    TRA_I1_GIVEN = 0x20,
    TRA_V2_GIVEN = 0x40,
    TRA_I2_GIVEN = 0x80,
    TRA_REL_GIVEN = 0x100,
    TRA_ABS_GIVEN = 0x200,
};

// Instance parameter ids.
enum : int {
    TRA_Z0 = 1,
    TRA_TD = 2,
    TRA_NL = 3,
    TRA_FREQ = 4,
    TRA_V1 = 5,
    TRA_I1 = 6,
    TRA_V2 = 7,
    TRA_I2 = 8,
    TRA_IC = 9,
    TRA_RELTOL = 10,
    TRA_ABSTOL = 11,
    TRA_POS_NODE1 = 12,
    TRA_NEG_NODE1 = 13,
    TRA_POS_NODE2 = 14,
    TRA_NEG_NODE2 = 15,
    TRA_DELAY = 18,
};

int TRAparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int TRAask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int TRAsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int TRAtemp(GENmodel *models, CKTcircuit *ckt);
int TRAload(GENmodel *models, CKTcircuit *ckt);
int TRAacLoad(GENmodel *models, CKTcircuit *ckt);
int TRAaccept(CKTcircuit *ckt, GENmodel *models);
int TRAtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal);
