// Arbitrary expression source: records, parameter ids and routines of the
// voltage or current source whose value is an expression of the circuit.
#pragma once

#include "devframe.h"

struct ASRCinstance;

struct ASRCmodel {
    GENmodelHead(ASRC, ASRCmodel, ASRCinstance);
};

struct ASRCinstance {
    GENinstanceHead(ASRC, ASRCmodel, ASRCinstance);
    int ASRCposNode;
    int ASRCnegNode;
    int ASRCtype;          // ASRC_VOLTAGE or ASRC_CURRENT; 0 until set
    int ASRCbranch;        // own current equation of a voltage source
    IFparseTree *ASRCtree; // the expression
    double **ASRCposptr;   // the elements the source stamps, in set-up order
    int *ASRCvarEq;        // equation of each variable (0: not a circuit quantity)
    double ASRCprevValue;  // expression value of the last load
    // The variables and derivatives of the last load that found a finite
    // value (ASRCprevValue), when ASRClastValid: the point a guess without a
    // finite value is stepped back from.
    double *ASRClastVals;
    double *ASRClastDerivs;
    bool ASRClastValid;
    // The variables of a load's guess at which the expression has no finite
    // value, held while the point on the step to it from the last finite
    // point is sought.
    double *ASRCguessWithoutValue;
    double *ASRCacValues; // derivatives at the operating point, then the companion value
};

enum : int {
    ASRC_VOLTAGE = 1,
    ASRC_CURRENT = 2,
};

// Instance parameter ids.
enum : int {
    ASRC_VOLTAGE_EXPR = 1,
    ASRC_CURRENT_EXPR = 2,
    ASRC_POS_NODE = 3,
    ASRC_NEG_NODE = 4,
    ASRC_OUTPUT_VOLTAGE = 6,
    ASRC_OUTPUT_CURRENT = 7,
};

int ASRCparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int ASRCsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int ASRCload(GENmodel *models, CKTcircuit *ckt);
int ASRCacLoad(GENmodel *models, CKTcircuit *ckt);
int ASRCpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
int ASRCconvTest(GENmodel *models, CKTcircuit *ckt);
int ASRCfindBr(CKTcircuit *ckt, GENmodel *models, IFuid name);
void ASRCdestroy(GENmodel **head);
