// Independent voltage source: instance and model records, parameter ids and
// routines; its time functions are those both sources share (srcwave.h).
#pragma once

#include "srcwave.h"

struct VSRCinstance;

// The model only holds instance lists: the type has no model parameters.
struct VSRCmodel {
    GENmodelHead(VSRC, VSRCmodel, VSRCinstance);
};

struct VSRCinstance {
    GENinstanceHead(VSRC, VSRCmodel, VSRCinstance); // the state word is not used
    int VSRCposNode;                                // terminal 1, "V+"
    int VSRCnegNode;                                // terminal 2, "V-"
    int VSRCbranch;                                 // branch current equation, 0 until made
    int VSRCfunctionType;                           // WAVE_* code, 0 for none
    int VSRCfunctionOrder;                          // number of coefficients
    double *VSRCcoeffs;                             // the parser's vector; not owned
    double VSRCdcValue;
    double VSRCacPhase; // degrees
    double VSRCacMag;
    double VSRCacReal; // phasor, from the temperature pass
    double VSRCacImag;
    double VSRCdF1mag; // distortion inputs: stored, read by no analysis
    double VSRCdF2mag;
    double VSRCdF1phase;
    double VSRCdF2phase;
    double *VSRCposIbrptr; // (V+, branch)
    double *VSRCnegIbrptr; // (V-, branch)
    double *VSRCibrPosptr; // (branch, V+)
    double *VSRCibrNegptr; // (branch, V-)
    double *VSRCibrIbrptr; // (branch, branch), made by the pole-zero set-up only
    bool VSRCdcGiven;      // given flags
    bool VSRCacGiven;
    bool VSRCacMGiven;
    bool VSRCacPGiven;
    bool VSRCfuncTGiven;
    bool VSRCcoeffsGiven;
    bool VSRCdGiven;
    bool VSRCdF1given;
    bool VSRCdF2given;
};

GENcheckHeads(VSRC, VSRCmodel, VSRCinstance, VSRCposNode);

// Instance parameter and query ids.
enum : int {
    VSRC_DC = 1,
    VSRC_AC = 2,
    VSRC_AC_MAG = 3,
    VSRC_AC_PHASE = 4,
    VSRC_PULSE = 5,
    VSRC_SINE = 6,
    VSRC_EXP = 7,
    VSRC_PWL = 8,
    VSRC_SFFM = 9,
    VSRC_FCN_TYPE = 11,
    VSRC_FCN_ORDER = 12,
    VSRC_FCN_COEFFS = 13,
    VSRC_AC_REAL = 14,
    VSRC_AC_IMAG = 15,
    VSRC_POS_NODE = 16,
    VSRC_NEG_NODE = 17,
    VSRC_CURRENT = 18,
    VSRC_POWER = 19,
    VSRC_D_F1 = 20,
    VSRC_D_F2 = 21,
};

int VSRCparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int VSRCask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int VSRCsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int VSRCpzSetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int VSRCunsetup(GENmodel *models, CKTcircuit *ckt);
int VSRCtemp(GENmodel *models, CKTcircuit *ckt);
int VSRCload(GENmodel *models, CKTcircuit *ckt);
int VSRCacLoad(GENmodel *models, CKTcircuit *ckt);
int VSRCpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
int VSRCaccept(CKTcircuit *ckt, GENmodel *models);
int VSRCfindBr(CKTcircuit *ckt, GENmodel *models, IFuid name);
void VSRCdestroy(GENmodel **head);
