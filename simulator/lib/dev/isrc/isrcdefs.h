// Independent current source: instance and model records and parameter ids;
// its time functions are those both sources share (srcwave.h).
#pragma once

#include "srcwave.h"

struct sISRCinstance;

// The model only holds instance lists: the type has no model parameters.
struct ISRCmodel {
    GENmodelHead(ISRC, ISRCmodel, sISRCinstance);
};

// The node fields are declared negative first: terminal 1 ("I+", the first
// node on the card) is ISRCnegNode. The current flows from I+ through the
// source to I-.
struct sISRCinstance {
    GENinstanceHead(ISRC, ISRCmodel, sISRCinstance); // the state word is not used
    int ISRCnegNode;                                 // terminal 1, "I+"
    int ISRCposNode;                                 // terminal 2, "I-"
    int ISRCfunctionType;                            // WAVE_* code, 0 for none
    int ISRCfunctionOrder;                           // number of coefficients
    double *ISRCcoeffs;                              // the parser's vector; not owned
    double ISRCdcValue;
    double ISRCacPhase; // degrees
    double ISRCacMag;
    double ISRCacReal; // phasor, from the temperature pass
    double ISRCacImag;
    double ISRCdF1mag; // distortion inputs: stored, read by no analysis
    double ISRCdF2mag;
    double ISRCdF1phase;
    double ISRCdF2phase;
    bool ISRCdcGiven; // given flags
    bool ISRCacGiven;
    bool ISRCacMGiven;
    bool ISRCacPGiven;
    bool ISRCfuncTGiven;
    bool ISRCcoeffsGiven;
    bool ISRCdGiven;
    bool ISRCdF1given;
    bool ISRCdF2given;
};

GENcheckHeads(ISRC, ISRCmodel, sISRCinstance, ISRCnegNode);

// Instance parameter and query ids.
enum : int {
    ISRC_DC = 1,
    ISRC_AC_MAG = 2,
    ISRC_AC_PHASE = 3,
    ISRC_AC = 4,
    ISRC_PULSE = 5,
    ISRC_SINE = 6,
    ISRC_EXP = 7,
    ISRC_PWL = 8,
    ISRC_SFFM = 9,
    ISRC_NEG_NODE = 10,
    ISRC_POS_NODE = 11,
    ISRC_AC_REAL = 12,
    ISRC_AC_IMAG = 13,
    ISRC_FCN_TYPE = 14,
    ISRC_FCN_ORDER = 15,
    ISRC_FCN_COEFFS = 16,
    ISRC_POWER = 17,
    ISRC_D_F1 = 18,
    ISRC_D_F2 = 19,
    ISRC_VOLTS = 20,
};

int ISRCparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int ISRCask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int ISRCtemp(GENmodel *models, CKTcircuit *ckt);
int ISRCload(GENmodel *models, CKTcircuit *ckt);
int ISRCacLoad(GENmodel *models, CKTcircuit *ckt);
int ISRCaccept(CKTcircuit *ckt, GENmodel *models);
void ISRCdestroy(GENmodel **head);
