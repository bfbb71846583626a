// Inductor and mutual inductance: records, parameter ids and routines of the
// linear inductor with its own current equation and of the coupling.
#pragma once

#include "devframe.h"

struct INDinstance;

struct INDmodel {
    GENmodelHead(IND, INDmodel, INDinstance);
};

struct INDinstance {
    GENinstanceHead(IND, INDmodel, INDinstance);
    int INDposNode;
    int INDnegNode;
    int INDbranch; // current equation; 0 until set-up makes it
    double INDinductance;
    double INDinitCond;
    double *INDposIbrptr;
    double *INDnegIbrptr;
    double *INDibrNegptr;
    double *INDibrPosptr;
    double *INDibrIbrptr;
    int INDgiven; // IND_*_GIVEN
    int INDsensParm;
};

// State slots from INDstate: the flux, then the voltage.
#define INDflux INDstate

enum : int {
    IND_IND_GIVEN = 0x1,
    IND_IC_GIVEN = 0x2,
};

// Inductor instance parameter ids.
enum : int {
    IND_IND = 1,
    IND_IC = 2,
    IND_FLUX = 3,
    IND_VOLT = 4,
    IND_IND_SENS = 5,
    IND_CURRENT = 6,
    IND_POWER = 7,
};

struct MUTinstance;

struct MUTmodel {
    GENmodelHead(MUT, MUTmodel, MUTinstance);
};

// A mutual inductance has no terminals and no state word.
struct MUTinstance {
    MUTmodel *MUTmodPtr;
    MUTinstance *MUTnextInstance;
    IFuid MUTname;
    double MUTcoupling; // k
    double MUTfactor;   // M = k * sqrt(L1 * L2), computed by set-up
    IFuid MUTindName1;
    IFuid MUTindName2;
    INDinstance *MUTind1;
    INDinstance *MUTind2;
    double *MUTbr1br2ptr;
    double *MUTbr2br1ptr;
    int MUTgiven; // MUT_COEFF_GIVEN
    int MUTsensParm;
};

enum : int {
    MUT_COEFF_GIVEN = 0x1,
};

// Mutual inductance parameter ids.
enum : int {
    MUT_COEFF = 401,
    MUT_IND1 = 402,
    MUT_IND2 = 403,
    MUT_COEFF_SENS = 404,
    // The sensitivity queries, answered with no value.
    MUT_QUEST_SENS_REAL = 601,
    MUT_QUEST_SENS_IMAG = 602,
    MUT_QUEST_SENS_MAG = 603,
    MUT_QUEST_SENS_PH = 604,
    MUT_QUEST_SENS_CPLX = 605,
    MUT_QUEST_SENS_DC = 606,
};

int INDparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int INDask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int INDsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int INDunsetup(GENmodel *models, CKTcircuit *ckt);
int INDload(GENmodel *models, CKTcircuit *ckt);
int INDacLoad(GENmodel *models, CKTcircuit *ckt);
int INDpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
int INDtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal);

int MUTparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int MUTask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int MUTsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int MUTacLoad(GENmodel *models, CKTcircuit *ckt);
int MUTpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
