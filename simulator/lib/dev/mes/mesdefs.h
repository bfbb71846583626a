// GaAs MESFET: model and instance records, parameter ids and routines of
// the device, which keeps no temperature of its own.
#pragma once

#include "devfet.h"

struct MESinstance;

struct MESmodel {
    GENmodelHead(MES, MESmodel, MESinstance);
    int MEStype;                 // 1 n-channel, -1 p-channel
    double MESthreshold;         // vto, V
    double MESalpha;             // saturation voltage parameter, 1/V
    double MESbeta;              // A/V^2
    double MESlModulation;       // lambda, 1/V
    double MESb;                 // doping-tail parameter, 1/V
    double MESdrainResist;       // rd, ohm
    double MESsourceResist;      // rs, ohm
    double MEScapGS;             // cgs, F
    double MEScapGD;             // cgd, F
    double MESgatePotential;     // pb, V
    double MESgateSatCurrent;    // is, A
    double MESdepletionCapCoeff; // fc
    double MESfNcoef;            // kf
    double MESfNexp;             // af
    double MESdrainConduct;      // 1/rd
    double MESsourceConduct;     // 1/rs
    double MESdepletionCap;      // pb fc
    double MESvcrit;             // critical gate voltage
    // Given flags (one byte each, so that a table can point at them).
    bool MESthresholdGiven;
    bool MESalphaGiven;
    bool MESbetaGiven;
    bool MESlModulationGiven;
    bool MESbGiven;
    bool MESdrainResistGiven;
    bool MESsourceResistGiven;
    bool MEScapGSGiven;
    bool MEScapGDGiven;
    bool MESgatePotentialGiven;
    bool MESgateSatCurrentGiven;
    bool MESdepletionCapCoeffGiven;
    bool MESfNcoefGiven;
    bool MESfNexpGiven;
};

// Noise sources: "_rd", "_rs", "_id", "_1overf", and the total.
constexpr int MESNSRCS = 4;

struct MESinstance {
    GENinstanceHead(MES, MESmodel, MESinstance);
    int MESdrainNode;
    int MESgateNode;
    int MESsourceNode;
    int MESdrainPrimeNode;
    int MESsourcePrimeNode;
    // area, icvds, icvgs and off, with their given flags
    DEVfetInput MESin;
    DEVfetElts MESelts; // the fifteen matrix elements
    double MESnVar[3][MESNSRCS + 1];
};

// State slots from MESstate: those of DEVFET* (devfet.h).

// Instance parameter ids.
enum : int {
    // 1 to 5: area, icvds, icvgs, the ic list and off (DEVFET_*)
    MES_CS = 6,
    MES_POWER = 7,
    MES_DRAINNODE = 201,
    MES_GATENODE = 202,
    MES_SOURCENODE = 203,
    MES_DRAINPRIMENODE = 204,
    MES_SOURCEPRIMENODE = 205,
    MES_VGS = 206,
    MES_VGD = 207,
    MES_CG = 208,
    MES_CD = 209,
    MES_CGD = 210,
    MES_GM = 211,
    MES_GDS = 212,
    MES_GGS = 213,
    MES_GGD = 214,
    MES_QGS = 215,
    MES_CQGS = 216,
    MES_QGD = 217,
    MES_CQGD = 218,
};

// Model parameter ids.
enum : int {
    MES_MOD_VTO = 101,
    MES_MOD_ALPHA = 102,
    MES_MOD_BETA = 103,
    MES_MOD_LAMBDA = 104,
    MES_MOD_B = 105,
    MES_MOD_RD = 106,
    MES_MOD_RS = 107,
    MES_MOD_CGS = 108,
    MES_MOD_CGD = 109,
    MES_MOD_PB = 110,
    MES_MOD_IS = 111,
    MES_MOD_FC = 112,
    MES_MOD_NMF = 113,
    MES_MOD_PMF = 114,
    MES_MOD_KF = 115,
    MES_MOD_AF = 116,
    MES_MOD_DRAINCONDUCT = 301,
    MES_MOD_SOURCECONDUCT = 302,
    MES_MOD_DEPLETIONCAP = 303,
    MES_MOD_VCRIT = 304,
    MES_MOD_TYPE = 305,
};

int MESparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int MESmParam(int id, IFvalue *value, GENmodel *model);
int MESask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int MESmAsk(CKTcircuit *ckt, GENmodel *model, int id, IFvalue *value);
// The model's defaults filled, then its values checked: code 0, or the
// refusal with its reason.
DEVrefusal MESmCheck(GENmodel *model);
// The view of an instance that the shared FET routines take.
DEVfetView MESview(GENinstance *inst);
// The AC, pole-zero, truncation, noise and initial-condition slot routines,
// shared with the other FET, for this device's view.
using MESslots = DEVfetSlots<MESview>;
int MESsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int MEStemp(GENmodel *models, CKTcircuit *ckt);
int MESload(GENmodel *models, CKTcircuit *ckt);
