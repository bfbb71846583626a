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

// Halvings of the step in the search for a point on it.
constexpr int ASRC_STEP_HALVINGS = 64;

// A load's guess at which the expression has no finite value (asrc_vals,
// kept meanwhile in the instance's ASRCguessWithoutValue), reached by a
// step from the last load's finite point: the point on that step where the
// expression has moved from its last value as far as its last
// linearisation predicted for the guess, and no further, into asrc_vals,
// with its value and derivatives. For an exponential of a voltage that is
// where a junction's limiter puts the junction: from where the expression
// is nearly flat, a step that the linearisation sends a node megavolts
// away comes back to where the expression carries what the step asked of
// it; from far forward, the step down is taken whole. False, changing
// nothing but the derivatives, when no point of the step moves the
// expression at all.
bool pointOnStep(ASRCinstance *here, CKTcircuit *ckt, size_t n, double *value)
{
    IFparseTree *tree = here->ASRCtree;
    const double *last = here->ASRClastVals;
    double *guess = here->ASRCguessWithoutValue;
    std::copy_n(asrc_vals.begin(), n, guess);
    double predicted = here->ASRCprevValue;
    for (size_t i = 0; i < n; i++)
        predicted += here->ASRClastDerivs[i] * (guess[i] - last[i]);
    const double allowed = std::fabs(predicted - here->ASRCprevValue);
    auto within = [&](double t, double *f) {
        for (size_t i = 0; i < n; i++)
            asrc_vals[i] = last[i] + t * (guess[i] - last[i]);
        return tree->IFeval(tree, ckt->CKTopt.gmin, f, asrc_vals.data(), asrc_derivs.data()) == 0 &&
               std::fabs(*f - here->ASRCprevValue) <= allowed;
    };
    double lo = 0, hi = 1, f;
    for (int k = 0; k < ASRC_STEP_HALVINGS; k++) {
        double mid = (lo + hi) / 2;
        (within(mid, &f) ? lo : hi) = mid;
    }
    if (lo == 0 || !within(lo, &f)) {
        std::copy_n(guess, n, asrc_vals.begin());
        return false;
    }
    *value = f;
    return true;
}

// How the value of an evaluation is used: loaded, when a guess without a
// finite value is stepped back from and a finite point is kept as the
// source's last, or only compared (the convergence test) or stamped (the
// pole-zero load), leaving the source's last point as it is.
enum class ASRCuse { LOAD, COMPARE_OR_STAMP };

// The expression's value at the solution x into *value, its derivatives
// into asrc_derivs; 0, or the code of a failure that no iteration can mend.
//
// An expression without a finite value or slope at this solution (ln 0 at
// a first guess of 0 V, v^0.5 there, exp of a wild guess) counts as not
// converged, and the iteration moves on, as it would from a value beyond
// its tolerance: a load takes the point on the step to it that
// pointOnStep finds, else the source's last value with no slopes. Where
// the circuit's solution has a finite value the iteration gets there. A
// run that never gets past it (exp(1000) at the solution) ends naming the
// source and the evaluator's reason.
int evaluate(ASRCinstance *here, CKTcircuit *ckt, const double *x, double *value, ASRCuse use)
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
    int error = tree->IFeval(tree, ckt->CKTopt.gmin, value, asrc_vals.data(), asrc_derivs.data());
    if (error == ERR_PARAMETER_VALUE) {
        ckt->CKTnoncon++;
        CKTnoteFailure(ckt, inst, error, tree->IFreason);
        bool stepped =
            use == ASRCuse::LOAD && here->ASRClastValid && pointOnStep(here, ckt, n, value);
        if (!stepped) {
            *value = here->ASRCprevValue;
            std::fill(asrc_derivs.begin(), asrc_derivs.begin() + static_cast<std::ptrdiff_t>(n),
                      0.0);
            return 0;
        }
    } else if (error) {
        return error;
    } else {
        CKTclearFailure(ckt, inst);
    }
    if (use == ASRCuse::LOAD) {
        std::copy_n(asrc_vals.begin(), n, here->ASRClastVals);
        std::copy_n(asrc_derivs.begin(), n, here->ASRClastDerivs);
        here->ASRClastValid = true;
    }
    return 0;
}

// Evaluates every instance in turn at the solution x and hands it with its
// value to `use`; stops at the first non-zero answer of either.
template <typename Use>
int eachEvaluated(GENmodel *models, CKTcircuit *ckt, const double *x, ASRCuse how, Use use)
{
    for (ASRCmodel *model = firstModel(models); model; model = model->ASRCnextModel) {
        for (ASRCinstance *here = model->ASRCinstances; here; here = here->ASRCnextInstance) {
            double f;
            int error = evaluate(here, ckt, x, &f, how);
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
            size_t vars = static_cast<size_t>(here->ASRCtree->numVars) + 1;
            txfree(here->ASRClastVals);
            txfree(here->ASRClastDerivs);
            txfree(here->ASRCguessWithoutValue);
            here->ASRClastVals = TMALLOC<double>(vars);
            here->ASRClastDerivs = TMALLOC<double>(vars);
            here->ASRCguessWithoutValue = TMALLOC<double>(vars);
            here->ASRClastValid = false;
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
    return eachEvaluated(
        models, ckt, ckt->CKTrhsOld, ASRCuse::LOAD, [ckt](ASRCinstance *here, double f) {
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
    return eachEvaluated(
        models, ckt, ckt->CKTrhsOld, ASRCuse::COMPARE_OR_STAMP,
        [](ASRCinstance *here, double) { return stamp(here, asrc_derivs.data(), nullptr); });
}

// The expression's value at the new solution (CKTrhs) against the one it
// was loaded with: evaluated at the solution of the load, the two would
// always agree.
int ASRCconvTest(GENmodel *models, CKTcircuit *ckt)
{
    // The first instance whose value moved beyond its tolerance is the
    // trouble element; no further instance is tested.
    constexpr int NOT_CONVERGED = -2;
    int error = eachEvaluated(models, ckt, ckt->CKTrhs, ASRCuse::COMPARE_OR_STAMP,
                              [ckt](ASRCinstance *here, double f) {
                                  double prev = here->ASRCprevValue;
                                  double larger = std::max(std::fabs(f), std::fabs(prev));
                                  double tol;
                                  if (here->ASRCtype == ASRC_VOLTAGE) {
                                      tol = ckt->CKTopt.reltol * larger + ckt->CKTopt.voltTol;
                                  } else {
                                      // The slopes carry the rounding of the variables into the
                                      // value.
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
            FREE(here->ASRClastVals);
            FREE(here->ASRClastDerivs);
            FREE(here->ASRCguessWithoutValue);
        }
    }
    DEVdestroyList(head);
}
