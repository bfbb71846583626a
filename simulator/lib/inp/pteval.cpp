// Expression evaluation and function library: the value of an expression tree
// and of its derivative trees, and the guarded operators and functions.
#include "cpdefs.h"
#include "inpptree.h"

#include <cmath>

static int PTeval(INPparseNode *tree, double gmin, double *res, double *vals);

double PTfudge_factor = 0.0;

namespace {

// What a routine answers for a result it cannot give; the evaluator reports
// it. This is also what the mathematics library answers on overflow.
const double PT_HUGE = HUGE_VAL;

constexpr double TWO_PI = 6.283185307179586;
constexpr double PI = 3.141592653589793;

// a less whole periods, the count of periods truncated toward zero.
double reduced(double a, double period)
{
    return a - period * std::trunc(a / period);
}

} // namespace

// ------------------------------------------------------------- evaluation

int IFeval(IFparseTree *ptree, double gmin, double *result, double *vals, double *derivs)
{
    INPparseTree *tree = reinterpret_cast<INPparseTree *>(ptree);
    int error = PTeval(tree->tree, gmin, result, vals);
    if (error) return error;
    for (int i = 0; i < tree->p.numVars; i++) {
        error = PTeval(tree->derivs[i], gmin, &derivs[i], vals);
        if (error) return error;
    }
    return 0;
}

static int PTeval(INPparseNode *tree, double gmin, double *res, double *vals)
{
    PTfudge_factor = gmin;
    switch (tree->type) {
    case PTN_CONST: *res = tree->constant; return 0;
    case PTN_VAR: *res = vals[tree->valueIndex]; return 0;
    case PTN_FUNC: {
        double a;
        int error = PTeval(tree->left, gmin, &a, vals);
        if (error) return error;
        double r = tree->function.fn(a);
        if (r == PT_HUGE) {
            fprintf(cp_errstream(), "Error: %g out of range for %s\n", a, tree->funcname);
            return ERR_PARAMETER_VALUE;
        }
        *res = r;
        return 0;
    }
    case PTN_ADD:
    case PTN_SUB:
    case PTN_MUL:
    case PTN_DIV:
    case PTN_POW: {
        double a, b;
        int error = PTeval(tree->left, gmin, &a, vals);
        if (!error) error = PTeval(tree->right, gmin, &b, vals);
        if (error) return error;
        double r = tree->function.op(a, b);
        if (r == PT_HUGE) {
            fprintf(cp_errstream(), "Error: %g, %g out of range for %s\n", a, b, tree->funcname);
            return ERR_PARAMETER_VALUE;
        }
        *res = r;
        return 0;
    }
    default:
        fprintf(cp_errstream(), "Internal Error: bad node type %d\n", tree->type);
        return ERR_INTERNAL;
    }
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
double PTsin(double a)
{
    return std::sin(reduced(a, TWO_PI));
}
double PTcos(double a)
{
    return std::cos(reduced(a, TWO_PI));
}
double PTtan(double a)
{
    return std::tan(reduced(a, PI));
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
double PTasinh(double a)
{
    return std::log(a + std::sqrt(a * a + 1.0));
}

double PTacosh(double a)
{
    if (a < 1.0) a = 1.0;
    return std::log(a + std::sqrt(a * a - 1.0));
}

double PTatanh(double a)
{
    if (a < -1.0)
        a = -1.0 + PTfudge_factor + 1e-10;
    else if (a > 1.0)
        a = 1.0 - PTfudge_factor - 1e-10;
    return std::log((1.0 + a) / (1.0 - a)) / 2.0;
}
