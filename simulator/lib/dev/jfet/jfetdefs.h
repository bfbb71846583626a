// Junction field-effect transistor: model and instance records, state slots,
// parameter ids and routines.
#pragma once

#include "devfet.h"

struct JFETinstance;

struct JFETmodel {
    GENmodelHead(JFET, JFETmodel, JFETinstance);
    int JFETtype;                 // 1 n-channel, -1 p-channel
    double JFETthreshold;         // vto, V
    double JFETbeta;              // A/V^2
    double JFETlModulation;       // lambda, 1/V
    double JFETdrainResist;       // rd, ohm
    double JFETsourceResist;      // rs, ohm
    double JFETcapGS;             // cgs, F
    double JFETcapGD;             // cgd, F
    double JFETgatePotential;     // pb, V
    double JFETgateSatCurrent;    // is, A
    double JFETdepletionCapCoeff; // fc
    double JFETfNcoef;            // kf
    double JFETfNexp;             // af
    double JFETdrainConduct;      // 1/rd
    double JFETsourceConduct;     // 1/rs
    double JFETf2;                // charge constants above the depletion limit
    double JFETf3;
    double JFETb;    // doping-tail parameter
    double JFETbFac; // (1 - b) / (pb - vto)
    double JFETtnom; // K
    // Given flags (one byte each, so that a table can point at them).
    bool JFETthresholdGiven;
    bool JFETbetaGiven;
    bool JFETlModulationGiven;
    bool JFETdrainResistGiven;
    bool JFETsourceResistGiven;
    bool JFETcapGSGiven;
    bool JFETcapGDGiven;
    bool JFETgatePotentialGiven;
    bool JFETgateSatCurrentGiven;
    bool JFETdepletionCapCoeffGiven;
    bool JFETbGiven;
    bool JFETtnomGiven;
    bool JFETfNcoefGiven;
    bool JFETfNexpGiven;
};

// Noise sources: "_rd", "_rs", "_id", "_1overf", and the total.
constexpr int JFETNSRCS = 4;

struct JFETinstance {
    GENinstanceHead(JFET, JFETmodel, JFETinstance);
    int JFETdrainNode;
    int JFETgateNode;
    int JFETsourceNode;
    int JFETdrainPrimeNode;
    int JFETsourcePrimeNode;
    DEVfetElts JFETelts; // the fifteen matrix elements
    double JFETnVar[3][JFETNSRCS + 1];
    // area, ic-vds, ic-vgs and off, with their given flags
    DEVfetInput JFETin;
    unsigned JFETtempGiven : 1;
    double JFETtemp;    // K
    double JFETtSatCur; // values at the instance temperature
    double JFETtGatePot;
    double JFETtCGS;
    double JFETtCGD;
    double JFETcorDepCap;
    double JFETvcrit;
    double JFETf1;
};

// State slots from JFETstate: those of DEVFET* (devfet.h).

// Instance parameter ids.
enum : int {
    // 1 to 5: area, ic-vds, ic-vgs, ic and off (DEVFET_*)
    JFET_TEMP = 6,
    JFET_DRAINNODE = 301,
    JFET_GATENODE = 302,
    JFET_SOURCENODE = 303,
    JFET_DRAINPRIMENODE = 304,
    JFET_SOURCEPRIMENODE = 305,
    JFET_VGS = 306,
    JFET_VGD = 307,
    JFET_CG = 308,
    JFET_CD = 309,
    JFET_CGD = 310,
    JFET_GM = 311,
    JFET_GDS = 312,
    JFET_GGS = 313,
    JFET_GGD = 314,
    JFET_QGS = 315,
    JFET_CQGS = 316,
    JFET_QGD = 317,
    JFET_CQGD = 318,
    JFET_CS = 319,
    JFET_POWER = 320,
};

// Model parameter ids.
enum : int {
    JFET_MOD_VTO = 101,
    JFET_MOD_BETA = 102,
    JFET_MOD_LAMBDA = 103,
    JFET_MOD_RD = 104,
    JFET_MOD_RS = 105,
    JFET_MOD_CGS = 106,
    JFET_MOD_CGD = 107,
    JFET_MOD_PB = 108,
    JFET_MOD_IS = 109,
    JFET_MOD_FC = 110,
    JFET_MOD_NJF = 111,
    JFET_MOD_PJF = 112,
    JFET_MOD_TNOM = 113,
    JFET_MOD_KF = 114,
    JFET_MOD_AF = 115,
    JFET_MOD_B = 116,
    JFET_MOD_DRAINCONDUCT = 301,
    JFET_MOD_SOURCECONDUCT = 302,
    JFET_MOD_TYPE = 305,
};

int JFETparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int JFETmParam(int id, IFvalue *value, GENmodel *model);
int JFETask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int JFETmAsk(CKTcircuit *ckt, GENmodel *model, int id, IFvalue *value);
// The model's defaults filled, then its values checked: code 0, or the
// refusal with its reason.
DEVrefusal JFETmCheck(GENmodel *model);
// The view of an instance that the shared FET routines take.
DEVfetView JFETview(GENinstance *inst);
// The AC, pole-zero, truncation, noise and initial-condition slot routines,
// shared with the other FET, for this device's view.
using JFETslots = DEVfetSlots<JFETview>;
int JFETsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int JFETtemp(GENmodel *models, CKTcircuit *ckt);
int JFETload(GENmodel *models, CKTcircuit *ckt);
