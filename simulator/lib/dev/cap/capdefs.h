// Capacitor: model and instance records, parameter ids and routines of the
// linear capacitor with its optional semiconductor-capacitor model.
#pragma once

#include "devframe.h"

struct CAPinstance;

// What one capacitor's loads read and write: its matrix elements, nodes,
// charge state and capacitance. A model keeps those of its instances in one
// array, in the order of its instance list, so that a load streams through
// memory instead of visiting every instance record.
struct CAPstamp {
    SMPeltRef posPos; // 0 in ground's row or column
    SMPeltRef negNeg;
    SMPeltRef posNeg;
    SMPeltRef negPos;
    CAPinstance *inst; // for the initial condition, read only at the first point
    double c;          // the capacitance, set by the temperature pass
    int pos;
    int neg;
    int q; // the charge's state slot; the current's is next
};

struct CAPmodel {
    GENmodelHead(CAP, CAPmodel, CAPinstance);
    double CAPcj;        // capacitance per unit area
    double CAPcjsw;      // sidewall capacitance per unit length
    double CAPdefWidth;  // default width
    double CAPnarrow;    // narrowing of width and length
    int CAPmodGiven;     // CAP_MOD_*_GIVEN
    int CAPstampCount;   // instances in CAPstamps; 0 before set-up
    CAPstamp *CAPstamps; // made by set-up
};

struct CAPinstance {
    GENinstanceHead(CAP, CAPmodel, CAPinstance);
    int CAPposNode;
    int CAPnegNode;
    double CAPcapacitance;
    double CAPinitCond;
    double CAPwidth;
    double CAPlength;
    int CAPgiven; // CAP_*_GIVEN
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
int CAPunsetup(GENmodel *models, CKTcircuit *ckt);
void CAPdestroy(GENmodel **head);
int CAPtemp(GENmodel *models, CKTcircuit *ckt);
int CAPload(GENmodel *models, CKTcircuit *ckt);
int CAPacLoad(GENmodel *models, CKTcircuit *ckt);
int CAPpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
int CAPgetic(GENmodel *models, CKTcircuit *ckt);
int CAPtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal);
