// Arbitrary expression source: the expression and its partial derivatives,
// evaluated at the last solution, loaded as a linearised companion source.
#include "asrcdefs.h"
#include "devshare.h"
#include "frontend.h"
#include "simutil.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

IFparm ASRCpTable[] = {
    {"i", ASRC_CURRENT_EXPR, PARM_PARSETREE | PARM_SET, nullptr},
    {"v", ASRC_VOLTAGE_EXPR, PARM_PARSETREE | PARM_SET, nullptr},
    {"i", ASRC_OUTPUT_CURRENT, PARM_REAL | PARM_ASK, nullptr},
    {"v", ASRC_OUTPUT_VOLTAGE, PARM_REAL | PARM_ASK, nullptr},
    {"pos_node", ASRC_POS_NODE, PARM_INTEGER | PARM_ASK, nullptr},
    {"neg_node", ASRC_NEG_NODE, PARM_INTEGER | PARM_ASK, nullptr},
};

const char *ASRCnames[] = {"src+", "src-"};
int ASRCnSize = 2;
int ASRCpTSize = static_cast<int>(sizeof(ASRCpTable) / sizeof(IFparm));
int ASRCiSize = sizeof(ASRCinstance);
int ASRCmSize = sizeof(ASRCmodel);

// Work arrays shared by every instance: the variable values and the
// derivatives of the instance being evaluated. They only grow, and they
// outlive the run's blocks (the front end releases those after a run).
std::vector<double> asrc_vals;
std::vector<double> asrc_derivs;

// Marks a variable that is no circuit quantity (the special signal "time").
constexpr int ASRC_NO_EQ = -1;

ASRCmodel *firstModel(GENmodel *models)
{
    return reinterpret_cast<ASRCmodel *>(models);
}

// The text of an expression that names "time", which no load can give.
const char *const ASRC_TIME_REASON = "\"time\" cannot be used in an expression";

// The expression's value at the solution x into *value, its derivatives
// into asrc_derivs; 0, or the code of a failure that no iteration can mend.
//
// An expression without a finite value or slope at this solution (ln 0 at
// a first guess of 0 V, v^0.5 there, exp of a wild guess) gives the
// source's last value with no slopes and counts it as not converged: the
// iteration moves on, as it would from a value beyond its tolerance, and
// where the circuit's solution has a finite value it gets there. A run
// that never gets past it (exp(1000) at the solution) ends naming the
// source and the evaluator's reason.
int evaluate(ASRCinstance *here, CKTcircuit *ckt, const double *x, double *value)
{
    IFparseTree *tree = here->ASRCtree;
    GENinstance *inst = reinterpret_cast<GENinstance *>(here);
    size_t n = static_cast<size_t>(tree->numVars);
    if (asrc_vals.size() < n) {
        asrc_vals.resize(n);
        asrc_derivs.resize(n);
    }
    for (size_t i = 0; i < n; i++) {
        if (here->ASRCvarEq[i] == ASRC_NO_EQ) {
            CKTnoteFailure(ckt, inst, ERR_BAD_PARAMETER, ASRC_TIME_REASON);
            return ERR_BAD_PARAMETER;
        }
        asrc_vals[i] = x[here->ASRCvarEq[i]];
    }
    int error = tree->IFeval(tree, ckt->CKTgmin, value, asrc_vals.data(), asrc_derivs.data());
    if (error == ERR_PARAMETER_VALUE) {
        *value = here->ASRCprevValue;
        std::fill(asrc_derivs.begin(), asrc_derivs.begin() + static_cast<std::ptrdiff_t>(n), 0.0);
        ckt->CKTnoncon++;
        CKTnoteFailure(ckt, inst, error, tree->IFreason);
        return 0;
    }
    if (error) return error;
    CKTclearFailure(ckt, inst);
    return 0;
}

// Evaluates every instance in turn at the solution x and hands it with its
// value to `use`; stops at the first non-zero answer of either.
template <typename Use>
int eachEvaluated(GENmodel *models, CKTcircuit *ckt, const double *x, Use use)
{
    for (ASRCmodel *model = firstModel(models); model; model = model->ASRCnextModel) {
        for (ASRCinstance *here = model->ASRCinstances; here; here = here->ASRCnextInstance) {
            double f;
            int error = evaluate(here, ckt, x, &f);
            if (!error) error = use(here, f);
            if (error) return error;
        }
    }
    return 0;
}

// The matrix entries of the linearised source with the given derivatives,
// on the real parts; the companion value f less the derivative terms.
int stamp(ASRCinstance *here, const double *derivs, double *f)
{
    double **ptr = here->ASRCposptr;
    int n = here->ASRCtree->numVars;
    if (here->ASRCtype == ASRC_VOLTAGE) {
        *ptr[0] += 1.0;
        *ptr[1] -= 1.0;
        *ptr[2] -= 1.0;
        *ptr[3] += 1.0;
        ptr += 4;
    }
    for (int i = 0; i < n; i++) {
        if (here->ASRCvarEq[i] == ASRC_NO_EQ) return ERR_BAD_PARAMETER;
        if (f) *f -= derivs[i] * asrc_vals[i];
        if (here->ASRCtype == ASRC_VOLTAGE) {
            **ptr++ -= derivs[i];
        } else {
            **ptr++ += derivs[i];
            **ptr++ -= derivs[i];
        }
    }
    return 0;
}

// The equation of each variable; a current names a source whose branch
// the engine finds.
int variableEquations(ASRCinstance *here, CKTcircuit *ckt)
{
    IFparseTree *tree = here->ASRCtree;
    txfree(here->ASRCvarEq);
    here->ASRCvarEq = TMALLOC<int>(static_cast<size_t>(tree->numVars) + 1);
    for (int i = 0; i < tree->numVars; i++) {
        int &eq = here->ASRCvarEq[i];
        eq = ASRC_NO_EQ;
        if (tree->varTypes[i] == PARM_NODE) {
            eq = tree->vars[i].nValue->number;
        } else if (tree->varTypes[i] == PARM_INSTANCE) {
            int error = DEVcontrolBranch(ckt, here->ASRCname, tree->vars[i].uValue, &eq);
            if (error) return error;
        }
    }
    return 0;
}

} // namespace

GENcheckHeads(ASRC, ASRCmodel, ASRCinstance, ASRCposNode);

static ZIROVdev ASRCinfo = {
    .DEVpublic = {.name = "ASRC",
                  .description = "Arbitrary Source ",
                  .terms = &ASRCnSize,
                  .numNames = &ASRCnSize,
                  .termNames = ASRCnames,
                  .numInstanceParms = &ASRCpTSize,
                  .instanceParms = ASRCpTable,
                  .flags = 1},
    .DEVparam = ASRCparam,
    .DEVload = ASRCload,
    .DEVsetup = ASRCsetup,
    .DEVunsetup = DEVunsetupNothing,
    .DEVpzSetup = ASRCsetup,
    .DEVfindBranch = ASRCfindBr,
    .DEVacLoad = ASRCacLoad,
    .DEVdestroy = ASRCdestroy,
    .DEVpzLoad = ASRCpzLoad,
    .DEVconvTest = ASRCconvTest,
    .DEVinstSize = &ASRCiSize,
    .DEVmodSize = &ASRCmSize,
};

extern const DEVdescriptor ASRCdesc = {
    .slot = 1,
    .dev = &ASRCinfo,
    .card = {'b', DEV_CARD_NODES, nullptr},
};

int ASRCparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    ASRCinstance *here = reinterpret_cast<ASRCinstance *>(inst);
    switch (id) {
    case ASRC_VOLTAGE_EXPR: here->ASRCtype = ASRC_VOLTAGE; break;
    case ASRC_CURRENT_EXPR: here->ASRCtype = ASRC_CURRENT; break;
    default: return ERR_BAD_PARAMETER;
    }
    here->ASRCtree = value->tValue;
    return 0;
}

int ASRCsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *)
{
    for (ASRCmodel *model = firstModel(models); model; model = model->ASRCnextModel) {
        for (ASRCinstance *here = model->ASRCinstances; here; here = here->ASRCnextInstance) {
            if (here->ASRCtype == ASRC_VOLTAGE) {
                int error = DEVmakeBranch(ckt, here->ASRCname, &here->ASRCbranch);
                if (error) return error;
            }
            if (!here->ASRCtree) return ERR_PARAMETER_VALUE;
            if (here->ASRCtype != ASRC_VOLTAGE && here->ASRCtype != ASRC_CURRENT)
                return ERR_BAD_PARAMETER;
            int error = variableEquations(here, ckt);
            if (error) return error;
            // A voltage source always stamps its incidence entries, so that
            // its branch row stands also for a constant expression.
            int n = here->ASRCtree->numVars;
            int p = here->ASRCposNode, m = here->ASRCnegNode, b = here->ASRCbranch;
            txfree(here->ASRCposptr);
            here->ASRCposptr = TMALLOC<double *>(4 + 2 * static_cast<size_t>(n));
            double **ptr = here->ASRCposptr;
            if (here->ASRCtype == ASRC_VOLTAGE) {
                error = DEVmakeElts(
                    matrix, {{&ptr[0], p, b}, {&ptr[1], m, b}, {&ptr[2], b, m}, {&ptr[3], b, p}});
                ptr += 4;
            }
            for (int i = 0; i < n && !error; i++) {
                int x = here->ASRCvarEq[i];
                if (x == ASRC_NO_EQ) continue;
                if (here->ASRCtype == ASRC_VOLTAGE) {
                    error = DEVmakeElts(matrix, {{&ptr[0], b, x}});
                    ptr += 1;
                } else {
                    error = DEVmakeElts(matrix, {{&ptr[0], p, x}, {&ptr[1], m, x}});
                    ptr += 2;
                }
            }
            if (error) return error;
        }
    }
    return 0;
}

int ASRCload(GENmodel *models, CKTcircuit *ckt)
{
    return eachEvaluated(models, ckt, ckt->CKTrhsOld, [ckt](ASRCinstance *here, double f) {
        here->ASRCprevValue = f;
        int n = here->ASRCtree->numVars;
        bool smallSignal = (ckt->CKTmode & INIT_SMALL_SIGNAL) != 0;
        if (smallSignal) {
            if (!here->ASRCacValues)
                here->ASRCacValues = TMALLOC<double>(static_cast<size_t>(n) + 1);
            for (int i = 0; i < n; i++)
                here->ASRCacValues[i] = asrc_derivs[i];
        }
        int error = stamp(here, asrc_derivs.data(), &f);
        if (error) return error;
        if (here->ASRCtype == ASRC_VOLTAGE) {
            ckt->CKTrhs[here->ASRCbranch] += f;
        } else {
            ckt->CKTrhs[here->ASRCposNode] -= f;
            ckt->CKTrhs[here->ASRCnegNode] += f;
        }
        if (smallSignal) here->ASRCacValues[n] = f;
        return 0;
    });
}

int ASRCacLoad(GENmodel *models, CKTcircuit *)
{
    for (ASRCmodel *model = firstModel(models); model; model = model->ASRCnextModel) {
        for (ASRCinstance *here = model->ASRCinstances; here; here = here->ASRCnextInstance) {
            if (!here->ASRCacValues) return ERR_BAD_PARAMETER; // no operating point was loaded
            int error = stamp(here, here->ASRCacValues, nullptr);
            if (error) return error;
        }
    }
    return 0;
}

int ASRCpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *)
{
    return eachEvaluated(models, ckt, ckt->CKTrhsOld, [](ASRCinstance *here, double) {
        return stamp(here, asrc_derivs.data(), nullptr);
    });
}

// The expression's value at the new solution (CKTrhs) against the one it
// was loaded with: evaluated at the solution of the load, the two would
// always agree.
int ASRCconvTest(GENmodel *models, CKTcircuit *ckt)
{
    // The first instance whose value moved beyond its tolerance is the
    // trouble element; no further instance is tested.
    constexpr int NOT_CONVERGED = -2;
    int error = eachEvaluated(models, ckt, ckt->CKTrhs, [ckt](ASRCinstance *here, double f) {
        double prev = here->ASRCprevValue;
        double larger = std::max(std::fabs(f), std::fabs(prev));
        double tol;
        if (here->ASRCtype == ASRC_VOLTAGE) {
            tol = ckt->CKTreltol * larger + ckt->CKTvoltTol;
        } else {
            // The slopes carry the rounding of the variables into the value.
            double slopes = 0, largest = 0;
            for (int i = 0; i < here->ASRCtree->numVars; i++) {
                slopes += std::fabs(asrc_derivs[i]);
                largest = std::max(largest, std::fabs(asrc_vals[i]));
            }
            tol = DEVcurrentTol(ckt, larger, slopes, largest);
        }
        if (std::fabs(f - prev) <= tol) return 0;
        DEVnonconverged(ckt, here);
        return NOT_CONVERGED;
    });
    return error == NOT_CONVERGED ? 0 : error;
}

int ASRCfindBr(CKTcircuit *ckt, GENmodel *models, IFuid name)
{
    // Only a voltage source has a branch that its load fills; a current
    // source named as a controlling source is not found, so the control
    // gets a clear error instead of an empty matrix row.
    for (ASRCmodel *model = firstModel(models); model; model = model->ASRCnextModel) {
        for (ASRCinstance *here = model->ASRCinstances; here; here = here->ASRCnextInstance) {
            if (here->ASRCname != name) continue;
            if (here->ASRCtype != ASRC_VOLTAGE) return 0;
            int error = DEVmakeBranch(ckt, name, &here->ASRCbranch);
            return error ? error : here->ASRCbranch;
        }
    }
    return 0;
}

void ASRCdestroy(GENmodel **head)
{
    for (ASRCmodel *model = firstModel(*head); model; model = model->ASRCnextModel) {
        for (ASRCinstance *here = model->ASRCinstances; here; here = here->ASRCnextInstance) {
            FREE(here->ASRCacValues);
            FREE(here->ASRCposptr);
            FREE(here->ASRCvarEq);
        }
    }
    DEVdestroyList(head);
}
