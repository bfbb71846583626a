// Bipolar junction transistor: model and instance records, state slots,
// parameter ids and routines.
#pragma once

#include "devframe.h"

struct BJTinstance;

struct BJTmodel {
    GENmodelHead(BJT, BJTmodel, BJTinstance);
    int BJTtype; // 1 npn, -1 pnp

    double BJTtnom;                    // K
    double BJTsatCur;                  // is
    double BJTbetaF;                   // bf
    double BJTemissionCoeffF;          // nf
    double BJTearlyVoltF;              // vaf
    double BJTrollOffF;                // ikf
    double BJTleakBEcurrent;           // ise
    double BJTc2;                      // ise as a multiple of is
    double BJTleakBEemissionCoeff;     // ne
    double BJTbetaR;                   // br
    double BJTemissionCoeffR;          // nr
    double BJTearlyVoltR;              // var
    double BJTrollOffR;                // ikr
    double BJTleakBCcurrent;           // isc
    double BJTc4;                      // isc as a multiple of is
    double BJTleakBCemissionCoeff;     // nc
    double BJTbaseResist;              // rb
    double BJTbaseCurrentHalfResist;   // irb
    double BJTminBaseResist;           // rbm
    double BJTemitterResist;           // re
    double BJTcollectorResist;         // rc
    double BJTdepletionCapBE;          // cje
    double BJTpotentialBE;             // vje
    double BJTjunctionExpBE;           // mje
    double BJTtransitTimeF;            // tf
    double BJTtransitTimeBiasCoeffF;   // xtf
    double BJTtransitTimeFVBC;         // vtf
    double BJTtransitTimeHighCurrentF; // itf
    double BJTexcessPhase;             // ptf, degrees
    double BJTdepletionCapBC;          // cjc
    double BJTpotentialBC;             // vjc
    double BJTjunctionExpBC;           // mjc
    double BJTbaseFractionBCcap;       // xcjc
    double BJTtransitTimeR;            // tr
    double BJTcapCS;                   // cjs
    double BJTpotentialSubstrate;      // vjs
    double BJTexponentialSubstrate;    // mjs
    double BJTbetaExp;                 // xtb
    double BJTenergyGap;               // eg
    double BJTtempExpIS;               // xti
    double BJTdepletionCapCoeff;       // fc
    double BJTfNcoef;                  // kf
    double BJTfNexp;                   // af

    // Computed by the temperature routine.
    double BJTinvEarlyVoltF;
    double BJTinvEarlyVoltR;
    double BJTinvRollOffF;
    double BJTinvRollOffR;
    double BJTcollectorConduct;
    double BJTemitterConduct;
    double BJTtransitTimeVBCFactor;
    double BJTexcessPhaseFactor; // the excess phase as a delay, s
    double BJTf2;
    double BJTf3;
    double BJTf6;
    double BJTf7;

    // Given flags (one byte each, so that a table can point at them).
    bool BJTtnomGiven;
    bool BJTsatCurGiven;
    bool BJTbetaFGiven;
    bool BJTemissionCoeffFGiven;
    bool BJTearlyVoltFGiven;
    bool BJTrollOffFGiven;
    bool BJTleakBEcurrentGiven;
    bool BJTc2Given;
    bool BJTleakBEemissionCoeffGiven;
    bool BJTbetaRGiven;
    bool BJTemissionCoeffRGiven;
    bool BJTearlyVoltRGiven;
    bool BJTrollOffRGiven;
    bool BJTleakBCcurrentGiven;
    bool BJTc4Given;
    bool BJTleakBCemissionCoeffGiven;
    bool BJTbaseResistGiven;
    bool BJTbaseCurrentHalfResistGiven;
    bool BJTminBaseResistGiven;
    bool BJTemitterResistGiven;
    bool BJTcollectorResistGiven;
    bool BJTdepletionCapBEGiven;
    bool BJTpotentialBEGiven;
    bool BJTjunctionExpBEGiven;
    bool BJTtransitTimeFGiven;
    bool BJTtransitTimeBiasCoeffFGiven;
    bool BJTtransitTimeFVBCGiven;
    bool BJTtransitTimeHighCurrentFGiven;
    bool BJTexcessPhaseGiven;
    bool BJTdepletionCapBCGiven;
    bool BJTpotentialBCGiven;
    bool BJTjunctionExpBCGiven;
    bool BJTbaseFractionBCcapGiven;
    bool BJTtransitTimeRGiven;
    bool BJTcapCSGiven;
    bool BJTpotentialSubstrateGiven;
    bool BJTexponentialSubstrateGiven;
    bool BJTbetaExpGiven;
    bool BJTenergyGapGiven;
    bool BJTtempExpISGiven;
    bool BJTdepletionCapCoeffGiven;
    bool BJTfNcoefGiven;
    bool BJTfNexpGiven;
};

// Noise sources: "_rc", "_rb", "_re", "_ic", "_ib", "_1overf", and the total.
constexpr int BJTNSRCS = 6;

struct BJTinstance {
    GENinstanceHead(BJT, BJTmodel, BJTinstance);
    int BJTcolNode;
    int BJTbaseNode;
    int BJTemitNode;
    int BJTsubstNode;
    int BJTcolPrimeNode;
    int BJTbasePrimeNode;
    int BJTemitPrimeNode;
    double BJTarea;
    double BJTicVBE;
    double BJTicVCE;
    double BJTtemp; // K
    // Values at the instance temperature, not scaled by the area.
    double BJTtSatCur;
    double BJTtBetaF;
    double BJTtBetaR;
    double BJTtBEleakCur;
    double BJTtBCleakCur;
    double BJTtBEcap;
    double BJTtBEpot;
    double BJTtBCcap;
    double BJTtBCpot;
    double BJTtDepCap;
    double BJTtf1;
    double BJTtf4;
    double BJTtf5;
    double BJTtVcrit;
    double BJTtVcritOwn; // from the saturation current at the temperature and area
    double *BJTcolColPrimePtr;
    double *BJTbaseBasePrimePtr;
    double *BJTemitEmitPrimePtr;
    double *BJTcolPrimeColPtr;
    double *BJTcolPrimeBasePrimePtr;
    double *BJTcolPrimeEmitPrimePtr;
    double *BJTbasePrimeBasePtr;
    double *BJTbasePrimeColPrimePtr;
    double *BJTbasePrimeEmitPrimePtr;
    double *BJTemitPrimeEmitPtr;
    double *BJTemitPrimeColPrimePtr;
    double *BJTemitPrimeBasePrimePtr;
    double *BJTcolColPtr;
    double *BJTbaseBasePtr;
    double *BJTemitEmitPtr;
    double *BJTcolPrimeColPrimePtr;
    double *BJTbasePrimeBasePrimePtr;
    double *BJTemitPrimeEmitPrimePtr;
    double *BJTsubstSubstPtr;
    double *BJTcolPrimeSubstPtr;
    double *BJTsubstColPrimePtr;
    double *BJTbaseColPrimePtr;
    double *BJTcolPrimeBasePtr;
    unsigned BJToff : 1;
    unsigned BJTtempGiven : 1;
    unsigned BJTareaGiven : 1;
    unsigned BJTicVBEGiven : 1;
    unsigned BJTicVCEGiven : 1;
    int BJTsenParmNo;
    // Capacitances of the last load that computed charges.
    double BJTcapbe;
    double BJTcapbc;
    double BJTcapcs;
    double BJTcapbx;
    double BJTnVar[3][BJTNSRCS + 1];
};

// State slots from BJTstate.
enum : int {
    BJTvbe = 0,
    BJTvbc = 1,
    BJTcc = 2,
    BJTcb = 3,
    BJTgpi = 4,
    BJTgmu = 5,
    BJTgm = 6,
    BJTgo = 7,
    BJTqbe = 8,
    BJTcqbe = 9,
    BJTqbc = 10,
    BJTcqbc = 11,
    BJTqcs = 12,
    BJTcqcs = 13,
    BJTqbx = 14,
    BJTcqbx = 15,
    BJTgx = 16,
    BJTcexbc = 17,
    BJTgeqcb = 18,
    BJTgccs = 19,
    BJTgeqbx = 20,
    BJTnumStates = 21,
};

// Instance parameter ids.
enum : int {
    BJT_AREA = 1,
    BJT_OFF = 2,
    BJT_IC_VBE = 3,
    BJT_IC_VCE = 4,
    BJT_IC = 5,
    BJT_AREA_SENS = 6,
    BJT_TEMP = 7,
    BJT_QUEST_COLNODE = 202,
    BJT_QUEST_BASENODE = 203,
    BJT_QUEST_EMITNODE = 204,
    BJT_QUEST_SUBSTNODE = 205,
    BJT_QUEST_COLPRIMENODE = 206,
    BJT_QUEST_BASEPRIMENODE = 207,
    BJT_QUEST_EMITPRIMENODE = 208,
    // 209 to 229 read the state slots BJTvbe to BJTgeqbx, in their order.
    BJT_QUEST_VBE = 209,
    BJT_QUEST_VBC = 210,
    BJT_QUEST_CC = 211,
    BJT_QUEST_CB = 212,
    BJT_QUEST_GPI = 213,
    BJT_QUEST_GMU = 214,
    BJT_QUEST_GM = 215,
    BJT_QUEST_GO = 216,
    BJT_QUEST_QBE = 217,
    BJT_QUEST_CQBE = 218,
    BJT_QUEST_QBC = 219,
    BJT_QUEST_CQBC = 220,
    BJT_QUEST_QCS = 221,
    BJT_QUEST_CQCS = 222,
    BJT_QUEST_QBX = 223,
    BJT_QUEST_CQBX = 224,
    BJT_QUEST_GX = 225,
    BJT_QUEST_CEXBC = 226,
    BJT_QUEST_GEQCB = 227,
    BJT_QUEST_GCCS = 228,
    BJT_QUEST_GEQBX = 229,
    // The sensitivity queries, answered with no value.
    BJT_QUEST_SENS_REAL = 230,
    BJT_QUEST_SENS_IMAG = 231,
    BJT_QUEST_SENS_MAG = 232,
    BJT_QUEST_SENS_PH = 233,
    BJT_QUEST_SENS_CPLX = 234,
    BJT_QUEST_SENS_DC = 235,
    BJT_QUEST_CE = 236,
    BJT_QUEST_CS = 237,
    BJT_QUEST_POWER = 238,
    BJT_QUEST_CPI = 239,
    BJT_QUEST_CMU = 240,
    BJT_QUEST_CBX = 241,
    BJT_QUEST_CCS = 242,
};

// Model parameter ids (103 to 145 are the real parameters).
enum : int {
    BJT_MOD_NPN = 101,
    BJT_MOD_PNP = 102,
    BJT_MOD_IS = 103,
    BJT_MOD_BF = 104,
    BJT_MOD_NF = 105,
    BJT_MOD_VAF = 106,
    BJT_MOD_IKF = 107,
    BJT_MOD_ISE = 108,
    BJT_MOD_C2 = 109, // ise as a multiple of is: no keyword
    BJT_MOD_NE = 110,
    BJT_MOD_BR = 111,
    BJT_MOD_NR = 112,
    BJT_MOD_VAR = 113,
    BJT_MOD_IKR = 114,
    BJT_MOD_ISC = 115,
    BJT_MOD_C4 = 116, // isc as a multiple of is: no keyword
    BJT_MOD_NC = 117,
    BJT_MOD_RB = 118,
    BJT_MOD_IRB = 119,
    BJT_MOD_RBM = 120,
    BJT_MOD_RE = 121,
    BJT_MOD_RC = 122,
    BJT_MOD_CJE = 123,
    BJT_MOD_VJE = 124,
    BJT_MOD_MJE = 125,
    BJT_MOD_TF = 126,
    BJT_MOD_XTF = 127,
    BJT_MOD_VTF = 128,
    BJT_MOD_ITF = 129,
    BJT_MOD_PTF = 130,
    BJT_MOD_CJC = 131,
    BJT_MOD_VJC = 132,
    BJT_MOD_MJC = 133,
    BJT_MOD_XCJC = 134,
    BJT_MOD_TR = 135,
    BJT_MOD_CJS = 136,
    BJT_MOD_VJS = 137,
    BJT_MOD_MJS = 138,
    BJT_MOD_XTB = 139,
    BJT_MOD_EG = 140,
    BJT_MOD_XTI = 141,
    BJT_MOD_FC = 142,
    BJT_MOD_TNOM = 143,
    BJT_MOD_AF = 144,
    BJT_MOD_KF = 145,
    // 301 to 308 answer the values the temperature routine derives, in
    // this order.
    BJT_MOD_INVEARLYF = 301,
    BJT_MOD_INVEARLYR = 302,
    BJT_MOD_INVROLLOFFF = 303,
    BJT_MOD_INVROLLOFFR = 304,
    BJT_MOD_COLLECTORCONDUCT = 305,
    BJT_MOD_EMITTERCONDUCT = 306,
    BJT_MOD_TRANSITTIMEVBCFACT = 307,
    BJT_MOD_EXCESSPHASEFACTOR = 308,
    BJT_MOD_TYPE = 309,
};

int BJTparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int BJTmParam(int id, IFvalue *value, GENmodel *model);
int BJTask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int BJTmAsk(CKTcircuit *ckt, GENmodel *model, int id, IFvalue *value);
// The model's set-up defaults filled, then its values checked: code 0, or
// the refusal with its reason.
DEVrefusal BJTmCheck(GENmodel *model);
int BJTsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int BJTtemp(GENmodel *models, CKTcircuit *ckt);
int BJTgetic(GENmodel *models, CKTcircuit *ckt);
int BJTload(GENmodel *models, CKTcircuit *ckt);
int BJTacLoad(GENmodel *models, CKTcircuit *ckt);
int BJTpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
int BJTconvTest(GENmodel *models, CKTcircuit *ckt);
int BJTtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal);
int BJTnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
             double *outNoise);
