// Capacitor: model and instance records, parameter ids and routines of the
// linear capacitor with its optional semiconductor-capacitor model.
#pragma once

#include "devframe.h"

struct CAPinstance;

struct CAPmodel {
    GENmodelHead(CAP, CAPmodel, CAPinstance);
    double CAPcj;        // capacitance per unit area
    double CAPcjsw;      // sidewall capacitance per unit length
    double CAPdefWidth;  // default width
    double CAPnarrow;    // narrowing of width and length
    int CAPmodGiven;     // CAP_MOD_*_GIVEN
};

struct CAPinstance {
    GENinstanceHead(CAP, CAPmodel, CAPinstance);
    int CAPposNode;
    int CAPnegNode;
    double CAPcapacitance;
    double CAPinitCond;
    double CAPwidth;
    double CAPlength;
    double *CAPposPosptr;
    double *CAPnegNegptr;
    double *CAPposNegptr;
    double *CAPnegPosptr;
    int CAPgiven;        // CAP_*_GIVEN
    int CAPsensParm;
};

// State slots from CAPstate: the charge, then the current.
#define CAPqcap CAPstate

enum : int {
    CAP_CAP_GIVEN = 0x1,
    CAP_IC_GIVEN = 0x2,
    CAP_WIDTH_GIVEN = 0x4,
    CAP_LENGTH_GIVEN = 0x8,
    CAP_MOD_CJ_GIVEN = 0x1,
    CAP_MOD_CJSW_GIVEN = 0x2,
    CAP_MOD_DEFWIDTH_GIVEN = 0x4,
    CAP_MOD_NARROW_GIVEN = 0x8,
};

// Instance parameter ids.
enum : int {
    CAP_CAP = 1,
    CAP_IC = 2,
    CAP_WIDTH = 3,
    CAP_LENGTH = 4,
    CAP_CAP_SENS = 5,
    CAP_CURRENT = 6,
    CAP_POWER = 7,
};

// Model parameter ids.
enum : int {
    CAP_MOD_CJ = 101,
    CAP_MOD_CJSW = 102,
    CAP_MOD_DEFWIDTH = 103,
    CAP_MOD_C = 104,
    CAP_MOD_NARROW = 105,
};


int CAPparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int CAPmParam(int id, IFvalue *value, GENmodel *model);
int CAPask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int CAPmAsk(CKTcircuit *ckt, GENmodel *model, int id, IFvalue *value);
int CAPsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int CAPtemp(GENmodel *models, CKTcircuit *ckt);
int CAPload(GENmodel *models, CKTcircuit *ckt);
int CAPacLoad(GENmodel *models, CKTcircuit *ckt);
int CAPpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
int CAPgetic(GENmodel *models, CKTcircuit *ckt);
int CAPtrunc(GENmodel *models, CKTcircuit *ckt, double *timeStep);
