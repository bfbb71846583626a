// Independent current source: a DC value, AC phasor or time function driven
// as a current from I+ through the source to I-; right-hand side only.
#include "isrcdefs.h"

#include "devshare.h"

/* ---------------------------------------------------------------------------
 * Descriptor
 * ------------------------------------------------------------------------- */

static constexpr int REAL_VEC_SET = PARM_REAL | PARM_VECTOR | PARM_SET;
static constexpr int ASK_SECONDARY = PARM_ASK | PARM_SECONDARY;

static IFparm ISRCpTable[] = {
    {"dc", ISRC_DC, PARM_REAL | PARM_ASK | PARM_SET | PARM_PRINCIPAL, nullptr},
    {"acmag", ISRC_AC_MAG, PARM_REAL | PARM_ASK | PARM_SET | PARM_PRINCIPAL | PARM_AC_ONLY,
     nullptr},
    {"acphase", ISRC_AC_PHASE, PARM_REAL | PARM_ASK | PARM_SET | PARM_AC_ONLY | PARM_SECONDARY,
     nullptr},
    {"pulse", ISRC_PULSE, REAL_VEC_SET, nullptr},
    {"sine", ISRC_SINE, REAL_VEC_SET, nullptr},
    {"sin", ISRC_SINE, REAL_VEC_SET, nullptr},
    {"exp", ISRC_EXP, REAL_VEC_SET, nullptr},
    {"pwl", ISRC_PWL, REAL_VEC_SET, nullptr},
    {"sffm", ISRC_SFFM, REAL_VEC_SET, nullptr},
    {"neg_node", ISRC_NEG_NODE, PARM_INTEGER | ASK_SECONDARY, nullptr},
    {"pos_node", ISRC_POS_NODE, PARM_INTEGER | ASK_SECONDARY, nullptr},
    {"acreal", ISRC_AC_REAL, PARM_REAL | ASK_SECONDARY, nullptr},
    {"acimag", ISRC_AC_IMAG, PARM_REAL | ASK_SECONDARY, nullptr},
    {"function", ISRC_FCN_TYPE, PARM_INTEGER | ASK_SECONDARY, nullptr},
    {"order", ISRC_FCN_ORDER, PARM_INTEGER | ASK_SECONDARY, nullptr},
    {"coeffs", ISRC_FCN_COEFFS, PARM_REAL | PARM_VECTOR | ASK_SECONDARY, nullptr},
    {"v", ISRC_VOLTS, PARM_REAL | PARM_ASK, nullptr},
    {"p", ISRC_POWER, PARM_REAL | PARM_ASK, nullptr},
    {"ac", ISRC_AC, REAL_VEC_SET, nullptr},
    {"c", ISRC_DC, PARM_REAL | PARM_SET, nullptr},
    {"distof1", ISRC_D_F1, REAL_VEC_SET, nullptr},
    {"distof2", ISRC_D_F2, REAL_VEC_SET, nullptr},
};

static const char *ISRCnames[] = {"I+", "I-"};
static int ISRCnSize = 2;
static int ISRCpTSize = static_cast<int>(sizeof ISRCpTable / sizeof ISRCpTable[0]);
static int ISRCiSize = static_cast<int>(sizeof(sISRCinstance));
static int ISRCmSize = static_cast<int>(sizeof(ISRCmodel));

static ZIROVdev ISRCinfo = {
    .DEVpublic = {.name = "Isource",
                  .description = "Independent current source",
                  .terms = &ISRCnSize,
                  .numNames = &ISRCnSize,
                  .termNames = ISRCnames,
                  .numInstanceParms = &ISRCpTSize,
                  .instanceParms = ISRCpTable,
                  .flags = 1},
    .DEVparam = ISRCparam,
    .DEVload = ISRCload,
    // no set-up: the source makes no equation and no matrix entry, and it is
    // open in pole-zero analysis
    .DEVtemperature = ISRCtemp,
    .DEVacLoad = ISRCacLoad,
    .DEVaccept = ISRCaccept,
    .DEVdestroy = ISRCdestroy,
    .DEVask = ISRCask,
    .DEVinstSize = &ISRCiSize,
    .DEVmodSize = &ISRCmSize,
};

static sISRCinstance *asInstance(GENinstance *inst)
{
    return reinterpret_cast<sISRCinstance *>(inst);
}

// The shared values of an instance.
static SRCview viewOf(sISRCinstance *here)
{
    return SRCviewOf(ISRC, here);
}

template <typename Fn> static int eachInstance(GENmodel *models, Fn fn)
{
    return SRCeachInstance<sISRCinstance>(models, fn);
}

/* ---------------------------------------------------------------------------
 * Parameters and queries
 * ------------------------------------------------------------------------- */

// The shared value behind one of this device's parameter ids.
static SRCparm sharedParm(int id)
{
    return SRCparmOf(ISRCpTable, ISRCpTSize, id);
}

int ISRCparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector)
{
    return SRCparam(viewOf(asInstance(inst)), sharedParm(id), value);
}

int ISRCask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector)
{
    sISRCinstance *here = asInstance(inst);
    switch (id) {
    case ISRC_NEG_NODE: value->iValue = here->ISRCnegNode; return 0;
    case ISRC_POS_NODE: value->iValue = here->ISRCposNode; return 0;
    case ISRC_VOLTS:
    case ISRC_POWER: {
        const double *x = ckt->CKTrhsOld;
        double v = x ? x[here->ISRCposNode] - x[here->ISRCnegNode] : 0.0;
        // The power takes the DC value, not the present value of a function.
        value->rValue = id == ISRC_VOLTS ? v : -v * here->ISRCdcValue;
        return 0;
    }
    case ISRC_AC: return ERR_BAD_PARAMETER; // set only
    default: return SRCask(viewOf(here), sharedParm(id), value);
    }
}

/* ---------------------------------------------------------------------------
 * Temperature and loads
 * ------------------------------------------------------------------------- */

int ISRCtemp(GENmodel *models, CKTcircuit *ckt)
{
    return eachInstance(models, [&](sISRCinstance *here) {
        return SRCtemp(viewOf(here), here->ISRCname,
                       "Source %s has no DC value, transient time 0 value used",
                       "Source %s has no value, DC 0 assumed\n");
    });
}

// The current the load drives in the present mode. Without a time function
// the DC value follows source stepping in every mode, the operating point
// ahead of a transient included.
static double drives(const CKTcircuit *ckt, sISRCinstance *here)
{
    return SRCvalue(ckt, viewOf(here), ISRC_SFFM_TWO_PI, true);
}

int ISRCload(GENmodel *models, CKTcircuit *ckt)
{
    return eachInstance(models, [&](sISRCinstance *here) {
        double value = drives(ckt, here);
        ckt->CKTrhs[here->ISRCposNode] += value;
        ckt->CKTrhs[here->ISRCnegNode] -= value;
        return 0;
    });
}

int ISRCacLoad(GENmodel *models, CKTcircuit *ckt)
{
    return eachInstance(models, [&](sISRCinstance *here) {
        ckt->CKTrhs[here->ISRCposNode] += here->ISRCacReal;
        ckt->CKTrhs[here->ISRCnegNode] -= here->ISRCacReal;
        ckt->CKTirhs[here->ISRCposNode] += here->ISRCacImag;
        ckt->CKTirhs[here->ISRCnegNode] -= here->ISRCacImag;
        return 0;
    });
}

int ISRCaccept(CKTcircuit *ckt, GENmodel *models)
{
    return eachInstance(models, [&](sISRCinstance *here) { return SRCaccept(ckt, viewOf(here)); });
}

void ISRCdestroy(GENmodel **head)
{
    DEVdestroyList(head);
}

/* ---------------------------------------------------------------------------
 * The DC value, terminals and value as the analyses see them
 * ------------------------------------------------------------------------- */

using Hooks = SRChooks<sISRCinstance, viewOf, &sISRCinstance::ISRCposNode,
                       &sISRCinstance::ISRCnegNode, drives>;

static DEVsrcHooks ISRCsrcHooks = {
    0, Hooks::getDc, Hooks::setDc, Hooks::acGiven, Hooks::nodes, Hooks::value, Hooks::tranRefusal};

extern const DEVdescriptor ISRCdesc = {
    .slot = 10,
    .dev = &ISRCinfo,
    .card = {'i', DEV_CARD_NODES, "dc"},
    .srcHooks = &ISRCsrcHooks,
};
