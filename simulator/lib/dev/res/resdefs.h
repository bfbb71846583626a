// Linear resistor: model and instance records, given bits, parameter ids
// and the routines of its device descriptor.
#pragma once

#include "devframe.h"
#include "devnoise.h"

struct RESinstance;

// What one resistor adds to the matrix at every load: its conductance and
// its four matrix elements, as 32-bit references (0 for those in ground's
// row or column, which are not written). A model keeps those of its
// instances in one array, in the order of its instance list, so that a load
// streams through memory instead of visiting every instance record.
struct RESstamp {
    SMPeltRef posPos;
    SMPeltRef negNeg;
    SMPeltRef posNeg;
    SMPeltRef negPos;
    double g;
};

// The values few resistors are given: temperature, width, length and the
// sensitivity flag. An instance has this record only once one of them is
// given, so that a large circuit's resistors do not each carry them; the
// record then holds the instance's resistance too.
struct RESsizes {
    double temperature; // kelvin
    double width;
    double length;
    double resistance;
    int sensParm;
};

struct RESmodel {
    GENmodelHead(RES, RESmodel, RESinstance);
    double RESnomTemp; // kelvin
    double REStc1;
    double REStc2;
    double RESsheetRes;
    double RESdefWidth;
    double RESnarrow;
    int RESmodGiven;               // RES_TNOM_GIVEN ...
    int RESstampCount;             // instances in RESstamps; 0 before set-up
    RESstamp *RESstamps;           // made by set-up, conductances by the temperature pass
    DEVnoiseState *RESnoiseStates; // per instance in list order, made by the noise pass
};

struct RESinstance {
    GENinstanceHead(RES, RESmodel, RESinstance);
    int RESposNode;
    int RESnegNode;
    int RESgiven; // RES_RESIST_GIVEN ...
    // The resistance, until a temperature, width, length or sensitivity is
    // given (RES_SIZED): then the record of those, which holds it. The
    // conductance is worked out from them where it is needed (the stamps
    // keep it for the loads).
    union {
        double RESresistance;
        RESsizes *RESsized;
    };
};

GENcheckHeads(RES, RESmodel, RESinstance, RESposNode);

// Given bits of the model.
enum : int {
    RES_TNOM_GIVEN = 0x1,
    RES_TC1_GIVEN = 0x2,
    RES_TC2_GIVEN = 0x4,
    RES_SHEETRES_GIVEN = 0x8,
    RES_DEFWIDTH_GIVEN = 0x10,
    RES_NARROW_GIVEN = 0x20,
};

// Given bits of the instance.
enum : int {
    RES_RESIST_GIVEN = 0x1,
    RES_WIDTH_GIVEN = 0x2,
    RES_LENGTH_GIVEN = 0x4,
    RES_TEMP_GIVEN = 0x8,
    RES_SIZED = 0x10, // RESsized holds the sizes and the resistance
};

// Instance parameter and query ids.
enum : int {
    RES_RESIST = 1,
    RES_WIDTH = 2,
    RES_LENGTH = 3,
    RES_RESIST_SENS = 5,
    RES_CURRENT = 6,
    RES_POWER = 7,
    RES_TEMP = 8,
};

// Model parameter and query ids.
enum : int {
    RES_MOD_TC1 = 101,
    RES_MOD_TC2 = 102,
    RES_MOD_RSH = 103,
    RES_MOD_DEFWIDTH = 104,
    RES_MOD_NARROW = 105,
    RES_MOD_R = 106,
    RES_MOD_TNOM = 107,
};

int RESparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector);
int RESmParam(int id, IFvalue *value, GENmodel *model);
int RESask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector);
int RESmodAsk(CKTcircuit *ckt, GENmodel *model, int id, IFvalue *value);
int RESsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states);
int RESunsetup(GENmodel *models, CKTcircuit *ckt);
void RESdestroy(GENmodel **head);
int REStemp(GENmodel *models, CKTcircuit *ckt);
int RESload(GENmodel *models, CKTcircuit *ckt);
int RESpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
int RESnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
             double *outNoise);
