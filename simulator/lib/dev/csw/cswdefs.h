// Current-controlled switch: records, parameter ids and routines of the
// ideal switch whose state follows the current of a named source.
#pragma once

#include "devswitch.h"

struct CSWinstance;

struct CSWmodel {
    GENmodelHead(CSW, CSWmodel, CSWinstance);
    DEVswitchModel CSWparms; // ron, roff, it, ih, gon, goff and their given bits
};

struct CSWinstance {
    GENinstanceHead(CSW, CSWmodel, CSWinstance); // CSWstate: the first of the state slots
    int CSWposNode;
    int CSWnegNode;
    int CSWcontBranch;   // branch equation of the controlling element; 0 until set-up
    IFuid CSWcontName;   // the controlling element
    DEVswitchInst CSWsw; // element pointers, conductance, initial state, noise
};

// Instance parameter ids.
enum : int {
    CSW_CONTROL = 1,
    CSW_IC_ON = 2,
    CSW_IC_OFF = 3,
    CSW_POS_NODE = 4,
    CSW_NEG_NODE = 5,
    CSW_CURRENT = 6,
    CSW_POWER = 7,
};

int CSWparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int CSWmParam(int id, IFvalue *value, GENmodel *model);
int CSWask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int CSWmAsk(CKTcircuit *ckt, GENmodel *model, int id, IFvalue *value);
int CSWsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int CSWload(GENmodel *models, CKTcircuit *ckt);
int CSWtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal);
int CSWaccept(CKTcircuit *ckt, GENmodel *models);
int CSWacLoad(GENmodel *models, CKTcircuit *ckt);
int CSWpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
int CSWnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
             double *outNoise);
