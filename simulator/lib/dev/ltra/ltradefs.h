// Lossy transmission line: records, codes, parameter ids and routines of
// the line simulated by convolution with its impulse responses.
#pragma once

#include "devframe.h"

struct LTRAinstance;

struct LTRAmodel {
    GENmodelHead(LTRA, LTRAmodel, LTRAinstance);
    double LTRAh1dashFirst; // first convolution coefficients of the present step
    double LTRAh2First;
    double LTRAh3dashFirst;
    double *LTRAh1dashCoeffs; // convolution coefficients per stored time point
    double *LTRAh2Coeffs;
    double *LTRAh3dashCoeffs;
    int LTRAcoeffSize;      // entries of each coefficient array
    double LTRAconductance; // G per unit length
    double LTRAresistance;  // R per unit length
    double LTRAinductance;  // L per unit length
    double LTRAcapacitance; // C per unit length
    double LTRAlength;
    double LTRAtd;             // delay of the line
    double LTRAz0;             // sqrt(L / C)
    double LTRAy0;             // 1 / z0
    double LTRAalpha;          // R / (2 L)
    double LTRAbeta;           // equal to alpha
    double LTRAattenuation;    // exp(-beta td); 1 for the LC line
    double LTRAcOverR;         // RC line: C / R
    double LTRArcLenSq;        // RC line: len^2 R C
    double LTRAh1dashIntegral; // integrals of the impulse responses over all time
    double LTRAh2Integral;
    double LTRAh3dashIntegral;
    double LTRAcoshGL;   // RG line: cosh(len sqrt(G R))
    double LTRAseriesGL; // RG line: series term of the DC two-port
    double LTRAshuntGL;  // RG line: shunt term
    int LTRAdelayIndex;  // delayed index of the RLC coefficients
    double LTRAcompactRel;
    double LTRAcompactAbs;
    int LTRAflags;       // LTRA_FLAG_*
    double LTRAh2Cutoff; // cut-off time of the RLC responses after the delay
    int LTRAmodGiven;    // LTRA_MOD_*_GIVEN
    int LTRAcontrol;     // always LTRA_NO_CONTROL
    int LTRAinterp;      // LTRA_INTERP_*
    int LTRAstepLimit;   // LTRA_STEP_LIMIT or LTRA_NO_STEP_LIMIT
    double LTRAabs;      // tolerances of the slope tests
    double LTRArel;
    int LTRAkind; // LTRA_LINE_*
};

// The matrix elements of an instance, in the order set-up makes them: I1
// and I2 are the current equations, the terminals are named by port.
enum : int {
    LTRA_I1_I1,
    LTRA_I1_I2,
    LTRA_I1_P1P,
    LTRA_I1_P1N,
    LTRA_I1_P2P,
    LTRA_I1_P2N,
    LTRA_I2_I1,
    LTRA_I2_I2,
    LTRA_I2_P1P,
    LTRA_I2_P1N,
    LTRA_I2_P2P,
    LTRA_I2_P2N,
    LTRA_P1N_I1,
    LTRA_P2N_I2,
    LTRA_P1P_I1,
    LTRA_P2P_I2,
    LTRA_P1P_P1P,
    LTRA_P1N_P1N,
    LTRA_P2P_P2P,
    LTRA_P2N_P2N,
    LTRA_NUM_ELTS,
};

struct LTRAinstance {
    GENinstanceHead(LTRA, LTRAmodel, LTRAinstance); // LTRAstate is not used
    int LTRAposNode1;
    int LTRAnegNode1;
    int LTRAposNode2;
    int LTRAnegNode2;
    int LTRAbranch1; // equation of the port current i1
    int LTRAbranch2;
    double LTRAinput1; // right-hand sides of the current equations
    double LTRAinput2;
    double LTRAv1; // initial port voltages and currents
    double LTRAi1;
    double LTRAv2;
    double LTRAi2;
    double *LTRAv1Hist; // port quantities at every stored time point
    double *LTRAi1Hist;
    double *LTRAv2Hist;
    double *LTRAi2Hist;
    int LTRAhistSize; // entries of each history array
    double *LTRAelts[LTRA_NUM_ELTS];
};

// Codes of the model's choices.
enum : int {
    LTRA_NO_CONTROL = 28,
    LTRA_STEP_LIMIT = 32,
    LTRA_NO_STEP_LIMIT = 33,
    LTRA_INTERP_LINEAR = 34,
    LTRA_INTERP_QUADRATIC = 35,
    LTRA_INTERP_MIXED = 36,
    LTRA_LINE_RLC = 37,
    LTRA_LINE_RC = 38,
    LTRA_LINE_RG = 39,
    LTRA_LINE_LC = 40,
};

enum : int {
    LTRA_FLAG_REL_GIVEN = 0x1,
    LTRA_FLAG_ABS_GIVEN = 0x2,
    LTRA_FLAG_TRUNC_NR = 0x4,
    LTRA_FLAG_TRUNC_DONT_CUT = 0x8,
    LTRA_MOD_R_GIVEN = 0x1,
    LTRA_MOD_G_GIVEN = 0x2,
    LTRA_MOD_L_GIVEN = 0x4,
    LTRA_MOD_C_GIVEN = 0x8,
    LTRA_MOD_LEN_GIVEN = 0x10,
};

// Instance parameter ids.
enum : int {
    LTRA_V1 = 6,
    LTRA_I1 = 7,
    LTRA_V2 = 8,
    LTRA_I2 = 9,
    LTRA_IC = 10,
    LTRA_POS_NODE1 = 13,
    LTRA_NEG_NODE1 = 14,
    LTRA_POS_NODE2 = 15,
    LTRA_NEG_NODE2 = 16,
};

// Model parameter ids (the choices set their code).
enum : int {
    LTRA_MOD_LTRA = 0,
    LTRA_MOD_R = 1,
    LTRA_MOD_L = 2,
    LTRA_MOD_G = 3,
    LTRA_MOD_C = 4,
    LTRA_MOD_LEN = 5,
    LTRA_MOD_RELTOL = 11,
    LTRA_MOD_ABSTOL = 12,
    LTRA_MOD_COMPACTREL = 42,
    LTRA_MOD_COMPACTABS = 43,
    LTRA_MOD_TRUNCNR = 46,
    LTRA_MOD_TRUNCDONTCUT = 47,
};

// ltra.cpp: parameters, set-up and temperature.
int LTRAparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int LTRAmParam(int id, IFvalue *value, GENmodel *model);
int LTRAask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int LTRAmAsk(CKTcircuit *ckt, GENmodel *model, int id, IFvalue *value);
int LTRAsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int LTRAtemp(GENmodel *models, CKTcircuit *ckt);
// ltraload.cpp: the matrix loads.
int LTRAload(GENmodel *models, CKTcircuit *ckt);
int LTRAacLoad(GENmodel *models, CKTcircuit *ckt);
// ltraacct.cpp: histories, compaction, breakpoints and the step limit.
int LTRAaccept(CKTcircuit *ckt, GENmodel *models);
int LTRAtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal);

// ltrafun.cpp: impulse responses, interpolation and convolution coefficients.
double LTRAbessI0(double x);
double LTRAbessI1(double x);
double LTRAbessI1xOverX(double x);
double LTRArlcH2Func(double time, double T, double alpha, double beta);
double LTRArlcH3dashFunc(double time, double T, double alpha, double beta);
// Weights of the values at t1, t2 (t3) for the value at t; 1 when two of
// the times coincide (nothing written), else 0.
int LTRAlinInterp(double t, double t1, double t2, double *c1, double *c2);
int LTRAquadInterp(double t, double t1, double t2, double t3, double *c1, double *c2, double *c3);
// Integral from lo to hi of the line through (loTime, loValue) and
// (hiTime, hiValue); the double integral with the inner one from otherLo.
double LTRAintLinFunc(double lo, double hi, double loValue, double hiValue, double loTime,
                      double hiTime);
double LTRAtwiceIntLinFunc(double lo, double hi, double otherLo, double loValue, double hiValue,
                           double loTime, double hiTime);
// 1 when the three points lie on a straight line within the tolerances.
int LTRAstraightLineCheck(double x1, double y1, double x2, double y2, double x3, double y3,
                          double reltol, double abstol);
// The first coefficients and the coefficient of every stored point 1 .. n
// for the present time t (arrays of at least n + 1 entries).
void LTRArcCoeffsSetup(double *h1First, double *h2First, double *h3First, double *h1Coeffs,
                       double *h2Coeffs, double *h3Coeffs, double cr, double rcl, double t,
                       const double *timePoints, int n, double reltol);
void LTRArlcCoeffsSetup(double *h1First, double *h2First, double *h3First, double *h1Coeffs,
                        double *h2Coeffs, double *h3Coeffs, double T, double alpha, double beta,
                        double t, const double *timePoints, int n, double reltol, int *delayIndex);
