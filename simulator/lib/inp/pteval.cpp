// Expression evaluation and function library: the value of an expression tree
// and of its derivative trees, and the guarded operators and functions.
#include "cpdefs.h"
#include "inpptree.h"

#include <cmath>

double PTfudge_factor = 0.0;

namespace {

// What a routine answers for a result it cannot give, as the mathematics
// library does on overflow; the evaluator reports it unless the whole
// expression still has a finite value.
const double PT_HUGE = HUGE_VAL;

// ------------------------------------------------------------- evaluation

// The first node of an evaluation whose result was infinite or not a
// number although its operands were finite: where the value was lost.
struct Lost {
    const INPparseNode *node = nullptr;
    double a = 0, b = 0;
};

// True for the product exp(b L) L of the power rule's slope by the
// exponent, whose L (the logarithm of the base) is one node in both places.
bool isPowerTimesItsLog(const INPparseNode *tree)
{
    const INPparseNode *power = tree->left;
    return tree->type == PTN_MUL && power->type == PTN_FUNC && power->funcnum == PTF_EXP &&
           power->left->type == PTN_MUL && power->left->right == tree->right;
}

// The value of a node by IEEE arithmetic. An intermediate result may
// overflow while the whole still has a finite value (1/cosh(u)^2 for a
// large u is 0, the slope of tanh there); only the result of the whole
// decides, and the first loss is kept for its message.
double value(const INPparseNode *tree, const double *vals, Lost &lost, int *error)
{
    switch (tree->type) {
    case PTN_CONST: return tree->constant;
    case PTN_VAR: return vals[tree->valueIndex];
    case PTN_FUNC: {
        double a = value(tree->left, vals, lost, error);
        double r = tree->function.fn(a);
        if (!lost.node && std::isfinite(a) && !std::isfinite(r)) lost = {tree, a, 0};
        return r;
    }
    case PTN_ADD:
    case PTN_SUB:
    case PTN_MUL:
    case PTN_DIV:
    case PTN_POW: {
        const Lost before = lost;
        double a = value(tree->left, vals, lost, error);
        double b = value(tree->right, vals, lost, error);
        double r = tree->function.op(a, b);
        // The power rule's term exp(b ln u) ln u, where the power is 0 (u
        // is 0 and b > 0): its limit is 0, as u^b ln u goes to 0, where
        // IEEE arithmetic gives 0 times -inf.
        if (!std::isfinite(r) && a == 0.0 && isPowerTimesItsLog(tree)) {
            lost = before;
            return 0.0;
        }
        if (!lost.node && std::isfinite(a) && std::isfinite(b) && !std::isfinite(r))
            lost = {tree, a, b};
        return r;
    }
    default:
        if (!*error) {
            cp_message("Internal Error: bad node type %d", tree->type);
            *error = ERR_INTERNAL;
        }
        return 0.0;
    }
}

// Evaluates one tree into *res. A result that is not finite fails, with
// the reason of the node where the value was lost written to why (an
// expression source passes over such a guess of its iteration, and says
// why only when the run stops there), and *res is left as it was; a result
// that is not finite only because a variable was not passes on unchanged.
int PTeval(const INPparseNode *tree, double gmin, double *res, const double *vals,
           char (&why)[PT_REASON_SIZE])
{
    PTfudge_factor = gmin;
    Lost lost;
    int error = 0;
    double r = value(tree, vals, lost, &error);
    if (error) return error;
    if (!std::isfinite(r) && lost.node) {
        const INPparseNode *at = lost.node;
        if (at->type == PTN_FUNC)
            snprintf(why, sizeof why, "%g out of range for %s", lost.a, at->funcname);
        else
            snprintf(why, sizeof why, "%g, %g out of range for %s", lost.a, lost.b, at->funcname);
        return ERR_PARAMETER_VALUE;
    }
    *res = r;
    return 0;
}

} // namespace

int IFeval(IFparseTree *ptree, double gmin, double *result, double *vals, double *derivs)
{
    INPparseTree *tree = reinterpret_cast<INPparseTree *>(ptree);
    tree->reason[0] = '\0';
    int error = PTeval(tree->tree, gmin, result, vals, tree->reason);
    if (error) return error;
    for (int i = 0; i < tree->p.numVars; i++) {
        error = PTeval(tree->derivs[i], gmin, &derivs[i], vals, tree->reason);
        if (error) return error;
    }
    return 0;
}

// ------------------------------------------------------------- operators

double PTplus(double a, double b)
{
    return a + b;
}
double PTminus(double a, double b)
{
    return a - b;
}
double PTtimes(double a, double b)
{
    return a * b;
}

double PTdivide(double a, double b)
{
    // The divisor is moved away from zero by the conductance floor.
    b = b >= 0.0 ? b + PTfudge_factor : b - PTfudge_factor;
    if (b == 0.0) return PT_HUGE;
    return a / b;
}

double PTpower(double a, double b)
{
    if (a < 0.0) {
        // A whole exponent keeps the sign of the base; any other takes the
        // magnitude of the base.
        double t = std::trunc(b);
        double d = b + 0.001;
        bool whole = d != 0.0 ? std::fabs(b - t) / d < 1e-6 : b == t;
        if (whole)
            b = t;
        else
            a = -a;
    }
    return std::pow(a, b);
}

// ------------------------------------------------------------- functions

double PTuminus(double a)
{
    return -a;
}
double PTabs(double a)
{
    return a >= 0.0 ? a : -a;
}
double PTsgn(double a)
{
    return a > 0.0 ? 1.0 : a < 0.0 ? -1.0 : 0.0;
}
double PTustep(double a)
{
    return a < 0.0 ? 0.0 : a > 0.0 ? 1.0 : 0.5;
}
double PTuramp(double a)
{
    return a < 0.0 ? 0.0 : a;
}
double PTsqrt(double a)
{
    return std::sqrt(std::fabs(a));
}
double PTln(double a)
{
    return std::log(std::fabs(a));
}
double PTlog(double a)
{
    return std::log10(std::fabs(a));
}
double PTexp(double a)
{
    return std::exp(a);
}
// The library reduces the argument by its periods exactly; a reduction by
// a rounded 2 pi here would be off by the rounding times the periods
// (0.4 rad at 1e16).
double PTsin(double a)
{
    return std::sin(a);
}
double PTcos(double a)
{
    return std::cos(a);
}
double PTtan(double a)
{
    return std::tan(a);
}
double PTasin(double a)
{
    return std::asin(a);
}
double PTacos(double a)
{
    return std::acos(a);
}
double PTatan(double a)
{
    return std::atan(a);
}
double PTsinh(double a)
{
    return std::sinh(a);
}
double PTcosh(double a)
{
    return std::cosh(a);
}
double PTtanh(double a)
{
    return std::tanh(a);
}
// The library's inverse hyperbolic functions: ln(a + sqrt(a^2 + 1)) and its
// kin written out lose everything to rounding or overflow far from zero
// (asinh(-1e10) would be ln 0) and their digits near zero.
double PTasinh(double a)
{
    return std::asinh(a);
}

double PTacosh(double a)
{
    if (a < 1.0) a = 1.0;
    return std::acosh(a);
}

double PTatanh(double a)
{
    if (a < -1.0)
        a = -1.0 + PTfudge_factor + 1e-10;
    else if (a > 1.0)
        a = 1.0 - PTfudge_factor - 1e-10;
    return std::atanh(a);
}
