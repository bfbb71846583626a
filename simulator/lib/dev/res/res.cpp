// Linear resistor: parameters, set-up, temperature law and the stamps of a
// conductance in DC, transient, AC and pole-zero loads.
#include "resdefs.h"

#include <cstdio>

#include "frontend.h"
#include "noisedef.h"

// ---------------------------------------------------------------------------
// Descriptor
// ---------------------------------------------------------------------------

static constexpr int BIT21 = 1 << 21;
static constexpr int BIT22 = 1 << 22;
static constexpr int BIT23 = 1 << 23;
static constexpr int BIT24 = 1 << 24;
static constexpr int REAL_IO = PARM_REAL | PARM_ASK | PARM_SET;
static constexpr int SENS = PARM_REAL | PARM_ASK | PARM_SECONDARY;

static IFparm RESpTable[] = {
    {"resistance", 1, REAL_IO | PARM_PRINCIPAL, nullptr},
    {"temp", 8, REAL_IO | BIT24 | PARM_SECONDARY, nullptr},
    {"l", 3, REAL_IO | BIT22 | PARM_SECONDARY, nullptr},
    {"w", 2, REAL_IO | BIT24 | PARM_SECONDARY, nullptr},
    {"sens_resist", 5, PARM_FLAG | PARM_SET, nullptr},
    {"i", 6, PARM_REAL | PARM_ASK, nullptr},
    {"p", 7, PARM_REAL | PARM_ASK, nullptr},
    {"sens_dc", 206, SENS, nullptr},
    {"sens_real", 201, SENS, nullptr},
    {"sens_imag", 202, SENS, nullptr},
    {"sens_mag", 203, SENS, nullptr},
    {"sens_ph", 204, SENS, nullptr},
    {"sens_cplx", 205, PARM_COMPLEX | PARM_ASK | PARM_SECONDARY, nullptr},
};

static IFparm RESmPTable[] = {
    {"rsh", 103, REAL_IO | BIT22, nullptr},
    {"narrow", 105, REAL_IO | BIT24, nullptr},
    {"tc1", 101, REAL_IO | BIT22, nullptr},
    {"tc2", 102, REAL_IO | BIT23, nullptr},
    {"defw", 104, REAL_IO | BIT21, nullptr},
    {"tnom", 107, REAL_IO | BIT21 | PARM_SECONDARY, nullptr},
    {"r", 106, PARM_FLAG | PARM_SET, nullptr},
};

static const char *RESnames[] = {"R+", "R-"};
static int RESnSize = 2;
static int RESpTSize = static_cast<int>(sizeof RESpTable / sizeof RESpTable[0]);
static int RESmPTSize = static_cast<int>(sizeof RESmPTable / sizeof RESmPTable[0]);
static int RESiSize = static_cast<int>(sizeof(RESinstance));
static int RESmSize = static_cast<int>(sizeof(RESmodel));

ZIROVdev RESinfo = {
    {"Resistor", "Simple linear resistor", &RESnSize, &RESnSize, RESnames, &RESpTSize,
     RESpTable, &RESmPTSize, RESmPTable, 0},
    RESparam,
    RESmParam,
    RESload,
    RESsetup,
    nullptr,       // unsetup
    RESsetup,      // pzSetup
    REStemp,
    nullptr,       // trunc
    nullptr,       // findBranch
    RESload,       // acLoad: the conductance is real at every frequency
    nullptr,       // accept
    RESdestroy,
    nullptr,
    nullptr,
    nullptr,       // setic
    RESask,
    RESmodAsk,
    RESpzLoad,
    nullptr,       // convTest
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,       // disto
    RESnoise,
    &RESiSize,
    &RESmSize,
};

// ---------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------

static RESinstance *asInstance(GENinstance *inst)
{
    return reinterpret_cast<RESinstance *>(inst);
}

static RESmodel *asModel(GENmodel *model)
{
    return reinterpret_cast<RESmodel *>(model);
}

int RESparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector)
{
    RESinstance *here = asInstance(inst);
    switch (id) {
    case 1:
        here->RESresistance = value->rValue;
        here->RESgiven |= RES_RESIST_GIVEN;
        return 0;
    case 2:
        here->RESwidth = value->rValue;
        here->RESgiven |= RES_WIDTH_GIVEN;
        return 0;
    case 3:
        here->RESlength = value->rValue;
        here->RESgiven |= RES_LENGTH_GIVEN;
        return 0;
    case 8:
        here->REStemperature = value->rValue + 273.15;
        here->RESgiven |= RES_TEMP_GIVEN;
        return 0;
    case 5:
        here->RESsensParm = value->iValue;
        return 0;
    default:
        return ERR_BAD_PARAMETER;
    }
}

int RESmParam(int id, IFvalue *value, GENmodel *inModel)
{
    RESmodel *model = asModel(inModel);
    switch (id) {
    case 101: model->REStc1 = value->rValue; model->RESmodGiven |= RES_TC1_GIVEN; return 0;
    case 102: model->REStc2 = value->rValue; model->RESmodGiven |= RES_TC2_GIVEN; return 0;
    case 103:
        model->RESsheetRes = value->rValue;
        model->RESmodGiven |= RES_SHEETRES_GIVEN;
        return 0;
    case 104:
        model->RESdefWidth = value->rValue;
        model->RESmodGiven |= RES_DEFWIDTH_GIVEN;
        return 0;
    case 105:
        model->RESnarrow = value->rValue;
        model->RESmodGiven |= RES_NARROW_GIVEN;
        return 0;
    case 107:
        model->RESnomTemp = value->rValue + 273.15;
        model->RESmodGiven |= RES_TNOM_GIVEN;
        return 0;
    case 106:
        return 0;   // the model type word
    default:
        return ERR_BAD_PARAMETER;
    }
}

int RESask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector)
{
    RESinstance *here = asInstance(inst);
    switch (id) {
    case 1: value->rValue = here->RESresistance; return 0;
    case 2: value->rValue = here->RESwidth; return 0;
    case 3: value->rValue = here->RESlength; return 0;
    case 8: value->rValue = here->REStemperature - 273.15; return 0;
    case 6:
    case 7: {
        double v = 0;
        if (ckt->CKTrhsOld)
            v = ckt->CKTrhsOld[here->RESposNode] - ckt->CKTrhsOld[here->RESnegNode];
        value->rValue = id == 6 ? v * here->RESconductance : v * v * here->RESconductance;
        return 0;
    }
    case 201: case 202: case 203: case 204: case 205: case 206:
        return 0;   // no sensitivity analysis: the value is left as it was
    default:
        return ERR_BAD_PARAMETER;
    }
}

int RESmodAsk(CKTcircuit *ckt, GENmodel *inModel, int id, IFvalue *value)
{
    RESmodel *model = asModel(inModel);
    switch (id) {
    case 101: value->rValue = model->REStc1; return 0;
    case 102: value->rValue = model->REStc2; return 0;
    case 103: value->rValue = model->RESsheetRes; return 0;
    case 104: value->rValue = model->RESdefWidth; return 0;
    case 105: value->rValue = model->RESnarrow; return 0;
    case 107: value->rValue = model->RESnomTemp - 273.15; return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

// ---------------------------------------------------------------------------
// Set-up, temperature and load
// ---------------------------------------------------------------------------

int RESsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states)
{
    for (RESmodel *model = asModel(models); model; model = model->RESnextModel) {
        for (RESinstance *here = model->RESinstances; here; here = here->RESnextInstance) {
            int pos = here->RESposNode, neg = here->RESnegNode;
            if (!(here->RESposPosptr = SMPmakeElt(matrix, pos, pos)) ||
                !(here->RESnegNegptr = SMPmakeElt(matrix, neg, neg)) ||
                !(here->RESposNegptr = SMPmakeElt(matrix, pos, neg)) ||
                !(here->RESnegPosptr = SMPmakeElt(matrix, neg, pos)))
                return ERR_NO_MEMORY;
        }
    }
    return 0;
}

int REStemp(GENmodel *models, CKTcircuit *ckt)
{
    for (RESmodel *model = asModel(models); model; model = model->RESnextModel) {
        int mg = model->RESmodGiven;
        if (!(mg & RES_TNOM_GIVEN))
            model->RESnomTemp = ckt->CKTnomTemp;
        if (!(mg & RES_SHEETRES_GIVEN))
            model->RESsheetRes = 0;
        if (!(mg & RES_DEFWIDTH_GIVEN))
            model->RESdefWidth = 1e-5;
        if (!(mg & RES_TC1_GIVEN))
            model->REStc1 = 0;
        if (!(mg & RES_TC2_GIVEN))
            model->REStc2 = 0;
        if (!(mg & RES_NARROW_GIVEN))
            model->RESnarrow = 0;

        for (RESinstance *here = model->RESinstances; here; here = here->RESnextInstance) {
            int g = here->RESgiven;
            if (!(g & RES_TEMP_GIVEN))
                here->REStemperature = ckt->CKTtemp;
            if (!(g & RES_WIDTH_GIVEN))
                here->RESwidth = model->RESdefWidth;
            if (!(g & RES_LENGTH_GIVEN))
                here->RESlength = 0;
            if (!(g & RES_RESIST_GIVEN)) {
                if ((mg & RES_SHEETRES_GIVEN) && model->RESsheetRes != 0 &&
                    here->RESlength != 0) {
                    here->RESresistance = model->RESsheetRes *
                                          (here->RESlength - model->RESnarrow) /
                                          (here->RESwidth - model->RESnarrow);
                } else {
                    IFuid names[1] = {here->RESname};
                    SPfrontEnd->IFerror(SEVERITY_WARNING, "%s: resistance=0, set to 1000",
                                        names);
                    here->RESresistance = 1000;
                }
            }
            double dt = here->REStemperature - model->RESnomTemp;
            double factor = 1 + model->REStc1 * dt + model->REStc2 * dt * dt;
            here->RESconductance = 1.0 / (here->RESresistance * factor);
        }
    }
    return 0;
}

int RESload(GENmodel *models, CKTcircuit *ckt)
{
    for (RESmodel *model = asModel(models); model; model = model->RESnextModel) {
        for (RESinstance *here = model->RESinstances; here; here = here->RESnextInstance) {
            double g = here->RESconductance;
            *here->RESposPosptr += g;
            *here->RESnegNegptr += g;
            *here->RESposNegptr -= g;
            *here->RESnegPosptr -= g;
        }
    }
    return 0;
}

int RESpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s)
{
    return RESload(models, ckt);
}

void RESdestroy(GENmodel **head)
{
    DEVdestroyList(head);
}

// ---------------------------------------------------------------------------
// Noise: the thermal noise of the conductance
// ---------------------------------------------------------------------------

static int addNoiseName(CKTcircuit *ckt, Ndata *data, const char *format, IFuid inst)
{
    char name[600];
    std::snprintf(name, sizeof name, format, inst);
    return NOISEaddName(ckt, data, name);
}

int RESnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
             double *outNoise)
{
    const NOISEAN *job = reinterpret_cast<const NOISEAN *>(ckt->CKTcurJob);
    for (RESmodel *model = asModel(models); model; model = model->RESnextModel) {
        for (RESinstance *here = model->RESinstances; here; here = here->RESnextInstance) {
            double *state = here->RESnoiseState;   // ln last density, output, input
            int error = 0;
            switch (operation) {
            case NOISE_OP_OPEN:
                if (job->NStpsSm == 0)
                    break;
                if (mode == NOISE_MODE_DENSITY) {
                    error = addNoiseName(ckt, data, "onoise_%s", here->RESname);
                } else {
                    error = addNoiseName(ckt, data, "onoise_total_%s", here->RESname);
                    if (error == 0)
                        error = addNoiseName(ckt, data, "inoise_total_%s", here->RESname);
                }
                break;
            case NOISE_OP_CALC:
                if (mode == NOISE_MODE_DENSITY) {
                    double density, lnDensity;
                    NevalSrc(&density, &lnDensity, ckt, NOISE_THERMAL, here->RESposNode,
                             here->RESnegNode, here->RESconductance);
                    *outNoise += density;
                    if (data->delFreq == 0.0) {
                        state[0] = lnDensity;
                        if (data->freq == job->NstartFreq)
                            state[1] = state[2] = 0.0;
                    } else {
                        double out = Nintegrate(density, lnDensity, state[0], data);
                        double in = Nintegrate(density * data->GainSqInv,
                                               lnDensity + data->lnGainInv,
                                               state[0] + data->lnGainInv, data);
                        state[1] += out;
                        data->outNoiz += out;
                        state[2] += in;
                        data->inNoise += in;
                        state[0] = lnDensity;
                    }
                    if (data->prtSummary)
                        data->outpVector[data->outNumber++] = density;
                } else if (job->NStpsSm != 0) {
                    data->outpVector[data->outNumber++] = state[1];
                    data->outpVector[data->outNumber++] = state[2];
                }
                break;
            case NOISE_OP_CLOSE:
                return 0;
            default:
                break;
            }
            if (error)
                return error;
        }
    }
    return 0;
}
