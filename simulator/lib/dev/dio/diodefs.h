// Junction diode: model and instance records, state slots, parameter ids and
// routines.
#pragma once

#include "devframe.h"

struct DIOinstance;

struct DIOmodel {
    GENmodelHead(DIO, DIOmodel, DIOinstance);
    // Given flags (one byte each, so that a table can point at them).
    bool DIOsatCurGiven;
    bool DIOresistGiven;
    bool DIOemissionCoeffGiven;
    bool DIOtransitTimeGiven;
    bool DIOjunctionCapGiven;
    bool DIOjunctionPotGiven;
    bool DIOgradingCoeffGiven;
    bool DIOactivationEnergyGiven;
    bool DIOsatCurExpGiven;
    bool DIOdepletionCapCoeffGiven;
    bool DIObreakdownVoltageGiven;
    bool DIObreakdownCurrentGiven;
    bool DIOnomTempGiven;
    bool DIOfNcoefGiven;
    bool DIOfNexpGiven;
    double DIOsatCur;            // is, A
    double DIOresist;            // rs, ohm
    double DIOconductance;       // 1/rs (0 without rs)
    double DIOemissionCoeff;     // n
    double DIOtransitTime;       // tt, s
    double DIOjunctionCap;       // cjo, F
    double DIOjunctionPot;       // vj, V
    double DIOgradingCoeff;      // m
    double DIOactivationEnergy;  // eg, eV
    double DIOsatCurExp;         // xti
    double DIOdepletionCapCoeff; // fc
    double DIObreakdownVoltage;  // bv, V
    double DIObreakdownCurrent;  // ibv, A
    double DIOf2;                // charge constants above the depletion limit
    double DIOf3;
    double DIOnomTemp; // tnom, K
    double DIOfNcoef;  // kf
    double DIOfNexp;   // af
};

// Noise sources: "_rs", "_id", "_1overf", and the total.
constexpr int DIONSRCS = 3;

struct DIOinstance {
    GENinstanceHead(DIO, DIOmodel, DIOinstance);
    int DIOposNode;
    int DIOnegNode;
    int DIOposPrimeNode; // anode side of the junction
    double *DIOposPosPrimePtr;
    double *DIOnegPosPrimePtr;
    double *DIOposPrimePosPtr;
    double *DIOposPrimeNegPtr;
    double *DIOposPosPtr;
    double *DIOnegNegPtr;
    double *DIOposPrimePosPrimePtr;
    double DIOcap; // capacitance of the last load with charges
    int DIOsenParmNo;
    unsigned DIOoff : 1;
    unsigned DIOareaGiven : 1;
    unsigned DIOinitCondGiven : 1;
    unsigned DIOsenPertFlag : 1;
    unsigned DIOtempGiven : 1;
    double DIOarea;
    double DIOinitCond;
    double DIOtemp;    // K
    double DIOtJctPot; // values at the instance temperature
    double DIOtJctCap;
    double DIOtDepCap;
    double DIOtSatCur;
    double DIOtVcrit;
    double DIOtF1;
    double DIOtBrkdwnV; // matched breakdown voltage; 0 without bv
    double DIOnVar[3][DIONSRCS + 1];
};

// State slots from DIOstate.
enum : int {
    DIOvoltage = 0,
    DIOcurrent = 1,
    DIOconduct = 2,
    DIOcapCharge = 3,
    DIOcapCurrent = 4,
    DIOnumStates = 5,
};

// Instance parameter ids.
enum : int {
    DIO_AREA = 1,
    DIO_IC = 2,
    DIO_OFF = 3,
    DIO_CURRENT = 4,
    DIO_VOLTAGE = 5,
    DIO_CHARGE = 6,
    DIO_CAPCUR = 7,
    DIO_CONDUCT = 8,
    DIO_AREA_SENS = 9,
    DIO_POWER = 10,
    DIO_TEMP = 11,
    DIO_QUEST_SENS_REAL = 12,
    DIO_QUEST_SENS_IMAG = 13,
    DIO_QUEST_SENS_MAG = 14,
    DIO_QUEST_SENS_PH = 15,
    DIO_QUEST_SENS_CPLX = 16,
    DIO_QUEST_SENS_DC = 17,
    DIO_CAP = 18,
};

// Model parameter ids.
enum : int {
    DIO_MOD_IS = 101,
    DIO_MOD_RS = 102,
    DIO_MOD_N = 103,
    DIO_MOD_TT = 104,
    DIO_MOD_CJO = 105,
    DIO_MOD_VJ = 106,
    DIO_MOD_M = 107,
    DIO_MOD_EG = 108,
    DIO_MOD_XTI = 109,
    DIO_MOD_FC = 110,
    DIO_MOD_BV = 111,
    DIO_MOD_IBV = 112,
    DIO_MOD_D = 113,
    DIO_MOD_COND = 114,
    DIO_MOD_TNOM = 115,
    DIO_MOD_KF = 116,
    DIO_MOD_AF = 117,
};

int DIOparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int DIOmParam(int id, IFvalue *value, GENmodel *model);
int DIOask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int DIOmAsk(CKTcircuit *ckt, GENmodel *model, int id, IFvalue *value);
// The model's defaults filled, then its values checked: code 0, or the
// refusal with its reason.
DEVrefusal DIOmCheck(GENmodel *model);
int DIOsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int DIOtemp(GENmodel *models, CKTcircuit *ckt);
int DIOgetic(GENmodel *models, CKTcircuit *ckt);
int DIOload(GENmodel *models, CKTcircuit *ckt);
int DIOacLoad(GENmodel *models, CKTcircuit *ckt);
int DIOpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
int DIOconvTest(GENmodel *models, CKTcircuit *ckt);
int DIOtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal);
int DIOnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
             double *outNoise);
