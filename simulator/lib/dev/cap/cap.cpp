// Capacitor: open in DC, integrated charge in transient analysis, j*omega*C
// in AC and s*C in pole-zero analysis.
#include "capdefs.h"

#include <algorithm>

#include "devshare.h"
#include "frontend.h"
#include "smpdefs.h"

namespace {

IFparm CAPpTable[] = {
    {"capacitance", CAP_CAP, PARM_REAL | PARM_ASK | PARM_SET | PARM_PRINCIPAL | PARM_AC, nullptr},
    {"ic", CAP_IC, PARM_REAL | PARM_ASK | PARM_SET | PARM_AC | PARM_SECONDARY, nullptr},
    {"w", CAP_WIDTH, PARM_REAL | PARM_ASK | PARM_SET | PARM_AC | PARM_SECONDARY, nullptr},
    {"l", CAP_LENGTH, PARM_REAL | PARM_ASK | PARM_SET | PARM_AC | PARM_SECONDARY, nullptr},
    {"sens_cap", CAP_CAP_SENS, PARM_FLAG | PARM_SET, nullptr},
    {"i", CAP_CURRENT, PARM_REAL | PARM_ASK, nullptr},
    {"p", CAP_POWER, PARM_REAL | PARM_ASK, nullptr},
    DEV_SENS_QUERY_ROWS,
};

IFparm CAPmPTable[] = {
    {"cj", CAP_MOD_CJ, PARM_REAL | PARM_ASK | PARM_SET | PARM_AC, nullptr},
    {"cjsw", CAP_MOD_CJSW, PARM_REAL | PARM_ASK | PARM_SET | PARM_AC, nullptr},
    {"defw", CAP_MOD_DEFWIDTH, PARM_REAL | PARM_ASK | PARM_SET | (1 << 21), nullptr},
    {"c", CAP_MOD_C, PARM_FLAG | PARM_SET, nullptr},
    {"narrow", CAP_MOD_NARROW, PARM_REAL | PARM_ASK | PARM_SET | PARM_AC, nullptr},
};

const char *CAPnames[] = {"C+", "C-"};
int CAPnSize = 2;
int CAPpTSize = static_cast<int>(sizeof(CAPpTable) / sizeof(IFparm));
int CAPmPTSize = static_cast<int>(sizeof(CAPmPTable) / sizeof(IFparm));
int CAPiSize = sizeof(CAPinstance);
int CAPmSize = sizeof(CAPmodel);

CAPmodel *firstModel(GENmodel *models)
{
    return reinterpret_cast<CAPmodel *>(models);
}

void stampReal(const CAPstamp *st, double g)
{
    DEVstampConductance(SMPeltOf(st->posPos), SMPeltOf(st->negNeg), SMPeltOf(st->posNeg),
                        SMPeltOf(st->negPos), g);
}

void stampImag(const CAPstamp *st, double b)
{
    auto im = [](SMPeltRef ref) { return ref ? SMPeltImag(ref) : nullptr; };
    DEVstampConductance(im(st->posPos), im(st->negNeg), im(st->posNeg), im(st->negPos), b);
}

void freeStamps(CAPmodel *model)
{
    FREE(model->CAPstamps);
    model->CAPstampCount = 0;
}

} // namespace

GENcheckHeads(CAP, CAPmodel, CAPinstance, CAPposNode);

static ZIROVdev CAPinfo = {
    .DEVpublic = {.name = "Capacitor",
                  .description = "Fixed capacitor",
                  .terms = &CAPnSize,
                  .numNames = &CAPnSize,
                  .termNames = CAPnames,
                  .numInstanceParms = &CAPpTSize,
                  .instanceParms = CAPpTable,
                  .numModelParms = &CAPmPTSize,
                  .modelParms = CAPmPTable,
                  .flags = 0},
    .DEVparam = CAPparam,
    .DEVmodParam = CAPmParam,
    .DEVload = CAPload,
    .DEVsetup = CAPsetup,
    .DEVunsetup = CAPunsetup,
    .DEVpzSetup = CAPsetup,
    .DEVtemperature = CAPtemp,
    .DEVtrunc = CAPtrunc,
    .DEVacLoad = CAPacLoad,
    .DEVdestroy = CAPdestroy,
    .DEVsetic = CAPgetic,
    .DEVask = CAPask,
    .DEVmodAsk = CAPmAsk,
    .DEVpzLoad = CAPpzLoad,
    .DEVinstSize = &CAPiSize,
    .DEVmodSize = &CAPmSize,
};

extern const DEVdescriptor CAPdesc = {
    .slot = 3,
    .dev = &CAPinfo,
    .card = {'c', DEV_CARD_VALUE_OR_MODEL, "capacitance"},
    .modelTypes = {{"c"}},
};

// ------------------------------------------------------------ parameters

int CAPparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    CAPinstance *here = reinterpret_cast<CAPinstance *>(inst);
    switch (id) {
    case CAP_CAP:
        here->CAPcapacitance = value->rValue;
        here->CAPgiven |= CAP_CAP_GIVEN;
        break;
    case CAP_IC:
        here->CAPinitCond = value->rValue;
        here->CAPgiven |= CAP_IC_GIVEN;
        break;
    case CAP_WIDTH:
        here->CAPwidth = value->rValue;
        here->CAPgiven |= CAP_WIDTH_GIVEN;
        break;
    case CAP_LENGTH:
        here->CAPlength = value->rValue;
        here->CAPgiven |= CAP_LENGTH_GIVEN;
        break;
    case CAP_CAP_SENS: here->CAPsensParm = value->iValue; break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

int CAPmParam(int id, IFvalue *value, GENmodel *inModel)
{
    CAPmodel *model = reinterpret_cast<CAPmodel *>(inModel);
    switch (id) {
    case CAP_MOD_CJ:
        model->CAPcj = value->rValue;
        model->CAPmodGiven |= CAP_MOD_CJ_GIVEN;
        break;
    case CAP_MOD_CJSW:
        model->CAPcjsw = value->rValue;
        model->CAPmodGiven |= CAP_MOD_CJSW_GIVEN;
        break;
    case CAP_MOD_DEFWIDTH:
        model->CAPdefWidth = value->rValue;
        model->CAPmodGiven |= CAP_MOD_DEFWIDTH_GIVEN;
        break;
    case CAP_MOD_NARROW:
        model->CAPnarrow = value->rValue;
        model->CAPmodGiven |= CAP_MOD_NARROW_GIVEN;
        break;
    case CAP_MOD_C: break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

int CAPask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    CAPinstance *here = reinterpret_cast<CAPinstance *>(inst);
    switch (id) {
    case CAP_CAP: value->rValue = here->CAPcapacitance; break;
    case CAP_IC: value->rValue = here->CAPinitCond; break;
    case CAP_WIDTH: value->rValue = here->CAPwidth; break;
    case CAP_LENGTH: value->rValue = here->CAPlength; break;
    case CAP_CURRENT:
    case CAP_POWER:
        // Only a transient analysis has a capacitor current: any other
        // analysis has no answer (rather than leaving the value as it was).
        if (!(ckt->CKTcurrentAnalysis & RUNNING_TRANSIENT))
            return id == CAP_CURRENT ? ERR_ASK_CURRENT : ERR_ASK_POWER;
        if (ckt->CKTmode & MODE_TRANSIENT_OP) {
            value->rValue = 0.0;
        } else {
            double i = ckt->CKTstates[0][here->CAPqcap + 1];
            value->rValue =
                id == CAP_CURRENT
                    ? i
                    : i * (ckt->CKTrhsOld[here->CAPposNode] - ckt->CKTrhsOld[here->CAPnegNode]);
        }
        break;
    default:
        if (!DEVsensQuery(id)) return ERR_BAD_PARAMETER;
    }
    return 0;
}

int CAPmAsk(CKTcircuit *, GENmodel *inModel, int id, IFvalue *value)
{
    CAPmodel *model = reinterpret_cast<CAPmodel *>(inModel);
    switch (id) {
    case CAP_MOD_CJ: value->rValue = model->CAPcj; break;
    case CAP_MOD_CJSW: value->rValue = model->CAPcjsw; break;
    case CAP_MOD_DEFWIDTH: value->rValue = model->CAPdefWidth; break;
    case CAP_MOD_NARROW: value->rValue = model->CAPnarrow; break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

// ----------------------------------------------------- set-up and temperature

int CAPsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *, int *states)
{
    for (CAPmodel *model = firstModel(models); model; model = model->CAPnextModel) {
        if (!(model->CAPmodGiven & CAP_MOD_CJ_GIVEN)) model->CAPcj = 0.0;
        if (!(model->CAPmodGiven & CAP_MOD_CJSW_GIVEN)) model->CAPcjsw = 0.0;
        if (!(model->CAPmodGiven & CAP_MOD_DEFWIDTH_GIVEN)) model->CAPdefWidth = 1e-5;
        if (!(model->CAPmodGiven & CAP_MOD_NARROW_GIVEN)) model->CAPnarrow = 0.0;
        freeStamps(model);
        int room = 0;
        for (CAPinstance *here = model->CAPinstances; here; here = here->CAPnextInstance) {
            if (model->CAPstampCount == room) {
                room = 2 * room + 16;
                model->CAPstamps = static_cast<CAPstamp *>(
                    trealloc(model->CAPstamps, sizeof(CAPstamp) * static_cast<std::size_t>(room)));
            }
            CAPstamp *st = model->CAPstamps + model->CAPstampCount;
            if (!(here->CAPgiven & CAP_LENGTH_GIVEN)) here->CAPlength = 0.0;
            int p = here->CAPposNode, n = here->CAPnegNode;
            int error = SMPmakeEltRef(matrix, p, p, &st->posPos);
            if (!error) error = SMPmakeEltRef(matrix, n, n, &st->negNeg);
            if (!error) error = SMPmakeEltRef(matrix, p, n, &st->posNeg);
            if (!error) error = SMPmakeEltRef(matrix, n, p, &st->negPos);
            if (error) return error;
            here->CAPstate = *states;
            *states += 2;
            st->inst = here;
            st->c = here->CAPcapacitance;
            st->pos = p;
            st->neg = n;
            st->q = here->CAPqcap;
            model->CAPstampCount++;
        }
    }
    return 0;
}

// The stamps point into the matrix: they go with it.
int CAPunsetup(GENmodel *models, CKTcircuit *)
{
    for (CAPmodel *model = firstModel(models); model; model = model->CAPnextModel)
        freeStamps(model);
    return 0;
}

void CAPdestroy(GENmodel **head)
{
    CAPunsetup(*head, nullptr);
    DEVdestroyList(head);
}

int CAPtemp(GENmodel *models, CKTcircuit *)
{
    for (CAPmodel *model = firstModel(models); model; model = model->CAPnextModel) {
        for (CAPinstance *here = model->CAPinstances; here; here = here->CAPnextInstance) {
            if (!(here->CAPgiven & CAP_WIDTH_GIVEN)) here->CAPwidth = model->CAPdefWidth;
            if (!(here->CAPgiven & CAP_CAP_GIVEN)) {
                double w = here->CAPwidth - model->CAPnarrow;
                double l = here->CAPlength - model->CAPnarrow;
                here->CAPcapacitance = model->CAPcj * w * l + 2.0 * model->CAPcjsw * (w + l);
            }
        }
        for (int k = 0; k < model->CAPstampCount; k++)
            model->CAPstamps[k].c = model->CAPstamps[k].inst->CAPcapacitance;
    }
    return 0;
}

// ------------------------------------------------------------------ loads

namespace {

constexpr int CAP_CHUNK = 256; // capacitors integrated together

// The charges of a run of capacitors at this load: from the voltage across
// each, or its initial condition, or (predicting) the last accepted charge.
void chargesOf(const CAPstamp *st, int count, CKTcircuit *ckt, bool useInitCond)
{
    const int mode = ckt->CKTmode;
    double *s0 = ckt->CKTstates[0];
    double *s1 = ckt->CKTstates[1];
    const double *rhsOld = ckt->CKTrhsOld;
    for (int i = 0; i < count; i++, st++) {
        const int q = st->q;
        if ((mode & (MODE_TRANSIENT | MODE_AC)) && (mode & INIT_PREDICT)) {
            s0[q] = s1[q];
            continue;
        }
        double v = useInitCond ? st->inst->CAPinitCond : rhsOld[st->pos] - rhsOld[st->neg];
        s0[q] = st->c * v;
        if ((mode & (MODE_TRANSIENT | MODE_AC)) && (mode & INIT_TRANSIENT)) s1[q] = s0[q];
    }
}

// Integrates a run of capacitors' charges and adds their companion models.
int integrateRun(const CAPstamp *st, int count, CKTcircuit *ckt)
{
    // Module-level buffers: a run is gathered here for the integration.
    static int q[CAP_CHUNK];
    static double c[CAP_CHUNK], geq[CAP_CHUNK], ceq[CAP_CHUNK];
    for (int i = 0; i < count; i++) {
        q[i] = st[i].q;
        c[i] = st[i].c;
    }
    int error = NIintegrateMany(ckt, q, c, count, geq, ceq);
    if (error) return error;
    double *s0 = ckt->CKTstates[0];
    double *s1 = ckt->CKTstates[1];
    double *rhs = ckt->CKTrhs;
    for (int i = 0; i < count; i++, st++) {
        if (ckt->CKTmode & INIT_TRANSIENT) s1[q[i] + 1] = s0[q[i] + 1];
        stampReal(st, geq[i]);
        // Ground's entry is no equation: nothing is added to it.
        if (st->pos) rhs[st->pos] -= ceq[i];
        if (st->neg) rhs[st->neg] += ceq[i];
    }
    return 0;
}

} // namespace

int CAPload(GENmodel *models, CKTcircuit *ckt)
{
    const int mode = ckt->CKTmode;
    if (!(mode & (MODE_TRANSIENT | MODE_AC | MODE_TRANSIENT_OP)))
        return 0; // open in the DC operating point and sweep
    const bool useInitCond = ((mode & MODE_DC_ANY) && (mode & INIT_JUNCTION)) ||
                             ((mode & MODE_USE_IC) && (mode & INIT_TRANSIENT));
    for (CAPmodel *model = firstModel(models); model; model = model->CAPnextModel) {
        for (int first = 0; first < model->CAPstampCount; first += CAP_CHUNK) {
            const CAPstamp *st = model->CAPstamps + first;
            int count = std::min(CAP_CHUNK, model->CAPstampCount - first);
            chargesOf(st, count, ckt, useInitCond);
            if (mode & (MODE_TRANSIENT | MODE_AC)) {
                int error = integrateRun(st, count, ckt);
                if (error) return error;
            }
        }
    }
    return 0;
}

int CAPacLoad(GENmodel *models, CKTcircuit *ckt)
{
    for (CAPmodel *model = firstModel(models); model; model = model->CAPnextModel) {
        const CAPstamp *end = model->CAPstamps + model->CAPstampCount;
        for (const CAPstamp *st = model->CAPstamps; st < end; st++)
            stampImag(st, ckt->CKTomega * st->c);
    }
    return 0;
}

int CAPpzLoad(GENmodel *models, CKTcircuit *, SPcomplex *s)
{
    for (CAPmodel *model = firstModel(models); model; model = model->CAPnextModel) {
        const CAPstamp *end = model->CAPstamps + model->CAPstampCount;
        for (const CAPstamp *st = model->CAPstamps; st < end; st++) {
            stampReal(st, st->c * s->real);
            stampImag(st, st->c * s->imag);
        }
    }
    return 0;
}

int CAPgetic(GENmodel *models, CKTcircuit *ckt)
{
    for (CAPmodel *model = firstModel(models); model; model = model->CAPnextModel)
        for (CAPinstance *here = model->CAPinstances; here; here = here->CAPnextInstance)
            if (!(here->CAPgiven & CAP_IC_GIVEN))
                here->CAPinitCond = ckt->CKTrhs[here->CAPposNode] - ckt->CKTrhs[here->CAPnegNode];
    return 0;
}

// The charges' truncation errors, taken many at a time.
int CAPtrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal)
{
    int qcaps[256];
    for (CAPmodel *model = firstModel(models); model; model = model->CAPnextModel) {
        for (int first = 0; first < model->CAPstampCount; first += 256) {
            int count = std::min(256, model->CAPstampCount - first);
            for (int k = 0; k < count; k++)
                qcaps[k] = model->CAPstamps[first + k].q;
            CKTterrMany(ckt, qcaps, count, proposal);
        }
    }
    return 0;
}
