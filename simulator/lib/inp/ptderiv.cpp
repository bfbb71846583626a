// Derivative trees: the symbolic partial derivative of an expression tree by
// one variable, built with constructors that fold constants as they go.
#include "inpptree.h"

#include <cmath>

namespace {

const PTfuncRow &funcRow(int type)
{
    for (const PTfuncRow &row : PTfuncs)
        if (row.number == type) return row;
    return PTfuncs[0];
}

bool isConst(const INPparseNode *p, double value)
{
    return p->type == PTN_CONST && p->constant == value;
}

// Shorthands for the tables of inner derivatives.
INPparseNode *con(double v)
{
    return PTmkcon(v);
}
INPparseNode *add(INPparseNode *a, INPparseNode *b)
{
    return PTmkb(PTN_ADD, a, b);
}
INPparseNode *sub(INPparseNode *a, INPparseNode *b)
{
    return PTmkb(PTN_SUB, a, b);
}
INPparseNode *mul(INPparseNode *a, INPparseNode *b)
{
    return PTmkb(PTN_MUL, a, b);
}
INPparseNode *dvd(INPparseNode *a, INPparseNode *b)
{
    return PTmkb(PTN_DIV, a, b);
}
INPparseNode *pw(INPparseNode *a, INPparseNode *b)
{
    return PTmkb(PTN_POW, a, b);
}
INPparseNode *fn(int f, INPparseNode *a)
{
    return PTmkf(f, a);
}
INPparseNode *sq(INPparseNode *u)
{
    return pw(u, con(2.0));
}

// The derivative of function f at its argument u (before the chain factor).
INPparseNode *inner(int f, INPparseNode *u)
{
    switch (f) {
    case PTF_ACOS: return dvd(con(-1.0), fn(PTF_SQRT, sub(con(1.0), sq(u))));
    case PTF_ACOSH: return dvd(con(1.0), fn(PTF_SQRT, sub(sq(u), con(1.0))));
    case PTF_ASIN: return dvd(con(1.0), fn(PTF_SQRT, sub(con(1.0), sq(u))));
    case PTF_ASINH: return dvd(con(1.0), fn(PTF_SQRT, add(sq(u), con(1.0))));
    case PTF_ATAN: return dvd(con(1.0), add(sq(u), con(1.0)));
    case PTF_ATANH: return dvd(con(1.0), sub(con(1.0), sq(u)));
    case PTF_COS: return fn(PTF_UMINUS, fn(PTF_SIN, u));
    case PTF_COSH: return fn(PTF_SINH, u);
    case PTF_EXP: return fn(PTF_EXP, u);
    case PTF_LN: return dvd(con(1.0), u);
    case PTF_LOG: return dvd(con(0.4342944819032518), u);
    case PTF_SIN: return fn(PTF_COS, u);
    case PTF_SINH: return fn(PTF_COSH, u);
    case PTF_SQRT: return dvd(con(1.0), mul(con(2.0), fn(PTF_SQRT, u)));
    case PTF_TAN: return dvd(con(1.0), sq(fn(PTF_COS, u)));
    case PTF_TANH: return dvd(con(1.0), sq(fn(PTF_COSH, u)));
    case PTF_UMINUS: return con(-1.0);
    case PTF_ABS: return fn(PTF_SGN, u);
    case PTF_URAMP: return fn(PTF_USTEP, u);
    default: // sgn and u are flat
        return con(0.0);
    }
}

} // namespace

INPparseNode *PTmkcon(double value)
{
    INPparseNode *p = PTnewNode();
    p->type = PTN_CONST;
    p->constant = value;
    return p;
}

INPparseNode *PTmkb(int type, INPparseNode *left, INPparseNode *right)
{
    if (left->type == PTN_CONST && right->type == PTN_CONST) {
        double a = left->constant, b = right->constant;
        switch (type) {
        case PTN_ADD: return PTmkcon(a + b);
        case PTN_SUB: return PTmkcon(a - b);
        case PTN_MUL: return PTmkcon(a * b);
        case PTN_DIV: return PTmkcon(a / b);
        case PTN_POW: return PTmkcon(std::pow(a, b));
        }
    }
    switch (type) {
    case PTN_MUL:
        if (isConst(left, 0.0)) return left;
        if (isConst(right, 0.0)) return right;
        if (isConst(left, 1.0)) return right;
        if (isConst(right, 1.0)) return left;
        break;
    case PTN_DIV:
        if (isConst(left, 0.0) || isConst(right, 1.0)) return left;
        break;
    case PTN_ADD:
        if (isConst(left, 0.0)) return right;
        if (isConst(right, 0.0)) return left;
        break;
    case PTN_SUB:
        if (isConst(right, 0.0)) return left;
        if (isConst(left, 0.0)) return PTmkf(PTF_UMINUS, right);
        break;
    case PTN_POW:
        if (isConst(right, 0.0)) return PTmkcon(1.0);
        if (isConst(right, 1.0)) return left;
        break;
    }
    return PTbinaryNode(type, left, right);
}

INPparseNode *PTmkf(int type, INPparseNode *arg)
{
    const PTfuncRow &row = funcRow(type);
    if (arg->type == PTN_CONST) return PTmkcon(row.routine(arg->constant));
    return PTfuncNode(row, arg);
}

INPparseNode *PTdifferentiate(INPparseNode *p, int varnum)
{
    switch (p->type) {
    case PTN_CONST: return con(0.0);
    case PTN_VAR: return con(p->valueIndex == varnum ? 1.0 : 0.0);
    case PTN_FUNC: return mul(inner(p->funcnum, p->left), PTdifferentiate(p->left, varnum));
    default: break;
    }
    INPparseNode *a = p->left, *b = p->right;
    INPparseNode *da = PTdifferentiate(a, varnum);
    switch (p->type) {
    case PTN_ADD: return add(da, PTdifferentiate(b, varnum));
    case PTN_SUB: return sub(da, PTdifferentiate(b, varnum));
    case PTN_MUL: return add(mul(da, b), mul(a, PTdifferentiate(b, varnum)));
    case PTN_DIV: return dvd(sub(mul(da, b), mul(a, PTdifferentiate(b, varnum))), pw(b, con(2.0)));
    case PTN_POW:
        if (b->type == PTN_CONST)
            return mul(mul(con(b->constant), pw(a, con(b->constant - 1.0))), da);
        {
            // a^b (b a'/a + b' ln a), as a^b b a'/a + (a^b ln a) b', with one
            // node for ln a in both places of the second term: the evaluator
            // takes that term as 0 where a^b is 0 (a is 0).
            INPparseNode *lnA = fn(PTF_LN, a);
            INPparseNode *power = fn(PTF_EXP, mul(b, lnA));
            INPparseNode *byB = mul(mul(power, lnA), PTdifferentiate(b, varnum));
            // A base that does not vary adds nothing (0/0 for a base of 0).
            if (isConst(da, 0.0)) return byB;
            return add(mul(power, mul(b, dvd(da, a))), byB);
        }
    default: return con(0.0);
    }
}
