// Voltage-controlled switch: records, parameter ids and routines of the
// ideal switch whose state follows a control voltage with hysteresis.
#pragma once

#include "devswitch.h"

struct SWinstance;

struct SWmodel {
    GENmodelHead(SW, SWmodel, SWinstance);
    DEVswitchModel SWparms; // ron, roff, vt, vh, gon, goff and their given bits
};

struct SWinstance {
    GENinstanceHead(SW, SWmodel, SWinstance); // SWstate: the first of the state slots
    int SWposNode;
    int SWnegNode;
    int SWcontPosNode;
    int SWcontNegNode;
    DEVswitchInst SWsw; // element pointers, conductance, initial state, noise
};

// Instance parameter ids.
enum : int {
    SW_IC_ON = 1,
    SW_IC_OFF = 2,
    SW_POS_NODE = 3,
    SW_NEG_NODE = 4,
    SW_POS_CONT_NODE = 5,
    SW_NEG_CONT_NODE = 6,
    SW_CURRENT = 7,
    SW_POWER = 8,
};

int SWparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int SWmParam(int id, IFvalue *value, GENmodel *model);
int SWask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int SWmAsk(CKTcircuit *ckt, GENmodel *model, int id, IFvalue *value);
int SWsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int SWload(GENmodel *models, CKTcircuit *ckt);
int SWtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal);
int SWaccept(CKTcircuit *ckt, GENmodel *models);
int SWacLoad(GENmodel *models, CKTcircuit *ckt);
int SWpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
int SWnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
            double *outNoise);
