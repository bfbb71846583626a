// Independent voltage source: a branch equation that forces the voltage
// between its terminals to its DC value, AC phasor or time function.
#include "vsrcdefs.h"

#include "devshare.h"
#include "frontend.h"

/* ---------------------------------------------------------------------------
 * Descriptor
 * ------------------------------------------------------------------------- */

static constexpr int REAL_VEC_SET = PARM_REAL | PARM_VECTOR | PARM_SET;
// Carries no PARM_SET, so the rows built from it can be queried but not set.
static constexpr int ASK_SECONDARY = PARM_ASK | PARM_SECONDARY;

// Ties each keyword to the id that VSRCparam and VSRCask receive. Two keywords may share an id, as
// "sine" and "sin" do. sharedParm searches the same table by id, so a row serves both the
// descriptor and the shared source code.
static IFparm VSRCpTable[] = {
    {"dc", VSRC_DC, PARM_REAL | PARM_ASK | PARM_SET | PARM_PRINCIPAL, nullptr},
    {"acmag", VSRC_AC_MAG, PARM_REAL | PARM_ASK | PARM_SET | PARM_PRINCIPAL | PARM_AC_ONLY,
     nullptr},
    {"acphase", VSRC_AC_PHASE, PARM_REAL | PARM_ASK | PARM_SET | PARM_AC_ONLY | PARM_SECONDARY,
     nullptr},
    {"pulse", VSRC_PULSE, REAL_VEC_SET, nullptr},
    {"sine", VSRC_SINE, REAL_VEC_SET, nullptr},
    {"sin", VSRC_SINE, REAL_VEC_SET, nullptr},
    {"exp", VSRC_EXP, REAL_VEC_SET, nullptr},
    {"pwl", VSRC_PWL, REAL_VEC_SET, nullptr},
    {"sffm", VSRC_SFFM, REAL_VEC_SET, nullptr},
    {"pos_node", VSRC_POS_NODE, PARM_INTEGER | ASK_SECONDARY, nullptr},
    {"neg_node", VSRC_NEG_NODE, PARM_INTEGER | ASK_SECONDARY, nullptr},
    {"function", VSRC_FCN_TYPE, PARM_INTEGER | ASK_SECONDARY, nullptr},
    {"order", VSRC_FCN_ORDER, PARM_INTEGER | ASK_SECONDARY, nullptr},
    {"coeffs", VSRC_FCN_COEFFS, PARM_REAL | PARM_VECTOR | ASK_SECONDARY, nullptr},
    {"acreal", VSRC_AC_REAL, PARM_REAL | ASK_SECONDARY, nullptr},
    {"acimag", VSRC_AC_IMAG, PARM_REAL | ASK_SECONDARY, nullptr},
    {"ac", VSRC_AC, REAL_VEC_SET, nullptr},
    {"i", VSRC_CURRENT, PARM_REAL | PARM_ASK, nullptr},
    {"p", VSRC_POWER, PARM_REAL | PARM_ASK, nullptr},
    {"distof1", VSRC_D_F1, REAL_VEC_SET, nullptr},
    {"distof2", VSRC_D_F2, REAL_VEC_SET, nullptr},
};

static const char *VSRCnames[] = {"V+", "V-"};
static int VSRCnSize = 2;
// Computed from the array, so a new row needs no count to be changed by hand.
static int VSRCpTSize = static_cast<int>(sizeof VSRCpTable / sizeof VSRCpTable[0]);
static int VSRCiSize = static_cast<int>(sizeof(VSRCinstance));
static int VSRCmSize = static_cast<int>(sizeof(VSRCmodel));

// Set-up and load each come in an ordinary and a pole-zero form. The pole-zero pair belongs
// together, because VSRCpzLoad may write a matrix element that only VSRCpzSetup makes.
static ZIROVdev VSRCinfo = {
    .DEVpublic = {.name = "Vsource",
                  .description = "Independent voltage source",
                  .terms = &VSRCnSize,
                  .numNames = &VSRCnSize,
                  .termNames = VSRCnames,
                  .numInstanceParms = &VSRCpTSize,
                  .instanceParms = VSRCpTable,
                  .flags = 1},
    .DEVparam = VSRCparam,
    .DEVload = VSRCload,
    .DEVsetup = VSRCsetup,
    .DEVunsetup = VSRCunsetup,
    .DEVpzSetup = VSRCpzSetup,
    .DEVtemperature = VSRCtemp,
    .DEVfindBranch = VSRCfindBr,
    .DEVacLoad = VSRCacLoad,
    .DEVaccept = VSRCaccept,
    .DEVdestroy = VSRCdestroy,
    .DEVask = VSRCask,
    .DEVpzLoad = VSRCpzLoad,
    .DEVinstSize = &VSRCiSize,
    .DEVmodSize = &VSRCmSize,
};

// The cast relies on VSRCinstance beginning with the common instance fields, which GENinstanceHead
// lays out. It checks nothing, so the caller must pass an instance of this device.
static VSRCinstance *asInstance(GENinstance *inst)
{
    return reinterpret_cast<VSRCinstance *>(inst);
}

// The shared values of an instance.
static SRCview viewOf(VSRCinstance *here)
{
    return SRCviewOf(VSRC, here);
}

// The callback takes one instance and returns 0 or an error code, the convention the device
// routines below follow.
template <typename Fn> static int eachInstance(GENmodel *models, Fn fn)
{
    return SRCeachInstance<VSRCinstance>(models, fn);
}

/* ---------------------------------------------------------------------------
 * Parameters and queries
 * ------------------------------------------------------------------------- */

// The shared value behind one of this device's parameter ids.
static SRCparm sharedParm(int id)
{
    return SRCparmOf(VSRCpTable, VSRCpTSize, id);
}

int VSRCparam(int id, IFvalue *value, GENinstance *inst, IFvalue *selector)
{
    return SRCparam(viewOf(asInstance(inst)), sharedParm(id), value);
}

// Answers the ids that need this device's nodes or the solution vectors, and leaves the others to
// the shared source code. Current and power come from the last solution, so they depend on the
// analysis that is running.
int VSRCask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *selector)
{
    VSRCinstance *here = asInstance(inst);
    switch (id) {
    case VSRC_POS_NODE: value->iValue = here->VSRCposNode; return 0;
    case VSRC_NEG_NODE: value->iValue = here->VSRCnegNode; return 0;
    case VSRC_CURRENT:
    case VSRC_POWER: {
        // An AC analysis's solution is complex, and so is the branch
        // current; a complex power would need a convention of its own.
        if (ckt->CKTcurrentAnalysis & RUNNING_AC) {
            if (id == VSRC_POWER) return ERR_ASK_POWER;
            // Zero stands as the answer unless both the real and the imaginary solution vectors
            // exist.
            value->cValue = {0.0, 0.0};
            if (ckt->CKTrhsOld && ckt->CKTirhsOld)
                value->cValue = {ckt->CKTrhsOld[here->VSRCbranch],
                                 ckt->CKTirhsOld[here->VSRCbranch]};
            return 0;
        }
        // With no solution vector yet, current and power read as 0 instead of indexing a null
        // pointer.
        const double *x = ckt->CKTrhsOld;
        double i = x ? x[here->VSRCbranch] : 0.0;
        double v = x ? x[here->VSRCposNode] - x[here->VSRCnegNode] : 0.0;
        // The branch current counts as positive when it enters at V+, so the minus sign makes
        // delivered power positive. A 5 V source across 1 kOhm has i = -0.005 A, and the result is
        // -(5 * -0.005) = 0.025 W.
        value->rValue = id == VSRC_CURRENT ? i : -v * i;
        return 0;
    }
    default: return SRCask(viewOf(here), sharedParm(id), value);
    }
}

/* ---------------------------------------------------------------------------
 * Set-up, branch lookup, temperature
 * ------------------------------------------------------------------------- */

static int setupElements(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, bool pz)
{
    return eachInstance(models, [&](VSRCinstance *here) {
        // The branch must exist before the elements are made, since its number is their row or
        // column. That is why br is read only on the next line, after DEVmakeBranch has had the
        // chance to fill it in.
        if (int error = DEVmakeBranch(ckt, here->VSRCname, &here->VSRCbranch)) return error;
        int pos = here->VSRCposNode, neg = here->VSRCnegNode, br = here->VSRCbranch;
        if (int error = DEVmakeElts(matrix, {{&here->VSRCposIbrptr, pos, br},
                                             {&here->VSRCnegIbrptr, neg, br},
                                             {&here->VSRCibrNegptr, br, neg},
                                             {&here->VSRCibrPosptr, br, pos}}))
            return error;
        // The diagonal element is needed only where VSRCpzLoad opens a source. The ordinary loads
        // never touch it, so the ordinary set-up does not add it to the matrix.
        return pz ? DEVmakeElts(matrix, {{&here->VSRCibrIbrptr, br, br}}) : 0;
    });
}

int VSRCsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states)
{
    return setupElements(matrix, models, ckt, false);
}

int VSRCpzSetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states)
{
    return setupElements(matrix, models, ckt, true);
}

// The branch stays: a later set-up keeps it.
int VSRCunsetup(GENmodel *models, CKTcircuit *ckt)
{
    return 0;
}

// The member pointer tells the shared search which field of the instance holds the branch number.
int VSRCfindBr(CKTcircuit *ckt, GENmodel *models, IFuid name)
{
    return DEVfindBranchOf(ckt, models, name, &VSRCinstance::VSRCbranch);
}

// Runs before an AC load can be right: VSRCacLoad reads the phasor parts this pass prepares, not
// the magnitude and phase. The two formats are the messages for a source with a time function but
// no DC value, and for one with neither.
int VSRCtemp(GENmodel *models, CKTcircuit *ckt)
{
    return eachInstance(models, [&](VSRCinstance *here) {
        return SRCtemp(viewOf(here), here->VSRCname, "%s: no DC value, transient time 0 value used",
                       "%s: has no value, DC 0 assumed");
    });
}

/* ---------------------------------------------------------------------------
 * Loads
 * ------------------------------------------------------------------------- */

// The incidence entries: the branch row reads V(V+) - V(V-), and the branch
// current enters the source at V+.
static void stampIncidence(VSRCinstance *here)
{
    *here->VSRCposIbrptr += 1.0;
    *here->VSRCnegIbrptr -= 1.0;
    *here->VSRCibrPosptr += 1.0;
    *here->VSRCibrNegptr -= 1.0;
}

// The voltage the load drives in the present mode. Without a time function
// the DC value is not scaled by source stepping outside the DC modes (the
// current source scales it).
static double drives(const CKTcircuit *ckt, VSRCinstance *here)
{
    return SRCvalue(ckt, viewOf(here), VSRC_SFFM_TWO_PI, false);
}

int VSRCload(GENmodel *models, CKTcircuit *ckt)
{
    // Together the stamp and the right-hand side state V(V+) - V(V-) = value. For a 5 V source the
    // branch row reads 1 * V(V+) - 1 * V(V-) = 5. Both are added to what is there, so the matrix
    // and vector must be cleared before each round of loading.
    return eachInstance(models, [&](VSRCinstance *here) {
        stampIncidence(here);
        ckt->CKTrhs[here->VSRCbranch] += drives(ckt, here);
        return 0;
    });
}

int VSRCacLoad(GENmodel *models, CKTcircuit *ckt)
{
    // The coefficients are the same real +1 and -1 as in VSRCload; only the right-hand side is
    // complex. A phasor of 0 + 1j adds nothing to CKTrhs and 1 to CKTirhs.
    return eachInstance(models, [&](VSRCinstance *here) {
        stampIncidence(here);
        ckt->CKTrhs[here->VSRCbranch] += here->VSRCacReal;
        ckt->CKTirhs[here->VSRCbranch] += here->VSRCacImag;
        return 0;
    });
}

// A source with an AC value is the input of the transfer function: open
// (its branch current forced to zero); every other source is a short.
int VSRCpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s)
{
    return eachInstance(models, [&](VSRCinstance *here) {
        // In the open case the branch row holds just the diagonal 1, which reads 1 * i = 0 and
        // leaves the terminal voltages free. In the other case the row reads V(V+) - V(V-) = 0.
        // Neither case writes a right-hand side, so the source's DC value plays no part here.
        if (here->VSRCacGiven) {
            *here->VSRCposIbrptr += 1.0;
            *here->VSRCnegIbrptr -= 1.0;
            *here->VSRCibrIbrptr += 1.0;
        } else {
            stampIncidence(here);
        }
        return 0;
    });
}

int VSRCaccept(CKTcircuit *ckt, GENmodel *models)
{
    // The instance's shared view is all that the accept step for time functions gets, besides the
    // circuit.
    return eachInstance(models, [&](VSRCinstance *here) { return SRCaccept(ckt, viewOf(here)); });
}

void VSRCdestroy(GENmodel **head)
{
    DEVdestroyList(head);
}

/* ---------------------------------------------------------------------------
 * The DC value, terminals and value as the analyses see them
 * ------------------------------------------------------------------------- */

using Hooks =
    SRChooks<VSRCinstance, viewOf, &VSRCinstance::VSRCposNode, &VSRCinstance::VSRCnegNode, drives>;

// Hooks is built with drives, the function VSRCload uses, so a change to how the value is chosen
// reaches both. The entries are positional and must keep the order of the fields of DEVsrcHooks.
static DEVsrcHooks VSRCsrcHooks = {
    1, Hooks::getDc, Hooks::setDc, Hooks::acGiven, Hooks::nodes, Hooks::value, Hooks::tranRefusal};

// A const object at namespace scope is private to its source file by default; extern makes this
// one visible to the rest of the program.
extern const DEVdescriptor VSRCdesc = {
    .slot = 22,
    .dev = &VSRCinfo,
    .card = {'v', DEV_CARD_NODES, "dc"},
    .srcHooks = &VSRCsrcHooks,
};
